/*
 * Replaces the editor windows by fakes, so that tests can check which calls the frame makes and in
 * which order. A FakeWorkWinFactory hands out the fakes, and a shared macro gives them the same
 * set of noting overrides, which write to one static journal. Tests steer a fake through its
 * public members: the undo and redo flags and the onUpdate callback. The library window adds a
 * fake browser widget with a list of its own, and FakeLibs answers library lookups from a map the
 * test fills.
 */
#pragma once
// Work windows of every kind the frame tells apart, each noting what the
// frame asks of it in one journal. Each fake derives from the real window
// of its kind (the frame asks inherits()). The factory they come from is
// installed while a FakeWorkWinFactory lives.

#include "workwin/CCfcWorkWin.h"
#include "workwin/CDtWorkWin.h"
#include "workwin/CGVarWorkWin.h"
#include "workwin/CHWWorkWin.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/CLibWorkWin.h"
#include "workwin/CSfcWorkWin.h"
#include "workwin/CStWorkWin.h"
#include "workwin/CWorkWin.h"

#include <projdata/ServiceContainers.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CPOU;

namespace wbtest {

// "<window name>:<call>" in call order.
QStringList& journal();
// Reads the window's name at the moment of the call. The factory sets that name after
// construction, so an entry noted before then would not carry it.
void note(const CWorkWin* win, const QString& call);

// Installs the fake factory; counts its calls; an optional hook runs inside
// the factory (for re-entrance tests). Removes the factory on destruction.
class FakeWorkWinFactory {
public:
    // Empties the journal and installs a function that refers to this object, so the object must
    // stay where it is while the frame can ask for windows.
    FakeWorkWinFactory();
    // Goes back to the default factory, not to one installed before, so two of these objects
    // should not overlap. The journal keeps its entries for checks made afterwards.
    ~FakeWorkWinFactory();
    // Requests, not windows: a request for an unknown type or a missing POU is counted as well.
    int calls = 0;
    // Called with the type and name before the window is made, so it also sees requests that then
    // give null.
    std::function<void(int type, const QString& name)> hook;
};

}  // namespace wbtest

// The overrides shared by the fakes. load() and save() report success without doing any work, and
// the edit commands leave just their entry. setActived() calls CWorkWin directly, which skips the
// override of the window class in between, and notes the call afterwards. find() writes its
// arguments as numbers: text "x" with 1, 0 and true gives "find x 1 0 1". getUndoRedoFlag() hands
// out the two flags without an entry. OnUpdate() notes first and then runs the callback, if one is
// set. The macro ends in a public section, so members after it need their own access label.
#define WBTEST_NOTING_WORKWIN                                                                                    \
    bool load() override                                                                                        \
    {                                                                                                           \
        wbtest::note(this, QStringLiteral("load"));                                                             \
        return true;                                                                                            \
    }                                                                                                           \
    bool save() override                                                                                        \
    {                                                                                                           \
        wbtest::note(this, QStringLiteral("save"));                                                             \
        return true;                                                                                            \
    }                                                                                                           \
    void setActived(bool a) override                                                                            \
    {                                                                                                           \
        CWorkWin::setActived(a);                                                                                \
        wbtest::note(this, a ? QStringLiteral("active") : QStringLiteral("inactive"));                          \
    }                                                                                                           \
    void collectVarsForOnline() override { wbtest::note(this, QStringLiteral("collect")); }                     \
    void removeVarsFromOnlie() override { wbtest::note(this, QStringLiteral("remove")); }                       \
    void OnUpdate() override                                                                                    \
    {                                                                                                           \
        wbtest::note(this, QStringLiteral("update"));                                                           \
        if (onUpdate)                                                                                           \
            onUpdate();                                                                                         \
    }                                                                                                           \
    void find(const QString& t, char c, char w, bool all) override                                              \
    {                                                                                                           \
        wbtest::note(this, QStringLiteral("find %1 %2 %3 %4").arg(t).arg(int(c)).arg(int(w)).arg(all ? 1 : 0));        \
    }                                                                                                           \
    void undo() override { wbtest::note(this, QStringLiteral("undo")); }                                        \
    void redo() override { wbtest::note(this, QStringLiteral("redo")); }                                        \
    void cut() override { wbtest::note(this, QStringLiteral("cut")); }                                          \
    void copy() override { wbtest::note(this, QStringLiteral("copy")); }                                        \
    void paste() override { wbtest::note(this, QStringLiteral("paste")); }                                      \
    void del() override { wbtest::note(this, QStringLiteral("del")); }                                          \
    void F2Help() override { wbtest::note(this, QStringLiteral("F2Help")); }                                    \
    void doComment() override { wbtest::note(this, QStringLiteral("comment")); }                                \
    void doUncomment() override { wbtest::note(this, QStringLiteral("uncomment")); }                            \
    void getUndoRedoFlag(bool& u, bool& r) override                                                             \
    {                                                                                                           \
        u = undoFlag;                                                                                           \
        r = redoFlag;                                                                                           \
    }                                                                                                           \
                                                                                                                \
public:                                                                                                         \
    std::function<void()> onUpdate;                                                                             \
    bool undoFlag = false;                                                                                      \
    bool redoFlag = false;

// The factory's choice for ST and for a POU language without a case of its own.
class FakeStWorkWin : public CStWorkWin {
    Q_OBJECT
public:
    FakeStWorkWin(CPOU* pou, QWidget* parent, const QString& name) : CStWorkWin(pou, parent, name) {}
    // Unlike the calls in the macro, this one still does the real window's work; the entry is
    // written first, so it stands before whatever that work notes.
    void InitBP() override
    {
        wbtest::note(this, QStringLiteral("InitBP"));
        CStWorkWin::InitBP();
    }
    WBTEST_NOTING_WORKWIN
};

// Made when the POU found under the requested name is in LD; the code 17, 20 or 27 makes no
// difference.
class FakeLdWorkWin : public CLdWorkWin {
    Q_OBJECT
public:
    FakeLdWorkWin(CPOU* pou, QWidget* parent, const QString& name) : CLdWorkWin(pou, parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// The POU is passed through to the real window's constructor, so getting the POU from this window
// works as in the program.
class FakeCfcWorkWin : public CCfcWorkWin {
    Q_OBJECT
public:
    FakeCfcWorkWin(CPOU* pou, QWidget* parent, const QString& name) : CCfcWorkWin(pou, parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// Its actions get windows of their own, chosen by the action's language and not by that of the SFC
// POU.
class FakeSfcWorkWin : public CSfcWorkWin {
    Q_OBJECT
public:
    FakeSfcWorkWin(CPOU* pou, QWidget* parent, const QString& name) : CSfcWorkWin(pou, parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// Made for type 5 from the name alone, so no station has to be open.
class FakeGVarWorkWin : public CGVarWorkWin {
    Q_OBJECT
public:
    FakeGVarWorkWin(QWidget* parent, const QString& name) : CGVarWorkWin(parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// Made for type 2; like the other windows without a POU it is not checked against the project, so
// any name gives a window.
class FakeDtWorkWin : public CDtWorkWin {
    Q_OBJECT
public:
    FakeDtWorkWin(QWidget* parent, const QString& name) : CDtWorkWin(parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// Serves types 22, 23 and 24. The type is not handed on, so a test that must tell them apart reads
// it in the factory's hook.
class FakeHWWorkWin : public CHWWorkWin {
    Q_OBJECT
public:
    FakeHWWorkWin(QWidget* parent, const QString& name) : CHWWorkWin(parent, name) {}
    WBTEST_NOTING_WORKWIN
};

// Records what the frame asks of the library manager's browser by name.
class CFakeLibWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The requests in call order; a name that came with a POU ends in "+pou".
    QStringList opened;
    // Invokable because the call goes by name through the meta-object: the method name and
    // parameter types must stay as the caller spells them, and a mismatch shows at run time, not
    // when compiling.
    Q_INVOKABLE void OpenLibPOU(CPOU* pou, QString name);
    // Null for any title, so the caller finds no sub-window already open.
    Q_INVOKABLE QWidget* FindSubWindowByTitle(QString title) { return nullptr; }
    // Counts the recorded requests, as no sub-windows exist: after two OpenLibPOU() calls it gives
    // 2.
    Q_INVOKABLE int GetSubWindowCount() { return opened.size(); }
};

class FakeLibWorkWin : public CLibWorkWin {
    Q_OBJECT
public:
    FakeLibWorkWin(QWidget* parent, const QString& name);
    // Gives the frame the fake browser as a plain QWidget, which is why its methods are reached by
    // name.
    QWidget* getLibWidget() override { return m_lib; }
    // The same widget with its real type, for a test to read the opened list.
    CFakeLibWidget* lib() const { return m_lib; }
    WBTEST_NOTING_WORKWIN
private:
    // A child of this window, which deletes it.
    CFakeLibWidget* m_lib;
};

// Operation log (28) and cross reference (29).
class CViewWorkWin : public CWorkWin {
    Q_OBJECT
public:
    // One class for two types, so the type is kept and returned by getWinType().
    CViewWorkWin(int type, QWidget* parent) : CWorkWin(parent), m_type(type) {}
    int getWinType() const override { return m_type; }
    WBTEST_NOTING_WORKWIN
private:
    int m_type;
};

// Library POUs by name, each with the file of its library.
class FakeLibs : public CBaseLibContainer {
public:
    struct Entry {
        QString file;
        // Not owned: the map does not delete it, so the test keeps the POU alive as long as
        // lookups can return it.
        CPOU* pou;
    };
    // Keys must be trimmed and in upper case, as the lookup converts the name it is given but not
    // the keys.
    QMap<QString, Entry> pous;
    // " ton " is looked up as "TON". On a miss both output arguments keep their values, so the
    // caller has to go by the result.
    bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& pou) override
    {
        const auto it = pous.constFind(name.trimmed().toUpper());
        if (it == pous.cend())
            return false;
        libFile = it->file;
        pou = it->pou;
        return true;
    }
};

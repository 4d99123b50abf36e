#pragma once
// Work windows of every kind the frame tells apart, as the work-window
// library makes them (same class names, since the frame asks inherits()),
// each noting what the frame asks of it in one journal. The factory they
// come from is installed while a FakeWorkWinFactory lives.

#include "views/CWorkWin.h"

#include <QString>
#include <QStringList>

#include <functional>

class CPOU;

namespace wbtest {

// "<window name>:<call>" in call order.
QStringList& journal();
void note(const CWorkWin* win, const QString& call);

// Installs the fake factory; counts its calls; an optional hook runs inside
// the factory (for re-entrance tests). Removes the factory on destruction.
class FakeWorkWinFactory {
public:
    FakeWorkWinFactory();
    ~FakeWorkWinFactory();
    int calls = 0;
    std::function<void(int type, const QString& name)> hook;
};

}  // namespace wbtest

#define WBTEST_NOTING_WORKWIN                                                                                    \
    void load() override { wbtest::note(this, QStringLiteral("load")); }                                        \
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

class CStWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    using CPouWorkWin::CPouWorkWin;
    WBTEST_NOTING_WORKWIN
};

class CLdWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    using CPouWorkWin::CPouWorkWin;
    WBTEST_NOTING_WORKWIN
};

class CCfcWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    using CPouWorkWin::CPouWorkWin;
    WBTEST_NOTING_WORKWIN
};

class CSfcWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    using CPouWorkWin::CPouWorkWin;
    WBTEST_NOTING_WORKWIN
};

class CGVarWorkWin : public CWorkWin {
    Q_OBJECT
public:
    explicit CGVarWorkWin(QWidget* parent);
    int getWinType() const override { return 5; }
    QWidget* getGVarView() override { return m_view; }
    WBTEST_NOTING_WORKWIN
private:
    QWidget* m_view;
};

class CDtWorkWin : public CWorkWin {
    Q_OBJECT
public:
    using CWorkWin::CWorkWin;
    int getWinType() const override { return 2; }
    WBTEST_NOTING_WORKWIN
};

class CHWWorkWin : public CWorkWin {
    Q_OBJECT
public:
    using CWorkWin::CWorkWin;
    int getWinType() const override { return 22; }
    WBTEST_NOTING_WORKWIN
};

// The library manager's browser: the frame calls it by name.
class CFakeLibWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList opened;
    Q_INVOKABLE void OpenLibPOU(CPOU* pou, QString name);
    Q_INVOKABLE QWidget* FindSubWindowByTitle(QString title) { return nullptr; }
    Q_INVOKABLE int GetSubWindowCount() { return opened.size(); }
};

class CLibWorkWin : public CWorkWin {
    Q_OBJECT
public:
    explicit CLibWorkWin(QWidget* parent);
    int getWinType() const override { return 26; }
    QWidget* getLibWidget() override { return m_lib; }
    CFakeLibWidget* lib() const { return m_lib; }
    WBTEST_NOTING_WORKWIN
private:
    CFakeLibWidget* m_lib;
};

// Operation log (28) and cross reference (29).
class CViewWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CViewWorkWin(int type, QWidget* parent) : CWorkWin(parent), m_type(type) {}
    int getWinType() const override { return m_type; }
    WBTEST_NOTING_WORKWIN
private:
    int m_type;
};

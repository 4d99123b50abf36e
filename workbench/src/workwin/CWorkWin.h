#pragma once
// Base of every work window of the tabbed area. The concrete windows (POU
// editors, variable groups, data types, hardware, library manager,
// operation log, cross reference) derive from it; the frame talks to them
// only through these operations and makes them only through the factory
// CreateWorkWin.
//
// A window never closes itself: a close the main window did not start (the
// tab's close button) is handed to the main window by name, which takes the
// window out of its registry, sets the closing flag and closes it again.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class CDtWidget;
class CEditor;
class CEditorMainWin;
class CGlobalVarView;
class CLocaldbView;
class CPOU;
class CVarBaseView;
class CVar;

class CWorkWin : public QWidget {
    Q_OBJECT
public:
    explicit CWorkWin(QWidget* parent = nullptr, const QString& name = QString());
    ~CWorkWin() override;

    // The name under which the main window registers the window.
    QString GetWorkWinName() const { return m_name; }
    // Sets the name and the title, and renames the Window-menu entry.
    virtual void setWinName(const QString& name);

    virtual CDtWidget* getDtWidget() { return nullptr; }
    virtual CGlobalVarView* getGVarView() { return nullptr; }
    virtual QWidget* getLibWidget() { return nullptr; }
    virtual CPOU* getPou() { return nullptr; }
    // Type code: 2 data type, 5 variable group, 20 POU, 22 hardware,
    // 26 library manager, 28 operation log, 29 cross reference.
    virtual int getWinType() const { return 0; }
    virtual void setEdited(bool edited) { m_edited = edited; }
    virtual void setShow(bool show) { m_show = show; }
    virtual void setProjected(bool projected) { m_projected = projected; }
    virtual void doComment() {}
    virtual void doUncomment() {}
    // Moves the editor's content into the project model before a save.
    virtual bool save() { return true; }
    virtual void varSynchron() {}
    virtual void copy() {}
    virtual void cut() {}
    virtual void paste() {}
    virtual void del() {}
    virtual void redo() {}
    virtual void undo() {}
    virtual void F2Help() {}
    virtual bool load() { return true; }
    virtual void refreshRTValue() {}
    virtual void showRTValueField(bool show) { Q_UNUSED(show) }
    virtual void collectVarsForOnline() {}
    virtual void removeVarsFromOnlie() {}
    // Windows without an undo history leave the caller's flags as they are.
    virtual void getUndoRedoFlag(bool& undo, bool& redo)
    {
        Q_UNUSED(undo)
        Q_UNUSED(redo)
    }
    // Sets the main window's actions while the window has the focus.
    virtual void refreshMenuState() {}
    // POU windows: the editor part and the variable view.
    virtual void setFocusInEditor() {}
    virtual void setFocusInVarView() {}
    virtual QWidget* getVarView() { return nullptr; }
    virtual CEditor* getEditor() { return nullptr; }
    virtual bool hasFocusInEditor() const { return false; }
    virtual bool hasFocusInVarView() const { return false; }
    // The text the find and replace dialogs start with: the selection of
    // the window's editor or table; empty where a window has none.
    virtual QString GetSelectString() { return QString(); }
    // The hardware window searches its node; the others find nothing.
    virtual void find(const QString& text, char matchCase, char wholeWord, bool all)
    {
        Q_UNUSED(text)
        Q_UNUSED(matchCase)
        Q_UNUSED(wholeWord)
        Q_UNUSED(all)
    }

    bool isEdited() const { return m_edited; }
    bool isShown() const { return m_show; }
    bool isProjected() const { return m_projected; }
    // Set by the main window right before it closes the window itself.
    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

public slots:
    virtual void OnUpdate() {}
    // Ends an element edit in progress.
    virtual void OnStopEdit() {}
    virtual void setActived(bool active) { m_active = active; }
    virtual bool getActived() const { return m_active; }

signals:
    void dataTypeWinModified();
    void workWinModified(QString name, bool full);
    void sendDelVarFromDefToLogic(QString pou, QString group, QList<QString> names);
    void sendRenameVarToLogic(QString pou, QString group, QString oldName, QString newName, int row);
    void sendHandelIlledalReferToGUI(QString parentType, QString elementType, QString elementName, int oper,
                                     int type);
    void sendRenameDtToGUI(QString parenttyPE, QString elementType, QString elementName, QString elementNewName);
    void sendDoubleFBInstCaltToGui(QString a, QString b, CVar* var, CPOU* first, CPOU* second, int kind);

protected:
    // The close protocol; windows with more to do call it last.
    void closeEvent(QCloseEvent* event) override;
    // The main window's Edit commands (20100-20900), which a window with the
    // focus sets by its rules (empty without a main window).
    static QMap<int, QAction*> ActionMap();
    void setNameMember(const QString& name) { m_name = name; }

private:
    bool m_closing = false;
    QString m_name;
    bool m_active = false;
    bool m_edited = true;
    bool m_show = false;
    bool m_projected = false;
};

// The window of one POU (type 20); the language's window derives from it.
class CPouWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CPouWorkWin(CPOU* pou, QWidget* parent, const QString& name);

    CPOU* getPou() override;
    CEditor* getEditor() override { return m_editor; }
    int getWinType() const override { return 20; }
    // The POU's language, -1 without a POU.
    int GetPOULanguage() const;
    // The title of the window for the name: name (or show name), the FB
    // instance while online, the type text and the language's suffix.
    void setWinName(const QString& name) override;

public slots:
    // The editor asks for the references of a variable.
    void doFindVarRefInfo(QString strSelectTxt, QString strPouName);

protected:
    // The table of a function block's or function's local view that has the
    // focus, tested in table order (by the local view, or by each table's
    // own focus); the output table counts only for a function block. Null
    // for other POU types or without a focused table.
    static CVarBaseView* FocusedLocalTable(CLocaldbView* view, int pouType, bool byTableFocus = false);
    // The find text a POU's variable view offers: a program's group view or
    // a block's or function's local view; empty for other POU types.
    static QString VarViewSelectText(QWidget* view, int pouType);

    // The POU windows' part of closing: the close protocol, then the POU's
    // lists of invisible online variables go while the project is online.
    void closeEvent(QCloseEvent* event) override;

    CEditor* m_editor = nullptr;
    CPOU* m_pou = nullptr;
};

// The factory: a window for the type code (2 data type, 5 variable group,
// 17, 20 and 27 a POU window by the POU's language, 22 to 24 hardware,
// 26 library manager, 28 operation log, 29 cross reference); null for any
// other code, a POU the station does not hold, or a refused password.
// forward asks the data type and group windows to forward their content's
// signals.
CWorkWin* CreateWorkWin(int type, QWidget* parent, const QString& name, bool forward);
CWorkWin* CreatePouWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward);

// The seam where the editors of the graphical languages plug their POU
// windows in (language 0 LD, 1 CFC, 3 SFC). A set maker answers for its
// language; without one an LD POU opens in CLdWorkWin, a CFC POU in
// CCfcWorkWin and an SFC POU in CSfcWorkWin.
using PouWorkWinMaker = std::function<CWorkWin*(CPOU* pou, QWidget* parent, const QString& name, bool forward)>;
void SetPouWorkWinMaker(int language, PouWorkWinMaker maker);

// Tests replace the factory for a while: a set maker answers instead of
// the windows (an empty one answers null for every code) until
// ResetWorkWinFactory.
using WorkWinMaker = std::function<CWorkWin*(int type, QWidget* parent, const QString& name, int flag)>;
void SetWorkWinFactory(WorkWinMaker maker);
void ResetWorkWinFactory();

#pragma once
// Base of every work window of the tabbed area. The concrete windows (POU
// editors, variable groups, data types, hardware, library manager, logs)
// derive from it; the frame talks to them only through these operations and
// makes them only through the work-window factory (CreateWorkWin), which the
// work-window library installs.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CPOU;

class CWorkWin : public QWidget {
    Q_OBJECT
public:
    explicit CWorkWin(QWidget* parent = nullptr);
    ~CWorkWin() override;

    // The name under which the main window registers the window.
    QString GetWorkWinName() const { return m_name; }
    // Sets the name and the title.
    virtual void setWinName(const QString& name);

    virtual QWidget* getDtWidget() { return nullptr; }
    // The table view of a global-variable window; null in other windows.
    virtual QWidget* getGVarView() { return nullptr; }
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
    virtual void setCurrentLine(int line) {}
    virtual void load() {}
    virtual void refreshRTValue() {}
    virtual void showRTValueField(bool show) {}
    virtual void collectVarsForOnline() {}
    virtual void removeVarsFromOnlie() {}
    virtual void getUndoRedoFlag(bool& undo, bool& redo)
    {
        undo = false;
        redo = false;
    }
    // Sets the edit-command states for the window.
    virtual void refreshMenuState() {}
    virtual void OnUpdate() {}
    // Ends an element edit in progress.
    virtual void stopEditState() {}
    virtual void setActived(bool active) { m_active = active; }
    virtual bool getActived() const { return m_active; }
    // POU windows: the editor part and the variable view.
    virtual void setFocusInEditor() {}
    virtual void setFocusInVarView() {}
    virtual QWidget* getVarView() { return nullptr; }
    virtual bool hasFocusInEditor() const { return false; }
    virtual bool hasFocusInVarView() const { return false; }
    // The hardware window searches its hardware object.
    virtual void find(const QString& text, char matchCase, char wholeWord, bool all) {}

    bool isEdited() const { return m_edited; }
    bool isShown() const { return m_show; }
    bool isProjected() const { return m_projected; }
    // Set by the main window before it closes the window itself; a close
    // the user starts (the tab's close button) finds it clear and asks the
    // main window to close the window by its name.
    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

signals:
    void workWinModified(QString name, bool full);
    void dataTypeWinModified();
    void sendDelVarFromDefToLogic(QString pou, QString group, QList<QString> names);
    void sendHandelIlledalReferToGUI(QString a, QString b, QString c, int d, int e);
    void sendRenameDtToGUI(QString a, QString b, QString c, QString d);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_name;
    bool m_edited = true;
    bool m_show = false;
    bool m_projected = false;
    bool m_active = false;
    bool m_closing = false;
};

// The window of a POU (type 20); the language's window derives from it.
class CPouWorkWin : public CWorkWin {
    Q_OBJECT
public:
    explicit CPouWorkWin(CPOU* pou, QWidget* parent = nullptr);

    CPOU* getPou() override;
    int getWinType() const override { return 20; }
    // The POU's language, -1 without a POU.
    int GetPOULanguage() const;

private:
    QPointer<CPOU> m_pou;
};

// The work-window factory: a window of the type (2 data type, 5 variable
// group, 17, 20 and 27 a POU window by the POU's language, 22 to 24
// hardware, 26 library manager, 28 operation log, 29 cross reference) named
// name; null for any other type and for a POU the station does not hold.
// The work-window library installs the maker; without one nothing is made.
using WorkWinMaker = std::function<CWorkWin*(int type, QWidget* parent, const QString& name, int flag)>;
void SetWorkWinFactory(WorkWinMaker maker);
CWorkWin* CreateWorkWin(int type, QWidget* parent, const QString& name, int flag);

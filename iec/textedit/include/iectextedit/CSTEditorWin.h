#pragma once
// The editor window of an ST (or IL) POU: the variable pane above (the
// program's group, or the POU's local tables) and the ST text below. The
// text is read-only while the project is online, while the POU is
// protected without its password, and while the window is not edited.
//
// Lines are counted from 1. Typing "." after a structured variable opens
// the member list (CInputAssistant) and a choice is written after the ".";
// F2 opens the input help (CHelpManager) on the name at the cursor and the
// chosen name replaces it; F1 the help page of that name. Online, a double
// click on an elementary variable opens the write dialog (CDlgWriteVar), on
// a structured one its detail view; a read-only login gets "权限不足！".

#include <iec/CEditor.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class CBaseDB;
class CInputAssistant;
class CGlobalVarView;
class CLocaldbView;
class CPOU;
class CSTPOU;
class CSTTextEdit;
class QAction;
class QSplitter;

class CSTEditorWin : public QWidget, public CEditor {
    Q_OBJECT
public:
    CSTEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CSTEditorWin() override;

    // 2 the text has the focus, 1 the variable pane, 0 neither.
    int hasFocusInSTWin() const;
    QWidget* getVarView() const { return m_varPane; }
    CSTTextEdit* getSTWin() const { return m_edit; }
    void setFocusInSTEditor();
    CPOU* getPou() const;

    void setEdited(bool edited);
    // Online values in the variable pane and at the ends of the lines.
    void setShow(bool show);
    void doComment();
    void doUncomment();
    bool save() { return false; }
    // The POU's text, breakpoints and error marks into the editor.
    void load();
    void copy();
    void cut();
    void paste();
    void del();
    void undo();
    void redo();
    // The input help on the name at the cursor; the chosen name replaces it.
    void F2Help();
    // F1: the help page of the name at the cursor.
    void F1Help();
    // The member list for the text left of the cursor (after a "."); true
    // when it opened.
    bool OpenMemberList();
    CInputAssistant* inputAssistant() const { return m_assistant; }
    // Online: the write dialog (or detail view) of the variable a text of
    // the editor names; what a double click on it does.
    void WriteVariable(const QString& name);
    // The name path ("pt.x", "arr[2].y", "MAIN.fb1.Q") around a character
    // of a line (0-based).
    static QString NamePathAt(const QString& line, int index);
    // Registers the variables of the lines shown and shows their values.
    void refreshRTValue();
    void showRTValueField(bool show);
    // Read-only state and marks again from the project.
    void refreshMenuState();
    // Enables or disables an edit command of the main window (vp::EditAction ids).
    void updateEditMenuByActionId(int id, QAction* action);
    void OnUpdate();
    // The window is not shown: its online registrations are released.
    void setInactiveView();
    void InitBP();
    // A click into the breakpoint margin or F9 on the line: a breakpoint is
    // set there, or taken away. Where none can be set (no debug mode, no
    // statement on the line) a message says why.
    void ToggleBreakpoint(int line);
    int doEditorEnableBP(int line);
    int doEditorDisableBP(int line);
    void GoToCurrentExePos(int line);
    void clearBPExeArrow();
    // A step over the statement the task stopped at (online).
    void doStepOver();
    // The colours again.
    void setPOUtoLex();
    // One step of the replace dialog from the cursor on: mode 0 selects the
    // next match, 1 first replaces the selected match, 2 replaces every
    // occurrence (mode receives 1 when something was replaced). True while
    // a match was found (selected, or replaced for 2); the text is never
    // changed in mode 0.
    bool replace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode);

    // --- positions ---
    bool GoToLine(int line);
    void cursorPosition(int& line, int& column) const;
    QString selectedText() const;
    bool SelectText(int line, int column, int length);
    // The error lines of the POU's last check.
    void markErrors();
    bool IsTextReadOnly() const;

signals:
    void sendVarJump(QString pou, QString name);
    void sendSearch();
    void sendReplace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateReadOnly();
    void takeText();
    // The member list's choice or the typing it hands back.
    void insertAtCursor(const QString& text);
    // The name path at the cursor and its range on the cursor's line.
    QString pathAtCursor(int& line, int& from, int& to) const;

    QPointer<CPOU> m_pou;
    CSTPOU* m_st = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_varPane = nullptr;
    CGlobalVarView* m_globalView = nullptr;
    CLocaldbView* m_localView = nullptr;
    CSTTextEdit* m_edit = nullptr;
    bool m_edited = true;
    bool m_showValues = false;
    // The variables whose values the last refresh registered (compared only).
    QList<CBaseDB*> m_monitored;
    bool m_loading = false;
    CInputAssistant* m_assistant = nullptr;
};

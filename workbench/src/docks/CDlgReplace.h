#pragma once
// The modeless replace dialog: a find text and a replacement, whole-word and
// case options and the scope (current page or whole project). Find next and
// replace step through the variable table and then the body of the current
// window, or through the project's POUs, variable groups and data types,
// opening each object's window; replace all changes everything at once
// (through the model for the whole project, no window opened) and reports
// the count. The finished lists carry the position of a pass between clicks.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class CWorkWin;
class QCheckBox;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;

class CDlgReplace : public QDialog {
    Q_OBJECT
public:
    explicit CDlgReplace(QWidget* parent = nullptr);
    ~CDlgReplace() override;

    // Back to a new replace: options off, scope the current page, fields empty.
    void InitDialog();
    void SetFindString(const QString& text);

    QString FindText() const { return m_strFind; }
    QString ReplaceText() const { return m_strReplace; }
    bool AllProject() const { return m_bAllProject; }
    const QStringList& DoneList() const { return m_lstDone; }
    bool PassDone() const { return m_bPassDone; }
    QLineEdit* FindEdit() const { return m_findEdit; }
    QLineEdit* ReplaceEdit() const { return m_replaceEdit; }
    QPushButton* FindNextButton() const { return m_findNext; }
    QPushButton* ReplaceButton() const { return m_replace; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }
    QPushButton* CancelButton() const { return m_cancel; }
    QRadioButton* CurrentButton() const { return m_current; }
    QRadioButton* AllButton() const { return m_all; }
    QCheckBox* WordBox() const { return m_word; }
    QCheckBox* CaseBox() const { return m_case; }

signals:
    void dialogDestoyed(int dlgIndex);

public slots:
    void OnFindNext();
    void OnReplace();
    void OnReplaceALL();
    void OnCancel();
    void OnChangeEdit();
    void OnCurrentPage();
    void OnAllProject();
    void OnEditChangeFindString();
    void OnEditChangeReplaceString();
    void onWordChecked();
    void onCaseChecked();
    void OnClose();
    void OnSubWindowActivated(QMdiSubWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One find-next or replace click.
    void Step(quint8 mode);
    bool DoReplaceStep();
    bool ReplaceInCurrentPage(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                              quint8& mode);
    bool ReplaceInProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                          quint8& mode);
    bool CheckPOUWritable(CWorkWin* window, quint8 mode);
    bool IsInDoneList(const QString& name) const { return m_lstDone.contains(name); }
    bool IsInSfcDoneList(const QString& name) const { return m_lstSfcDone.contains(name); }
    void SetActionButtons(bool enabled);
    // True (with the message) while the workbench is online.
    bool RefusedOnline();
    void UnlockUi();
    // The station's replace flags, all three, at every end of the dialog.
    void ClearStationFlags();
    // The first search of a pass in a window's table starts at its top.
    void StartTable(CWorkWin* window, QWidget* view);
    // Both finished lists and the tables started in the pass.
    void ClearDoneLists();

    bool m_bVarDone = false;
    QString m_strFind;
    bool m_bWholeWord = false;
    bool m_bCase = false;
    QString m_strReplace;
    bool m_bCurPage = true;
    bool m_bAllProject = false;
    QStringList m_lstDone;
    bool m_bPassDone = false;
    bool m_bListsReady = false;
    bool m_bShowSummary = true;
    quint8 m_nMode = 0;
    QStringList m_lstSfcDone;
    bool m_uiLocked = false;
    QList<QPointer<CWorkWin>> m_startedTables;

    QLineEdit* m_findEdit = nullptr;
    QLineEdit* m_replaceEdit = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QPushButton* m_cancel = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_all = nullptr;
    QCheckBox* m_word = nullptr;
    QCheckBox* m_case = nullptr;
};

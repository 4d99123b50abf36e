#pragma once
// The modal dialogs of the SFC commands: step properties, the language of a
// new step action, entry or exit action or transition condition, what to
// remove from a step, and the chart options. Each holds its results in
// members and changes nothing in the chart; the command that opens it runs
// it through the UI seam and reads it after an accepted run.

#include <QDialog>
#include <QIntValidator>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVector>

class CSFCActionBlock;
class CSFCPOU;
class CSFCStep;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

class CStepOptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CStepOptionDialog(bool readOnly, QWidget* parent = nullptr);

    void SetComment(const QString& comment) { m_strComment = comment; }
    // Disables the edits when read-only and shows the three texts.
    void InitControls();
    QString GetComment() const { return m_strComment; }
    QString GetMinTime() const { return m_strMinTime; }
    QString GetMaxTime() const { return m_strMaxTime; }

    QLineEdit* minTimeEdit() const { return m_pMinEdit; }
    QTextEdit* commentEdit() const { return m_pCommentEdit; }

public slots:
    void doMinTimeTextChanged(const QString& text) { m_strMinTime = text; }
    void doMaxTimeTextChanged(const QString& text) { m_strMaxTime = text; }
    void doAccept();
    void doReject() { reject(); }

private:
    bool m_bReadOnly;
    QString m_strComment;
    QString m_strMaxTime;
    QString m_strMinTime;
    QLineEdit* m_pMinEdit;
    QLineEdit* m_pMaxEdit;
    QTextEdit* m_pCommentEdit;
};

// Every step of the chart with its minimum time; the minimum time of the
// current row is edited below the table. The steps are left alone: the
// visited rows whose times differ from their step's come back with their new
// texts, the time-overview command applies them.
class TimeOverview : public QDialog {
    Q_OBJECT
public:
    // Empties the caller's row list; the caller fills the step list (through
    // GetStepList) and calls InitTable before running the dialog.
    TimeOverview(QList<int>* changedRows, QList<CSFCStep*>* steps, bool readOnly, QWidget* parent = nullptr);
    ~TimeOverview() override;

    QList<CSFCStep*>* GetStepList() const { return m_pSteps; }
    void InitTable();
    QStringList* GetMaxTimeList() { return &m_newMaxTimes; }
    QStringList* GetMinTimeList() { return &m_newMinTimes; }

    QTableWidget* table() const;
    QLineEdit* minTimeEdit() const;
    QLabel* stepNameLabel() const;

public slots:
    void on_OKButton_clicked();
    void on_tableWidget_currentItemChanged(QTableWidgetItem* current, QTableWidgetItem* previous);
    void on_MinTimeEdit_editingFinished();
    void on_MaxTimeEdit_editingFinished() {}
    void showToolTip(QModelIndex index);

private:
    struct Form;
    void UpdateNameLabel();

    Form* ui;
    QString m_strMaxTime;
    QString m_strMinTime;
    QString m_strStepName;
    QList<CSFCStep*>* m_pSteps;
    int m_nCurrentRow = 0;
    QList<int>* m_pChangedRows;
    QStringList m_newMaxTimes;
    QStringList m_newMinTimes;
    bool m_bReadOnly;
};

// The language of a new child: 0 LD (the only one offered), 1 CFC, 2 ST.
class CDlgLanguageBase : public QDialog {
    Q_OBJECT
public:
    int m_nLanguageType = 0;

    QRadioButton* cfcButton() const { return m_pCfc; }
    QRadioButton* ldButton() const { return m_pLd; }
    QRadioButton* stButton() const { return m_pSt; }

public slots:
    void doLanguageTypeChanged();
    void doAccept() { accept(); }
    void doReject() { reject(); }

protected:
    CDlgLanguageBase(const QString& title, const QString& transitionName, bool withName, QWidget* parent);

private:
    QRadioButton* m_pCfc;
    QRadioButton* m_pLd;
    QRadioButton* m_pSt;
};

class CDlgAddStepAction : public CDlgLanguageBase {
    Q_OBJECT
public:
    explicit CDlgAddStepAction(QWidget* parent = nullptr);
};

class CDlgEntryAction : public CDlgLanguageBase {
    Q_OBJECT
public:
    explicit CDlgEntryAction(QWidget* parent = nullptr);
};

class CDlgExitAction : public CDlgLanguageBase {
    Q_OBJECT
public:
    explicit CDlgExitAction(QWidget* parent = nullptr);
};

class CDlgAddTrans : public CDlgLanguageBase {
    Q_OBJECT
public:
    explicit CDlgAddTrans(const QString& transitionName, QWidget* parent = nullptr);
};

class CDlgDelAction : public QDialog {
    Q_OBJECT
public:
    // Empties the caller's vector; the selected rows go into it on OK.
    explicit CDlgDelAction(QVector<int>* rows, QWidget* parent = nullptr);

    void SetActionList(QList<CSFCActionBlock*>* blocks) { m_pBlocks = blocks; }
    void SetHasEntryAction(bool has) { m_bHasEntry = has; }
    void SetHasExitAction(bool has) { m_bHasExit = has; }
    void SetHasStepAction(bool has) { m_bHasStep = has; }
    // One row per action block; the boxes of what the step lacks disabled.
    void InitTable();
    bool IsDelEntryAction() const { return m_bDelEntry; }
    bool IsDelExitAction() const { return m_bDelExit; }
    bool IsDelStepAction() const { return m_bDelStep; }

    QTableWidget* table() const { return m_pTable; }
    QCheckBox* entryBox() const { return m_pEntry; }
    QCheckBox* exitBox() const { return m_pExit; }
    QCheckBox* stepBox() const { return m_pStep; }

public slots:
    void doEntryChecked();
    void doExitChecked();
    void doStepActionChecked();
    void doItemClicked(QTableWidgetItem*) {}
    void showToolTip(const QModelIndex& index);
    void doAccept();
    void doReject() { reject(); }

private:
    bool m_bDelEntry = false;
    bool m_bDelExit = false;
    bool m_bDelStep = false;
    QList<CSFCActionBlock*>* m_pBlocks = nullptr;
    bool m_bHasEntry = false;
    bool m_bHasExit = false;
    bool m_bHasStep = false;
    QVector<int>* m_pRows;
    QTableWidget* m_pTable;
    QCheckBox* m_pEntry;
    QCheckBox* m_pExit;
    QCheckBox* m_pStep;
};

// An integer validator whose fixup puts the bottom value.
class SFCValidator : public QIntValidator {
    Q_OBJECT
public:
    SFCValidator(int bottom, int top, QObject* parent);
    // As QIntValidator, except that a number above the top is refused while
    // typing (this Qt only calls it intermediate when it has no more digits
    // than the top).
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// The chart's display options: step height 4-16, step length 8-16, step
// text width 4-20, show step time, show step comment, hide step text.
class dlgoption : public QDialog {
    Q_OBJECT
public:
    explicit dlgoption(QWidget* parent = nullptr);
    ~dlgoption() override;

    // The document shown; the validators and values are set up here as well
    // as in exec, so a run through the UI seam sees them too.
    void SetPOU(CSFCPOU* pou);
    int exec() override;

    int GetStepHeight() const { return m_nStepHeight; }
    int GetStepLength() const { return m_nStepLength; }
    int GetStepTextWidth() const { return m_nStepTextWidth; }
    bool GetShowStepTime() const { return m_bShowStepTime; }
    bool GetShowStepComment() const { return m_bShowStepComment; }
    bool GetHideStepText() const { return m_bHideStepText; }

public slots:
    void on_resetButton_clicked();
    void on_checkTime_stateChanged(int state);
    void on_checkComment_stateChanged(int state);
    void on_checkHide_stateChanged(int state);
    void on_okButton_clicked();

private:
    struct Form;
    void Prepare();

    Form* ui;
    int m_nStepHeight = 4;
    int m_nStepLength = 10;
    int m_nStepTextWidth = 20;
    bool m_bShowStepTime = true;
    bool m_bShowStepComment = true;
    bool m_bHideStepText = false;
    CSFCPOU* m_pPOU = nullptr;
};

#pragma once
// "引用查看": every reference of a variable in the compiled project; each
// selected row opens the POU of the reference at the referencing element.
// The dialog keeps copies of the references it lists.

#include "CCrossReferenceWorkWin.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgFindVarRefInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFindVarRefInfo(QWidget* parent = nullptr);
    ~CDlgFindVarRefInfo() override;

    // Loads and lists the references of the variable, selects the one at
    // the editor's selection in the POU, then runs the dialog.
    int ShowVarReferences(const QString& varName, const QString& pouName);
    // The same without running the dialog (tests show it themselves).
    void PrepareReferences(const QString& varName, const QString& pouName);

    QTableWidget* table() const { return m_pTable; }
    QPushButton* previousButton() const { return m_pBtnPre; }
    QPushButton* nextButton() const { return m_pBtnNext; }
    int referenceCount() const { return m_nRefCount; }

public slots:
    void onButtonJumpPre();
    void onButtonJumpNext();
    void onItemSelectionChanged();

private:
    using Reference = CCrossReferenceWorkWin::CrossHit;
    void LoadReferences();
    void FillTable();
    void SelectCurrentReference();

    QTableWidget* m_pTable = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QPushButton* m_pBtnPre = nullptr;
    QPushButton* m_pBtnNext = nullptr;
    QPushButton* m_pBtnExit = nullptr;
    QString m_strPouName;
    int m_nRefCount = -1;
    QList<Reference>* m_pRecords = nullptr;
    QMap<int, int>* m_pRowMap = nullptr;  // row -> index into m_pRecords
};

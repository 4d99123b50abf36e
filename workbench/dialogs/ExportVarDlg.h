#pragma once
// "导出变量": the exportable global variable groups of the open project
// (common groups and programs' own groups; never the built-in motion and
// diagnosis groups, "GV_STRING_CONST" or "TASKDIAGGROUP"), ticked ones
// handed to the variable library's XML export. The dialog closes when the
// export is written and stays open otherwise.

#include "CheckTable.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

class VarExportDelegate : public CommonDelegate {
    Q_OBJECT
public:
    using CommonDelegate::CommonDelegate;
};

class ExportVarDlg : public QDialog {
    Q_OBJECT
public:
    explicit ExportVarDlg(QWidget* parent = nullptr);
    ~ExportVarDlg() override;

    // The rows: group name and "COMMON" or "PRG".
    static QList<QPair<QString, QString>> CollectGroups();
    QTableWidget* Table() const { return tableWidget; }

public slots:
    void onExportBtnClicked();
    void onCkBoxSelectToggled(bool checked);
    void onItemClicked(QTableWidgetItem* item);
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();

private:
    QTableWidget* tableWidget = nullptr;
    QRadioButton* CkBoxSelectAll = nullptr;
    QRadioButton* CkBoxSelectNone = nullptr;
    QPushButton* btnExport = nullptr;
    VarExportDelegate* m_delegate = nullptr;
};

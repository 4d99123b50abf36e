#pragma once
// "导出POU": the POUs of the open project (without CFC and SFC ones), each
// ticked one written as an exchange file "<NAME>.xml" into a chosen folder
// by the POU itself. Protected POUs ask their password first; an existing
// file is replaced only after "是". Results go to the output window and
// the operation log.

#include <QDialog>

class CommonDelegate;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

class CDlgExportInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgExportInfo(QWidget* parent = nullptr);

    QTableWidget* Table() const { return tableWidget; }

public slots:
    void on_btnExport_clicked();
    void onCkBoxSelectToggled(bool checked);
    void on_btnBrowse_clicked();
    void on_LEPath_textChanged(const QString& text);
    void onItemClicked(QTableWidgetItem* item);
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();

private:
    QTableWidget* tableWidget = nullptr;
    QRadioButton* CkBoxSelectAll = nullptr;
    QRadioButton* CkBoxSelectNone = nullptr;
    QLineEdit* LEPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnExport = nullptr;
    CommonDelegate* m_delegate = nullptr;
};

#pragma once
// "导入示例工程": the sample projects the library service knows, with their
// descriptions; the user ticks rows and picks LD or ST per row. "导入"
// leaves the list of sample files to import (the import command reads them).

#include <QDialog>
#include <QStringList>
#include <QStyledItemDelegate>

class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

// The language column's editor: a combo box of "LD" and "ST" that commits
// at once and ignores the mouse wheel.
class CTableViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void onComboBoxValueChange(const QString& text);
};

class DlgSampleProject : public QDialog {
    Q_OBJECT
public:
    explicit DlgSampleProject(QWidget* parent = nullptr);

    // The sample files of the ticked rows, in table order, after "导入".
    QStringList GetSelectedFiles() const { return m_selectedFiles; }
    QTableView* View() const { return tableView; }
    QStandardItemModel* Model() const { return m_model; }

public slots:
    void selectAllData(bool checked);
    void clearAllData(bool checked);
    void doClickedView(const QModelIndex& index);
    void ImportProject();
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();

private:
    // On a scaled screen the buttons, the table and the dialog take the
    // screen's scale (each button twice: placed, then sized).
    void AdjustForDpi();

    QTableView* tableView = nullptr;
    QStandardItemModel* m_model = nullptr;
    QRadioButton* selectAllRadioButton = nullptr;
    QRadioButton* clearAllRadioButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QStringList m_selectedFiles;
    int m_checkedCount = 0;
};

#pragma once
// The cell editors of a Modbus slave's access-space table: under each
// allocation unit three rows (mapping address, Modbus start, point count)
// with one cell per Modbus table in columns 1-4. The delegate writes plain
// texts into the model; the slave's item-change handler turns them into
// its units.
//
// The mapping address is composed in the small dialog "设置映射地址" from a
// memory area, a byte offset and (bit tables) a bit. The dialog is the
// cell's editor: it opens as a modal window at the cell and closes itself;
// its result is committed when it closes ("确定" the composed text, "删除"
// an empty text, which empties the unit's start and count too, "取消" the
// text it was given).

#include <QDialog>
#include <QStyledItemDelegate>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CAccessSpaceLimitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // column: 1 coils, 2 discrete inputs, 3 input registers, 4 holding
    // registers.
    CAccessSpaceLimitDelegate(QObject* parent, int column);

    // No editor on a unit's own row; row 0 the dialog, row 1 a spin box
    // 0-65535, row 2 one of 1-65536.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The spin boxes on the cell; the dialog as a window at the cell's
    // top-left corner, its size hint as size.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    int column() const { return m_column; }

protected:
    // The dialog handles its own keys and focus (Return its default button,
    // Escape its cancel); the spin boxes get the usual editing keys.
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    int m_column;
};

class CStartAddressInput : public QDialog {
    Q_OBJECT
public:
    // kind: the column it edits (1-4); another kind disables the dialog.
    explicit CStartAddressInput(int kind, QWidget* parent = nullptr);
    ~CStartAddressInput() override;

    // Shows the text and, when it parses, selects its area, byte and bit.
    void setAddress(const QString& text);
    QString getAddress() const { return m_result; }

    QComboBox* areaBox() const { return m_pArea; }
    QSpinBox* byteBox() const { return m_pByte; }
    QSpinBox* bitBox() const { return m_pBit; }
    QLineEdit* addressEdit() const { return m_pAddress; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* deleteButton() const { return m_pDelete; }
    QPushButton* cancelButton() const { return m_pCancel; }

protected:
    // The first activation of the window gives the focus to "确定".
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onOkCliecked();
    void onCancelCliecked();
    void onDataChange(QString text);
    void onDeleteCliecked();

private:
    int m_kind;
    QString m_result;
    QString m_prefix;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pDelete = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QComboBox* m_pArea = nullptr;
    QSpinBox* m_pByte = nullptr;
    QSpinBox* m_pBit = nullptr;
    bool m_firstActivation = true;
};

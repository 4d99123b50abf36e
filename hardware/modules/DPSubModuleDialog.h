#pragma once
// The dialog "子模块属性" of one sub-module of a DP slave: its name, its
// configuration bytes and its parameters, one GSD parameter description
// (ExtUserPrmData) per row, each edited with a spin box or with a combo box
// of its value texts. OK writes every row's value into the sub-module's
// parameter bytes at the row's byte offset; Cancel leaves them.
//
// 16- and 32-bit parameters are big-endian in the bytes: a row shows the
// big-endian reading and keeps the byte-swapped number that OK copies. A row
// whose bytes lie (partly) outside the parameter bytes is shown read-only
// and never written; a value-text row whose value has no text shows the
// number with no text chosen and OK leaves its bytes until one is chosen.

#include <QDialog>
#include <QModelIndex>

class CDPModule;
class QDPModule;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

class DialogSubModelPropery : public QDialog {
    Q_OBJECT
public:
    explicit DialogSubModelPropery(QWidget* parent = nullptr);
    ~DialogSubModelPropery() override;

    // Fills the dialog; nothing unless both are given and the module has
    // its GSD data.
    void setSubModule(CDPModule* module, QDPModule* sub);

    QTableWidget* table() const { return m_pTable; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }
    QLabel* nameLabel() const { return m_pName; }
    QLabel* configLabel() const { return m_pConfig; }
    QLabel* countLabel() const { return m_pCount; }

    // Roles of a value cell (column 1) past Qt::UserRole: the raw value OK
    // copies, the byte offset, the value as shown (spin rows), whether OK
    // leaves the row (no text for its value), its byte width.
    enum Role { RawRole = Qt::UserRole, OffsetRole, ShownRole, LeaveRole, WidthRole };

public slots:
    void OnOkCliecked();
    void OnComboxIndexChanged(int index);
    void OnTextEditFinished();
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();

private:
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pConfig = nullptr;
    QLabel* m_pCount = nullptr;
    quint8* m_pBytes = nullptr;  // the sub-module's (borrowed)
    int m_iByteCount = 0;
};

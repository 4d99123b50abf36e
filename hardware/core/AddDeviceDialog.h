#pragma once
// The dialog "添加" of the add-device road: a tree of the items that may be
// added under a node and, by mode, rows for the new device's station address
// and its allowed range, an IP address, or a count. The extra rows come from
// decorators that wrap the base dialog; CreateAddObjectDialog assembles the
// combination. The dialog only lets the user pick a leaf item and checks the
// address (a protocol owner is asked whether it is free and remembers it);
// the caller creates the child from the chosen item.
//
// Caller: CreateAddObjectDialog; exec through the UI seam; when Accepted the
// model's item at getCurrentIndex names the child; delete the model;
// releaseGridLayout; delete the dialog.

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

class QGridLayout;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

class CAddObjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAddObjectDialog(QObject* owner);
    ~CAddObjectDialog() override;

    // Builds the rows of this layer (the base: tree and buttons).
    virtual void BuildUi();
    void setTreeModel(QStandardItemModel* model);
    QModelIndex getCurrentIndex() const;
    QTreeView* treeView() const { return m_pTree; }
    QPushButton* okButton() const { return m_pOkBtn; }
    QObject* owner() const { return m_pOwner; }
    // The parameter grid of the dialog built last (shared by all dialogs).
    static QGridLayout* gridLayout() { return s_pGridLayout; }
    static void releaseGridLayout();
    // The current input passes: the address within the range row's bounds
    // (0~0 without one), no empty IP field.
    bool inputAcceptable() const;

public slots:
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();
    void SlotOkBtn();
    void SlotCancelBtn();
    void SlotAddressEditFinished();

protected:
    void showEvent(QShowEvent* event) override;

    QTreeView* m_pTree = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    QPointer<QObject> m_pOwner;
    static QGridLayout* s_pGridLayout;

private:
    bool m_connectedEdits = false;
};

// A layer that adds its rows to the shared grid after the wrapped dialog's.
class CDecorater : public CAddObjectDialog {
    Q_OBJECT
public:
    explicit CDecorater(QObject* owner = nullptr) : CAddObjectDialog(owner) {}
    void setDecorated(CAddObjectDialog* dialog) { m_pDialog = dialog; }
    void BuildUi() override;

protected:
    CAddObjectDialog* m_pDialog = nullptr;
};

class CDecorateModuleAddress : public CDecorater {
    Q_OBJECT
public:
    using CDecorater::CDecorater;
    void setText(const QString& text) { m_text = text; }
    void BuildUi() override;

private:
    QString m_text;
};

class CDecorateModuleAddrRange : public CDecorater {
    Q_OBJECT
public:
    using CDecorater::CDecorater;
    void setText(const QString& text) { m_text = text; }
    void BuildUi() override;

private:
    QString m_text;
};

class CDecorateModuleIPAddress : public CDecorater {
    Q_OBJECT
public:
    using CDecorater::CDecorater;
    void setText(const QString& text) { m_text = text; }
    void BuildUi() override;

private:
    QString m_text;
};

class CDecorateModuleCount : public CDecorater {
    Q_OBJECT
public:
    using CDecorater::CDecorater;
    void BuildUi() override;
};

// Mode 0 tree only, 1 count, 2 count and address, 3 count, address and
// range, 4 address, 5 address and range, 6 IP address. The caller owns the
// dialog.
CAddObjectDialog* CreateAddObjectDialog(QObject* owner, int mode, QStandardItemModel* model);

// The text of the item the user picked in a dialog made by
// CreateAddObjectDialog (shown through the UI seam, then deleted with the
// model and the grid); empty when cancelled.
QString HWRunAddObjectDialog(QObject* owner, int mode, QStandardItemModel* model);

// The dialog's top item of a library group with the devices of it that the
// owner's class may hold (the masters' add requests share it).
QStandardItem* HWDeviceGroupItem(const QObject* owner, const QString& group);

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
#include <QString>

class CUnknown;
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

// What the dialog lets the user add: a device, never a category. Its
// devices stand below top rows that name the categories, so a top row is
// never added, even one the catalog left empty; neither is a branch or one
// of the groups of imported devices. The device library panel drags the
// same items.
bool HWIsAddableItem(const QModelIndex& index);

// A device chosen before the add dialog would open: a device dropped from
// the library panel onto a node of the hardware tree. While one is set (the
// latest one counts; on the GUI thread), HWRunAddObjectDialog shows no
// dialog. It looks for the device among the items its dialog would offer
// and, when it is there, takes it as if the user had picked it and pressed
// 确定 with the address the dialog proposes: the same checks, the same
// messages, the same answer to its caller. A proposed address the checks
// refuse, which the user would correct in the dialog, is refused with a
// message of its own.
//
// A probe only asks whether the dialog would offer the device (the drag
// passing over a node): nothing is picked, so the add path stops at its
// dialog, and the messages the path asks on the way are counted, not shown
// (answered with the most negative button they offer).
class HWAddChoice {
public:
    enum class Mode { Add, Probe };
    explicit HWAddChoice(const QString& device, Mode mode = Mode::Add);
    ~HWAddChoice();
    HWAddChoice(const HWAddChoice&) = delete;
    HWAddChoice& operator=(const HWAddChoice&) = delete;

    // The choice in force, or null.
    static HWAddChoice* active();

    const QString& device() const { return m_device; }
    bool isProbe() const { return m_mode == Mode::Probe; }
    // An add dialog was asked for, and whether it offered the device.
    bool dialogReached() const { return m_dialogReached; }
    bool offered() const { return m_offered; }
    // The dialog's checks took the device (the caller's may still refuse).
    bool accepted() const { return m_accepted; }
    // The messages the add path asked for while the choice was set.
    int messages() const { return m_messages; }

    // For the dialog and the message box.
    void noteDialog(bool offered);
    void noteAccepted() { m_accepted = true; }
    void noteMessage() { ++m_messages; }

private:
    QString m_device;
    Mode m_mode;
    HWAddChoice* m_previous;
    bool m_dialogReached = false;
    bool m_offered = false;
    bool m_accepted = false;
    int m_messages = 0;
};

// Whether a device dropped on the node could go there, asked as the add
// command would ask the node (its add request under a probe): its add dialog
// offers the device, or its add path refuses before the dialog with a
// message (a limit reached) and the library gives the device to the node
// that refuses (the device's Owner class): the drop then tells why.
// Whether the node offers 添加 at all is the caller's to know.
bool HWNodeTakesDevice(CUnknown* node, const QString& device);

// The dialog's top item of a library group with the devices of it that the
// owner's class may hold (the masters' add requests share it).
QStandardItem* HWDeviceGroupItem(const QObject* owner, const QString& group);

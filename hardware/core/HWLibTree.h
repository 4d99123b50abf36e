#pragma once
// The device library panel "设备库": the hardware catalog's library tree,
// a search bar under it and a result list that opens between the two when
// the user searches. A double click on a result selects the device in the
// tree. The widget owns the catalog's library model (it releases the
// catalog reader and deletes the model when it goes); the workbench makes a
// new one for every project it creates or opens.
//
// A device of the tree (an item the add dialogs would let the user pick:
// no category) can be dragged out of the panel. The drag carries the
// private format kHWDeviceMimeType: the item's text, which is what the add
// dialogs name a device by, as UTF-8 bytes. The hardware tree of the
// project takes the drop on a node whose add dialog offers that device.

#include <QTreeView>
#include <QWidget>

class QLineEdit;
class QMimeData;
class QListView;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

// The drag format of a device of the library panel.
inline constexpr char kHWDeviceMimeType[] = "application/x-vireoplan-hwdevice";

// The drag data of a device (the text of its library item); null for an
// empty or over-long name.
QMimeData* HWEncodeDeviceDrag(const QString& device);
// The device a drag carries: the format's payload when it is a name the
// encoder could have written (non-empty, at most kHWDeviceNameMax
// characters, well-formed UTF-8, no control characters); else empty.
QString HWDecodeDeviceDrag(const QMimeData* data);
// The same, and the name is a device of the current library (its first
// item of that text is one the add dialogs let the user pick); else empty.
QString HWLibraryDeviceOfDrag(const QMimeData* data);
inline constexpr int kHWDeviceNameMax = 256;

// The library's tree: a device drags out with the panel's drag data.
class CCustomTree : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class CHWLibTreeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CHWLibTreeWidget(QWidget* parent = nullptr);
    ~CHWLibTreeWidget() override;

    // The drag data of the tree's item: a device of the library model
    // (never a category, nor an item of another model); else null.
    QMimeData* mimeData(const QModelIndex& index) const;

    // The tree has the keyboard focus on an item of the library.
    bool getHWLibTreeViewIsfocus();
    // The full name of the imported description file whose base name is
    // `name` in any case; a null text when there is none.
    QString getSameFileName(const QString& name, const QString& second);

    QTreeView* tree() const { return m_pTree; }
    QStandardItemModel* libraryModel() const { return m_pLibModel; }
    QStandardItemModel* resultModel() const { return m_pResultModel; }
    QLineEdit* searchEdit() const { return m_pSearchEdit; }
    QWidget* resultPanel() const { return m_pResultPanel; }
    QListView* resultList() const { return m_pResultList; }

public slots:
    void SlotLookup();
    void SlotLookupItemClicked(const QModelIndex& index);
    void SlotLookupWidgetClose();
    void expandAll(QStandardItem* item);
    void onShowToolTip(const QModelIndex& index);
    void onEnterView();

private:
    void InitWidget();
    QWidget* BuildItemDisplayWidget();
    QWidget* BuildLookupWidget();

    QLineEdit* m_pSearchEdit = nullptr;
    QStandardItemModel* m_pLibModel = nullptr;
    CCustomTree* m_pTree = nullptr;
    QStandardItemModel* m_pResultModel = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QWidget* m_pResultPanel = nullptr;
    QListView* m_pResultList = nullptr;
};

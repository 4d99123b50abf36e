#pragma once
// The device library panel "设备库": the hardware catalog's library tree,
// a search bar under it and a result list that opens between the two when
// the user searches. A double click on a result selects the device in the
// tree. The widget owns the catalog's library model (it releases the
// catalog reader and deletes the model when it goes); the workbench makes a
// new one for every project it creates or opens.

#include <QTreeView>
#include <QWidget>

class QLineEdit;
class QListView;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

class CCustomTree : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
};

class CHWLibTreeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CHWLibTreeWidget(QWidget* parent = nullptr);
    ~CHWLibTreeWidget() override;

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

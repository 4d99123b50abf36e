#pragma once
// The base of every node of the hardware tree (controller, module, port,
// protocol). The project tree shows a node by its display name and object
// id, asks it for its context-menu entries and whether it may go; the node's
// own pages, channels and download records come with the node classes.
// Nodes are QObject children of their parent node; the container owns the
// root.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QTabWidget;
class QWidget;

class CUnknown : public QObject {
    Q_OBJECT
public:
    // Node types as the project tree numbers them.
    enum NodeKind { Module = 22, Port = 23, Protocol = 24 };

    explicit CUnknown(QObject* parent = nullptr);
    ~CUnknown() override;

    QString DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    // Unique in its container; 1 is a project's root device, 0 no node.
    uint ObjectID() const { return m_id; }
    void SetObjectID(uint id) { m_id = id; }
    virtual int Type() const { return m_type; }
    void SetType(int type) { m_type = type; }
    // The model name of the catalogue ("NX771C").
    virtual QString getModuleName() const { return m_moduleName; }
    void setModuleName(const QString& name) { m_moduleName = name; }
    // Whether the node has a project-tree item of its own; without one its
    // children hang under the nearest shown ancestor.
    bool getIsVisable() const { return m_visible; }
    void setIsVisable(bool visible) { m_visible = visible; }
    // The model names of the children a new node of this model gets.
    QStringList& getSubObjectList() { return m_subObjects; }
    const QStringList& getSubObjectList() const { return m_subObjects; }
    // The child nodes in QObject child order.
    QList<CUnknown*> ChildObjects() const;

    // Adds the node's own entries to the tree's context menu; the menu's
    // parent is the tree view, whose signals (openObject, addModule,
    // deleteModule, exportSelectedOPCUAPoint) the entries emit. The base
    // node has none.
    virtual void createContextMenu(QMenu* menu);
    // The Edit menu's Delete state and the answer to the tree's Delete key:
    // modules and protocols may go, ports stay.
    virtual bool isCanDelete() const;
    virtual bool isRemovable() const;
    // The node's diagnosis variable group (a hidden group); none for the
    // base node.
    virtual void CreateDiagnoseInfor();
    // Follows the task list of the project tree dock (its signal
    // sendModifyTaskList: 1 added, 2 deleted, 3 renamed).
    void setFrameContainer(QObject* dock);

    // --- the node's pages in the hardware work window; the node classes
    // override what they show (the base node has no pages) ---
    // Marks the node's pages editable or read-only.
    virtual void setEdited(bool edited);
    // Shows or hides the online value column of the node's diagnosis view.
    virtual void showOrHidePVField(bool show);
    // Online values of the node's dialog variables; registering and
    // releasing the diagnosis variables for online monitoring.
    virtual void RefreshOnlineValue();
    virtual void collectVarsForOnline();
    virtual void removeVarsFromOnlie();
    // Enables or disables the node's parameter widgets on one page.
    virtual void UpdateParmEnabledSpecific(QWidget* page);
    // Searches the node and its children; hits go to the find results.
    virtual void find(const QString& text, char wholeWord, char caseSensitive, bool all);
    // The text selected in the node's current page (find and replace
    // start from it).
    virtual QString getCurrentSelectText();
    // The module model name (the catalogue's).
    virtual QString GetStrModuleName() const { return getModuleName(); }

public slots:
    // Builds the node's property pages in the tab widget and shows the
    // page of that index (-1 the default page); false when there are none.
    virtual bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex);
    // The tab widget's current page changed.
    virtual void onTabSheetChange(int index);
    virtual void onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                         QString destTaskName);
    virtual void onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                                     QString destTaskName);

private:
    QString m_displayName;
    QString m_moduleName;
    uint m_id = 0;
    int m_type = Module;
    bool m_visible = true;
    QStringList m_subObjects;
};

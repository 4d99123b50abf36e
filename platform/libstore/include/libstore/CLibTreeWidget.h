#pragma once
// The library tree of the library dock: one item per loaded library (node
// type 10), below it the library's POUs (node type 20) with their type
// suffix. POU items of function blocks and functions can be dragged into the
// graphical editors as "application/x-FBOrFUNName" (the POU name, UTF-8).
//
// A double click on a POU emits mouseDoubleItemText(name) (the LD window
// inserts a box of it); "打开" in the context menu or Return on a POU of a
// user library emits openLibWorkWin(name, pou) (the library browser).
//
// Item roles: Display = name with suffix, Edit and ToolTip = the name
// (a POU's description follows as tool tip when it has one), UserRole = the
// library key or the POU name, UserRole+1 = the node type.

#include <QPointer>
#include <QTreeWidget>

class QAction;
class CLibContainer;
class CPOU;

class CLibTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CLibTreeWidget(QWidget* parent = nullptr);
    ~CLibTreeWidget() override;

    // The container shown; the process's (CAppGlobalFunc::GetLibContainer)
    // unless set. The tree follows its changes.
    void setContainer(CLibContainer* container);
    CLibContainer* container() const;

    // Builds the tree again from the container.
    void initLibTree();
    bool getLibTreeViewIsfocus() const;
    // Edit menu state while the tree has the focus: nothing to undo, cut,
    // paste or delete; copy takes the current POU's name; find stays.
    void UpdateLibMenuEdit(int id, QAction* action);

    // The POU of an item (null for a library item).
    CPOU* pouOfItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* findPouItem(const QString& name) const;

    QStringList mimeTypes() const override;

signals:
    void openLibWorkWin(QString name, CPOU* pou);
    void mouseDoubleItemText(QString text);

public slots:
    // Copies the current POU's name as text.
    void OnCopyName();
    // Opens the current POU of a user library in the library browser.
    void OnOpenPou();

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*> items) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void onItemDoubleClicked(QTreeWidgetItem* item, int column);

private:
    CLibContainer* activeContainer() const;

    QPointer<CLibContainer> m_container;
    QPointer<CLibContainer> m_connected;
    bool m_explicit = false;
};

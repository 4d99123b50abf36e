#pragma once
// "查找结果": one row per find hit (output window 2), in arrival order; a
// double click opens the object of the hit and selects it.

#include <QElapsedTimer>
#include <QTreeView>
#include <QWidget>

class CDisplayInfo;
class CFind;
class CTreeModel;
class QMenu;

class CFindTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit CFindTreeView(QWidget* parent = nullptr);

signals:
    void doubleclickRow(QModelIndex index);

protected:
    // A double click on a row jumps; it never expands or collapses.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CFindInfoWin : public QWidget {
    Q_OBJECT
public:
    // The main window is the parent until the dock adopts the window.
    explicit CFindInfoWin(QWidget* mainWin = nullptr);
    ~CFindInfoWin() override;

    // The list has the keyboard focus.
    bool hasFocusedChild() const;
    CFindTreeView* TreeView() const { return m_pTreeView; }
    CTreeModel* Model() const { return m_pModel; }
    int RowCount() const;
    QString RowText(int row) const;
    // The hit of a row as stored (false outside the list).
    bool FindOfRow(int row, CFind& find) const;
    // "清空所有信息"; null without an open project or library.
    QMenu* MakeContextMenu(QWidget* parent);

public slots:
    void doUpateDispInfo(CDisplayInfo& info);
    void doClear();
    void doDoubleClickedRow(QModelIndex index);
    void doExpend(bool bExpend);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AppendRow(const QString& text, CFind find);

    CFindTreeView* m_pTreeView = nullptr;
    CTreeModel* m_pModel = nullptr;
    QElapsedTimer m_lastPaint;
};

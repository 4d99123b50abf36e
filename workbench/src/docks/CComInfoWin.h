#pragma once
// "输出窗口": the general output of the project model, as HTML. Read-only;
// only Ctrl+C acts on it.

#include <QTextEdit>

class QMenu;
class CDisplayInfo;

class CComInfoWin : public QTextEdit {
    Q_OBJECT
public:
    // The main window is the parent until the dock adopts the window.
    explicit CComInfoWin(QWidget* mainWin = nullptr);

    // The context menu as it opens now: "拷贝" with a selection, else
    // "清除", then "全选"; null without an open project or library.
    QMenu* MakeContextMenu(QWidget* parent);

public slots:
    void doUpateDispInfo(CDisplayInfo& info);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

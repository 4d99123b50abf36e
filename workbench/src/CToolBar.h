#pragma once
// Tool bars of the main window. CMainToolBar shows the most used menu
// commands themselves (same action objects as the menus).

#include <QMap>
#include <QToolBar>

class QAction;

class CToolBar : public QToolBar {
    Q_OBJECT
public:
    CToolBar(const QString& title, QWidget* parent);
    ~CToolBar() override;
    // Fills a tool bar with its own buttons; empty for tool bars that show
    // menu commands.
    virtual void CreateButtons() {}
};

class CMainToolBar : public CToolBar {
    Q_OBJECT
public:
    CMainToolBar(const QString& title, QWidget* parent);

    // The fixed list of the main tool bar: command ids, 0 for a separator.
    static const QList<int>& ButtonIds();
    // Places the listed commands of the map (menu id -> action); ids the
    // map lacks are skipped without a gap, separators always stay. An empty
    // map adds nothing at all.
    void AddMenuActions(QMap<int, QAction*> actions);
};

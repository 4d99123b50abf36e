#pragma once
// The workbench as the hardware nodes see it in tests: a main window whose
// project tree dock is a widget with the tree view's hardware signals, and
// a work area. Installs itself as the main window while it lives.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QMdiArea>
#include <QStringList>

namespace vp::test {

class TstTreeView : public QWidget {
    Q_OBJECT
public:
    QStringList emitted;  // the signals the menu entries emitted, in order
public slots:
    // The dock's slot that closes a device's window.
    void doCloseDevView(uint id) { emitted << QStringLiteral("closeDevView %1").arg(id); }
signals:
    void openObject();
    void addModule();
    void deleteModule();
    void exportSelectedOPCUAPoint();
};

class TstMainWin : public CEditorMainWinBase {
    Q_OBJECT
public:
    TstMainWin()
    {
        tree = new TstTreeView;
        tree->setParent(this);
        area = new QMdiArea(this);
        setCentralWidget(area);
        connect(tree, &TstTreeView::openObject, this, [this] { tree->emitted << QStringLiteral("openObject"); });
        connect(tree, &TstTreeView::addModule, this, [this] { tree->emitted << QStringLiteral("addModule"); });
        connect(tree, &TstTreeView::deleteModule, this, [this] { tree->emitted << QStringLiteral("deleteModule"); });
        CAppGlobalFunc::SetMainFrmHwnd(this);
    }
    ~TstMainWin() override { CAppGlobalFunc::SetMainFrmHwnd(nullptr); }
    QMap<int, QAction*> GetActionMap() const override { return {}; }
    QMap<int, QAction*> GetEditActionMap() const override { return {}; }
    QMap<int, QAction*> GetToolBarActionMap(int) const override { return {}; }
    QObject* GetProMgrDock() const override { return tree; }
    QMdiArea* GetWorkArea() const override { return area; }
    bool IsEditAllowed() const override { return editAllowed; }

    TstTreeView* tree = nullptr;
    QMdiArea* area = nullptr;
    bool editAllowed = true;
};

}  // namespace vp::test

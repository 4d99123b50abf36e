// Docks around the tabbed area and the two side bars that bring hidden
// docks back.

#include "CEditorMainWin.h"

#include "CToolBar.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"

#include <common/CBaseDockWin.h>
#include <core/HWLibTree.h>
#include <common/CDockButton.h>
#include <libstore/CLibTreeWidget.h>

#include <iectextedit/CSTPOU.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgNewBreakPoint.h>
#include <sharedinfo/CDlgWriteVar.h>

#include <QMenu>

namespace {

// What the shared dialogs of the debug docks need of the editor and online
// libraries: the text of an ST POU (the lines a breakpoint may stand on) and
// the write dialog reaches the online container itself.
void InstallDockServices()
{
    // The cast picks the case: a POU of another language, or a null pointer, gives an empty text.
    CDlgNewBreakPoint::SetCodeTextSource([](CPOU* pou) {
        auto* st = dynamic_cast<CSTPOU*>(pou);
        return st ? st->getSTCode() : QString();
    });
}

}  // namespace

// Builds the project dock on the left and the library dock on the right. Both report hiding to
// doLeftTabHide and are filed in m_leftDockMap under their titles, but only the project dock gets
// a side bar button.
void CEditorMainWin::CreateLeftDocks()
{
    m_proMgrDock = new CProMgrDockWin(kProjectDockTitle, this);
    // 1 is the value of Qt::LeftDockWidgetArea; AddDockButton chooses the side bar by it.
    AddDockButton(kProjectDockTitle, 1);
    addDockWidget(Qt::LeftDockWidgetArea, m_proMgrDock);
    m_proMgrDock->resize(m_proMgrDock->sizeHint());
    connect(m_proMgrDock, SIGNAL(emitTabHide(bool)), this, SLOT(doLeftTabHide(bool)));
    m_leftDockMap.insert(kProjectDockTitle, m_proMgrDock);

    // The connections below name signals and slots as text, which Qt matches at run time. A
    // changed name or parameter list still compiles and then simply fails to connect, so both ends
    // must be changed together, odd spellings included.
    QObject* dock = m_proMgrDock;
    connect(dock, SIGNAL(sendDelLibDtType(QString)), this, SLOT(doDelLibDtType(QString)));
    connect(dock, SIGNAL(sendModifyPouWorkWinName(QString, QString)), this,
            SLOT(doModifyPouWorKWinName(QString, QString)));
    connect(dock, SIGNAL(sendModifyDeviceName(QStringList, QString, QString)), this,
            SLOT(doModifyDeviceName(QStringList, QString, QString)));
    connect(dock, SIGNAL(sendDeviceModify(QString, bool)), this, SLOT(doDeviceModified(QString, bool)));
    connect(dock, SIGNAL(sendDelGlobalWin(QStringList)), this, SLOT(doDelGlobalWin(QStringList)));
    connect(dock, SIGNAL(sendProjectModified()), this, SLOT(doProjectModified()));
    connect(dock, SIGNAL(sendPublicModified()), this, SLOT(doPublicModified()));
    connect(dock, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
    connect(dock, SIGNAL(sendInitUndoRedo(bool, bool)), this, SLOT(doInitUndoRedo(bool, bool)));
    connect(dock, SIGNAL(sendAvaliableDevice(bool)), this, SLOT(doDeviceActionStatus(bool)));
    connect(dock, SIGNAL(sendShowHWWin(CUnknown*, int)), this, SLOT(doShowHWWin(CUnknown*, int)));
    connect(dock, SIGNAL(sendTaskModify(int, QString)), this, SLOT(doTaskModify(int, QString)));
    connect(dock, SIGNAL(sendModifyCFCPageName(QString, QString, QString)), this,
            SLOT(doModifyCFCPageName(QString, QString, QString)));
    // The int& arguments bring the answer back to the dock. That works because the slot runs
    // inside the emit, as it does for objects of one thread; a queued connection could not return
    // them.
    connect(dock, SIGNAL(sendGetPageSceneMaxValue(QString, QString, int&, int&)), this,
            SLOT(doGetPageSceneMaxValue(QString, QString, int&, int&)));
    connect(dock, SIGNAL(sendSetErrorBlock(bool, QString, QString, QPrinter::PageSize, QPrinter::Orientation)), this,
            SLOT(doSetErrorBlock(bool, QString, QString, QPrinter::PageSize, QPrinter::Orientation)));
    connect(dock, SIGNAL(sendRenameDeviceOrPou(QString, QString, QString, int)), this,
            SLOT(doRenameDeviceOrPou(QString, QString, QString, int)));
    connect(dock, SIGNAL(sendDelDeviceOrPou(QString, QString, int)), this, SLOT(doDelDeviceOrPou(QString, QString, int)));
    connect(dock, SIGNAL(sendHandelPou(int, int, QString, QString, bool)), this,
            SLOT(doHandelPou(int, int, QString, QString, bool)));
    connect(dock, SIGNAL(sendModifyStartDevice()), this, SLOT(doModifyStartDevice()));

    m_libTree = new CLibTreeWidget(this);
    m_libDock = new CBaseDockWin(kLibDockTitle, this);
    // setWidget makes the dock the parent of the tree, so the tree is deleted along with the dock.
    m_libDock->setWidget(m_libTree);
    m_libDock->setAllowedAreas(Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, m_libDock);
    connect(m_libDock, SIGNAL(emitTabHide(bool)), this, SLOT(doLeftTabHide(bool)));
    connect(m_libDock, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
    connect(m_libTree, SIGNAL(openLibWorkWin(QString, CPOU*)), this, SLOT(doOpenLibWorkWin(QString, CPOU*)));
    connect(m_libTree, SIGNAL(mouseDoubleItemText(QString)), this, SLOT(onMouseDoubleItemText(QString)));
    m_leftDockMap.insert(kLibDockTitle, m_libDock);
}

// Rebuilds the device library dock from nothing. FinishDocumentOpen calls it for each opened
// project, after the controller series has been set, so it must cope with a dock left by the
// project before.
void CEditorMainWin::CreateDeviceLibDock()
{
    // The tree goes before the dock that owns it. In the other order the dock would delete the
    // tree as its child, and m_deviceLibTree would be deleted a second time.
    delete m_deviceLibTree;
    m_deviceLibTree = nullptr;
    delete m_deviceLibDock;
    m_deviceLibDock = nullptr;
    m_deviceLibTree = new CHWLibTreeWidget(nullptr);
    m_deviceLibDock = new CBaseDockWin(kDeviceLibDockTitle, this);
    m_deviceLibDock->setWidget(m_deviceLibTree);
    m_deviceLibDock->setAllowedAreas(Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, m_deviceLibDock);
    connect(m_deviceLibDock, SIGNAL(emitTabHide(bool)), this, SLOT(doLeftTabHide(bool)));
    // The library dock may not exist yet; the new dock then stands alone in the right area.
    if (m_libDock)
        tabifyDockWidget(m_libDock, m_deviceLibDock);
    connect(m_deviceLibDock, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
}

// Wraps the content in a dock that may stand only at the bottom. The title is the key of both the
// dock and its button, so doButtomShow can find the two from the button's text. The dock takes
// over the content widget.
QDockWidget* CEditorMainWin::AddBottomDock(const QString& title, QWidget* content)
{
    auto* dock = new CBaseDockWin(title, this);
    dock->setWidget(content);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // 8 is the value of Qt::BottomDockWidgetArea and selects the bottom bar.
    AddDockButton(title, 8);
    connect(dock, SIGNAL(emitTabHide(bool)), this, SLOT(doButtomTabHide(bool)));
    m_bottomDockMap.insert(title, dock);
    return dock;
}

void CEditorMainWin::CreateBottomDocks()
{
    // This replaces Qt's default options, so docks can be tabbed but are neither animated nor
    // nested.
    setDockOptions(QMainWindow::AllowTabbedDocks);

    InstallDockServices();
    m_syntaxWin = new CSyntaxCheckWin(this);
    // AddBottomDock creates a CBaseDockWin in every case, which is what makes this static cast
    // valid.
    m_syntaxDock = static_cast<CBaseDockWin*>(AddBottomDock(kSyntaxDockTitle, m_syntaxWin));
    m_comInfoWin = new CComInfoWin(this);
    m_outputDock = static_cast<CBaseDockWin*>(AddBottomDock(kOutputDockTitle, m_comInfoWin));
    m_bpWin = new CBPDebugWin(this);
    QDockWidget* bpDock = AddBottomDock(kBreakPointDockTitle, m_bpWin);
    bpDock->hide();
    m_callStackWin = new CCallStackWin(this);
    QDockWidget* stackDock = AddBottomDock(kCallStackDockTitle, m_callStackWin);
    stackDock->hide();
    m_findWin = new CFindInfoWin(this);
    m_findDock = static_cast<CBaseDockWin*>(AddBottomDock(kFindDockTitle, m_findWin));
    m_watchWin = new CWatchWin(this);
    QDockWidget* watchDock = AddBottomDock(kWatchDockTitle, m_watchWin);
    watchDock->show();

    // Each call puts the second dock behind the first, so the chain fixes the tab order: syntax,
    // output, find, breakpoints, call stack, watch.
    tabifyDockWidget(m_syntaxDock, m_outputDock);
    tabifyDockWidget(m_outputDock, m_findDock);
    tabifyDockWidget(m_findDock, bpDock);
    tabifyDockWidget(bpDock, stackDock);
    tabifyDockWidget(stackDock, watchDock);
    // Raised after the last tabifyDockWidget, so that the syntax tab is in front whatever the
    // tabbing did.
    m_syntaxDock->raise();

    // Connected after the hide, show and raise calls above, so that building the docks does not
    // already run the View menu update.
    for (QDockWidget* d : {static_cast<QDockWidget*>(m_syntaxDock), static_cast<QDockWidget*>(m_outputDock),
                           static_cast<QDockWidget*>(m_findDock), bpDock, stackDock, watchDock})
        connect(d, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
    connect(m_syntaxWin, SIGNAL(sendErrorInfo(QString, QString, int, int, int)), this,
            SLOT(doErrorLocation(QString, QString, int, int, int)));
}

// Puts a button for a dock on the side bar of its area and keeps the toolbar action, not the
// button. A widget in a toolbar is shown and hidden through its action.
void CEditorMainWin::AddDockButton(const QString& title, int area)
{
    auto* button = new CDockButton;
    // Must come before addWidget: the action takes over the state of an explicitly hidden widget,
    // so the button starts out of sight until its dock is hidden.
    button->hide();
    if (area == 1) {
        button->setMaximumWidth(20);
        connect(button, SIGNAL(sendClick(QString)), this, SLOT(doLeftShow(QString)));
        button->setText(QString());
        // Stored under the fixed key that doLeftTabHide and SetDockButtonVisible look up, not
        // under the title. The left bar therefore has room for one button; a second one would
        // replace it in the map.
        m_leftButtonMap.insert(QString(), m_leftBar->addWidget(button));
    } else if (area == 8) {
        button->setText(title);
        m_bottomButtonMap.insert(title, m_bottomBar->addWidget(button));
        connect(button, SIGNAL(sendClick(QString)), this, SLOT(doButtomShow(QString)));
    } else {
        // No side bar for this area: the button is never shown.
        button->setParent(this);
    }
}

// Reacts to a bottom dock being tucked away: the dock disappears and its button comes up in the
// bar. The dock is known only through sender(), so a direct call does no more than show the bar.
void CEditorMainWin::doButtomTabHide(bool)
{
    if (m_bottomBar->isHidden())
        m_bottomBar->show();
    auto* dock = qobject_cast<CBaseDockWin*>(sender());
    if (!dock)
        return;
    const QString title = dock->windowTitle();
    dock->hide();
    QAction* action = m_bottomButtonMap.value(title, nullptr);
    // A title may have gained a suffix after a space. "Find 3" is not a key, so its first word
    // "Find" is tried next.
    if (!action)
        action = m_bottomButtonMap.value(title.split(QLatin1Char(' ')).value(0), nullptr);
    if (action)
        action->setVisible(true);
}

// The left counterpart of doButtomTabHide. Whichever dock sent the signal, it is the single left
// button that appears.
void CEditorMainWin::doLeftTabHide(bool)
{
    if (m_leftBar->isHidden())
        m_leftBar->show();
    auto* dock = qobject_cast<CBaseDockWin*>(sender());
    if (!dock)
        return;
    dock->hide();
    if (QAction* action = m_leftButtonMap.value(QString(), nullptr))
        action->setVisible(true);
}

// The way back from doButtomTabHide: the dock returns, its button goes, and the bar goes too once
// it holds no visible button. An unknown text changes nothing.
void CEditorMainWin::doButtomShow(QString text)
{
    QDockWidget* dock = m_bottomDockMap.value(text, nullptr);
    if (!dock)
        return;
    dock->show();
    if (QAction* action = m_bottomButtonMap.value(text, nullptr)) {
        action->setVisible(false);
        if (!IsAnyDockButtonVisible(8))
            m_bottomBar->hide();
    }
}

// Always brings back the project dock, the one dock with a button on this bar.
void CEditorMainWin::doLeftShow(QString text)
{
    QAction* action = m_leftButtonMap.value(text, nullptr);
    if (!action)
        return;
    action->setVisible(false);
    if (!IsAnyDockButtonVisible(1))
        m_leftBar->hide();
    if (m_proMgrDock)
        m_proMgrDock->show();
}

// Here shown speaks of the dock, not the button: true takes the button away because its dock is on
// screen, and false does nothing. A title without a bottom button falls back to the left one.
void CEditorMainWin::SetDockButtonVisible(const QString& title, bool shown)
{
    QAction* action = m_bottomButtonMap.value(title, nullptr);
    if (!action)
        action = m_leftButtonMap.value(QString(), nullptr);
    if (!action || !shown)
        return;
    action->setVisible(false);
    // Both bars are checked because the action may have come from either map.
    if (!IsAnyDockButtonVisible(8))
        m_bottomBar->hide();
    if (!IsAnyDockButtonVisible(1))
        m_leftBar->hide();
}

// Looks at the actions' own visible state, which does not depend on whether the bar itself is
// shown. Areas other than 1 and 8 have no bar and give false.
bool CEditorMainWin::IsAnyDockButtonVisible(int area) const
{
    const QMap<QString, QAction*>* map = area == 1 ? &m_leftButtonMap : area == 8 ? &m_bottomButtonMap : nullptr;
    if (!map)
        return false;
    for (QAction* action : *map)
        if (action && action->isVisible())
            return true;
    return false;
}

// Brings forward the right dock that suits the given type: the library dock or the device library
// dock. Types not listed leave the docks as they are.
void CEditorMainWin::ShowDockForType(int type)
{
    QDockWidget* dock = nullptr;
    switch (type) {
    case 2:
    case 5:
    case 10:
    case 14:
    case 17:
    case 20:
    case 27:
        dock = m_libDock;
        break;
    case 22:
    case 23:
    case 24:
        dock = m_deviceLibDock;
        break;
    default:
        return;
    }
    // A dock that has been hidden stays hidden. One that is open behind another tab does not count
    // as hidden and is raised.
    if (!dock || dock == m_lastRightDock || dock->isHidden())
        return;
    dock->show();
    dock->raise();
}

bool CEditorMainWin::IsHiddenFromPopup(const QString& text)
{
    return text == QLatin1String("leftbar") || text == QLatin1String("buttombar") || text == kCallStackDockTitle ||
           text == kBreakPointDockTitle;
}

// Starts from Qt's menu of docks and toolbars, which is null when there are none, and takes out
// the entries that should not be switched from here. The caller owns the menu.
QMenu* CEditorMainWin::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (!menu)
        return nullptr;
    // actions() returns a copy of the list, so removing entries inside the loop does not disturb
    // it. The actions themselves live on with their docks and bars.
    for (QAction* action : menu->actions())
        if (IsHiddenFromPopup(action->text()))
            menu->removeAction(action);
    return menu;
}

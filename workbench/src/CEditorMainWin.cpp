// Construction and tear-down of the main window, its accessors, the lock
// keys, dragging and the context menu of bars and dock titles.

#include "CEditorMainWin.h"

#include "actions/CommandActions.h"

#include "CEditorApplication.h"
#include "CStatusBar.h"
#include "CToolBar.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"
#include "workwin/CWorkWin.h"

#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <core/HWLibTree.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CTrgCfgInfo.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <base/FileNoCase.h>
#include <base/Paths.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>

const QString CEditorMainWin::kProjectDockTitle = QStringLiteral("工程管理窗口");
const QString CEditorMainWin::kLibDockTitle = QStringLiteral("库管理器");
const QString CEditorMainWin::kDeviceLibDockTitle = QStringLiteral("设备库");
const QString CEditorMainWin::kSyntaxDockTitle = QStringLiteral("语法检查");
const QString CEditorMainWin::kOutputDockTitle = QStringLiteral("输出窗口");
const QString CEditorMainWin::kBreakPointDockTitle = QStringLiteral("断点调试");
const QString CEditorMainWin::kCallStackDockTitle = QStringLiteral("调用栈");
const QString CEditorMainWin::kFindDockTitle = QStringLiteral("查找结果");
const QString CEditorMainWin::kWatchDockTitle = QStringLiteral("变量监视");
const QString CEditorMainWin::kWindowMenuTitle = QStringLiteral("窗口(&W)");

CEditorMainWin::CEditorMainWin(QWidget* parent) : CEditorMainWinBase(parent, Qt::WindowFlags())
{
    setWindowTitle(QStringLiteral("VireoplanV4"));
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    // Comes before the other steps: it creates the work area that ConnectFrameSignals connects and
    // the status bar that UpdateLockKeyStates writes to.
    BuildFrame();
    ConnectFrameSignals();
    InitFirstStartDefaults();
    setAcceptDrops(true);
    // The window opens maximized. Where the desktop does not maximize it (no
    // window manager, or one that ignores the request before the first
    // show), it still takes the screen's whole free area instead of Qt's
    // default two thirds, so that the docks have their room.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The XOR flips the maximized bit. On a new window the bit is clear and gets set; running the
    // same line a second time would clear it again.
    setWindowState(windowState() ^ Qt::WindowMaximized);
    UpdateLockKeyStates();
}

void CEditorMainWin::BuildFrame()
{
    // CAppGlobalFunc holds this font as a plain pointer; the destructor deletes it and resets the
    // pointer.
    CAppGlobalFunc::SetFrameFont(new QFont(QStringLiteral("宋体"), 12));

    ReadMenuDefinition();

    SetFileGroupEnabled(false);
    SetEditGroupEnabled(false);
    SetProjectGroupEnabled(false);
    InitOnlineActionMap(false);

    m_bottomBar = new QToolBar(QStringLiteral("buttombar"), this);
    m_bottomBar->setObjectName(QStringLiteral("buttombar"));
    addToolBar(Qt::BottomToolBarArea, m_bottomBar);
    m_leftBar = new QToolBar(QStringLiteral("leftbar"), this);
    m_leftBar->setObjectName(QStringLiteral("leftbar"));
    addToolBar(Qt::LeftToolBarArea, m_leftBar);
    for (QToolBar* bar : {m_bottomBar, m_leftBar}) {
        bar->setFloatable(false);
        bar->setMovable(false);
        bar->hide();
    }

    setAttribute(Qt::WA_MouseTracking, true);

    // One timer drives both menu refreshes, five times a second. It is started before the tool
    // bars, docks and work area exist, which works because timeouts are delivered by the event
    // loop and not during this function. Running a nested event loop further down would let the
    // slots meet a half-built frame.
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, SIGNAL(timeout()), this, SLOT(doMenuStateRefresh()));
    connect(m_refreshTimer, SIGNAL(timeout()), this, SLOT(doOnlineMenuStateRefresh()));
    m_refreshTimer->start(200);

    m_mainToolBar = new CMainToolBar(QStringLiteral("主工具栏"), this);
    m_mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    // GetActionMap returns the map by value, so the tool bar is filled from the commands
    // registered up to this point. The menu definition therefore has to be read earlier, and an
    // action added to the map later does not appear in this copy.
    m_mainToolBar->AddMenuActions(GetActionMap());
    addToolBar(Qt::TopToolBarArea, m_mainToolBar);
    connect(m_mainToolBar, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
    // The language tool bars start hidden and disabled; the active POU
    // window's language shows its own.
    const QList<CLanguageToolBar*> languageBars = {
        new CSTToolBar(QStringLiteral("ST工具栏"), this), new CLDToolBar(QStringLiteral("LD工具栏"), this),
        new CCFCToolBar(QStringLiteral("CFC工具栏"), this), new CSFCToolBar(QStringLiteral("SFC工具栏"), this)};
    for (CLanguageToolBar* bar : languageBars) {
        bar->setObjectName(bar->windowTitle());
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setEnabled(false);
        bar->hide();
        // The key is what the bar itself reports as its language, and GetToolBarActionMap looks
        // bars up by the same number. Two bars reporting one language would leave just the later
        // one in the map.
        m_languageToolBars.insert(bar->Language(), bar);
        connect(bar, SIGNAL(visibilityChanged(bool)), this, SLOT(doUpdateViewMenuStatus(bool)));
    }

    m_statusBar = new CStatusBar(this);
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setBackgroundRole(QPalette::Window);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setStyleSheet(QStringLiteral("border-top:1px solid"));
    setStatusBar(m_statusBar);

    setAnimated(true);
    // All four corners go to the side areas, so left and right docks keep the full height and the
    // bottom docks span only the width between them.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    CreateLeftDocks();
    CreateBottomDocks();

    // Created without a parent; setCentralWidget makes the main window its owner. The destructor
    // still deletes it by hand to fix the moment it goes.
    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("workArea"));
    setCentralWidget(m_mdiArea);
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_mdiArea->setTabsClosable(true);

    m_editAllowed = true;
    m_onlineView = false;
    m_subWinMap.clear();
    m_workWinMap.clear();
}

void CEditorMainWin::ConnectFrameSignals()
{
    // A plain QObject pointer is enough, since these connections are resolved by signature text at
    // run time. The text must match the declaration letter for letter, including spellings such as
    // SiganlProjectModify below. A mismatch still compiles and shows up just as a warning when the
    // program runs.
    QObject* dock = m_proMgrDock;
    connect(dock, SIGNAL(sendNewWorkWin(QString, int, int)), this, SLOT(doNewWorkWin(QString, int, int)));
    connect(dock, SIGNAL(sendShowWorkWin(QString, int)), this, SLOT(doShowWorkWin(QString, int)));
    connect(dock, SIGNAL(sendClickedLib(QString)), this, SLOT(doClickedLib(QString)));
    connect(dock, SIGNAL(sendDelPou(QString)), this, SLOT(doTabBarClosePage(QString)));
    connect(m_mdiArea, SIGNAL(subWindowActivated(QMdiSubWindow*)), this, SLOT(doSubWindowActivated(QMdiSubWindow*)));
    connect(dock, SIGNAL(sendNewCFCPage(QString, QString, QPrinter::PaperSize)), this,
            SLOT(doNewCFCPage(QString, QString, QPrinter::PaperSize)));
    connect(dock, SIGNAL(sendDelCFCPage(QString, QString, bool)), this, SLOT(doDelCFCPage(QString, QString, bool)));
    connect(&m_autoSaveTimer, SIGNAL(timeout()), this, SLOT(doAutoSave()));
    COnlineContainer* online = COnlineContainer::GetInstance();
    connect(online, SIGNAL(SignalRefreshOnlineValue()), this, SLOT(doRTValueRefresh()));
    connect(online, SIGNAL(SiganlProjectModify()), this, SLOT(doProjectModified()));
    connect(online, SIGNAL(SignalResetVarCollect()), this, SLOT(OnResetVarCollect()));
    connect(online, SIGNAL(SignalRefreshBP()), this, SLOT(OnBreakPointRefresh()));
    connect(dock, SIGNAL(sendShowCurExePos()), this, SLOT(OnBreakPointRefresh()));
}

void CEditorMainWin::InitFirstStartDefaults()
{
    // The slash is added here because the paths below are made by plain concatenation. With a
    // program folder /opt/app the project folder text becomes "/opt/app/..\project\" before it is
    // handed to normalizePath.
    const QString instance = vp::paths::programDir() + QLatin1Char('/');
    CAppGlobalFunc::SetInstancePrjPath(instance);
    ReadCombineLibIni();
    CAppGlobalFunc::SetTrgCfgInfo(new CTrgCfgInfo);
    auto* options = new COptionsInfo;
    // Registered before its values are set, so code that asks CGlobalFunc for the options during
    // InitOptionsValue finds this object.
    CGlobalFunc::SetOptionsInfo(options);
    options->InitOptionsValue();
    CAppGlobalFunc::SetProjectDefPath(instance);
    CAppGlobalFunc::SetProjectName(tr("Untitled"));
    CAppGlobalFunc::SetProjectFileDir(vp::normalizePath(instance + tr("..\\project\\")));
    CAppGlobalFunc::SetProjectFilePath(vp::normalizePath(instance + tr("..\\project\\") + tr("Untitled.vpk")));
    CAppGlobalFunc::SetNewProjectFlag(0);
}

CEditorMainWin::~CEditorMainWin()
{
    // Stopped first, so that no refresh slot runs on a partly dismantled window if events are
    // processed during the steps below.
    m_refreshTimer->stop();
    // Commands outlive the window (they belong to the application object):
    // they must not reach it any more.
    for (QAction* action : qAsConst(m_actionMap))
        if (action)
            action->setEnabled(false);
    // The registration is cleared only when it names this window; one that another window has made
    // stays in place.
    if (CAppGlobalFunc::GetMainFrmHwnd() == this)
        CAppGlobalFunc::SetMainFrmHwnd(nullptr);
    // No simulator outlives the workbench.
    COnlineAction::StopSimulatorProcess();
    // The work windows show the station's POUs: they go before the
    // document (an editor's view still reaches its POU when it goes).
    if (m_mdiArea)
        CloseAllWorkWins();
    // A document still open when the window goes is released with it
    // (station, its compile container, the project folder's lock).
    DeleteStationAndContainers();

    delete m_proMgrDock;
    m_proMgrDock = nullptr;
    // Panels are deleted before the docks further down. A widget deleted first detaches itself
    // from its parent, so a dock holding it does not delete it again. In the opposite order the
    // dock would take its child panel along, and the panel's own delete would then work on a
    // dangling pointer.
    delete m_syntaxWin;
    m_syntaxWin = nullptr;
    delete m_comInfoWin;
    m_comInfoWin = nullptr;
    delete m_findWin;
    m_findWin = nullptr;
    delete m_mdiArea;
    m_mdiArea = nullptr;
    delete m_libDock;
    m_libDock = nullptr;
    // The tree gets no delete of its own here; its pointer is just cleared once the library dock
    // has gone.
    m_libTree = nullptr;
    delete m_syntaxDock;
    m_syntaxDock = nullptr;
    delete m_outputDock;
    m_outputDock = nullptr;
    delete m_findDock;
    m_findDock = nullptr;
    delete m_deviceLibDock;
    m_deviceLibDock = nullptr;
    delete m_mainToolBar;
    m_mainToolBar = nullptr;
    delete m_statusBar;
    m_statusBar = nullptr;
    delete m_leftBar;
    m_leftBar = nullptr;
    delete m_bottomBar;
    m_bottomBar = nullptr;

    // These maps hold plain pointers, so clearing them frees nothing; the windows and actions have
    // to be dealt with separately.
    m_subWinMap.clear();
    m_workWinMap.clear();
    m_onlineActionMap.clear();

    // Deletes whatever object is registered at this moment, which need not be the one
    // InitFirstStartDefaults made. Deleting null does nothing, and the reset keeps later readers
    // from getting the old pointer.
    delete CAppGlobalFunc::GetTrgCfgInfo();
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);

    ClearCpuSupportMap();
    // qDeleteAll frees the values but leaves their pointers in the container, so each call is
    // followed by a clear.
    qDeleteAll(m_toolsMap);
    m_toolsMap.clear();
    m_toolsNameList.clear();
    qDeleteAll(m_combineMap);
    m_combineMap.clear();
    m_combineVersionList.clear();
    qDeleteAll(m_industryList);
    m_industryList.clear();

    delete CAppGlobalFunc::GetFrameFont();
    CAppGlobalFunc::SetFrameFont(nullptr);

    CAppGlobalFunc::SetLibContainer(nullptr);
    CGlobalFunc::SetOptionsInfo(nullptr);

    CDisplayInfoMgr::freeInstance();
    COnlineContainer::ReleaseInstance();
}

QMap<int, QAction*> CEditorMainWin::GetToolBarActionMap(int language) const
{
    // The map stores plain QToolBar pointers, hence the cast. An unknown language gives null,
    // which passes through the cast and ends as an empty map, so callers need no null check.
    auto* bar = qobject_cast<CLanguageToolBar*>(m_languageToolBars.value(language, nullptr));
    return bar ? bar->ButtonMap : QMap<int, QAction*>();
}

QObject* CEditorMainWin::GetProMgrDock() const
{
    return m_proMgrDock;
}

void CEditorMainWin::SetActionsEnabled(const QList<int>& ids, bool enable)
{
    for (const int id : ids) {
        QAction* action = m_actionMap.value(id, nullptr);
        // An unknown id is logged and skipped, so one command absent from the menu definition does
        // not stop the rest of the list.
        if (!action) {
            qDebug() << "do not find the menu ID " << id;
            continue;
        }
        // These two commands are switched off whatever the caller asks: a list of 40700 and 60700
        // with enable true leaves 40700 disabled and enables 60700.
        if (id == 40700 || id == 41100) {
            action->setEnabled(false);
            continue;
        }
        action->setEnabled(enable);
        // Disabling also removes the check mark. Enabling does not bring it back, so the earlier
        // checked state is lost.
        if (id == 60700 && !enable)
            action->setChecked(false);
    }
}

void CEditorMainWin::UpdateLockKeyStates()
{
    // The application object calls this on activation too, and the destructor sets the status bar
    // pointer to null, so the bar cannot be taken for granted.
    if (!m_statusBar)
        return;
    const vp::ui::LockKeys keys = vp::ui::lockKeys();
    m_statusBar->SetCapsLockState(keys.caps);
    m_statusBar->SetNumLockState(keys.num);
    m_statusBar->SetScrollLockState(keys.scroll);
    m_statusBar->SetRunState(3);
}

void CEditorMainWin::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void CEditorMainWin::keyReleaseEvent(QKeyEvent* event)
{
    if (m_statusBar) {
        // The state is queried, not derived by flipping the indicator, so a lock key switched in
        // another program cannot leave the display inverted. Only the indicator of the released
        // key is written.
        const vp::ui::LockKeys keys = vp::ui::lockKeys();
        switch (event->key()) {
        case Qt::Key_CapsLock: m_statusBar->SetCapsLockState(keys.caps); break;
        case Qt::Key_NumLock: m_statusBar->SetNumLockState(keys.num); break;
        case Qt::Key_ScrollLock: m_statusBar->SetScrollLockState(keys.scroll); break;
        default: break;
        }
    }
    QWidget::keyReleaseEvent(event);
}

void CEditorMainWin::dragEnterEvent(QDragEnterEvent* event)
{
    // A device of the library panel goes only where a node takes it (the
    // project tree judges that): over the rest of the window the drag shows
    // that it cannot drop.
    if (event->mimeData() && (event->mimeData()->hasFormat(QLatin1String(vp::MimeFormat::LdElement)) ||
                              event->mimeData()->hasFormat(QLatin1String(kHWDeviceMimeType)))) {
        event->ignore();
        return;
    }
    // Other drags are accepted without a look at their content, so the decision about unusable
    // data falls to dropEvent.
    event->acceptProposedAction();
}

bool CEditorMainWin::IsPopupAllowedAt(const QPoint& globalPos) const
{
    // Hit testing uses the widget under the given global position; a point over no widget of this
    // program gives null and no menu.
    QWidget* w = QApplication::widgetAt(globalPos);
    if (!w)
        return false;
    if (menuBar() && (w == menuBar() || menuBar()->isAncestorOf(w)))
        return true;
    // Climbs from that widget towards the window, and the nearest tool bar or dock decides. A
    // button on the main tool bar leads to a bar whose parent is this window, so the menu is
    // allowed. A tool bar inside an editor or panel has another parent and refuses it, even though
    // the climb would reach this window later.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* bar = qobject_cast<QToolBar*>(p))
            return bar->parentWidget() == this;
        if (auto* dock = qobject_cast<QDockWidget*>(p)) {
            if (dock->parentWidget() != this)
                return false;
            // Only a custom title widget counts. A dock without one, or a click in the dock's
            // content, yields false.
            QWidget* title = dock->titleBarWidget();
            return title && (w == title || title->isAncestorOf(w));
        }
        if (p == this)
            break;
    }
    return false;
}

void CEditorMainWin::contextMenuEvent(QContextMenuEvent* event)
{
    if (!IsPopupAllowedAt(event->globalPos()))
        return;
    QMenu* menu = createPopupMenu();
    if (!menu)
        return;
    // An empty menu is deleted by hand: it is never shown, so delete-on-close would never free it.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // popup returns at once while the menu stays open, so the menu must live on the heap and free
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool GetEditorMainWin(CEditorMainWin*& mainWin)
{
    // Reset first, so that a caller ignoring the return value finds null and not a stale pointer.
    mainWin = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // For the workbench's own application object its answer is final: when no main window is set
    // there, the result stays null and the registered window is not tried.
    if (auto* editorApp = qobject_cast<CEditorApplication*>(app))
        mainWin = editorApp->GetMainWin();
    else
        mainWin = qobject_cast<CEditorMainWin*>(CAppGlobalFunc::GetMainWin());
    return mainWin != nullptr;
}

bool GetProMgrDockWin(CProMgrDockWin*& dock)
{
    dock = nullptr;
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return false;
    dock = mainWin->GetProMgrDockWin();
    // False can also mean that the main window exists but has no project dock, as during tear-down
    // after the dock's deletion.
    return dock != nullptr;
}

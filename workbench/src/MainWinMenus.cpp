// The menu bar from the menu definition file, the zoom menu, the command
// groups and the refresh of command states.

#include "CEditorMainWin.h"

#include "CToolBar.h"
#include "QRecentMenu.h"
#include "actions/CBaseAction.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"
#include "workwin/CWorkWin.h"

#include <core/HWLibTree.h>
#include <common/CBaseDockWin.h>
#include <common/UiHost.h>
#include <compile/CCplContainer.h>
#include <libstore/CLibTreeWidget.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/CTrgCfgInfo.h>
#include <online/COnlineContainer.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

QString CEditorMainWin::MenuDefinitionPath()
{
    return CAppGlobalFunc::getPlcPath() + QDir::separator() + QStringLiteral("config") + QDir::separator() +
           QStringLiteral("menudef.xml");
}

// Builds the menu bar in the order of the definition file. Menus are appended, so a second call
// would add them all again. The group functions further down look their actions up by id in
// m_actionMap and find only what has been registered by then.
void CEditorMainWin::ReadMenuDefinition()
{
    QDomDocument doc(QStringLiteral("mydocument"));
    QFile file(MenuDefinitionPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The whole document is parsed into memory here, so the file can be closed before the nodes
    // are walked.
    if (!doc.setContent(&file)) {
        file.close();
        return;
    }
    file.close();

    // Only direct "menu" children of the root count, and only their "menu_1" children become
    // titles in the menu bar. Other nodes at these levels are ignored.
    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement() || node.nodeName() != QLatin1String("menu") || !node.hasChildNodes())
            continue;
        for (QDomElement top = node.firstChildElement(QStringLiteral("menu_1")); !top.isNull();
             top = top.nextSiblingElement(QStringLiteral("menu_1"))) {
            const QString title = top.attribute(QStringLiteral("strname"));
            QMenu* menu = menuBar()->addMenu(title);
            // The window menu is recognised by its title text, so the title in the definition file
            // and the constant have to change together or m_windowMenu is not set.
            if (title == kWindowMenuTitle)
                m_windowMenu = menu;
            if (top.hasChildNodes())
                AddMenuItems(top, menu);
        }
    }
    // The zoom steps are not read from the file; they join m_actionMap after the file's own
    // entries.
    BuildScaleMenu();
}

// Walks one level of the definition and calls itself for each node with children, so submenus may
// nest to any depth. A leaf becomes the recent projects menu, a separator or an action.
void CEditorMainWin::AddMenuItems(const QDomElement& element, QMenu* menu)
{
    if (!menu)
        return;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A node that is not an element converts to a null element, whose attributes read as their
        // defaults: an empty name and the id -1.
        const QDomElement item = node.toElement();
        const QString name = item.attribute(QStringLiteral("strname"));
        // A missing id gives -1, while one that is not a number gives 0, since toInt() returns 0
        // on failure.
        const int id = item.attribute(QStringLiteral("id"), QStringLiteral("-1")).toInt();
        if (node.hasChildNodes()) {
            // Children are tested before the id, so an entry with children becomes a submenu
            // whatever id it carries, and that id is not registered.
            AddMenuItems(item, menu->addMenu(name));
            continue;
        }
        if (id == 10800) {
            m_recentMenu = new QRecentMenu(menu);
            menu->addMenu(m_recentMenu);
            // A string-based connection is matched at run time, so renaming the signal or the slot
            // still compiles but breaks the update of the list. This entry does not go into
            // m_actionMap.
            connect(this, SIGNAL(updateRecentProList()), m_recentMenu, SLOT(onUpdateAction()));
            continue;
        }
        if (name == QLatin1String("sep")) {
            menu->addSeparator();
            continue;
        }
        MenuItemInfo info;
        info.id = id;
        info.name = name;
        info.iconPath = item.attribute(QStringLiteral("icon"));
        info.shortcut = item.attribute(QStringLiteral("shortcut"));
        info.para = item.attribute(QStringLiteral("para"));
        info.checkable = item.attribute(QStringLiteral("checkable"), QStringLiteral("0")).toInt();
        const int checked = item.attribute(QStringLiteral("checked"), QStringLiteral("0")).toInt();
        CBaseAction* action = CBaseAction::createInstance(id);
        // An id for which no action is created appears neither in the menu nor in m_actionMap.
        // This is why lookups elsewhere test for null.
        if (!action)
            continue;
        action->InitFromMenuItem(info);
        // These two ids are kept out of the menu but still registered below, so other code can
        // reach them by id; doMenuStateRefresh() does so for 21000. Their checked attribute is not
        // applied.
        if (id != 53000 && id != 21000) {
            menu->addAction(action);
            if (info.checkable == 1)
                action->setChecked(checked == 1);
        }
        // If two entries share an id, both stand in the menu, but a lookup by id reaches the one
        // read last.
        m_actionMap.insert(id, action);
    }
}

// Builds a popup that is owned by the window but not hung into the menu bar; ShowScaleMenu() opens
// it. Ids and texts are paired by position, so a new step needs an entry in both arrays, a larger
// loop bound and the same change in ShowScaleMenu().
void CEditorMainWin::BuildScaleMenu()
{
    m_scaleMenu = new QMenu(this);
    const int ids[] = {120100, 120200, 120300, 120400};
    const char* texts[] = {"20%", "50%", "100%", "200%"};
    for (int i = 0; i < 4; ++i) {
        CBaseAction* action = CBaseAction::createInstance(ids[i]);
        if (!action)
            continue;
        MenuItemInfo info;
        info.id = ids[i];
        info.name = QString::fromLatin1(texts[i]);
        info.checkable = 1;
        action->InitFromMenuItem(info);
        if (ids[i] == 120300)
            action->setChecked(true);
        m_scaleMenu->addAction(action);
        m_actionMap.insert(ids[i], action);
    }
}

// Moves the check mark between the zoom steps and does not touch the zoom ratio itself. An id of
// zero or below only clears the mark and keeps m_scaleId. Passing the current id clears and sets
// the same mark, so it ends up checked.
void CEditorMainWin::SetScale(int id)
{
    if (QAction* old = m_actionMap.value(m_scaleId, nullptr))
        old->setChecked(false);
    if (id > 0) {
        if (QAction* now = m_actionMap.value(id, nullptr))
            now->setChecked(true);
        m_scaleId = id;
    }
}

// Brings the check mark in line with the actual zoom ratio each time before the menu opens, since
// the ratio may have changed by other means than this menu.
void CEditorMainWin::ShowScaleMenu()
{
    const double ratio = CGlobalFunc::GetZoomRatio();
    const double factors[] = {0.2, 0.5, 1.0, 2.0};
    const int ids[] = {120100, 120200, 120300, 120400};
    bool matched = false;
    for (int i = 0; i < 4 && !matched; ++i) {
        // Floating point values are compared with a tolerance: 0.500001 differs from 0.5 by
        // 0.000001 and marks 50%, while 0.75 matches no step.
        if (std::fabs(ratio - factors[i]) < 0.00001) {
            SetScale(ids[i]);
            matched = true;
        }
    }
    // A ratio between the steps leaves no step marked. m_scaleId stays as it is, so the next
    // SetScale() call still knows which mark to clear.
    if (!matched)
        if (QAction* old = m_actionMap.value(m_scaleId, nullptr))
            old->setChecked(false);
    // exec() returns only once the menu is closed. The offset keeps its corner 8 pixels away from
    // the pointer.
    m_scaleMenu->exec(vp::ui::cursorPos() + QPoint(8, 8));
}

// --- groups --------------------------------------------------------------------------------

void CEditorMainWin::SetFileGroupEnabled(bool enable)
{
    for (const int id : {10300, 10400, 10500})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(enable);
}

// Besides switching the commands, this refills m_editActionMap, which the refresh functions walk.
// It has to run after the actions are registered; until then the map is empty and those loops do
// nothing. 20700 and 20800 are collected but their state is not changed here.
void CEditorMainWin::SetEditGroupEnabled(bool enable)
{
    for (const int id : {20100, 20200, 20300, 20500, 20600, 20400, 20900})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(enable);
    // Only existing actions are entered, so code that walks this map may use its values without a
    // null test. doMenuStateRefresh() relies on that.
    m_editActionMap.clear();
    for (const int id : {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900})
        if (QAction* a = m_actionMap.value(id, nullptr))
            m_editActionMap.insert(id, a);
}

void CEditorMainWin::SetProjectGroupEnabled(bool enable)
{
    for (const int id : {30000, 30100, 30200, 30300, 30400, 30500, 31300, 30700, 31400})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(enable);
    // The second group of commands also needs the open item to be a project; for another project
    // type these stay disabled even when enable is true.
    const bool project = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
    for (const int id : {31000, 30810, 30820, 30410})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(enable && project);
}

void CEditorMainWin::InitOnlineActionMap(bool enable)
{
    static const int ids[] = {50000, 50100, 50200, 50300, 50400, 50500, 50600, 50700, 50800, 52900,
                              50900, 51000, 51100, 51400, 51500, 51600, 51700, 51800, 51900, 52000,
                              52100, 52200, 52300, 52400, 52500, 52600, 52700, 52800, 53100};
    m_onlineActionMap.clear();
    for (const int id : ids) {
        QAction* a = m_actionMap.value(id, nullptr);
        // Unlike the edit map, this one stores null for an id without an action. Anyone walking it
        // has to test the value, as doOnlineMenuStateRefresh() does.
        m_onlineActionMap.insert(id, a);
        if (a)
            a->setEnabled(enable);
    }
}

// --- refresh -------------------------------------------------------------------------------

void CEditorMainWin::EnableEditActions(bool enable)
{
    // Covers 20800, which SetEditGroupEnabled() leaves alone, and does not refill the edit map.
    // 20700 is again left out.
    for (const int id : {20100, 20200, 20300, 20400, 20500, 20800, 20900, 20600})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(enable);
}

void CEditorMainWin::DisableEditActionsWithoutWin()
{
    if (m_curWorkWin)
        return;
    // 20700 keeps its state because it depends on an open project or library and not on a work
    // window; doMenuStateRefresh() sets it.
    for (auto it = m_editActionMap.cbegin(); it != m_editActionMap.cend(); ++it)
        if (it.key() != 20700 && it.value())
            it.value()->setEnabled(false);
}

// While the online state is not 0 the request is dropped, whether it would enable or disable, and
// the action keeps its state. Without a station or online container the request is carried out.
void CEditorMainWin::SetReplaceEnabled(bool enable)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    if (station && online && online->GetOnlineState() != 0)
        return;
    QAction* replace = m_actionMap.value(20800, nullptr);
    if (replace && replace->isEnabled() != enable)
        replace->setEnabled(enable);
}

// Here a non-zero online state switches both commands off: undo true in state 4 still gives a
// disabled action. Without an online container nothing changes, in contrast to
// SetReplaceEnabled().
void CEditorMainWin::SetUndoRedoEnabled(bool undo, bool redo)
{
    QAction* undoAction = m_actionMap.value(20100, nullptr);
    QAction* redoAction = m_actionMap.value(20200, nullptr);
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    if (!undoAction || !redoAction || !online)
        return;
    const bool offline = online->GetOnlineState() == 0;
    undoAction->setEnabled(offline && undo);
    redoAction->setEnabled(offline && redo);
}

void CEditorMainWin::RefreshUndoRedo(CWorkWin* win)
{
    if (!win)
        win = m_curWorkWin;
    if (!win)
        return;
    // Both flags start as false, so a window that sets neither of them leaves undo and redo
    // disabled.
    bool undo = false;
    bool redo = false;
    win->getUndoRedoFlag(undo, redo);
    SetUndoRedoEnabled(undo, redo);
}

// Hides every language bar before showing one, so at most one is visible afterwards. A language
// without a bar leaves them all hidden.
void CEditorMainWin::SwitchLanguageToolBar(int language)
{
    for (QToolBar* bar : qAsConst(m_languageToolBars)) {
        bar->setEnabled(false);
        bar->hide();
    }
    // IL shares the tool bar of ST, so its key is mapped before the lookup.
    const int key = language == vp::PouLang::IL ? int(vp::PouLang::ST) : language;
    if (QToolBar* bar = m_languageToolBars.value(key, nullptr)) {
        // The bar is shown for an online project too, but disabled.
        bar->setEnabled(!CAppGlobalFunc::GetOnlineProjectFlag());
        bar->show();
    }
}

void CEditorMainWin::SetEditorToolBarsEnabled(bool enable)
{
    for (QToolBar* bar : qAsConst(m_languageToolBars))
        bar->setEnabled(enable);
}

// --- refresh -------------------------------------------------------------------------------

void CEditorMainWin::doMenuStateRefresh()
{
    // Stands before the station test and therefore runs with no project open as well.
    UpdateCrashTidyFiles();
    if (!CAppGlobalFunc::GetStation())
        return;
    if (QAction* closeAll = m_actionMap.value(60200, nullptr))
        closeAll->setEnabled(HasOpenWorkWin());
    // Sets only the starting value for 20700; the focus rules that follow pass over the same map
    // and may change it.
    if (QAction* find = m_editActionMap.value(20700, nullptr))
        find->setEnabled(CAppGlobalFunc::getProjectOrLibOpenState());

    // Later rules win: the part with the focus decides the edit commands.
    if (m_libTree && (m_libTree->getLibTreeViewIsfocus() ||
                      (m_deviceLibTree && m_deviceLibTree->getHWLibTreeViewIsfocus())))
        for (auto it = m_editActionMap.cbegin(); it != m_editActionMap.cend(); ++it)
            m_libTree->UpdateLibMenuEdit(it.key(), it.value());
    // This rule asks for a current item in the tree and not for the focus, so it also applies
    // while another part has the focus, unless one of the rules below overrides it.
    if (m_proMgrDock && m_proMgrDock->HasCurrentItem())
        for (auto it = m_editActionMap.cbegin(); it != m_editActionMap.cend(); ++it)
            m_proMgrDock->UpdateEditActionState(it.key(), it.value());
    if (m_watchWin && m_watchWin->HasFocus())
        for (auto it = m_editActionMap.cbegin(); it != m_editActionMap.cend(); ++it)
            m_watchWin->UpdateMenuState(it.key(), it.value());
    const bool outputFocus = m_comInfoWin && m_comInfoWin->hasFocus();
    // The output windows support one edit command: 20700 is enabled and the rest of the map
    // disabled.
    if (outputFocus || (m_syntaxWin && m_syntaxWin->HasSelectedItem()) || (m_findWin && m_findWin->hasFocusedChild()))
        for (auto it = m_editActionMap.cbegin(); it != m_editActionMap.cend(); ++it)
            it.value()->setEnabled(it.key() == 20700);

    QAction* zoom = m_actionMap.value(21000, nullptr);
    if (!zoom)
        qDebug() << "do not find the menu ID " << 21000;
    if (m_curWorkWin) {
        // Only the ladder window leaves the zoom command as it is; for other windows, and with
        // none open, it is disabled.
        if (zoom && !m_curWorkWin->inherits("CLdWorkWin"))
            zoom->setEnabled(false);
        // Runs after the focus rules and so overrides them for 20800 when a POU window is current.
        // The window's own refreshMenuState() comes last and can still change the result.
        if (m_curWorkWin->inherits("CPouWorkWin"))
            if (QAction* replace = m_actionMap.value(20800, nullptr))
                replace->setEnabled(CAppGlobalFunc::GetOnLineIdleFlag() != 0);
        m_curWorkWin->refreshMenuState();
    } else if (zoom) {
        zoom->setEnabled(false);
    }
}

// Reads all the inputs once, so that every rule in a refresh judges the same values even though
// the loop changes actions on the way. Without a station or an online container the state is 0 and
// the busy flags are false.
vp::frame::OnlineRefreshState CEditorMainWin::OnlineRefreshSnapshot() const
{
    vp::frame::OnlineRefreshState s;
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    s.libUpdate = CAppGlobalFunc::IsLibAutoUpdata();
    s.linkIdle = CAppGlobalFunc::GetOnLineIdleFlag() != 0;
    s.access = CAppGlobalFunc::getOnlineAccess();
    s.treeRoot = m_proMgrDock && m_proMgrDock->GetRootItem();
    s.appVersion = CAppGlobalFunc::GetAppVersion();
    s.platformChange = CAppGlobalFunc::IsPlatFormChange();
    s.projectType = CAppGlobalFunc::GetProjectType();
    s.station = station != nullptr;
    s.state = online ? online->GetOnlineState() : 0;
    // The flags are not all tested alike: read-only and the simulation compile flag count only
    // when exactly 1, the project compile flag with any non-zero value.
    s.readOnly = CAppGlobalFunc::GetVPReadOnly() == 1;
    s.compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    s.simuCompiled = CAppGlobalFunc::GetSimuCompileProjectFlag() == 1;
    s.downloaded = CAppGlobalFunc::GetDownloadProjectFlag() != 0;
    s.modified = CAppGlobalFunc::GetModifiedProjectFlag() != 0;
    s.debugMode = station && station->GetIsDebugMode();
    s.busy = online && online->IsOnlineBusy();
    s.changeBusy = online && online->IsOnlineChangeBusy();
    s.enableBPCtrl = CAppGlobalFunc::IsEnableBPCtrl();
    // qobject_cast returns null for a null pointer as well as for another class, so a missing
    // container needs no test of its own; the field then keeps its initial value.
    if (auto* container = qobject_cast<COnlineContainer*>(online))
        s.olSwitchConfirm = container->GetOLSwitchConfirm();
    if (const CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo()) {
        s.targetForce = info->m_supportForce;
        s.targetDebug = info->Target().debug;
    }
    s.qtwVarForce = CAppGlobalFunc::GetQTWSupportVarForce();
    s.projectOnline = CAppGlobalFunc::GetOnlineProjectFlag() != 0;
    s.onlineOnSimu = CAppGlobalFunc::GetOnLineOnSimuFlag() != 0;
    s.wqzIndustry = CAppGlobalFunc::IsWQZIndustryVersion();
    s.olSwitchOK = CAppGlobalFunc::IsOLSwitchOK();
    s.cancelOLChange = CAppGlobalFunc::GetCancelOLChangeOK() != 0;
    s.userProjectCapable = IsCpuCapable(2);
    s.registerCapable = IsCpuCapable(1);
    return s;
}

// Applies OnlineRefreshRule() to each online action. The parts of a change are optional: one that
// is not set leaves that property of the action alone. Nothing happens unless the project is
// online.
void CEditorMainWin::doOnlineMenuStateRefresh()
{
    if (!CAppGlobalFunc::GetOnlineProjectFlag() || !m_proMgrDock)
        return;
    const vp::frame::OnlineRefreshState s = OnlineRefreshSnapshot();
    for (auto it = m_onlineActionMap.cbegin(); it != m_onlineActionMap.cend(); ++it) {
        QAction* action = it.value();
        if (!action)
            continue;
        const vp::frame::ActionChange change = vp::frame::OnlineRefreshRule(it.key(), s);
        if (change.removeFromMenu) {
            // The action is taken out of menus only: it stays on other widgets such as tool bars
            // and in the map, and is not deleted. The list of widgets is a copy, so removing while
            // looping does not disturb it.
            for (QWidget* holder : action->associatedWidgets())
                if (auto* menu = qobject_cast<QMenu*>(holder))
                    menu->removeAction(action);
            continue;
        }
        if (change.text && action->text() != *change.text)
            action->setText(*change.text);
        if (change.checked && action->isChecked() != *change.checked)
            action->setChecked(*change.checked);
        if (change.enabled)
            action->setEnabled(*change.enabled);
        // A change can carry an order for the breakpoint window too. Switching off is skipped if
        // the window is already disabled, switching on is passed along each time.
        if (change.breakPointWindow && m_bpWin) {
            if (*change.breakPointWindow)
                m_bpWin->SetDebugEnable(true);
            else if (m_bpWin->isEnabled())
                m_bpWin->SetDebugEnable(false);
        }
    }
}

void CEditorMainWin::doCompileFlagChanged()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project)
        return;
    CBaseOnlineContainer* online = station->GetBaseOnlineContainer();
    const int state = online ? online->GetOnlineState() : 0;
    const bool compiled = CAppGlobalFunc::GetCompileProjectFlag() != 0;
    // All three conditions must hold: a compiled project, no read-only mode and online state 0.
    SetActionsEnabled({50000, 31100}, compiled && CAppGlobalFunc::GetVPReadOnly() != 1 && state == 0);
    // Once compiled, 50300 follows the download flag alone: compiled but not downloaded in state 4
    // gives disabled. Without a compile result it is enabled only in state 4.
    if (QAction* online50300 = m_actionMap.value(50300, nullptr))
        online50300->setEnabled(compiled ? CAppGlobalFunc::GetDownloadProjectFlag() != 0 : state == 4);
    if (station->GetIsDebugMode() && m_bpWin) {
        if (CAppGlobalFunc::GetCompileProjectFlag() == 1) {
            // The list is refreshed only when the window goes from disabled to enabled, and before
            // it is enabled; a repeated signal does not reload it.
            if (!m_bpWin->isEnabled())
                m_bpWin->RefreshBreakPointList();
            m_bpWin->SetDebugEnable(true);
        } else if (m_bpWin->isEnabled()) {
            m_bpWin->SetDebugEnable(false);
        }
    }
}

// Works as a slot for several docks and the main tool bar: sender() tells which one changed, and
// the id found for it leads to the menu entry. Called directly there is no sender, so no entry is
// updated.
void CEditorMainWin::doUpdateViewMenuStatus(bool visible)
{
    // Remembered before anything else because the setFocus() call on the dock below takes the
    // focus out of the editor; the end of the function gives it back.
    if (m_curWorkWin && m_curWorkWin->inherits("CPouWorkWin"))
        m_viewEditorFocus = m_curWorkWin->hasFocusInEditor();

    QObject* s = sender();
    int id = 0;
    bool isDock = true;
    if (s == m_syntaxDock)
        id = 60500;
    else if (s == m_findDock)
        id = 60502;
    else if (s == m_outputDock)
        id = 60501;
    else if (s == m_libDock)
        id = 60600;
    else if (s == m_proMgrDock)
        id = 60400;
    else if (s == m_mainToolBar) {
        id = 60457;
        // The device library dock may not exist. Without the test of s, a null sender would equal
        // the null pointer and be taken for that dock.
        isDock = false;
    } else if (s && s == m_deviceLibDock)
        id = 60700;
    else if (s == m_bottomDockMap.value(kWatchDockTitle))
        id = 60503;
    else if (s == m_bottomDockMap.value(kBreakPointDockTitle))
        id = 50800;
    else if (s == m_bottomDockMap.value(kCallStackDockTitle))
        id = 52900;

    // The right dock remembered is the one that came to the front: a tab
    // left behind reports itself invisible, though it is not hidden.
    auto* widget = qobject_cast<QWidget*>(s);
    if (widget && isDock && visible && (s == m_libDock || (m_deviceLibDock && s == m_deviceLibDock)))
        m_lastRightDock = widget;

    QAction* action = id ? m_actionMap.value(id, nullptr) : nullptr;
    if (action && widget) {
        // The check mark follows isHidden() and not the visible argument, so a dock lying behind
        // another tab, with visible false, remains checked.
        const bool shown = !widget->isHidden();
        if (action->isChecked() != shown)
            action->setChecked(shown);
        if (isDock && shown)
            widget->setFocus(Qt::OtherFocusReason);
    }

    if (m_viewEditorFocus && m_curWorkWin && m_curWorkWin->inherits("CPouWorkWin"))
        m_curWorkWin->setFocusInEditor();
    m_viewEditorFocus = false;
}

void CEditorMainWin::doUpdateDubugViewStatus(bool visible)
{
    if (QAction* a = m_actionMap.value(61300, nullptr))
        a->setChecked(visible);
}

// Marks the project as changed in the title, the window and the model, then disables commands that
// need current compile output. It may be called repeatedly: "Demo" becomes "Demo*" once and stays
// so.
void CEditorMainWin::doProjectModified()
{
    const QString title = windowTitle();
    if (!title.endsWith(QLatin1Char('*')))
        setWindowTitle(title + QLatin1Char('*'));
    m_modified = true;

    CStation* station = CAppGlobalFunc::GetStation();
    auto* cpl = station ? qobject_cast<CCplContainer*>(station->GetBaseCplContainer()) : nullptr;
    // The model's flag follows the window's: a close asks to save what the
    // title marks as changed.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    // The tests run left to right: the disk file is asked for only if the compile flag is set and
    // the container exists. While the project is online the commands keep their state even without
    // valid output.
    const bool outputValid = CAppGlobalFunc::GetCompileProjectFlag() && cpl && cpl->CPLGetDiskFile(station, 1);
    if (!outputValid && !CAppGlobalFunc::GetOnlineProjectFlag())
        for (const int id : {50300, 50000, 31100, 53100})
            if (QAction* a = m_actionMap.value(id, nullptr))
                a->setEnabled(false);
    CAppGlobalFunc::SetNewProjectFlag(1);
    if (QAction* a = m_actionMap.value(50100, nullptr))
        a->setEnabled(false);
}

// The compile flag is cleared after doProjectModified(), so the output check in there still sees
// its previous value.
void CEditorMainWin::doPublicModified()
{
    doProjectModified();
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

void CEditorMainWin::doInitUndoRedo(bool undo, bool redo)
{
    SetUndoRedoEnabled(undo, redo);
}

// Works in one direction only: a missing device disables the commands, while an available one
// changes nothing and leaves enabling to the other refresh functions.
void CEditorMainWin::doDeviceActionStatus(bool available)
{
    if (available)
        return;
    for (const int id : {50000, 50300})
        if (QAction* a = m_actionMap.value(id, nullptr))
            a->setEnabled(false);
}

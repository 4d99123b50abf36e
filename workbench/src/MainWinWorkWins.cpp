// The registry of work windows in the tabbed area: opening, showing,
// activating and finding them, the library manager window, the online view
// relays, renaming and every way of closing them.

#include "CEditorMainWin.h"

#include "FrameHelpers.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "docks/DockWindows.h"
#include "workwin/CHWWorkWin.h"
#include "workwin/CStWorkWin.h"
#include "workwin/CWorkWin.h"

#include <core/CUnknown.h>
#include <core/HWLibTree.h>

#include <common/CBaseDockWin.h>
#include <libstore/CLibContainer.h>
#include <libstore/CLibTreeWidget.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <sharedinfo/CGlobalFunc.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <varmodel/CDlgVarDetail.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>

namespace {

const QString kLibMgrName = QStringLiteral("库管理器");

bool isLibMgrName(const QString& name)
{
    return name.compare(kLibMgrName, Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- names and titles ------------------------------------------------------------------------

QString GetPouTitle(CPOU* pou)
{
    if (!pou)
        return QString();
    const QString name = pou->GetPOUName();
    switch (pou->GetPOUType()) {
    case vp::PouType::Program: return name + QObject::tr("(PRG)");
    case vp::PouType::FunctionBlock: return name + QObject::tr("(FB)");
    case vp::PouType::Function: return name + QObject::tr("(FUN)");
    // An action's name carries its owner: "Pump.Start" is titled "Start(ACTION)". Without a dot
    // lastIndexOf gives -1, and mid(0) keeps the whole name. Types with no case here, transitions
    // among them, get an empty title.
    case vp::PouType::Action: return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1) + QObject::tr("(ACTION)");
    default: return QString();
    }
}

QString RemoveTypeSuffix(const QString& text)
{
    const int bracket = text.indexOf(QLatin1Char('('));
    // "Pump(PRG)" becomes "Pump". The first bracket decides, and one at index 0 does not count, so
    // a text that starts with a bracket is returned whole instead of empty.
    return bracket > 0 ? text.left(bracket) : text;
}

// --- opening and showing ----------------------------------------------------------------------

namespace {

void connectWorkWin(CEditorMainWin* mainWin, CWorkWin* win, bool withLogic)
{
    // SIGNAL and SLOT strings are matched at run time: after a change of signature the code still
    // compiles, but the connection fails with no more than a warning. doLogicDelVar and the two
    // slots after it are connected without parameters, so the signals' arguments are not passed on
    // to them.
    QObject::connect(win, SIGNAL(workWinModified(QString, bool)), mainWin, SLOT(doDeviceModified(QString, bool)));
    QObject::connect(win, SIGNAL(dataTypeWinModified()), mainWin, SLOT(doPublicModified()));
    if (withLogic)
        QObject::connect(win, SIGNAL(sendDelVarFromDefToLogic(QString, QString, QList<QString>)), mainWin,
                         SLOT(doLogicDelVar()));
    QObject::connect(win, SIGNAL(sendHandelIlledalReferToGUI(QString, QString, QString, int, int)), mainWin,
                     SLOT(doHandelIlledalRefer()));
    QObject::connect(win, SIGNAL(sendRenameDtToGUI(QString, QString, QString, QString)), mainWin,
                     SLOT(doReNameAsEleGuiInfo()));
}

}  // namespace

void CEditorMainWin::doNewWorkWin(QString name, int type)
{
    // The language goes no further than the choice of the tree icon in the overload with three
    // parameters.
    doNewWorkWin(name, type, 2);
}

void CEditorMainWin::doNewWorkWin(QString name, int type, int language)
{
    // A request that arrives while a window is being built is dropped.
    if (m_opening)
        return;
    m_opening = true;
    // A name already in the registry skips the building and is just shown. When CreateWorkWin
    // gives null, nothing is registered, and AddWinMenuEntry below finds no window to list.
    if (!m_workWinMap.contains(name)) {
        if (CWorkWin* win = CreateWorkWin(type, this, name, 1)) {
            win->setEdited(m_editAllowed);
            win->setShow(m_onlineView);
            win->load();
            // A window opened online shows the values as the open ones were
            // switched to when the workbench went online.
            if (!m_editAllowed)
                win->showRTValueField(true);
            AddWorkWinSubWindow(name, win, GetProTreeIcon(type, language, false, true));
            connectWorkWin(this, win, true);
            if (auto* st = qobject_cast<CStWorkWin*>(win))
                st->InitBP();

            // A library's own groups are shown, not edited.
            if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library && type == 5 &&
                name.endsWith(QLatin1String(".vlk"))) {
                // This has to follow the setEdited(m_editAllowed) above, which would otherwise
                // open the library's group for editing again.
                win->setEdited(false);
                win->setProjected(true);
                if (QWidget* view = win->getGVarView())
                    view->setContextMenuPolicy(Qt::NoContextMenu);
            }
        }
    }
    doShowWorkWin(name, type);
    AddWinMenuEntry(name);
    // doShowWorkWin clears the flag when it shows the window, but not on its early returns.
    // Without this line one such return would block every later request.
    m_opening = false;
}

void CEditorMainWin::AddWorkWinSubWindow(const QString& name, CWorkWin* win, const QIcon& icon)
{
    // The sub-window has no parent yet and joins the tabbed area in doShowWorkWin. With
    // WA_DeleteOnClose off, a close by itself does not delete the object m_subWinMap points to;
    // the closing methods turn the attribute on when the window is really to go.
    auto* sub = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    sub->setWindowIcon(icon);
    sub->setWidget(win);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    win->hide();
    RegisterWorkWin(name, win, sub);
    if (auto* bar = m_mdiArea->findChild<QTabBar*>())
        bar->setExpanding(false);
}

void CEditorMainWin::doShowHWWin(CUnknown* node)
{
    doShowHWWin(node, -1);
}

void CEditorMainWin::doShowHWWin(CUnknown* node, int subTabIndex)
{
    if (!node || !m_mdiArea)
        return;
    constexpr int kHardwareType = 22;
    const QString name = node->DisplayName();
    if (!m_workWinMap.contains(name)) {
        CWorkWin* made = CreateWorkWin(kHardwareType, nullptr, name, true);
        auto* win = qobject_cast<CHWWorkWin*>(made);
        // CreateWorkWin returns the base type. An object of another class cannot take the node and
        // has no other owner yet, so it is deleted here.
        if (made && !win) {
            delete made;
            return;
        }
        if (win) {
            win->SetHWObject(node);
            // The pages are built before the window is registered, so on failure a plain delete is
            // enough: there is no map or menu entry to undo.
            if (!win->ShowObjectPages(subTabIndex)) {
                delete win;
                return;
            }
            // As every window the frame opens: a window opened online takes
            // no edit.
            win->setEdited(m_editAllowed);
            // The hardware window's sub-window belongs to the tabbed area
            // from the start and goes with its window when closed.
            auto* sub = new QMdiSubWindow(m_mdiArea, Qt::WindowFlags());
            sub->setWindowIcon(GetProTreeIcon(kHardwareType, -1, false, true));
            if (auto* bar = m_mdiArea->findChild<QTabBar*>())
                bar->setExpanding(false);
            win->setShow(m_onlineView);
            sub->setWidget(win);
            sub->setAttribute(Qt::WA_DeleteOnClose, true);
            RegisterWorkWin(name, win, sub);
            if (!m_editAllowed)
                win->showRTValueField(true);
            connectWorkWin(this, win, false);
        }
    }
    doShowWorkWin(name, kHardwareType);
    AddWinMenuEntry(name);
}

void CEditorMainWin::doShowWorkWin(QString name, int type)
{
    if (ShowWorkWinByName(name, type, true)) {
        m_opening = false;
        if (m_curWorkWin)
            m_curWorkWin->setWinName(name);
        return;
    }
    QMdiSubWindow* sub = m_subWinMap.value(name, nullptr);
    if (!sub)
        return;
    m_mdiArea->addSubWindow(sub, Qt::WindowFlags());
    auto* win = qobject_cast<CWorkWin*>(sub->widget());
    if (!win)
        return;
    // Stored before the activation: if that leads to doSubWindowActivated, m_curWorkWin has
    // changed by the time the call returns, and m_prevWorkWin would name the new window.
    m_prevWorkWin = m_curWorkWin;
    m_mdiArea->setActiveSubWindow(sub);
    m_mdiArea->update();
    win->showMaximized();
    win->setWinName(name);
    m_curWorkWin = win;
    SetReplaceEnabled(true);
    if (win->inherits("CStWorkWin"))
        win->setFocusInEditor();
    m_opening = false;
}

// The work of switching is done when another window becomes active; activating the current one
// again skips it. A null sub can mean that no window is active although some are open:
// m_curWorkWin then stays as it is, and is cleared when HasOpenWorkWin finds none.
void CEditorMainWin::doSubWindowActivated(QMdiSubWindow* sub)
{
    CWorkWin* win = sub ? qobject_cast<CWorkWin*>(sub->widget()) : nullptr;
    if (win) {
        if (win != m_curWorkWin) {
            ActivateWorkWin(m_curWorkWin, false);
            ActivateWorkWin(win, true);
            if (win->inherits("CLdWorkWin") || win->inherits("CSfcWorkWin") || win->inherits("CCfcWorkWin")) {
                win->setFocusInEditor();
            } else if (win->inherits("CLibWorkWin")) {
                if (QWidget* lib = win->getLibWidget())
                    lib->setFocus(Qt::OtherFocusReason);
            } else if (auto* hardware = qobject_cast<CHWWorkWin*>(win)) {
                QObject* object = hardware->GetHWObject();
                if (object && object->inherits("COPCUA_Server"))
                    emit updateOPCUASymbol(1);
            }
            // -1 stands for no language. Windows of another type than 20, and those without a POU,
            // pass it on, as does the branch below for no open window.
            int language = -1;
            if (win->getWinType() == 20)
                if (CPOU* pou = win->getPou())
                    language = pou->GetPOULanguage();
            SwitchLanguageToolBar(language);
            RefreshUndoRedo(win);
            // The ST editor reads the POU's identifiers for its colours again.
            if (win->getWinType() == 20)
                if (auto* st = dynamic_cast<CSTPOU*>(win->getPou()))
                    if (CSTEditorWin* editor = st->Editor())
                        editor->setPOUtoLex();

            m_prevWorkWin = m_curWorkWin;
            if (m_prevWorkWin)
                SetWinMenuEntryChecked(m_prevWorkWin->GetWorkWinName(), false);
            m_curWorkWin = win;
            SetWinMenuEntryChecked(win->GetWorkWinName(), true);

            const int type = win->getWinType();
            // These four window types do without the two library docks and the actions 60600 and
            // 60700. Any other type brings them back: going from type 5 to type 20 shows both
            // docks again.
            const bool viewsOnly = type == 28 || type == 29 || type == 2 || type == 5;
            for (QDockWidget* dock : {static_cast<QDockWidget*>(m_libDock), static_cast<QDockWidget*>(m_deviceLibDock)})
                if (dock)
                    dock->setVisible(!viewsOnly);
            SetActionsEnabled({60600, 60700}, !viewsOnly);
            // Reads m_curWorkWin, so it has to follow the assignment above. A window whose entry
            // is hidden then takes the ninth place in the menu.
            MoveActiveWinMenuEntry();
            SelectTreeRowOf(win);
        }
    } else if (!sub && !HasOpenWorkWin()) {
        SwitchLanguageToolBar(-1);
        m_curWorkWin = nullptr;
        m_prevWorkWin = nullptr;
    }
    // Online monitoring follows the visible window.
    if (m_onlineView && !m_editAllowed && m_prevWorkWin != m_curWorkWin) {
        // The previous window gives up its variables before the current one collects its own. The
        // inequality tested above keeps one window from doing both.
        if (m_prevWorkWin)
            m_prevWorkWin->removeVarsFromOnlie();
        if (m_curWorkWin)
            m_curWorkWin->collectVarsForOnline();
    }
}

void CEditorMainWin::SelectTreeRowOf(CWorkWin* win)
{
    // The project tree follows the active editor: its POU's row is current.
    CPOU* pou = win && win->getWinType() == 20 ? win->getPou() : nullptr;
    QTreeView* tree = m_proMgrDock && pou ? m_proMgrDock->GetTreeView() : nullptr;
    if (!tree)
        return;
    const QModelIndex row = m_proMgrDock->FindPouItemIndex(pou->GetPOUName());
    // An index is valid for one model, so a row from a model the tree does not show is refused. A
    // row that is already current is left alone, which spares the view a needless scroll.
    if (row.isValid() && row.model() == tree->model() && tree->currentIndex() != row) {
        tree->setCurrentIndex(row);
        tree->scrollTo(row);
    }
}

// Ignores case, unlike the lookups in m_workWinMap and m_subWinMap, whose keys must match exactly.
// It searches the tabbed area, so a window that is registered but not yet added by doShowWorkWin
// is not found, while one outside the maps can be.
CWorkWin* CEditorMainWin::FindWorkWin(const QString& name, int type) const
{
    const QString upper = name.toUpper();
    for (CWorkWin* win : GetWorkWinList())
        if (win->getWinType() == type && win->GetWorkWinName().toUpper() == upper)
            return win;
    return nullptr;
}

QList<CWorkWin*> CEditorMainWin::GetWorkWinList() const
{
    QList<CWorkWin*> list;
    if (!m_mdiArea)
        return list;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* win = qobject_cast<CWorkWin*>(sub->widget()))
            list << win;
    return list;
}

void CEditorMainWin::OpenLibMgrWin()
{
    // No second library manager is made: an open one is activated. It is looked up in the tabbed
    // area by name and type 26, as this method does not enter it in m_subWinMap.
    if (FindOpenLibWidget()) {
        if (QMdiSubWindow* sub = FindSubWindow(kLibMgrName, 26))
            m_mdiArea->setActiveSubWindow(sub);
    } else if (CWorkWin* win = CreateWorkWin(26, this, kLibMgrName, 1)) {
        QMdiSubWindow* sub = m_mdiArea->addSubWindow(win);
        win->setWinName(kLibMgrName);
        win->show();
        m_prevWorkWin = m_curWorkWin;
        m_curWorkWin = win;
        if (auto* bar = m_mdiArea->findChild<QTabBar*>())
            bar->setExpanding(false);
        sub->setWindowIcon(QIcon(QStringLiteral(":/libmgr/libmgr/ZLK.png")));
    }
    // Reached from both branches. AddWinMenuEntry ignores a name it already lists, so opening the
    // manager again makes no second entry.
    AddWinMenuEntry(kLibMgrName);
}

void CEditorMainWin::doOpenLibWorkWin(QString name, CPOU* pou)
{
    // Has to come first, as there is no library widget to find until the manager is open.
    // OpenLibPOU is looked up by name and argument types at run time: a rename there gives no
    // compile error, the call just does not happen.
    OpenLibMgrWin();
    // The library manager opens (or activates) the POU's browser page.
    if (QWidget* lib = FindOpenLibWidget())
        QMetaObject::invokeMethod(lib, "OpenLibPOU", Qt::DirectConnection, Q_ARG(CPOU*, pou), Q_ARG(QString, name));
}

// --- online view relays --------------------------------------------------------------------

void CEditorMainWin::SetOnlineView(bool on)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Variables are collected for the current window alone, as doSubWindowActivated moves them on
    // when the window changes. With no current window, going offline instead resets the references
    // of each POU that can be online.
    if (m_curWorkWin) {
        if (on)
            m_curWorkWin->collectVarsForOnline();
        else
            m_curWorkWin->removeVarsFromOnlie();
    } else if (!on) {
        for (const QString& name : station->POUs().NameList())
            if (CPOU* pou = station->POUs().Lookup(name.toUpper()))
                if (pou->CanBeOnLine())
                    pou->ResetOnlineRefVar();
    }
    CAppGlobalFunc::CloseAllDetailDialog();
    ForEachWorkWin([on](CWorkWin* win) {
        if (win->getWinType() != 26)
            win->showRTValueField(on);
    });
    ForEachWorkWin([on](CWorkWin* win) { win->setProjected(on); });
    if (m_watchWin)
        m_watchWin->SetOnlineState(on);
}

void CEditorMainWin::doRTValueRefresh()
{
    ForEachWorkWin([](CWorkWin* win) {
        if (win->getWinType() != 26)
            win->refreshRTValue();
    });
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        // The loop runs over a copy, so a change to the station's dialogs during a refresh does
        // not upset it. Entries whose pointer is null or of another class fail the cast and are
        // skipped.
        const auto dialogs = station->DetailDialogs();
        for (const auto& entry : dialogs)
            if (auto* detail = qobject_cast<CDlgVarDetail*>(entry.second.data()))
                detail->refreshRtValue();
    }
    if (m_watchWin)
        m_watchWin->RefreshOnlineValue();
}

void CEditorMainWin::RefreshView(QString name)
{
    if (CWorkWin* win = m_workWinMap.value(name, nullptr))
        win->OnUpdate();
}

void CEditorMainWin::RefreshAllVarView()
{
    ForEachWorkWin([](CWorkWin* win) { win->OnUpdate(); });
}

void CEditorMainWin::LocateVar(QString windowName, QString variable, uchar kind)
{
    CWorkWin* win = m_workWinMap.value(windowName, nullptr);
    if (!win || !win->inherits("CPouWorkWin"))
        return;
    if (auto* view = qobject_cast<CLocaldbView*>(win->getVarView()))
        view->LocateVar(variable, kind);
}

void CEditorMainWin::GetVarView(QString name, QWidget*)
{
    // Kept for callers that look the view up by name; it answers nothing.
    m_workWinMap.value(name, nullptr);
}

// --- renaming ------------------------------------------------------------------------------

void CEditorMainWin::RenameWorkWin(const QString& oldName, const QString& newName)
{
    for (auto it = m_subWinMap.cbegin(); it != m_subWinMap.cend(); ++it) {
        auto* win = it.value() ? qobject_cast<CWorkWin*>(it.value()->widget()) : nullptr;
        if (!win || win->GetWorkWinName() != oldName)
            continue;
        QMdiSubWindow* sub = it.value();
        // The action itself is kept, with its place in the list and its tick, and just moves to
        // the new key. UpdateWinMenuEntryText below depends on that, as it searches by the new
        // name.
        if (QAction* entry = m_windowEntryMap.value(oldName, nullptr)) {
            m_windowEntryMap.remove(oldName);
            m_windowEntryMap.insert(newName, entry);
        }
        win->setWinName(newName);
        m_subWinMap.remove(oldName);
        m_workWinMap.remove(oldName);
        m_subWinMap.insert(newName, sub);
        m_workWinMap.insert(newName, win);
        // The Window menu shows the title the window has now.
        UpdateWinMenuEntryText(newName, win->windowTitle());
        // The maps have changed under the iterator, so the loop must not go on from here.
        return;
    }
}

void CEditorMainWin::doModifyPouWorKWinName(QString newName, QString oldName)
{
    QMdiSubWindow* sub = m_subWinMap.value(oldName, nullptr);
    if (!sub)
        return;
    m_subWinMap.remove(oldName);
    m_subWinMap.insert(newName, sub);
    // Type 20 is tried before type 5. The sub-window's own widget serves when neither is found, as
    // for a window of another type or one not yet in the tabbed area.
    CWorkWin* win = FindWorkWin(oldName, 20);
    if (!win)
        win = FindWorkWin(oldName, 5);
    if (!win)
        win = qobject_cast<CWorkWin*>(sub->widget());
    if (!win)
        return;
    win->setWinName(newName);
    m_workWinMap.remove(oldName);
    m_workWinMap.insert(newName, win);
}

void CEditorMainWin::doModifyDeviceName(QStringList names, QString deviceName, QString oldDeviceName)
{
    for (const QString& name : names) {
        // When "PLC1" becomes "PLC2", the name "PLC1.Globals" gives the part "Globals", and the
        // window registered as "PLC1.Globals" is now "PLC2.Globals". Names without a registered
        // window are passed over in doModifyPouWorKWinName.
        const QString last = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        doModifyPouWorKWinName(deviceName + QLatin1Char('.') + last, oldDeviceName + QLatin1Char('.') + last);
    }
}

namespace {

bool isChildPou(CWorkWin* win)
{
    CPOU* pou = win ? win->getPou() : nullptr;
    return pou && (pou->GetPOUType() == vp::PouType::Action || pou->GetPOUType() == vp::PouType::Transition);
}

}  // namespace

// Changes the titles of actions and transitions; for any other window, or an unknown name, the
// call does nothing. The menu entry is set as well, as its text is a copy that does not follow the
// window title.
void CEditorMainWin::doUpdateWorkWinTitle(QString name, QString title)
{
    CWorkWin* win = m_workWinMap.value(name, nullptr);
    if (!isChildPou(win))
        return;
    win->setWindowTitle(title);
    UpdateWinMenuEntryText(name, title);
}

void CEditorMainWin::doUpdatePOUViewTitle(QString newTitle, QString oldTitle)
{
    for (QMdiSubWindow* sub : qAsConst(m_subWinMap)) {
        auto* win = sub ? qobject_cast<CWorkWin*>(sub->widget()) : nullptr;
        if (!win || win->windowTitle() != oldTitle)
            continue;
        if (isChildPou(win))
            win->setWindowTitle(newTitle);
        return;
    }
}

// --- closing -------------------------------------------------------------------------------

void CEditorMainWin::CloseWorkWinByName(const QString& name)
{
    // The window that is current now is brought back at the end. Closing may delete it; the
    // guarded pointer then turns null and another window is chosen.
    QPointer<QMdiSubWindow> keep = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
    if (isLibMgrName(name)) {
        if (QMdiSubWindow* sub = FindSubWindow(kLibMgrName, 26)) {
            const bool wasCurrent = sub == keep;
            m_mdiArea->removeSubWindow(sub);
            if (auto* win = qobject_cast<CWorkWin*>(sub->widget()))
                win->setClosing(true);
            sub->setAttribute(Qt::WA_DeleteOnClose, true);
            ForgetWorkWin(kLibMgrName);
            UpdateWinMenu(kLibMgrName, kLibMgrName, false);
            sub->close();
            if (wasCurrent)
                keep = m_mdiArea->currentSubWindow();
        }
    } else {
        for (auto it = m_subWinMap.begin(); it != m_subWinMap.end(); ++it) {
            QMdiSubWindow* sub = it.value();
            auto* win = sub ? qobject_cast<CWorkWin*>(sub->widget()) : nullptr;
            if (!win || win->GetWorkWinName() != name)
                continue;
            m_mdiArea->removeSubWindow(sub);
            // Both the closing mark and the attribute have to be set before close(), which
            // delivers the close event at once.
            win->setClosing(true);
            sub->setAttribute(Qt::WA_DeleteOnClose, true);
            // The key is copied because remove destroys the node that holds it. The iterator is
            // invalid from there on, which is why the loop ends after this window.
            const QString key = it.key();
            m_subWinMap.remove(key);
            m_workWinMap.remove(key);
            ForgetWorkWin(name);
            UpdateWinMenu(name, name, false);
            if (sub == keep)
                keep = nullptr;
            sub->close();
            // The library manager does not count here: closing the last registered window turns
            // replace off and hides the docks even if the manager is still open.
            if (m_subWinMap.isEmpty()) {
                SetReplaceEnabled(false);
                for (QDockWidget* dock :
                     {static_cast<QDockWidget*>(m_libDock), static_cast<QDockWidget*>(m_deviceLibDock)})
                    if (dock)
                        dock->hide();
            }
            break;
        }
    }
    QMdiSubWindow* next = keep ? keep.data() : (m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr);
    if (!next && m_mdiArea && !m_mdiArea->subWindowList().isEmpty())
        next = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder).last();
    if (next) {
        next->showMaximized();
        m_mdiArea->setActiveSubWindow(next);
    }
    if (!m_curWorkWin)
        DisableEditActionsWithoutWin();
}

void CEditorMainWin::doTabBarClosePage(QString name)
{
    CloseWorkWinByName(name);
}

void CEditorMainWin::doSFCCloseSubWorkWin(QString name)
{
    CloseWorkWinByName(name);
}

void CEditorMainWin::doDelGlobalWin(QStringList names)
{
    for (const QString& name : names)
        CloseWorkWinByName(name);
}

void CEditorMainWin::ClosePouSubWindows(const QString& pouName, int type)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = nullptr;
    if (!station || !station->POUs().Lookup(pouName, pou) || !pou)
        return;
    for (const QString& child : pou->GetChildPOUMap().NameList()) {
        const QString upper = child.toUpper();
        for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            auto* win = qobject_cast<CWorkWin*>(sub->widget());
            if (!win || win->getWinType() != type || win->GetWorkWinName().toUpper() != upper)
                continue;
            // The window's close event takes it out of the registry.
            const QString name = win->GetWorkWinName();
            win->close();
            m_subWinMap.remove(name);
            m_workWinMap.remove(name);
            m_mdiArea->removeSubWindow(sub);
        }
    }
}

void CEditorMainWin::doCloseTab(int index)
{
    // The index is taken as a position in creation order, so the list has to be asked for in that
    // order. An index out of range, such as -1, is ignored.
    const QList<QMdiSubWindow*> subs = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (index < 0 || index >= subs.size())
        return;
    m_mdiArea->setActiveSubWindow(subs.at(index));
    m_mdiArea->closeActiveSubWindow();
}

void CEditorMainWin::CloseAllWorkWins()
{
    g_isCloseAllWorkWin = true;
    // The loop runs over a copy, as closing a window can change m_subWinMap. Window and sub-window
    // are held in guarded pointers because either may be deleted on the way.
    const QMap<QString, QMdiSubWindow*> subs = m_subWinMap;
    for (auto it = subs.cbegin(); it != subs.cend(); ++it) {
        QPointer<QMdiSubWindow> sub = it.value();
        if (!sub)
            continue;
        QPointer<CWorkWin> win = qobject_cast<CWorkWin*>(sub->widget());
        if (!win)
            continue;
        UpdateWinMenu(it.key(), it.key(), false);
        win->setClosing(true);
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        sub->close();
        if (m_prevWorkWin == win)
            m_prevWorkWin = nullptr;
        // WA_DeleteOnClose deletes later, through the event loop; the explicit deletes make both
        // objects go now, before the maps are cleared. If one has gone already, its guarded
        // pointer is null and delete does nothing.
        delete win.data();
        delete sub.data();
    }
    m_subWinMap.clear();
    m_workWinMap.clear();
    g_isCloseAllWorkWin = false;
    if (!m_curWorkWin)
        DisableEditActionsWithoutWin();
}

void CEditorMainWin::CloseAllSubWindows()
{
    if (!m_mdiArea)
        return;
    for (QMdiSubWindow* s : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QPointer<QMdiSubWindow> sub = s;
        // This loop walks the tabbed area and not the registry, so it meets the library manager
        // too. The entry is taken out while the window is still there to give its name.
        if (auto* win = qobject_cast<CWorkWin*>(sub->widget()))
            UpdateWinMenu(win->GetWorkWinName(), win->GetWorkWinName(), false);
        m_mdiArea->removeSubWindow(sub);
        if (!sub)
            continue;
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        sub->close();
        delete sub.data();
    }
}

void CEditorMainWin::CloseProjectWindows()
{
    setWindowTitle(QStringLiteral("VireoplanV4"));
    emit doCloseFindReplaceDlg();
    if (m_proMgrDock)
        m_proMgrDock->ClearTree();
    CloseAllWorkWins();
    // The library manager is not in the registry.
    if (m_mdiArea) {
        for (QMdiSubWindow* s : m_mdiArea->subWindowList()) {
            QPointer<QMdiSubWindow> sub = s;
            QPointer<CWorkWin> win = qobject_cast<CWorkWin*>(sub->widget());
            if (!win || win->getWinType() != 26)
                continue;
            UpdateWinMenu(kLibMgrName, kLibMgrName, false);
            win->setClosing(true);
            m_mdiArea->removeSubWindow(sub);
            delete win.data();
            delete sub.data();
        }
    }
    // The windows these two named have been closed above, so neither pointer may be followed any
    // more.
    m_curWorkWin = nullptr;
    m_prevWorkWin = nullptr;
    if (m_syntaxWin)
        m_syntaxWin->ClearInfo();
    if (m_comInfoWin)
        m_comInfoWin->clear();
    if (m_findWin)
        m_findWin->doClear();
    if (m_bpWin)
        m_bpWin->ClearBreakPointList();
    delete m_deviceLibTree;
    m_deviceLibTree = nullptr;
    delete m_deviceLibDock;
    // Set to null because doSubWindowActivated and CloseWorkWinByName test this pointer before
    // they use the dock.
    m_deviceLibDock = nullptr;
    if (m_libTree)
        m_libTree->initLibTree();
    m_bpArrowPouName.clear();
}

void CEditorMainWin::ReleaseProject()
{
    CAppGlobalFunc::SetProjectName(QString());
    CStation* station = CAppGlobalFunc::GetStation();
    if (station && station->GetBaseLibContainer()) {
        if (auto* lib = qobject_cast<CLibContainer*>(station->GetBaseLibContainer()))
            lib->ClosePrj();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        CAppGlobalFunc::SetCompileProjectFlag(0);
        CAppGlobalFunc::SetDownloadProjectFlag(0);
        ResetDocumentIdentity();
    }
    CAppGlobalFunc::SetNewProjectFlag(0);
    if (CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo())
        info->m_selected = -1;
    DeleteStationAndContainers();
    CloseProjectWindows();
    m_modified = false;
    for (const int window : {0, 1, 2})
        CGlobalFunc::OutputClearAll(window);
}

void CEditorMainWin::onLibNotifyCloseProject()
{
    m_modified = false;
    ReleaseProject();
}

void CEditorMainWin::doRefreshMngTreeForLibDel()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    CBaseLibContainer* lib = station->GetBaseLibContainer();
    const QStringList libraries = lib ? lib->LibraryNames() : QStringList();
    QStringList dialogs;
    for (const auto& entry : station->DetailDialogs()) {
        // A dialog with the key "Motion.Axis" is looked up as library "MOTION". The keys are
        // gathered first and closed in one call after the loop, as closing may change the
        // container being read.
        const QString first = entry.first.split(QLatin1Char('.')).value(0).toUpper();
        if (libraries.contains(first))
            dialogs << entry.first;
    }
    if (!dialogs.isEmpty())
        CAppGlobalFunc::CloseDetailDialog(dialogs);
    for (const QString& library : libraries) {
        for (auto it = m_subWinMap.cbegin(); it != m_subWinMap.cend(); ++it) {
            // A copy, as CloseWorkWinByName takes a reference and removes the key from the map.
            // That also makes the iterator invalid, hence the break after the call.
            const QString name = it.key();
            // The part before the first square bracket is compared without regard to case:
            // "motion[2]" matches the library "Motion".
            if (name.section(QLatin1Char('['), 0, 0).compare(library, Qt::CaseInsensitive) == 0) {
                CloseWorkWinByName(name);
                break;
            }
        }
        if (QWidget* libWidget = FindOpenLibWidget()) {
            QWidget* page = nullptr;
            QMetaObject::invokeMethod(libWidget, "FindSubWindowByTitle", Qt::DirectConnection,
                                      Q_RETURN_ARG(QWidget*, page), Q_ARG(QString, library));
            if (page)
                page->close();
            int open = 0;
            QMetaObject::invokeMethod(libWidget, "GetSubWindowCount", Qt::DirectConnection, Q_RETURN_ARG(int, open));
            // The manager's own window goes too once no page is left in it.
            if (open < 1)
                if (QMdiSubWindow* sub = FindSubWindow(kLibMgrName, 26))
                    sub->close();
        }
    }
}

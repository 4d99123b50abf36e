/*
 * Maps a menu command id to a command class and an initial enabled state, builds the command
 * object and wraps its clicks in focus handling. createInstance looks the id up in one shared
 * table, makes the object and stamps the id on it. InitFromMenuItem then adds text, icon and
 * shortcut and connects the click, so it has to run before a click can reach onMenuCliecked. That
 * slot notes the focus, calls the subclass's onMenuSelect and puts the focus back.
 */
#include "CBaseAction.h"

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "../workwin/CWorkWin.h"

#include <projdata/CAppGlobalFunc.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPointer>

namespace {

struct CommandSpec {
    CBaseAction::Kind kind;
    bool startEnabled;
};

using K = CBaseAction::Kind;

// Every command id with the class that serves it and the enabled state the
// factory leaves.
const QHash<int, CommandSpec>& commandTable()
{
    // Filled once, on the first call, and shared afterwards. An id belongs in one list: inserting
    // it again would replace the first entry.
    static const QHash<int, CommandSpec> table = [] {
        QHash<int, CommandSpec> t;
        auto add = [&t](std::initializer_list<int> ids, K kind, bool enabled) {
            for (const int id : ids)
                t.insert(id, {kind, enabled});
        };
        add({10100, 10200, 10300, 10400, 10500, 10600, 10700, 10800, 10900}, K::File, true);
        add({20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900, 21000}, K::Edit, false);
        add({30000, 30100, 30200, 30300, 30400, 30410, 30500, 30700, 30800, 30810, 30820, 30900, 31000, 31100,
             31210, 31220, 31230, 31240, 31300, 31400},
            K::Project, false);
        add({31200}, K::Project, true);
        add({40100, 40200, 40300, 40400, 40500, 40600, 40700, 40800, 41100}, K::Tool, false);
        add({40900}, K::Tool, true);
        add({50000, 50100, 50200, 50300, 50400, 50500, 50600, 50700, 50800, 50900, 51000, 51100, 51200, 51300,
             51400, 51500, 51600, 51700, 51800, 51900, 52000, 52100, 52200, 52300, 52400, 52500, 52600, 52700,
             52800, 52900, 53000, 53100},
            K::Online, false);
        add({60000, 60100, 60200}, K::Window, false);
        add({60300, 60400, 60404, 60405, 60408, 60457, 60500, 60501, 60502, 60503, 60600, 60800, 60900, 61000,
             61500, 61600, 61700},
            K::View, true);
        add({60700, 61200, 61300, 61400}, K::View, false);
        add({70000, 70200, 70300}, K::Help, true);
        add({120100, 120200, 120300, 120400}, K::Scale, true);
        return t;
    }();
    return table;
}

// The object becomes a child of qApp and is deleted with it. A new Kind needs a case here, or
// createInstance returns null for its ids.
CBaseAction* makeOfKind(K kind)
{
    switch (kind) {
    case K::File:
        return new CFileAction(qApp);
    case K::Project:
        return new CProjectAction(qApp);
    case K::Online:
        return new COnlineAction(qApp);
    case K::Window:
        return new CWindowAction(qApp);
    case K::View:
        return new CViewAction(qApp);
    case K::Help:
        return new CHelpAction(qApp);
    case K::Edit:
        return new CEditAction(qApp);
    case K::Scale:
        return new CScaleAction(qApp);
    case K::Tool:
        return new CToolAction(qApp);
    }
    return nullptr;
}

}  // namespace

CBaseAction::CBaseAction(QObject* parent) : QAction(parent) {}

CBaseAction::~CBaseAction() = default;

void CBaseAction::SetDefaultState()
{
    setEnabled(false);
}

// For an id outside the table the outputs keep their old values, so a caller may rely on them only
// after true.
bool CBaseAction::KindOf(int id, Kind* kind, bool* startEnabled)
{
    const auto it = commandTable().constFind(id);
    if (it == commandTable().cend())
        return false;
    if (kind)
        *kind = it->kind;
    if (startEnabled)
        *startEnabled = it->startEnabled;
    return true;
}

CBaseAction* CBaseAction::createInstance(int id, char* /*para*/)
{
    Kind kind;
    bool enabled = false;
    if (!KindOf(id, &kind, &enabled))
        return nullptr;
    CBaseAction* action = makeOfKind(kind);
    if (!action)
        return nullptr;
    // The constructors still see m_id as -1. ConnectOnlineSignals comes last, once the id and the
    // enabled state are in place.
    action->m_id = id;
    action->setEnabled(enabled);
    if (auto* online = qobject_cast<COnlineAction*>(action))
        online->ConnectOnlineSignals();
    return action;
}

void CBaseAction::InitFromMenuItem(const MenuItemInfo& info)
{
    // The id is settled first because the icon and shortcut steps below test m_id.
    if (info.id > 0)
        m_id = info.id;
    QString tip;
    if (!info.name.isEmpty()) {
        setText(info.name);
        setObjectName(info.name);
        // The tool tip drops the mnemonic in brackets and gets the shortcut instead: "Find(F)"
        // with "Ctrl+F" gives "Find", then "Find(Ctrl+F)". A bracket at position 0 is kept, since
        // cutting there would leave no text.
        const int bracket = info.name.indexOf(QLatin1Char('('));
        tip = bracket > 0 ? info.name.left(bracket) : info.name;
    }
    if (!info.iconPath.isEmpty()) {
        if (m_id == 20700 || m_id == 51200 || m_id == 51300 || m_id == 53000)
            setIcon(QIcon(QPixmap::fromImage(CAppGlobalFunc::ConvertImageToTransparent(QImage(info.iconPath)))));
        else
            setIcon(QIcon(info.iconPath));
    }
    if (!info.shortcut.isEmpty()) {
        setShortcut(QKeySequence::fromString(info.shortcut, QKeySequence::NativeText));
        // The compile keys work in whatever window of the workbench the
        // keyboard is (a floating tool window, a dialog that is not modal),
        // not only in the main window.
        if (m_id == 30000 || m_id == 30100)
            setShortcutContext(Qt::ApplicationShortcut);
        tip += QLatin1Char('(') + info.shortcut + QLatin1Char(')');
    }
    setToolTip(tip);
    if (info.checkable != 0) {
        setCheckable(true);
        // A menu draws a checkable entry's icon in place of its check mark
        // (sunken when checked), which leaves a dock's visibility unreadable:
        // in menus such an entry shows the mark; tool bars keep the icon.
        if (!icon().isNull())
            setIconVisibleInMenu(false);
    }
    connect(this, SIGNAL(triggered()), this, SLOT(onMenuCliecked()));
}

void CBaseAction::onMenuCliecked()
{
    CEditorMainWin* mainWin = nullptr;
    // The command may close this window. The QPointer then turns null, where a plain pointer would
    // dangle.
    QPointer<CWorkWin> workWin;
    QString workWinName;
    if (GetEditorMainWin(mainWin)) {
        workWin = mainWin->GetCurWorkWin();
        if (workWin)
            workWinName = workWin->GetWorkWinName();
        mainWin->RememberEditorFocus();
    }
    CAppGlobalFunc::SetLastFocusWin(QApplication::focusWidget());

    // A command that triggers itself while it runs does not run the
    // protocol a second time.
    disconnect(this, SIGNAL(triggered()), this, SLOT(onMenuCliecked()));
    onMenuSelect();
    connect(this, SIGNAL(triggered()), this, SLOT(onMenuCliecked()));

    // These four ids leave the focus where the command put it. For the others the saved pointer is
    // compared with the live widgets before it is used, so a widget destroyed by the command is
    // not touched.
    if (m_id != 31000 && m_id != 31100 && m_id != 61600 && m_id != 61700) {
        QWidget* last = CAppGlobalFunc::GetLastFocusWin();
        if (last && QApplication::allWidgets().contains(last))
            last->setFocus(Qt::OtherFocusReason);
    }

    // Runs after the general focus return and so has the last word. The window found under the old
    // name must still be the same object; a window reopened under that name does not get the
    // focus.
    if ((m_id == 50300 || m_id == 50400) && workWin && GetEditorMainWin(mainWin)) {
        QMdiSubWindow* sub = mainWin->FindSubWindowByName(workWinName);
        if (sub && sub->widget() == workWin && workWin->inherits("CPouWorkWin"))
            workWin->setFocusInEditor();
    }
}

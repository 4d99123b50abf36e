// Menus built from the menu definition file: the shipped file and small
// fixtures; the command factory; the main tool bar.

#include "CEditorMainWin.h"
#include "QRecentMenu.h"
#include "CToolBar.h"
#include "WorkbenchTestSupport.h"
#include "actions/CBaseAction.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

std::unique_ptr<CEditorMainWin> buildWith(vp::test::InstallFixture& install, const QByteArray& menudef)
{
    wbtest::writeFile(install.filePath(QStringLiteral("config/menudef.xml")), menudef);
    auto win = std::make_unique<CEditorMainWin>();
    CAppGlobalFunc::SetMainFrmHwnd(win.get());
    return win;
}

QStringList topTitles(const CEditorMainWin& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    return titles;
}

// The ids of the shipped file, in document order.
QList<int> shippedIds()
{
    QList<int> ids;
    QFile f(wbtest::deployedMenuDefinition());
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return ids;
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement e = items.at(i).toElement();
        if (e.hasAttribute(QStringLiteral("id")))
            ids << e.attribute(QStringLiteral("id")).toInt();
    }
    return ids;
}

QString shippedText(int id)
{
    QFile f(wbtest::deployedMenuDefinition());
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return QString();
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement e = items.at(i).toElement();
        if (e.attribute(QStringLiteral("id")).toInt() == id)
            return e.attribute(QStringLiteral("strname"));
    }
    return QString();
}

}  // namespace

TEST(Menus, ShippedDefinitionBuildsTheMenuBar)
{
    auto install = wbtest::makeInstall();
    vp::test::ScriptedUiHost ui;
    CEditorMainWin w;
    CAppGlobalFunc::SetMainFrmHwnd(&w);
    EXPECT_EQ(topTitles(w), (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"),
                                         QStringLiteral("工程(&P)"), QStringLiteral("在线(&O)"),
                                         QStringLiteral("工具(&T)"), QStringLiteral("视图(&V)"),
                                         QStringLiteral("窗口(&W)"), QStringLiteral("帮助(&H)")}));
    ASSERT_NE(w.GetWindowMenu(), nullptr);
    EXPECT_EQ(w.GetWindowMenu()->title(), QStringLiteral("窗口(&W)"));

    // Every id of the file is a command id, each once.
    const QList<int> ids = shippedIds();
    EXPECT_GT(ids.size(), 70);
    QSet<int> seen;
    for (const int id : ids) {
        EXPECT_TRUE(CBaseAction::KindOf(id, nullptr)) << id;
        EXPECT_FALSE(seen.contains(id)) << id;
        seen.insert(id);
    }
    // The texts the state refresh switches between start as the file says.
    EXPECT_EQ(shippedText(50300), QStringLiteral("在线(&O)"));
    EXPECT_EQ(shippedText(50400), QStringLiteral("仿真(&U)"));

    // The map holds a command for every id of the file but the recent
    // projects (a submenu), and the zoom pop-up's items, which are not in
    // the file.
    QList<int> expected = ids;
    expected.removeAll(10800);
    expected << QList<int>{120100, 120200, 120300, 120400};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(w.GetActionMap().keys(), expected);
    // The Online menu's commands are all there, pause (53000) outside the menus.
    for (const int id : {50000, 50300, 50400, 50500, 50600, 51200, 51300, 51400, 52400, 52900, 53100})
        EXPECT_TRUE(w.GetActionMap().contains(id)) << id;
    ASSERT_TRUE(w.GetActionMap().contains(53000));
    for (QAction* top : w.menuBar()->actions())
        if (top->menu())
            EXPECT_FALSE(top->menu()->actions().contains(w.GetActionMap().value(53000)));
    // New is in sight; the recent projects are a submenu of the File menu.
    EXPECT_TRUE(w.GetActionMap().value(10100)->isVisible());
    ASSERT_NE(w.GetRecentMenu(), nullptr);
    EXPECT_EQ(w.GetRecentMenu()->title(), QStringLiteral("最近工程列表"));
    QMenu* file = w.menuBar()->actions().at(0)->menu();
    EXPECT_TRUE(file->actions().contains(w.GetRecentMenu()->menuAction()));
    // View commands are check marks; the Window commands start disabled.
    for (const int id : {60400, 60457, 60500, 60501, 60502, 60503, 60600, 60700, 60800})
        EXPECT_TRUE(w.GetActionMap().value(id)->isCheckable()) << id;
    for (const int id : {60000, 60100, 60200})
        EXPECT_FALSE(w.GetActionMap().value(id)->isEnabled()) << id;
    EXPECT_TRUE(w.GetActionMap().value(70000)->isEnabled());
    EXPECT_EQ(w.GetActionMap().value(70300)->toolTip(), QStringLiteral("关于VireoplanV4"));
    EXPECT_FALSE(w.GetActionMap().value(70300)->icon().isNull());
}

TEST(Menus, FixtureDefinitionGivesOrderSeparatorsSubmenusShortcutsAndCheckMarks)
{
    auto install = wbtest::makeInstall(false);
    vp::test::ScriptedUiHost ui;
    const QByteArray xml = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<anything>
  <menu/>
  <other><menu_1 strname="ignored"/></other>
  <menu>
    <menu_1 strname="视图(&amp;V)">
      <item strname="保存(&amp;S)" id="60400" shortcut="Ctrl+S" checkable="1" checked="1"/>
      <item strname="sep" id="60500"/>
      <item strname="子菜单(&amp;M)" id="60502">
        <x strname="输出窗口" id="60501" checkable="1" checked="0"/>
      </item>
      <item strname="坏的" id="abc"/>
      <item strname="无编号"/>
      <item strname="未知" id="99999"/>
      <item strname="日志" id="31200"/>
      <item strname="最近的工程" id="10800"/>
      <item strname="(第一)" id="60800"/>
      <item strname="第二" id="60800" icon=":/cmd/cmd/statusbar.png"/>
    </menu_1>
    <menu_1 strname="窗口(&amp;W)"/>
  </menu>
</anything>
)xml";
    auto w = buildWith(*install, xml);
    EXPECT_EQ(topTitles(*w), (QStringList{QStringLiteral("视图(&V)"), QStringLiteral("窗口(&W)")}));
    ASSERT_NE(w->GetWindowMenu(), nullptr);
    EXPECT_TRUE(w->GetWindowMenu()->actions().isEmpty());

    QMenu* view = w->menuBar()->actions().at(0)->menu();
    ASSERT_NE(view, nullptr);
    const QList<QAction*> items = view->actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0]->text(), QStringLiteral("保存(&S)"));
    EXPECT_TRUE(items[0]->isCheckable());
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(items[0]->toolTip(), QStringLiteral("保存(Ctrl+S)"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("保存(&S)"));
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_NE(items[2]->menu(), nullptr);
    EXPECT_EQ(items[2]->text(), QStringLiteral("子菜单(&M)"));
    ASSERT_EQ(items[2]->menu()->actions().size(), 1);
    QAction* output = items[2]->menu()->actions().first();
    EXPECT_EQ(output->text(), QStringLiteral("输出窗口"));
    EXPECT_TRUE(output->isCheckable());
    EXPECT_FALSE(output->isChecked());
    // A command without a handler is in the menu; its click does nothing.
    EXPECT_EQ(items[3]->text(), QStringLiteral("日志"));
    EXPECT_TRUE(items[3]->isEnabled());
    // Id 10800 is the recent-projects submenu wherever it stands.
    ASSERT_NE(items[4]->menu(), nullptr);
    EXPECT_EQ(items[4]->menu(), w->GetRecentMenu());
    EXPECT_EQ(items[4]->text(), QStringLiteral("最近工程列表"));
    // A text that starts with its bracket keeps it in the tip.
    EXPECT_EQ(items[5]->text(), QStringLiteral("(第一)"));
    EXPECT_EQ(items[5]->toolTip(), QStringLiteral("(第一)"));
    EXPECT_EQ(items[6]->text(), QStringLiteral("第二"));
    EXPECT_FALSE(items[6]->icon().isNull());

    // The map reaches the later of two items with one id; skipped items
    // (bad, missing and unknown ids) are nowhere, nor is the id of an item
    // with children (a submenu).
    const QMap<int, QAction*> map = w->GetActionMap();
    // The zoom items of the pop-up are there whatever the file says.
    EXPECT_EQ(map.keys(), (QList<int>{31200, 60400, 60501, 60800, 120100, 120200, 120300, 120400}));
    EXPECT_EQ(map.value(60800), items[6]);
    EXPECT_EQ(w->GetWindowMenu()->title(), QStringLiteral("窗口(&W)"));
}

TEST(Menus, UnreadableDefinitionLeavesTheMenuBarEmpty)
{
    auto install = wbtest::makeInstall(false);
    vp::test::ScriptedUiHost ui;
    for (const QByteArray& xml : {QByteArray("<menudef><menu><menu_1 strname=\"x\">"), QByteArray("")}) {
        auto w = buildWith(*install, xml);
        EXPECT_TRUE(w->menuBar()->actions().isEmpty());
        EXPECT_TRUE(w->GetActionMap().isEmpty());
        EXPECT_EQ(w->GetWindowMenu(), nullptr);
        // The frame is complete all the same.
        EXPECT_NE(w->GetProMgrDockWin(), nullptr);
        EXPECT_NE(w->GetStatusBar(), nullptr);
    }
}

TEST(Menus, FactoryServesIdsByClassWithTheirStartState)
{
    const struct {
        int id;
        const char* cls;
        bool enabled;
    } offered[] = {
        {60000, "CWindowAction", false}, {60100, "CWindowAction", false}, {60200, "CWindowAction", false},
        {60300, "CViewAction", true},    {60400, "CViewAction", true},    {60457, "CViewAction", true},
        {60700, "CViewAction", false},   {61200, "CViewAction", false},   {61500, "CViewAction", true},
        {70000, "CHelpAction", true},    {70200, "CHelpAction", true},    {70300, "CHelpAction", true},
        {10100, "CFileAction", true},    {10200, "CFileAction", true},    {10900, "CFileAction", true},
        {31300, "CProjectAction", false}, {31400, "CProjectAction", false}, {61600, "CViewAction", true},
        {61700, "CViewAction", true},    {30000, "CProjectAction", false}, {30100, "CProjectAction", false},
        {50000, "COnlineAction", false}, {50400, "COnlineAction", false}, {51900, "COnlineAction", false},
        {53000, "COnlineAction", false}, {52900, "COnlineAction", false}, {20100, "CEditAction", false},
        {21000, "CEditAction", false},   {20700, "CEditAction", false},   {20800, "CEditAction", false},   {40900, "CToolAction", true},    {40700, "CToolAction", false},
        {41100, "CToolAction", false},   {120300, "CScaleAction", true},  {30400, "CProjectAction", false},
        {30700, "CProjectAction", false}, {10600, "CFileAction", true},    {31000, "CProjectAction", false},
        {31100, "CProjectAction", false},
    };
    for (const auto& c : offered) {
        std::unique_ptr<CBaseAction> a(CBaseAction::createInstance(c.id));
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_TRUE(a->inherits(c.cls)) << c.id;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(a->GetId(), c.id);
        EXPECT_EQ(a->parent(), QCoreApplication::instance());
    }
    // Ids of a class without a handler make a command all the same, with the
    // start state of the table; a click does nothing.
    const struct {
        int id;
        const char* cls;
        bool enabled;
    } idle[] = {
        {10700, "CFileAction", true},     {10800, "CFileAction", true},   {30800, "CProjectAction", false},
        {30900, "CProjectAction", false}, {31200, "CProjectAction", true}, {31240, "CProjectAction", false},
        {40100, "CToolAction", false},    {40800, "CToolAction", false},   {52200, "COnlineAction", false},
        {52300, "COnlineAction", false},  {52500, "COnlineAction", false}, {52700, "COnlineAction", false},
        {52800, "COnlineAction", false},  {60300, "CViewAction", true},    {60408, "CViewAction", true},
        {61300, "CViewAction", false},    {61400, "CViewAction", false},   {70200, "CHelpAction", true},
    };
    for (const auto& c : idle) {
        std::unique_ptr<CBaseAction> a(CBaseAction::createInstance(c.id));
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_TRUE(a->inherits(c.cls)) << c.id;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.id;
        a->setEnabled(true);
        a->trigger();
    }
    // Ids outside the table.
    for (const int id : {0, -1, 12345, 60450, 21100, 120500}) {
        std::unique_ptr<CBaseAction> a(CBaseAction::createInstance(id));
        EXPECT_EQ(a, nullptr) << id;
    }
    // The class table still knows them.
    CBaseAction::Kind kind;
    bool enabled = false;
    ASSERT_TRUE(CBaseAction::KindOf(40900, &kind, &enabled));
    EXPECT_EQ(kind, CBaseAction::Kind::Tool);
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(CBaseAction::KindOf(120200, &kind, &enabled));
    EXPECT_EQ(kind, CBaseAction::Kind::Scale);
    EXPECT_FALSE(CBaseAction::KindOf(60450, &kind));
}

TEST(Menus, MainToolBarPlacesMenuCommandsWithoutGaps)
{
    QWidget host;
    CMainToolBar bar(QStringLiteral("主工具栏"), &host);
    QAction newAction(QStringLiteral("新建")), cut(QStringLiteral("剪切")), stepIn(QStringLiteral("单步进入")),
        assist(QStringLiteral("输入助手"));
    bar.AddMenuActions({{10100, &newAction}, {20300, &cut}, {51000, &stepIn}, {20900, &assist}, {99, nullptr}});
    QList<QAction*> commands;
    int separators = 0;
    for (QAction* a : bar.actions()) {
        if (a->isSeparator())
            ++separators;
        else
            commands << a;
    }
    EXPECT_EQ(commands, (QList<QAction*>{&newAction, &cut, &stepIn, &assist}));
    EXPECT_EQ(separators, CMainToolBar::ButtonIds().count(0));
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);

    CMainToolBar empty(QStringLiteral("主工具栏"), &host);
    empty.AddMenuActions({});
    EXPECT_TRUE(empty.actions().isEmpty());
}

// An Online menu with Online, the two online-change commands and Download.
const QByteArray kOnlineMenu = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<menudef>
  <menu>
    <menu_1 strname="在线(&amp;O)">
      <item strname="在线(&amp;O)" id="50300"/>
      <item strname="在线修改" id="52700"/>
      <item strname="撤销在线修改" id="52800"/>
      <item strname="下装" id="50000"/>
    </menu_1>
  </menu>
</menudef>
)xml";

// The online refresh takes the online-change commands out of their menu
// for every app version but 3, and keeps them for 3.
TEST(Menus, OnlineRefreshKeepsTheOnlineChangeCommandsOnlyForVersionThree)
{
    for (const quint8 version : {quint8(2), quint8(3), quint8(4)}) {
        SCOPED_TRACE(int(version));
        auto install = wbtest::makeInstall(false);
        vp::test::ScriptedUiHost ui;
        auto w = buildWith(*install, kOnlineMenu);
        QMenu* online = w->menuBar()->actions().at(0)->menu();
        ASSERT_NE(online, nullptr);
        QAction* change = w->GetActionMap().value(52700, nullptr);
        QAction* cancel = w->GetActionMap().value(52800, nullptr);
        ASSERT_TRUE(change && cancel);
        ASSERT_TRUE(online->actions().contains(change));
        ASSERT_TRUE(online->actions().contains(cancel));

        vp::test::ProjectBuilder b;
        b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
        w->GetProMgrDockWin()->InitTreeModel(true);
        CAppGlobalFunc::SetAppVersion(version);
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        w->doOnlineMenuStateRefresh();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        EXPECT_EQ(online->actions().contains(change), version == 3);
        EXPECT_EQ(online->actions().contains(cancel), version == 3);
        EXPECT_TRUE(online->actions().contains(w->GetActionMap().value(50300)));
        w->GetProMgrDockWin()->ClearTree();
    }
}

// The breakpoint window follows the download command's own row: a refresh
// that stops before it (here: the tree has no root item) leaves the window
// as it is, while a refresh that reaches the row enables it in debug mode.
TEST(Menus, OnlineRefreshSetsTheBreakPointWindowOnlyFromTheDownloadRow)
{
    auto install = wbtest::makeInstall(false);
    vp::test::ScriptedUiHost ui;
    auto w = buildWith(*install, kOnlineMenu);
    CBPDebugWin* breakpoints = w->GetBPDebugWin();
    ASSERT_NE(breakpoints, nullptr);
    vp::test::ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    b.station()->SetIsDebugMode(true);
    CAppGlobalFunc::SetAppVersion(4);
    CAppGlobalFunc::SetCompileProjectFlag(1);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    breakpoints->SetDebugEnable(false);
    ASSERT_EQ(w->GetProMgrDockWin()->GetRootItem(), nullptr);
    w->doOnlineMenuStateRefresh();
    EXPECT_FALSE(breakpoints->isEnabled());
    w->GetProMgrDockWin()->InitTreeModel(true);
    ASSERT_NE(w->GetProMgrDockWin()->GetRootItem(), nullptr);
    w->doOnlineMenuStateRefresh();
    EXPECT_TRUE(breakpoints->isEnabled());
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    b.station()->SetIsDebugMode(false);
    w->GetProMgrDockWin()->ClearTree();
}

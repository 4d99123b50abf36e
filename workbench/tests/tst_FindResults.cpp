// The find-results dock: rows of the find output, clearing, and the jumps of
// a double click by module type.

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "docks/DockWindows.h"

#include <common/CBaseDockWin.h>
#include <common/CTreeModel.h>
#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

using wbtest::OnlineBench;

namespace {

// ST1 and MODE are the targets of the member and enum jumps. ST1 has no Z, which one of the cases
// relies on.
const QStringList kTypes = {QStringLiteral("TYPE ST1 : STRUCT X : INT; Y : BOOL; END_STRUCT END_TYPE"),
                            QStringLiteral("TYPE MODE : (FAST, SLOW); END_TYPE")};
// MAIN needs its three statements: one hit points to row 3 and the cursor must be able to get
// there.
const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("FUNCTION_BLOCK CNT\nVAR C : DINT; END_VAR"), QStringLiteral("C := C + 1;\nC := C + 2;\n")},
    {QStringLiteral("PROGRAM MAIN\nVAR N : DINT; END_VAR"), QStringLiteral("N := N + 1;\nN := N + 2;\nN := N + 3;\n")}};
const QList<QPair<QString, QString>> kGroups = {
    {QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL GV : INT; END_VAR")}};

// Builds a find record from module type, module name and content, with a description such as "CNT:
// C". The rest of the position stays empty or zero, and a test that needs a row, a hardware id or
// a label sets it on the returned record.
CFind hit(char moduleType, const QString& module, const QString& content)
{
    CFind f;
    f.SetDescription(QStringLiteral("%1: %2").arg(module, content));
    f.SetFindPosition(moduleType, module, QString(), 0, 0, 0, 0);
    f.SetFindContent(content);
    return f;
}

}  // namespace

// Runs through the life of the list in one project: cleared while hidden, filled with hits,
// clicked with the mouse and emptied from its menu. The dock starts hidden with another one
// raised, so that showing up has to come from the hits.
TEST(FindInfoWin, RowsClearingAndMenu)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Rows"), kTypes, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    CFindInfoWin* w = b.win->GetFindInfoWin();
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kFindDockTitle);
    b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle)->raise();
    dock->hide();
    QApplication::processEvents();
    // A clear reaches a hidden window.
    CAppGlobalFunc::OutputInformation(QStringLiteral("old"), vp::OutputWindow::Find);
    // Hides the dock again in case the output has just shown it. The clear must then empty the
    // list without bringing the dock up.
    dock->hide();
    CAppGlobalFunc::OutputClearAll(2);
    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_TRUE(dock->isHidden());
    // Ten hits: ten grey rows in arrival order, shown and in front.
    for (int i = 0; i < 10; ++i) {
        CFind f = hit(vp::ModuleType::STText, QStringLiteral("MAIN"), QStringLiteral("N"));
        // A numbered description makes each row different, so the loop below can check the order
        // too.
        f.SetDescription(QStringLiteral("hit %1").arg(i));
        // The record is gone at the end of this pass, yet its row is read and double-clicked
        // later, so the row must not depend on it.
        CAppGlobalFunc::OutputInformation(&f);
    }
    QApplication::processEvents();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(w->visibleRegion().isEmpty());
    ASSERT_EQ(w->RowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w->RowText(i), QStringLiteral("hit %1").arg(i));
        EXPECT_EQ(w->Model()->index(i, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(240, 240, 240));
        // Without child rows the model is a flat list, and a hit is found by its row number alone.
        EXPECT_EQ(w->Model()->rowCount(w->Model()->index(i, 0)), 0);
    }
    EXPECT_FALSE(vp::test::saveScreenshot(dock, QStringLiteral("workbench_dock_FindResults")).isEmpty());
    // A double click below the rows does nothing; one on a row opens MAIN.
    QStringList opened;
    // Notes each window the factory is asked for as type and name, such as "20 MAIN", so a jump
    // can be checked by what it asked to open.
    b.factory.hook = [&opened](int type, const QString& name) { opened << QStringLiteral("%1 %2").arg(type).arg(name); };
    QWidget* port = w->TreeView()->viewport();
    // Item views take their mouse events through the viewport, so both the event and its
    // coordinates belong to that widget and not to the tree view.
    const auto dclick = [port](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const QRect last = w->TreeView()->visualRect(w->Model()->index(9, 0));
    // 30 pixels under the last of the ten rows there is no index, so this click must ask for no
    // window.
    dclick(QPoint(5, last.bottom() + 30));
    EXPECT_TRUE(opened.isEmpty());
    dclick(w->TreeView()->visualRect(w->Model()->index(0, 0)).center());
    // value(0) gives an empty string for an empty list, so a missing jump shows as a failed
    // comparison and not as a bad access.
    EXPECT_EQ(opened.value(0), QStringLiteral("20 MAIN"));
    // "清空所有信息".
    std::unique_ptr<QMenu> menu(w->MakeContextMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("清空所有信息"));
    menu->actions().first()->trigger();
    EXPECT_EQ(w->RowCount(), 0);
    // With the open state off there must be no menu at all, not even an empty one, so callers have
    // to expect null. The flag is set back for what runs afterwards.
    CAppGlobalFunc::setProjectOrLibOpenState(false);
    EXPECT_EQ(w->MakeContextMenu(nullptr), nullptr);
    CAppGlobalFunc::setProjectOrLibOpenState(true);
}

// Stores one hit of each kind, double-clicks it and compares the windows asked for with the table.
// The hardware hits with a channel label come after the table, as they depend on what the
// container knows.
TEST(FindInfoWin, JumpsByModuleType)
{
    // The stub classes are registered before the LD, CFC and SFC programs are added below.
    vp::test::registerStubPouClasses();
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Jumps"), kTypes, kPous, kGroups);
    CStation* s = OnlineBench::station();
    using wbtest::addPou;
    addPou(vp::PouLang::LD, QStringLiteral("LD1"), vp::PouType::Program);
    addPou(vp::PouLang::CFC, QStringLiteral("CFC1"), vp::PouType::Program);
    CPOU* sfc = addPou(vp::PouLang::SFC, QStringLiteral("SEQ"), vp::PouType::Program);
    // Only the SFC program gets the flag here. The action is checked for the same value after the
    // jumps, so it has to take it over from its program.
    sfc->SetPOUReadOnlyOrRW(1);
    auto* action = dynamic_cast<CSTPOU*>(wbtest::addAction(sfc, vp::PouLang::ST, QStringLiteral("ACT1")));
    ASSERT_NE(action, nullptr);
    action->setSTCode(QStringLiteral("x := 1;\ny := 2;\n"));
    vp::test::HwTestTree hardware(s);
    CUnknown* nx = hardware.add<vp::test::CTstIo>(hardware.bus);
    nx->setModuleName(QStringLiteral("NX780C"));
    auto* main = dynamic_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("MAIN")));
    int mainLine = 0;  // where the ST hit put the cursor in MAIN's window

    QStringList opened;
    b.factory.hook = [&opened](int type, const QString& name) { opened << QStringLiteral("%1 %2").arg(type).arg(name); };
    CFindInfoWin* w = b.win->GetFindInfoWin();
    struct Case {
        char type;
        const char* module;
        const char* content;
        const char* opens;  // the windows asked for, "|"-joined
    };
    // An empty last column means the jump must lead nowhere. An SFC hit needs an SFC program, so
    // MAIN, which is ST, opens nothing; a variable or member must exist, so NOPE and Z open
    // nothing. A hit in an action asks for the program first and then the action, as in "20 SEQ|20
    // SEQ.ACT1".
    const Case cases[] = {
        {vp::ModuleType::LDElement, "LD1", "X", "20 LD1"},
        {vp::ModuleType::STText, "main", "N", "20 MAIN"},  // the list's spelling is taken
        {vp::ModuleType::CFCElement, "CFC1", "X", "20 CFC1"},
        {vp::ModuleType::SFCElement, "SEQ", "S1", "20 SEQ"},
        {vp::ModuleType::SFCElement, "MAIN", "S1", ""},
        {vp::ModuleType::STText, "SEQ.ACT1", "y", "20 SEQ|20 SEQ.ACT1"},
        {vp::ModuleType::STText, "MAIN.ACT1", "y", ""},
        {vp::ModuleType::GlobalVar, "G1", "GV", "5 G1"},
        {vp::ModuleType::GroupVar, "G1", "GV", "5 G1"},
        {vp::ModuleType::GroupVar, "G1", "NOPE", ""},
        {vp::ModuleType::GroupVar, "NOGROUP", "GV", ""},
        {vp::ModuleType::LocalVar, "CNT", "C", "20 CNT"},
        {vp::ModuleType::LocalVar, "CNT", "NOPE", ""},
        {vp::ModuleType::EnumValue, "MODE", "FAST", "2 MODE"},
        {vp::ModuleType::StructMember, "ST1", "X", "2 ST1"},
        {vp::ModuleType::StructMember, "ST1", "Z", ""},
        {vp::ModuleType::Hardware, "", "", ""},  // sub-area 3 of an NX780C
        {vp::ModuleType::None, "MAIN", "N", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.type)).arg(QString::fromUtf8(c.module)).toStdString());
        // A page still open from an earlier case could be reused without asking the factory, and
        // the hook would then note nothing.
        b.win->CloseAllWorkWins();
        opened.clear();
        // Leaves the new hit as the only row, so row 0 is the one to click.
        CAppGlobalFunc::OutputClearAll(2);
        CFind f = hit(c.type, QString::fromUtf8(c.module), QString::fromUtf8(c.content));
        // Only this case gets a text position, which it needs for the cursor check. The name is
        // written in small letters here too, while the window must open as MAIN.
        if (c.type == vp::ModuleType::STText && QLatin1String(c.module) == QLatin1String("main")) {
            f.GetElementPosition().SetPOUName(QStringLiteral("main"));
            f.GetElementPosition().SetSTRowNOAndColumnNO(3, 0);
            f.SetTextFindInfo(0, 0, 1);
        }
        // The id carries the sub-area in the upper 16 bits and the object id in the lower ones.
        // Sub-area 3 and an object id of 5 would give 196608 + 5 = 196613, so the object id must
        // stay below 65536.
        if (c.type == vp::ModuleType::Hardware)
            f.GetElementPosition().SetHWElementID(qint32((3u << 16) | nx->ObjectID()));
        CAppGlobalFunc::OutputInformation(&f);
        ASSERT_EQ(w->RowCount(), 1);
        w->doDoubleClickedRow(w->Model()->index(0, 0));
        EXPECT_EQ(opened.join(QLatin1Char('|')), QString::fromUtf8(c.opens));
        if (c.type == vp::ModuleType::STText && QLatin1String(c.module) == QLatin1String("main")) {
            // Has to be read within this pass, because the next one closes all the windows. The
            // line is therefore kept in a variable outside the loop.
            CSTEditorWin* editor = b.stEditorOf(main);
            ASSERT_NE(editor, nullptr);
            int column = 0;
            editor->cursorPosition(mainLine, column);
        }
    }
    EXPECT_EQ(action->GetPOUReadOnlyOrRW(), 1);  // follows its SFC program
    // The ST hit put the cursor on its line.
    EXPECT_EQ(mainLine, 3);
    // A hardware hit whose channel label the container does not map leads
    // nowhere.
    CUnknown* io = hardware.add<vp::test::CTstIo>(hardware.bus);
    CFind labelled = hit(vp::ModuleType::Hardware, QString(), QString());
    labelled.GetElementPosition().SetHWElementID(qint32((1u << 16) | io->ObjectID()));
    labelled.SetChannelLabel(QStringLiteral("di_0"));
    opened.clear();
    CAppGlobalFunc::OutputClearAll(2);
    CAppGlobalFunc::OutputInformation(&labelled);
    w->doDoubleClickedRow(w->Model()->index(0, 0));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(b.win->FindWorkWin(io->DisplayName(), 22), nullptr);
    // Once the container knows the label (any case), the same hit opens the
    // node's page.
    auto* point = new CPhysicalPointDB();
    point->SetName(QStringLiteral("Di_0"));
    // The hit says "di_0" and the container "Di_0", so the jump succeeds only if the lookup
    // ignores case.
    hardware.hw->GetPhyVars()->insert(QStringLiteral("Di_0"), point);
    opened.clear();
    // The row is still the one stored before the label was known, so the label must be looked up
    // at the double click and not when the hit arrives.
    w->doDoubleClickedRow(w->Model()->index(0, 0));
    EXPECT_NE(b.win->FindWorkWin(io->DisplayName(), 22), nullptr);
    b.win->CloseAllWorkWins();
    // The pages are closed first, then the entry is taken out and only then the point is deleted,
    // so that nothing is left holding a freed pointer.
    hardware.hw->GetPhyVars()->remove(QStringLiteral("Di_0"));
    delete point;
    // Hits stored for local and group variables carry the POU's type and
    // language.
    CFind local = hit(vp::ModuleType::LocalVar, QStringLiteral("CNT"), QStringLiteral("C"));
    CAppGlobalFunc::OutputInformation(&local);
    CFind stored;
    // The labelled hit is still in the list, so the new one is in the last row. CNT is a function
    // block in ST, and these two facts must be in the stored record though hit() was given only
    // the name.
    ASSERT_TRUE(w->FindOfRow(w->RowCount() - 1, stored));
    EXPECT_EQ(stored.GetElementPosition().GetPOUType(), vp::PouType::FunctionBlock);
    EXPECT_EQ(stored.GetElementPosition().GetPOULanguage(), vp::PouLang::ST);
    // The hardware tree was declared after the bench and is destroyed before it, so the station
    // must let go of the container while both still exist.
    s->SetBaseDpContainer(nullptr);
}

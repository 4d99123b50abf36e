// Renaming through the tree: the names each rename dialog refuses, and a
// new name carried through the project (POU map, folder tree, tasks,
// program group, type registry, the declarations of a block or a type,
// breakpoints, windows, stale files), for POUs, SFC POUs and their actions,
// groups, data types and folders.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "dialogs/CBaseReName.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCPin.h>
#include <common/CTreeItem.h>
#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <samplebuild/RungText.h>
#include <testsupport/StubPou.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using tctest::Bench;
using tctest::child;

namespace {

namespace NT = vp::NodeType;

// Types the new name into a rename dialog and presses OK.
vp::test::ScriptedUiHost::DialogHandler rename(const QString& name)
{
    // One handler serves the dialogs for POUs, groups, data types and folders, because they share
    // the object names LENew and buttonBox. It expects OK to be enabled, so it suits acceptable
    // names only; refused names are tested on the dialog directly.
    return [=](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "LENew"), name);
        QPushButton* ok = child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
        EXPECT_TRUE(ok->isEnabled()) << name.toStdString();
        ok->click();
        return QDialog::Accepted;
    };
}

QStringList breakpoints(CStation* s)
{
    // Gives each breakpoint as "POU:line", so a rename shows up as a plain text change, such as
    // MAIN:1 becoming P2:1.
    QStringList list;
    for (const _CBreakPointStruct* bp : *s->UserBPs().GetAllUserBreakPoint())
        list << QStringLiteral("%1:%2").arg(bp->pou).arg(bp->line);
    return list;
}

// Data-type items as the data-type branch makes them, and a library type.
void addTypeItems(Bench& t)
{
    CStation* s = t.b.station();
    auto* libType = new CStructType;
    libType->SetName(QStringLiteral("LibT"));
    // The list and the map hold the same object, the map under the upper-case name. Whoever
    // deletes the types through the list must empty the map too.
    s->LibTypeList().append(libType);
    s->LibTypeMap().insert(QStringLiteral("LIBT"), libType);
    CTreeItem* project = t.dock->GetRootItem();
    // Takes the last child of the project item for the data-type branch, so a branch added after
    // it would break this.
    CTreeItem* types = project->child(project->childCount() - 1);
    // Adds the tree item alone; the type itself comes from the bench's project. LibT, in contrast,
    // had to be registered above, and its item carries the "[LIB]" suffix that the registry name
    // lacks.
    t.dock->AddTreeItem(types, NT::DataType, QStringLiteral("Point"), int(vp::UserTypeKind::Struct));
    t.dock->AddTreeItem(types, NT::DataType, QStringLiteral("LibT[LIB]"), int(vp::UserTypeKind::Struct));
}

// The type text and class of a declaration ("none" without one).
QString declaredAs(const CBaseDB* var)
{
    // The class name tells more than the type text: "Mixer CFunctionBlockDB" shows that the
    // variable was made as a block instance, where a bare CBaseDB of the same type text would have
    // no members to look up.
    return var ? QStringLiteral("%1 %2").arg(var->GetDisplayType(), QLatin1String(var->metaObject()->className()))
               : QStringLiteral("none");
}

}  // namespace

TEST(RenameDialogs, RefusedNamesKeepOkOff)
{
    Bench t;
    // Needed for two things: the Point item can be selected, and the library type's name counts as
    // taken when "libt" is tried for MAIN.
    addTypeItems(t);
    // Each string is one letter over a limit: 33 against the 32 allowed for POUs and folders, 31
    // against the 30 allowed for actions.
    const QString long33 = QString(33, QLatin1Char('a'));
    const QString long31 = QString(31, QLatin1Char('b'));
    struct Case {
        const char* item;
        QStringList refused;
        QStringList accepted;
    };
    // CON, com1 and LPT9 are device names on Windows and cannot serve as file names, while a POU
    // is stored in a file of its name. Names already in use are refused in any letter case, across
    // POUs, groups, types, tasks and folders. The rules differ by kind: "&" is refused for a group
    // or a type but accepted in a folder name.
    const QList<Case> cases = {
        {"MAIN",
         {QStringLiteral("CON"), QStringLiteral("com1"), QStringLiteral("IF"), QStringLiteral("seq"), QStringLiteral("a/b"),
          QStringLiteral("main"), QStringLiteral("MAIN"), QStringLiteral("Grp1"), QStringLiteral("point"), QStringLiteral("t1"),
          QStringLiteral("n"), QStringLiteral("act1"), QStringLiteral("cpu1"), QStringLiteral("Motors"), QString(), long33,
          // A library's data type.
          QStringLiteral("libt")},
         {QStringLiteral("P2"), QString(32, QLatin1Char('p'))}},
        {"SEQ/Act1",
         {QStringLiteral("VP_Init"), QStringLiteral("act1"), QStringLiteral("MAIN"), QStringLiteral("LPT9"), long31,
          QStringLiteral("1x")},
         {QStringLiteral("Fill"), QString(30, QLatin1Char('f'))}},
        {"Grp1",
         {QStringLiteral("G 1"), QStringLiteral("G&1"), QStringLiteral("grp1"), QStringLiteral("TaskDiagGroup"),
          QStringLiteral("MAIN"), QString()},
         {QStringLiteral("Plant")}},
        {"Point",
         {QStringLiteral("P t"), QStringLiteral("P&t"), QStringLiteral("POINT"), QStringLiteral("Color"),
          QStringLiteral("MAIN")},
         {QStringLiteral("Pos")}},
        {"Motors",
         {QStringLiteral("A B"), QStringLiteral("x/y"), QStringLiteral("功能块"), QStringLiteral("function block"),
          QStringLiteral("main"), QStringLiteral("pumps"), QStringLiteral("motors"), long33},
         {QStringLiteral("Drives"), QStringLiteral("A&B")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.select(QString::fromUtf8(c.item))) << c.item;
        // The node type of the selected item picks the dialog class. POUs and actions share one
        // class, though their length limits differ.
        const int type = t.view->currentIndex().data(vp::tree::NodeTypeRole).toInt();
        std::unique_ptr<CBaseReName> dialog;
        switch (type) {
        case NT::Pou:
        case NT::SfcAction: dialog = std::make_unique<CDlgRenamePOU>(t.view); break;
        case NT::GlobalVarGroup: dialog = std::make_unique<CDlgRenameGlobalVar>(t.view); break;
        case NT::DataType: dialog = std::make_unique<CDlgRenameDataType>(t.view); break;
        default: {
            auto* folder = new CDlgRenameFolderNode(t.view);
            // The folder dialog needs the path of the folder it renames. The rename command sets
            // it before the dialog runs, as the folder part of a later test checks; here the test
            // has to do it.
            folder->m_strNodePath = QStringLiteral("\\/功能块\\/Motors");
            dialog.reset(folder);
        }
        }
        // The old name without suffix, proposed and selected; OK off.
        const QString old = RemoveTypeSuffix(t.view->currentIndex().data(Qt::DisplayRole).toString());
        // The tree shows "MAIN(PRG)", but the fields must hold "MAIN"; with the suffix left in,
        // the proposed name would not be a name at all.
        EXPECT_EQ(dialog->OldEdit()->text(), old);
        EXPECT_EQ(dialog->NewEdit()->text(), old);
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("重命名"));
        EXPECT_EQ(dialog->size(), QSize(286, 105));
        if (type == NT::Pou)
            tctest::shoot(dialog.get(), "workbench_RenameDialog");
        for (const QString& name : c.refused) {
            // Asks the check directly, so names too long for the field are covered as well.
            EXPECT_FALSE(dialog->CheckNewName(name)) << c.item << " " << name.toStdString();
            // A name longer than the field cannot be typed at all.
            if (name.size() > dialog->NewEdit()->maxLength())
                continue;
            // An overlong name is skipped before this point, because the field would cut it: 33
            // letters typed for MAIN leave 32, which is a valid name, and OK would rightly be on.
            pttest::typeInto(dialog->NewEdit(), name);
            EXPECT_FALSE(dialog->OkButton()->isEnabled()) << c.item << " " << name.toStdString();
        }
        for (const QString& name : c.accepted) {
            // The accepted names follow the refused ones in the same dialog, so this also shows
            // that OK comes back on once the text is valid again.
            pttest::typeInto(dialog->NewEdit(), name);
            EXPECT_TRUE(dialog->OkButton()->isEnabled()) << c.item << " " << name.toStdString();
        }
        // The field takes no more than a name may have.
        pttest::typeInto(dialog->NewEdit(), long33);
        // The field itself must stop at the limit of its kind, 30 characters for an action and 32
        // for the rest.
        EXPECT_LE(dialog->NewEdit()->text().size(), type == NT::SfcAction ? 30 : 32) << c.item;
    }
}

TEST(RenamePou, AProgramCarriesItsNameEverywhere)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // T2 holds the program twice, the second time as "main", so a rename that stops at the
        // first entry or compares letter case would leave one behind. The breakpoint gives the
        // rename one more place to update.
        b.task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("MAIN"), QStringLiteral("SEQ"), QStringLiteral("main")})
            .breakpoint(QStringLiteral("MAIN"), 1);
    });
    CStation* s = t.b.station();
    // The spies must exist before the rename, since they record only what is emitted after their
    // construction.
    QSignalSpy groups(s, &CStation::notifyGlobalVarGroupChanged);
    QSignalSpy modified(t.dock, &CProMgrDockWin::sendProjectModified);
    // Opens a window on the program first, so there are a title, a registration and a menu entry
    // for the rename to carry over.
    t.win->doNewWorkWin(QStringLiteral("MAIN"), 20, 2);
    ASSERT_TRUE(t.select(QStringLiteral("MAIN")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("P2")));
    t.dock->doReName();

    EXPECT_EQ(t.pou(QStringLiteral("MAIN")), nullptr);
    CPOU* p2 = t.pou(QStringLiteral("P2"));
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->GetPOUName(), QStringLiteral("P2"));
    // The name list keeps the spelling that was typed, whereas the maps checked below are keyed in
    // upper case.
    EXPECT_TRUE(s->POUs().NameList().contains(QStringLiteral("P2")));
    EXPECT_NE(s->FindPouTreeNode(QStringLiteral("P2")), nullptr);
    EXPECT_EQ(s->PouTreeMap().value(QStringLiteral("MAIN")), nullptr);
    // A program also has an entry in the group map under its own name, and that entry has to move
    // along with it.
    EXPECT_NE(s->GroupMap().value(QStringLiteral("P2")), nullptr);
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("MAIN")), nullptr);
    // Every entry of the program in every task, in any letter case.
    EXPECT_EQ(s->Tasks().GetCurrentTask(QStringLiteral("T2"))->GetPouList(),
              QStringList({QStringLiteral("P2"), QStringLiteral("SEQ"), QStringLiteral("P2")}));
    EXPECT_EQ(t.rows(QStringLiteral("T2")),
              QStringList({QStringLiteral("P2(PRG)"), QStringLiteral("SEQ(PRG)"), QStringLiteral("P2(PRG)")}));
    // T1 was not touched by the setup above and lists the program too, so both tasks have to
    // follow.
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList({QStringLiteral("P2(PRG)"), QStringLiteral("SEQ(PRG)")}));
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("P2(PRG)"));
    EXPECT_EQ(breakpoints(s), QStringList{QStringLiteral("P2:1")});
    // The window and its Window-menu entry.
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("P2")));
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("MAIN")));
    // Asserted rather than expected, because the next check reads the text of this entry and would
    // dereference a null pointer.
    ASSERT_NE(t.win->GetWinMenuEntryMap().value(QStringLiteral("P2")), nullptr);
    // The entry shows the window's title, which the ST window composes.
    EXPECT_EQ(WinMenuEntryTitle(t.win->GetWinMenuEntryMap().value(QStringLiteral("P2"))->text()),
              QStringLiteral("P2(PRG).st"));
    EXPECT_EQ(t.win->FindRegisteredWorkWin(QStringLiteral("P2"))->windowTitle(), QStringLiteral("P2(PRG).st"));
    // The last signal carries the old and the new name, in that order, so a listener can replace
    // one by the other.
    EXPECT_EQ(groups.takeLast().at(0).value<QList<QString>>(), (QList<QString>{QStringLiteral("MAIN"), QStringLiteral("P2")}));
    // However many places the rename touches, it reports the modification once.
    EXPECT_EQ(modified.size(), 1);
    // The compile flag is filed under the former name, not under P2.
    EXPECT_TRUE(t.cpl.compileFlags.contains(QStringLiteral("MAIN")));

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(RenamePou, TheImportRenamesTheFirstTaskEntryAndThePousOwnItem)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        b.task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("MAIN"), QStringLiteral("SEQ"), QStringLiteral("MAIN")});
    });
    CStation* s = t.b.station();
    // Selects something other than the program, so the rename has to find the POU's item by name;
    // the selection must still be on Grp1 afterwards.
    ASSERT_TRUE(t.select(QStringLiteral("Grp1")));
    t.dock->ApplyPouRename(QStringLiteral("MAIN"), QStringLiteral("MAIN_bak"));
    // Differs from the rename command on purpose: of the two MAIN entries in T2 the first changes
    // and the third item stays, where the command replaces every one.
    EXPECT_EQ(s->Tasks().GetCurrentTask(QStringLiteral("T2"))->GetPouList(),
              QStringList({QStringLiteral("MAIN_bak"), QStringLiteral("SEQ"), QStringLiteral("MAIN")}));
    EXPECT_EQ(t.rows(QStringLiteral("T2")).first(), QStringLiteral("MAIN_bak(PRG)"));
    EXPECT_TRUE(t.rows(QStringLiteral("程序块")).contains(QStringLiteral("MAIN_bak(PRG)")));
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Grp1"));

    // A name that is no POU: nothing at all, not even an open window of
    // that name is renamed.
    t.win->doNewWorkWin(QStringLiteral("NOPE"), 5, 2);
    // A snapshot of the model as text; comparing it afterwards catches a partial change anywhere
    // the text covers.
    const QString model = t.model();
    // The return value is 1 when there is no such POU and 0 after a successful rename.
    EXPECT_EQ(t.dock->RenamePou(QStringLiteral("NOPE"), QStringLiteral("YES")), 1);
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("NOPE")));
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("YES")));
    EXPECT_EQ(t.model(), model);
}

TEST(RenamePou, AnSfcPouTakesItsChildrenAlong)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // The child's own name begins with the letter that is the parent's whole name. Replacing
        // "A" throughout "A.Axis" would damage "Axis" as well, which the last part of this test
        // rules out.
        b.pou(QStringLiteral("PROGRAM A"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("A"), QStringLiteral("Axis"), vp::PouType::Action, vp::PouLang::ST, QString());
        // Gives the VP_ action a tree node by hand, so there is something that can be seen to stay
        // behind.
        b.station()->AddPouTreeNode(QStringLiteral("SEQ.VP_Init"), b.station()->FindPouTreeNode(QStringLiteral("SEQ")));
    });
    CStation* s = t.b.station();
    t.win->doNewWorkWin(QStringLiteral("SEQ"), 20, 3);
    t.win->doNewWorkWin(QStringLiteral("SEQ.Act1"), 27, 0);
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("SEQ2")));
    t.dock->doReName();

    CPOU* seq2 = t.pou(QStringLiteral("SEQ2"));
    ASSERT_NE(seq2, nullptr);
    // The children take the new prefix and keep their order, the VP_ action and the transition
    // included.
    EXPECT_EQ(seq2->GetChildPOUMap().NameList(),
              QStringList({QStringLiteral("SEQ2.Act1"), QStringLiteral("SEQ2.VP_Init"), QStringLiteral("SEQ2.Trans1")}));
    // The map is keyed by the full child name in upper case, while the POU reports the name in its
    // original spelling.
    CPOU* act1 = seq2->GetChildPOUMap().Lookup(QStringLiteral("SEQ2.ACT1"));
    ASSERT_NE(act1, nullptr);
    EXPECT_EQ(act1->GetPOUName(), QStringLiteral("SEQ2.Act1"));
    EXPECT_EQ(act1->GetPOUShowName(), QStringLiteral("SEQ2.Act1"));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("SEQ2")));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("SEQ2.Act1")));
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("SEQ.Act1")));
    // The action's node follows; a "VP_" action's node is left as it was.
    EXPECT_NE(s->FindPouTreeNode(QStringLiteral("SEQ2.Act1")), nullptr);
    EXPECT_EQ(s->FindPouTreeNode(QStringLiteral("SEQ.Act1")), nullptr);
    // Read straight from the map under the old upper-case key: the child POU is now SEQ2.VP_Init,
    // yet its node remains under SEQ.
    EXPECT_NE(s->PouTreeMap().value(QStringLiteral("SEQ.VP_INIT")), nullptr);
    // The stub logs its calls together with its name at that moment. The logged name is SEQ2, so
    // the chart must already bear its new name when it is told to update the children's show
    // names.
    EXPECT_EQ(t.stub(QStringLiteral("SEQ2"))->Calls(),
              QStringList{QStringLiteral("UpdateChildPOUShowName() name=<SEQ2> rw=0 model=1")});
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList({QStringLiteral("MAIN(PRG)"), QStringLiteral("SEQ2(PRG)")}));
    EXPECT_EQ(t.rows(QStringLiteral("SEQ2")), QStringList{QStringLiteral("Act1(ACTION)")});

    // Only the POU's part of a show name changes: "A.Axis" becomes
    // "B.Axis".
    ASSERT_TRUE(t.select(QStringLiteral("A")));
    // Calls the rename without its dialog, so the checks on a typed name play no part here.
    EXPECT_EQ(t.dock->RenamePou(QStringLiteral("A"), QStringLiteral("B")), 0);
    CPOU* axis = t.pou(QStringLiteral("B"))->GetChildPOUMap().Lookup(QStringLiteral("B.AXIS"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->GetPOUShowName(), QStringLiteral("B.Axis"));

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(RenamePou, AnActionAndTheLanguageStepsOfARename)
{
    Bench t;
    CStation* s = t.b.station();
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Fill")));
    t.dock->doReName();
    CPOU* seq = t.pou(QStringLiteral("SEQ"));
    // The action was typed as "Fill" without its chart, but the child map files it under the
    // chart's prefix as SEQ.FILL.
    CPOU* fill = seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.FILL"));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetPOUShowName(), QStringLiteral("SEQ.Fill"));
    EXPECT_EQ(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
    EXPECT_NE(s->FindPouTreeNode(QStringLiteral("SEQ.Fill")), nullptr);
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Fill(ACTION)"));
    EXPECT_EQ(t.rows(QStringLiteral("T1/SEQ")), QStringList{QStringLiteral("Fill(ACTION)")});
    // The chart must be told the old and the new action name, or the action blocks in its body
    // would go on naming Act1. The single logged call also shows that the chart itself was not
    // treated as renamed.
    EXPECT_EQ(t.stub(QStringLiteral("SEQ"))->Calls(),
              QStringList{QStringLiteral("UpdatePOUAcionBlock(Act1,0,Fill) name=<SEQ> rw=0 model=1")});
    // The action lives inside the chart, so renaming it marks the chart as changed.
    EXPECT_TRUE(seq->IsPOUChanged());

    // An LD POU is laid out again under its new name; a CFC POU is not.
    EXPECT_EQ(t.dock->RenamePou(QStringLiteral("FB2"), QStringLiteral("Pump")), 0);
    EXPECT_EQ(t.stub(QStringLiteral("Pump"))->Calls(),
              QStringList{QStringLiteral("ReshapeAfterRename() name=<Pump> rw=0 model=0")});
    EXPECT_EQ(t.dock->RenamePou(QStringLiteral("FB1"), QStringLiteral("Mixer")), 0);
    EXPECT_TRUE(t.stub(QStringLiteral("Mixer"))->Calls().isEmpty());
    // A renamed function block must also be found under its new upper-case key in the type
    // registry.
    EXPECT_TRUE(s->FBTypeMap().contains(QStringLiteral("MIXER")));

    EXPECT_EQ(t.savedDifference(), QString());
}

// A protected chart's action is renamed after its password while the
// chart's window is closed; a refused password ends the command before its
// dialog. An open window was opened with the password: no question then.
TEST(RenamePou, AnActionOfAProtectedChartAsksItsPasswordWhileItsWindowIsClosed)
{
    // The password is set on the chart and not on the action, so the question can come only from
    // the parent of the selected item.
    Bench t([](vp::test::ProjectBuilder& b) { b.protect(QStringLiteral("SEQ"), QStringLiteral("secret2")); });
    CPOU* seq = t.pou(QStringLiteral("SEQ"));
    QSignalSpy modified(t.dock, &CProMgrDockWin::sendProjectModified);

    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    // No rename dialog is scripted for this round; after the refusal the command has to end
    // without opening one.
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Rejected); });
    t.dock->doReName();
    EXPECT_NE(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
    EXPECT_TRUE(modified.isEmpty());
    // Filters the log for this one call, so other calls on the chart do not disturb the check.
    EXPECT_TRUE(t.stub(QStringLiteral("SEQ"))->Calls().filter(QStringLiteral("UpdatePOUAcionBlock")).isEmpty());

    // Opens the window directly through the main window, which puts no password question in the
    // script. From here on the command has to go straight to the rename dialog.
    t.win->doNewWorkWin(QStringLiteral("SEQ"), 20, 3);
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Fill")));
    t.dock->doReName();
    EXPECT_NE(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.FILL")), nullptr);
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Fill(ACTION)"));
    // The count covers both rounds: nothing from the refused one, one signal from the rename.
    EXPECT_EQ(modified.size(), 1);
}

TEST(RenamePou, GroupsTypesAndFoldersRenameThemselves)
{
    Bench t;
    addTypeItems(t);
    CStation* s = t.b.station();
    // Groups and types report through separate signals, so each has its own spy.
    QSignalSpy groups(s, &CStation::notifyGlobalVarGroupChanged);
    QSignalSpy types(s, &CStation::notifyTypeChanged);

    // A group.
    t.win->doNewWorkWin(QStringLiteral("Grp1"), 5, 2);
    ASSERT_TRUE(t.select(QStringLiteral("Grp1")));
    t.ui.expectDialog(QStringLiteral("CDlgRenameGlobalVar"), rename(QStringLiteral("Plant")));
    t.dock->doReName();
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("PLANT"))->GetGroupName(), QStringLiteral("Plant"));
    EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Plant"));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("Plant")));
    EXPECT_EQ(groups.takeLast().at(0).value<QList<QString>>(), (QList<QString>{QStringLiteral("Grp1"), QStringLiteral("Plant")}));

    // A project type and a library type (its item keeps "[LIB]", the
    // registry uses the bare name).
    struct Case {
        const char* item;
        const char* name;
        const char* text;
        bool library;
    };
    for (const Case c : {Case{"Point", "Pos", "Pos", false}, Case{"LibT[LIB]", "LibU", "LibU[LIB]", true}}) {
        // Emptied for each case, so the last signal read below belongs to this rename and not to
        // the previous one.
        types.clear();
        ASSERT_TRUE(t.select(QLatin1String(c.item)));
        t.ui.expectDialog(QStringLiteral("CDlgRenameDataType"), rename(QLatin1String(c.name)));
        t.dock->doReName();
        const QString key = QString::fromLatin1(c.name).toUpper();
        // Project and library types live in separate maps; the type must turn up in the one it
        // came from.
        const QMap<QString, CBaseType*>& map = c.library ? s->LibTypeMap() : s->ProjectTypeMap();
        ASSERT_NE(map.value(key), nullptr) << c.name;
        EXPECT_EQ(map.value(key)->GetName(), QLatin1String(c.name));
        // The version table is keyed by type name as well, so its entry has to move to the new key
        // and agree with the type's own version.
        EXPECT_EQ(s->TypeVersionMap().value(key), map.value(key)->GetVersion());
        EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QLatin1String(c.text));
        ASSERT_FALSE(types.isEmpty());
        // The signal lists type keys in upper case. The check asks only that the renamed type is
        // among them, since others may be reported along with it.
        const QStringList reported = types.takeLast().at(0).toStringList();
        EXPECT_TRUE(reported.contains(key)) << c.name;
    }

    // A folder: its node and item take the new name; the folders below keep
    // finding their nodes.
    ASSERT_TRUE(t.select(QStringLiteral("Motors")));
    // The path is checked before anything is typed, which shows that the command handed the
    // folder's path to the dialog.
    t.ui.expectDialog(QStringLiteral("CDlgRenameFolderNode"), [](QDialog* d) {
        EXPECT_EQ(qobject_cast<CDlgRenameFolderNode*>(d)->m_strNodePath, QStringLiteral("\\/功能块\\/Motors"));
        return rename(QStringLiteral("Drives"))(d);
    });
    t.dock->doReName();
    const QString drives = QStringLiteral("\\/功能块\\/DRIVES");
    ASSERT_NE(s->FindPouTreeNode(drives), nullptr);
    // The node keeps the name as typed, Drives, but after a rename the item's path carries the
    // last part in upper case, unlike that of a newly made folder.
    EXPECT_EQ(s->FindPouTreeNode(drives)->GetNodeName(), QStringLiteral("Drives"));
    EXPECT_EQ(t.at(QStringLiteral("Drives")).data(vp::tree::DataRole).toString(), drives);
    const QString pumpsPath = t.at(QStringLiteral("Pumps")).data(vp::tree::DataRole).toString();
    // Compared in upper case, so the test fixes the new parent part of the path but not the letter
    // case in which the inner folder stores it.
    EXPECT_EQ(pumpsPath.toUpper(), drives + QStringLiteral("\\/PUMPS"));
    EXPECT_NE(s->FindPouTreeNode(pumpsPath), nullptr);
    // So a POU can be made in the inner folder.
    ASSERT_TRUE(t.select(QStringLiteral("Pumps")));
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "pouName"), QStringLiteral("Valve"));
        child<QPushButton>(d, "okBtn")->click();
        return QDialog::Accepted;
    });
    t.dock->doNewPou();
    ASSERT_NE(t.pou(QStringLiteral("Valve")), nullptr);
    // Comparing the father pointer proves that the new POU hangs below the very node the inner
    // folder's item leads to, and not below a second node of the same name.
    EXPECT_EQ(s->FindPouTreeNode(QStringLiteral("Valve"))->GetFather(), s->FindPouTreeNode(pumpsPath));

    // The data-type branch is not built from the model yet: the model only.
    t.b.station()->LibTypeMap().clear();
    // The map was emptied first because it points to the same objects; after this line its
    // pointers would dangle. With the library type gone, the project's own content is left for the
    // round trip.
    qDeleteAll(t.b.station()->LibTypeList());
    t.b.station()->LibTypeList().clear();
    EXPECT_EQ(t.roundTrip(nullptr), QString());
}

TEST(RenamePou, AStoredPouFileIsListedOnceUnderItsFormerName)
{
    Bench t;
    CStation* s = t.b.station();
    const QString pouDir = QDir(t.work.path()).filePath(QStringLiteral("POU"));
    // Files exist for MAIN, P3 and SEQ.Act1 but not for P2 or P4, and that difference decides
    // which former names get listed.
    for (const char* name : {"MAIN", "P3", "SEQ.Act1"})
        ASSERT_TRUE(wbtest::writeFile(QDir(pouDir).filePath(QLatin1String(name) + QStringLiteral(".pou")), "x"));
    ASSERT_TRUE(t.select(QStringLiteral("MAIN")));
    // Traced: leaving MAIN lists MAIN; leaving P2 lists nothing, as it has no file; leaving MAIN
    // again adds no second entry; leaving P3 lists P3. That gives MAIN and P3, in this order.
    for (const auto& step : {qMakePair(QStringLiteral("MAIN"), QStringLiteral("P2")),
                             qMakePair(QStringLiteral("P2"), QStringLiteral("MAIN")),
                             qMakePair(QStringLiteral("MAIN"), QStringLiteral("P3")),
                             qMakePair(QStringLiteral("P3"), QStringLiteral("P4"))})
        EXPECT_EQ(t.dock->RenamePou(step.first, step.second), 0) << step.second.toStdString();
    EXPECT_EQ(s->StalePouFiles(), QStringList({QStringLiteral("MAIN"), QStringLiteral("P3")}));
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    // Takes the old action name, the new one and the chart. The file of an action bears the full
    // name, so SEQ.Act1 is what gets listed.
    EXPECT_EQ(t.dock->RenameSfcAction(QStringLiteral("Act1"), QStringLiteral("Fill"), QStringLiteral("SEQ")), 0);
    EXPECT_EQ(s->StalePouFiles().last(), QStringLiteral("SEQ.Act1"));
    // An unknown action and an unknown chart both yield 1, the same value RenamePou gives for an
    // unknown POU.
    EXPECT_EQ(t.dock->RenameSfcAction(QStringLiteral("Gone"), QStringLiteral("X"), QStringLiteral("SEQ")), 1);
    EXPECT_EQ(t.dock->RenameSfcAction(QStringLiteral("Fill"), QStringLiteral("X"), QStringLiteral("NOPE")), 1);
}

// A block is a type: its new name reaches every declaration of it, in every
// form (itself, the element of an array, the target of a pointer) and
// place (a program's variables, another block's, a global group's, a
// structure's members), and the instances are made of the renamed block. A
// look-alike name and a library's group keep theirs; a reopen keeps the new
// names.
TEST(RenamePou, TheDeclarationsOfABlockFollowItsNewName)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // FB10 begins with the old name and must not become Mixer0. Cell writes the block once as
        // "fb1", so the match has to ignore letter case yet cover the whole name.
        b.type(QStringLiteral("TYPE FB10 : STRUCT a : INT; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Cell : STRUCT d : FB1; ds : ARRAY[0..1] OF fb1; n : INT := 3; END_STRUCT END_TYPE"))
            .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR inner : FB1; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM P2 VAR i1 : FB1; many : ARRAY[0..2] OF FB1; c : Cell; o : Outer; "
                                "k : INT := 4; END_VAR"),
                 QString(), vp::PouLang::ST)
            .group(QStringLiteral("Plant"),
                   QStringLiteral("VAR_GLOBAL g : FB1; gp : POINTER TO FB1; other : FB10; END_VAR"))
            .group(QStringLiteral("LibG"), QStringLiteral("VAR_GLOBAL lg : FB1; END_VAR"), vp::GroupFlag::Library);
    });
    CStation* s = t.b.station();
    // Building the project may leave POUs marked as changed; clearing the marks lets the checks at
    // the end tell which ones the rename touched.
    for (CPOU* pou : s->POUs().InOrder())
        pou->SetPOUChanged(false);
    ASSERT_TRUE(t.select(QStringLiteral("FB1")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Mixer")));
    t.dock->doReName();
    ASSERT_NE(t.pou(QStringLiteral("Mixer")), nullptr);

    // Resolves a path by its prefix: "Cell." looks in the structure type itself, "Outer." in the
    // block's own variables, and the rest goes through the monitor lookup for live variables. The
    // prefix is cut off first, so "Cell.d" looks up "d". A failed lookup leaves var null and
    // yields "none".
    const auto declared = [s](const QString& path) {
        CBaseDB* var = nullptr;
        if (path.startsWith(QLatin1String("Cell.")))
            s->UserTypes().LookupStructValue(QStringLiteral("Cell"), path.mid(5), var);
        else if (path.startsWith(QLatin1String("Outer.")))
            s->POUs().Lookup(QStringLiteral("OUTER"))->GetLocalVarContainer()->Lookup(path.mid(6), var);
        else
            CAppGlobalFunc::LookupMonitorVar(path, var);
        return declaredAs(var);
    };
    // Expected type text and object class for each declaration. A path such as P2.c.d.x runs
    // through the Cell variable c and its member d into the renamed block, so it resolves only if
    // the nested instance was made anew from Mixer. The library variable lg still names FB1.
    const struct {
        const char* path;
        const char* declared;
    } rows[] = {
        {"P2.i1", "Mixer CFunctionBlockDB"},
        {"P2.many", "ARRAY[0..2] OF Mixer CArrayDB"},
        {"P2.many[1]", "Mixer CFunctionBlockDB"},
        {"P2.k", "INT CBaseDB"},
        {"Cell.d", "Mixer CFunctionBlockDB"},
        {"Cell.ds", "ARRAY[0..1] OF Mixer CArrayDB"},
        {"Cell.n", "INT CBaseDB"},
        {"Outer.inner", "Mixer CFunctionBlockDB"},
        // Instances made of the renamed block, also inside others.
        {"P2.c.d.x", "BOOL CBaseDB"},
        {"P2.o.inner.x", "BOOL CBaseDB"},
        {"P2.many[2].x", "BOOL CBaseDB"},
        {"g", "Mixer CFunctionBlockDB"},
        {"gp", "POINTER TO Mixer CPointerDB"},
        {"other", "FB10 CStructDB"},
        {"lg", "FB1 CBaseDB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(declared(QLatin1String(row.path)), QLatin1String(row.declared)) << row.path;
    CBaseDB* k = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("P2.k"), k));
    // The declarations of P2 are reworked by the rename, so an unrelated variable in the same list
    // must keep its initial value.
    EXPECT_EQ(k->GetInitValue(), QStringLiteral("4"));
    // The POUs that declare the block count as changed; MAIN, which does not use it, must not.
    EXPECT_TRUE(t.pou(QStringLiteral("P2"))->IsPOUChanged());
    EXPECT_TRUE(t.pou(QStringLiteral("Outer"))->IsPOUChanged());
    EXPECT_FALSE(t.pou(QStringLiteral("MAIN"))->IsPOUChanged());

    // The library's group is the library's: it is not saved with the project.
    s->GetDBContainer().RemoveGroup(QStringLiteral("LibG"), true);
    EXPECT_EQ(t.savedDifference(), QString());
}

// A renamed structure: the variables and members declared of it follow, as
// they do a block's.
TEST(RenamePou, TheDeclarationsOfARenamedStructureFollowIt)
{
    // Line nests Point twice, and Plant writes it once in lower case, so the rename has to reach
    // members of other structures and match without regard to case.
    Bench t([](vp::test::ProjectBuilder& b) {
        b.type(QStringLiteral("TYPE Line : STRUCT a : Point; b : Point; END_STRUCT END_TYPE"))
            .group(QStringLiteral("Plant"),
                   QStringLiteral("VAR_GLOBAL p : Point; ps : ARRAY[1..2] OF point; l : Line; END_VAR"));
    });
    CTreeItem* project = t.dock->GetRootItem();
    // The bench's project already has the type; this adds the tree item that the rename command
    // needs as its selection.
    t.dock->AddTreeItem(project->child(project->childCount() - 1), NT::DataType, QStringLiteral("Point"),
                        int(vp::UserTypeKind::Struct));
    ASSERT_TRUE(t.select(QStringLiteral("Point")));
    t.ui.expectDialog(QStringLiteral("CDlgRenameDataType"), rename(QStringLiteral("Pos")));
    t.dock->doReName();

    // l.b.y goes through Line into a member of the renamed structure and shows that the nested
    // value still has its fields. MAIN.n is the control that must stay as it was.
    const struct {
        const char* path;
        const char* declared;
    } rows[] = {
        {"p", "Pos CStructDB"},
        {"ps", "ARRAY[1..2] OF Pos CArrayDB"},
        {"l.a", "Pos CStructDB"},
        {"l.b.y", "INT CBaseDB"},
        {"MAIN.n", "INT CBaseDB"},
    };
    for (const auto& row : rows) {
        CBaseDB* var = nullptr;
        // The result is not asserted: a failed lookup leaves var null, and declaredAs() then
        // reports "none" next to the path that failed.
        CAppGlobalFunc::LookupMonitorVar(QLatin1String(row.path), var);
        EXPECT_EQ(declaredAs(var), QLatin1String(row.declared)) << row.path;
    }
    // The data-type branch is not built from the model yet: the model only.
    EXPECT_EQ(t.roundTrip(nullptr), QString());
}

// A renamed enumeration: its variables and members follow with the values
// they hold; a type whose name only contains the old one keeps its own.
TEST(RenamePou, TheDeclarationsOfARenamedEnumerationFollowIt)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // Run has an explicit value of 5, and variable m starts with it. ModeX only begins with
        // the old name, and Drive refers to the type in lower case.
        b.type(QStringLiteral("TYPE Mode : (Idle, Run := 5, Halt); END_TYPE"))
            .type(QStringLiteral("TYPE ModeX : (Off, On); END_TYPE"))
            .type(QStringLiteral("TYPE Drive : STRUCT m : mode; END_STRUCT END_TYPE"))
            .group(QStringLiteral("Plant"), QStringLiteral("VAR_GLOBAL m : Mode := Run; ms : ARRAY[0..1] OF MODE; "
                                                          "d : Drive; x : ModeX := On; END_VAR"));
    });
    CTreeItem* project = t.dock->GetRootItem();
    t.dock->AddTreeItem(project->child(project->childCount() - 1), NT::DataType, QStringLiteral("Mode"),
                        int(vp::UserTypeKind::Enum));
    ASSERT_TRUE(t.select(QStringLiteral("Mode")));
    t.ui.expectDialog(QStringLiteral("CDlgRenameDataType"), rename(QStringLiteral("State")));
    t.dock->doReName();

    // The initial value is expected as the name Run, not as its number, so the rename must keep
    // the text. An empty string stands for a variable declared without an initial value.
    const struct {
        const char* path;
        const char* declared;
        const char* init;
    } rows[] = {
        {"m", "State", "Run"},
        {"ms", "ARRAY[0..1] OF State", ""},
        {"d.m", "State", ""},
        {"x", "ModeX", "On"},
    };
    for (const auto& row : rows) {
        CBaseDB* var = nullptr;
        // Asserted here, because the checks below dereference var directly instead of going
        // through declaredAs().
        ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QLatin1String(row.path), var)) << row.path;
        EXPECT_EQ(var->GetDisplayType(), QLatin1String(row.declared)) << row.path;
        EXPECT_EQ(var->GetInitValue(), QLatin1String(row.init)) << row.path;
    }
    EXPECT_EQ(t.roundTrip(nullptr), QString());
}

// The boxes of a real LD and a real CFC program that call a renamed block:
// each box names the block by its new name with its instance and its pins
// as they were, the instance is declared of the renamed block, and a box's
// instance is the declaration the program holds now, not the one the
// rename made again. (A reopen of such a project: the rename road.)
TEST(RenamePou, TheBoxesOfARenamedBlockAndTheirInstancesFollowIt)
{
    // Registers the real LD and CFC classes with the factory, because a stub POU has no boxes that
    // could follow the rename.
    const auto realClasses = [] {
        CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
        CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    };
    Bench t([&](vp::test::ProjectBuilder& b) {
        // The order matters: the factory decides on the class when a POU is made, so the real
        // classes must be registered before LDP and CFCP. The stubs are put back right after, so
        // POUs made later, in this test or another, are stubs again.
        realClasses();
        b.pou(QStringLiteral("PROGRAM LDP VAR GO : BOOL; Y : BOOL; I1 : FB1; END_VAR"), QString(), vp::PouLang::LD)
            .pou(QStringLiteral("PROGRAM CFCP VAR C1 : fb1; END_VAR"), QString(), vp::PouLang::CFC);
        vp::test::registerStubPouClasses(true);
    });
    auto* ld = qobject_cast<CLDPOU*>(t.pou(QStringLiteral("LDP")));
    auto* cfc = qobject_cast<CCFCPOU*>(t.pou(QStringLiteral("CFCP")));
    // The casts give null if the factory made stubs after all, and everything below dereferences
    // both pointers.
    ASSERT_TRUE(ld && cfc);
    QString error;
    // Builds one rung from text: GO feeds the box of FB1 with instance I1, with the inputs EN and
    // x, and the output ENO drives Y.
    ASSERT_TRUE(rungtext::buildSyncedBody(ld, {QStringLiteral("GO <FB1:I1 EN x | ENO> => Y")}, &error))
        << error.toStdString();
    // The CFC box is put together by hand: the text names the block before the pins are created,
    // and the instance name ties the box to the declared variable C1.
    auto* box = new CCFCBox;
    box->SetElementText(QStringLiteral("FB1"));
    box->CreatePins(cfc, false);
    box->SetInstanceName(QStringLiteral("C1"));
    ASSERT_TRUE(cfc->AddElementToMap(box, -1));
    const auto pins = [](const QStringList& in, const QStringList& out) {
        return in.join(QLatin1Char(' ')) + QStringLiteral(" | ") + out.join(QLatin1Char(' '));
    };
    // Searches the body again by the new block name instead of keeping a pointer from before, so
    // the test holds even if the rename replaces the LD element.
    const auto ldBox = [ld] { return qobject_cast<CLDBox*>(rungtext::findElement(ld, LDBox, QStringLiteral("Mixer"))); };
    // Writes the pin names as "inputs | outputs", so a lost, added or reordered pin shows up as a
    // text difference.
    const auto ldPins = [&](const CLDBox* b) {
        QStringList in, out;
        for (const CLDInPin* p : b->InPins())
            in << p->GetPinName();
        for (const CLDOutPin* p : b->OutPins())
            out << p->GetPinName();
        return pins(in, out);
    };
    const auto cfcPins = [&](const CCFCBox* b) {
        QStringList in, out;
        for (const CCFCInputPin* p : b->InputPins())
            in << p->GetPinName();
        for (const CCFCOutputPin* p : b->OutputPins())
            out << p->GetPinName();
        return pins(in, out);
    };
    ASSERT_NE(rungtext::findElement(ld, LDBox, QStringLiteral("FB1")), nullptr);
    // Kept as text and not as pin pointers, which might not survive the rename.
    const QString ldBefore = ldPins(qobject_cast<CLDBox*>(rungtext::findElement(ld, LDBox, QStringLiteral("FB1"))));
    const QString cfcBefore = cfcPins(box);

    ASSERT_TRUE(t.select(QStringLiteral("FB1")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Mixer")));
    t.dock->doReName();

    CLDBox* renamed = ldBox();
    ASSERT_NE(renamed, nullptr) << rungtext::describe(ld).toStdString();
    EXPECT_EQ(renamed->GetInstanceName(), QStringLiteral("I1"));
    EXPECT_EQ(ldPins(renamed), ldBefore);
    // Reads the same box object as before, so the CFC box has to be updated in place, with its
    // pins and its instance name unharmed.
    EXPECT_EQ(box->GetElementText(), QStringLiteral("Mixer"));
    EXPECT_EQ(box->GetInstanceName(), QStringLiteral("C1"));
    EXPECT_EQ(cfcPins(box), cfcBefore);
    CBaseDB* i1 = nullptr;
    CBaseDB* c1 = nullptr;
    // Fetches the declarations after the rename, because the variables may have been made anew and
    // a pointer taken earlier could be stale.
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("LDP.I1"), i1));
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("CFCP.C1"), c1));
    EXPECT_EQ(i1->GetDisplayType(), QStringLiteral("Mixer"));
    EXPECT_EQ(c1->GetDisplayType(), QStringLiteral("Mixer"));
    // A box may have no instance bound at this point, but if it has one, it must be the very
    // object the program declares now. Comparing pointers catches a box that still holds a
    // replaced declaration of the same name and type.
    EXPECT_TRUE(renamed->GetInstanceVar() == nullptr || renamed->GetInstanceVar() == i1);
}

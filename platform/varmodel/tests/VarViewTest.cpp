// Variable tables: the local view of a POU, the group view, the editing
// rules, the clipboard and the factory behind CStation::GetVarView.

#include <varmodel/CGlobalVarView.h>
#include <varmodel/CDlgVarDetail.h>
#include <varmodel/CLocaldbView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include "VarPayload.h"

#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;
namespace col = vp::varcol;

namespace {

// Each test runs on a fresh fixture, so edits never leak into the next test through the project.
// The row numbers and counts in the tests come straight from the declarations in SetUp: G1 has a
// in row 0 and b in row 1, FB_Motor has two inputs and one variable in each other section.
// Reordering or adding a declaration there shifts them.
class VarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL a : INT := 1; b : BOOL; END_VAR"))
            .group(QStringLiteral("G2"), QStringLiteral("VAR_GLOBAL other : REAL; END_VAR"))
            .pou(QStringLiteral("FUNCTION_BLOCK FB_Motor VAR_INPUT run : BOOL; speedSet : INT; END_VAR "
                                "VAR_OUTPUT speed : INT; END_VAR VAR_IN_OUT cfg : Point; END_VAR "
                                "VAR state : INT; END_VAR"),
                 QString())
            .pou(QStringLiteral("PROGRAM Main VAR m1 : FB_Motor; n : INT; END_VAR"), QString());
        // A fatal failure in SetUp makes the test body be skipped, so a project that does not
        // parse shows its errors here instead of crashing a test later on a null POU or group.
        ASSERT_TRUE(m_b.ok()) << m_b.errors().join('\n').toStdString();
        // Both flags start at the opposite of what an accepted edit leaves: the compile flag goes
        // from 1 to 0, the modified flag from 0 to 1. They are static, so a value from an earlier
        // test would otherwise remain.
        CAppGlobalFunc::SetCompileProjectFlag(1);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        // The clipboard is shared by the whole application, so rows copied by an earlier test
        // could otherwise be pasted here.
        QApplication::clipboard()->clear();
    }
    CStation* station() const { return m_b.station(); }
    CGlobalVarContainer* group(const QString& name) const
    {
        // Groups are keyed by upper-case name. A program's variables are found in the same map, so
        // group("Main") works too. An unknown name gives null, which the callers do not check.
        return station()->GroupMap().value(name.toUpper());
    }
    bool edit(CVarBaseView& view, int row, int column, const QString& text)
    {
        // Writes through the model with the edit role, as a cell editor does when it commits, so
        // the editing rules run. False means the edit was refused.
        return view.model()->setData(view.model()->index(row, column), text, Qt::EditRole);
    }

    // Declared before the project, so it is constructed first and destroyed after it. A test
    // queues each message it expects, with the answer, before the step that raises it.
    ScriptedUiHost m_ui;
    ProjectBuilder m_b;
};

TEST_F(VarViewTest, LocalViewShowsTheFourSectionsAndLocatesAVariable)
{
    CLocaldbView view(m_b.pouNamed(QStringLiteral("FB_Motor")), nullptr);
    ASSERT_TRUE(view.tabWidget());
    EXPECT_EQ(view.paneWidget(), view.tabWidget());
    // The tables follow the order inputs, outputs, in-outs, internals, at index 0 to 3. Index 4 is
    // one past the end and gives null.
    EXPECT_EQ(view.tabWidget()->count(), 4);
    EXPECT_EQ(view.table(0)->rowCount(), 2);
    EXPECT_EQ(view.table(1)->rowCount(), 1);
    EXPECT_EQ(view.table(2)->rowCount(), 1);
    EXPECT_EQ(view.table(3)->rowCount(), 1);
    EXPECT_EQ(view.table(0)->cellText(1, col::Name), QStringLiteral("speedSet"));
    EXPECT_EQ(view.table(2)->cellText(0, col::Type), QStringLiteral("Point"));
    EXPECT_EQ(view.table(0)->model()->headerData(col::Init, Qt::Horizontal).toString(), QStringLiteral("初始值"));
    EXPECT_EQ(view.table(0)->getColumn(col::KKS), int(col::KKS));
    EXPECT_FALSE(view.table(4));

    // Any kind outside 0..3 searches every table.
    ASSERT_TRUE(view.LocateVar(QStringLiteral("STATE"), 9));
    // The name is matched without regard to case, and a hit also brings the table that holds it to
    // the front: state is an internal, so table 3.
    EXPECT_EQ(view.currentTable(), 3);
    EXPECT_EQ(view.table(3)->currentIndex().row(), 0);
    ASSERT_TRUE(view.LocateVar(QStringLiteral("speedset"), 0));
    EXPECT_EQ(view.currentTable(), 0);
    QList<int> rows;
    ASSERT_TRUE(view.table(0)->getSelectedRows(rows));
    EXPECT_EQ(rows, QList<int>{1});
    // A kind from 0 to 3 limits the search to that table. speedSet is an input, so looking among
    // the outputs fails although the variable exists.
    EXPECT_FALSE(view.LocateVar(QStringLiteral("speedSet"), 1));
    EXPECT_FALSE(view.LocateVar(QStringLiteral("nothing"), 9));

    // The position carries the variable's name and, as the second value, the column. The table
    // follows from the name: speed is the output, so table 1 becomes current.
    CElementPosition position;
    position.SetModuleType(vp::ModuleType::LocalVar);
    position.SetSubName(QStringLiteral("speed"));
    position.SetValues(0, qint16(col::Type), 0, 0);
    ASSERT_TRUE(view.LocateRow(&position));
    EXPECT_EQ(view.currentTable(), 1);
    EXPECT_EQ(view.table(1)->currentIndex().column(), int(col::Type));

    view.resize(640, 240);
    view.show();
    view.LocateVar(QStringLiteral("run"), 0);
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("varmodel_CLocaldbView")).isEmpty());
}

TEST_F(VarViewTest, EditingATypeCellOfAFunctionBlockUpdatesItsUsers)
{
    CPOU* fb = m_b.pouNamed(QStringLiteral("FB_Motor"));
    // Cleared first, so that the flag checked below can only have been set by the edit.
    fb->SetPOUChanged(false);
    CLocaldbView view(fb, nullptr);
    QSignalSpy typeChanged(station(), &CStation::notifyTypeChanged);
    // The text typed in lower case is stored and shown in the type's own spelling, DINT.
    ASSERT_TRUE(edit(*view.table(1), 0, col::Type, QStringLiteral("dint")));
    ASSERT_EQ(typeChanged.size(), 1);
    // The signal's first argument lists the changed types by upper-case name.
    EXPECT_TRUE(typeChanged.at(0).at(0).toStringList().contains(QStringLiteral("FB_MOTOR")));
    // The variable is looked up again after each change, so the checks do not rely on an edit or
    // undo keeping the same object.
    CBaseDB* speed = nullptr;
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("speed"), speed));
    EXPECT_EQ(speed->GetTypeID(), vp::TypeId::DInt);
    EXPECT_EQ(view.table(1)->cellText(0, col::Type), QStringLiteral("DINT"));
    EXPECT_TRUE(fb->IsPOUChanged());
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    // The instance in Main has the new output.
    CBaseDB* m1 = group(QStringLiteral("Main"))->FindVarByName(QStringLiteral("m1"));
    CBaseDB* out = nullptr;
    // m1 was declared before the edit, so finding DINT here shows that existing instances are
    // brought up to date as well.
    ASSERT_TRUE(m1->Lookup(QStringLiteral("speed"), out));
    EXPECT_EQ(out->GetTypeID(), vp::TypeId::DInt);

    // Undo brings the old declaration back.
    bool canUndo = false, canRedo = false;
    view.getUndoRedoFlag(canUndo, canRedo);
    EXPECT_FALSE(canUndo);  // the current table is the inputs
    // Undo history belongs to each table, and the view acts on the current one. The edit was made
    // in the outputs, so that tab must be current before undo.
    view.tabWidget()->setCurrentIndex(1);
    view.getUndoRedoFlag(canUndo, canRedo);
    EXPECT_TRUE(canUndo);
    view.undo();
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("speed"), speed));
    EXPECT_EQ(speed->GetTypeID(), vp::TypeId::Int);
    // Undo announces the type change just as the edit did: one signal for each.
    EXPECT_EQ(typeChanged.size(), 2);
    view.redo();
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("speed"), speed));
    EXPECT_EQ(speed->GetTypeID(), vp::TypeId::DInt);

    // Function blocks take no addresses.
    m_ui.expectMessage(QStringLiteral("不能分配地址"), vp::ui::Ok);
    EXPECT_FALSE(edit(*view.table(3), 0, col::Address, QStringLiteral("%MW10")));
}

TEST_F(VarViewTest, GroupViewEditsAreCheckedThenAnnounced)
{
    CGlobalVarView view(nullptr, group(QStringLiteral("G1")), nullptr);
    QSignalSpy groupChanged(station(), &CStation::notifyGlobalVarGroupChanged);
    QSignalSpy renamed(&view, &CGlobalVarView::sendReNameVarToLogic);
    ASSERT_EQ(view.rowCount(), 2);

    ASSERT_TRUE(edit(view, 0, col::Type, QStringLiteral("Point")));
    ASSERT_EQ(groupChanged.size(), 1);
    EXPECT_EQ(groupChanged.at(0).at(0).value<QList<QString>>(), QList<QString>{QStringLiteral("G1")});
    // A QObject cannot change its class, so turning an INT into a structure puts a new object in
    // the group. A pointer to a taken before the edit must not be used after it.
    EXPECT_STREQ(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("a"))->metaObject()->className(),
                 "CStructDB");
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);

    // One edit of row 0 that must be refused, with a fragment of the message it must raise.
    struct Refused {
        int column;
        const char* text;
        const char* message;
    };
    // The cases cover an unknown type, an array whose lower bound 5 exceeds its upper bound 1,
    // names already taken in this group or another, a keyword, a name starting with a digit, an
    // address with no valid area letter, and an unknown retain word.
    const Refused refused[] = {
        {col::Type, "NoSuchType", "类型NoSuchType不存在"},
        {col::Type, "ARRAY[5..1] OF INT", "下标范围"},
        {col::Name, "b", "变量名b已存在"},
        {col::Name, "other", "变量名other已存在"},  // a variable of another common group
        {col::Name, "IF", "变量名IF不合法"},
        {col::Name, "9lives", "不合法"},
        {col::Address, "%XW3", "地址%XW3不合法"},
        {col::Retain, "sometimes", "保持属性"},
    };
    for (const Refused& r : refused) {
        m_ui.expectMessage(QString::fromUtf8(r.message), vp::ui::Ok);
        const QString before = view.cellText(0, r.column);
        EXPECT_FALSE(edit(view, 0, r.column, QString::fromUtf8(r.text))) << r.text;
        EXPECT_EQ(view.cellText(0, r.column), before) << r.text;
        EXPECT_TRUE(view.lastError().contains(QString::fromUtf8(r.message))) << view.lastError().toStdString();
    }
    // Nothing left in the queue means that each refusal really showed its message. The signal
    // count is still 1, from the type edit, so refused edits announce nothing.
    EXPECT_EQ(m_ui.pending(), 0);
    EXPECT_EQ(groupChanged.size(), 1);

    // Accepted: rename, address, retain, read-only.
    ASSERT_TRUE(edit(view, 0, col::Name, QStringLiteral("pos")));
    ASSERT_EQ(renamed.size(), 1);
    // Arguments 2 and 3 carry the old and the new name.
    EXPECT_EQ(renamed.at(0).at(2).toString(), QStringLiteral("a"));
    EXPECT_EQ(renamed.at(0).at(3).toString(), QStringLiteral("pos"));
    ASSERT_TRUE(edit(view, 1, col::Address, QStringLiteral("%mx0.1")));
    EXPECT_EQ(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("b"))->GetAddress(), QStringLiteral("%MX0.1"));
    ASSERT_TRUE(edit(view, 1, col::Retain, QStringLiteral("retain")));
    EXPECT_EQ(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("b"))->GetRetain(), vp::Retain::Retain);
    // Read-only is a check box, so it is set through the check-state role and not as text.
    ASSERT_TRUE(view.model()->setData(view.model()->index(1, col::ReadOnly), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("b"))->GetAccess());
    // One announcement for each accepted edit: the type, then the name, address, retain and
    // read-only, 1 + 4 = 5.
    EXPECT_EQ(groupChanged.size(), 5);

    // Protected: nothing is editable, nothing changes.
    view.setProtected(true);
    EXPECT_FALSE(view.model()->flags(view.model()->index(0, col::Name)) & Qt::ItemIsEditable);
    // The item flags only stop a view from opening an editor. A direct setData call passes them
    // by, so the model has to refuse on its own.
    EXPECT_FALSE(edit(view, 0, col::Name, QStringLiteral("again")));
    view.setProtected(false);

    view.resize(700, 200);
    view.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("varmodel_CGlobalVarView")).isEmpty());
}

TEST_F(VarViewTest, ProgramViewHidesColumnTwoOnRequestAndReportsDeletions)
{
    CPOU* main = m_b.pouNamed(QStringLiteral("Main"));
    main->SetPOUChanged(false);
    // Two views on the same program that differ in the last argument: true hides the initial value
    // column.
    CGlobalVarView pane(main, nullptr, false);
    CGlobalVarView window(main, nullptr, true);
    EXPECT_FALSE(pane.isColumnHidden(col::Init));
    EXPECT_TRUE(window.isColumnHidden(col::Init));
    // The online column stays hidden until showRTValueField asks for it.
    EXPECT_TRUE(window.isColumnHidden(col::Online));
    window.showRTValueField(true);
    EXPECT_FALSE(window.isColumnHidden(col::Online));
    EXPECT_FALSE(window.getGvTaskgroup());
    ASSERT_EQ(pane.rowCount(), 2);
    // A program's own variables do not clash with common ones.
    ASSERT_TRUE(edit(pane, 1, col::Name, QStringLiteral("a")));

    QSignalSpy deleted(&pane, &CGlobalVarView::sendDelVarToLogic);
    // OnDelPin works on the selected rows, so the row is selected by name first.
    ASSERT_TRUE(pane.selectVarRow(QStringLiteral("m1")));
    pane.OnDelPin();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("Main"));
    EXPECT_EQ(deleted.at(0).at(2).value<QList<QString>>(), QList<QString>{QStringLiteral("m1")});
    EXPECT_FALSE(group(QStringLiteral("Main"))->FindVarByName(QStringLiteral("m1")));
    EXPECT_TRUE(main->IsPOUChanged());
    // The deletion was made through the other view. varSynchron brings this one in line with the
    // program's variables: two rows less m1 leaves one.
    window.varSynchron();
    EXPECT_EQ(window.rowCount(), 1);

    CGlobalVarContainer* tasks = CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("TaskDiagGroup"), true);
    CGlobalVarView diag(nullptr, tasks, nullptr, true);
    EXPECT_TRUE(diag.getGvTaskgroup());
}

TEST_F(VarViewTest, RowsAreCopiedAndPastedWithFreshNames)
{
    CGlobalVarView from(nullptr, group(QStringLiteral("G1")), nullptr);
    CGlobalVarView to(nullptr, group(QStringLiteral("G2")), nullptr);
    from.selectAll();
    from.OnCopyVar();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QStringLiteral("GenerVarCopyData_v4.1")));

    // Names of common variables are unique across common groups.
    to.OnPasteVar();
    ASSERT_EQ(to.rowCount(), 3);
    // The originals are still in G1, so a and b are taken and the copies get a suffix. They land
    // below the existing row, and the initial value travels along.
    EXPECT_EQ(to.cellText(1, col::Name), QStringLiteral("a_1"));
    EXPECT_EQ(to.cellText(1, col::Init), QStringLiteral("1"));
    EXPECT_EQ(to.cellText(2, col::Name), QStringLiteral("b_1"));
    EXPECT_EQ(group(QStringLiteral("G2"))->GetVarList().size(), 3);

    // Cut takes the rows away; pasting into a function block's inputs
    // drops the address a located variable had.
    ASSERT_TRUE(edit(from, 1, col::Address, QStringLiteral("%IX0.0")));
    // All rows are still selected from the copy above. Without clearing, the cut could take a
    // along with b.
    from.clearSelection();
    from.selectVarRow(QStringLiteral("b"));
    from.OnCutVar();
    EXPECT_EQ(from.rowCount(), 1);
    CLocaldbView fb(m_b.pouNamed(QStringLiteral("FB_Motor")), nullptr);
    fb.table(0)->OnPasteVar();
    CBaseDB* pasted = nullptr;
    ASSERT_TRUE(m_b.pouNamed(QStringLiteral("FB_Motor"))->LookupLocalVar(QStringLiteral("b"), pasted));
    // A pasted variable takes the kind of the section it lands in: b was a group variable and is
    // now an input. Its name is free in FB_Motor, so it gets no suffix.
    EXPECT_EQ(pasted->GetTypeIndex(), vp::VarKind::Input);
    EXPECT_TRUE(pasted->GetAddress().isEmpty());

    // Undo of the cut.
    from.undo();
    EXPECT_EQ(from.rowCount(), 2);
}

TEST_F(VarViewTest, AMalformedClipboardPayloadPastesNothing)
{
    CGlobalVarView view(nullptr, group(QStringLiteral("G2")), nullptr);
    // Fields not set here keep their defaults. A name and a type are enough for a record that
    // pastes, as the end of this test shows.
    vp::VarRecord good;
    good.name = QStringLiteral("fine");
    good.typeText = QStringLiteral("INT");
    vp::VarRecord badName = good;
    badName.name = QStringLiteral("no good");

    auto payload = [](qint32 count, const QList<vp::VarRecord>& records, const QByteArray& tail = QByteArray()) {
        return vp::test::varPayload(count, records, tail);
    };
    // In the case of a good record followed by a bad one, the row count must not move, so all
    // records have to be checked before the first is inserted. The last case holds two bytes where
    // the count alone needs four. Its explicit length is needed because a plain C string would end
    // at the first zero byte.
    const QByteArray cases[] = {
        payload(3, {good}),                      // fewer records than counted
        payload(-1, {}),                         // negative count
        payload(0x7fffffff, {good}),             // absurd count
        payload(1, {badName}),                   // a name that is no identifier
        payload(2, {good, badName}),             // one bad record spoils all
        payload(1, {good}, QByteArray("junk")),  // trailing bytes
        QByteArray("\x00\x00", 2),               // cut short
    };
    for (const QByteArray& bytes : cases) {
        // The clipboard takes ownership of the data, so each round needs a new object and must not
        // delete it.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("GenerVarCopyData_v4.1"), bytes);
        QApplication::clipboard()->setMimeData(data);
        m_ui.expectMessage(QStringLiteral("剪贴板中的变量数据无效"), vp::ui::Ok);
        view.OnPasteVar();
        // Both the view and the container behind it are checked, since a partial paste could show
        // up in only one of them.
        EXPECT_EQ(view.rowCount(), 1);
        EXPECT_EQ(group(QStringLiteral("G2"))->GetVarList().size(), 1);
    }
    EXPECT_EQ(m_ui.pending(), 0);

    // The same record in a sound payload pastes.
    auto* data = new QMimeData;
    // The counterpart to the cases above: it shows that they were refused for their damage and not
    // for the record itself.
    data->setData(QStringLiteral("GenerVarCopyData_v4.1"), payload(1, {good}));
    QApplication::clipboard()->setMimeData(data);
    view.OnPasteVar();
    EXPECT_EQ(view.rowCount(), 2);
}

TEST_F(VarViewTest, TheStationHandsOutTheViewOfAPou)
{
    // Declared before the unique_ptrs, so it is destroyed after them. A child widget that is
    // deleted first removes itself from its parent, so no view is deleted twice.
    QWidget parent;
    std::unique_ptr<QWidget> programView(station()->GetVarView(QStringLiteral("main"), &parent));
    ASSERT_TRUE(programView);
    EXPECT_TRUE(programView->inherits("CGlobalVarView"));
    std::unique_ptr<QWidget> fbView(station()->GetVarView(QStringLiteral("FB_Motor"), &parent));
    ASSERT_TRUE(fbView);
    EXPECT_TRUE(fbView->inherits("CLocaldbView"));
    EXPECT_FALSE(station()->GetVarView(QStringLiteral("Nothing"), &parent));
}

TEST_F(VarViewTest, FindAndReplaceWalksTheCells)
{
    CGlobalVarView view(nullptr, group(QStringLiteral("G1")), nullptr);
    quint8 mode = 0;
    // With mode 0 the call only searches and makes the hit the current cell. Case is ignored here,
    // so "bool" finds the type of b in row 1.
    ASSERT_TRUE(view.OnReplace(QStringLiteral("bool"), QString(), false, false, mode));
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(view.currentIndex().column(), int(col::Type));
    EXPECT_EQ(view.getSelectText(), QStringLiteral("BOOL"));
    // The search goes on from the current hit and does not wrap round: BOOL occurs once, so the
    // second call finds nothing.
    EXPECT_FALSE(view.OnReplace(QStringLiteral("bool"), QString(), false, false, mode));
    mode = 2;
    // The station keeps the hit counter across searches, so it is reset to count this replacement
    // alone.
    station()->FindHitCount() = 0;
    // With both options on, "b" matches the name b but not the type BOOL, which leaves exactly one
    // hit. Mode 2 replaces it, which renames the variable.
    ASSERT_TRUE(view.OnReplace(QStringLiteral("b"), QStringLiteral("flag"), true, true, mode));
    EXPECT_EQ(station()->FindHitCount(), 1);
    EXPECT_TRUE(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("flag")));
}

}  // namespace

TEST_F(VarViewTest, TheDetailDialogShowsTheMembersWithTheirOnlineValues)
{
    CPOU* main = station()->POUs().Lookup(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    CBaseDB* motor = nullptr;
    // Either lookup may supply m1. The second runs only if the first fails, so motor comes from
    // the one that succeeded.
    ASSERT_TRUE(main->LookupLocalVar(QStringLiteral("m1"), motor) || main->LookupGlobalVar(QStringLiteral("m1"), motor));
    ASSERT_NE(motor, nullptr);
    auto* fb = qobject_cast<CFunctionBlockDB*>(motor);
    ASSERT_NE(fb, nullptr);
    ASSERT_FALSE(fb->GetInputs().isEmpty());
    // The first input is run, which becomes the first child in the dialog's tree.
    fb->GetInputs().first()->SetOnlineValue(QStringLiteral("TRUE"));

    QWidget mainWin;
    CDlgVarDetail* dialog = CDlgVarDetail::LookupDetail(motor, &mainWin, QStringLiteral("Main"), QStringLiteral("m1"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWndName(), QStringLiteral("Main.m1"));
    QTreeWidgetItem* top = dialog->tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), QStringLiteral("m1"));
    // Inputs, outputs, in-outs and internals, each with its online value.
    QStringList members;
    for (int i = 0; i < top->childCount(); ++i)
        members << top->child(i)->text(0) + QLatin1Char('=') + top->child(i)->text(2);
    // Column 0 holds the member's name and column 2 its online value, joined here as "run=TRUE".
    EXPECT_EQ(members.first(), QStringLiteral("run=TRUE"));
    // No online value was set for speed, so its text is empty. The list compares whole entries, so
    // "speedSet=" could not satisfy this check.
    EXPECT_TRUE(members.contains(QStringLiteral("speed=")));
    EXPECT_TRUE(members.contains(QStringLiteral("state=")));
    vp::test::saveScreenshot(dialog, QStringLiteral("var_detail_fb_instance"));

    // The same path raises the open dialog with fresh values.
    fb->GetInputs().first()->SetOnlineValue(QStringLiteral("FALSE"));
    // Dialogs are found again by their path, here Main.m1. The second call returns the same
    // pointer and refreshes the tree, and the dialog stays registered just once.
    EXPECT_EQ(CDlgVarDetail::LookupDetail(motor, &mainWin, QStringLiteral("Main"), QStringLiteral("m1")), dialog);
    EXPECT_EQ(dialog->tree()->topLevelItem(0)->child(0)->text(2), QStringLiteral("FALSE"));
    EXPECT_EQ(CDlgVarDetail::OpenDialogs().count(dialog), 1);

    // A plain variable has no details.
    CBaseDB* plain = nullptr;
    ASSERT_TRUE(main->LookupLocalVar(QStringLiteral("n"), plain) || main->LookupGlobalVar(QStringLiteral("n"), plain));
    // Null is a normal answer for a variable without members, such as the INT n, and also for a
    // null variable, so callers must check the result.
    EXPECT_EQ(CDlgVarDetail::LookupDetail(plain, &mainWin, QStringLiteral("Main"), QStringLiteral("n")), nullptr);
    EXPECT_EQ(CDlgVarDetail::LookupDetail(nullptr, &mainWin, QStringLiteral("Main"), QStringLiteral("x")), nullptr);
    // Closed while its main window still exists, since mainWin is destroyed at the end of the
    // test.
    dialog->close();
}

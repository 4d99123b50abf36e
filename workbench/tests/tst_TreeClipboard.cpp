// The clipboard of the project tree: POUs, SFC actions and data types
// copied in one project and pasted into the same or another one, the names
// a paste takes, the limits, protected charts, and records that do not read
// (nothing of them reaches the project). Each paste is checked in the saved
// and reopened project.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <serialize/CDlgPassword.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/ModelDump.h>
#include <testsupport/StubPou.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <new>

using tctest::Bench;

namespace {

// Each kind of record has its own clipboard format, so a test can tell what a copy wrote, or that
// it wrote nothing, by asking for one format. The strings must match those of the dock exactly.
const char* const kPou = "POUCopyData_v4.1";
const char* const kAction = "ActionCopyData_v4.1";
const char* const kType = "DataTypeCopyData_v4.1";

// An absent format and a clipboard without data both give an empty array, so isEmpty() on the
// result means that no such record is there.
QByteArray clipboardBytes(const char* format)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QLatin1String(format)) : QByteArray();
}

void setClipboard(const char* format, const QByteArray& bytes)
{
    // The clipboard takes ownership of the object and replaces its whole content, so formats from
    // an earlier copy vanish. Tests use this by putting plain text there first: a record found
    // afterwards must come from the next copy.
    auto* data = new QMimeData;
    data->setData(QLatin1String(format), bytes);
    QApplication::clipboard()->setMimeData(data);
}

// The fixture with a program whose group holds an addressed variable, a
// second SFC program and a second task.
void extra(vp::test::ProjectBuilder& b)
{
    // Variable a has a fixed address and b has none, so a paste can be checked for both cases. P2
    // also runs in a task of its own, T2.
    b.pou(QStringLiteral("PROGRAM P2 VAR a AT %MW10 : INT; b : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM SEQ2"), QString(), vp::PouLang::SFC)
        .task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("P2")});
}

// A second project, current while it lives, shown in the dock.
struct Other {
    // A reference to the bench, which therefore has to outlive this object; the tests declare the
    // Bench first, so it is destroyed last.
    Bench& t;
    vp::test::ProjectBuilder b;
    // More POUs of the project, named by taken.
    explicit Other(Bench& bench, const QStringList& taken = {}) : t(bench)
    {
        b.project(QStringLiteral("Other"))
            .pou(QStringLiteral("PROGRAM Keep"), QString(), vp::PouLang::ST)
            .folder(QString::fromUtf8(vp::BlockRoot::Programs), QStringLiteral("Dir"));
        // These POUs occupy names before anything is pasted, which is how a test forces a name
        // clash in the target project.
        for (const QString& name : taken)
            b.pou(QStringLiteral("PROGRAM ") + name, QString(), vp::PouLang::ST);
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        // The bench's compile container is lent to this station, so what a paste reports for
        // compiling can be read from t.cpl. The dock is then rebuilt to show this project.
        b.station()->SetBaseCplContainer(&t.cpl);
        t.rebuild();
    }
    ~Other()
    {
        // The member b, and with it the station, is destroyed after this body. The tree is emptied
        // and the borrowed container detached while the station still exists, so neither is left
        // tied to a dead object.
        t.dock->ClearTree();
        b.station()->SetBaseCplContainer(nullptr);
    }
    QString model() const { return vp::test::ModelDump::dump(*b.station()); }
};

// The result only tells whether the path could be selected. A copy that is refused or writes
// nothing still returns true, so callers look at the clipboard to learn what happened.
bool copy(Bench& t, const QString& path)
{
    if (!t.select(path))
        return false;
    t.dock->doPouCopy();
    return true;
}

// The selected node is the target of the paste. As with copy, true means only that the node was
// found; refused pastes are recognised by an unchanged model.
bool paste(Bench& t, const QString& path)
{
    if (!t.select(path))
        return false;
    t.dock->doPouPaste();
    return true;
}

// A null POU gives an empty list, so a failed lookup shows up as a failed comparison instead of a
// crash.
QStringList childNames(const CPOU* pou)
{
    return pou ? pou->GetChildPOUMap().NameList() : QStringList();
}

}  // namespace

TEST(PouClipboard, ProgramsBlocksFunctionsAndChartsTravelToAnotherProject)
{
    Bench t(extra);
    // Copied in the fixture project ...
    ASSERT_TRUE(copy(t, QStringLiteral("P2")));
    // Every copy replaces the clipboard, so the bytes are kept aside and put back one by one once
    // the second project is open.
    const QByteArray program = clipboardBytes(kPou);
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(copy(t, QStringLiteral("FB2")));
    const QByteArray block = clipboardBytes(kPou);
    ASSERT_TRUE(copy(t, QStringLiteral("F1")));
    const QByteArray function = clipboardBytes(kPou);
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ")));
    const QByteArray chart = clipboardBytes(kPou);

    // ... pasted into another project opened later.
    Other other(t);
    CStation* b = other.b.station();
    setClipboard(kPou, program);
    // The first paste finds P2 free and keeps the name. The second goes into the folder Dir, where
    // P2 is already taken in the project, and gets NewPOU1: names are unique across the project,
    // not per folder.
    ASSERT_TRUE(paste(t, QStringLiteral("程序块")));
    ASSERT_TRUE(paste(t, QStringLiteral("Dir")));
    setClipboard(kPou, block);
    ASSERT_TRUE(paste(t, QStringLiteral("功能块")));
    setClipboard(kPou, function);
    ASSERT_TRUE(paste(t, QStringLiteral("函数")));
    setClipboard(kPou, chart);
    ASSERT_TRUE(paste(t, QStringLiteral("程序块")));
    ASSERT_TRUE(paste(t, QStringLiteral("程序块")));

    // Generated numbers run over all POUs: the second SEQ becomes NewPOU2 because the second P2
    // already took NewPOU1. The list is in the order of pasting, behind the project's own Keep.
    EXPECT_EQ(b->POUs().NameList(), QStringList({"Keep", "P2", "NewPOU1", "FB2", "F1", "SEQ", "NewPOU2"}));
    // The program's group came with it under each name: the addressed
    // variable keeps its address, the other one waits for placement.
    for (const char* name : {"P2", "NewPOU1"}) {
        // Groups are keyed by the upper-case name, so NewPOU1 is looked up as NEWPOU1.
        CGlobalVarContainer* group = b->GroupMap().value(QString::fromLatin1(name).toUpper());
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->GetGroupFlag(), vp::GroupFlag::Program);
        EXPECT_EQ(group->FindVarByName(QStringLiteral("a"))->GetAddress(), QStringLiteral("%MW10"));
        EXPECT_EQ(group->FindVarByName(QStringLiteral("b"))->GetOffset(), -1);
    }
    // The chart's children follow its name; only the action has an item.
    EXPECT_EQ(childNames(b->POUs().Lookup(QStringLiteral("SEQ"))),
              QStringList({"SEQ.Act1", "SEQ.VP_Init", "SEQ.Trans1"}));
    const CPOU* renamed = b->POUs().Lookup(QStringLiteral("NewPOU2"));
    EXPECT_EQ(childNames(renamed), QStringList({"NewPOU2.Act1", "NewPOU2.VP_Init", "NewPOU2.Trans1"}));
    ASSERT_NE(renamed, nullptr);
    // The child map is keyed by the full upper-case name, chart prefix included, so a renamed
    // chart needs new keys for its children as well as new names.
    EXPECT_NE(renamed->GetChildPOUMap().Lookup(QStringLiteral("NEWPOU2.ACT1")), nullptr);
    EXPECT_EQ(t.rows(QStringLiteral("NewPOU2")), QStringList{QStringLiteral("Act1(ACTION)")});
    EXPECT_NE(b->FindPouTreeNode(QStringLiteral("NewPOU2.Act1")), nullptr);
    EXPECT_EQ(t.rows(QStringLiteral("Dir")), QStringList{QStringLiteral("NewPOU1(PRG)")});
    EXPECT_EQ(t.rows(QStringLiteral("程序块")),
              QStringList({"Keep(PRG)", "Dir", "P2(PRG)", "SEQ(PRG)", "NewPOU2(PRG)"}));
    // Pasted POUs have to count as changed, and the project as modified, although nobody has
    // edited them yet.
    for (const char* name : {"P2", "FB2", "F1", "SEQ"})
        EXPECT_TRUE(b->POUs().Lookup(QLatin1String(name))->IsPOUChanged()) << name;
    EXPECT_TRUE(t.cpl.compileFlags.contains(QStringLiteral("NewPOU2")));
    EXPECT_TRUE(CAppGlobalFunc::GetModifiedProjectFlag());
    // An empty string stands for no difference between the station and the project after saving
    // and reopening it.
    EXPECT_EQ(t.savedDifference(b), QString());
}

// An action of a pasted chart whose name a node of the tree already has
// takes a generated name; its POU follows in every place it is found by:
// the chart's child list, the child map's key and the tree node.
TEST(PouClipboard, ChartActionNamedLikeATreeNodeTakesAGeneratedName)
{
    // The names in taken are POUs of the target project; action is the name that the chart's Act1
    // must carry after the paste.
    struct Row {
        QStringList taken;
        bool sibling;  // the chart has an action NewAction1 of its own
        const char* action;
    };
    // In the last row Act1 clashes with a POU and the first generated name, NewAction1, is already
    // an action of the pasted chart itself, so the search has to go on to NewAction2.
    const Row rows[] = {
        {{"Act1"}, false, "NewAction1"},
        {{"ACT1", "NewAction1"}, false, "NewAction2"},  // any case; a taken generated name is skipped
        {{"Act1"}, true, "NewAction2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        // The sibling action is added before the copy, so it travels inside the chart's record and
        // takes part in the search for a free name on the other side.
        Bench t([&r](vp::test::ProjectBuilder& b) {
            if (r.sibling)
                b.child(QStringLiteral("SEQ"), QStringLiteral("NewAction1"), vp::PouType::Action, vp::PouLang::ST,
                        QString());
        });
        ASSERT_TRUE(copy(t, QStringLiteral("SEQ")));
        const QByteArray chart = clipboardBytes(kPou);
        ASSERT_FALSE(chart.isEmpty());

        Other other(t, r.taken);
        CStation* b = other.b.station();
        setClipboard(kPou, chart);
        ASSERT_TRUE(paste(t, QStringLiteral("程序块")));

        const QString action = QLatin1String(r.action);
        const QString full = QStringLiteral("SEQ.") + action;
        CPOU* seq = b->POUs().Lookup(QStringLiteral("SEQ"));
        ASSERT_NE(seq, nullptr);
        // The renamed action keeps its first place among the children, ahead of VP_Init and
        // Trans1; the sibling keeps its own name and stays last.
        QStringList children{full, QStringLiteral("SEQ.VP_Init"), QStringLiteral("SEQ.Trans1")};
        QStringList items{action + QStringLiteral("(ACTION)")};
        if (r.sibling) {
            children << QStringLiteral("SEQ.NewAction1");
            items << QStringLiteral("NewAction1(ACTION)");
        }
        EXPECT_EQ(childNames(seq), children);
        // The lookup uses the new key and the later one the old key SEQ.ACT1, which must be gone:
        // renaming the child without moving its map entry would fail one of them.
        const CPOU* child = seq->GetChildPOUMap().Lookup(full.toUpper());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetPOUName(), full);
        EXPECT_EQ(child->GetPOUType(), vp::PouType::Action);
        EXPECT_EQ(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
        EXPECT_EQ(t.rows(QStringLiteral("SEQ")), items);
        const CPOUTreeNode* node = b->FindPouTreeNode(full);
        ASSERT_NE(node, nullptr);
        // The node must hang under the chart's node; finding it by its full name alone would not
        // show that.
        EXPECT_EQ(node->GetFather(), b->FindPouTreeNode(QStringLiteral("SEQ")));
        EXPECT_EQ(b->FindPouTreeNode(QStringLiteral("SEQ.Act1")), nullptr);
        // The POU that has the name keeps it and its node.
        ASSERT_NE(b->POUs().Lookup(r.taken.first()), nullptr);
        EXPECT_EQ(b->FindPouTreeNode(r.taken.first())->GetFather(), b->FindPouTreeNode(QStringLiteral("程序块")));
        // The item opens its action.
        ASSERT_TRUE(t.select(QStringLiteral("SEQ/") + action));
        // Copying through the item works only if the item leads to the renamed action, so a record
        // in the action format is the proof.
        t.dock->doPouCopy();
        EXPECT_FALSE(clipboardBytes(kAction).isEmpty());
        EXPECT_EQ(t.savedDifference(b), QString());
        if (r.sibling) {
            t.view->expandAll();
            tctest::shoot(t.dock, "workbench_ChartPastedWithRenamedAction");
        }
    }
}

// A block whose array holds blocks of the block's own name is no block of
// that name in another project either: the paste takes the first generated
// name no element type of its arrays contains.
TEST(PouClipboard, ABlockWhoseArrayHoldsItselfTakesAName)
{
    // The array type names the block itself, so the name Node occurs both as the POU's name and as
    // the element type inside it.
    Bench t([](vp::test::ProjectBuilder& b) {
        b.pou(QStringLiteral("FUNCTION_BLOCK Node VAR next : ARRAY[0..1] OF Node; END_VAR"), QString(),
              vp::PouLang::ST);
    });
    ASSERT_TRUE(copy(t, QStringLiteral("Node")));
    const QByteArray block = clipboardBytes(kPou);
    ASSERT_FALSE(block.isEmpty());

    Other other(t);
    CStation* b = other.b.station();
    setClipboard(kPou, block);
    ASSERT_TRUE(paste(t, QStringLiteral("功能块")));
    // The target project has no POU called Node, so the new name does not come from an ordinary
    // clash; the array's element type alone rules the old name out.
    EXPECT_EQ(b->POUs().Lookup(QStringLiteral("NODE")), nullptr);
    EXPECT_NE(b->POUs().Lookup(QStringLiteral("NEWPOU1")), nullptr);
    EXPECT_TRUE(t.rows(QStringLiteral("功能块")).contains(QStringLiteral("NewPOU1(FB)")));
}

TEST(PouClipboard, PastesIntoTheSameProjectUnderNewNames)
{
    Bench t;
    ASSERT_TRUE(copy(t, QStringLiteral("MAIN")));
    // MAIN exists in this project, so both pastes need generated names: NewPOU1 at the program
    // root and NewPOU2 in the folder Motors.
    ASSERT_TRUE(paste(t, QStringLiteral("程序块")));
    ASSERT_TRUE(paste(t, QStringLiteral("Motors")));
    ASSERT_NE(t.pou(QStringLiteral("NewPOU1")), nullptr);
    ASSERT_NE(t.pou(QStringLiteral("NewPOU2")), nullptr);
    EXPECT_NE(t.b.station()->GroupMap().value(QStringLiteral("NEWPOU2")), nullptr);
    EXPECT_EQ(t.savedDifference(), QString());

    // A program without its own group copies nothing: the clipboard keeps
    // what it held.
    setClipboard("text/plain", QByteArray("kept"));
    // The plain text set just before has removed the program record of the first copy, so the
    // final check for an empty POU format can only pass if this copy wrote nothing.
    t.b.station()->GetDBContainer().RemoveGroup(QStringLiteral("MAIN"), true);
    ASSERT_TRUE(copy(t, QStringLiteral("MAIN")));
    EXPECT_EQ(clipboardBytes("text/plain"), QByteArray("kept"));
    EXPECT_TRUE(clipboardBytes(kPou).isEmpty());
}

// A POU whose loading runs out of memory once its name is read.
class StarvedPou : public vp::test::CStubPOU {
public:
    // The stub's own load runs first, so the name is already set when the exception leaves; that
    // is what lets the test see which name the paste reports.
    bool load(QDataStream& s) override
    {
        CStubPOU::load(s);
        throw std::bad_alloc();
    }
};

TEST(PouClipboard, OutOfMemoryPastesNothingAndNotifiesTheNameReadSoFar)
{
    Bench t;
    ASSERT_TRUE(copy(t, QStringLiteral("MAIN")));
    const QString before = t.model();
    // The class is swapped only after the copy and the model dump, so the first StarvedPou is the
    // one the paste creates from the clipboard record.
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new StarvedPou; });
    QSignalSpy changed(t.b.station(), &CStation::notifyGlobalVarGroupChanged);
    t.ui.expectMessage(QStringLiteral("由于内存不足，不能进行此操作！"), vp::ui::Ok);
    const bool pasted = paste(t, QStringLiteral("程序块"));
    // The stub classes are registered again before the first ASSERT after the paste. An early
    // return with StarvedPou still registered would make later tests run out of memory too, which
    // is also why the paste result is held in a variable.
    vp::test::registerStubPouClasses(true);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_EQ(t.ui.records().last().title, QStringLiteral("警告"));
    EXPECT_EQ(t.model(), before);
    // One signal is expected although nothing was added. It carries MAIN, the name as read from
    // the record, and not the generated name a completed paste would have given.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().value<QList<QString>>(), QList<QString>{QStringLiteral("MAIN")});
}

TEST(PouClipboard, LimitsRefuseBeforeAnythingIsMade)
{
    Bench t(extra);
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    // The limits sit in the target object returned by a global function, so the old values are
    // saved here and put back after the two refused pastes.
    const quint16 maxPous = target->m_maxPOUs;
    const quint16 maxChildren = target->m_maxChildPOUs;
    ASSERT_TRUE(copy(t, QStringLiteral("MAIN")));
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    ASSERT_TRUE(copy(t, QStringLiteral("FB2")));
    const QString before = t.model();

    // The limit is set to exactly the number of POUs present, so the project is full without being
    // over the limit and one more POU must be refused.
    target->m_maxPOUs = quint16(t.b.station()->POUs().Count());
    t.ui.expectMessage(QStringLiteral("POU数目超过上限!"), vp::ui::Ok);
    ASSERT_TRUE(paste(t, QStringLiteral("功能块")));
    // The same border for children: SEQ already has as many as allowed, so the next action is one
    // too many.
    target->m_maxChildPOUs = quint16(t.pou(QStringLiteral("SEQ"))->GetChildPOUMap().NameList().size());
    t.ui.expectMessage(QStringLiteral("子POU数目超限！"), vp::ui::Ok);
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    t.dock->OnPasteActionNode();
    target->m_maxPOUs = maxPous;
    target->m_maxChildPOUs = maxChildren;
    EXPECT_EQ(t.model(), before);
}

TEST(ActionClipboard, SameChartGetsAGeneratedNameAnotherKeepsIt)
{
    Bench t(extra);
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    ASSERT_FALSE(clipboardBytes(kAction).isEmpty());
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    t.dock->OnPasteActionNode();
    ASSERT_TRUE(t.select(QStringLiteral("SEQ2")));
    t.dock->OnPasteActionNode();
    // Act1 is taken in SEQ, so the copy becomes NewAction1 and goes to the end of the children. In
    // SEQ2 the name is free and only the prefix changes, from SEQ.Act1 to SEQ2.Act1.
    EXPECT_EQ(childNames(t.pou(QStringLiteral("SEQ"))),
              QStringList({"SEQ.Act1", "SEQ.VP_Init", "SEQ.Trans1", "SEQ.NewAction1"}));
    EXPECT_EQ(childNames(t.pou(QStringLiteral("SEQ2"))), QStringList{QStringLiteral("SEQ2.Act1")});
    EXPECT_EQ(t.rows(QStringLiteral("SEQ")), QStringList({"Act1(ACTION)", "NewAction1(ACTION)"}));
    EXPECT_EQ(t.rows(QStringLiteral("SEQ2")), QStringList{QStringLiteral("Act1(ACTION)")});
    // The task's entry of the chart shows the new action too.
    EXPECT_EQ(t.rows(QStringLiteral("T1/SEQ")), QStringList({"Act1(ACTION)", "NewAction1(ACTION)"}));
    EXPECT_NE(t.b.station()->FindPouTreeNode(QStringLiteral("SEQ2.Act1")), nullptr);
    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(ActionClipboard, ProtectedChartAsksItsPasswordUnlessItsWindowIsOpen)
{
    Bench t;
    t.b.protect(QStringLiteral("SEQ"), QStringLiteral("secret9"));
    setClipboard("text/plain", QByteArray("kept"));
    // The dialog is dismissed, so the copy must leave the clipboard alone. The helper still
    // returns true, since the item itself could be selected; the plain text that stays is the
    // evidence.
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Rejected); });
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    EXPECT_EQ(clipboardBytes("text/plain"), QByteArray("kept"));
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgPassword*>(d);
        // The password goes through the real field and button, and the dialog's own result is
        // handed back, so a password it does not accept would not count as accepted here.
        dialog->passwordEdit()->setText(QStringLiteral("secret9"));
        dialog->okButton()->click();
        return int(dialog->result());
    });
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    EXPECT_FALSE(clipboardBytes(kAction).isEmpty());
    // With the chart's window open no password is asked.
    t.win->doNewWorkWin(QStringLiteral("SEQ"), vp::NodeType::Pou, vp::PouLang::SFC);
    ASSERT_TRUE(t.win->HasWorkWin(QStringLiteral("SEQ")));
    // The record from the previous copy is cleared first; otherwise the check below would pass
    // even if this copy did nothing. No dialog is announced to the bench for this one.
    setClipboard("text/plain", QByteArray("kept"));
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    EXPECT_FALSE(clipboardBytes(kAction).isEmpty());
}

TEST(SfcActions, NewActionNamesSkipEveryNameInUse)
{
    Bench t(extra);
    CPOU* seq = t.pou(QStringLiteral("SEQ"));
    CPOU* seq2 = t.pou(QStringLiteral("SEQ2"));
    // For each row, incoming is the name the action brings along and expected is the name it gets
    // in that chart.
    struct Row {
        CPOU* chart;
        const char* incoming;
        const char* expected;
    };
    const Row rows[] = {
        {seq2, "Act1", "Act1"},           // free in the other chart
        {seq, "act1", "NewAction1"},      // the chart has it (any case)
        {seq2, "MAIN", "NewAction1"},     // a POU's name
        {seq2, "1bad", "NewAction1"},     // no identifier
        {seq2, "Fresh_2", "Fresh_2"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(t.dock->GetNewActionName(r.chart, QLatin1String(r.incoming)), QLatin1String(r.expected))
            << r.incoming;
    // The first question looks only at the chart's own children, where a transition counts as well
    // and case does not matter. The second also sees POUs of the project, such as FB1. An action
    // of another chart is no clash for either, so two charts may both have an Act1.
    EXPECT_TRUE(t.dock->isRepeatSFCAction(seq, QStringLiteral("TRANS1")));
    EXPECT_FALSE(t.dock->isRepeatSFCAction(seq2, QStringLiteral("Act1")));
    EXPECT_TRUE(t.dock->isRepeatPouFolder(seq, QStringLiteral("Act1")));
    EXPECT_TRUE(t.dock->isRepeatPouFolder(seq2, QStringLiteral("fb1")));
    EXPECT_FALSE(t.dock->isRepeatPouFolder(seq2, QStringLiteral("Act1")));

    // Two generated names present: the next is NewAction3.
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
        t.dock->OnPasteActionNode();
    }
    // The first three children are the original Act1, VP_Init and Trans1, so mid(3) leaves only
    // the pasted actions, in the order in which they were made.
    EXPECT_EQ(childNames(seq).mid(3), QStringList({"SEQ.NewAction1", "SEQ.NewAction2", "SEQ.NewAction3"}));
}

TEST(SfcActions, AddActionNeedsTheOpenChartAndItsLimit)
{
    Bench t;
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    const QString before = t.model();
    // Only a chart takes actions.
    ASSERT_TRUE(t.select(QStringLiteral("FB1")));
    // FB1 is a function block, so the command must end without a dialog; the bench has none
    // announced here, and the model is compared to show that nothing was added.
    t.dock->OnPOUAddAction();
    EXPECT_EQ(t.model(), before);

    // The chart's window is open: the dialog names the action (LD).
    t.win->doNewWorkWin(QStringLiteral("SEQ"), vp::NodeType::Pou, vp::PouLang::SFC);
    const quint16 maxChildren = target->m_maxChildPOUs;
    // SEQ starts with three children, so a limit of 3 is already reached and the message comes
    // instead of the dialog. The old limit has to be back before the accepted case below, which
    // adds the fourth child.
    target->m_maxChildPOUs = 3;
    t.ui.expectMessage(QStringLiteral("子POU数目超限！"), vp::ui::Ok);
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    t.dock->OnPOUAddAction();
    EXPECT_EQ(t.model(), before);
    target->m_maxChildPOUs = maxChildren;

    t.ui.expectDialog(QStringLiteral("CDlgAddAction"), [](QDialog* d) {
        pttest::typeInto(tctest::child<QLineEdit>(d, "actionName"), QStringLiteral("Fill"));
        tctest::shoot(d, "workbench_AddActionFromTree");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
    t.dock->OnPOUAddAction();
    // The dialog was given only Fill; the chart's name is put in front, and the map key is the
    // upper-case form of SEQ.Fill.
    CPOU* added = t.pou(QStringLiteral("SEQ"))->GetChildPOUMap().Lookup(QStringLiteral("SEQ.FILL"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetPOUType(), vp::PouType::Action);
    EXPECT_EQ(added->GetPOULanguage(), vp::PouLang::LD);
    EXPECT_EQ(added->GetFatherPOU(), t.pou(QStringLiteral("SEQ")));
    auto* stub = qobject_cast<vp::test::CStubPOU*>(added);
    ASSERT_NE(stub, nullptr);
    // The recorded calls fix the order of creation: SetPagesize runs while the POU has no name
    // yet, SetLDOptionInfo after it has become SEQ.Fill.
    EXPECT_EQ(stub->Calls(), QStringList({"SetPagesize(A0) name=<> rw=0 model=0",
                                          "SetLDOptionInfo() name=<SEQ.Fill> rw=0 model=1"}));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("SEQ.Fill")));
    EXPECT_EQ(t.rows(QStringLiteral("SEQ")), QStringList({"Act1(ACTION)", "Fill(ACTION)"}));
    // The chart appears twice in the tree, under the programs and under its task, and a new action
    // has to show up in both places.
    EXPECT_EQ(t.rows(QStringLiteral("T1/SEQ")), QStringList({"Act1(ACTION)", "Fill(ACTION)"}));
    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(DataTypes, CopyPasteAddAndDelete)
{
    Bench t;
    CStation* s = t.b.station();
    // A library type shown as L[LIB].
    auto* lib = new CStructType;
    // A library type is held both in a list and in a map, so it is entered in both here and must
    // be taken out of both before it is deleted.
    lib->SetName(QStringLiteral("L"));
    lib->SetKind(vp::UserTypeKind::Struct);
    s->LibTypeList().append(lib);
    s->LibTypeMap().insert(QStringLiteral("L"), lib);
    t.rebuild();
    // Selecting the root of the data types first makes each paste go to the same place, whatever
    // the test selected in between.
    auto pasteType = [&t] {
        t.select(QStringLiteral("数据类型"));
        t.dock->doDataTypePaste();
    };
    ASSERT_TRUE(t.select(QStringLiteral("Point")));
    t.dock->doDataTypeCopy();
    pasteType();
    pasteType();
    // The library's L is taken while the library is there; without it the
    // copy is pasted as L.
    ASSERT_TRUE(t.select(QStringLiteral("L[LIB]")));
    // A library type is never deleted: no question, the type stays.
    t.dock->dodelDataType();
    // No message was announced for the deletion, and the map must still hold the very same object.
    EXPECT_EQ(s->LibTypeMap().value(QStringLiteral("L")), lib);
    EXPECT_TRUE(t.rows(QStringLiteral("数据类型")).contains(QStringLiteral("L[LIB]")));
    t.dock->doDataTypeCopy();
    // The type is removed from both containers before the delete, and the tree is rebuilt after
    // it, so that the following pastes find L free and no item for the library type remains. The
    // copy on the clipboard has to survive the deletion.
    s->LibTypeList().clear();
    s->LibTypeMap().clear();
    delete lib;
    t.rebuild();
    pasteType();
    pasteType();
    ASSERT_TRUE(t.select(QStringLiteral("Color")));
    t.dock->doDataTypeCopy();
    pasteType();
    // The names in order: Point is taken, so its two copies become NewType1 and NewType2. The
    // first copy of L finds the name free, the second becomes NewType3, and the copy of Color
    // becomes NewType4.
    EXPECT_EQ(t.rows(QStringLiteral("数据类型")),
              QStringList({"Point", "Color", "NewType1", "NewType2", "L", "NewType3", "NewType4"}));
    auto* copy = qobject_cast<CStructType*>(s->ProjectTypeMap().value(QStringLiteral("NEWTYPE1")));
    // The map is keyed by upper-case names. The member and value counts show that the contents
    // were copied along with the name.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMembers().size(), 2);
    auto* colors = qobject_cast<CEnumType*>(s->ProjectTypeMap().value(QStringLiteral("NEWTYPE4")));
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetValues().size(), 2);
    EXPECT_TRUE(s->TypeVersionMap().contains(QStringLiteral("NEWTYPE4")));

    // Added through the dialog, its window opens.
    t.ui.expectDialog(QStringLiteral("CAddDataTypeDlg"), [](QDialog* d) {
        pttest::typeInto(tctest::child<QLineEdit>(d, "nameLine"), QStringLiteral("Mode"));
        // The chosen radio button decides the class of the new type: with the enum button set, the
        // entry MODE has to be a CEnumType.
        tctest::child<QRadioButton>(d, "enumButton")->setChecked(true);
        tctest::child<QPushButton>(d, "buttonOk")->click();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(t.select(QStringLiteral("数据类型")));
    t.dock->doAddDataType();
    ASSERT_NE(qobject_cast<CEnumType*>(s->ProjectTypeMap().value(QStringLiteral("MODE"))), nullptr);
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("Mode")));
    EXPECT_EQ(t.savedDifference(), QString());

    // Deleting: "否" keeps it; "是" closes the members' detail windows and
    // the type's window. A library type is never deleted.
    QWidget detail;
    // The widget stands in for a member's detail window and is registered under Point.x. It has to
    // be visible now, or the later check that deleting Point closed it would prove nothing.
    detail.show();
    s->DetailDialogs().append({QStringLiteral("Point.x"), QPointer<QWidget>(&detail)});
    t.ui.expectMessage(QStringLiteral("确定删除自定义类型Point？"), vp::ui::No);
    ASSERT_TRUE(t.select(QStringLiteral("Point")));
    t.dock->dodelDataType();
    EXPECT_NE(s->ProjectTypeMap().value(QStringLiteral("POINT")), nullptr);
    t.ui.expectMessage(QStringLiteral("确定删除自定义类型Point？"), vp::ui::Yes);
    ASSERT_TRUE(t.select(QStringLiteral("Point")));
    t.dock->dodelDataType();
    // The entry has to be gone from the map only after the second answer; the refused question
    // before it left the type in place.
    EXPECT_EQ(s->ProjectTypeMap().value(QStringLiteral("POINT")), nullptr);
    EXPECT_FALSE(detail.isVisible());
    t.ui.expectMessage(QStringLiteral("确定删除自定义类型Mode？"), vp::ui::Yes);
    ASSERT_TRUE(t.select(QStringLiteral("Mode")));
    t.dock->dodelDataType();
    // The window opened when Mode was added is still there until this deletion, so its absence
    // shows that deleting a type closes its editor.
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("Mode")));
    EXPECT_EQ(t.rows(QStringLiteral("数据类型")),
              QStringList({"Color", "NewType1", "NewType2", "L", "NewType3", "NewType4"}));
    EXPECT_EQ(t.savedDifference(), QString());
}

// Records that do not read are refused whole: the model stays as it was.
TEST(Clipboard, HostileRecordsPasteNothing)
{
    Bench t;
    ASSERT_TRUE(copy(t, QStringLiteral("MAIN")));
    const QByteArray program = clipboardBytes(kPou);
    ASSERT_TRUE(copy(t, QStringLiteral("SEQ/Act1")));
    const QByteArray action = clipboardBytes(kAction);
    ASSERT_TRUE(t.select(QStringLiteral("Point")));
    t.dock->doDataTypeCopy();
    const QByteArray type = clipboardBytes(kType);

    // Builds the leading fields of a POU or action record: a name, an empty string, the type and
    // the language. With the name X that is 6 + 4 + 2 = 12 bytes, since a QString is written as a
    // 4-byte length and 2 bytes per character.
    auto header = [](qint8 pouType, qint8 language, const QByteArray& body) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << QStringLiteral("X") << QString() << pouType << language;
        bytes += body;
        return bytes;
    };
    auto bigCount = [] {
        // A count of 2147483647 with no elements behind it: a reader that reserved space or looped
        // by the count alone would fail long before it noticed the end of the data.
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << qint32(0x7FFFFFFF);
        return bytes;
    };
    // An entry holds a description for the failure message, the clipboard format and the bytes;
    // the format also decides below which paste command is used.
    QList<QPair<QString, QPair<const char*, QByteArray>>> records;
    auto add = [&records](const QString& what, const char* format, const QByteArray& bytes) {
        records.append({what, {format, bytes}});
    };
    for (const auto& whole : {QPair<const char*, QByteArray>{kPou, program}, {kAction, action}, {kType, type}}) {
        add(QStringLiteral("empty"), whole.first, QByteArray());
        // Cut after every field boundary (and inside the body).
        for (int cut : {1, 4, 12, 20, 30, whole.second.size() / 2, whole.second.size() - 1})
            if (cut > 0 && cut < whole.second.size())
                add(QStringLiteral("cut %1").arg(cut), whole.first, whole.second.left(cut));
    }
    add(QStringLiteral("pou type 12"), kPou, header(12, vp::PouLang::ST, program.mid(header(0, 0, {}).size())));
    add(QStringLiteral("pou language 9"), kPou, header(0, 9, program.mid(header(0, 0, {}).size())));
    add(QStringLiteral("pou garbage body"), kPou, header(0, vp::PouLang::ST, QByteArray(64, '\xEE')));
    add(QStringLiteral("pou huge count"), kPou, header(0, vp::PouLang::ST, bigCount() + bigCount()));
    add(QStringLiteral("action language 9"), kAction, header(4, 9, action.mid(header(0, 0, {}).size())));
    add(QStringLiteral("action type 0"), kAction, header(0, 0, action.mid(header(0, 0, {}).size())));
    add(QStringLiteral("action garbage"), kAction, header(4, 0, QByteArray(40, '\x7F')));
    QByteArray kind12 = type;
    // The kind is the first byte of a data type record, so this replaces the kind and leaves the
    // rest of a good record as it was.
    kind12[0] = char(12);
    add(QStringLiteral("type kind 12"), kType, kind12);
    add(QStringLiteral("type huge count"), kType, QByteArray(1, char(11)) + bigCount() + bigCount());

    // The reference is taken once, before the loop, so a trace left by one record also shows up at
    // every record after it and the first message names the culprit.
    const QString before = t.model();
    const QString beforeTree = t.tree();
    for (const auto& r : records) {
        setClipboard(r.second.first, r.second.second);
        // Each kind is pasted at a node where a good record of that kind is accepted, so a refusal
        // comes from the record and not from an unsuitable target.
        if (r.second.first == kPou) {
            ASSERT_TRUE(paste(t, QStringLiteral("程序块")));
        } else if (r.second.first == kAction) {
            ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
            t.dock->OnPasteActionNode();
        } else {
            ASSERT_TRUE(t.select(QStringLiteral("数据类型")));
            t.dock->doDataTypePaste();
        }
        EXPECT_EQ(vp::test::ModelDump::firstDifference(before, t.model()), QString())
            << r.first.toStdString() << " " << r.second.first;
        // The tree is compared on its own because an item left behind by a refused paste need not
        // show in the dump of the model.
        EXPECT_EQ(t.tree(), beforeTree) << r.first.toStdString() << " " << r.second.first;
    }
}

// A CFC program copied and pasted on a screen of twice the usual scale keeps
// its elements where they stood: the copy is written on the stream's grid
// and the paste reads it as a project file is read.
TEST(PouClipboard, AChartKeepsItsPlacesOnAScaledScreen)
{
    // The earlier value is kept as bytes. A null array means the variable was not set at all,
    // which the end of the test tells apart from one that was set but empty.
    const QByteArray savedScale = qgetenv("VP_SCREEN_SCALE");
    qputenv("VP_SCREEN_SCALE", "2");
    // Setting the variable is not enough: the scale is applied by this call, which is therefore
    // repeated after the old value is back. The inner block ends the bench before that, so its
    // chart never sees the scale change.
    CGlobalFunc::ApplyScreenDpi();
    {
        Bench t([](vp::test::ProjectBuilder& b) {
            // The factory has to know the real chart class before the builder creates Chart; with
            // a stub the cast below would give null. The stub classes are registered again after
            // the block for later tests.
            CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
            b.pou(QStringLiteral("PROGRAM Chart VAR A : BOOL; Y : BOOL; END_VAR"), QString(), vp::PouLang::CFC);
        });
        auto* chart = qobject_cast<CCFCPOU*>(t.b.station()->POUs().Lookup(QStringLiteral("Chart")));
        ASSERT_NE(chart, nullptr);
        // A grid width of 40 proves that the doubled scale is in force. The positions used below
        // are multiples of it: 120 is 3 steps, 80 is 2, 400 is 10 and 160 is 4, so rounding to the
        // grid cannot move them.
        ASSERT_EQ(chart->GetGridWidth(), 40);
        auto* in = new CCFCInput;
        in->InitNew(chart);
        in->SetElementText(QStringLiteral("A"));
        in->SetPosition(QPoint(120, 80));
        ASSERT_TRUE(chart->AddElementToMap(in, -1));
        auto* out = new CCFCOutput;
        out->InitNew(chart);
        out->SetElementText(QStringLiteral("Y"));
        out->SetPosition(QPoint(400, 160));
        ASSERT_TRUE(chart->AddElementToMap(out, -1));
        (new CCFCLine)->LinkPins(chart, in->GetOutputPin(0), out->GetInputPin(0));
        ASSERT_TRUE(copy(t, QStringLiteral("Chart")));
        ASSERT_TRUE(paste(t, QStringLiteral("程序块")));
        // Chart is taken by the original in the same project, so the copy is found under NewPOU1;
        // on failure the names of all POUs are printed.
        auto* pasted = qobject_cast<CCFCPOU*>(t.b.station()->POUs().Lookup(QStringLiteral("NewPOU1")));
        ASSERT_NE(pasted, nullptr) << t.b.station()->POUs().NameList().join(' ').toStdString();
        QStringList places;
        for (const CCFCElement* e : pasted->Elements())
            places << QStringLiteral("%1 %2,%3").arg(e->GetElementText()).arg(e->GetPosition().x()).arg(e->GetPosition().y());
        // Text and position are compared together and in element order. A scale applied once too
        // often or left out, on writing or on reading, would change the numbers: 120,80 would come
        // back doubled as 240,160 or halved as 60,40.
        EXPECT_EQ(places.join(QLatin1Char(' ')).toStdString(), "A 120,80 Y 400,160");
    }
    vp::test::registerStubPouClasses(true);
    if (savedScale.isNull())
        qunsetenv("VP_SCREEN_SCALE");
    else
        qputenv("VP_SCREEN_SCALE", savedScale);
    CGlobalFunc::ApplyScreenDpi();
}

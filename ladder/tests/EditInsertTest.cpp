// Editing an LD body: insertion and paste at a selection on each side,
// deletion with the rung repaired, and the size limits of a network and of
// a body. Rows give a body in the compact text of LDTestSupport.h, a
// selection, what is inserted and the side, and the body expected in the
// same text; every row's result is checked to be in the normal form.

#include "LDTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ldtest::bytesDiff;

struct EditFixture : ::testing::Test {
    int savedCap = CAppGlobalFunc::GetMaxRedoUndoNum();
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;

    void SetUp() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        ASSERT_NE(pou, nullptr);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(savedCap);
        project.reset();
    }
    void body(CLDPOU* p, const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(p, lines, &error)) << error.toStdString();
    }
    // "A" contact A, "Y>" coil Y, "RET>" a return, "A^" the parent of A,
    // "#2" network 2, "=2" the assign node of network 2; "A+B" several.
    QList<int> ids(CLDPOU* p, const QString& selector)
    {
        QList<int> out;
        for (const QString& one : selector.split(QLatin1Char('+'))) {
            QString s = one;
            int up = 0;
            while (s.endsWith(QLatin1Char('^'))) {
                s.chop(1);
                ++up;
            }
            CLDElement* e = nullptr;
            if (s.startsWith(QLatin1Char('#')) || s.startsWith(QLatin1Char('='))) {
                e = p->GetElement(p->Root()->GetChildID(s.mid(1).toInt() - 1));
                if (s.startsWith(QLatin1Char('=')))
                    e = p->GetElement(e->GetChildID(0));
            } else if (s == QLatin1String("RET>")) {
                e = ldtest::findElement(p, LDReturn, QStringLiteral("Return"));
            } else if (s.endsWith(QLatin1Char('>'))) {
                s.chop(1);
                e = ldtest::findElement(p, LDOutput, s);
            } else {
                e = ldtest::findElement(p, LDContact, s);
                if (!e)
                    e = ldtest::findElement(p, LDBox, s);
            }
            for (int i = 0; e && i < up; ++i)
                e = p->GetElement(e->GetParentID());
            EXPECT_NE(e, nullptr) << selector.toStdString();
            if (e)
                out << e->GetID();
        }
        return out;
    }
    void select(CLDPOU* p, const QString& selector, quint8 part = 1, quint8 pin = 0xFF)
    {
        p->ClearChosenData(false);
        const QList<int> list = ids(p, selector);
        p->Selection() = list;
        p->SetCurrentElement(p->GetElement(list.value(0, -1)));
        if (list.size() > 1)
            p->SetRangeEndElement(p->GetElement(list.last()));
        p->SetChosenPart(part);
        p->SetChosenPin(pin);
    }
    // The clipboard bytes of the source's selection.
    QByteArray copyBytes(CLDPOU* source)
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        EXPECT_TRUE(source->CopyElement(s));
        return bytes;
    }
    // Fills the POU's paste list from what the compact text describes:
    // "X" a contact, "(X | Z)" a parallel node, "X Z" a series node,
    // "=> W" a coil, "##2" two networks, "" nothing.
    void pasteList(const QString& what)
    {
        pou->PasteList().clear();
        if (what.isEmpty())
            return;
        CLDPOU* source = ldtest::ldPou(*project, QStringLiteral("Fn"));
        source->InitLDElement();
        if (what == QLatin1String("##2")) {
            body(source, {QStringLiteral("X => W"), QStringLiteral("Z => V")});
            select(source, QStringLiteral("#1+#2"));
        } else if (what.startsWith(QLatin1String("=>"))) {
            body(source, {what});
            source->ClearChosenData(false);
            CLDElement* a = source->GetElement(source->GetElement(source->Root()->GetChildID(0))->GetChildID(0));
            source->Selection() = {a->GetChildID(0)};
            source->SetCurrentElement(source->GetElement(a->GetChildID(0)));
            source->SetChosenPart(1);
        } else {
            body(source, {what + QStringLiteral(" => QQ")});
            source->ClearChosenData(false);
            CLDElement* a = source->GetElement(source->GetElement(source->Root()->GetChildID(0))->GetChildID(0));
            source->Selection() = {a->GetChildID(0)};
            source->SetCurrentElement(source->GetElement(a->GetChildID(0)));
            source->SetChosenPart(1);
        }
        QByteArray bytes = copyBytes(source);
        QDataStream in(bytes);
        ASSERT_TRUE(pou->ReadClipBoard(in));
    }
};

using Insert = EditFixture;
using Delete = EditFixture;
using Limits = EditFixture;

struct InsertRow {
    const char* name;
    QStringList body;
    const char* selection;
    const char* paste;
    char direction;
    bool ok;
    QStringList expected;  // empty: the body stays as it was
};

TEST_F(Insert, PasteRowsKeepTheNormalForm)
{
    const QList<InsertRow> rows = {
        {"contact right of a contact in a series node joins that node", {"A B => Y"}, "A", "X", 1, true,
         {"A X B => Y", ""}},
        {"contact right of a whole rung condition makes a series node", {"A => Y"}, "A", "X", 1, true, {"A X => Y", ""}},
        {"contact left of a whole rung condition", {"A => Y"}, "A", "X", 0, true, {"X A => Y", ""}},
        {"contact right of a middle element keeps the order", {"A B C => Y"}, "B", "X", 1, true,
         {"A B X C => Y", ""}},
        {"two contacts right of a middle element keep their order", {"A B C => Y"}, "B", "X Z", 1, true,
         {"A B X Z C => Y", ""}},
        {"parallel node below a contact in a parallel node merges its branches", {"(A | B) => Y"}, "A", "(X | Z)", 3,
         true, {"(A | X | Z | B) => Y", ""}},
        {"series node pasted below a contact of a series node", {"A B => Y"}, "B", "X Z", 3, true,
         {"A (B | X Z) => Y", ""}},
        {"series node left of a whole-rung parallel node is refused", {"(A | B) => Y"}, "A+B", "X Z", 0, false, {}},
        {"contact left of a whole-rung parallel node", {"(A | B) => Y"}, "A+B", "X", 0, true, {"X (A | B) => Y", ""}},
        {"two of a series node with a contact below are grouped", {"A B C => Y"}, "A+B", "X", 3, true,
         {"(A B | X) C => Y", ""}},
        {"coil breaks a parallel branch when it may", {"(A | B | C) => Y"}, "B", "=> W", 1, true,
         {"=> [(A | C) => Y ; B => W]", ""}},
        {"coil into a second parallel level is refused", {"(A (B | D) | C) => Y"}, "B", "=> W", 1, false, {}},
        {"coil right of the last contact adds an output branch", {"A B => Y"}, "B", "=> W", 1, true,
         {"A B => [=> Y ; => W]", ""}},
        {"coil left of a coil opens a branch above", {"A => Y"}, "Y>", "=> W", 0, true, {"A => [=> W ; => Y]", ""}},
        {"coil right of a coil opens a branch below", {"A => Y"}, "Y>", "=> W", 1, true, {"A => [=> Y ; => W]", ""}},
        {"series node at a coil joins the series condition", {"A B => Y"}, "Y>", "X Z", 1, true,
         {"A B X Z => Y", ""}},
        {"series node at a coil behind a contact condition", {"A => Y"}, "Y>", "X Z", 1, true, {"A X Z => Y", ""}},
        {"contact at a coil without condition becomes the condition", {"=> Y"}, "Y>", "X", 1, true, {"X => Y", ""}},
        {"contact below a network's parallel condition", {"(A | B) => Y"}, "#1", "X", 3, true,
         {"(A | B | X) => Y", ""}},
        {"contact below a network's contact condition", {"A => Y"}, "#1", "X", 3, true, {"(A | X) => Y", ""}},
        {"contact right on a network ends its series condition", {"A B => Y"}, "#1", "X", 1, true,
         {"A B X => Y", ""}},
        {"coil on a network opens a branch at its first output", {"A => Y"}, "#1", "=> W", 1, true,
         {"A => [=> Y ; => W]", ""}},
        {"two networks right of a network are refused", {"A => Y"}, "#1", "##2", 1, false, {}},
        {"two networks left of a network land before it", {"A => Y"}, "#1", "##2", 0, true,
         {"X => W", "Z => V", "A => Y", ""}},
        {"two networks below the first of two", {"A => Y", "B => Z"}, "#1", "##2", 3, true,
         {"A => Y", "X => W", "Z => V", "B => Z"}},
        {"into a network that is not the last no tail is added", {"A => Y", "B => Z"}, "A", "X", 1, true,
         {"A X => Y", "B => Z"}},
        {"contact left of a parallel node in a series", {"A (B | C) => Y"}, "B+C", "X", 0, true,
         {"A X (B | C) => Y", ""}},
        {"contact below a selected parallel node ends its branches", {"A (B | C) => Y"}, "B+C", "X", 3, true,
         {"A (B | C | X) => Y", ""}},
        {"contact right of a whole-rung parallel node", {"(B | C) => Y"}, "B+C", "X", 1, true, {"(B | C) X => Y", ""}},
        {"contact below a series branch of a parallel node", {"(A B | C) => Y"}, "A+B", "X", 3, true,
         {"(A B | X | C) => Y", ""}},
        {"contact left into a selected series branch", {"(A B | C) => Y"}, "A+B", "X", 0, true,
         {"(X A B | C) => Y", ""}},
        {"contact right into a selected series branch", {"(A B | C) => Y"}, "A+B", "X", 1, true,
         {"(A B X | C) => Y", ""}},
        {"contact below a whole series condition", {"A B => Y"}, "A+B", "X", 3, true, {"(A B | X) => Y", ""}},
        {"contact left of two of a series", {"A B C => Y"}, "A+B", "X", 0, true, {"X A B C => Y", ""}},
        {"contact right of two of a series", {"A B C => Y"}, "A+B", "X", 1, true, {"A B X C => Y", ""}},
        {"contact left of two of three parallel contacts groups them", {"(A | B | C) => Y"}, "A+B", "X", 0, true,
         {"(X (A | B) | C) => Y", ""}},
        {"contact below two of three parallel contacts", {"(A | B | C) => Y"}, "A+B", "X", 3, true,
         {"(A | B | X | C) => Y", ""}},
        {"contact left of a parallel contact", {"(A | B) => Y"}, "A", "X", 0, true, {"(X A | B) => Y", ""}},
        {"contact right of a parallel contact", {"(A | B) => Y"}, "A", "X", 1, true, {"(A X | B) => Y", ""}},
        {"coil on an assign node opens a branch at its coil", {"A => Y"}, "=1", "=> W", 1, true,
         {"A => [=> Y ; => W]", ""}},
        {"contact at a coil behind a parallel condition", {"(A | B) => Y"}, "Y>", "X", 1, true,
         {"(A | B) X => Y", ""}},
        {"coil left of a branch's coil without condition", {"A => [=> Y ; => Z]"}, "Z>", "=> W", 0, true,
         {"A => [=> Y ; => W ; => Z]", ""}},
        {"coil right of the last branch's coil without condition", {"A => [=> Y ; => Z]"}, "Z>", "=> W", 1, true,
         {"A => [=> Y ; => Z ; => W]", ""}},
        {"coil right of a coil behind a branch's condition", {"A => [B => Y ; C => Z]"}, "Y>", "=> W", 1, true,
         {"A => [B => [=> Y ; => W] ; C => Z]", ""}},
        {"an empty paste list is refused", {"A => Y"}, "A", "", 1, false, {}},
        {"direction 2 is refused", {"A => Y"}, "A", "X", 2, false, {}},
    };
    for (const InsertRow& row : rows) {
        SCOPED_TRACE(row.name);
        pou = ldtest::renewProject(project);
        body(pou, row.body);
        pasteList(QString::fromLatin1(row.paste));
        const QByteArray before = ldtest::saveBytes(pou);
        const int undo = pou->UndoList().size();
        select(pou, QString::fromLatin1(row.selection));
        EXPECT_EQ(pou->AddTotal(row.direction), row.ok);
        if (row.ok) {
            EXPECT_EQ(ldtest::compact(pou), row.expected);
            // One undo step per insertion, and the pasted elements selected.
            EXPECT_EQ(pou->UndoList().size() > undo, true);
            EXPECT_FALSE(pou->Selection().isEmpty());
            ASSERT_TRUE(pou->Undo());
            EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "") << "one undo gives the body back";
            // Redo brings the insertion back whole (its display texts derived
            // again), and undo takes it again.
            ASSERT_TRUE(pou->Redo());
            EXPECT_EQ(ldtest::compact(pou), row.expected) << "one redo gives the insertion back";
            EXPECT_EQ(ldtest::normalFormError(pou), QString());
            ASSERT_TRUE(pou->Undo());
            EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
        } else {
            EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
            EXPECT_EQ(pou->UndoList().size(), undo) << "a refusal leaves no undo step";
            EXPECT_TRUE(pou->PasteList().isEmpty());
        }
        EXPECT_EQ(ldtest::normalFormError(pou), QString());
    }
}

TEST_F(Insert, ElementCommands)
{
    // AddOutput beside a series condition adds a second output branch.
    body(pou, {"A B => Y"});
    select(pou, QStringLiteral("B"));
    ASSERT_TRUE(pou->AddOutput(-1));
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"A B => [=> Y ; => ???]", ""}));
    // The selection is the new coil; the tail network did not move it.
    ASSERT_EQ(pou->Selection().size(), 1);
    EXPECT_EQ(pou->CurrentElement()->GetKind(), LDOutput);

    pou = ldtest::renewProject(project);
    body(pou, {"A => Y"});
    select(pou, QStringLiteral("A"));
    ASSERT_TRUE(pou->AddLDContact());
    ASSERT_TRUE(pou->AddParalletContact(true));
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"(??? | /???) A => Y", ""}));
    select(pou, QStringLiteral("Y>"));
    ASSERT_TRUE(pou->AddOutput(2));
    select(pou, QStringLiteral("A"));
    ASSERT_TRUE(pou->AddLDReturn());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"(??? | /???) A => [=> Y ; => R:??? ; => RET]", ""}));
    EXPECT_EQ(ldtest::normalFormError(pou), QString());

    // AddLDBox with the click point below the clicked element: in parallel.
    pou = ldtest::renewProject(project);
    body(pou, {"A => Y"});
    pou->CalcElementSize();
    pou->CalcElementPosition(5, 5);
    select(pou, QStringLiteral("A"));
    const QRect r = pou->CurrentElement()->GetRect().toRect();
    ASSERT_TRUE(pou->AddLDBox(QPoint(r.center().x(), r.bottom() + 20), QStringLiteral("AND"), nullptr));
    const QStringList got = ldtest::compact(pou);
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got.first().startsWith(QLatin1String("(A | <AND"))) << got.first().toStdString();
    EXPECT_EQ(ldtest::normalFormError(pou), QString());
    // An element made by a command and refused by the rules is freed.
    select(pou, QStringLiteral("=1"));
    const int before = pou->Elements().size();
    const QByteArray bytes = ldtest::saveBytes(pou);
    EXPECT_FALSE(pou->AddLDContact());
    EXPECT_FALSE(pou->AddLDBox(QPoint(0, 0), QStringLiteral("AND"), nullptr));
    EXPECT_EQ(pou->Elements().size(), before);
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), bytes), "");
    EXPECT_TRUE(pou->PasteList().isEmpty());
}

// A new assignment element put into a box input: the pin's operand as its
// input and one output "???", no link, the junction pin at index -1; its
// selection types by the chosen part; in a negated pin it writes that
// negation into its XML block.
TEST_F(Insert, AnAssignmentElementAsTheCommandMakesIt)
{
    body(pou, {"<ADD IN0=I1 !IN1=N | OUT=N> => Y"});
    select(pou, QStringLiteral("ADD"), 2, 2);
    ASSERT_TRUE(pou->AddAssign());
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD")));
    ASSERT_NE(box, nullptr);
    auto* assign = qobject_cast<CLDBracket*>(pou->GetElement(box->GetInPin(2)->GetLinkElementID()));
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->GetMode(), 2);
    EXPECT_EQ(assign->GetLinkedID(), -1);
    EXPECT_EQ(assign->GetInPin()->GetText(), QStringLiteral("N"));
    ASSERT_EQ(assign->OutPins().size(), 1);
    EXPECT_EQ(assign->GetOutPin(0)->GetText(), QStringLiteral("???"));
    EXPECT_EQ(assign->GetJunctionPin()->m_nPinIndex, -1);

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("assign.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(assign->WriteXML(&f, pou, QString()));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromLocal8Bit(f.readAll()).remove(QLatin1Char('\t')).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("<element type=\"assign\">"));
    EXPECT_EQ(lines.at(1), QStringLiteral("<negate>true</negate>"));

    // Its selection types: input pin 17, output pin 16, the junction 15,
    // and 14 once it has no output; anything else 0; without parent 14.
    struct Row {
        quint8 part;
        bool outputs;
        int type;
    };
    for (const Row& r : {Row{2, true, 17}, Row{3, true, 16}, Row{4, true, 15}, Row{4, false, 14}, Row{1, true, 0}}) {
        if (!r.outputs)
            assign->RemoveOutPin(0);
        pou->SetChosenPart(r.part);
        EXPECT_EQ(int(assign->GetSelectType(pou)), r.type) << int(r.part);
    }
    CLDElement* loose = pou->CreateElement(LDBracket);
    pou->SetChosenPart(3);
    EXPECT_EQ(int(loose->GetSelectType(pou)), 14);
    pou->DelElementClear(loose->GetID());
}

TEST_F(Insert, BoxesIntoConditionsAndPins)
{
    // A box showing inputs only is refused in a condition and in a pin.
    const QString inputsOnly = QStringLiteral("<ADD IN0=X IN1=Z | ~ENO ~OUT>");
    for (quint8 part : {quint8(1), quint8(2)}) {
        pou = ldtest::renewProject(project);
        body(pou, {"A <ADD IN0=B IN1=C | OUT=N> => Y"});
        pasteList(inputsOnly);
        const QByteArray before = ldtest::saveBytes(pou);
        select(pou, QString::fromLatin1(part == 1 ? "A" : "ADD"), part, 2);
        EXPECT_FALSE(pou->AddTotal(1));
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
    }
    // A box pasted into a pin stands in it through an assignment element,
    // its EN and ENO hidden; the pin's operand becomes its first input's.
    pou = ldtest::renewProject(project);
    body(pou, {"A <ADD IN0=B IN1=C | OUT=N> => Y"});
    pasteList(QStringLiteral("<SUB IN0=P IN1=Q | OUT=>"));
    select(pou, QStringLiteral("ADD"), 2, 2);
    ASSERT_TRUE(pou->AddTotal(0));
    EXPECT_EQ(ldtest::compact(pou),
              (QStringList{"A <ADD IN0=B IN1=<SUB ~EN= IN0=C IN1=Q | ~ENO=> | OUT=N> => Y", ""}))
        << ldtest::compact(pou).join('/').toStdString();
    // The flow input of a box in a rung takes nothing.
    pasteList(QStringLiteral("<SUB IN0=P IN1=Q | OUT=>"));
    select(pou, QStringLiteral("ADD"), 2, 0);
    EXPECT_FALSE(pou->AddTotal(0));
    EXPECT_EQ(ldtest::normalFormError(pou), QString());
}

TEST_F(Insert, OutputPlacementTests)
{
    body(pou, {"A => [B D => Y ; C => Z]"});
    // A branch's whole condition followed by its output does not end it.
    select(pou, QStringLiteral("C"));
    EXPECT_FALSE(pou->IsAbleToAddOutputElement());
    select(pou, QStringLiteral("Z>"));
    ASSERT_TRUE(pou->DeleteElement(false));
    ASSERT_EQ(ldtest::compact(pou), (QStringList{"A => [B D => Y ; C =>]"}));
    // A single contact ending its branch may take an output; one that does
    // not end it may not.
    select(pou, QStringLiteral("C"));
    EXPECT_TRUE(pou->IsAbleToAddOutputElement());
    select(pou, QStringLiteral("D"));
    EXPECT_FALSE(pou->IsAbleToAddOutputElement());
    select(pou, QStringLiteral("A"));
    EXPECT_FALSE(pou->IsAbleToAddOutputElement());
    // A coil pasted right of C ends that branch.
    pasteList(QStringLiteral("=> W"));
    select(pou, QStringLiteral("C"));
    ASSERT_TRUE(pou->AddTotal(1));
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"A => [B D => Y ; C => W]", ""}));
}

// The rule names kept for the full rule set never allow an insertion and
// change nothing, whatever is selected.
TEST_F(Insert, RuleNamesThatNeverAllow)
{
    body(pou, {"A (B | C) => Y"});
    select(pou, QStringLiteral("B"));
    const QStringList before = ldtest::compact(pou);
    for (char direction : {0, 1, 2}) {
        SCOPED_TRACE(int(direction));
        int target = 7;
        EXPECT_EQ(pou->IsAbleBB(direction, target), 255);
        EXPECT_EQ(pou->IsAbleEBracket(direction, target), 255);
        EXPECT_EQ(pou->IsAbleOIB(direction, target), 255);
        EXPECT_EQ(pou->IsAbleOIBox(direction, target), 255);
        EXPECT_EQ(pou->IsAbleORB(direction, target), 255);
    }
    EXPECT_EQ(ldtest::compact(pou), before);
}

TEST_F(Insert, TheTailNetworkFollowsOnlyTheFilledLastNetwork)
{
    body(pou, {"A => Y"});
    pou->ClearChosenData(false);
    ASSERT_TRUE(pou->AddAfterNetWork());
    ASSERT_EQ(ldtest::compact(pou), (QStringList{"A => Y", ""}));
    // Into a network that is not the last: no new network.
    select(pou, QStringLiteral("A"));
    ASSERT_TRUE(pou->AddLDContact());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"??? A => Y", ""}));
    // Filling the empty last network adds the next one; the selection is
    // the inserted contact, not the new network.
    select(pou, QStringLiteral("#2"));
    const int undo = pou->UndoList().size();
    ASSERT_TRUE(pou->AddLDContact());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"??? A => Y", "??? =>", ""}));
    ASSERT_NE(pou->CurrentElement(), nullptr);
    EXPECT_EQ(pou->CurrentElement()->GetKind(), LDContact);
    EXPECT_EQ(pou->Selection(), QList<int>{pou->CurrentElement()->GetID()});
    EXPECT_EQ(pou->ChosenPart(), 1);
    EXPECT_EQ(pou->UndoList().size() - undo, 2) << "the tail's snapshot joins the insertion's step";
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"??? A => Y", ""}));

    // The tail network leaves the whole selection state as it found it: the
    // range end and the clicked pin too.
    pou = ldtest::renewProject(project);
    body(pou, {"A B => Y"});
    select(pou, QStringLiteral("A+B"), 2, 3);
    const int network = pou->Root()->GetChildID(0);
    pou->SetSelectionNetwork(network);
    const QList<int> selection = pou->Selection();
    CLDElement* current = pou->CurrentElement();
    CLDElement* rangeEnd = pou->RangeEndElement();
    ASSERT_NE(rangeEnd, nullptr);
    pou->AddAssistTailNetwork(network);
    ASSERT_EQ(pou->Root()->ChildCount(), 2);
    EXPECT_EQ(pou->Selection(), selection);
    EXPECT_EQ(pou->CurrentElement(), current);
    EXPECT_EQ(pou->RangeEndElement(), rangeEnd);
    EXPECT_EQ(pou->ChosenPart(), 2);
    EXPECT_EQ(pou->ChosenPin(), 3);
    EXPECT_EQ(pou->SelectionNetwork(), network);
}

TEST_F(Insert, NetworksBeforeAfterAndWithoutRoot)
{
    body(pou, {"A => Y"});
    pou->ClearChosenData(false);
    ASSERT_TRUE(pou->AddAfterNetWork());
    pou->ClearChosenData(false);
    ASSERT_TRUE(pou->AddBeforeNetWork());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"", "A => Y", ""}));
    // A clicked element that is not a network refuses a network command.
    select(pou, QStringLiteral("A"));
    EXPECT_FALSE(pou->AddAfterNetWork());
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"", "A => Y", ""}));
    // Without a root nothing is added, and that is no success.
    pou->DelElementClear(1);
    EXPECT_FALSE(pou->AddAfterNetWork());
    EXPECT_FALSE(pou->AddBeforeNetWork());
}

TEST_F(Limits, ACellTooManyAcrossOrDownIsRefusedWithTheHistoryOnAndOff)
{
    QStringList across;
    for (int i = 0; i < 31; ++i)
        across << QStringLiteral("A");
    const QString wide = across.join(QLatin1Char(' ')) + QStringLiteral(" => Y");
    QStringList down;
    for (int i = 0; i < 16; ++i)
        down << QStringLiteral("B");
    const QString tall = QLatin1Char('(') + down.join(QStringLiteral(" | ")) + QStringLiteral(") => Z");
    for (int cap : {20, 0}) {
        for (int dir : {1, 3}) {
            SCOPED_TRACE(QStringLiteral("cap %1 direction %2").arg(cap).arg(dir).toStdString());
            CAppGlobalFunc::SetMaxRedoUndoNum(cap);
            pou = ldtest::renewProject(project);
            body(pou, {dir == 1 ? wide : tall, "C => W"});
            EXPECT_EQ(pou->GetMaxHCount(pou->Root()->GetChildID(0)), dir == 1 ? 32 : 2);
            // An earlier step that must stay undoable.
            select(pou, QStringLiteral("C"));
            ASSERT_TRUE(pou->AddLDContact());
            const QByteArray before = ldtest::saveBytes(pou);
            const int undo = pou->UndoList().size();
            const int elements = pou->Elements().size();
            select(pou, QString::fromLatin1(dir == 1 ? "A" : "B"));
            pasteList(QStringLiteral("X"));
            EXPECT_FALSE(pou->AddTotal(char(dir)));
            EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
            EXPECT_EQ(pou->Elements().size(), elements) << "nothing made by the insertion is left";
            EXPECT_EQ(pou->UndoList().size(), undo);
            EXPECT_TRUE(pou->RedoList().isEmpty());
            EXPECT_EQ(pou->Undo(), cap > 0);
        }
    }
}

// With the history full, an insertion that is refused or taken back for its
// size must neither push the oldest step out nor leave a step of its own,
// and a redo chain waiting before it stays.
TEST_F(Limits, ATakenBackInsertionKeepsAFullHistory)
{
    QStringList across;
    for (int i = 0; i < 31; ++i)
        across << QStringLiteral("A");
    const QList<InsertRow> rows = {
        {"refused by the rule", {"(A | B) => Y", "C => W"}, "A+B", "X Z", 0, false, {}},
        {"too wide", {across.join(QLatin1Char(' ')) + QStringLiteral(" => Y"), "C => W"}, "A", "X", 1, false, {}},
    };
    for (const InsertRow& row : rows) {
        SCOPED_TRACE(row.name);
        CAppGlobalFunc::SetMaxRedoUndoNum(2);
        pou = ldtest::renewProject(project);
        body(pou, row.body);
        QList<QByteArray> states{ldtest::saveBytes(pou)};
        for (int step = 0; step < 3; ++step) {
            select(pou, QStringLiteral("C"));
            ASSERT_TRUE(pou->AddLDContact());
            states << ldtest::saveBytes(pou);
        }
        // Only the size test speaks, to the compile output window; a refused
        // rule is silent.
        auto attempt = [&] {
            pasteList(QString::fromLatin1(row.paste));
            select(pou, QString::fromLatin1(row.selection));
            QStringList shown;
            const auto connection = QObject::connect(CDisplayInfoMgr::getInstance(),
                                                     &CDisplayInfoMgr::send2CompileInfoWindow,
                                                     [&shown](CDisplayInfo& info) { shown << info.getDispalyMsg(); });
            EXPECT_FALSE(pou->AddTotal(row.direction));
            QObject::disconnect(connection);
            const QStringList expected =
                row.direction == 1
                    ? QStringList{QString::fromUtf8("操作元素操作失败，网络节点的横向（纵向）数目不得超过32（16）个")}
                    : QStringList{};
            EXPECT_EQ(shown, expected);
        };
        attempt();
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), states[3]), "");
        ASSERT_TRUE(pou->Undo());
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), states[2]), "") << "the last step is still the last";
        ASSERT_TRUE(pou->Undo());
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), states[1]), "") << "the oldest kept step is still there";
        EXPECT_FALSE(pou->Undo());
        ASSERT_TRUE(pou->Redo());
        attempt();
        ASSERT_TRUE(pou->Redo()) << "the redo chain survives a taken-back insertion";
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), states[3]), "");
    }
}

TEST_F(Limits, NinetyNineHundredNinetyNineNetworks)
{
    QStringList lines;
    for (int i = 0; i < 997; ++i)
        lines << QStringLiteral("A => Y");
    body(pou, lines);
    // 997 + 3 pasted networks pass the limit; 2 do not.
    select(pou, QStringLiteral("#1"));
    {
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QString::fromUtf8("网络节点不能超过999个!"), vp::ui::Ok);
        CLDPOU* source = ldtest::ldPou(*project, QStringLiteral("Fn"));
        source->InitLDElement();
        body(source, {"X => W", "Z => V", "D => U"});
        select(source, QStringLiteral("#1+#2+#3"));
        QByteArray bytes = copyBytes(source);
        QDataStream in(bytes);
        ASSERT_TRUE(pou->ReadClipBoard(in));
        ASSERT_EQ(pou->PasteList().size(), 3);
        select(pou, QStringLiteral("#1"));
        EXPECT_FALSE(pou->AddTotal(0));
        EXPECT_EQ(pou->Root()->ChildCount(), 997);
    }
    pasteList(QStringLiteral("##2"));
    select(pou, QStringLiteral("#1"));
    ASSERT_TRUE(pou->AddTotal(0));
    EXPECT_EQ(pou->Root()->ChildCount(), 999);
    EXPECT_EQ(pou->GetNetWorkNumber(pou->Root()->GetChildID(998)), QStringLiteral("0999"));
    pou->Undo();
    pou->Undo();
    // 998 + 1 accepted, 999 + 1 refused with the box.
    pou->ClearChosenData(false);
    ASSERT_EQ(pou->Root()->ChildCount(), 997);
    ASSERT_TRUE(pou->AddAfterNetWork());
    ASSERT_TRUE(pou->AddAfterNetWork());
    EXPECT_EQ(pou->Root()->ChildCount(), 999);
    vp::test::ScriptedUiHost ui;
    ui.expectMessage(QString::fromUtf8("网络节点不能超过999个!"), vp::ui::Ok);
    EXPECT_FALSE(pou->AddAfterNetWork());
    EXPECT_EQ(pou->Root()->ChildCount(), 999);
}

struct DeleteRow {
    const char* name;
    QStringList body;
    const char* selection;
    quint8 part;
    quint8 pin;
    bool ok;
    QStringList expected;
};

TEST_F(Delete, RowsRepairTheRung)
{
    const QList<DeleteRow> rows = {
        {"one of two contacts of a parallel node dissolves it", {"(A | B) C => Y"}, "A", 1, 0xFF, true,
         {"B C => Y"}},
        {"a series branch goes into the enclosing series node", {"(A B | C D) E => Y"}, "C^", 1, 0xFF, true,
         {"A B E => Y"}},
        {"all children of a parallel node remove it and its parent", {"(A | B) C => Y"}, "A+B", 1, 0xFF, true,
         {"C => Y"}},
        {"one of three branches", {"(A | B | C) => Y"}, "B", 1, 0xFF, true, {"(A | C) => Y"}},
        {"a contact of a series node", {"A B C => Y"}, "B", 1, 0xFF, true, {"A C => Y"}},
        {"the whole condition", {"A => Y"}, "A", 1, 0xFF, true, {"=> Y"}},
        {"one of two outputs", {"A => Y, Z"}, "Y>", 1, 0xFF, true, {"A => Z"}},
        {"the output of a branch without condition merges the other back", {"A => [=> Y ; C => Z]"}, "Y>", 1, 0xFF,
         true, {"A C => Z"}},
        {"an output of a branch whose neighbours keep outputs", {"A => [B => Y ; C => Z ; D => W]"}, "Y>", 1, 0xFF,
         true, {"A => [B => ; C => Z ; D => W]"}},
        {"a branch's condition lifts a nested branch point", {"A => [B => [C => Y ; D => Z] ; E => W]"}, "B", 1, 0xFF,
         true, {"A => [C => Y ; D => Z ; E => W]"}},

        {"a network with its subtree", {"A => Y", "B => Z"}, "#1", 1, 0xFF, true, {"B => Z"}},
        {"an assign node cannot be deleted", {"A => Y"}, "=1", 1, 0xFF, false, {"A => Y"}},
        {"the last input of a three-input ADD", {"<ADD IN0=A IN1=B IN2=C | OUT=N> => Y"}, "ADD", 2, 3, true,
         {"<ADD IN0=A IN1=B | OUT=N> => Y"}},
        {"the last input of MUX with three inputs is kept", {"<MUX K=A IN0=B IN1=C | OUT=N> => Y"}, "MUX", 2, 3,
         false, {"<MUX K=A IN0=B IN1=C | OUT=N> => Y"}},
        {"EN is never removed", {"<ADD IN0=A IN1=B IN2=C | OUT=N> => Y"}, "ADD", 2, 0, false,
         {"<ADD IN0=A IN1=B IN2=C | OUT=N> => Y"}},
        {"the flow input of an ADD in a rung is never removed", {"<ADD ~EN IN0=A IN1=B IN2=C | OUT=N> => Y"}, "ADD",
         2, 1, false, {"<ADD ~EN= IN0=A IN1=B IN2=C | OUT=N> => Y"}},
        {"the element linked into a pin leaves ???", {"<ADD IN0=<SUB IN0=P IN1=Q> IN1=R | OUT=N> => Y"}, "ADD", 2, 1,
         true, {"<ADD IN0=??? IN1=R | OUT=N> => Y"}},
        {"a nested box gives its flow input's text to the host pin", {"<ADD IN0=<SUB IN0=P IN1=Q> IN1=R | OUT=N> => Y"},
         "SUB", 1, 0xFF, true, {"<ADD IN0=P IN1=R | OUT=N> => Y"}},
    };
    for (const DeleteRow& row : rows) {
        SCOPED_TRACE(row.name);
        pou = ldtest::renewProject(project);
        body(pou, row.body);
        const QByteArray before = ldtest::saveBytes(pou);
        select(pou, QString::fromLatin1(row.selection), row.part, row.pin);
        EXPECT_EQ(pou->DeleteElement(false), row.ok);
        EXPECT_EQ(ldtest::compact(pou), row.expected);
        EXPECT_EQ(ldtest::normalFormError(pou), QString()) << ldtest::compact(pou).join('/').toStdString();
        if (row.ok) {
            ASSERT_TRUE(pou->Undo());
            EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "") << "one undo gives the body back";
        }
    }
}

TEST_F(Delete, TheLastOutputOfABranchPointMergesTheConditions)
{
    struct Row {
        const char* body;
        QStringList outputs;  // deleted in this order
        QStringList expected; // the body after each deletion
    };
    const Row rows[] = {
        {"A => [B => Y ; C => Z]", {"Z>", "Y>"}, {"A => [B => Y ; C =>]", "A (B | C) =>"}},
        {"A => [B => [C => Y ; D => Z] ; E => W]",
         {"W>", "Z>", "Y>"},
         {"A => [B => [C => Y ; D => Z] ; E =>]", "A => [B => [C => Y ; D =>] ; E =>]", "A (B (C | D) | E) =>"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        pou = ldtest::renewProject(project);
        body(pou, {QLatin1String(row.body)});
        const QByteArray before = ldtest::saveBytes(pou);
        for (int i = 0; i < row.outputs.size(); ++i) {
            select(pou, row.outputs.at(i));
            ASSERT_TRUE(pou->DeleteElement(false));
            EXPECT_EQ(ldtest::compact(pou), QStringList{row.expected.at(i)});
            EXPECT_EQ(ldtest::normalFormError(pou), QString());
        }
        for (int i = 0; i < row.outputs.size(); ++i)
            ASSERT_TRUE(pou->Undo());
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
    }
}

}  // namespace

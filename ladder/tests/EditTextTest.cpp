// Text entry into LD elements (WriteText) and a scripted series of mixed
// edits undone and redone, each point compared with the bytes saved there.

#include "LDTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ldtest::bytesDiff;

// Builds small ladder bodies in a fresh project per test and checks what typed text does to them.
// The undo limit and the idle flag are process-wide, so the fixture saves both and puts them back
// after each test. Three tests call WriteText directly through a helper, then look at the element,
// the reported result and, in places, the undo count or saved bytes. The last test sends its edits
// through a shown view and its scene, and needs its steps in order because each works on the
// diagram the previous one left.
struct Text : ::testing::Test {
    // Member initialisers run when the fixture is constructed, before SetUp changes the settings,
    // so these two fields hold the values from before the test.
    int savedCap = CAppGlobalFunc::GetMaxRedoUndoNum();
    quint8 savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;

    void SetUp() override
    {
        // The undo series below needs room for six steps at once; a limit under six could not take
        // it back to the starting bytes.
        CAppGlobalFunc::SetMaxRedoUndoNum(50);
        // With this flag at 0 WriteText refuses the edit, as the end of the first test shows, so
        // it has to be 1 for the other writes to go through.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(project->ok());
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(savedCap);
        CAppGlobalFunc::SetOnLineIdleFlag(savedIdle);
        project.reset();
    }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, lines, &error)) << error.toStdString();
    }
    struct Result {
        bool ok = false;
        QString old;
        bool operand = false;
    };
    // The part number picks the text that is written: in these tests 1 is a box's type name, 5 an
    // operand or instance name, 6 a comment and 9 a network label. A null element is sent as ID
    // 12345, which stands for an element that does not exist. The KKS and comment outputs are
    // dropped.
    Result write(CLDElement* e, const QString& text, uchar part, int pin = 0xFF)
    {
        Result r;
        QString kks, comment;
        r.ok = pou->WriteText(r.old, text, e ? e->GetID() : 12345, part, pin, r.operand, kks, comment);
        return r;
    }
};

TEST_F(Text, OperandsLabelsAndCase)
{
    body({"A => Y", "L1: B => JMP:L1"});
    CLDElement* a = ldtest::findElement(pou, LDContact, QStringLiteral("A"));
    CLDElement* jump = ldtest::findElement(pou, LDJump, QStringLiteral("L1"));
    struct Row {
        const char* typed;
        bool onJump;
        const char* stored;
    };
    // On the contact the words true, false and if are stored in capitals, while the jump keeps
    // true as typed. The order matters: B is the last text given to the contact, and the case
    // check after the loop starts from it.
    const Row rows[] = {{"true", false, "TRUE"}, {"false", false, "FALSE"}, {"if", false, "IF"},
                        {"B", false, "B"},       {"true", true, "true"}};
    for (const Row& row : rows) {
        CLDElement* e = row.onJump ? jump : a;
        const Result r = write(e, QString::fromLatin1(row.typed), 5);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(e->GetText(), QString::fromLatin1(row.stored)) << row.typed;
        EXPECT_EQ(r.operand, !row.onJump);
    }
    // A change of letter case alone takes no snapshot.
    const int undo = pou->UndoList().size();
    write(a, QStringLiteral("b"), 5);
    EXPECT_EQ(a->GetText(), QStringLiteral("b"));
    EXPECT_EQ(pou->UndoList().size(), undo);
    // A label of 40 characters keeps 32.
    CLDElement* net = pou->GetElement(pou->Root()->GetChildID(0));
    write(net, QString(40, QLatin1Char('K')), 9);
    EXPECT_EQ(qobject_cast<CLDNetwork*>(net)->GetLabel(), QString(32, QLatin1Char('K')));
    // Comments and parts that do not apply.
    const Result c = write(a, QStringLiteral("note"), 6);
    EXPECT_TRUE(c.ok);
    EXPECT_FALSE(c.operand);
    EXPECT_EQ(qobject_cast<CLDContact*>(a)->GetCommentText(), QStringLiteral("note"));
    // The contact holds the operand b and the comment note by now, so an empty old text shows that
    // part 11 returned neither of them.
    EXPECT_EQ(write(a, QStringLiteral("x"), 11).old, QString());
    EXPECT_FALSE(write(nullptr, QStringLiteral("x"), 5).ok);
    // An empty text over an empty operand stores nothing, but is an operand
    // edit all the same.
    write(a, QString(), 5);
    ASSERT_EQ(a->GetText(), QString());
    const int emptyUndo = pou->UndoList().size();
    const QByteArray emptyBytes = ldtest::saveBytes(pou);
    const Result empty = write(a, QString(), 5);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.operand);
    EXPECT_EQ(pou->UndoList().size(), emptyUndo);
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), emptyBytes), "");
    // A non-empty text is put back first, so that the refused write of C has something visible to
    // leave unchanged.
    write(a, QStringLiteral("b"), 5);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_FALSE(write(a, QStringLiteral("C"), 5).ok);
    EXPECT_EQ(a->GetText(), QStringLiteral("b"));
}

TEST_F(Text, DirectAddressesShownAsTheirVariables)
{
    // The process-wide options take the one made here (and free it).
    const bool own = !CGlobalFunc::GetOptionsInfo();
    if (own)
        CGlobalFunc::SetOptionsInfo(new COptionsInfo);
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    const bool saved = options->IsLDShowValiable();
    options->SetLDShowValiable(true);
    body({"A => Y"});
    CDBContainer* db = pou->GetDBContainer();
    ASSERT_NE(db, nullptr);
    db->AddVarToAddrMap(QStringLiteral("%IX0.0"), QStringLiteral("Main.X"));
    db->AddVarToAddrMap(QStringLiteral("%IX0.1"), QStringLiteral("P2.Y"));
    CLDElement* a = ldtest::findElement(pou, LDContact, QStringLiteral("A"));
    // Main.X is shown as plain X, while P2.Y below keeps its prefix. The second address is typed
    // in small letters and still finds its entry.
    write(a, QStringLiteral("%IX0.0"), 5);
    EXPECT_EQ(a->GetText(), QStringLiteral("X"));
    write(a, QStringLiteral("%ix0.1"), 5);
    EXPECT_EQ(a->GetText(), QStringLiteral("P2.Y"));
    // A global variable at an address, mapped as the declarations map it.
    CBaseDB* global = nullptr;
    ASSERT_TRUE(db->LookupGVar(QStringLiteral("gA"), global));
    global->SetAddress(QStringLiteral("%IX0.2"));
    db->UpdateAddrMap();
    write(a, QStringLiteral("%IX0.2"), 5);
    EXPECT_EQ(a->GetText(), QStringLiteral("gA"));
    // The address is taken off gA and the map updated again before the last check. With the option
    // off, %IX0.0, which gave X above, stays as the address.
    global->SetAddress(QString());
    db->UpdateAddrMap();
    options->SetLDShowValiable(false);
    write(a, QStringLiteral("%IX0.0"), 5);
    EXPECT_EQ(a->GetText(), QStringLiteral("%IX0.0"));
    options->SetLDShowValiable(saved);
    if (own)
        CGlobalFunc::SetOptionsInfo(nullptr);
}

TEST_F(Text, BoxRenamesKeepOrRebuildThePins)
{
    auto pinsOf = [](const CLDBox* box) {
        QStringList out;
        for (const CLDInPin* p : box->InPins())
            out << p->GetPinName() + QLatin1Char('=') + p->GetText();
        return out.join(QLatin1Char(' '));
    };
    body({"<ADD IN0=A IN1=B IN2=C | OUT=N> => Y", "<ADD IN0=A IN1=B | OUT=N> => Z", "<ADD IN0=A IN1=B | OUT=N> => L"});
    auto* first = static_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD"), 0));
    // A rename can replace the box object but keeps its ID, so each box is fetched again by ID
    // after the write instead of through the old pointer.
    const int firstId = first->GetID();
    const int undo = pou->UndoList().size();
    EXPECT_TRUE(write(first, QStringLiteral("add"), 1).ok);
    EXPECT_EQ(pou->UndoList().size(), undo) << "the same name in another case changes nothing";
    write(first, QStringLiteral("mul"), 1);
    first = static_cast<CLDBox*>(pou->GetElement(firstId));
    EXPECT_EQ(first->GetText(), QStringLiteral("MUL"));
    EXPECT_EQ(pinsOf(first), QStringLiteral("EN= IN0=A IN1=B IN2=C")) << "the pins fit: kept and renamed";
    // MUX needs more inputs than this ADD has: the box is made again.
    auto* second = static_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD"), 0));
    const int secondId = second->GetID();
    write(second, QStringLiteral("MUX"), 1);
    second = static_cast<CLDBox*>(pou->GetElement(secondId));
    EXPECT_EQ(second->GetText(), QStringLiteral("MUX"));
    EXPECT_TRUE(pinsOf(second).startsWith(QLatin1String("EN= K="))) << pinsOf(second).toStdString();
    // A function block type: rebuilt with the block's pins.
    auto* third = static_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD"), 0));
    const int thirdId = third->GetID();
    write(third, QStringLiteral("Fb"), 1);
    third = static_cast<CLDBox*>(pou->GetElement(thirdId));
    EXPECT_EQ(third->GetBoxType(), int(LDBoxFB));
    EXPECT_TRUE(pinsOf(third).contains(QLatin1String("IN1"))) << pinsOf(third).toStdString();
    // The instance name always reports an operand edit.
    EXPECT_TRUE(write(third, third->GetInstanceName(), 5).operand);
    EXPECT_EQ(ldtest::normalFormError(pou), QString());
}

TEST_F(Text, MixedEditsUndoneAndRedoneGiveTheBytesOfEachPoint)
{
    body({"A B => Y", "<ADD IN0=A IN1=B | OUT=N> => Z"});
    // Every edit by the editor's own command on a shown view: presses
    // choose, the in-place editor takes the texts, the scene's commands and
    // its undo and redo do the rest.
    vp::test::ScriptedUiHost ui;
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    CLDView view(pou);
    view.resize(1000, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CLDScene* scene = view.getScene();
    auto press = [&](const QPointF& p) { ldtest::press(view, p); };
    // A fatal assertion leaves only the lambda it stands in, which is why the calls to this one
    // are wrapped in ASSERT_NO_FATAL_FAILURE.
    auto type = [&](const QPointF& p, const QString& text) { ASSERT_TRUE(ldtest::typeOver(view, p, text)); };
    // The position is looked up at each call because earlier edits can move the symbols. A lambda
    // that returns a value cannot use ASSERT, so a missing element is reported and gives a null
    // point.
    auto symbol = [&](int kind, const char* text) {
        auto* e = qobject_cast<CLDOperandElement*>(ldtest::findElement(pou, kind, QLatin1String(text)));
        EXPECT_NE(e, nullptr) << text;
        return e ? e->GetSymbolRect().center() : QPointF();
    };
    // Entry 0 is the body before any edit and entry p the bytes after edit p, so six edits make
    // seven entries.
    QList<QByteArray> at{ldtest::saveBytes(pou)};
    auto point = [&] { at << ldtest::saveBytes(pou); };
    // 1 an inserted contact
    press(symbol(LDContact, "B"));
    scene->OnAddLDContact();
    ASSERT_EQ(ldtest::findElement(pou, LDContact, QStringLiteral("???")), pou->CurrentElement());
    point();
    // 2 its operand typed
    ASSERT_NO_FATAL_FAILURE(type(pou->CurrentElement()->GetTextRect().center(), QStringLiteral("C")));
    ASSERT_NE(ldtest::findElement(pou, LDContact, QStringLiteral("C")), nullptr);
    point();
    // 3 a coil copied and pasted right of itself: a second output
    press(symbol(LDOutput, "Y"));
    // Nothing is pressed between copy and paste, so the coil chosen above is both the source and
    // the place to paste beside. Index 1 below asks for a second Y.
    scene->OnCopy();
    scene->OnRightPaste();
    ASSERT_NE(ldtest::findElement(pou, LDOutput, QStringLiteral("Y"), 1), nullptr);
    point();
    // 4 a deleted contact
    press(symbol(LDContact, "A"));
    scene->OnDeleteLDElement();
    point();
    // 5 a box renamed
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD")));
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(type(box->GetTypeNameRect().center(), QStringLiteral("MUL")));
    ASSERT_NE(ldtest::findElement(pou, LDBox, QStringLiteral("MUL")), nullptr);
    point();
    // 6 a network after the first
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(first, nullptr);
    press(first->GetNumberRect().center());
    scene->OnAddLDAfterNetwork();
    point();
    EXPECT_EQ(ldtest::normalFormError(pou), QString());
    ASSERT_EQ(at.size(), 7);
    // Neighbouring points must differ, or an edit without effect would pass the undo and redo
    // comparisons unnoticed.
    for (int p = 1; p < at.size(); ++p)
        ASSERT_NE(at[p], at[p - 1]) << "edit " << p << " changed nothing";

    // The diagram stands at entry 6, so the first undo is compared with entry 5 and the sixth with
    // entry 0.
    for (int p = at.size() - 2; p >= 0; --p) {
        scene->OnUnDo();
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[p]), "") << "undo to " << p;
    }
    // Nothing is left to undo after six steps, so each edit took exactly one step and building the
    // body left none.
    EXPECT_FALSE(pou->Undo());
    for (int p = 1; p < at.size(); ++p) {
        scene->OnReDo();
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[p]), "") << "redo to " << p;
    }
    EXPECT_FALSE(pou->Redo());
}

}  // namespace

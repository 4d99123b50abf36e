// The display texts following the declarations (KKS rebinding, the whole
// body synchronised), the display form of operands offline and online,
// boxes following changed interfaces and type names, and find-next and
// replace over a POU (comment first, box type names, empty texts, undo).

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VarContainers.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

struct Sync : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    ldtest::BoxProject project;
    CLDPOU* pou = nullptr;
    CStation* station = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(project.ok()) << project.errors().toStdString();
        pou = project.main();
        ASSERT_NE(pou, nullptr);
        station = CAppGlobalFunc::GetStation();
        ASSERT_NE(station, nullptr);
        station->ReplaceRestart() = false;
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    void TearDown() override { CAppGlobalFunc::SetOnlineProjectFlag(0); }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, lines, &error)) << error.toStdString();
    }
    CLDElement* find(int kind, const QString& text, int nth = 0) const { return ldtest::findElement(pou, kind, text, nth); }
    CBaseDB* global(const char* name)
    {
        CBaseDB* v = nullptr;
        EXPECT_TRUE(station->GetDBContainer().LookupVarByName(QLatin1String(name), v));
        return v;
    }
    CBaseDB* local(const char* pouName, const char* name)
    {
        CBaseDB* v = nullptr;
        EXPECT_TRUE(station->GetDBContainer().LookUpInPRG(QLatin1String(pouName), QLatin1String(name), v)) << name;
        return v;
    }
    CBaseDB* ownVar(const char* name) { return local("Main", name); }
    // A text committed into a part of an element or pin, as the scene's
    // commit writes it.
    void write(CLDElement* e, uchar part, int pin, const QString& text)
    {
        QString old, kks, comment;
        bool operand = false;
        ASSERT_TRUE(pou->WriteText(old, text, e->GetID(), part, pin, operand, kks, comment));
    }
};

TEST_F(Sync, KksCodesRebindOperandsAndPins)
{
    project.builder().pou(QStringLiteral("PROGRAM P2 VAR X : INT; END_VAR"), QString(), vp::PouLang::LD);
    ASSERT_TRUE(project.builder().ok()) << project.builder().errors().join('\n').toStdString();
    body({"A <FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y"});
    CBaseDB* p1 = local("P2", "X");
    ASSERT_NE(p1, nullptr);
    p1->SetRefName("K-P1");
    p1->SetComment("setpoint");
    global("gA")->SetRefName("K-GA");
    global("gA")->SetComment("upper limit");
    auto* box = qobject_cast<CLDBox*>(find(LDBox, "FbIO"));
    ASSERT_NE(box, nullptr);
    CLDInPin* in2 = box->GetInPin(2);
    struct Row {
        const char* what;
        const char* kks;
        const char* name;
        const char* comment;
        bool changed;
    };
    const Row rows[] = {
        {"a local of another program", "K-P1", "P2.X", "setpoint", true},
        {"the same again in other letters", "k-p1", "P2.X", "setpoint", false},
        {"a global variable", "K-GA", "gA", "upper limit", true},
        {"a code no variable carries", "K-NONE", "", "", true},
        {"no variable again", "K-NONE", "", "", false},
    };
    // Each code typed into the pin's KKS field.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pou->SetPOUChanged(false);
        write(box, 13, 2, QLatin1String(row.kks));
        EXPECT_EQ(in2->GetText(), QLatin1String(row.name));
        EXPECT_EQ(in2->GetCommentText(), QString::fromUtf8(row.comment));
        EXPECT_EQ(in2->GetKKSText(), QLatin1String(row.kks)) << "the typed code stays";
        EXPECT_EQ(pou->IsPOUChanged(), row.changed);
    }
    // Only the letter case of the name differs: no change, new spelling.
    write(box, 7, 2, QStringLiteral("GA"));
    ASSERT_EQ(in2->GetText(), "GA");
    ASSERT_EQ(in2->GetCommentText(), "upper limit");
    pou->SetPOUChanged(false);
    EXPECT_FALSE(pou->IsUpdateByAlias("GA", "K-GA", "upper limit", "K-GA"));
    EXPECT_TRUE(pou->IsUpdateByAlias("GA", "K-GA", "upper limit", "K-P1"));
    write(box, 13, 2, QStringLiteral("K-GA"));
    EXPECT_EQ(in2->GetText(), "gA");
    EXPECT_FALSE(pou->IsPOUChanged());
}

TEST_F(Sync, TheWholeBodyFollowsTheDeclarations)
{
    body({"A <FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=A X=I2> => A", "B => %QX0.1", "B <ADD IN0=<MUL IN0=I1 IN1=I1 | OUT=> IN1=I1 | OUT=I3> => Y"});
    CBaseDB* a = ownVar("A");
    CBaseDB* i1 = ownVar("I1");
    ASSERT_TRUE(a && i1);
    a->SetComment("start");
    a->SetRefName("K-A");
    i1->SetComment("count");
    // The synchronisation the workbench runs when a variable table commits a
    // declaration, a save or a search (the workbench suite drives that road).
    pou->UpdateForSyncWithVar();
    auto* contact = qobject_cast<CLDOperandElement*>(find(LDContact, "A"));
    auto* coil = qobject_cast<CLDOperandElement*>(find(LDOutput, "A"));
    auto* fb = qobject_cast<CLDBox*>(find(LDBox, "FbIO"));
    ASSERT_TRUE(contact && coil && fb);
    for (CLDOperandElement* e : {contact, coil}) {
        EXPECT_EQ(e->GetCommentText(), "start");
        EXPECT_EQ(e->GetKKSText(), "K-A");
    }
    EXPECT_EQ(fb->GetInPin(1)->GetCommentText(), "start");
    EXPECT_EQ(fb->GetOutPin(1)->GetKKSText(), "K-A");
    EXPECT_EQ(fb->GetInPin(2)->GetCommentText(), "count");

    // A changed comment reaches every element on the variable, except a pin
    // an assignment element is linked into (its comment typed by the user).
    auto* add = qobject_cast<CLDBox*>(find(LDBox, "ADD"));
    ASSERT_NE(add, nullptr);
    write(add, 11, 1, QStringLiteral("kept"));
    a->SetComment("begin");
    i1->SetComment("counter");
    pou->UpdateForSyncWithVar();
    EXPECT_EQ(contact->GetCommentText(), "begin");
    EXPECT_EQ(coil->GetCommentText(), "begin");
    EXPECT_EQ(fb->GetInPin(1)->GetCommentText(), "begin");
    EXPECT_EQ(add->GetInPin(2)->GetCommentText(), "counter");
    EXPECT_EQ(add->GetInPin(1)->GetCommentText(), "kept");

    // The operands' variable no longer declared: the coil keeps the KKS text
    // it showed, the contact shows none.
    CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("Main"));
    ASSERT_NE(group, nullptr);
    std::unique_ptr<CBaseDB> removed(group->RemoveVar(QStringLiteral("A"), false));
    ASSERT_EQ(removed.get(), a);
    pou->UpdateForSyncWithVar();
    EXPECT_EQ(contact->GetKKSText(), "");
    EXPECT_EQ(coil->GetKKSText(), "K-A");
    EXPECT_EQ(contact->GetCommentText(), "");
    ASSERT_TRUE(group->AddCommonVar(removed.release()));
    pou->UpdateForSyncWithVar();
    ASSERT_EQ(coil->GetKKSText(), "K-A");
    ASSERT_EQ(contact->GetKKSText(), "K-A");

    // Direct addresses typed over the operands show no KKS text: the commit
    // clears what the coil showed, and an address names no variable.
    {
        vp::test::ScriptedUiHost ui;
        CLDView view(pou);
        view.resize(1200, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(ldtest::typeOver(view, contact->GetTextRect().center(), QStringLiteral("%IX0.0")));
        ASSERT_TRUE(ldtest::typeOver(view, coil->GetTextRect().center(), QStringLiteral("%QX0.0")));
    }
    contact = qobject_cast<CLDOperandElement*>(find(LDContact, "%IX0.0"));
    coil = qobject_cast<CLDOperandElement*>(find(LDOutput, "%QX0.0"));
    ASSERT_TRUE(contact && coil) << ldtest::describe(pou).toStdString();
    EXPECT_EQ(contact->GetKKSText(), "");
    EXPECT_EQ(coil->GetKKSText(), "");
    EXPECT_EQ(contact->GetCommentText(), "");

    QStringList list;
    pou->FillEnumTypeArray(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(Sync, AddressesByReferenceKind)
{
    body({"gA => Y"});
    CBaseDB* ga = global("gA");
    ga->SetAddress("%MX0.1");
    auto* contact = qobject_cast<CLDOperandElement*>(find(LDContact, "gA"));
    ASSERT_NE(contact, nullptr);
    for (quint16 kind : {quint16(0), quint16(2), quint16(5), quint16(3)}) {
        SCOPED_TRACE(kind);
        ga->SetRefID(kind);
        contact->SetAddressText("old");
        pou->UpdateElementContentByVar("gA", contact, nullptr, nullptr);
        EXPECT_EQ(contact->GetAddressText(), kind <= 2 ? QStringLiteral("%MX0.1") : QStringLiteral("old"));
        contact->SetAddressText("old");
        pou->ChangeElementContent(contact, "gA", 0);
        EXPECT_EQ(contact->GetAddressText(), kind <= 2 || kind == 5 ? QStringLiteral("%MX0.1") : QStringLiteral("old"));
    }
    // A constant shows no comment nor KKS and keeps its address text.
    contact->SetAddressText("old");
    contact->SetCommentText("c");
    pou->UpdateElementContentByVar("TRUE", contact, nullptr, nullptr);
    EXPECT_EQ(contact->GetCommentText(), "");
    EXPECT_EQ(contact->GetAddressText(), "old");
    // Kind 0 refreshes only the addresses of contacts and coils.
    contact->SetCommentText("c");
    pou->UpdateAdressString(0);
    EXPECT_EQ(contact->GetCommentText(), "c");
}

// --- display form ---

TEST_F(Sync, DisplayFormOfOperandsOfflineAndOnline)
{
    body({"A => Y", "%ix0.0 => B", "<ADD IN0=ar[3] IN1=I1 | OUT=I2> => Y"});
    auto recognised = [&](const QString& text) {
        auto info = std::make_unique<CElementTextInfo>();
        QString error;
        RecognizeElementText(text, pou, info.get(), error);
        return info;
    };
    CBaseDB* a = ownVar("A");
    ASSERT_NE(a, nullptr);
    struct Row {
        const char* what;
        const char* text;
        bool online;
        const char* value;  // the variable's online value ("" none)
        bool forced;
        const char* debug;  // debug value ("" not a debug variable)
        const char* shown;
        bool fill;
        QColor colour;
    };
    const QColor white(255, 255, 255);
    const Row rows[] = {
        {"constant offline", "16#ab", false, "", false, "", "16#AB", false, GetLDColor(9)},
        {"typed constant keeps its prefix", "word#16#ab", false, "", false, "", "word#16#AB", false, GetLDColor(9)},
        {"direct address", "%ix0.0", false, "", false, "", "%IX0.0", false, QColor()},
        {"TRUE online", "A", true, "TRUE", false, "", "A=TRUE  ", true, white},
        {"true in small letters", "A", true, "true", false, "", "A=true  ", true, white},
        {"FALSE online", "A", true, "FALSE", false, "", "A=FALSE  ", false, GetLDColor(17)},
        {"forced and TRUE", "A", true, "TRUE", true, "", "A=TRUE  ", true, GetLDColor(11)},
        {"no value", "A", true, "", false, "", "A", false, GetLDColor(17)},
        {"debug value", "A", true, "TRUE", false, "7", " A=TRUE    <7> ", true, white},
        {"constant online", "16#ab", true, "", false, "", "16#AB", false, GetLDColor(9)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CAppGlobalFunc::SetOnlineProjectFlag(row.online ? 1 : 0);
        pou->SetPOUChanged(false);
        a->SetOnlineValue(QLatin1String(row.value));
        a->SetManu(row.forced);
        a->SetDebugVar(*row.debug != 0);
        a->SetDebugValue(QLatin1String(row.debug));
        QString text = QLatin1String(row.text);
        bool fill = !row.fill;
        const auto info = recognised(text);
        const QColor colour = pou->GetTextAndColor(text, fill, *info, false, row.online ? a : nullptr);
        EXPECT_EQ(text, QLatin1String(row.shown));
        EXPECT_EQ(fill, row.fill);
        if (row.colour.isValid())
            EXPECT_EQ(colour.name(), row.colour.name());
    }
    a->SetManu(false);
    a->SetDebugVar(false);

    // Array elements online: by their monitor record, which the view's
    // online refresh makes for the element a box's pin names ("TRUE" on the
    // power-flow colour).
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    QString text;
    bool fill = true;
    {
        ldtest::OnlineView online(pou);
        online.refresh();
        CArrayMonitorInfo* record = nullptr;
        ASSERT_TRUE(pou->LookupArrayMonitorInfo("AR[3]", record) && record);
        auto* add = qobject_cast<CLDBox*>(find(LDBox, "ADD"));
        ASSERT_NE(add, nullptr);
        CLDInPin* pin = add->GetInPin(1);
        // A constant element is registered as its own variable; the
        // controller's value reaches it and its record alike.
        ASSERT_NE(pin->GetOnlineVar(), nullptr);
        record->SetOnlineValue("42");
        pin->GetOnlineVar()->SetOnlineValue("42");
        text = pin->GetText();
        EXPECT_EQ(pou->GetTextAndColor(text, fill, pin->m_textInfo, false, pin->GetOnlineVar()), QColor(0, 0, 0));
        EXPECT_EQ(text, "ar[3]=42  ");
        EXPECT_FALSE(fill);
    }

    // TRANS is a keyword only in a transition, in any letter case.
    text = "trans";
    EXPECT_NE(pou->GetTextAndColor(text, fill, *recognised(text), false, nullptr), GetLDColor(8));
    CLDPOU transition;
    transition.SetPOUType(vp::PouType::Transition);
    for (const char* spelling : {"TRANS", "Trans"}) {
        text = QLatin1String(spelling);
        EXPECT_EQ(transition.GetTextAndColor(text, fill, CElementTextInfo(), false, nullptr), GetLDColor(8));
    }
}

// In a function block shown through an instance, an array element is
// looked up by the instance's path: the program that holds the instance,
// shown online, opens the block for it from its box, and the block's view
// registers the element under that path.
TEST_F(Sync, ArrayElementsOfAFunctionBlockByInstancePath)
{
    project.builder()
        .pou(QStringLiteral("FUNCTION_BLOCK FbArr VAR_OUTPUT Q : BOOL; END_VAR VAR arr : ARRAY[0..3] OF BOOL; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM P3 VAR FBA1 : FbArr; Y : BOOL; END_VAR"), QString(), vp::PouLang::LD)
        .task(QStringLiteral("T1"), 0, 10000, {QStringLiteral("P3")});
    ASSERT_TRUE(project.builder().ok()) << project.builder().errors().join('\n').toStdString();
    auto* fb = qobject_cast<CLDPOU*>(project.builder().pouNamed("FbArr"));
    auto* program = qobject_cast<CLDPOU*>(project.builder().pouNamed("P3"));
    ASSERT_TRUE(fb && program);
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(fb, {QStringLiteral("arr[3] => Q")}, &error)) << error.toStdString();
    ASSERT_TRUE(ldtest::buildSyncedBody(program, {QStringLiteral("<FbArr:FBA1 | Q=Y> => Y")}, &error))
        << error.toStdString();
    ldtest::OnlineView shown(program);
    shown.refresh();
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(program, LDBox, "FbArr"));
    ASSERT_NE(box, nullptr);
    ldtest::press(*shown.view(), box->GetFrameRect().center());
    ASSERT_EQ(program->CurrentElement(), box);
    shown.view()->getScene()->OnShowFBBox();
    EXPECT_EQ(fb->GetFBInstanceName(), "P3.FBA1");

    ldtest::OnlineView body(fb);
    body.refresh();
    CArrayMonitorInfo* record = nullptr;
    ASSERT_TRUE(fb->LookupArrayMonitorInfo("P3.FBA1.ARR[3]", record) && record);
    auto* contact = qobject_cast<CLDOperandElement*>(ldtest::findElement(fb, LDContact, "arr[3]"));
    ASSERT_NE(contact, nullptr);
    // The element registered is the instance's, not the declaration's.
    CBaseDB* declared = nullptr;
    ASSERT_TRUE(fb->LookupLocalVar("ARR", declared) && declared);
    CBaseDB* instanceArr = nullptr;
    CBaseDB* instance = fb->GetFBOnlineFather();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Lookup("ARR", instanceArr) && instanceArr);
    ASSERT_NE(contact->GetOnlineVar(), nullptr);
    EXPECT_EQ(contact->GetOnlineVar()->parent(), instanceArr);
    EXPECT_NE(contact->GetOnlineVar()->parent(), declared);
    record->SetOnlineValue("TRUE");
    contact->GetOnlineVar()->SetOnlineValue("TRUE");
    QString text = "arr[3]";
    bool fill = false;
    EXPECT_EQ(fb->GetTextAndColor(text, fill, contact->TextInfo(), false, contact->GetOnlineVar()),
              QColor(255, 255, 255));
    EXPECT_EQ(text, "arr[3]=TRUE  ");
    EXPECT_TRUE(fill);
}

// What the view's online refresh registers: the variables of the networks
// it shows, in programs only.
TEST_F(Sync, CollectionRegistersTheVisibleNetworksOfProgramsOnly)
{
    body({"A => Y", "B <ADD IN0=I1 IN1=AR[2] | OUT=I2> => AR[1]"});
    CBaseDB* a = ownVar("A");
    CBaseDB* b = ownVar("B");
    auto monitored = [&] { return CAppGlobalFunc::GetOnlineMonitorList(); };
    {
        ldtest::OnlineView online(pou);
        online.refresh();
        EXPECT_TRUE(monitored().contains(a));
        EXPECT_TRUE(monitored().contains(b));
        // A coil's array target (a logic text of a compiled body) becomes a
        // monitor record once per collection.
        CArrayMonitorInfo* record = nullptr;
        EXPECT_TRUE(pou->LookupArrayMonitorInfo("AR[1]", record) && record);
        // Made so small that it shows the first network only: the second
        // network's variables are released; its elements keep their
        // variable pointers.
        CLDElement* second = pou->GetElement(pou->Root()->GetChildID(1));
        const int shown = int(second->GetRect().top()) - 4;
        online.view()->resize(online.view()->width(),
                              shown + online.view()->height() - online.view()->viewport()->height());
        QApplication::processEvents();
        ASSERT_LT(online.view()->visibleRect().bottom(), second->GetRect().top());
        online.refresh();
        EXPECT_TRUE(monitored().contains(a));
        EXPECT_FALSE(monitored().contains(b));
        EXPECT_EQ(static_cast<CLDOperandElement*>(find(LDContact, "B"))->GetOnlineVar(), b);
        // Offline: nothing stays.
        online.offline();
        EXPECT_FALSE(monitored().contains(a));
        EXPECT_EQ(static_cast<CLDOperandElement*>(find(LDContact, "B"))->GetOnlineVar(), nullptr);
    }

    // A function registers nothing but still releases what it had.
    auto* fn = qobject_cast<CLDPOU*>(project.builder().pouNamed("F"));
    ASSERT_NE(fn, nullptr);
    const int before = monitored().size();
    ldtest::OnlineView online(fn);
    online.refresh();
    EXPECT_EQ(monitored().size(), before);
}

// --- box updates ---

TEST_F(Sync, BoxesFollowTheirInterface)
{
    body({"A <FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y", "B => MOV(<FbIO:FB1 IN1=A IN2=I3 X=I2 | ~ENO Q= X=> -> Y)"});
    auto* fb = qobject_cast<CLDBox*>(find(LDBox, "FbIO"));
    ASSERT_NE(fb, nullptr);
    const int id = fb->GetID();
    // The box was made when FbIO had no IN2 and an input OLD.
    fb->InPins().at(2)->SetPinName("OLD");
    fb->InPins().at(2)->SetText("I3");
    pou->UpdateBox("fbio", QString(), QString(), 0);
    fb = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(fb, nullptr);
    QStringList pins;
    for (const CLDInPin* pin : fb->InPins())
        pins << pin->GetPinName() + "=" + pin->GetText();
    EXPECT_EQ(pins.join(' ').toStdString(), "EN= IN1=A IN2=??? X=I2");
    EXPECT_EQ(fb->GetInstanceName(), "FB1");
    EXPECT_TRUE(pou->IsPOUChanged());

    // The box under the assignment element keeps EN and ENO hidden.
    CLDBox* nested = nullptr;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDBox && e->GetID() != id && !e->IsDetached())
            nested = qobject_cast<CLDBox*>(e);
    ASSERT_NE(nested, nullptr);
    const int nestedId = nested->GetID();
    pou->UpdataOneBox(nested, "FbIO");
    EXPECT_EQ(nested->GetID(), nestedId);
    EXPECT_FALSE(nested->GetInPin(0)->m_bShown);
    EXPECT_FALSE(nested->GetOutPin(0)->m_bShown);

    // Another type typed: the operands go to the first shown inputs of TON.
    CLDBox* box = fb;
    pou->UpdataOneBox(box, "ton");
    EXPECT_EQ(box->GetID(), id);
    EXPECT_EQ(box->GetText(), "TON");
    ASSERT_GE(box->InPins().size(), 3);
    EXPECT_EQ(box->GetInPin(1)->GetPinName(), "IN");
    EXPECT_EQ(box->GetInPin(1)->GetText(), "A");
    EXPECT_EQ(box->GetInPin(2)->GetPinName(), "PT");
    EXPECT_EQ(box->GetInstanceName(), "FB1");
    EXPECT_FALSE(box->IsDetached());

    // The instance's pin layout: a box of the instance's type that shows no
    // pin on a side shows EN and ENO again; an instance of another type
    // (TOF1 on a TON box) leaves the box alone.
    struct Layout {
        const char* instance;
        char mode;
        const char* type;
        bool shown;
    };
    for (const Layout& row : {Layout{"TON1", 1, "", true}, Layout{"TON1", 2, "ton", true},
                              Layout{"TON1", 2, "TOF", false}, Layout{"TOF1", 0, "", false}}) {
        SCOPED_TRACE(std::string(row.instance) + " mode " + std::to_string(int(row.mode)) + " " + row.type);
        box->SetInstanceName(QLatin1String(row.instance));
        for (CLDOutPin* pin : box->OutPins())
            pin->m_bShown = false;
        box->GetInPin(0)->m_bShown = false;
        pou->UpdataBoxToFBVar(QStringLiteral("ton1"), QLatin1String(row.type), row.mode);
        EXPECT_EQ(box->GetOutPin(0)->m_bShown, row.shown);
        EXPECT_EQ(box->GetInPin(0)->m_bShown, row.shown);
    }

    // Renamed without an editor: nothing marked changed.
    pou->SetPOUChanged(false);
    pou->ChangeBoxName("TON", "TON2");
    EXPECT_EQ(box->GetText(), "TON2");
    EXPECT_FALSE(pou->IsPOUChanged());
}

// A function's own outputs stand between ENO and its result pin: a rebuilt
// box keeps their operands by name, the layout names an unnamed result pin
// after the function, and a rename renames the result pin, not an output.
TEST_F(Sync, FunctionOutputsFollowTheInterface)
{
    project.builder().pou(
        QStringLiteral("FUNCTION FO : INT VAR_INPUT A : INT; END_VAR VAR_OUTPUT O1 : INT; O2 : BOOL; END_VAR"),
        QString(), vp::PouLang::LD);
    ASSERT_TRUE(project.builder().ok()) << project.builder().errors().join('\n').toStdString();
    body({"<FO A=I1 | O1=I2 O2=B FO=I3> => Y"});
    auto* box = qobject_cast<CLDBox*>(find(LDBox, "FO"));
    ASSERT_NE(box, nullptr);
    const int id = box->GetID();
    auto outputs = [&] {
        QStringList pins;
        for (const CLDOutPin* pin : box->OutPins())
            pins << pin->GetPinName() + "=" + pin->GetText();
        return pins.join(' ').toStdString();
    };
    // The box was made when the second output was called OLD.
    box->OutPins().at(2)->SetPinName("OLD");
    pou->UpdateBox("fo", QString(), QString(), 0);
    box = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(outputs(), "ENO= O1=I2 O2=??? FO=I3");

    box->OutPins().last()->SetPinName(QString());
    pou->CalcElementSize();
    EXPECT_EQ(box->OutPins().last()->GetPinName(), "FO");

    pou->ChangeBoxName("FO", "FO2");
    EXPECT_EQ(box->GetText(), "FO2");
    EXPECT_EQ(box->OutPins().at(1)->GetPinName(), "O1");
    EXPECT_EQ(box->OutPins().last()->GetPinName(), "FO2");
}

// A removed box (detached, kept for undo) is not rebuilt, but it is renamed
// with its type, so that undo brings back a box of the current name; a
// rebuilt function block box without an instance name gets "???".
TEST_F(Sync, DetachedBoxesAreRenamedButNotRebuilt)
{
    body({"A <FbIO:FB1 IN1=A | Q=B> => Y", "C <FbIO:FB1 IN1=C | Q=B> => Z"});
    auto* kept = qobject_cast<CLDBox*>(find(LDBox, "FbIO", 0));
    auto* removed = qobject_cast<CLDBox*>(find(LDBox, "FbIO", 1));
    ASSERT_TRUE(kept && removed);
    const int keptId = kept->GetID();
    const int second = pou->Root()->GetChildID(1);
    pou->Root()->RemoveChild(second);
    pou->RemoveElement(pou->GetElement(second), true);
    pou->CalcRelation();
    ASSERT_TRUE(removed->IsDetached());
    kept->SetInstanceName(QString());
    removed->InPins().at(1)->SetPinName("OLD");
    pou->UpdateBox("fbio", QString(), QString(), 1);
    kept = qobject_cast<CLDBox*>(pou->GetElement(keptId));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetInstanceName(), "???");
    EXPECT_EQ(pou->GetElement(removed->GetID()), removed) << "the removed box is the same object";
    EXPECT_EQ(removed->InPins().at(1)->GetPinName(), "OLD");
    pou->ChangeBoxName("FBIO", "FbNew");
    EXPECT_EQ(kept->GetText(), "FbNew");
    EXPECT_EQ(removed->GetText(), "FbNew");
}

// A POU renamed in the project tree: the workbench tells every POU the old
// and the new name (mode 0), after the project already knows only the new
// one. The boxes take the new name and keep their pins and operands.
TEST_F(Sync, ARenamedPouRenamesItsBoxesWithTheirPins)
{
    project.builder().pou(
        QStringLiteral("FUNCTION FO : INT VAR_INPUT A : INT; END_VAR VAR_OUTPUT O1 : INT; END_VAR"), QString(),
        vp::PouLang::LD);
    ASSERT_TRUE(project.builder().ok()) << project.builder().errors().join('\n').toStdString();
    // The last network's box was typed with the new name before any POU had it.
    body({"A <FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y", "<FO A=I1 | O1=I2 FO=I3> => Y", "<FbRenamed> => Z"});
    auto* waiting = qobject_cast<CLDBox*>(find(LDBox, "FBRENAMED"));
    ASSERT_NE(waiting, nullptr);
    ASSERT_EQ(waiting->GetBoxType(), LDBoxUnknown);
    const int waitingId = waiting->GetID();
    auto pins = [](const CLDBox* box) {
        QStringList out;
        for (const CLDInPin* pin : box->InPins())
            out << pin->GetPinName() + "=" + pin->GetText();
        out << "|";
        for (const CLDOutPin* pin : box->OutPins())
            out << pin->GetPinName() + "=" + pin->GetText();
        return out.join(' ').toStdString();
    };
    struct Row {
        const char* oldName;
        const char* newName;
        int type;
        std::string pins;  // with "@" for the new name
    };
    const QList<Row> rows = {
        {"FbIO", "FbRenamed", LDBoxFB, "EN= IN1=A IN2=I1 X=I2 | ENO= Q=B X=I2"},
        {"FO", "FRenamed", LDBoxFunction, "EN= A=I1 | ENO= O1=I2 @=I3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.oldName);
        auto* box = qobject_cast<CLDBox*>(find(LDBox, QLatin1String(row.oldName)));
        ASSERT_NE(box, nullptr);
        const int id = box->GetID();
        CPOU* renamed = nullptr;
        ASSERT_TRUE(station->POUs().Lookup(QLatin1String(row.oldName), renamed));
        renamed->SetPOUName(QLatin1String(row.newName));
        station->POUs().Rename(QLatin1String(row.oldName), QLatin1String(row.newName));
        pou->SetPOUChanged(false);
        CPOU::UpdatePouBox(QLatin1String(row.oldName), QLatin1String(row.newName), QString(), 0);
        box = qobject_cast<CLDBox*>(pou->GetElement(id));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetText(), QLatin1String(row.newName));
        EXPECT_EQ(box->GetBoxType(), row.type);
        std::string want = row.pins;
        if (want.find('@') != std::string::npos)
            want.replace(want.find('@'), 1, row.newName);
        EXPECT_EQ(pins(box), want);
        if (row.type == LDBoxFunction)
            EXPECT_FALSE(pou->IsPOUChanged()) << "no editor is open on the body";
    }
    // The waiting box took the interface of the POU that got its name.
    waiting = qobject_cast<CLDBox*>(pou->GetElement(waitingId));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->GetBoxType(), LDBoxFB);
    QStringList names;
    for (const CLDInPin* pin : waiting->InPins())
        names << pin->GetPinName();
    EXPECT_EQ(names.join(' ').toStdString(), "EN IN1 IN2 X");

    // An imported POU that overwrote nothing comes without an old name: a box
    // without a type name stays as it is.
    CLDBox* unnamed = pou->MakeNewBox(QString(), nullptr, QString());
    ASSERT_NE(unnamed, nullptr);
    CPOU::UpdatePouBox(QString(), QStringLiteral("FRenamed"), QString(), 0);
    EXPECT_EQ(unnamed->GetText(), QString());
    EXPECT_EQ(unnamed->GetBoxType(), LDBoxUnknown);
}

// --- find and replace ---

struct Replace : Sync {
    bool run(const QString& find, const QString& with, char mode, bool whole = false, bool cs = false)
    {
        return pou->OnGlobalReplace(find, with, whole, cs, mode, true);
    }
    // "<part>@<position>" of the state after a find-next hit.
    QString at() const
    {
        const tagSearchAndReplace& s = pou->SearchState();
        return QStringLiteral("%1:%2@%3").arg(s.element).arg(int(s.part)).arg(s.position);
    }
};

TEST_F(Replace, FindNextTakesTheCommentFirstAndStartsAgainAfterTheEnd)
{
    body({"A => Y", "abc => Y"});
    pou->SetComment("ABC abc");
    const int contact = find(LDContact, "abc")->GetID();
    QStringList hits;
    for (int i = 0; i < 4; ++i)
        hits << (run("abc", QString(), 0) ? at() : QStringLiteral("end"));
    EXPECT_EQ(hits.join(' ').toStdString(),
              QStringLiteral("1:6@3 1:6@7 %1:5@3 end").arg(contact).toStdString());
    EXPECT_TRUE(station->ReplaceRestart());
    // The next call starts again at the comment.
    ASSERT_TRUE(run("abc", QString(), 0));
    EXPECT_EQ(at(), "1:6@3");
    station->ReplaceRestart() = true;
    // The whole comment with whole text: one hit at 0; a part of it none.
    ASSERT_TRUE(run("ABC abc", QString(), 0, true));
    EXPECT_EQ(at(), "1:6@7");
    station->ReplaceRestart() = true;
    EXPECT_FALSE(run("AB", QString(), 0, true));
}

// A comment hit that no longer stands where it was found (the comment
// changed in between) is not spliced: the comment would be corrupted.
TEST_F(Replace, AStaleCommentHitIsLeftAlone)
{
    body({"A => Y"});
    pou->SetComment("abc abc");
    ASSERT_TRUE(run("abc", QString(), 0));
    EXPECT_EQ(at(), "1:6@3");
    pou->SetComment("xyz abc");
    ASSERT_TRUE(run("abc", "Q", 1));
    EXPECT_EQ(pou->GetComment(), "xyz abc");
    EXPECT_TRUE(pou->UndoList().isEmpty());
    // The next hit is replaced as usual.
    run("abc", "Q", 1);
    EXPECT_EQ(pou->GetComment(), "xyz Q");
}

// The project model asks a POU whether it holds a hit before it replaces
// there; the LD body answers through the model's own operation.
TEST_F(Replace, ThePreTestThroughTheProjectModelSeesTheElementTexts)
{
    body({"Motor => Y", "<ADD IN0=I1 IN1=I2 | OUT=I3> => Z"});
    CPOU* model = pou;
    quint8 mode = 1;
    EXPECT_TRUE(model->OnPreReplace("motor", "X", false, false, mode, false, false));
    EXPECT_FALSE(model->OnPreReplace("motor", "X", false, true, mode, false, false));
    EXPECT_TRUE(model->OnPreReplace("I2", "X", true, true, mode, false, false));
    EXPECT_FALSE(model->OnPreReplace("Mot", "X", true, false, mode, false, false));
    EXPECT_FALSE(model->OnPreReplace("nothing", "X", false, false, mode, false, false));
}

TEST_F(Replace, AnEmptyFindTextFindsAndChangesNothing)
{
    body({"A => Y"});
    pou->SetComment("ABC abc");
    const QByteArray before = ldtest::saveBytes(pou);
    for (char mode : {0, 1, 2})
        EXPECT_FALSE(run(QString(), "X", mode)) << int(mode);
    char mode = 2;
    EXPECT_FALSE(pou->OnReplace(QString(), "X", false, false, mode));
    quint8 preMode = 2;
    EXPECT_FALSE(static_cast<CPOU*>(pou)->OnPreReplace(QString(), "X", false, false, preMode, false, false));
    QString empty;
    QString with = "X";
    EXPECT_EQ(pou->CheckReplaceCondition(empty, with, 2), -1);
    station->FindHitCount() = 0;
    pou->OnSearch(QString(), false, false);
    EXPECT_EQ(station->FindHitCount(), 0);
    EXPECT_EQ(ldtest::saveBytes(pou), before);
}

TEST_F(Replace, ReplaceAllOfTypeNamesKeepsOrRebuildsBoxes)
{
    body({"A <ADD IN0=I1 IN1=I2 | OUT=I3> => Y"});
    auto* add = qobject_cast<CLDBox*>(find(LDBox, "ADD"));
    ASSERT_NE(add, nullptr);
    const int id = add->GetID();
    ASSERT_FALSE(run("ADD", "MUL", 2));
    auto* mul = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(mul, nullptr);
    EXPECT_EQ(mul, add) << "renamed in place";
    EXPECT_EQ(mul->InPins().size(), 3);
    EXPECT_EQ(mul->GetText(), "MUL");
    EXPECT_EQ(mul->GetInPin(1)->GetText(), "I1");
    EXPECT_EQ(mul->GetInPin(2)->GetText(), "I2");
    EXPECT_EQ(mul->GetOutPin(1)->GetText(), "I3");

    // Undone: the ADD box as it was, under its ID.
    const QByteArray renamed = ldtest::saveBytes(pou);
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(pou->GetElement(id)->GetText(), "ADD");
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(ldtest::saveBytes(pou), renamed);
    ASSERT_TRUE(pou->Undo());

    ASSERT_FALSE(run("ADD", "LIMIT", 2));
    auto* limit = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->GetText(), "LIMIT");
    EXPECT_EQ(limit->InPins().size(), 4) << "rebuilt with LIMIT's inputs";
    EXPECT_EQ(limit->GetInPin(1)->GetText(), "I1");
    EXPECT_FALSE(limit->IsDetached());

    // Replace one: the new name is trimmed of white space (tabs too).
    station->ReplaceRestart() = true;
    ASSERT_TRUE(run("LIMIT", QString(), 0));
    ASSERT_FALSE(run("LIMIT", "\tSEL ", 1));
    EXPECT_EQ(pou->GetElement(id)->GetText(), "SEL");
}

TEST_F(Replace, ReplacementsAreUndoneStepByStep)
{
    body({"I1 => Y", "B <ADD IN0=I1 IN1=I2 | OUT=I1> => Y"});
    pou->SetComment("uses I1");
    const QByteArray before = ldtest::saveBytes(pou);
    ASSERT_FALSE(run("I1", "I2", 2));
    EXPECT_EQ(find(LDContact, "I1"), nullptr);
    EXPECT_EQ(pou->GetComment(), "uses I2");
    int undone = 0;
    while (pou->Undo())
        ++undone;
    EXPECT_EQ(undone, 4) << "the comment, the contact and the box twice";
    EXPECT_EQ(pou->GetComment(), "uses I1");
    EXPECT_EQ(ldtest::saveBytes(pou), before);

    // Only the letter case of the comment changes: no undo step.
    const int steps = pou->UndoList().size();
    station->ReplaceRestart() = true;
    ASSERT_FALSE(run("uses", "USES", 2, false, true));
    EXPECT_EQ(pou->GetComment(), "USES I1");
    EXPECT_EQ(pou->UndoList().size(), steps);
}

TEST_F(Replace, ResultPositionsSelectAndOpenTheComment)
{
    body({"A => Y", "B => Y"});
    pou->SetComment("ABC abc");
    CLDView view(pou);
    view.resize(900, 400);
    CLDElement* b = find(LDContact, "B");
    CElementPosition where;
    where.SetLDNetworkIDAndElementID(short(b->GetNetworkID()), short(b->GetID()));
    where.SetPartCode(5);
    ASSERT_TRUE(pou->FindErrorElementPosition(&where));
    EXPECT_EQ(pou->CurrentElement(), b);
    EXPECT_EQ(pou->ChosenPart(), 5);
    EXPECT_EQ(pou->SelectionNetwork(), b->GetNetworkID());
    CElementPosition* described = &where;
    ASSERT_TRUE(pou->GetCurSelectElementPostion(described));
    EXPECT_EQ(described->GetModuleName(), pou->GetPOUName());

    // A check record's position selects the element it names.
    find(LDOutput, "Y", 1)->SetText("NOSUCH");
    EXPECT_FALSE(pou->CheckPOUErrors());
    ASSERT_FALSE(pou->GetErrorList().isEmpty());
    CError* record = pou->GetErrorList().first();
    ASSERT_TRUE(pou->FindErrorElementPosition(&record->GetElementPosition()));
    ASSERT_NE(pou->CurrentElement(), nullptr);
    EXPECT_EQ(pou->CurrentElement()->GetText(), "NOSUCH");
    EXPECT_EQ(pou->ChosenPart(), 1);

    // The comment's result opens its editor with the hit selected.
    station->ReplaceRestart() = true;
    ASSERT_TRUE(run("abc", QString(), 0));
    ASSERT_TRUE(run("abc", QString(), 0));
    CLabelEdit* edit = view.getScene()->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->textCursor().selectedText(), "abc");
    EXPECT_EQ(edit->textCursor().selectionStart(), 4);
    EXPECT_EQ(pou->GetSelectStringWhenFindReplace(), "abc");
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_comment_found")).isEmpty());
}

}  // namespace

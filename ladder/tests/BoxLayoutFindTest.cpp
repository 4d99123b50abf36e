// The geometry of boxes and assignment elements in layout units, and how
// find, find all and replace walk their texts, nested boxes included.

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <gtest/gtest.h>

namespace {

struct BoxLayout : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;
    int u = 0;

    void SetUp() override
    {
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
        u = pou->LDLayoutUnit();
    }
    void TearDown() override
    {
        project.reset();
    }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, lines, &error)) << error.toStdString();
        ASSERT_TRUE(pou->CalcElementSize());
        ASSERT_TRUE(pou->CalcElementPosition(5, 5));
    }
    CLDBox* box(const char* type, int nth = 0) const
    {
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String(type) && nth-- == 0)
                return b;
        return nullptr;
    }
    // The line records of a kind whose link is the pin.
    static QList<LDLineSegment> lines(const CLDElement* e, int kind, int link)
    {
        QList<LDLineSegment> out;
        for (const LDLineSegment& l : e->Lines())
            if (l.kind == kind && l.link == link)
                out << l;
        return out;
    }
};

TEST_F(BoxLayout, FrameRowsAndPowerLine)
{
    body({QStringLiteral("A <F A=I1 B=I2 | F=I3> => Y"), QStringLiteral("<ADD ~EN IN0=I1 IN1=I2 | OUT=I3> => Y"),
          QStringLiteral("<ADD !IN0=I1 IN1=I2 | !OUT=I3> => Y")});
    // A function box: no instance texts; the power line lies a type name
    // line and u/2 + 4 below the top, and the frame starts at the top.
    CLDBox* f = box("F");
    ASSERT_NE(f, nullptr);
    const int nameH = int(f->GetTypeNameRect().height());
    EXPECT_EQ(f->GetAbove(), nameH + u / 2 + 4);
    EXPECT_EQ(f->GetFrameRect().top(), f->GetRect().top());
    EXPECT_GE(f->GetFrameRect().width(), 2 * int(2.5 * u) + 6);
    EXPECT_EQ(f->GetRect().height() - f->GetAbove(), f->GetBelow());
    // Power wires into EN and out of ENO on the power line; stubs of u.
    const int power = int(f->GetRect().top()) + f->GetAbove();
    const QList<LDLineSegment> en = lines(f, 2, 0);
    ASSERT_EQ(en.size(), 2);
    EXPECT_EQ(en.at(0).y1, power);
    EXPECT_EQ(en.at(0).x2, int(f->GetRect().left()) - 1);
    EXPECT_EQ(en.at(1).x1 - en.at(1).x2, u);
    EXPECT_EQ(lines(f, 3, 0).size(), 2);
    // Each operand sits right-aligned against its stub, on its row.
    const CLDInPin* a = f->GetInPin(1);
    EXPECT_EQ(int(a->m_rcOperand.right()), int(f->GetFrameRect().left()) - u);
    EXPECT_GT(a->m_rcOperand.top(), en.at(0).y1 - u);
    EXPECT_EQ(lines(f, 2, 1).size(), 1);

    // EN hidden: IN0 carries the power, shows "???" and takes no room.
    CLDBox* add = box("ADD");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetInPin(1)->GetText(), QStringLiteral("???"));
    EXPECT_EQ(add->GetInPin(1)->m_rcOperand.width(), 0);
    EXPECT_TRUE(lines(add, 2, 0).isEmpty());
    EXPECT_EQ(lines(add, 2, 1).size(), 2);
    // The first shown output (ENO) carries the power out: its operand goes.
    EXPECT_EQ(add->GetOutPin(0)->GetText(), QStringLiteral("???"));

    // Negated pins: the stub stops max(2, u/3) short of the frame.
    CLDBox* neg = box("ADD", 1);
    ASSERT_NE(neg, nullptr);
    const QList<LDLineSegment> in0 = lines(neg, 2, 1);
    ASSERT_EQ(in0.size(), 1);
    EXPECT_EQ(int(neg->GetFrameRect().left()) - in0.first().x1, qMax(2, u / 3));
    const QList<LDLineSegment> out = lines(neg, 3, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first().x1 - (int(neg->GetFrameRect().left()) + int(neg->GetFrameRect().width() + 1.0)),
              qMax(2, u / 3));
}

TEST_F(BoxLayout, LinkedElementsLieLeftOfTheirPins)
{
    body({QStringLiteral("A <ADD IN0=<MUL IN0=I1 IN1=2 | OUT=> IN1=<SUB IN0=I2 IN1=1 | OUT=> | OUT=I3> => Y")});
    CLDBox* add = box("ADD");
    CLDBox* mul = box("MUL");
    CLDBox* sub = box("SUB");
    ASSERT_TRUE(add && mul && sub);
    // The second nested box 2 units below the first.
    const CLDElement* first = pou->GetElement(add->GetInPin(1)->GetLinkElementID());
    const CLDElement* second = pou->GetElement(add->GetInPin(2)->GetLinkElementID());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(int(second->GetRect().top()), int(first->GetRect().top() + first->GetRect().height()) + 2);
    // The room kept for a linked element grows by 10 per following pin.
    EXPECT_EQ(int(add->GetInPin(1)->m_rcLink.width()) - int(first->GetRect().width()),
              int(add->GetInPin(2)->m_rcLink.width()) - int(second->GetRect().width()) + 10);
    // Both are left of the frame; kind-4 wires join them to their pins.
    EXPECT_LT(first->GetRect().right(), add->GetFrameRect().left());
    EXPECT_EQ(lines(add, 4, 1).size(), 2);
    EXPECT_EQ(lines(add, 4, 2).size(), 2);
    // A nested box: no extra u/2 of height, no power wires of its own.
    for (const LDLineSegment& l : mul->Lines())
        if (l.kind == 2 || l.kind == 3)
            EXPECT_LE(qAbs(l.x2 - l.x1), u) << int(l.kind) << " " << int(l.link);
    EXPECT_EQ(int(mul->GetRect().height()),
              int(mul->GetFrameRect().height()));  // no instance texts, no u/2
    // Its pins' operands and the hit test.
    char part = 0, pin = 0;
    int id = 0;
    const QPointF c = add->GetFrameRect().center();
    ASSERT_TRUE(pou->Root()->HitTest(int(c.x()), int(c.y()), part, id, pin, pou));
    EXPECT_EQ(id, add->GetID());
    EXPECT_EQ(part, 1);
    const QPointF o = mul->GetInPin(1)->m_rcOperand.center();
    ASSERT_TRUE(add->HitTest(int(o.x()), int(o.y()), part, id, pin, pou));
    EXPECT_EQ(id, mul->GetID());
    EXPECT_EQ(part, 7);
    EXPECT_EQ(pin, 1);
}

TEST_F(BoxLayout, AssignmentElementRows)
{
    body({QStringLiteral("A => MOV(I1 -> I2 !I3)")});
    QList<CLDBracket*> brackets;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBracket*>(e))
            brackets << b;
    ASSERT_EQ(brackets.size(), 1);
    CLDBracket* b = brackets.first();
    // Under an assign node the first output row is the power line; operands
    // are never higher than u; without a right-hand power wire.
    const int power = int(b->GetRect().top()) + b->GetAbove();
    EXPECT_EQ(int(b->GetOutPin(0)->m_rcMark.top()), power - 2);
    for (const CLDOutPin* pin : b->OutPins())
        EXPECT_LE(pin->m_rcOperand.height(), u);
    EXPECT_TRUE(lines(b, 4, -1).isEmpty());
    // The negated target's stub stops short.
    bool shortened = false;
    for (const LDLineSegment& l : lines(b, 3, 1))
        shortened = shortened || l.x2 - l.x1 == u - qMax(u / 3, 2);
    EXPECT_TRUE(shortened);
}

// --- find and replace ------------------------------------------------------------

// KKS names shown (or not) while it lives: the process-wide options, made
// here when there are none.
struct KksNames {
    const bool own = !CGlobalFunc::GetOptionsInfo();
    bool saved = false;
    explicit KksNames(bool shown)
    {
        if (own)
            CGlobalFunc::SetOptionsInfo(new COptionsInfo);
        saved = CGlobalFunc::GetOptionsInfo()->GetIECShowByName();
        show(shown);
    }
    ~KksNames()
    {
        show(saved);
        if (own)
            CGlobalFunc::SetOptionsInfo(nullptr);
    }
    void show(bool shown) { CGlobalFunc::GetOptionsInfo()->SetIECShowByName(shown); }
};

struct BoxFind : BoxLayout {
    // The rung A -> FbIO (instance FBX) -> Y: its contact and its box.
    void contactAndBox(CLDOperandElement*& contact, CLDBox*& fb)
    {
        body({QStringLiteral("A <FbIO:FBX IN1=X IN2=I1 X=I2 | Q=B X=I2> => Y")});
        fb = box("FbIO");
        ASSERT_NE(fb, nullptr);
        for (CLDElement* e : pou->Elements())
            if (auto* c = qobject_cast<CLDContact*>(e))
                contact = c;
        ASSERT_NE(contact, nullptr);
    }
    // gA (located, commented, KKS "K-GA"), gN ("K-GN") and Main's FB1
    // ("K-FB") with the display texts a replace brings up.
    void declareDisplayTexts()
    {
        CStation* station = CAppGlobalFunc::GetStation();
        ASSERT_NE(station, nullptr);
        CBaseDB* gA = nullptr;
        CBaseDB* gN = nullptr;
        CBaseDB* fb1 = nullptr;
        ASSERT_TRUE(station->GetDBContainer().LookupVarByName(QStringLiteral("gA"), gA));
        ASSERT_TRUE(station->GetDBContainer().LookupVarByName(QStringLiteral("gN"), gN));
        ASSERT_TRUE(station->GetDBContainer().LookUpInPRG(QStringLiteral("Main"), QStringLiteral("FB1"), fb1));
        gA->SetComment(QStringLiteral("上限开关"));
        gA->SetRefName(QStringLiteral("K-GA"));
        gA->SetAddress(QStringLiteral("%MX0.1"));
        gN->SetComment(QStringLiteral("count"));
        gN->SetRefName(QStringLiteral("K-GN"));
        fb1->SetComment(QStringLiteral("first block"));
        fb1->SetRefName(QStringLiteral("K-FB"));
    }
    QStringList window;
    QMetaObject::Connection listener;
    void SetUp() override
    {
        BoxLayout::SetUp();
        listener = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow,
                                    [this](CDisplayInfo& info) {
                                        const CElementPosition& p = info.getCFind()->GetElementPosition();
                                        window << QStringLiteral("%1 | %2 %3 %4 %5")
                                                      .arg(info.getCFind()->GetDescription())
                                                      .arg(p.GetValue3())
                                                      .arg(p.GetPinIndex())
                                                      .arg(p.GetPartCode())
                                                      .arg(p.GetTextOffset());
                                    });
    }
    void TearDown() override
    {
        QObject::disconnect(listener);
        BoxLayout::TearDown();
    }
    // Find next from the start of the POU to the first hit, as the replace
    // command finds the hit it then replaces; the state is left there.
    bool findFirst(const QString& pattern)
    {
        tagSearchAndReplace& s = pou->SearchState();
        s = tagSearchAndReplace();
        s.pattern = pattern;
        s.silent = true;
        CLDElement* at = pou->GetElement(s.element);
        return at && at->FindNext(&s, pou);
    }
    // Every hit of find next from the start: "<element text>:<side>:<pin>:<part>:<position>".
    QStringList nextHits(const QString& pattern)
    {
        tagSearchAndReplace& s = pou->SearchState();
        s = tagSearchAndReplace();
        s.pattern = pattern;
        s.silent = true;
        QStringList hits;
        for (int guard = 0; guard < 50; ++guard) {
            CLDElement* at = pou->GetElement(s.element);
            if (!at || !at->FindNext(&s, pou))
                break;
            const CLDElement* hit = pou->GetElement(s.element);
            hits << QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(hit->GetKind() == LDBracket ? QStringLiteral("MOV") : hit->GetText())
                        .arg(s.pinSide)
                        .arg(s.pinIndex)
                        .arg(s.part)
                        .arg(s.position);
        }
        return hits;
    }
};

TEST_F(BoxFind, FindNextWalksBoxTextsAndNestedBoxes)
{
    body({QStringLiteral("A <FbIO:X1 IN1=X1 IN2=I1 X=I2 | Q=X1 X=I2> => Y"),
          QStringLiteral("<ADD ~EN IN0=X0 IN1=X9 IN2=<MUL IN0=X2 IN1=2 | OUT=> IN3=X3 | ~ENO OUT=X4> => Y"),
          QStringLiteral("A => MOV(X5 -> X6)")});
    const QStringList expected = {
        // the instance first, then the formal input; EN carries the power
        // and ENO is the first shown output: neither is searched
        QStringLiteral("FbIO:0:-1:5:1"), QStringLiteral("FbIO:1:1:5:1"), QStringLiteral("FbIO:2:1:5:1"),
        // IN0 carries the power (EN hidden) and OUT is the first shown
        // output: skipped; IN1, then the box nested in IN2, then on at IN3
        QStringLiteral("ADD:1:2:5:1"), QStringLiteral("MUL:1:1:5:1"), QStringLiteral("ADD:1:4:5:1"),
        QStringLiteral("MOV:1:0:5:1"), QStringLiteral("MOV:2:0:5:1"),
    };
    EXPECT_EQ(nextHits(QStringLiteral("X")), expected);

    // The flow pin's operand is tested, never found.
    box("ADD")->GetInPin(1)->SetText(QStringLiteral("Q7"));
    tagSearchAndReplace s;
    s.pattern = QStringLiteral("Q7");
    EXPECT_TRUE(box("ADD")->TestText(&s, pou));
    EXPECT_TRUE(nextHits(QStringLiteral("Q7")).isEmpty());

    // Find all reports the same texts with their pin side and index.
    window.clear();
    pou->OnSearch(QStringLiteral("X1"), false, false);
    EXPECT_EQ(window, (QStringList{QStringLiteral("#0001:块元素 X1 | 0 -1 5 0"),
                                   QStringLiteral("#0001:输入引脚 X1 | 1 1 5 0"),
                                   QStringLiteral("#0001:输出引脚 X1 | 2 1 5 0")}));
}

// A hidden pin's texts are never found; a KKS text only while KKS names
// are shown.
TEST_F(BoxFind, FindNextSkipsHiddenPinsAndKksTextsWhileNamesAreHidden)
{
    KksNames names(false);
    body({QStringLiteral("A <FbIO:F1 IN1=X1 ~IN2=XH X=I2 | Q=B ~X=XH> => Y")});
    CLDBox* fb = box("FbIO");
    ASSERT_NE(fb, nullptr);
    fb->GetInPin(1)->SetKKSText(QStringLiteral("XK"));
    fb->GetOutPin(1)->SetKKSText(QStringLiteral("XK"));
    const struct {
        bool kksShown;
        const char* pattern;
        QStringList hits;
    } rows[] = {
        {false, "XH", {}},
        {true, "XH", {}},
        {false, "XK", {}},
        {true, "XK", {QStringLiteral("FbIO:1:1:10:2"), QStringLiteral("FbIO:2:1:10:2")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + (row.kksShown ? " with KKS names" : " without KKS names"));
        names.show(row.kksShown);
        EXPECT_EQ(nextHits(QString::fromLatin1(row.pattern)), row.hits);
    }
}

TEST_F(BoxFind, ReplaceTrimsAndLeavesTheTypeNameAlone)
{
    body({QStringLiteral("A <FbIO:F1 IN1=X IN2=I1 X=I2 | Q=B X=I2> => Y")});
    CLDBox* fb = box("FbIO");
    tagSearchAndReplace& s = pou->SearchState();
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("X");
    s.replacement = QStringLiteral("  Y");
    ASSERT_TRUE(fb->FindNext(&s, pou));
    ASSERT_EQ(s.pinSide, 1);
    ASSERT_EQ(s.position, 1);
    fb->ReplaceMatch(&s, pou);
    EXPECT_EQ(fb->GetInPin(1)->GetText(), QStringLiteral("Y"));
    EXPECT_EQ(s.position, 1);  // 1 + 3 - 1, back by the two blanks removed
    // A state on the type name changes nothing.
    s.pinSide = 0;
    s.part = 1;
    s.pattern = QStringLiteral("Fb");
    s.position = 2;
    fb->ReplaceMatch(&s, pou);
    EXPECT_EQ(fb->GetText(), QStringLiteral("FbIO"));

    // The editor over a found pin text; none for a pin outside the list.
    CLDView view(pou);
    CFind find;
    find.SetFindPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(fb->GetID()), 0, 1, 99);
    find.SetTextFindInfo(5, 0, 1);
    EXPECT_FALSE(fb->LocateTextRange(&find.GetElementPosition(), &view));
    find.SetFindPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(fb->GetID()), 0, 1, 1);
    ASSERT_TRUE(fb->LocateTextRange(&find.GetElementPosition(), &view));
    EXPECT_EQ(pou->CurrentEdit().element, -1);  // offline: nothing recorded
}

// Online, the editor over a found text of a box: an input pin's KKS text
// keeps the editor's own alignment, an output pin's is centred, and a pin
// operand shown with its value is edited centred with the hit where it was
// found (only a debug value would shift it).
TEST_F(BoxFind, OnlineTheEditorOverAFoundTextIsAlignedByWhatItShows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A <FbIO:FB1 IN1=gA IN2=I1 X=I2 | Q=B X=I2> => Y")},
                                        &error))
        << error.toStdString();
    // Compiled and downloaded: checked, unchanged since, the values read.
    ASSERT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
    CLDBox* fb = box("FbIO");
    ASSERT_NE(fb, nullptr);
    CBaseDB* gA = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::GetStation()->GetDBContainer().LookupVarByName(QStringLiteral("gA"), gA));
    gA->SetOnlineValue(QStringLiteral("TRUE"));
    // The pins' KKS texts come from their variables' plant codes when the
    // view takes the POU.
    CBaseDB* i1 = nullptr;
    CBaseDB* b = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::GetStation()->GetDBContainer().LookUpInPRG(QStringLiteral("Main"), QStringLiteral("I1"), i1));
    ASSERT_TRUE(CAppGlobalFunc::GetStation()->GetDBContainer().LookUpInPRG(QStringLiteral("Main"), QStringLiteral("B"), b));
    i1->SetRefName(QStringLiteral("K-IN"));
    b->SetRefName(QStringLiteral("K-OUT"));
    ldtest::OnlineView online(pou, QSize(1600, 1200), false);
    CLDView& view = *online.view();
    ASSERT_EQ(fb->GetInPin(2)->GetKKSText(), QStringLiteral("K-IN"));
    ASSERT_EQ(fb->GetOutPin(1)->GetKKSText(), QStringLiteral("K-OUT"));
    // Then online, refreshed by the online cycle.
    online.goOnline();
    online.refresh();
    const int defaultAlignment = int(CLabelEdit(nullptr).alignment());
    const int centred = int(Qt::AlignHCenter | Qt::AlignVCenter);
    const struct {
        const char* what;
        int side, pin, part;
        int alignment;  // -1: the editor's own
    } rows[] = {
        {"an input pin's KKS text", 1, 2, 10, -1},
        {"an output pin's KKS text", 2, 1, 10, centred},
        {"an input pin's operand with its value", 1, 1, 5, centred},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CFind find;
        find.SetFindPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(fb->GetID()), 0,
                             qint8(row.side), qint8(row.pin));
        find.SetTextFindInfo(qint8(row.part), 1, 1);
        ASSERT_TRUE(fb->LocateTextRange(&find.GetElementPosition(), &view));
        CLabelEdit* edit = view.getScene()->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(int(edit->alignment()), row.alignment < 0 ? defaultAlignment : row.alignment);
        EXPECT_EQ(edit->textCursor().selectionStart(), 1);
    }
}

// A replaced operand or instance name shows the comment, KKS text and (for
// contacts and coils) address of the variable it now names; a text that
// names no variable shows none, and the address stays.
TEST_F(BoxFind, ReplacedTextsShowTheirNewVariablesDeclaration)
{
    ASSERT_NO_FATAL_FAILURE(declareDisplayTexts());
    const struct {
        const char* what;
        const char* pattern;
        const char* replacement;
        int pinSide;  // of the hit: 0 own text, 1 input, 2 output
        const char* shown;  // "comment|kks|address" afterwards
    } rows[] = {
        {"a contact now on a located global", "A", "gA", 0, "上限开关|K-GA|%MX0.1"},
        {"an input pin now on a global", "I1", "gN", 1, "count|K-GN|"},
        {"an output pin now on a global", "B", "gA", 2, "上限开关|K-GA|"},
        {"a contact now on a constant: no texts, the address stays", "gA", "TRUE", 0, "||%MX0.1"},
        {"a function block box's instance", "FBX", "FB1", 0, "first block|K-FB|"},
    };
    CLDBox* fb = nullptr;
    CLDOperandElement* contact = nullptr;
    ASSERT_NO_FATAL_FAILURE(contactAndBox(contact, fb));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tagSearchAndReplace& s = pou->SearchState();
        s = tagSearchAndReplace();
        s.pattern = QString::fromUtf8(row.pattern);
        s.replacement = QString::fromUtf8(row.replacement);
        s.wholeWord = true;
        s.matchCase = true;
        CLDElement* target = row.pinSide == 0 && std::string(row.pattern) != "FBX" ? static_cast<CLDElement*>(contact)
                                                                                    : fb;
        ASSERT_TRUE(target->FindNext(&s, pou));
        ASSERT_EQ(s.element, target->GetID());
        ASSERT_EQ(s.pinSide, row.pinSide);
        target->ReplaceMatch(&s, pou);
        QString shown;
        if (target == contact)
            shown = contact->GetCommentText() + QLatin1Char('|') + contact->GetKKSText() + QLatin1Char('|') +
                    contact->GetAddressText();
        else if (row.pinSide == 0)
            shown = fb->GetInstanceComment() + QLatin1Char('|') + fb->GetInstanceKKS() + QLatin1Char('|');
        else {
            const CLDPin* pin = row.pinSide == 1 ? static_cast<const CLDPin*>(fb->GetInPin(s.pinIndex))
                                                 : fb->GetOutPin(s.pinIndex);
            shown = pin->GetCommentText() + QLatin1Char('|') + pin->GetKKSText() + QLatin1Char('|');
        }
        EXPECT_EQ(shown.toStdString(), row.shown);
    }
}

// A replaced KKS text names the variable that carries the new code and
// shows its comment; a code no variable carries empties name and comment.
TEST_F(BoxFind, ReplacedKksTextsNameTheirVariable)
{
    KksNames names(true);
    ASSERT_NO_FATAL_FAILURE(declareDisplayTexts());
    CLDBox* fb = nullptr;
    CLDOperandElement* contact = nullptr;
    ASSERT_NO_FATAL_FAILURE(contactAndBox(contact, fb));
    const struct {
        const char* what;
        int pinSide;   // 0 own text, 1 input pin 2, 2 output pin 1
        bool onBox;    // the box's instance KKS text (side 0)
        const char* replacement;  // for the old code "K-OLD"
        const char* shown;        // "name|comment" afterwards
    } rows[] = {
        {"a contact", 0, false, "K-GA", "gA|上限开关"},
        {"an input pin", 1, false, "K-GN", "gN|count"},
        {"an output pin, a code no variable carries", 2, false, "K-NONE", "|"},
        {"a function block box's instance", 0, true, "K-FB", "FB1|first block"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CLDElement* target = row.onBox || row.pinSide != 0 ? static_cast<CLDElement*>(fb) : contact;
        CLDPin* pin = row.pinSide == 1 ? static_cast<CLDPin*>(fb->GetInPin(2))
                      : row.pinSide == 2 ? static_cast<CLDPin*>(fb->GetOutPin(1))
                                         : nullptr;
        if (pin)
            pin->SetKKSText(QStringLiteral("K-OLD"));
        else if (row.onBox)
            fb->SetInstanceKKS(QStringLiteral("K-OLD"));
        else
            contact->SetKKSText(QStringLiteral("K-OLD"));
        pou->SetPOUChanged(false);
        // Found, then replaced where it was found.
        ASSERT_TRUE(findFirst(QStringLiteral("K-OLD")));
        tagSearchAndReplace& s = pou->SearchState();
        ASSERT_EQ(s.element, target->GetID());
        ASSERT_EQ(s.part, 10);
        ASSERT_EQ(s.pinSide, row.pinSide);
        s.replacement = QString::fromUtf8(row.replacement);
        pou->GetElement(s.element)->ReplaceMatch(&s, pou);
        QString shown;
        if (pin)
            shown = pin->GetKKSText() + QLatin1Char('#') + pin->GetText() + QLatin1Char('|') + pin->GetCommentText();
        else if (row.onBox)
            shown = fb->GetInstanceKKS() + QLatin1Char('#') + fb->GetInstanceName() + QLatin1Char('|') +
                    fb->GetInstanceComment();
        else
            shown = contact->GetKKSText() + QLatin1Char('#') + contact->GetText() + QLatin1Char('|') +
                    contact->GetCommentText();
        EXPECT_EQ(shown.toStdString(), std::string(row.replacement) + "#" + row.shown);
        EXPECT_TRUE(pou->IsPOUChanged());
    }
}

// An assignment element's KKS texts name their variables when replaced, as
// every other KKS text does; the input's keeps its trailing blanks.
TEST_F(BoxFind, ReplacedKksTextsOfAnAssignmentElementNameTheirVariable)
{
    KksNames names(true);
    ASSERT_NO_FATAL_FAILURE(declareDisplayTexts());
    const struct {
        const char* what;
        int pinSide;              // 1 the input, 2 the output
        const char* replacement;  // for the old code "K-OLD"
        const char* shown;        // "KKS#operand|comment" afterwards
    } rows[] = {
        {"the input", 1, "K-GN ", "K-GN #gN|count"},
        {"the output", 2, "K-GA", "K-GA#gA|上限开关"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        body({QStringLiteral("A => MOV(I1 -> I2)")});
        CLDBracket* bracket = nullptr;
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached())
                bracket = b;
        ASSERT_NE(bracket, nullptr);
        CLDPin* pin = row.pinSide == 1 ? static_cast<CLDPin*>(bracket->GetInPin())
                                       : static_cast<CLDPin*>(bracket->GetOutPin(0));
        ASSERT_NE(pin, nullptr);
        pin->SetKKSText(QStringLiteral("K-OLD"));
        pou->SetPOUChanged(false);
        ASSERT_TRUE(findFirst(QStringLiteral("K-OLD")));
        tagSearchAndReplace& s = pou->SearchState();
        ASSERT_EQ(s.element, bracket->GetID());
        ASSERT_EQ(s.part, 10);
        ASSERT_EQ(s.pinSide, row.pinSide);
        s.replacement = QString::fromUtf8(row.replacement);
        pou->GetElement(s.element)->ReplaceMatch(&s, pou);
        const QString shown =
            pin->GetKKSText() + QLatin1Char('#') + pin->GetText() + QLatin1Char('|') + pin->GetCommentText();
        EXPECT_EQ(shown.toStdString(), std::string(row.shown));
        EXPECT_TRUE(pou->IsPOUChanged());
    }
}

}  // namespace

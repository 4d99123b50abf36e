// Rungs with boxes shown in the LD view offline and online: the values
// beside the pins, the power through a box and a forced instance member.

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

namespace {

struct BoxPaint : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;
    std::unique_ptr<ldtest::OnlineView> shown;

    void SetUp() override
    {
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
    }
    void TearDown() override
    {
        shown.reset();
        project.reset();
    }
    // The body built and checked (the check declares the boxes'
    // temporaries), shown offline in a view that holds it.
    void show(const QStringList& body)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, body, &error)) << error.toStdString();
        ASSERT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
        shown = std::make_unique<ldtest::OnlineView>(pou, QSize(900, 500), false);
        const QRectF root = pou->Root()->GetRect();
        view()->resize(int(root.right()) + 44, int(root.bottom()) + 44);
        QApplication::processEvents();
    }
    CLDView* view() const { return shown->view(); }
    QGraphicsScene& scene() const { return *view()->scene(); }
    CBaseDB* var(const QString& path)
    {
        CElementTextInfo info;
        if (!RecognizeTempOrText(path, pou, &info))
            return nullptr;
        const CTextInfoVariable* v = info.GetVariableInfo();
        return v ? v->db : nullptr;
    }
    CLDBox* box(const char* type) const
    {
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetText() == QLatin1String(type))
                return b;
        return nullptr;
    }
    // Online with values as the controller reports them, refreshed by the
    // view's online cycle.
    void goOnline(const QMap<QString, QString>& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            CBaseDB* db = var(it.key());
            ASSERT_NE(db, nullptr) << it.key().toStdString();
            db->SetOnlineValue(it.value());
        }
        shown->goOnline();
        shown->refresh();
    }
    void press(const QPointF& scenePoint) { ldtest::press(*view(), scenePoint); }
    int pixels(const QImage& image, const QColor& colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
        return n;
    }
};

TEST_F(BoxPaint, RungsWithBoxesOfflineAndOnline)
{
    show({QStringLiteral("A <TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y"),
          QStringLiteral("<ADD IN0=I1 IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => B"),
          QStringLiteral("A => MOV(I1 -> I2 I3)"),
          QStringLiteral("A <TOF:TOF1 ~EN IN PT=T#100ms | ~ENO !Q ET=T1> => B")});
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_boxes_offline")).isEmpty());
    const QImage offline = shown->grab();
    EXPECT_EQ(pixels(offline, GetLDColor(12)), 0);

    CLDBox* ton = box("TON");
    CLDBox* add = box("ADD");
    CLDBox* tof = box("TOF");
    ASSERT_TRUE(ton && add && tof);
    const QString addEN = MakeTempVarName(pou->GetPOUName(), add->GetID(), true);
    goOnline({{QStringLiteral("A"), QStringLiteral("TRUE")}, {QStringLiteral("TON1.Q"), QStringLiteral("TRUE")},
              {QStringLiteral("I1"), QStringLiteral("5")}, {QStringLiteral("I2"), QStringLiteral("7")},
              {addEN, QStringLiteral("TRUE")}});
    // The power leaves a box by the value of its flow output.
    EXPECT_TRUE(ton->IsPowerIn());
    EXPECT_TRUE(ton->IsPowerOut());
    EXPECT_TRUE(add->IsPowerOut());
    // Values beside the pins.
    QString text = add->GetInPin(1)->GetText();
    bool fill = false;
    pou->GetTextAndColor(text, fill, add->GetInPin(1)->m_textInfo, false, add->GetInPin(1)->GetOnlineVar(), nullptr);
    EXPECT_EQ(text, QStringLiteral("I1=5  "));
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_boxes_online")).isEmpty());
    const QImage online = shown->grab();
    EXPECT_GT(pixels(online, GetLDColor(12)), 0);

    // A forced member of the instance is named in the forced colour.
    const int forcedBefore = pixels(online, GetLDColor(11));
    CBaseDB* pt = var(QStringLiteral("TON1.PT"));
    ASSERT_NE(pt, nullptr);
    pt->SetManu(true);
    shown->refresh();
    const QImage forced = shown->grab();
    EXPECT_GT(pixels(forced, GetLDColor(11)), forcedBefore);
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_boxes_forced_member")).isEmpty());
    // Pressed and so selected, the box keeps that name in the forced colour
    // over the highlight.
    press(ton->GetFrameRect().center());
    ASSERT_EQ(pou->CurrentElement(), ton);
    ASSERT_EQ(pou->ChosenPart(), 1);
    shown->refresh();
    const QImage selected = shown->grab();
    const CLDInPin* ptPin = nullptr;
    for (const CLDInPin* pin : ton->InPins())
        if (pin->GetPinName() == QLatin1String("PT"))
            ptPin = pin;
    ASSERT_NE(ptPin, nullptr);
    const QRect name(view()->mapFromScene(ptPin->m_rcName.topLeft()),
                     view()->mapFromScene(ptPin->m_rcName.bottomRight()));
    EXPECT_GT(pixels(selected.copy(name), GetLDColor(11)), 0);
    EXPECT_GT(pixels(selected, GetLDColor(5)), 0);
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_boxes_forced_member_selected")).isEmpty());
    pt->SetManu(false);

    // A flow output reading FALSE passes no power; negated, it passes power.
    var(QStringLiteral("TON1.Q"))->SetOnlineValue(QStringLiteral("FALSE"));
    var(QStringLiteral("TOF1.Q"))->SetOnlineValue(QStringLiteral("FALSE"));
    shown->refresh();
    EXPECT_TRUE(ton->IsPowerIn());
    EXPECT_FALSE(ton->IsPowerOut());
    EXPECT_TRUE(tof->IsPowerIn());
    EXPECT_TRUE(tof->IsPowerOut());
}

TEST_F(BoxPaint, ABoxWithoutPouPaintsNothing)
{
    CLDBox lone;
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    lone.paint(&painter, nullptr, nullptr);
    painter.end();
    EXPECT_EQ(pixels(image, Qt::white), 40 * 40);
}

}  // namespace

namespace {

// A function block body shown through one of its instances, as a program
// shown online opens it from the instance's box: its operands show the
// instance's members and its block boxes pass the power of the instance's
// blocks.
TEST_F(BoxPaint, AFunctionBlockBodyShowsItsInstancesMembers)
{
    project->builder()
        .pou(QStringLiteral("FUNCTION_BLOCK FbT VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
                            "VAR T1 : TON; END_VAR"),
             QString(), vp::PouLang::LD)
        .group(QStringLiteral("G2"), QStringLiteral("VAR_GLOBAL FT1 : FbT; FT2 : FbT; END_VAR"))
        .task(QStringLiteral("T1"), 0, 10000, {QStringLiteral("Main")});
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join('\n').toStdString();
    CLDPOU* fb = ldtest::ldPou(project->builder(), QStringLiteral("FbIO"));
    CLDPOU* block = ldtest::ldPou(project->builder(), QStringLiteral("FbT"));
    ASSERT_TRUE(fb && block);
    QString error;
    ASSERT_TRUE(ldtest::buildBody(fb, {QStringLiteral("IN1 <ADD IN0=IN2 IN1=1 | OUT=X> => Q")}, &error))
        << error.toStdString();
    ASSERT_TRUE(fb->CheckPOUErrors()) << ldtest::recordTexts(fb).join('\n').toStdString();
    ASSERT_TRUE(ldtest::buildBody(block, {QStringLiteral("IN1 <TON:T1 ~EN IN PT=T#1s | ~ENO Q ET=> => Q")}, &error))
        << error.toStdString();
    ASSERT_TRUE(block->CheckPOUErrors()) << ldtest::recordTexts(block).join('\n').toStdString();
    show({QStringLiteral("A <FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y"),
          QStringLiteral("A <FbT:FT1 IN1=A | Q=B> => Y"), QStringLiteral("A <FbT:FT2 IN1=A | Q=B> => Y")});
    goOnline({});
    // The program's box opens the block for its instance.
    auto open = [&](const char* instance) {
        CLDBox* at = nullptr;
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetInstanceName() == instance)
                at = b;
        ASSERT_NE(at, nullptr) << instance;
        press(at->GetFrameRect().center());
        ASSERT_EQ(pou->CurrentElement(), at) << instance;
        view()->getScene()->OnShowFBBox();
    };

    CBaseDB* instance = var(QStringLiteral("FB1"));
    ASSERT_NE(instance, nullptr);
    CBaseDB* member = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("IN2"), member));
    ASSERT_NO_FATAL_FAILURE(open("FB1"));
    EXPECT_EQ(fb->GetFBOnlineFather(), instance);
    CLDBox* add = nullptr;
    for (CLDElement* e : fb->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            add = b;
    ASSERT_NE(add, nullptr);
    {
        ldtest::OnlineView body(fb);
        body.refresh();
        EXPECT_EQ(add->GetInPin(1)->GetOnlineVar(), member);
        // The contact of the same body shows the instance's member too.
        CBaseDB* in1 = nullptr;
        ASSERT_TRUE(instance->Lookup(QStringLiteral("IN1"), in1));
        for (CLDElement* e : fb->Elements())
            if (auto* c = qobject_cast<CLDContact*>(e); c && !c->IsDetached())
                EXPECT_EQ(c->GetOnlineVar(), in1);
        // An instance of another type, which no program's box opens the
        // body for: nothing is registered.
        CBaseDB* ton = var(QStringLiteral("TON1"));
        ASSERT_NE(ton, nullptr);
        fb->SetFBOnlineFather(ton);
        body.refresh();
        EXPECT_EQ(add->GetInPin(1)->GetOnlineVar(), member);  // untouched: nothing registered
    }

    // A block box of the body passes the power of the monitored instance's
    // block: its flow output is that instance's member, not the
    // declaration's.
    CLDBox* timer = nullptr;
    for (CLDElement* e : block->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            timer = b;
    ASSERT_NE(timer, nullptr);
    CBaseDB* q1 = var(QStringLiteral("FT1.T1.Q"));
    CBaseDB* q2 = var(QStringLiteral("FT2.T1.Q"));
    ASSERT_TRUE(q1 && q2 && q1 != q2);
    q1->SetOnlineValue(QStringLiteral("TRUE"));
    q2->SetOnlineValue(QStringLiteral("FALSE"));
    struct Row {
        const char* instance;
        bool power;
    };
    const Row rows[] = {{"FT1", true}, {"FT2", false}, {"FT1", true}};
    ldtest::OnlineView body(block);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.instance);
        ASSERT_NO_FATAL_FAILURE(open(r.instance));
        EXPECT_EQ(block->GetFBOnlineFather(), var(QLatin1String(r.instance)));
        body.refresh();
        EXPECT_EQ(timer->IsPowerOut(), r.power);
        EXPECT_EQ(timer->GetOutPin(1)->LookupVarDB(timer, block), r.power ? q1 : q2);
    }
}

// Drawn offline, a box whose instance text is a constant stores it upper
// cased; online it is left as it is: a stored body opened while online
// keeps the spelling until it is drawn offline.
TEST_F(BoxPaint, AConstantInstanceNameIsUpperCasedOffline)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A <TON:16#ff ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y")}, &error))
        << error.toStdString();
    shown = std::make_unique<ldtest::OnlineView>(pou, QSize(900, 500));
    CLDBox* ton = box("TON");
    ASSERT_NE(ton, nullptr);
    const int id = ton->GetID();
    auto draw = [&] {
        QImage image(int(scene().width()), int(scene().height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene().render(&painter);
    };
    ASSERT_EQ(ton->GetInstanceName(), QStringLiteral("16#ff"));
    ASSERT_EQ(ton->TextInfo().GetTextType(), TextType::Const);
    draw();
    EXPECT_EQ(ton->GetInstanceName(), QStringLiteral("16#ff"));
    shown->offline();
    draw();
    EXPECT_EQ(ton->GetInstanceName(), QStringLiteral("16#FF"));
    // A variable's name typed into the box's in-place editor and committed
    // (which recognises it at once) keeps the spelling it was given.
    vp::test::ScriptedUiHost ui;
    ASSERT_TRUE(ldtest::typeOver(*view(), ton->GetTextRect().center(), QStringLiteral("ton1")));
    ton = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(ton, nullptr);
    ASSERT_EQ(ton->TextInfo().GetTextType(), TextType::Variable);
    draw();
    EXPECT_EQ(ton->GetInstanceName(), QStringLiteral("ton1"));
}

}  // namespace

namespace {

// The share of a rectangle's pixels (its border left out) in the colour.
double share(const QImage& image, const QRectF& r, const QColor& colour)
{
    const QRect inner = r.toRect().adjusted(1, 1, -1, -1) & image.rect();
    if (inner.isEmpty())
        return 0;
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    return double(n) / (inner.width() * inner.height());
}

QImage render(QGraphicsScene& scene)
{
    const QRectF area = scene.sceneRect();
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

}  // namespace

// What the selection painter draws: a selected box filled in the highlight
// colour with its type name in the keyword colour, a chosen box pin and an
// assignment element's pins and junction; a chosen pin that is hidden
// leaves nothing chosen.
TEST_F(BoxPaint, SelectionsOfBoxesPinsAndAssignmentElementsAreHighlighted)
{
    show({QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => B"), QStringLiteral("A => MOV(I1 -> I2 I3)")});
    CLDBox* add = box("ADD");
    ASSERT_NE(add, nullptr);
    CLDBracket* mov = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached())
            mov = b;
    ASSERT_NE(mov, nullptr);
    const QColor h = GetLDColor(5);
    const int u = pou->LDLayoutUnit();
    const QImage before = render(scene());
    EXPECT_LT(share(before, add->GetFrameRect(), h), 0.05);

    // The whole box.
    pou->SetCurrentElement(add);
    pou->SetChosenPart(1);
    scene().update();
    QImage image = render(scene());
    EXPECT_GT(share(image, add->GetFrameRect(), h), 0.5);
    EXPECT_GT(share(image, add->GetTypeNameRect(), GetLDColor(8)), 0.0);
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_box_selected")).isEmpty());

    // One of its input pins, and one of its outputs: the mark narrowed to
    // u (no negation) at the box's edge.
    struct PinRow {
        quint8 part, pin;
        CLDPin* (*of)(CLDBox*, CLDBracket*);
        bool leftKept;
        const char* shot;
    };
    const PinRow rows[] = {
        {2, 1, [](CLDBox* b, CLDBracket*) -> CLDPin* { return b->GetInPin(1); }, true, "ld_box_input_pin_chosen"},
        {3, 1, [](CLDBox* b, CLDBracket*) -> CLDPin* { return b->GetOutPin(1); }, false, nullptr},
        {2, 0, [](CLDBox*, CLDBracket* m) -> CLDPin* { return m->GetInPin(); }, false, nullptr},
        {3, 1, [](CLDBox*, CLDBracket* m) -> CLDPin* { return m->GetOutPin(1); }, true, "ld_assignment_output_chosen"},
    };
    for (const PinRow& row : rows) {
        CLDPin* pin = row.of(add, mov);
        ASSERT_NE(pin, nullptr);
        const QRectF mark = pin->m_rcMark;
        pou->SetCurrentElement(pou->GetElement(pin->m_nOwnerID));
        pou->SetChosenPart(row.part);
        pou->SetChosenPin(row.pin);
        scene().update();
        image = render(scene());
        const QRectF narrowed = pin->m_rcMark;
        EXPECT_EQ(int(narrowed.width()), u) << int(row.part) << "/" << int(row.pin);
        if (row.leftKept)
            EXPECT_EQ(narrowed.left(), mark.left());
        else
            EXPECT_EQ(narrowed.right(), mark.right());
        EXPECT_GE(share(image, narrowed, h), 0.4) << int(row.part) << "/" << int(row.pin);
        if (row.shot)
            EXPECT_FALSE(vp::test::saveScreenshot(view(), QString::fromLatin1(row.shot)).isEmpty());
    }

    // The assignment element's own area, its junction.
    pou->SetCurrentElement(mov);
    pou->SetChosenPart(4);
    scene().update();
    image = render(scene());
    EXPECT_GE(share(image, mov->GetJunctionPin()->m_rcMark, h), 0.4);

    // The chosen pin hidden: nothing is chosen after the next paint.
    pou->SetCurrentElement(add);
    pou->SetChosenPart(2);
    pou->SetChosenPin(1);
    add->GetInPin(1)->m_bShown = false;
    scene().update();
    render(scene());
    EXPECT_EQ(pou->ChosenPart(), 0);
    EXPECT_EQ(pou->CurrentElement(), nullptr);
    add->GetInPin(1)->m_bShown = true;
}

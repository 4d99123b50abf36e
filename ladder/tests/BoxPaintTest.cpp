// Rungs with boxes drawn in a plain scene offline and online: the values
// beside the pins, the power through a box and a forced instance member.

#include "LDBoxTestSupport.h"

#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace {

struct BoxPaint : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;
    QGraphicsScene scene;
    std::unique_ptr<QGraphicsView> view;

    void SetUp() override
    {
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        for (QGraphicsItem* item : scene.items())
            scene.removeItem(item);
        view.reset();
        project.reset();
    }
    void show(const QStringList& body)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, body, &error)) << error.toStdString();
        ASSERT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
        pou->CreateVarInfo();
        ASSERT_TRUE(pou->CalcElementSize());
        ASSERT_TRUE(pou->CalcElementPosition(5, 5));
        for (CLDElement* e : pou->Elements())
            if (!e->IsDetached() && !e->scene())
                scene.addItem(e);
        const QRectF root = pou->Root()->GetRect();
        scene.setSceneRect(QRectF(0, 0, root.right() + 40, root.bottom() + 10));
        view = std::make_unique<QGraphicsView>(&scene);
        view->resize(int(scene.width()) + 4, int(scene.height()) + 4);
    }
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
    // Online with values: registered, valued, the power computed.
    void goOnline(const QMap<QString, QString>& values)
    {
        const QRectF everything(0, 0, 1e6, 1e6);
        pou->CollectOnLineData(everything);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            CBaseDB* db = var(it.key());
            ASSERT_NE(db, nullptr) << it.key().toStdString();
            db->SetOnlineValue(it.value());
        }
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        pou->SetPOUChanged(false);
        pou->CalcOnlineState(everything);
        scene.update();
    }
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
          QStringLiteral("A => MOV(I1 -> I2 I3)")});
    EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QStringLiteral("ld_boxes_offline")).isEmpty());
    const QImage offline = view->grab().toImage();
    EXPECT_EQ(pixels(offline, GetLDColor(12)), 0);

    CLDBox* ton = box("TON");
    CLDBox* add = box("ADD");
    ASSERT_TRUE(ton && add);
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
    EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QStringLiteral("ld_boxes_online")).isEmpty());
    const QImage online = view->grab().toImage();
    EXPECT_GT(pixels(online, GetLDColor(12)), 0);

    // A forced member of the instance is named in the forced colour.
    const int forcedBefore = pixels(online, GetLDColor(11));
    CBaseDB* pt = var(QStringLiteral("TON1.PT"));
    ASSERT_NE(pt, nullptr);
    pt->SetManu(true);
    scene.update();
    const QImage forced = view->grab().toImage();
    EXPECT_GT(pixels(forced, GetLDColor(11)), forcedBefore);
    EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QStringLiteral("ld_boxes_forced_member")).isEmpty());
    // Selected, the box keeps that name in the forced colour over the
    // highlight.
    pou->SetCurrentElement(ton);
    pou->SetChosenPart(1);
    scene.update();
    const QImage selected = view->grab().toImage();
    const CLDInPin* ptPin = nullptr;
    for (const CLDInPin* pin : ton->InPins())
        if (pin->GetPinName() == QLatin1String("PT"))
            ptPin = pin;
    ASSERT_NE(ptPin, nullptr);
    const QRect name(view->mapFromScene(ptPin->m_rcName.topLeft()), view->mapFromScene(ptPin->m_rcName.bottomRight()));
    EXPECT_GT(pixels(selected.copy(name), GetLDColor(11)), 0);
    EXPECT_GT(pixels(selected, GetLDColor(5)), 0);
    EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QStringLiteral("ld_boxes_forced_member_selected")).isEmpty());
    pou->ClearChosenData(false);
    pt->SetManu(false);

    // A negated flow output reports power while its variable reads FALSE.
    var(QStringLiteral("TON1.Q"))->SetOnlineValue(QStringLiteral("FALSE"));
    bool out = true;
    ton->CalcOnlineState(true, out, pou, QRectF());
    EXPECT_FALSE(out);
    ton->GetOutPin(1)->m_bNegated = true;
    ton->CalcOnlineState(true, out, pou, QRectF());
    EXPECT_TRUE(out);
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

// A function block body shown through one of its instances shows the
// instance's members beside the pins and the power of its block boxes.
TEST_F(BoxPaint, AFunctionBlockBodyShowsItsInstancesMembers)
{
    CLDPOU* fb = ldtest::ldPou(project->builder(), QStringLiteral("FbIO"));
    ASSERT_NE(fb, nullptr);
    QString error;
    ASSERT_TRUE(ldtest::buildBody(fb, {QStringLiteral("IN1 <ADD IN0=IN2 IN1=1 | OUT=X> => Q")}, &error))
        << error.toStdString();
    ASSERT_TRUE(fb->CheckPOUErrors()) << ldtest::recordTexts(fb).join('\n').toStdString();
    CBaseDB* instance = var(QStringLiteral("FB1"));
    ASSERT_NE(instance, nullptr);
    CBaseDB* member = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("IN2"), member));
    fb->SetFBOnlineFather(instance);
    fb->CollectOnLineData(QRectF(0, 0, 1e6, 1e6));
    CLDBox* add = nullptr;
    for (CLDElement* e : fb->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            add = b;
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetInPin(1)->GetOnlineVar(), member);
    // The contact of the same body shows the instance's member too.
    CBaseDB* in1 = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("IN1"), in1));
    for (CLDElement* e : fb->Elements())
        if (auto* c = qobject_cast<CLDContact*>(e); c && !c->IsDetached())
            EXPECT_EQ(c->GetOnlineVar(), in1);
    // Another instance type's body shows nothing.
    CBaseDB* ton = var(QStringLiteral("TON1"));
    ASSERT_NE(ton, nullptr);
    fb->SetFBOnlineFather(ton);
    fb->CollectOnLineData(QRectF(0, 0, 1e6, 1e6));
    EXPECT_EQ(add->GetInPin(1)->GetOnlineVar(), member);  // untouched: nothing registered
    fb->SetFBOnlineFather(nullptr);

    // A block box of the body passes the power of the monitored instance's
    // block: its flow output is that instance's member, not the
    // declaration's.
    project->builder()
        .pou(QStringLiteral("FUNCTION_BLOCK FbT VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
                            "VAR T1 : TON; END_VAR"),
             QString(), vp::PouLang::LD)
        .group(QStringLiteral("G2"), QStringLiteral("VAR_GLOBAL FT1 : FbT; FT2 : FbT; END_VAR"));
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join('\n').toStdString();
    CLDPOU* block = ldtest::ldPou(project->builder(), QStringLiteral("FbT"));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(ldtest::buildBody(block, {QStringLiteral("IN1 <TON:T1 ~EN IN PT=T#1s | ~ENO Q ET=> => Q")}, &error))
        << error.toStdString();
    ASSERT_TRUE(block->CheckPOUErrors()) << ldtest::recordTexts(block).join('\n').toStdString();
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
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    block->SetPOUChanged(false);
    const QRectF everything(0, 0, 1e6, 1e6);
    struct Row {
        const char* instance;
        bool power;
    };
    const Row rows[] = {{"FT1", true}, {"FT2", false}, {"FT1", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.instance);
        block->SetFBOnlineFather(var(QLatin1String(r.instance)));
        block->CollectOnLineData(everything);
        block->CalcOnlineState(everything);
        EXPECT_EQ(timer->IsPowerOut(), r.power);
        EXPECT_EQ(timer->GetOutPin(1)->LookupVarDB(timer, block), r.power ? q1 : q2);
    }
    block->SetFBOnlineFather(nullptr);
}

// Drawn offline, a box whose instance text is a constant stores it upper
// cased; online it is left as it is.
TEST_F(BoxPaint, AConstantInstanceNameIsUpperCasedOffline)
{
    show({QStringLiteral("A <TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y")});
    CLDBox* ton = box("TON");
    ASSERT_NE(ton, nullptr);
    auto draw = [&] {
        QImage image(int(scene.width()), int(scene.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter);
    };
    // A new instance text is recognised again, as every pass over the box's
    // texts does.
    auto enter = [&](const QString& instance) {
        ton->SetInstanceName(instance);
        QString error;
        ton->RecognizeText(pou, error);
    };
    enter(QStringLiteral("16#ff"));
    ASSERT_EQ(ton->TextInfo().GetTextType(), TextType::Const);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    draw();
    EXPECT_EQ(ton->GetInstanceName(), QStringLiteral("16#ff"));
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    draw();
    EXPECT_EQ(ton->GetInstanceName(), QStringLiteral("16#FF"));
    // A variable's name keeps the spelling it was given.
    enter(QStringLiteral("ton1"));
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
    const QImage before = render(scene);
    EXPECT_LT(share(before, add->GetFrameRect(), h), 0.05);

    // The whole box.
    pou->SetCurrentElement(add);
    pou->SetChosenPart(1);
    scene.update();
    QImage image = render(scene);
    EXPECT_GT(share(image, add->GetFrameRect(), h), 0.5);
    EXPECT_GT(share(image, add->GetTypeNameRect(), GetLDColor(8)), 0.0);
    EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QStringLiteral("ld_box_selected")).isEmpty());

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
        scene.update();
        image = render(scene);
        const QRectF narrowed = pin->m_rcMark;
        EXPECT_EQ(int(narrowed.width()), u) << int(row.part) << "/" << int(row.pin);
        if (row.leftKept)
            EXPECT_EQ(narrowed.left(), mark.left());
        else
            EXPECT_EQ(narrowed.right(), mark.right());
        EXPECT_GE(share(image, narrowed, h), 0.4) << int(row.part) << "/" << int(row.pin);
        if (row.shot)
            EXPECT_FALSE(vp::test::saveScreenshot(view.get(), QString::fromLatin1(row.shot)).isEmpty());
    }

    // The assignment element's own area, its junction.
    pou->SetCurrentElement(mov);
    pou->SetChosenPart(4);
    scene.update();
    image = render(scene);
    EXPECT_GE(share(image, mov->GetJunctionPin()->m_rcMark, h), 0.4);

    // The chosen pin hidden: nothing is chosen after the next paint.
    pou->SetCurrentElement(add);
    pou->SetChosenPart(2);
    pou->SetChosenPin(1);
    add->GetInPin(1)->m_bShown = false;
    scene.update();
    render(scene);
    EXPECT_EQ(pou->ChosenPart(), 0);
    EXPECT_EQ(pou->CurrentElement(), nullptr);
    add->GetInPin(1)->m_bShown = true;
}

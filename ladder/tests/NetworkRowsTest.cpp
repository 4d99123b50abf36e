// What a press finds in a network: its number, label and comment, the
// element under the point, and the network itself anywhere else inside it;
// how a jump shows online whether power reaches it and whether it jumps, and
// how a parallel node shows the power it takes and the power it passes.

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>

#include <QImage>
#include <utility>
#include <QPainter>

#include <gtest/gtest.h>

TEST(LdNetworkHits, ThePartsOfANetworkAndWhatLiesInside)
{
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    ASSERT_TRUE(project->ok());
    CLDPOU* pou = ldtest::ldPou(*project, QStringLiteral("Main"));
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("START: A => Y")}, &error)) << error.toStdString();
    auto* network = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(network, nullptr);
    network->SetComment(QStringLiteral("pump"));
    ASSERT_TRUE(pou->CalcElementSize());
    ASSERT_TRUE(pou->CalcElementPosition(5, 5));
    CLDElement* contact = ldtest::findElement(pou, LDContact, QStringLiteral("A"));
    ASSERT_NE(contact, nullptr);
    const QRectF net = network->GetRect();
    ASSERT_FALSE(network->GetLabelRect().isEmpty());
    ASSERT_FALSE(network->GetCommentRect().isEmpty());
    // Inside the network, right of the rung's coil and below the texts.
    const QPointF empty(net.right() - 2, net.bottom() - 2);
    ASSERT_FALSE(contact->GetRect().contains(empty));

    struct Row {
        const char* what;
        QPointF at;
        bool hit;
        int id;
        int part;  // 99: left as the caller set it
    };
    const Row rows[] = {
        {"number", network->GetNumberRect().center(), true, network->GetID(), 1},
        {"label", network->GetLabelRect().center(), true, network->GetID(), 9},
        {"comment", network->GetCommentRect().center(), true, network->GetID(), 6},
        {"contact symbol", qobject_cast<CLDContact*>(contact)->GetSymbolRect().center(), true, contact->GetID(), 1},
        {"nothing inside", empty, true, network->GetID(), 99},
        {"outside", QPointF(net.right() + 40, net.bottom() + 40), false, -1, 99},
    };
    for (const Row& r : rows) {
        char part = 99;
        int id = -1;
        char pin = 0;
        EXPECT_EQ(network->HitTest(int(r.at.x()), int(r.at.y()), part, id, pin, pou), r.hit) << r.what;
        EXPECT_EQ(id, r.id) << r.what;
        EXPECT_EQ(int(part), r.part) << r.what;
        if (r.hit)
            EXPECT_EQ(quint8(pin), 255) << r.what;
    }
}

namespace {

// Whether a line of an element is drawn in the power-flow colour in the
// view (read at its middle).
bool inFlowColour(const ldtest::OnlineView& online, const QImage& image, const LDLineSegment& l)
{
    const QRgb flow = GetLDColor(12).rgb() & 0xFFFFFF;
    const QPoint at = online.view()->mapFromScene(QPointF((l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2));
    return (image.pixel(at) & 0xFFFFFF) == flow;
}

CBaseDB* variable(CLDPOU* pou, const char* name)
{
    CBaseDB* db = nullptr;
    if (!pou->LookupLocalVar(QLatin1String(name), db))
        pou->LookupGlobalVar(QLatin1String(name), db);
    return db;
}

}  // namespace

// Online the lead-in wire shows the power that reaches a jump, the arrow
// whether it jumps: a negated jump jumps while no power reaches it.
TEST(LdJumpOnline, TheWireShowsThePowerAndTheArrowTheJump)
{
    ldtest::PinnedScreenScale scale;
    struct Row {
        const char* output;
        bool power;  // A, the contact in front of the jump
        bool wire;   // in the power-flow colour
        bool arrow;
    };
    const Row rows[] = {
        {"JMP:L", true, true, true},
        {"JMP:L", false, false, false},
        {"/JMP:L", true, true, false},
        {"/JMP:L", false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.output) + (r.power ? " powered" : " unpowered"));
        std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
        ASSERT_TRUE(project->ok());
        CLDPOU* pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(
            pou, {QStringLiteral("A => %1").arg(QLatin1String(r.output)), QStringLiteral("L: B => Y")}, &error))
            << error.toStdString();
        CBaseDB* a = variable(pou, "A");
        ASSERT_NE(a, nullptr);
        a->SetOnlineValue(r.power ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        ldtest::OnlineView online(pou);
        online.refresh();
        CLDElement* jump = ldtest::findElement(pou, LDJump, QStringLiteral("L"));
        ASSERT_NE(jump, nullptr);
        EXPECT_EQ(jump->IsPowerIn(), r.power);
        const QImage image = online.grab();
        bool wire = false, arrow = false, sawWire = false, sawArrow = false;
        for (const LDLineSegment& l : jump->Lines()) {
            if (l.link == 0) {
                wire = inFlowColour(online, image, l);
                sawWire = true;
            } else if (!sawArrow && l.x1 == l.x2) {  // the arrow's back
                arrow = inFlowColour(online, image, l);
                sawArrow = true;
            }
        }
        ASSERT_TRUE(sawWire && sawArrow);
        EXPECT_EQ(wire, r.wire);
        EXPECT_EQ(arrow, r.arrow);
    }
}

// Online a parallel node's input side (link -2) shows the power that reaches
// it, its output side (link -1) the power one of its branches passes: with
// every branch open the right side stays black beside a coloured left bar.
TEST(LdParallelOnline, TheRightSideShowsWhatTheBranchesPass)
{
    ldtest::PinnedScreenScale scale;
    struct Row {
        const char* a;
        const char* b;
        bool right;  // the output side in the power-flow colour
    };
    const Row rows[] = {{"FALSE", "FALSE", false}, {"TRUE", "FALSE", true}, {"FALSE", "TRUE", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + "/" + r.b);
        std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
        ASSERT_TRUE(project->ok());
        CLDPOU* pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("(A | B) => Y")}, &error)) << error.toStdString();
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"A", r.a}, {"B", r.b}}) {
            CBaseDB* db = variable(pou, name);
            ASSERT_NE(db, nullptr) << name;
            db->SetOnlineValue(QLatin1String(value));
        }
        ldtest::OnlineView online(pou);
        online.refresh();
        CLDElement* parallel = nullptr;
        for (CLDElement* e : pou->Elements())
            if (e->GetKind() == LDOr && !e->IsDetached())
                parallel = e;
        ASSERT_NE(parallel, nullptr);
        ASSERT_TRUE(parallel->IsPowerIn());
        const QImage image = online.grab();
        int inputs = 0, outputs = 0;
        for (const LDLineSegment& l : parallel->Lines()) {
            const bool coloured = inFlowColour(online, image, l);
            if (l.link == -2) {
                ++inputs;
                EXPECT_TRUE(coloured);
            } else if (l.link == -1) {
                ++outputs;
                EXPECT_EQ(coloured, r.right);
            }
        }
        EXPECT_GT(inputs, 0);
        EXPECT_GT(outputs, 0);
    }
}

// The POU keeps the range of the networks painted since its header was: a
// view that draws networks 2 and 5 of six has painted the indexes 1 to 4
// (zero-based); the header drawn starts the range again.
TEST(LdNetworkHits, ThePaintedRangeOfNetworks)
{
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    ASSERT_TRUE(project->ok());
    CLDPOU* pou = ldtest::ldPou(*project, QStringLiteral("Main"));
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {"A => Y", "B => Y", "C => Y", "A => Z", "B => Z", "C => Z"}, &error))
        << error.toStdString();
    CLDView view(pou);
    view.resize(900, 600);
    view.getScene()->Shape();
    ASSERT_EQ(pou->Root()->ChildCount(), 6);
    auto draw = [&](const QRectF& area) {
        QImage image(area.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.getScene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    };
    // Inside the network: no neighbour's item reaches in.
    auto network = [&](int n) { return pou->GetElement(pou->Root()->GetChildID(n))->GetRect().adjusted(2, 2, -2, -2); };
    EXPECT_GT(pou->PaintedFirstNetwork(), pou->PaintedLastNetwork()) << "nothing painted yet";
    draw(network(1));
    draw(network(4));
    EXPECT_EQ(pou->PaintedFirstNetwork(), 1);
    EXPECT_EQ(pou->PaintedLastNetwork(), 4);
    // The header, then the third network alone.
    draw(QRectF(pou->GetTitleRect().topLeft(), pou->GetCommentRect().bottomRight()));
    EXPECT_GT(pou->PaintedFirstNetwork(), pou->PaintedLastNetwork());
    draw(network(2));
    EXPECT_EQ(pou->PaintedFirstNetwork(), 2);
    EXPECT_EQ(pou->PaintedLastNetwork(), 2);
}

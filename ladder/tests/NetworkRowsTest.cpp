// What a press finds in a network: its number, label and comment, the
// element under the point, and the network itself anywhere else inside it.

#include "LDBoxTestSupport.h"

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

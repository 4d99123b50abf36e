// The benchmark's bodies build and lay out: 999 networks stacked under the
// root, each as wide as its cells; the boxed body with its TON and nested
// ADD box in every network. CI runs this once.
#include "LdBenchBody.h"

#include <ladder/LDElements.h>

#include <gtest/gtest.h>

namespace {

// Lays the body out and checks the networks stacked under the root, 8 apart.
void expectStackedNetworks(CLDPOU* pou)
{
    const CLDElement* root = pou->Root();
    ASSERT_EQ(root->ChildCount(), ldbench::kNetworks);
    ASSERT_TRUE(pou->CalcElementSize());
    ASSERT_TRUE(pou->CalcElementPosition(5, 5));
    int height = 8;
    for (int id : root->Children())
        height += int(pou->GetElement(id)->GetRect().height()) + 8;
    EXPECT_EQ(root->GetRect().height(), height);
}

}  // namespace

TEST(LadderBenchSmoke, TheBenchmarkBodyLaysOut)
{
    ldbench::BenchBody body = ldbench::buildBenchBody();
    ASSERT_NE(body.pou, nullptr);
    CLDPOU* pou = body.pou;
    expectStackedNetworks(pou);
    const CLDElement* root = pou->Root();
    const int first = root->GetChildID(0);
    const int last = root->GetChildID(ldbench::kNetworks - 1);
    // Four input cells and three outputs across, two branches and three outputs down.
    EXPECT_EQ(pou->GetMaxHCount(first), pou->GetMaxHCount(last));
    EXPECT_EQ(pou->GetMaxVCount(last), 3);
    EXPECT_LT(pou->GetElement(first)->GetRect().bottom(), pou->GetElement(last)->GetRect().top());
}

TEST(LadderBenchSmoke, TheBoxedBenchmarkBodyLaysOut)
{
    ldbench::BenchBody body = ldbench::buildBenchBody(ldbench::kNetworks, ldbench::Boxes::TonWithNestedAdd);
    ASSERT_NE(body.pou, nullptr);
    CLDPOU* pou = body.pou;
    int tons = 0, adds = 0;
    for (const CLDElement* e : pou->Elements())
        if (const auto* b = qobject_cast<const CLDBox*>(e)) {
            tons += b->GetText() == QLatin1String("TON");
            adds += b->GetText() == QLatin1String("ADD");
        }
    EXPECT_EQ(tons, ldbench::kNetworks);
    EXPECT_EQ(adds, ldbench::kNetworks);
    expectStackedNetworks(pou);
    // The networks after the labelled first one are alike.
    const CLDElement* root = pou->Root();
    const CLDElement* second = pou->GetElement(root->GetChildID(1));
    const CLDElement* last = pou->GetElement(root->GetChildID(ldbench::kNetworks - 1));
    EXPECT_EQ(second->GetRect().height(), last->GetRect().height());
    EXPECT_EQ(pou->GetMaxHCount(second->GetID()), pou->GetMaxHCount(last->GetID()));
    EXPECT_LT(second->GetRect().bottom(), last->GetRect().top());
}

// The benchmark's body builds and lays out: 999 networks stacked under the
// root, each as wide as its six cells. CI runs this once.
#include "LdBenchBody.h"

#include <ladder/LDElements.h>

#include <gtest/gtest.h>

TEST(LadderBenchSmoke, TheBenchmarkBodyLaysOut)
{
    ldbench::BenchBody body = ldbench::buildBenchBody();
    ASSERT_NE(body.pou, nullptr);
    CLDPOU* pou = body.pou;
    const CLDElement* root = pou->Root();
    ASSERT_EQ(root->ChildCount(), ldbench::kNetworks);
    ASSERT_TRUE(pou->CalcElementSize());
    ASSERT_TRUE(pou->CalcElementPosition(5, 5));
    int height = 8;
    for (int id : root->Children())
        height += int(pou->GetElement(id)->GetRect().height()) + 8;
    EXPECT_EQ(root->GetRect().height(), height);
    const int first = root->GetChildID(0);
    const int last = root->GetChildID(ldbench::kNetworks - 1);
    // Four input cells and three outputs across, two branches and three outputs down.
    EXPECT_EQ(pou->GetMaxHCount(first), pou->GetMaxHCount(last));
    EXPECT_EQ(pou->GetMaxVCount(last), 3);
    EXPECT_LT(pou->GetElement(first)->GetRect().bottom(), pou->GetElement(last)->GetRect().top());
}

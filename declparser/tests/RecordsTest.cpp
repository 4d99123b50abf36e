// Records handed out: parent links, deep copies, and the freeing helpers.

#include "DeclDump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Visits the root and all nodes below it with an explicit stack instead of recursion, and stops at
// the first parent link that is set. The order of the visit does not matter.
bool allParentsNull(const yyInitValue& root)
{
    std::vector<const yyInitValue*> work{&root};
    while (!work.empty()) {
        const yyInitValue* node = work.back();
        work.pop_back();
        if (node->parent)
            return false;
        work.insert(work.end(), node->children.begin(), node->children.end());
    }
    return true;
}

// Two names share one written value, which lets the tests tell a tree per name from a shared one.
// The value nests a repeat count, structs and an unnamed value after a member, so the trees are
// several levels deep.
const char* const kText = "VAR_GLOBAL RETAIN a, b : ARRAY[1..2] OF T := 2((x := 1, 2), (y := 'q')); (* c *) END_VAR";

TEST(DeclRecords, HandedOutTreesHaveNoParentLinks)
{
    std::list<tagyyVarGroup*> groups;
    ASSERT_EQ(yyConverString2Group(kText, groups), 0);
    ASSERT_EQ(groups.size(), 1u);
    for (const yyVarInfo* var : groups.front()->variables) {
        // Without this check a lone root would pass the parent test without proving anything.
        EXPECT_FALSE(var->initValue.children.empty());
        EXPECT_TRUE(allParentsNull(var->initValue));
    }
    // Each name has a tree of its own.
    const yyVarInfo* a = groups.front()->variables.front();
    const yyVarInfo* b = groups.front()->variables.back();
    // A child shared by both variables would be reached twice when the group is freed.
    EXPECT_NE(a->initValue.children.front(), b->initValue.children.front());
    yyFreeGroupList(groups);
}

TEST(DeclRecords, CopiesAreDeepAndIndependent)
{
    std::list<tagyyVarGroup*> groups;
    ASSERT_EQ(yyConverString2Group(kText, groups), 0);
    const std::string original = dumpGroups(groups);

    tagyyVarGroup copy(*groups.front());
    tagyyVarGroup assigned;
    // Assigning to an existing group runs the assignment operator; initialising it here would test
    // the copy constructor again.
    assigned = copy;
    // Changes the copy at two depths, in a value node and in the variable itself. A pointer shared
    // with the original or with assigned would show in the dumps below.
    copy.variables.front()->initValue.children.front()->repeat = "9";
    copy.variables.front()->name = "changed";
    EXPECT_EQ(dumpGroups(groups), original);
    EXPECT_EQ(dumpGroups({&assigned}), original);
    EXPECT_TRUE(allParentsNull(assigned.variables.front()->initValue));

    tagyyVarGroup moved(std::move(assigned));
    // The moved-from group must let go of its variables, or two destructors would own the same
    // records.
    EXPECT_TRUE(assigned.variables.empty());
    EXPECT_EQ(dumpGroups({&moved}), original);
    yyFreeGroupList(groups);

    yyType* type = nullptr;
    ASSERT_EQ(yyConverString2Type("TYPE s : STRUCT a : INT := 3(1); END_STRUCT END_TYPE", type), 0);
    // The cast relies on the text defining a STRUCT. Copying through the derived type keeps the
    // members, which a copy of the plain yyType would lose.
    yyStructType structCopy(*static_cast<yyStructType*>(type));
    const std::string typeText = dumpType(type);
    // The original is freed before the copy is dumped, so the copy has to stand on its own.
    yyFreeType(type);
    EXPECT_EQ(dumpType(&structCopy), typeText);
}

TEST(DeclRecords, FreeHelpersEmptyWhatTheyFree)
{
    std::list<tagyyVarGroup*> groups;
    yyPOUInfo* pou = nullptr;
    ASSERT_EQ(yyConverString2POU("PROGRAM p VAR a : INT := 1; END_VAR VAR b : INT; END_VAR", groups, pou), 0);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_NE(pou, nullptr);
    // The helpers take the caller's own variable and reset it, so a second call finds an empty
    // list or a null pointer and has nothing to do.
    yyFreeGroupList(groups);
    yyFreePOUInfo(pou);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(pou, nullptr);

    // Freeing nothing is fine.
    yyType* type = nullptr;
    yyFreeType(type);
    yyFreePOUInfo(pou);
    yyFreeGroupList(groups);
}

}  // namespace

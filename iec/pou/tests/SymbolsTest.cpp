/*
 * Checks the symbols and parameter lists that a POU hands to the code generator, the byte sizes of
 * variables, and the outcome of a compile for different targets. The fixture builds a sample
 * project on an empty arena, and frame() supplies the smallest tree that a compile accepts. Arena
 * and failure flag are shared by the whole process, so they are reset on both sides of every test;
 * one test fills the arena on purpose.
 */
#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>

#include "TargetScope.h"
#include "TestPou.h"
#include "TestPrint.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

namespace {

// Owns the project whose POUs the tests look up by name, with "MyFB.ACT2" meaning the action ACT2
// of MyFB.
class Symbols : public ::testing::Test {
protected:
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
        project = iectest::buildProject();
        // Adds an action with an empty body to the function block, so that the lookup through a
        // child POU can be tested. It has to be in place before the project's errors are checked.
        project->child(QStringLiteral("MyFB"), QStringLiteral("ACT2"), vp::PouType::Action, vp::PouLang::LD,
                       QString());
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        vp::NewXcgSymbolGeneration();
    }
    void TearDown() override
    {
        // The maps go before the arena does, so that no POU keeps a pointer into memory that has
        // been reset.
        for (CPOU* pou : project->station()->POUs().InOrder())
            pou->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
    }
    CIECPOU* pou(const char* name) { return iectest::iecPou(*project, QString::fromLatin1(name)); }
    // Follows the next links to the end; a null list counts as 0.
    static int count(const tagXcgParameter* p)
    {
        int n = 0;
        for (; p; p = p->next)
            ++n;
        return n;
    }
    // PouBegin (the POU's own symbol) and PouEnd, partners of each other.
    static tagXcgTreeNode* frame(CIECPOU* p)
    {
        tagXcgTreeNode* begin = CIECPOU::NewXcgTreeNode(vp::xcg::kind::PouBegin, 0);
        tagXcgTreeNode* end = CIECPOU::NewXcgTreeNode(vp::xcg::kind::PouEnd, 0);
        // The begin node must carry the symbol of the POU being compiled, so a frame fits only the
        // POU it was made for.
        vp::xcg::setValuePointer(begin, p->LookupXcgSymbol(p->GetPOUName()));
        CIECPOU::AddNodeToTree(begin, end, 2);
        begin->partner = end;
        end->partner = begin;
        return begin;
    }
    std::unique_ptr<vp::test::ProjectBuilder> project;
};

// A program has no parameters and yields a null list. A function block has exactly one, the
// address of its instance, filed under the block's own name.
TEST_F(Symbols, ParameterListsByPouKind)
{
    EXPECT_EQ(pou("Main")->GetXcgParameterList(), nullptr);

    CIECPOU* fb = pou("MyFB");
    tagXcgParameter* fbList = fb->GetXcgParameterList();
    ASSERT_EQ(count(fbList), 1);
    ASSERT_NE(fbList->symbol, nullptr);
    EXPECT_EQ(fbList->symbol->scope, vp::xcg::scope::Parameter);
    EXPECT_EQ(fbList->symbol->frameOffset, -1);
    EXPECT_EQ(fbList->symbol->type->valueType, vp::xcg::vt::Address);
    tagXcgSymbol* instance = nullptr;
    // The lookup ignores case: "myfb" here and "MYFB" through the action must both lead to the
    // same symbol.
    ASSERT_TRUE(fb->LookupParameterSymbol(QStringLiteral("myfb"), instance));
    EXPECT_EQ(instance, fbList->symbol);

    // An action of the block answers with the block's parameters.
    CIECPOU* action = pou("MyFB.ACT2");
    ASSERT_NE(action, nullptr);
    tagXcgSymbol* viaAction = nullptr;
    EXPECT_TRUE(action->LookupParameterSymbol(QStringLiteral("MYFB"), viaAction));
    EXPECT_EQ(viaAction, instance);
    EXPECT_EQ(count(action->GetXcgParameterList()), 1);
    // An action follows the POU it belongs to, and P1 is a program, so there is no list here
    // either.
    EXPECT_EQ(pou("P1.ACT")->GetXcgParameterList(), nullptr);
}

TEST_F(Symbols, FunctionWithAStringResult)
{
    CIECPOU* fun = pou("Fun4");
    // The STRING result must be in the map, under the upper-case function name, before the
    // parameter list is built, as the fifth, hidden parameter is expected from it.
    fun->GetPOUTempVarMap().insert(QStringLiteral("FUN4"), new CStringDB(QStringLiteral("Fun4"), 20, QString()));
    tagXcgParameter* list = fun->GetXcgParameterList();
    // a, b by value; the in-out c and the output d by address; the hidden result last.
    ASSERT_EQ(count(list), 5);
    const qint8 expected[] = {vp::xcg::vt::Int16, vp::xcg::vt::Int16, vp::xcg::vt::Address, vp::xcg::vt::Address,
                              vp::xcg::vt::Address};
    int i = 0;
    for (const tagXcgParameter* p = list; p; p = p->next, ++i) {
        ASSERT_NE(p->symbol, nullptr) << i;
        EXPECT_EQ(p->symbol->type->valueType, expected[i]) << i;
    }
    for (const char* name : {"A", "B", "C", "D", "FUN4"}) {
        tagXcgSymbol* s = nullptr;
        EXPECT_TRUE(fun->LookupParameterSymbol(QLatin1String(name), s)) << name;
    }
    EXPECT_EQ(fun->GetSymbolInFun(QStringLiteral("a")), list->symbol);
    // A local is unknown until it has been recorded: making a symbol for it does not register it,
    // AddLocalSymbolToRecordMap does.
    EXPECT_EQ(fun->GetSymbolInFun(QStringLiteral("tmp")), nullptr);
    tagXcgSymbol* tmp = fun->GetFunTempSymbol(fun->GetLocalVarContainer()->m_internals.value(0));
    ASSERT_NE(tmp, nullptr);
    // The name is trimmed and compared without regard to case, so " tmp " is found again as "TMP".
    fun->AddLocalSymbolToRecordMap(QStringLiteral(" tmp "), tmp);
    EXPECT_EQ(fun->GetSymbolInFun(QStringLiteral("TMP")), tmp);
    EXPECT_EQ(tmp->scope, vp::xcg::scope::Local);
}

TEST_F(Symbols, LocalSymbolMap)
{
    CIECPOU* fun = pou("Fun4");
    tagXcgSymbol* a = fun->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("INT"));
    ASSERT_NE(a, nullptr);
    // The symbol's own name does not identify the variable. Only the key in the map does.
    EXPECT_EQ(QString::fromLatin1(a->name), QStringLiteral("pName"));
    fun->AddLocalSymbolToRecordMap(QStringLiteral(" x "), a);
    tagXcgSymbol* found = nullptr;
    EXPECT_TRUE(fun->LookupLocalSymbol(QStringLiteral("X"), found));
    EXPECT_EQ(found, a);
    EXPECT_TRUE(fun->RemoveLocalSymbol(QStringLiteral("x")));
    EXPECT_FALSE(fun->RemoveLocalSymbol(QStringLiteral("x")));
    fun->AddLocalSymbolToRecordMap(QStringLiteral("y"), a);
    // An empty name removes everything: the entry y is gone afterwards although it was not named.
    EXPECT_TRUE(fun->RemoveLocalSymbol(QString()));
    EXPECT_TRUE(fun->GetLocalSymbolMap().isEmpty());
    // An unknown type name gives null and no symbol, so callers have to check the result.
    EXPECT_EQ(fun->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("NoSuchType")), nullptr);

    // The extra size turns the symbol into a block of 24 bytes. INT then only gives the value
    // type, Int16, and no longer the size.
    tagXcgSymbol* block = fun->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("INT"), 24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->frameOffset, 0);
    EXPECT_EQ(block->word, -1);
    EXPECT_EQ(block->type->kind, quint8(vp::xcg::vt::Block));
    EXPECT_EQ(block->type->valueType, vp::xcg::vt::Int16);
    EXPECT_EQ(block->type->size, 24u);

    CStringDB text(QStringLiteral("s"), 10, QString());
    tagXcgSymbol* string = fun->GetFunTempSymbol(&text);
    ASSERT_NE(string, nullptr);
    // Ten characters and the terminating zero.
    EXPECT_EQ(string->type->size, 11u);
    EXPECT_EQ(string->frameOffset, -1);
}

TEST_F(Symbols, SizesOfVariables)
{
    CArrayDB nested(QStringLiteral("n"), QStringLiteral("ARRAY[0..2] OF ARRAY[0..3] OF INT"));
    QString leaf;
    // Nested arrays multiply down to the leaf: 3 times 4 elements of 2 bytes are 24. The leaf type
    // comes back through the second argument.
    EXPECT_EQ(CIECPOU::GetArrayTypeSizeAndLeafNodeDBType(&nested, leaf), 24);
    EXPECT_EQ(leaf, QStringLiteral("INT"));
    CArrayDB twoDim(QStringLiteral("t"), QStringLiteral("ARRAY[1..3, 1..4] OF DINT"));
    // Both dimensions count: 3 times 4 elements of 4 bytes.
    EXPECT_EQ(CIECPOU::GetBaseDBSize(&twoDim), 48);
    CArrayDB broken(QStringLiteral("b"), QStringLiteral("nonsense"));
    // A declaration that cannot be read gives -1, as do the REF variable and the null pointer
    // further down. The result must be checked before it is used as a size.
    EXPECT_EQ(CIECPOU::GetArrayTypeSizeAndLeafNodeDBType(&broken, leaf), -1);
    CStringDB s(QStringLiteral("s"), 10, QString());
    EXPECT_EQ(CIECPOU::GetBaseDBSize(&s), 11);
    CBaseDB b(QStringLiteral("b"), QStringLiteral("LREAL"), DT_LREAL);
    EXPECT_EQ(CIECPOU::GetBaseDBSize(&b), 8);
    CBaseDB r(QStringLiteral("r"), QStringLiteral("REF"), DT_REF);
    EXPECT_EQ(CIECPOU::GetBaseDBSize(&r), -1);
    EXPECT_EQ(CIECPOU::GetBaseDBSize(nullptr), -1);
    CBaseDB* pt = nullptr;
    ASSERT_TRUE(pou("Main")->LookupGlobalVar(QStringLiteral("pt"), pt));
    EXPECT_EQ(CIECPOU::GetBaseDBSize(pt), 4);

    // Type names are compared without regard to case, and a null variable container simply has no
    // such member.
    EXPECT_TRUE(pou("FbLd")->HasMemberOfType(QStringLiteral("point")));
    EXPECT_FALSE(pou("FbLd")->HasMemberOfType(QStringLiteral("Color")));
    EXPECT_TRUE(pou("MyFB")->HasMemberOfType(QStringLiteral("POINT")));
    EXPECT_FALSE(CIECPOU::HasMemberOfType(QStringLiteral("INT"), nullptr));
}

// Each target setting lives in its own block and ends before the next one starts. Every compile
// also gets a freshly built frame.
TEST_F(Symbols, EntranceByCompileTarget)
{
    CIECPOU* main = pou("Main");
    {
        iectest::TargetScope target(0);
        EXPECT_EQ(main->InvokeXcgEntrance(nullptr, frame(main)), 0) << XcgLastError().toStdString();
        EXPECT_FALSE(main->GetX86ObjMemFile()->isEmpty());
    }
    {
        // No code generator for target 3: never a success without code.
        iectest::TargetScope target(3, true, true, true);
        EXPECT_EQ(main->InvokeXcgEntrance(nullptr, frame(main)), CIECPOU::kTargetNotSupported);
    }
    {
        // With the last switch off the result is -1 for target 3 and target 4 alike, which differs
        // from the kTargetNotSupported given above.
        iectest::TargetScope target(3, true, true, false);
        EXPECT_EQ(main->InvokeXcgEntrance(nullptr, frame(main)), -1);
    }
    {
        iectest::TargetScope target(4, true, true, false);
        EXPECT_EQ(main->InvokeXcgEntrance(nullptr, frame(main)), -1);
    }
    {
        iectest::TargetScope target(4, true, true, true);
        // Empties the object file first, so that finding content in it afterwards proves that this
        // compile wrote it.
        main->ReleasePPCObjMemFile();
        EXPECT_EQ(main->InvokeXcgEntrance(nullptr, frame(main)), 0);
        EXPECT_FALSE(main->GetPPCObjMemFile()->isEmpty());
    }
}

TEST_F(Symbols, ExhaustedArenaFailsTheCompileWithAnInternalError)
{
    iectest::TargetScope target(0);
    CIECPOU* main = pou("Main");
    // The frame must be built now, as no node can be allocated once the arena is full.
    tagXcgTreeNode* begin = frame(main);
    // Takes all but 16 bytes of what is left, too little for another tree node, so the next
    // NewXcgTreeNode has to return null.
    ASSERT_NE(XcgApplyMemory(unsigned(vp::xcg::Arena::kCapBytes - vp::xcg::Arena::bytesInUse() - 16)), nullptr);
    EXPECT_EQ(CIECPOU::NewXcgTreeNode(vp::xcg::kind::Empty, 0), nullptr);
    // The tree itself is complete, yet the compile must fail, because a node was lost earlier and
    // the tree can no longer be relied on.
    const int result = main->InvokeXcgEntrance(nullptr, begin);
    EXPECT_EQ(result, 3300);
    // The compile has also cleared the failure flag, so one exhausted arena does not make later
    // compiles fail.
    EXPECT_FALSE(CIECPOU::HasTreeMemoryFailure());
    main->AddXcgEntranceError(result);
    ASSERT_EQ(main->GetErrorList().size(), 1);
    EXPECT_EQ(main->GetErrorList().first()->GetErrorIndex(), 3300);
    EXPECT_EQ(main->GetErrorList().first()->GetErrorContent(), QStringLiteral("软件内部错误，请联系厂商！"));
    // The list must be empty before the next code is added, because the check below reads the
    // first entry.
    main->ClearAllError();
    main->AddXcgEntranceError(3301);
    EXPECT_EQ(main->GetErrorList().first()->GetErrorContent(), QStringLiteral("POU编译生成机器码超过限制 512 k"));
    main->ClearAllError();
}

}  // namespace

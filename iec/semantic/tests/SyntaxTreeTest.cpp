/*
 * Builds syntax tree nodes by hand and checks their run-time class names and casts, their default
 * field values, and which node frees which memory. Nodes made while a SyntaxArena::Scope is open
 * are cut from that arena's blocks, others come from the heap; livePieces() counts the pieces cut
 * and not yet destroyed, token texts copied by SetToken included. DestroyLog keeps such a scope
 * open for a whole test and remembers the nodes, so that deleting a root can be checked node by
 * node. Checks that ask the sanitizer runtime are skipped in a build without it.
 */
#include "SemanticTestSupport.h"

#include <iec/SyntaxArena.h>

#include <QVector>

#include <functional>

// The sanitizer runtime's query (declared here: GCC ships no header for it;
// weak, so that a build without sanitizers still links and skips).
extern "C" int __sanitizer_get_ownership(const volatile void* p) __attribute__((weak));
// Asks about a single address, which suits an element cut out of a larger arena block; the
// ownership query above is about a whole heap block. A weak function that is not linked has a null
// address, so its name must be tested before it is called.
extern "C" int __asan_address_is_poisoned(const volatile void* p) __attribute__((weak));

namespace {

using semtest::Token;

// Makes the tracked elements in an arena of their own, which counts them;
// each one deleted is poisoned under the sanitizer, so a second delete or a
// use after the delete is reported, and a missing delete is seen here.
class DestroyLog {
public:
    // Returns the pointer with its own type, so a node can be made, recorded and stored in a typed
    // field in one expression. The new runs before the call, but the log's scope is already open
    // by then, so the node is cut from the log's arena.
    template <typename T>
    T* track(T* element)
    {
        // The log does not own what it records: the tree under test has to delete it. After that
        // the list holds dangling pointers, which may be passed to the address query but not
        // followed.
        live.append(element);
        return element;
    }
    // Every tracked element was destroyed exactly once.
    void expectEachDestroyedOnce() const
    {
        // A forgotten delete leaves its piece counted here, with or without a sanitizer.
        EXPECT_EQ(arena.livePieces(), 0) << "elements left";
        if (!__asan_address_is_poisoned)
            return;
        // Only the address is handed to the query; reading through e would itself be a use after
        // the delete.
        for (const CSyntaxElement* e : live)
            EXPECT_TRUE(__asan_address_is_poisoned(e)) << "an element was not destroyed";
    }
    // Must be declared before the scope: members are built in order and destroyed in reverse, so
    // the scope closes while its arena still exists.
    vp::iec::SyntaxArena arena;
    // Open for as long as the log lives, so elements made after the log in the same test come from
    // its arena, unless an inner scope is opened.
    vp::iec::SyntaxArena::Scope scope{arena};
    QVector<const CSyntaxElement*> live;
};

// The text comes from malloc because the element that takes it over releases it with free. The
// extra byte holds the terminating zero.
char* heapText(const char* text)
{
    char* block = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(block, text);
    return block;
}

// Makes a tracked node that owns a heap text. The token is assigned directly and not through
// SetToken, which would cut the text from the open arena and count it as a piece; this way
// livePieces() counts elements alone.
template <typename T>
T* withToken(DestroyLog& log, const char* text)
{
    T* e = log.track(new T);
    e->m_token = {heapText(text), vp::lex::Identifier, 0, 1};
    return e;
}

TEST(SyntaxTree, ClassNamesAreTheInterface)
{
    struct Case {
        // Each factory returns its own class's pointer, converted to the common base. Nothing is
        // built until the loop calls it.
        std::function<CSyntaxElement*()> make;
        const char* className;
    };
    const Case cases[] = {
        {[] { return new CExpression; }, "CExpression"},
        {[] { return new CExpressionBasic; }, "CExpressionBasic"},
        {[] { return new CExpressionCALL; }, "CExpressionCALL"},
        {[] { return new CExpressionConst; }, "CExpressionConst"},
        {[] { return new CExpressionVariable; }, "CExpressionVariable"},
        {[] { return new CExpressionEnumConst; }, "CExpressionEnumConst"},
        {[] { return new CExpressionInnerData; }, "CExpressionInnerData"},
        {[] { return new CExpressionDirectAddress; }, "CExpressionDirectAddress"},
        {[] { return new CArraySubscriptList; }, "CArraySubscriptList"},
        {[] { return new CSyntaxMark; }, "CSyntaxMark"},
        {[] { return new CStatement; }, "CStatement"},
        {[] { return new CStatementCALL; }, "CStatementCALL"},
        {[] { return new CStatementParamASGN; }, "CStatementParamASGN"},
        {[] { return new CStatementList; }, "CStatementList"},
        {[] { return new CCaseList; }, "CCaseList"},
        {[] { return new CCaseElement; }, "CCaseElement"},
        {[] { return new CCaseElementList; }, "CCaseElementList"},
        {[] { return new CIForElseIFItem; }, "CIForElseIFItem"},
        {[] { return new CElseIForElseItem; }, "CElseIForElseItem"},
        {[] { return new CIForElseIFItemList; }, "CIForElseIFItemList"},
        {[] { return new CFORList; }, "CFORList"},
        {[] { return new CStatementFOR; }, "CStatementFOR"},
        {[] { return new CStatementWHILE; }, "CStatementWHILE"},
        {[] { return new CStatementREPEAT; }, "CStatementREPEAT"},
        {[] { return new CStatementIF; }, "CStatementIF"},
        {[] { return new CStatementCASE; }, "CStatementCASE"},
        {[] { return new CStatementASGN; }, "CStatementASGN"},
        {[] { return new CStatementNOP; }, "CStatementNOP"},
        {[] { return new CStatementRETURN; }, "CStatementRETURN"},
        {[] { return new CStatementEXIT; }, "CStatementEXIT"},
        // No meta-object of its own.
        {[] { return new CParameterList; }, "CSyntaxElement"},
    };
    for (const Case& c : cases) {
        // Deletes through the base pointer, so this relies on a virtual destructor in
        // CSyntaxElement.
        std::unique_ptr<CSyntaxElement> e(c.make());
        EXPECT_STREQ(e->metaObject()->className(), c.className);
    }
    std::unique_ptr<CSyntaxElement> call(new CExpressionCALL);
    // Inheritance by name has to reach the intermediate bases too: a call is an expression, and
    // the list of CASE branches is a statement.
    EXPECT_TRUE(call->inherits("CExpression"));
    std::unique_ptr<CSyntaxElement> list(new CCaseList);
    EXPECT_TRUE(list->inherits("CStatement"));
}

TEST(SyntaxTree, CastsFollowTheClassTree)
{
    // The two flags say which of the two families an element belongs to. Parameter lists and marks
    // are in neither, while helper lists such as CFORList count as statements and a subscript list
    // counts as an expression.
    struct Case {
        std::function<CSyntaxElement*()> make;
        bool expression;
        bool statement;
    };
    const Case cases[] = {
        {[] { return new CExpression; }, true, false},
        {[] { return new CExpressionBasic; }, true, false},
        {[] { return new CArraySubscriptList; }, true, false},
        {[] { return new CParameterList; }, false, false},
        {[] { return new CSyntaxMark; }, false, false},
        {[] { return new CStatement; }, false, true},
        {[] { return new CStatementNOP; }, false, true},
        {[] { return new CFORList; }, false, true},
        {[] { return new CCaseElementList; }, false, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSyntaxElement> e(c.make());
        const char* name = e->metaObject()->className();
        // syntax_cast, qobject_cast and inherits must give the same answer for a class; code that
        // mixes them would otherwise treat one node in two ways.
        EXPECT_EQ(syntax_cast<CExpression*>(e.get()) != nullptr, c.expression) << name;
        EXPECT_EQ(qobject_cast<const CExpression*>(e.get()) != nullptr, c.expression) << name;
        EXPECT_EQ(syntax_cast<CStatement*>(e.get()) != nullptr, c.statement) << name;
        EXPECT_EQ(e->inherits("CExpression"), c.expression) << name;
        EXPECT_EQ(e->inherits("CStatement"), c.statement) << name;
        EXPECT_TRUE(e->inherits("CSyntaxElement")) << name;
        // A cast to the root class succeeds for every row, including the two elements that are
        // neither expression nor statement.
        EXPECT_NE(syntax_cast<CSyntaxElement*>(e.get()), nullptr) << name;
    }
    // Exact classes: a sibling is no match, and neither is nothing.
    std::unique_ptr<CSyntaxElement> variable(new CExpressionVariable);
    EXPECT_NE(qobject_cast<CExpressionVariable*>(variable.get()), nullptr);
    EXPECT_EQ(qobject_cast<CExpressionConst*>(variable.get()), nullptr);
    EXPECT_EQ(qobject_cast<CStatementList*>(variable.get()), nullptr);
    // A null pointer goes in and comes out as null, so callers may cast an optional child without
    // testing it first.
    EXPECT_EQ(syntax_cast<CExpression*>(static_cast<CSyntaxElement*>(nullptr)), nullptr);
    // CParameterList has no meta-object of its own, so a cast that went by the reported class
    // alone would take any element for a parameter list. The two casts below check that the real
    // one is found and a variable is refused.
    std::unique_ptr<CSyntaxElement> params(new CParameterList);
    EXPECT_NE(syntax_cast<CParameterList*>(params.get()), nullptr);
    EXPECT_EQ(syntax_cast<CParameterList*>(variable.get()), nullptr);
    EXPECT_FALSE(params->inherits("CParameterList"));  // it reports its base's name
    EXPECT_STREQ(variable->metaObject()->superClass()->className(), "CExpression");
    EXPECT_EQ(CSyntaxElement::tr("abc"), QStringLiteral("abc"));
}

// The elements made while an arena's scope is open are cut from it; they
// may outlive the arena, and a subtree may outlive the rest of its tree.
TEST(SyntaxTree, ElementsOfAnArenaOutliveIt)
{
    // Held by pointer so that the arena can be destroyed in the middle of the test while its
    // elements are still in use.
    auto arena = std::make_unique<vp::iec::SyntaxArena>();
    CStatementList* root = nullptr;
    CExpressionVariable* kept = nullptr;
    {
        vp::iec::SyntaxArena::Scope scope(*arena);
        root = new CStatementList;
        // Each turn adds five elements: the assignment, its target, the sum and the sum's two
        // constants. With the root that makes 1 + 2000 * 5 = 10001 pieces.
        for (int i = 0; i < 2000; ++i) {  // more than one block
            auto* asgn = new CStatementASGN;
            asgn->m_pLeft = new CExpressionVariable;
            // A string member has storage of its own outside the arena's blocks, so the element's
            // destructor has to run; dropping the blocks alone would leak it.
            asgn->m_pLeft->m_typeText = QStringLiteral("INT");
            auto* sum = new CExpressionBasic;
            sum->m_pLeft = new CExpressionConst;
            sum->m_pRight = new CExpressionConst;
            asgn->m_pRight = sum;
            root->m_items.append(asgn);
        }
        // Takes the first target out of the tree. The pointer in the assignment must be cleared,
        // or deleting the root would destroy this element as well.
        kept = static_cast<CExpressionVariable*>(static_cast<CStatementASGN*>(root->m_items.first())->m_pLeft);
        static_cast<CStatementASGN*>(root->m_items.first())->m_pLeft = nullptr;
        // Detaching an element changes its owner, not the count: it is still a live piece.
        EXPECT_EQ(arena->livePieces(), 1 + 2000 * 5);
    }
    // Outside the scope elements come from the heap.
    std::unique_ptr<CSyntaxElement> heap(new CStatementNOP);
    // The count is unchanged, which shows that the NOP was not cut from the arena although the
    // arena still exists.
    EXPECT_EQ(arena->livePieces(), 1 + 2000 * 5);
    // Drops the arena object while 10001 pieces are live. The tree is read afterwards, so the
    // blocks must stay until the last piece is gone.
    arena.reset();
    EXPECT_EQ(root->m_items.size(), 2000);
    EXPECT_EQ(static_cast<CStatementASGN*>(root->m_items.last())->m_pLeft->m_typeText, QStringLiteral("INT"));
    // Destroys 10000 of the 10001 pieces; the detached variable is the one that remains.
    delete root;
    // The one element left keeps the blocks; the leak checker sees them go.
    EXPECT_EQ(kept->m_typeText, QStringLiteral("INT"));
    // The last piece goes here, long after its arena, and must take the remaining blocks with it.
    delete kept;
}

TEST(SyntaxTree, TheInnermostScopeServes)
{
    vp::iec::SyntaxArena outer;
    vp::iec::SyntaxArena inner;
    vp::iec::SyntaxArena::Scope outerScope(outer);
    std::unique_ptr<CSyntaxElement> a(new CExpressionConst);
    {
        // Scopes nest like a stack: this one takes over new elements until the closing brace, then
        // the outer one serves again.
        vp::iec::SyntaxArena::Scope innerScope(inner);
        std::unique_ptr<CSyntaxElement> b(new CExpressionConst);
        EXPECT_EQ(outer.livePieces(), 1);
        EXPECT_EQ(inner.livePieces(), 1);
    }
    // The element b was declared after the inner scope, so it was destroyed first and had left its
    // arena before the scope closed.
    EXPECT_EQ(inner.livePieces(), 0);
    std::unique_ptr<CSyntaxElement> c(new CExpressionConst);
    // Counts a and c; b never touched the outer arena.
    EXPECT_EQ(outer.livePieces(), 2);
    // A piece is given back to the arena it was cut from, so the outer count falls from 2 to 0.
    a.reset();
    c.reset();
    EXPECT_EQ(outer.livePieces(), 0);
}

TEST(SyntaxTree, KindsAndDefaults)
{
    struct Case {
        std::function<CExpression*()> make;
        int kind;
    };
    // The kinds are written as plain numbers, so reordering an enumeration behind them fails here
    // instead of silently changing what a stored kind means.
    const Case expressions[] = {
        {[] { return new CExpressionConst; }, 0},         {[] { return new CExpressionEnumConst; }, 1},
        {[] { return new CExpressionInnerData; }, 2},     {[] { return new CExpressionDirectAddress; }, 3},
        {[] { return new CExpressionVariable; }, 4},      {[] { return new CExpressionCALL; }, 5},
    };
    for (const Case& c : expressions) {
        std::unique_ptr<CExpression> e(c.make());
        EXPECT_EQ(e->m_kind, c.kind) << e->metaObject()->className();
        EXPECT_EQ(e->m_category, 0);
        EXPECT_EQ(e->m_line, -1);
        EXPECT_EQ(e->m_iecType, 37);
        EXPECT_EQ(e->m_targetIecType, 37);
        EXPECT_FALSE(e->m_isPointer);
        EXPECT_TRUE(e->m_typeText.isEmpty());
        // Without a token the text is null, not an empty string, so code that prints a node's
        // token has to allow for that.
        EXPECT_EQ(e->m_token.text, nullptr);
    }
    struct StmtCase {
        std::function<CStatement*()> make;
        int kind;
    };
    // Statements with a kind of their own run from 100 to 111. The parts that exist inside an IF,
    // CASE or FOR derive from CStatement too but keep -1, so a switch over the kind must not
    // expect them.
    const StmtCase statements[] = {
        {[] { return new CStatementNOP; }, 100},   {[] { return new CStatementREPEAT; }, 101},
        {[] { return new CStatementWHILE; }, 102}, {[] { return new CStatementCALL; }, 103},
        {[] { return new CStatementRETURN; }, 104}, {[] { return new CStatementASGN; }, 105},
        {[] { return new CStatementParamASGN; }, 106}, {[] { return new CStatementCASE; }, 107},
        {[] { return new CStatementIF; }, 108},    {[] { return new CStatementEXIT; }, 109},
        {[] { return new CStatementFOR; }, 110},   {[] { return new CStatementList; }, 111},
        {[] { return new CIForElseIFItem; }, -1},  {[] { return new CElseIForElseItem; }, -1},
        {[] { return new CCaseElement; }, -1},     {[] { return new CCaseList; }, -1},
        {[] { return new CCaseElementList; }, -1}, {[] { return new CFORList; }, -1},
        {[] { return new CIForElseIFItemList; }, -1},
    };
    for (const StmtCase& c : statements) {
        std::unique_ptr<CStatement> s(c.make());
        EXPECT_EQ(s->m_stmtKind, c.kind) << s->metaObject()->className();
        EXPECT_EQ(s->m_category, 1);
        EXPECT_EQ(s->m_line, -1);
        // A freshly made statement has no children and gets no POU here; compiling it must give no
        // tree and must not follow the null pointer. That holds even for RETURN and EXIT.
        EXPECT_EQ(s->CompileSyntaxElement(nullptr), nullptr);
    }
    CExpressionInnerData literal;
    EXPECT_EQ(literal.m_letterType, 37);
    CExpressionConst constant;
    // Reads the value as 64 bits, so the whole width has to start at zero and not just the part a
    // small type would use.
    EXPECT_EQ(constant.m_value.u64, 0u);
    CParameterList params;
    // The constructor already makes the item list, so parameters can be appended at once without a
    // null test.
    ASSERT_NE(params.m_pItems, nullptr);
    EXPECT_TRUE(params.m_pItems->isEmpty());
}

TEST(SyntaxTree, TypeStringOfStringLiterals)
{
    CExpressionInnerData literal;
    literal.SetIECType(DT_STRING);
    // The length in the type text is that of the data, without quotes: three characters give
    // STRING(3).
    literal.SetDataText(QStringLiteral("abc"));
    EXPECT_EQ(literal.GetTypeString(), QStringLiteral("STRING(3)"));
    literal.SetDataText(QStringLiteral("中文"));
    // Characters are counted, not bytes: these two would take six bytes in UTF-8, yet the type is
    // STRING(2).
    EXPECT_EQ(literal.GetTypeString(), QStringLiteral("STRING(2)"));

    CExpressionVariable dint;
    dint.m_iecType = DT_DINT;
    // Setting the type code alone gives a variable no type text.
    EXPECT_TRUE(dint.GetTypeString().isEmpty());
}

TEST(SyntaxTree, SetTokenGivesTheNodeItsOwnText)
{
    Token source(vp::lex::Identifier, QStringLiteral("Motor"), 7);
    CExpressionVariable node;
    node.SetToken(&source.token);
    ASSERT_NE(node.m_token.text, nullptr);
    // The copy must be separate because the node frees its text; sharing the pointer would leave
    // two owners for one block.
    EXPECT_NE(node.m_token.text, source.token.text);
    EXPECT_STREQ(node.m_token.text, "Motor");
    EXPECT_EQ(node.m_token.line, 7);
    // A second token replaces the first; the first text is freed (the leak
    // checker would report it otherwise), and a node may take its own token.
    Token other(vp::lex::Identifier, QStringLiteral("Pump"), 9);
    node.SetToken(&other.token);
    EXPECT_STREQ(node.m_token.text, "Pump");
    // Source and target are the same token here, so the new copy has to be made before the old
    // text is freed. The other order would read freed memory.
    node.SetToken(&node.m_token);
    EXPECT_STREQ(node.m_token.text, "Pump");
}

TEST(SyntaxTree, TokenTextsOfAParseGoWithItsBlocks)
{
    Token source(vp::lex::Identifier, QStringLiteral("Motor"), 7);
    auto arena = std::make_unique<vp::iec::SyntaxArena>();
    CExpressionVariable* node = nullptr;
    CSyntaxMark* mark = nullptr;
    {
        vp::iec::SyntaxArena::Scope scope(*arena);
        node = new CExpressionVariable;
        node->SetToken(&source.token);
        mark = new CSyntaxMark;
        mark->SetToken(&source.token);
    }
    // The flag records where the text lives and so decides how it is released: a text in the
    // blocks must not go to free, one from the heap must.
    EXPECT_TRUE(node->m_tokenInBlocks);
    EXPECT_TRUE(mark->m_tokenInBlocks);
    EXPECT_NE(node->m_token.text, source.token.text);
    EXPECT_STREQ(node->m_token.text, "Motor");
    EXPECT_STREQ(mark->m_token.text, "Motor");
    EXPECT_EQ(node->m_token.line, 7);
    EXPECT_EQ(arena->livePieces(), 4);  // two elements, two texts
    arena.reset();  // the elements keep the blocks, their texts included
    EXPECT_STREQ(node->m_token.text, "Motor");
    // Outside a parse the text is a heap block again; the one of the blocks
    // is not given to free (the sanitizer would report it).
    Token other(vp::lex::Identifier, QStringLiteral("Pump"), 9);
    // No scope is open any more, so the new text comes from malloc although the node itself still
    // lies in the arena's blocks. The flag has to change together with the text, or the next
    // release would take the wrong way.
    node->SetToken(&other.token);
    EXPECT_FALSE(node->m_tokenInBlocks);
    EXPECT_STREQ(node->m_token.text, "Pump");
    delete node;
    delete mark;

    // A text cut during a parse keeps its blocks like an element does, even
    // for an element from the heap.
    auto heapNode = std::make_unique<CExpressionConst>();
    {
        vp::iec::SyntaxArena later;
        vp::iec::SyntaxArena::Scope scope(later);
        heapNode->SetToken(&source.token);
        // One piece, the text alone. Element and text are counted separately, each according to
        // where it was made.
        EXPECT_EQ(later.livePieces(), 1);
    }
    // The arena and its scope have ended by now, yet the text must still be readable.
    EXPECT_TRUE(heapNode->m_tokenInBlocks);
    EXPECT_STREQ(heapNode->m_token.text, "Motor");
}

// A body with every kind of statement and expression, tokens everywhere:
// destroying the root frees each element and each token text exactly once.
TEST(SyntaxTree, RootListFreesEveryElementOnce)
{
    // Declared first, so it outlives everything else in the test, and its scope is open for each
    // node built below.
    DestroyLog log;
    auto* root = log.track(new CStatementList);

    // x := a[i, 1] + fb.out;
    auto* asgn = log.track(new CStatementASGN);
    asgn->m_pLeft = withToken<CExpressionVariable>(log, "x");
    auto* sum = withToken<CExpressionBasic>(log, "+");
    auto* element = withToken<CExpressionVariable>(log, "a");
    // An indexed variable keeps the array as a node of its own under m_pBase, with the subscripts
    // beside it. Both nodes carry the name, each with its own heap copy.
    element->m_pBase = withToken<CExpressionVariable>(log, "a");
    element->m_pSubscripts = log.track(new CArraySubscriptList);
    element->m_pSubscripts->m_subscripts << withToken<CExpressionVariable>(log, "i")
                                         << withToken<CExpressionConst>(log, "1");
    auto* member = withToken<CExpressionVariable>(log, "out");
    // Member access has the same shape: the node is named after the member and its base is the
    // instance.
    member->m_pBase = withToken<CExpressionVariable>(log, "fb");
    sum->m_pLeft = element;
    sum->m_pRight = member;
    asgn->m_pRight = sum;
    root->m_items << asgn;

    // fb(in := 'txt', out => y); with the borrowed instance in the parameter.
    auto* call = log.track(new CStatementCALL);
    // In this form the instance and the parameters hang directly on the statement; the function
    // call further down uses kind 2 and keeps its parameters inside m_pCall.
    call->m_callKind = 1;
    call->m_pInstance = withToken<CExpressionVariable>(log, "fb");
    call->m_pParams = log.track(new CParameterList);
    auto* named = log.track(new CStatementParamASGN);
    named->m_pFormal = withToken<CExpressionVariable>(log, "in");
    auto* text = withToken<CExpressionInnerData>(log, "'txt'");
    text->SetDataText(QStringLiteral("txt"));
    named->m_pActual = text;
    // Three pointers lead to the one fb node: the call's and one in each parameter. Only the call
    // may delete it; if a parameter did so too, the node would be destroyed twice.
    named->m_pInstance = call->m_pInstance;
    auto* output = log.track(new CStatementParamASGN);
    output->m_direction = 3;
    output->m_pFormal = withToken<CExpressionVariable>(log, "out");
    output->m_pActual = withToken<CExpressionDirectAddress>(log, "%QW2");
    output->m_pInstance = call->m_pInstance;
    call->m_pParams->m_pItems->append(named);
    call->m_pParams->m_pItems->append(output);
    root->m_items << call;

    // y := f(1, NOT b);
    auto* fcall = log.track(new CStatementCALL);
    fcall->m_callKind = 2;
    fcall->m_pCall = withToken<CExpressionCALL>(log, "f");
    fcall->m_pCall->m_pParams = log.track(new CParameterList);
    fcall->m_pCall->m_pParams->m_pItems->append(withToken<CExpressionConst>(log, "1"));
    auto* negation = withToken<CExpressionBasic>(log, "NOT");
    negation->m_pLeft = withToken<CExpressionVariable>(log, "b");
    fcall->m_pCall->m_pParams->m_pItems->append(negation);
    auto* head = withToken<CExpressionCALL>(log, "fb");
    // Here the instance is reachable through this call expression alone, so the expression owns it
    // and must delete it, unlike the parameters above, which only borrow theirs.
    head->m_pInstance = withToken<CExpressionVariable>(log, "fb");
    fcall->m_pCall->m_pParams->m_pItems->append(head);
    root->m_items << fcall;

    // IF c THEN RETURN; ELSIF d THEN EXIT; ELSE ; END_IF
    auto* ifs = log.track(new CStatementIF);
    // The first branch sits directly on the IF. ELSIF branches and the ELSE list hang together
    // under m_pElsePart, so its destructor has to cover both.
    ifs->m_pFirstItem = log.track(new CIForElseIFItem);
    ifs->m_pFirstItem->m_pCondition = withToken<CExpressionVariable>(log, "c");
    ifs->m_pFirstItem->m_pStatements = log.track(new CStatementList);
    ifs->m_pFirstItem->m_pStatements->m_items << log.track(new CStatementRETURN);
    ifs->m_pElsePart = log.track(new CElseIForElseItem);
    ifs->m_pElsePart->m_pElsifItems = log.track(new CIForElseIFItemList);
    auto* elsif = log.track(new CIForElseIFItem);
    elsif->m_pCondition = withToken<CExpressionVariable>(log, "d");
    elsif->m_pStatements = log.track(new CStatementList);
    elsif->m_pStatements->m_items << log.track(new CStatementEXIT);
    ifs->m_pElsePart->m_pElsifItems->m_items << elsif;
    ifs->m_pElsePart->m_pElseStatements = log.track(new CStatementList);
    ifs->m_pElsePart->m_pElseStatements->m_items << log.track(new CStatementNOP);
    root->m_items << ifs;

    // CASE e OF Red, 1..3: ; ELSE ; END_CASE
    auto* cases = log.track(new CStatementCASE);
    cases->m_pSelector = withToken<CExpressionVariable>(log, "e");
    cases->m_pCaseList = log.track(new CCaseList);
    auto* one = log.track(new CCaseElement);
    one->m_pLabels = log.track(new CCaseElementList);
    auto* red = withToken<CExpressionEnumConst>(log, "Red");
    red->m_enumTypeName = QStringLiteral("COLOR");
    auto* range = withToken<CExpressionBasic>(log, "..");
    // The range 1..3 is a binary node with the bounds as left and right operands, so it is freed
    // like any other operator and can stand in the label list beside a plain constant.
    range->m_kind = 23;
    range->m_pLeft = withToken<CExpressionConst>(log, "1");
    range->m_pRight = withToken<CExpressionConst>(log, "3");
    one->m_pLabels->m_items << red << range;
    one->m_pStatements = log.track(new CStatementList);
    cases->m_pCaseList->m_items << one;
    // Left without statements: an empty list is still an element and has to be destroyed too.
    cases->m_pElseStatements = log.track(new CStatementList);
    root->m_items << cases;

    // FOR i := 1 TO 10 BY 2 DO WHILE w DO REPEAT ; UNTIL u END_REPEAT; END_WHILE; END_FOR
    auto* loop = log.track(new CStatementFOR);
    loop->m_pControlVar = withToken<CExpressionVariable>(log, "i");
    // The bounds and the step belong to a separate CFORList node, while the control variable and
    // the body belong to the statement.
    loop->m_pForList = log.track(new CFORList);
    loop->m_pForList->m_pStart = withToken<CExpressionConst>(log, "1");
    loop->m_pForList->m_pEnd = withToken<CExpressionConst>(log, "10");
    loop->m_pForList->m_pStep = withToken<CExpressionConst>(log, "2");
    loop->m_pBody = log.track(new CStatementList);
    // The loops are nested three deep, so their bodies must be freed recursively: FOR to WHILE to
    // REPEAT to the NOP.
    auto* inner = log.track(new CStatementWHILE);
    inner->m_pCondition = withToken<CExpressionVariable>(log, "w");
    inner->m_pBody = log.track(new CStatementList);
    auto* repeat = log.track(new CStatementREPEAT);
    repeat->m_pCondition = withToken<CExpressionVariable>(log, "u");
    repeat->m_pBody = log.track(new CStatementList);
    repeat->m_pBody->m_items << log.track(new CStatementNOP);
    inner->m_pBody->m_items << repeat;
    loop->m_pBody->m_items << inner;
    root->m_items << loop;

    // Makes sure that no element was built without being tracked; otherwise the check at the end
    // could miss it. The sizes match because the token texts here are heap blocks and not arena
    // pieces.
    ASSERT_EQ(log.arena.livePieces(), log.live.size());
    delete root;
    log.expectEachDestroyedOnce();
}

TEST(SyntaxTree, MarkerFreesItsTokenText)
{
    auto* mark = new CSyntaxMark;
    mark->m_markCode = '+';
    // Tests the function's address, which is null when no sanitizer runtime is linked.
    if (!__sanitizer_get_ownership)
        GTEST_SKIP() << "needs the sanitizer's allocator";
    // The pointer is kept beside the mark so that the block can still be asked about once the mark
    // is gone.
    char* text = heapText("+");
    mark->m_token = {text, '+', 0, 3};
    // Shows first that the allocator knows the block while it is in use; without this, the zero
    // expected after the delete would prove nothing.
    ASSERT_NE(__sanitizer_get_ownership(text), 0);
    delete mark;
    // Under AddressSanitizer a freed block stays in quarantine, so the
    // allocator no longer owns it.
    EXPECT_EQ(__sanitizer_get_ownership(text), 0) << "the token text outlived its marker";
}

}  // namespace

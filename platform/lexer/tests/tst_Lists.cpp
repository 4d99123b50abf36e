// The list interface: both head forms, empty texts, CopyToken,
// FreeTokenListMem of foreign lists, and lexers on several threads.

#include "TokenDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// The sanitizer runtime's query (declared here: GCC ships no header for it;
// weak, so that a build without sanitizers still links and skips).
extern "C" int __sanitizer_get_ownership(const volatile void* p) __attribute__((weak));

namespace {

// True while the allocator holds the block as in use (the tests run under
// AddressSanitizer, whose quarantine keeps a freed block from coming back).
bool heapOwns(const void* p)
{
    return __sanitizer_get_ownership(p) != 0;
}

const char kBody[] =
    "(* Steuerung *)\n"
    "IF %IX0.1 AND NOT Stop THEN\n"
    "    Count := Count + INT#1; // \xD6\xD0\xCE\xC4\n"
    "    Msg := '\xD6\xD0$N';\n"
    "ELSIF t >= T#1h30m THEN\n"
    "    FOR i := 1 TO 10 BY 2 DO arr[i] := 16#FF; END_FOR\n"
    "END_IF;\n"
    "CASE s OF 1..3: r := 1.5E3; ELSE r := LREAL#-2.0; END_CASE\n"
    "fb(IN := TRUE, Q => q);\n";

tagLexicalTokenList* mallocNode(const char* text, int code, int kind, int line, tagLexicalTokenList* next)
{
    auto* node = static_cast<tagLexicalTokenList*>(std::malloc(sizeof(tagLexicalTokenList)));
    node->token.text = text ? static_cast<char*>(std::malloc(std::strlen(text) + 1)) : nullptr;
    if (text)
        std::strcpy(node->token.text, text);
    node->token.code = code;
    node->token.kind = kind;
    node->token.line = line;
    node->next = next;
    return node;
}

}  // namespace

TEST(Lists, BothHeadFormsGiveTheSameList)
{
    std::vector<char> text(std::begin(kBody), std::end(kBody));
    CVPFlexLexer lexer;
    tagLexicalTokenList* byRef = nullptr;
    tagLexicalTokenList sentinel{};
    tagLexicalTokenList* byPtr = &sentinel;  // overwritten, never read
    ASSERT_EQ(lexer.GetTokenListForST(text.data(), byRef), 1);
    ASSERT_EQ(lexer.GetTokenListForST(text.data(), &byPtr), 1);
    const auto tokens = toVector(byRef);
    EXPECT_EQ(tokens.size(), 68u);
    EXPECT_EQ(toVector(byPtr), tokens);
    EXPECT_EQ(tokens.back(), (Tok{';', 0, ";", 9}));
    lexer.FreeTokenListMem(byRef);
    lexer.FreeTokenListMem(byPtr);

    tagLexicalTokenList* op1 = nullptr;
    tagLexicalTokenList* op2 = nullptr;
    char operand[] = "-16#7F";
    ASSERT_EQ(lexer.GetTokenListForVarOrGraph(operand, op1), 1);
    ASSERT_EQ(lexer.GetTokenListForVarOrGraph(operand, &op2), 1);
    EXPECT_EQ(toVector(op1), (std::vector<Tok>{{257, 3, "-16#7F", 1}}));
    EXPECT_EQ(toVector(op2), toVector(op1));
    lexer.FreeTokenListMem(op1);
    lexer.FreeTokenListMem(op2);

    // The text is only read.
    EXPECT_EQ(std::memcmp(text.data(), kBody, sizeof kBody), 0);
    // A null head pointer: nothing to fill.
    EXPECT_EQ(lexer.GetTokenListForST(text.data(), static_cast<tagLexicalTokenList**>(nullptr)), 0);
    EXPECT_EQ(lexer.GetTokenListForVarOrGraph(text.data(), static_cast<tagLexicalTokenList**>(nullptr)), 0);
}

TEST(Lists, TextsWithoutTokensGiveAnEmptyList)
{
    CVPFlexLexer lexer;
    for (const char* t : {"", "   \n\t\r\n", "(* only *)", "// only", "(* a *) // b\n(* c *)"}) {
        std::vector<char> text(t, t + std::strlen(t) + 1);
        tagLexicalTokenList* head = mallocNode("stale", 1, 0, 1, nullptr);
        tagLexicalTokenList* stale = head;
        EXPECT_EQ(lexer.GetTokenListForST(text.data(), head), 1) << t;
        EXPECT_EQ(head, nullptr) << t;
        head = stale;
        EXPECT_EQ(lexer.GetTokenListForVarOrGraph(text.data(), &head), 1) << t;
        EXPECT_EQ(head, nullptr) << t;
        lexer.FreeTokenListMem(stale);
    }
    tagLexicalTokenList* head = nullptr;
    EXPECT_EQ(lexer.GetTokenListForST(nullptr, head), 1);
    EXPECT_EQ(head, nullptr);
}

TEST(Lists, CopyTokenGivesAnOwnText)
{
    CVPFlexLexer lexer;
    char text[] = "x\n := 'abc';";
    tagLexicalTokenList* head = nullptr;
    ASSERT_EQ(lexer.GetTokenListForST(text, head), 1);
    const tagLexicalToken& literal = head->next->next->token;

    tagLexicalToken copy{nullptr, -1, -1, -1};
    EXPECT_EQ(lexer.CopyToken(&copy, &literal), 1);
    EXPECT_EQ(copy.code, 257);
    EXPECT_EQ(copy.kind, 4);
    EXPECT_EQ(copy.line, 2);
    ASSERT_NE(copy.text, nullptr);
    EXPECT_NE(copy.text, literal.text);
    EXPECT_STREQ(copy.text, "'abc'");
    lexer.FreeTokenListMem(head);  // the copy outlives the list
    EXPECT_STREQ(copy.text, "'abc'");
    std::free(copy.text);

    // A token without text copies as one without text.
    const tagLexicalToken bare{nullptr, 1000, 0, 7};
    tagLexicalToken dst{nullptr, 0, 0, 0};
    EXPECT_EQ(lexer.CopyToken(&dst, &bare), 1);
    EXPECT_EQ(dst.text, nullptr);
    EXPECT_EQ(dst.code, 1000);
    EXPECT_EQ(dst.line, 7);

    EXPECT_EQ(lexer.CopyToken(nullptr, &bare), 0);
    EXPECT_EQ(lexer.CopyToken(&dst, nullptr), 0);
}

TEST(Lists, FreeTokenListMemTakesListsBuiltByCallers)
{
    if (!__sanitizer_get_ownership)
        GTEST_SKIP() << "needs the sanitizer's allocator";
    CVPFlexLexer lexer;
    // Built with malloc by the caller, as the recogniser builds its one-node
    // lists; a node without text too. Every node and every text is freed.
    tagLexicalTokenList* list =
        mallocNode("a", 256, 0, 1, mallocNode(nullptr, 1000, 0, 1, mallocNode("\xD6\xD0", 269, 0, 2, nullptr)));
    std::vector<const void*> blocks;
    for (tagLexicalTokenList* n = list; n; n = n->next) {
        blocks.push_back(n);
        if (n->token.text)
            blocks.push_back(n->token.text);
    }
    ASSERT_EQ(blocks.size(), 5u);
    for (const void* b : blocks)
        ASSERT_TRUE(heapOwns(b));
    lexer.FreeTokenListMem(list);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_FALSE(heapOwns(blocks[i])) << "block " << i << " still allocated";
    lexer.FreeTokenListMem(nullptr);

    // A one-node list whose text comes from CopyToken.
    tagLexicalTokenList* node = mallocNode(nullptr, 0, 0, 0, nullptr);
    const tagLexicalToken source{const_cast<char*>("5"), 257, 3, 1};
    ASSERT_EQ(lexer.CopyToken(&node->token, &source), 1);
    const void* copied = node->token.text;
    ASSERT_TRUE(heapOwns(copied));
    lexer.FreeTokenListMem(node);
    EXPECT_FALSE(heapOwns(copied));
    EXPECT_FALSE(heapOwns(node));
}

TEST(Lists, LexersOnTwoThreadsAtOnce)
{
    const std::vector<Tok> reference = lex(kBody);
    const std::vector<Tok> operandReference = lex("-INT#5", nullptr, Entry::VarOrGraph);
    ASSERT_FALSE(reference.empty());
    bool same[2] = {true, true};
    auto work = [&](int index) {
        for (int round = 0; round < 300; ++round) {
            if (lex(kBody) != reference || lex("-INT#5", nullptr, Entry::VarOrGraph) != operandReference)
                same[index] = false;
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

// The block list gives the tokens the heap list gives, for any text; the
// blocks belong to the object until the next scan or clear().
TEST(TokenBlocks, SameTokensAsTheHeapList)
{
    std::string longString = "s := '" + std::string(100000, 'x') + "';\n";
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "a" + std::to_string(i) + " := b + 16#FF; ";
    const std::string texts[] = {kBody, "", "   (* only a comment *)  ", "x := 1; @ y := 2;", "x := 'open\n",
                                 "(* open comment", longString + kBody, many};
    vp::lex::TokenBlocks blocks;
    for (const std::string& text : texts) {
        int expectedResult = -1;
        const std::vector<Tok> expected = lex(text, &expectedResult);
        tagLexicalTokenList* head = reinterpret_cast<tagLexicalTokenList*>(1);
        const int result = blocks.scanST(text.c_str(), head);
        EXPECT_EQ(result, expectedResult) << text.substr(0, 40);
        EXPECT_EQ(toVector(head), expected) << text.substr(0, 40);
        if (expected.empty()) {
            EXPECT_EQ(head, nullptr);
        } else if (__sanitizer_get_ownership) {
            // Cut from the object's blocks, not taken from the heap one by one.
            EXPECT_FALSE(heapOwns(head));
            EXPECT_FALSE(heapOwns(head->token.text));
        }
    }
    tagLexicalTokenList* head = nullptr;
    EXPECT_EQ(blocks.scanST(nullptr, head), 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(blocks.scanST("a;", head), 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(codesOf(toVector(head)), (std::vector<int>{256, ';'}));
    blocks.clear();
    blocks.clear();
}

#pragma once
// Test helper: tokenises a text and turns the list into plain values.

#include <lexer/VPFlexLexer.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct Tok {
    int code;
    int kind;
    std::string text;
    int line;

    bool operator==(const Tok& o) const
    {
        return code == o.code && kind == o.kind && text == o.text && line == o.line;
    }
};

inline void PrintTo(const Tok& t, std::ostream* os)
{
    *os << "{" << t.code << ", " << t.kind << ", \"" << t.text << "\", line " << t.line << "}";
}

inline std::vector<Tok> toVector(const tagLexicalTokenList* node)
{
    std::vector<Tok> out;
    for (; node; node = node->next)
        out.push_back({node->token.code, node->token.kind, node->token.text ? node->token.text : "<null>",
                       node->token.line});
    return out;
}

enum class Entry { ST, VarOrGraph };

// Tokens of text through the reference overload; result receives the return value.
inline std::vector<Tok> lex(const std::string& text, int* result = nullptr, Entry entry = Entry::ST)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CVPFlexLexer lexer;
    tagLexicalTokenList* head = nullptr;
    const int r = entry == Entry::ST ? lexer.GetTokenListForST(buffer.data(), head)
                                     : lexer.GetTokenListForVarOrGraph(buffer.data(), head);
    if (result)
        *result = r;
    std::vector<Tok> out = toVector(head);
    lexer.FreeTokenListMem(head);
    return out;
}

inline std::vector<int> codesOf(const std::vector<Tok>& toks)
{
    std::vector<int> codes;
    for (const Tok& t : toks)
        codes.push_back(t.code);
    return codes;
}

// A text and the whole list it must give.
struct ListCase {
    std::string text;
    std::vector<Tok> tokens;
};

inline void expectLists(const std::vector<ListCase>& cases, int expectedResult, Entry entry = Entry::ST)
{
    for (const ListCase& c : cases) {
        int result = -1;
        EXPECT_EQ(lex(c.text, &result, entry), c.tokens) << c.text;
        EXPECT_EQ(result, expectedResult) << c.text;
    }
}

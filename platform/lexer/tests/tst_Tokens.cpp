// Token codes, keywords, lines, comments, direct addresses and rejected
// characters.

#include "TokenDump.h"

#include <corefunc/Keywords.h>

#include <gtest/gtest.h>

#include <cctype>

namespace {

// The argument is taken by value, so the caller's word stays as it was and the changed copy is
// returned.
std::string lower(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold where it is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Alternating case: "End_If" style variants without caring for word breaks.
std::string mixed(std::string s)
{
    // The flag flips on letters alone, so an underscore does not use up a turn: "END_IF" becomes
    // "EnD_iF".
    bool up = true;
    for (char& c : s) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            c = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
            up = !up;
        }
    }
    return s;
}

// A keyword in upper case and the token code expected for it; the tests derive the other spellings
// with lower() and mixed().
struct KeywordCase {
    const char* word;
    int code;
};

// The word operators hold 260 to 263 and 267, the statement words lie between 270 and 290.
// WordCodesFollowTheSharedKeywordTables relies on these same ranges, so a changed code has to be
// changed in both places.
const KeywordCase kKeywords[] = {
    {"OR", 260},      {"XOR", 261},        {"AND", 262},    {"MOD", 263},      {"NOT", 267},
    {"THEN", 270},    {"ELSE", 271},       {"ELSIF", 272},  {"END_IF", 273},   {"WHILE", 274},
    {"END_WHILE", 275}, {"FOR", 276},      {"DO", 277},     {"TO", 278},       {"BY", 279},
    {"END_FOR", 280}, {"CASE", 282},       {"OF", 283},     {"END_CASE", 284}, {"REPEAT", 285},
    {"UNTIL", 286},   {"END_REPEAT", 287}, {"EXIT", 288},   {"RETURN", 289},   {"IF", 290},
};

}  // namespace

TEST(Tokens, KeywordsInAnyCaseKeepTheirText)
{
    for (const KeywordCase& k : kKeywords) {
        for (const std::string& word : {std::string(k.word), lower(k.word), mixed(k.word)}) {
            // Starts at -1, a value that is neither the 1 of a good scan nor the 0 of a failed
            // one, so a scan that never sets the result is noticed.
            int result = -1;
            const auto toks = lex(word, &result);
            // ASSERT rather than EXPECT: it leaves the test when the count is wrong, before
            // toks[0] could be read from an empty list.
            ASSERT_EQ(toks.size(), 1u) << word;
            // The fields are code, kind, text and line. The text is compared with the spelling
            // passed in, so a scanner that folded case in the token itself would fail here.
            EXPECT_EQ(toks[0], (Tok{k.code, 0, word, 1})) << word;
            EXPECT_EQ(result, 1);
        }
    }
}

// Words one letter off a keyword, of a keyword's length, or longer than the
// longest keyword are identifiers; TRUE and FALSE are Boolean constants in
// any case.
TEST(Tokens, WordsNearKeywordsStayIdentifiers)
{
    // An underscore or one more letter belongs to the word: "OR_" and "TRUEX" must not split into
    // a keyword and a rest. The lower and mixed spellings matter as well, because keywords match
    // in any case.
    const char* identifiers[] = {"I", "F", "ENDIF", "IFF", "OR_", "_OR", "ODD", "ELSEIF", "END_REPEA",
                                 "END_REPEATS", "END_WHILE_", "TRUEX", "FALS", "TRU", "FALSE_", "EXITS",
                                 "DOO", "XORR", "END_", "END_FORX", "ABCDEFGHIJKLMNOP", "T_O"};
    for (const char* word : identifiers) {
        for (const std::string& w : {std::string(word), lower(word), mixed(word)}) {
            const auto toks = lex(w);
            ASSERT_EQ(toks.size(), 1u) << w;
            EXPECT_EQ(toks[0], (Tok{256, 0, w, 1})) << w;
        }
    }
    // These two carry the constant code 257 with kind 5, not a keyword code, which is why
    // kKeywords does not list them.
    for (const char* word : {"TRUE", "FALSE"}) {
        for (const std::string& w : {std::string(word), lower(word), mixed(word)}) {
            const auto toks = lex(w);
            ASSERT_EQ(toks.size(), 1u) << w;
            EXPECT_EQ(toks[0], (Tok{257, 5, w, 1})) << w;
        }
    }
}

// Only codes are compared here. A single-character token has its own character as code, while
// names, constants, keywords and longer operators use numbers from 256 up.
TEST(Tokens, OperatorsAndPunctuation)
{
    struct Case {
        const char* text;
        std::vector<int> codes;
    };
    // The longest operator wins: ":=" is one 259, never ':' and '='. In "1..5" the number must
    // stop before the dots, giving 257, 268, 257 and not a real "1." with a stray dot. Sign and
    // number or name stay apart, as '-' and 256 in "x:=-y".
    const Case cases[] = {
        {"; : , ( ) [ ] . + - * / = < > &", {';', ':', ',', '(', ')', '[', ']', '.', '+', '-', '*', '/', '=', '<',
                                              '>', '&'}},
        {":= <= <> >= .. =>", {259, 264, 265, 266, 268, 292}},
        {"a:=b", {256, 259, 256}},
        {"a<=b<>c>=d", {256, 264, 256, 265, 256, 266, 256}},
        {"a<b>c=d", {256, '<', 256, '>', 256, '=', 256}},
        {"1..5", {257, 268, 257}},
        {"arr[1,2].x", {256, '[', 257, ',', 257, ']', '.', 256}},
        {"f(IN:=x,Q=>y)", {256, '(', 256, 259, 256, ',', 256, 292, 256, ')'}},
        {"a:b", {256, ':', 256}},
        {"x:=-y*(z/2)&w;", {256, 259, '-', 256, '*', '(', 256, '/', 257, ')', '&', 256, ';'}},
        {"IF a AND NOT b THEN c := d MOD 2; ELSIF e OR f XOR g THEN EXIT; ELSE RETURN; END_IF",
         {290, 256, 262, 267, 256, 270, 256, 259, 256, 263, 257, ';', 272, 256, 260, 256, 261, 256, 270, 288, ';', 271,
          289, ';', 273}},
        {"CASE s OF 1..3: x := 1; ELSE ; END_CASE",
         {282, 256, 283, 257, 268, 257, ':', 256, 259, 257, ';', 271, ';', 284}},
        {"FOR i := 1 TO 10 BY 2 DO ; END_FOR WHILE c DO ; END_WHILE REPEAT ; UNTIL c END_REPEAT",
         {276, 256, 259, 257, 278, 257, 279, 257, 277, ';', 280, 274, 256, 277, ';', 275, 285, ';', 286, 256, 287}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(codesOf(lex(c.text, &result)), c.codes) << c.text;
        EXPECT_EQ(result, 1) << c.text;
    }
}

// "Then1" and "END_IFX" begin with a keyword, yet the whole word decides.
TEST(Tokens, IdentifiersKeepTheirCase)
{
    // Type names, declaration keywords, standard functions and conversions are
    // identifiers to the scanner; the parser reports them as reserved words.
    for (const char* word : {"Motor_1", "Then1", "_x", "a__b", "END_IFX", "INT", "Var", "ABS", "INT_TO_REAL",
                             "TRUE_", "String"}) {
        const auto toks = lex(word);
        ASSERT_EQ(toks.size(), 1u) << word;
        EXPECT_EQ(toks[0], (Tok{256, 0, word, 1}));
    }
}

TEST(Tokens, WordCodesFollowTheSharedKeywordTables)
{
    // Every statement keyword has a code of its own; of the operator table
    // only the five word operators; nothing of the type and declaration tables.
    const auto codeOf = [](const char* word) {
        // A word that does not scan to exactly one token gives -1. That value fails each check
        // below: it is under 270, it is not 256, and it is none of the operator codes.
        const auto toks = lex(word);
        return toks.size() == 1 ? toks[0].code : -1;
    };
    const vp::keywords::Table base = vp::keywords::baseKeywords();
    // A statement word added to the shared table but unknown to the scanner comes back as 256 and
    // fails the lower bound. Only the range is tested here; the exact codes are pinned through
    // kKeywords.
    for (int i = 0; i < base.count; ++i) {
        const int code = codeOf(base.words[i]);
        EXPECT_GE(code, 270) << base.words[i];
        EXPECT_LE(code, 290) << base.words[i];
    }
    const vp::keywords::Table ops = vp::keywords::operatorKeywords();
    // The loop accepts an operator word that scans as an identifier, so only this count shows that
    // one of the five has lost its code.
    int wordOperators = 0;
    for (int i = 0; i < ops.count; ++i) {
        const int code = codeOf(ops.words[i]);
        if (code != 256) {
            ++wordOperators;
            EXPECT_TRUE(code == 260 || code == 261 || code == 262 || code == 263 || code == 267) << ops.words[i];
        }
    }
    EXPECT_EQ(wordOperators, 5);
    for (const vp::keywords::Table& t : {vp::keywords::typeKeywords(), vp::keywords::otherKeywords()}) {
        for (int i = 0; i < t.count; ++i)
            EXPECT_EQ(codeOf(t.words[i]), 256) << t.words[i];
    }
    // Every keyword code of the table belongs to a word of the shared tables.
    for (const KeywordCase& k : kKeywords) {
        // The opposite direction to the loops above: a word in kKeywords that the shared tables do
        // not class as a statement or operator word fails here.
        const vp::keywords::Kind kind = vp::keywords::classify(k.word);
        EXPECT_TRUE(kind == vp::keywords::Kind::Base || kind == vp::keywords::Kind::Operator) << k.word;
    }
}

TEST(Tokens, LinesCountAcrossCommentsAndBlankLines)
{
    const std::string text =
        "a := 1;\n"          // 1
        "\n"                 // 2
        "(* one\n"           // 3
        "   two *) b\n"      // 4
        "// c := 3;\n"       // 5
        "\r\n"               // 6
        "  c (* x *) d\r\n"  // 7
        "\n\n"               // 8, 9
        "e";                 // 10
    int result = -1;
    const auto toks = lex(text, &result);
    const std::vector<Tok> expected = {
        {256, 0, "a", 1}, {259, 0, ":=", 1}, {257, 3, "1", 1}, {';', 0, ";", 1}, {256, 0, "b", 4},
        {256, 0, "c", 7}, {256, 0, "d", 7},  {256, 0, "e", 10},
    };
    EXPECT_EQ(toks, expected);
    EXPECT_EQ(result, 1);
}

TEST(Tokens, CommentsNeverReachTheList)
{
    // A star closes a comment only with ')' right after it, and a comment separates words, so x
    // and y stay two tokens. A quote inside a comment opens no string, and a comment bracket
    // inside a string opens no comment. Two slashes with a gap are two divisions.
    expectLists({
        {"(* a *)", {}},
        {"// only a comment", {}},
        {"x(* a * b ** ( *)y", {{256, 0, "x", 1}, {256, 0, "y", 1}}},
        {"x//y\nz", {{256, 0, "x", 1}, {256, 0, "z", 2}}},
        {"(* \xD6\xD0\xCE\xC4 \x81\x2A *) x // \xD6\xD0\x81\x40 *)\ny",  // GBK inside both kinds
         {{256, 0, "x", 1}, {256, 0, "y", 2}}},
        {"(* IF x THEN *) (* 'not a string *) ok", {{256, 0, "ok", 1}}},
        {"'(* in a string *)' // 'not a string", {{257, 4, "'(* in a string *)'", 1}}},
        {"a / / b", {{256, 0, "a", 1}, {'/', 0, "/", 1}, {'/', 0, "/", 1}, {256, 0, "b", 1}}},
    }, 1);
}

TEST(Tokens, UnclosedCommentIsALexicalError)
{
    // The rest of the text would vanish silently; the opening bracket is
    // reported at its own line instead.
    int result = -1;
    const auto toks = lex("a := 1;\nb (* never\nclosed", &result);
    const std::vector<Tok> expected = {{256, 0, "a", 1}, {259, 0, ":=", 1}, {257, 3, "1", 1},
                                       {';', 0, ";", 1}, {256, 0, "b", 2},  {269, 0, "(*", 2}};
    EXPECT_EQ(toks, expected);
    EXPECT_EQ(result, 0);
}

TEST(Tokens, DirectAddresses)
{
    // The size letter may be missing ("%M10.2.3"), the number may have several dotted parts, and
    // letter case is kept in the token text.
    for (const char* address : {"%IX0.1", "%QB3", "%MW10", "%MD4", "%IL0", "%SX1.2", "%SW5", "%GB1", "%FD2", "%I0.0",
                                "%ix0.1", "%Qx12.7", "%M10.2.3", "%ML8"}) {
        int result = -1;
        const auto toks = lex(address, &result);
        ASSERT_EQ(toks.size(), 1u) << address;
        EXPECT_EQ(toks[0], (Tok{258, 0, address, 1}));
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(codesOf(lex("%QX0.1:=%IX0.0 AND %MX3.7;")), (std::vector<int>{258, 259, 258, 262, 258, ';'}));
    // A dot belongs to an address only when a digit follows, so the range operator survives
    // between two addresses.
    EXPECT_EQ(codesOf(lex("%MW10..%MW12")), (std::vector<int>{258, 268, 258}));
    // Not an address: the '%' is rejected and the rest tokenised.
    int result = -1;
    // The whole pattern has to match: an unknown area letter or, as in "%IX", a missing number
    // leaves '%' alone as a 269 token, and the letters become an identifier.
    EXPECT_EQ(lex("%Z1", &result), (std::vector<Tok>{{269, 0, "%", 1}, {256, 0, "Z1", 1}}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lex("%IX", &result), (std::vector<Tok>{{269, 0, "%", 1}, {256, 0, "IX", 1}}));
    EXPECT_EQ(result, 0);
}

TEST(Tokens, RejectedCharactersBecomeTokensAndFailTheScan)
{
    const std::vector<ListCase> cases = {
        {"$", {{269, 0, "$", 1}}},
        {"a := b @ c;", {{256, 0, "a", 1}, {259, 0, ":=", 1}, {256, 0, "b", 1}, {269, 0, "@", 1}, {256, 0, "c", 1},
                         {';', 0, ";", 1}}},
        {"x := 1 # 2;\ny := $;", {{256, 0, "x", 1}, {259, 0, ":=", 1}, {257, 3, "1", 1}, {269, 0, "#", 1},
                                  {257, 3, "2", 1}, {';', 0, ";", 1}, {256, 0, "y", 2}, {259, 0, ":=", 2},
                                  {269, 0, "$", 2}, {';', 0, ";", 2}}},
        {"p^ {x} \"s\" !", {{256, 0, "p", 1}, {269, 0, "^", 1}, {269, 0, "{", 1}, {256, 0, "x", 1}, {269, 0, "}", 1},
                            {269, 0, "\"", 1}, {256, 0, "s", 1}, {269, 0, "\"", 1}, {269, 0, "!", 1}}},
        // GBK characters outside a string are rejected whole, even when a
        // trail byte looks like ASCII ('@' here).
        {"a\xD6\xD0\xCE\xC4 b\x81\x40;", {{256, 0, "a", 1}, {269, 0, "\xD6\xD0\xCE\xC4", 1}, {256, 0, "b", 1},
                                          {269, 0, "\x81\x40", 1}, {';', 0, ";", 1}}},
        {"\x80 \xFF", {{269, 0, "\x80", 1}, {269, 0, "\xFF", 1}}},
        {"BOOL#2", {{256, 0, "BOOL", 1}, {269, 0, "#", 1}, {257, 3, "2", 1}}},
        {"s := 'open\nt := 1;", {{256, 0, "s", 1}, {259, 0, ":=", 1}, {269, 0, "'open", 1}, {256, 0, "t", 2},
                                 {259, 0, ":=", 2}, {257, 3, "1", 2}, {';', 0, ";", 2}}},
    };
    expectLists(cases, 0);
    // None of these texts begins with a sign, so both entries must give the same lists.
    expectLists(cases, 0, Entry::VarOrGraph);
}

// The full-width space of GBK (A1 A1) separates tokens like a blank, so
// stored texts that hold one keep compiling; every other GBK character
// outside strings and comments stays rejected, and inside them it is kept.
TEST(Tokens, FullWidthSpaceIsWhiteSpace)
{
    // The literals are split before "1;" and "b" because a hex escape takes in every hex digit
    // that follows; unsplit, those characters would become part of the last byte.
    const std::vector<ListCase> blanks = {
        {"x\xA1\xA1:=\xA1\xA1\xA1\xA1" "1;", {{256, 0, "x", 1}, {259, 0, ":=", 1}, {257, 3, "1", 1}, {';', 0, ";", 1}}},
        {"a\xA1\xA1\n\xA1\xA1" "b", {{256, 0, "a", 1}, {256, 0, "b", 2}}},
        {"s := '\xA1\xA1';", {{256, 0, "s", 1}, {259, 0, ":=", 1}, {257, 4, "'\xA1\xA1'", 1}, {';', 0, ";", 1}}},
        {"(*\xA1\xA1*)y // \xA1\xA1", {{256, 0, "y", 1}}},
    };
    expectLists(blanks, 1);
    expectLists(blanks, 1, Entry::VarOrGraph);

    // Bytes pair from the left: B0 A1 is one character, the next A1 A1 is the space, then z.
    // Looking for A1 A1 at any offset would cut the first character in half. A single A1 is no
    // space either.
    const std::vector<ListCase> rejected = {
        // A trail byte A1 followed by a space: the character stays whole.
        {"\xB0\xA1\xA1\xA1z", {{269, 0, "\xB0\xA1", 1}, {256, 0, "z", 1}}},
        {"\xA1\xA1\xB0\xA1", {{269, 0, "\xB0\xA1", 1}}},
        {"\xA1\xA2 \xA1", {{269, 0, "\xA1\xA2", 1}, {269, 0, "\xA1", 1}}},
    };
    expectLists(rejected, 0);
}

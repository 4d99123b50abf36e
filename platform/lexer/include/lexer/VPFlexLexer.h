#pragma once
// The ST tokenizer: turns a NUL-terminated 8-bit (GBK) text into a singly
// linked list of tokens for the ST parser, the element-text recogniser and the
// declaration checks.
//
// Memory: every node and every token text comes from the C heap (malloc) and
// is released with free, so a caller may build nodes itself and hand them to
// FreeTokenListMem, and may free a copied text itself.
//
// Threads: the class keeps no state between calls; every call scans with a
// scanner of its own, so any number of tokenizers may work at once.

#include <cstddef>

struct tagLexicalToken {
    char* text;  // the token as written, NUL-terminated GBK bytes, malloc'd, owned by the record
    int code;    // token code (vp::lex::TokenCode, or the character code of a one-character token)
    int kind;    // for a constant (code 257) its literal kind (vp::lex::LiteralKind); 0 otherwise
    int line;    // line of the text where the token starts, counted from 1
};

struct tagLexicalTokenList {
    tagLexicalToken token;
    tagLexicalTokenList* next;  // null after the last node
};

namespace vp::lex {

// Codes of the tokens that are not a single character. A one-character token
// ; : , ( ) [ ] . + - * / = < > & carries its character code.
enum TokenCode : int {
    Identifier = 256,
    Constant = 257,
    DirectAddress = 258,
    Assign = 259,        // :=
    Or = 260,
    Xor = 261,
    And = 262,
    Mod = 263,
    LessEqual = 264,     // <=
    NotEqual = 265,      // <>
    GreaterEqual = 266,  // >=
    Not = 267,
    Range = 268,         // ..
    Rejected = 269,      // a character the scanner does not accept; its text is kept
    Then = 270,
    Else = 271,
    Elsif = 272,
    EndIf = 273,
    While = 274,
    EndWhile = 275,
    For = 276,
    Do = 277,
    To = 278,
    By = 279,
    EndFor = 280,
    Case = 282,
    Of = 283,
    EndCase = 284,
    Repeat = 285,
    Until = 286,
    EndRepeat = 287,
    Exit = 288,
    Return = 289,
    If = 290,
    OutputAssign = 292,  // =>
    EndOfText = 1000,    // made by the parser; never in a list
};

// Literal kinds of constant tokens. The analyser types each kind with its own
// rules: its integer typing refuses bit-string results, and an untyped integer
// such as 5 is typed BYTE, so untyped integers (5, 16#FF) are of kind
// UntypedInteger, typed like the bit strings; only INT#5 and its kin are
// TypedInteger.
enum LiteralKind : int {
    NoLiteral = 0,
    TypedInteger = 1,  // SINT# INT# DINT# LINT# USINT# UINT# UDINT# ULINT#
    Real = 2,          // 1.5, 1E3, REAL#..., LREAL#...
    UntypedInteger = 3,  // 5, 1_000, 2#1010, 8#17, 16#FF
    String = 4,        // '...' with $ escapes, quotes included in the text
    Boolean = 5,       // TRUE, FALSE, BOOL#0/1/TRUE/FALSE
    Time = 6,          // T#, TIME#
    Date = 7,          // D#, DATE#
    DateAndTime = 8,   // DT#, DATE_AND_TIME#
    TimeOfDay = 9,     // TOD#, TIME_OF_DAY#
    TypedBitString = 10,  // BYTE# WORD# DWORD# LWORD#
};

}  // namespace vp::lex

namespace vp::lex {

// A token list for a reader of a whole ST body (the ST parser): the nodes and
// their texts are cut from a few large blocks that this object owns, so a
// text of many thousand tokens costs a handful of allocations instead of two
// per token. The list belongs to the object: it lives until the next scan,
// clear() or the object's end, and must never be handed to FreeTokenListMem
// nor its texts to free. The list itself is what GetTokenListForST gives.
class TokenBlocks {
public:
    TokenBlocks() = default;
    ~TokenBlocks();
    TokenBlocks(const TokenBlocks&) = delete;
    TokenBlocks& operator=(const TokenBlocks&) = delete;

    // As CVPFlexLexer::GetTokenListForST; the previous list is released first.
    int scanST(const char* text, tagLexicalTokenList*& head);
    // Releases the list.
    void clear();

private:
    friend class TokenSink;
    struct Block;
    // len bytes aligned for a node; null when memory ran out. Cut from the
    // current block while it has room (one compare per token).
    void* take(std::size_t len)
    {
        len = (len + alignof(tagLexicalTokenList) - 1) & ~(alignof(tagLexicalTokenList) - 1);
        if (static_cast<std::size_t>(m_limit - m_free) >= len) {
            void* p = m_free;
            m_free += len;
            return p;
        }
        return takeFromNewBlock(len);
    }
    void* takeFromNewBlock(std::size_t len);

    Block* m_blocks = nullptr;
    char* m_free = nullptr;   // the free part of the current block
    char* m_limit = nullptr;
};

}  // namespace vp::lex

class CVPFlexLexer {
public:
    CVPFlexLexer();
    virtual ~CVPFlexLexer();

    // Tokenises a whole ST text. head receives the first node, or null when
    // the text holds no token (head's old value is not freed). Result 1, or 0
    // when a character was rejected (it is in the list as a token of code 269)
    // or memory ran out (head null). Comments never reach the list.
    int GetTokenListForST(char* text, tagLexicalTokenList*& head);
    int GetTokenListForST(char* text, tagLexicalTokenList** head);  // null head: nothing done, 0

    // The same for the text of one variable, constant, direct address,
    // declaration or graphic element. One difference: a '+' or '-' that starts
    // the text and is directly followed by a number or a typed number is part
    // of that constant ("-5", "-INT#5", "+1.5"), since such a text is one
    // operand and the recogniser reads signed constants whole.
    int GetTokenListForVarOrGraph(char* text, tagLexicalTokenList*& head);
    int GetTokenListForVarOrGraph(char* text, tagLexicalTokenList** head);

    // Copies code, kind and line, and gives dst its own malloc'd copy of the
    // text (null when src has none). dst's old text is not freed. Result 1, or
    // 0 for a null argument or when memory ran out (dst's text is then null).
    int CopyToken(tagLexicalToken* dst, const tagLexicalToken* src);

    // Frees every node from head on, with its text. head may be null.
    void FreeTokenListMem(tagLexicalTokenList* head);
};

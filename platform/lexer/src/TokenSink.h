#pragma once
// What the generated scanner fills: the token list being built, the line and
// byte position reached, and whether a character was rejected. Internal to
// vp_lexer.

#include <lexer/VPFlexLexer.h>

#include <cstddef>

namespace vp::lex {

class TokenSink {
public:
    TokenSink() = default;
    // Nodes and texts are cut from blocks instead of taken from the heap
    // one by one; the list then belongs to blocks.
    explicit TokenSink(TokenBlocks* blocks) : m_blocks(blocks) {}
    ~TokenSink();
    TokenSink(const TokenSink&) = delete;
    TokenSink& operator=(const TokenSink&) = delete;

    // Appends a token whose text is the len bytes at text; start = its byte
    // offset in the scanned text. A rejected token (code 269) marks the scan
    // as failed. Out of memory drops the token and marks the sink.
    void add(int code, int kind, const char* text, std::size_t len, std::size_t start);

    // Joins a leading '+' / '-' to the numeric constant that follows it
    // without a gap (one operand texts only).
    void joinLeadingSign();

    // Hands the list over (null when empty or when memory ran out; the sink
    // then frees what it had).
    tagLexicalTokenList* take();

    bool rejected() const { return m_rejected; }
    bool outOfMemory() const { return m_outOfMemory; }
    void setOutOfMemory() { m_outOfMemory = true; }

    // Scanner position, kept by the scanner's actions.
    int line = 1;
    std::size_t offset = 0;       // bytes consumed so far
    int commentLine = 0;          // where an open block comment started
    std::size_t commentStart = 0;

private:
    tagLexicalTokenList* m_head = nullptr;
    tagLexicalTokenList* m_tail = nullptr;
    int m_count = 0;
    std::size_t m_start[2] = {0, 0};  // offsets of the first two tokens
    std::size_t m_end[2] = {0, 0};
    bool m_rejected = false;
    bool m_outOfMemory = false;
    TokenBlocks* m_blocks = nullptr;
};

// Runs the generated scanner over len bytes of text into sink. False when the
// scanner could not be set up (out of memory).
bool scan(const char* text, std::size_t len, TokenSink& sink);

// Code of a word the scanner matched as an identifier: a keyword's code,
// Constant for TRUE / FALSE (literal kind Boolean), else Identifier.
int wordCode(const char* text, std::size_t len, int& kind);

// Frees a list and its texts (null allowed).
void freeList(tagLexicalTokenList* head);

}  // namespace vp::lex

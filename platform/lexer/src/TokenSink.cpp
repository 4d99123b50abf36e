// Building the token list, and the codes of the words the scanner finds.

#include "TokenSink.h"

#include <corefunc/Keywords.h>

#include <cstdlib>
#include <cstring>

namespace vp::lex {

namespace {

// The statement keywords and word operators that have a token code of their
// own. Whether a word is reserved at all is decided by CoreFunc's keyword
// tables (shared with every other keyword test); this table only gives the
// codes, and a test checks that it covers every statement keyword.
struct WordCode {
    const char* word;  // upper case
    int code;
};

const WordCode kWordCodes[] = {
    {"OR", Or},         {"XOR", Xor},       {"AND", And},           {"MOD", Mod},
    {"NOT", Not},       {"THEN", Then},     {"ELSE", Else},         {"ELSIF", Elsif},
    {"END_IF", EndIf},  {"WHILE", While},   {"END_WHILE", EndWhile}, {"FOR", For},
    {"DO", Do},         {"TO", To},         {"BY", By},             {"END_FOR", EndFor},
    {"CASE", Case},     {"OF", Of},         {"END_CASE", EndCase},  {"REPEAT", Repeat},
    {"UNTIL", Until},   {"END_REPEAT", EndRepeat}, {"EXIT", Exit},  {"RETURN", Return},
    {"IF", If},
};

char* copyBytes(const char* text, std::size_t len)
{
    char* copy = static_cast<char*>(std::malloc(len + 1));
    if (copy) {
        if (len)
            std::memcpy(copy, text, len);
        copy[len] = '\0';
    }
    return copy;
}

bool isSignedNumberKind(int kind)
{
    return kind == TypedInteger || kind == Real || kind == UntypedInteger || kind == TypedBitString;
}

}  // namespace

namespace {

constexpr std::size_t kLongestWord = 10;  // END_REPEAT

// The words with a code of their own, by length, upper case; built once from
// kWordCodes and the shared keyword tables, so that a word the scanner finds
// costs one upper-casing of at most kLongestWord bytes and a few compares
// instead of a pass over every table.
struct WordTable {
    struct Entry {
        char word[kLongestWord + 1];
        int code;
        int kind;
    };
    Entry entries[kLongestWord + 1][8];
    int count[kLongestWord + 1] = {};

    void put(const char* word, int code, int kind)
    {
        const std::size_t len = std::strlen(word);
        if (len > kLongestWord || count[len] == 8)
            return;  // a test keeps every word of kWordCodes answerable
        Entry& e = entries[len][count[len]++];
        std::memcpy(e.word, word, len + 1);
        e.code = code;
        e.kind = kind;
    }

    WordTable()
    {
        put("TRUE", Constant, Boolean);
        put("FALSE", Constant, Boolean);
        for (const WordCode& w : kWordCodes) {
            const keywords::Kind reserved = keywords::classify(w.word);
            if (reserved == keywords::Kind::Base || reserved == keywords::Kind::Operator)
                put(w.word, w.code, NoLiteral);
        }
    }
};

const WordTable& wordTable()
{
    static const WordTable table;
    return table;
}

}  // namespace

int wordCode(const char* text, std::size_t len, int& kind)
{
    kind = NoLiteral;
    // Type names, declaration keywords and standard function names stay
    // identifiers: the parser and the recogniser report them as reserved words.
    if (len < 2 || len > kLongestWord)
        return Identifier;
    char upper[kLongestWord];
    for (std::size_t i = 0; i < len; ++i) {
        const char c = text[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const WordTable& table = wordTable();
    for (int i = 0; i < table.count[len]; ++i) {
        const WordTable::Entry& e = table.entries[len][i];
        if (e.word[0] == upper[0] && std::memcmp(e.word, upper, len) == 0) {
            kind = e.kind;
            return e.code;
        }
    }
    return Identifier;
}

void freeList(tagLexicalTokenList* head)
{
    while (head) {
        tagLexicalTokenList* next = head->next;
        std::free(head->token.text);
        std::free(head);
        head = next;
    }
}

TokenSink::~TokenSink()
{
    if (!m_blocks)
        freeList(m_head);
}

struct TokenBlocks::Block {
    Block* next;
};

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kAlign = alignof(tagLexicalTokenList);

std::size_t roundUp(std::size_t n)
{
    return (n + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

TokenBlocks::~TokenBlocks()
{
    clear();
}

void TokenBlocks::clear()
{
    while (m_blocks) {
        Block* next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
    m_free = m_limit = nullptr;
}

void* TokenBlocks::takeFromNewBlock(std::size_t len)
{
    // A text longer than a block gets a block of its own.
    const std::size_t size = len > kBlockBytes ? len : kBlockBytes;
    auto* block = static_cast<Block*>(std::malloc(roundUp(sizeof(Block)) + size));
    if (!block)
        return nullptr;
    block->next = m_blocks;
    m_blocks = block;
    char* data = reinterpret_cast<char*>(block) + roundUp(sizeof(Block));
    m_free = data + len;
    m_limit = data + size;
    return data;
}

void TokenSink::add(int code, int kind, const char* text, std::size_t len, std::size_t start)
{
    if (code == Rejected)
        m_rejected = true;
    if (m_outOfMemory)
        return;
    tagLexicalTokenList* node = nullptr;
    char* copy = nullptr;
    if (m_blocks) {
        // The node and its text in one piece of the block.
        constexpr std::size_t nodeBytes = (sizeof(tagLexicalTokenList) + kAlign - 1) / kAlign * kAlign;
        char* piece = static_cast<char*>(m_blocks->take(nodeBytes + len + 1));
        if (piece) {
            node = reinterpret_cast<tagLexicalTokenList*>(piece);
            copy = piece + nodeBytes;
            if (len)
                std::memcpy(copy, text, len);
            copy[len] = '\0';
        }
    } else {
        node = static_cast<tagLexicalTokenList*>(std::malloc(sizeof(tagLexicalTokenList)));
        copy = node ? copyBytes(text, len) : nullptr;
        if (!copy)
            std::free(node);
    }
    if (!copy) {
        m_outOfMemory = true;
        return;
    }
    node->token.text = copy;
    node->token.code = code;
    node->token.kind = kind;
    node->token.line = line;
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    if (m_count < 2) {
        m_start[m_count] = start;
        m_end[m_count] = start + len;
    }
    ++m_count;
}

void TokenSink::joinLeadingSign()
{
    // Operand texts only, never scanned into blocks.
    if (m_outOfMemory || m_count < 2 || m_blocks)
        return;
    tagLexicalTokenList* sign = m_head;
    tagLexicalTokenList* number = sign->next;
    if ((sign->token.code != '+' && sign->token.code != '-') || number->token.code != Constant
        || !isSignedNumberKind(number->token.kind) || m_end[0] != m_start[1])
        return;
    const std::size_t numberLen = std::strlen(number->token.text);
    char* joined = static_cast<char*>(std::malloc(numberLen + 2));
    if (!joined) {
        m_outOfMemory = true;
        return;
    }
    joined[0] = sign->token.text[0];
    std::memcpy(joined + 1, number->token.text, numberLen + 1);
    std::free(number->token.text);
    number->token.text = joined;
    number->token.line = sign->token.line;
    m_head = number;
    std::free(sign->token.text);
    std::free(sign);
    --m_count;
}

tagLexicalTokenList* TokenSink::take()
{
    if (m_outOfMemory)
        return nullptr;  // the destructor (or the blocks' owner) frees the partial list
    tagLexicalTokenList* head = m_head;
    m_head = m_tail = nullptr;
    m_count = 0;
    return head;
}

}  // namespace vp::lex

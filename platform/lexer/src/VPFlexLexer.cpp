// CVPFlexLexer: the class callers hold, over the generated scanner.

#include <lexer/VPFlexLexer.h>

#include "TokenSink.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

enum class Mode { StatementBody, Operand };

int tokenize(const char* text, Mode mode, tagLexicalTokenList*& head, vp::lex::TokenBlocks* blocks = nullptr)
{
    head = nullptr;
    if (!text)
        return 1;  // no text, no token
    const std::size_t len = std::strlen(text);
    if (len > static_cast<std::size_t>(INT_MAX) - 2)  // the scanner's buffer size is an int
        return 0;
    vp::lex::TokenSink sink(blocks);
    if (!vp::lex::scan(text, len, sink))
        return 0;
    if (mode == Mode::Operand)
        sink.joinLeadingSign();
    head = sink.take();
    return sink.rejected() || sink.outOfMemory() ? 0 : 1;
}

}  // namespace

int vp::lex::TokenBlocks::scanST(const char* text, tagLexicalTokenList*& head)
{
    clear();
    const int result = tokenize(text, Mode::StatementBody, head, this);
    if (!head)
        clear();  // nothing, or memory ran out: no part of a list stays
    return result;
}

CVPFlexLexer::CVPFlexLexer() = default;

CVPFlexLexer::~CVPFlexLexer() = default;

int CVPFlexLexer::GetTokenListForST(char* text, tagLexicalTokenList*& head)
{
    return tokenize(text, Mode::StatementBody, head);
}

int CVPFlexLexer::GetTokenListForST(char* text, tagLexicalTokenList** head)
{
    return head ? tokenize(text, Mode::StatementBody, *head) : 0;
}

int CVPFlexLexer::GetTokenListForVarOrGraph(char* text, tagLexicalTokenList*& head)
{
    return tokenize(text, Mode::Operand, head);
}

int CVPFlexLexer::GetTokenListForVarOrGraph(char* text, tagLexicalTokenList** head)
{
    return head ? tokenize(text, Mode::Operand, *head) : 0;
}

int CVPFlexLexer::CopyToken(tagLexicalToken* dst, const tagLexicalToken* src)
{
    if (!dst || !src)
        return 0;
    const tagLexicalToken from = *src;  // dst may be src itself
    dst->code = from.code;
    dst->kind = from.kind;
    dst->line = from.line;
    dst->text = nullptr;
    if (!from.text)
        return 1;
    const std::size_t size = std::strlen(from.text) + 1;
    dst->text = static_cast<char*>(std::malloc(size));
    if (!dst->text)
        return 0;
    std::memcpy(dst->text, from.text, size);
    return 1;
}

void CVPFlexLexer::FreeTokenListMem(tagLexicalTokenList* head)
{
    vp::lex::freeList(head);
}

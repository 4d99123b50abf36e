// The analyser object: construction and reset, its stacks, the unit
// reductions and the token cursor.
#include <iec/CIECParse.h>

#include <iec/ElementTextInfo.h>
#include <iec/SyntaxArena.h>
#include <iec/SyntaxTree.h>

#include <iec/CIEC2STPOU.h>

#include "ParseMemo.h"
#include "ParseSupport.h"

#include <cstdlib>
#include <cstring>

namespace {

// A count above the size empties the vector, and a count of zero or less removes nothing.
template <typename Vector>
void popTop(Vector& v, int n)
{
    for (int k = qMin(n, v.size()); k > 0; --k)
        v.removeLast();
}

}  // namespace

// The pointer must not be null: the reset reads the POU's element stack at once, which works
// because the member is set before this body runs.
CIECParse::CIECParse(CIEC2STPOU* pou) : m_pPOU(pou)
{
    InitCompileInfo();
}

CIECParse::~CIECParse()
{
    EndParse();
    FreeMemorySpace();
    for (int i = m_caseValueSets.size() - 1; i >= 0; --i)
        delete m_caseValueSets.at(i);
    m_caseValueSets.clear();
    // The text of the current token is released through the POU, so the POU has to outlive the
    // analyser.
    ReleaseCurrentToken();
}

void CIECParse::InitCompileInfo()
{
    m_bAccepted = false;
    m_bNoError = true;
    m_loopDepth = 0;

    m_semanticStack.clear();
    m_stateStack.clear();
    m_symbolStack.clear();
    m_subscriptItems.clear();
    m_caseLabelMarks.clear();
    m_caseLabels.clear();
    m_caseSelectors.clear();
    m_paramStack.clear();
    m_argCounts.clear();
    m_paramCounts.clear();
    m_callNames.clear();
    m_subscriptCounts.clear();
    m_lookaheadText.clear();
    // A repeated reset must not lose what the analyser owns.
    qDeleteAll(m_caseValueSets);
    m_caseValueSets.clear();
    m_recoveryStack.clear();

    // Elements still on the stack are deleted here, so a tree that is to survive must be taken off
    // beforehand. The stack object belongs to the POU and is just emptied.
    if (auto* stack = m_pPOU->m_pSyntaxElemStack) {
        for (CSyntaxElement* element : *stack)
            delete element;
        stack->clear();
    }

    // The three stacks start with one bottom entry each: state 0, the end symbol, and an item
    // whose type code has all bits set.
    m_stateStack.append(0);
    m_symbolStack.append(ParseSymbol::EndOfInput);
    tagSemanticItem bottom;
    bottom.typeCode = static_cast<unsigned int>(-1);
    m_semanticStack.append(bottom);
    m_recoveryStack.append({ParseSymbol::StatementList, ParseSymbol::EndOfInput, ';'});

    m_pTextInfo = nullptr;
    m_pVarDB = nullptr;
    m_pMemberDB = nullptr;
    m_bCallName = false;
    m_enumTypeName.clear();
    m_pendingSign = -1;
    m_bHasError = false;
    m_firstOperandState = -1;

    m_pendingTextInfos.clear();
    FreeMemorySpace();

    m_pTokenNode = nullptr;
    m_pCalleeDB = nullptr;
    m_complexCount = 0;
    ReleaseCurrentToken();
    m_curToken = {nullptr, ParseSymbol::EndOfInput, 0, 1};
    m_curTokenRead = false;
}

void CIECParse::FreeMemorySpace()
{
    // The memo shares the records.
    if (m_memo)
        m_memo->clear();
    for (CElementTextInfo* record : qAsConst(m_ownedTextInfos))
        delete record;
    m_ownedTextInfos.clear();
}

void CIECParse::StateRemoveTop(int n)
{
    m_stateStack.removeTop(n);
}

void CIECParse::SymbolRemoveTop(int n)
{
    m_symbolStack.removeTop(n);
}

void CIECParse::SemanticRemoveTop(int n)
{
    SettleFrame();
    m_semanticStack.removeTop(n);
}

tagSemanticItem CIECParse::GetSemanticTopAndDel()
{
    // An empty stack gives a default item instead of failing, so the caller cannot tell the two
    // apart by the result.
    if (m_semanticStack.isEmpty())
        return tagSemanticItem();
    return m_semanticStack.takeLast();
}

// Takes the pointers off without deleting the elements, unlike the reset. The caller must already
// hold those it still needs.
void CIECParse::SyntaxElemRemoveTop(int n)
{
    auto* stack = m_pPOU->m_pSyntaxElemStack;
    for (int i = 0; stack && i < n && !stack->empty(); ++i)
        stack->pop_back();
}

CSyntaxElement* CIECParse::GetSyntaxElemAndDel()
{
    auto* stack = m_pPOU->m_pSyntaxElemStack;
    if (!stack || stack->empty())
        return nullptr;
    // The caller takes over the element, since a later reset no longer finds it on the stack.
    CSyntaxElement* element = stack->back();
    stack->pop_back();
    return element;
}

void CIECParse::RemoveParamForFun(int count, int /*unused*/)
{
    popTop(m_paramStack, count);
}

// Pops one state and renames the top symbol, so the symbol stack keeps its depth. For rule 54 the
// top becomes 527. The semantic stack is untouched, so the value carries over, and pushing the
// following state is left to the caller.
void CIECParse::ReduceUnit(int leftSymbol)
{
    // The right side's one symbol becomes the left side.
    StateRemoveTop(1);
    if (m_symbolStack.isEmpty())
        m_symbolStack.append(leftSymbol);
    else
        m_symbolStack.last() = leftSymbol;
}

void CIECParse::ReduceByRule54()
{
    ReduceUnit(527);
}

void CIECParse::ReduceByRule57()
{
    ReduceUnit(528);
}

void CIECParse::ReduceByRule62()
{
    ReduceUnit(530);
}

void CIECParse::ReduceByRule68()
{
    ReduceUnit(532);
}

void CIECParse::ReduceByRule72()
{
    ReduceUnit(534);
}

// Reduces by rule 72 without looking at the next token, so the top symbol becomes 534.
void CIECParse::state046()
{
    ReduceByRule72();
}

// --- token cursor ---------------------------------------------------------------

tagLexicalToken CIECParse::EndOfInputToken()
{
    // Takes the line of the current token, so a message about the end of input still points to a
    // line.
    tagLexicalToken token{nullptr, ParseSymbol::EndOfInput, 0, m_curToken.line};
    m_pPOU->SetTokenContent(token, QString());
    return token;
}

// Returns a token with its own text and leaves the cursor where it is; ShiftToken moves it. Codes
// with a uniform spelling get that spelling, others a copy of the source text.
tagLexicalToken CIECParse::GetNextToken()
{
    if (!m_pTokenNode)
        return EndOfInputToken();
    tagLexicalToken token{nullptr, 0, 0, 0};
    const char* uniform = vp::iec::semantic::uniformSpelling(m_pTokenNode->token.code);
    if (!uniform) {
        m_lexer.CopyToken(&token, &m_pTokenNode->token);
        return token;
    }
    // The spellings are ASCII: no conversion is needed.
    token = m_pTokenNode->token;
    // The extra byte holds the terminating zero. If the allocation fails, the token is returned
    // with a null text.
    token.text = static_cast<char*>(std::malloc(std::strlen(uniform) + 1));
    if (token.text)
        std::strcpy(token.text, uniform);
    return token;
}

// The cheap variant of GetNextToken: the text still belongs to the token list or to the table of
// spellings, so it must be neither changed nor released.
tagLexicalToken CIECParse::PeekNextToken()
{
    if (!m_pTokenNode)
        return EndOfInputToken();
    tagLexicalToken token = m_pTokenNode->token;
    if (const char* uniform = vp::iec::semantic::uniformSpelling(token.code))
        token.text = const_cast<char*>(uniform);  // never written through
    return token;
}

void CIECParse::ReleaseCurrentToken()
{
    // Borrowed text is just forgotten, while owned text is released. The flag is reset in both
    // cases, so the next token counts as owned unless marked again.
    if (m_curTokenBorrowed)
        m_curToken.text = nullptr;
    else
        m_pPOU->ReleaseTokenContent(m_curToken);
    m_curTokenBorrowed = false;
}

tagLexicalToken CIECParse::GetConstToken()
{
    // Looks one token past the cursor without moving it, and copies the source text even where a
    // uniform spelling exists.
    if (!m_pTokenNode || !m_pTokenNode->next)
        return EndOfInputToken();
    tagLexicalToken token{nullptr, 0, 0, 0};
    m_lexer.CopyToken(&token, &m_pTokenNode->next->token);
    return token;
}

void CIECParse::ShiftToken()
{
    // At the end the cursor stays null, so further shifts change nothing and the token methods
    // keep returning the end token.
    if (m_pTokenNode)
        m_pTokenNode = m_pTokenNode->next;
}

int CIECParse::GetTopSymbol()
{
    return m_symbolStack.isEmpty() ? ParseSymbol::EndOfInput : m_symbolStack.last();
}

// The reductions of the ST grammar's rules: the dispatch from a rule number
// to its action, the frame an action works in, and the steps several
// actions share. The actions themselves are in Rules*.cpp.
//
// A rule with an action finds its right side in the frame: the items of
// its symbols and the syntax element each symbol left on the POU's syntax
// element stack (every nonterminal leaves one at most, a terminal none).
// Because each item knows where its symbol's element lies, an action always
// finds the elements of its own symbols, whatever an error or a recovery
// left behind; so the checks that look at built elements (zero divisors,
// nested divisions, subscripts) keep working in the statements after an
// error. Chain rules keep their one symbol's item and element.
#include "RuleSupport.h"

#include <iec/CIEC2STPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/SyntaxTree.h>

#include "StAutomaton.h"
#include "../../semantic/src/ParseMemo.h"

#include <utility>

namespace st = vp::iec::st;

void CIECParse::Reduce(int rule)
{
    using Method = void (CIECParse::*)();
    // Rules that share one action share one method.
    static const Method kMethods[] = {
        nullptr,
        &CIECParse::ReduceByRule01, &CIECParse::ReduceByRule02, &CIECParse::ReduceByRule03,
        &CIECParse::ReduceByRule04, &CIECParse::ReduceByRule05, &CIECParse::ReduceByRule06,
        &CIECParse::ReduceByRule07, &CIECParse::ReduceByRule07, &CIECParse::ReduceByRule09,
        &CIECParse::ReduceByRule10, &CIECParse::ReduceByRule11, &CIECParse::ReduceByRule12,
        &CIECParse::ReduceByRule13, &CIECParse::ReduceByRule14, &CIECParse::ReduceByRule15,
        &CIECParse::ReduceByRule16, &CIECParse::ReduceByRule17, &CIECParse::ReduceByRule18,
        &CIECParse::ReduceByRule19, &CIECParse::ReduceByRule20, &CIECParse::ReduceByRule20,
        &CIECParse::ReduceByRule22, &CIECParse::ReduceByRule23, &CIECParse::ReduceByRule24,
        &CIECParse::ReduceByRule25, &CIECParse::ReduceByRule26, &CIECParse::ReduceByRule27,
        &CIECParse::ReduceByRule28, &CIECParse::ReduceByRule29, &CIECParse::ReduceByRule30,
        &CIECParse::ReduceByRule31, &CIECParse::ReduceByRule32, &CIECParse::ReduceByRule33,
        &CIECParse::ReduceByRule34, &CIECParse::ReduceByRule35, &CIECParse::ReduceByRule36,
        &CIECParse::ReduceByRule37, &CIECParse::ReduceByRule38, &CIECParse::ReduceByRule39,
        &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule40,
        &CIECParse::ReduceByRule40, &CIECParse::ReduceByRule44, &CIECParse::ReduceByRule45,
        &CIECParse::ReduceByRule46, &CIECParse::ReduceByRule47, &CIECParse::ReduceByRule48,
        &CIECParse::ReduceByRule49, &CIECParse::ReduceByRule50, &CIECParse::ReduceByRule51,
        &CIECParse::ReduceByRule52, &CIECParse::ReduceByRule53, &CIECParse::ReduceByRule54,
        &CIECParse::ReduceByRule55, &CIECParse::ReduceByRule55, &CIECParse::ReduceByRule57,
        &CIECParse::ReduceByRule58, &CIECParse::ReduceByRule59, &CIECParse::ReduceByRule60,
        &CIECParse::ReduceByRule61, &CIECParse::ReduceByRule62, &CIECParse::ReduceByRule63,
        &CIECParse::ReduceByRule64, &CIECParse::ReduceByRule65, &CIECParse::ReduceByRule66,
        &CIECParse::ReduceByRule67, &CIECParse::ReduceByRule68, &CIECParse::ReduceByRule69,
        &CIECParse::ReduceByRule70, &CIECParse::ReduceByRule71, &CIECParse::ReduceByRule72,
        &CIECParse::ReduceByRule73, &CIECParse::ReduceByRule74, &CIECParse::ReduceByRule75,
        &CIECParse::ReduceByRule76, &CIECParse::ReduceByRule77, &CIECParse::ReduceByRule78,
        &CIECParse::ReduceByRule79, &CIECParse::ReduceByRule80, &CIECParse::ReduceByRule81,
        &CIECParse::ReduceByRule82, &CIECParse::ReduceByRule83, &CIECParse::ReduceByRule84,
        &CIECParse::ReduceByRule84, &CIECParse::ReduceByRule86, &CIECParse::ReduceByRule86,
        &CIECParse::ReduceByRule88, &CIECParse::ReduceByRule89, &CIECParse::ReduceByRule90,
        &CIECParse::ReduceByRule91, &CIECParse::ReduceByRule91, &CIECParse::ReduceByRule93,
        &CIECParse::ReduceByRule94, &CIECParse::ReduceByRule95, &CIECParse::ReduceByRule96,
        &CIECParse::ReduceByRule97, &CIECParse::ReduceByRule98, &CIECParse::ReduceByRule99,
        &CIECParse::ReduceByRule100,
    };
    static_assert(sizeof(kMethods) / sizeof(*kMethods) == 101);
    // Chain and unit rules keep their symbol's item and element.
    static const bool kChain[101] = {
        false,
        true,  false, false, false, false, false, true,  true,  false, true,   // 1-10
        false, false, false, false, false, false, false, false, false, true,   // 11-20
        true,  false, false, false, false, false, false, false, false, false,  // 21-30
        false, false, false, false, false, true,  false, false, false, true,   // 31-40
        true,  true,  true,  false, false, false, false, false, false, false,  // 41-50
        false, true,  false, true,  false, false, true,  false, false, true,   // 51-60
        false, true,  false, false, false, false, false, true,  false, false,  // 61-70
        false, true,  false, false, false, true,  false, false, false, false,  // 71-80
        false, false, false, true,  true,  true,  true,  false, false, false,  // 81-90
        true,  true,  false, true,  false, false, false, false, true,  false,  // 91-100
    };
    if (rule < 1 || rule > 100)
        return;
    const Method method = kMethods[rule];
    if (kChain[rule]) {
        (this->*method)();
        return;
    }
    BeginRule(st::kRules[rule].length);
    (this->*method)();
    EndRule();
}

// --- frame ------------------------------------------------------------------------

int CIECParse::SyntaxHeight() const
{
    const auto* stack = m_pPOU->m_pSyntaxElemStack;
    return stack ? stack->size() : 0;
}

void CIECParse::BeginRule(int length)
{
    RuleFrame& f = m_frame;
    f.length = qBound(0, length, qMin(int(kMaxRuleLength), m_semanticStack.size()));
    auto* stack = m_pPOU->m_pSyntaxElemStack;
    const int first = m_semanticStack.size() - f.length;
    f.first = first;
    f.pushed = false;
    int top = stack ? stack->size() : 0;
    const int height = top;
    // Read in place: the elements are taken or deleted, the stack shrinks below.
    CSyntaxElement* const* elements = stack ? stack->constData() : nullptr;
    for (int k = f.length - 1; k >= 0; --k) {
        const int from = qBound(0, m_semanticStack[first + k].syntaxHeight, top);
        // The symbol's element is the top one of its span; anything else
        // there was left by an abandoned construct.
        CSyntaxElement* node = nullptr;
        for (int at = top - 1; at >= from; --at) {
            if (!node)
                node = elements[at];
            else
                delete elements[at];
        }
        f.nodes[k] = node;
        top = from;
    }
    f.base = top;
    if (stack && top < height)
        stack->resize(top);
    m_stateStack.removeTop(f.length);
    m_symbolStack.removeTop(f.length);
    // The action's item goes above the right side's: the items the action
    // holds by reference do not move meanwhile.
    m_semanticStack.reserveAbove(4);
}

void CIECParse::EndRule()
{
    RuleFrame& f = m_frame;
    if (f.first >= 0) {
        // The rest of the right side goes; an item pushed above it moves down.
        const int first = f.first;
        f.first = -1;
        const int kept = f.pushed ? 1 : 0;
        const int above = m_semanticStack.size() - (first + f.length);
        if (f.length > kept) {
            for (int k = 0; k < above; ++k)
                m_semanticStack[first + kept + k] = std::move(m_semanticStack[first + f.length + k]);
            m_semanticStack.removeTop(f.length - kept);
        }
    }
    f.pushed = false;
    for (int k = 0; k < m_frame.length; ++k) {
        delete m_frame.nodes[k];
        m_frame.nodes[k] = nullptr;
    }
    m_frame.length = 0;
}

void CIECParse::SettleFrame()
{
    RuleFrame& f = m_frame;
    if (f.first < 0)
        return;
    const int first = f.first;
    f.first = -1;
    // An item the action pushed already holds the first place.
    const int kept = f.pushed ? 1 : 0;
    f.pushed = false;
    if (kept)
        f.items[0] = tagSemanticItem();
    for (int k = kept; k < f.length; ++k)
        f.items[k] = std::move(m_semanticStack[first + k]);
    if (f.length > kept) {
        const int above = m_semanticStack.size() - (first + f.length);
        for (int k = 0; k < above; ++k)
            m_semanticStack[first + kept + k] = std::move(m_semanticStack[first + f.length + k]);
        m_semanticStack.removeTop(f.length - kept);
    }
}

CSyntaxElement* CIECParse::TakeNode(int symbol)
{
    if (symbol < 0 || symbol >= m_frame.length)
        return nullptr;
    CSyntaxElement* node = m_frame.nodes[symbol];
    m_frame.nodes[symbol] = nullptr;
    return node;
}

CExpression* CIECParse::TakeExpression(int symbol)
{
    return TakeNodeAs<CExpression>(symbol);
}

CParameterList* CIECParse::TakeParameterList(int symbol)
{
    // The parameter list has no meta-object of its own.
    if (symbol < 0 || symbol >= m_frame.length)
        return nullptr;
    auto* list = dynamic_cast<CParameterList*>(m_frame.nodes[symbol]);
    if (list)
        m_frame.nodes[symbol] = nullptr;
    return list;
}

void CIECParse::PushNode(CSyntaxElement* node)
{
    if (!node)
        return;
    if (auto* stack = m_pPOU->m_pSyntaxElemStack)
        stack->append(node);
    else
        delete node;
}

void CIECParse::PushItem(int symbol, tagSemanticItem&& item)
{
    item.syntaxHeight = m_frame.base;
    m_symbolStack.append(symbol);
    RuleFrame& f = m_frame;
    if (f.first >= 0 && !f.pushed && f.length > 0) {
        // An action pushes last: its item takes the right side's first place now.
        m_semanticStack[f.first] = std::move(item);
        f.pushed = true;
        return;
    }
    m_semanticStack.append(std::move(item));
}

void CIECParse::PushResult(CSyntaxElement* node, int symbol, tagSemanticItem&& item)
{
    PushNode(node);
    item.typeCode = unsigned(symbol);
    PushItem(symbol, std::move(item));
}

void CIECParse::ReduceChain(int symbol, unsigned int code)
{
    StateRemoveTop(1);
    if (code && !m_semanticStack.isEmpty())
        m_semanticStack.last().typeCode = code;
    // The right side's one symbol becomes the left side.
    if (m_symbolStack.isEmpty())
        m_symbolStack.append(symbol);
    else
        m_symbolStack.last() = symbol;
}

bool CIECParse::RecoveryPending() const
{
    return m_bHasError && ErrorRecordedSince(m_settledErrors);
}

bool CIECParse::OperandReported(const tagSemanticItem& operand) const
{
    return operand.typeCode == 0 && !operand.isProgramName && !operand.isFunctionName && RecoveryPending();
}

void CIECParse::SettleErrors()
{
    m_settledErrors = ErrorCount();
}

CElementTextInfo* CIECParse::NewRecord()
{
    auto* record = new CElementTextInfo;
    m_ownedTextInfos.append(record);
    return record;
}

// --- shared steps ---------------------------------------------------------------------

void CIECParse::AddOperandReference(CExpression* node, const tagSemanticItem& item)
{
    if (m_bHasError || !node)
        return;
    if (syntax_cast<const CExpressionVariable*>(node))
        AddToCrossTable(node, item, vp::ReferRead);
    else if (syntax_cast<const CExpressionEnumConst*>(node))
        AddToCrossTable(node, item, vp::ReferEnumConst);
}

bool CIECParse::TypeSignedLiteral(const QString& text, tagSemanticItem& item, bool keepRefusal)
{
    // A refusal by a form the text does not have is no error when another
    // form fits; the flag of "no error yet" is what it was then.
    QList<CError*>& errors = m_pPOU->GetErrorList();
    const int errorsBefore = errors.size();
    const bool noErrorBefore = m_bNoError;
    int firstRefusalEnd = -1;
    bool ok = false;
    for (int form = 0; form < 3 && !ok; ++form) {
        ok = form == 0 ? GetIntegerType(text, item, item.line)
                       : form == 1 ? GetBitType(text, item, item.line) : GetRealType(text, item, item.line);
        if (!ok && firstRefusalEnd < 0)
            firstRefusalEnd = errors.size();
    }
    const int keep = ok || !keepRefusal ? errorsBefore : firstRefusalEnd;
    while (errors.size() > keep)
        delete errors.takeLast();
    if (errors.size() == errorsBefore)
        m_bNoError = noErrorBefore;
    return ok;
}

CExpressionConst* CIECParse::NewConstNode(const tagSemanticItem& item)
{
    auto* node = new CExpressionConst;
    vp::iec::rules::ScopedToken token(m_memo.get(), vp::lex::Constant, item.text, item.line);
    node->SetToken(&token.token);
    AsgnConstValue(node, GetElemTextInfoAndDel(item));
    return node;
}

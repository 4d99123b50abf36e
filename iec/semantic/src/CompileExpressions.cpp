// Code trees of operator expressions and calls: which builder of the POU
// base makes the tree of an operator or a standard function, in which value
// type, and the calls of user functions, ADR and VAL.
#include <iec/SyntaxTree.h>

#include <iec/CIEC2STPOU.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <QVarLengthArray>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace {

}  // namespace

// Returns the first call with m_callKind 2 in depth-first order, or nullptr when there is none or
// e is null. A match is returned before its own arguments are looked at, so for nested user calls
// F(G(x)) the result is F, not G. Only operator nodes and calls are opened; any other expression
// ends its branch.
const CExpressionCALL* FindUserFunctionCall(const CExpression* e)
{
    // Depth first, left operand before right, arguments in order; without
    // recursion, so that no nesting depth can exhaust the stack.
    // On the stack for the usual depth: the check asks for every operand
    // of a call.
    QVarLengthArray<const CExpression*, 32> pending;
    // A null e needs no check of its own: it is popped and dropped like a missing operand.
    pending.append(e);
    while (!pending.isEmpty()) {
        const CExpression* x = pending.last();
        pending.removeLast();
        if (!x)
            continue;
        if (const auto* op = qobject_cast<const CExpressionBasic*>(x)) {
            // The last pointer appended is popped first, so the right operand goes in before the
            // left to have the left subtree searched completely first.
            pending.append(op->m_pRight);
            pending.append(op->m_pLeft);
        } else if (const auto* call = qobject_cast<const CExpressionCALL*>(x)) {
            if (call->m_callKind == 2)
                return call;
            if (call->m_pParams && call->m_pParams->m_pItems) {
                const QList<CSyntaxElement*>& items = *call->m_pParams->m_pItems;
                // Backwards for the same reason: of three arguments, 2, 1 and 0 are appended in
                // that order and argument 0 is popped next. Items that are not expressions are
                // skipped.
                for (int i = items.size() - 1; i >= 0; --i)
                    if (const auto* argument = qobject_cast<const CExpression*>(items.at(i)))
                        pending.append(argument);
            }
        }
    }
    return nullptr;
}

// Fills the list with the argument expressions in source order; the pointers still belong to the
// syntax tree. A missing parameter list counts as success with no operands. On false the list may
// hold the items before the bad one, so a caller must test the result before using it.
bool CExpressionCALL::CollectOperands(QList<CExpression*>& operands) const
{
    operands.clear();
    if (!m_pParams || !m_pParams->m_pItems)
        return true;
    for (CSyntaxElement* item : *m_pParams->m_pItems) {
        auto* operand = item && item->inherits("CExpression") ? static_cast<CExpression*>(item) : nullptr;
        if (!operand)
            return false;
        operands.append(operand);
    }
    return true;
}

// Trees that have to run ahead of the call are handed back through preChain; a call used as a
// statement joins them in front of the tree returned here.
tagXcgTreeNode* CExpressionCALL::CompileCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain)
{
    if (!pou)
        return nullptr;
    switch (m_callKind) {
    case 3: return CompileOperatorCall(pou, preChain);
    case 2: return CompileFunctionCall(pou, preChain);
    default: return nullptr;
    }
}

// The tests run in sequence and the first group that accepts the name builds the tree, so moving a
// test can change the builder for a name two groups accept. The groups also differ in where the
// value type comes from: the node's own type, its promoted type or a fixed one. A name that no
// test accepts gives nullptr.
tagXcgTreeNode* CExpressionCALL::CompileOperatorCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain)
{
    QList<CExpression*> operands;
    if (!pou || !CollectOperands(operands))
        return nullptr;
    const QString& name = m_name;
    const QString upper = name.trimmed().toUpper();
    if (CIECPOU::IsTypeConversionOperator(name))
        return pou->GetTypeConversionLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands, preChain);
    if (CIECPOU::IsBasicMathOperators(name))
        return pou->GetBasicMathLogicTreeNode(name, vp::iec::valueTypeOf(CIECPOU::GetBasicMathReturnType()), operands);
    if (CIECPOU::IsBitShiftOperators(name)) {
        // This changes the node itself, so whoever reads m_iecType after this call sees DT_BYTE as
        // well.
        if (m_iecType == DT_ZO)
            m_iecType = DT_BYTE;
        return pou->GetBitShiftOperatorsLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands);
    }
    if (CIECPOU::IsSelectionOperators(name))
        return pou->GetSelectionOperatorsLogicTreeNode(name, vp::iec::valueTypeOf(CIECPOU::GetIECDataTypePromoted(m_iecType)),
                                                       operands);
    if (upper == QLatin1String("SIZEOF"))
        return pou->GetSizeOfOperatorLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands);
    if (CIECPOU::IsComparisionOperators(name))
        return pou->GetComparisionOperatorsLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands, nullptr);
    if (CIECPOU::IsLogicOperators(name))
        return pou->GetLogicOperatorsLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands, nullptr);
    if (upper == QLatin1String("MOVE"))
        return pou->GetMOVOperatorLogicTreeNode(name, vp::iec::valueTypeOf(m_iecType), operands);
    if (CIECPOU::IsArithmeticOperators(name))
        return pou->GetArithmeticOperatorsLogicTreeNode(name, vp::iec::valueTypeOf(CIECPOU::GetIECDataTypePromoted(m_iecType)),
                                                        operands);
    // The operand's address is already the result, so no MemRead is put around it; the type
    // reported with the address is not needed.
    if (upper == QLatin1String("ADR")) {
        if (operands.size() != 1)
            return nullptr;
        int ignored = -1;
        return pou->GetLeftValueByExpression(operands.first(), ignored, nullptr);
    }
    if (upper == QLatin1String("VAL")) {
        if (operands.size() != 1)
            return nullptr;
        CExpression* p = operands.first();
        int ignored = -1;
        tagXcgTreeNode* address = pou->GetLeftValueByExpression(p, ignored, nullptr);
        if (!address)
            return nullptr;
        // For a pointer the value is read in the type it points at, otherwise in the operand's own
        // type. With m_isPointer set the tree becomes MemRead(MemRead(address)): the inner read
        // fetches the stored address, the outer one the value.
        const int read = p->m_iecType == DT_POINTER ? p->m_targetIecType : p->m_iecType;
        // A pointer operand: the pointer is read first, then what it points at.
        if (p->m_isPointer)
            address = vp::iec::tree::make(kind::MemRead, vt::Address, {address});
        return vp::iec::tree::make(kind::MemRead, qint8(vp::iec::valueTypeOf(read)), {address});
    }
    return nullptr;
}

// Builds a Call node from the argument tree and the callee's address. A STRING result is returned
// as an address, with a local buffer declared for it; other results take the value type of the
// declared return type.
tagXcgTreeNode* CExpressionCALL::CompileFunctionCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain)
{
    if (!pou)
        return nullptr;
    tagXcgSymbol* callee = pou->LookupXcgSymbol(m_name);
    if (!callee)
        return nullptr;
    QString returnType = pou->GetFunReturnTypeString(m_name);
    qint8 type = vt::Invalid;
    tagXcgTreeNode* buffer = nullptr;
    if (m_iecType == DT_STRING) {
        // The result goes into a STRING buffer of the function's result
        // type (STRING without a length is STRING(80)).
        const QString upper = returnType.trimmed().toUpper();
        // The text is trimmed and in upper case here, so " string(20) " passes as "STRING(20)".
        // Any other return type stops before a buffer is created.
        if (!upper.contains(QLatin1String("STRING(")) && upper != QLatin1String("STRING"))
            return nullptr;
        type = vt::Address;
        buffer = pou->CreateStringLocalTreeNode(upper, m_name);
        if (!buffer)
            return nullptr;
    } else {
        type = qint8(vp::iec::valueTypeOf(CIECPOU::GetReturnTypeID(returnType)));
    }
    if (type == vt::Invalid)
        return nullptr;
    // The argument list's declarations follow the result buffer's.
    tagXcgTreeNode* declarations = buffer;
    // With a buffer, the declarations gather in a local chain that reaches preChain only once the
    // call node is complete; without one, the arguments write to preChain directly. A null result
    // counts as failure, even for a function without parameters.
    tagXcgTreeNode* arguments = pou->GetFunRealParameters(this, buffer ? &declarations : preChain);
    if (!arguments)
        return nullptr;
    tagXcgTreeNode* call = CIECPOU::NewXcgTreeNode(kind::Call, type);
    tagXcgTreeNode* target = CIECPOU::NewXcgTreeNode(kind::GlobalAddr, vt::Address);
    if (!call || !target)
        return nullptr;
    vp::xcg::setValuePointer(target, callee);
    // The child order is part of the tree's form: arguments first, then the node that carries the
    // callee's symbol.
    CIECPOU::AddNodeToTree(call, arguments, 1);
    CIECPOU::AddNodeToTree(call, target, 1);
    if (buffer)
        pou->PlaceDeclaration(declarations, preChain);
    return call;
}

// Chooses the builder by m_kind. Missing operands are left out of the list, so a unary operator
// passes one entry; with two, left stays before right, which matters for SUB, DIV and the ordering
// comparisons.
tagXcgTreeNode* CExpressionBasic::GetOperatorTreeNode(CIEC2STPOU* pou, tagXcgTreeNode** preChain)
{
    if (!pou)
        return nullptr;
    QList<CExpression*> operands;
    if (m_pLeft)
        operands << m_pLeft;
    if (m_pRight)
        operands << m_pRight;
    if (operands.isEmpty())
        return nullptr;
    switch (m_kind) {
    case ExprKind::Not:
    case ExprKind::Or:
    case ExprKind::Xor:
    case ExprKind::And: {
        const char* name = m_kind == ExprKind::Not ? "NOT" : m_kind == ExprKind::Or ? "OR" : m_kind == ExprKind::Xor ? "XOR" : "AND";
        return pou->GetLogicOperatorsLogicTreeNode(QLatin1String(name), vp::iec::valueTypeOf(m_iecType), operands, preChain);
    }
    case ExprKind::Negate: return pou->GetNegativeExpressionRightValue(m_pLeft);
    case ExprKind::PassThrough: return pou->GetRightValueByExpression(m_pLeft, preChain);
    case ExprKind::Eq:
    case ExprKind::Ne:
    case ExprKind::Gt:
    case ExprKind::Lt:
    case ExprKind::Ge:
    case ExprKind::Le: {
        // Indexed by distance from ExprKind::Eq, so the names must keep the enum's order and the
        // six kinds must be consecutive: index 2 has to be Gt. The result is BOOL whatever
        // m_iecType says.
        static const char* const names[] = {"EQ", "NE", "GT", "LT", "GE", "LE"};
        return pou->GetComparisionOperatorsLogicTreeNode(QLatin1String(names[m_kind - ExprKind::Eq]), vp::iec::valueTypeOf(DT_BOOL),
                                                         operands, preChain);
    }
    case ExprKind::Add:
    case ExprKind::Sub:
    case ExprKind::Mul:
    case ExprKind::Div: {
        // The same indexing, counted from ExprKind::Add; here the value type is the promoted type
        // of the node.
        static const char* const names[] = {"ADD", "SUB", "MUL", "DIV"};
        return pou->GetArithmeticOperatorsLogicTreeNode(QLatin1String(names[m_kind - ExprKind::Add]),
                                                        vp::iec::valueTypeOf(CIECPOU::GetIECDataTypePromoted(m_iecType)), operands);
    }
    case ExprKind::Mod: {
        // MOD takes its value type from the types of both operands rather than from the node; -1
        // stands for a missing operand.
        const int left = m_pLeft ? m_pLeft->m_iecType : -1;
        const int right = m_pRight ? m_pRight->m_iecType : -1;
        return pou->GetArithmeticOperatorsLogicTreeNode(QStringLiteral("MOD"),
                                                        vp::iec::valueTypeOf(CIECPOU::GetMODIECDataTypePromoted(left, right)),
                                                        operands);
    }
    default: return nullptr;
    }
}

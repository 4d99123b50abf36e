// Calls of user functions, programs and function-block instances: argument
// counts, the match of each argument with its parameter, the result type;
// and the search for a user function call inside an expression.
#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>
#include <iec/SyntaxTree.h>

#include "ParseMessages.h"
#include "ParseMemo.h"

#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>

#include <QVector>

namespace err = vp::iec::err;

// Checks the call of m_curFunName and turns item into its result. Each refusal goes through
// RefuseCall with argCount, while success removes the arguments by RemoveParamForFun. Only a
// function sets a result type; for programs and instances the type fields of item stay as they
// came.
bool CIECParse::TranslateOTHER(tagSemanticItem& item, int argCount, int paramCount)
{
    auto* record = new CElementTextInfo;
    // Registered before the first return, so no exit path below has to delete the record.
    m_ownedTextInfos.append(record);
    CPOUInfo info;
    if (!FindPOUInfo(m_curFunName, info)) {
        // A function-block instance called by its name.
        tagLexicalToken token{nullptr, vp::lex::Identifier, 0, item.line};
        // SetTokenContent frees the token's old text before it allocates a copy, which is why the
        // token starts with a null text. The copy has to be released once the token has been
        // recognized.
        m_pPOU->SetTokenContent(token, m_curFunName);
        RecognizeToken(token, record);
        m_pPOU->ReleaseTokenContent(token);
        const CTextInfoVariable* variable =
            record->GetTextType() == TextType::Variable ? record->GetVariableInfo() : nullptr;
        if (variable && variable->db && variable->db->inherits("CFunctionBlockDB")) {
            if (argCount > 0)
                return RefuseCall(err::callTakesNoArguments(), err::CallTakesNoArguments, item.line, argCount);
        } else {
            return RefuseCall(err::notCallable(m_curFunName), err::NotCallable, item.line, argCount);
        }
    } else if (info.pouType == vp::PouType::Function) {
        // Outputs are not counted: two inputs and one in-out make 3. A function without variable
        // lists expects 0.
        const int expected = info.vars ? info.vars->m_inputs.size() + info.vars->m_inOuts.size() : 0;
        // Both counts must equal expected. Too few is tested first, so counts of 2 and 4 against 3
        // are reported as too few.
        if (argCount < expected || paramCount < expected)
            return RefuseCall(err::tooFewArguments(m_curFunName), err::TooFewArguments, item.line, argCount);
        if (argCount > expected || paramCount > expected)
            return RefuseCall(err::tooManyArguments(m_curFunName), err::TooManyArguments, item.line, argCount);
        emErrorInfo mismatch = FUNPARAM_MATCH;
        CBaseDB* offending = nullptr;
        if (!IsMatchFunParamType(info, mismatch, offending)) {
            switch (mismatch) {
            case FUNPARAM_INOUT_READONLY:
            case FUNPARAM_ARRAY:
                return RefuseCall(err::inOutReadOnly(), err::TypeError, item.line, argCount);
            case FUNPARAM_CONST_RANGE:
                // offending is set only for a range error, and the null test covers the rest.
                return RefuseCall(err::argumentOutOfRange(offending ? offending->GetType() : QString()), err::TypeError,
                                  item.line, argCount);
            default: return RefuseCall(err::unknownParameterType(), err::UnknownParameterType, item.line, argCount);
            }
        }
        const QString returnType = info.returnType.toUpper();
        // A sized string keeps its whole text, such as STRING(20), in typeName. A return type
        // without the bracket takes the other branch, which sets only the code.
        if (returnType.contains(QLatin1String("STRING("))) {
            item.typeCode = BT_STRING;
            item.typeName = returnType;
        } else {
            item.typeCode = GetBaseType(emDataType(CIECDataTypeInfo::GetIECType(returnType)));
        }
        item.dimCount = 0;
    } else if (info.pouType == vp::PouType::Program) {
        if (argCount > 0)
            return RefuseCall(err::callTakesNoArguments(), err::CallTakesNoArguments, item.line, argCount);
    }
    item.isConst = false;
    RemoveParamForFun(argCount, 0);
    return true;
}

bool CIECParse::IsMatchFunParamType(CPOUInfo info, emErrorInfo& error, CBaseDB*& offending)
{
    offending = nullptr;
    error = FUNPARAM_MATCH;
    if (!info.vars)
        return true;
    // The arguments are the topmost m_curCallParamCount entries: with 5 on the stack and 2 in the
    // call, reading starts at index 3. Past the end, next() hands out default items instead of
    // reading outside the stack.
    int at = qMax(0, m_paramStack.size() - m_curCallParamCount);
    auto next = [&] { return at < m_paramStack.size() ? m_paramStack.at(at++) : tagSemanticItem(); };
    auto sameArrayType = [](CBaseDB* parameter, const tagSemanticItem& argument) {
        const auto* array = qobject_cast<CArrayDB*>(parameter);
        return array && array->GetArrayShowType().compare(argument.fullTypeText, Qt::CaseInsensitive) == 0;
    };

    for (CBaseDB* parameter : qAsConst(info.vars->m_inputs)) {
        tagSemanticItem p = next();
        if (IsMatchFunParamTypeHelper(parameter, p, false)) {
            // A literal of a matching type can still be too large for the parameter, so its value
            // is checked as well. Pointers and non-literal constants skip this check.
            if (p.isConst && !p.isPointer &&
                (p.operandKind == OperandKind::SignedLiteral || p.operandKind == OperandKind::Literal) &&
                !vp::iec::semantic::constFits(m_memo.get(), p.text, parameter->GetTypeID())) {
                error = FUNPARAM_CONST_RANGE;
                offending = parameter;
                return false;
            }
            continue;
        }
        if (sameArrayType(parameter, p)) {
            error = FUNPARAM_ARRAY;
            return false;
        }
        if (p.isPointer) {
            error = FUNPARAM_TYPE;
            return false;
        }
        // GetBaseType would reduce a pointer or array to the code of its target or element, making
        // a plain constant look convertible to it, so both are excluded.
        const bool plainParameter = parameter && parameter->GetTypeID() != DT_POINTER &&
                                    parameter->GetTypeID() != DT_ARRAY;
        if (parameter && plainParameter &&
            ConstantCanEvaluate(GetBaseType(parameter->GetType()), p) == DATATYPE_PRECISION_LOSS) {
            // Precision loss is reported, but the argument is accepted and checking goes on with
            // the next one.
            SetErrorInfo(err::precisionLoss(GetTypeInString(p), parameter->GetType()), err::TypeError, p.line, true);
            continue;
        }
        error = FUNPARAM_TYPE;
        return false;
    }

    // The position carries on from the inputs, so in-out arguments must lie after all input
    // arguments on the stack. An in-out needs a matching type and a writable operand; no constant
    // conversion is tried here.
    for (CBaseDB* parameter : qAsConst(info.vars->m_inOuts)) {
        tagSemanticItem p = next();
        if (IsMatchFunParamTypeHelper(parameter, p, true)) {
            if (!p.isWritable) {
                error = FUNPARAM_INOUT_READONLY;
                return false;
            }
            continue;
        }
        if (sameArrayType(parameter, p)) {
            error = FUNPARAM_ARRAY;
            return false;
        }
        const bool enumConstant = p.dimCount == 0 && p.typeCode == BT_ENUM && !p.isEnumVar;
        // A literal or an enumeration constant is refused as read-only, while a variable of the
        // wrong type gives FUNPARAM_TYPE, which TranslateOTHER reports as an unknown parameter
        // type.
        error = p.operandKind != OperandKind::Variable || enumConstant ? FUNPARAM_INOUT_READONLY : FUNPARAM_TYPE;
        return false;
    }
    return true;
}

bool CIECParse::CheckUserDefinedFunExpression(CExpression* expression, QString& name)
{
    const CExpressionCALL* call = FindUserFunctionCall(expression);
    if (!call)
        return false;
    // name is set only when a call is found. The call node still belongs to the expression tree.
    name = call->m_name;
    return true;
}

// The checks that keep assignments and operators type-safe for arrays,
// structures and function-block instances, enumerations, MOD and the bitwise
// operators, and the typing of the address and dereference functions.
#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>

#include "ParseMessages.h"
#include "ParseMemo.h"

#include <projdata/CBaseDB.h>

namespace err = vp::iec::err;

namespace {

bool wholeArray(const tagSemanticItem& item)
{
    return item.dimCount != 0 && !item.isElement;
}

bool arrayElement(const tagSemanticItem& item)
{
    return item.dimCount != 0 && item.isElement;
}

// Wider than the helper of the same name in ParseCalls.cpp: the element flag is not looked at, so
// an element without dimensions of its own counts as scalar here. The tables of cases below depend
// on that.
bool scalar(const tagSemanticItem& item)
{
    return item.dimCount == 0;
}

// The literal 0 or 1, which the literal typing gives BYTE.
bool boolLiteral(const tagSemanticItem& item)
{
    return item.typeCode == BT_BYTE &&
           (item.text.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0 ||
            item.text.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0);
}

bool integerOrBits(unsigned int code)
{
    return (code >= BT_BYTE && code <= BT_LWORD) || code == BT_ENUM;
}

const QString kAnyBit = QStringLiteral("ANY_BIT");
const QString kBool = QStringLiteral("BOOL");

}  // namespace

// Reports an error and marks the parse as failed, but leaves the parameter stack alone, unlike
// RefuseCall. It does not end the check, so callers return themselves where one message is enough.
void CIECParse::ReportCheckError(const QString& text, int index, int line)
{
    SetErrorInfo(text, index, line, false);
    m_bHasError = true;
    m_bNoError = false;
}

// Arrays and structured types are settled first by the text of their type, then come enumerations,
// then the general conversion, and last the range of a literal. Pointers are left out at the
// start.
void CIECParse::CheckArrayAsgn(tagSemanticItem target, tagSemanticItem source)
{
    if (target.isPointer || source.isPointer)
        return;
    const QString targetText = GetTypeInString(target);
    const QString sourceText = GetTypeInString(source);
    auto mismatch = [&] { ReportCheckError(err::cannotConvert(sourceText, targetText), err::TypeError, source.line); };

    if (target.dimCount != 0 || source.dimCount != 0) {
        const int t = GetIECTypeByTypeName(targetText);
        const int s = GetIECTypeByTypeName(sourceText);
        auto structured = [](int type) { return type == DT_ARRAY || type == DT_STRUCT || type == DT_FB; };
        // Once either side is an array, structure or function block, nothing is converted: the
        // full type texts must agree, apart from letter case. The return also keeps such types
        // away from the elementary rules below.
        if (structured(t) || structured(s)) {
            if (targetText.compare(sourceText, Qt::CaseInsensitive) != 0)
                mismatch();
            return;
        }
        // A BOOL element takes the literals 0 and 1 although they are typed as BYTE. The literal 2
        // is refused, and so is a BYTE variable, since its text is a name.
        if (arrayElement(target) && target.typeCode == BT_BOOL && source.typeCode == BT_BYTE) {
            if (!boolLiteral(source))
                ReportCheckError(err::cannotConvert(source.text, targetText), err::TypeError, source.line);
            return;
        }
    }

    const bool targetEnum = target.typeCode == BT_ENUM;
    const bool sourceEnum = source.typeCode == BT_ENUM;
    // Applies only to a constant assigned to an enumeration variable, and compares the names of
    // the two enumerations.
    if (targetEnum && sourceEnum && target.isEnumVar && source.dimCount == 0 && !source.isEnumVar &&
        source.typeName.compare(target.typeName, Qt::CaseInsensitive) != 0) {
        // A constant of another enumeration.
        ReportCheckError(err::cannotConvert(source.typeName, target.typeName), err::TypeError, source.line);
        return;
    }
    switch (ConstantCanEvaluate(target.typeCode, source)) {
    case DATATYPE_MISMATCH: mismatch(); return;
    case DATATYPE_PRECISION_LOSS:
        // The assignment stands with this notice: the parse is not marked as failed, and the range
        // check below is skipped.
        SetErrorInfo(err::precisionLoss(sourceText, targetText), err::TypeError, source.line, true);
        return;
    case DATATYPE_MATCH: break;
    }
    // A literal must fit the target's range.
    if (!targetEnum && !sourceEnum && source.isConst &&
        (source.operandKind == OperandKind::Literal || source.operandKind == OperandKind::SignedLiteral) &&
        source.typeCode != BT_STRING && !target.isConst &&
        !vp::iec::semantic::constFits(m_memo.get(), source.text, GetIECType(target.typeCode)))
        ReportCheckError(err::constantOutOfRange(targetText), err::TypeError, source.line);
}

// Structures and function-block instances match by the name of their type, not by their members:
// two structures with equal members but different names are refused. A function-block call as
// source is reported first, with a message of its own, because it yields no value to assign.
void CIECParse::CheckFBOrStructAsgn(const tagSemanticItem& target, const tagSemanticItem& source)
{
    const QString targetText = GetTypeInString(target);
    const QString sourceText = GetTypeInString(source);
    if (source.typeCode == BT_MULTI) {
        if (source.isFBCall) {
            ReportCheckError(err::noReturnValue(source.text), err::NoReturnValue, source.line);
            return;
        }
        if (target.typeCode != BT_MULTI) {
            ReportCheckError(err::cannotConvert(sourceText, targetText), err::TypeError, source.line);
            return;
        }
    } else if (target.typeCode == BT_MULTI) {
        ReportCheckError(err::cannotConvert(sourceText, targetText), err::TypeError, source.line);
        return;
    }
    if (sourceText.compare(targetText, Qt::CaseInsensitive) != 0)
        ReportCheckError(err::cannotConvert(sourceText, targetText), err::TypeError, source.line);
}

// Covers an enumeration on either side. To an enumeration variable the source must be another
// enumeration value or a type outside the list below; from an enumeration value to another target,
// the INT rules apply.
void CIECParse::CheckEnumAsgn(const tagSemanticItem& target, const tagSemanticItem& source)
{
    const QString targetText = GetTypeInString(target);
    if (target.isPointer != source.isPointer) {
        ReportCheckError(err::cannotConvert(GetTypeInString(source), targetText), err::TypeError, source.line);
        return;
    }
    if (target.typeCode == BT_ENUM) {
        // The target is then an enumeration constant, not a variable, and cannot be assigned to.
        // This is reported at the target's line, as the source has no part in it.
        if (target.dimCount == 0 && !target.isEnumVar) {
            ReportCheckError(err::assignToConstant(target.text), err::AssignToConstant, target.line);
            return;
        }
        if (!target.isEnumVar || source.typeCode == BT_ENUM)
            return;
        switch (source.typeCode) {
        case BT_BOOL:
        case BT_DINT:
        case BT_UDINT:
        case BT_LINT:
        case BT_ULINT:
        case BT_LWORD:
        case BT_REAL:
        case BT_LREAL:
        case BT_STRING:
        case BT_TOD:
        case BT_DT:
        case BT_TIME:
        case BT_DATE:
        case BT_MULTI:
            ReportCheckError(err::cannotConvert(GetTypeInString(source), target.typeName), err::TypeError,
                             source.line);
            return;
        default: break;
        }
        // An enumeration value is held to the range of INT, so a constant has to lie between
        // -32768 and 32767; 40000 would not fit.
        if (source.isConst && !vp::iec::semantic::constFits(m_memo.get(), source.text, DT_INT))
            ReportCheckError(err::constantOutOfRange(targetText), err::TypeError, target.line);
        return;
    }
    if (target.isConst || source.typeCode != BT_ENUM)
        return;
    // An enumeration value is an INT to any other target.
    tagSemanticItem asInt = source;
    // The change is made on a copy, so the caller's item keeps its enumeration type and the
    // message can still name it. Only a mismatch is reported here; a loss of precision passes
    // without a notice.
    asInt.typeCode = BT_INT;
    if (ConstantCanEvaluate(target.typeCode, asInt) == DATATYPE_MISMATCH)
        ReportCheckError(err::cannotConvert(source.typeName, targetText), err::TypeError, source.line);
}

// Both operands must be integers, bit strings or enumerations. Note the order of the parameters:
// the right operand comes first.
void CIECParse::CheckMOD(const tagSemanticItem& right, const tagSemanticItem& left)
{
    if (right.isPointer || left.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, right.isPointer ? right.line : left.line);
        return;
    }
    if (wholeArray(right) || wholeArray(left)) {
        // One message is given even when both operands are whole arrays, and it names the right
        // one.
        const tagSemanticItem& a = wholeArray(right) ? right : left;
        ReportCheckError(err::modOperand(GetTypeInString(a)), err::TypeError, a.line);
        return;
    }
    if (integerOrBits(left.typeCode) && integerOrBits(right.typeCode))
        return;
    // The two tests are independent, so REAL MOD REAL gives two errors, each at the line of its
    // own operand.
    if (!integerOrBits(left.typeCode))
        ReportCheckError(err::modOperand(GetTypeInString(left)), err::ModOperand, left.line);
    if (!integerOrBits(right.typeCode))
        ReportCheckError(err::modOperand(GetTypeInString(right)), err::ModOperand, right.line);
}

// Checks the operands of a bitwise or logical operator and leaves the type of the result in the
// right operand, which is why that one is not const. The cases are split by which side is BOOL:
// neither, the left, or the right alone. Nearly every branch differs from its neighbour only in
// the wording of the message and the operand it points at.
void CIECParse::CheckLogicalOperatorParameter(const tagSemanticItem& left, tagSemanticItem& right)
{
    const tagSemanticItem& L = left;
    tagSemanticItem& R = right;
    if (L.isPointer || R.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, L.isPointer ? L.line : R.line);
        return;
    }
    auto t = [this](const tagSemanticItem& x) { return GetTypeInString(x); };
    auto M = [this](const QString& a, const QString& b, int line) {
        ReportCheckError(err::cannotConvert(a, b), err::TypeError, line);
    };
    auto bothAnyBit = [&] {
        M(t(L), kAnyBit, L.line);
        M(t(R), kAnyBit, R.line);
    };
    auto bits = [this](const tagSemanticItem& x) { return IsAnyBitType(x.typeCode); };

    if (L.typeCode != BT_BOOL && R.typeCode != BT_BOOL) {
        if (bits(L) && bits(R) && !wholeArray(L) && !wholeArray(R)) {
            // BYTE, WORD and DWORD give the wider; with LWORD or BIT the
            // right operand's type stays.
            auto rank = [](unsigned int c) { return c == BT_BYTE ? 1 : c == BT_WORD ? 2 : c == BT_DWORD ? 3 : 0; };
            // The type is widened only when the left operand is wider. WORD with BYTE ranks 2 over
            // 1, so the right operand becomes WORD; BYTE with DWORD ranks 1 under 3, so the right
            // operand already has the type of the result. LWORD has rank 0, which turns the
            // comparison off.
            if (rank(L.typeCode) && rank(R.typeCode) && rank(L.typeCode) > rank(R.typeCode))
                R.typeCode = L.typeCode;
            return;
        }
        // Enumerations and structured values appear in the message under their own type name;
        // whole arrays and the remaining types appear under the text GetTypeInString gives.
        auto shown = [&](const tagSemanticItem& x) {
            if (!wholeArray(x) && (x.typeCode == BT_ENUM || x.typeCode == BT_MULTI))
                return x.typeName;
            return t(x);
        };
        // Each operand is judged for itself, so INT with REAL gives two messages.
        if (!bits(L) || wholeArray(L))
            M(shown(L), kAnyBit, L.line);
        if (!bits(R) || wholeArray(R))
            M(shown(R), kAnyBit, R.line);
        return;
    }

    if (L.typeCode == BT_BOOL) {
        if (R.typeCode == BT_BOOL) {
            // Two BOOL operands are at fault only if at least one is a whole array. The pairs
            // without a whole array match none of these branches and pass without a message.
            if (scalar(L) && wholeArray(R))
                M(t(R), kBool, R.line);
            else if (wholeArray(L) && scalar(R))
                M(t(L), kBool, L.line);
            else if (wholeArray(L) && wholeArray(R))
                bothAnyBit();
            else if (arrayElement(L) && wholeArray(R))
                M(t(R), kAnyBit, R.line);  // a whole array is no BOOL operand
            else if (wholeArray(L) && arrayElement(R))
                M(t(L), kAnyBit, L.line);
            return;
        }
        if (boolLiteral(R)) {
            // In "flag AND 1" the literal came in as BYTE. It is retyped here so that the result
            // is BOOL, and that happens before the left side is tested for a whole array.
            R.typeCode = BT_BOOL;
            if (wholeArray(L))
                M(t(L), kAnyBit, L.line);
            return;
        }
        if (R.typeCode == BT_BYTE) {
            if (scalar(L)) {
                // A literal that has got this far is neither 0 nor 1, so a constant is shown by
                // its text: "flag AND 5" names 5, while a BYTE variable is shown by its type.
                if (wholeArray(R))
                    M(t(R), kBool, R.line);
                else if (R.isConst)
                    M(R.text, kBool, R.line);
                else
                    M(t(R), kBool, R.line);
            } else if (arrayElement(L)) {
                M(t(R), kBool, R.line);
            } else if (scalar(R)) {
                M(t(L), t(R), L.line);
            } else if (arrayElement(R)) {
                M(t(R), kBool, R.line);
            } else {
                bothAnyBit();
            }
            return;
        }
        if (R.typeCode == BT_WORD || R.typeCode == BT_DWORD) {
            if (!wholeArray(L))
                M(t(R), kBool, R.line);
            else if (scalar(R))
                M(t(L), kAnyBit, L.line);
            else if (arrayElement(R))
                M(t(R), kBool, R.line);
            else
                bothAnyBit();
            return;
        }
        if (!bits(R)) {
            if (wholeArray(L)) {
                M(t(L), kAnyBit, L.line);
                M(t(R), wholeArray(R) ? kAnyBit : kBool, R.line);
            } else {
                M(t(R), kBool, R.line);
            }
            return;
        }
        // BOOL with LWORD or BIT: the right operand's type stays; a whole
        // array is no bit-string operand.
        if (wholeArray(L))
            M(t(L), kAnyBit, L.line);
        if (wholeArray(R))
            M(t(R), kAnyBit, R.line);
        return;
    }

    // R is BOOL, L is not.
    if (boolLiteral(L)) {
        if (wholeArray(R))
            M(t(R), kAnyBit, R.line);
        return;
    }
    // The literals 0 and 1 have returned before this point, so a BYTE on the left is an error
    // against BOOL in every branch; the branches only choose the message.
    if (L.typeCode == BT_BYTE) {
        if (wholeArray(L) && scalar(R))
            M(t(L), kBool, L.line);
        else if (L.isConst && scalar(R))
            M(L.text, kBool, L.line);
        else if (scalar(L))
            wholeArray(R) ? M(t(R), t(L), R.line) : M(t(L), kBool, L.line);
        else if (arrayElement(L) || arrayElement(R))
            M(t(L), kBool, L.line);
        else
            bothAnyBit();
        return;
    }
    if (L.typeCode == BT_WORD || L.typeCode == BT_DWORD) {
        if (scalar(L))
            wholeArray(R) ? M(t(R), kAnyBit, R.line) : M(t(L), kBool, L.line);
        else if (arrayElement(L) || !wholeArray(R))
            M(t(L), kBool, L.line);
        else
            bothAnyBit();
        return;
    }
    if (!bits(L)) {
        if (wholeArray(L)) {
            if (wholeArray(R))
                bothAnyBit();
            else
                M(t(L), kBool, L.line);
        } else {
            M(t(L), kBool, L.line);
            if (wholeArray(R))
                M(t(R), kAnyBit, R.line);
        }
        return;
    }
    // LWORD or BIT with BOOL.
    if (wholeArray(L))
        M(t(L), kAnyBit, L.line);
    if (wholeArray(R))
        M(t(R), kAnyBit, R.line);
}

// Types the address of a variable. The operand is run through the recogniser once more, because
// its item does not tell whether it is a single bit, which has no address of its own.
bool CIECParse::TranslateAddr(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(QStringLiteral("ADR"), QStringLiteral("1")), err::ArgumentCount, item.line,
                          argCount);
    const tagSemanticItem p = CallArgument(1, 0);
    if (p.isPointer)
        return RefuseCall(err::notAnInputOf(QStringLiteral("POINTER"), m_curFunName), err::PointerArgument, item.line,
                          1);
    // An enumeration constant can carry the operand kind of a variable, so it is looked up by its
    // text as well.
    if (p.operandKind != OperandKind::Variable || m_pPOU->IsEnumConst(p.text))
        return RefuseCall(err::notAnAddressOperand(m_curFunName), err::NotAnAddressOperand, item.line, 1);

    // The address of a single bit cannot be taken.
    CElementTextInfo record;
    // The token is rebuilt from the stored item. Its kind depends on whether the operand was a
    // direct address, and a STRING operand is marked as such.
    tagLexicalToken token{nullptr, p.isDirectAddress ? vp::lex::DirectAddress : vp::lex::Identifier,
                          p.typeCode == BT_STRING ? int(vp::lex::String) : 0, p.line};
    m_pPOU->SetTokenContent(token, p.text);
    {
        // The inner block ends the life of the recogniser, which was given a pointer to the token,
        // before the token's content is released. The record is declared outside because it is
        // read afterwards.
        CBaseDB* found = nullptr;
        CRecognizeData recogniser(&token, m_pPOU, found, &record);
        recogniser.RecognizeData();
    }
    m_pPOU->ReleaseTokenContent(token);
    bool bit = false;
    // Three forms are examined: a direct address of bit type, a variable that is a BIT or an array
    // of BIT, and an operand without a declaration of its own whose parent is an array of BIT, as
    // its element would be a bit.
    if (const CTextInfoDirectAddress* address = record.GetDirectAddressInfo())
        bit = address->type == DT_BIT;
    auto bitArray = [](const CBaseDB* db) {
        const auto* array = qobject_cast<const CArrayDB*>(db);
        return array && array->GetMemberTypeID() == DT_BIT;
    };
    if (const CTextInfoVariable* variable = record.GetVariableInfo()) {
        if (const CBaseDB* db = variable->db)
            bit = bit || db->GetTypeID() == DT_BIT || bitArray(db);
        else if (variable->parent && variable->parent->db)
            bit = bit || bitArray(variable->parent->db);
    }
    if (bit)
        return RefuseCall(QStringLiteral("类型不匹配:") + err::notAnInputOf(QStringLiteral("BIT"), QStringLiteral("ADR")),
                          err::ArgumentType, item.line, 1);

    // A pointer item describes the type it points at, with the pointer flag added. The address of
    // an INT is thus an INT item with isPointer set, and ADR of an array keeps the dimensions.
    item.typeCode = p.typeCode;
    item.typeName = p.typeName;
    item.dimCount = p.dimCount;
    item.fullTypeText = p.fullTypeText;
    item.isElement = p.isElement;
    item.isPointer = true;
    item.isConst = false;
    RemoveParamForFun(1, 0);
    return true;
}

// Reverse of TranslateAddr: the argument must be a pointer, and item receives the type pointed at,
// worked out from the text of the pointer type. The argument is copied first, so its removal from
// the stack does not affect it.
bool CIECParse::TranslateVal(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(QStringLiteral("VAL"), QStringLiteral("1")), err::ArgumentCount, item.line,
                          argCount);
    const tagSemanticItem p = CallArgument(1, 0);
    if (!p.isPointer)
        return RefuseCall(err::notAPointer(m_curFunName), err::NotAPointer, item.line, 1);
    GetPointerSemItem(GetTypeInString(p), item);
    RemoveParamForFun(1, 0);
    return true;
}

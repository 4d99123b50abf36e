// The check of a box: the called type exists and still fits the box, an
// instance box names a writable instance of its type, the operator belongs
// to an operator group, EN takes a truth value and the first output of a
// function or operator box is used.
#include <cfc/CFCBox.h>
#include <cfc/CFCLine.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>


// Files one message for the POU under this box's number. The checks pass side 1 for an input pin
// and side 2 for an output pin, and calls without a pin concern the whole box. The display name
// goes along as extra text. pou is used untested, so callers check it first.
void CCFCBox::ReportAt(CCFCPOU* pou, int index, const QString& content, qint8 side, int pinIndex, bool warning)
{
    auto* error = new CError;
    error->SetWarning(warning);
    error->SetErrorIndex(index);
    error->SetErrorContent(content);
    error->SetErrorPosition(4, pou->GetPOUName(), QString(), qint16(GetID()), 0, side, pinIndex);
    error->SetAuxiliaryInfo(GetDisplayName());
    pou->AddCFCError(error);
}

// --- operator inputs ---------------------------------------------------------------

namespace {

// The first two take the source type and then the target type; kNotIn takes the type and then the
// operator text.
const QString kCannot = QStringLiteral("不能将'%1'类型转换为'%2'类型");
const QString kLoss = QStringLiteral("类型'%1'转换为类型'%2'，精度可能丢失！");
const QString kNotIn = QStringLiteral(" '%1'类型不能参与'%2'操作");

}  // namespace

// Fetches the type of the value at an operator's input. On false the reason has already been
// reported, so callers skip the pin and add no second message. The id is what the checks compare,
// while the name is made for display.
bool CCFCBox::OperandType(CCFCPOU* pou, int pin, int& typeId, QString& typeName, bool zoAsBool)
{
    CCFCInputPin* in = GetInputPin(pin);
    // A pin that does not exist is reported as an unlinked one. Callers with a single operand
    // therefore test GetInputPin(1) first. On this path the caller's id and name are left
    // unchanged.
    if (!in || !in->IsLinked()) {
        ReportAt(pou, 2502, QStringLiteral("缺少数据"), 1, pin);
        return false;
    }
    typeId = -1;
    typeName.clear();
    pou->GetInputTypeByInputPin(in, typeId, typeName);
    typeName = CCFCPOU::ShownValueType(typeId, typeName, zoAsBool ? QStringLiteral("BOOL") : QString());
    if (typeId == -1) {
        ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, pin);
        return false;
    }
    return true;
}

// Turns a comparison of two type ids into at most one message: an error if the value cannot be
// assigned, a warning if precision may be lost, nothing otherwise. The names serve the text alone
// and do not affect the result.
void CCFCBox::ReportAssignability(CCFCPOU* pou, int pin, int fromId, const QString& fromName, int toId,
                                  const QString& toName)
{
    const emTypeMatch r = CIECDataTypeInfo::CanFormerBeAssignedToLatter(fromId, toId);
    if (r == TM_NotAssignable)
        ReportAt(pou, 2502, kCannot.arg(fromName, toName), 1, pin);
    else if (r == TM_PrecisionLoss)
        ReportAt(pou, 2502, kLoss.arg(fromName, toName), 1, pin, true);
}

// Chooses one check by the operator's name, trimmed and in capitals; the first group that matches
// wins. An unknown name gives error 2506 and ends here, without the tests of negated pins.
void CCFCBox::CheckOperatorInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    const QString op = m_strText.trimmed().toUpper();
    if (CIECPOU::IsTypeConversionOperator(op) || op == QLatin1String("TRUNC"))
        CheckConversionInput(pou);
    else if (op == QLatin1String("MOVE"))
        CheckMoveInput(pou);
    else if (op == QLatin1String("SIZEOF"))
        CheckSizeofInput(pou);
    else if (CIECPOU::IsArithmeticOperators(op))
        CheckArithmeticInputs(pou);
    else if (CIECPOU::IsLogicOperators(op))
        CheckLogicInputs(pou);
    else if (CIECPOU::IsBitShiftOperators(op))
        CheckBitShiftInputs(pou);
    else if (CIECPOU::IsComparisionOperators(op))
        CheckComparisonInputs(pou);
    else if (CIECPOU::IsSelectionOperators(op))
        CheckSelectionInputs(pou);
    else if (CIECPOU::IsBasicMathOperators(op))
        CheckBasicMathInputs(pou);
    else if (op == QLatin1String("ADR"))
        CheckAdrInput(pou);
    else if (op == QLatin1String("VAL"))
        CheckValInput(pou);
    else {
        ReportAt(pou, 2506, QStringLiteral("块类型'%1'不存在").arg(m_strText));
        return;
    }
    // Negated pins take truth values only.
    const int last = m_inputPins.size() - 1;
    // Starts at 1 because pin 0 is EN, which CheckElement tests for every kind of box.
    for (int i = 1; i <= last; ++i) {
        CCFCInputPin* in = GetInputPin(i);
        if (!in || !in->IsLinked() || !in->IsNegate())
            continue;
        int typeId = -1;
        QString typeName;
        pou->GetInputTypeByInputPin(in, typeId, typeName);
        // An unknown type is passed over here, since the operator's own check deals with operands
        // that have no type.
        if (typeId != -1 && !CIECDataTypeInfo::CanBeSetNot(typeId))
            ReportAt(pou, 2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反"), 1, i);
    }
    CBaseDB* result = m_pBoxVar;
    // Output 1 is judged by the box variable, which holds the result. Without one there is no type
    // to judge.
    if (GetOutputPin(1) && GetOutputPin(1)->IsNegate() && result && !CIECDataTypeInfo::CanBeSetNot(result->GetTypeID()))
        ReportAt(pou, 2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反"), 2, 1);
}

// Compares the operand with the source type that the operator's name announces, not with the box's
// result. An operator the target cannot run is reported as a whole, and its operand is then not
// looked at.
void CCFCBox::CheckConversionInput(CCFCPOU* pou)
{
    const QString op = m_strText.trimmed().toUpper();
    if (!pou || !(CIECPOU::IsTypeConversionOperator(op) || op == QLatin1String("TRUNC")))
        return;
    // TRUNC has no type pair in its name: the source is set to REAL and the target stays empty, so
    // the support tests below look at REAL alone.
    QString from, to;
    if (op == QLatin1String("TRUNC"))
        from = QStringLiteral("REAL");
    else
        SplitConversionTypes(from, to);
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    const QStringList wide{QStringLiteral("LINT"), QStringLiteral("ULINT"), QStringLiteral("LWORD")};
    // Without target data no operator is refused here. Otherwise one unsupported side is enough: a
    // conversion from LINT to a narrower type is refused on a target without 64-bit support just
    // as the reverse is.
    if (target && ((!target->m_supportLReal && (from == QLatin1String("LREAL") || to == QLatin1String("LREAL")))
                   || (!target->m_support64Bit && (wide.contains(from) || wide.contains(to))))) {
        ReportAt(pou, 2507, QStringLiteral("不支持指令'%1'").arg(m_strText));
        return;
    }
    int id = -1;
    QString name;
    if (GetInputPin(1) && OperandType(pou, 1, id, name, false))
        ReportAssignability(pou, 1, id, name, CIECDataTypeInfo::GetIECType(from), from);
}

void CCFCBox::CheckMoveInput(CCFCPOU* pou)
{
    if (!pou || m_strText.trimmed().compare(QLatin1String("MOVE"), Qt::CaseInsensitive) != 0)
        return;
    int id = -1;
    QString name;
    // Every type moves; a value needs a result to go to.
    if (GetInputPin(1) && OperandType(pou, 1, id, name, false) && !m_pBoxVar)
        ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 1);
}

// The kind of operand does not matter to SIZEOF; the pin just has to deliver some known type. That
// is asked only when the box variable is a WORD, and without a box variable the input is reported
// at once.
void CCFCBox::CheckSizeofInput(CCFCPOU* pou)
{
    if (!pou || m_strText.trimmed().compare(QLatin1String("SIZEOF"), Qt::CaseInsensitive) != 0)
        return;
    if (!m_pBoxVar) {
        ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 1);
        return;
    }
    if (m_pBoxVar->GetType().compare(QLatin1String("WORD"), Qt::CaseInsensitive) != 0 || !GetInputPin(1))
        return;
    int id = -1;
    QString name;
    pou->GetInputTypeByInputPin(GetInputPin(1), id, name);
    if (id == -1)
        ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 1);
}

void CCFCBox::CheckValInput(CCFCPOU* pou)
{
    if (!pou || m_strText.trimmed().compare(QLatin1String("VAL"), Qt::CaseInsensitive) != 0)
        return;
    int id = -1;
    QString name;
    // The type test comes last, so a missing input gives its own message and not the one about
    // pointers.
    if (GetInputPin(1) && OperandType(pou, 1, id, name, false) && id != vp::TypeId::Pointer)
        ReportAt(pou, 2502, QStringLiteral("只有'POINTER'类型变量才能取值"), 1, 1);
}

// Each operand gets at most one message from the type tests: first it must be a bit string, and
// only then is it compared with the result. Without a box variable the second comparison is left
// out.
void CCFCBox::CheckLogicInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    int id = -1;
    QString name;
    for (int i = 1; i < m_inputPins.size(); ++i) {
        if (!OperandType(pou, i, id, name, false))
            continue;
        if (!CIECDataTypeInfo::IsAnyBitString(id))
            ReportAt(pou, 2502, QStringLiteral("只有'ANY_BIT'类型可以作为'%1'的输入").arg(m_strText), 1, i);
        else if (m_pBoxVar)
            ReportAssignability(pou, i, id, name, m_pBoxVar->GetTypeID(), m_pBoxVar->GetType());
    }
}

void CCFCBox::CheckBitShiftInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    int id = -1;
    QString name;
    // The value and the shift count alike; the result is not looked at.
    for (int i = 1; i < m_inputPins.size(); ++i)
        if (OperandType(pou, i, id, name, false) && !CIECDataTypeInfo::IsAnyInt(id))
            ReportAt(pou, 2502, kNotIn.arg(name, m_strText), 1, i);
}

void CCFCBox::CheckComparisonInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    // Every operand against the widest type among the values fed in.
    QString widest = pou->FindMaxPriorityPinType(this);
    // An empty name means that no common type was found. The id is then -1, and the comparisons
    // with the widest type are skipped.
    const int widestId = widest.isEmpty() ? -1 : CIECDataTypeInfo::GetIECType(widest);
    int id = -1;
    QString name;
    for (int i = 1; i < m_inputPins.size(); ++i) {
        if (!OperandType(pou, i, id, name, true))
            continue;
        // Three groups: simple types are measured against the widest type, strings are refused
        // only beside a simple type they cannot be assigned to, and everything else cannot be
        // compared at all.
        if (CIECDataTypeInfo::IsSimpleType(id)) {
            if (!widest.isEmpty())
                ReportAssignability(pou, i, id, name, widestId, widest);
        } else if (id == DT_STRING) {
            if (!widest.isEmpty() && CIECDataTypeInfo::IsSimpleType(widestId)
                && CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, widestId) == TM_NotAssignable) {
                // A ZO is named as the byte it is, here and from now on.
                if (widestId == DT_ZO)
                    widest = QStringLiteral("BYTE");
                ReportAt(pou, 2502, kCannot.arg(name, widest), 1, i);
            }
        } else {
            ReportAt(pou, 2502, kNotIn.arg(name, m_strText), 1, i);
        }
    }
}

void CCFCBox::CheckSelectionInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    const QString op = m_strText.trimmed().toUpper();
    int id = -1;
    QString name;
    // With MUX and SEL pin 1 is the selector and the values begin at pin 2. The other selection
    // operators have values from pin 1 on.
    int first = 1;
    if (op == QLatin1String("MUX") || op == QLatin1String("SEL")) {
        // The selector: an integer for MUX, a truth value for SEL.
        first = 2;
        const bool mux = op == QLatin1String("MUX");
        if (OperandType(pou, 1, id, name, true)) {
            // MUX measures the selector against LWORD, SEL against type id 0, the id that
            // CheckElement also uses for EN.
            const int wanted = mux ? CIECDataTypeInfo::GetIECType(QStringLiteral("LWORD")) : 0;
            // Only a type that cannot be assigned is reported; a possible loss of precision is
            // accepted for a selector.
            if (CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, wanted) == TM_NotAssignable)
                ReportAt(pou, 2502, kCannot.arg(name, mux ? QStringLiteral("整数") : QStringLiteral("BOOL")), 1, 1);
        }
    }
    for (int i = first; i < m_inputPins.size(); ++i) {
        if (!OperandType(pou, i, id, name, true))
            continue;
        // A pointer is turned away together with the types that are not simple. A value that
        // passes must fit the box variable, if there is one.
        if (CIECDataTypeInfo::IsSimpleType(id) && id != DT_POINTER) {
            if (m_pBoxVar)
                ReportAssignability(pou, i, id, name, m_pBoxVar->GetTypeID(), m_pBoxVar->GetType());
        } else {
            ReportAt(pou, 2510, kNotIn.arg(name, m_strText), 1, i);
        }
    }
}

// Operands must be real numbers and are measured against the type the routines compute in, not
// against the box's result. That type comes from CIECPOU and is the same for all pins of the box.
void CCFCBox::CheckBasicMathInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    // The routines compute in the target's basic-math type.
    const int math = CIECPOU::GetBasicMathReturnType();
    int id = -1;
    QString name;
    for (int i = 1; i < m_inputPins.size(); ++i) {
        if (!OperandType(pou, i, id, name, false))
            continue;
        if (!CIECDataTypeInfo::IsAnyReal(id))
            ReportAt(pou, 2502, kNotIn.arg(name, m_strText), 1, i);
        ReportAssignability(pou, i, id, name, math, CIECDataTypeInfo::GetIECType(math));
    }
}

// Recognises a zero only if an input element feeds the pin directly. A zero that comes through
// another box, or from a variable, gives false. Doubt gives false as well, so the division check
// reports nothing it cannot prove.
bool CCFCBox::IsZeroConstantInput(CCFCInputPin* pin, CCFCPOU* pou) const
{
    CCFCElement* source = GetLinkedSourceElement(pin, pou);
    if (!source || !source->inherits("CCFCInput"))
        return false;
    const CElementTextInfo* info = source->GetTextInfo();
    // An enumeration constant carries its number separately, so it is compared before the ordinary
    // constants are looked at.
    if (info->GetTextType() == TextType::EnumConst)
        return info->GetEnumConstInfo() && info->GetEnumConstInfo()->value == 0;
    const CTextInfoConst* constant = info->GetTextType() == TextType::Const ? info->GetConstInfo() : nullptr;
    if (!constant)
        return false;
    const QString type = CIECDataTypeInfo::GetIECType(constant->type);
    if (type == QLatin1String("REAL"))
        return qAbs(constant->value.f32) < 1.1754944e-38f;
    if (type == QLatin1String("LREAL"))
        return qAbs(constant->value.f64) < 2.2250738585072014e-308;
    unsigned size = 0;
    if (!CIECDataTypeInfo::IsAnyInt(constant->type) || !CIECDataTypeInfo::GetMemorySizeOfIECType(size, constant->type))
        return false;
    // Compares the field that has the constant's own width. Signed types need no case of their
    // own, because a zero has the same bits in both.
    switch (size) {
    case 1: return constant->value.u8 == 0;
    case 2: return constant->value.u16 == 0;
    case 4: return constant->value.u32 == 0;
    case 8: return constant->value.u64 == 0;
    default: return false;
    }
}

// Without a box variable or a usable operand the check stops. After that the tests are independent
// of each other, so one input can receive several messages, for instance for its source and for
// its type.
void CCFCBox::CheckAdrInput(CCFCPOU* pou)
{
    if (!pou || m_strText.trimmed().compare(QLatin1String("ADR"), Qt::CaseInsensitive) != 0)
        return;
    if (!m_pBoxVar) {
        ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 1);
        return;
    }
    int id = -1;
    QString name;
    if (!GetInputPin(1) || !OperandType(pou, 1, id, name, false))
        return;
    const QString notInput = QStringLiteral("'%1'不能作为'%2'操作的输入");
    if (id == vp::TypeId::Pointer)
        ReportAt(pou, 2502, notInput.arg(QStringLiteral("POINTER"), QStringLiteral("ADR")), 1, 1);
    // Only an instance has an address of its own; a function's or an
    // operator's result lives in a temporary of this cycle.
    auto* box = qobject_cast<CCFCBox*>(GetLinkedSourceElement(GetInputPin(1), pou));
    // A box of unknown kind is let through, since nothing can be said about its result yet.
    if (box && box->GetBoxKind() != FunctionBlock && box->GetBoxKind() != Unknown)
        ReportAt(pou, 2502, QStringLiteral("ADR操作的输入如果是块元件，则只能是功能块。"), 1, 1);
    CElementTextInfo info;
    pou->GetInputElementTextInfoByInputPin(GetInputPin(1), &info);
    const int kind = info.GetTextType();
    if (kind == TextType::Const || kind == TextType::EnumConst || kind == TextType::StringConst)
        ReportAt(pou, 2502, QStringLiteral("常量不能取地址"), 1, 1);
    // A BIT has no byte address.
    int typeId = -1;
    QString typeName;
    info.GetDataType(typeId, typeName);
    bool bit = false;
    const int bitId = CIECDataTypeInfo::GetIECType(QStringLiteral("BIT"));
    if (kind == TextType::DirectAddress) {
        bit = typeId == bitId;
    } else if (kind == TextType::Variable && info.GetVariableInfo()) {
        const CTextInfoVariable* var = info.GetVariableInfo();
        auto* array = qobject_cast<CArrayDB*>(var->db ? var->db : var->container);
        // A BIT can show up in three places: in the recognised type, in the variable itself, or as
        // the member type of an array. The container serves for an element that has no db of its
        // own, so an element of an ARRAY OF BIT is caught too.
        bit = typeId == bitId || (var->db && var->db->GetTypeID() == bitId)
              || (array && (var->db == array || !var->db) && array->GetMemberTypeID() == bitId);
    }
    if (bit)
        ReportAt(pou, 2502, notInput.arg(QStringLiteral("BIT"), m_strText), 1, 1);
}

// Classifies ADD and SUB boxes that work on pointers, so that CheckArithmeticInputs can exempt an
// offset from the comparison with the result. Other operators, and a box without a variable, give
// NoPointerArithmetic.
int CCFCBox::GetPointerArithmeticKind(CCFCPOU* pou) const
{
    const QString op = m_strText.trimmed().toUpper();
    if (!pou || !m_pBoxVar)
        return NoPointerArithmetic;
    auto typeAt = [&](int pin) {
        int id = -1;
        QString ignored;
        pou->GetInputTypeByInputPin(GetInputPin(pin), id, ignored);
        return id;
    };
    if (op == QLatin1String("ADD")) {
        // ADD is judged as pointer arithmetic only if its result is a pointer. SUB is judged by
        // its operands instead, because the distance between two pointers is not described by a
        // pointer result.
        if (m_pBoxVar->GetTypeID() != vp::TypeId::Pointer)
            return NoPointerArithmetic;
        int pointers = 0;
        // One pointer and two INT values give PointerPlusNumbers, and two pointers and an INT give
        // PointersAdded. A REAL among them gives PointerWithOther at once, whatever follows.
        for (int i = 1; i < m_inputPins.size(); ++i) {
            const int id = typeAt(i);
            if (id == vp::TypeId::Pointer)
                ++pointers;
            else if (!CIECDataTypeInfo::IsAnyInt(id))
                return PointerWithOther;
        }
        return pointers == 1 ? PointerPlusNumbers : pointers > 1 ? PointersAdded : NoPointerArithmetic;
    }
    if (op == QLatin1String("SUB")) {
        const int a = typeAt(1), b = typeAt(2);
        // Pointer less pointer is a distance, pointer less integer moves the pointer, and integer
        // less pointer is kept as a kind of its own so that it can be refused. Two integers are
        // plain arithmetic.
        if (a == vp::TypeId::Pointer)
            return b == vp::TypeId::Pointer ? PointerDistance
                   : CIECDataTypeInfo::IsAnyInt(b) ? PointerMinusNumber
                                                   : PointerWithOther;
        if (b != vp::TypeId::Pointer)
            return NoPointerArithmetic;
        return CIECDataTypeInfo::IsAnyInt(a) ? NumberMinusPointer : PointerWithOther;
    }
    return NoPointerArithmetic;
}

// Goes through the operands first and then judges the result type for the box as a whole. Within
// the loop a pin gets at most one message, as each branch that reports goes on to the next pin.
void CCFCBox::CheckArithmeticInputs(CCFCPOU* pou)
{
    if (!pou)
        return;
    const QString op = m_strText.trimmed().toUpper();
    const int last = m_inputPins.size() - 1;
    CBaseDB* result = m_pBoxVar;
    int id = -1;
    QString name;
    const int pointerKind = GetPointerArithmeticKind(pou);
    // Here both operands are known to be pointers, and the result is deliberately of another type,
    // so the comparisons below would not apply.
    if (pointerKind == PointerDistance)
        return;
    for (int i = 1; i <= last; ++i) {
        if (!OperandType(pou, i, id, name, true))
            continue;
        const bool time = id == CIECDataTypeInfo::GetIECType(QStringLiteral("TIME"));
        if (!CIECDataTypeInfo::CheckArithmeticInpinType(id, op)) {
            // A TIME as first factor is judged by the result, so a TIME product accepts it. In a
            // later place a TIME refused by the operator gets the wording about the wrong form of
            // the operation.
            if (i == 1 && op == QLatin1String("MUL") && time) {
                if (result)
                    ReportAssignability(pou, i, id, name, result->GetTypeID(), result->GetType());
                continue;
            }
            // For the other operators a message naming both types says more than a plain refusal,
            // so it is preferred when the operand does not fit the result either.
            if (op != QLatin1String("MUL") && result
                && CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, result->GetTypeID()) != TM_Assignable) {
                ReportAssignability(pou, i, id, name, result->GetTypeID(), result->GetType());
                continue;
            }
            if (id == 13 && (op == QLatin1String("ADD") || op == QLatin1String("SUB")))
                continue;
            ReportAt(pou, 2502,
                     (op == QLatin1String("MUL") && time ? QStringLiteral("'%1'类型参与'%2'运算方式有误") : kNotIn)
                         .arg(name, m_strText),
                     1, i);
            continue;
        }
        // Only pin 2 is the divisor, and only a constant can be judged before the program runs.
        if (i == 2 && (op == QLatin1String("DIV") || op == QLatin1String("MOD")) && IsZeroConstantInput(GetInputPin(2), pou)) {
            ReportAt(pou, 2508, QStringLiteral("除数不能为0"), 1, 2);
            continue;
        }
        // An exact fit ends the work on this pin. From here on the operand is either not
        // assignable to the result or may lose precision.
        if (!result || CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, result->GetTypeID()) == TM_Assignable)
            continue;
        // A factor of a TIME product is a plain number: for a TIME at pin 1 times an INT at pin 2
        // the result is TIME, and the INT must not be measured against it.
        const bool timeProduct = op == QLatin1String("MUL") && i >= 2 && CIECDataTypeInfo::IsAnyInt(id)
                                 && result->GetTypeID() == CIECDataTypeInfo::GetIECType(QStringLiteral("TIME"));
        if (timeProduct)
            continue;
        // MOD turns a possible loss of precision into an error as well. The number added to or
        // taken from a pointer is an offset and need not fit the pointer type.
        if (op == QLatin1String("MOD"))
            ReportAt(pou, 2502, kNotIn.arg(name, m_strText), 1, i);
        else if (pointerKind != PointerPlusNumbers && pointerKind != PointerMinusNumber
                 && pointerKind != PointerDistance)
            ReportAssignability(pou, i, id, name, result->GetTypeID(), result->GetType());
    }
    if (!result)
        return;
    const QString t = result->GetType().toUpper();
    const bool dated = t == QLatin1String("DATE") || t == QLatin1String("TOD") || t == QLatin1String("DT");
    // Rules for the result carry no pin. They form one chain, so the box gets at most one of these
    // messages.
    if ((op == QLatin1String("ADD") || op == QLatin1String("SUB")) && dated)
        ReportAt(pou, 2502, kNotIn.arg(result->GetType(), m_strText));
    else if (pointerKind == PointersAdded || pointerKind == NumberMinusPointer)
        ReportAt(pou, 2502, QStringLiteral("'%1'类型参与'%2'运算方式有误").arg(result->GetType(), m_strText));
    else if ((op == QLatin1String("DIV") || op == QLatin1String("MOD")) && (dated || t == QLatin1String("TIME")))
        ReportAt(pou, 2502, kNotIn.arg(result->GetType(), m_strText));
}

// --- calls -------------------------------------------------------------------------

namespace {

// Gives the type text used in messages: arrays, strings and pointers have a display form of their
// own, and the rest show the plain type. var must not be null, as the last line reads it untested.
QString showType(CBaseDB* var)
{
    if (auto* array = qobject_cast<CArrayDB*>(var))
        return array->GetArrayShowType();
    if (auto* text = qobject_cast<CStringDB*>(var))
        return text->GetStringShowType();
    if (auto* pointer = qobject_cast<CPointerDB*>(var))
        return pointer->GetPointerShowType();
    return var->GetType();
}

}  // namespace

// Counterpart of OperandType for calls. It does not test the link, so callers do that first. They
// also choose the name under which a ZO appears: BOOL for a function block, BYTE for a function.
bool CCFCBox::LinkedSourceType(CCFCPOU* pou, int pin, int& typeId, QString& typeName, const QString& zoShownAs)
{
    typeId = -1;
    typeName.clear();
    pou->GetInputTypeByInputPin(GetInputPin(pin), typeId, typeName);
    typeName = CCFCPOU::ShownValueType(typeId, typeName, zoShownAs);
    if (typeId != -1)
        return true;
    ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, pin);
    return false;
}

// False means that a constant fed in directly is out of range and has been reported, so the caller
// leaves the pin. A constant that arrives through a box is reported too, but the answer stays true
// and the type check still follows.
bool CCFCBox::ConstantFits(CCFCPOU* pou, CCFCInputPin* pin, CBaseDB* parameter, int pinIndex)
{
    CCFCElement* source = GetLinkedSourceElement(pin, pou);
    if (!source)
        return true;
    if (source->inherits("CCFCInput") && source->GetTextInfo()->GetTextType() == TextType::Const) {
        QString constant = source->GetTextInfo()->GetText();
        CElementTextInfo formula;
        CBaseDB* found = nullptr;
        // For a recognised formula only the part behind the first colon is the value: "A:10" is
        // tested as "10". A colon alone is not enough; the text must also be recognised as a
        // formula.
        if (pou->IsformulaRecognizeData(constant, &formula, found) && constant.contains(QLatin1Char(':')))
            constant = constant.mid(constant.indexOf(QLatin1Char(':')) + 1);
        if (!CRecognizeData::CanTypeIsAssignedByConst(constant, parameter->GetTypeID())) {
            ReportAt(pou, 2502, QStringLiteral("常量超出类型%1取值范围").arg(showType(parameter)), 1, pinIndex);
            return false;
        }
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        QString movedConstant;
        if (!box->IsMoveSourceConstInRange(pou, parameter->GetTypeID(), movedConstant))
            ReportAt(pou, 2502, QStringLiteral("常量超出类型%1取值范围").arg(showType(parameter)), 1, pinIndex);
    }
    return true;
}

// Looks at the type of the value fed in, whereas the callers look at the type of the parameter, so
// a negated pin can be reported from both sides. A value without a known type is skipped.
void CCFCBox::CheckNegatedValues(CCFCPOU* pou)
{
    // A negation also needs a value that can carry it.
    for (int i = 1; i < m_inputPins.size(); ++i) {
        CCFCInputPin* pin = m_inputPins.at(i);
        if (!pin->IsLinked() || !pin->IsNegate())
            continue;
        int id = -1;
        QString name;
        pou->GetInputTypeByInputPin(pin, id, name);
        if (id != -1 && !CIECDataTypeInfo::CanBeSetNot(id))
            ReportAt(pou, 2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反"), 1, i);
    }
}

// Finds each pin's member in the instance by name and checks the linked value against it. Unlinked
// inputs are accepted here, while CheckFunctionParameters reports them as missing data.
void CCFCBox::CheckFunctionBlockCall(CCFCPOU* pou, CBaseDB* instance)
{
    const QString notNegatable = QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反");
    for (int i = 1; i < m_inputPins.size(); ++i) {
        CCFCInputPin* pin = m_inputPins.at(i);
        CBaseDB* member = nullptr;
        // Both parts are needed: the lookup must succeed and must also deliver a member, since the
        // type is read from it below.
        const bool known = instance->Lookup(pin->GetPinName(), member) && member;
        if (pin->IsNegate()) {
            if (!known)
                return;
            if (!CIECDataTypeInfo::CanBeSetNot(member->GetTypeID()))
                ReportAt(pou, 2502, notNegatable, 1, i);
        }
        if (known && pin->IsLinked() && CIECPOU::IsFBInOutMember(member)) {
            // A block's in-out is passed by reference like a function's: it
            // needs a variable that can be written.
            CElementTextInfo feeding;
            pou->GetInputElementTextInfoByInputPin(pin, &feeding);
            if (!CIECPOU::CanElementDataBeWritten(&feeding)) {
                ReportAt(pou, 2502, QStringLiteral("函数'in_out'参数不能为只读数据"), 1, i);
                // A source that cannot be written makes the type tests pointless, so the pin gets
                // just this one message.
                continue;
            }
        }
        int id = -1;
        QString name;
        if (!pin->IsLinked() || !LinkedSourceType(pou, i, id, name, QStringLiteral("BOOL")))
            continue;
        if (!known) {
            // A missing member concerns the whole interface. It is reported once without a pin,
            // and the remaining inputs are not checked against a definition that does not fit.
            ReportAt(pou, 2507, QStringLiteral("函数参数与定义不符"));
            return;
        }
        if (!ConstantFits(pou, pin, member, i))
            continue;
        const QString shown = showType(member);
        // The order runs from coarse to fine: the ids decide first, and only a pair that passes
        // without loss is examined for its exact type below.
        const emTypeMatch r = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, member->GetTypeID());
        if (r == TM_NotAssignable) {
            ReportAt(pou, 2502, kCannot.arg(name, shown), 1, i);
        } else if (r == TM_PrecisionLoss) {
            ReportAt(pou, 2502, kLoss.arg(name, shown), 1, i, true);
        } else if ((id == 11 || id == 24) && name.compare(member->GetType(), Qt::CaseInsensitive) != 0) {
            ReportAt(pou, 2502, kCannot.arg(name, shown), 1, i);
        } else if (id == 9) {
            // Type id 9 is handled as an array on both sides. Assignable ids say nothing about the
            // arrays themselves, so the variables are compared.
            auto* from = qobject_cast<CArrayDB*>(pou->GetInputVarByInputPin(pin));
            auto* to = qobject_cast<CArrayDB*>(member);
            if (!from || !to)
                return;
            if (!CCFCPOU::AreTwoArrayVarCompatible(to, from))
                ReportAt(pou, 2502, kCannot.arg(from->GetArrayShowType(), to->GetArrayShowType()), 1, i);
        }
    }
    CheckNegatedValues(pou);
    for (int j = 1; j < m_outputPins.size(); ++j) {
        if (!m_outputPins.at(j)->IsNegate())
            continue;
        CBaseDB* var = GetVarOfOutputPin(j);
        // An output whose variable cannot be found is passed over, as there is no type to judge.
        if (var && !CIECDataTypeInfo::CanBeSetNot(var->GetTypeID()))
            ReportAt(pou, 2502, notNegatable, 2, j);
    }
}

// Checks each input after EN against the function's declared parameters. Inputs and in-outs
// differ: an input may be converted, with a warning if precision is lost, while an in-out must
// match exactly and be writable.
void CCFCBox::CheckFunctionParameters(CCFCPOU* pou, const CPOUInfo& info)
{
    const CLocalVarContainer* vars = info.vars;
    if (!pou || !vars)
        return;
    const QString notNegatable = QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反");
    const QString readOnly = QStringLiteral("函数'in_out'参数不能为只读数据");
    for (int i = 1; i < m_inputPins.size(); ++i) {
        CCFCInputPin* pin = m_inputPins.at(i);
        // The maps are asked with the name in capitals, so the spelling on the pin does not
        // matter. A name missing from the inputs is sought among the in-outs, and that is how
        // inOut is decided.
        const QString key = pin->GetPinName().toUpper();
        CBaseDB* parameter = vars->m_inputMap.value(key, nullptr);
        const bool inOut = !parameter;
        if (inOut)
            parameter = vars->m_inOutMap.value(key, nullptr);
        if (!parameter)
            return;
        CCFCElement* source = GetLinkedSourceElement(pin, pou);
        // A constant has no place the function could write to. It is refused before the type
        // tests, so the pin gets this message alone.
        if (inOut && source && source->inherits("CCFCInput")) {
            const int kind = source->GetTextInfo()->GetTextType();
            if (kind == TextType::Const || kind == TextType::EnumConst || kind == TextType::StringConst) {
                ReportAt(pou, 2502, readOnly, 1, i);
                continue;
            }
        }
        if (inOut && pin->IsLinked())
            CheckInOutSource(pou, i, parameter, source);
        if (pin->IsNegate() && !CIECDataTypeInfo::CanBeSetNot(parameter->GetTypeID()))
            ReportAt(pou, 2502, notNegatable, 1, i);
        // A function's input must be linked, in-outs included; there is no instance that could
        // supply a value.
        if (!pin->IsLinked()) {
            ReportAt(pou, 2502, QStringLiteral("缺少数据"), 1, i);
            continue;
        }
        int id = -1;
        QString name;
        // A ZO value is handed over as the byte it is.
        if (!LinkedSourceType(pou, i, id, name, QStringLiteral("BYTE")))
            continue;
        const QString wanted = showType(parameter);
        const bool constant = source && source->GetTextInfo()->GetTextType() == TextType::Const;
        if (constant) {
            // The range is tested before the type, so a constant that is too large is reported as
            // such and gets no type message on top.
            if (!ConstantFits(pou, pin, parameter, i))
                continue;
            const emTypeMatch r = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, parameter->GetTypeID());
            if (r == TM_NotAssignable)
                ReportAt(pou, 2502, kCannot.arg(name, wanted), 1, i);
            else if (r == TM_PrecisionLoss && !inOut)
                ReportAt(pou, 2502, kLoss.arg(name, wanted), 1, i, true);
        } else {
            QString moved;
            auto* box = qobject_cast<CCFCBox*>(source);
            if (box && !box->IsMoveSourceConstInRange(pou, parameter->GetTypeID(), moved))
                ReportAt(pou, 2502, QStringLiteral("常量超出类型%1取值范围").arg(wanted), 1, i);
            // In-outs are left out because CheckInOutSource has already asked for the exact type,
            // which is stricter than being assignable.
            if (!inOut) {
                const emTypeMatch r = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, parameter->GetTypeID());
                if (r == TM_NotAssignable) {
                    ReportAt(pou, 2502, kCannot.arg(name, wanted), 1, i);
                } else if (r == TM_PrecisionLoss) {
                    ReportAt(pou, 2502, kLoss.arg(name, wanted), 1, i, true);
                } else if ((id == DT_STRUCT || id == DT_FB) &&
                           name.compare(parameter->GetType(), Qt::CaseInsensitive) != 0) {
                    // The callee reads the block through its address as its
                    // own layout.
                    ReportAt(pou, 2502, kCannot.arg(name, wanted), 1, i);
                } else if (id == DT_ARRAY) {
                    auto* from = qobject_cast<CArrayDB*>(pou->GetInputVarByInputPin(pin));
                    auto* to = qobject_cast<CArrayDB*>(parameter);
                    if (!from || !to)
                        return;
                    if (!CCFCPOU::AreTwoArrayVarCompatible(to, from))
                        ReportAt(pou, 2502, kCannot.arg(name, wanted), 1, i);
                    else if (from->GetMemberTypeID() == DT_BIT)
                        ReportAt(pou, 2502, QStringLiteral("函数'in'('in_out')参数不能为位类型数组"), 1, i);
                }
            }
        }
        if (inOut) {
            CElementTextInfo feeding;
            pou->GetInputElementTextInfoByInputPin(pin, &feeding);
            if (!CIECPOU::CanElementDataBeWritten(&feeding))
                ReportAt(pou, 2502, readOnly, 1, i);
            // The callee writes through the address: a negation cannot be
            // written back.
            CCFCOutputPin* from = GetLinkedSourcePin(pin, pou);
            // A negation at either end of the line counts, at the source's output pin as well as
            // at this input.
            if (from && (pin->IsNegate() || from->IsNegate()))
                ReportAt(pou, 2502, QStringLiteral("函数的'in_out'输入数据不能被取反"), 1, i);
        }
    }
    CheckNegatedValues(pou);
    // A negated result would otherwise be compiled as a bitwise NOT.
    CCFCOutputPin* result = GetOutputPin(1);
    // The variable is looked up only for a negated result. For any other it stays null, and the
    // test below is skipped.
    CBaseDB* resultVar = result && result->IsNegate() ? GetVarOfOutputPin(1) : nullptr;
    if (resultVar && !CIECDataTypeInfo::CanBeSetNot(resultVar->GetTypeID()))
        ReportAt(pou, 2502, notNegatable, 2, 1);
}

void CCFCBox::CheckInOutSource(CCFCPOU* pou, int pinIndex, CBaseDB* parameter, CCFCElement* source)
{
    // An in-out parameter is passed by address: the callee reads and
    // writes it as its own type, so what feeds it must be exactly that.
    const QString wanted = showType(parameter);
    auto mismatch = [&](const QString& from) { ReportAt(pou, 2502, kCannot.arg(from, wanted), 1, pinIndex); };
    // True only if both are strings of different length. Two strings may agree in GetType and
    // still differ here: lengths of 80 and 20 are a mismatch.
    auto capacities = [](CBaseDB* a, CBaseDB* b) {
        auto* x = qobject_cast<CStringDB*>(a);
        auto* y = qobject_cast<CStringDB*>(b);
        return x && y && x->GetCapacity() != y->GetCapacity();
    };
    int id = -1;
    QString name;
    pou->GetInputTypeByInputPin(GetInputPin(pinIndex), id, name);
    // Arrays share one type id, so their shown types are compared as text.
    if (id == DT_ARRAY && parameter->GetTypeID() == DT_ARRAY && wanted.compare(name, Qt::CaseInsensitive) != 0)
        mismatch(name);
    if (source && source->inherits("CCFCInput")) {
        const CElementTextInfo* info = source->GetTextInfo();
        int typeId = -1;
        QString typeName;
        info->GetDataType(typeId, typeName);
        const CTextInfoVariable* variable =
            info->GetTextType() == TextType::Variable ? info->GetVariableInfo() : nullptr;
        CBaseDB* x = variable ? variable->db : nullptr;
        // A direct address has no variable behind it, so the name of its type is all there is to
        // compare.
        if (info->GetTextType() == TextType::DirectAddress) {
            if (typeName.compare(parameter->GetType(), Qt::CaseInsensitive) != 0)
                mismatch(typeName);
        } else if (x) {
            auto* xp = qobject_cast<CPointerDB*>(x);
            auto* vp = qobject_cast<CPointerDB*>(parameter);
            auto* array = qobject_cast<CArrayDB*>(x);
            // The chain goes from the type name to finer differences and stops at the first, so
            // the pin gets one message from it. Pointers must also agree in their shown type,
            // since equal type names do not reveal a difference there.
            if (x->GetType().compare(parameter->GetType(), Qt::CaseInsensitive) != 0)
                mismatch(showType(x));
            else if (x->GetTypeID() != parameter->GetTypeID() && x->GetTypeID() == DT_BIT)
                mismatch(QStringLiteral("BIT"));
            else if (capacities(x, parameter))
                mismatch(showType(x));
            else if (xp && vp && xp->GetPointerShowType() != vp->GetPointerShowType())
                mismatch(showType(x));
            else if (array && array->GetMemberTypeID() == DT_BIT)
                ReportAt(pou, 2502, QStringLiteral("函数'in'('in_out')参数不能为位类型数组"), 1, pinIndex);
        }
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        const CCFCLine* line = GetInputPin(pinIndex)->GetLine();
        // Compares the variable behind the output pin the line starts from, as a box can have
        // several outputs of different types. If none is found there is nothing to compare.
        CBaseDB* x = line ? box->GetVarOfOutputPin(line->GetOutputPinIndex()) : nullptr;
        if (!x)
            return;
        if (x->GetType().compare(parameter->GetType(), Qt::CaseInsensitive) != 0)
            mismatch(x->GetType().compare(QLatin1String("ZO"), Qt::CaseInsensitive) == 0 ? QStringLiteral("BOOL")
                                                                                          : x->GetType());
        else if (capacities(x, parameter))
            mismatch(showType(x));
    }
}

// Tells whether the box still has the pins its type declares now, by kind, count and name. Data
// types are not compared here. CheckElement calls it before the checks of a call, which rely on
// pins and parameters belonging together.
bool CCFCBox::MatchesTypeInterface(const CPOUInfo& info) const
{
    if (m_nBoxKind != info.pouType || m_nBoxKind < Program || m_nBoxKind > Function)
        return false;
    const CLocalVarContainer* vars = info.vars;
    if (!vars)
        return false;
    // A program call passes no values: a program with parameters cannot be
    // called from a box, whether or not its pins were brought up to date.
    if (m_nBoxKind == Program)
        return m_inputPins.size() == 1 && m_outputPins.size() == 1 && vars->m_inputs.isEmpty() &&
               vars->m_outputs.isEmpty() && vars->m_inOuts.isEmpty();
    const int inputs = vars->m_inputs.size(), outputs = vars->m_outputs.size(), inOuts = vars->m_inOuts.size();
    // The 1 stands for EN. A function block with two inputs, one output and one in-out needs four
    // input pins and three output pins, because its in-outs appear on both sides.
    if (m_inputPins.size() != 1 + inputs + inOuts)
        return false;
    // A function has two output pins whatever it declares: ENO and its result.
    if (m_nBoxKind == FunctionBlock ? m_outputPins.size() != 1 + outputs + inOuts : m_outputPins.size() != 2)
        return false;
    int nextInput = 0, nextInOut = 0;
    auto same = [](const CBaseDB* var, const CCFCPin* pin) {
        return var && var->GetName().compare(pin->GetPinName(), Qt::CaseInsensitive) == 0;
    };
    for (const CCFCInputPin* pin : m_inputPins) {
        if (pin->GetPinName().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0)
            continue;
        // Pins follow the order of the declaration: all inputs first, then the in-outs. Changing
        // that order in the type makes the names differ and so the box no longer matches.
        const CBaseDB* var = nextInput < inputs ? vars->m_inputs.at(nextInput++)
                             : nextInOut < inOuts ? vars->m_inOuts.at(nextInOut++)
                                                  : nullptr;
        if (var && !same(var, pin))
            return false;
    }
    // The result pin bears the function's own name, so it is compared with the box text.
    if (m_nBoxKind == Function)
        return GetOutputPin(1) && GetOutputPin(1)->GetPinName().compare(m_strText, Qt::CaseInsensitive) == 0;
    int nextOutput = 0;
    for (const CCFCOutputPin* pin : m_outputPins) {
        if (pin->GetPinName().compare(QLatin1String("ENO"), Qt::CaseInsensitive) == 0)
            continue;
        const CBaseDB* var = nextOutput < outputs ? vars->m_outputs.at(nextOutput++)
                             : nextInOut < inOuts ? vars->m_inOuts.at(nextInOut++)
                                                  : nullptr;
        if (var && !same(var, pin))
            return false;
    }
    return true;
}

// Files what it finds through ReportAt. False comes back only for a missing POU or an unusable
// function block instance; other errors are reported and still give true, so the return value does
// not say that the box is in order.
bool CCFCBox::CheckElement(CCFCPOU* pou)
{
    if (!pou)
        return false;
    const QString type = m_strText;
    if (m_nBoxKind == Operator) {
        CheckOperatorInputs(pou);
    } else {
        CPOUInfo info;
        // Each test rests on the one before: the type must exist, its interface must match, and
        // only then are the values of the call compared. A box that fails early gets one message
        // from this chain.
        if (!CIECPOU::GetPOUInfo(type, info)) {
            ReportAt(pou, 2506, QStringLiteral("块类型'%1'不存在").arg(type));
        } else if (!MatchesTypeInterface(info)) {
            ReportAt(pou, 2507, QStringLiteral("函数参数与定义不符"));
        } else if (m_nBoxKind == FunctionBlock) {
            if (!m_pBoxVar)
                pou->SetPOUHasArr(true);
            const CTextInfoVariable* detail =
                m_textInfo.GetTextType() == TextType::Variable ? m_textInfo.GetVariableInfo() : nullptr;
            CBaseDB* instance = detail ? detail->db : nullptr;
            // The instance comes from the recognised name, not from m_pBoxVar. Its type must be
            // the type on the box, ignoring case: a TON box naming an instance of TOF gives 2513.
            if (!instance || instance->GetType().compare(type, Qt::CaseInsensitive) != 0) {
                ReportAt(pou, 2513, QStringLiteral("未关联'%1'类型功能块类型变量").arg(type));
                return false;
            }
            if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_textInfo, &inOut)) {
                ReportAt(pou, 2501, inOut);
                return false;
            }
            // Any access value other than 0 is treated as read-only.
            if (instance->GetAccess()) {
                ReportAt(pou, 2520, QStringLiteral("在程序区，不能调用只读功能块实例%1").arg(m_strInstanceName));
                return false;
            }
            CheckFunctionBlockCall(pou, instance);
        } else if (m_nBoxKind == Function) {
            CheckFunctionParameters(pou, info);
        }
    }
    // EN takes BOOL, BIT or ZO.
    CCFCInputPin* en = GetInputPin(0);
    // An unlinked EN is allowed. This part also runs for a box whose type does not exist, but not
    // after the early returns for an instance.
    if (en && en->IsLinked()) {
        int typeId = -1;
        QString typeName;
        pou->GetInputTypeByInputPin(en, typeId, typeName);
        typeName = CCFCPOU::ShownValueType(typeId, typeName);
        if (typeId == -1)
            ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 0);
        else if (CIECDataTypeInfo::CanFormerBeAssignedToLatter(typeId, 0) == TM_NotAssignable)
            ReportAt(pou, 2502,
                     QStringLiteral("不能将'%1'类型转换为'%2'类型")
                         .arg(typeName, m_pEnEnoVar ? m_pEnEnoVar->GetType() : QStringLiteral("BOOL")),
                     1, 0);
    }
    // Only functions and operators are tested, as a function block keeps its outputs in the
    // instance and a program call has no result pin.
    if ((m_nBoxKind == Function || m_nBoxKind == Operator) && GetOutputPin(1) && !GetOutputPin(1)->IsLinked()) {
        QString from, to;
        // For other operators and for functions both names stay empty, so the comparison with
        // STRING fails and the plain warning is given. Under version 1 a conversion to STRING is
        // an error instead.
        if (CIECPOU::IsTypeConversionOperator(type))
            SplitConversionTypes(from, to);
        if (to.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0 && CAppGlobalFunc::GetAppVersion() == 1)
            ReportAt(pou, 2700, QStringLiteral("NR平台不支持带'STRING'类型的操作符块"), 2, 1, false);
        else
            ReportAt(pou, 2700, QStringLiteral("没有输出"), 2, 1, true);
    }
    return true;
}

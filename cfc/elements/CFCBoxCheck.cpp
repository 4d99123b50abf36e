// The check of a box: the called type exists and still fits the box, an
// instance box names a writable instance of its type, the operator belongs
// to an operator group, EN takes a truth value and the first output of a
// function or operator box is used.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

namespace {

bool isOperatorName(const QString& op)
{
    return CIECPOU::IsArithmeticOperators(op) || CIECPOU::IsLogicOperators(op) || CIECPOU::IsBitShiftOperators(op)
           || CIECPOU::IsComparisionOperators(op) || CIECPOU::IsSelectionOperators(op)
           || CIECPOU::IsBasicMathOperators(op) || CIECPOU::IsTypeConversionOperator(op)
           || op == QLatin1String("TRUNC") || op == QLatin1String("MOVE") || op == QLatin1String("SIZEOF")
           || op == QLatin1String("ADR") || op == QLatin1String("VAL");
}

}  // namespace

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

bool CCFCBox::MatchesTypeInterface(const CPOUInfo& info) const
{
    if (m_nBoxKind != info.pouType || m_nBoxKind < Program || m_nBoxKind > Function)
        return false;
    if (m_nBoxKind == Program)
        return m_inputPins.size() == 1 && m_outputPins.size() == 1;
    const CLocalVarContainer* vars = info.vars;
    if (!vars)
        return false;
    const int inputs = vars->m_inputs.size(), outputs = vars->m_outputs.size(), inOuts = vars->m_inOuts.size();
    if (m_inputPins.size() != 1 + inputs + inOuts)
        return false;
    if (m_nBoxKind == FunctionBlock ? m_outputPins.size() != 1 + outputs + inOuts : m_outputPins.size() != 2)
        return false;
    int nextInput = 0, nextInOut = 0;
    auto same = [](const CBaseDB* var, const CCFCPin* pin) {
        return var && var->GetName().compare(pin->GetPinName(), Qt::CaseInsensitive) == 0;
    };
    for (const CCFCInputPin* pin : m_inputPins) {
        if (pin->GetPinName().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0)
            continue;
        const CBaseDB* var = nextInput < inputs ? vars->m_inputs.at(nextInput++)
                             : nextInOut < inOuts ? vars->m_inOuts.at(nextInOut++)
                                                  : nullptr;
        if (var && !same(var, pin))
            return false;
    }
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

bool CCFCBox::CheckElement(CCFCPOU* pou)
{
    if (!pou)
        return false;
    const QString type = m_strText;
    if (m_nBoxKind == Operator) {
        if (!isOperatorName(type.trimmed().toUpper()))
            ReportAt(pou, 2506, QStringLiteral("块类型'%1'不存在").arg(type));
    } else {
        CPOUInfo info;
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
            if (!instance || instance->GetType().compare(type, Qt::CaseInsensitive) != 0) {
                ReportAt(pou, 2513, QStringLiteral("未关联'%1'类型功能块类型变量").arg(type));
                return false;
            }
            if (instance->GetAccess()) {
                ReportAt(pou, 2520, QStringLiteral("在程序区，不能调用只读功能块实例%1").arg(m_strInstanceName));
                return false;
            }
        }
    }
    // EN takes BOOL, BIT or ZO.
    CCFCInputPin* en = GetInputPin(0);
    if (en && en->IsLinked()) {
        int typeId = -1;
        QString typeName;
        pou->GetInputTypeByInputPin(en, typeId, typeName);
        if (typeId == 13)
            typeName = QStringLiteral("POINTER TO ") + typeName;
        if (typeId == -1)
            ReportAt(pou, 2502, QStringLiteral("输入数据无效"), 1, 0);
        else if (CIECDataTypeInfo::CanFormerBeAssignedToLatter(typeId, 0) == TM_NotAssignable)
            ReportAt(pou, 2502,
                     QStringLiteral("不能将'%1'类型转换为'%2'类型")
                         .arg(typeName, m_pEnEnoVar ? m_pEnEnoVar->GetType() : QStringLiteral("BOOL")),
                     1, 0);
    }
    if ((m_nBoxKind == Function || m_nBoxKind == Operator) && GetOutputPin(1) && !GetOutputPin(1)->IsLinked()) {
        QString from, to;
        if (CIECPOU::IsTypeConversionOperator(type))
            SplitConversionTypes(from, to);
        if (to.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0 && CAppGlobalFunc::GetAppVersion() == 1)
            ReportAt(pou, 2700, QStringLiteral("NR平台不支持带'STRING'类型的操作符块"), 2, 1, false);
        else
            ReportAt(pou, 2700, QStringLiteral("没有输出"), 2, 1, true);
    }
    return true;
}

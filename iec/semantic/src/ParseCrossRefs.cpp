// Cross references of an ST text: every variable, direct address and
// enumeration constant it uses, with how it is used (read, written, read and
// written by an in-out argument, called, enumeration value), handed to the
// POU as the project model's records.
#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/CIECPOU.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include "ParseMemo.h"

#include <QObject>


namespace {

bool classIs(const CSyntaxElement* element, SyntaxClass c)
{
    return element && element->m_elementClass == c;
}

// The position every record of an ST text carries.
CCrossRecord* newRecord(int line, const QString& pouName)
{
    auto* record = new CCrossRecord;
    CElementPosition* position = record->GetPosition();
    position->SetModuleType(vp::ModuleType::STText);
    position->SetPOUName(pouName);
    short row = 0;
    short column = 0;
    position->GetSTRowNOAndColumnNO(row, column);
    position->SetSTRowNOAndColumnNO(short(line), column);
    return record;
}

using vp::iec::semantic::CrossName;
using vp::iec::semantic::CrossNameKey;
using vp::iec::semantic::ParseMemo;

// What the name of a variable use depends on. An element or member counts
// as a use of the variable that holds it.
CrossNameKey crossKeyOf(const CExpressionVariable* e, bool upper)
{
    CrossNameKey key;
    const CExpressionVariable* outer = e;
    switch (e->m_access) {
    case 0:
    case 3: key.declaration = e->m_pDB; break;
    case 1:
    case 2: {
        const auto* base = qobject_cast<const CExpressionVariable*>(e->m_pBase);
        while (base && base->m_pBase) {
            const auto* deeper = qobject_cast<const CExpressionVariable*>(base->m_pBase);
            if (!deeper)
                break;
            base = deeper;
        }
        if (base) {
            outer = base;
            key.declaration = base->m_pDB;
        }
        break;
    }
    default: break;
    }
    key.global = e->m_scope == 1;
    key.upper = upper;
    // The program an access names matters for global uses only.
    const CExpressionVariable* named = e->m_access == 3 ? e : outer->m_access == 3 ? outer : nullptr;
    if (key.global && named) {
        key.named = true;
        key.programName = named->m_programName;
    }
    return key;
}

// upper: the program and POU names in upper case (arguments of calls).
CrossName nameFor(CPOU* pou, const CrossNameKey& key)
{
    CrossName result;
    const CBaseDB* declaration = key.declaration;
    const bool upper = key.upper;
    const QString n = declaration ? declaration->GetName().toUpper() : QString();
    result.hasDeclaration = declaration != nullptr;
    result.type = declaration ? declaration->GetType().toUpper() : QString();
    const QString pouName = upper ? pou->GetPOUName().toUpper() : pou->GetPOUName();
    result.global = key.global;
    result.hasName = true;
    if (!key.global) {
        result.name = pou->GetPOUType() == vp::PouType::Program ? pouName + QLatin1Char('.') + n : n;
        return result;
    }
    if (key.named) {
        result.name = (upper ? key.programName.toUpper() : key.programName) + QLatin1Char('.') + n;
    } else if (pou->GetPOUType() == vp::PouType::Program && pou->IsDefinedInPRGPOU(n)) {
        result.name = pouName + QLatin1Char('.') + n;
    } else if (pou->GetPOUType() == vp::PouType::Transition || pou->GetPOUType() == vp::PouType::Action) {
        // An action or transition of an SFC program names the program's own
        // variables after the program.
        const QString full = pou->GetPOUName();
        const int dot = full.indexOf(QLatin1Char('.'));
        CStation* station = CAppGlobalFunc::GetStation();
        CPOU* owner = dot >= 0 && station ? station->POUs().Lookup(full.left(dot).toUpper()) : nullptr;
        if (!owner) {
            result.hasName = false;
        } else if (owner->GetPOULanguage() == vp::PouLang::SFC && owner->GetPOUType() == vp::PouType::Program &&
                   owner->IsDefinedInPRGPOU(n)) {
            result.name = full.left(dot).toUpper() + QLatin1Char('.') + n;
        } else {
            result.name = n;
        }
    } else {
        result.name = n;
    }
    return result;
}

// The name of a variable use; the parse's memo keeps what was worked out
// (own holds it without a memo).
const CrossName& nameOf(ParseMemo* memo, CPOU* pou, const CExpressionVariable* e, bool upper, CrossName& own)
{
    const CrossNameKey key = crossKeyOf(e, upper);
    if (memo) {
        if (const CrossName* kept = memo->crossName(key))
            return *kept;
        return memo->addCrossName(key, nameFor(pou, key));
    }
    own = nameFor(pou, key);
    return own;
}

bool isSfcTemp(ParseMemo* memo, CIEC2STPOU* pou, const QString& text)
{
    // A plain name is answered at once (a temporary of an SFC program is
    // reached from its actions and transitions); a path is worth the memo.
    if (!text.contains(QLatin1Char('.')))
        return pou->IsSFCTempVar(text);
    if (memo) {
        if (const bool* kept = memo->sfcTemp(text))
            return *kept;
    }
    const bool temp = pou->IsSFCTempVar(text);
    if (memo)
        memo->addSfcTemp(text, temp);
    return temp;
}

// Gives a variable's record its name and hands it to the list of its scope.
// A record of global scope: to the project's table, through the parse's
// memo while a parse runs (it hands them over together at its end).
void fileGlobalRecord(ParseMemo* memo, CIEC2STPOU* pou, CCrossRecord* record)
{
    if (memo)
        memo->addCrossRecord(record);
    else
        pou->AddGlobalCrossRecord(record);
}

void fileVariableRecord(ParseMemo* memo, CIEC2STPOU* pou, CCrossRecord* record, const CrossName& n)
{
    if (n.hasName)
        record->SetVarName(n.name);
    if (n.global)
        fileGlobalRecord(memo, pou, record);
    else
        pou->AddLocalCrossRecord(record);
}

}  // namespace

void CIECParse::AddToCrossTable(CExpression* expression, const tagSemanticItem& item, int referType)
{
    if (!m_pPOU || !expression || m_pPOU->GetPOULanguage() == vp::PouLang::SFC)
        return;
    const QString pouName = m_pPOU->GetPOUName();
    if (classIs(expression, SyntaxClass::ExpressionDirectAddress)) {
        CCrossRecord* record = newRecord(item.line, pouName);
        record->SetReferType(vp::emReferType(referType));
        record->SetVarName(item.text);
        fileGlobalRecord(m_memo.get(), m_pPOU, record);
    } else if (classIs(expression, SyntaxClass::ExpressionVariable)) {
        if (isSfcTemp(m_memo.get(), m_pPOU, item.text))
            return;
        CrossName own;
        const CrossName& n =
            nameOf(m_memo.get(), m_pPOU, static_cast<CExpressionVariable*>(expression), false, own);
        CCrossRecord* record = newRecord(item.line, pouName);
        record->SetReferType(vp::emReferType(referType));
        record->SetVarType(n.type);
        fileVariableRecord(m_memo.get(), m_pPOU, record, n);
    } else if (classIs(expression, SyntaxClass::ExpressionEnumConst)) {
        CCrossRecord* record = newRecord(item.line, pouName);
        record->SetReferType(vp::emReferType(referType));
        record->SetEnumConstType(item.typeName.toUpper());
        fileGlobalRecord(m_memo.get(), m_pPOU, record);
    }
}

void CIECParse::AddVarToCrossTableInOperator(CExpressionBasic* op, const tagSemanticItem& left, const tagSemanticItem& right)
{
    if (!op)
        return;
    const std::pair<CExpression*, const tagSemanticItem*> operands[] = {{op->m_pLeft, &left}, {op->m_pRight, &right}};
    for (const auto& operand : operands) {
        CExpression* e = operand.first;
        if (!e)
            continue;
        // Literals, calls and nested operators record nothing here (a nested
        // operator's operands were recorded when it was reduced).
        if (classIs(e, SyntaxClass::ExpressionVariable)) {
            if (!operand.second->isConst)
                AddToCrossTable(e, *operand.second, vp::ReferRead);
        } else if (classIs(e, SyntaxClass::ExpressionEnumConst)) {
            AddToCrossTable(e, *operand.second, vp::ReferEnumConst);
        } else if (classIs(e, SyntaxClass::ExpressionDirectAddress)) {
            AddToCrossTable(e, *operand.second, vp::ReferRead);
        }
    }
}

void CIECParse::AddFunParameterToCrossTable(const QString& functionName, CParameterList* params, int line)
{
    if (!m_pPOU || !params || !params->m_pItems || m_pPOU->GetPOULanguage() == vp::PouLang::SFC)
        return;
    // The group's name as the user's language shows it, looked up once a parse.
    const QString stringConstants =
        m_memo ? m_memo->translated("GV_STRING_CONST") : QObject::tr("GV_STRING_CONST");
    const CStation* station = CAppGlobalFunc::GetStation();
    const CDBContainer* data = station ? m_pPOU->GetDBContainer() : nullptr;
    int k = 0;
    for (CSyntaxElement* element : qAsConst(*params->m_pItems)) {
        ++k;
        if (classIs(element, SyntaxClass::ExpressionVariable)) {
            const auto* e = static_cast<CExpressionVariable*>(element);
            CBaseDB* held = nullptr;
            // Texts of the string-constant group are not variables the user wrote.
            if (e->m_pDB && data && data->Lookup(e->m_pDB->GetName(), stringConstants, held) && held)
                continue;
            CrossName own;
            const CrossName& n = nameOf(m_memo.get(), m_pPOU, e, true, own);
            CCrossRecord* record = newRecord(line, m_pPOU->GetPOUName());
            const int pin = m_memo ? functionName.isEmpty() ? -1 : CIECPOU::PinTypeIn(k, m_memo->callInterface(functionName))
                                   : CIECPOU::GetPinTypeOfPOU(k, functionName);
            if (pin == -1 || pin == 0)
                record->SetReferType(vp::ReferRead);
            else if (pin == 2)
                record->SetReferType(vp::ReferReadWrite);
            if (n.hasDeclaration)
                record->SetVarType(n.type);
            fileVariableRecord(m_memo.get(), m_pPOU, record, n);
        } else if (classIs(element, SyntaxClass::ExpressionEnumConst)) {
            CCrossRecord* record = newRecord(line, m_pPOU->GetPOUName());
            record->SetReferType(vp::ReferEnumConst);
            record->SetEnumConstType(static_cast<CExpressionEnumConst*>(element)->m_enumTypeName);
            fileGlobalRecord(m_memo.get(), m_pPOU, record);
        } else if (classIs(element, SyntaxClass::ExpressionDirectAddress)) {
            // A direct address is read whatever the pin.
            CCrossRecord* record = newRecord(line, m_pPOU->GetPOUName().toUpper());
            record->SetReferType(vp::ReferRead);
            record->SetVarName(vp::local8::decode(static_cast<CExpressionDirectAddress*>(element)->m_token.text));
            fileGlobalRecord(m_memo.get(), m_pPOU, record);
        }
    }
}

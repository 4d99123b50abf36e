// The hidden variables that carry box results between the elements of a
// chart: the EN/ENO variable of every box and the result variable of a
// function box, made again by every check.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>

#include <iec/IECDataTypeInfo.h>

#include <projdata/CBaseDB.h>

namespace {

constexpr quint16 kTempRefID = 4;

// The capacity written between "(" and the last character; 0 when that is no number.
int capacityOf(const QString& typeText)
{
    const int open = typeText.indexOf(QLatin1Char('('));
    if (open < 0)
        return 0;
    bool ok = false;
    const int n = typeText.mid(open + 1, typeText.size() - open - 2).trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

void CCFCPOU::AddTempVarReplacing(CBaseDB* var)
{
    // A name that is still in the map (a check whose clean-up did not free
    // it) is replaced, so that the box and the map hold the same variable.
    DeleteBoxVarFromTempVarMap(var->GetName());
    if (!AddBoxVarToPOUTempVarMap(var))
        delete var;
}

void CCFCPOU::CreateEnEnoVarForBox(CCFCBox* box)
{
    if (!box)
        return;
    auto* var = new CBaseDB(CCFCBox::EnEnoTempName(GetPOUName(), box->GetID()), QStringLiteral("BOOL"), 0);
    var->SetRefID(kTempRefID);
    var->SetInitValue(QStringLiteral("TRUE"));
    var->SetAccess(true);
    var->SetNeedForce(false);
    box->SetEnEnoVar(var);
    AddTempVarReplacing(var);
}

void CCFCPOU::CreateTempVarForFunction(CCFCBox* box)
{
    if (!box || box->GetBoxKind() != CCFCBox::Function)
        return;
    const QString type = box->GetFunctionReturnType();
    const QString name = CCFCBox::ResultTempName(GetPOUName(), box->GetID());
    CBaseDB* var = nullptr;
    if (CStringDB::IsStringType(type, true))
        var = new CStringDB(name, capacityOf(type), QString());
    else
        var = new CBaseDB(name, type, qint8(CIECDataTypeInfo::GetIECType(type)));
    var->SetType(type);
    var->SetAccess(true);
    var->SetNeedForce(false);
    var->SetDefaultInitValue();
    box->SetBoxVar(var);
    AddTempVarReplacing(var);
}

void CCFCPOU::CreateCFCTempInfo()
{
    // By ascending id, as the element map holds them.
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box)
            continue;
        CreateEnEnoVarForBox(box);
        if (box->GetBoxKind() == CCFCBox::Function)
            CreateTempVarForFunction(box);
    }
}

void CCFCPOU::ForgetBoxTemporaries()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->SetEnEnoVar(nullptr);
            if (box->GetBoxKind() != CCFCBox::FunctionBlock)
                box->SetBoxVar(nullptr);
        }
}

// Where the chart uses its variables, enumeration constants and direct
// addresses: the cross-reference records of a passed check.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>

#include <iec/ElementTextInfo.h>

#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

CCrossRecord* CCFCPOU::CreateCrossRecord(const QString& name, CCFCElement* element)
{
    if (name.isEmpty() || !element)
        return nullptr;
    auto* record = new CCrossRecord;
    record->SetVarName(name);
    record->m_position.SetModuleType(4);
    record->m_position.SetModuleName(GetPOUName());
    record->m_position.SetCFCElementAndPin(qint16(element->GetID()), 0, 0);
    return record;
}

void CCFCPOU::RecordCrossReference()
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (e->inherits("CCFCInput"))
            RecordCrossReference(e, e->GetTextInfo(), vp::ReferRead);
        else if (e->inherits("CCFCOutput"))
            RecordCrossReference(e, e->GetTextInfo(), vp::ReferWrite);
        else if (auto* box = qobject_cast<CCFCBox*>(e))
            if (box->GetBoxKind() == CCFCBox::FunctionBlock)
                RecordCrossReference(e, e->GetTextInfo(), vp::ReferCall);
    }
}

void CCFCPOU::RecordCrossReference(CCFCElement* element, CElementTextInfo* info, int referType)
{
    if (!element)
        return;
    RecordTextCrossReference(
        info, referType, [&](const QString& name) { return CreateCrossRecord(name, element); }, true);
}

// --- direct addresses ---------------------------------------------------------------------

void CCFCPOU::CollectDirectVar()
{
    for (CCFCElement* e : qAsConst(m_elements))
        e->CollectDirectVar(this);
}

// Only inputs and outputs name what they read or write; each classifies its
// text again, then hands a direct address, or a variable the station may find
// bound to one (it ignores the others).
void CCFCElement::CollectDirectVar(CIECPOU* pou)
{
    auto* chart = qobject_cast<CCFCPOU*>(pou);
    if (!chart)
        return;
    if (auto* input = qobject_cast<CCFCInput*>(this))
        input->RecognizeElementText(chart);
    else if (auto* output = qobject_cast<CCFCOutput*>(this))
        output->RecognizeElementText(chart);
    else
        return;
    const int type = m_textInfo.GetTextType();
    if (type == TextType::DirectAddress || type == TextType::Variable)
        pou->CollectDirectAddressInfo(m_textInfo);
}

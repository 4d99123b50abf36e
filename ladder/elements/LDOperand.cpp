/*
 * Handles the operand text shared by ladder elements: recognising it, finding the variable behind
 * it for online display, and laying out and drawing it with its comment, KKS and address texts.
 * The recognised form is kept in m_textInfo and the variable in m_pOnlineVar, which the drawing
 * code reads to show a live value. Collecting must come before online drawing, and MeasureTexts
 * before StackTexts, which places rectangles by their measured size.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/MonitorRecords.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QPainter>

QString CLDOperandElement::OnlineValue(CLDPOU* pou) const
{
    if (m_pOnlineVar)
        return m_pOnlineVar->GetOnlineValue();
    // Without an object of its own (a computed subscript) the operand is
    // read through its monitor record.
    if (m_textInfo.GetTextType() != TextType::Variable)
        return QString();
    const CArrayMonitorInfo* record = LookupOperandMonitorRecord(m_strText, pou);
    return record ? record->GetOnlineValue() : QString();
}

void CLDOperandElement::RecognizeText(CPOU* pou, QString& error)
{
    // Cleared first so that a text which is no longer a variable does not keep pointing at the old
    // one.
    m_pOnlineVar = nullptr;
    error.clear();
    auto* iec = dynamic_cast<CIECPOU*>(pou);
    RecognizeElementText(m_strText, iec, &m_textInfo, error);
    if (m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* var = m_textInfo.GetVariableInfo())
            m_pOnlineVar = var->db;
}

// Finds the record to monitor for an operand and puts it on the POU's monitor list, or returns
// null when there is nothing to watch. The text is recognised only while info is still New, so the
// caller must reset info after changing the text.
CBaseDB* CollectOnlineOperand(const QString& operand, CElementTextInfo& info, CLDPOU* pou, bool fbInstance,
                              CLDElement* owner)
{
    if (!pou)
        return nullptr;
    if (IsUnboundVarText(operand, pou))
        return nullptr;
    QString error;
    if (info.GetTextType() == TextType::New)
        RecognizeElementText(operand, pou, &info, error);
    const int type = info.GetTextType();
    if (type == TextType::Variable) {
        const CTextInfoVariable* var = info.GetVariableInfo();
        CBaseDB* db = var ? var->db : nullptr;
        // Inside a function block the recognised variable is the declaration, not the running
        // instance. A non-global one is therefore replaced by the member of the instance being
        // watched; if none is found, db becomes null and nothing is monitored.
        if (fbInstance && db && var->isGlobal == 0) {
            CBaseDB* member = nullptr;
            // The member path: the containers above the variable, then its name.
            CIECPOU::GetFBInstanceSubVar(pou->GetFBOnlineFather(), member, var->parent, db->GetName());
            db = member;
        }
        if (db)
            pou->SetVarInMonitorList(db);
        return db;
    }
    if (type != TextType::DirectAddress)
        return nullptr;
    // Direct addresses are shared under their trimmed upper-case text, so elements that use the
    // same address find one record.
    const QString text = operand.trimmed().toUpper();
    CBaseDB* var = nullptr;
    if (!CIECPOU::LookupOnLineDirectVar(text, var) || !var) {
        const CTextInfoDirectAddress* a = info.GetDirectAddressInfo();
        var = new CBaseDB;
        var->SetName(text);
        // The station keeps direct address records by their address.
        var->SetAddress(text);
        if (a) {
            var->SetTypeID(qint8(a->type));
            var->SetType(CIECDataTypeInfo::GetIECType(a->type));
            var->SetRefID(a->area);
            // Bit offsets are counted in bits and the others used as given: bit 5 at offset 3
            // becomes 5 + 8 * 3 = 29.
            var->SetOffset(a->type == DT_BIT ? a->bit + 8 * a->offset : a->offset);
            // Sizes are in bytes; a single bit has size 0.
            switch (a->type) {
            case DT_BIT: var->SetSize(0); break;
            case DT_BYTE: var->SetSize(1); break;
            case DT_WORD: var->SetSize(2); break;
            case DT_DWORD: var->SetSize(4); break;
            case DT_LWORD: var->SetSize(8); break;
            default: break;
            }
        }
        // The station may refuse the record (and frees it then): only
        // what it holds is shown.
        CIECPOU::AddDirectOnLineVar(var);
        // The pointer is dropped and looked up again, because after a refusal the old one would
        // refer to freed memory.
        var = nullptr;
        if (!CIECPOU::LookupOnLineDirectVar(text, var) || !var)
            return nullptr;
    }
    pou->SetVarInMonitorList(var);
    if (owner)
        pou->DirectAddressElements().insert(owner->GetID(), owner);
    return var;
}

void CLDOperandElement::collectOnline(CLDPOU* pou, bool fbInstance)
{
    m_pOnlineVar = CollectOnlineOperand(m_strText, m_textInfo, pou, fbInstance, this);
}

void CLDOperandElement::CollectOnlineVar(CLDPOU* pou)
{
    collectOnline(pou, false);
}

void CLDOperandElement::CollectFBOnlineVar(CLDPOU* pou)
{
    // Cleared before the check so that an instance that is not monitored shows no value from an
    // earlier one.
    m_pOnlineVar = nullptr;
    if (!MonitoredFBInstance(pou))
        return;
    collectOnline(pou, true);
}

void CLDOperandElement::CollectDirectVarInfo(CLDPOU* pou)
{
    QString error;
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(m_strText, pou, &m_textInfo, error);
    // Constants and unrecognised texts refer to no address and are passed over.
    const int type = m_textInfo.GetTextType();
    if (type == TextType::Variable || type == TextType::DirectAddress)
        pou->CollectDirectAddressInfo(m_textInfo);
}

bool CLDOperandElement::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU*)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    // The height tests stop a text without height from claiming points on its line. Comment and
    // KKS are tried before the operand and the symbol, so they win where rectangles meet.
    if (IsPointInRect(x, y, m_rcComment) && m_rcComment.height() > 0)
        part = 6;
    else if (IsPointInRect(x, y, m_rcKKS) && m_rcKKS.height() > 0)
        part = 10;
    else if (IsPointInRect(x, y, m_textRect))
        part = 5;
    else if (IsPointInRect(x, y, m_rcSymbol))
        part = 1;
    else
        return false;
    id = m_nID;
    pinIndex = char(255);
    return true;
}

void CLDOperandElement::CreateVarInfo(CLDPOU* pou)
{
    QString error;
    // The error text is dropped here; this pass is run for the variable lookup alone.
    RecognizeText(pou, error);
}

void CLDOperandElement::MeasureTexts(CLDPOU* pou, int u, QRectF& operand)
{
    pou->RectForText(m_rcComment, m_strComment, -1, u, 5 * u, false);
    pou->RectForText(m_rcAddress, m_strAddress, -1, u, 5 * u, false);
    QString t = m_strText;
    bool fill = false;
    pou->GetTextAndColor(t, fill, m_textInfo, true, m_pOnlineVar, nullptr);
    const int type = m_textInfo.GetTextType();
    // Offline, the operand takes over the rewritten form of an address or constant. Online, t may
    // include the live value, which must not end up in the stored text.
    if ((type == TextType::DirectAddress || type == TextType::Const) && CAppGlobalFunc::GetOnlineProjectFlag() == 0)
        m_strText = t;
    pou->RectForText(operand, t, -1, u, 5 * u, true);
    // Makes up for the 2 that StackTexts trims from each side.
    operand.setWidth(operand.width() + 4);
    pou->RectForText(m_rcKKS, m_strKKS, -1, u, 5 * u, false);
}

// Centres the texts on cx, from top to bottom comment, KKS, address and operand. m_textRect must
// already have its size. With y = 10 and heights of 16, 0 and 16 for the first three, the operand
// starts at 42; if it is 44 wide and cx is 100, it spans 78 to 122 and is trimmed to 80 to 120.
void CLDOperandElement::StackTexts(int cx, int y)
{
    int top = y;
    auto place = [&](QRectF& r) {
        MoveRectTo(cx - int(r.width() / 2), top, r);
        top += int(r.height());
    };
    place(m_rcComment);
    place(m_rcKKS);
    place(m_rcAddress);
    m_textRect = QRectF(int(cx - m_textRect.width() / 2), top, int(m_textRect.width()), int(m_textRect.height()));
    for (QRectF* r : {&m_rcKKS, &m_rcComment, &m_rcAddress, &m_textRect})
        *r = r->adjusted(2, 0, -2, 0);
}

void CLDOperandElement::DrawTexts(QPainter* painter, CLDPOU* pou, bool online)
{
    FillRect(painter, m_rcKKS, 0, GetLDColor(15));
    FillRect(painter, m_rcComment, 0, GetLDColor(1));
    DrawElementText(painter, m_strKKS.isEmpty() ? QStringLiteral("KKS") : m_strKKS, m_rcKKS, kAlignCentre,
                    m_strKKS.isEmpty() ? GetLDColor(10) : GetLDColor(16), pou);
    DrawElementText(painter, m_strComment.isEmpty() ? QStringLiteral("CMT") : m_strComment, m_rcComment, kAlignCentre,
                    m_strComment.isEmpty() ? GetLDColor(10) : GetLDColor(4), pou);
    DrawElementText(painter, m_strAddress, m_rcAddress, kAlignCentre, Qt::black, pou);
    // Works on a copy, because GetTextAndColor may change the text for display.
    QString t = m_strText;
    bool fill = false;
    // Offline, no variable is passed, so a pointer left from an online session does not affect the
    // drawing.
    QColor colour = pou->GetTextAndColor(t, fill, m_textInfo, false, online ? m_pOnlineVar : nullptr, nullptr);
    if (!colour.isValid())
        colour = Qt::black;
    // The background has to go down before the text, or it would cover it.
    if (fill)
        FillRect(painter, m_textRect, 0, GetLDColor(12));
    DrawElementText(painter, t, m_textRect, kAlignCentre, colour, pou);
    // A text found while online keeps its editor over the field it lies in,
    // through every new layout and value; a shown value ("  <...>") keeps the
    // left alignment the editor was opened with.
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1 && EditRecordNames(pou, m_nID, -1, -1)) {
        if (pou->CurrentEdit().part == 10)  // the KKS text's part
            KeepEditorOver(pou, m_rcKKS, m_strKKS, Qt::AlignHCenter | Qt::AlignVCenter);
        else
            KeepEditorOver(pou, m_textRect, t,
                           t.contains(QStringLiteral("  <")) ? int(Qt::AlignLeft) : Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

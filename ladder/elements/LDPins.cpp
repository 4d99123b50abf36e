/*
 * Covers the input and output pins of ladder boxes: storing, copying, exporting and hit testing
 * them, and finding the declaration behind each pin. Both pin classes share their common fields
 * through CLDPin, and the order in which these are streamed is part of the format. An input pin
 * can also hold the ID of a linked element, to which copying, export and hit testing are then
 * passed on. The declaration lookups go by the box type, with pin 0 set apart as the enable pin,
 * and an output's declaration is finally mapped to the monitored function block instance when one
 * is shown online.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDXml.h"

#include <iec/CIECPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDataStream>

namespace {

// The declaration comment of the last link of a recognised variable.
QString recognisedComment(const CElementTextInfo& info)
{
    if (info.GetTextType() != TextType::Variable)
        return QString();
    const CTextInfoVariable* v = info.GetVariableInfo();
    return v && v->db ? v->db->GetComment() : QString();
}

// String constants are exported under the code for ordinary constants, as the coil's export does.
int xmlTextType(const CElementTextInfo& info)
{
    return info.GetTextType() == TextType::StringConst ? TextType::Const : info.GetTextType();
}

// The declaration of a recognised temporary of the box.
CBaseDB* temporaryDecl(CLDPOU* pou, int ownerID, bool en)
{
    // The name is built from the POU's name, the box's ID and the en flag, which tells the enable
    // temporary from the result temporary. The scratch info keeps the pin's own recognised text
    // untouched.
    CElementTextInfo scratch;
    if (!RecognizeTempOrText(MakeTempVarName(pou->GetPOUName(), ownerID, en), pou, &scratch))
        return nullptr;
    const CTextInfoVariable* v = scratch.GetVariableInfo();
    return v ? v->db : nullptr;
}

// A function block's body (or its action's, its transition's) shown online
// through one of its instances shows that instance's values: the
// declaration of a box's output is then the monitored instance's member.
CBaseDB* inMonitoredInstance(CLDBox* box, int pinIndex, CLDPOU* pou, CBaseDB* var)
{
    const quint8 type = pou->GetPOUType();
    // An action or transition has no instance of its own, so the POU it belongs to decides whether
    // this is a function block body.
    const CPOU* body = type == vp::PouType::Transition || type == vp::PouType::Action ? pou->GetFatherPOU() : pou;
    if (!body || body->GetPOUType() != vp::PouType::FunctionBlock || !pou->IsOnLine() || !pou->CanBeOnLine())
        return var;
    // Without a known instance there is no value to show, so the declaration found is dropped
    // rather than returned.
    CBaseDB* father = MonitoredFBInstance(pou);
    if (!father || !var)
        return nullptr;
    const QString name = var->GetName();
    // Pin 0 is treated like a function's temporary whatever the box type, because the enable value
    // is held in a temporary, not in a member of the called block. For other pins, box types
    // without a case give null.
    switch (pinIndex == 0 ? int(LDBoxFunction) : box->GetBoxType()) {
    case LDBoxFB:
        // The member of the box's instance in the monitored instance (a
        // global instance is the same whichever instance shows the body).
        if (const CTextInfoVariable* v = box->TextInfo().GetVariableInfo(); !v || v->isGlobal != 1)
            CIECPOU::GetFBInstanceSubVar(box->GetInstanceVar(), var, nullptr, name);
        return var;
    case LDBoxFunction:
    case LDBoxOperator:
        // The enable and result temporaries, where the instance holds them.
        CIECPOU::GetFBInstanceSubVar(father, var, nullptr, name);
        return var;
    default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// What both pins share
// ---------------------------------------------------------------------------

void CLDPin::saveCommon(QDataStream& s) const
{
    // The field order here is shared by the saved form and the clipboard form; loadCommon must
    // match it.
    s << m_bShown << m_bNegated << m_strPinName << m_strText;
}

void CLDPin::loadCommon(QDataStream& s)
{
    s >> m_bShown >> m_bNegated >> m_strPinName >> m_strText;
}

void CLDPin::writeCopyCommon(QDataStream& s) const
{
    saveCommon(s);
    s << m_strKKS << m_strComment;
}

void CLDPin::readCopyCommon(QDataStream& s, CLDPOU* pou)
{
    loadCommon(s);
    s >> m_strKKS >> m_strComment;
    // The pasted operand texts are gathered in the POU's list, so each pin read with a POU adds
    // one entry, an empty text included.
    if (pou)
        pou->PasteTexts().append(m_strText);
}

// Owner ID, pin index, recognised text and online variable are not copied; the copy needs its own
// RecognizeText before m_pOnlineVar follows the new text.
void CLDPin::copyCommon(const CLDPin* other)
{
    m_bShown = other->m_bShown;
    m_bNegated = other->m_bNegated;
    m_strPinName = other->m_strPinName;
    m_strText = other->m_strText;
    m_strKKS = other->m_strKKS;
    m_strComment = other->m_strComment;
}

bool CLDPin::writeXMLTail(QFile* file, const QString& inner) const
{
    return ldxml::line(file, inner,
                       QStringLiteral("<comment>") + ldxml::text(recognisedComment(m_textInfo)) +
                           QStringLiteral("</comment>")) &&
           ldxml::line(file, inner,
                       QStringLiteral("<PinName>") + ldxml::text(m_strPinName) + QStringLiteral("</PinName>")) &&
           ldxml::line(file, inner, QStringLiteral("<tt_id>%1</tt_id>").arg(xmlTextType(m_textInfo)));
}

// The areas are tried in the order listed, so where they overlap the mark wins and the operand
// comes last. The ID reported is that of the owning box, with the pin told apart by pinIndex;
// without a hit the output arguments are left unchanged.
bool CLDPin::hit(int x, int y, char& part, int& id, char& pinIndex, char markPart, char commentPart, char kksPart,
                 char operandPart) const
{
    const std::pair<const QRectF*, char> rects[] = {
        {&m_rcMark, markPart}, {&m_rcComment, commentPart}, {&m_rcKKS, kksPart}, {&m_rcOperand, operandPart}};
    for (const auto& r : rects)
        if (IsPointInRect(x, y, *r.first)) {
            part = r.second;
            id = m_nOwnerID;
            pinIndex = char(m_nPinIndex);
            return true;
        }
    return false;
}

void CLDPin::RecognizeText(CLDPOU* pou, QString& error)
{
    error.clear();
    // Reset before recognition, so that a text that fails or turns out not to be a variable does
    // not leave the pin pointing at the previous declaration.
    m_pOnlineVar = nullptr;
    if (!RecognizeElementText(m_strText, pou, &m_textInfo, error))
        return;
    if (m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo())
            m_pOnlineVar = v->db;
}

// ---------------------------------------------------------------------------
// Input pin
// ---------------------------------------------------------------------------

CLDElement* CLDInPin::LinkedElement(CLDPOU* pou) const
{
    // Valid IDs start at 1; -1 marks a pin without a link.
    return pou && m_nLinkID > 0 ? pou->GetElement(m_nLinkID) : nullptr;
}

void CLDInPin::save(QDataStream& s) const
{
    saveCommon(s);
    s << qint32(m_nLinkID);
}

void CLDInPin::load(QDataStream& s)
{
    loadCommon(s);
    // Streams up to version 12 hold no link, so the pin stays unlinked: version 12 skips the read,
    // version 13 does it. Reading an ID from the older form would consume bytes that belong to the
    // next field.
    m_nLinkID = -1;
    if (CAppGlobalFunc::GetSerilizeVersion() > 12) {
        qint32 id = -1;
        s >> id;
        m_nLinkID = id;
    }
}

void CLDInPin::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    writeCopyCommon(s);
    CLDElement* linked = LinkedElement(pou);
    if (linked) {
        // The flow input of a box nested under an assignment element is fed
        // by the outer connection, which the copy of the current box leaves.
        auto* box = qobject_cast<CLDBox*>(pou->GetElement(m_nOwnerID));
        // The exception applies just when this very box is the current element; if it is copied as
        // part of something larger, the link is written as usual.
        if (box && pou->CurrentElement() == box) {
            const CLDElement* parent = pou->GetElement(box->GetParentID());
            quint8 in = 255, out = 255;
            box->GetFlowPinIndices(in, out);
            if (parent && parent->GetKind() == LDBracket && in == m_nPinIndex)
                linked = nullptr;
        }
    }
    // A byte of 1 announces that the linked element's copy follows, and 0 ends the pin's data.
    // ReadCopy depends on this marker.
    if (linked) {
        s << qint8(1);
        linked->WriteCopy(s, pou);
    } else {
        s << qint8(0);
    }
}

void CLDInPin::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    readCopyCommon(s, pou);
    qint8 has = 0;
    s >> has;
    m_nLinkID = -1;
    // Another marker value means the reading position is off, so the stream is flagged as corrupt
    // and readers further up can stop too.
    if (has != 0 && has != 1)
        s.setStatus(QDataStream::ReadCorruptData);
    if (has != 1 || !pou || s.status() != QDataStream::Ok)
        return;
    // Only an assignment element stands in a pin.
    if (CLDElement* e = pou->ReadCopyChild(s, LDBracket))
        m_nLinkID = e->GetID();
}

bool CLDInPin::CopyFrom(const CLDInPin* other)
{
    if (!other)
        return false;
    copyCommon(other);
    // Just the ID is taken over and no element is created, so both pins refer to the same linked
    // element until one is given another ID.
    m_nLinkID = other->m_nLinkID;
    return true;
}

bool CLDInPin::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    // A linked element is written in place of the operand, so the pin's own text, hide and negate
    // tags do not appear in that case.
    if (CLDElement* linked = LinkedElement(pou))
        return linked->WriteXML(file, pou, indent);
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    return ldxml::line(file, in, QStringLiteral("<element type=\"operand\">")) &&
           (m_bShown || ldxml::line(file, inner, QStringLiteral("<hide>true</hide>"))) &&
           (!m_bNegated || ldxml::line(file, inner, QStringLiteral("<negate>true</negate>"))) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           writeXMLTail(file, inner) && ldxml::line(file, in, QStringLiteral("</element>"));
}

// The pin's own areas go first; the linked element is asked only if none of them is hit.
bool CLDInPin::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    if (hit(x, y, part, id, pinIndex, 2, 11, 13, 7))
        return true;
    if (CLDElement* linked = LinkedElement(pou))
        return linked->HitTest(x, y, part, id, pinIndex, pou);
    return false;
}

// Finds the declaration that an input pin stands for: the enable temporary for pin 0, otherwise
// the variable of the pin's name in the called POU. The result is null if the called POU is not
// found or the box is an operator.
CBaseDB* CLDInPin::LookupVarDB(CLDElement* owner, CLDPOU* pou)
{
    auto* box = qobject_cast<CLDBox*>(owner);
    if (!box || !pou)
        return nullptr;
    if (m_nPinIndex == 0)
        return temporaryDecl(pou, box->GetID(), true);
    const QString name = m_strPinName.toUpper();
    CPOU* called = FindPOUByName(box->GetText().toUpper());
    if (!called)
        return nullptr;
    CBaseDB* var = nullptr;
    switch (box->GetBoxType()) {
    // A program's interface variables are its own declarations.
    case LDBoxProgram:
    case LDBoxFB:
    case LDBoxFunction: called->LookupLocalVar(name, var); break;
    default: break;
    }
    return var;
}

// ---------------------------------------------------------------------------
// Output pin
// ---------------------------------------------------------------------------

bool CLDOutPin::CopyFrom(const CLDOutPin* other)
{
    if (!other)
        return false;
    copyCommon(other);
    return true;
}

bool CLDOutPin::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    // Unlike an input, which adds a negate tag just when needed, an output writes its negation as
    // flags each time, 1 or 0.
    return ldxml::line(file, in, QStringLiteral("<output>")) &&
           (m_bShown || ldxml::line(file, inner, QStringLiteral("<hide>true</hide>"))) &&
           ldxml::line(file, inner, QStringLiteral("<flags>%1</flags>").arg(m_bNegated ? 1 : 0)) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           writeXMLTail(file, inner) &&
           ldxml::line(file, in, QStringLiteral("</output>"));
}

bool CLDOutPin::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU*)
{
    // The junction pin of an assignment element has index -1: part 4.
    return hit(x, y, part, id, pinIndex, char(m_nPinIndex == -1 ? 4 : 3), 12, 14, 8);
}

// Looks up the declaration by box type first and then passes it through inMonitoredInstance, so
// that an online function block body shows the values of the chosen instance.
CBaseDB* CLDOutPin::LookupVarDB(CLDElement* owner, CLDPOU* pou)
{
    auto* box = qobject_cast<CLDBox*>(owner);
    if (!box || !pou)
        return nullptr;
    CBaseDB* var = nullptr;
    if (m_nPinIndex == 0)
        return inMonitoredInstance(box, 0, pou, temporaryDecl(pou, box->GetID(), true));
    const QString name = m_strPinName.toUpper();
    CPOU* called = FindPOUByName(box->GetText().toUpper());
    switch (box->GetBoxType()) {
    case LDBoxProgram:
        // The outputs of a called program are its own variables, as its
        // inputs are: the caller's globals would name another variable.
        if (called)
            called->LookupLocalVar(name, var);
        break;
    case LDBoxFB: {
        CElementTextInfo scratch;
        QString error;
        // The member of the box's actual instance is preferred, since it belongs to that instance;
        // the declaration in the block's type serves as the fallback when the instance name is not
        // recognised or has no such member.
        if (RecognizeElementText(box->GetInstanceName(), pou, &scratch, error) &&
            scratch.GetTextType() == TextType::Variable)
            if (const CTextInfoVariable* v = scratch.GetVariableInfo(); v && v->db)
                v->db->Lookup(name, var);
        if (!var && called)
            called->LookupLocalVar(name, var);
        break;
    }
    case LDBoxFunction:
        // A function's own output is its declaration; the result pin is
        // held in the box's temporary.
        var = box->FunctionOutputOf(this);
        // Tried in order: the function's own output, the result temporary, then a local variable
        // of the called POU with the pin's name.
        if (!var)
            var = temporaryDecl(pou, box->GetID(), false);
        if (!var && called)
            called->LookupLocalVar(name, var);
        break;
    case LDBoxOperator: var = temporaryDecl(pou, box->GetID(), false); break;
    default: break;
    }
    return inMonitoredInstance(box, m_nPinIndex, pou, var);
}

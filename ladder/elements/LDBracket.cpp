/*
 * Puts a value into a list of output pins in one of two modes. In mode 2 the value comes from the
 * element's own input pin, and the XML is an assign element; in mode 1 the element stands for a
 * box known only by its ID, and has no input pin. Loading, pasting and copying set the mode first,
 * then the pins that belong to it. UpdateRelation then numbers the pins, names their owner and
 * passes parent data down; it falls back to mode 2 when the box is missing.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDXml.h"

#include <projdata/ProjectStream.h>

#include <QDataStream>

namespace {

// Ten bytes, handed to readCount as the least size of one pin record in both the saved and the
// copied format.
constexpr int kMinPinBytes = 2 + 2 * 4;

}  // namespace

CLDBracket::CLDBracket()
{
    m_nType = LDBracket;
    m_pJunction = new CLDOutPin;
    // Index -1 sets the junction apart from the output pins, which count from 0.
    m_pJunction->m_nPinIndex = -1;
    m_pInPin = new CLDInPin;
    m_pInPin->SetText(QStringLiteral("???"));
}

CLDBracket::~CLDBracket()
{
    // The element owns its pins, but not the linked box, which it knows by ID only. The input pin
    // may be null here, as it is after SetForwarding.
    qDeleteAll(m_outPins);
    delete m_pJunction;
    delete m_pInPin;
}

void CLDBracket::SetForwarding(int boxID)
{
    m_nMode = 1;
    m_nLinkedID = boxID;
    // Mode 1 goes with a null input pin: the box supplies the value. The output pins and the
    // junction stay as they were.
    delete m_pInPin;
    m_pInPin = nullptr;
}

CLDOutPin* CLDBracket::AppendOutPin(const QString& text)
{
    auto* pin = new CLDOutPin;
    pin->SetText(text);
    // Taken before the append, so it equals the pin's place in the list: with two pins present the
    // new one gets 2.
    pin->m_nPinIndex = m_outPins.size();
    pin->m_nOwnerID = m_nID;
    m_outPins.append(pin);
    return pin;
}

CLDOutPin* CLDBracket::InsertOutPin(int index, const QString& text)
{
    CLDOutPin* pin = AppendOutPin(text);
    // The pin already stands at the end. After appending to three pins its place is 3, so an index
    // of 3 or more, or a negative one, needs no move.
    if (index < 0 || index >= m_outPins.size() - 1)
        return pin;
    // Inserting N at 0 before A and B turns A, B, N into N, A, B, so the pins must be numbered
    // again.
    m_outPins.move(m_outPins.size() - 1, index);
    for (int i = 0; i < m_outPins.size(); ++i)
        m_outPins.at(i)->m_nPinIndex = i;
    return pin;
}

CLDBox* CLDBracket::LinkedBox(CLDPOU* pou) const
{
    // Null covers mode 2, a missing POU, an ID no longer found and an element that is not a box.
    return m_nMode == 1 && pou ? qobject_cast<CLDBox*>(pou->GetElement(m_nLinkedID)) : nullptr;
}

void CLDBracket::save(QDataStream& s) const
{
    CLDElement::save(s);
    s << qint8(m_nMode) << qint32(m_nLinkedID);
    m_pJunction->save(s);
    s << qint32(m_outPins.size());
    for (const CLDOutPin* pin : m_outPins)
        pin->save(s);
    // The input pin comes last and only in mode 2; load follows the same order, so a change here
    // has to be made there as well. For mode 1 the box's ID is all that is stored.
    if (m_nMode == 2 && m_pInPin)
        m_pInPin->save(s);
}

void CLDBracket::load(QDataStream& s)
{
    CLDElement::load(s);
    qint8 mode = 2;
    qint32 linked = -1;
    s >> mode >> linked;
    // Only the two modes are written: any other would load and then fail
    // every check without a word. Refused as the clipboard reader does.
    if (mode != 1 && mode != 2) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    m_nMode = quint8(mode);
    m_nLinkedID = linked;
    m_pJunction->load(s);
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    // A stream error ends the loop, so a damaged record does not go on adding pins.
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendOutPin(QString())->load(s);
    if (m_nMode == 2) {
        // An element that was in mode 1 has no input pin yet, so one is made before reading into
        // it.
        if (!m_pInPin)
            m_pInPin = new CLDInPin;
        m_pInPin->load(s);
    } else {
        delete m_pInPin;
        m_pInPin = nullptr;
    }
}

void CLDBracket::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << qint8(m_nMode);
    m_pJunction->WriteCopy(s, pou);
    s << qint32(m_outPins.size());
    for (CLDOutPin* pin : m_outPins)
        pin->WriteCopy(s, pou);
    if (m_nMode == 2 && m_pInPin) {
        m_pInPin->WriteCopy(s, pou);
    } else if (CLDBox* box = LinkedBox(pou)) {
        // The copied record holds the box itself instead of its ID, because a pasted box is known
        // by the ID that ReadCopy takes from the new element.
        box->WriteCopy(s, pou);
    } else {
        // Without its box the record could not be read back: an empty
        // unknown block keeps it readable.
        CLDBox placeholder;
        placeholder.SetBoxType(LDBoxUnknown);
        placeholder.WriteCopy(s, pou);
    }
}

void CLDBracket::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    qint8 mode = 2;
    s >> mode;
    if (mode != 1 && mode != 2) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    m_nMode = quint8(mode);
    m_pJunction->ReadCopy(s, pou);
    qDeleteAll(m_outPins);
    m_outPins.clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinPinBytes))
        return;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        AppendOutPin(QString())->ReadCopy(s, pou);
    if (m_nMode == 2) {
        if (!m_pInPin)
            m_pInPin = new CLDInPin;
        m_pInPin->ReadCopy(s, pou);
        return;
    }
    delete m_pInPin;
    m_pInPin = nullptr;
    // Cleared before the box is read, so a failed read leaves no ID from an earlier state behind.
    m_nLinkedID = -1;
    // Mode 1 stands for its box: the record must carry one.
    CLDElement* e = s.status() == QDataStream::Ok && pou ? pou->ReadCopyChild(s, LDBox) : nullptr;
    if (!e) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    m_nLinkedID = e->GetID();
}

bool CLDBracket::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    const auto* b = qobject_cast<const CLDBracket*>(other);
    if (!b)
        return true;
    m_nMode = b->m_nMode;
    m_nLinkedID = b->m_nLinkedID;
    // Pins are copied one by one into pins of this element, while the box is shared by ID: both
    // elements then name the same one.
    m_pJunction->CopyFrom(b->m_pJunction);
    qDeleteAll(m_outPins);
    m_outPins.clear();
    for (const CLDOutPin* pin : b->m_outPins)
        AppendOutPin(QString())->CopyFrom(pin);
    if (m_nMode == 2) {
        if (!m_pInPin)
            m_pInPin = new CLDInPin;
        m_pInPin->CopyFrom(b->m_pInPin);
    } else {
        delete m_pInPin;
        m_pInPin = nullptr;
    }
    return true;
}

bool CLDBracket::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    // In mode 1 the box's XML stands alone, without an assign element around it.
    if (m_nMode == 1) {
        CLDBox* box = LinkedBox(pou);
        return box && box->WriteXML(file, pou, indent);
    }
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    if (!ldxml::line(file, in, QStringLiteral("<element type=\"assign\">")))
        return false;
    // This negation belongs to the parent box's input pin that leads here; the one tested further
    // down belongs to the element's own input pin.
    if (auto* box = qobject_cast<CLDBox*>(pou->GetElement(m_nParentID)))
        if (const CLDInPin* pin = box->InPinLinking(m_nID); pin && pin->m_bNegated)
            if (!ldxml::line(file, inner, QStringLiteral("<negate>true</negate>")))
                return false;
    if (CLDElement* linked = m_pInPin ? m_pInPin->LinkedElement(pou) : nullptr) {
        if (m_pInPin->m_bNegated && !ldxml::line(file, inner, QStringLiteral("<negate>1</negate>")))
            return false;
        // A linked element is written in place of the input pin, which writes itself only when
        // nothing is linked.
        if (!linked->WriteXML(file, pou, in))
            return false;
    } else if (m_pInPin && !m_pInPin->WriteXML(file, pou, in)) {
        return false;
    }
    for (CLDOutPin* pin : m_outPins)
        if (!pin->WriteXML(file, pou, in))
            return false;
    return ldxml::line(file, in, QStringLiteral("</element>"));
}

void CLDBracket::UpdateRelation(CLDPOU* pou)
{
    prepareGeometryChange();
    m_bDetached = false;
    m_pJunction->m_nOwnerID = m_nID;
    if (!pou)
        return;
    if (m_nMode == 1) {
        CLDElement* box = pou->GetElement(m_nLinkedID);
        if (box && box->GetKind() == LDBox) {
            RelateChild(box, 0);
            box->UpdateRelation(pou);
        } else {
            // The box it stood for is gone: the element assigns again.
            m_nLinkedID = -1;
            // The mode may change here, which is why the mode 2 part below is a separate test and
            // not an else: the new pin gets its owner and index in the same pass.
            m_nMode = 2;
            delete m_pInPin;
            m_pInPin = new CLDInPin;
        }
        if (CLDElement* child = pou->GetElement(GetChildID(0))) {
            // The box holds index 0, so the first listed child is given 1.
            RelateChild(child, 1);
            child->UpdateRelation(pou);
        }
    }
    if (m_nMode == 2 && m_pInPin) {
        m_pInPin->m_nOwnerID = m_nID;
        m_pInPin->m_nPinIndex = 0;
        if (CLDElement* linked = m_pInPin->LinkedElement(pou)) {
            RelateChild(linked, 0);
            linked->UpdateRelation(pou);
        }
    }
    for (int i = 0; i < m_outPins.size(); ++i) {
        m_outPins.at(i)->m_nPinIndex = i;
        m_outPins.at(i)->m_nOwnerID = m_nID;
    }
}

void CLDBracket::ReleaseSubObjects(CLDPOU* pou)
{
    if (pou && m_nLinkedID > 0 && pou->GetElement(m_nLinkedID)) {
        const int id = m_nLinkedID;
        // Cleared before the deletion, so the element no longer names the box while the POU
        // removes it.
        m_nLinkedID = -1;
        pou->DelElementClear(id);
    }
}

LDSelectType CLDBracket::GetSelectType(CLDPOU* pou)
{
    if (!pou || !pou->GetElement(m_nParentID))
        return 14;
    // The parts are those PaintSelection uses: 2 for the input pin, 3 for an output pin, 4 for the
    // junction. The junction gives 14 only in mode 2 without output pins.
    switch (pou->ChosenPart()) {
    case 2: return 17;
    case 3: return 16;
    case 4: return m_nMode == 2 && m_outPins.isEmpty() ? 14 : 15;
    default: return 0;
    }
}

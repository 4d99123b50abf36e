/*
 * Holds the behaviour chart elements share: neutral defaults for what a kind does not support, the
 * common part of the stream record, the choice between online and offline drawing, clicks, text
 * rules and walks along lines. Lines name their ends by element id, so the walks ask the CCFCPOU
 * for the element behind an id and pass over ids it cannot resolve. Save begins a record with the
 * type code that CreateOfType turns back into an object. Load starts after that code, which must
 * have been read by then.
 */
#include <cfc/CFCElement.h>

#include "CFCCounts.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CPOU.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDataStream>
#include <QFontMetrics>
#include <QPainter>

CCFCElement::CCFCElement() = default;

CCFCElement::~CCFCElement() = default;

QString CCFCElement::GetDisplayName() const
{
    return QString();
}

void CCFCElement::DrawOffViewNeighbours(QPainter*, CCFCPOU*) {}

tagXcgTreeNode* CCFCElement::GenerateXcgNode(CCFCPOU*)
{
    return nullptr;
}

bool CCFCElement::HitsBodyOrPin(qreal, qreal) const
{
    return true;
}

void CCFCElement::SetListIndex(int) {}

int CCFCElement::GetListIndex() const
{
    return 0;
}

void CCFCElement::UnselectLines() {}

// Overrides such as the input's return true even after finding problems; the problems themselves
// go to the CCFCPOU through AddElementError.
bool CCFCElement::CheckElement(CCFCPOU*)
{
    return false;
}

CCFCPin* CCFCElement::FindSnapPin(CCFCPin*)
{
    return nullptr;
}

void CCFCElement::ForgetLines() {}
void CCFCElement::CollectLines(QList<CCFCLine*>&) const {}
void CCFCElement::DeleteLinesLeavingList(CCFCPOU*, const QList<CCFCElement*>*) {}
void CCFCElement::StampIDInLines() {}
void CCFCElement::StampIDInPins() {}
void CCFCElement::CollectFeedingInputs(CCFCPOU*, QList<CCFCElement*>*) {}
void CCFCElement::CollectSiblingTargets(CCFCPOU*, QList<CCFCElement*>*) {}
void CCFCElement::CollectDownstream(CCFCPOU*, QList<CCFCElement*>*) {}
void CCFCElement::AttachLinesToNeighbours(CCFCPOU*, const QList<CCFCElement*>*) {}
void CCFCElement::DetachLinesFromNeighbours(CCFCPOU*, const QList<CCFCElement*>*) {}

CCFCOutputPin* CCFCElement::GetOutputPin(int) const
{
    return nullptr;
}

CCFCInputPin* CCFCElement::GetInputPin(int) const
{
    return nullptr;
}

void CCFCElement::RenumberPins() {}

bool CCFCElement::SelectByClick(qreal, qreal, CCFCPOU*)
{
    return false;
}

void CCFCElement::LayoutOffLine(CCFCPOU*) {}
void CCFCElement::LayoutOnLine(CCFCPOU*) {}
void CCFCElement::DrawOffLine(QPainter*, CCFCPOU*) {}
void CCFCElement::DrawOnLine(QPainter*, CCFCPOU*) {}

void CCFCElement::Save(QDataStream& s) const
{
    s << qint32(TypeCodeOf(this)) << qint16(m_nID) << qint32(m_nExecuteOrder) << m_ptPosition << m_rcBody
      << m_rcBounding << m_strText << m_rcText << qint32(m_nReserved) << m_bSelected;
}

bool CCFCElement::Load(QDataStream& s)
{
    qint16 id = 0;
    qint32 order = -1, reserved = 0;
    s >> id >> order >> m_ptPosition >> m_rcBody >> m_rcBounding >> m_strText >> m_rcText >> reserved >> m_bSelected;
    // Save narrows the id to qint16, so an id above 32767 comes back negative: 40000 is stored as
    // -25536, and this cast makes it 40000 again.
    m_nID = quint16(id);
    m_nExecuteOrder = order;
    m_nReserved = reserved;
    // The coordinates are tested only after a good read. The fields are already overwritten by
    // then, so after a false result the element holds partial or refused data.
    return s.status() == QDataStream::Ok &&
           cfc::requireOnSheet(s, {m_ptPosition}, {m_rcBody, m_rcBounding, m_rcText});
}

void CCFCElement::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

void CCFCElement::PaintByRule(QPainter* painter, bool layoutOnline)
{
    CCFCPOU* pou = m_pPOU;
    if (!pou || !painter)
        return;
    if (pou->IsOnLine() && pou->CanBeOnLine()) {
        if (layoutOnline)
            LayoutOnLine(pou);
        DrawOnLine(painter, pou);
        return;
    }
    // The element still being inserted stays invisible while it is over a place where it cannot
    // go.
    if (pou->GetCFCElementPrepareToInsert() == this && !pou->CanPlaceElement(this))
        return;
    DrawOffLine(painter, pou);
}

// Gives -1 outside the bounding rectangle, 0 inside it but off the body, and 1 on the body, which
// also selects the element. CCFCInput::SelectByClick takes 0 as the sign to try its pin.
int CCFCElement::ClickBody(qreal x, qreal y, CCFCPOU* pou)
{
    const QPointF p(x, y);
    if (!m_rcBounding.contains(p))
        return -1;
    if (!m_rcBody.contains(p))
        return 0;
    if (pou)
        pou->AddSelectElement(this);
    SetSelected(true);
    return 1;
}

bool CCFCElement::ClickPin(CCFCPin* pin, qreal x, qreal y, CCFCPOU* pou)
{
    if (!pin || !pou || !pin->IsVisible() || !pou->CanEdit() || !pin->GetPinRect().contains(QPointF(x, y)))
        return false;
    pin->SetSelected(true);
    pou->AddSelectElement(pin);
    return true;
}

// The list doubles as the record of visited elements. An element is appended before the walk goes
// on, so a loop in the chart ends at the first element already listed. Only boxes are walked
// further.
void CCFCElement::AppendReached(CCFCPOU* pou, CCFCElement* e, QList<CCFCElement*>* list, bool downstream)
{
    if (!e || list->contains(e))
        return;
    list->append(e);
    if (downstream && e->inherits("CCFCBox"))
        e->CollectDownstream(pou, list);
}

// Collects what shares a source with own: the targets of the source pin's other lines, then the
// source element itself. Without downstream, a source that is a CCFCInput is left out and no box
// is walked further.
void CCFCElement::CollectAlongLine(CCFCPOU* pou, const CCFCLine* own, QList<CCFCElement*>* list, bool downstream)
{
    if (!pou || !own || !list)
        return;
    if (CCFCOutputPin* source = pou->GetOutputPinByIDAndIndex(own->GetOutputElementID(), own->GetOutputPinIndex())) {
        const QList<CCFCLine*> lines = source->GetLines();
        for (const CCFCLine* line : lines)
            if (line != own)
                AppendReached(pou, pou->GetCFCElementByID(line->GetInputElementID()), list, downstream);
    }
    CCFCElement* src = pou->GetCFCElementByID(own->GetOutputElementID());
    if (src && (downstream || !src->inherits("CCFCInput")))
        AppendReached(pou, src, list, downstream);
}

void CCFCElement::FileSuccessor(CCFCPOU* pou, const CCFCLine* line, QList<CCFCElement*>* outputs,
                                QList<CCFCElement*>* jumps, QList<CCFCElement*>* boxes)
{
    CCFCElement* e = pou->GetCFCElementByID(line->GetInputElementID());
    if (!e)
        return;
    // Returns share the list of jumps. A box can be reached by several lines, so it is entered
    // only if not yet there.
    if (e->inherits("CCFCOutput"))
        CCFCPOU::InsertElementToListAndSort(e, outputs);
    else if (e->inherits("CCFCJump") || e->inherits("CCFCReturn"))
        CCFCPOU::InsertElementToListAndSort(e, jumps);
    else if (e->inherits("CCFCBox") && !boxes->contains(e))
        CCFCPOU::InsertElementToListAndSort(e, boxes);
}

// A box takes the spelling of the POU it names, looked up by the upper-case text, or stays in
// upper case if there is none. Jumps and labels keep the case typed. In other elements only a text
// recognised as an IEC keyword becomes upper case.
void CCFCElement::SetElementText(const QString& text)
{
    QString t = text.trimmed();
    if (inherits("CCFCBox")) {
        t = t.toUpper();
        if (CPOU* named = CGlobalFunc::GetPOU(t))
            t = named->GetPOUName();
        m_strText = t;
        return;
    }
    if (inherits("CCFCJump") || inherits("CCFCLabel")) {
        m_strText = t;
        return;
    }
    const QByteArray bytes = vp::local8::encode(t);
    if (!bytes.isEmpty() && CoreFunc::IsIECKeyWords(bytes.constData(), bytes.size()))
        t = t.toUpper();
    m_strText = t;
}

CArrayMonitorInfo* CCFCElement::GetArrayMonitorInfo(CCFCPOU* pou) const
{
    CArrayMonitorInfo* record = nullptr;
    if (pou && pou->LookupArrayMonitorInfo(m_strText.trimmed().toUpper(), record))
        return record;
    return nullptr;
}

void CCFCElement::DrawExecuteOrder(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou || !pou->GetShowOrder())
        return;
    const QString label = QString::number(m_nExecuteOrder);
    const int left = qRound(m_rcBody.left()) + int(m_rcBody.width());
    const int y = qRound(m_rcBody.top()) + pou->GetGridWidth() / 4;
    const QFontMetrics metrics(pou->GetFont());
    const QRect b = metrics.boundingRect(label);
    int w = b.right() - b.left() + 1;
    const int h = b.bottom() - b.top() + 1;
    // Keeps the badge from being narrower than high: a label 7 wide and 12 high gets a badge of 12
    // by 12.
    if (w < h)
        w = h;
    const QRect badge(left, y - h / 2, w, h);
    const QBrush oldBrush = painter->brush();
    const QPen oldPen = painter->pen();
    painter->setBrush(pou->GetCFCColor(9));
    painter->drawRoundedRect(badge, 5, 5);
    painter->setFont(pou->GetFont());
    painter->drawText(badge, Qt::AlignCenter, label);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(badge, 5, 5);
    painter->setBrush(oldBrush);
    painter->setPen(oldPen);
}

bool CCFCElement::IsInList(const CCFCElement* element, const QList<CCFCElement*>* list)
{
    if (!element || !list)
        return false;
    for (const CCFCElement* e : *list)
        if (e == element)
            return true;
    return false;
}

int CCFCElement::TypeCodeOf(const QObject* element)
{
    if (!element)
        return -1;
    // The position in this table is the code Save writes, so CCFCBox is 2. Reordering the names
    // would change the meaning of stored records, and CreateOfType has to agree with them.
    static const char* const kNames[] = {"CCFCInput", "CCFCOutput", "CCFCBox",    "CCFCJump",
                                         "CCFCReturn", "CCFCLabel", "CCFCComment"};
    for (int code = 0; code < 7; ++code)
        if (element->inherits(kNames[code]))
            return code;
    return -1;
}

CCFCElement* CCFCElement::CreateOfType(int code)
{
    switch (code) {
    case CFCType::Input: return new CCFCInput;
    case CFCType::Output: return new CCFCOutput;
    case CFCType::Box: return new CCFCBox;
    case CFCType::Jump: return new CCFCJump;
    case CFCType::Return: return new CCFCReturn;
    case CFCType::Label: return new CCFCLabel;
    case CFCType::Comment: return new CCFCComment;
    default: return nullptr;
    }
}

void CCFCElement::DrawCentredText(QPainter* painter, CCFCPOU* pou, const QRectF& r, const QString& text)
{
    if (pou)
        painter->setFont(pou->GetFont());
    painter->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

// Raises the digits of a base 16 constant: 16#ff becomes 16#FF, and word#16#ff becomes word#16#FF,
// its prefix kept by this step. 2#1010 stays as it is, and SetElementText runs only on a change.
void CCFCElement::NormaliseConstantText()
{
    QString t = m_strText;
    if (t.startsWith(QLatin1String("16#"), Qt::CaseInsensitive)) {
        t = t.toUpper();
    } else {
        const int hash = t.indexOf(QLatin1Char('#'));
        if (hash >= 0 && t.mid(hash + 1).startsWith(QLatin1String("16#"), Qt::CaseInsensitive))
            t = t.left(hash + 1) + t.mid(hash + 1).toUpper();
    }
    if (t != m_strText)
        SetElementText(t);
}

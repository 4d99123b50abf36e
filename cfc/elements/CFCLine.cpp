/*
 * Connects an output pin to an input pin and routes, paints, stores and copies that connection.
 * The ends are kept as element ids and pin indexes, not as pin pointers, and the pins are looked
 * up through the POU when needed. FillEnds sets ids, end points and route; LinkPins adds the
 * registration with both pins, which UnlinkPins takes back. Painting follows the stored polyline
 * and picks the online or offline look from the POU's state. The bounding rectangle derives from
 * the two end points, so it has to be updated after they change.
 */
#include <cfc/CFCLine.h>

#include "CFCCounts.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCPin.h>
#include <cfc/CFindPathMethod.h>

#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QPainter>
#include <QPolygon>

namespace {

bool isBoolId(int id)
{
    return id == 0 || id == 12;
}

}  // namespace

CCFCLine::CCFCLine()
{
    m_savedZ = zValue();
}

CCFCLine::CCFCLine(CCFCPOU* pou, CCFCPin* a, CCFCPin* b)
{
    m_savedZ = zValue();
    FillEnds(pou, a, b, true);
}

CCFCLine::~CCFCLine() = default;

// The pins may come in either order; the one that is an input pin becomes the input end. An index
// stays 0 when the element is not a box or no POU is given. With a null pin only the POU is
// stored.
void CCFCLine::FillEnds(CCFCPOU* pou, CCFCPin* a, CCFCPin* b, bool autoRoute)
{
    m_pPOU = pou;
    if (!a || !b)
        return;
    CCFCPin* in = a->inherits("CCFCInputPin") ? a : b;
    CCFCPin* out = in == a ? b : a;
    m_nInputElementID = in->GetElementID();
    m_nInputPinIndex = 0;
    if (pou)
        if (auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(in->GetElementID())))
            m_nInputPinIndex = box->GetInputPinIndex(in);
    m_nOutputElementID = out->GetElementID();
    m_nOutputPinIndex = 0;
    if (pou)
        if (auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(out->GetElementID())))
            m_nOutputPinIndex = box->GetOutputPinPosition(out);
    m_ptOutput = out->GetLinkPoint();
    m_ptInput = in->GetLinkPoint();
    CFindPathMethod router;
    router.SetAutoRoute(autoRoute);
    router.FindPath(m_ptOutput.x(), m_ptOutput.y(), m_ptInput.x(), m_ptInput.y(), this, pou);
    UpdateBoundingRect();
}

void CCFCLine::LinkPins(CCFCPOU* pou, CCFCPin* a, CCFCPin* b)
{
    if (!a || !b)
        return;
    // Automatic routing is off while the POU is moving elements.
    FillEnds(pou, a, b, !(pou && pou->GetElementMoveState()));
    auto* in = qobject_cast<CCFCInputPin*>(a->inherits("CCFCInputPin") ? a : b);
    auto* out = qobject_cast<CCFCOutputPin*>(in == a ? b : a);
    // Two pins of the same kind leave the line filled but registered with neither.
    if (!in || !out)
        return;
    out->AddLine(this);
    in->SetLine(this);
}

// The pins are found by the stored ids, so this must run while the elements can still be looked up
// under them. The input is cleared only if it still holds this line, so another line set there
// since then stays. The line itself is not deleted.
void CCFCLine::UnlinkPins(CCFCPOU* pou)
{
    if (!pou)
        return;
    if (CCFCInputPin* in = pou->GetInputPinByIDAndIndex(m_nInputElementID, m_nInputPinIndex))
        if (in->GetLine() == this)
            in->SetLine(nullptr);
    if (CCFCOutputPin* out = pou->GetOutputPinByIDAndIndex(m_nOutputElementID, m_nOutputPinIndex))
        out->RemoveLine(this);
}

void CCFCLine::UpdateBoundingRect()
{
    // Qt requires this call before an item's bounding rectangle changes, or the scene's index goes
    // stale.
    prepareGeometryChange();
    // In floating point: the span between two points need not fit an int.
    m_rcBounding = QRectF(QPointF(m_ptOutput), QPointF(m_ptInput));
}

// Treats a segment as the rectangle between its points, normalised because one running left or up
// would have a negative size. With fewer than two points the result is false.
bool CCFCLine::CrossesRect(CCFCPOU* pou, const QRectF& r) const
{
    for (int i = 0; i + 1 < m_polyline.size(); ++i) {
        const QPoint a = m_polyline[i], b = m_polyline[i + 1];
        const QRectF segment = QRectF(QPointF(a), QPointF(b)).normalized();
        if (CCFCPOU::IsRectCross(segment, r))
            return true;
    }
    return false;
}

void CCFCLine::SetTargetOnlineTrue(bool on, CCFCPOU* pou)
{
    if (!pou)
        return;
    if (CCFCInputPin* in = pou->GetInputPinByIDAndIndex(m_nInputElementID, m_nInputPinIndex))
        in->SetOnlineTrue(on);
}

// The receiving end decides, not the source; a target element or declaration that cannot be found
// gives false.
bool CCFCLine::IsBoolTarget(CCFCPOU* pou) const
{
    if (!pou)
        return false;
    // Id 0 is an id like any other (ids wrap to 0): the target is looked at.
    CCFCElement* target = pou->GetCFCElementByID(m_nInputElementID);
    if (!target)
        return false;
    if (target->inherits("CCFCJump") || target->inherits("CCFCReturn"))
        return true;
    if (target->inherits("CCFCOutput"))
        return isBoolId(target->GetTextInfo()->GetIECType());
    auto* box = qobject_cast<CCFCBox*>(target);
    if (!box)
        return false;
    CCFCInputPin* pin = box->GetInputPin(m_nInputPinIndex);
    switch (box->GetBoxKind()) {
    case CCFCBox::FunctionBlock: {
        CBaseDB* instance = box->GetBoxVar();
        CBaseDB* member = nullptr;
        if (!instance || !pin || !instance->Lookup(pin->GetPinName(), member) || !member)
            return false;
        return isBoolId(member->GetTypeID());
    }
    case CCFCBox::Function: {
        CPOUInfo info;
        if (!pin || !CIECPOU::GetPOUInfo(box->GetElementText(), info) || !info.vars)
            return false;
        // Names are compared in capitals. Inputs are searched before in-outs, and the first match
        // decides.
        const QString name = pin->GetPinName().toUpper();
        for (const QList<CBaseDB*>* list : {&info.vars->m_inputs, &info.vars->m_inOuts})
            for (CBaseDB* var : *list)
                if (var->GetName().toUpper() == name)
                    return isBoolId(var->GetTypeID());
        return false;
    }
    case CCFCBox::Operator: {
        const QString text = box->GetElementText();
        if (CIECPOU::IsTypeConversionOperator(text)) {
            QString source, targetType;
            box->SplitConversionTypes(source, targetType);
            // The input of a conversion has the source type: BOOL to INT gives true, INT to BOOL
            // false.
            return source.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0;
        }
        if (!CIECPOU::IsLogicOperators(text)) {
            if (text.compare(QLatin1String("eq"), Qt::CaseInsensitive) != 0
                && text.compare(QLatin1String("NE"), Qt::CaseInsensitive) != 0)
                return false;
            // For eq and NE the other operand decides the type: pin 1 asks pin 2 and the reverse.
            // Any other index gives -1 and so false.
            const int other = m_nInputPinIndex == 1 ? 2 : m_nInputPinIndex == 2 ? 1 : -1;
            CCFCInputPin* otherPin = other > 0 ? box->GetInputPin(other) : nullptr;
            if (!otherPin)
                return false;
            CElementTextInfo info;
            pou->GetInputElementTextInfoByInputPin(otherPin, &info);
            return isBoolId(info.GetIECType());
        }
        // For a logic operator the type of the result stands for that of its inputs.
        CBaseDB* result = box->GetBoxVar();
        return result && isBoolId(result->GetTypeID());
    }
    default:
        return false;
    }
}

void CCFCLine::DrawCourse(QPainter* painter, CCFCPOU* pou, const QColor& colour, const QColor& arrowFill)
{
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    painter->setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Repeated points are skipped, since a line of no length would still paint a dot.
    for (int i = 0; i + 1 < m_polyline.size(); ++i)
        if (m_polyline[i] != m_polyline[i + 1])
            painter->drawLine(m_polyline[i], m_polyline[i + 1]);
    CCFCInputPin* in = pou ? pou->GetInputPinByIDAndIndex(m_nInputElementID, m_nInputPinIndex) : nullptr;
    if (in) {
        const int g = pou->GetGridWidth();
        const int d = g / 5;
        const int x = m_ptInput.x(), y = m_ptInput.y();
        // On a grid of 20, d is 4: the plain head runs from x + 16 to its tip at x + 20, the
        // negated one from x + 4 to x + 10. The divisions drop remainders, so a grid of 18 gives d
        // = 3 and a negated tip at x + 8.
        QPolygon head;
        if (in->IsNegate())
            head << QPoint(x + d, y - d) << QPoint(x + 2 * (g / 4), y) << QPoint(x + d, y + d);
        else
            head << QPoint(x + g - d, y - d) << QPoint(x + g, y) << QPoint(x + g - d, y + d);
        painter->setPen(QPen(arrowFill, 1));
        painter->setBrush(arrowFill);
        painter->drawPolygon(head);
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void CCFCLine::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter)
        return;
    QColor colour(0, 0, 0);
    QColor arrow(0, 0, 0);
    if (m_bSelected) {
        colour = COptionsInfo::GetClrHighLight();
        arrow = colour;
        // The old z is saved only while the line is not yet raised. Without this test a second
        // paint would save 100, and the line would stay on top after being deselected.
        if (qAbs(zValue() - 100.0) > 1e-12)
            m_savedZ = zValue();
        setZValue(100);
    } else {
        if (m_bStraight)
            colour = QColor(255, 0, 0);
        // Runs on every offline paint of an unselected line, so a z value set elsewhere is
        // replaced by the saved one.
        setZValue(m_savedZ);
    }
    DrawCourse(painter, pou, colour, arrow);
}

void CCFCLine::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter)
        return;
    const QColor colour = m_bOnlineTrue ? COptionsInfo::GetClrEnergyStream() : QColor(0, 0, 0);
    DrawCourse(painter, pou, colour, colour);
}

void CCFCLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_pPOU)
        return;
    if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine())
        DrawOnLine(painter, m_pPOU);
    else
        DrawOffLine(painter, m_pPOU);
}

// Load reads these fields in the same order, so both must change together. Although const, saving
// also refreshes the bounding rectangle.
void CCFCLine::Save(QDataStream& s) const
{
    s << m_bStraight << m_ptOutput << m_ptInput << qint32(m_nOutputPinIndex) << qint32(m_nOutputElementID)
      << qint32(m_nInputPinIndex) << qint32(m_nInputElementID) << qint32(m_polyline.size());
    for (const QPoint& p : m_polyline)
        s << p;
    const_cast<CCFCLine*>(this)->UpdateBoundingRect();
}

// Fields are overwritten before the checks, so after false the line may be partly filled and must
// not be used as loaded.
bool CCFCLine::Load(QDataStream& s)
{
    qint32 outIndex = 0, outId = 0, inIndex = 0, inId = 0;
    s >> m_bStraight >> m_ptOutput >> m_ptInput >> outIndex >> outId >> inIndex >> inId;
    m_nOutputPinIndex = outIndex;
    m_nOutputElementID = outId;
    m_nInputPinIndex = inIndex;
    m_nInputElementID = inId;
    m_polyline.clear();
    qint32 n = 0;
    // The count is checked before it sizes the reserve and drives the loop below.
    if (s.status() != QDataStream::Ok || !cfc::readCountOrNone(s, n, cfc::kMinPointBytes, vp::kMaxStreamCount))
        return false;
    if (!cfc::requireOnSheet(s, {m_ptOutput, m_ptInput}, {}))
        return false;
    m_polyline.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        QPoint p;
        s >> p;
        if (s.status() != QDataStream::Ok || !cfc::requireOnSheet(s, {p}, {}))
            return false;
        m_polyline.append(p);
    }
    UpdateBoundingRect();
    return s.status() == QDataStream::Ok;
}

// The caller owns the copy. It names the same pins by id and index but is not registered with
// them, and the online state and saved z are not taken over.
CCFCLine* CCFCLine::Clone() const
{
    auto* copy = new CCFCLine;
    copy->m_bStraight = m_bStraight;
    copy->m_bSelected = m_bSelected;
    copy->m_ptOutput = m_ptOutput;
    copy->m_ptInput = m_ptInput;
    copy->m_nInputElementID = m_nInputElementID;
    copy->m_nInputPinIndex = m_nInputPinIndex;
    copy->m_nOutputElementID = m_nOutputElementID;
    copy->m_nOutputPinIndex = m_nOutputPinIndex;
    copy->m_polyline = m_polyline;
    copy->m_pPOU = m_pPOU;
    copy->UpdateBoundingRect();
    return copy;
}

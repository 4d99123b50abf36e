/*
 * Implements the two ends of a connection on a CFC sheet: an input pin holds at most one line, an
 * output pin holds a list of them. The output pin owns its lines, saves them and deletes them,
 * while the input pin merely points to the same object. A line stores the element ID and pin index
 * of both ends, and each pin finds its partner by asking the POU for these numbers. Code that
 * changes one side has to update the other, which the attach, detach, release and return methods
 * do in pairs. The rest draws pins, lines and the dots where lines of one output branch.
 */
#include <cfc/CFCPin.h>

#include "CFCCounts.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElement.h>
#include <cfc/CFCLine.h>

#include <projdata/CBaseDB.h>
#include <projdata/ProjectStream.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QGraphicsScene>
#include <QPainter>

namespace {

const QColor kOpenPin(255, 128, 255);

QPen pinPen(const QColor& colour)
{
    QPen pen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

}  // namespace

// --- CCFCPin ----------------------------------------------------------------------------

CCFCPin::CCFCPin() = default;
CCFCPin::~CCFCPin() = default;

// A plain pin has no lines, so the line operations do nothing here; input and output pins replace
// them with their own.
void CCFCPin::DeleteLines(CCFCPOU*) {}
void CCFCPin::SelectLines() {}

bool CCFCPin::HasLine() const
{
    return false;
}

void CCFCPin::DetachLines(CCFCPOU*) {}
void CCFCPin::AttachLines(CCFCPOU*, const QList<CCFCLine*>&) {}

QPoint CCFCPin::GetLinkPoint() const
{
    return QPoint(0, 0);
}

void CCFCPin::DrawOnLine(QPainter*, CCFCPOU*, CCFCElement*) {}
void CCFCPin::DrawOffLine(QPainter*, CCFCPOU*) {}

// The field order is the stream format, and Load must read the same sequence. The selection flag
// is written although Load discards it, since leaving it out would shift everything behind it.
void CCFCPin::Save(QDataStream& s) const
{
    s << m_bNegate << m_bSelected << m_bVisible << qint32(m_nElementID) << qint32(m_nPinIndex) << m_rcPin << m_strName
      << m_rcName << m_strReserved << m_rcReserved;
}

bool CCFCPin::Load(QDataStream& s)
{
    qint32 id = 0, index = 0;
    s >> m_bNegate >> m_bSelected >> m_bVisible >> id >> index >> m_rcPin >> m_strName >> m_rcName >> m_strReserved
        >> m_rcReserved;
    m_nElementID = id;
    m_nPinIndex = index;
    // A pin is never selected after loading, whatever the stream held.
    m_bSelected = false;
    // Besides a healthy stream, the three rectangles have to pass the sheet test, so a pin with
    // unacceptable coordinates makes the whole load fail.
    return s.status() == QDataStream::Ok && cfc::requireOnSheet(s, {}, {m_rcPin, m_rcName, m_rcReserved});
}

void CCFCPin::SetVar(CBaseDB* var)
{
    m_pVar = var;
}

CBaseDB* CCFCPin::GetVar() const
{
    return m_pVar.data();
}

// Black unless the pin's variable is forced. POUs of type 3 or 4 are judged by the type of their
// father, if they have one, and after that only types 0 and 1 can show the forced colour.
QColor CCFCPin::OnlineNameColour(CCFCPOU* pou) const
{
    if (!pou || !m_pVar)
        return QColor(0, 0, 0);
    int type = pou->GetPOUType();
    if ((type == 3 || type == 4) && pou->GetFatherPOU())
        type = pou->GetFatherPOU()->GetPOUType();
    if (type != 0 && type != 1)
        return QColor(0, 0, 0);
    return pou->IsVariableForced(m_pVar) ? pou->GetCFCColor(10) : QColor(0, 0, 0);
}

// Draws the pin as a horizontal stroke through the middle of its rectangle, or as half a stroke
// and a circle if it is negated. The painter's pen is restored at the end; its font is not, so a
// caller that needs the earlier font has to set it again.
void CCFCPin::DrawStroke(QPainter* painter, CCFCPOU* pou, const QColor& colour, bool input,
                         const QColor* nameColour) const
{
    const QPen old = painter->pen();
    painter->setPen(pinPen(colour));
    const int left = int(m_rcPin.x());
    const int right = int(m_rcPin.x() + m_rcPin.width());
    const int middle = int(m_rcPin.y() + m_rcPin.height() / 2);
    if (!m_bNegate) {
        painter->drawLine(left, middle, right, middle);
    } else {
        const int d = qAbs(right - left);
        // The circle takes the half of the pin next to the element body. For an input pin 12 wide
        // starting at x = 0, d is 12 and the diameter 4: the stroke runs from 0 to 6, the circle
        // from 7 to 11, and its top lies 3 above the middle.
        const int diameter = d / 2 - 2;
        const int top = middle - d / 4;
        if (input) {
            painter->drawEllipse(left + d / 2 + 1, top, diameter, diameter);
            painter->drawLine(left, middle, left + d / 2, middle);
        } else {
            painter->drawEllipse(left + 1, top, diameter, diameter);
            painter->drawLine(left + d / 2, middle, right, middle);
        }
    }
    if (!m_strName.isEmpty()) {
        if (pou)
            painter->setFont(pou->GetFont());
        // The name keeps the stroke's colour if none is given, which is how offline drawing
        // highlights it together with the pin.
        if (nameColour)
            painter->setPen(*nameColour);
        painter->drawText(GetNameRect(), (input ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, m_strName);
    }
    painter->setPen(old);
}

// --- CCFCInputPin -----------------------------------------------------------------------

CCFCInputPin::CCFCInputPin() = default;

// Leaves the line alone, because the output pin at the other end owns it. Deleting it here as well
// would free it twice.
CCFCInputPin::~CCFCInputPin() = default;

// Removes the connection for good. The line has to leave the source pin's list before it is
// deleted, or that pin would keep a dangling pointer and delete the line again in its destructor.
void CCFCInputPin::DeleteLines(CCFCPOU* pou)
{
    if (!m_pLine)
        return;
    CCFCLine* line = m_pLine;
    m_pLine = nullptr;
    if (pou)
        if (CCFCOutputPin* source = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
            source->RemoveLine(line);
    // RemoveLine has normally taken the line off the scene already. This covers the case where no
    // POU was given or no source pin was found.
    if (line->scene())
        line->scene()->removeItem(line);
    delete line;
}

void CCFCInputPin::SelectLines()
{
    if (m_pLine)
        m_pLine->SetSelected(true);
}

// Unhooks the line from both ends but does not delete it. No pin owns it afterwards, so the caller
// must keep the pointer, for example to hand it back through AttachLines.
void CCFCInputPin::DetachLines(CCFCPOU* pou)
{
    if (!m_pLine)
        return;
    if (pou)
        if (CCFCOutputPin* source =
                pou->GetOutputPinByIDAndIndex(m_pLine->GetOutputElementID(), m_pLine->GetOutputPinIndex()))
            source->RemoveLine(m_pLine);
    m_pLine = nullptr;
}

void CCFCInputPin::AttachLines(CCFCPOU* pou, const QList<CCFCLine*>& lines)
{
    if (lines.isEmpty())
        return;
    // An input takes a single line, so with several in the list the last one wins. A line that the
    // pin held before is replaced without being deleted.
    m_pLine = lines.last();
    if (pou)
        if (CCFCOutputPin* source =
                pou->GetOutputPinByIDAndIndex(m_pLine->GetOutputElementID(), m_pLine->GetOutputPinIndex()))
            source->AddLine(m_pLine);
}

// The middle of the left edge, where a line arrives; an output pin uses the right edge. A pin at
// (10, 21), 10 wide and 9 high, gives (10, 25), the same height at which DrawStroke draws.
QPoint CCFCInputPin::GetLinkPoint() const
{
    return QPoint(int(m_rcPin.x()), int(m_rcPin.y() + m_rcPin.height() / 2));
}

// Returns -1 when nothing is connected, as GetSourcePinIndex does, so test for it before looking
// up an element.
int CCFCInputPin::GetSourceElementID() const
{
    return m_pLine ? m_pLine->GetOutputElementID() : -1;
}

int CCFCInputPin::GetSourcePinIndex() const
{
    return m_pLine ? m_pLine->GetOutputPinIndex() : -1;
}

CCFCOutputPin* CCFCInputPin::GetSourcePin(CCFCPOU* pou) const
{
    if (!pou || !m_pLine)
        return nullptr;
    return pou->GetOutputPinByIDAndIndex(m_pLine->GetOutputElementID(), m_pLine->GetOutputPinIndex());
}

// Takes the line out of the source pin's list and off the scene but keeps m_pLine. ReturnToSource
// depends on that, since it finds the source through the IDs stored in the line.
void CCFCInputPin::ReleaseFromSource(CCFCPOU* pou)
{
    if (CCFCOutputPin* source = GetSourcePin(pou))
        source->RemoveLine(m_pLine);
}

void CCFCInputPin::ReturnToSource(CCFCPOU* pou)
{
    // AddLine appends without looking for duplicates. The test here makes a second call harmless,
    // where the line would otherwise be listed, drawn and deleted twice.
    if (CCFCOutputPin* source = GetSourcePin(pou))
        if (!source->GetLines().contains(m_pLine))
            source->AddLine(m_pLine);
}

// Cuts the connection unless its source element is in the list. An empty list therefore always
// deletes the line, and null entries are skipped.
void CCFCInputPin::DeleteLineUnlessFrom(CCFCPOU* pou, const QList<CCFCElement*>& list)
{
    if (!m_pLine)
        return;
    for (const CCFCElement* e : list)
        if (e && e->GetID() == m_pLine->GetOutputElementID())
            return;
    // Must come before m_pLine is cleared, because it reads the pointer to find the source pin.
    ReleaseFromSource(pou);
    CCFCLine* line = m_pLine;
    m_pLine = nullptr;
    if (line->scene())
        line->scene()->removeItem(line);
    delete line;
}

void CCFCInputPin::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    // Clears what the last online drawing left behind, so that the pin does not start with an old
    // energised state when it goes online again.
    m_bOnlineTrue = false;
    QColor colour;
    if (m_pLine) {
        bool sourceSelected = false;
        if (pou)
            if (CCFCOutputPin* source =
                    pou->GetOutputPinByIDAndIndex(m_pLine->GetOutputElementID(), m_pLine->GetOutputPinIndex()))
                sourceSelected = source->IsSelected();
        // Selecting either end highlights both: the input looks at its source here, and the output
        // looks at its targets through IsTargetSelected.
        colour = (m_bSelected || sourceSelected) ? COptionsInfo::GetClrHighLight() : QColor(0, 0, 0);
    } else {
        colour = m_bSelected ? COptionsInfo::GetClrHighLight() : kOpenPin;
    }
    DrawStroke(painter, pou, colour, true);
    if (m_pLine)
        m_pLine->DrawOffLine(painter, pou);
}

void CCFCInputPin::DrawOnLine(QPainter* painter, CCFCPOU* pou, CCFCElement*)
{
    DrawStrokeAndName(painter, pou);
    if (m_pLine)
        m_pLine->DrawOnLine(painter, pou);
}

// Online stroke without the connecting line. The name gets a colour of its own, so a forced
// variable stays visible on an energised pin.
void CCFCInputPin::DrawStrokeAndName(QPainter* painter, CCFCPOU* pou)
{
    const QColor name = OnlineNameColour(pou);
    DrawStroke(painter, pou, m_bOnlineTrue ? COptionsInfo::GetClrEnergyStream() : QColor(0, 0, 0), true, &name);
}

// --- CCFCOutputPin ----------------------------------------------------------------------

CCFCOutputPin::CCFCOutputPin() = default;

// Frees the lines, as this pin owns them. It has no POU to look up the input pins and cannot tell
// them, so DeleteLines should run first if the targets live on. A QGraphicsScene item is taken off
// its scene before it is deleted.
CCFCOutputPin::~CCFCOutputPin()
{
    for (CCFCLine* line : qAsConst(m_lines)) {
        if (line->scene())
            line->scene()->removeItem(line);
        delete line;
    }
}

void CCFCOutputPin::DeleteLines(CCFCPOU* pou)
{
    // Works on a copy with the member already emptied, so the pin holds no pointer to a line that
    // is being deleted.
    const QList<CCFCLine*> lines = m_lines;
    m_lines.clear();
    for (CCFCLine* line : lines) {
        if (pou)
            if (CCFCInputPin* target = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
                if (target->GetLine() == line)
                    target->SetLine(nullptr);
        if (line->scene())
            line->scene()->removeItem(line);
        delete line;
    }
}

void CCFCOutputPin::SelectLines()
{
    for (CCFCLine* line : qAsConst(m_lines))
        line->SetSelected(true);
}

void CCFCOutputPin::DetachLines(CCFCPOU* pou)
{
    for (CCFCLine* line : qAsConst(m_lines)) {
        CCFCInputPin* target =
            pou ? pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()) : nullptr;
        if (target) {
            if (line->scene())
                line->scene()->removeItem(line);
            target->SetLine(nullptr);
        }
    }
    // The lines are dropped from the list, not deleted. From here on the caller is responsible for
    // them until AttachLines puts them back.
    m_lines.clear();
}

void CCFCOutputPin::AttachLines(CCFCPOU* pou, const QList<CCFCLine*>& lines)
{
    for (CCFCLine* line : lines) {
        AddLine(line);
        if (pou)
            if (CCFCInputPin* target = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
                target->SetLine(line);
    }
}

QPoint CCFCOutputPin::GetLinkPoint() const
{
    return QPoint(int(m_rcPin.x() + m_rcPin.width()), int(m_rcPin.y() + m_rcPin.height() / 2));
}

// Makes this pin the owner of the line and brings the line onto the POU's scene. It does not touch
// the input pin, so the caller must set that side, as AttachLines does. Duplicates are not
// filtered out.
void CCFCOutputPin::AddLine(CCFCLine* line)
{
    if (!line)
        return;
    m_lines.append(line);
    line->UpdateBoundingRect();
    if (CCFCPOU* pou = line->GetPOU())
        if (QGraphicsScene* scene = pou->GetCFCScene())
            if (line->scene() != scene)
                scene->addItem(line);
}

// Changes the order only; it cannot add or remove a line. A list of a different length, or one
// with a line this pin does not hold, is ignored. The order shows in the saved stream and in
// JunctionPoints, which treats the first line differently.
void CCFCOutputPin::SetLinesInOrder(const QList<CCFCLine*>& lines)
{
    if (lines.size() != m_lines.size())
        return;
    for (CCFCLine* line : lines)
        if (!m_lines.contains(line))
            return;
    m_lines = lines;
}

// Removes the line from the list and the scene, but leaves it alive. Whoever calls this has to
// delete the line or pass it on.
void CCFCOutputPin::RemoveLine(CCFCLine* line)
{
    if (!line)
        return;
    m_lines.removeOne(line);
    if (line->scene())
        line->scene()->removeItem(line);
}

bool CCFCOutputPin::IsTargetSelected(CCFCPOU* pou) const
{
    if (!pou)
        return false;
    for (CCFCLine* line : m_lines)
        if (CCFCInputPin* target = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
            if (target->IsSelected())
                return true;
    return false;
}

CCFCInputPin* CCFCOutputPin::TargetPin(CCFCPOU* pou, const CCFCLine* line)
{
    if (!pou || !line)
        return nullptr;
    return pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex());
}

// Clears the input side of the chosen lines while they stay in m_lines. ReturnToTargets can then
// restore the links with the same condition. A target that already points to another line is left
// as it is.
void CCFCOutputPin::ReleaseTargets(CCFCPOU* pou, const std::function<bool(const CCFCLine*)>& chosen)
{
    for (CCFCLine* line : qAsConst(m_lines))
        if (chosen(line))
            if (CCFCInputPin* target = TargetPin(pou, line))
                if (target->GetLine() == line)
                    target->SetLine(nullptr);
}

void CCFCOutputPin::ReturnToTargets(CCFCPOU* pou, const std::function<bool(const CCFCLine*)>& chosen)
{
    for (CCFCLine* line : qAsConst(m_lines))
        if (chosen(line))
            if (CCFCInputPin* target = TargetPin(pou, line))
                target->SetLine(line);
}

void CCFCOutputPin::DeleteLinesUnlessTo(CCFCPOU* pou, const QList<CCFCElement*>& list)
{
    // RemoveLine shortens m_lines during the loop, so the loop runs over a copy.
    const QList<CCFCLine*> lines = m_lines;
    for (CCFCLine* line : lines) {
        bool inside = false;
        for (const CCFCElement* e : list)
            if (e && e->GetID() == line->GetInputElementID())
                inside = true;
        if (inside)
            continue;
        RemoveLine(line);
        // The line is off the list but still alive, so its stored IDs can still lead to the
        // target. Without a POU the lookup gives null and the line is deleted all the same.
        if (CCFCInputPin* target = TargetPin(pou, line))
            if (target->GetLine() == line)
                target->SetLine(nullptr);
        delete line;
    }
}

void CCFCOutputPin::SetTargetsOnlineTrue(bool on, CCFCPOU* pou)
{
    for (CCFCLine* line : qAsConst(m_lines))
        line->SetTargetOnlineTrue(on, pou);
}

void CCFCOutputPin::SetLinesOnlineTrue(bool on)
{
    for (CCFCLine* line : qAsConst(m_lines))
        line->SetOnlineTrue(on);
}

// Lines are stored with the output pin only, so each connection appears once in the stream.
void CCFCOutputPin::Save(QDataStream& s) const
{
    CCFCPin::Save(s);
    s << qint32(m_lines.size());
    for (const CCFCLine* line : m_lines)
        line->Save(s);
}

bool CCFCOutputPin::Load(QDataStream& s)
{
    if (!CCFCPin::Load(s))
        return false;
    qint32 n = 0;
    if (!cfc::readCountOrNone(s, n, cfc::kMinLineBytes, vp::kMaxStreamCount))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        auto* line = new CCFCLine;
        // Appended before it is read: if loading fails halfway, the line already belongs to the
        // pin and its destructor frees it.
        m_lines.append(line);
        if (!line->Load(s))
            return false;
    }
    // The input pins have not been told about these lines yet; loading fills only this side of the
    // connection.
    return true;
}

void CCFCOutputPin::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    m_bOnlineTrue = false;
    QColor colour;
    if (m_bSelected || IsTargetSelected(pou))
        colour = COptionsInfo::GetClrHighLight();
    else
        colour = m_lines.isEmpty() ? kOpenPin : QColor(0, 0, 0);
    DrawStroke(painter, pou, colour, false);
    // Two passes put selected lines on top, so their highlight is not covered where lines share a
    // stretch. The junction dots follow last and lie above both.
    for (CCFCLine* line : qAsConst(m_lines))
        if (!line->IsSelected())
            line->DrawOffLine(painter, pou);
    for (CCFCLine* line : qAsConst(m_lines))
        if (line->IsSelected())
            line->DrawOffLine(painter, pou);
    DrawJunctions(painter, pou);
}

void CCFCOutputPin::DrawOnLine(QPainter* painter, CCFCPOU* pou, CCFCElement*)
{
    const QColor name = OnlineNameColour(pou);
    DrawStroke(painter, pou, m_bOnlineTrue ? COptionsInfo::GetClrEnergyStream() : QColor(0, 0, 0), false, &name);
    for (CCFCLine* line : qAsConst(m_lines))
        line->DrawOnLine(painter, pou);
    DrawJunctions(painter, pou);
}

namespace {

// -1 none (zero length), 0 down, 1 up, 2 right, 3 left.
int directionOf(const QPoint& a, const QPoint& b)
{
    if (a == b)
        return -1;
    if (a.x() == b.x())
        return b.y() > a.y() ? 0 : 1;
    if (a.y() == b.y())
        return b.x() > a.x() ? 2 : 3;
    // Slanted segments get 4 to 7, for example 7 for right and down. IsTurningPoint accepts only 0
    // to 3 as straight, so a point on a slanted run counts as a turn.
    return 4 + (b.x() > a.x() ? 1 : 0) + (b.y() > a.y() ? 2 : 0);
}

bool strictlyBetween(int v, int a, int b)
{
    return v > qMin(a, b) && v < qMax(a, b);
}

}  // namespace

// The two end points count as turns, as does every inner point where the direction changes or a
// neighbouring segment has no length. In (0,0), (5,0), (9,0) the middle point has direction 2 on
// both sides and is no turn.
bool CCFCOutputPin::IsTurningPoint(const QVector<QPoint>& line, int j) const
{
    if (j <= 0 || j >= line.size() - 1)
        return true;
    const int before = directionOf(line[j - 1], line[j]);
    const int after = directionOf(line[j], line[j + 1]);
    return !(before >= 0 && before < 4 && before == after);
}

// Walks through the segments of all lines and keeps in s how the lines seen so far touch p. Values
// 1 to 4 mean a segment leaves p down, up, left or right; 5 and 6 mean a last segment ends there
// horizontally or vertically; 7 and 8 mean one or more vertical runs pass through, and 9 a
// horizontal one. If one line turns down at p (1) and another runs on horizontally, the
// combination does not match and p is a branch.
bool CCFCOutputPin::IsBranchPoint(const QPoint& p)
{
    int& s = m_nState;
    s = 0;
    for (const CCFCLine* line : qAsConst(m_lines)) {
        const QVector<QPoint>& pts = line->Polyline();
        const int n = pts.size();
        for (int i = 0; i + 1 < n; ++i) {
            const QPoint a = pts[i], b = pts[i + 1];
            // The end of a segment counts only for the last one of a line with more than two
            // points. At inner corners the next segment starts at the same point and is counted
            // instead.
            const bool last = i == n - 2 && n > 2;
            if (a.x() == b.x()) {
                if (p == a && b.y() > a.y()) {
                    if (s == 0) s = 1; else if (s != 1) return true;
                } else if (p == a && b.y() < a.y()) {
                    if (s == 0) s = 2; else if (s != 2) return true;
                } else if (p.x() == a.x() && strictlyBetween(p.y(), a.y(), b.y())) {
                    if (s == 0) s = 7;
                    else if (s == 7) s = 8;
                    else if (s == 8) {}
                    else if (s == 5) return false;
                    else return true;
                } else if (last && p == b) {
                    if (s == 0) s = 6; else if (s != 9) return true;
                }
            } else if (a.y() == b.y()) {
                if (p == a && b.x() > a.x()) {
                    if (s == 0) s = 4; else if (s != 4) return true;
                } else if (p == a && b.x() < a.x()) {
                    if (s == 0) s = 3; else if (s != 3) return true;
                } else if (p.y() == a.y() && strictlyBetween(p.x(), a.x(), b.x())) {
                    if (s == 0) s = 9; else if (s != 6) return true;
                } else if (last && p == b) {
                    if (s == 0) s = 5;
                    else if (s == 7 || s == 8) return false;
                    else return true;
                }
            }
        }
    }
    // Vertical runs alone make p a branch only if there were at least two of them.
    return s == 8;
}

// Collects the dots from the turning points, each position once. Straight two-point lines have no
// corner to examine, so they mark their common start instead: the first line in the list adds
// none, a later one does. Once a two-point line has been seen, longer lines after it mark their
// start as well.
QList<QPoint> CCFCOutputPin::JunctionPoints()
{
    QList<QPoint> dots;
    auto add = [&dots](const QPoint& p) {
        if (!dots.contains(p))
            dots.append(p);
    };
    bool twoPointSeen = false;
    for (int q = 0; q < m_lines.size(); ++q) {
        const QVector<QPoint>& pts = m_lines[q]->Polyline();
        if (pts.size() < 2)
            continue;
        for (int j = 0; j < pts.size(); ++j) {
            if (!IsTurningPoint(pts, j))
                continue;
            if (pts.size() == 2) {
                twoPointSeen = true;
                if (q > 0)
                    add(pts.first());
            } else if (twoPointSeen && j == 0) {
                add(pts.first());
            } else if (IsBranchPoint(pts[j])) {
                add(pts[j]);
            }
        }
    }
    return dots;
}

void CCFCOutputPin::DrawJunctions(QPainter* painter, CCFCPOU*)
{
    const QList<QPoint> dots = JunctionPoints();
    if (dots.isEmpty())
        return;
    const QBrush oldBrush = painter->brush();
    const QPen oldPen = painter->pen();
    painter->setBrush(Qt::black);
    painter->setPen(Qt::black);
    // The 6 by 6 box starts 3 units left of and above the point, which centres the dot on it.
    for (const QPoint& p : dots)
        painter->drawEllipse(QRect(p.x() - 3, p.y() - 3, 6, 6));
    painter->setBrush(oldBrush);
    painter->setPen(oldPen);
}

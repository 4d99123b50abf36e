/*
 * Turns two end points into the polyline of a chart line that bends around areas the POU reports
 * as occupied. FindPath is the way in: it either draws a straight line or computes candidate bends
 * and lets RouteOrthogonal work through its stages, with the straight line as fallback. Points are
 * written directly into the line's own polyline, so a failed attempt has to cut it back to the
 * start point before the next one appends. The candidate index lives in the object, so a search
 * resumes from its current value instead of the middle.
 */
#include <cfc/CFindPathMethod.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElement.h>
#include <cfc/CFCLine.h>

#include <QtGlobal>

namespace {

// The candidates are tried from the middle to the target, then back
// towards the source.
constexpr int kOrder[11] = {5, 6, 7, 8, 9, 10, 4, 3, 2, 1, 0};

// Gives the place from which a candidate search goes on: candidate 10 is at position 5, which
// leaves 10, 4, 3, 2, 1, 0 to try. An unlisted value gives 11, so the search loops do not run at
// all.
int orderPosition(int candidate)
{
    for (int i = 0; i < 11; ++i)
        if (kOrder[i] == candidate)
            return i;
    return 11;
}

}  // namespace

CFindPathMethod::CFindPathMethod() = default;

CFindPathMethod::~CFindPathMethod() = default;

bool CFindPathMethod::IsBlocked(const QRectF& r, CCFCPOU* pou) const
{
    // Segments drawn leftwards or upwards arrive with a negative width or height: from x 100 to x
    // 40 the width is -60, which normalized() turns into x 40, width 60. Without a POU nothing is
    // blocked.
    return pou && pou->IsGridInCFCElementMap(r.normalized());
}

bool CFindPathMethod::Blocked(const QPoint& p, const QPoint& q, CCFCPOU* pou) const
{
    return IsBlocked(QRectF(p.x(), p.y(), q.x() - p.x(), q.y() - p.y()), pou);
}

void CFindPathMethod::FindPath(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou)
{
    if (!line)
        return;
    if (!m_bAutoRoute) {
        RouteStraight(x0, y0, x1, y1, line);
        return;
    }
    line->SetStraight(false);
    line->Polyline().clear();
    line->Polyline().append(QPoint(x0, y0));
    ComputeCandidates(x0, y0, x1, y1);
    if (!RouteOrthogonal(x0, y0, x1, y1, line, pou))
        RouteStraight(x0, y0, x1, y1, line);
}

void CFindPathMethod::ComputeCandidates(int x0, int y0, int x1, int y1)
{
    // In 64 bits: (k + 1) twelfths of a span between two ints need not fit
    // an int, the point they lead to (between the two) does.
    for (int k = 0; k <= 10; ++k) {
        // For x0 = 0 and x1 = 120 the bends lie at 10, 20 up to 110, with index 5 at the middle,
        // 60. The end points themselves are never candidates.
        m_horizontal[k] = QPoint(int(x0 + (qint64(k + 1) * (qint64(x1) - x0)) / 12), y0);
        m_vertical[k] = QPoint(x0, int(y0 + (qint64(k + 1) * (qint64(y1) - y0)) / 12));
    }
}

void CFindPathMethod::RouteStraight(int x0, int y0, int x1, int y1, CCFCLine* line)
{
    if (!line)
        return;
    line->SetStraight(true);
    line->Polyline() = QVector<QPoint>{QPoint(x0, y0), QPoint(x1, y1)};
}

// Goes round in three segments through a level k grid steps above the start, then below, widening
// k each time. Answers 1 with the route in the polyline, 0 when the way down is blocked and
// stopOnBlockedBelow is set, and -1 without a usable grid or room. Expects a non-null line and POU
// and a polyline holding only the start point.
int CFindPathMethod::Detour(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou, bool stopOnBlockedBelow)
{
    const QPoint s(x0, y0), e(x1, y1);
    QVector<QPoint>& poly = line->Polyline();
    const int g = pou->GetGridWidth();
    if (g <= 0)
        return -1;
    const int hg = pou->GetViewSizeOnlyWithGrid().height();
    auto reset = [&poly, s]() { poly = QVector<QPoint>{s}; };
    for (int k = 1;; ++k) {
        const int step = k * g;
        // Above.
        const QPoint a1(x0, y0 - step), a2(x1, y0 - step);
        if (Free(s, a1, pou)) {
            poly.append(a1);
            if (Free(a1, a2, pou)) {
                poly.append(a2);
                if (Free(a2, e, pou)) {
                    poly.append(e);
                    return 1;
                }
            }
            reset();
        }
        // Below.
        const QPoint b1(x0, y0 + step), b2(x1, y0 + step);
        if (Blocked(s, b1, pou)) {
            if (stopOnBlockedBelow)
                return 0;
        } else {
            poly.append(b1);
            if (Free(b1, b2, pou)) {
                poly.append(b2);
                if (Free(b2, e, pou)) {
                    poly.append(e);
                    return 1;
                }
            }
            reset();
        }
        // Stops once the next step would leave the sheet on either side. With g = 20 and y0 = 50,
        // levels 30 and 70, then 10 and 90 are tried; the third step needs 60, more than 50.
        if (qint64(k + 1) * g > y0 || qint64(k + 1) * g > qint64(g) * hg - y0)
            return -1;
    }
}

bool CFindPathMethod::RouteOrthogonal(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou)
{
    if (!line || !pou)
        return false;
    const QPoint s(x0, y0), e(x1, y1);
    QVector<QPoint>& poly = line->Polyline();
    poly = QVector<QPoint>{s};
    auto route = [&poly](std::initializer_list<QPoint> points) {
        for (const QPoint& p : points)
            poly.append(p);
        return true;
    };
    auto reset = [&poly, s]() { poly = QVector<QPoint>{s}; };
    const int g = pou->GetGridWidth();
    const int dx = qAbs(x1 - x0);

    // Stage 1: bend at the source.
    if (Blocked(s, QPoint(x0 + dx / 12, y0), pou) && Free(s, QPoint(x0, y1), pou) && Free(QPoint(x0, y1), e, pou))
        return route({QPoint(x0, y1), e});

    // Stage 2: bend at the target.
    if (Blocked(QPoint(x1 - dx / 6, y1), e, pou) && Free(QPoint(x1, y1), QPoint(x1, y0), pou)
        && Free(s, QPoint(x1, y0), pou))
        return route({QPoint(x1, y0), e});

    // Stage 3: a free horizontal lane between the two levels; final.
    if (x1 > x0 && Blocked(s, QPoint(x1, y0), pou) && Blocked(QPoint(x0, y1), e, pou)) {
        // With a grid of 0 the lane would never move and the loop below could run forever.
        if (g <= 0)
            return false;
        const qint64 hg = pou->GetViewSizeOnlyWithGrid().height();
        int lane = 0;
        bool found = false;
        for (int k = 1; !found; ++k) {
            // Lanes alternate outwards from the source level, below first: for y0 = 100 and g = 20
            // they are 120, 80, 140, 60.
            lane = y0 + k * g;
            if (Free(QPoint(x0, lane), QPoint(x1, lane), pou)) {
                found = true;
                break;
            }
            reset();
            if (qint64(k + 1) * g > y0 || qint64(k + 1) * g > qint64(g) * hg - y0)
                return false;
            lane = y0 - k * g;
            if (Free(QPoint(x0, lane), QPoint(x1, lane), pou)) {
                found = true;
                break;
            }
            reset();
        }
        // The lane search tested only the horizontal part. The two vertical parts are tested here
        // once, and a blocked one ends the routing without trying a further lane.
        if (Blocked(s, QPoint(x0, lane), pou) || Blocked(QPoint(x1, lane), e, pou))
            return false;
        return route({QPoint(x0, lane), QPoint(x1, lane), e});
    }

    // Stage 4: backwards between two boxes, around the source.
    CCFCElement* target = pou->GetCFCElementByID(line->GetInputElementID());
    CCFCElement* source = pou->GetCFCElementByID(line->GetOutputElementID());
    if (target && source && target->inherits("CCFCBox") && source->inherits("CCFCBox") && x0 > x1) {
        const int result = Detour(x0, y0, x1, y1, line, pou, true);
        if (result == 1)
            return true;
        // A negative result ends the routing, while 0 falls through to the later stages.
        if (result < 0)
            return false;
        reset();
    }

    // Stage 5: near ends and candidates.
    if (dx < g && qAbs(y1 - y0) < g)
        return route({e});
    if (x1 > x0) {
        if (x1 - x0 >= 2 * g) {
            // Moves the middle bend by 4 units per input pin index, so that lines to neighbouring
            // pins do not share one vertical: pin 2 bends 8 units further left when the target
            // lies lower, further right when it lies higher.
            const int shift = 4 * line->GetInputPinIndex();
            if (y1 > y0)
                m_horizontal[5].rx() -= shift;
            else if (y1 < y0)
                m_horizontal[5].rx() += shift;
        }
        for (int i = orderPosition(m_nCandidate); i < 11; ++i) {
            m_nCandidate = kOrder[i];
            const QPoint c = m_horizontal[m_nCandidate];
            const QPoint turn(c.x(), y1);
            // The test starts one unit right of the source, which keeps the start point itself out
            // of it.
            if (Free(QPoint(x0 + 1, y0), c, pou) && Free(c, turn, pou) && Free(turn, e, pou))
                return route({c, turn, e});
            reset();
        }
        return false;
    }
    // On equal levels all vertical candidates coincide with the source point, so only a detour
    // above or below can lead back to a target that is not to the right.
    if (y1 == y0)
        return Detour(x0, y0, x1, y1, line, pou, false) == 1;
    for (int i = orderPosition(m_nCandidate); i < 11; ++i) {
        m_nCandidate = kOrder[i];
        const QPoint c = m_vertical[m_nCandidate];
        const QPoint turn(x1, c.y());
        if (Free(s, c, pou) && Free(c, turn, pou) && Free(turn, e, pou))
            return route({c, turn, e});
        reset();
    }
    return false;
}

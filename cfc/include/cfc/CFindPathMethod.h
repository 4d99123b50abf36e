#pragma once
// The course of one connection line: an orthogonal route of at most three
// segments around the elements of the chart, or, when routing is off or no
// route exists, the direct segment (the line's straight flag). A router
// serves one line once.

#include <QObject>
#include <QPoint>
#include <QRectF>

class CCFCLine;
class CCFCPOU;

class CFindPathMethod : public QObject {
    Q_OBJECT
public:
    CFindPathMethod();
    ~CFindPathMethod() override;

    void SetAutoRoute(bool on) { m_bAutoRoute = on; }
    void FindPath(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou);
    void ComputeCandidates(int x0, int y0, int x1, int y1);
    bool RouteOrthogonal(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou);
    void RouteStraight(int x0, int y0, int x1, int y1, CCFCLine* line);
    bool IsBlocked(const QRectF& r, CCFCPOU* pou) const;

    QPoint HorizontalCandidate(int k) const { return m_horizontal[k]; }
    QPoint VerticalCandidate(int k) const { return m_vertical[k]; }

private:
    bool Blocked(const QPoint& p, const QPoint& q, CCFCPOU* pou) const;
    bool Free(const QPoint& p, const QPoint& q, CCFCPOU* pou) const { return !Blocked(p, q, pou); }
    // The detour search above and below S; stopOnBlockedBelow ends the
    // search (answer false, no route) when the first leg below is blocked.
    int Detour(int x0, int y0, int x1, int y1, CCFCLine* line, CCFCPOU* pou, bool stopOnBlockedBelow);

    QPoint m_horizontal[11];
    QPoint m_vertical[11];
    int m_nCandidate = 5;
    bool m_bAutoRoute = false;
};

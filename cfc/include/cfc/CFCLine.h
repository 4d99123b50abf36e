#pragma once
// One directed connection from an output pin to an input pin. Both ends are
// stored as (element id, pin index), never as pointers, so that a line
// survives renumbering, copying and saving; the course is the polyline the
// router computed between the two link points.

#include <QGraphicsItem>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QVector>

class CCFCPOU;
class CCFCPin;
class QDataStream;
class QPainter;

class CCFCLine : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CCFCLine();
    // A routed line between two pins (in either order), not yet attached.
    CCFCLine(CCFCPOU* pou, CCFCPin* a, CCFCPin* b);
    ~CCFCLine() override;

    virtual void Save(QDataStream& s) const;
    // False when the stream failed.
    virtual bool Load(QDataStream& s);

    QRectF boundingRect() const override { return m_rcBounding; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Fills both ends from the pins, routes (straight while elements are
    // moved) and attaches the line to both pins.
    void LinkPins(CCFCPOU* pou, CCFCPin* a, CCFCPin* b);
    void UnlinkPins(CCFCPOU* pou);
    void UpdateBoundingRect();
    bool CrossesRect(CCFCPOU* pou, const QRectF& r) const;
    void SetTargetOnlineTrue(bool on, CCFCPOU* pou);
    bool IsBoolTarget(CCFCPOU* pou) const;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou);
    void DrawOnLine(QPainter* painter, CCFCPOU* pou);

    bool IsOnlineTrue() const { return m_bOnlineTrue; }
    void SetOnlineTrue(bool on) { m_bOnlineTrue = on; }
    bool IsStraight() const { return m_bStraight; }
    void SetStraight(bool straight) { m_bStraight = straight; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    QPoint GetOutputPoint() const { return m_ptOutput; }
    QPoint GetInputPoint() const { return m_ptInput; }
    void SetOutputPoint(const QPoint& p) { m_ptOutput = p; }
    void SetInputPoint(const QPoint& p) { m_ptInput = p; }
    int GetInputElementID() const { return m_nInputElementID; }
    void SetInputElementID(int id) { m_nInputElementID = id; }
    int GetInputPinIndex() const { return m_nInputPinIndex; }
    void SetInputPinIndex(int index) { m_nInputPinIndex = index; }
    int GetOutputElementID() const { return m_nOutputElementID; }
    void SetOutputElementID(int id) { m_nOutputElementID = id; }
    int GetOutputPinIndex() const { return m_nOutputPinIndex; }
    void SetOutputPinIndex(int index) { m_nOutputPinIndex = index; }
    QVector<QPoint>& Polyline() { return m_polyline; }
    const QVector<QPoint>& Polyline() const { return m_polyline; }
    void SetPOU(CCFCPOU* pou) { m_pPOU = pou; }
    CCFCPOU* GetPOU() const { return m_pPOU; }
    qreal GetSavedZValue() const { return m_savedZ; }

    // A copy of every field (ends, points, flags, polyline), not attached.
    CCFCLine* Clone() const;

private:
    void FillEnds(CCFCPOU* pou, CCFCPin* a, CCFCPin* b, bool autoRoute);
    void DrawCourse(QPainter* painter, CCFCPOU* pou, const QColor& colour, const QColor& arrowFill);

    bool m_bOnlineTrue = false;
    bool m_bStraight = true;
    bool m_bSelected = false;
    QPoint m_ptOutput;
    QPoint m_ptInput;
    int m_nInputElementID = 0;
    int m_nInputPinIndex = 0;
    int m_nOutputElementID = 0;
    int m_nOutputPinIndex = 0;
    QVector<QPoint> m_polyline;
    CCFCPOU* m_pPOU = nullptr;
    QRectF m_rcBounding;
    qreal m_savedZ = 0;
};

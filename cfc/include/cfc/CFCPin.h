#pragma once
// Connection points of CFC elements. Input pins sit on the left edge and
// refer to at most one line; output pins sit on the right edge and own the
// lines that leave them (fan-out). A pin knows its owner by element id and
// its own index only; the owning element draws it.

#include <QList>

#include <functional>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>

class CBaseDB;
class CCFCElement;
class CCFCLine;
class CCFCOutputPin;
class CCFCPOU;
class QDataStream;
class QPainter;

class CCFCPin : public QObject {
    Q_OBJECT
public:
    CCFCPin();
    ~CCFCPin() override;

    virtual void DeleteLines(CCFCPOU* pou);
    virtual void SelectLines();
    virtual bool HasLine() const;
    virtual void DetachLines(CCFCPOU* pou);
    virtual void AttachLines(CCFCPOU* pou, const QList<CCFCLine*>& lines);
    virtual QPoint GetLinkPoint() const;
    virtual void DrawOnLine(QPainter* painter, CCFCPOU* pou, CCFCElement* owner);
    virtual void DrawOffLine(QPainter* painter, CCFCPOU* pou);
    virtual void Save(QDataStream& s) const;
    // False when the stream failed or the record is damaged.
    virtual bool Load(QDataStream& s);
    bool IsLinked() const { return HasLine(); }

    void SetElementID(int id) { m_nElementID = id; }
    int GetElementID() const { return m_nElementID; }
    void SetPinIndex(int index) { m_nPinIndex = index; }
    int GetPinIndex() const { return m_nPinIndex; }
    void SetPinRect(qreal x, qreal y, qreal w, qreal h) { m_rcPin = QRectF(x, y, w, h); }
    void SetPinRect(const QRectF& r) { m_rcPin = r; }
    QRectF GetPinRect() const { return m_rcPin; }
    void SetPinName(const QString& name) { m_strName = name; }
    QString GetPinName() const { return m_strName; }
    void SetNameRect(qreal x, qreal y, qreal w, qreal h) { m_rcName = QRectF(x, y, w, h); }
    void SetNameRect(const QRectF& r) { m_rcName = r; }
    QRectF GetNameRect() const { return m_rcName.normalized(); }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    void SetNegate(bool negate) { m_bNegate = negate; }
    bool IsNegate() const { return m_bNegate; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }
    void SetVar(CBaseDB* var);
    CBaseDB* GetVar() const;

protected:
    // Stroke (or negation circle) and name, in the given colour; the name
    // in its own colour when one is given.
    void DrawStroke(QPainter* painter, CCFCPOU* pou, const QColor& colour, bool input,
                    const QColor* nameColour = nullptr) const;
    // Online the name is black, or in the forced colour while the variable
    // behind the pin is forced (never in a function, which has no instance
    // the controller could force).
    QColor OnlineNameColour(CCFCPOU* pou) const;

    int m_nElementID = 0;
    int m_nPinIndex = 0;
    QRectF m_rcPin;
    QString m_strName;
    QRectF m_rcName;
    QString m_strReserved;
    QRectF m_rcReserved;
    bool m_bVisible = true;
    bool m_bNegate = false;
    bool m_bSelected = false;
    // Guarded: a compile may free the temporaries that online drawing
    // left here.
    QPointer<CBaseDB> m_pVar;
};

class CCFCInputPin : public CCFCPin {
    Q_OBJECT
public:
    CCFCInputPin();
    ~CCFCInputPin() override;

    void DeleteLines(CCFCPOU* pou) override;
    void SelectLines() override;
    bool HasLine() const override { return m_pLine != nullptr; }
    void DetachLines(CCFCPOU* pou) override;
    void AttachLines(CCFCPOU* pou, const QList<CCFCLine*>& lines) override;
    QPoint GetLinkPoint() const override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou, CCFCElement* owner) override;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    virtual bool IsInputPin() const { return true; }

    void SetLine(CCFCLine* line) { m_pLine = line; }
    CCFCLine* GetLine() const { return m_pLine; }
    int GetSourceElementID() const;
    int GetSourcePinIndex() const;
    // The output pin at the other end of the line; null without one.
    CCFCOutputPin* GetSourcePin(CCFCPOU* pou) const;
    // The line leaves (or rejoins) the source pin's list; this pin keeps it.
    void ReleaseFromSource(CCFCPOU* pou);
    void ReturnToSource(CCFCPOU* pou);
    // Deletes the line unless an element of the list has the id of its
    // source (the source pin forgets it too).
    void DeleteLineUnlessFrom(CCFCPOU* pou, const QList<CCFCElement*>& list);
    void SetOnlineTrue(bool on) { m_bOnlineTrue = on; }
    bool IsOnlineTrue() const { return m_bOnlineTrue; }
    void DrawStrokeAndName(QPainter* painter, CCFCPOU* pou);

private:
    CCFCLine* m_pLine = nullptr;
    bool m_bOnlineTrue = false;
};

class CCFCOutputPin : public CCFCPin {
    Q_OBJECT
public:
    CCFCOutputPin();
    // Deletes every line of the list.
    ~CCFCOutputPin() override;

    void DeleteLines(CCFCPOU* pou) override;
    void SelectLines() override;
    bool HasLine() const override { return !m_lines.isEmpty(); }
    void DetachLines(CCFCPOU* pou) override;
    void AttachLines(CCFCPOU* pou, const QList<CCFCLine*>& lines) override;
    QPoint GetLinkPoint() const override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou, CCFCElement* owner) override;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;

    const QList<CCFCLine*>& GetLines() const { return m_lines; }
    void AddLine(CCFCLine* line);
    // The same lines in another order (anything else is refused).
    void SetLinesInOrder(const QList<CCFCLine*>& lines);
    void RemoveLine(CCFCLine* line);
    void CollectLines(QList<CCFCLine*>& list) const { list.append(m_lines); }
    bool IsTargetSelected(CCFCPOU* pou) const;
    // The input pin at the other end of a line; null when it is gone.
    static CCFCInputPin* TargetPin(CCFCPOU* pou, const CCFCLine* line);
    // The target pins of the lines `chosen` picks forget (or get back)
    // their lines; the lines stay in this pin's list.
    void ReleaseTargets(CCFCPOU* pou, const std::function<bool(const CCFCLine*)>& chosen);
    void ReturnToTargets(CCFCPOU* pou, const std::function<bool(const CCFCLine*)>& chosen);
    // Deletes every line unless an element of the list has the id of its
    // target (the target pin forgets it too).
    void DeleteLinesUnlessTo(CCFCPOU* pou, const QList<CCFCElement*>& list);
    void SetTargetsOnlineTrue(bool on, CCFCPOU* pou);
    void SetLinesOnlineTrue(bool on);
    void SetOnlineTrue(bool on) { m_bOnlineTrue = on; }
    bool IsOnlineTrue() const { return m_bOnlineTrue; }
    // The points where fan-out lines separate; DrawJunctions draws a dot at each.
    QList<QPoint> JunctionPoints();
    void DrawJunctions(QPainter* painter, CCFCPOU* pou);

private:
    bool IsTurningPoint(const QVector<QPoint>& line, int j) const;
    bool IsBranchPoint(const QPoint& p);

    int m_nState = 0;
    QList<CCFCLine*> m_lines;
    bool m_bOnlineTrue = false;
};

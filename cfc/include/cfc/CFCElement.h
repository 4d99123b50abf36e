#pragma once
// The common base of everything that stands on a CFC sheet. An element is a
// Qt object (kinds are told apart by class name with QObject::inherits) and a
// graphics item of the POU's scene. Elements never point at each other: a
// line names both of its ends by (element id, pin index) and the POU's id
// map resolves them.

#include <iec/ElementTextInfo.h>

#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>

class CArrayMonitorInfo;
class CCFCInputPin;
class CCFCLine;
class CCFCOutputPin;
class CCFCPOU;
class CIECPOU;
class CCFCPin;
class QDataStream;
class QPainter;
struct tagXcgTreeNode;

// Record type codes of the stream (they differ from the insert modes).
namespace CFCType {
constexpr int Input = 0;
constexpr int Output = 1;
constexpr int Box = 2;
constexpr int Jump = 3;
constexpr int Return = 4;
constexpr int Label = 5;
constexpr int Comment = 6;
}  // namespace CFCType

class CCFCElement : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CCFCElement();
    ~CCFCElement() override;

    // --- operations every kind answers (the base's answers in brackets) ---
    virtual QString GetDisplayName() const;                         // ""
    virtual void DrawOffViewNeighbours(QPainter* painter, CCFCPOU* pou);
    virtual tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou);          // null
    virtual bool HitsBodyOrPin(qreal x, qreal y) const;             // true
    virtual void SetListIndex(int index);                           // ignored
    virtual int GetListIndex() const;                               // 0
    virtual void UnselectLines();
    virtual bool CheckElement(CCFCPOU* pou);                        // false
    virtual CCFCPin* FindSnapPin(CCFCPin* pin);                     // null
    virtual void ForgetLines();
    virtual void CollectLines(QList<CCFCLine*>& lines) const;
    virtual void DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list);
    virtual void StampIDInLines();
    virtual void StampIDInPins();
    virtual void CollectFeedingInputs(CCFCPOU* pou, QList<CCFCElement*>* list);
    virtual void CollectSiblingTargets(CCFCPOU* pou, QList<CCFCElement*>* list);
    virtual void CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list);
    virtual void AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list);
    virtual void DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list);
    virtual CCFCOutputPin* GetOutputPin(int index) const;           // null
    virtual CCFCInputPin* GetInputPin(int index) const;             // null
    virtual void RenumberPins();
    virtual bool SelectByClick(qreal x, qreal y, CCFCPOU* pou);     // false
    virtual void LayoutOffLine(CCFCPOU* pou);
    virtual void LayoutOnLine(CCFCPOU* pou);
    virtual void DrawOffLine(QPainter* painter, CCFCPOU* pou);
    virtual void DrawOnLine(QPainter* painter, CCFCPOU* pou);
    // The common record, then the kind's part. Load starts after the type
    // code (the POU read it) and answers false when the stream failed.
    virtual void Save(QDataStream& s) const;
    virtual bool Load(QDataStream& s);

    // --- graphics item ---
    QRectF boundingRect() const override { return m_rcBounding; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // --- fields ---
    void SetPosition(const QPoint& p) { m_ptPosition = p; }
    QPoint GetPosition() const { return m_ptPosition; }
    void SetID(quint16 id) { m_nID = id; }
    quint16 GetID() const { return m_nID; }
    void SetExecuteOrder(int order) { m_nExecuteOrder = order; }
    int GetExecuteOrder() const { return m_nExecuteOrder; }
    void SetOrderBeforeDelete(int shift) { m_nOrderShift = shift; }
    int GetOrderBeforeDelete() const { return m_nOrderShift; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }
    // Trimmed; box texts upper-cased (or the spelling of the POU of that
    // name); inputs, outputs, returns and comments have keywords upper-cased.
    void SetElementText(const QString& text);
    QString GetElementText() const { return m_strText; }
    void SetAlias(const QString& alias) { m_strAlias = alias; }
    QString GetAlias() const { return m_strAlias; }
    void SetComment(const QString& comment) { m_strComment = comment; }
    QString GetComment() const { return m_strComment; }
    void SetShowText(const QString& text) { m_strShowText = text; }
    QString GetShowText() const { return m_strShowText; }
    // Stored as " < value >".
    void SetDebugText(const QString& value) { m_strDebugText = QStringLiteral(" < ") + value + QStringLiteral(" >"); }
    QString GetDebugText() const { return m_strDebugText; }
    // Whether the monitored variable carries a debug value (the debug text
    // then stands beside the show text).
    void SetDebugShown(bool on) { m_bDebugShown = on; }
    bool IsDebugShown() const { return m_bDebugShown; }
    void SetBodyRect(qreal x, qreal y, qreal w, qreal h) { m_rcBody = QRectF(x, y, w, h); }
    void SetBodyRect(const QRectF& r) { m_rcBody = r; }
    QRectF GetBodyRect() const { return m_rcBody; }
    void SetTextRect(qreal x, qreal y, qreal w, qreal h) { m_rcText = QRectF(x, y, w, h); }
    void SetTextRect(const QRectF& r) { m_rcText = r; }
    QRectF GetTextRect() const { return m_rcText; }
    void SetBoundingRect(qreal x, qreal y, qreal w, qreal h) { m_rcBounding = QRectF(x, y, w, h); }
    void SetBoundingRect(const QRectF& r) { m_rcBounding = r; }
    QRectF GetBoundingRect() const { return m_rcBounding; }
    void SetAliasRect(qreal x, qreal y, qreal w, qreal h) { m_rcAlias = QRectF(x, y, w, h); }
    QRectF GetAliasRect() const { return m_rcAlias; }
    void SetCommentRect(qreal x, qreal y, qreal w, qreal h) { m_rcComment = QRectF(x, y, w, h); }
    QRectF GetCommentRect() const { return m_rcComment; }
    void SetEditState(int state) { m_nEditState = qint8(state); }
    int GetEditState() const { return m_nEditState; }
    void SetFindTextPos(int end) { m_nFindEnd = end; }
    int GetFindTextStart() const { return m_nFindStart; }
    int GetFindTextEnd() const { return m_nFindEnd; }
    void SetFindTextStart(int start) { m_nFindStart = start; }
    // Inputs and outputs hand the direct addresses their texts reach to the
    // station; other kinds nothing.
    void CollectDirectVar(CIECPOU* pou);
    CElementTextInfo* GetTextInfo() { return &m_textInfo; }
    const CElementTextInfo* GetTextInfo() const { return &m_textInfo; }
    bool IsTextVariable() const { return m_textInfo.GetTextType() == TextType::Variable; }
    CArrayMonitorInfo* GetArrayMonitorInfo(CCFCPOU* pou) const;
    void SetOwnerPOU(CCFCPOU* pou) { m_pPOU = pou; }
    CCFCPOU* GetOwnerPOU() const { return m_pPOU; }
    int GetReserved() const { return m_nReserved; }
    // The z value the element had before the selection raised it.
    void SetSavedZValue(qreal z) { m_savedZ = z; }
    qreal GetSavedZValue() const { return m_savedZ; }

    // The order badge at the top right of the body (when the POU shows orders).
    void DrawExecuteOrder(QPainter* painter, CCFCPOU* pou);
    static bool IsInList(const CCFCElement* element, const QList<CCFCElement*>* list);
    // The drawing of a constant: 16# texts upper-cased (stored back).
    void NormaliseConstantText();

    // The record type code of an element, by class name; -1 for none.
    static int TypeCodeOf(const QObject* element);
    // A bare element of a record type code (0-6); null for any other code.
    static CCFCElement* CreateOfType(int code);

protected:
    // The paint rule shared by the kinds: nothing without POU; online when
    // the POU is online and may be (layout first when asked); otherwise the
    // offline drawing, unless this is the element being placed and its
    // place is refused.
    void PaintByRule(QPainter* painter, bool layoutOnline);
    // A click: -1 outside the bounding rectangle, 1 on the body (the
    // element is selected), 0 elsewhere inside.
    int ClickBody(qreal x, qreal y, CCFCPOU* pou);
    // Selects a visible pin under the point while the POU can be edited.
    static bool ClickPin(CCFCPin* pin, qreal x, qreal y, CCFCPOU* pou);
    // Along an input line: the other targets of its source pin, then the
    // source (not an input unless downstream); downstream, every box newly
    // appended is asked for its own group.
    static void CollectAlongLine(CCFCPOU* pou, const CCFCLine* own, QList<CCFCElement*>* list, bool downstream);
    // Appends e once; downstream, a newly appended box adds its group.
    static void AppendReached(CCFCPOU* pou, CCFCElement* e, QList<CCFCElement*>* list, bool downstream);
    // Files the element at a line's input end: outputs, jumps and returns,
    // boxes (once), each list kept in reading order.
    static void FileSuccessor(CCFCPOU* pou, const CCFCLine* line, QList<CCFCElement*>* outputs,
                              QList<CCFCElement*>* jumps, QList<CCFCElement*>* boxes);
    // Centred text in a rectangle with the POU font.
    static void DrawCentredText(QPainter* painter, CCFCPOU* pou, const QRectF& r, const QString& text);
    QString m_strShowText;
    QString m_strDebugText;
    bool m_bDebugShown = false;
    int m_nFindStart = -1;
    int m_nFindEnd = -1;
    CCFCPOU* m_pPOU = nullptr;
    quint16 m_nID = 0;
    int m_nExecuteOrder = -1;
    QPoint m_ptPosition;
    QRectF m_rcBounding;
    QRectF m_rcBody;
    QString m_strText = QStringLiteral("???");
    QString m_strAlias;
    QString m_strComment;
    QRectF m_rcText;
    QRectF m_rcAlias;
    QRectF m_rcComment;
    bool m_bSelected = false;
    int m_nReserved = 0;
    int m_nOrderShift = 0;
    int m_nEditState = 4;
    CElementTextInfo m_textInfo;
    qreal m_savedZ = 0;
};

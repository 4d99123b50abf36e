#pragma once
// The element base of Ladder Diagram bodies. Every item of a body (root,
// networks, series and parallel nodes, assign nodes, branch points,
// contacts, coils, jumps, returns, boxes, assignment elements) is a
// CLDElement: a node of an ID tree owned by its CLDPOU and a scene item.
//
// Elements never hold pointers to each other: they keep IDs (children,
// parent, network) and look each other up through CLDPOU::GetElement. The
// POU owns every element; an element never deletes another one.

#include <iec/ElementTextInfo.h>

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class CBaseDB;
class CElementPosition;
class CLDPOU;
class CLDView;
class CPOU;
class QDataStream;
class QFile;
class QPainter;
struct tagXcgTreeNode;

// The element kinds: the value of CLDElement::m_nType and the first field
// of every stream and clipboard record.
enum LDElementKind : int {
    LDRoot = 0,
    LDOr = 1,         // parallel node
    LDAnd = 2,        // series node
    LDBox = 3,
    LDBracket = 4,    // assignment element
    LDContact = 5,
    LDOutput = 6,     // coil
    LDReturn = 7,
    LDJump = 8,
    LDAssign = 9,     // assign node
    LDNetwork = 10,
    LDBranches = 11,  // branch point
    LDKindCount = 12,
};

// Selection types (CLDElement::GetSelectType, CLDPOU::ChoiceType).
using LDSelectType = quint8;

// One straight line drawn by an element. kind 1 is a power-flow wire (2 to
// 4 pin lines of boxes); link -1 input side, -2 output side, 0 unlinked.
struct LDLineSegment {
    qint8 kind = 1;
    qint8 link = 0;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The find and replace state of one LD POU (kept between two find-next commands).
struct tagSearchAndReplace {
    int element = 1;       // where the search goes on
    qint8 part = 0;        // 0 nothing yet, 1 box type, 5 text, 6 comment, 9 label, 10 KKS, 15 address
    int position = 0;      // where the next search starts in that text
    qint8 pinSide = 0;     // 0 own texts, 1 input pin, 2 output pin
    int pinIndex = 0;
    QString pattern;
    QString replacement;
    bool wholeWord = false;
    bool matchCase = false;
    bool silent = false;   // replace all: matches counted, not shown
    bool commentPending = true;
};

// The base of the element classes: the element ID and the two stream
// operations. A QObject (not a widget: no element is ever shown as one),
// so every class keeps its name for QObject::inherits.
class CElement : public QObject {
    Q_OBJECT
public:
    CElement() = default;
    ~CElement() override = default;

    virtual void save(QDataStream& s) const;
    virtual void load(QDataStream& s);

    void SetID(int id) { m_nID = id; }
    int GetID() const { return m_nID; }

protected:
    int m_nID = 0;
};

class CLDElement : public CElement, public QGraphicsItem {
    Q_OBJECT
public:
    CLDElement();
    ~CLDElement() override;

    // --- identity and tree ---
    int GetKind() const { return m_nType; }
    void SetKind(int kind) { m_nType = kind; }
    QString GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    QString GetInLogic() const { return m_strInLogic; }
    QString GetOutLogic() const { return m_strOutLogic; }
    int GetParentID() const { return m_nParentID; }
    void SetParentID(int id) { m_nParentID = id; }
    int GetNetworkID() const { return m_nNetworkID; }
    void SetNetworkID(int id) { m_nNetworkID = id; }
    int GetIndex() const { return m_nIndex; }
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int depth) { m_nDepth = depth; }
    bool IsDetached() const { return m_bDetached; }
    void SetDetached(bool detached) { m_bDetached = detached; }
    CLDPOU* GetOwner() const { return m_pPOU; }
    void SetOwner(CLDPOU* pou) { m_pPOU = pou; }
    const QVector<int>& Children() const { return m_children; }
    int ChildCount() const { return m_children.size(); }
    int GetChildID(int index) const;
    int IndexOfChild(int id) const;
    void AddChild(int id, bool addToScene);
    bool RemoveChild(int id);
    void InsertChild(int index, int id);
    void AddChildItemToScene(int id, bool recursive);
    void SetDetachedInSubTree(CLDPOU* pou);
    void ClearDetachedInSubTree(CLDPOU* pou);
    bool IsHistoryGrouped() const { return m_bHistoryGrouped; }
    void SetHistoryGrouped(bool grouped) { m_bHistoryGrouped = grouped; }
    void SetVisible(bool visible) { setVisible(visible); }
    // The four-digit number of the network that holds the element ("0001"); "" when none.
    QString GetNetworkNumberText(CLDPOU* pou) const;

    // --- geometry ---
    QRectF GetRect() const { return m_rect; }
    QRectF GetTextRect() const { return m_textRect; }
    int GetAbove() const { return m_nAbove; }
    int GetBelow() const { return m_nBelow; }
    // The power line's y (top + above).
    int PowerLine() const { return int(m_rect.top()) + m_nAbove; }
    bool AddLine(qint8 kind, qint8 link, int x1, int y1, int x2, int y2);
    void ClearLines();
    const QList<LDLineSegment>& Lines() const { return m_lines; }

    // --- recognition and online state ---
    CElementTextInfo& TextInfo() { return m_textInfo; }
    const CElementTextInfo& TextInfo() const { return m_textInfo; }
    bool IsPowerIn() const { return m_bPowerIn; }
    bool IsPowerOut() const { return m_bPowerOut; }
    int GetDropState() const { return m_nDropState; }

    // --- the element protocol (order kept: derived classes rely on it) ---
    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    virtual void SetRect(const QRectF& rect);
    virtual void PaintSelection(QPainter* painter, bool multiSelection);
    virtual bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent);
    virtual void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou);
    virtual bool FindNextAfterChild(int childIndex, tagSearchAndReplace* state, CLDPOU* pou);
    virtual bool FindNext(tagSearchAndReplace* state, CLDPOU* pou);
    virtual bool LocateTextRange(CElementPosition* position, CLDView* view);
    virtual void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou);
    virtual bool TestText(tagSearchAndReplace* state, CLDPOU* pou);
    virtual void UpdateRelation(CLDPOU* pou);
    virtual void ReleaseSubObjects(CLDPOU* pou);
    virtual void RecognizeText(CPOU* pou, QString& error);
    virtual void CollectOnlineVar(CLDPOU* pou);
    virtual void WriteCopy(QDataStream& s, CLDPOU* pou);
    virtual void ReadCopy(QDataStream& s, CLDPOU* pou);
    virtual bool CopyFrom(const CLDElement* other);
    virtual bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour);
    virtual bool CalcSize(CLDPOU* pou);
    virtual bool CalcPosition(int x, int y, CLDPOU* pou);
    virtual bool PaintOnlineState(QPainter* painter, const QRectF& rect, bool online, CLDPOU* pou);
    virtual LDSelectType GetSelectType(CLDPOU* pou);
    virtual bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou);
    virtual bool ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    virtual void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou);
    virtual bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    virtual void CreateVarInfo(CLDPOU* pou);
    virtual int GetDropSide();
    virtual QRectF GetRightDropRect();
    virtual QRectF GetLeftDropRect();
    virtual void SetDropSide(int side);
    virtual void SetDropState(int state);
    virtual void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen);
    virtual void SetDropSideRecursive(int side);
    virtual void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible);
    virtual void CollectFBOnlineVar(CLDPOU* pou);
    virtual void CollectDirectVarInfo(CLDPOU* pou);
    virtual void CollectInvokes(CLDPOU* pou);

    // --- scene item ---
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Index, depth and network of a child as UpdateRelation sets them.
    void RelateChild(CLDElement* child, int index);

    // Calls f on every child the POU knows, in child order.
    template <typename F>
    void forEachChild(CLDPOU* pou, F f) const;

protected:
    // Draws the line records: black, or the power-flow colour where the
    // link's power state is on (online only).
    void DrawLines(QPainter* painter, bool online, bool inputOnIn, bool outputOnOut) const;

    int m_nAbove = 0;
    int m_nBelow = 0;
    QRectF m_rect;
    QRectF m_textRect;
    QList<LDLineSegment> m_lines;
    QVector<int> m_children;
    CElementTextInfo m_textInfo;
    CLDPOU* m_pPOU = nullptr;
    int m_nDropState = 0;
    bool m_bHistoryGrouped = false;
    int m_nParentID = -1;
    int m_nNetworkID = -1;
    int m_nIndex = -1;
    int m_nDepth = 1;
    int m_nType = LDRoot;
    QString m_strText;
    QString m_strInLogic;
    QString m_strOutLogic;
    bool m_bPowerIn = false;
    bool m_bPowerOut = false;
    bool m_bDetached = false;

    friend class CLDPOU;
};

// The header of an LD POU: its title and comment. Registered in the POU's
// store by the scene; never attached, never saved.
class CLDPOUCommentItem : public CLDElement {
    Q_OBJECT
public:
    CLDPOUCommentItem() = default;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

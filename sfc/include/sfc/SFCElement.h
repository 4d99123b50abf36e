#pragma once
// The common base of the four kinds of chart element of an SFC POU: steps
// (and the initial step), transitions and jumps. Every element is the single
// element of a flow or of a logic block of the chart tree and is owned by
// that node. Elements are not items of the scene on their own: the root flow
// is the scene's one item and paints the whole tree through the elements'
// drawing operations.
//
// Stream: every kind writes the base part (rect, text, id) first, then its
// own fields; the holding node writes the type code in front (SFCType).

#include <iec/ElementTextInfo.h>

#include <QGraphicsItem>
#include <QObject>
#include <QRectF>
#include <QString>

class CBaseDB;
class CError;
class CSFCFlow;
class CSFCLogicBlock;
class CSFCPOU;
class QDataStream;
class QPainter;
struct tagXcgTreeNode;

// Type codes of the elements in the chart records.
namespace SFCType {
constexpr qint32 InitStep = 0;
constexpr qint32 Step = 1;
constexpr qint32 Transition = 2;
constexpr qint32 Jump = 3;
}  // namespace SFCType

namespace sfc {
// Removes a leading run of white space that begins with a blank and a
// trailing run of white space that ends with a blank; nothing else changes
// ("\tA" stays as it is). Labels, jump targets and step names are compared
// in this form.
QString TrimBlanks(const QString& text);
}  // namespace sfc

class CSFCElement : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CSFCElement();
    explicit CSFCElement(const QRectF& rect);
    ~CSFCElement() override;

    // --- accessors ---
    QRectF GetRect() const { return m_rect; }
    void SetRect(const QRectF& rect);
    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    bool IsEditing() const { return m_bEditing; }
    void SetEditing(bool editing) { m_bEditing = editing; }
    CBaseDB* GetOnLineVar() const { return m_pOnLineVar; }
    void SetOnLineVar(CBaseDB* var) { m_pOnLineVar = var; }
    bool IsInFlow() const { return m_bInFlow; }
    void SetInFlow(bool inFlow) { m_bInFlow = inFlow; }
    CSFCFlow* GetFlow() const { return m_pFlow; }
    void SetFlow(CSFCFlow* flow) { m_pFlow = flow; }
    CSFCLogicBlock* GetLogicBlock() const { return m_pBlock; }
    void SetLogicBlock(CSFCLogicBlock* block) { m_pBlock = block; }
    CElementTextInfo* GetTextInfo() { return &m_textInfo; }
    const CElementTextInfo* GetTextInfo() const { return &m_textInfo; }
    QString GetText() const { return m_strText; }
    // The POU whose scene shows the element as an item of its own (set when
    // the POU puts its elements into a scene); null otherwise. Not owned.
    CSFCPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CSFCPOU* pou) { m_pPOU = pou; }

    // --- what every kind answers (the base's answer in brackets) ---
    // The base part (rect, text, id), then the kind's fields. load answers
    // false when the record is cut or damaged.
    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);
    virtual void ShowToolTip(int x, int y, CSFCPOU* pou);                                     // nothing
    virtual void ReplaceText(const QString& find, const QString& replacement);                // nothing
    // Find hits in the element's own texts (CSFCPOU::FindStr with the
    // options by meaning): search reports each one to the find output,
    // replace appends a CFind per match to the POU's replace hit list.
    virtual void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);  // nothing
    virtual void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);   // nothing
    virtual tagXcgTreeNode* GetXcgTree(CSFCPOU* pou);                                         // null
    // Checks the element: every problem becomes a CError handed to
    // CSFCPOU::AddSFCError; true when this check added none.
    virtual bool CheckErrors(CSFCPOU* pou);                                                   // false
    virtual void LookupOnLineVar(CSFCPOU* pou);                                               // nothing
    // The inner rectangles from rect and the POU's metrics.
    virtual void CalcRect(CSFCPOU* pou, bool online);                                         // nothing
    virtual void DrawOnLine(QPainter* painter, CSFCPOU* pou);                                 // nothing
    virtual void Draw(QPainter* painter, CSFCPOU* pou);                                       // nothing

    // --- graphics item: the element's own face when it stands in a scene ---
    QRectF boundingRect() const override { return m_rect; }
    // The POU's font, then DrawOnLine when the POU is shown online, else Draw.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // --- helpers ---
    // A check message at this element: index, content, position kind 5 with
    // the POU's name and the element's id, the auxiliary text. The caller
    // hands it to the POU, which owns it from then on.
    CError* CreateSFCError(CSFCPOU* pou, int index, const QString& content, const QString& auxiliary) const;
    // Whether a byte belongs to a token of a transition condition: a digit,
    // a letter A-Z or a-z, or one of . _ # - + : % @ ' $; with bracket
    // state 1 also [ ] and ,.
    static bool IsTokenChar(char c, int bracketState);
    // A constant's text with everything from its first "16#" on in upper
    // case ("x+16#ff" gives "x+16#FF"); a text without "16#" unchanged.
    static QString NormalizeHexLiteral(const QString& text);

protected:
    // Whether the POU is drawn in its online form.
    static bool IsShownOnline(const CSFCPOU* pou);

    QString m_strText;
    QRectF m_rect;
    bool m_bEditing = false;
    int m_nID = 0;
    CBaseDB* m_pOnLineVar = nullptr;
    bool m_bInFlow = false;
    CSFCFlow* m_pFlow = nullptr;
    CSFCLogicBlock* m_pBlock = nullptr;
    CElementTextInfo m_textInfo;
    CSFCPOU* m_pPOU = nullptr;
};

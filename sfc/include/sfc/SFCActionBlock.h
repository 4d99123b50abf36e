#pragma once
// One row of the action table right of a step: the step is associated with
// an action under an action qualifier (N, R, S, L, D, P, P0, P1, SD, DS, SL)
// and, for the timed qualifiers (L, D, SD, DS, SL), a time. The action is
// named by text: the name of one of the SFC POU's child actions without the
// POU's name in front; the checks also accept a BOOL variable or a BOOL
// direct address. The step owns its blocks and draws them; each block owns a
// CSFCAction, a companion carried through the record unchanged.
//
// Record: qualifier text, action name, qualifier cell, block rectangle,
// action-name cell, reserved int32, then the CSFCAction's two texts. The
// qualifier and time are derived from the qualifier text on load; the time
// cell follows from the next layout.

#include <iec/ElementTextInfo.h>

#include <QGraphicsItem>
#include <QObject>
#include <QRectF>
#include <QString>

class CBaseDB;
class CPOU;
class QStringList;
class CSFCPOU;
class CSFCStep;
class QDataStream;
class QPainter;

class CSFCAction : public QObject {
    Q_OBJECT
public:
    CSFCAction() = default;
    CSFCAction(const QString& actionText, const QString& secondText)
        : m_strActionText(actionText), m_strSecondText(secondText)
    {
    }
    ~CSFCAction() override = default;

    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);

    QString GetActionText() const { return m_strActionText; }
    QString GetSecondText() const { return m_strSecondText; }

private:
    QString m_strActionText;
    QString m_strSecondText;
};

// The eleven qualifiers.
namespace SFCQualifier {
// Whether a qualifier (upper case) takes a time.
bool IsTimed(const QString& qualifier);
}  // namespace SFCQualifier

class CSFCActionBlock : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // A block for loading: action texts "Action_1" and empty, all else empty.
    CSFCActionBlock();
    // A new block of the editor: rectangle, qualifier text and reserved
    // value; no action name; a CSFCAction with two empty texts.
    CSFCActionBlock(const QRectF& block, const QString& qualifierText, qint32 reserved);
    ~CSFCActionBlock() override;

    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);

    // --- accessors ---
    QRectF GetBlockRect() const { return m_blockRect; }
    void SetBlockRect(const QRectF& rect) { m_blockRect = rect; }
    QRectF GetQualifierRect() const { return m_qualifierRect; }
    QRectF GetActionNameRect() const { return m_actionNameRect; }
    QRectF GetTimeRect() const { return m_timeRect; }
    QString GetQualifierText() const { return m_strQualifierText; }
    void SetQualifierText(const QString& text) { m_strQualifierText = text; }
    QString GetActionName() const { return m_strActionName; }
    void SetActionName(const QString& name) { m_strActionName = name; }
    QString GetQualifier() const { return m_strQualifier; }
    void SetQualifier(const QString& qualifier) { m_strQualifier = qualifier; }
    QString GetTime() const { return m_strTime; }
    void SetTime(const QString& time) { m_strTime = time; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    CSFCStep* GetParentStep() const { return m_pParentStep; }
    void SetParentStep(CSFCStep* step) { m_pParentStep = step; }
    CElementTextInfo* GetTextInfo() { return &m_nameInfo; }
    qint32 GetReserved() const { return m_nReserved; }
    CSFCAction* GetAction() const { return m_pAction; }

    // --- operations ---
    // Qualifier and time from the qualifier text (which loses its leading
    // and trailing blanks): N, R, S, P0, P1, P alone; DS, SD, L, SL, D with
    // the text after the first blank as time; anything else N without time.
    void ParseQualifierText();
    // The three cells from the block rectangle.
    void CalcRect(CSFCPOU* pou);
    // The row in edit mode and in online mode. Neither changes the block.
    void Draw(QPainter* painter, CSFCPOU* pou);
    void DrawOnLine(QPainter* painter, CSFCPOU* pou);
    // The action name recognised afresh into the name information.
    void RecognizeActionName(CSFCPOU* pou);
    // Output Q of the action-control instance of the block's action; null
    // when there is none.
    CBaseDB* GetActionControlOutput(CSFCPOU* pou);
    // Follows a renamed (removed false) or removed child action. A rename
    // from oldName: the name becomes newName in upper case when the POU has
    // that action, else empty. A removal clears the name only when it names
    // oldName (ignoring case) and the POU no longer has that action; a name
    // that names something else (a variable, an address, another action)
    // stays.
    void UpdateActionName(CPOU* pou, const QString& oldName, bool removed, const QString& newName);

    // --- checks ---
    // Each qualifier text alone (blanks around it removed): an untimed
    // qualifier with something after it is "无效限定符'<text>'", a timed one
    // without a TIME literal after it "限定符'<keyword>'后需要一个时间常量",
    // anything else "无效限定符'<text>'" (index 2501, auxiliary "限定符",
    // at the step).
    static void CheckQualifiers(const QStringList& qualifierTexts, CSFCPOU* pou, CSFCStep* step);
    // The action name: a child action of the POU; else a writable BOOL
    // variable or a BOOL direct address outside the input area. Auxiliary
    // "动作 " and the name, at the step. A STRING constant is refused like
    // the other constants.
    void CheckAction(CSFCStep* step, CSFCPOU* pou);
    // The text (blanks around it removed) is a TIME literal.
    static bool IsTimeConstant(const QString& text);
    // The action name (recognised afresh) names a BOOL variable or a BOOL,
    // BIT or ZO direct address: an action whose control the chart drives
    // without an action POU.
    bool IsBooleanAction(CSFCPOU* pou);

    // --- graphics item: the step draws its blocks ---
    QRectF boundingRect() const override { return m_blockRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // The qualifier and time columns, as both drawing modes show them.
    void DrawQualifierAndTime(QPainter* painter, CSFCPOU* pou);
    // The text elided at the right to the cell's width, centred in it.
    static void DrawElided(QPainter* painter, CSFCPOU* pou, const QRectF& cell, const QString& text);

    bool m_bSelected = false;
    CSFCAction* m_pAction;
    qint32 m_nReserved = 0;
    QRectF m_blockRect;
    QRectF m_qualifierRect;
    QRectF m_actionNameRect;
    QString m_strQualifierText;
    QString m_strActionName;
    QString m_strQualifier;
    QRectF m_timeRect;
    QString m_strTime;
    CSFCStep* m_pParentStep = nullptr;
    CElementTextInfo m_nameInfo;
};

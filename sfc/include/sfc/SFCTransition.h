#pragma once
// A transition: the condition between steps. Its text is either an inline
// ST expression of type BOOL, or (child POU flag set) the transition's name,
// whose condition is the body of a child POU of type 3 named
// "<POU>.VP_<id>" and shown as "<POU>.<text>".
//
// Record (after the element's base part): text, text rectangle, child-POU
// flag, value variable name, then the condition record (flag, two texts).
// The holding node writes the type code 2 in front.

#include <sfc/SFCElement.h>

#include <QObject>
#include <QRectF>
#include <QString>

class CSFCLogicBlock;

// A passive record every transition owns, carried through its record.
class CSFCTransCondition : public QObject {
    Q_OBJECT
public:
    CSFCTransCondition() = default;
    ~CSFCTransCondition() override = default;

    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);

    bool GetFlag() const { return m_bFlag; }
    QString GetFirstText() const { return m_strFirst; }
    QString GetSecondText() const { return m_strSecond; }

private:
    bool m_bFlag = false;
    QString m_strFirst;
    QString m_strSecond;
};

class CSFCTransition : public CSFCElement {
    Q_OBJECT
public:
    CSFCTransition();
    CSFCTransition(const QRectF& rect, const QString& text);
    ~CSFCTransition() override;

    // --- accessors ---
    QString GetTransText() const { return m_strTransText; }
    void SetTransText(const QString& text) { m_strTransText = text; }
    QString GetValueVarName() const { return m_strValueVarName; }
    void SetValueVarName(const QString& name) { m_strValueVarName = name; }
    bool HasTransPOU() const { return m_bTransPOU; }
    void SetTransPOU(bool has) { m_bTransPOU = has; }
    QRectF GetTextRect() const { return m_textRect; }
    CSFCTransCondition* GetCondition() const { return m_pCondition; }

    // --- names ---
    // "<POU>.VP_<id>": the child transition POU.
    QString GetTransPOUName(CSFCPOU* pou) const;
    // "<POU>.<text>": its shown name.
    QString GetTransShowName(CSFCPOU* pou) const;
    // "VP_<POU>_VP_<id>": the transition-value temporary.
    QString MakeValueVarName(CSFCPOU* pou) const;

    // --- online ---
    // The variable whose online value colours the text: the recognised
    // variable (through the online father instance for a local of an FB
    // shown online), or the monitored record of a direct address (made and
    // handed to the station the first time; null for an address of a size
    // that cannot be monitored).
    CBaseDB* GetOnLineCondVar(CSFCPOU* pou);
    // Recognises the text afresh; a variable it names becomes the online
    // variable.
    void LookupOnLineVar(CSFCPOU* pou) override;

    // --- check, find and the scan of the text ---
    // A text with ";" is refused ("文本不符合定义") before anything else; a
    // condition POU must exist among the children; a keyword other than
    // TRUE and FALSE is refused ("程序保留字"); an inline condition is
    // parsed as "<value variable> := <text>;" and a failed parse is
    // reported once, as "需要一个布尔表达式" at the transition (the parser's
    // own messages for it are dropped). Auxiliary text "转换 " and the text.
    bool CheckErrors(CSFCPOU* pou) override;
    void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;
    void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;
    // Cuts the text into words as the condition's tokens go (strings in
    // quotes, "$'" inside them skipped; a byte of 0x80 or above and the one
    // after it are one GBK character) and hands each word to the lexer.
    // declare: each identifier not after a "." is offered for declaration
    // (CSFCPOU::AutoVarDeclear). Otherwise each identifier or direct
    // address, with the member chain after it, is recognised and recorded
    // as a cross reference.
    void ScanTextVars(CSFCPOU* pou, bool declare);

    // --- code pieces (sfc/codegen; V the value temporary) ---
    // V := <text>; (or V := FALSE; and the condition POU's statements);
    // null when nothing or not all of it compiles.
    tagXcgTreeNode* GetConditionTree(CSFCPOU* pou);
    // (the block before is active) AND V.
    tagXcgTreeNode* GetFireCondTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock* after);
    // IF <fire condition> THEN <deactivation of before> <activation of
    // after> END_IF; null without condition or deactivation.
    tagXcgTreeNode* GetFireTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock* after);
    // The condition statements, then the firing.
    tagXcgTreeNode* GetTransitionTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock* after);

    // --- stream, geometry, drawing ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    void CalcRect(CSFCPOU* pou, bool online) override;
    void Draw(QPainter* painter, CSFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CSFCPOU* pou) override;

private:
    // Line, bar and (child POU) triangle; the pen and brush stay set.
    void DrawSymbol(QPainter* painter, CSFCPOU* pou);
    // The text in the text rectangle, elided at the right when too wide.
    void DrawText(QPainter* painter, CSFCPOU* pou);

    QString m_strValueVarName;
    QString m_strTransText;
    QRectF m_textRect;
    CSFCTransCondition* m_pCondition;
    bool m_bTransPOU = false;
};

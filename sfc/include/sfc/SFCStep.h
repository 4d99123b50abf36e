#pragma once
// A step of the chart, and the chart's initial step. A step has a name (which
// names its structure variable, its child POUs' shown names and the jump
// targets), flags for the three child POUs it can own (its own action body,
// an entry and an exit action), a minimum and a maximum time, a comment and
// the ordered list of its action blocks, which it owns.
//
// Record (after the element's base part): name, name rectangle, step box,
// entry flag, exit flag, maximum time, minimum time, comment, step-action
// flag, qint32 n, n action-block records. The type code (0 initial step, 1
// step) is written by the holding node.
//
// Geometry at scale s, step width w and height h (layout units of 10 s),
// text width n and font height f: the step box stands 20 s right of and
// below the element rectangle's corner, 10 s·w by 10 s·h; the action rows
// follow 10 s right of it, 190 s wide and 20 s + 1 high, each overlapping the
// previous one by 1; the annotation column (minimum time, online time,
// comment) follows the rows.

#include <sfc/SFCElement.h>

#include <QList>
#include <QRectF>
#include <QString>

class CSFCActionBlock;

class CSFCStep : public CSFCElement {
    Q_OBJECT
public:
    CSFCStep();
    CSFCStep(const QString& name, const QRectF& box, const QRectF& rect);
    // Deletes the action blocks it still holds (a command that took a block
    // out of the list owns that block).
    ~CSFCStep() override;

    // --- accessors ---
    QString GetStepName() const { return m_strStepName; }
    void SetStepName(const QString& name) { m_strStepName = name; }
    QRectF GetStepRect() const { return m_stepRect; }
    QRectF GetNameRect() const { return m_nameRect; }
    QRectF GetEntryRect() const { return m_entryRect; }
    QRectF GetExitRect() const { return m_exitRect; }
    void SetExitRect(const QRectF& rect) { m_exitRect = rect; }
    QRectF GetTextRect() const { return m_textRect; }
    QList<CSFCActionBlock*>* GetActionBlockList() const { return m_pActionBlocks; }
    bool HasEntryAction() const { return m_bEntryAction; }
    void SetEntryAction(bool has) { m_bEntryAction = has; }
    bool HasExitAction() const { return m_bExitAction; }
    void SetExitAction(bool has) { m_bExitAction = has; }
    bool HasStepAction() const { return m_bStepAction; }
    void SetStepAction(bool has) { m_bStepAction = has; }
    int GetActionCount() const { return m_nActionCount; }
    void SetActionCount(int count) { m_nActionCount = count; }
    QString GetMinTime() const { return m_strMinTime; }
    void SetMinTime(const QString& time) { m_strMinTime = time; }
    QString GetMaxTime() const { return m_strMaxTime; }
    void SetMaxTime(const QString& time) { m_strMaxTime = time; }
    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& comment) { m_strComment = comment; }

    // --- names of the step's child POUs ---
    // Internal names (the child's POU name): "<POU>.VP_<id>", with "_Entry"
    // or "_Exit" after the id for the entry and exit actions.
    QString GetStepActionPOUName(CSFCPOU* pou) const;
    QString GetEntryActionPOUName(CSFCPOU* pou) const;
    QString GetExitActionPOUName(CSFCPOU* pou) const;
    // Shown names: "<POU>.<step>", with "_Entry" or "_Exit" after the step.
    QString GetStepActionShowName(CSFCPOU* pou) const;
    QString GetEntryActionShowName(CSFCPOU* pou) const;
    QString GetExitActionShowName(CSFCPOU* pou) const;

    // --- online ---
    // Members "_x" and "t" of the step's structure variable (through the
    // online father instance in an FB shown online); null when not bound.
    CBaseDB* GetActiveVar(CSFCPOU* pou);
    CBaseDB* GetTimeVar(CSFCPOU* pou);
    // Binds the step's structure variable and its members, and recognises
    // every action block's name again.
    void LookupOnLineVar(CSFCPOU* pou) override;

    // --- check and find ---
    // The name by what the last binding recognised it as (a variable other
    // than the step's own structure, a reserved word, a POU, task or child
    // action name, or no identifier), every action block's action and all
    // qualifiers, and the two times (blanks around them removed and kept
    // so): each must be TIME, a literal or a variable. Auxiliary text "步 "
    // and the name. True when this check added no error.
    bool CheckErrors(CSFCPOU* pou) override;
    // Hits in the times of the action blocks (part "qualifier", the block's
    // index), then in the name (search); the name first, then the times
    // (replace). Action names are not searched.
    void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;
    void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord) override;

    // --- code pieces (sfc/codegen; S.x, S._x, S.t, S._t: the members of
    // the step variable; null when a node cannot be built) ---
    // S._t := controller time.
    tagXcgTreeNode* GetStartTimeTree(CSFCPOU* pou);
    // IF S.x THEN S.t := controller time - S._t END_IF.
    tagXcgTreeNode* GetElapsedTimeTree(CSFCPOU* pou);
    // minimum time <= S.t; null without a minimum time.
    tagXcgTreeNode* GetMinTimeTree(CSFCPOU* pou);
    // S.t := T#0ms.
    tagXcgTreeNode* GetResetTimeTree(CSFCPOU* pou);
    // S._x := TRUE (on) or FALSE.
    tagXcgTreeNode* GetActiveFlagTree(CSFCPOU* pou, bool on);
    // IF S._x AND NOT S.x THEN <entry action> END_IF (the cycle that
    // activates the step), and IF S.x AND NOT S._x THEN <exit action>
    // END_IF (the cycle that leaves it); null without the flag or when the
    // action has no statements. A flag whose child is missing fails the
    // compile at the step.
    tagXcgTreeNode* GetEntryActionTree(CSFCPOU* pou);
    tagXcgTreeNode* GetExitActionTree(CSFCPOU* pou);

    // --- stream, geometry, drawing ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    void CalcRect(CSFCPOU* pou, bool online) override;
    // The body (through the virtual slot) and then every action block.
    void Draw(QPainter* painter, CSFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CSFCPOU* pou) override;
    virtual void DrawStepBody(QPainter* painter, CSFCPOU* pou, bool online);
    // The annotation text fitted into the annotation rectangle: cut with
    // "…" where it would overflow (a line feed at the cut is dropped and the
    // text goes on in the same line); a text that fits comes back as it is.
    QString FitText(QPainter* painter, const QString& text);
    void ShowToolTip(int x, int y, CSFCPOU* pou) override;

    // The step's face in a scene covers its box.
    QRectF boundingRect() const override { return m_stepRect; }

protected:
    // The member (of the instance in an FB shown online) bound into bound.
    CBaseDB* BoundMember(CSFCPOU* pou, const char* member, CBaseDB*& bound);
    // Fill, box, name, "E"/"X" boxes and the triangle, shared by both bodies.
    void DrawBodyParts(QPainter* painter, CSFCPOU* pou, bool online, bool initial);

    QList<CSFCActionBlock*>* m_pActionBlocks;
    QString m_strStepName;
    QRectF m_stepRect;
    QRectF m_nameRect;
    QRectF m_exitRect;
    QRectF m_entryRect;
    bool m_bEntryAction = false;
    bool m_bExitAction = false;
    int m_nActionCount = 0;
    CBaseDB* m_pActiveVar = nullptr;
    CBaseDB* m_pTimeVar = nullptr;
    bool m_bStepAction = false;
    QRectF m_textRect;
    QString m_strMinTime;
    QString m_strMaxTime;
    QString m_strComment;
};

// The chart's initial step: a step drawn with a double frame, without the
// line above it and without the entry box.
class CSFCInitStep : public CSFCStep {
    Q_OBJECT
public:
    CSFCInitStep() = default;
    CSFCInitStep(const QString& name, const QRectF& box, const QRectF& rect) : CSFCStep(name, box, rect) {}
    ~CSFCInitStep() override = default;

    void DrawStepBody(QPainter* painter, CSFCPOU* pou, bool online) override;
    QRectF boundingRect() const override { return m_rect; }
    // The item's face: the body only.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

#pragma once
// The chart tree of an SFC POU: two node classes that alternate level by
// level. A flow (CSFCFlow) is a sequence: one element, or an ordered list of
// logic blocks. A logic block (CSFCLogicBlock) is one item of a sequence: one
// element (kind 0), or a divergence into two or more branch flows,
// alternative (kind 1) or parallel (kind 2). The POU owns the root flow.
//
// Ownership: a node's destructor deletes its single element only; the nodes
// of its list are deleted by whoever discards the node (DestroyTree deletes
// a node with everything below it). A command that detached a subtree owns
// it until it puts it back.
//
// Records: flow = top point, bottom point, rect, single, [type code,
// element], n, n block records. Block = top point, bottom point, rect,
// label, kind, single, [type code, element], n, n flow records. Reading
// refuses a record that does not describe a sound tree (see LoadChart).
//
// The walks are pre-order and left to right; layout and painting run on
// every paint of the root flow, which is the scene's one item.

#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class CIECPOU;
class CPOU;
class CSFCActionBlock;
class CSFCElement;
class CSFCFlow;
class CSFCLogicBlock;
class CSFCMultiSelected;
class CSFCPOU;
class CSFCStep;
class QDataStream;
class QPainter;
struct tagXcgTreeNode;

// Kinds of logic block.
namespace SFCBlockKind {
constexpr qint32 Single = 0;
constexpr qint32 Alternative = 1;
constexpr qint32 Parallel = 2;
}  // namespace SFCBlockKind

// What one chart read has seen so far (ids, depth) and why it stopped.
struct SFCChartReader {
    QSet<int> ids;
    int depth = 0;
    QString error;
    // Branch-block levels no chart reaches; deeper records are refused.
    static constexpr int kMaxDepth = 512;
};

class CSFCLogic : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CSFCLogic() = default;
    ~CSFCLogic() override = default;

    virtual void save(QDataStream& s) const;
    virtual bool load(QDataStream& s);

    QPoint GetTopPoint() const { return m_topPoint; }
    void SetTopPoint(const QPoint& point) { m_topPoint = point; }
    QPoint GetBottomPoint() const { return m_bottomPoint; }
    void SetBottomPoint(const QPoint& point) { m_bottomPoint = point; }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // An element of the class of a type code (0-3); null for any other code.
    static CSFCElement* CreateElementOfType(qint32 code);
    // The type code of an element (an initial step is tested before a step).
    static qint32 TypeCodeOf(const CSFCElement* element);
    // Reads type code and element record; null (reason in the reader) when
    // the code is unknown, the record is cut or its id was read before.
    static CSFCElement* ReadElement(QDataStream& s, SFCChartReader& reader);
    static void WriteElement(QDataStream& s, const CSFCElement* element);

    QPoint m_bottomPoint;
    QPoint m_topPoint;
};

class CSFCFlow : public CSFCLogic {
    Q_OBJECT
public:
    CSFCFlow();
    ~CSFCFlow() override;

    // Deletes the flow with every node and element below it.
    static void DestroyTree(CSFCFlow* flow);

    void save(QDataStream& s) const override;
    // Reads a root flow (see LoadChart); false when the record is damaged.
    bool load(QDataStream& s) override;
    // Reads the chart into this (empty) root flow. Refused, with everything
    // read freed and the flow left empty: an element type code outside 0-3,
    // a block kind outside 0-2 or one that disagrees with its content (kind
    // 0 without element or with branches, a branch block with an element or
    // fewer than two branches), a flow other than the root with neither
    // element nor blocks or with both, an element id twice, a count the
    // rest of the stream cannot hold, nesting deeper than the reader's
    // bound, a cut record. An empty root is sound.
    bool LoadChart(QDataStream& s, QString* why = nullptr);
    bool Read(QDataStream& s, SFCChartReader& reader, bool root);

    // --- accessors ---
    CSFCElement* GetElement() const { return m_pElement; }
    void SetElement(CSFCElement* element) { m_pElement = element; }
    QList<CSFCLogicBlock*>* GetBlockList() const { return m_pBlocks; }
    CSFCLogicBlock* GetParentBlock() const { return m_pParentBlock; }
    void SetParentBlock(CSFCLogicBlock* block) { m_pParentBlock = block; }
    QRectF GetRect() const { return m_rect; }
    void SetRect(const QRectF& rect);
    CSFCPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CSFCPOU* pou) { m_pPOU = pou; }

    // --- edit primitives ---
    bool AddBlock(CSFCLogicBlock* block);
    // pair = (first, last). inOrder: first at index+1, last at index+2;
    // otherwise last at index+1, first at index+2.
    void InsertBlocksAfter(CSFCPOU* pou, int index, bool inOrder, const QList<CSFCLogicBlock*>& pair);
    // inOrder: first at index, then last at index (last precedes first);
    // otherwise last at index, then first at index (first precedes last).
    void InsertBlocksBefore(CSFCPOU* pou, int index, bool inOrder, const QList<CSFCLogicBlock*>& pair);

    // --- structural walks ---
    void RegisterElements(CSFCPOU* pou);
    void AddElementsToPOU(CSFCPOU* pou, bool count);
    void RemoveElements(CSFCPOU* pou);
    void RegisterLabelBlocks(CSFCPOU* pou);
    void CollectSteps(QList<CSFCStep*>& steps) const;
    void CollectStepNames(QStringList& names) const;
    void CollectLabels(QStringList& labels) const;
    // The first parallel block whose label, upper-cased and trimmed, equals
    // text exactly; null when none.
    CSFCLogicBlock* FindLabelBlock(const QString& text) const;
    void CountElements(int& transitions, int& steps) const;
    void CheckErrors(CSFCPOU* pou);
    // The sequence does not end in a jump.
    bool IsOpenEnd(CSFCPOU* pou) const;
    // Asks the parent block; false for the root flow.
    bool IsLabelOf(const QString& text) const;

    // --- find, tool tips and hit tests ---
    // Every element's hits, and those of the labels of parallel blocks
    // (searched after the block's branches, collected for replace before
    // them). Nothing for an empty text.
    void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);
    void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);
    // The tool tip of what lies under the scene point: a transition
    // "<text>:转换" (or the type its variable shows over the text), a jump
    // "<target>:跳转" over its target text and "<target>" elsewhere, a
    // step's own tip, a parallel block's label over its label box. Every
    // block is visited; the last tip shown stays.
    void ShowToolTip(int x, int y, CIECPOU* pou);
    // The first element (tree order) whose rectangle holds the point.
    bool FindElementAtPoint(int x, int y, CSFCElement*& out) const;
    // Deselects the block in inout, then selects and stores the first action
    // block (tree order) whose rectangle holds the point.
    bool FindActionBlockAtPoint(int x, int y, CSFCActionBlock*& inout) const;

    // --- rubber band ---
    // Fills the selection from a band from (x1, y1) to (x2, y2) and returns
    // the rectangle around what it selected (empty when nothing).
    QRectF SelectInRect(int x1, int y1, int x2, int y2, CSFCMultiSelected* selection);

    // --- copy and paste ---
    // The child POUs of the subtree's elements, found in pou: a transition's
    // condition POU; a step's exit, entry and step action, in this order.
    void CollectChildPOUs(CPOU* pou, QList<CPOU*>& out) const;
    // Gives every element of a pasted subtree a new id, registers it with
    // pou (counting steps and transitions) and makes its child POUs again
    // from source ("<sourcePOUName>.VP_<old id>[_Exit|_Entry]", ignoring
    // case) under the new names; the copies are appended to created, not
    // entered into pou. False when a child POU an element needs is not in
    // source: then the ids registered are removed again, the counts lowered
    // and the elements keep their old ids, as if nothing had happened; the
    // copies already made stay in created for the caller to free.
    bool PasteRenumber(CSFCPOU* pou, QList<CPOU*>& created, const QList<CPOU*>& source,
                       const QString& sourcePOUName);

    // --- code generation: the evolution walk (sfc/codegen) ---
    // The evolution of the sequence, prev and next being the neighbours of
    // its outer transitions (null for the root flow): a lone transition's
    // firing, or every block's evolution in order.
    tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next);
    // The neighbour before (after) a transition-like block of this flow: the
    // block before (after) it, or fallback at the flow's start (end) and for
    // any other block.
    CSFCLogicBlock* GetPrevLogicBlock(CSFCLogicBlock* block, CSFCLogicBlock* fallback) const;
    CSFCLogicBlock* GetNextLogicBlock(CSFCLogicBlock* block, CSFCLogicBlock* fallback) const;
    // One alternative branch after its first transition (which the priority
    // chain holds): a nested first alternative's rest, then the blocks from
    // the second on.
    tagXcgTreeNode* GetBranchEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next);

    // --- layout and drawing ---
    void Layout(CSFCPOU* pou);
    bool GetOrigin(CSFCPOU* pou, QRectF& out) const;
    void LayoutElement(CSFCPOU* pou);
    void CalcFlowRect(CSFCPOU* pou);
    void Draw(QPainter* painter, CSFCPOU* pou);
    void DrawOnLine(QPainter* painter, CSFCPOU* pou);
    void DrawLinks(QPainter* painter, CSFCPOU* pou);

    QRectF boundingRect() const override { return m_rect; }
    // The root flow's face in the scene: lays the chart out, paints it and,
    // while a part is selected, the selection's frame (nothing before the POU
    // was recorded in the flow).
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rect;
    CSFCElement* m_pElement = nullptr;
    QList<CSFCLogicBlock*>* m_pBlocks;
    CSFCLogicBlock* m_pParentBlock = nullptr;
    CSFCPOU* m_pPOU = nullptr;
};

class CSFCLogicBlock : public CSFCLogic {
    Q_OBJECT
public:
    CSFCLogicBlock();
    CSFCLogicBlock(qint32 kind, const QRectF& rect);
    ~CSFCLogicBlock() override;

    // Deletes the block with every node and element below it.
    static void DestroyTree(CSFCLogicBlock* block);

    void save(QDataStream& s) const override;
    // Reads a block on its own (as LoadChart reads it inside a chart).
    bool load(QDataStream& s) override;
    bool Read(QDataStream& s, SFCChartReader& reader);

    // --- accessors ---
    qint32 GetKind() const { return m_nKind; }
    void SetKind(qint32 kind) { m_nKind = kind; }
    CSFCElement* GetElement() const { return m_pElement; }
    void SetElement(CSFCElement* element) { m_pElement = element; }
    QList<CSFCFlow*>* GetFlowList() { return &m_flows; }
    const QList<CSFCFlow*>* GetFlowList() const { return &m_flows; }
    QRectF GetRect() const { return m_rect; }
    void SetRect(const QRectF& rect);
    QString GetLabel() const { return m_strLabel; }
    void SetLabel(const QString& label) { m_strLabel = label; }
    QRectF GetLabelRect() const { return m_labelRect; }
    CSFCFlow* GetParentFlow() const { return m_pParentFlow; }
    void SetParentFlow(CSFCFlow* flow) { m_pParentFlow = flow; }

    // --- structural walks (block forms) ---
    void RegisterElements(CSFCPOU* pou);
    void AddElementsToPOU(CSFCPOU* pou, bool count);
    void RemoveElements(CSFCPOU* pou);
    void RegisterLabelBlocks(CSFCPOU* pou);
    void CollectSteps(QList<CSFCStep*>& steps) const;
    void CollectStepNames(QStringList& names) const;
    void CollectLabels(QStringList& labels) const;
    CSFCLogicBlock* FindLabelBlock(const QString& text) const;
    void CountElements(int& transitions, int& steps) const;
    void CheckErrors(CSFCPOU* pou);
    // Kind 0: 1 unless the element is a jump; a branch block: the number of
    // its open branches.
    int CountOpenEnds(CSFCPOU* pou) const;
    // From this block up through the enclosing blocks, the first open one;
    // null when the climb reaches the root flow.
    CSFCLogicBlock* FindOpenBlock(CSFCPOU* pou);
    // A parallel block whose trimmed label equals text ignoring case; or,
    // while the block is first in its flow, what the flow answers.
    bool IsLabelOf(const QString& text) const;

    // --- find, tool tips, hit tests, rubber band, copy and paste (block
    // forms of the flow's walks) ---
    void FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);
    void FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord);
    void ShowToolTip(int x, int y, CIECPOU* pou);
    bool FindElementAtPoint(int x, int y, CSFCElement*& out) const;
    bool FindActionBlockAtPoint(int x, int y, CSFCActionBlock*& inout) const;
    // The band as the flow passes it (not reordered); the selection is
    // cleared first. A simple block is selected when its element holds one
    // of the points; a branch block hands the band to its first branch
    // that meets it horizontally when that branch holds both points, and is
    // selected itself otherwise.
    QRectF SelectInRect(int x1, int y1, int x2, int y2, CSFCMultiSelected* selection);
    void CollectChildPOUs(CPOU* pou, QList<CPOU*>& out) const;
    bool PasteRenumber(CSFCPOU* pou, QList<CPOU*>& created, const QList<CPOU*>& source,
                       const QString& sourcePOUName);

    // --- code generation: the evolution walk (sfc/codegen) ---
    // The block as an item of flow: an alternative's condition statements,
    // priority chain and the rest of its branches; a parallel block's
    // branches; a transition's value and firing.
    tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCFlow* flow, CSFCLogicBlock* prev, CSFCLogicBlock* next);
    // IF v1 THEN fire1 ELSE IF v2 THEN fire2 ... ELSE fire n over the
    // branches of an alternative block (null when a piece is missing).
    tagXcgTreeNode* GetAlternativeIF(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next);
    // The condition statements of every branch's first transition.
    tagXcgTreeNode* GetAlternativePrologue(CSFCPOU* pou);
    // The value of a simple transition block, or the OR of the first
    // transitions' values of an alternative block.
    tagXcgTreeNode* GetAlternativeCondition(CSFCPOU* pou);
    // The rest of every branch (GetBranchEvolution), in order.
    tagXcgTreeNode* GetAlternativeEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next);
    // Of the block before a transition: whether it is active (a step's S.x
    // with its minimum time, the AND of a parallel block's last steps, TRUE
    // otherwise); its deactivation (S._x := FALSE; S.t := T#0ms per step).
    // Of the block after it: its activation (S._x := TRUE; S._t := time per
    // first step, or the jump's target). Null for a null block.
    static tagXcgTreeNode* GetPredecessorCondition(CSFCPOU* pou, CSFCLogicBlock* block);
    static tagXcgTreeNode* GetDeactivation(CSFCPOU* pou, CSFCLogicBlock* block);
    static tagXcgTreeNode* GetActivation(CSFCPOU* pou, CSFCLogicBlock* block);

    // --- layout and drawing ---
    void Layout(CSFCPOU* pou);
    bool GetOrigin(CSFCPOU* pou, QRectF& out) const;
    void LayoutElement(CSFCPOU* pou);
    void CalcBlockRect(CSFCPOU* pou);
    void CalcLabelRect(CSFCPOU* pou);
    void Draw(QPainter* painter, CSFCPOU* pou);
    void DrawOnLine(QPainter* painter, CSFCPOU* pou);
    void DrawBranchLines(QPainter* painter, CSFCPOU* pou);
    void DrawBranchTails(QPainter* painter, CSFCPOU* pou);

    QRectF boundingRect() const override { return m_rect; }

private:
    void DrawBranch(QPainter* painter, CSFCPOU* pou, bool online);

    QList<CSFCFlow*> m_flows;
    QRectF m_rect;
    qint32 m_nKind = SFCBlockKind::Single;
    CSFCElement* m_pElement = nullptr;
    QString m_strLabel;
    QRectF m_labelRect;
    CSFCFlow* m_pParentFlow = nullptr;
};

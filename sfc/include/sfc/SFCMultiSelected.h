#pragma once
// The selection of the chart: a contiguous part of one sequence, either one
// or more consecutive blocks of a flow, or a whole branch flow (its blocks,
// or its single element). The POU owns one (CSFCPOU::GetMultiSelected); the
// rubber band fills it (CSFCFlow::SelectInRect) and the commands read it:
// how many parts, the kinds of the first and the last part, the shape of
// the selection and the selected parts as blocks.
//
// Part codes: 0 step, 1 initial step, 2 transition, 3 jump, 4 parallel
// block, 5 alternative block, 6 nothing or another kind. A part is a block
// (a simple block takes the code of its element) or, for a whole
// one-element flow, that element.
//
// Shapes (GetShape): 0 step-like to step-like, 1 transition-like to
// transition-like, 2 step-like to transition-like, 3 transition-like to
// step-like, 5 a single closed step-like part, 6 step-like to closed, 7
// transition-like to closed, 4 not usable. Step-like: steps and parallel
// blocks; transition-like: transitions and alternative blocks; "closed":
// a jump, or a last block none of whose branch ends is open.
//
// Nothing selected is owned, except the wrapper: a temporary simple block
// (no parent) that holds the element of a whole one-element flow while the
// parts are iterated; the element itself stays where it is in the chart.

#include <QList>
#include <QObject>

class CSFCElement;
class CSFCFlow;
class CSFCLogicBlock;

class CSFCMultiSelected : public QObject {
    Q_OBJECT
public:
    enum PartType { Step = 0, InitStep = 1, Transition = 2, Jump = 3, Parallel = 4, Alternative = 5, None = 6 };

    CSFCMultiSelected();
    ~CSFCMultiSelected() override;
    CSFCMultiSelected(const CSFCMultiSelected&) = delete;
    CSFCMultiSelected& operator=(const CSFCMultiSelected&) = delete;

    // --- filling ---
    // Nothing selected (the wrapper is kept until the next wrap or the end).
    void Clear();
    // Appends a block of flow to a selection of blocks of that flow.
    void AppendBlock(CSFCFlow* flow, CSFCLogicBlock* block);
    // The whole flow (its parent block recorded).
    void SelectWholeFlow(CSFCFlow* flow);

    // --- what is selected ---
    // 0 when nothing; a whole one-element flow 1, a whole flow its number
    // of blocks; else the number of selected blocks.
    int GetCount() const;
    // The code of the first part (a whole one-element flow: its element);
    // 6 when nothing is selected.
    int GetFirstType() const;
    // The code of the last part; 6 when nothing, for a whole one-element
    // flow and for fewer than two parts.
    int GetLastType() const;
    // Stores the first and last type and answers the shape code.
    int GetShape();
    // The element when the selection is exactly one element; else null.
    CSFCElement* GetSingleElement() const;
    // Adds the transitions and steps of the selection.
    void CountElements(int& transitions, int& steps) const;

    // --- the selected parts as blocks ---
    // -1 when nothing is selected, else 0 (a whole one-element flow's
    // element is wrapped first).
    int Prepare();
    // The block at index, index advanced; for a whole one-element flow the
    // wrapper, index set to -1. Null past the end or for a negative index.
    CSFCLogicBlock* GetNextPart(int& index);
    // A new wrapper around the whole flow's element (the old one deleted,
    // its element pointer cleared first).
    void WrapElement();

    // --- fields ---
    const QList<CSFCLogicBlock*>& GetBlockList() const { return *m_pBlocks; }
    bool IsWholeFlow() const { return m_bWholeFlow; }
    CSFCFlow* GetFlow() const { return m_pFlow; }
    CSFCLogicBlock* GetParentBlock() const { return m_pParentBlock; }
    int GetStoredFirstType() const { return m_nFirstType; }
    int GetStoredLastType() const { return m_nLastType; }

    // The part code of a block (a simple block: of its element), and of an
    // element.
    static int PartTypeOf(const CSFCLogicBlock* block);
    static int PartTypeOf(const CSFCElement* element);

private:
    // The selected parts as blocks (a whole one-element flow has none).
    QList<CSFCLogicBlock*> Parts() const;
    bool IsWholeOneElementFlow() const;
    void DeleteWrapper();

    int m_nFirstType = None;
    int m_nLastType = None;
    QList<CSFCLogicBlock*>* m_pBlocks;
    bool m_bWholeFlow = false;
    CSFCFlow* m_pFlow = nullptr;
    CSFCLogicBlock* m_pParentBlock = nullptr;
    QList<CSFCLogicBlock*> m_wrappers;
};

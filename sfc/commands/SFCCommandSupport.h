#pragma once
// Moves of chart nodes that keep the tree's links right: an element in a
// flow carries the in-flow mark and its flow, one in a block its block; a
// block knows its flow and a flow its block.

#include <sfc/CSFCPOU.h>
#include <sfc/SFCElement.h>
#include <sfc/SFCLogic.h>

#include <QList>

namespace sfc::cmd {

inline void putInFlow(CSFCFlow* flow, CSFCElement* element)
{
    flow->SetElement(element);
    if (element) {
        element->SetInFlow(true);
        element->SetFlow(flow);
        element->SetLogicBlock(nullptr);
    }
}

inline void putInBlock(CSFCLogicBlock* block, CSFCElement* element)
{
    block->SetElement(element);
    if (element) {
        element->SetInFlow(false);
        element->SetFlow(nullptr);
        element->SetLogicBlock(block);
    }
}

inline void insertBlock(CSFCFlow* flow, int at, CSFCLogicBlock* block)
{
    QList<CSFCLogicBlock*>* list = flow->GetBlockList();
    list->insert(qBound(0, at, list->size()), block);
    block->SetParentFlow(flow);
}

inline void insertBranch(CSFCLogicBlock* block, int at, CSFCFlow* flow)
{
    QList<CSFCFlow*>* list = block->GetFlowList();
    list->insert(qBound(0, at, list->size()), flow);
    flow->SetParentBlock(block);
}

// A block of kind 0 holding element.
inline CSFCLogicBlock* blockOf(CSFCElement* element)
{
    auto* block = new CSFCLogicBlock(SFCBlockKind::Single, QRectF());
    putInBlock(block, element);
    return block;
}

// Enters a new element into the POU's index under a fresh id.
template <class E>
E* entered(CSFCPOU* pou, E* element)
{
    element->SetID(pou->GetNewID());
    pou->SetElement(element);
    return element;
}

inline void addSteps(CSFCPOU* pou, int delta)
{
    pou->SetStepCount(pou->GetStepCount() + delta);
}

inline void addTransitions(CSFCPOU* pou, int delta)
{
    pou->SetTransCount(pou->GetTransCount() + delta);
}

// The labelled blocks collected again from the chart.
inline void relabel(CSFCPOU* pou)
{
    pou->GetlabelLogicBlockList()->clear();
    pou->GetSFCFlow()->RegisterLabelBlocks(pou);
}

}  // namespace sfc::cmd

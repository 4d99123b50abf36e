#pragma once
// The evolution of a chart: a walk over its flows and blocks that gives each
// transition the block before it and the block after it and builds, per
// transition, the statements that compute its value and fire it. An
// alternative divergence becomes a priority chain (leftmost TRUE branch
// wins, at most one branch per cycle); a parallel divergence activates the
// first step of every branch together; a parallel convergence fires only
// when the last step of every branch is active and leaves them together.
// Every builder returns the first statement of its chain, or null. A piece
// that must exist but cannot be built is noted on the POU (NoteCodeGap).

class CSFCElement;
class CSFCFlow;
class CSFCJump;
class CSFCLogicBlock;
class CSFCPOU;
class CSFCStep;
class CSFCTransition;
struct tagXcgTreeNode;

namespace sfc::codegen {

// Sequence and block evolution (prev/next: the neighbours given from outside).
tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCFlow* flow, CSFCLogicBlock* prev, CSFCLogicBlock* next);
tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCLogicBlock* block, CSFCFlow* flow, CSFCLogicBlock* prev,
                             CSFCLogicBlock* next);
CSFCLogicBlock* GetPrevLogicBlock(CSFCFlow* flow, CSFCLogicBlock* block, CSFCLogicBlock* fallback);
CSFCLogicBlock* GetNextLogicBlock(CSFCFlow* flow, CSFCLogicBlock* block, CSFCLogicBlock* fallback);

// Alternative divergences.
tagXcgTreeNode* GetAlternativeIF(CSFCPOU* pou, CSFCLogicBlock* block, CSFCLogicBlock* prev, CSFCLogicBlock* next);
tagXcgTreeNode* GetAlternativePrologue(CSFCPOU* pou, CSFCLogicBlock* block);
tagXcgTreeNode* GetAlternativeCondition(CSFCPOU* pou, CSFCLogicBlock* block);
tagXcgTreeNode* GetAlternativeEvolution(CSFCPOU* pou, CSFCLogicBlock* block, CSFCLogicBlock* prev,
                                        CSFCLogicBlock* next);
tagXcgTreeNode* GetBranchEvolution(CSFCPOU* pou, CSFCFlow* branch, CSFCLogicBlock* prev, CSFCLogicBlock* next);

// Neighbours of a transition.
tagXcgTreeNode* GetPredecessorCondition(CSFCPOU* pou, CSFCLogicBlock* block);
tagXcgTreeNode* GetDeactivation(CSFCPOU* pou, CSFCLogicBlock* block);
tagXcgTreeNode* GetActivation(CSFCPOU* pou, CSFCLogicBlock* block);

// Element pieces.
tagXcgTreeNode* GetActiveFlagTree(CSFCPOU* pou, CSFCStep* step, bool active);  // S._x := value
tagXcgTreeNode* GetStartTimeTree(CSFCPOU* pou, CSFCStep* step);               // S._t := VP__TIME
tagXcgTreeNode* GetResetTimeTree(CSFCPOU* pou, CSFCStep* step);               // S.t := T#0ms
tagXcgTreeNode* GetMinTimeTree(CSFCPOU* pou, CSFCStep* step);                 // min <= S.t; null without
tagXcgTreeNode* GetStepActivity(CSFCPOU* pou, CSFCStep* step);                // S.x [AND min <= S.t]
tagXcgTreeNode* GetJumpTree(CSFCPOU* pou, CSFCJump* jump);                    // activation of the target
tagXcgTreeNode* GetConditionTree(CSFCPOU* pou, CSFCTransition* transition);
tagXcgTreeNode* GetFireTree(CSFCPOU* pou, CSFCTransition* transition, CSFCLogicBlock* prev, CSFCLogicBlock* next);
tagXcgTreeNode* GetTransitionTree(CSFCPOU* pou, CSFCTransition* transition, CSFCLogicBlock* prev,
                                  CSFCLogicBlock* next);

}  // namespace sfc::codegen

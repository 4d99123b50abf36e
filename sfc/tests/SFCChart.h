#pragma once
// The tests' chart builder (samplebuild/ChartBuilder.h) and the charts
// several suites share.

#include <samplebuild/ChartBuilder.h>

#include <QList>
#include <QPoint>
#include <QString>

namespace sfctest {

using chartbuild::Chart;

// A chart whose branches close in every way (built into a POU without chart):
// Init T1 P[S2 A[a1: T2 S3 T3 ->|T4 S4 T5 ->] | p2: S5] T6 S6
// A2[b1: T7 P2[q1: S7 T8 ->|S8 T9 ->] | b2: T10 | T13] S10 T11 P3[r1: S11 | S12] T12
// S13 A3[c1: T14 S15 T17 -> | c2: T15] S14 T16 ->. So a1 and the branch beside it
// close the alternative A, whose nearest open block is the parallel P (one open
// end); q1 and its neighbour close P2, whose nearest open block is A2 (two open
// ends); P3 has two open ends; A3 one.
struct ClosedBranches {
    CSFCTransition *t1, *t4, *t5, *t6, *t14, *t17;
    CSFCStep *s4, *s6, *s15;
    CSFCJump *j5, *j14;
    CSFCFlow *a1, *p2, *q1, *b2, *r1, *c1, *c2;
    CSFCLogicBlock *a, *pBlock2;
};
ClosedBranches buildClosedBranches(CSFCPOU* pou);

// Presses on the chart as the user does: the left button on the centre of
// first, then with Shift on the centre of last (none: no second press). The
// chart's open view takes them; without one they go to the POU as the view
// hands them on, in chart coordinates. A chart built since its last layout is
// laid out first, as the opened editor shows it.
void pressParts(CSFCPOU* pou, CSFCElement* first, CSFCElement* last = nullptr);
// A press on a point of the chart with no element: the selection goes.
void pressAside(CSFCPOU* pou, const QPoint& at);
// A point far beside every chart the tests build.
inline const QPoint kAside{5000, 5000};
// The elements a press starts and ends on to take the whole block or flow.
CSFCElement* firstElementOf(const CSFCLogicBlock* block);
CSFCElement* lastElementOf(const CSFCLogicBlock* block);
CSFCElement* firstElementOf(const CSFCFlow* flow);
CSFCElement* lastElementOf(const CSFCFlow* flow);
// The run from the first of the elements to the last, selected by the
// presses on them.
void selectParts(CSFCPOU* pou, const QList<CSFCElement*>& elements);
// The blocks of one flow, from the first to the last, selected so.
void selectBlocks(CSFCPOU* pou, const QList<CSFCLogicBlock*>& blocks);
// A whole flow (a branch or the lone element of one) selected so.
void selectFlow(CSFCPOU* pou, CSFCFlow* flow);

}  // namespace sfctest

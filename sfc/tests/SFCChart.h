#pragma once
// The tests' chart builder (samplebuild/ChartBuilder.h) and the charts
// several suites share.

#include <samplebuild/ChartBuilder.h>

#include <QList>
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

// The parts selected as a run of their blocks, first and last marked (as
// the refresh after an edit selects again).
void selectParts(CSFCPOU* pou, const QList<CSFCElement*>& elements);

}  // namespace sfctest

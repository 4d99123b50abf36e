#include "SFCChart.h"

#include <sfc/SFCMultiSelected.h>

namespace sfctest {

ClosedBranches buildClosedBranches(CSFCPOU* pou)
{
    Chart c(pou);
    ClosedBranches k{};
    auto j = [&c]() { return c.jump(QStringLiteral("Init")); };
    k.t4 = c.trans("T4");
    k.s4 = c.step("S4");
    k.t5 = c.trans("T5");
    k.j5 = j();
    k.a1 = c.seq({c.trans("T2"), c.step("S3"), c.trans("T3"), j()});
    k.a = c.diverge(1, {k.a1, c.seq({k.t4, k.s4, k.t5, k.j5})});
    k.p2 = c.lone(c.step("S5"));
    k.t1 = c.trans("T1");
    k.s6 = c.step("S6");
    k.t6 = c.trans("T6");
    k.q1 = c.seq({c.step("S7"), c.trans("T8"), j()});
    k.pBlock2 = c.diverge(2, {k.q1, c.seq({c.step("S8"), c.trans("T9"), j()})});
    CSFCFlow* b1 = c.seq({c.trans("T7"), k.pBlock2});
    k.b2 = c.lone(c.trans("T10"));
    k.r1 = c.lone(c.step("S11"));
    k.t14 = c.trans("T14");
    k.s15 = c.step("S15");
    k.t17 = c.trans("T17");
    k.j14 = j();
    k.c1 = c.seq({k.t14, k.s15, k.t17, k.j14});
    k.c2 = c.lone(c.trans("T15"));
    c.root({c.initStep("Init"), k.t1, c.diverge(2, {c.seq({c.step("S2"), k.a}), k.p2}), k.t6, k.s6,
            c.diverge(1, {b1, k.b2, c.lone(c.trans("T13"))}), c.step("S10"), c.trans("T11"),
            c.diverge(2, {k.r1, c.lone(c.step("S12"))}), c.trans("T12"), c.step("S13"), c.diverge(1, {k.c1, k.c2}),
            c.step("S14"), c.trans("T16"), c.jump(QStringLiteral("Init"))});
    return k;
}

void selectParts(CSFCPOU* pou, const QList<CSFCElement*>& elements)
{
    pou->GetMultiSelected()->Clear();
    for (CSFCElement* e : elements)
        pou->GetMultiSelected()->AppendBlock(e->GetLogicBlock()->GetParentFlow(), e->GetLogicBlock());
    pou->SetFirstSelected(elements.first());
    pou->SetLastSelected(elements.last());
    pou->SetSelectedFlag(true);
}

}  // namespace sfctest

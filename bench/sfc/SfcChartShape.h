#pragma once
// The shape of the SFC benchmarks' 500-step charts: the initial step and a
// transition, then rounds of a step, an alternative divergence of two
// branches (transition, step, transition each), a step, a transition, a
// parallel divergence of two branches (step, transition, step and a lone
// step, labelled "P<n>") and a transition; steps and transitions up to the
// count; a jump to the initial step "S1". Steps are named "S1", "S2", ...
// in the order made; the caller adds their action rows (`rows`) and makes
// the transitions.

#include "SFCTestSupport.h"

#include <functional>

namespace sfcbench {

struct ChartShape {
    QList<QObject*> parts;
    int branchBlocks = 0;
};

inline ChartShape chartShape(sfctest::Chart& c, int steps, const std::function<void(CSFCStep*, int n)>& rows,
                             const std::function<CSFCTransition*()>& trans)
{
    ChartShape shape;
    int made = 0;
    const auto step = [&](bool initial) {
        ++made;
        const QString name = QStringLiteral("S%1").arg(made);
        CSFCStep* s = initial ? c.initStep(name) : c.step(name);
        rows(s, made);
        return s;
    };
    QList<QObject*>& parts = shape.parts;
    parts << step(true) << trans();
    // One round: 7 steps, 8 transitions, two divergences.
    while (made + 7 <= steps - 1) {
        parts << step(false);
        parts << c.diverge(SFCBlockKind::Alternative,
                           {c.seq({trans(), step(false), trans()}), c.seq({trans(), step(false), trans()})});
        parts << step(false) << trans();
        parts << c.diverge(SFCBlockKind::Parallel, {c.seq({step(false), trans(), step(false)}), c.lone(step(false))},
                           QStringLiteral("P%1").arg(made));
        parts << trans();
        shape.branchBlocks += 2;
    }
    while (made < steps)
        parts << step(false) << trans();
    parts << c.jump(QStringLiteral("S1"));
    return shape;
}

}  // namespace sfcbench

/*
 * Walks an SFC chart from its root flow and returns the first structural fault as text, or an
 * empty string. flow and block call each other down the tree, and each hands back the side its
 * part starts with, so that the caller can test alternation and branch starts. On the way the
 * walker collects the elements, the counts and the labelled blocks. chartFault compares these with
 * the POU's own records only after the tree itself has passed.
 */
#include "ChartInvariants.h"

#include <sfc/SFCElement.h>
#include <sfc/SFCLogic.h>

#include <QMap>
#include <QSet>

namespace sfctest {

namespace {

enum Side { S, T, J };

// Jump and transition are recognised by class name; whatever else turns up counts as a step.
Side sideOf(const CSFCElement* e)
{
    if (e->inherits("CSFCJump"))
        return J;
    if (e->inherits("CSFCTransition"))
        return T;
    return S;
}

// Carries the results of one walk. The collections are complete only if flow returned true for the
// root, because a fault ends the walk at once.
struct Walker {
    CSFCPOU* pou;
    QMap<int, CSFCElement*> seen;
    QList<CSFCLogicBlock*> labelled;
    int steps = 0;
    int transitions = 0;
    QString fault;

    void element(const CSFCElement* e)
    {
        // Two elements with the same ID leave one entry here but are counted twice below, so a
        // duplicate can still show in the count comparison.
        seen.insert(e->GetID(), const_cast<CSFCElement*>(e));
        const Side side = sideOf(e);
        if (side == S)
            ++steps;
        else if (side == T)
            ++transitions;
    }

    // Returns false so that a check can report and leave in one statement. The first message is
    // kept.
    bool fail(const QString& why)
    {
        if (fault.isEmpty())
            fault = why;
        return false;
    }

    // The side a sequence starts with; checks the sequence's alternation.
    bool flow(const CSFCFlow* f, bool root, Side* first)
    {
        // A flow has one of two forms: a single element held directly, or a list of blocks.
        if (f->GetElement()) {
            if (!f->GetBlockList()->isEmpty())
                return fail(QStringLiteral("a flow with an element and blocks"));
            const CSFCElement* e = f->GetElement();
            if (!e->IsInFlow() || e->GetFlow() != f || e->GetLogicBlock())
                return fail(QStringLiteral("element %1: flow links").arg(e->GetID()));
            element(e);
            *first = sideOf(e);
            return true;
        }
        // Only the root may be empty; it then passes and leaves the caller's preset in first.
        if (f->GetBlockList()->isEmpty() && !root)
            return fail(QStringLiteral("an empty branch"));
        int prev = -1;
        const QList<CSFCLogicBlock*>& blocks = *f->GetBlockList();
        for (int i = 0; i < blocks.size(); ++i) {
            const CSFCLogicBlock* b = blocks.at(i);
            if (b->GetParentFlow() != f)
                return fail(QStringLiteral("block parent link"));
            Side side;
            if (!block(b, &side))
                return false;
            if (i == 0)
                *first = side;
            if (side == J && i + 1 != blocks.size())
                return fail(QStringLiteral("a jump before the end of a sequence"));
            if (prev >= 0) {
                // A jump needs a transition before it, other parts just a different side. So S, T,
                // J passes, while S, J and T, T fail.
                if (side == J ? prev != T : side == prev)
                    return fail(QStringLiteral("no alternation at position %1").arg(i));
            }
            prev = side;
        }
        return true;
    }

    bool block(const CSFCLogicBlock* b, Side* side)
    {
        if (b->GetKind() == SFCBlockKind::Single) {
            if (!b->GetElement() || !b->GetFlowList()->isEmpty())
                return fail(QStringLiteral("a simple block without element or with branches"));
            const CSFCElement* e = b->GetElement();
            if (e->IsInFlow() || e->GetFlow() || e->GetLogicBlock() != b)
                return fail(QStringLiteral("element %1: block links").arg(e->GetID()));
            element(e);
            *side = sideOf(e);
            return true;
        }
        if (b->GetElement() || b->GetFlowList()->size() < 2)
            return fail(QStringLiteral("a branch block with an element or fewer than two branches"));
        if (b->GetKind() == SFCBlockKind::Parallel && !b->GetLabel().isEmpty())
            labelled.append(const_cast<CSFCLogicBlock*>(b));
        // Seen from outside, an alternative block counts as a transition and any other branch
        // block as a step, so the sequence around it alternates as if it were one element.
        const Side want = b->GetKind() == SFCBlockKind::Alternative ? T : S;
        for (const CSFCFlow* f : *b->GetFlowList()) {
            if (f->GetParentBlock() != b)
                return fail(QStringLiteral("branch parent link"));
            Side first = want;
            if (!flow(f, false, &first))
                return false;
            // A branch may also be a lone jump (pasted to the right).
            if (first != want && first != J)
                return fail(QStringLiteral("a branch starts with the wrong kind"));
        }
        *side = want;
        return true;
    }
};

}  // namespace

QString chartFault(CSFCPOU* pou)
{
    Walker w{pou, {}, {}, 0, 0, {}};
    Side first = S;
    if (!w.flow(pou->GetSFCFlow(), true, &first))
        return w.fault;
    // Compares IDs and pointers, so an index entry that leads to another object fails as well as a
    // missing one.
    if (w.seen != pou->GetElementMap())
        return QStringLiteral("the element index does not match the chart (%1 in the chart, %2 indexed)")
            .arg(w.seen.size())
            .arg(pou->GetElementMap().size());
    if (w.steps != pou->GetStepCount() || w.transitions != pou->GetTransCount())
        return QStringLiteral("counts %1/%2, chart %3/%4")
            .arg(pou->GetStepCount())
            .arg(pou->GetTransCount())
            .arg(w.steps)
            .arg(w.transitions);
    const QList<CSFCLogicBlock*>& listed = pou->GetLogicBlockList();
    // The sets ignore order but also hide repeats: a list A, A against one labelled A gives equal
    // sets, and only the sizes, 2 and 1, tell them apart.
    if (QSet<CSFCLogicBlock*>(w.labelled.begin(), w.labelled.end()) !=
            QSet<CSFCLogicBlock*>(listed.begin(), listed.end()) ||
        w.labelled.size() != listed.size())
        return QStringLiteral("the labelled blocks do not match the chart");
    return QString();
}

}  // namespace sfctest

// Deleting in an LD body: the selection is classified (IsAbleToDelete, which
// takes the undo snapshot of what the removal changes) and removed with the
// rung repaired, so that it stays in its normal form: a node left with one
// child gives way to that child, an output branch that loses its last
// output hands its condition back to the rung, and an element connected
// into a pin hands its input back to the pin.

#include "LDEdit.h"

#include <ladder/CLDScene.h>

#include <iec/COperatorManager.h>

using namespace ldedit;

// Removes the selected part of a ladder body in two stages, a classification and then the edit
// itself. DeleteElement calls IsAbleToDelete, which settles the selection, clones the element
// whose child list or pins are about to change, and returns a code; DeleteElement then switches on
// that code to detach elements and reattach the survivors. Both stages share m_selection and
// m_nChosenPin, so neither may change between them except as IsAbleToDelete itself rewrites the
// selection. The two merge methods rebuild a rung's condition when a branch point dissolves, and
// the pin removers keep pin indices equal to list positions.
bool CLDBox::RemoveInPin(int index)
{
    if (index < 0 || index >= m_inPins.size())
        return false;
    delete m_inPins.takeAt(index);
    // The pins behind the gap move down by one: after pin 1 of 0..3 is removed, the old pins 2 and
    // 3 carry 1 and 2.
    for (int i = 0; i < m_inPins.size(); ++i)
        m_inPins.at(i)->m_nPinIndex = i;
    return true;
}

bool CLDBracket::RemoveOutPin(int index)
{
    // An index outside the list changes nothing and returns false.
    if (index < 0 || index >= m_outPins.size())
        return false;
    delete m_outPins.takeAt(index);
    for (int i = 0; i < m_outPins.size(); ++i)
        m_outPins.at(i)->m_nPinIndex = i;
    return true;
}

namespace {

// Another branch of the branch point than `branch` ends in an output.
bool othersKeepOutputs(const CLDPOU* pou, const CLDElement* bp, int branch)
{
    // Only the last child of each other branch is examined. A nested branch point at the end also
    // counts as an output, because isCondition accepts just parallel nodes, series nodes, boxes
    // and contacts.
    for (int id : bp->Children()) {
        if (id == branch)
            continue;
        const CLDElement* b = pou->GetElement(id);
        const CLDElement* last = b ? pou->GetElement(b->GetChildID(b->ChildCount() - 1)) : nullptr;
        if (last && !isCondition(last))
            return true;
    }
    return false;
}

// Counts the children that are not conditions, so a nested branch point counts as one output,
// however many rows it has.
int outputCount(const CLDPOU* pou, const CLDElement* assign)
{
    int n = 0;
    for (int id : assign->Children())
        if (!isCondition(pou->GetElement(id)))
            ++n;
    return n;
}

}  // namespace

// Returns the removal code for DeleteElement, or 255 for a refusal. This is more than a query: an
// accepted selection normally adds an undo snapshot and m_selection may be rewritten, so calling
// it without deleting afterwards would leave an undo step for no edit.
quint8 CLDPOU::IsAbleToDelete(bool)
{
    if (m_selection.isEmpty() && CurrentElement())
        m_selection = {m_nCurrentID};
    // The list is stored back after ChoiceType has had it, and DeleteElement rereads m_selection,
    // so both stages work on the same IDs.
    QList<int> sel = m_selection;
    const LDSelectType type = ChoiceType(sel);
    m_selection = sel;
    CLDElement* t = GetElement(sel.value(0, -1));
    if (!t)
        return 255;
    CLDElement* q = parentOf(this, t);
    // UpDateHistory clones the element as it stands now, so each snap must come before the edit. A
    // null element is ignored.
    auto snap = [&](const CLDElement* e) {
        if (e)
            UpDateHistory(e->GetID());
    };
    // An element or a condition in an output branch (q is the branch).
    auto inBranch = [&](CLDElement* branch, const CLDElement* element) -> quint8 {
        CLDElement* bp = parentOf(this, branch);
        const bool last = branch->GetChildID(branch->ChildCount() - 1) == element->GetID();
        // The branch survives when its last child stays. If a nested branch point follows the
        // condition, code 7 lifts its rows into bp, so bp is the element to snapshot; otherwise
        // only the branch's own child list changes.
        if (!last) {
            if (isKind(GetElement(branch->GetChildID(1)), LDBranches)) {
                snap(bp);
                return 7;
            }
            snap(branch);
            return 1;
        }
        // Without its last child the whole branch goes. From two branches one would remain, so
        // code 9 dissolves bp and its parent is what changes; from three or more, code 8 just
        // shortens bp's list.
        if (bp->ChildCount() == 2) {
            snap(parentOf(this, bp));
            return 9;
        }
        snap(bp);
        return 8;
    };
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4: {
        if (!q)
            return 255;
        // Exactly one child would remain, for example two selected out of three. Code 2 puts that
        // child in q's place, which changes the list of g and not that of q.
        if (q->ChildCount() == sel.size() + 1) {
            CLDElement* g = parentOf(this, q);
            if (isKind(g, LDAnd) && isKind(GetElement(q->GetChildID(0)), LDOr)) {
                snap(q);
                return 1;
            }
            if (!g)
                return 255;
            snap(g);
            return 2;
        }
        snap(q);
        return 1;
    }
    case 5:
    case 6: {
        if (!q)
            return 255;
        // A single element leaves a parallel or series node of two with one child, which is the
        // code 2 case again; with three or more the node just gets shorter.
        if (isKind(q, LDOr) || isKind(q, LDAnd)) {
            if (q->ChildCount() == 2) {
                snap(parentOf(this, q));
                return 2;
            }
            snap(q);
            return 1;
        }
        if (isKind(q, LDAssign) && isKind(parentOf(this, q), LDBranches))
            return inBranch(q, t);
        snap(q);
        return 1;
    }
    case 7:
    case 9: {
        if (!q || !parentOf(this, q))
            return 255;
        if (isKind(q, LDAssign) && isKind(parentOf(this, q), LDBranches))
            return inBranch(q, t);
        snap(q);
        return 1;
    }
    case 8: {
        CLDElement* w = q;
        CLDElement* h = parentOf(this, w);
        if (!w || !h)
            return 255;
        // Here w is linked into a pin of h instead of standing in a child list, so h is
        // snapshotted for its pin and code 11 passes the box's input on.
        if (isKind(h, LDBox) || isKind(h, LDBracket)) {
            snap(h);
            return 11;
        }
        snap(h);
        // The selection moves up to w, so that code 1 takes w out of h together with the box
        // inside it.
        m_selection = {w->GetID()};
        return 1;
    }
    case 11:
    case 12:
    case 13: {
        CLDElement* bp = parentOf(this, q);
        if (!q || !bp)
            return 255;
        // A branch that keeps another output loses only this one.
        if (isKind(bp, LDBranches) && outputCount(this, q) < 2) {
            // This output is the branch's last. If it is also the first child, the branch has no
            // condition to keep: code 9 applies with two branches, code 8 if another branch still
            // ends in an output, and code 10 otherwise. With a condition in front, the branch
            // stays as long as another branch has an output, and falls through to code 1.
            const bool others = othersKeepOutputs(this, bp, q->GetID());
            if (q->GetChildID(0) == t->GetID()) {
                if (bp->ChildCount() == 2) {
                    snap(parentOf(this, bp));
                    return 9;
                }
                if (others) {
                    snap(bp);
                    return 8;
                }
                snap(parentOf(this, bp));
                return 10;
            }
            if (!others) {
                snap(parentOf(this, bp));
                return 10;
            }
        }
        snap(q);
        return 1;
    }
    case 15:
        snap(q);
        return q ? 4 : 255;
    case 16:
        snap(t);
        return 5;
    case 17: {
        auto* w = qobject_cast<CLDBracket*>(t);
        if (!w || !w->GetInPin() || !w->GetInPin()->LinkedElement(this))
            return 255;
        snap(w);
        return 4;
    }
    case 18: {
        auto* box = qobject_cast<CLDBox*>(t);
        CLDInPin* pin = box ? box->GetInPin(m_nChosenPin) : nullptr;
        if (!pin)
            return 255;
        // A linked pin loses its link first, by code 4. Only a pin with no link can itself be
        // removed, by code 5.
        if (pin->LinkedElement(this)) {
            snap(box);
            return 4;
        }
        const int n = box->InPins().size();
        const bool mux = box->GetText().compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
        // The box must have pins to spare: MUX needs at least five and ends with four, other
        // extensible operators need four and end with three. Pin 0, EN and the input flow pin stay
        // whatever the count.
        if (COperatorManager::CanOperatorAddInput(box->GetText()) && (n > 4 || (n == 4 && !mux)) &&
            pin->GetPinName().compare(QLatin1String("EN"), Qt::CaseInsensitive) != 0 && m_nChosenPin != 0 &&
            !box->IsFlowPin(2, m_nChosenPin, this)) {
            snap(box);
            return 5;
        }
        return 255;
    }
    case 20:
    case 21:
        if (!Root())
            return 255;
        snap(Root());
        return 1;
    default: return 255;
    }
}

bool CLDPOU::DeleteElement(bool move)
{
    const QList<int> before = m_selection;
    const quint8 code = IsAbleToDelete(move);
    // Read after IsAbleToDelete, which may have filled an empty selection or replaced it by the
    // enclosing element.
    QList<int> sel = m_selection;
    CLDElement* t = GetElement(sel.value(0, -1));
    if (!t || code >= 128)
        return false;
    // Marks the whole subtree detached before taking it out. A null `from` leaves the parent's
    // child list alone, either because that list must stay intact for undo or because the element
    // hangs on a pin. Elements that live on must have their detached flag cleared afterwards.
    auto removeWhole = [&](CLDElement* e, CLDElement* from) {
        if (!e)
            return;
        e->SetDetachedInSubTree(this);
        RemoveElement(e, true);
        if (from)
            from->RemoveChild(e->GetID());
    };
    // An element taken out of a pin's link hands its input to host pin d.
    auto handInput = [&](CLDInPin* input, CLDInPin* d, CLDElement* host) {
        CLDElement* x = input ? input->LinkedElement(this) : nullptr;
        if (x) {
            x->SetParentID(host->GetID());
            d->SetLinkElementID(x->GetID());
            d->SetElementPtr(x);
            AddEleItemToScene(x, true);
        } else {
            d->SetText(input ? input->GetText() : QStringLiteral("???"));
            d->SetLinkElementID(-1);
            d->SetElementPtr(nullptr);
        }
    };
    // Finds the pin of h that links the given ID; null means that h is neither a box nor a
    // bracket, or has no such link.
    auto hostPin = [&](CLDElement* h, int linkedId) -> CLDInPin* {
        if (auto* hb = qobject_cast<CLDBox*>(h))
            return hb->InPinLinking(linkedId);
        if (auto* hw = qobject_cast<CLDBracket*>(h))
            return hw->GetInPin() && hw->GetInPin()->GetLinkElementID() == linkedId ? hw->GetInPin() : nullptr;
        return nullptr;
    };
    switch (code) {
    case 1: {
        // The parent is looked up once, so the selected elements must all be children of the same
        // node.
        CLDElement* q = parentOf(this, t);
        for (int id : sel)
            removeWhole(GetElement(id), q);
        break;
    }
    case 2: {
        CLDElement* n = parentOf(this, t);
        CLDElement* g = parentOf(this, n);
        if (!n || !g)
            return false;
        const int i = g->IndexOfChild(n->GetID());
        // The survivor is found from the selection's start: in [a, b, c], selecting a and b leaves
        // c, and selecting b and c leaves a. This holds only for a run that reaches one end of the
        // list and leaves one child.
        const bool startsFirst = sel.first() == n->GetChildID(0);
        CLDElement* r = GetElement(startsFirst ? n->GetChildID(n->ChildCount() - 1) : n->GetChildID(0));
        // n leaves the body whole: its child list stays as it was, so that
        // the undo snapshot of g brings it back with its children.
        for (int id : sel)
            removeWhole(GetElement(id), nullptr);
        // Example: in the series [x, n, z], n is the parallel of y and the series [p, q]. Deleting
        // y inserts p at 1 and q at 2, which pushes n to 3; once n is removed the series reads [x,
        // p, q, z]. Nesting a series in a series is thus avoided.
        if (r && g->GetKind() == r->GetKind() && (isKind(r, LDOr) || isKind(r, LDAnd))) {
            // The remaining node's children join the node of the same kind.
            RemoveElement(r, true);
            // Only the node itself is flagged, because its children live on in g.
            r->SetDetached(true);
            const QVector<int> kids = r->Children();
            for (int k = 0; k < kids.size(); ++k) {
                g->InsertChild(i + k, kids.at(k));
                if (CLDElement* c = GetElement(kids.at(k))) {
                    c->SetParentID(g->GetID());
                    AddEleItemToScene(c, true);
                }
            }
        } else if (r) {
            g->InsertChild(i, r->GetID());
            r->SetParentID(g->GetID());
            AddEleItemToScene(r, true);
        }
        // Again only n is flagged and not its subtree, which still holds the survivor.
        n->SetDetached(true);
        RemoveEleItemFromScene(n, false);
        g->RemoveChild(n->GetID());
        break;
    }
    case 4: {
        const LDSelectType type = t->GetSelectType(this);
        if (type == 15) {
            auto* w = qobject_cast<CLDBracket*>(t);
            CLDElement* h = parentOf(this, t);
            CLDInPin* d = hostPin(h, t->GetID());
            if (!w || !d)
                break;
            CLDInPin* input = w->GetInPin();
            // A bracket without an input pin takes its input from the flow input of the box linked
            // in it.
            if (!input)
                if (CLDBox* inner = w->LinkedBox(this)) {
                    quint8 in = 255, out = 255;
                    inner->GetFlowPinIndices(in, out);
                    input = inner->GetInPin(in);
                }
            CLDElement* x = input ? input->LinkedElement(this) : nullptr;
            removeWhole(t, nullptr);
            // x was inside the removed subtree, so its flag is cleared before it is connected to
            // the host pin.
            if (x)
                x->SetDetached(false);
            handInput(input, d, h);
            break;
        }
        CLDInPin* pin = nullptr;
        if (auto* box = qobject_cast<CLDBox*>(t))
            pin = box->GetInPin(m_nChosenPin);
        else if (auto* w = qobject_cast<CLDBracket*>(t))
            pin = w->GetInPin();
        if (!pin)
            break;
        // The linked element has to be fetched and removed before the link is reset, since the
        // link is the way to reach it. No child list names it, hence the null parent.
        removeWhole(pin->LinkedElement(this), nullptr);
        pin->SetLinkElementID(-1);
        pin->SetElementPtr(nullptr);
        pin->SetText(QStringLiteral("???"));
        break;
    }
    case 5:
        if (auto* box = qobject_cast<CLDBox*>(t)) {
            // The remaining pins are already renumbered when UpdateOperatorPinName runs.
            box->RemoveInPin(m_nChosenPin);
            UpdateOperatorPinName(box);
        } else if (auto* w = qobject_cast<CLDBracket*>(t)) {
            w->RemoveOutPin(m_nChosenPin);
        }
        break;
    case 7: {
        CLDElement* s = parentOf(this, t);
        CLDElement* bp = parentOf(this, s);
        CLDElement* inner = s ? GetElement(s->GetChildID(1)) : nullptr;
        if (!bp || !inner)
            return false;
        const int i = bp->IndexOfChild(s->GetID());
        removeWhole(s, bp);
        // With bp as [A, s, B] and rows r1 and r2 in s, removal leaves [A, B] and the inserts at 1
        // and 2 give [A, r1, r2, B]. The rows were detached along with s, so each is cleared
        // again.
        const QVector<int> rows = inner->Children();
        for (int k = 0; k < rows.size(); ++k) {
            bp->InsertChild(i + k, rows.at(k));
            if (CLDElement* c = GetElement(rows.at(k))) {
                c->SetParentID(bp->GetID());
                c->SetDetached(false);
                c->ClearDetachedInSubTree(this);
                AddEleItemToScene(c, true);
            }
        }
        break;
    }
    case 8: {
        CLDElement* s = parentOf(this, t);
        removeWhole(s, parentOf(this, s));
        break;
    }
    case 9: {
        CLDElement* s = parentOf(this, t);
        CLDElement* bp = parentOf(this, s);
        CLDElement* a = parentOf(this, bp);
        if (!a)
            return false;
        // Code 9 is given only for two branches, so k is the other one. Its ID and bp's position
        // are taken before bp leaves the list.
        CLDElement* k = GetElement(bp->GetChildID(bp->GetChildID(0) == s->GetID() ? 1 : 0));
        const int at = a->IndexOfChild(bp->GetID());
        removeWhole(bp, a);
        if (!k)
            break;
        int pos = at;
        CLDElement* c = nullptr;
        // The outputs of k go where bp stood, in their order, while its condition is held back.
        // With a as [C, bp] and k as [c, o1, o2], a becomes [C, o1, o2] here and [series of C and
        // c, o1, o2] after the merge below.
        for (int id : k->Children()) {
            CLDElement* e = GetElement(id);
            if (!e)
                continue;
            if (isCondition(e)) {
                c = e;
                continue;
            }
            a->InsertChild(pos++, id);
            e->SetParentID(a->GetID());
            e->ClearDetachedInSubTree(this);
            AddEleItemToScene(e, true);
        }
        if (c) {
            c->ClearDetachedInSubTree(this);
            // Outputs never pass isCondition, so this finds only a condition the rung had before.
            // Without one, c becomes the first child.
            if (isCondition(GetElement(a->GetChildID(0)))) {
                MergeConditionElement(a->GetChildID(0), c->GetID(), a->GetID());
            } else {
                a->InsertChild(0, c->GetID());
                c->SetParentID(a->GetID());
                AddEleItemToScene(c, true);
            }
        }
        break;
    }
    case 10: {
        CLDElement* cur = t;
        CLDScene* scene = GetLDScene();
        // Each round dissolves one branch point and climbs to the next one out, since the rung
        // just repaired may itself be a branch without outputs. The loop ends at a rung that is
        // not in a branch point, or where another branch still has an output. The deleted output
        // goes with bp; only conditions are carried over.
        while (true) {
            CLDElement* s = parentOf(this, cur);
            CLDElement* bp = parentOf(this, s);
            CLDElement* a = parentOf(this, bp);
            if (!isKind(bp, LDBranches) || !a || othersKeepOutputs(this, bp, s->GetID()))
                break;
            // While this state is on, UpDateHistory marks its snapshot as grouped, so it joins the
            // step begun in IsAbleToDelete and one undo reverts all rounds.
            if (scene)
                scene->SetMoveOkState(true);
            beginEditAction();
            // Has the same effect inside the edit action when there is no scene to carry the
            // state.
            m_bActionSnapped = true;
            UpDateHistory(a->GetID());
            endEditAction();
            removeWhole(bp, a);
            // bp is already out of a, but its child list can still be read by ID, and the merge
            // takes the conditions from there.
            MergeMulConditionElement(a->GetID(), bp->GetID());
            if (scene)
                scene->SetMoveOkState(false);
            cur = bp;
        }
        break;
    }
    case 11: {
        CLDElement* w = parentOf(this, t);
        CLDElement* h = parentOf(this, w);
        auto* box = qobject_cast<CLDBox*>(t);
        CLDInPin* d = hostPin(h, w ? w->GetID() : -1);
        if (!box || !d)
            break;
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        CLDInPin* input = box->GetInPin(in);
        CLDElement* x = input ? input->LinkedElement(this) : nullptr;
        // The input was fetched first, because this detaches w with everything below it.
        removeWhole(w, nullptr);
        if (x)
            x->SetDetached(false);
        handInput(input, d, h);
        break;
    }
    default: return false;
    }
    Q_UNUSED(before);
    // Runs once, after all lists and links have their final form.
    CalcRelation();
    return true;
}

// Joins two conditions in series, `condition` before `added`, in the place where `condition`
// stood. Series nodes are flattened: the series [p, q] and the contact r give [p, q, r]. Nothing
// changes if one of the three IDs is unknown.
void CLDPOU::MergeConditionElement(int condition, int added, int assign)
{
    CLDElement* c = GetElement(condition);
    CLDElement* u = GetElement(added);
    CLDElement* a = GetElement(assign);
    if (!c || !u || !a)
        return;
    RemoveEleItemFromScene(c, false);
    RemoveEleItemFromScene(u, false);
    // A new node is built so that the old ones keep their child lists, which undo needs when the
    // snapshot of a names them again.
    CLDElement* n = CreateElement(LDAnd);
    n->SetParentID(a->GetID());
    for (CLDElement* part : {c, u}) {
        const QVector<int> ids = isKind(part, LDAnd) ? part->Children() : QVector<int>{part->GetID()};
        for (int id : ids) {
            n->AddChild(id, true);
            if (CLDElement* e = GetElement(id))
                e->SetParentID(n->GetID());
        }
    }
    replaceChild(a, c->GetID(), n->GetID());
}

// Puts the conditions of the dissolved branches in parallel, behind the condition the rung already
// has: x with branch conditions y and z becomes the series of x and the parallel [y, z].
void CLDPOU::MergeMulConditionElement(int assign, int branchPoint)
{
    CLDElement* a = GetElement(assign);
    CLDElement* bp = GetElement(branchPoint);
    if (!a || !bp)
        return;
    CLDElement* f = GetElement(a->GetChildID(0));
    CLDElement* o = CreateElement(LDOr);
    if (isCondition(f)) {
        CLDElement* n = CreateElement(LDAnd);
        n->SetParentID(a->GetID());
        // The old condition's parts are copied into a new series node even when it is a series
        // already, so its own child list stays whole for undo.
        const QVector<int> ids = isKind(f, LDAnd) ? f->Children() : QVector<int>{f->GetID()};
        for (int id : ids) {
            n->AddChild(id, true);
            if (CLDElement* e = GetElement(id))
                e->SetParentID(n->GetID());
        }
        replaceChild(a, f->GetID(), n->GetID());
        n->AddChild(o->GetID(), false);
        o->SetParentID(n->GetID());
    } else {
        // No condition yet: the branches' conditions become it.
        a->InsertChild(0, o->GetID());
        o->SetParentID(a->GetID());
    }
    // Only a condition at the head of a branch contributes. A parallel node is opened up, so [p,
    // q] adds p and q to o directly instead of nesting a parallel in a parallel.
    for (int id : bp->Children()) {
        CLDElement* branch = GetElement(id);
        CLDElement* c = branch ? GetElement(branch->GetChildID(0)) : nullptr;
        if (!isCondition(c))
            continue;
        const QVector<int> ids = isKind(c, LDOr) ? c->Children() : QVector<int>{c->GetID()};
        for (int cid : ids) {
            o->AddChild(cid, true);
            if (CLDElement* e = GetElement(cid)) {
                e->SetParentID(o->GetID());
                e->SetDetached(false);
                e->ClearDetachedInSubTree(this);
            }
        }
    }
    // A parallel node of one branch or none would leave the normal form.
    CLDElement* holder = parentOf(this, o);
    // No branch had a condition, so the empty parallel node is dropped and adds nothing to the
    // rung.
    if (o->ChildCount() == 0) {
        holder->RemoveChild(o->GetID());
        RemoveElement(o, false);
    } else if (o->ChildCount() == 1) {
        CLDElement* only = GetElement(o->GetChildID(0));
        const int at = holder->IndexOfChild(o->GetID());
        holder->RemoveChild(o->GetID());
        RemoveElement(o, false);
        // A lone series inside a series is spliced in: x followed by the single condition [p, q]
        // becomes [x, p, q], from the position that o held.
        const QVector<int> ids =
            isKind(only, LDAnd) && isKind(holder, LDAnd) ? only->Children() : QVector<int>{only->GetID()};
        for (int k = 0; k < ids.size(); ++k) {
            holder->InsertChild(at + k, ids.at(k));
            if (CLDElement* e = GetElement(ids.at(k)))
                e->SetParentID(holder->GetID());
        }
    }
    // A series node of one element gives way to it as well.
    CLDElement* first = GetElement(a->GetChildID(0));
    if (isKind(first, LDAnd) && first->ChildCount() == 1) {
        const int only = first->GetChildID(0);
        replaceChild(a, first->GetID(), only);
        RemoveElement(first, false);
    }
}

// Insertion into an LD body: the paste list (new or pasted elements) goes
// to the selection on one side. A rule chosen by the selection type
// prepares the tree and answers an insertion code and a target; AddElement
// performs the code. The rules keep the rung in its normal form: a series
// node never sits directly in a series node, nor a parallel node in a
// parallel node.
//
// An insertion is one undo step, and one that breaks the network size
// limits is taken back from a copy of what it could touch, taken before
// the tree changed: the body is the same afterwards whether the undo
// history is on or off.

#include "LDEdit.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/VpCodes.h>

#include <QHash>
#include <QSet>

using namespace ldedit;

namespace {

// Both limits are tested in AddTotal after the insertion is done and the counts are fresh; a
// network with exactly 32 across and 16 down still passes. The message shown on refusal spells the
// two numbers out, so it has to change together with them.
constexpr int kMaxAcross = 32;
constexpr int kMaxDown = 16;

}  // namespace

// ---------------------------------------------------------------------------
// Editing actions and the copy an insertion is taken back from
// ---------------------------------------------------------------------------

struct CLDPOU::EditBackup {
    // Copies owned by the backup until restoreBackup moves them into m_elements and empties this
    // hash. After an insertion that stands, they are still here and die with the backup.
    QHash<int, CLDElement*> clones;
    // The id of each element in the body before the insertion, copied or not. An id missing here
    // marks an element the insertion made.
    QSet<int> ids;
    // Length of the undo list at the start; snapshots beyond it belong to the insertion and are
    // deleted when it is taken back.
    int undoSize = 0;
    QList<int> selection;
    QList<int> paste;
    // The redo chain waits here while the insertion runs: a snapshot of the
    // insertion would end it, and a taken-back insertion must not.
    QList<CLDElement*> redo;
    int current = -1;
    int rangeEnd = -1;
    quint8 part = 0;
    quint8 pin = 0xFF;
    int network = -1;
    ~EditBackup()
    {
        // Both lists must have been emptied by whoever took their pointers over, otherwise
        // elements in use would be deleted here.
        qDeleteAll(clones);
        qDeleteAll(redo);
    }
};

// Actions may nest: only the outermost call resets the snapshot flag, so an inner action counts as
// part of the step already begun.
void CLDPOU::beginEditAction()
{
    if (m_nEditActionDepth++ == 0)
        m_bActionSnapped = false;
}

// Must pair with beginEditAction. A call at depth 0 changes nothing, and an inner call only lowers
// the depth.
void CLDPOU::endEditAction()
{
    if (m_nEditActionDepth > 0 && --m_nEditActionDepth == 0) {
        m_bActionSnapped = false;
        // The oldest step gives way only now: an action taken back must
        // find the history as it was.
        trimHistory();
    }
}

// Needs a fresh EditBackup and has to run before the first change of the tree or the selection. It
// also empties m_redo, so the caller must end with either restoreBackup or a decision on what
// becomes of b.redo.
void CLDPOU::takeBackup(EditBackup& b, int networkId)
{
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        b.ids.insert(it.key());
    b.undoSize = m_undo.size();
    b.redo.swap(m_redo);
    b.selection = m_selection;
    b.paste = m_paste;
    b.current = m_nCurrentID;
    b.rangeEnd = m_nRangeEndID;
    b.part = m_nChosenPart;
    b.pin = m_nChosenPin;
    b.network = m_nSelectionNetwork;
    // What an insertion can touch: the root, the clicked element's network
    // and the waiting elements, each with what lies below it.
    QList<int> todo{1, networkId};
    // A work list instead of recursion. The test against the clones below ends the walk when an
    // element is reached twice, over children and over links.
    todo += m_paste;
    while (!todo.isEmpty()) {
        const int id = todo.takeLast();
        CLDElement* e = GetElement(id);
        if (!e || b.clones.contains(id))
            continue;
        b.clones.insert(id, Factory(e));
        // Element 1 is the root: it is copied itself, but its children are not followed, otherwise
        // each insertion would copy all networks of the body. Its own child list is in the copy,
        // so the order of networks can be put back.
        if (id != 1)
            for (int c : e->Children())
                todo.append(c);
        for (int l : LinkedIDs(e))
            todo.append(l);
    }
}

// Puts the tree, the history and the selection back to the moment of takeBackup. Each copied
// element is deleted and replaced by its copy under the same id, so a CLDElement pointer fetched
// earlier may dangle afterwards; ids stay valid.
void CLDPOU::restoreBackup(EditBackup& b)
{
    // Direct elements, jumps and scene still refer to the element, so it is taken out of all three
    // before the delete.
    auto dispose = [&](CLDElement* e) {
        const int id = e->GetID();
        m_directElements.remove(id);
        m_jumps.removeAll(e);
        RemoveEleItemFromScene(e, false);
        delete e;
    };
    QList<int> made;
    // The new ids are gathered first because taking elements out while walking the hash would
    // invalidate the iterator.
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        if (!b.ids.contains(it.key()))
            made << it.key();
    for (int id : qAsConst(made))
        dispose(m_elements.take(id));
    for (auto it = b.clones.begin(); it != b.clones.end(); ++it) {
        CLDElement* clone = it.value();
        // There may be no current element under this id, for example when a rule dissolved a
        // pasted node; the copy then simply returns to its place.
        if (CLDElement* cur = m_elements.take(it.key()))
            dispose(cur);
        clone->SetOwner(this);
        m_elements.insert(it.key(), clone);
    }
    // The copies now belong to m_elements. Without this clear the destructor of the backup would
    // delete them, and AddTotal reads the empty hash as a sign that the backup is used up.
    b.clones.clear();
    // Only steps added since takeBackup go. This relies on the history not being trimmed in
    // between, which is why endEditAction trims only at the end of the outermost action.
    while (m_undo.size() > b.undoSize)
        delete m_undo.takeLast();
    qDeleteAll(m_redo);
    // The old redo chain moves back as pointers, so the backup's list is cleared next to keep a
    // single owner.
    m_redo = b.redo;
    b.redo.clear();
    m_selection = b.selection;
    m_paste = b.paste;
    m_nCurrentID = b.current;
    m_nRangeEndID = b.rangeEnd;
    m_nChosenPart = b.part;
    m_nChosenPin = b.pin;
    m_nSelectionNetwork = b.network;
    // The scene items of the replaced elements are gone, so after the relations are worked out the
    // items are added again from the root down.
    CalcRelation();
    if (GetLDScene())
        AddEleItemToScene(Root(), true);
}

// ---------------------------------------------------------------------------
// Builders and the executor
// ---------------------------------------------------------------------------

bool CLDPOU::NewHeadInsteadChildren(int kind, QList<int>& ids)
{
    // Only a parallel or a series node can become a head; for another kind the list stays as it is
    // and the answer is false. On success ids holds just the new head, which has no parent yet:
    // linking it is up to the caller.
    if (kind != LDOr && kind != LDAnd)
        return false;
    CLDElement* head = CreateElement(kind);
    for (int id : qAsConst(ids)) {
        head->AddChild(id, true);
        if (CLDElement* e = GetElement(id))
            e->SetParentID(head->GetID());
    }
    ids = {head->GetID()};
    return true;
}

bool CLDPOU::ReleaseChildrenInsHead(QList<int>& ids)
{
    // Replaces the first id of the list by the children of that node and deletes the node. An
    // empty list or an unknown id answers false with the list unchanged. The children keep the
    // dead node's id as parent until an insertion code gives them a new one.
    CLDElement* e = GetElement(ids.value(0, -1));
    if (!e)
        return false;
    ids = e->Children().toList();
    // The node lets go of its children before it is released, since they live on in ids.
    e->m_children.clear();
    e->ReleaseSubObjects(this);
    m_elements.remove(e->GetID());
    m_paste.removeAll(e->GetID());
    // The current element must not name an id that no longer exists.
    if (m_nCurrentID == e->GetID())
        m_nCurrentID = -1;
    RemoveEleItemFromScene(e, false);
    delete e;
    return true;
}

void CLDPOU::NewBranches(int target, QList<int>& ids, char direction)
{
    // Puts a branch point with two LDAssign rungs in the place of the target, one holding the
    // target and the other the first pasted element. With target 7 and pasted 9, direction 0 gives
    // Branches(Assign(9), Assign(7)), and another direction gives Branches(Assign(7), Assign(9)).
    CLDElement* t = GetElement(target);
    CLDElement* q = parentOf(this, t);
    CLDElement* p = GetElement(ids.value(0, -1));
    if (!t || !q || !p)
        return;
    CLDElement* b = CreateElement(LDBranches);
    CLDElement* s1 = CreateElement(LDAssign);
    CLDElement* s2 = CreateElement(LDAssign);
    // The branch point takes the target's slot first, while the parent still lists the target;
    // only then is the target hung into its new rung.
    replaceChild(q, target, b->GetID());
    b->SetParentID(q->GetID());
    for (CLDElement* s : {s1, s2}) {
        b->AddChild(s->GetID(), false);
        s->SetParentID(b->GetID());
    }
    CLDElement* upper = direction != 0 ? t : p;
    CLDElement* lower = direction != 0 ? p : t;
    s1->AddChild(upper->GetID(), true);
    upper->SetParentID(s1->GetID());
    s2->AddChild(lower->GetID(), true);
    lower->SetParentID(s2->GetID());
}

void CLDPOU::NewAssign(int branchPoint, QList<int>& ids)
{
    // Appends behind the last rung. If the branch point does not exist, position 0 is passed and
    // NewAssignInBranches returns without a change.
    CLDElement* b = GetElement(branchPoint);
    NewAssignInBranches(branchPoint, ids, b ? b->ChildCount() : 0);
}

void CLDPOU::NewAssignInBranches(int branchPoint, QList<int>& ids, int position)
{
    // Position is the index the new rung will have: the index of an existing rung puts it in front
    // of that one, index + 1 behind it. Only the first pasted id is used.
    CLDElement* b = GetElement(branchPoint);
    CLDElement* p = GetElement(ids.value(0, -1));
    if (!b || !p)
        return;
    CLDElement* s = CreateElement(LDAssign);
    b->InsertChild(position, s->GetID());
    s->SetParentID(b->GetID());
    s->AddChild(p->GetID(), true);
    p->SetParentID(s->GetID());
}

void CLDPOU::AndOrNewBack(int assign, QList<int>& ids)
{
    // Joins a pasted condition to the condition at the front of a rung, in series. It needs at
    // least two children, the condition and something behind it, so that child 0 is not the rung's
    // only output.
    CLDElement* a = GetElement(assign);
    CLDElement* c0 = GetElement(ids.value(0, -1));
    if (!a || !c0 || a->ChildCount() <= 1)
        return;
    CLDElement* f = GetElement(a->GetChildID(0));
    // A pasted series gives its children and not itself, which keeps a series from sitting in a
    // series. With condition 3 and pasted And(5, 6) the rung gets And(3, 5, 6).
    const QVector<int> added = isKind(c0, LDAnd) ? c0->Children() : QVector<int>{c0->GetID()};
    CLDElement* series = f;
    // A condition that is a series already is extended in place; anything else is first wrapped in
    // a new series standing in the same slot.
    if (!isKind(f, LDAnd)) {
        series = CreateElement(LDAnd);
        series->SetParentID(a->GetID());
        replaceChild(a, f->GetID(), series->GetID());
        series->AddChild(f->GetID(), true);
        f->SetParentID(series->GetID());
    }
    for (int id : added) {
        series->AddChild(id, true);
        if (CLDElement* e = GetElement(id))
            e->SetParentID(series->GetID());
    }
    AddEleItemToScene(c0, false);
}

void CLDPOU::NewBandAssign(int target, QList<int>& ids)
{
    // Splits the end of a rung so that a second output shares its condition: Assign(3, 7) with
    // target 7 and pasted 9 becomes Assign(3, Branches(Assign(7), Assign(9))).
    CLDElement* t = GetElement(target);
    CLDElement* p = GetElement(ids.value(0, -1));
    CLDElement* a = parentOf(this, t);
    if (!t || !p || !isKind(a, LDAssign))
        return;
    CLDElement* b = CreateElement(LDBranches);
    CLDElement* s1 = CreateElement(LDAssign);
    CLDElement* s2 = CreateElement(LDAssign);
    // The target leaves the rung here and the branch point is appended below, so the order holds
    // only if the target was the last child, as outputRule passes it.
    a->RemoveChild(target);
    s1->AddChild(target, true);
    t->SetParentID(s1->GetID());
    s2->AddChild(p->GetID(), true);
    p->SetParentID(s2->GetID());
    for (CLDElement* s : {s1, s2}) {
        b->AddChild(s->GetID(), false);
        s->SetParentID(b->GetID());
    }
    a->AddChild(b->GetID(), true);
    b->SetParentID(a->GetID());
}

int CLDPOU::GetChildPositionOFOrElement(QList<int>& selection)
{
    // Tells NewBranchesAndAssign whether the selection belongs to the first branch of the nearest
    // parallel node above (0) or to a later one (1). The answer is -1 if the climb meets the rung
    // before a parallel node.
    CLDElement* e = GetElement(selection.value(0, -1));
    if (!e)
        return -1;
    CLDElement* o = parentOf(this, e);
    while (o && o->GetKind() != LDOr && o->GetKind() != LDAssign)
        o = parentOf(this, o);
    if (!isKind(o, LDOr))
        return -1;
    const int f = o->GetChildID(0);
    // A single element counts as first only when it is itself the first branch.
    if (selection.size() == 1)
        return e->GetID() == f ? 0 : 1;
    CLDElement* parent = parentOf(this, e);
    // Several elements of one series stand for that series, which is compared with the first
    // branch; several branches count as first if the first branch is among them.
    if (isKind(parent, LDAnd))
        return parent->GetID() == f ? 0 : 1;
    if (isKind(parent, LDOr))
        return selection.contains(f) ? 0 : 1;
    return -1;
}

void CLDPOU::NewBranchesAndAssign(QList<int>& selection, QList<int>& ids)
{
    // Breaks a parallel node so that an output can follow one of its branches alone. Assign(Or(3,
    // 4), 8) with 3 selected and 9 pasted becomes Assign(Branches(Assign(3, 9), Assign(4, 8))).
    // All checks come before the first change, so a selection that does not fit leaves the tree
    // untouched.
    CLDElement* p = GetElement(ids.value(0, -1));
    QList<int> probe = selection;
    if (selection.isEmpty() || !p || !IsAbleToBreakOr(probe))
        return;
    CLDElement* first = GetElement(selection.first());
    CLDElement* o = parentOf(this, first);
    while (o && o->GetKind() != LDOr && o->GetKind() != LDAssign)
        o = parentOf(this, o);
    if (!isKind(o, LDOr))
        return;
    CLDElement* a = assignAbove(this, o);
    if (!a)
        return;
    // Asked while the tree is still whole: the steps below give the selected elements new parents,
    // and the climb to the parallel node would then end elsewhere.
    const int pos = GetChildPositionOFOrElement(selection);
    CLDElement* b = CreateElement(LDBranches);
    CLDElement* s1 = CreateElement(LDAssign);
    CLDElement* s2 = CreateElement(LDAssign);
    // The selected branch x and the branches of o it takes.
    CLDElement* x = nullptr;
    QList<int> taken;
    CLDElement* selParent = parentOf(this, first);
    if (selection.size() == 1) {
        // One selected element inside a series takes the whole series along, since the current
        // reaches the branch's end only through all of it.
        x = isKind(selParent, LDAnd) ? selParent : first;
        taken = {x->GetID()};
    } else if (isKind(selParent, LDOr)) {
        x = CreateElement(LDOr);
        for (int id : qAsConst(selection)) {
            x->AddChild(id, true);
            if (CLDElement* e = GetElement(id))
                e->SetParentID(x->GetID());
        }
        taken = selection;
    } else {
        x = selParent;
        taken = {x->GetID()};
    }
    // x may lie one series level below o: the branch of o that holds it.
    QList<int> takenBranches;
    for (int id : qAsConst(taken)) {
        CLDElement* e = GetElement(id);
        while (e && e->GetParentID() != o->GetID())
            e = parentOf(this, e);
        if (e && !takenBranches.contains(e->GetID()))
            takenBranches << e->GetID();
    }
    // The rung with the selected branch goes below when the branch was not the first, so the
    // picture keeps its order from top to bottom.
    CLDElement* withX = pos == 1 ? s2 : s1;
    CLDElement* other = pos == 1 ? s1 : s2;
    withX->AddChild(x->GetID(), true);
    x->SetParentID(withX->GetID());
    // The pasted output comes right behind the selected branch and so depends on that branch, not
    // on the others.
    withX->AddChild(p->GetID(), true);
    p->SetParentID(withX->GetID());
    QList<int> rest;
    for (int id : o->Children())
        if (!takenBranches.contains(id))
            rest << id;
    CLDElement* restNode = nullptr;
    // A single remaining branch needs no parallel node and is used directly; several are gathered
    // in a new one.
    if (rest.size() == 1) {
        restNode = GetElement(rest.first());
    } else if (rest.size() > 1) {
        restNode = CreateElement(LDOr);
        for (int id : qAsConst(rest)) {
            restNode->AddChild(id, true);
            if (CLDElement* e = GetElement(id))
                e->SetParentID(restNode->GetID());
        }
    }
    if (restNode) {
        other->AddChild(restNode->GetID(), true);
        restNode->SetParentID(other->GetID());
    }
    // Every output of the rung goes with the rest.
    const QVector<int> outputs = a->Children().mid(1);
    // Walks a copy of the list, because each pass removes a child from the rung.
    for (int id : outputs) {
        a->RemoveChild(id);
        other->AddChild(id, true);
        if (CLDElement* e = GetElement(id))
            e->SetParentID(other->GetID());
    }
    CLDElement* r = parentOf(this, o);
    if (isKind(r, LDAnd)) {
        // What stood behind the parallel node in the series now has to follow the rest.
        // Assign(And(1, Or(3, 4), 5), 8) with 3 selected and 9 pasted becomes Assign(1,
        // Branches(Assign(3, 9), Assign(And(4, 5), 8))).
        const int e = r->IndexOfChild(o->GetID());
        const QVector<int> after = r->Children().mid(e + 1);
        if (!after.isEmpty()) {
            CLDElement* c = CreateElement(LDAnd);
            if (restNode) {
                // A rest that is a series itself is opened up, so its elements and the following
                // ones form one flat series.
                const QVector<int> head = isKind(restNode, LDAnd) ? restNode->Children() : QVector<int>{restNode->GetID()};
                for (int id : head)
                    c->AddChild(id, true);
                // The new series takes the slot of the rest and thereby stays in front of the
                // outputs moved there before.
                replaceChild(other, restNode->GetID(), c->GetID());
            } else {
                other->InsertChild(0, c->GetID());
            }
            for (int id : after)
                c->AddChild(id, true);
            // Parents are set in one pass at the end, for the elements of the rest as well as for
            // those from behind the parallel node.
            for (int id : c->Children())
                if (CLDElement* el = GetElement(id))
                    el->SetParentID(c->GetID());
            c->SetParentID(other->GetID());
        }
        // The common part in front of o stays the rung's condition.
        const QVector<int> before = r->Children().mid(0, e);
        a->RemoveChild(r->GetID());
        // The old series goes while the elements of before still name it as parent; they must
        // survive this call, as they are linked to the rung right after. Their ids were copied out
        // beforehand.
        RemoveElement(r, false);
        // One common element becomes the condition directly, several get a new series, and with
        // none the rung starts with the branch point.
        if (before.size() == 1) {
            a->InsertChild(0, before.first());
            if (CLDElement* el = GetElement(before.first()))
                el->SetParentID(a->GetID());
        } else if (before.size() > 1) {
            CLDElement* common = CreateElement(LDAnd);
            for (int id : before) {
                common->AddChild(id, true);
                if (CLDElement* el = GetElement(id))
                    el->SetParentID(common->GetID());
            }
            a->InsertChild(0, common->GetID());
            common->SetParentID(a->GetID());
        }
    } else if (r == a) {
        // Here the parallel node was the whole condition, so nothing common stays in front of the
        // branch point.
        a->RemoveChild(o->GetID());
        RemoveElement(o, false);
    }
    for (CLDElement* s : {s1, s2}) {
        b->AddChild(s->GetID(), true);
        s->SetParentID(b->GetID());
    }
    // Appended last, behind the common condition if there is one.
    a->AddChild(b->GetID(), true);
    b->SetParentID(a->GetID());
}

void CLDPOU::UpdataTailLogic(CLDElement* node)
{
    // Hands the power marks down the tree. Each branch of a parallel node gets the marks of the
    // node, but in a series only the last child does, because only that one touches the node's
    // right end. Children of other kinds keep their own marks, yet the walk goes on below them.
    if (!node)
        return;
    const int n = node->ChildCount();
    for (int i = 0; i < n; ++i) {
        CLDElement* c = GetElement(node->GetChildID(i));
        if (!c)
            continue;
        if (node->GetKind() == LDOr || (node->GetKind() == LDAnd && i == n - 1)) {
            c->m_bPowerIn = node->m_bPowerIn;
            c->m_bPowerOut = node->m_bPowerOut;
        }
        UpdataTailLogic(c);
    }
}

// Carries out the code a rule answered. Codes 1 to 4 wrap the target in a new node, 5 and 6 place
// the pasted elements before or behind it, 7 fills a pin, and 8, 9 and 11 to 13 call the builders.
// Code 0 means there is nothing left to do, also when the rule has placed the element itself.
bool CLDPOU::AddElement(quint8 code, int target, char direction)
{
    // A working copy: wrapping replaces the list by the id of the new head, while m_paste must go
    // on naming the pasted elements.
    QList<int> p = m_paste;
    if (p.isEmpty())
        code = 0;
    CLDElement* t = GetElement(target);
    // With target 7 and pasted 9, code 1 gives And(9, 7), code 3 And(7, 9), code 2 Or(9, 7) and
    // code 4 Or(7, 9). The new node takes over the target's slot in its parent.
    auto wrap = [&](int kind, bool pasteFirst) {
        CLDElement* q = parentOf(this, t);
        if (!t || !q)
            return false;
        NewHeadInsteadChildren(kind, p);
        CLDElement* head = GetElement(p.first());
        // The slot is handed over before the target becomes a child of the head; the parent would
        // otherwise list both.
        replaceChild(q, target, head->GetID());
        head->SetParentID(q->GetID());
        if (pasteFirst)
            head->AddChild(target, true);
        else
            head->InsertChild(0, target);
        t->SetParentID(head->GetID());
        AddEleItemToScene(t, true);
        return true;
    };
    // Q and T both detached (a moved element): Q goes back where T's first
    // child stands in Q's parent.
    auto repairDetached = [&](CLDElement* q, bool scene) {
        if (!q || !t || !q->IsDetached() || !t->IsDetached())
            return;
        CLDElement* g = parentOf(this, q);
        const int at = g ? g->IndexOfChild(t->GetChildID(0)) : -1;
        if (at >= 0) {
            g->InsertChild(at, q->GetID());
            q->SetParentID(g->GetID());
            // The children of the target stood in the grandparent one after the other and now
            // follow the reinserted node, so as many entries are dropped. From 4, 5, 6 with target
            // children 4 and 5 comes first Q, 4, 5, 6 and then Q, 6.
            for (int k = 0; k < t->ChildCount() && at + 1 < g->ChildCount(); ++k)
                g->RemoveChild(g->GetChildID(at + 1));
        }
        if (scene) {
            AddEleItemToScene(t, true);
            AddEleItemToScene(q, true);
        }
        q->SetDetached(false);
        t->SetDetached(false);
    };
    switch (code) {
    case 0: return true;
    case 1: return wrap(LDAnd, true);
    case 2: return wrap(LDOr, true);
    case 3: return wrap(LDAnd, false);
    case 4: return wrap(LDOr, false);
    case 5: {
        CLDElement* q = parentOf(this, t);
        if (!q)
            return false;
        repairDetached(q, true);
        // A pasted element that is already a child here is taken out first. This avoids a double
        // entry, and the index of the target is only right when read afterwards.
        for (int id : qAsConst(p))
            q->RemoveChild(id);
        const int at = q->IndexOfChild(target);
        // Inserting backwards at a fixed index keeps the order: for pasted 5, 6 in front of 7,
        // first 6 and then 5 go to the same place, which gives 5, 6, 7.
        for (int k = p.size() - 1; k >= 0; --k) {
            CLDElement* e = GetElement(p.at(k));
            if (!e)
                continue;
            e->SetParentID(q->GetID());
            q->InsertChild(at, e->GetID());
            AddEleItemToScene(e, true);
        }
        return true;
    }
    case 6: {
        CLDElement* q = parentOf(this, t);
        if (!q)
            return false;
        repairDetached(q, false);
        // Behind the last child the elements are simply appended in their order; each is removed
        // first so that it cannot appear twice.
        if (q->GetChildID(q->ChildCount() - 1) == target) {
            for (int id : qAsConst(p)) {
                CLDElement* e = GetElement(id);
                if (!e)
                    continue;
                e->SetParentID(q->GetID());
                q->RemoveChild(id);
                q->AddChild(id, true);
            }
        } else {
            const int at = q->IndexOfChild(target) + 1;
            for (int k = p.size() - 1; k >= 0; --k) {
                CLDElement* e = GetElement(p.at(k));
                if (!e)
                    continue;
                e->SetParentID(q->GetID());
                // An element the parent already lists stays where it is.
                if (q->IndexOfChild(e->GetID()) >= 0)
                    continue;
                q->InsertChild(at, e->GetID());
                AddEleItemToScene(e, true);
            }
        }
        return true;
    }
    case 7: {
        // Acts only when the chosen part is 2 and does nothing otherwise. The pasted LDBracket
        // goes between the clicked element's pin and what fed that pin so far.
        if (m_nChosenPart != 2)
            return true;
        auto* w = qobject_cast<CLDBracket*>(GetElement(p.first()));
        CLDElement* clicked = CurrentElement();
        if (!w || !clicked)
            return true;
        w->SetParentID(clicked->GetID());
        CLDInPin* pin = nullptr;
        if (auto* box = qobject_cast<CLDBox*>(clicked))
            pin = box->GetInPin(m_nChosenPin);
        else if (auto* cw = qobject_cast<CLDBracket*>(clicked))
            pin = cw->GetInPin();
        // A clicked element that is neither a box nor an LDBracket has no pin to fill.
        if (!pin)
            return true;
        CLDInPin* wInput = w->GetInPin();
        if (!wInput)
            if (CLDBox* inner = w->LinkedBox(this)) {
                // An LDBracket without an input pin of its own stands for a box, so whatever is
                // passed on goes to the flow input of that box.
                quint8 in = 255, out = 255;
                inner->GetFlowPinIndices(in, out);
                wInput = inner->GetInPin(in);
            }
        // The pin's former content is not lost: a linked element moves over to the new element's
        // input, and if there is none the pin's text does.
        if (CLDElement* x = pin->LinkedElement(this)) {
            x->SetParentID(w->GetID());
            if (wInput) {
                wInput->SetLinkElementID(x->GetID());
                wInput->SetElementPtr(x);
            }
        } else if (wInput) {
            wInput->SetText(pin->GetText());
        }
        // Only now is the pin linked to the new element, since the old link and text had to be
        // read first.
        pin->SetLinkElementID(w->GetID());
        pin->SetElementPtr(w);
        // With the link in place, the clicked LDBracket's own text gives way to the placeholder.
        // Its former text was handed on above.
        if (auto* cw = qobject_cast<CLDBracket*>(clicked)) {
            cw->GetInPin()->SetText(QStringLiteral("???"));
            cw->GetInPin()->m_textInfo.InitElementTextInfo();
        }
        AddEleItemToScene(w, true);
        return true;
    }
    case 8: NewAssign(target, p); return true;
    case 9: NewBranches(target, p, direction); return true;
    case 11: AndOrNewBack(target, p); return true;
    case 12: NewBranchesAndAssign(m_selection, p); return true;
    case 13: NewBandAssign(target, p); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Output placement tests
// ---------------------------------------------------------------------------

bool CLDPOU::IsAbleToAddOutputElement()
{
    // An output may be added directly only at the very end of a rung that hangs in a branch point;
    // elsewhere something would still follow it.
    QList<int> sel = m_selection;
    if (sel.isEmpty() && CurrentElement())
        sel = {m_nCurrentID};
    const LDSelectType type = ChoiceType(sel);
    CLDElement* e0 = GetElement(sel.value(0, -1));
    CLDElement* s = parentOf(this, e0);
    CLDElement* g = parentOf(this, s);
    if (!e0 || !s || !g)
        return false;
    switch (type) {
    case 2:
    case 4:
        // Several elements or a partial choice must include the last child of their node, and that
        // node must close the rung.
        return isKind(parentOf(this, g), LDBranches) && sel.contains(s->GetChildID(s->ChildCount() - 1)) &&
               g->GetChildID(g->ChildCount() - 1) == s->GetID();
    case 5:
    case 6:
    case 7:
    case 9:
        if (isKind(g, LDBranches))
            return s->GetChildID(s->ChildCount() - 1) == e0->GetID();
        // An element in a series needs two ends to meet: it is last in the series, and the series
        // is last in the rung.
        if (isKind(g, LDAssign))
            return isKind(s, LDAnd) && isKind(parentOf(this, g), LDBranches) &&
                   g->GetChildID(g->ChildCount() - 1) == s->GetID() &&
                   s->GetChildID(s->ChildCount() - 1) == e0->GetID();
        return false;
    default: return false;
    }
}

bool CLDPOU::IsAbleToBreakOr(QList<int>& list)
{
    // Works on a copy, so the caller's list stays as it was.
    QList<int> sel = list;
    const LDSelectType type = ChoiceType(sel);
    CLDElement* first = GetElement(sel.value(0, -1));
    int ors = 0, ands = 0;
    if (first && ((type >= 1 && type <= 7) || type == 9)) {
        CLDElement* c = parentOf(this, first);
        const CLDElement* own = c;
        int guard = 0;
        // Climbs to the rung and counts the parallel nodes passed and the series nested in other
        // nodes. The step limit ends the walk should the parent chain run in a circle.
        while (c && c->GetKind() != LDAssign && ++guard < 10000) {
            CLDElement* u = parentOf(this, c);
            if (c->GetKind() == LDOr) {
                ++ors;
            } else if (c->GetKind() == LDAnd && (isKind(u, LDAnd) || isKind(u, LDOr))) {
                // The selection's own series does not count when it is the last child of its
                // parent.
                if (c != own || u->GetChildID(u->ChildCount() - 1) != c->GetID())
                    ++ands;
            }
            c = u;
        }
    }
    switch (type) {
    case 4:
    case 5: {
        CLDElement* p = parentOf(this, first);
        // An output behind a single element of a series fits only if nothing follows in that
        // series; in addition at most one parallel node and one counted series may lie above.
        if (isKind(p, LDAnd))
            return p->GetChildID(p->ChildCount() - 1) == first->GetID() && ors <= 1 && ands <= 1;
        if (isKind(p, LDAssign) && p->GetChildID(0) == first->GetID())
            break;
        return false;
    }
    case 2: {
        CLDElement* p = parentOf(this, first);
        // Of several elements in a series, one has to be the last, for the same reason.
        if (!(isKind(p, LDAnd) && sel.contains(p->GetChildID(p->ChildCount() - 1))))
            return false;
        break;
    }
    default: break;
    }
    // NewBranchesAndAssign opens one parallel node, so a selection below two of them is refused.
    return ors <= 1;
}

// ---------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------

namespace {

// What a rule needs to know, read once when the rule starts: the selection, its first and last
// element, their parent s, the rung a above and the type of the waiting elements. It is not
// refreshed, so pasteType still names the pasted node after dissolve has opened it.
struct Ctx {
    CLDPOU* pou;
    QList<int> sel;
    CLDElement* first = nullptr;
    CLDElement* last = nullptr;
    CLDElement* s = nullptr;
    CLDElement* a = nullptr;
    LDSelectType pasteType = 0;

    explicit Ctx(CLDPOU* p) : pou(p)
    {
        // Without a selection the current element stands in for it; with neither, first, last and
        // s are null and the rules have to test for that.
        sel = p->Selection();
        if (sel.isEmpty() && p->CurrentElement())
            sel = {p->CurrentElement()->GetID()};
        first = p->GetElement(sel.value(0, -1));
        last = p->GetElement(sel.value(sel.size() - 1, -1));
        s = parentOf(p, first);
        a = assignAbove(p, s);
        QList<int> paste = p->PasteList();
        pasteType = p->ChoiceType(paste);
    }
    void snap(const CLDElement* e) const
    {
        // Has to be called before the rule changes the element, or undo would bring back the
        // changed state.
        if (e)
            pou->UpDateHistory(e->GetID());
    }
    // A pasted box must show an input and an output pin.
    bool boxOk() const
    {
        if (pasteType != 8 && pasteType != 9)
            return true;
        auto* box = qobject_cast<CLDBox*>(pou->GetElement(pou->PasteList().value(0, -1)));
        return box && box->GetVisiblePinState(pou) == 3;
    }
    void dissolve() const
    {
        CLDElement* p = pou->GetElement(pou->PasteList().value(0, -1));
        // Only a parallel or series node is opened; for other pasted elements the call has no
        // effect.
        if (p && (p->GetKind() == LDOr || p->GetKind() == LDAnd)) {
            QList<int> ids = pou->PasteList();
            pou->ReleaseChildrenInsHead(ids);
            pou->PasteList() = ids;
        }
    }
    // The selected elements of s go into a new node of s's kind at the
    // place of the first one; the node is the target.
    int group() const
    {
        // For a moment a node sits in a node of its own kind; the code the rule answers repairs
        // that. Or(3, 4, 5) with 3 and 4 selected becomes Or(Or(3, 4), 5), and pasting 9 to the
        // left with code 1 makes it Or(And(9, Or(3, 4)), 5).
        CLDElement* node = pou->CreateElement(s->GetKind());
        // Read before the selected elements are removed; it stays right because the first one
        // selected stands in front of the others.
        const int at = s->IndexOfChild(first->GetID());
        for (int id : sel)
            s->RemoveChild(id);
        s->InsertChild(at, node->GetID());
        node->SetParentID(s->GetID());
        for (int id : sel) {
            node->AddChild(id, true);
            if (CLDElement* e = pou->GetElement(id))
                e->SetParentID(node->GetID());
        }
        return node->GetID();
    }
    // A condition element pasted at one selected element: a series node
    // dissolves into a series, a parallel node into a parallel.
    quint8 atSelected(char direction, int& target, quint8 left, quint8 right, quint8 below) const
    {
        // The caller names the code for each side, as these depend on whether the parent is a
        // parallel or a series node. Direction 0 is left, 1 right and 3 below; another one is
        // refused before a snapshot is taken.
        if (!isConditionPaste() || !boxOk() || !s)
            return 255;
        target = first->GetID();
        if (direction != 0 && direction != 1 && direction != 3)
            return 255;
        snap(s);
        // Below means parallel, so a pasted parallel node (type 5) is opened; left and right mean
        // series, so a series (type 6) is.
        if (pasteType == (direction == 3 ? 5 : 6))
            dissolve();
        return direction == 0 ? left : direction == 1 ? right : below;
    }
    bool isOutputPaste() const { return pasteType >= 11 && pasteType <= 13; }
    bool isConditionPaste() const { return pasteType == 5 || pasteType == 6 || pasteType == 7 || pasteType == 9 || pasteType == 8; }
    CLDView* view() const { return pou->GetView(); }
    bool breakCheck() const
    {
        // The check takes its list by reference, so it gets a copy.
        QList<int> l = sel;
        return view() ? view()->IsAbleToBreakOr(l) : pou->IsAbleToBreakOr(l);
    }
    bool outputCheck() const { return view() ? view()->IsAbleToAddOutputElement() : pou->IsAbleToAddOutputElement(); }
    // Pasted coils, returns and jumps into a condition.
    quint8 outputRule(int& target, bool breakForBoth) const
    {
        // Chooses how an output joins the rung: under a parallel node it breaks that node (12),
        // beside a last coil it splits the rung end (13), at a branch point it adds a rung (8),
        // and otherwise it is appended here.
        if (!a)
            return 255;
        for (CLDElement* c = s; c && c != a; c = parentOf(pou, c))
            if (c->GetKind() == LDOr) {
                if (breakForBoth && !breakCheck())
                    return 255;
                // Code 12 works from m_selection, so the target stays unset.
                snap(a);
                return 12;
            }
        CLDElement* lastChild = pou->GetElement(a->GetChildID(a->ChildCount() - 1));
        if (!lastChild)
            return 255;
        if (isCoilLike(lastChild)) {
            if (breakForBoth && !breakCheck())
                return 255;
            target = lastChild->GetID();
            snap(a);
            return 13;
        }
        if (lastChild->GetKind() == LDBranches) {
            target = lastChild->GetID();
            snap(lastChild);
            return 8;
        }
        snap(a);
        const int p = pou->PasteList().first();
        // The element is already in its place after this, therefore the answer is 0 and AddElement
        // has nothing to do.
        a->AddChild(p, true);
        if (CLDElement* e = pou->GetElement(p))
            e->SetParentID(a->GetID());
        return 0;
    }
};

}  // namespace

// Answers the insertion code and sets the target where the code needs one; 255 refuses. It can
// change the tree even when it refuses later on, so callers take a backup first, as AddTotal and
// PasteRuleAt do.
quint8 CLDPOU::IsAblePaste(char direction, int& target)
{
    if (m_paste.isEmpty())
        return 255;
    QList<int> sel = m_selection;
    if (sel.isEmpty() && CurrentElement())
        sel = {m_nCurrentID};
    const LDSelectType type = ChoiceType(sel);
    // The completed selection is stored because NewBranchesAndAssign reads it when code 12 is
    // carried out.
    m_selection = sel;
    switch (type) {
    case 1: return IsAbleMIO(direction, target);
    case 2: return IsAbleMIA(direction, target);
    case 3: return IsAbleSIO(direction, target);
    case 4: return IsAbleSIA(direction, target);
    case 5: return IsAbleEO(direction, target);
    case 6: return IsAbleEA(direction, target);
    case 7:
    case 9: return IsAbleEC(direction, target);
    case 10: return IsAbleEAssign(direction, target);
    case 11: return IsAbleEOutput(direction, target);
    case 12:
    case 13: return IsAbleER(direction, target);
    case 17: return IsAbleIIB(direction, target);
    case 18: return IsAbleIIBox(direction, target);
    case 21: return IsAbleMN(direction, target);
    case 20: {
        // A coil pasted on a whole network is treated as if the network's first child had been
        // selected.
        if (isCoilLike(GetElement(m_paste.first()))) {
            CLDElement* network = GetElement(sel.first());
            const int remembered = m_nSelectionNetwork;
            m_nSelectionNetwork = network->GetID();
            m_selection = {network->GetChildID(0)};
            const quint8 code = IsAbleEAssign(direction, target);
            CLDScene* scene = GetLDScene();
            if (scene && scene->IsMoveOk())
                m_nSelectionNetwork = remembered;
            return code;
        }
        return IsAbleEN(direction, target);
    }
    default: return 255;
    }
}

// Several branches of a parallel node are selected. To the left or right they are first grouped
// and the group is wrapped in a series; below, the pasted branch follows the last selected one.
quint8 CLDPOU::IsAbleMIO(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste()) {
        if (!c.breakCheck())
            return 255;
        c.snap(c.a);
        return 12;
    }
    if (!c.isConditionPaste() || !c.boxOk() || !c.s)
        return 255;
    const bool node = c.pasteType == 5 || c.pasteType == 6;
    if (direction == 0 || direction == 1) {
        c.snap(c.s);
        target = c.group();
        // The group will sit in a new series, so a pasted series is opened and its elements join
        // that one directly.
        if (c.pasteType == 6)
            c.dissolve();
        return direction == 0 ? 1 : 3;
    }
    if (direction == 3) {
        c.snap(c.s);
        target = c.last->GetID();
        if (node && c.pasteType == 5)
            c.dissolve();
        return 6;
    }
    return 255;
}

// Several elements of a series are selected. Left and right extend the same series; below, they
// are grouped and the pasted element becomes a parallel branch.
quint8 CLDPOU::IsAbleMIA(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste())
        return c.outputCheck() || c.breakCheck() ? c.outputRule(target, false) : 255;
    if (!c.isConditionPaste() || !c.boxOk() || !c.s)
        return 255;
    if (direction == 0 || direction == 1) {
        c.snap(c.s);
        if (c.pasteType == 6)
            c.dissolve();
        target = direction == 0 ? c.first->GetID() : c.last->GetID();
        return direction == 0 ? 5 : 6;
    }
    if (direction == 3) {
        c.snap(c.s);
        if (c.pasteType == 5)
            c.dissolve();
        // And(3, 4, 5) with 3 and 4 selected and 9 pasted below first becomes And(And(3, 4), 5)
        // and then, through code 4, And(Or(And(3, 4), 9), 5).
        target = c.group();
        // The single elements now lie one level deeper, so the selection moves to the node that
        // holds them.
        m_selection = {target};
        return 4;
    }
    return 255;
}

quint8 CLDPOU::IsAbleSIO(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste()) {
        if (!c.breakCheck())
            return 255;
        c.snap(c.a);
        return 12;
    }
    // In a parallel node, left and right need a new series around the element, while below is just
    // another branch behind it.
    return c.atSelected(direction, target, 1, 3, 6);
}

quint8 CLDPOU::IsAbleSIA(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste())
        return c.outputCheck() || c.breakCheck() ? c.outputRule(target, false) : 255;
    // The mirror case of a parallel parent: left and right go into the existing series, and below
    // needs a new parallel node around the element.
    return c.atSelected(direction, target, 5, 6, 4);
}

quint8 CLDPOU::IsAbleEO(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste())
        return c.outputRule(target, true);
    if (!c.isConditionPaste() || !c.boxOk() || !c.s)
        return 255;
    // The selected element is itself a parallel node. Inside a series the pasted element can stand
    // beside it; elsewhere a new series has to be wrapped around it.
    const bool sp = isKind(c.s, LDAnd);
    if (direction == 0 || direction == 1) {
        c.snap(c.s);
        target = c.first->GetID();
        if (c.pasteType == 6) {
            // A pasted series is taken to the left or right only where a series exists for its
            // elements to join.
            if (!sp)
                return 255;
            c.dissolve();
        }
        if (direction == 0)
            return sp ? 5 : 1;
        return sp ? 6 : 3;
    }
    if (direction == 3) {
        c.snap(c.first);
        if (c.pasteType == 5)
            c.dissolve();
        // Below means a further branch of the selected node, placed behind its last one.
        target = c.first->GetChildID(c.first->ChildCount() - 1);
        return 6;
    }
    return 255;
}

quint8 CLDPOU::IsAbleEA(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste())
        return c.outputRule(target, false);
    if (!c.isConditionPaste() || !c.boxOk() || !c.s)
        return 255;
    if (direction == 0 || direction == 1) {
        // The selected element is a series, so left and right insert at its own ends, and the
        // snapshot covers the series and not its parent.
        c.snap(c.first);
        if (c.pasteType == 6)
            c.dissolve();
        target = direction == 0 ? c.first->GetChildID(0) : c.first->GetChildID(c.first->ChildCount() - 1);
        return direction == 0 ? 5 : 6;
    }
    if (direction == 3) {
        c.snap(c.s);
        target = c.first->GetID();
        if (c.pasteType == 5)
            c.dissolve();
        // Inside a parallel node the pasted element becomes the next branch; otherwise series and
        // pasted element get a new parallel node.
        return isKind(c.s, LDOr) ? 6 : 4;
    }
    return 255;
}

quint8 CLDPOU::IsAbleEC(char direction, int& target)
{
    Ctx c(this);
    if (!c.s)
        return 255;
    if (c.pasteType == 0)
        return 0;
    if (c.isOutputPaste())
        return c.outputRule(target, false);
    // A single element is always wrapped for the sides it is pasted at, so no parent kind has to
    // be told apart here.
    return c.atSelected(direction, target, 1, 3, 4);
}

quint8 CLDPOU::IsAbleEAssign(char, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (!c.isOutputPaste() || !c.first)
        return 255;
    CLDElement* a = c.first;
    // The first output found decides: a coil or an LDBracket is split into two rungs (9), an
    // existing branch point gets another rung (8). The side plays no part in the choice, but with
    // code 9 AddElement still uses it to order the two rungs.
    for (int id : a->Children()) {
        CLDElement* e = GetElement(id);
        if (isCoilLike(e) || isKind(e, LDBracket)) {
            target = id;
            c.snap(a);
            return 9;
        }
        if (isKind(e, LDBranches)) {
            target = id;
            c.snap(e);
            return 8;
        }
    }
    // No output found: the rung takes the pasted one as its last child right here.
    c.snap(a);
    a->AddChild(m_paste.first(), true);
    if (CLDElement* e = GetElement(m_paste.first()))
        e->SetParentID(a->GetID());
    return 0;
}

quint8 CLDPOU::IsAbleEOutput(char direction, int& target)
{
    return IsAbleER(direction, target);
}

quint8 CLDPOU::IsAbleER(char direction, int& target)
{
    // An output is selected, so first is that output and s must be its rung. Pasted conditions go
    // to the front of the rung, pasted outputs beside the selected one. A box counts as a
    // condition, except below, where it is placed as an output.
    Ctx c(this);
    CLDElement* o = c.first;
    CLDElement* a = c.s;
    if (c.pasteType == 0)
        return 0;
    if (!o || !isKind(a, LDAssign))
        return 255;
    const bool conditionPaste = c.pasteType == 5 || c.pasteType == 6 || c.pasteType == 7 ||
                                ((c.pasteType == 8 || c.pasteType == 9) && direction != 3);
    if (conditionPaste) {
        if (!c.boxOk())
            return 255;
        // A rung without condition takes the pasted element as its condition.
        if (a->ChildCount() > 1 && isCondition(GetElement(a->GetChildID(0)))) {
            CLDElement* f = GetElement(a->GetChildID(0));
            // The snapshot is taken of what code 11 will change: an existing series is extended,
            // otherwise the rung gets a new one.
            c.snap(isKind(f, LDAnd) ? f : a);
            target = a->GetID();
            return 11;
        }
        c.snap(a);
        // Index 0 puts the condition in front of the outputs.
        a->InsertChild(0, m_paste.first());
        if (CLDElement* e = GetElement(m_paste.first())) {
            e->SetParentID(a->GetID());
            AddEleItemToScene(e, true);
        }
        return 0;
    }
    const bool outputPaste = c.isOutputPaste() || c.pasteType == 8 || c.pasteType == 9;
    if (!outputPaste)
        return 255;
    if (c.pasteType == 8 || c.pasteType == 9)
        if (!c.boxOk())
            return 255;
    target = o->GetID();
    CLDElement* b = parentOf(this, a);
    const bool noCondition = !isCondition(GetElement(a->GetChildID(0)));
    if (direction == 0) {
        // A rung without a condition in a branch point gets a neighbour rung there; splitting it
        // would only nest a second branch point in the first.
        if (noCondition && isKind(b, LDBranches)) {
            c.snap(b);
            QList<int> p = m_paste;
            NewAssignInBranches(b->GetID(), p, b->IndexOfChild(a->GetID()));
            return 0;
        }
        if (!b)
            return 255;
        c.snap(a);
        return 9;
    }
    if (direction == 1 || direction == 3) {
        if (noCondition && isKind(b, LDBranches)) {
            c.snap(b);
            // Behind the last rung, code 8 appends; between two rungs the new one is inserted here
            // at the following index.
            if (b->GetChildID(b->ChildCount() - 1) == a->GetID()) {
                target = b->GetID();
                return 8;
            }
            QList<int> p = m_paste;
            NewAssignInBranches(b->GetID(), p, b->IndexOfChild(a->GetID()) + 1);
            return 0;
        }
        if (!b)
            return 255;
        c.snap(a);
        return 9;
    }
    return 255;
}

namespace {

// A pasted box goes into a pin through a new assignment element standing
// for it; a pasted assignment element goes in as it is.
bool wrapForPin(CLDPOU* pou, LDSelectType pasteType, bool boxParent)
{
    // On success the waiting list holds exactly the element that code 7 will link to the pin.
    if (pasteType == 14)
        return true;
    if (pasteType != 8 && pasteType != 9)
        return false;
    auto* box = qobject_cast<CLDBox*>(pou->GetElement(pou->PasteList().first()));
    if (!box)
        return false;
    const qint8 state = box->GetVisiblePinState(pou);
    // A box showing only an input or only an output is refused.
    if (state == 1 || state == 2)
        return false;
    auto* w = static_cast<CLDBracket*>(pou->CreateElement(LDBracket));
    w->SetForwarding(box->GetID());
    if (boxParent)
        box->SetParentID(w->GetID());
    // The first pin on each side is hidden inside the new element, unless the box would then no
    // longer show both an input and an output; in that case both come back.
    if (CLDInPin* en = box->GetInPin(0))
        en->m_bShown = false;
    if (CLDOutPin* eno = box->GetOutPin(0))
        eno->m_bShown = false;
    if (box->GetVisiblePinState(pou) != 3) {
        if (CLDInPin* en = box->GetInPin(0))
            en->m_bShown = true;
        if (CLDOutPin* eno = box->GetOutPin(0))
            eno->m_bShown = true;
    }
    // From here on the new element is the pasted one; the box is reached through it.
    pou->PasteList() = {w->GetID()};
    return true;
}

}  // namespace

quint8 CLDPOU::IsAbleIIB(char, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (!wrapForPin(this, c.pasteType, false))
        return 255;
    c.snap(c.first);
    // Code 7 finds the pin through the current element and m_nChosenPin; the target only names the
    // pasted element.
    target = m_paste.first();
    return 7;
}

quint8 CLDPOU::IsAbleIIBox(char, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (!wrapForPin(this, c.pasteType, true))
        return 255;
    auto* box = qobject_cast<CLDBox*>(c.first);
    // A flow pin takes no element. A wrapper may have been built by now, and it goes when the
    // caller restores its backup.
    if (!box || box->IsFlowPin(2, m_nChosenPin, this))
        return 255;
    c.snap(box);
    target = m_paste.first();
    return 7;
}

quint8 CLDPOU::IsAbleEN(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    // A whole network is selected. Pasted networks go before or behind it in the root; a pasted
    // condition joins the rung that is the network's first child.
    CLDElement* network = c.first;
    CLDElement* a = network ? GetElement(network->GetChildID(0)) : nullptr;
    if (c.pasteType == 20 || c.pasteType == 21) {
        c.snap(Root());
        target = network->GetID();
        if (direction == 0)
            return 5;
        if (direction == 3)
            return 6;
        return 255;
    }
    if (!c.isConditionPaste() || !a)
        return 255;
    if ((c.pasteType == 8 || c.pasteType == 9) && (!c.boxOk() || direction == 3))
        return 255;
    CLDElement* first = GetElement(a->GetChildID(0));
    auto appendToA = [&]() -> quint8 {
        c.snap(a);
        a->AddChild(m_paste.first(), true);
        if (CLDElement* e = GetElement(m_paste.first()))
            e->SetParentID(a->GetID());
        return 0;
    };
    if (direction == 3) {
        // Below the whole condition only paste type 7 is accepted, as a branch parallel to it.
        if (c.pasteType != 7)
            return 255;
        if (!first)
            return appendToA();
        // A condition that is already parallel gets one more branch and needs no wrapping.
        if (isKind(first, LDOr)) {
            c.snap(first);
            first->AddChild(m_paste.first(), true);
            GetElement(m_paste.first())->SetParentID(first->GetID());
            return 0;
        }
        if (!isCondition(first)) {
            // With outputs only, the pasted element becomes the condition at the front.
            c.snap(a);
            a->InsertChild(0, m_paste.first());
            GetElement(m_paste.first())->SetParentID(a->GetID());
            AddEleItemToScene(GetElement(m_paste.first()), true);
            return 0;
        }
        c.snap(a);
        target = first->GetID();
        return 4;
    }
    if (!first)
        return appendToA();
    if (isCondition(first)) {
        if (c.pasteType == 6)
            c.dissolve();
        if (isKind(first, LDAnd)) {
            c.snap(first);
            // Pasting at the side of a network extends the end of its condition.
            target = first->ChildCount() > 0 ? first->GetChildID(first->ChildCount() - 1) : first->GetChildID(0);
            return 6;
        }
        c.snap(a);
        target = first->GetID();
        return 3;
    }
    // The first child is an output here, so the pasted element goes in front of it.
    c.snap(a);
    target = first->GetID();
    return 5;
}

quint8 CLDPOU::IsAbleMN(char direction, int& target)
{
    Ctx c(this);
    if (c.pasteType == 0)
        return 0;
    if (c.pasteType != 20 && c.pasteType != 21)
        return 255;
    // Networks are children of the root, so the root is the element to keep for undo. The pasted
    // ones go before the first or behind the last selected network.
    c.snap(Root());
    if (direction == 0) {
        target = c.first->GetID();
        return 5;
    }
    if (direction == 3) {
        target = c.last->GetID();
        return 6;
    }
    return 255;
}

// Asks the rules what an insertion at this element would answer, without lasting effect. The
// pasted elements are copies of the given ones or, with an empty list, a new box of boxType. It
// returns 255 when refused and otherwise the code.
quint8 CLDPOU::PasteRuleAt(int targetId, char direction, const QList<int>& elements, const QString& boxType)
{
    CLDElement* t = GetElement(targetId);
    if (!t)
        return 255;
    const int network = t->GetKind() == LDNetwork ? t->GetID() : t->GetNetworkID();
    // Some rules already place the element while they answer: everything
    // they may touch is copied first and put back after.
    const QList<int> paste = m_paste;
    const QStringList pasteTexts = m_pasteTexts;
    const QStringList pasteInstances = m_pasteInstances;
    // Emptied before takeBackup, so the elements really waiting are neither copied nor replaced
    // during the trial.
    m_paste.clear();
    // The history stays out of it: the rules' snapshots would end the redo
    // chain and could push the oldest steps out.
    QList<CLDElement*> undo;
    QList<CLDElement*> redo;
    undo.swap(m_undo);
    redo.swap(m_redo);
    beginEditAction();
    EditBackup backup;
    // Must come before the selection and current element are changed below, because restoreBackup
    // puts them back from here.
    takeBackup(backup, network);
    if (elements.isEmpty()) {
        if (CLDBox* box = MakeNewBox(boxType, GetView(), QString())) {
            AddEleItemToScene(box, true);
            m_paste = {box->GetID()};
        }
    } else {
        // Detached copies, as a move pastes them.
        m_selection = elements;
        m_nCurrentID = elements.first();
        m_nChosenPart = 1;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The copy passes through a byte array in the clipboard's format, so the elements asked
        // about stay where they are.
        if (CopyElement(out)) {
            QDataStream in(&bytes, QIODevice::ReadOnly);
            if (!ReadClipBoard(in))
                m_paste.clear();
        }
    }
    m_selection = {targetId};
    m_nCurrentID = targetId;
    m_nChosenPart = 1;
    m_nSelectionNetwork = network;
    int target = -1;
    const quint8 code = m_paste.isEmpty()                                   ? 255
                        : IsAllowToAddNetwork(m_paste.first(), m_paste.size()) ? IsAblePaste(direction, target)
                                                                               : 255;
    // The order matters: the tree is restored and the action ended while the trial history is in
    // place, so trimming touches only that one. Then its leftovers are deleted and the real
    // history returns.
    restoreBackup(backup);
    endEditAction();
    qDeleteAll(m_undo);
    qDeleteAll(m_redo);
    m_undo.swap(undo);
    m_redo.swap(redo);
    // Only after restoreBackup, which sets m_paste to the empty list it found.
    m_paste = paste;
    m_pasteTexts = pasteTexts;
    m_pasteInstances = pasteInstances;
    // The copies put back have not been laid out yet.
    if (GetLDScene())
        GetLDScene()->Shape();
    return code;
}

// ---------------------------------------------------------------------------
// The insertion
// ---------------------------------------------------------------------------

bool CLDPOU::AddTotal(char direction)
{
    CLDElement* clicked = CurrentElement();
    if (!clicked)
        return false;
    const int network = clicked->GetKind() == LDNetwork ? clicked->GetID() : clicked->GetNetworkID();
    beginEditAction();
    EditBackup backup;
    takeBackup(backup, network);
    int target = -1;
    const int firstPasted = m_paste.value(0, 0);
    // The size of the network is checked before a rule runs; codes from 128 on count as refusal.
    const quint8 code = IsAllowToAddNetwork(firstPasted, m_paste.size()) ? IsAblePaste(direction, target) : 255;
    bool ok = false;
    if (code >= 128) {
        // A refused rule leaves nothing behind, not even its snapshot.
        restoreBackup(backup);
        // The restored waiting list names the pasted elements again, so they are dropped as a step
        // of their own.
        ClearPasteElement();
    } else {
        // Taken after the rule, which may have replaced a pasted node by its children or a box by
        // the element standing for it.
        const QList<int> pasted = m_paste;
        ok = AddElement(code, target, direction);
        m_nSelectionNetwork = network;
        if (ok && network != -1) {
            // The counts are read from the finished tree, so its relations must be brought up to
            // date first.
            CalcRelation();
            if (GetMaxHCount(network) > kMaxAcross || GetMaxVCount(network) > kMaxDown) {
                // Taken back whole: it never reaches the redo chain.
                restoreBackup(backup);
                ClearPasteElement();
                CAppGlobalFunc::OutputInformation(
                    QString::fromUtf8("操作元素操作失败，网络节点的横向（纵向）数目不得超过32（16）个"),
                    vp::OutputWindow::SyntaxCheck);
                ok = false;
            }
        }
        if (ok) {
            CalcRelation();
            ModifyTheChosen(pasted);
            AddAssistTailNetwork(network);
            // A step of its own ends the redo chain; none leaves it.
            if (m_undo.size() == backup.undoSize)
                m_redo.swap(backup.redo);
        } else if (!backup.clones.isEmpty()) {
            // Reached when AddElement fails. After a size refusal the hash of copies is already
            // empty, and a second restore would delete the redo chain just put back.
            restoreBackup(backup);
            ClearPasteElement();
        }
    }
    // Comes after any restore, as trimming the history earlier would spoil the comparison with
    // undoSize.
    endEditAction();
    if (GetLDScene())
        GetLDScene()->Shape();
    return ok;
}

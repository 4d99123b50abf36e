// Undo and redo of an LD body. The history keeps element snapshots, not
// operations: before an edit changes an element (its texts, fields or child
// list) the editing code takes a clone of it; undo swaps the clone back into
// the store under the same ID and keeps the replaced element for redo.
// Removed elements stay in the store detached, so putting back the child
// lists that named them brings whole structures back.
//
// A step is one entry without the grouped flag followed by the grouped
// entries after it (a move is a delete followed by an insert); it is undone
// and redone as a whole.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>

namespace {

int stepCount(const QList<CLDElement*>& list)
{
    int steps = 0;
    for (const CLDElement* e : list)
        if (!e->IsHistoryGrouped())
            ++steps;
    return steps;
}

}  // namespace

void CLDPOU::dropOldestStep()
{
    if (m_undo.isEmpty())
        return;
    delete m_undo.takeFirst();
    while (!m_undo.isEmpty() && m_undo.first()->IsHistoryGrouped())
        delete m_undo.takeFirst();
}

void CLDPOU::trimHistory()
{
    const int cap = CAppGlobalFunc::GetMaxRedoUndoNum();
    if (cap < 1)
        return;
    while (!m_undo.isEmpty() && stepCount(m_undo) > cap)
        dropOldestStep();
}

bool CLDPOU::UpDateHistory(int id)
{
    const int cap = CAppGlobalFunc::GetMaxRedoUndoNum();
    if (cap < 1)
        return false;
    CLDElement* snapshot = Factory(GetElement(id));
    if (!snapshot)
        return false;
    CLDScene* scene = GetLDScene();
    // Within one editing action every snapshot after the first joins its step.
    snapshot->SetHistoryGrouped((scene && scene->IsMoveOk()) || (m_nEditActionDepth > 0 && m_bActionSnapped));
    if (m_nEditActionDepth > 0)
        m_bActionSnapped = true;
    appendSnapshot(snapshot, cap);
    return true;
}

void CLDPOU::appendSnapshot(CLDElement* snapshot, int cap)
{
    // A grouped snapshot belongs to the step before it: only a new step
    // can push the oldest one out, and within an editing action only when
    // the action ends (it may still be taken back).
    if (!snapshot->IsHistoryGrouped() && m_nEditActionDepth == 0)
        while (!m_undo.isEmpty() && stepCount(m_undo) >= cap)
            dropOldestStep();
    m_undo.append(snapshot);
    // A new edit ends the redo chain.
    qDeleteAll(m_redo);
    m_redo.clear();
}

bool CLDPOU::AddCommentHistory(const QString& oldComment)
{
    const int cap = CAppGlobalFunc::GetMaxRedoUndoNum();
    if (cap < 1)
        return false;
    auto* snapshot = new CLDElement;
    snapshot->SetID(-1);
    snapshot->SetText(oldComment);
    appendSnapshot(snapshot, cap);
    return true;
}

void CLDPOU::CompareUnReToFact(CLDElement* snapshot)
{
    if (!snapshot)
        return;
    if (CLDElement* cur = GetElement(snapshot->GetID()))
        cur->SetDetachedInSubTree(this);
    snapshot->ClearDetachedInSubTree(this);
}

void CLDPOU::restoreComment(QList<CLDElement*>& from, QList<CLDElement*>& to)
{
    CLDElement* s = from.takeLast();
    const QString text = s->GetText();
    s->SetText(m_strComment);
    m_strComment = text;
    m_strEditComment = text;
    to.append(s);
    if (CLDScene* scene = GetLDScene())
        scene->update();
}

// curGrouped: 0 the replaced element keeps its flag, 1 it gets the flag
// clear, 2 it gets the flag set.
void CLDPOU::restoreEntry(CLDElement* snapshot, QList<CLDElement*>& from, QList<CLDElement*>& to, int curGrouped)
{
    const int id = snapshot->GetID();
    // A comment snapshot met inside a step swaps the comment back; it never
    // enters the store.
    if (id == -1) {
        snapshot->SetHistoryGrouped(curGrouped == 2);
        restoreComment(from, to);
        return;
    }
    CLDElement* cur = m_elements.value(id, nullptr);
    CompareUnReToFact(snapshot);
    from.removeLast();
    if (cur) {
        RemoveEleItemFromScene(cur, true);
        snapshot->SetParentID(cur->GetParentID());
        if (curGrouped == 1)
            cur->SetHistoryGrouped(false);
        else if (curGrouped == 2)
            cur->SetHistoryGrouped(true);
    }
    snapshot->SetOwner(this);
    m_elements.insert(id, snapshot);
    // Whatever kept the replaced element by pointer names its clone now.
    if (m_directElements.contains(id))
        m_directElements.insert(id, snapshot);
    m_jumps.clear();
    AddEleItemToScene(snapshot, true);
    if (cur)
        to.append(cur);
    CalcRelation();
    UpdateAdressString(0);
}

bool CLDPOU::restoreStep(QList<CLDElement*>& from, QList<CLDElement*>& to)
{
    if (from.isEmpty())
        return false;
    ClearChosenData(false);
    CLDElement* s = from.last();
    if (s->GetID() == -1) {
        restoreComment(from, to);
        return true;
    }
    bool first = true;
    bool headLeft = true;
    while (s->IsHistoryGrouped()) {
        s->SetHistoryGrouped(false);
        restoreEntry(s, from, to, first ? 1 : 2);
        first = false;
        if (from.isEmpty()) {
            headLeft = false;
            break;
        }
        s = from.last();
        if (!s->IsHistoryGrouped()) {
            s->SetHistoryGrouped(true);
            break;
        }
    }
    if (headLeft) {
        if (s->IsHistoryGrouped()) {
            s->SetHistoryGrouped(false);
            restoreEntry(s, from, to, 2);
        } else {
            restoreEntry(s, from, to, 0);
        }
    }
    UpdateForSyncWithVar();
    return true;
}

bool CLDPOU::Undo()
{
    return restoreStep(m_undo, m_redo);
}

bool CLDPOU::Redo()
{
    return restoreStep(m_redo, m_undo);
}

bool CLDPOU::CleanUnReList()
{
    qDeleteAll(m_redo);
    m_redo.clear();
    qDeleteAll(m_undo);
    m_undo.clear();
    CalcRelation();
    // Only the elements themselves: their children are detached as well and
    // freed by this loop, and the POU header of a view is no body element.
    QList<int> detached;
    for (CLDElement* e : qAsConst(m_elements))
        if (e->IsDetached() && !qobject_cast<CLDPOUCommentItem*>(e))
            detached << e->GetID();
    for (int id : qAsConst(detached)) {
        CLDElement* e = m_elements.take(id);
        m_directElements.remove(id);
        if (m_nCurrentID == id)
            m_nCurrentID = -1;
        if (m_nRangeEndID == id)
            m_nRangeEndID = -1;
        RemoveEleItemFromScene(e, false);
        delete e;
    }
    m_jumps.clear();
    return true;
}

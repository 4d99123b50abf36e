// The walks over the chart tree that serve find and replace, tool tips,
// mouse hit tests and the copy and paste of chart parts, and the find hits
// of the element kinds' own texts.
#include <sfc/SFCLogic.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <iec/CIECPOU.h>

#include <projdata/CPOU.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <common/UiHost.h>

#include <QToolTip>

namespace {

// Every match of text in subject (the options by meaning), matches not
// overlapping: found(pos) is called with each offset.
template <typename Found>
void eachMatch(const QString& text, const QString& subject, bool matchCase, bool wholeWord, Found found)
{
    // An empty find text has to end here: pos would grow by zero after a match, so the loop could
    // run without end. The step, transition and jump finders further down make no such check of
    // their own and rely on this one.
    if (text.isEmpty())
        return;
    int pos = 0;
    while (pos < subject.size()) {
        // pos goes in as the place to start from and comes back as the offset of the match, which
        // is why found can be given it directly.
        if (!CSFCPOU::FindStr(text, subject, matchCase, wholeWord, pos))
            return;
        found(pos);
        // Stepping over the whole match keeps hits apart. With wholeWord off, "aa" in "aaaa" is
        // found at 0 and 2, not at 1; in "aaa" it is found at 0 alone, because the search resumes
        // at 2, where one character is left.
        pos += text.size();
    }
}

// A replace hit: kind 5, the POU, part text, element id, part, 0, index;
// the match at pos over the find text's length. The POU's list owns it.
void appendReplaceHit(CSFCPOU* pou, const QString& text, const QString& partText, int id, int part, int index,
                      int pos)
{
    // A hit has two pieces: where it lies in the chart (element, part, index) and which characters
    // it covers. For "S2" found at 3, the offset is 3 and the length 2. The ID and the part are
    // narrowed to 16 bits on the way in.
    auto* hit = new CFind;
    hit->SetFindContent(text);
    hit->SetFindPosition(vp::ModuleType::SFCElement, pou->GetPOUName(), partText, qint16(id), qint16(part), 0, index);
    hit->GetElementPosition().SetTextOffset(pos);
    hit->GetElementPosition().SetTextLength(text.size());
    pou->GetReplaceHitList()->append(hit);
}

// QToolTip wants a position on the screen, while the x and y of the tool tip walks are chart
// coordinates, so the tip is placed at the mouse cursor instead.
void showTip(const QString& tip)
{
    QToolTip::showText(vp::ui::cursorPos(), tip);
}

// The tip of the element under the point (steps tell their own).
void elementToolTip(CSFCElement* element, int x, int y, CIECPOU* pou)
{
    // A flow or a block may hold no element of its own, so null is an ordinary case and shows
    // nothing.
    if (!element)
        return;
    const QPointF point(x, y);
    if (!element->GetRect().contains(point))
        return;
    // Over the text, the POU is asked first and may fill tip. If it returns false, or the point is
    // elsewhere on the transition, tip is overwritten with the fallback, such as "T1:转换". pou is
    // dereferenced here, which is why the walks turn away a null one.
    if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
        QString tip;
        if (!(transition->GetTextRect().contains(point) && pou->GetToolTipShowType(transition->GetTransText(), tip)))
            tip = transition->GetTransText() + QStringLiteral(":") + QStringLiteral("转换");
        showTip(tip);
    } else if (auto* jump = qobject_cast<CSFCJump*>(element)) {
        // For a jump to Init, the target rectangle gives "Init:跳转" and the rest of the jump gives
        // plain "Init".
        if (jump->GetTargetRect().contains(point))
            showTip(jump->GetTarget() + QStringLiteral(":") + QStringLiteral("跳转"));
        else
            showTip(jump->GetTarget());
    } else {
        element->ShowToolTip(x, y, qobject_cast<CSFCPOU*>(pou));
    }
}

// out is written on a hit alone, so a caller that walks many elements keeps its old value through
// the misses.
bool elementAtPoint(CSFCElement* element, int x, int y, CSFCElement*& out)
{
    if (!element || !element->GetRect().contains(QPointF(x, y)))
        return false;
    out = element;
    return true;
}

// Tests the rectangles of a step's action blocks, not that of the step itself. A hit selects the
// block and hands it out; on a miss inout stays as it was. An element that is not a step misses at
// once.
bool actionBlockAtPoint(CSFCElement* element, int x, int y, CSFCActionBlock*& inout)
{
    auto* step = qobject_cast<CSFCStep*>(element);
    if (!step)
        return false;
    for (CSFCActionBlock* block : qAsConst(*step->GetActionBlockList())) {
        if (block->GetBlockRect().contains(QPointF(x, y))) {
            block->SetSelected(true);
            inout = block;
            return true;
        }
    }
    return false;
}

// Appends the child POUs an element says it has, a step's in the order exit, entry, step action.
// out receives pointers to the children themselves, not copies. A POU that is not an SFC chart
// adds nothing.
void collectElementChildren(CSFCElement* element, CPOU* pou, QList<CPOU*>& out)
{
    auto* chart = qobject_cast<CSFCPOU*>(pou);
    if (!element || !chart)
        return;
    // A child the chart cannot find by name is left out without a sign. A later paste that uses
    // the list as its source then misses that name and refuses.
    auto take = [&](const QString& name) {
        CPOU* child = nullptr;
        if (chart->GetActionPOU(name, child) && child)
            out.append(child);
    };
    if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
        if (transition->HasTransPOU())
            take(transition->GetTransPOUName(chart));
    } else if (auto* step = qobject_cast<CSFCStep*>(element)) {
        if (step->HasExitAction())
            take(step->GetExitActionPOUName(chart));
        if (step->HasEntryAction())
            take(step->GetEntryActionPOUName(chart));
        if (step->HasStepAction())
            take(step->GetStepActionPOUName(chart));
    }
}

// The source of a child, by the copied chart's name, ignoring case.
CPOU* sourceChild(const QList<CPOU*>& source, const QString& name)
{
    // Null entries are skipped and the first match wins. A null result makes pasteRenumber refuse
    // the paste.
    for (CPOU* child : source)
        if (child && child->GetPOUName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

// The names the copied chart gave an element's children, in the order they
// are made again (transition condition; step exit, entry, step action),
// with the kind of child each is.
struct ChildSource {
    quint8 type;
    QString name;
};

QList<ChildSource> childSources(CSFCElement* element, const QString& sourcePOUName)
{
    QList<ChildSource> names;
    // For source chart "Tank" and element ID 7, base is "Tank.VP_7". A transition condition and a
    // step action use it bare; the others become "Tank.VP_7_Exit" and "Tank.VP_7_Entry". The ID
    // read here is the one from the copied chart, so this must run before new IDs are given out.
    const QString base = sourcePOUName + QStringLiteral(".VP_") + QString::number(element->GetID());
    if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
        if (transition->HasTransPOU())
            names.append({vp::PouType::Transition, base});
    } else if (auto* step = qobject_cast<CSFCStep*>(element)) {
        if (step->HasExitAction())
            names.append({vp::PouType::Action, base + QStringLiteral("_Exit")});
        if (step->HasEntryAction())
            names.append({vp::PouType::Action, base + QStringLiteral("_Entry")});
        if (step->HasStepAction())
            names.append({vp::PouType::Action, base});
    }
    return names;
}

}  // namespace

// The elements of a subtree, in tree order.
static void collectElements(const CSFCFlow* flow, QList<CSFCElement*>& out);

// A block puts its own element before those of its flows, and the two overloads call each other
// down to the leaves. The list holds plain pointers and takes nothing out of the tree.
static void collectElements(const CSFCLogicBlock* block, QList<CSFCElement*>& out)
{
    if (block->GetElement())
        out.append(block->GetElement());
    for (const CSFCFlow* flow : *block->GetFlowList())
        collectElements(flow, out);
}

static void collectElements(const CSFCFlow* flow, QList<CSFCElement*>& out)
{
    if (flow->GetElement())
        out.append(flow->GetElement());
    for (const CSFCLogicBlock* block : *flow->GetBlockList())
        collectElements(block, out);
}

// --- find --------------------------------------------------------------------------------------

void CSFCFlow::FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    // An empty text stops the walk at the top instead of visiting the whole tree for no hits.
    if (text.isEmpty())
        return;
    if (m_pElement)
        m_pElement->FindForSearch(pou, text, matchCase, wholeWord);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->FindForSearch(pou, text, matchCase, wholeWord);
}

void CSFCFlow::FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return;
    if (m_pElement)
        m_pElement->FindForReplace(pou, text, matchCase, wholeWord);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->FindForReplace(pou, text, matchCase, wholeWord);
}

void CSFCLogicBlock::FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return;
    if (m_pElement)
        m_pElement->FindForSearch(pou, text, matchCase, wholeWord);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->FindForSearch(pou, text, matchCase, wholeWord);
    // The label after the branches.
    if (m_nKind == SFCBlockKind::Parallel && !m_strLabel.isEmpty()) {
        // A parallel label belongs to no element, so its hit carries -2 in place of an element ID,
        // and the block's place in the POU's list tells which label it is. indexOf gives -1 for a
        // block that is not in that list.
        const int index = pou->GetLogicBlockList().indexOf(this);
        eachMatch(text, m_strLabel, matchCase, wholeWord, [&](int pos) {
            CSFCPOU::AddFindElementToCFind(pou, text, -2, pos, vp::ModuleType::SFCElement, m_strLabel,
                                           QStringLiteral("parallel"), index);
        });
    }
}

// Hits are stored for the label first, then the block's own element, then the flows, so for a
// parallel block the replace list runs in another order than the search results.
void CSFCLogicBlock::FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return;
    // The label before the branches.
    if (m_nKind == SFCBlockKind::Parallel && !m_strLabel.isEmpty()) {
        const int index = pou->GetLogicBlockList().indexOf(this);
        eachMatch(text, m_strLabel, matchCase, wholeWord,
                  [&](int pos) { appendReplaceHit(pou, text, m_strLabel, -2, -1, index, pos); });
    }
    if (m_pElement)
        m_pElement->FindForReplace(pou, text, matchCase, wholeWord);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->FindForReplace(pou, text, matchCase, wholeWord);
}

void CSFCStep::FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    // The times of a step share its ID, so k tells them apart: a match in the second action
    // block's time carries index 1. Times come before the name here, while the replace list has
    // the name first.
    for (int k = 0; k < m_pActionBlocks->size(); ++k) {
        const QString time = m_pActionBlocks->at(k)->GetTime();
        eachMatch(text, time, matchCase, wholeWord, [&](int pos) {
            CSFCPOU::AddFindElementToCFind(pou, text, GetID(), pos, vp::ModuleType::SFCElement, time,
                                           QStringLiteral("qualifier"), k);
        });
    }
    eachMatch(text, m_strStepName, matchCase, wholeWord,
              [&](int pos) { CSFCPOU::AddFindElementToCFind(pou, text, GetID(), pos, vp::ModuleType::SFCElement); });
}

void CSFCStep::FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    // A hit in the name has an empty part text and -1 for both part and index. Transitions and
    // jumps have a single text and use the same shape.
    eachMatch(text, m_strStepName, matchCase, wholeWord,
              [&](int pos) { appendReplaceHit(pou, text, QString(), GetID(), -1, -1, pos); });
    // A time hit carries the time as its part text, as a search hit does:
    // that is what tells it from a hit in the step's name.
    for (int k = 0; k < m_pActionBlocks->size(); ++k) {
        // A time hit has part 0 and the action block's index. A block with an empty time adds
        // nothing, since the loop in eachMatch does not start on an empty subject.
        const QString time = m_pActionBlocks->at(k)->GetTime();
        eachMatch(text, time, matchCase, wholeWord,
                  [&](int pos) { appendReplaceHit(pou, text, time, GetID(), 0, k, pos); });
    }
}

void CSFCTransition::FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    eachMatch(text, m_strTransText, matchCase, wholeWord,
              [&](int pos) { CSFCPOU::AddFindElementToCFind(pou, text, GetID(), pos, vp::ModuleType::SFCElement); });
}

void CSFCTransition::FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    eachMatch(text, m_strTransText, matchCase, wholeWord,
              [&](int pos) { appendReplaceHit(pou, text, QString(), GetID(), -1, -1, pos); });
}

void CSFCJump::FindForSearch(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    eachMatch(text, m_strTarget, matchCase, wholeWord,
              [&](int pos) { CSFCPOU::AddFindElementToCFind(pou, text, GetID(), pos, vp::ModuleType::SFCElement); });
}

void CSFCJump::FindForReplace(CSFCPOU* pou, const QString& text, bool matchCase, bool wholeWord)
{
    eachMatch(text, m_strTarget, matchCase, wholeWord,
              [&](int pos) { appendReplaceHit(pou, text, QString(), GetID(), -1, -1, pos); });
}

// --- tool tips and hit tests ---------------------------------------------------------------------

void CSFCFlow::ShowToolTip(int x, int y, CIECPOU* pou)
{
    if (!pou)
        return;
    // The walk goes on after a tip has been shown. One tool tip is visible at a time, so a later
    // element under the same point would replace it.
    elementToolTip(m_pElement, x, y, pou);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->ShowToolTip(x, y, pou);
}

void CSFCLogicBlock::ShowToolTip(int x, int y, CIECPOU* pou)
{
    if (!pou)
        return;
    // A single block is done with its element. The other kinds test their label first, and a hit
    // there ends the walk before a branch can replace the tip.
    if (m_nKind == SFCBlockKind::Single) {
        elementToolTip(m_pElement, x, y, pou);
        return;
    }
    if (!m_strLabel.isEmpty() && m_labelRect.contains(QPointF(x, y))) {
        showTip(m_strLabel);
        return;
    }
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->ShowToolTip(x, y, pou);
}

bool CSFCFlow::FindElementAtPoint(int x, int y, CSFCElement*& out) const
{
    // The first hit in tree order wins. After a false result out is untouched, so callers must go
    // by the return value.
    if (elementAtPoint(m_pElement, x, y, out))
        return true;
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        if (block->FindElementAtPoint(x, y, out))
            return true;
    return false;
}

bool CSFCLogicBlock::FindElementAtPoint(int x, int y, CSFCElement*& out) const
{
    if (elementAtPoint(m_pElement, x, y, out))
        return true;
    for (const CSFCFlow* flow : m_flows)
        if (flow->FindElementAtPoint(x, y, out))
            return true;
    return false;
}

bool CSFCFlow::FindActionBlockAtPoint(int x, int y, CSFCActionBlock*& inout) const
{
    // inout brings in the block selected so far, or null. It is deselected before the test, so a
    // hit on that same block selects it again. After a miss inout still points to the old block,
    // now deselected.
    if (inout)
        inout->SetSelected(false);
    if (actionBlockAtPoint(m_pElement, x, y, inout))
        return true;
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        if (block->FindActionBlockAtPoint(x, y, inout))
            return true;
    return false;
}

bool CSFCLogicBlock::FindActionBlockAtPoint(int x, int y, CSFCActionBlock*& inout) const
{
    // The nested calls repeat this on the same old block, which changes nothing more. A hit
    // returns straight up through the levels, so the new selection is not cleared again.
    if (inout)
        inout->SetSelected(false);
    if (actionBlockAtPoint(m_pElement, x, y, inout))
        return true;
    for (const CSFCFlow* flow : m_flows)
        if (flow->FindActionBlockAtPoint(x, y, inout))
            return true;
    return false;
}

// --- copy and paste ----------------------------------------------------------------------------

void CSFCFlow::CollectChildPOUs(CPOU* pou, QList<CPOU*>& out) const
{
    collectElementChildren(m_pElement, pou, out);
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CollectChildPOUs(pou, out);
}

void CSFCLogicBlock::CollectChildPOUs(CPOU* pou, QList<CPOU*>& out) const
{
    collectElementChildren(m_pElement, pou, out);
    for (const CSFCFlow* flow : m_flows)
        flow->CollectChildPOUs(pou, out);
}

// Every source is looked up before anything changes, so a missing one
// leaves the POU, its counts and the subtree as they were.
static bool pasteRenumber(const QList<CSFCElement*>& elements, CSFCPOU* pou, QList<CPOU*>& created,
                          const QList<CPOU*>& source, const QString& sourcePOUName)
{
    if (!pou)
        return false;
    // One entry per element, empty for those without children such as jumps, so that sources.at(i)
    // belongs to elements.at(i) in the second loop.
    QList<QList<CPOU*>> sources;
    for (CSFCElement* element : elements) {
        QList<CPOU*> found;
        for (const ChildSource& child : childSources(element, sourcePOUName)) {
            CPOU* from = sourceChild(source, child.name);
            if (!from)
                return false;
            found.append(from);
        }
        sources.append(found);
    }
    for (int i = 0; i < elements.size(); ++i) {
        CSFCElement* element = elements.at(i);
        const QList<CPOU*>& from = sources.at(i);
        // The new ID comes first: the POU then takes in the element under it, and the child names
        // asked for below are those of the pasted element. SetID also ends the use of the old
        // names, so the lookup above has to be complete by now.
        element->SetID(pou->GetNewID());
        pou->SetElement(element);
        if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
            pou->SetTransCount(pou->GetTransCount() + 1);
            if (transition->HasTransPOU())
                pou->CreatePOU(vp::PouType::Transition, transition->GetTransPOUName(pou),
                               transition->GetTransShowName(pou), created, from.value(0));
        } else if (auto* step = qobject_cast<CSFCStep*>(element)) {
            pou->SetStepCount(pou->GetStepCount() + 1);
            // next counts through the sources in the order childSources named them. A step with an
            // entry and a step action but no exit has two: the entry action takes 0 and the step
            // action 1. Changing the order in one place alone would swap the children's sources.
            int next = 0;
            if (step->HasExitAction())
                pou->CreatePOU(vp::PouType::Action, step->GetExitActionPOUName(pou),
                               step->GetExitActionShowName(pou), created, from.value(next++));
            if (step->HasEntryAction())
                pou->CreatePOU(vp::PouType::Action, step->GetEntryActionPOUName(pou),
                               step->GetEntryActionShowName(pou), created, from.value(next++));
            if (step->HasStepAction())
                pou->CreatePOU(vp::PouType::Action, step->GetStepActionPOUName(pou),
                               step->GetStepActionShowName(pou), created, from.value(next++));
        }
    }
    return true;
}

bool CSFCFlow::PasteRenumber(CSFCPOU* pou, QList<CPOU*>& created, const QList<CPOU*>& source,
                             const QString& sourcePOUName)
{
    // The subtree is flattened first, so that the flow and the block version can share one routine
    // that goes over the elements twice.
    QList<CSFCElement*> elements;
    collectElements(this, elements);
    return pasteRenumber(elements, pou, created, source, sourcePOUName);
}

bool CSFCLogicBlock::PasteRenumber(CSFCPOU* pou, QList<CPOU*>& created, const QList<CPOU*>& source,
                                   const QString& sourcePOUName)
{
    QList<CSFCElement*> elements;
    collectElements(this, elements);
    return pasteRenumber(elements, pou, created, source, sourcePOUName);
}

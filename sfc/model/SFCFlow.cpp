// The chart tree: flows and logic blocks, their records, the edit
// primitives and the structural walks.
#include <sfc/SFCLogic.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include "SFCRecordSizes.h"

#include <projdata/ProjectStream.h>

#include <QDataStream>

namespace {

bool isJump(const CSFCElement* element)
{
    return qobject_cast<const CSFCJump*>(element) != nullptr;
}

void countElement(const CSFCElement* element, int& transitions, int& steps)
{
    if (qobject_cast<const CSFCStep*>(element))
        ++steps;
    else if (qobject_cast<const CSFCTransition*>(element))
        ++transitions;
}

// With count false the element is registered, but the POU's step and transition totals stay as
// they are.
void addElement(CSFCPOU* pou, CSFCElement* element, bool count)
{
    pou->SetElement(element);
    if (!count)
        return;
    int transitions = 0, steps = 0;
    countElement(element, transitions, steps);
    pou->SetStepCount(pou->GetStepCount() + steps);
    pou->SetTransCount(pou->GetTransCount() + transitions);
}

// The element is still read after RemoveElement, so that call must leave the object alive. The
// totals are lowered without a choice, which balances addElement only when that was called with
// count set.
void removeElement(CSFCPOU* pou, CSFCElement* element)
{
    pou->RemoveElement(element->GetID());
    int transitions = 0, steps = 0;
    countElement(element, transitions, steps);
    pou->SetStepCount(pou->GetStepCount() - steps);
    pou->SetTransCount(pou->GetTransCount() - transitions);
}

bool isParallelWithLabel(const CSFCLogicBlock* block)
{
    return block->GetKind() == SFCBlockKind::Parallel && !block->GetLabel().isEmpty();
}

}  // namespace

// --- CSFCLogic ------------------------------------------------------------------------

void CSFCLogic::save(QDataStream&) const {}

bool CSFCLogic::load(QDataStream&)
{
    return true;
}

void CSFCLogic::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// The caller owns the new element. The codes here and in TypeCodeOf have to match, or a saved
// element would load as another kind.
CSFCElement* CSFCLogic::CreateElementOfType(qint32 code)
{
    switch (code) {
    case SFCType::InitStep: return new CSFCInitStep;
    case SFCType::Step: return new CSFCStep;
    case SFCType::Transition: return new CSFCTransition;
    case SFCType::Jump: return new CSFCJump;
    default: return nullptr;
    }
}

qint32 CSFCLogic::TypeCodeOf(const CSFCElement* element)
{
    // The initial step is tested before the step: if it is also a CSFCStep, the later test would
    // match it and it would be saved as a plain step.
    if (qobject_cast<const CSFCInitStep*>(element))
        return SFCType::InitStep;
    if (qobject_cast<const CSFCStep*>(element))
        return SFCType::Step;
    if (qobject_cast<const CSFCTransition*>(element))
        return SFCType::Transition;
    // Whatever is none of the kinds above is written as a jump, so a new kind needs its own test
    // here.
    return SFCType::Jump;
}

void CSFCLogic::WriteElement(QDataStream& s, const CSFCElement* element)
{
    s << TypeCodeOf(element);
    element->save(s);
}

// Returns an element that the caller owns, or null with the reason in reader.error. An element
// that fails is deleted here, so nothing of it is left for the caller to free.
CSFCElement* CSFCLogic::ReadElement(QDataStream& s, SFCChartReader& reader)
{
    qint32 code = -1;
    s >> code;
    if (s.status() != QDataStream::Ok) {
        reader.error = QStringLiteral("the chart ends inside an element");
        return nullptr;
    }
    CSFCElement* element = CreateElementOfType(code);
    if (!element) {
        reader.error = QStringLiteral("element type code %1").arg(code);
        return nullptr;
    }
    if (!element->load(s) || s.status() != QDataStream::Ok) {
        reader.error = QStringLiteral("an element record is cut or damaged");
        delete element;
        return nullptr;
    }
    // One reader serves the whole load, so ids are unique across all branches. The POU removes
    // elements by id, and two with the same one could not be told apart.
    if (reader.ids.contains(element->GetID())) {
        reader.error = QStringLiteral("element id %1 twice").arg(element->GetID());
        delete element;
        return nullptr;
    }
    reader.ids.insert(element->GetID());
    return element;
}

// --- CSFCFlow: construction and records ---------------------------------------------------

CSFCFlow::CSFCFlow() : m_pBlocks(new QList<CSFCLogicBlock*>) {}

CSFCFlow::~CSFCFlow()
{
    // Only the element and the list itself go here, not the blocks in the list. DestroyTree frees
    // those, so a filled flow has to be deleted through it.
    delete m_pElement;
    delete m_pBlocks;
}

void CSFCFlow::DestroyTree(CSFCFlow* flow)
{
    if (!flow)
        return;
    for (CSFCLogicBlock* block : qAsConst(*flow->m_pBlocks))
        CSFCLogicBlock::DestroyTree(block);
    flow->m_pBlocks->clear();
    delete flow;
}

void CSFCFlow::SetRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
}

void CSFCFlow::save(QDataStream& s) const
{
    // A flow is saved either as one element or as a list of blocks; the blocks win if both are
    // present. The count is written in both cases, 0 for a single element, because Read expects it
    // there as well.
    const bool single = m_pBlocks->isEmpty() && m_pElement;
    s << m_topPoint << m_bottomPoint << m_rect << single;
    if (single)
        WriteElement(s, m_pElement);
    const QList<CSFCLogicBlock*> blocks = single ? QList<CSFCLogicBlock*>() : *m_pBlocks;
    s << qint32(blocks.size());
    for (const CSFCLogicBlock* block : blocks)
        block->save(s);
}

bool CSFCFlow::load(QDataStream& s)
{
    return LoadChart(s);
}

// Loads the root flow and expects it to hold neither element nor blocks yet. On failure the partly
// built tree is freed, the flow is left without content and why, if given, receives the reason.
bool CSFCFlow::LoadChart(QDataStream& s, QString* why)
{
    SFCChartReader reader;
    if (Read(s, reader, true))
        return true;
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        CSFCLogicBlock::DestroyTree(block);
    m_pBlocks->clear();
    delete m_pElement;
    m_pElement = nullptr;
    if (why)
        *why = reader.error;
    // Broken rules such as a repeated id leave the stream status Ok, so it is set here for callers
    // that look at the stream alone; an earlier read error is kept.
    if (s.status() == QDataStream::Ok)
        s.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool CSFCFlow::Read(QDataStream& s, SFCChartReader& reader, bool root)
{
    QPoint top, bottom;
    QRectF rect;
    bool single = false;
    s >> top >> bottom >> rect >> single;
    if (s.status() != QDataStream::Ok) {
        reader.error = QStringLiteral("the chart ends inside a flow");
        return false;
    }
    m_topPoint = top;
    m_bottomPoint = bottom;
    SetRect(rect);
    if (single) {
        m_pElement = ReadElement(s, reader);
        if (!m_pElement)
            return false;
        // An element placed directly in a flow points to the flow and to no block; for one held by
        // a block it is the other way round.
        m_pElement->SetInFlow(true);
        m_pElement->SetFlow(this);
        m_pElement->SetLogicBlock(nullptr);
    }
    qint32 n = 0;
    // The count is held against the smallest size of a block record, so that a damaged number is
    // refused before the loop creates any blocks.
    if (!vp::readCount(s, n, sfc::kMinBlockRecordBytes)) {
        reader.error = QStringLiteral("a flow's block count does not fit the stream");
        return false;
    }
    if (single && n != 0) {
        reader.error = QStringLiteral("a flow holds an element and blocks");
        return false;
    }
    // Only the root may be empty, which is the state of a chart without elements; a branch needs
    // content.
    if (!single && n == 0 && !root) {
        reader.error = QStringLiteral("a branch holds neither element nor blocks");
        return false;
    }
    for (qint32 i = 0; i < n; ++i) {
        auto* block = new CSFCLogicBlock;
        block->SetParentFlow(this);
        // The block is in the list before it is read, so that after a failure the cleanup in
        // LoadChart or CSFCLogicBlock::load can reach it.
        m_pBlocks->append(block);
        if (!block->Read(s, reader))
            return false;
    }
    return true;
}

// --- CSFCFlow: edit primitives ----------------------------------------------------------------

bool CSFCFlow::AddBlock(CSFCLogicBlock* block)
{
    if (!block)
        return false;
    // The parent flow is not set here, unlike in the two insert methods, so the caller has to set
    // it.
    m_pBlocks->append(block);
    return true;
}

void CSFCFlow::InsertBlocksAfter(CSFCPOU*, int index, bool inOrder, const QList<CSFCLogicBlock*>& pair)
{
    if (pair.size() < 2 || !pair.at(0) || !pair.at(1))
        return;
    CSFCLogicBlock* first = inOrder ? pair.at(0) : pair.at(1);
    CSFCLogicBlock* second = inOrder ? pair.at(1) : pair.at(0);
    // The pair goes behind the block at index, and -1 means the start. With blocks A B, index 0
    // and the pair X Y in order, the position is 1 and the list becomes A X Y B.
    const int at = qBound(0, index + 1, m_pBlocks->size());
    m_pBlocks->insert(at, first);
    m_pBlocks->insert(at + 1, second);
    pair.at(0)->SetParentFlow(this);
    pair.at(1)->SetParentFlow(this);
}

void CSFCFlow::InsertBlocksBefore(CSFCPOU*, int index, bool inOrder, const QList<CSFCLogicBlock*>& pair)
{
    if (pair.size() < 2 || !pair.at(0) || !pair.at(1))
        return;
    const int at = qBound(0, index, m_pBlocks->size());
    // Each insert goes to the same position: the one inserted last ends first.
    CSFCLogicBlock* firstInserted = inOrder ? pair.at(0) : pair.at(1);
    CSFCLogicBlock* secondInserted = inOrder ? pair.at(1) : pair.at(0);
    // For blocks A B, index 1 and the pair X Y, inOrder true gives A Y X B and false gives A X Y
    // B, the reverse of what the flag does in InsertBlocksAfter.
    m_pBlocks->insert(at, firstInserted);
    m_pBlocks->insert(at, secondInserted);
    pair.at(0)->SetParentFlow(this);
    pair.at(1)->SetParentFlow(this);
}

// --- CSFCFlow: walks --------------------------------------------------------------------------

void CSFCFlow::RegisterElements(CSFCPOU* pou)
{
    // Registers the elements without touching the POU's totals, which is the same as
    // AddElementsToPOU with count false.
    if (m_pElement)
        pou->SetElement(m_pElement);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->RegisterElements(pou);
}

void CSFCFlow::AddElementsToPOU(CSFCPOU* pou, bool count)
{
    if (m_pElement)
        addElement(pou, m_pElement, count);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->AddElementsToPOU(pou, count);
}

void CSFCFlow::RemoveElements(CSFCPOU* pou)
{
    // Unregisters the elements through their ids and does not delete the tree, so it must run
    // before DestroyTree, while they still exist.
    if (m_pElement)
        removeElement(pou, m_pElement);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->RemoveElements(pou);
}

void CSFCFlow::RegisterLabelBlocks(CSFCPOU* pou)
{
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->RegisterLabelBlocks(pou);
}

void CSFCFlow::CollectSteps(QList<CSFCStep*>& steps) const
{
    // The element may be null, which qobject_cast passes through as null. Steps come out in chart
    // order, depth first, with each branch complete before the next.
    if (auto* step = qobject_cast<CSFCStep*>(m_pElement))
        steps.append(step);
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CollectSteps(steps);
}

void CSFCFlow::CollectStepNames(QStringList& names) const
{
    if (auto* step = qobject_cast<CSFCStep*>(m_pElement))
        names.append(step->GetStepName());
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CollectStepNames(names);
}

void CSFCFlow::CollectLabels(QStringList& labels) const
{
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CollectLabels(labels);
}

CSFCLogicBlock* CSFCFlow::FindLabelBlock(const QString& text) const
{
    // The text has to be trimmed and in upper case, since the blocks compare their labels in that
    // form. The first match, depth first, wins.
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        if (CSFCLogicBlock* found = block->FindLabelBlock(text))
            return found;
    return nullptr;
}

void CSFCFlow::CountElements(int& transitions, int& steps) const
{
    if (m_pElement)
        countElement(m_pElement, transitions, steps);
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CountElements(transitions, steps);
}

void CSFCFlow::CheckErrors(CSFCPOU* pou)
{
    if (m_pElement)
        m_pElement->CheckErrors(pou);
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CheckErrors(pou);
}

bool CSFCFlow::IsOpenEnd(CSFCPOU* pou) const
{
    // Open means that the flow does not end in a jump. An empty flow is open too, and in a list of
    // blocks only the last one counts.
    if (m_pElement)
        return !isJump(m_pElement);
    if (m_pBlocks->isEmpty())
        return true;
    return m_pBlocks->last()->CountOpenEnds(pou) != 0;
}

bool CSFCFlow::IsLabelOf(const QString& text) const
{
    return m_pParentBlock && m_pParentBlock->IsLabelOf(text);
}

// --- CSFCLogicBlock: construction and records -----------------------------------------------

CSFCLogicBlock::CSFCLogicBlock() = default;

CSFCLogicBlock::CSFCLogicBlock(qint32 kind, const QRectF& rect) : m_rect(rect), m_nKind(kind) {}

CSFCLogicBlock::~CSFCLogicBlock()
{
    // The branches are not deleted here; DestroyTree has to free them first.
    delete m_pElement;
}

void CSFCLogicBlock::DestroyTree(CSFCLogicBlock* block)
{
    if (!block)
        return;
    for (CSFCFlow* flow : qAsConst(block->m_flows))
        CSFCFlow::DestroyTree(flow);
    block->m_flows.clear();
    delete block;
}

void CSFCLogicBlock::SetRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
}

void CSFCLogicBlock::save(QDataStream& s) const
{
    const bool single = m_flows.isEmpty() && m_pElement;
    s << m_topPoint << m_bottomPoint << m_rect << m_strLabel << m_nKind << single;
    if (single)
        WriteElement(s, m_pElement);
    const QList<CSFCFlow*> flows = single ? QList<CSFCFlow*>() : m_flows;
    s << qint32(flows.size());
    for (const CSFCFlow* flow : flows)
        flow->save(s);
}

bool CSFCLogicBlock::load(QDataStream& s)
{
    // A block loaded on its own gets a fresh reader, so ids are compared only within it; a clash
    // with elements already in a chart is not noticed here.
    SFCChartReader reader;
    if (Read(s, reader))
        return true;
    for (CSFCFlow* flow : qAsConst(m_flows))
        CSFCFlow::DestroyTree(flow);
    m_flows.clear();
    delete m_pElement;
    m_pElement = nullptr;
    if (s.status() == QDataStream::Ok)
        s.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool CSFCLogicBlock::Read(QDataStream& s, SFCChartReader& reader)
{
    QPoint top, bottom;
    QRectF rect;
    QString label;
    qint32 kind = -1;
    bool single = false;
    s >> top >> bottom >> rect >> label >> kind >> single;
    if (s.status() != QDataStream::Ok) {
        reader.error = QStringLiteral("the chart ends inside a block");
        return false;
    }
    if (kind < SFCBlockKind::Single || kind > SFCBlockKind::Parallel) {
        reader.error = QStringLiteral("block kind %1").arg(kind);
        return false;
    }
    m_topPoint = top;
    m_bottomPoint = bottom;
    SetRect(rect);
    m_strLabel = label;
    m_nKind = kind;
    if (single) {
        m_pElement = ReadElement(s, reader);
        if (!m_pElement)
            return false;
        m_pElement->SetInFlow(false);
        m_pElement->SetFlow(nullptr);
        m_pElement->SetLogicBlock(this);
    }
    qint32 n = 0;
    if (!vp::readCount(s, n, sfc::kMinFlowRecordBytes)) {
        reader.error = QStringLiteral("a block's branch count does not fit the stream");
        return false;
    }
    // Two shapes are valid: a Single block with one element and no branches, or a branch block
    // with no element of its own and at least two branches. CountOpenEnds builds on this when it
    // chooses by kind.
    if (kind == SFCBlockKind::Single && (!single || n != 0)) {
        reader.error = QStringLiteral("a simple block without exactly one element");
        return false;
    }
    if (kind != SFCBlockKind::Single && (single || n < 2)) {
        reader.error = QStringLiteral("a branch block with %1 branches").arg(single ? 0 : n);
        return false;
    }
    if (n == 0)
        return true;
    // Each level adds further Read calls to the stack, so the depth is limited. Taking one off
    // after the loop makes this count nesting and not blocks: two branch blocks in a row at the
    // top both reach level 1.
    if (++reader.depth > SFCChartReader::kMaxDepth) {
        reader.error = QStringLiteral("branches nested deeper than %1 levels").arg(SFCChartReader::kMaxDepth);
        return false;
    }
    for (qint32 i = 0; i < n; ++i) {
        auto* flow = new CSFCFlow;
        flow->SetParentBlock(this);
        m_flows.append(flow);
        if (!flow->Read(s, reader, false))
            return false;
    }
    --reader.depth;
    return true;
}

// --- CSFCLogicBlock: walks --------------------------------------------------------------------

void CSFCLogicBlock::RegisterElements(CSFCPOU* pou)
{
    if (m_pElement)
        pou->SetElement(m_pElement);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->RegisterElements(pou);
}

void CSFCLogicBlock::AddElementsToPOU(CSFCPOU* pou, bool count)
{
    if (m_pElement)
        addElement(pou, m_pElement, count);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->AddElementsToPOU(pou, count);
}

void CSFCLogicBlock::RemoveElements(CSFCPOU* pou)
{
    if (m_pElement)
        removeElement(pou, m_pElement);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->RemoveElements(pou);
}

void CSFCLogicBlock::RegisterLabelBlocks(CSFCPOU* pou)
{
    if (isParallelWithLabel(this))
        pou->AddLogicBlock(this);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->RegisterLabelBlocks(pou);
}

void CSFCLogicBlock::CollectSteps(QList<CSFCStep*>& steps) const
{
    if (auto* step = qobject_cast<CSFCStep*>(m_pElement))
        steps.append(step);
    for (const CSFCFlow* flow : m_flows)
        flow->CollectSteps(steps);
}

void CSFCLogicBlock::CollectStepNames(QStringList& names) const
{
    if (auto* step = qobject_cast<CSFCStep*>(m_pElement))
        names.append(step->GetStepName());
    for (const CSFCFlow* flow : m_flows)
        flow->CollectStepNames(names);
}

void CSFCLogicBlock::CollectLabels(QStringList& labels) const
{
    if (isParallelWithLabel(this))
        labels.append(m_strLabel);
    for (const CSFCFlow* flow : m_flows)
        flow->CollectLabels(labels);
}

CSFCLogicBlock* CSFCLogicBlock::FindLabelBlock(const QString& text) const
{
    // The label is trimmed and put in upper case for the comparison, so " lab1 " is found by
    // "LAB1" but not by "lab1".
    if (m_nKind == SFCBlockKind::Parallel && sfc::TrimBlanks(m_strLabel.toUpper()) == text)
        return const_cast<CSFCLogicBlock*>(this);
    for (const CSFCFlow* flow : m_flows)
        if (CSFCLogicBlock* found = flow->FindLabelBlock(text))
            return found;
    return nullptr;
}

void CSFCLogicBlock::CountElements(int& transitions, int& steps) const
{
    if (m_pElement)
        countElement(m_pElement, transitions, steps);
    for (const CSFCFlow* flow : m_flows)
        flow->CountElements(transitions, steps);
}

void CSFCLogicBlock::CheckErrors(CSFCPOU* pou)
{
    if (m_pElement)
        m_pElement->CheckErrors(pou);
    for (CSFCFlow* flow : qAsConst(m_flows))
        flow->CheckErrors(pou);
}

int CSFCLogicBlock::CountOpenEnds(CSFCPOU* pou) const
{
    if (m_nKind == SFCBlockKind::Single)
        return isJump(m_pElement) ? 0 : 1;
    int open = 0;
    // Each branch counts once at most, however many open ends lie within it. Of three branches
    // with one ending in a jump, two are open and the result is 2.
    for (const CSFCFlow* flow : m_flows)
        open += flow->IsOpenEnd(pou) ? 1 : 0;
    return open;
}

CSFCLogicBlock* CSFCLogicBlock::FindOpenBlock(CSFCPOU* pou)
{
    CSFCLogicBlock* block = this;
    // Climbs from this block to the enclosing ones until one has an open branch. The result is
    // null if even the outermost block is closed.
    while (block && block->CountOpenEnds(pou) == 0) {
        CSFCFlow* flow = block->GetParentFlow();
        block = flow ? flow->GetParentBlock() : nullptr;
    }
    return block;
}

bool CSFCLogicBlock::IsLabelOf(const QString& text) const
{
    if (m_nKind == SFCBlockKind::Parallel &&
        sfc::TrimBlanks(m_strLabel).compare(text, Qt::CaseInsensitive) == 0)
        return true;
    // A block at the head of its branch stands directly below the enclosing block, so that block's
    // label counts for it too. A later block in the branch stops the search. The climb ends at the
    // latest at a flow without a parent block, such as the root.
    if (m_pParentFlow && !m_pParentFlow->GetBlockList()->isEmpty() &&
        m_pParentFlow->GetBlockList()->first() == this)
        return m_pParentFlow->IsLabelOf(text);
    return false;
}

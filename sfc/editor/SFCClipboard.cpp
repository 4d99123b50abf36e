// The chart's clipboard: copy, reading a record back (every part checked
// before anything is bound to the POU), and the two paste commands.

#include "../commands/SFCCommandSupport.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCElement.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>

#include <cfc/CCFCPOU.h>
#include <common/UiHost.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VpCodes.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

using namespace sfc::cmd;

namespace {

// Sets the project type to 1 while children are written or read.
struct ProjectTypeOne {
    // The member initializer runs before the constructor body, so this holds the type in force
    // before the switch to 1. The destructor puts it back on every way out, the early returns of
    // readRecord included.
    quint8 saved = CAppGlobalFunc::GetProjectType();
    ProjectTypeOne() { CAppGlobalFunc::SetProjectType(1); }
    ~ProjectTypeOne() { CAppGlobalFunc::SetProjectType(saved); }
};

// A record read and checked, not yet bound to any POU.
struct Record {
    qint32 transitions = 0;
    qint32 steps = 0;
    // 4 is the shape that both Fits methods and PasteEnabled take as nothing to paste.
    qint32 shape = 4;
    // Name of the POU the record was copied from; PasteRenumber gets it along with the children.
    QString source;
    QList<CPOU*> children;
    QList<CSFCLogicBlock*> blocks;
    // Tallied from the blocks as they load and compared with the header's counts at the end of
    // readRecord.
    int readTransitions = 0;
    int readSteps = 0;

    // Frees whatever the lists still hold. A caller that wants to keep the blocks must empty the
    // list first, as CreakClipboardLogiclist does.
    ~Record()
    {
        qDeleteAll(children);
        for (CSFCLogicBlock* b : qAsConst(blocks))
            CSFCLogicBlock::DestroyTree(b);
    }
};

// An empty array stands for no clipboard, no data and data of another format alike; readRecord
// refuses it before opening a stream.
QByteArray clipboardBytes()
{
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const QString format = CSFCPOU::GetSFCClipBoard();
    if (!data || !data->hasFormat(format))
        return QByteArray();
    return data->data(format);
}

// The caller owns the new POU. Null means a language without a class, which makes the record
// unreadable.
CPOU* childOfLanguage(qint8 language)
{
    switch (language) {
    case vp::PouLang::LD: return new CLDPOU;
    case vp::PouLang::CFC: return new CCFCPOU;
    case vp::PouLang::ST: return new CSTPOU;
    default: return nullptr;
    }
}

// Reads the whole record; false (everything read freed) on any fault:
// a cut record, counts that the bytes cannot hold or that disagree with
// what was read, a shape outside 0-7, a language outside 0-2, a child or
// block record that does not read, bytes left over.
bool readRecord(const QByteArray& bytes, CPOU* father, Record& out)
{
    if (bytes.isEmpty())
        return false;
    QDataStream s(bytes);
    qint32 parts = 0;
    // The order and widths must match what OnEditCopy writes: transitions, steps, number of parts,
    // shape, POU name, then the child count, the children and the blocks.
    s >> out.transitions >> out.steps >> parts >> out.shape >> out.source;
    if (s.status() != QDataStream::Ok || out.shape < 0 || out.shape > 7)
        return false;
    // Works on the stream's current position, so the answer shrinks with each field read.
    auto left = [&] { return qint64(bytes.size()) - s.device()->pos(); };
    // A count above the number of bytes left cannot be true. A header that claims 1000000 parts
    // with 40 bytes behind it is refused here, before a single block is allocated.
    if (parts <= 0 || parts > left() || out.transitions < 0 || out.steps < 0)
        return false;
    qint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n < 0 || n > left())
        return false;
    {
        // In force for the children only. The scope ends before the blocks are read, just as
        // OnEditCopy ends it before they are written.
        ProjectTypeOne projectType;
        for (qint32 i = 0; i < n; ++i) {
            qint8 language = -1;
            s >> language;
            // Past the end the language reads 0, a language with a class:
            // nothing is made for a cut record.
            if (s.status() != QDataStream::Ok)
                return false;
            CPOU* child = childOfLanguage(language);
            if (!child)
                return false;
            child->SetFatherPOU(father);
            // Handed to the record before loading, so that a load that fails halfway leaves the
            // child to the record's destructor.
            out.children.append(child);
            if (!child->load(s) || s.status() != QDataStream::Ok)
                return false;
        }
    }
    for (qint32 i = 0; i < parts; ++i) {
        auto* block = new CSFCLogicBlock;
        // Listed before loading for the same reason as the children: a failed load must not leak
        // the block.
        out.blocks.append(block);
        if (!block->load(s) || s.status() != QDataStream::Ok)
            return false;
        block->CountElements(out.readTransitions, out.readSteps);
    }
    // Bytes behind the last block mean that the counts and the content do not belong together.
    if (!s.atEnd())
        return false;
    return out.readTransitions == out.transitions && out.readSteps == out.steps;
}

// Gives the default-constructed limits when no configuration is set. That object is static because
// a reference to it leaves the function.
const tagSFC_Config& limits()
{
    static const tagSFC_Config fallback;
    const tagSFC_Config* config = CAppGlobalFunc::GetSFCConfigInfo();
    return config ? *config : fallback;
}

bool isInitialStep(const CSFCElement* e)
{
    // Goes by Qt's class name lookup, so a class derived from the named one matches too.
    return e && e->inherits("CSFCInitStep");
}

bool isKind(const CSFCLogicBlock* block, qint32 kind)
{
    return block && block->GetKind() == kind;
}

// Enters the children (first time) or again (later); on a refusal the ones
// entered are taken out and false is answered, the chart untouched.
bool enterChildren(CSFCPOU* pou, const QList<CPOU*>& children, bool first)
{
    for (int i = 0; i < children.size(); ++i) {
        // A child made by the reading is new to the chart. On a later Redo the same object was
        // taken out by Undo and is recovered instead of added.
        const bool ok = first ? pou->AddPOU(vp::PouType::Action, children.at(i)) : pou->RecoverPOU(children.at(i));
        if (!ok) {
            // Only the children before the refused one are in the chart. With a refusal at index
            // 2, those at 0 and 1 are taken out again.
            for (int j = 0; j < i; ++j)
                pou->DelPOU(children.at(j));
            return false;
        }
    }
    return true;
}

// Counterpart of enterChildren for Undo. The POU objects stay alive in the command's list, ready
// for the next Redo or for the command's destructor.
bool leaveChildren(CSFCPOU* pou, const QList<CPOU*>& children)
{
    for (CPOU* child : children)
        if (!pou->DelPOU(child))
            return false;
    return true;
}

}  // namespace

QString CSFCPOU::GetSFCClipBoard()
{
    // Both the copying and the reading take the format name from here, so the two cannot drift
    // apart.
    return QString::fromLatin1(vp::MimeFormat::SfcClipboard);
}

bool CSFCPOU::OnEditCopy()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!GetSelectedFlag() || !clipboard)
        return false;
    CSFCMultiSelected* sel = m_pMultiSelected;
    const int shape = sel->GetShape();
    const int first = sel->GetStoredFirstType();
    // A run that begins with the initial step is not copied. The refusal comes before the
    // clipboard is touched, so its former content stays.
    if (first == CSFCMultiSelected::InitStep || first == CSFCMultiSelected::None)
        return false;
    int transitions = 0, steps = 0;
    sel->CountElements(transitions, steps);
    QList<CSFCLogicBlock*> parts;
    // Prepare supplies the start index for GetNextPart, which is then asked until it gives null.
    int index = sel->Prepare();
    while (CSFCLogicBlock* part = sel->GetNextPart(index))
        parts.append(part);
    if (parts.isEmpty())
        return false;
    QList<CPOU*> children;
    for (CSFCLogicBlock* part : qAsConst(parts))
        part->CollectChildPOUs(this, children);
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // The casts pin the field widths to the ones readRecord extracts; a plain size or int type
        // would leave them to the platform or the Qt version.
        s << qint32(transitions) << qint32(steps) << qint32(parts.size()) << qint32(shape) << GetPOUName();
        s << qint32(children.size());
        {
            ProjectTypeOne projectType;
            for (CPOU* child : qAsConst(children)) {
                // The language goes ahead of the body because the reader has to choose the class
                // before it can load anything into it.
                const qint8 language = qint8(child->GetPOULanguage());
                s << language;
                if (language >= 0 && language <= 2)
                    child->save(s);
            }
        }
        for (CSFCLogicBlock* part : qAsConst(parts))
            part->save(s);
    }
    // Cleared only once the record is complete, so no earlier refusal costs the user what was on
    // the clipboard.
    clipboard->clear();
    auto* data = new QMimeData;
    data->setData(GetSFCClipBoard(), bytes);
    // The clipboard takes ownership of the mime data; it must not be deleted here.
    clipboard->setMimeData(data);
    return true;
}

bool CSFCPOU::OnEditCut()
{
    // Deleting depends on a successful copy. A selection that cannot be copied stays in the chart.
    if (!OnEditCopy())
        return false;
    return OnEditDel();
}

// Reads and checks the complete record, then frees it again, just to learn its shape. A record
// with any fault gives 4, the same answer as an empty clipboard.
qint8 CSFCPOU::GetClipboardLogiclistType()
{
    Record record;
    if (!readRecord(clipboardBytes(), this, record))
        return 4;
    return qint8(record.shape);
}

void CSFCPOU::GetClipboardTransAndStepAndChildPOUAccount(quint32& transitions, quint32& steps, quint32& children)
{
    Record record;
    // On an unreadable record the three arguments keep their values, so the caller has to
    // initialise them.
    if (!readRecord(clipboardBytes(), this, record))
        return;
    transitions = quint32(record.readTransitions);
    steps = quint32(record.readSteps);
    children = quint32(record.children.size());
}

// Reads the record and binds its blocks to this chart. On success the caller owns the blocks and
// the POUs appended to the two lists; on failure both lists are left as they were.
bool CSFCPOU::CreakClipboardLogiclist(QList<CSFCLogicBlock*>& blocks, QList<CPOU*>& pous)
{
    Record record;
    if (!readRecord(clipboardBytes(), this, record))
        return false;
    QList<CSFCLogicBlock*> bound;
    QList<CPOU*> made;
    for (CSFCLogicBlock* block : qAsConst(record.blocks)) {
        // Renumbers the block for this chart and gathers in made the child POUs that go with it.
        // The children in the record are the source and are freed with the record.
        if (!block->PasteRenumber(this, made, record.children, record.source)) {
            // Nothing of the record stays: ids and counts back, copies freed.
            for (CSFCLogicBlock* done : qAsConst(bound))
                done->RemoveElements(this);
            qDeleteAll(made);
            return false;
        }
        bound.append(block);
    }
    blocks.append(record.blocks);
    // The blocks now belong to the caller. Without this the record's destructor would destroy them
    // on return.
    record.blocks.clear();
    pous.append(made);
    return true;
}

// --- paste after -------------------------------------------------------------------------------

CExtrasPasteAfterCmd::~CExtrasPasteAfterCmd()
{
    // State 1, set by runPaste after a successful Redo, means that the chart holds the blocks and
    // children. In state 2 they are out of the chart and the command has to free them.
    if (m_nState != 2)
        return;
    for (CSFCLogicBlock* b : qAsConst(m_blocks))
        CSFCLogicBlock::DestroyTree(b);
    qDeleteAll(m_children);
}

// With m_bWrap the first entry is the holder for the element that was already in the chart. It
// must not be registered or removed along with the pasted blocks, so it is left out here.
QList<CSFCLogicBlock*> CExtrasPasteAfterCmd::pasted() const
{
    return m_bWrap ? m_blocks.mid(1) : m_blocks;
}

// Tells whether a record of shape c can follow the selection. PasteEnabled and Execute both ask
// it, so menu and command agree. flowOut may be written before a later refusal and counts only
// when the answer is true.
bool CExtrasPasteAfterCmd::Fits(CSFCPOU* pou, int c, CSFCFlow** flowOut)
{
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    if (c == 4)
        return false;
    CSFCFlow* f = sel->IsWholeFlow() ? sel->GetFlow()
                                     : (sel->GetBlockList().isEmpty() ? nullptr
                                                                      : sel->GetBlockList().last()->GetParentFlow());
    if (!f)
        return false;
    if (flowOut)
        *flowOut = f;
    // Without a stored last type the first type stands for the end of the selection as well.
    int t = sel->GetLastType();
    if (t == CSFCMultiSelected::None)
        t = sel->GetFirstType();
    CSFCLogicBlock* last = sel->IsWholeFlow() ? (f->GetBlockList()->isEmpty() ? nullptr : f->GetBlockList()->last())
                                              : sel->GetBlockList().last();
    // For types 4 and 5 something can follow only if the last block still has an open end.
    if ((t == 4 || t == 5) && (!last || last->CountOpenEnds(pou) == 0))
        return false;
    const bool atEnd = sel->IsWholeFlow() || (last && f->GetBlockList()->last() == last);
    // Pasting shape 7 or 5 here would close the flow. That is allowed at the end of a branch in a
    // block of the given kind, never in the root flow. The probe carries just the flow for
    // CanCloseFlow; its lists are empty, so its destructor frees nothing.
    auto closing = [&](qint32 kind) {
        if (f == pou->GetSFCFlow() || !isKind(f->GetParentBlock(), kind) || !atEnd)
            return false;
        CExtrasPasteAfterCmd probe;
        probe.m_pFlow = f;
        return probe.CanCloseFlow(pou);
    };
    // With last type 1, shape 3 fits anywhere, shape 7 only where it may close a parallel branch,
    // and shape 2 not at all.
    if (t == 0 || t == 1 || t == 4)
        return c == 3 || (c == 7 && closing(SFCBlockKind::Parallel));
    if (t == 2 || t == 5)
        return c == 2 || (c == 5 && closing(SFCBlockKind::Alternative));
    return false;
}

bool CExtrasPasteAfterCmd::CanCloseFlow(CSFCPOU* pou) const
{
    CSFCFlow* f = m_pFlow;
    if (!f)
        return false;
    // A flow that ends in a jump or has no open end left is closed already.
    if (f->GetElement() ? f->GetElement()->inherits("CSFCJump")
                        : (f->GetBlockList()->isEmpty() || f->GetBlockList()->last()->CountOpenEnds(pou) == 0))
        return false;
    CSFCLogicBlock* parent = f->GetParentBlock();
    // With exactly one open end left in the parent, closing this flow would close the whole block,
    // so the chart must allow that. With two or more, another branch stays open.
    if (parent && parent->CountOpenEnds(pou) == 1)
        return pou->CanInsertJump2(parent);
    return true;
}

// Prepares only: it finds the place and reads the record, while the flows stay as they are until
// Redo. It returns nothing, so a refusal shows in Redo, which fails while m_bPrepared is unset.
void CExtrasPasteAfterCmd::Execute(CSFCPOU* pou)
{
    if (m_bPrepared || !pou)
        return;
    const int c = pou->GetClipboardLogiclistType();
    CSFCFlow* f = nullptr;
    if (!Fits(pou, c, &f))
        return;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    m_pFlow = f;
    // A flow with a single element keeps it directly, not in the block list. Nothing can be lined
    // up behind it until it sits in a block of its own, which Redo puts at index 0.
    if (sel->IsWholeFlow() && f->GetElement()) {
        m_bWrap = true;
        m_nIndex = 0;
    } else if (sel->IsWholeFlow()) {
        m_nIndex = f->GetBlockList()->size() - 1;
    } else {
        m_nIndex = f->GetBlockList()->indexOf(sel->GetBlockList().last());
    }
    m_blocks.clear();
    m_children.clear();
    if (m_bWrap)
        m_blocks.append(new CSFCLogicBlock(SFCBlockKind::Single, QRectF()));
    QList<CSFCLogicBlock*> read;
    m_bPrepared = pou->CreakClipboardLogiclist(read, m_children);
    m_blocks.append(read);
    if (!m_bPrepared) {
        // A failed reading appends nothing, so the list holds at most the still empty holder and a
        // plain delete is enough.
        qDeleteAll(m_blocks);
        m_blocks.clear();
    }
}

bool CExtrasPasteAfterCmd::Redo(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return false;
    // The children first: a refusal leaves the chart as it was.
    if (!enterChildren(pou, m_children, m_bFirst))
        return false;
    if (m_bWrap) {
        CSFCLogicBlock* holder = m_blocks.first();
        // The element moves from the flow into the holder. The flow's pointer is cleared so that
        // the element has one place in the tree.
        putInBlock(holder, m_pFlow->GetElement());
        m_pFlow->SetElement(nullptr);
        m_pFlow->GetBlockList()->clear();
        insertBlock(m_pFlow, 0, holder);
    }
    const QList<CSFCLogicBlock*> blocks = pasted();
    for (int i = 0; i < blocks.size(); ++i) {
        // Keeps the order of the record: with m_nIndex 2, three blocks land at 3, 4 and 5.
        insertBlock(m_pFlow, m_nIndex + 1 + i, blocks.at(i));
        // The reading has registered the elements already; the flag is true on a later Redo, after
        // Undo has removed them.
        blocks.at(i)->AddElementsToPOU(pou, !m_bFirst);
    }
    m_bFirst = false;
    relabel(pou);
    return true;
}

bool CExtrasPasteAfterCmd::Undo(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return false;
    const QList<CSFCLogicBlock*> blocks = pasted();
    if (m_bWrap) {
        CSFCLogicBlock* holder = m_blocks.first();
        CSFCElement* element = holder->GetElement();
        // The holder must let go of the element before it returns to the flow, or destroying the
        // holder later would take the element with it.
        holder->SetElement(nullptr);
        m_pFlow->GetBlockList()->clear();
        putInFlow(m_pFlow, element);
    } else {
        // The same position each time, since the list closes up: with m_nIndex 2 and three blocks,
        // position 3 is removed three times.
        for (int i = 0; i < blocks.size(); ++i)
            m_pFlow->GetBlockList()->removeAt(m_nIndex + 1);
    }
    for (CSFCLogicBlock* b : blocks)
        b->RemoveElements(pou);
    if (!leaveChildren(pou, m_children))
        return false;
    relabel(pou);
    return true;
}

// For a command whose Redo was refused. The destructor frees nothing outside state 2, so the
// prepared blocks and children have to go here.
void CExtrasPasteAfterCmd::ReleasePrepared(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return;
    // Never in the chart: what the reading registered goes again.
    for (CSFCLogicBlock* b : pasted())
        b->RemoveElements(pou);
    for (CSFCLogicBlock* b : qAsConst(m_blocks))
        CSFCLogicBlock::DestroyTree(b);
    m_blocks.clear();
    qDeleteAll(m_children);
    m_children.clear();
    m_bPrepared = false;
}

// --- paste right -------------------------------------------------------------------------------

CExtrasPasteRightCmd::~CExtrasPasteRightCmd()
{
    // After a Redo the wrapped block is out of the chart and empty, its element having moved into
    // the new block. In the other cases the pointer is null and the delete does nothing.
    if (m_nState == 1) {
        delete m_pWrapped;
    } else if (m_nState == 2) {
        // The new block contains the pasted flows, so destroying its tree frees them too. Without
        // a new block they are freed one by one.
        if (m_pNewBlock) {
            CSFCLogicBlock::DestroyTree(m_pNewBlock);
        } else {
            for (CSFCFlow* f : qAsConst(m_newFlows))
                CSFCFlow::DestroyTree(f);
        }
        qDeleteAll(m_children);
    }
}

// Tells whether a record of shape c can become a branch beside the selection. kindOut is set only
// for a run of blocks; a whole flow joins the block it already lies in.
bool CExtrasPasteRightCmd::Fits(CSFCPOU* pou, int c, qint8* kindOut)
{
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    if (c == 4)
        return false;
    const int s = sel->GetShape();
    qint8 kind = 2;
    bool ok = false;
    if (sel->IsWholeFlow()) {
        CSFCLogicBlock* parent = sel->GetFlow() ? sel->GetFlow()->GetParentBlock() : nullptr;
        if (!parent)
            return false;
        if (parent->GetKind() == SFCBlockKind::Alternative)
            ok = c == 7 || (c == 1 && !(s == 7 && isKind(parent->FindOpenBlock(pou), SFCBlockKind::Parallel)));
        else if (parent->GetKind() == SFCBlockKind::Parallel)
            ok = c == 5 || c == 6 ||
                 (c == 0 && !((s == 5 || s == 6) && isKind(parent->FindOpenBlock(pou), SFCBlockKind::Alternative)));
        return ok;
    }
    const QList<CSFCLogicBlock*> blocks = sel->GetBlockList();
    if (blocks.isEmpty())
        return false;
    CSFCFlow* f = blocks.first()->GetParentFlow();
    const bool root = f == pou->GetSFCFlow();
    CSFCLogicBlock* lastOpen = blocks.last()->FindOpenBlock(pou);
    // Inside a branch, shape 0 beside shape 5 is refused when the run's open block is an
    // alternative; in the root flow the same pair fits. Shapes 1 and 7 mirror this with parallel
    // and give the new block kind 1 instead of 2.
    switch (s) {
    case 0:
    case 6: ok = c == 0 || c == 5 || c == 6; break;
    case 1: ok = c == 1 || c == 7; kind = 1; break;
    case 5: ok = c == 5 || c == 6 || (c == 0 && !(!root && isKind(lastOpen, SFCBlockKind::Alternative))); break;
    case 7: ok = c == 7 || (c == 1 && !(!root && isKind(lastOpen, SFCBlockKind::Parallel))); kind = 1; break;
    default: ok = false;
    }
    if (!ok)
        return false;
    // Neither a run that starts with the initial step nor one whose last block is the jump ending
    // the root flow may be moved into a branch.
    const bool lastIsRootJump = root && blocks.last()->GetElement() &&
                                blocks.last()->GetElement()->inherits("CSFCJump") &&
                                f->GetBlockList()->last() == blocks.last();
    if (isInitialStep(blocks.first()->GetElement()) || lastIsRootJump)
        return false;
    if (kindOut)
        *kindOut = kind;
    return true;
}

// Sorts the paste into one of four cases that Redo and Undo follow: beside a whole flow, into an
// existing branching block, around a single element, or around a run of blocks.
void CExtrasPasteRightCmd::Execute(CSFCPOU* pou)
{
    if (m_bPrepared || !pou)
        return;
    const int c = pou->GetClipboardLogiclistType();
    qint8 kind = 2;
    if (!Fits(pou, c, &kind))
        return;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    if (sel->IsWholeFlow()) {
        m_bWholeFlow = true;
        m_pParentBlock = sel->GetFlow()->GetParentBlock();
        m_nFlowIndex = m_pParentBlock->GetFlowList()->indexOf(sel->GetFlow());
    } else {
        const QList<CSFCLogicBlock*> blocks = sel->GetBlockList();
        m_pFlow = blocks.first()->GetParentFlow();
        m_nFirst = m_pFlow->GetBlockList()->indexOf(blocks.first());
        m_nLast = m_pFlow->GetBlockList()->indexOf(blocks.last());
        m_nKind = kind;
        if (m_nFirst == m_nLast) {
            CSFCLogicBlock* only = blocks.first();
            if (only->GetElement())
                m_pWrapped = only;
            else
                m_pBranchBlock = only;
        }
    }
    QList<CSFCLogicBlock*> read;
    if (!pou->CreakClipboardLogiclist(read, m_children))
        return;
    // A lone element goes straight into a flow. Its block is emptied first, so that the delete
    // does not take the element along.
    if (read.size() == 1 && read.first()->GetElement()) {
        auto* flow = new CSFCFlow;
        putInFlow(flow, read.first()->GetElement());
        read.first()->SetElement(nullptr);
        delete read.first();
        m_newFlows.append(flow);
    } else if (read.size() == 1) {
        // The branches of a lone branching block are taken over singly and become siblings of the
        // selection instead of a block nested in one branch. Its list is cleared before the delete
        // to keep them alive.
        m_newFlows = *read.first()->GetFlowList();
        read.first()->GetFlowList()->clear();
        delete read.first();
    } else {
        auto* flow = new CSFCFlow;
        for (CSFCLogicBlock* b : qAsConst(read))
            insertBlock(flow, flow->GetBlockList()->size(), b);
        m_newFlows.append(flow);
    }
    if (!m_bWholeFlow && !m_pBranchBlock) {
        m_pNewBlock = new CSFCLogicBlock(m_nKind, QRectF());
        // The first branch stays empty until Redo moves the selection into it. Two pasted flows
        // thus give a block of three branches, the selection being number 0.
        insertBranch(m_pNewBlock, 0, new CSFCFlow);
        for (CSFCFlow* f : qAsConst(m_newFlows))
            insertBranch(m_pNewBlock, m_pNewBlock->GetFlowList()->size(), f);
    }
    m_bPrepared = true;
}

bool CExtrasPasteRightCmd::Redo(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return false;
    if (!enterChildren(pou, m_children, m_bFirst))
        return false;
    if (m_bWholeFlow) {
        for (int i = 0; i < m_newFlows.size(); ++i)
            insertBranch(m_pParentBlock, m_nFlowIndex + 1 + i, m_newFlows.at(i));
    } else if (m_pBranchBlock) {
        for (CSFCFlow* f : qAsConst(m_newFlows))
            insertBranch(m_pBranchBlock, m_pBranchBlock->GetFlowList()->size(), f);
    } else if (m_pWrapped) {
        putInFlow(m_pNewBlock->GetFlowList()->first(), m_pWrapped->GetElement());
        m_pWrapped->SetElement(nullptr);
        // The new block goes in behind the wrapped one, which is then removed, so the new block
        // ends up at m_nFirst.
        insertBlock(m_pFlow, m_nFirst + 1, m_pNewBlock);
        m_pFlow->GetBlockList()->removeAt(m_nFirst);
    } else {
        CSFCFlow* receiving = m_pNewBlock->GetFlowList()->first();
        QList<CSFCLogicBlock*>* list = m_pFlow->GetBlockList();
        // Two passes, because removing while copying would shift the indexes. With m_nFirst 2 and
        // m_nLast 4, three blocks are taken over, position 2 is removed three times and the new
        // block enters at 2.
        for (int i = m_nFirst; i <= m_nLast; ++i)
            insertBlock(receiving, receiving->GetBlockList()->size(), list->at(i));
        for (int i = m_nFirst; i <= m_nLast; ++i)
            list->removeAt(m_nFirst);
        insertBlock(m_pFlow, m_nFirst, m_pNewBlock);
    }
    // Only the pasted flows are registered; the selection's elements were in the chart before.
    for (CSFCFlow* f : qAsConst(m_newFlows))
        f->AddElementsToPOU(pou, !m_bFirst);
    m_bFirst = false;
    relabel(pou);
    return true;
}

bool CExtrasPasteRightCmd::Undo(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return false;
    if (m_bWholeFlow) {
        for (CSFCFlow* f : qAsConst(m_newFlows))
            m_pParentBlock->GetFlowList()->removeOne(f);
    } else if (m_pBranchBlock) {
        for (CSFCFlow* f : qAsConst(m_newFlows))
            m_pBranchBlock->GetFlowList()->removeOne(f);
    } else if (m_pWrapped) {
        CSFCFlow* first = m_pNewBlock->GetFlowList()->first();
        putInBlock(m_pWrapped, first->GetElement());
        first->SetElement(nullptr);
        insertBlock(m_pFlow, m_nFirst, m_pWrapped);
        m_pFlow->GetBlockList()->removeAt(m_nFirst + 1);
    } else {
        QList<CSFCLogicBlock*>* moved = m_pNewBlock->GetFlowList()->first()->GetBlockList();
        for (int i = 0; i < moved->size(); ++i)
            insertBlock(m_pFlow, m_nFirst + 1 + i, moved->at(i));
        // The blocks are back in the chart's flow. The branch must forget them, or destroying the
        // new block in state 2 would destroy them too.
        moved->clear();
        m_pFlow->GetBlockList()->removeAt(m_nFirst);
    }
    for (CSFCFlow* f : qAsConst(m_newFlows))
        f->RemoveElements(pou);
    if (!leaveChildren(pou, m_children))
        return false;
    relabel(pou);
    return true;
}

void CExtrasPasteRightCmd::ReleasePrepared(CSFCPOU* pou)
{
    if (!m_bPrepared || !pou)
        return;
    for (CSFCFlow* f : qAsConst(m_newFlows))
        f->RemoveElements(pou);
    // The selection was never moved in, so the new block holds nothing but pasted flows and its
    // empty first branch.
    if (m_pNewBlock)
        CSFCLogicBlock::DestroyTree(m_pNewBlock);
    else
        for (CSFCFlow* f : qAsConst(m_newFlows))
            CSFCFlow::DestroyTree(f);
    m_pNewBlock = nullptr;
    m_newFlows.clear();
    qDeleteAll(m_children);
    m_children.clear();
    m_bPrepared = false;
}

// --- verbs -------------------------------------------------------------------------------------

namespace {

// The limits against what the clipboard holds; false with the message.
bool pasteWithinLimits(CSFCPOU* pou)
{
    // Start at zero because an unreadable clipboard leaves them alone. Such a paste passes the
    // limits and is refused later by Redo.
    quint32 t = 0, s = 0, c = 0;
    pou->GetClipboardTransAndStepAndChildPOUAccount(t, s, c);
    // Filling the chart exactly is allowed: with a limit of 100 and 98 steps present, 2 more pass
    // and 3 are refused.
    if (limits().maxTransitions < quint32(pou->GetTransCount()) + t ||
        limits().maxSteps < quint32(pou->GetStepCount()) + s) {
        vp::ui::information(nullptr, QStringLiteral("提示"),
                            QStringLiteral("步元件或者转换元件个数超出最大限制！\n步元件最多%1个，转换元件最多%2个。")
                                .arg(limits().maxSteps, 0, 10, QLatin1Char(' '))
                                .arg(limits().maxTransitions, 0, 10, QLatin1Char(' ')));
        return false;
    }
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // Without target information the number of child POUs is not limited here.
    if (target && quint32(target->m_maxChildPOUs) < quint32(pou->GetChildPOUMap().Map().size()) + c) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("子POU数目超限！"));
        return false;
    }
    return true;
}

// Takes over the command: it ends up in the undo list, or is released and deleted if Redo refuses.
void runPaste(CSFCPOU* pou, CSFCRedoUndoCmd* cmd)
{
    cmd->Execute(pou);
    if (!cmd->Redo(pou)) {
        if (auto* after = qobject_cast<CExtrasPasteAfterCmd*>(cmd))
            after->ReleasePrepared(pou);
        else if (auto* right = qobject_cast<CExtrasPasteRightCmd*>(cmd))
            right->ReleasePrepared(pou);
        delete cmd;
        return;
    }
    pou->GetUndoCmdList()->append(cmd);
    cmd->SetState(1);
    pou->AdjustUndoList();
    pou->FlushRedoCmdList();
    pou->UpdatePOU();
    pou->RefreshSelect();
    pou->SetPOUChanged(true);
}

}  // namespace

void CSFCPOU::OnExtrasPasteAfter()
{
    if (!GetSelectedFlag() || !pasteWithinLimits(this))
        return;
    runPaste(this, new CExtrasPasteAfterCmd);
}

void CSFCPOU::OnExtrasPasteRight()
{
    if (!GetSelectedFlag() || !pasteWithinLimits(this))
        return;
    runPaste(this, new CExtrasPasteRightCmd);
}

void CSFCPOU::OnEditPaste()
{
    if (!GetSelectedFlag() || !pasteWithinLimits(this))
        return;
    const int s = m_pMultiSelected->GetShape();
    const int c = GetClipboardLogiclistType();
    // True if the clipboard's shape is in the given set.
    auto in = [c](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); };
    bool after = false, right = false;
    // Chooses the command by the two shapes: with selection 0, shape 7 goes after and shape 5 to
    // the right, while selection 2 with shape 7 does nothing. The chosen command still checks Fits
    // itself.
    switch (s) {
    case 0: after = in({3, 7}); right = in({0, 5, 6}); break;
    case 1: after = in({2, 5}); right = in({1, 7}); break;
    case 2: after = in({2, 5}); break;
    case 3: after = in({3, 7}); break;
    case 5:
    case 6: right = in({0, 5, 6}); break;
    case 7: right = in({1, 7}); break;
    default: break;
    }
    if (after)
        runPaste(this, new CExtrasPasteAfterCmd);
    else if (right)
        runPaste(this, new CExtrasPasteRightCmd);
}

bool CSFCPOU::PasteEnabled(int id)
{
    const int c = GetClipboardLogiclistType();
    if (c == 4)
        return false;
    // Id 15 asks about pasting after, 20500 accepts either way, and any other id asks only about
    // pasting to the right.
    if (id == 15 || id == 20500) {
        if (CExtrasPasteAfterCmd::Fits(this, c))
            return true;
        if (id == 15)
            return false;
    }
    if (!CExtrasPasteRightCmd::Fits(this, c))
        return false;
    // At the closed end of the root flow the menus offer less than the
    // command takes: a run from a step or a transition to that end (shapes 6
    // and 7) nothing, the closing block alone (shape 5) only a run from a
    // step to a step.
    CSFCMultiSelected* sel = m_pMultiSelected;
    if (sel->IsWholeFlow() || sel->GetBlockList().isEmpty() ||
        sel->GetBlockList().last()->GetParentFlow() != m_pFlow)
        return true;
    const int s = sel->GetShape();
    return !(s == 6 || s == 7 || (s == 5 && (c == 5 || c == 6)));
}

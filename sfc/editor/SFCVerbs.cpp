// The editing verbs of the SFC POU: precondition, limits, one command by the
// protocol of the undo list; and the enabled state of the edit actions.

#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QGraphicsScene>

namespace {

// Falls back to a default-constructed configuration when GetSFCConfigInfo returns null, so the
// callers need no null test. The fallback is static because the function returns a reference,
// which must outlive the call.
const tagSFC_Config& limits()
{
    static const tagSFC_Config fallback;
    const tagSFC_Config* config = CAppGlobalFunc::GetSFCConfigInfo();
    return config ? *config : fallback;
}

// Returns nothing, so that a void verb can report and leave in one statement, as in return
// tell(...).
void tell(const QString& text)
{
    vp::ui::information(nullptr, QStringLiteral("提示"), text);
}

QString stepsOrTransitionsMessage()
{
    // Each arg call fills the lowest-numbered marker still open, so the step limit has to come
    // first for %1 and the transition limit second for %2.
    return QStringLiteral("步元件或者转换元件个数超出最大限制！\n步元件最多%1个，转换元件最多%2个。")
        .arg(limits().maxSteps, 0, 10, QLatin1Char(' '))
        .arg(limits().maxTransitions, 0, 10, QLatin1Char(' '));
}

QString transitionsMessage()
{
    return QStringLiteral("转换元件个数超出最大限制！\n转换元件最多%1个。")
        .arg(limits().maxTransitions, 0, 10, QLatin1Char(' '));
}

QString stepsMessage()
{
    return QStringLiteral("步元件个数超出最大限制！\n步元件最多%1个。").arg(limits().maxSteps, 0, 10, QLatin1Char(' '));
}

QString actionsMessage()
{
    return QStringLiteral("动作个数超出最大限制！\n步元件最多可关联%1个动作。")
        .arg(limits().maxActionsPerStep, 0, 10, QLatin1Char(' '));
}

bool stepsBelow(const CSFCPOU* pou)
{
    // A negative count is treated as full. The comparison is strict because the answer is whether
    // one more step fits: with a limit of 100, 99 steps pass and 100 are refused.
    return pou->GetStepCount() >= 0 && quint32(pou->GetStepCount()) < limits().maxSteps;
}

bool transitionsBelow(const CSFCPOU* pou)
{
    return pou->GetTransCount() >= 0 && quint32(pou->GetTransCount()) < limits().maxTransitions;
}

bool isInitialStep(const CSFCElement* e)
{
    // Goes by the class name through the Qt meta-object, so classes derived from CSFCInitStep
    // count too; null is not an initial step.
    return e && e->inherits("CSFCInitStep");
}

bool isKind(const CSFCLogicBlock* block, qint32 kind)
{
    // No open block up to the root is of no kind.
    return block && block->GetKind() == kind;
}

}  // namespace

// --- verbs -------------------------------------------------------------------------------------

// Runs a prepared structure command; after it the chart is laid out again
// and the selection refreshed.
static void runStructure(CSFCPOU* pou, CSFCRedoUndoCmd* cmd)
{
    // The command changes the chart first and is handed to ApplyNewCommand afterwards. From then
    // on it is neither deleted nor touched here, and when it is refused the layout, the selection
    // and the changed mark are left as they are.
    cmd->Execute(pou);
    if (!pou->ApplyNewCommand(cmd))
        return;
    pou->UpdatePOU();
    pou->RefreshSelect();
    pou->SetPOUChanged(true);
}

void CSFCPOU::OnInsertPreviousStep()
{
    // Without a selection the verb ends silently; the message is kept for a limit that is reached.
    // Both limits must leave room, so a chart with steps to spare but no transitions left is
    // refused as well.
    if (!GetSelectedFlag())
        return;
    if (!stepsBelow(this) || !transitionsBelow(this))
        return tell(stepsOrTransitionsMessage());
    runStructure(this, new CInsertPreviousStepCmd);
}

void CSFCPOU::OnInsertNextStep()
{
    if (!GetSelectedFlag())
        return;
    if (!stepsBelow(this) || !transitionsBelow(this))
        return tell(stepsOrTransitionsMessage());
    runStructure(this, new CInsertNextStepCmd);
}

void CSFCPOU::OnInsertRightAlterNative()
{
    if (!GetSelectedFlag())
        return;
    // Only the transition limit counts here, so a chart that already has its full number of steps
    // can still take the branch. The parallel verbs are the reverse and test the steps alone.
    if (!transitionsBelow(this))
        return tell(transitionsMessage());
    runStructure(this, new CInsertRightAlternativeCmd);
}

void CSFCPOU::OnInsertLeftAlterNative()
{
    if (!GetSelectedFlag())
        return;
    if (!transitionsBelow(this))
        return tell(transitionsMessage());
    runStructure(this, new CInsertLeftAlternativeCmd);
}

void CSFCPOU::OnInsertRightParallel()
{
    if (!GetSelectedFlag())
        return;
    if (!stepsBelow(this))
        return tell(stepsMessage());
    runStructure(this, new CInsertRightParallelCmd);
}

void CSFCPOU::OnInsertLeftParallel()
{
    if (!GetSelectedFlag())
        return;
    if (!stepsBelow(this))
        return tell(stepsMessage());
    runStructure(this, new CInsertLeftParallelCmd);
}

void CSFCPOU::OnInsertTransJump()
{
    if (!GetSelectedFlag())
        return;
    if (!transitionsBelow(this))
        return tell(transitionsMessage());
    runStructure(this, new CInsertTransJumpCmd);
}

void CSFCPOU::OnInsertSFCJump()
{
    if (!GetSelectedFlag())
        return;
    // A jump is tested against neither limit.
    runStructure(this, new CInsertSFCJumpCmd);
}

void CSFCPOU::OnExtrasAssociateAction()
{
    if (!GetSelectedFlag())
        return;
    // The action limit holds per step and not for the chart, so exactly one step has to be
    // selected to have a count to compare. With a limit of 8, a step with 7 actions gets another
    // and one with 8 gets the message.
    CSFCStep* step = SingleSelectedStep(this);
    if (!step)
        return;
    if (step->GetActionCount() < 0 || quint32(step->GetActionCount()) >= limits().maxActionsPerStep)
        return tell(actionsMessage());
    runStructure(this, new CExtrasAssociateActionCmd);
}

void CSFCPOU::OnExtrasAddLabel()
{
    if (!GetSelectedFlag())
        return;
    // Does not go through runStructure: the chart is not laid out again and the selection not
    // refreshed, only repainted. The null rectangle stands for the whole scene.
    auto* cmd = new CExtrasAddLebelCmd;
    cmd->Execute(this);
    if (!ApplyNewCommand(cmd))
        return;
    SetPOUChanged(true);
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

namespace {

// Answers true only after it has told the user, so callers just leave. They ask for the selection
// first, and the short circuit then keeps the message from appearing when nothing is selected.
// Without a target configuration there is no limit; with a maximum of 10, 9 children pass and 10
// do not.
bool childrenFull(CSFCPOU* pou)
{
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (!target || pou->GetChildPOUMap().Map().size() < int(target->m_maxChildPOUs))
        return false;
    tell(QStringLiteral("子POU数目超限！"));
    return true;
}

// Execute comes first, and only then is it known whether the user cancelled. A cancelled command
// has not been handed to ApplyNewCommand, so it is deleted here. False means cancelled or refused,
// and in both cases the caller skips its follow-up work.
template <class Cmd>
bool runWithDialog(CSFCPOU* pou, Cmd* cmd, bool forSaveOnly = false)
{
    cmd->Execute(pou);
    if (!cmd->IsNotCancelled()) {
        delete cmd;
        return false;
    }
    return pou->ApplyNewCommand(cmd, forSaveOnly);
}

void invalidateScene(CSFCPOU* pou)
{
    if (QGraphicsScene* scene = pou->GetSFCScene())
        scene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// After a dialog command: laid out, the selection refreshed while it stays.
void afterDialog(CSFCPOU* pou, bool forSaveOnly)
{
    // The selection is tested again because the time overview and the chart options run without
    // one.
    pou->UpdatePOU();
    if (pou->GetSelectedFlag())
        pou->RefreshSelect();
    // The flag must match the one given to runWithDialog for the same command: it chooses between
    // the full changed mark and the one for saving only.
    if (forSaveOnly)
        pou->SetPOUChangedForSave(true);
    else
        pou->SetPOUChanged(true);
}

}  // namespace

void CSFCPOU::OnInsertEntryAction()
{
    if (!GetSelectedFlag() || childrenFull(this))
        return;
    // An accepted command leads to a repaint only, with no new layout. The exit action and the
    // action or transition verb below work the same way.
    if (runWithDialog(this, new CInsertEntryActionCmd)) {
        SetPOUChanged(true);
        invalidateScene(this);
    }
}

void CSFCPOU::OnInsertExitAction()
{
    if (!GetSelectedFlag() || childrenFull(this))
        return;
    if (runWithDialog(this, new CInsertExitActionCmd)) {
        SetPOUChanged(true);
        invalidateScene(this);
    }
}

void CSFCPOU::OnExtrasAddActionOrTrans()
{
    if (!GetSelectedFlag() || childrenFull(this))
        return;
    if (runWithDialog(this, new CExtrasAddActionOrTransCmd)) {
        SetPOUChanged(true);
        invalidateScene(this);
    }
}

void CSFCPOU::OnExtrasClearActionOrTrans()
{
    // No test for the child limit here, so clearing still works when the number of child POUs is
    // at its maximum.
    if (!GetSelectedFlag())
        return;
    if (runWithDialog(this, new CExtrasClearActionOrTransCmd)) {
        UpdatePOU();
        RefreshSelect();
        SetPOUChanged(true);
    }
}

void CSFCPOU::OnExtrasStepOption()
{
    if (!GetSelectedFlag())
        return;
    if (runWithDialog(this, new CExtrasStepOptionCmd))
        afterDialog(this, false);
}

void CSFCPOU::OnExtrasTimeOverview()
{
    // Needs no selection, unlike the step options.
    if (runWithDialog(this, new CExtrasTimeOverviewCmd))
        afterDialog(this, false);
}

void CSFCPOU::OnExtrasOption()
{
    // The only dialog verb that passes true for forSaveOnly, both to the command list and to the
    // changed mark.
    if (runWithDialog(this, new CExtrasOptionCmd, true))
        afterDialog(this, true);
}

bool CSFCPOU::OnEditDel()
{
    // Either kind of selection is enough, elements of the chart or an action block. The result is
    // true only when the command was accepted. Unlike runStructure, the selection is not refreshed
    // after the layout.
    if (!GetSelectedFlag() && !GetSelectActionBlockFlag())
        return false;
    auto* cmd = new CDelCmd;
    cmd->Execute(this);
    if (!ApplyNewCommand(cmd))
        return false;
    UpdatePOU();
    SetPOUChanged(true);
    return true;
}

// --- enable rules ------------------------------------------------------------------------------

void CSFCPOU::OnUpdateToorbarMenuEditState(int id, QAction* action)
{
    // The rules below are tried in order, and most of them return once they have set the state, so
    // moving one can change the outcome for ids that several rules handle, such as 20600. An id
    // that no rule handles leaves the action as it was.
    if (!action)
        return;
    const bool idle = CAppGlobalFunc::GetOnLineIdleFlag() != 0;
    const bool writable = GetPOUReadOnlyOrRW() == 0;
    // Focus of the view and of the in-place editor. The editor is a child of
    // the view, so the view's focus query answers true for it too; while
    // the editor holds the keyboard its text decides (rule 4).
    CSFCModifyTextEdit* editor = GetEditCtrl();
    const bool editorFocus = editor && editor->hasFocus();
    // Leaving out the editor's focus makes the two flags exclusive: at most one of them is true.
    const bool viewFocus = m_pView && m_pView->IsFocusInView() && !editorFocus;
    CSFCMultiSelected* sel = m_pMultiSelected;
    CSFCElement* single = SingleSelectedElement(this);

    // 1. Input assistant and variable property.
    if (id == 20900 || id == 26) {
        // The cast gives null for no single element and for any other kind of element, so on is
        // true only with a transition selected. That is why the second cast below can be used
        // without a test.
        bool on = idle && writable && m_bSelected && qobject_cast<CSFCTransition*>(single);
        if (on && id == 26) {
            auto* t = qobject_cast<CSFCTransition*>(single);
            const QString text = t->GetTransText();
            // The text must not be the POU's own name in any case: in a POU called Main, a
            // transition reading MAIN leaves the action off.
            on = t->GetTextInfo()->GetTextType() == 4 && text.compare(GetPOUName(), Qt::CaseInsensitive) != 0 &&
                 VarIsComVar(text) && !VarIsLib(text);
        }
        action->setEnabled(on);
        return;
    }
    // 2, 3. Undo and redo go with the view's focus; in an edit undo takes
    // back typing only.
    if (id == 20100)
        action->setEnabled(idle && writable && viewFocus &&
                           (GetEditState() ? m_bTextChanged : !m_pUndoList->isEmpty()));
    if (id == 20200)
        action->setEnabled(idle && writable && viewFocus && !GetEditState() && !m_pRedoList->isEmpty());
    // 4. The in-place editor has the keyboard: its text decides.
    if (!viewFocus && editorFocus) {
        // Less strict than writable, which asks for 0: here only the value 1 refuses. With a value
        // of 2 the text could still be changed while the chart rules stay off.
        const bool canChange = idle && GetPOUReadOnlyOrRW() != 1;
        const bool hasSelection = editor->textCursor().hasSelection();
        switch (id) {
        case 20300:
        case 20600: action->setEnabled(canChange && hasSelection); break;
        case 20500: {
            // Both the clipboard and its data are tested for null before the text is asked for.
            const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
            action->setEnabled(canChange && data && data->hasText());
            break;
        }
        case 20400: action->setEnabled(hasSelection); break;
        case 20700:
        case 20800: action->setEnabled(true); break;
        default: action->setEnabled(false); break;
        }
        return;
    }
    if (id == 20100 || id == 20200)
        return;
    // 5.
    if (id == 2 || id == 3) {
        action->setEnabled(true);
        return;
    }
    const QList<CSFCLogicBlock*> blocks = sel->GetBlockList();
    // Calling first or last on an empty list is not allowed in Qt, so an empty selection becomes a
    // null block that the rules below test for.
    CSFCLogicBlock* firstBlock = blocks.isEmpty() ? nullptr : blocks.first();
    const bool firstIsInit = firstBlock && isInitialStep(firstBlock->GetElement());
    // 6. Copy.
    if (id == 20400) {
        // Neither idle nor writable is asked, so a read-only chart can be copied from. A whole
        // flow or a leading block without an element of its own may be copied; otherwise the
        // selection must not begin with an initial step.
        if (!m_bSelected)
            action->setEnabled(false);
        else if (sel->IsWholeFlow() || (firstBlock && !firstBlock->GetElement()))
            action->setEnabled(true);
        else
            action->setEnabled(!firstIsInit);
        return;
    }
    // 7. Paste: the clipboard's shape decides.
    if (id == 14 || id == 15 || id == 20500) {
        // PasteEnabled comes last, so the clipboard is looked at only when the chart could take a
        // paste at all.
        action->setEnabled(m_bSelected && idle && writable && PasteEnabled(id));
        return;
    }
    // 8. Delete of an action block.
    if (id == 20600 && m_bActionBlockSelected && idle && writable && !m_bListBoxShown) {
        action->setEnabled(true);
        return;
    }
    // 9. Step properties.
    if (id == 19) {
        // Like copy, this ignores idle and writable, so the properties stay available on a chart
        // that cannot be changed.
        action->setEnabled(m_bSelected && !m_bMultiSelected && !m_bActionBlockSelected &&
                           qobject_cast<CSFCStep*>(single));
        return;
    }
    // Holds each id that the switch below handles. A new case there needs its id here too;
    // otherwise its action keeps its old state when the chart loses its selection or can no longer
    // be changed.
    static const QList<int> modifying{12, 13, 16, 17, 18, 24, 20300, 20600, 100100, 100200, 100300, 100400,
                                      100500, 100600, 100700, 100800};
    // 11.
    if (!m_bSelected || !idle || !writable) {
        if (modifying.contains(id))
            action->setEnabled(false);
        return;
    }
    // 10.
    auto* step = qobject_cast<CSFCStep*>(single);
    const int shape = sel->GetShape();
    CSFCFlow* flow = sel->GetFlow();
    CSFCLogicBlock* lastBlock = blocks.isEmpty() ? nullptr : blocks.last();
    switch (id) {
    case 12:
        // An initial step is refused an entry action but may have an exit action, as the next case
        // shows.
        action->setEnabled(step && !isInitialStep(step) && !step->HasEntryAction());
        return;
    case 13:
        action->setEnabled(step && !step->HasExitAction());
        return;
    case 16: {
        auto* t = qobject_cast<CSFCTransition*>(single);
        action->setEnabled((t && !t->HasTransPOU()) || (step && !step->HasStepAction()));
        return;
    }
    case 17: {
        auto* t = qobject_cast<CSFCTransition*>(single);
        // One action serves both kinds: a transition needs a POU to clear, while for a step any
        // one of its attachments or a non-empty action block list is enough.
        if (t)
            action->setEnabled(t->HasTransPOU());
        else if (step)
            action->setEnabled(step->HasStepAction() || step->HasEntryAction() || step->HasExitAction() ||
                               !step->GetActionBlockList()->isEmpty());
        else
            action->setEnabled(false);
        return;
    }
    case 18:
        action->setEnabled(step != nullptr);
        return;
    case 24: {
        bool on = false;
        if (!sel->IsWholeFlow() && blocks.size() == 1) {
            CSFCLogicBlock* b = blocks.first();
            CSFCFlow* f = b->GetParentFlow();
            const bool transitionLike = b->GetKind() == SFCBlockKind::Alternative ||
                                        (b->GetElement() && b->GetElement()->inherits("CSFCTransition"));
            const int k = f ? f->GetBlockList()->indexOf(b) : -1;
            // The block after the selected one decides, so there must be one: in a flow of three
            // blocks, index 1 looks at index 2, while index 2 is the last and leaves the action
            // off. The next block must be parallel and still without a label.
            if (transitionLike && k >= 0 && k + 1 < f->GetBlockList()->size()) {
                CSFCLogicBlock* next = f->GetBlockList()->at(k + 1);
                on = next->GetKind() == SFCBlockKind::Parallel && next->GetLabel().isEmpty();
            }
        }
        action->setEnabled(on);
        return;
    }
    case 20300:
    case 20600: {
        if (sel->IsWholeFlow()) {
            CSFCLogicBlock* parent = flow ? flow->GetParentBlock() : nullptr;
            // When this flow holds the parent's only open end, removing it would leave the parent
            // with none, so CanInsertJump2 has to agree. In other cases any flow inside a block
            // can go, but the root flow, which has no parent, cannot.
            if (flow && parent && flow->IsOpenEnd(this) && parent->CountOpenEnds(this) == 1)
                action->setEnabled(CanInsertJump2(parent));
            else
                action->setEnabled(parent != nullptr);
            return;
        }
        CSFCFlow* f = firstBlock ? firstBlock->GetParentFlow() : nullptr;
        const bool root = f == m_pFlow;
        CSFCLogicBlock* parent = f ? f->GetParentBlock() : nullptr;
        // Decides whether a part at the edge of a branch may go. The branch must lie in a block of
        // the given kind. If another block follows that parent, deletion is allowed at once; if
        // the parent ends its flow, the open block found from the last selected one must not be of
        // the refused kind. Finding none counts as allowed.
        auto closing = [&](qint32 kind, qint32 refused) {
            if (root || !isKind(parent, kind))
                return false;
            CSFCFlow* outer = parent->GetParentFlow();
            if (outer && !outer->GetBlockList()->isEmpty() && outer->GetBlockList()->last() != parent)
                return true;
            return !isKind(lastBlock->FindOpenBlock(this), refused);
        };
        switch (shape) {
        // Only a selection at the root that begins with the initial step is refused; the same
        // shape inside a branch can be deleted.
        case 2: action->setEnabled(!(root && firstIsInit)); return;
        case 3: action->setEnabled(true); return;
        case 5:
        case 6: action->setEnabled(closing(SFCBlockKind::Alternative, SFCBlockKind::Parallel)); return;
        case 7: action->setEnabled(closing(SFCBlockKind::Parallel, SFCBlockKind::Alternative)); return;
        default: action->setEnabled(false); return;
        }
    }
    case 100100: {
        const int t = sel->GetFirstType();
        action->setEnabled(t != CSFCMultiSelected::InitStep && t != CSFCMultiSelected::None);
        return;
    }
    case 100200: {
        // With no last type the first one stands in for it, so a selection that has only a first
        // type is still judged.
        int t = sel->GetLastType();
        if (t == CSFCMultiSelected::None)
            t = sel->GetFirstType();
        CSFCLogicBlock* last = lastBlock;
        // For a whole flow the end is taken from the flow itself and not from the list of selected
        // blocks.
        if (sel->IsWholeFlow() && flow && !flow->GetBlockList()->isEmpty())
            last = flow->GetBlockList()->last();
        if (t == 0 || t == 1 || t == 2)
            action->setEnabled(true);
        else if (t == 4 || t == 5)
            action->setEnabled(last && last->CountOpenEnds(this) != 0);
        else
            action->setEnabled(false);
        return;
    }
    case 100300:
    case 100400:
        action->setEnabled(shape == 1);
        return;
    case 100500:
    case 100600:
        // Any shape but 0 is refused. After that a single element, a whole flow or a leading block
        // without an element and a longer run are judged in turn, and what is refused is the
        // initial step.
        if (shape != 0)
            action->setEnabled(false);
        else if (single)
            action->setEnabled(!isInitialStep(single));
        else if (sel->IsWholeFlow() || (firstBlock && !firstBlock->GetElement()))
            action->setEnabled(true);
        else
            action->setEnabled(!firstIsInit);
        return;
    case 100700:
    case 100800: {
        // Works on the flow around the selection: the selected flow itself or the one holding the
        // first selected block. It must be a branch of a block of the kind that belongs to the id.
        CSFCFlow* f = sel->IsWholeFlow() ? flow : (firstBlock ? firstBlock->GetParentFlow() : nullptr);
        CSFCLogicBlock* parent = f ? f->GetParentBlock() : nullptr;
        const qint32 kind = id == 100700 ? SFCBlockKind::Alternative : SFCBlockKind::Parallel;
        bool on = false;
        if (f && f != m_pFlow && isKind(parent, kind)) {
            // A flow with an element of its own is open unless that element is a jump; otherwise
            // its last block must still have an open end.
            const bool open = f->GetElement() ? !f->GetElement()->inherits("CSFCJump")
                                              : (!f->GetBlockList()->isEmpty() &&
                                                 f->GetBlockList()->last()->CountOpenEnds(this) > 0);
            if (open)
                on = parent->CountOpenEnds(this) != 1 || CanInsertJump2(parent);
        }
        action->setEnabled(on);
        return;
    }
    default:
        return;
    }
}

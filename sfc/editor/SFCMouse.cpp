// Mouse handling, in-place editing and the text verbs of the SFC POU: the
// press selects, the double click opens the in-place editor, a child POU
// or (online) the write dialog; the end of an edit becomes one text
// command.
#include <sfc/CListBoxEdit.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <common/UiHost.h>
#include <iec/CPOUDetail.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgVarShow.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CHelpManager.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>

namespace {

// A null rectangle means the whole scene to QGraphicsScene, and AllLayers includes cached
// background and foreground, so nothing drawn before the change survives. A chart that has no
// scene yet is skipped.
void invalidate(CSFCPOU* pou)
{
    if (QGraphicsScene* scene = pou->GetSFCScene())
        scene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// Null both when nothing was collected yet and when the collection yields no single element, so
// callers test the result or pass it through qobject_cast, which accepts null.
CSFCElement* singleElement(CSFCPOU* pou)
{
    return pou->GetMultiSelected() ? pou->GetMultiSelected()->GetSingleElement() : nullptr;
}

// A default-constructed QRectF contains no point, so a selection rectangle reset to QRectF() can
// never count as hit.
bool contains(const QRectF& r, const QPoint& p)
{
    return r.contains(QPointF(p));
}

}  // namespace

CSFCModifyTextEdit* CSFCPOU::GetEditCtrl() const
{
    return m_pEditCtrl.data();
}

CListBoxEdit* CSFCPOU::GetListBox() const
{
    return m_pListBox.data();
}

// Drops the widgets without committing their text. The flags are cleared before the deletes, so a
// DestroyEditWindow call triggered by the deletion finds no edit to commit. Deleting a null
// pointer does nothing, so this can run with no widget open.
void CSFCPOU::ReleaseEditWidgets()
{
    m_bTextEditing = false;
    m_bPOUDetailEditing = false;
    m_bListBoxShown = false;
    delete m_pEditCtrl.data();
    delete m_pListBox.data();
}

// The gate for every change started from the mouse here: the workbench must be idle and the POU's
// access value must be 0. Opening an existing child POU does not ask it.
bool CSFCPOU::editIdleWritable() const
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && GetPOUReadOnlyOrRW() == 0;
}

// --- the press ---------------------------------------------------------------------------------

void CSFCPOU::OnLButtonDown(const QPoint& p)
{
    // A running edit is committed before the selection moves, and also when the chart has no flow.
    DestroyEditWindow();
    if (!m_pFlow)
        return;
    CSFCActionBlock* hit = m_pSelectedActionBlock;
    if (m_pFlow->FindActionBlockAtPoint(p.x(), p.y(), hit) && hit) {
        m_pSelectedActionBlock = hit;
        // An action block and elements are not selected together: taking the block clears both
        // element flags and both rectangles, and the other branch drops the block.
        m_bSelected = false;
        m_bMultiSelected = false;
        m_bActionBlockSelected = true;
        m_selectedRect = QRectF();
        m_multiSelectedRect = QRectF();
        // One press is enough to open the pick lists. Without the right to edit, the press still
        // selects the block.
        if (editIdleWritable()) {
            if (contains(hit->GetQualifierRect(), p))
                openPickList(hit, true);
            else if (contains(hit->GetActionNameRect(), p))
                openPickList(hit, false);
        }
    } else {
        m_pSelectedActionBlock = nullptr;
        m_bActionBlockSelected = false;
        const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
        const Qt::MouseButtons buttons = QApplication::mouseButtons();
        // The comparison is for equality, so Ctrl or Shift alone extends the selection, while
        // Ctrl+Shift together counts as a plain press. The left button must also be the only one
        // held.
        const bool extend = (mods == Qt::ControlModifier || mods == Qt::ShiftModifier) && buttons == Qt::LeftButton;
        // A right press outside the selected area goes to the plain branch and selects what lies
        // under it, so the context menu refers to that element.
        const bool rightInside = buttons == Qt::RightButton && contains(m_multiSelectedRect, p);
        if (extend || rightInside) {
            // The selection stays for the context menu.
            if (buttons == Qt::RightButton)
                return;
            CSFCElement* e = nullptr;
            if (m_pFlow->FindElementAtPoint(p.x(), p.y(), e) && e) {
                // With a selection present, the start point stays as the anchor and only the end
                // moves. Anchored at (10,10), a Shift press at (50,200) spans down to 200, and a
                // further one at (50,120) spans again from (10,10), so the selection can shrink
                // too. A press on the element hit last changes nothing.
                if (m_bSelected || m_bMultiSelected) {
                    if (m_selectedRect != e->GetRect()) {
                        m_bMultiSelected = true;
                        m_pLastSelected = e;
                        m_selectedRect = e->GetRect();
                        m_nSelEndX = p.x();
                        m_nSelEndY = p.y();
                        m_multiSelectedRect =
                            m_pFlow->SelectInRect(m_nSelStartX, m_nSelStartY, p.x(), p.y(), m_pMultiSelected);
                    }
                } else {
                    // With nothing selected, an extending press acts as a plain one and sets the
                    // anchor for the next extension.
                    m_nSelStartX = m_nSelEndX = p.x();
                    m_nSelStartY = m_nSelEndY = p.y();
                    m_pFirstSelected = m_pLastSelected = e;
                    m_bSelected = true;
                    m_selectedRect = e->GetRect();
                    // Start and end are the same point, so the rectangle covers just the element
                    // under the mouse.
                    m_multiSelectedRect = m_pFlow->SelectInRect(p.x(), p.y(), p.x(), p.y(), m_pMultiSelected);
                }
            }
        } else {
            // Reset before the hit test, so a press on empty ground leaves no stale rectangle for
            // a later right press to match.
            m_selectedRect = QRectF();
            m_multiSelectedRect = QRectF();
            m_bMultiSelected = false;
            CSFCElement* e = nullptr;
            if (m_pFlow->FindElementAtPoint(p.x(), p.y(), e) && e) {
                m_nSelStartX = m_nSelEndX = p.x();
                m_nSelStartY = m_nSelEndY = p.y();
                m_pFirstSelected = m_pLastSelected = e;
                m_bSelected = true;
                m_selectedRect = e->GetRect();
                m_multiSelectedRect = m_pFlow->SelectInRect(p.x(), p.y(), p.x(), p.y(), m_pMultiSelected);
            } else {
                m_bSelected = false;
                if (m_pMultiSelected)
                    m_pMultiSelected->Clear();
            }
        }
    }
    if (m_pView)
        m_pView->viewport()->update();
    invalidate(this);
}

// Builds a new list for each opening, either of the fixed qualifiers or of this POU's child
// actions, and places it under the block. Position and size are worked out in full before
// AdjustRectPosForScrollBar, because SetEditInfo takes the adjusted rectangle.
void CSFCPOU::openPickList(CSFCActionBlock* block, bool qualifiers)
{
    const QRectF b = block->GetBlockRect();
    const float u = m_fScale;
    m_bListBoxShown = true;
    delete m_pListBox.data();
    auto* list = new CListBoxEdit(m_pView);
    m_pListBox = list;
    list->SetActionBlock(block);
    QRectF rect;
    QString current;
    if (qualifiers) {
        for (const char* q : {"N", "R", "S", "D", "L", "P", "SD", "DS", "SL", "P0", "P1"})
            list->addItem(QString::fromLatin1(q));
        // Sorted as text, the entries read D, DS, L, N, P, P0, P1, R, S, SD, SL, whatever their
        // order above.
        list->sortItems();
        list->SetQualifierList(true);
        current = block->GetQualifier();
        const QRectF cell = block->GetQualifierRect();
        // The list starts at the block's lower left corner and ends a little right of the
        // qualifier cell. With a block at (100,50) sized 120 by 20, a cell ending at 130 and a
        // scale of 1, the rectangle is at (100,70), 34 wide and 112 high.
        rect = QRectF(b.x(), b.y() + b.height(), (cell.right() + 3 * u + 1) - b.x(), 5.6 * b.height());
    } else {
        // Child POUs are named with the chart's name, a dot and the action name. The cut removes
        // the prefix and the dot: for a chart named Main it is 5, so Main.Open is listed as Open.
        const int cut = GetPOUName().size() + 1;
        int widest = 0;
        const CPOUContainer& children = GetChildPOUMap();
        for (const QString& key : children.NameList()) {
            CPOU* child = children.Lookup(key.toUpper());
            // Internal POUs are no choice for the user, and a name without an entry in the map is
            // passed over.
            if (!child || child->IsInternalPOU())
                continue;
            const QString text = key.mid(cut);
            list->addItem(text);
            widest = qMax(widest, CGlobalFunc::GetStringWidth(text));
        }
        list->SetQualifierList(false);
        current = block->GetActionName();
        rect = QRectF(b.x() + b.width() / 2, b.y() + b.height(), b.width() / 2, 4 * b.height());
        // The starting width is half the block. For a block 120 wide that is 60; a widest name of
        // 150 raises it to 160, and a sixth entry adds 10 more, giving 170. Five entries add
        // nothing.
        if (widest > rect.width())
            rect.setWidth(widest + 10);
        if (list->count() > 5)
            rect.setWidth(rect.width() + 10);
    }
    if (m_pView)
        m_pView->AdjustRectPosForScrollBar(rect);
    list->SetEditInfo(this, rect, current);
    list->show();
    list->setFocus(Qt::OtherFocusReason);
}

// --- the double click --------------------------------------------------------------------------

void CSFCPOU::startTextEdit(int type, const QRectF& area, const QString& text)
{
    QRectF rect = area;
    if (m_pView)
        m_pView->AdjustRectPosForScrollBar(rect);
    delete m_pEditCtrl.data();
    auto* edit = new CSFCModifyTextEdit(m_pView);
    m_pEditCtrl = edit;
    edit->InitEditor(this, rect);
    edit->show();
    edit->setPlainText(text);
    edit->selectAll();
    // The anchor stays at the start and the caret goes to the end, so the whole text is selected
    // and the first typed character replaces it.
    edit->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    edit->setFocus(Qt::OtherFocusReason);
    m_bTextEditing = true;
    // The two editing flags exclude each other: with this one set, CheckTextChanged would send the
    // text to the title fields instead of comparing it with the chart object.
    m_bPOUDetailEditing = false;
    m_nEditType = type;
    m_bTextChanged = false;
}

void CSFCPOU::OnLButtonDblClk(const QPoint& p)
{
    if (m_bSelected) {
        RefreshSelect();
        // The rectangles differ when the collected selection covers more than the element pressed
        // last. It then counts as multiple, which keeps the single-element edits below from
        // starting.
        if (m_selectedRect != m_multiSelectedRect)
            m_bMultiSelected = true;
    }
    CSFCElement* e = singleElement(this);
    if (IsOnLine()) {
        CSFCActionBlock* block = m_bActionBlockSelected ? m_pSelectedActionBlock : nullptr;
        if (block && contains(block->GetBlockRect(), p) && contains(block->GetActionNameRect(), p)) {
            CPOU* child = nullptr;
            if (GetActionPOU(GetPOUName() + QLatin1Char('.') + block->GetActionName(), child) && child)
                emit sendOpenSubView(child);
        } else if (m_bSelected && !m_bMultiSelected) {
            auto* t = qobject_cast<CSFCTransition*>(e);
            // A transition with its own child POU is not handled here; it falls through to the end
            // of the method, where the child is opened.
            if (t && !t->HasTransPOU()) {
                if (IsSFCTempVar(t->GetTransText()))
                    return;
                CBaseDB* var = t->GetOnLineCondVar(this);
                if (!var)
                    return;
                const int type = var->GetTypeID();
                if (type != 9 && type != 11 && type != 24 && IsOnLine() && CanBeOnLine()) {
                    CDlgWriteVar dialog(var, nullptr);
                    vp::ui::host().exec(&dialog);
                    // The selection is dropped once the modal dialog has closed.
                    m_bSelected = false;
                }
                return;
            }
        }
    } else if (editIdleWritable()) {
        // A label first.
        for (CSFCLogicBlock* block : m_labelBlocks) {
            if (!contains(block->GetLabelRect(), p))
                continue;
            ClearSelection();
            m_pFirstSelected = m_pLastSelected = nullptr;
            invalidate(this);
            m_pEditLogicBlock = block;
            startTextEdit(Label, block->GetLabelRect(), block->GetLabel());
            return;
        }
        if (!m_bSelected || m_bMultiSelected) {
            CSFCActionBlock* block = m_bActionBlockSelected ? m_pSelectedActionBlock : nullptr;
            if (block) {
                if (contains(block->GetBlockRect(), p)) {
                    // The press before this double click has already opened the pick list on the
                    // name, so no text editor is opened there.
                    if (contains(block->GetActionNameRect(), p))
                        return;
                    static const QStringList untimed = {QStringLiteral("N"), QStringLiteral("P"),
                                                        QStringLiteral("P0"), QStringLiteral("P1"),
                                                        QStringLiteral("R"), QStringLiteral("S")};
                    // The time cell opens just for qualifiers that take a time. Of those the pick
                    // list offers, D, L, SD, DS and SL remain.
                    if (contains(block->GetTimeRect(), p) && !untimed.contains(block->GetQualifier())) {
                        m_pEditActionBlock = block;
                        startTextEdit(ActionTime, block->GetTimeRect(), block->GetTime());
                        return;
                    }
                }
            } else if (m_pPOUDetail && m_pPOUDetail->CheckEditStateAndSetCurrentNode(p)) {
                tag_POUDetailRectNode* node = m_pPOUDetail->GetCurrentNode();
                if (node) {
                    QRectF rect(node->rect.left(), node->rect.top(), node->rect.width(), node->rect.height());
                    if (m_pView)
                        m_pView->AdjustRectPosForScrollBar(rect);
                    // A title field is edited through this flag, with m_bTextEditing off, which is
                    // why startTextEdit is not used here.
                    m_bPOUDetailEditing = true;
                    delete m_pEditCtrl.data();
                    // Moves just the upper left corner, so the cell's border stays visible:
                    // (10,10) sized 100 by 20 becomes (11,11) sized 99 by 19.
                    rect.adjust(1, 1, 0, 0);
                    auto* edit = new CSFCModifyTextEdit(m_pView);
                    m_pEditCtrl = edit;
                    edit->InitEditor(this, rect);
                    edit->show();
                    if (!node->text.isEmpty()) {
                        edit->setPlainText(node->text);
                        edit->selectAll();
                    }
                    m_bTextEditing = false;
                    m_nEditType = TitleField;
                    m_bTextChanged = false;
                }
                return;
            }
        }
        if (m_bSelected && !m_bMultiSelected && e) {
            // The element's own text: a step's name, a transition's
            // condition, a jump's target.
            int type = 0;
            QRectF area;
            QString text;
            if (auto* step = qobject_cast<CSFCStep*>(e)) {
                type = StepName;
                area = step->GetNameRect();
                text = step->GetStepName();
            } else if (auto* t = qobject_cast<CSFCTransition*>(e)) {
                type = TransText;
                area = t->GetTextRect();
                text = t->GetTransText();
            } else if (auto* j = qobject_cast<CSFCJump*>(e)) {
                type = JumpTarget;
                area = j->GetTargetRect();
                text = j->GetTarget();
            }
            // The type stays 0 for an element of another kind. A double click on the element but
            // outside its text goes on to the child POUs below.
            if (type && contains(area, p)) {
                // The mark is taken back by DestroyEditWindow through m_pEditElement, so both are
                // set together.
                e->SetEditing(true);
                m_pEditElement = e;
                startTextEdit(type, area, text);
                return;
            }
        }
    }
    // Child POUs: an existing one opens whatever the edit right (a read-only
    // chart still shows its actions); only adding one needs idle and writable.
    if (!m_bSelected || m_bMultiSelected || !e)
        return;
    auto open = [this](const QString& name) {
        CPOU* child = nullptr;
        if (GetActionPOU(name, child) && child)
            emit sendOpenSubView(child);
    };
    if (auto* step = qobject_cast<CSFCStep*>(e)) {
        // The entry and exit cells come first and count just when the step has that action. A
        // double click on the entry cell of a step that has a step action but no entry action
        // therefore opens the step action. Adding one is offered last, when the checks before it
        // found nothing to open.
        if (contains(step->GetEntryRect(), p) && step->HasEntryAction())
            open(step->GetEntryActionPOUName(this));
        else if (contains(step->GetExitRect(), p) && step->HasExitAction())
            open(step->GetExitActionPOUName(this));
        else if (step->HasStepAction())
            open(step->GetStepActionPOUName(this));
        else if (editIdleWritable())
            OnExtrasAddActionOrTrans();
    } else if (auto* t = qobject_cast<CSFCTransition*>(e)) {
        if (t->HasTransPOU())
            open(t->GetTransPOUName(this));
        else if (editIdleWritable())
            OnExtrasAddActionOrTrans();
    }
}

// --- ending an edit ----------------------------------------------------------------------------

void CSFCPOU::DestroyEditWindow()
{
    CSFCModifyTextEdit* edit = m_pEditCtrl.data();
    if (edit && (m_bTextEditing || m_bPOUDetailEditing)) {
        // Read before the commit and the close, while the editor is still in the state the key
        // left it in.
        const bool byEnter = edit->IsEndedByEnter();
        // The flag goes first: the commit and the closing may take the
        // focus away from the editor, which would end the edit again.
        m_bTextEditing = false;
        // A read-only editor only showed a find hit while online work went on.
        if (!edit->isReadOnly())
            OnModifyText(false);
        m_bPOUDetailEditing = false;
        // The editor is detached from the chart before it closes, so it no longer holds the POU
        // while it goes away.
        edit->SetPOU(nullptr);
        edit->close();
        if (m_pEditElement)
            m_pEditElement->SetEditing(false);
        // Enter leaves no new focus target, so the view takes it. An edit ended by a click
        // elsewhere leaves the focus where the user put it.
        if (byEnter && m_pView)
            m_pView->setFocus(Qt::OtherFocusReason);
    }
    if (CListBoxEdit* list = m_pListBox.data()) {
        m_bListBoxShown = false;
        list->close();
    }
}

// Ends whatever in-place input is open and, unlike DestroyEditWindow alone, also applies the row
// chosen in a pick list. If a text edit was running, the first call has already closed the list
// and cleared its flag, so no choice is applied then.
void CSFCPOU::DoStopSFCEditState()
{
    if (m_bTextEditing || m_bPOUDetailEditing)
        DestroyEditWindow();
    CListBoxEdit* list = m_pListBox.data();
    if (m_bListBoxShown && list) {
        if (list->currentRow() >= 0 && list->currentItem())
            sfc::ApplyQualifierChoice(this, m_pSelectedActionBlock, list->currentItem()->text(),
                                      list->IsQualifierList());
        // A list without a chosen row closes too: left open, its rows would
        // still offer a change after the workbench went online.
        DestroyEditWindow();
    }
    invalidate(this);
}

// Turns the editor's text into one command. CheckTextChanged is more than a test: it also stores
// title fields and rebinds an unchanged condition, so it has to run even when no command results.
void CSFCPOU::OnModifyText(bool linked)
{
    auto* cmd = new CSFCModifyTextCmd;
    if (!cmd->CheckTextChanged(this)) {
        delete cmd;
        return;
    }
    // Fills the command from the editor before it is handed on, as the editor closes soon after.
    cmd->Execute(this);
    if (!ApplyNewCommand(cmd))
        return;
    cmd->SetLinked(linked);
    if (m_pView)
        invalidate(this);
}

// --- input help and variable information -------------------------------------------------------

void CSFCPOU::OnHelpManager()
{
    // Ends a running edit first, so the helper starts from the committed condition and not from
    // the text before the edit.
    DestroyEditWindow();
    if (!m_bSelected || m_bMultiSelected)
        return;
    auto* t = qobject_cast<CSFCTransition*>(singleElement(this));
    if (!t)
        return;
    CHelpManager helper(nullptr);
    const QString chosen = sfc::TrimBlanks(helper.InputHelper(t->GetTransText(), this, 1));
    // A choice that differs just in case, such as START for Start, makes no command. The in-place
    // edit compares exactly instead.
    if (chosen.compare(t->GetTransText(), Qt::CaseInsensitive) == 0)
        return;
    auto* cmd = new CSFCModifyTextCmd(TransText, t, t->GetTransText(), chosen);
    if (ApplyNewCommand(cmd))
        invalidate(this);
}

void CSFCPOU::OnF2Help()
{
    if (!m_bActionBlockSelected && !(m_bSelected && !m_bMultiSelected))
        return;
    const int type = GetPOUType();
    if (type == 0 || type == 1) {
        // The view handed back belongs to the caller; nothing here uses it, so it is deleted at
        // once.
        if (CStation* station = CAppGlobalFunc::GetStation())
            delete station->GetVarView(GetPOUName(), nullptr);
    }
    CDlgVarShow dialog(CAppGlobalFunc::GetMainWin());
    if (m_bActionBlockSelected) {
        const QString action = FindActionName();
        CPOU* child = nullptr;
        // The name is shown as a variable only if no child POU answers to it. An action with its
        // own POU shows nothing.
        if (!(GetActionPOU(GetPOUName() + QLatin1Char('.') + action, child) && child))
            dialog.ShowVarInfo(action, this, nullptr);
        return;
    }
    if (auto* t = qobject_cast<CSFCTransition*>(singleElement(this))) {
        // A pending edit is committed first, so the online variable and the text below belong to
        // the new condition.
        DoStopSFCEditState();
        if (t->GetOnLineVar())
            dialog.ShowVarInfo(t->GetTransText(), this, nullptr);
    }
}

QString CSFCPOU::getSfcPouJumpVarName() const
{
    // The name as the cross reference knows it: upper case, a member's or
    // element's root variable, a program variable qualified by its program;
    // an expression, a constant or a child transition names nothing.
    auto* self = const_cast<CSFCPOU*>(this);
    auto* t = qobject_cast<CSFCTransition*>(singleElement(self));
    if (!m_bSelected || !t || t->GetTransText().isEmpty())
        return QString();
    return self->GetJumpVarName(t->GetTransText());
}

// --- text verbs on the in-place editor ---------------------------------------------------------

namespace {
// Null unless the editor exists and has the keyboard focus, which makes each text verb below do
// nothing otherwise.
CSFCModifyTextEdit* focusedEditor(CSFCPOU* pou)
{
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    return edit && edit->hasFocus() ? edit : nullptr;
}
}  // namespace

void CSFCPOU::OnlyEditUndo()
{
    if (CSFCModifyTextEdit* edit = focusedEditor(this))
        edit->undo();
}

void CSFCPOU::OnlyEditCopy()
{
    if (CSFCModifyTextEdit* edit = focusedEditor(this))
        edit->copy();
}

void CSFCPOU::OnlyEditAllSelected()
{
    if (CSFCModifyTextEdit* edit = focusedEditor(this))
        edit->selectAll();
}

void CSFCPOU::OnlyEditCut()
{
    if (CSFCModifyTextEdit* edit = focusedEditor(this)) {
        edit->cut();
        // Set without looking at whether the cut removed anything. The decision to make a command
        // does not rest on this flag: CheckTextChanged compares the texts.
        m_bTextChanged = true;
    }
}

void CSFCPOU::OnlyEditPaste()
{
    if (CSFCModifyTextEdit* edit = focusedEditor(this)) {
        edit->paste();
        m_bTextChanged = true;
    }
}

void CSFCPOU::OnlyEditDel()
{
    CSFCModifyTextEdit* edit = focusedEditor(this);
    if (!edit)
        return;
    const QTextCursor cursor = edit->textCursor();
    const int s = cursor.selectionStart();
    const int e = cursor.selectionEnd();
    const int n = edit->toPlainText().size();
    // True for an empty text or a caret at the end, where there is nothing to delete. A selection
    // always starts before the end.
    if (s >= n)
        return;
    // A read-only editor (opened while not idle) gives nothing up.
    auto removeSelection = [edit]() {
        if (!edit->isReadOnly())
            edit->textCursor().removeSelectedText();
    };
    if (s != e) {
        removeSelection();
    } else {
        // The character after the caret, widened while nothing went; the
        // widening stops at the end of the text, so a removal that changes
        // nothing cannot keep it going.
        for (int end = s + 1; end <= n; ++end) {
            edit->SelectText(s, end);
            removeSelection();
            if (edit->toPlainText().size() != n)
                break;
        }
    }
    m_bTextChanged = true;
}

void CSFCPOU::DrawSelectedRect(QPainter* painter)
{
    if (!painter)
        return;
    const QPen old = painter->pen();
    QPen pen(QColor(255, 0, 0, 255));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(1);
    painter->setPen(pen);
    // The selection is brought up to date before drawing, so the frame matches the elements as
    // they are now.
    RefreshSelect();
    painter->drawRect(m_multiSelectedRect);
    painter->setPen(old);
}

// --- the text command's reading of the in-place edit -------------------------------------------

namespace {

// The current text of what the open in-place edit edits, and whether an
// edited text of that kind is normalised; false without such an object.
bool editedObjectText(CSFCPOU* pou, QString& current, bool& normalize)
{
    normalize = false;
    switch (pou->GetEditType()) {
    case CSFCPOU::StepName:
        if (auto* step = qobject_cast<CSFCStep*>(pou->GetEditElement())) {
            current = step->GetStepName();
            normalize = true;
            return true;
        }
        return false;
    case CSFCPOU::TransText:
        if (auto* t = qobject_cast<CSFCTransition*>(pou->GetEditElement())) {
            current = t->GetTransText();
            normalize = true;
            return true;
        }
        return false;
    case CSFCPOU::JumpTarget:
        if (auto* j = qobject_cast<CSFCJump*>(pou->GetEditElement())) {
            current = j->GetTarget();
            return true;
        }
        return false;
    case CSFCPOU::ActionTime:
    case CSFCPOU::ActionName:
        if (CSFCActionBlock* block = pou->GetEditActionBlock()) {
            current = pou->GetEditType() == CSFCPOU::ActionTime ? block->GetTime() : block->GetActionName();
            return true;
        }
        return false;
    case CSFCPOU::Label:
        if (CSFCLogicBlock* block = pou->GetEditLogicBlock()) {
            current = block->GetLabel();
            return true;
        }
        return false;
    // Title fields end here too. They need no object, as CheckTextChanged deals with them before
    // it asks.
    default: return false;
    }
}

}  // namespace

// Returns true only when a command is needed. False covers several cases: no editor, a title field
// already stored, no matching object, or an unchanged text.
bool CSFCModifyTextCmd::CheckTextChanged(CSFCPOU* pou)
{
    CSFCModifyTextEdit* edit = pou ? pou->GetEditCtrl() : nullptr;
    if (!edit)
        return false;
    QString text = sfc::TrimBlanks(edit->toPlainText());
    if (pou->IsPOUDetailEditing()) {
        // Title fields are stored directly and bypass the command, so the caller must not make
        // one.
        pou->DealWithPOUDetailModify(text);
        return false;
    }
    QString current;
    bool normalize = false;
    if (!editedObjectText(pou, current, normalize))
        return false;
    // Normalised before the comparison, so a difference that normalising removes does not count as
    // a change.
    if (normalize)
        NormalizeText(pou, text);
    // The comparison is exact: a jump target S1 retyped as s1 is a change, while S1 with blanks
    // around it is not.
    if (text != current)
        return true;
    // The same condition: scanned and bound again all the same.
    auto* t = pou->GetEditType() == CSFCPOU::TransText ? qobject_cast<CSFCTransition*>(pou->GetEditElement())
                                                       : nullptr;
    if (t) {
        t->SetEditing(false);
        if (pou->GetReplaceEditFlag()) {
            // A replace that left the text as it was offers nothing.
            pou->SetReplaceEditFlag(false);
        } else if (!t->HasTransPOU()) {
            if (!pou->GetNoAutoDeclare())
                t->ScanTextVars(pou, true);
            // Binding the online variable does not depend on the auto-declare setting; just the
            // scan above does. A transition with a child POU gets neither.
            t->LookupOnLineVar(pou);
        }
    }
    return false;
}

// Records the old and new text without changing the object. A command that already has a type
// returns at once, so running it again cannot read a later editor's text over the recorded one.
void CSFCModifyTextCmd::Execute(CSFCPOU* pou)
{
    if (m_nTextType != 0 || !pou || !pou->GetEditCtrl())
        return;
    QString current;
    bool normalize = false;
    if (!editedObjectText(pou, current, normalize))
        return;
    QString text = sfc::TrimBlanks(pou->GetEditCtrl()->toPlainText());
    // Trimming and normalising repeat the steps of CheckTextChanged, so the recorded text is the
    // one that was found to differ.
    if (normalize)
        NormalizeText(pou, text);
    m_nTextType = pou->GetEditType();
    // All three object pointers are recorded, but just the one that fits the type belongs to this
    // edit; the others may come from earlier ones.
    m_pElement = pou->GetEditElement();
    m_pActionBlock = pou->GetEditActionBlock();
    m_pLogicBlock = pou->GetEditLogicBlock();
    m_strOld = current;
    m_strNew = text;
}

// The editing commands of the LD scene. Every command that changes the POU
// runs only while online operation is idle and the POU may be written
// (access state 0); a refused command changes nothing and shows nothing.

#include <ladder/CLDScene.h>

#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <common/UiHost.h>
#include <iec/CIECPOU.h>
#include <iec/CSetPinShowDlg.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CDlgVarShow.h>
#include <sharedinfo/CHelpManager.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

namespace {

// The same format name is used by OnCopy(), OnCut() and paste(), so a clipboard filled with
// anything else fails paste()'s format test and is left alone.
const QLatin1String kClipboard(vp::MimeFormat::LdClipboard);

}  // namespace

// The null test on m_pPOU stands first because the last operand dereferences it. A true result
// also tells the callers that m_pPOU is set, and they use it without a test of their own.
bool CLDScene::CanModify() const
{
    return m_pPOU && m_bEdited && CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU->GetPOUReadOnlyOrRW() == 0;
}

// Shape() comes before the repaint, so that the scene is drawn with the geometry that follows from
// the change and not with the old rectangles.
void CLDScene::refresh()
{
    Shape();
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// Called after a change has succeeded. The POU loses its compiled state along with being marked
// changed, because the last compilation no longer matches the diagram.
void CLDScene::markChanged()
{
    if (!m_pPOU)
        return;
    SetProjectChangeFlags(true, true);
    m_pPOU->SetPOUChanged(true);
    m_pPOU->SetPOUCompiled(false);
}

// Hands the first selected element to LocateElement(), which repaints the scene or, for a detached
// element, drops the selection. The insertion commands that call no refresh() rely on it for their
// repaint. An empty selection does nothing.
void CLDScene::locateSelection()
{
    if (m_pPOU && !m_pPOU->Selection().isEmpty())
        LocateElement(m_pPOU->Selection().first());
}

// Tells the editing commands whether text or elements are meant: while one of the two editors is
// visible, delete, cut, copy and plain paste act on its text. The label editor wins if both are
// visible, and a hidden editor counts as none.
CLabelEdit* CLDScene::visibleEditor() const
{
    if (m_pLabelEdit && m_pLabelEdit->isVisible())
        return m_pLabelEdit;
    if (m_pPOUDetailEdit && m_pPOUDetailEdit->isVisible())
        return m_pPOUDetailEdit;
    return nullptr;
}

// --- insertion ---------------------------------------------------------------

void CLDScene::OnAddLDContact()
{
    // The order matters: the insertion has side effects and must not start before CanModify() has
    // agreed. The other insertion commands follow the same pattern.
    if (CanModify() && ldedit::AddLDContact(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

// Inserts a contact by way of the paste mechanism: the new element's ID becomes the whole content
// of the paste list, and AddTotal() places that list as it would place clipboard content. Returns
// true only when the contact was inserted.
bool CLDScene::addContactRight(bool negated)
{
    if (!CanModify())
        return false;
    QList<int>* paste = ldedit::PasteList(m_pPOU);
    if (!paste)
        return false;
    CLDElement* element = m_pPOU->CreateElement(5);
    auto* contact = qobject_cast<CLDContact*>(element);
    if (!contact)
        return false;
    contact->SetNegated(negated);
    // IDs left from an earlier paste would otherwise be inserted together with the new contact.
    paste->clear();
    paste->append(contact->GetID());
    // Direction 1 is the one OnRightPaste() uses, so the contact lands where a right paste would
    // put it.
    if (!ldedit::AddTotal(m_pPOU, 1))
        return false;
    locateSelection();
    // locateSelection() repaints nothing when the selection is empty or its first element is
    // detached, hence the repaint of its own here.
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
    markChanged();
    return true;
}

void CLDScene::OnAddRightContact()
{
    addContactRight(false);
}

void CLDScene::OnAddNegateContact()
{
    addContactRight(true);
}

void CLDScene::OnAddLDParalletContact()
{
    if (!CanModify())
        return;
    // Coils, jumps and returns end a rung line, so no contact is put in parallel to them. Without
    // a current element the decision is left to the insertion itself.
    if (CLDElement* e = m_pPOU->CurrentElement())
        if (e->inherits("CLDOutput") || e->inherits("CLDJump") || e->inherits("CLDReturn"))
            return;
    if (ldedit::AddParalletContact(m_pPOU, false)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddNegateParalletContact()
{
    if (!CanModify())
        return;
    if (CLDElement* e = m_pPOU->CurrentElement())
        if (e->inherits("CLDOutput") || e->inherits("CLDJump") || e->inherits("CLDReturn"))
            return;
    if (ldedit::AddParalletContact(m_pPOU, true)) {
        locateSelection();
        markChanged();
    }
}

// The kind selects the coil: -1 plain, 0 negated, 1 set and 2 reset, as the four commands below
// pass it. These are not the values of GetCoilKind(), where OnSetReset() uses 0 for a coil that is
// neither set nor reset.
void CLDScene::insertByOutput(char kind)
{
    if (CanModify() && ldedit::AddOutput(m_pPOU, kind)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddLDCoil() { insertByOutput(-1); }
void CLDScene::OnAddNegateCoil() { insertByOutput(0); }
void CLDScene::OnAddSetCoil() { insertByOutput(1); }
void CLDScene::OnAddResetCoil() { insertByOutput(2); }

void CLDScene::OnAddLDJump()
{
    if (CanModify() && ldedit::AddLDJump(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddLDReturn()
{
    if (CanModify() && ldedit::AddLDReturn(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddAssign()
{
    if (CanModify() && ldedit::AddAssign(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddBox()
{
    // A box is not inserted while a text is being edited; the open editor keeps its content and
    // the command ends silently.
    if (!CanModify() || visibleEditor())
        return;
    // The new box starts with the type name AND, which the user can then replace by editing the
    // name.
    if (ldedit::AddLDBox(m_pPOU, QPoint(0, 0), QStringLiteral("AND"), m_pPOU->GetView())) {
        m_pPOU->UpdateForSyncWithVar();
        markChanged();
    }
}

void CLDScene::OnAddLDParallelBox()
{
    if (CanModify() && ldedit::AddLDParallelBox(m_pPOU, QStringLiteral("AND"), m_pPOU->GetView())) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddLDAfterNetwork()
{
    if (CanModify() && ldedit::AddAfterNetWork(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

void CLDScene::OnAddLDBeforeNetwork()
{
    if (CanModify() && ldedit::AddBeforeNetWork(m_pPOU)) {
        locateSelection();
        markChanged();
    }
}

// --- element changes ---------------------------------------------------------

void CLDScene::OnNegate()
{
    // The negation applies to what was clicked: part 1 is the element itself, part 2 an input pin
    // and part 3 an output pin. Any other part leaves the element as it is.
    if (!CanModify() || !m_pPOU->IsModifyAble(17))
        return;
    CLDElement* e = m_pPOU->CurrentElement();
    if (!e)
        return;
    const quint8 part = m_pPOU->ChosenPart();
    const int pin = m_pPOU->ChosenPin();
    // The history takes the element's state before the toggle; recorded afterwards, an undo would
    // bring back the state that is already there.
    m_pPOU->UpDateHistory(e->GetID());
    bool changed = false;
    if (part == 1) {
        if (auto* operand = qobject_cast<CLDOperandElement*>(e)) {
            operand->SetNegated(!operand->IsNegated());
            changed = true;
        } else if (auto* flow = qobject_cast<CLDFlowElement*>(e)) {
            flow->SetNegated(!flow->IsNegated());
            changed = true;
        }
    } else if (part == 2 || part == 3) {
        // Stays null when the element is neither box nor bracket or has no pin at the index, and
        // then nothing is marked changed. A bracket has a single input, so the pin index counts
        // only for its outputs.
        CLDPin* p = nullptr;
        if (auto* box = qobject_cast<CLDBox*>(e))
            p = part == 2 ? static_cast<CLDPin*>(box->GetInPin(pin)) : box->GetOutPin(pin);
        else if (auto* bracket = qobject_cast<CLDBracket*>(e))
            p = part == 2 ? static_cast<CLDPin*>(bracket->GetInPin()) : bracket->GetOutPin(pin);
        if (p) {
            p->m_bNegated = !p->m_bNegated;
            changed = true;
        }
    }
    if (changed) {
        refresh();
        markChanged();
    }
}

// Steps the current coil through its kinds, recording the old one for undo first. Without a coil
// as current element nothing happens.
void CLDScene::OnSetReset()
{
    if (!CanModify() || !m_pPOU->IsModifyAble(18))
        return;
    auto* coil = qobject_cast<CLDOutput*>(m_pPOU->CurrentElement());
    if (!coil)
        return;
    m_pPOU->UpDateHistory(coil->GetID());
    const quint8 kind = coil->GetCoilKind();
    // The cycle is 0 to 1, 1 to 2 and 2 back to 0; three calls return a coil of kind 0 to where it
    // began.
    coil->SetCoilKind(kind == 1 ? 2 : kind == 2 ? 0 : 1);
    // A negated coil loses its negation with the first step, so that set or reset does not combine
    // with it, and it does not come back when the cycle closes.
    coil->SetNegated(false);
    refresh();
    markChanged();
}

// Shows or hides the first input and the first output of a box together. Both pins must exist,
// since both are written.
void CLDScene::OnSwitchEN()
{
    if (!CanModify() || !m_pPOU->IsModifyAble(21))
        return;
    auto* box = qobject_cast<CLDBox*>(m_pPOU->CurrentElement());
    if (!box || !box->GetInPin(0) || !box->GetOutPin(0))
        return;
    m_pPOU->UpDateHistory(box->GetID());
    // One visible pin is enough to hide both. If the input is shown and the output hidden, the
    // first call hides both and the next one shows both, so a mixed state does not survive.
    const bool show = !(box->GetInPin(0)->m_bShown || box->GetOutPin(0)->m_bShown);
    box->GetInPin(0)->m_bShown = show;
    box->GetOutPin(0)->m_bShown = show;
    refresh();
    markChanged();
}

// Adds one input to the current box, either at the clicked input pin or at the end. The box is
// checked against its limit before the history is touched, so a refusal leaves no undo step.
void CLDScene::OnAddInPin()
{
    if (!CanModify() || !m_pPOU->IsModifyAble(20))
        return;
    auto* box = qobject_cast<CLDBox*>(m_pPOU->CurrentElement());
    if (!box)
        return;
    // The list also holds the pin at index 0 that OnSwitchEN() toggles. 65 entries are therefore
    // that pin and the 64 inputs the message speaks of.
    if (box->InPins().size() >= 65) {
        vp::ui::warning(nullptr, QStringLiteral("警告"),
                        QStringLiteral("块元件'%1'的输入引脚个数已达上限64个。").arg(box->GetText()));
        return;
    }
    m_pPOU->UpDateHistory(box->GetID());
    const bool mux = box->GetText().compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
    if (m_pPOU->ChosenPart() == 2) {
        // At the clicked position; every pin is then named by its position.
        box->InsertInPin(m_pPOU->ChosenPin(), QString());
        m_pPOU->UpdateOperatorPinName(box);
    } else {
        // n is taken after the append and so counts the new pin. With n = 4 the pin is named IN2,
        // or IN1 on a MUX, whose numbering starts one pin later.
        CLDInPin* pin = box->AppendInPin(QString());
        const int n = box->InPins().size();
        pin->SetPinName(QStringLiteral("IN%1").arg(mux ? n - 3 : n - 2));
    }
    refresh();
    markChanged();
}

void CLDScene::OnAddOutPin()
{
    if (!CanModify() || !m_pPOU->IsModifyAble(23))
        return;
    auto* bracket = qobject_cast<CLDBracket*>(m_pPOU->CurrentElement());
    if (!bracket)
        return;
    m_pPOU->UpDateHistory(bracket->GetID());
    // A clicked output pin gives the position; -1 stands for no output pin having been clicked.
    const int at = m_pPOU->ChosenPart() == 3 ? m_pPOU->ChosenPin() : -1;
    bracket->InsertOutPin(at, QStringLiteral("???"));
    refresh();
    markChanged();
}

void CLDScene::OnShowHideBoxPin()
{
    if (!CanModify() || m_pPOU->ChosenPart() != 1)
        return;
    auto* box = qobject_cast<CLDBox*>(m_pPOU->CurrentElement());
    if (!box)
        return;
    // The dialog works on node lists built from the box, not on the box itself, so a cancelled
    // dialog leaves the pins as they were.
    CSetPinShowDlg dialog(m_pPOU->GetView());
    box->BuildPinNodes(dialog.m_inputPins, dialog.m_outputPins);
    if (vp::ui::host().exec(&dialog) == 1) {
        // Recorded before UpdateBoxPin() writes the lists back, and only if the user altered
        // something, so that merely confirming the dialog adds no undo step.
        if (dialog.GetModifyFlag())
            m_pPOU->UpDateHistory(box->GetID());
        if (m_pPOU->UpdateBoxPin(box, dialog.m_inputPins, dialog.m_outputPins))
            m_pPOU->SetPOUChanged(true);
        // Asked after the update, because the new pin choice may concern the pins the power flow
        // uses. Any answer but 3 makes the box show its EN and ENO pins again.
        quint8 in = 255, out = 255;
        if (box->GetFlowPinIndices(in, out) != 3)
            box->ShowEnEnoPins();
        refresh();
    }
    // Runs after a confirmed and after a cancelled dialog, since BuildPinNodes() filled the lists
    // in both cases. An early return added above must release them too.
    dialog.ReleaseNodeList();
}

// --- deletion, clipboard, history --------------------------------------------

void CLDScene::OnDeleteLDElement(bool bMove)
{
    if (!CanModify())
        return;
    // With an editor open the delete command empties its text and leaves the elements alone.
    if (CLabelEdit* edit = visibleEditor()) {
        edit->clear();
        return;
    }
    if (ldedit::DeleteElement(m_pPOU, bMove)) {
        // The selection still names the elements just deleted, so it is dropped before the layout
        // and the variable update run.
        m_pPOU->ClearChosenData(false);
        Shape();
        m_pPOU->UpdateForSyncWithVar();
        invalidate(sceneRect(), QGraphicsScene::AllLayers);
        markChanged();
    }
}

// Copying changes nothing in the POU, so it asks for a POU but not for CanModify(): it also works
// online and on a read-only POU.
void CLDScene::OnCopy()
{
    if (!m_pPOU)
        return;
    if (CLabelEdit* edit = visibleEditor()) {
        edit->copy();
        return;
    }
    if (m_pPOU->Selection().isEmpty())
        return;
    // The old content goes first, so after a copy that fails the clipboard is empty and a paste
    // cannot bring back something copied earlier.
    QApplication::clipboard()->clear();
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::ReadWrite);
    if (!ldedit::CopyElement(m_pPOU, s))
        return;
    auto* data = new QMimeData;
    data->setData(kClipboard, bytes);
    // The clipboard takes ownership of the data object, which is why it is not deleted here.
    // OnCut() does the same.
    QApplication::clipboard()->setMimeData(data);
}

// Cutting removes elements and therefore needs CanModify(), also for the text of an open editor.
// The elements are serialized by CutElement() before the record is handed to the clipboard.
void CLDScene::OnCut()
{
    if (!CanModify())
        return;
    if (CLabelEdit* edit = visibleEditor()) {
        edit->cut();
        return;
    }
    if (m_pPOU->Selection().isEmpty())
        return;
    QApplication::clipboard()->clear();
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::ReadWrite);
    if (!ldedit::CutElement(m_pPOU, s))
        return;
    markChanged();
    // The cut elements are still selected at this point; the choice is dropped before refresh()
    // lays the scene out.
    m_pPOU->ClearChosenData(false);
    refresh();
    update();
    auto* data = new QMimeData;
    data->setData(kClipboard, bytes);
    QApplication::clipboard()->setMimeData(data);
}

// Reads the clipboard record into the POU's paste list and lets AddTotal() place it. A negative
// direction means that the current element decides; 1 is the right paste and 3 the one below. With
// editorRoute set, an open editor takes the paste as text instead.
void CLDScene::paste(char direction, bool editorRoute)
{
    // The right and below pastes ask for the same state as the plain one.
    if (!CanModify())
        return;
    if (editorRoute) {
        if (CLabelEdit* edit = visibleEditor()) {
            edit->paste();
            return;
        }
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kClipboard))
        return;
    QByteArray bytes = data->data(kClipboard);
    QDataStream s(&bytes, QIODevice::ReadOnly);
    if (direction < 0) {
        CLDElement* e = m_pPOU->CurrentElement();
        // The plain paste turns into direction 1 on elements of kind 6, 7 or 8 and into direction
        // 0 on all others, as well as when there is no current element.
        direction = e && (e->GetKind() == 6 || e->GetKind() == 7 || e->GetKind() == 8) ? 1 : 0;
    }
    // Whatever goes wrong on the way ends the paste without a word; the
    // body keeps what the insertion had done by then.
    try {
        const bool read = ldedit::ReadClipBoard(m_pPOU, s);
        // A refused insertion frees the paste list: what it held is counted
        // before, so that networks beyond the limit, which the limit's own
        // box has refused already, get no second box.
        const QList<int>* list = ldedit::PasteList(m_pPOU);
        const CLDElement* first = list && !list->isEmpty() ? m_pPOU->GetElement(list->first()) : nullptr;
        // Zero for anything but networks. The first entry speaks for the whole list, so its length
        // counts as networks as soon as that entry is one.
        const int pastedNetworks = first && first->GetKind() == LDNetwork ? list->size() : 0;
        if (read && ldedit::AddTotal(m_pPOU, direction)) {
            m_pPOU->CalcRelation();
            m_pPOU->UpdateAdressString(0);
            markChanged();
            locateSelection();
            m_pPOU->UpdateForSyncWithVar();
            return;
        }
        // Networks already in the POU, which are the children of its root; without a root the
        // count stays 0.
        int networks = 0;
        if (CLDElement* root = m_pPOU->Root())
            networks = root->ChildCount();
        // Three pasted networks on a POU that is two below the limit exceed it by one, and this
        // box is skipped. Pasted contacts count as 0, so their refusal is reported here.
        if (pastedNetworks + networks <= CLDPOU::kMaxNetworks)
            vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("此处不可添加复制的元素！"));
    } catch (...) {
    }
}

// Only this one leaves the direction open and lets an open editor take the text; the two directed
// pastes go to the diagram even while a text is edited.
void CLDScene::OnPaste() { paste(-1, true); }
void CLDScene::OnRightPaste() { paste(1, false); }
void CLDScene::OnBelowPaste() { paste(3, false); }

// Undo and redo act on an open in-place edit's text first, else on the
// POU's history.
void CLDScene::OnUnDo() { stepHistory(false); }
void CLDScene::OnReDo() { stepHistory(true); }

// Both directions share the same conditions. A step back changes the diagram as much as a new edit
// does, so it marks the POU changed and uncompiled too; with no step left, nothing is marked.
void CLDScene::stepHistory(bool redo)
{
    if (!CanModify())
        return;
    // Undo and redo look at the in-place text editor alone.
    if (CLabelEdit* edit = m_pLabelEdit; edit && edit->isVisible()) {
        redo ? edit->redo() : edit->undo();
        return;
    }
    if (redo ? m_pPOU->Redo() : m_pPOU->Undo()) {
        markChanged();
        refresh();
        update();
    }
}

// Selects all networks, the children of the root. It alters no element and so also works on a POU
// that may not be written. An open editor is ended first, and the old choice is dropped so that no
// ID is listed twice.
void CLDScene::OnCtrlAll()
{
    if (!m_pPOU)
        return;
    m_pPOU->UpdateEditAndDestroy(false);
    m_pPOU->ClearChosenData(false);
    CLDElement* root = m_pPOU->Root();
    if (!root || root->ChildCount() == 0)
        return;
    m_pPOU->SetChosenPart(1);
    m_pPOU->SetCurrentElement(m_pPOU->GetElement(root->GetChildID(0)));
    for (int id : root->Children())
        m_pPOU->Selection().append(id);
    // The first network is the current element and the last one the end of the range. A single
    // network has no range, so no end is set.
    if (root->ChildCount() > 1)
        m_pPOU->SetRangeEndElement(m_pPOU->GetElement(root->Children().last()));
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

// --- references, properties, watch -------------------------------------------

namespace {

// The operand the clicked part names: the element's text (a box's instance
// name), or the pin at the clicked index.
QString clickedText(CLDPOU* pou, CLDElement* e, quint8 part, int pin, bool instanceOnlyForFB)
{
    // Several part numbers lead to one pin: 2, 7 and 13 to an input, 3, 8 and 14 to an output. A
    // missing pin gives an empty text.
    if (auto* box = qobject_cast<CLDBox*>(e)) {
        if (part == 2 || part == 7 || part == 13)
            return box->GetInPin(pin) ? box->GetInPin(pin)->GetText() : QString();
        if (part == 3 || part == 8 || part == 14)
            return box->GetOutPin(pin) ? box->GetOutPin(pin)->GetText() : QString();
        // Boxes of type 1 are the ones with an instance; for the others a caller can ask for an
        // empty text instead of the instance name.
        if (instanceOnlyForFB && box->GetBoxType() != 1)
            return QString();
        return box->GetInstanceName();
    }
    if (auto* bracket = qobject_cast<CLDBracket*>(e)) {
        if (part == 2 || part == 7 || part == 13)
            return bracket->GetInPin() ? bracket->GetInPin()->GetText() : QString();
        if (part == 3 || part == 8 || part == 14)
            return bracket->GetOutPin(pin) ? bracket->GetOutPin(pin)->GetText() : QString();
        return QString();
    }
    Q_UNUSED(pou);
    // Also reached with a null element, because both casts above then give null; the result is
    // empty.
    return e ? e->GetText() : QString();
}

}  // namespace

// Sends the clicked operand to whoever shows the variables. The signal goes out even when no
// operand was found, with an empty name beside the POU name, so a receiver must handle that case.
void CLDScene::OnVarJump()
{
    if (!m_pPOU)
        return;
    CLDElement* e = m_pPOU->CurrentElement();
    QString text;
    if (e && (e->GetKind() == 5 || e->GetKind() == 6 || e->GetKind() == 3 || e->GetKind() == 4))
        text = clickedText(m_pPOU, e, m_pPOU->ChosenPart(), m_pPOU->ChosenPin(), true);
    if (!text.isEmpty())
        text = m_pPOU->GetJumpVarName(text);
    emit sendVarJump(text, m_pPOU->GetPOUName());
}

void CLDScene::OnVarProperty()
{
    if (!m_pPOU || !CAppGlobalFunc::GetOnLineIdleFlag())
        return;
    const quint8 part = m_pPOU->ChosenPart();
    // The parts left out carry no operand: 6 is a comment, 9 a network label, 11 and 12 are pin
    // comments.
    static const QList<int> served{1, 2, 3, 5, 7, 8, 10, 13, 14};
    if (!served.contains(part))
        return;
    CLDElement* e = m_pPOU->CurrentElement();
    const int pin = m_pPOU->ChosenPin();
    // From 5 on the parts are texts that may be open in the editor. Ending the edit can drop the
    // choice and replace the element, so the ID is kept, the element fetched again, and part and
    // pin set back.
    if (part >= 5) {
        const int id = e ? e->GetID() : -1;
        m_pPOU->UpdateEditAndDestroy(false);
        m_pPOU->SetCurrentElement(m_pPOU->GetElement(id));
        m_pPOU->SetChosenPart(part);
        m_pPOU->SetChosenPin(quint8(pin));
        e = m_pPOU->CurrentElement();
    }
    if (e) {
        const QString text = clickedText(m_pPOU, e, part, pin, false);
        CDlgVarShow dialog(CAppGlobalFunc::GetMainWin());
        CAppGlobalFunc::setDialogParent(&dialog, CAppGlobalFunc::GetMainWin(), true);
        if (!text.isEmpty())
            dialog.ShowVarInfo(text, m_pPOU, nullptr);
    }
    m_pPOU->UpdateForSyncWithVar();
}

void CLDScene::OnAddToWatchList()
{
    if (!m_pPOU)
        return;
    // Stays empty unless exactly one element with a text is selected; the signal is sent all the
    // same.
    QStringList list;
    if (m_pPOU->Selection().size() == 1) {
        CLDElement* e = m_pPOU->GetElement(m_pPOU->Selection().first());
        if (!e)
            return;
        const QString text = clickedText(m_pPOU, e, m_pPOU->ChosenPart(), m_pPOU->ChosenPin(), true);
        QString prefix;
        const int type = m_pPOU->GetPOUType();
        // POUs of type 3 and 4 belong to a father POU, and their local variables are kept under
        // its name. VarInLocal() makes the same choice.
        if (type == 3 || type == 4) {
            if (CPOU* father = m_pPOU->GetFatherPOU())
                prefix = father->GetPOUName() + QLatin1Char('.');
        } else {
            prefix = m_pPOU->GetPOUName() + QLatin1Char('.');
        }
        // A text already qualified by the program keeps its one prefix.
        const bool qualified = !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
        // In a program Main the local variable a is listed as Main.a, Main.a stays as it is, and a
        // name that is not local gets no prefix.
        if (!text.isEmpty())
            list << (VarInLocal(text) && !qualified ? prefix + text : text);
    }
    // The list lives on this stack frame, so a receiver has to take what it needs before the emit
    // returns.
    emit sendVarListToWatchView(&list);
}

bool CLDScene::VarInLocal(const QString& text)
{
    if (text.isEmpty() || !m_pPOU)
        return false;
    CPOU* owner = m_pPOU;
    if ((m_pPOU->GetPOUType() == 3 || m_pPOU->GetPOUType() == 4) && m_pPOU->GetFatherPOU())
        owner = m_pPOU->GetFatherPOU();
    CStation* station = CAppGlobalFunc::GetStation();
    CGlobalVarContainer* vars = station ? station->GetDBContainer().LookupPRGVarContainer(owner->GetPOUName()) : nullptr;
    return vars && vars->JudgeLocalVar(text);
}

// Checks the program name before the first dot, not the variable behind it: Main.x asks for a
// container called Main. A text without a dot (-1) or with a leading one (0) names no program.
bool CLDScene::VarInPRGLocal(const QString& text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 1)
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    return station && station->GetDBContainer().LookupPRGVarContainer(text.left(dot));
}

bool CLDScene::VarInGlobal(const QString& text)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDB* var = nullptr;
    return station && station->GetDBContainer().LookupGVar(text, var);
}

bool CLDScene::VarInChannel(const QString& text)
{
    // The hardware container's channel labels (any case).
    return CAppGlobalFunc::IsChanVar(text);
}

bool CLDScene::VarInDiagnoseGroup(const QString& text)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || text.isEmpty())
        return false;
    // Searches the groups flagged 4 with the text in upper case, so that the spelling the user
    // chose does not matter. The first hit ends the search.
    for (CGlobalVarContainer* group : station->GetDBContainer().GroupMap()) {
        CBaseDB* var = nullptr;
        if (group && group->GetGroupFlag() == 4 && group->LookUp(text.toUpper(), var))
            return true;
    }
    return false;
}

// --- input help and function block navigation --------------------------------

void CLDScene::OnF2Help()
{
    // Keeps Enter() from asking for a declaration while the help is active. The guard object below
    // lifts the suspension on every return, so a new early return needs no extra code.
    m_bDeclareSuspended = true;
    // Every way out repaints the whole scene, but the end on a jump's or a
    // return's body.
    struct Resume {
        CLDScene* scene;
        bool repaint = true;
        ~Resume()
        {
            if (repaint)
                scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers);
            scene->m_bDeclareSuspended = false;
        }
    } resume{this};
    if (!CanModify())
        return;
    if (m_pLabelEdit)
        Enter(QPoint(0, 0), true);
    const quint8 part = m_pPOU->ChosenPart();
    static const QList<int> served{1, 2, 3, 5, 7, 8, 10, 13, 14};
    if (!served.contains(part))
        return;
    CLDElement* e = m_pPOU->CurrentElement();
    if (!e)
        return;
    CHelpManager help(CAppGlobalFunc::GetMainWin());
    CAppGlobalFunc::setDialogParent(&help, CAppGlobalFunc::GetMainWin(), true);
    bool written = false;
    const int pin = m_pPOU->ChosenPin();
    if (part == 1) {
        if (e->GetKind() == 7 || e->GetKind() == 8) {
            resume.repaint = false;
            return;
        }
        auto* box = qobject_cast<CLDBox*>(e);
        const QString old = e->GetText();
        int result = -1;
        const QString chosen = help.InputHelper(old, m_pPOU, box ? 2 : 1, &result);
        // An empty answer or one that differs only in case changes nothing: choosing and for AND
        // leaves no undo step.
        if (!chosen.isEmpty() && chosen.compare(old, Qt::CaseInsensitive) != 0) {
            m_pPOU->UpDateHistory(e->GetID());
            if (box) {
                m_pPOU->UpdataOneBox(box, chosen);
                m_pPOU->SetCurrentElement(box);
            } else {
                e->SetText(chosen);
            }
            written = true;
        }
    } else if (part == 5 || part == 10) {
        // A jump's text names a network label, never a variable.
        if (e->GetKind() == LDJump)
            return;
        auto* box = qobject_cast<CLDBox*>(e);
        const QString old = box ? box->GetInstanceName() : e->GetText();
        const QString chosen = help.InputHelper(old, m_pPOU, 1, nullptr);
        if (!chosen.isEmpty() && chosen.compare(old, Qt::CaseInsensitive) != 0) {
            m_pPOU->UpDateHistory(e->GetID());
            if (box)
                box->SetInstanceName(chosen);
            else
                e->SetText(chosen);
            written = true;
        }
    } else {
        CLDPin* p = nullptr;
        // Of the parts that reach this branch, 3, 8 and 14 remain for the output side.
        const bool input = part == 2 || part == 7 || part == 13;
        if (auto* box = qobject_cast<CLDBox*>(e))
            p = input ? static_cast<CLDPin*>(box->GetInPin(pin)) : box->GetOutPin(pin);
        else if (auto* bracket = qobject_cast<CLDBracket*>(e))
            p = input ? static_cast<CLDPin*>(bracket->GetInPin()) : bracket->GetOutPin(pin);
        if (!p)
            return;
        const QString chosen = help.InputHelper(p->GetText(), m_pPOU, 1, nullptr);
        if (!chosen.isEmpty() && chosen.compare(p->GetText(), Qt::CaseInsensitive) != 0) {
            m_pPOU->UpDateHistory(e->GetID());
            p->SetText(chosen);
            written = true;
        }
    }
    if (written) {
        markChanged();
        m_pPOU->UpdateForSyncWithVar();
    }
}

void CLDScene::OnShowFBBox()
{
    if (!m_pPOU || m_pPOU->ChosenPart() != 1)
        return;
    auto* box = qobject_cast<CLDBox*>(m_pPOU->CurrentElement());
    if (!box)
        return;
    // A box of another type has no instance to prepare, so its definition is simply opened.
    if (box->GetBoxType() != 1) {
        m_pPOU->GotoTypeDefinition(box->GetText());
        return;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* fb = station ? station->POUs().Lookup(box->GetText()) : nullptr;
    if (station && station->GetIsDebugMode() && fb && CAppGlobalFunc::IsCurrentDebugPOU(fb)) {
        // Halted at a breakpoint in that block: it shows the instance the
        // call stack is in, nothing this diagram names.
        fb->SetFBInstanceName(CAppGlobalFunc::GetStackTopFBInsName());
        m_pPOU->GotoTypeDefinition(box->GetText());
        return;
    }
    // A block unknown to the station may come from a library. If it is not found there either, fb
    // stays null and the instance steps below are skipped.
    if (!fb) {
        CPOU* library = nullptr;
        if (CAppGlobalFunc::IsUserFBTypeInLibrary(box->GetText().toUpper(), library) == 1)
            fb = library;
    }
    const int type = m_pPOU->GetPOUType();
    // The instance is looked up from the father for POUs of type 3 and 4, which have no instance
    // data of their own.
    CPOU* context = (type == 3 || type == 4) && m_pPOU->GetFatherPOU() ? m_pPOU->GetFatherPOU() : m_pPOU;
    const bool inProgram = context->GetPOUType() == 0;
    const bool inBlock = context->GetPOUType() == 1 && context->GetFBOnlineFather();
    // A program that is not called has no running instance to show, so what the block was bound to
    // before is taken away.
    if (fb && inProgram && !m_pPOU->IsPOUCalled()) {
        fb->SetFBOnlineFather(nullptr);
        fb->SetFBInstanceName(QString());
    } else if (fb && (inProgram || inBlock)) {
        // The text may not have been resolved yet. If it cannot be resolved now, the definition is
        // not opened, as it would show the data of another instance.
        if (!box->GetInstanceVar()) {
            QString error;
            box->RecognizeText(m_pPOU, error);
        }
        if (!box->GetInstanceVar())
            return;
        if (inProgram) {
            fb->SetFBInstanceName(ProgramInstancePath(context, box));
            fb->SetFBOnlineFather(box->GetInstanceVar());
        } else {
            showNestedInstance(fb, context, box);
        }
        // The block now shows another instance: what its open view
        // registered belongs to the one it showed before.
        if (auto* block = dynamic_cast<CIECPOU*>(fb))
            block->SetRecollectOnlineVars(true);
    }
    m_pPOU->GotoTypeDefinition(box->GetText());
}

// Gives the full name of a box's instance. In a program Main, t1 becomes Main.t1 when the program
// defines it; for arr[2] the question is whether arr is defined, and the result is Main.arr[2].
// Names the program does not define come back unchanged.
QString CLDScene::ProgramInstancePath(CPOU* context, CLDBox* box)
{
    // The variable that holds the instance (an array of instances or a
    // structure for an element or a member) decides: the program's own is
    // named under the program.
    const QString instance = box->GetInstanceName();
    const CTextInfoVariable* detail = box->TextInfo().GetVariableInfo();
    const CTextInfoVariable* holder = detail ? detail->Root() : nullptr;
    if (holder && holder->accessKind == AccessKind::ProgramVar)
        return instance;
    const QString name = holder && holder->db ? holder->db->GetName() : instance;
    return context->IsDefinedInPRGPOU(name) ? context->GetPOUName() + QLatin1Char('.') + instance : instance;
}

void CLDScene::showNestedInstance(CPOU* fb, CPOU* context, CLDBox* box)
{
    // Inside a function block shown for one instance: a local instance lies
    // under that instance's path, and its data is the member of the
    // instance's data; a global one keeps its own name and declaration.
    const QString instance = box->GetInstanceName();
    CTextInfoVariable* detail = box->TextInfo().GetVariableInfo();
    const bool global = detail && detail->isGlobal == 1;
    // If the surrounding block is shown as Main.fb1, its local instance t1 becomes Main.fb1.t1,
    // while a global instance gT stays gT.
    fb->SetFBInstanceName(global ? instance : context->GetFBInstanceName() + QLatin1Char('.') + instance);
    // The declaration is the fallback: it is replaced only if the outer instance's data holds a
    // member for this box.
    CBaseDB* data = box->GetInstanceVar();
    CBaseDB* outer = context->GetFBOnlineFather();
    if (outer && outer->inherits("CFunctionBlockDB")) {
        CBaseDB* member = nullptr;
        if (outer->Lookup(instance, member) && member) {
            data = member;
        } else if (!global) {
            // Reset before the second search, so that only what that search finds is taken over.
            member = nullptr;
            CIECPOU::GetFBInstanceSubVar(outer, member, detail ? detail->parent : nullptr, instance);
            if (member)
                data = member;
        }
    }
    fb->SetFBOnlineFather(data);
}

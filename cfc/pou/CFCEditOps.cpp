// The editing verbs of a chart: each checks its preconditions, builds one
// command, performs it and pushes it on the undo list.
#include <cfc/CCFCPOU.h>
#include <cfc/CModifyTextEdit.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <common/UiHost.h>
#include <iec/CSetPinShowDlg.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

// Decides which elements the order verbs accept: inputs and comments are refused, and so is null,
// so the caller needs no null test of its own.
bool isExecutedElement(const CCFCElement* e)
{
    return e && !e->inherits("CCFCInput") && !e->inherits("CCFCComment");
}

}  // namespace

// --- delete --------------------------------------------------------------------------------

void CCFCPOU::Delete()
{
    if (!CanEdit() || m_selection.m_nKind == CCFCPOUMultiSelected::None)
        return;
    if (m_selection.m_nKind == CCFCPOUMultiSelected::Elements)
        DeleteCFCElement();
    // A connected pin loses its lines first; the pin itself goes only if it is an input pin
    // without a line. Removing a wired input pin therefore takes two deletions, and an unconnected
    // output pin is left alone.
    if (m_selection.m_nKind == CCFCPOUMultiSelected::Pin) {
        CCFCPin* pin = m_selection.m_pPin;
        if (pin && pin->HasLine())
            DeleteLine(pin);
        else if (pin && pin->inherits("CCFCInputPin"))
            DeleteInputPin(pin);
    }
}

// Makes no CanEdit check of its own and relies on Delete having made it. The whole selection goes
// into one command, so it is undone as one step.
void CCFCPOU::DeleteCFCElement()
{
    auto* cmd = new CDeleteElementCmd;
    cmd->SetPOU(this);
    cmd->ClearLists();
    for (CCFCElement* e : qAsConst(m_selection.m_elements))
        cmd->AddElement(e);
    // Has to follow the loop, because which lines cross the edge of the deleted group depends on
    // the complete set of elements.
    cmd->CollectBoundaryLines();
    ExecuteCommand(cmd);
}

void CCFCPOU::DeleteLine(CCFCPin* pin)
{
    if (!CanEdit() || !pin || !pin->HasLine())
        return;
    auto* cmd = new CDeleteLineCmd;
    cmd->Clear();
    cmd->SetPin(pin);
    // An input pin holds one line, while an output pin may feed several. Deleting at an output
    // with three lines makes three AddLine calls but still one command, so the whole fan-out goes
    // and comes back together.
    if (auto* in = qobject_cast<CCFCInputPin*>(pin))
        cmd->AddLine(in->GetLine());
    else if (auto* out = qobject_cast<CCFCOutputPin*>(pin))
        for (CCFCLine* line : out->GetLines())
            cmd->AddLine(line);
    ExecuteCommand(cmd);
}

void CCFCPOU::DeleteInputPin(CCFCPin* pin)
{
    // Pin 0 is the enable input that OnSetEno handles and cannot be deleted here. A wired pin is
    // refused as well, so that no line is left ending at a pin that is gone.
    if (!CanEdit() || !pin || pin->GetPinIndex() == 0 || pin->HasLine())
        return;
    auto* box = qobject_cast<CCFCBox*>(GetCFCElementByID(pin->GetElementID()));
    auto* input = qobject_cast<CCFCInputPin*>(pin);
    // Only a pin of the box that stands under its id: a pin of a box taken
    // out of the chart (the old box of a type change) names that id too.
    if (!box || !box->CanDeleteInputPin() || !input || !box->InputPins().contains(input))
        return;
    auto* cmd = new CDeleteInputPinCmd;
    cmd->ResetCmd();
    cmd->SetBoxAndPin(box, pin);
    ExecuteCommand(cmd);
}

// --- pins and outputs ----------------------------------------------------------------------

void CCFCPOU::OnAddInputPin()
{
    // Guarded like every other verb (its tool-bar action alone is not enough:
    // the SFC editor's bodies call it directly).
    auto* box = CanEdit() ? qobject_cast<CCFCBox*>(GetSingleSelectElement()) : nullptr;
    if (!box || !box->CanAddInput())
        return;
    // The count includes pin 0, the enable input, so 65 pins are that one plus the 64 the message
    // speaks of. A box with 64 pins may still get one more; at 65 the verb stops.
    if (box->GetInputPinCount() >= 65) {
        vp::ui::information(nullptr, QStringLiteral("提示"),
                            QStringLiteral("块元件'%1'的输入引脚个数已达上限64个。").arg(box->GetElementText()));
        return;
    }
    auto* pin = new CCFCInputPin;
    pin->SetElementID(box->GetID());
    // Pin indices start at 0, so the current count is the next free index: a box with pins 0 to 2
    // gets pin 3.
    pin->SetPinIndex(box->GetInputPinCount());
    auto* cmd = new CAddInputPinCmd;
    cmd->ResetCmd();
    cmd->SetBoxAndPin(box, pin);
    // Only a failed command leaves the new pin with this method, which then frees it. After
    // success the pin is in use and must not be deleted here.
    if (!ExecuteCommand(cmd))
        delete pin;
}

void CCFCPOU::OnSetPinNot()
{
    if (!CanEdit() || m_selection.m_nKind != CCFCPOUMultiSelected::Pin)
        return;
    auto* cmd = new CSetPinNOTCmd;
    cmd->ResetCmd();
    cmd->SetPin(m_selection.m_pPin);
    ExecuteCommand(cmd);
}

void CCFCPOU::OnSetOutput()
{
    if (!CanEdit())
        return;
    auto* output = qobject_cast<CCFCOutput*>(GetSingleSelectElement());
    if (!output)
        return;
    auto* cmd = new CSetOutputCmd;
    cmd->ResetCmd();
    cmd->SetOutput(output);
    ExecuteCommand(cmd);
}

void CCFCPOU::OnSetEno()
{
    if (!CanEdit())
        return;
    auto* box = qobject_cast<CCFCBox*>(GetSingleSelectElement());
    if (!box)
        return;
    auto* cmd = new CShowHideENOCmd;
    cmd->ResetCmd();
    // The lines on pin 0 of both sides are gathered before the command runs, so that it can treat
    // them together with the pins. With one line into EN and three out of ENO, it receives one
    // AddENLine and three AddENOLine calls. Either pin may be absent.
    if (CCFCInputPin* en = box->GetInputPin(0))
        if (en->HasLine())
            cmd->AddENLine(en->GetLine());
    if (CCFCOutputPin* eno = box->GetOutputPin(0))
        for (CCFCLine* line : eno->GetLines())
            cmd->AddENOLine(line);
    cmd->SetBox(box);
    ExecuteCommand(cmd);
}

void CCFCPOU::OnSetPinAttrib()
{
    if (auto* box = qobject_cast<CCFCBox*>(GetSingleSelectElement()))
        DealWithSetPinVisibleCmd(box);
}

// Finds the function block whose body was hit outside its text and opens the pin dialog for it.
// The rectangle only narrows the candidates; the point decides. If blocks overlap, the first one
// in m_elements wins and the search ends.
void CCFCPOU::SetPinVisibleAttrib(const QPoint& p, const QRectF& r)
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box || !e->GetBoundingRect().intersects(r) || box->GetBoxKind() != CCFCBox::FunctionBlock)
            continue;
        if (!e->GetBodyRect().contains(p) || e->GetTextRect().contains(p))
            continue;
        DealWithSetPinVisibleCmd(box);
        return;
    }
}

// Translates the dialog's changed nodes into pins of the chart, inputs before outputs. The element
// is looked up by id and each pin by its key; a node without a matching pin is skipped. Pins are
// appended, so the caller passes an empty list.
void CCFCPOU::CollectChangedPinNode(CCFCBox* box, QList<PinNode*>* inputs, QList<PinNode*>* outputs,
                                    QList<CCFCPin*>* result)
{
    if (!box || !inputs || !outputs || !result)
        return;
    CCFCElement* e = GetCFCElementByID(box->GetID());
    if (!e)
        return;
    for (const PinNode* node : *inputs)
        if (node && node->changed)
            if (CCFCInputPin* pin = e->GetInputPin(node->pinKey))
                result->append(pin);
    for (const PinNode* node : *outputs)
        if (node && node->changed)
            if (CCFCOutputPin* pin = e->GetOutputPin(node->pinKey))
                result->append(pin);
}

void CCFCPOU::DealWithSetPinVisibleCmd(CCFCBox* box)
{
    if (!CanEdit() || !box)
        return;
    CSetPinShowDlg dialog;
    box->ApplyPinVisibility(dialog.m_inputPins, dialog.m_outputPins);
    // Cancelling, or confirming without a modification, creates no command and so leaves no undo
    // entry.
    if (vp::ui::host().exec(&dialog) == 1 && dialog.GetModifyFlag()) {
        QList<CCFCPin*> pins;
        CollectChangedPinNode(box, &dialog.m_inputPins, &dialog.m_outputPins, &pins);
        auto* cmd = new CSetFBPinHideCmd;
        cmd->ClearLists();
        cmd->SetPins(pins);
        ExecuteCommand(cmd);
        // The layout comes after the command because it depends on which pins are now visible; the
        // line shapes come last because they follow the new pin positions.
        box->LayoutOffLine(this);
        box->ResetPinLineShapes(this);
    }
    // Runs on both paths, and only after the changed nodes have been read. The command holds pins,
    // not nodes, so it does not depend on these lists.
    dialog.ReleaseNodeList();
}

void CCFCPOU::DealWithModifyBoxType(CCFCBox* box, const QString& newType)
{
    if (!CanEdit() || !box)
        return;
    // Type names are compared without regard to case: entering "ton" on a box of type "TON"
    // changes nothing and adds no undo entry.
    if (newType.compare(box->GetElementText(), Qt::CaseInsensitive) == 0)
        return;
    auto* cmd = new CModifyBoxTypeCmd;
    cmd->ResetCmd();
    cmd->Init(newType, box, this);
    ExecuteCommand(cmd);
}

// --- order verbs ---------------------------------------------------------------------------

CCFCElement* CCFCPOU::OrderVerbElement() const
{
    // The order verbs work on exactly one element; with several selected, or a pin, they do
    // nothing.
    if (m_selection.m_nKind != CCFCPOUMultiSelected::Elements || m_selection.m_elements.size() != 1)
        return nullptr;
    CCFCElement* e = m_selection.m_elements.first();
    return isExecutedElement(e) ? e : nullptr;
}

namespace {

// Shared by the four verbs that move one element. Cmd must offer ResetCmd and SetElement and be
// accepted by ExecuteCommand.
template <class Cmd>
void runOrderCmd(CCFCPOU* pou, CCFCElement* e)
{
    auto* cmd = new Cmd;
    cmd->ResetCmd();
    cmd->SetElement(e);
    pou->ExecuteCommand(cmd);
}

}  // namespace

// Every order verb applies the edit guard: an order is part of the chart
// and must not change while online or on a read-only POU.
void CCFCPOU::OnHeadOrder()
{
    CCFCElement* e = CanEdit() ? OrderVerbElement() : nullptr;
    // Order 0 is the first place. An element already there is left alone, which keeps commands
    // without effect off the undo list.
    if (e && e->GetExecuteOrder() != 0)
        runOrderCmd<CGoAheadExeOrderCmd>(this, e);
}

void CCFCPOU::OnTailOrder()
{
    CCFCElement* e = CanEdit() ? OrderVerbElement() : nullptr;
    // m_nMaxOrder is the last order in use, not a count: with orders 0 to 4 it is 4, and the
    // element at 4 cannot move further back.
    if (e && e->GetExecuteOrder() != m_nMaxOrder)
        runOrderCmd<CGoBehindExeOrderCmd>(this, e);
}

void CCFCPOU::OnForwardOrder()
{
    CCFCElement* e = CanEdit() ? OrderVerbElement() : nullptr;
    if (e && e->GetExecuteOrder() != 0)
        runOrderCmd<COneForwardOrderCmd>(this, e);
}

void CCFCPOU::OnBackwardOrder()
{
    CCFCElement* e = CanEdit() ? OrderVerbElement() : nullptr;
    if (e && e->GetExecuteOrder() != m_nMaxOrder)
        runOrderCmd<COneBackwardOrderCmd>(this, e);
}

void CCFCPOU::OnDataflowOrder()
{
    if (!CanEdit())
        return;
    auto* cmd = new CSortByDataFlowCmd;
    cmd->ResetCmd();
    // Must come before execution, while the elements still carry the orders from before the sort.
    cmd->RecordOrders(this);
    ExecuteCommand(cmd);
}

// --- the edit menu and the CFC tool bar ----------------------------------------------------

void CCFCPOU::OnUpdateCFCMenuEdit(int id, QAction* action)
{
    if (!action)
        return;
    const bool offline = CanEdit();
    const bool editing = GetEditState();
    CCFCElement* single = GetSingleSelectElement();
    const int state = GetSelectState();
    const bool editControlVisible = m_pEditCtrl && m_pEditCtrl->isVisible();
    const bool editControlHasSelection = m_pEditCtrl && m_pEditCtrl->HasSelectedText();
    auto set = [action](bool on) { action->setEnabled(on); };
    switch (id) {
    case 20100: set(!m_undoList.isEmpty() && offline && !editing); return;
    case 20200: set(!m_redoList.isEmpty() && offline && !editing); return;
    case 20300:
    case 20400: {
        // While text is edited, its selection decides; otherwise anything selected except a pin
        // (state 3) can be copied. Cut also needs an editable chart, so on a read-only one copy
        // stays enabled and cut does not.
        const bool copy = editing ? editControlHasSelection : (state != 0 && state != 3);
        set(id == 20300 ? offline && copy : copy);
        return;
    }
    case 20500: {
        const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
        // Chart data can be pasted only while no element text is being edited, and plain text only
        // while an edit is open. A clipboard holding just text therefore leaves paste disabled on
        // the bare chart.
        const bool cfcData = data && data->hasFormat(m_strClipboardFormat);
        const bool text = data && data->hasText();
        set(offline && ((!m_bElementEdit && cfcData) || (m_bElementEdit && text) || (m_bDetailEdit && text)));
        return;
    }
    case 20600: {
        if (editing) {
            set(editControlHasSelection && CAppGlobalFunc::GetOnLineIdleFlag());
            return;
        }
        bool on = offline && state != 0;
        if (on && state == 3) {
            CCFCPin* pin = m_selection.m_pPin;
            // The box is null when the pin belongs to another kind of element; then only a
            // connected line makes deletion possible.
            auto* box = pin ? qobject_cast<CCFCBox*>(GetCFCElementByID(pin->GetElementID())) : nullptr;
            on = pin && ((box && box->CanDeleteInputPin()) || pin->HasLine());
        }
        set(on);
        return;
    }
    case 20900:
    case 32826:
        if (!offline) {
            set(false);
        } else if (single) {
            set(single->inherits("CCFCInput") || single->inherits("CCFCOutput") || single->inherits("CCFCBox"));
        } else {
            set(editControlVisible);
        }
        return;
    case 27:
        if (!offline) {
            set(false);
        } else if (single) {
            bool on = false;
            if (single->inherits("CCFCInput") || single->inherits("CCFCOutput") || single->inherits("CCFCBox")) {
                auto* box = qobject_cast<CCFCBox*>(single);
                // A box's element text is its type name, so the instance name is the variable to
                // look up. The command is offered only for a variable that passes VarIsComVar, is
                // not from a library and does not bear the name of this POU.
                const QString name = box ? box->GetInstanceName() : single->GetElementText();
                on = single->GetTextInfo()->GetTextType() == TextType::Variable
                     && name.compare(GetPOUName(), Qt::CaseInsensitive) != 0 && VarIsComVar(name) && !VarIsLib(name);
            }
            set(on);
        } else {
            set(editControlVisible);
        }
        return;
    case 90100:
    case 90200:
    case 90300:
    case 90400:
    case 90500:
    case 90600:
    case 90700: set(offline); return;
    // The inherits test stands before the static_cast in the same condition, so the cast is
    // reached only for a real box.
    case 90800:
        if (state != 1)
            return;
        set(offline && single && single->inherits("CCFCBox") && static_cast<CCFCBox*>(single)->CanAddInput());
        return;
    case 90900: set(offline && m_selection.m_nKind == CCFCPOUMultiSelected::Pin); return;
    case 91000: set(single && offline && single->inherits("CCFCOutput") && !editing); return;
    case 91100: set(single && offline && single->inherits("CCFCBox")); return;
    // An unknown id leaves the action's enabled state as it was.
    default: return;
    }
}

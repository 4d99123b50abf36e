// The commands that change pins (negation, EN/ENO, extensible inputs,
// function-block pin visibility) and the mode of an output.
#include <cfc/CFCCommands.h>

#include "CFCCommandSupport.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

// Changes the pins of a box and the mode of an output, in pairs of Redo and Undo that work on
// objects the commands hold by pointer. Pins and lines taken off the chart are kept and not
// deleted, so that Undo can put the same objects back. The m_nState tests in the destructors
// decide whether the command or the chart owns them at that moment. Commands that detach lines
// have to be given those lines before Redo, and they record the line order on the output pins so
// that Undo can restore it after reattaching.
void NameBoxInputPins(CCFCBox* box)
{
    if (!box)
        return;
    const QList<CCFCInputPin*> pins = box->InputPins();
    const bool mux = box->GetElementText() == QLatin1String("MUX");
    // Pin 0 is the EN pin and keeps its name. Four pins therefore become IN0, IN1, IN2 after it,
    // or K, IN0, IN1 on a MUX, while a single pin after EN is plain IN.
    for (int k = 1; k < pins.size(); ++k) {
        const int i = k - 1;
        QString name;
        if (pins.size() <= 2)
            name = QStringLiteral("IN");
        else if (mux && i == 0)
            name = QStringLiteral("K");
        else if (mux)
            name = QStringLiteral("IN%1").arg(i - 1);
        else
            name = QStringLiteral("IN%1").arg(i);
        pins[k]->SetPinName(name);
    }
}

// --- CSetPinNOTCmd ---------------------------------------------------------------------------

bool CSetPinNOTCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    // A toggle, so running it twice gives the old state. Without a pin nothing is negated, but the
    // POU is still marked as changed.
    if (m_pPin)
        m_pPin->SetNegate(!m_pPin->IsNegate());
    pou->SetPOUChanged(true);
    return true;
}

// --- CShowHideENOCmd -------------------------------------------------------------------------

CShowHideENOCmd::~CShowHideENOCmd()
{
    // Each line is held once, also one from ENO back to the box's own EN.
    if (m_nState == -1) {
        qDeleteAll(m_enoLines);
        qDeleteAll(m_enLines);
    }
}

// Forgets the lines without deleting them, so it must not run while the command is their only
// holder.
void CShowHideENOCmd::ResetCmd()
{
    m_pBox = nullptr;
    m_enoLines.clear();
    m_enLines.clear();
}

// Checks both lists, because a line from ENO to the box's own EN is offered from both ends and
// would otherwise be deleted twice by the destructor.
void CShowHideENOCmd::AddENLine(CCFCLine* line)
{
    if (line && !m_enLines.contains(line) && !m_enoLines.contains(line))
        m_enLines.append(line);
}

void CShowHideENOCmd::AddENOLine(CCFCLine* line)
{
    if (line && !m_enLines.contains(line) && !m_enoLines.contains(line))
        m_enoLines.append(line);
}

// EN and ENO are pin 0 on their sides and change together with the box's own flag. Redo and Undo
// have checked m_pBox before they call this.
void CShowHideENOCmd::Show(bool show)
{
    if (CCFCInputPin* en = m_pBox->GetInputPin(0))
        en->SetVisible(show);
    if (CCFCOutputPin* eno = m_pBox->GetOutputPin(0))
        eno->SetVisible(show);
    m_pBox->SetShowENO(show);
}

// The current visibility of EN picks the direction, so one command serves both hiding and showing.
// When it hides, Undo relies on the lists filled through AddENLine and AddENOLine, as the detached
// lines are not collected here.
bool CShowHideENOCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pBox)
        return false;
    CCFCInputPin* en = m_pBox->GetInputPin(0);
    CCFCOutputPin* eno = m_pBox->GetOutputPin(0);
    if (en && en->IsVisible()) {
        m_lineOrder.Clear();
        // Recorded while the lines are still attached: the place of the EN line on its source pin,
        // and the order of the lines on ENO.
        m_lineOrder.RecordSourceOf(pou, en->GetLine());
        m_lineOrder.Record(pou, m_pBox->GetID(), 0);
        Show(false);
        en->DetachLines(pou);
        if (eno)
            eno->DetachLines(pou);
    } else {
        Show(true);
    }
    m_pBox->LayoutOffLine(pou);
    m_pBox->ResetPinLineShapes(pou);
    pou->SetPOUChanged(true);
    return true;
}

bool CShowHideENOCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pBox)
        return false;
    CCFCInputPin* en = m_pBox->GetInputPin(0);
    CCFCOutputPin* eno = m_pBox->GetOutputPin(0);
    // EN is visible here if Redo showed it, and then hiding is all there is to undo.
    if (en && en->IsVisible()) {
        Show(false);
    } else {
        Show(true);
        if (en)
            en->AttachLines(pou, m_enLines);
        if (eno)
            eno->AttachLines(pou, m_enoLines);
        // Comes after both attachments, since the recorded order can only be applied once the
        // lines are back on their pins.
        m_lineOrder.Restore(pou);
    }
    m_pBox->LayoutOffLine(pou);
    m_pBox->ResetPinLineShapes(pou);
    pou->SetPOUChanged(true);
    return true;
}

// --- CAddInputPinCmd / CDeleteInputPinCmd ----------------------------------------------------

CAddInputPinCmd::~CAddInputPinCmd()
{
    // In this state the pin is out of the box and has no other owner; otherwise the box holds it.
    if (m_nState == 1)
        delete m_pPin;
}

void CAddInputPinCmd::ResetCmd()
{
    m_pBox = nullptr;
    m_pPin = nullptr;
}

void CAddInputPinCmd::SetBoxAndPin(CCFCBox* box, CCFCInputPin* pin)
{
    m_pBox = box;
    m_pPin = pin;
}

bool CAddInputPinCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pBox || !m_pPin)
        return false;
    m_pBox->InsertInputPin(m_pPin);
    // Names follow from position and pin count, so every insertion or removal has to rename all of
    // them. Adding a second pin after EN turns IN into IN0 and IN1.
    NameBoxInputPins(m_pBox);
    m_pBox->LayoutOffLine(pou);
    pou->SetPOUChanged(true);
    return true;
}

bool CAddInputPinCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pBox || !m_pPin)
        return false;
    m_pBox->RemoveInputPin(m_pPin);
    NameBoxInputPins(m_pBox);
    m_pBox->LayoutOffLine(pou);
    pou->SetPOUChanged(true);
    return true;
}

CDeleteInputPinCmd::~CDeleteInputPinCmd()
{
    // The opposite state to that of CAddInputPinCmd, because here it is Redo that takes the pin
    // out of the box.
    if (m_nState == -1)
        delete m_pPin;
}

void CDeleteInputPinCmd::ResetCmd()
{
    m_pPin = nullptr;
    m_pBox = nullptr;
}

void CDeleteInputPinCmd::SetBoxAndPin(CCFCBox* box, CCFCPin* pin)
{
    m_pBox = box;
    m_pPin = pin;
}

bool CDeleteInputPinCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pPin)
        return false;
    pou->RemoveAllSelect();
    // The box is found through the element ID in the pin and not through m_pBox. Undo does the
    // same, so the pin has to keep that ID while it is out of the box.
    auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(m_pPin->GetElementID()));
    auto* pin = qobject_cast<CCFCInputPin*>(m_pPin);
    // The command owns the pin once performed: only a pin the box holds.
    if (!box || !pin || !box->InputPins().contains(pin))
        return false;
    box->RemoveInputPin(pin);
    NameBoxInputPins(box);
    box->LayoutOffLine(pou);
    box->ResetPinLineShapes(pou);
    pou->SetPOUChanged(true);
    return true;
}

bool CDeleteInputPinCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pPin)
        return false;
    auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(m_pPin->GetElementID()));
    auto* pin = qobject_cast<CCFCInputPin*>(m_pPin);
    if (!box || !pin)
        return false;
    box->InsertInputPin(pin);
    NameBoxInputPins(box);
    box->LayoutOffLine(pou);
    box->ResetPinLineShapes(pou);
    pou->SetPOUChanged(true);
    return true;
}

// --- CSetOutputCmd ---------------------------------------------------------------------------

void CSetOutputCmd::SetOutput(CCFCOutput* output)
{
    m_pOutput = output;
    m_nModeBefore = output ? output->GetOutputMode() : 0;
}

// Steps through the modes 0, 1, 2 and back to 0. A mode outside this range is refused and nothing
// changes.
bool CSetOutputCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pOutput)
        return false;
    const int mode = m_pOutput->GetOutputMode();
    if (mode < 0 || mode > 2)
        return false;
    // Read again on each run, so Undo returns to the mode that was in force just before this Redo.
    m_nModeBefore = mode;
    m_pOutput->SetOutputMode((mode + 1) % 3);
    m_pOutput->LayoutOffLine(pou);
    pou->SetPOUChanged(true);
    return true;
}

bool CSetOutputCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pOutput)
        return false;
    m_pOutput->SetOutputMode(m_nModeBefore);
    m_pOutput->LayoutOffLine(pou);
    pou->SetPOUChanged(true);
    return true;
}

// --- CSetFBPinHideCmd ------------------------------------------------------------------------

CSetFBPinHideCmd::~CSetFBPinHideCmd()
{
    if (m_nState == -1)
        qDeleteAll(m_lines);
}

void CSetFBPinHideCmd::ClearLists()
{
    m_lines.clear();
    m_pins.clear();
}

// Has to run while the lines are still on the pins, because this is where the command learns which
// lines to take off and later give back.
void CSetFBPinHideCmd::SetPins(const QList<CCFCPin*>& pins)
{
    m_pins.clear();
    for (CCFCPin* pin : pins)
        if (pin)
            m_pins.append(pin);
    m_lines.clear();
    // A line between two changed pins of one box is recorded once.
    auto add = [this](CCFCLine* line) {
        if (line && !m_lines.contains(line))
            m_lines.append(line);
    };
    for (CCFCPin* pin : qAsConst(m_pins)) {
        if (auto* in = qobject_cast<CCFCInputPin*>(pin)) {
            if (in->HasLine())
                add(in->GetLine());
        } else if (auto* out = qobject_cast<CCFCOutputPin*>(pin)) {
            for (CCFCLine* line : out->GetLines())
                add(line);
        }
    }
}

bool CSetFBPinHideCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    m_lineOrder.Clear();
    // A loop of its own, since several lines can share a source pin and its order has to be
    // recorded before the first of them is removed.
    for (CCFCLine* line : qAsConst(m_lines))
        m_lineOrder.RecordSourceOf(pou, line);
    for (CCFCLine* line : qAsConst(m_lines)) {
        if (CCFCInputPin* in = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
            if (in->GetLine() == line)
                in->SetLine(nullptr);
        if (CCFCOutputPin* out = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
            out->RemoveLine(line);
    }
    for (CCFCPin* pin : qAsConst(m_pins)) {
        // Each pin is flipped by itself, so a mixed selection swaps its shown and hidden pins, and
        // flipping again in Undo brings back the old state.
        pin->SetVisible(!pin->IsVisible());
        if (CCFCElement* e = pou->GetCFCElementByID(pin->GetElementID()))
            e->LayoutOffLine(pou);
    }
    pou->SetPOUChanged(true);
    return true;
}

bool CSetFBPinHideCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    for (CCFCPin* pin : qAsConst(m_pins)) {
        pin->SetVisible(!pin->IsVisible());
        if (CCFCElement* e = pou->GetCFCElementByID(pin->GetElementID()))
            e->LayoutOffLine(pou);
    }
    for (CCFCLine* line : qAsConst(m_lines)) {
        if (CCFCInputPin* in = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
            in->SetLine(line);
        // Skips a line that the output already lists, so it does not appear there twice.
        if (CCFCOutputPin* out = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
            if (!out->GetLines().contains(line))
                out->AddLine(line);
    }
    // Needs all lines back on their pins, as AddLine by itself does not bring back their former
    // order.
    m_lineOrder.Restore(pou);
    pou->InvalidateScene();
    pou->SetPOUChanged(true);
    return true;
}

// Text entry: a text committed by the in-place editor goes into the field
// of the element (or pin) that the clicked part names, normalised, after the
// element's undo snapshot, and binds the element to the variable it names.
// A change of letter case alone takes no snapshot.

#include "LDEdit.h"

#include <ladder/LDHelpers.h>

#include <corefunc/CoreFunc.h>
#include <iec/COperatorManager.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

using namespace ldedit;

// Only a match of the whole text counts: "true" typed alone becomes "TRUE", while a name that
// merely contains it is not matched by the two constant tests. WriteText applies this to operands,
// instance names and pin texts, but not to jump labels.
void CLDPOU::ChangeTextForShow(QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (CoreFunc::IsIECKeyWords(bytes.constData(), text.size()) ||
        text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        text = text.toUpper();
}

namespace {

// Decides about the undo snapshot, not about writing. "Motor" changed to "MOTOR" gives false, so
// the new spelling is stored without a snapshot. A null and an empty string count as equal.
bool differs(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

// Used here for the texts that tie jumps to networks: a jump's target and a network's label.
// Clearing the compiled state belongs to it, since the compiled POU was made with the old label.
void markChanged(CLDPOU* pou)
{
    SetProjectChangeFlags(true, true);
    pou->SetPOUChanged(true);
    pou->SetPOUCompiled(false);
}

// An operand, instance name or pin text written (or named by a KKS code) is
// recognised at once: its colour, its menus and its online variable follow
// the new text, not the one it replaced.
void recogniseWritten(CLDPOU* pou, uchar part, int elementId, int pinIndex)
{
    // The element and pin are looked up again by ID and index, because WriteText hands over no
    // pointer to what it wrote.
    CLDElement* e = pou->GetElement(elementId);
    auto* box = qobject_cast<CLDBox*>(e);
    auto* bracket = qobject_cast<CLDBracket*>(e);
    QString error;
    if (part == 5 || part == 10) {
        if (box || qobject_cast<CLDOperandElement*>(e))
            e->RecognizeText(pou, error);
        return;
    }
    // Parts 7 and 13 are the text and KKS code of an input pin, 8 and 14 those of an output pin.
    // The remaining parts (comments, labels, the box's own type) name no operand and end here.
    const bool input = part == 7 || part == 13;
    if (!input && part != 8 && part != 14)
        return;
    CLDPin* pin = nullptr;
    // A bracket has a single input, so the pin index matters only for its outputs; a box uses it
    // on both sides.
    if (box)
        pin = input ? static_cast<CLDPin*>(box->GetInPin(pinIndex)) : box->GetOutPin(pinIndex);
    else if (bracket)
        pin = input ? static_cast<CLDPin*>(bracket->GetInPin()) : bracket->GetOutPin(pinIndex);
    if (pin)
        pin->RecognizeText(pou, error);
}

}  // namespace

// False comes back only online or for an unknown element. True does not promise a change: a
// missing pin or a part that the element lacks also ends in true. oldText takes the previous value
// of the field addressed; oldKKS and oldComment are filled only for parts 5, 7 and 8 and otherwise
// stay as the caller passed them.
bool CLDPOU::WriteText(QString& oldText, QString text, int elementId, uchar& part, int pinIndex, bool& operandFlag,
                       QString& oldKKS, QString& oldComment)
{
    if (!CAppGlobalFunc::GetOnLineIdleFlag())
        return false;
    operandFlag = false;
    CLDElement* e = GetElement(elementId);
    if (!e)
        return false;
    auto* box = qobject_cast<CLDBox*>(e);
    auto* bracket = qobject_cast<CLDBracket*>(e);
    auto* operand = qobject_cast<CLDOperandElement*>(e);
    auto snap = [&](int id) { UpDateHistory(id); };
    switch (part) {
    case 5: {
        // A jump's text is a label, not an operand, so a label spelled like a keyword keeps its
        // letter case.
        if (e->GetKind() != LDJump)
            ChangeTextForShow(text);
        if (box) {
            oldText = box->GetInstanceName();
            oldComment = box->GetInstanceComment();
            oldKKS = box->GetInstanceKKS();
            // Two comparisons on purpose: the exact one decides whether to write and bind again,
            // the one inside, blind to case, whether to take a snapshot. "ton1" to "TON1" is
            // therefore written without an undo step.
            if (text != box->GetInstanceName()) {
                if (differs(text, box->GetInstanceName()))
                    snap(elementId);
                box->SetInstanceName(text);
                box->SetInstanceComment(QString());
                box->SetInstanceKKS(QString());
                CElementTextInfo info;
                QString error;
                RecognizeElementText(text, this, &info, error);
                box->SetInstanceComment(GetCommentByTextInfo(&info));
                box->SetInstanceKKS(GetKKSByTextInfo(&info));
                UpdataBoxToFBVar(text, QString(), 1);
            }
            operandFlag = true;
            break;
        }
        oldText = e->GetText();
        if (operand) {
            oldComment = operand->GetCommentText();
            oldKKS = operand->GetKKSText();
            operandFlag = true;
        }
        // Leaving an empty field empty must not cost an undo step. The old values and operandFlag
        // are already set at this point.
        if (oldText.isEmpty() && text.isEmpty())
            break;
        if (differs(text, oldText))
            snap(elementId);
        // A direct address shown as the variable it is mapped to.
        COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
        CDBContainer* db = GetDBContainer();
        QString mapped;
        // The map is asked in upper case, so "%ix0.0" finds what is stored for "%IX0.0". A
        // variable of this POU loses its prefix: in a POU named Main, "Main.Start" becomes
        // "Start", while a prefix naming anything else stays.
        if (options && options->IsLDShowValiable() && db && db->LookUpVarFormAddrMap(text.toUpper(), mapped)) {
            const QString own = GetPOUName() + QLatin1Char('.');
            if (mapped.startsWith(own, Qt::CaseInsensitive))
                mapped = mapped.mid(own.size());
            text = mapped;
        }
        e->SetText(text);
        if (e->GetKind() == LDJump) {
            // The same limit of 32 is applied to network labels in part 9, so that a long label
            // and the jump to it are cut alike and still match.
            QString label = text;
            TruncateLocal8Bit(label, 32);
            e->SetText(label);
            operandFlag = false;
            if (label != oldText)
                markChanged(this);
        } else if (operand) {
            // The three texts belong to the variable named before. They are emptied first, so that
            // whatever the following call does not set stays blank instead of showing the old
            // variable's data.
            operand->SetAddressText(QString());
            operand->SetCommentText(QString());
            operand->SetKKSText(QString());
            UpdateElementContentByVar(text, e, nullptr, nullptr);
        }
        break;
    }
    // The reverse direction of part 5: the KKS code is what was typed, and the variable is looked
    // up from it. Here oldText is the previous code, not the operand's text.
    case 10: {
        if (operand) {
            oldText = operand->GetKKSText();
            if (!(oldText.isEmpty() && text.isEmpty())) {
                if (differs(text, oldText))
                    snap(elementId);
                operand->SetKKSText(text);
                UpdateElementContentByAlias(text, e, nullptr, nullptr);
            }
        } else if (box) {
            oldText = box->GetInstanceKKS();
            if (!(oldText.isEmpty() && text.isEmpty())) {
                if (differs(text, oldText))
                    snap(elementId);
                box->SetInstanceKKS(text);
                UpdateElementContentByAlias(text, e, nullptr, nullptr);
            }
        }
        break;
    }
    case 11:
    case 12:
    case 13:
    case 14: {
        // Only a box offers its pin comments and KKS codes for editing. For any other element the
        // pin stays null and nothing is written.
        CLDPin* pin = nullptr;
        if (box)
            pin = part == 11 || part == 13 ? static_cast<CLDPin*>(box->GetInPin(pinIndex))
                                           : static_cast<CLDPin*>(box->GetOutPin(pinIndex));
        if (!pin)
            break;
        const bool comment = part == 11 || part == 12;
        oldText = comment ? pin->GetCommentText() : pin->GetKKSText();
        // Only the KKS code leaves early, because a lookup by that code follows below; setting an
        // empty comment again changes nothing.
        if (!comment && oldText.isEmpty() && text.isEmpty())
            break;
        if (differs(text, oldText))
            snap(elementId);
        if (comment) {
            pin->SetCommentText(text);
        } else {
            pin->SetKKSText(text);
            UpdateElementContentByAlias(text, nullptr, part == 13 ? static_cast<CLDInPin*>(pin) : nullptr,
                                        part == 14 ? static_cast<CLDOutPin*>(pin) : nullptr);
        }
        break;
    }
    case 7:
    case 8: {
        ChangeTextForShow(text);
        CLDPin* pin = nullptr;
        if (part == 7)
            pin = box ? static_cast<CLDPin*>(box->GetInPin(pinIndex))
                      : bracket ? static_cast<CLDPin*>(bracket->GetInPin()) : nullptr;
        else
            pin = box ? static_cast<CLDPin*>(box->GetOutPin(pinIndex))
                      : bracket ? static_cast<CLDPin*>(bracket->GetOutPin(pinIndex)) : nullptr;
        if (!pin)
            break;
        oldText = pin->GetText();
        oldComment = pin->GetCommentText();
        oldKKS = pin->GetKKSText();
        operandFlag = true;
        if (oldText.isEmpty() && text.isEmpty())
            break;
        if (differs(text, oldText))
            snap(elementId);
        pin->SetText(text);
        pin->SetCommentText(QString());
        pin->SetKKSText(QString());
        UpdateElementContentByVar(text, nullptr, part == 7 ? static_cast<CLDInPin*>(pin) : nullptr,
                                  part == 8 ? static_cast<CLDOutPin*>(pin) : nullptr);
        break;
    }
    case 9: {
        auto* network = qobject_cast<CLDNetwork*>(e);
        if (!network)
            break;
        // Cut before the comparison: a label that differs from the stored one only beyond the
        // limit counts as unchanged.
        TruncateLocal8Bit(text, 32);
        oldText = network->GetLabel();
        if (text != oldText) {
            if (differs(text, oldText))
                snap(elementId);
            markChanged(this);
        }
        network->SetLabel(text);
        break;
    }
    case 6: {
        auto* network = qobject_cast<CLDNetwork*>(e);
        auto* jump = qobject_cast<CLDJump*>(e);
        if (!operand && !jump && !box && !network)
            break;
        oldText = operand ? operand->GetCommentText()
                          : jump ? jump->GetComment() : box ? box->GetInstanceComment() : network->GetComment();
        if (differs(text, oldText))
            snap(elementId);
        if (operand)
            operand->SetCommentText(text);
        else if (jump)
            jump->SetComment(text);
        else if (box)
            box->SetInstanceComment(text);
        else
            network->SetComment(text);
        break;
    }
    case 1: {
        CLDBox* target = box;
        // A bracket shows the operator of the box linked to it, with an empty text standing for
        // AND. The linked box is what gets changed, so the snapshot below is taken for the
        // target's ID and not for elementId.
        if (box) {
            oldText = box->GetText();
        } else if (bracket) {
            oldText = bracket->GetText().isEmpty() ? QStringLiteral("AND") : bracket->GetText();
            target = qobject_cast<CLDBox*>(GetElement(bracket->GetLinkedID()));
        } else {
            oldText = text;
            break;
        }
        if (!target || text.compare(oldText, Qt::CaseInsensitive) == 0)
            break;
        snap(target->GetID());
        m_nCurrentID = -1;
        text = text.toUpper();
        int inputs = 0, outputs = 0;
        // Index 0 is EN, hence the plus one. With an operator of two inputs chosen for a box of
        // three, 2 + 1 <= 4 holds, so all pins and their operands survive. If the new operator
        // needs more pins than there are, or either operator has a fixed number of inputs, the box
        // is rebuilt instead.
        if (COperatorManager::CanOperatorAddInput(oldText) && COperatorManager::CanOperatorAddInput(text) &&
            COperatorManager::GetOperatorInOutPinInfo(text, inputs, outputs, nullptr, nullptr) &&
            inputs + 1 <= target->InPins().size()) {
            // The pins fit the new operator: they stay and are renamed.
            target->SetText(text);
            UpdateOperatorPinName(target);
            target->m_bPointerArith = false;
            target->m_nPointerOperand = -1;
            if (target->GetBoxType() != LDBoxUnknown)
                ModifyBoxEnPin(target);
            if (isKind(parentOf(this, target), LDBracket)) {
                if (CLDInPin* en = target->GetInPin(0))
                    en->m_bShown = false;
                if (CLDOutPin* eno = target->GetOutPin(0))
                    eno->m_bShown = false;
            }
        } else {
            UpdataOneBox(target, text);
            AddEleItemToScene(target, false);
        }
        // Runs after both paths, so it can show EN and ENO again even when the bracket case above
        // has just hidden them.
        if (target->GetVisiblePinState(this) != 3) {
            if (CLDInPin* en = target->GetInPin(0))
                en->m_bShown = true;
            if (CLDOutPin* eno = target->GetOutPin(0))
                eno->m_bShown = true;
        }
        m_nCurrentID = target->GetID();
        break;
    }
    default:
        oldText = text;
        break;
    }
    // Runs after the switch for every part, including those that wrote nothing; the helper sorts
    // out which parts carry an operand.
    recogniseWritten(this, part, elementId, pinIndex);
    return true;
}

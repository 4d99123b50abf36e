// Boxes and assignment elements rebuilt from their XML exchange forms: a box
// is made for its type name from the current interface of the called POU or
// operator, and the file's operands are placed onto its pins by pin name or
// by position; only a box of unknown type takes its pins from the file.

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include "LDImportSupport.h"

#include <iec/COperatorManager.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QDomElement>
#include <QSet>

namespace {

// Any text but "true", in whatever letter case, gives false, "1" included.
bool isTrue(const QString& text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The operand form of a pin ("operand" element or "output").
struct PinForm {
    QString name;
    QString pinName;
    bool negated = false;
    bool hidden = false;
};

// Reads the child tags in whatever order they come; empty ones keep the default and a repeated one
// overrides the earlier. Inputs state negation as "negate" with true, outputs as "flags" with
// exactly "1", so output decides which tag counts.
PinForm readPin(const QDomElement& form, bool output)
{
    PinForm pin;
    for (QDomElement c = form.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        const QString value = c.text();
        if (value.isEmpty())
            continue;
        if (tag.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
            pin.name = value;
        else if (tag.compare(QLatin1String("PinName"), Qt::CaseInsensitive) == 0)
            pin.pinName = value;
        else if (tag.compare(QLatin1String("hide"), Qt::CaseInsensitive) == 0)
            pin.hidden = isTrue(value);
        else if (!output && tag.compare(QLatin1String("negate"), Qt::CaseInsensitive) == 0)
            pin.negated = isTrue(value);
        else if (output && tag.compare(QLatin1String("flags"), Qt::CaseInsensitive) == 0)
            pin.negated = value == QLatin1String("1");
    }
    return pin;
}

// Negation is set here but not cleared: a form without it leaves the pin as it was made. The
// operand text is replaced even by an empty one.
template <typename Pin>
void applyPin(Pin* pin, const PinForm& form, bool mayNegate)
{
    pin->SetText(form.name);
    if (form.negated && mayNegate)
        pin->m_bNegated = true;
    pin->m_bShown = !form.hidden;
}

// From position `from` on, the first pin of the form's pin name (exact), or
// the first pin when the form names none, takes the operand; EN and ENO are
// never negated this way.
template <typename Pin>
bool placeByName(const QList<Pin*>& pins, int from, const PinForm& form)
{
    for (int i = qMax(from, 0); i < pins.size(); ++i) {
        if (form.pinName.isEmpty() || pins.at(i)->GetPinName() == form.pinName) {
            applyPin(pins.at(i), form, i != 0);
            return true;
        }
    }
    return false;
}

// One operand onto the pins of a box made from an interface: function blocks
// and functions by name while positions are left (placed counts them),
// programs and operators at the position. False when the position lies
// beyond the pins.
template <typename Pin>
bool placeOperand(const QList<Pin*>& pins, int at, bool byName, int positions, int& placed, const PinForm& form)
{
    // By name the answer is true even if no pin matched, so the caller does not add a pin for an
    // operand that found no place.
    if (byName) {
        if (placed < positions && placeByName(pins, at, form))
            ++placed;
        return true;
    }
    if (at < 0 || at >= pins.size())
        return false;
    applyPin(pins.at(at), form, at != 0);
    return true;
}

bool is(const QDomElement& e, const char* tag)
{
    return e.tagName().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Builds an assignment element from its form: 2 means failure, 0 success. The element is in the
// store afterwards, but hanging it below its owner is the caller's part. connectionNegated is
// raised and not reset, so the caller passes it in as false.
int CLDPOU::CreateBracketFromXML(QDomElement* element, CLDElement*, CLDBracket*& bracket, CLDNetwork* network,
                                 bool& connectionNegated)
{
    bracket = nullptr;
    // Assignment elements and boxes nest in each other through recursion and share this counter,
    // so a mixed nesting is limited as one.
    const ldimport::NestingLevel level(m_nImportDepth, m_bImportTooDeep);
    if (level.tooDeep())
        return 2;
    bracket = static_cast<CLDBracket*>(CreateElement(LDBracket));
    if (!bracket || !element)
        return 0;
    bool operandRead = false;
    for (QDomElement c = element->firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString type = c.attribute(QStringLiteral("type"));
        if (is(c, "element")) {
            if (type == QLatin1String("assign")) {
                CLDBracket* inner = nullptr;
                bool unused = false;
                // A nested form that cannot be built fails the whole form.
                if (CreateBracketFromXML(&c, bracket, inner, network, unused) == 2)
                    return 2;
                if (inner) {
                    // The nested element hangs in the input pin by its link; it is not put into
                    // the child list.
                    inner->SetParentID(bracket->GetID());
                    bracket->GetInPin()->SetLinkElementID(inner->GetID());
                }
            } else if (type == QLatin1String("box")) {
                // A box is not linked into the pin directly: an assignment element that forwards
                // to it stands between.
                auto* forward = static_cast<CLDBracket*>(CreateElement(LDBracket));
                if (!forward)
                    continue;
                forward->SetParentID(bracket->GetID());
                bracket->GetInPin()->SetLinkElementID(forward->GetID());
                CLDBox* inner = nullptr;
                bool unused = false;
                if (CreateBoxFromXML(&c, forward, inner, network, false, unused) == 2)
                    return 2;
                // inner is set here: CreateBoxFromXML returns without a box only with 2, and a
                // result of 1 means that the box was built with warnings.
                forward->SetForwarding(inner->GetID());
            } else if (type == QLatin1String("operand") && !operandRead) {
                operandRead = true;
                const PinForm form = readPin(c, false);
                // Negations flip rather than set, so this one and a "negate" of 1 cancel each
                // other out.
                if (form.negated)
                    bracket->GetInPin()->m_bNegated = !bracket->GetInPin()->m_bNegated;
                if (!form.name.isEmpty())
                    bracket->GetInPin()->SetText(form.name);
            }
        } else if (is(c, "output")) {
            const PinForm form = readPin(c, true);
            CLDOutPin* pin = bracket->AppendOutPin();
            if (form.negated)
                pin->m_bNegated = !pin->m_bNegated;
            if (!form.name.isEmpty())
                pin->SetText(form.name);
        } else if (is(c, "negate") && !c.text().isEmpty()) {
            // "true" negates the connection this element feeds, which is reported back to the
            // caller; "1" negates the element's own input pin.
            if (isTrue(c.text()))
                connectionNegated = true;
            else if (c.text() == QLatin1String("1"))
                bracket->GetInPin()->m_bNegated = !bracket->GetInPin()->m_bNegated;
        }
    }
    return 0;
}

// Builds a box and everything nested in its input pins: 0 means done, 1 done with warnings, 2
// failed. box can be set although 2 is returned, when a nested form failed after the box was made,
// so callers have to go by the return value.
int CLDPOU::CreateBoxFromXML(QDomElement* element, CLDElement* parent, CLDBox*& box, CLDNetwork* network, bool,
                             bool& connectionNegated)
{
    box = nullptr;
    if (!element)
        return 2;
    const ldimport::NestingLevel level(m_nImportDepth, m_bImportTooDeep);
    if (level.tooDeep())
        return 2;
    // The name is found before the main loop, wherever it stands, because the box with its pins
    // has to exist before operands can be placed.
    QDomElement nameForm = element->firstChildElement();
    while (!nameForm.isNull() && !is(nameForm, "name"))
        nameForm = nameForm.nextSiblingElement();
    if (nameForm.isNull() || nameForm.text().isEmpty())
        return 2;
    box = MakeNewBox(nameForm.text(), nullptr, QString());
    if (!box)
        return 2;
    if (parent) {
        box->SetParentID(parent->GetID());
        parent->AddChild(box->GetID(), false);
    }
    const int networkID = network ? network->GetID() : 0;
    bool warned = false;
    auto warn = [&](const QString& text) {
        ldimport::warnAt(this, text, box->GetID(), networkID);
        warned = true;
    };

    const int type = box->GetBoxType();
    const bool fromFile = type == LDBoxUnknown;
    const bool byName = type == LDBoxFB || type == LDBoxFunction;
    const bool underBracket = parent && parent->GetKind() == LDBracket;
    // EN and ENO take part in the positions only where the writer wrote
    // them: in a nested box, when shown.
    bool enCounts = false, enoCounts = false, enabledRead = false;
    int inputs = 0, outputs = 0, placedIn = 0, placedOut = 0;
    QStringList fileInNames, fileOutNames;

    // The pin at position p of the counted inputs, or a new one for a link.
    auto linkPin = [&](int position) -> CLDInPin* {
        // A position beyond the interface gets a new pin, so that the nested element is not lost;
        // a box of unknown type gets a new pin for each link.
        if (!fromFile)
            if (CLDInPin* pin = box->GetInPin(position))
                return pin;
        CLDInPin* pin = box->AppendInPin(QString(), QString());
        pin->m_bShown = true;
        return pin;
    };
    // Pin 0 is EN. While it does not count, the first input form goes to pin 1 and the third to
    // pin 3; in a nested box that shows EN they go to 0 and 2. The flags are read at each call, so
    // an "enabled" form affects just the forms after it.
    auto inPosition = [&] { return inputs + (enCounts ? 0 : 1); };
    auto outPosition = [&] { return outputs + (enoCounts ? 0 : 1); };

    for (QDomElement c = element->firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString kind = c.attribute(QStringLiteral("type"));
        if (is(c, "instance")) {
            if (!c.text().isEmpty())
                box->SetInstanceName(c.text());
        } else if (is(c, "enabled")) {
            if (c.text().isEmpty())
                continue;
            enabledRead = true;
            const QString v = c.text();
            // "0" shows EN alone, "1" shows ENO alone and "true" shows both.
            const bool en = isTrue(v) || v != QLatin1String("1");
            const bool eno = isTrue(v) || v != QLatin1String("0");
            if (CLDInPin* pin = box->GetInPin(0))
                pin->m_bShown = en;
            if (CLDOutPin* pin = box->GetOutPin(0))
                pin->m_bShown = eno;
            enCounts = underBracket && en;
            enoCounts = underBracket && eno;
        } else if (is(c, "negate")) {
            const QString v = c.text();
            CLDInPin* en = box->GetInPin(0);
            CLDOutPin* eno = box->GetOutPin(0);
            // "0" flips both pins, "1" just EN and "2" just ENO, while "true" leaves the pins
            // alone and reports a negated connection to the caller.
            if (v == QLatin1String("0") || v == QLatin1String("1"))
                if (en)
                    en->m_bNegated = !en->m_bNegated;
            if (v == QLatin1String("0") || v == QLatin1String("2"))
                if (eno)
                    eno->m_bNegated = !eno->m_bNegated;
            if (isTrue(v))
                connectionNegated = true;
        } else if (is(c, "element") && kind == QLatin1String("operand")) {
            const PinForm form = readPin(c, false);
            if (fromFile) {
                // The first form of a pin name wins; forms without a name each get a pin.
                if (!form.pinName.isEmpty() && fileInNames.contains(form.pinName))
                    continue;
                fileInNames << form.pinName;
                CLDInPin* pin = box->AppendInPin(form.pinName, QString());
                applyPin(pin, form, true);
                continue;
            }
            // An operand whose position has no pin makes one more where the operator takes extra
            // inputs: with pins EN, A and B and EN not counted, the third operand asks for
            // position 3, past the last pin at 2, and a new pin is appended for it.
            if (!placeOperand(box->InPins(), inPosition(), byName, box->InPins().size() - (enCounts ? 0 : 1), placedIn,
                              form) &&
                COperatorManager::CanOperatorAddInput(box->GetText())) {
                CLDInPin* added = box->AppendInPin(QString(), QString());
                UpdateOperatorPinName(box);
                applyPin(added, form, true);
            }
            // Counted even if the operand found no pin, so that the comparison at the end notices
            // the surplus.
            ++inputs;
        } else if (is(c, "element") && kind == QLatin1String("empty")) {
            if (fromFile) {
                // An empty place has no operand. In a box of known type it just uses up its
                // position; a box of unknown type gets a shown pin on both sides for it.
                box->AppendInPin(QString(), QString())->m_bShown = true;
                box->AppendOutPin(QString(), QString())->m_bShown = true;
            }
            ++inputs;
        } else if (is(c, "element") && kind == QLatin1String("assign")) {
            CLDBracket* inner = nullptr;
            bool negated = false;
            if (CreateBracketFromXML(&c, box, inner, network, negated) == 2)
                return 2;
            CLDInPin* pin = linkPin(inPosition());
            if (inner) {
                inner->SetParentID(box->GetID());
                pin->SetLinkElementID(inner->GetID());
            }
            // What the nested form reported as its negated connection becomes the negation of this
            // pin.
            if (negated)
                pin->m_bNegated = !pin->m_bNegated;
            ++inputs;
        } else if (is(c, "element") && kind == QLatin1String("box")) {
            auto* forward = static_cast<CLDBracket*>(CreateElement(LDBracket));
            CLDInPin* pin = linkPin(inPosition());
            bool negated = false;
            if (forward) {
                forward->SetParentID(box->GetID());
                pin->SetLinkElementID(forward->GetID());
                CLDBox* inner = nullptr;
                // A nested box that cannot be made fails this box too: its
                // assignment element would stand for nothing.
                if (CreateBoxFromXML(&c, forward, inner, network, false, negated) == 2)
                    return 2;
                forward->SetForwarding(inner->GetID());
            }
            if (negated)
                pin->m_bNegated = !pin->m_bNegated;
            ++inputs;
        } else if (is(c, "element")) {
            warn(QStringLiteral("'%1':LD语言不支持待导入的输入引脚格式").arg(GetPOUShowInfoToWriteLog()));
            // An unsupported form still takes its position, so the operands after it stay on their
            // pins.
            ++inputs;
        } else if (is(c, "output")) {
            const PinForm form = readPin(c, true);
            if (fromFile) {
                if (!form.pinName.isEmpty() && fileOutNames.contains(form.pinName))
                    continue;
                fileOutNames << form.pinName;
                applyPin(box->AppendOutPin(form.pinName, QString()), form, true);
                continue;
            }
            // The result is not needed: an output beyond the pins is dropped, and the comparison
            // of counts below warns of it.
            placeOperand(box->OutPins(), outPosition(), byName, box->OutPins().size() - (enoCounts ? 0 : 1), placedOut,
                         form);
            ++outputs;
        }
    }
    if (!enabledRead) {
        if (CLDInPin* pin = box->GetInPin(0))
            pin->m_bShown = false;
        if (CLDOutPin* pin = box->GetOutPin(0))
            pin->m_bShown = false;
    }
    // A box that shows no pin on a side carries the power through EN/ENO.
    quint8 in = 0, out = 0;
    if (box->GetFlowPinIndices(in, out) != 3)
        box->EnsureFlowPinsShown(this);
    if (!fromFile) {
        // The forms read are compared with the positions available, EN and ENO left out unless
        // they counted. With pins EN, A and B and EN not counted there are 2 positions: three
        // input forms warn of too few pins, one form of too many. Inputs appended to an operator
        // are in the list by now, so they raise no warning.
        const int inPositions = box->InPins().size() - (enCounts ? 0 : 1);
        const int outPositions = box->OutPins().size() - (enoCounts ? 0 : 1);
        const QString name = box->GetText();
        if (inputs > inPositions)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输入引脚少").arg(name));
        else if (inputs < inPositions)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输入引脚多").arg(name));
        if (outputs > outPositions)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输出引脚少").arg(name));
        else if (outputs < outPositions)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输出引脚多").arg(name));
    }
    return warned ? 1 : 0;
}

namespace {

// What a pin of a box being rebuilt carries over to the pin of the same
// name: flags, operand and the element linked into it.
struct KeptPin {
    bool input = true;
    QString name;
    QString text;
    bool negated = false;
    bool shown = true;
    // -1 for no link; output pins are recorded with that.
    int link = -1;
    int index = 0;  // its position on its side
};

// Frees an element with its subtree and whatever is linked into it.
void freeLinked(CLDPOU* pou, int id)
{
    CLDElement* e = pou->GetElement(id);
    if (!e)
        return;
    // Links are read and followed first: once DelElementClear has run, the element can no longer
    // name them.
    const QVector<int> linked = CLDPOU::LinkedIDs(e);
    for (int l : linked)
        freeLinked(pou, l);
    pou->DelElementClear(id);
}

}  // namespace

// Rebuilds each attached box that is no operator from the current interface of its type. The new
// box takes over the old one's ID, parent, network and instance name, so whatever names the ID
// stays valid, and the contents of the pins are moved by name or position. Boxes whose type is
// still unknown keep the pins they have.
void CLDPOU::RefreshImportBox()
{
    // A copy of the IDs, because the loop takes boxes out of the map and puts others in.
    const QList<int> ids = m_elements.keys();
    for (int id : ids) {
        // An ID may be gone by now, freed along with a lost pin of a box rebuilt earlier; it is
        // then passed over.
        auto* old = qobject_cast<CLDBox*>(GetElement(id));
        if (!old || old->IsDetached())
            continue;
        const QString typeName = old->GetText();
        int inputs = 0, outputs = 0;
        if (COperatorManager::GetOperatorInOutPinInfo(typeName, inputs, outputs, nullptr, nullptr)) {
            old->SetBoxType(LDBoxOperator);
            continue;
        }
        // EN and ENO whole: their negation, operand and link belong to the
        // box as much as their shown flags.
        KeptPin en{true, QString(), QString(), false, false}, eno{false, QString(), QString(), false, false};
        QList<KeptPin> kept;
        for (int i = 0; i < old->InPins().size(); ++i) {
            const CLDInPin* p = old->InPins().at(i);
            const KeptPin k{true, p->GetPinName(), p->GetText(), p->m_bNegated, p->m_bShown, p->GetLinkElementID(), i};
            if (i == 0)
                en = k;
            else
                kept.append(k);
        }
        for (int i = 0; i < old->OutPins().size(); ++i) {
            const CLDOutPin* p = old->OutPins().at(i);
            const KeptPin k{false, p->GetPinName(), p->GetText(), p->m_bNegated, p->m_bShown, -1, i};
            if (i == 0)
                eno = k;
            else
                kept.append(k);
        }
        CLDBox* made = MakeNewBox(typeName, nullptr, QString());
        if (!made)
            continue;
        // The trial box has to leave the store before it is deleted; the old one goes on with its
        // pins from the file.
        if (made->GetBoxType() == LDBoxUnknown) {
            old->SetBoxType(LDBoxUnknown);
            m_elements.remove(made->GetID());
            delete made;
            continue;
        }
        const int oldInputs = old->InPins().size(), oldOutputs = old->OutPins().size();
        const QString instance = old->GetInstanceName();
        const int parentID = old->GetParentID();
        const int networkID = old->GetNetworkID();
        // The links move to the new box below: the old one must not take
        // them along when it goes.
        for (CLDInPin* p : old->InPins())
            p->SetLinkElementID(-1);
        DelElementClear(id);
        // The new box moves from its temporary ID to the old one: if the old box was 12 and the
        // new one got 40, entry 40 is removed and the box is stored as 12. The old box is already
        // freed, so the insert displaces no living object.
        m_elements.remove(made->GetID());
        made->SetID(id);
        made->SetParentID(parentID);
        made->SetNetworkID(networkID);
        m_elements.insert(id, made);
        made->SetInstanceName(instance);
        auto carry = [](CLDPin* target, const KeptPin& k) {
            target->m_bShown = k.shown;
            target->SetText(k.text);
            if (k.negated)
                target->m_bNegated = !target->m_bNegated;
            // A link is recorded for inputs alone, so the target is an input pin here and the cast
            // holds.
            if (k.link > 0)
                static_cast<CLDInPin*>(target)->SetLinkElementID(k.link);
        };
        // A new box without EN has no place for what was linked there, so that is freed instead of
        // staying in the store without an owner.
        if (CLDInPin* pin = made->GetInPin(0))
            carry(pin, en);
        else if (en.link > 0)
            freeLinked(this, en.link);
        if (CLDOutPin* pin = made->GetOutPin(0))
            carry(pin, eno);
        quint8 in = 0, out = 0;
        if (made->GetFlowPinIndices(in, out) != 3)
            made->EnsureFlowPinsShown(this);
        // By pin name first; a pin the file linked an element into carries
        // no name (the file writes the element in its place), so it keeps
        // its position, unless a named pin took that one.
        QSet<const CLDPin*> taken;
        auto pinAt = [&](const KeptPin& k, int i) -> CLDPin* {
            if (k.input)
                return i < made->InPins().size() ? made->InPins().at(i) : nullptr;
            return i < made->OutPins().size() ? made->OutPins().at(i) : nullptr;
        };
        // Runs parallel to kept; null means that no pin was found.
        QList<CLDPin*> targets;
        for (const KeptPin& k : qAsConst(kept)) {
            CLDPin* target = nullptr;
            // Starts behind EN and ENO. Pins already taken are skipped, so two kept pins of one
            // name do not end up on the same target.
            for (int i = 1; !k.name.isEmpty() && !target && pinAt(k, i); ++i)
                if (pinAt(k, i)->GetPinName().compare(k.name, Qt::CaseInsensitive) == 0 && !taken.contains(pinAt(k, i)))
                    target = pinAt(k, i);
            if (target)
                taken.insert(target);
            targets << target;
        }
        // Second pass, after all names are settled: with old pins EN, A and a nameless one at
        // position 2, and new pins EN, A and B, A takes position 1 by name and the nameless pin
        // lands on B. A kept pin whose name is gone from the interface gets no place here.
        for (int n = 0; n < kept.size(); ++n)
            if (!targets.at(n) && kept.at(n).name.isEmpty())
                if (CLDPin* target = pinAt(kept.at(n), kept.at(n).index); target && !taken.contains(target)) {
                    taken.insert(target);
                    targets[n] = target;
                }
        for (int n = 0; n < kept.size(); ++n) {
            const KeptPin& k = kept.at(n);
            if (CLDPin* target = targets.at(n))
                carry(target, k);
            else if (k.link > 0)
                // The interface lost the pin: what was linked into it goes.
                freeLinked(this, k.link);
        }
        AddEleItemToScene(made, false);
        auto warn = [&](const QString& text) { ldimport::warnAt(this, text.arg(made->GetText()), id, networkID); };
        if (made->InPins().size() < oldInputs)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输入引脚少"));
        else if (made->InPins().size() > oldInputs)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输入引脚多"));
        if (made->OutPins().size() < oldOutputs)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输出引脚少"));
        else if (made->OutPins().size() > oldOutputs)
            warn(QStringLiteral("导入的块元件'%1'相比原工程输出引脚多"));
    }
    // Done once at the end: replaced boxes and moved links leave the relations and detached flags
    // to be derived again.
    CalcRelation();
}

// Names are compared without regard to case, and boxes taken out of the body do not count.
bool CLDPOU::HasBoxOfType(const QString& typeName) const
{
    for (const CLDElement* e : m_elements)
        if (const auto* box = qobject_cast<const CLDBox*>(e);
            box && !box->IsDetached() && box->GetText().compare(typeName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

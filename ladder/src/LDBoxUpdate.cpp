// Boxes follow the interface of what they call: rebuilt for a changed
// interface or another type name, renamed with their type, without losing
// what was connected to their pins. A rebuilt box keeps its element ID, so
// its parent's child list and every link naming it stay valid.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>

#include <memory>
#include <vector>

namespace {

// Copies old onto the new pin but keeps the new pin's name (its place in
// the new interface).
template <typename Pin>
void copyKeepingName(Pin* target, const Pin* old)
{
    const QString name = target->GetPinName();
    target->CopyFrom(old);
    target->SetPinName(name);
}

}  // namespace

void CLDPOU::UpdataOneBox(CLDBox*& box, const QString& typeName)
{
    if (!box)
        return;
    const QString name = typeName.trimmed().toUpper();
    const int id = box->GetID();
    const QString instance = box->GetInstanceName();
    const QString oldType = box->GetText();
    const CLDElement* parent = GetElement(box->GetParentID());
    const bool inBracket = parent && parent->GetKind() == LDBracket;
    std::vector<std::unique_ptr<CLDInPin>> oldIn;
    std::vector<std::unique_ptr<CLDOutPin>> oldOut;
    for (const CLDInPin* pin : box->InPins()) {
        oldIn.emplace_back(new CLDInPin);
        oldIn.back()->CopyFrom(pin);
    }
    for (const CLDOutPin* pin : box->OutPins()) {
        oldOut.emplace_back(new CLDOutPin);
        oldOut.back()->CopyFrom(pin);
    }

    CLDBox* made = MakeNewBox(name, nullptr, QString());
    if (!made)
        return;
    RemoveEleItemFromScene(box, true);
    m_elements.remove(made->GetID());
    made->SetID(id);
    made->SetParentID(box->GetParentID());
    made->SetOwner(this);
    m_directElements.remove(id);
    m_jumps.clear();
    m_elements.insert(id, made);
    delete box;
    box = made;
    if (inBracket) {
        if (CLDInPin* en = box->GetInPin(0))
            en->m_bShown = false;
        if (CLDOutPin* eno = box->GetOutPin(0))
            eno->m_bShown = false;
    }
    if (box->GetBoxType() == LDBoxFB) {
        if (!instance.isEmpty()) {
            box->SetInstanceName(instance);
            UpdateElementContentByVar(instance, box, nullptr, nullptr);
        } else {
            box->SetInstanceName(QStringLiteral("???"));
        }
        // The pin layout of the instance's declaration.
        box->EnsureFlowPinsForInstance(this);
    }

    const bool sameType = oldType.compare(name, Qt::CaseInsensitive) == 0;
    const bool byName = sameType && (box->GetBoxType() == LDBoxFB || box->GetBoxType() == LDBoxFunction);
    auto showLinked = [&](const CLDInPin* pin) {
        if (CLDElement* linked = GetElement(pin->GetLinkElementID()))
            AddEleItemToScene(linked, true);
    };
    if (byName) {
        // The interface changed: operands stay with the pins of their names.
        for (const auto& old : oldIn)
            for (CLDInPin* pin : box->InPins())
                if (pin->GetPinName().compare(old->GetPinName(), Qt::CaseInsensitive) == 0) {
                    pin->CopyFrom(old.get());
                    showLinked(pin);
                    break;
                }
        for (const auto& old : oldOut)
            for (CLDOutPin* pin : box->OutPins())
                if (pin->GetPinName().compare(old->GetPinName(), Qt::CaseInsensitive) == 0) {
                    pin->CopyFrom(old.get());
                    break;
                }
    } else {
        // Another type: the shown pins in order onto the next shown pins.
        int next = 0;
        for (const auto& old : oldIn) {
            if (!old->m_bShown)
                continue;
            while (next < box->InPins().size() && !box->InPins().at(next)->m_bShown)
                ++next;
            if (next >= box->InPins().size())
                break;
            CLDInPin* pin = box->InPins().at(next++);
            copyKeepingName(pin, old.get());
            showLinked(pin);
        }
        next = 0;
        for (const auto& old : oldOut) {
            if (!old->m_bShown)
                continue;
            while (next < box->OutPins().size() && !box->OutPins().at(next)->m_bShown)
                ++next;
            if (next >= box->OutPins().size())
                break;
            copyKeepingName(box->OutPins().at(next++), old.get());
        }
    }
    if (box->GetVisiblePinState(this) != 3)
        box->ShowEnEnoPins();
    AddEleItemToScene(box, true);
}

void CLDPOU::UpdateBox(const QString& name, const QString& newName, const QString&, int mode)
{
    // Mode 0 with a new name is a renamed POU: the project already knows it
    // only by the new name, so a rebuild would find nothing under the old
    // one and strip the boxes of their pins. They take the new name, and
    // boxes typed with the new name before any POU had it (EN and ENO
    // alone) take its interface. An import that overwrote nothing passes no
    // old name: no box is renamed (a box without a type name must not
    // become the new POU's call).
    const bool renamed = mode == 0 && !newName.isEmpty();
    if (renamed && !name.trimmed().isEmpty())
        ChangeBoxName(name, newName);
    CalcRelation();
    if (!renamed)
        ClearChosenData(false);
    QList<int> boxes;
    for (CLDElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CLDBox*>(e);
        if (box && !box->IsDetached() &&
            (renamed ? box->GetBoxType() == LDBoxUnknown && box->GetText().compare(newName, Qt::CaseInsensitive) == 0
                     : box->GetText().compare(name, Qt::CaseInsensitive) == 0))
            boxes << box->GetID();
    }
    if (boxes.isEmpty())
        return;
    if (renamed)
        ClearChosenData(false);
    for (int id : qAsConst(boxes)) {
        auto* box = qobject_cast<CLDBox*>(GetElement(id));
        UpdataOneBox(box, renamed ? newName : name);
        if (box) {
            box->SetOwner(this);
            AddEleItemToScene(box, false);
        }
    }
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    SetPOUChanged(true);
    CalcRelation();
    if (m_pView) {
        if (CLDScene* scene = GetLDScene())
            scene->Shape();
        m_pView->viewport()->update();
    }
}

void CLDPOU::UpdataBoxToFBVar(const QString& instanceName, const QString& typeName, char mode)
{
    CalcRelation();
    for (CLDElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CLDBox*>(e);
        if (!box || box->IsDetached())
            continue;
        if ((mode == 1 && box->GetInstanceName().compare(instanceName, Qt::CaseInsensitive) != 0) ||
            (mode == 2 && box->GetText().compare(typeName, Qt::CaseInsensitive) != 0))
            continue;
        CBaseDB* var = nullptr;
        if (!LookupGlobalVar(box->GetInstanceName(), var))
            LookupLocalVar(box->GetInstanceName(), var);
        // Only an instance of the box's own type lays its pins out.
        if (var && var->GetType().compare(box->GetText(), Qt::CaseInsensitive) == 0)
            box->EnsureFlowPinsForInstance(this);
    }
}

void CLDPOU::UpdataBoxToFBVar(const QString& instanceName)
{
    UpdataBoxToFBVar(instanceName, QString(), 1);
}

void CLDPOU::ChangeBoxName(const QString& oldName, const QString& newName)
{
    CalcRelation();
    bool renamed = false;
    for (CLDElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CLDBox*>(e);
        if (!box || box->GetText().compare(oldName, Qt::CaseInsensitive) != 0)
            continue;
        box->SetText(newName);
        // The result pin follows the function's own outputs: it is the last.
        if (box->GetBoxType() == LDBoxFunction && box->OutPins().size() > 1)
            box->OutPins().last()->SetPinName(newName);
        renamed = true;
    }
    // A POU without editor is renamed quietly: nothing is marked changed.
    if (!renamed || !m_pView)
        return;
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    if (CLDScene* scene = GetLDScene())
        scene->Shape();
    m_pView->viewport()->update();
    SetPOUChanged(true);
}

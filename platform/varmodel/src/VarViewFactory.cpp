// The variable view of a POU that CStation::GetVarView hands out: a
// program's (or its actions' and transitions') group table, or the local
// view of a function block or function. Registered when the layer loads.

#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

namespace {

QWidget* makeVarView(const QString& name, QWidget* parent)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return nullptr;
    const QString k = name.trimmed().toUpper();
    CPOU* pou = nullptr;
    if (!station->POUs().Lookup(k, pou)) {
        // "PARENT.CHILD": an action or transition.
        const int dot = k.indexOf(QLatin1Char('.'));
        CPOU* parentPou = nullptr;
        if (dot <= 0 || !station->POUs().Lookup(k.left(dot), parentPou) || !parentPou->GetActionPOU(k, pou))
            return nullptr;
    }
    CPOU* owner = pou;
    if (pou->GetPOUType() == vp::PouType::Action || pou->GetPOUType() == vp::PouType::Transition)
        owner = pou->GetFatherPOU();
    if (!owner)
        return nullptr;
    switch (owner->GetPOUType()) {
    case vp::PouType::Program:
        return new CGlobalVarView(owner, parent, false);
    case vp::PouType::FunctionBlock:
    case vp::PouType::Function:
        return new CLocaldbView(owner, parent, false);
    default:
        return nullptr;
    }
}

[[maybe_unused]] const bool registered = [] {
    CStation::SetVarViewFactory(makeVarView);
    return true;
}();

}  // namespace

// Where the debugger finds the variables of a function (in its frame) and of
// a function block (inside its instance), and the colour of online values.
#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <xcg/XcgApi.h>

#include <cstdlib>

namespace {

// A debug compile, or a library being worked on.
bool debugSwitchesOn()
{
    const CStation* station = CAppGlobalFunc::GetStation();
    return (station && station->GetIsDebugMode()) || CAppGlobalFunc::GetProjectType() == 1;
}

bool laidOutWithMembers(const CBaseDB* var)
{
    return vp::iec::hasMembers(var) || var->GetTypeID() == DT_STRING;
}

// The frame size of a local as the code generator laid it out.
int localSize(CBaseDB* var, const tagXcgSymbol* symbol)
{
    if (const auto* string = qobject_cast<CStringDB*>(var))
        return string->GetCapacity();
    return symbol && symbol->type ? int(symbol->type->size) : 0;
}

}  // namespace

bool CIECPOU::GetLocalVarOffsetForDebug()
{
    CLocalVarContainer* vars = GetLocalVarContainer();
    QMap<QString, CBaseDB*>& temps = GetPOUTempVarMap();

    // STRING inputs are passed by address; the frame keeps a copy of each.
    if (vars) {
        for (CBaseDB* input : qAsConst(vars->m_inputs)) {
            if (!input || input->GetTypeID() != DT_STRING)
                continue;
            const QString key = input->GetName().toUpper();
            CBaseDB* copy = input->Copy();
            CBaseDB* replaced = temps.value(key);
            temps.insert(key, copy);
            if (replaced != copy)
                delete replaced;  // the POU owns its temporaries
        }
    }

    if (!debugSwitchesOn())
        return false;
    if (GetPOUType() != vp::PouType::Function || GetPOULanguage() != vp::PouLang::ST || !vars)
        return true;

    tagXcgParameter* params = GetXcgParameterList();
    // The locals: the internal variables, then the temporaries, in key order.
    tagXcgParameter* locals = nullptr;
    tagXcgParameter** tail = &locals;
    QList<CBaseDB*> internals;
    QList<CBaseDB*> temporaries;
    for (CBaseDB* var : qAsConst(vars->m_internalMap))
        if (var)
            internals << var;
    for (CBaseDB* var : qAsConst(temps))
        if (var)
            temporaries << var;
    for (CBaseDB* var : internals + temporaries) {
        tagXcgParameter* record = NewXcgParameter();
        if (!record) {
            NoteTreeMemoryFailure();
            return false;
        }
        record->symbol = GetFunTempSymbol(var);
        *tail = record;
        tail = &record->next;
    }
    if (XcgSetParamLocalVarOffset(params, locals) != 0)
        return false;

    // Parameters in the order the calls pass them: inputs, in-outs, outputs.
    const tagXcgParameter* p = params;
    for (CBaseDB* var : vars->m_inputs + vars->m_inOuts + vars->m_outputs) {
        if (!p)
            break;
        if (var && p->symbol) {
            var->SetOffset(p->symbol->frameOffset);
            var->SetSize(GetBaseDBSize(var));
            StoreFUNLocalVarOffsetForDebug(var);
            if (laidOutWithMembers(var))
                FBmemberSize(var, 0);
        }
        p = p->next;
    }

    // The locals in chain order; the internal variables' members too.
    const tagXcgParameter* l = locals;
    const QList<CBaseDB*> chained = internals + temporaries;
    for (int i = 0; i < chained.size() && l; ++i, l = l->next) {
        CBaseDB* var = chained.at(i);
        if (!l->symbol)
            continue;
        var->SetOffset(l->symbol->frameOffset);
        var->SetSize(localSize(var, l->symbol));
        StoreFUNLocalVarOffsetForDebug(var);
        if (i < internals.size() && laidOutWithMembers(var))
            FBmemberSize(var, 1);
    }

    // The debugger reads at most 4096 bytes of a frame.
    CBaseDB* deepest = nullptr;
    if (!vars->m_internalMap.isEmpty())
        deepest = vars->m_internalMap.last();
    else if (!vars->m_inOuts.isEmpty())
        deepest = vars->m_inOuts.last();
    else if (!vars->m_inputs.isEmpty())
        deepest = vars->m_inputs.last();
    if (!deepest)
        return true;
    return std::abs(qint64(deepest->GetOffset())) + 8 <= 4096;
}

bool CIECPOU::GetThisVarOffsetForDebug()
{
    const QString name = GetPOUName().toUpper();
    if (!debugSwitchesOn() || GetPOUType() != vp::PouType::FunctionBlock)
        return false;
    tagXcgParameter* params = GetXcgParameterList();
    if (XcgSetParamLocalVarOffset(params, nullptr) != 0)
        return true;
    delete thisDebugDB;
    thisDebugDB = new CFunctionBlockDB(nullptr);
    CLocalVarContainer* vars = GetLocalVarContainer();
    if (vars)
        SetPOUFunctionDB(thisDebugDB, params, name, vars->m_inputs, vars->m_outputs, vars->m_inOuts,
                         vars->m_internals);
    return true;
}

void CIECPOU::SetPOUFunctionDB(CFunctionBlockDB* record, tagXcgParameter* params, const QString& typeName,
                               const QList<CBaseDB*>& inputs, const QList<CBaseDB*>& outputs,
                               const QList<CBaseDB*>& inOuts, const QList<CBaseDB*>& internals)
{
    if (!record)
        return;
    record->SetName(GetPOUName());
    if (params && params->symbol)
        record->SetOffset(params->symbol->frameOffset);
    record->SetType(typeName);
    record->SetTypeID(DT_FB);
    record->SetRefID(240);
    // The members are laid out as the instance's own, relative to it.
    const QString upper = typeName.toUpper();
    for (const QList<CBaseDB*>* list : {&inputs, &outputs, &inOuts, &internals})
        for (CBaseDB* member : *list)
            if (member)
                SetFBVarOffsetAndSize(upper, member, 0, record);
}

QColor CIECPOU::GetOnLineDebugColor()
{
    return QColor(0, 192, 192);
}

// The syntax check of an SFC POU and the temporaries it makes for the checks
// and the generated code (step structures, action control instances,
// transition values, the controller time and the flags).
#include <sfc/CSFCPOU.h>

#include <sfc/SFCActionBlock.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/NameKey.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>

namespace {

// Both names are upper-cased before FillMemByType looks up the type.
const char* const kStepStructType = "SFCStepStructType";
const char* const kActionControlType = "SFCActionControlBlock";

// The properties every temporary shares but its area. A structure or block
// instance is filled from its type after them: the default initial value
// resets every member to its type's default, so set later it would lose the
// initial values the type declares for its members.
void setProperties(CBaseDB* var, const QString& name, const QString& type, qint8 typeId)
{
    var->SetName(name.toUpper());
    var->SetType(type);
    var->SetTypeID(typeId);
    var->SetAccess(false);
    var->SetNeedForce(false);
    var->SetDefaultInitValue();
    var->SetOffset(-1);
}

// For plain variables only. Structures and block instances call setProperties and get their area
// after FillMemByType has succeeded.
void setCommon(CBaseDB* var, const QString& name, const QString& type, qint8 typeId)
{
    setProperties(var, name, type, typeId);
    var->SetRefID(vp::Area::Temp);
}

}  // namespace

// --- temporaries ---------------------------------------------------------------------------------

bool CSFCPOU::InsertTemporary(CBaseDB* var)
{
    // Takes ownership of var. On a duplicate name var is deleted and the earlier variable stays,
    // so after false the caller must not touch the pointer. Everything the variable needs is
    // therefore set before the call, or after checking the result.
    QMap<QString, CBaseDB*>& map = GetPOUTempVarMap();
    const QString key = var->GetName().toUpper();
    if (map.contains(key)) {
        delete var;
        return false;
    }
    map.insert(key, var);
    // Map and array must list the same keys; the array additionally keeps the order in which the
    // variables were made.
    GetCplTempVarArray().append(key);
    return true;
}

// The caller owns the result until it passes it to InsertTemporary.
CBaseDB* CSFCPOU::NewBoolTemporary(const QString& name) const
{
    auto* var = new CBaseDB;
    setCommon(var, name, QStringLiteral("BOOL"), qint8(CIECDataTypeInfo::GetIECType(QStringLiteral("BOOL"))));
    return var;
}

// POU "Main" and action "Open" give VP_MAIN_ACTIONCONTROL_OPEN. All four parts go in through one
// arg() call, so a percent sign inside a name is not taken for another placeholder.
QString CSFCPOU::ActionControlName(const QString& action) const
{
    return QStringLiteral("%1%2%3%4").arg(QStringLiteral("VP_"), GetPOUName(), QStringLiteral("_ACTIONCONTROL_"), action)
        .toUpper();
}

// Yields VP__TIME, with two underscores and no POU name in it.
QString CSFCPOU::GetTempVarNameForControllerTime()
{
    return QStringLiteral("VP_") + QStringLiteral("_TIME");
}

// Makes the variables the chart's checks and code refer to, which is why CheckPOUErrors calls it
// before the flow is checked.
void CSFCPOU::CreateTempForCheck()
{
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        if (auto* step = qobject_cast<CSFCStep*>(element)) {
            // A step with a rejected name gets no structure, and its actions get no control blocks
            // either, since both are made in that call. The online variable is looked up in either
            // case.
            if (CheckForStepName(step->GetStepName()))
                CreateTempVarForSFCStep(step);
            step->LookupOnLineVar(this);
        } else if (qobject_cast<CSFCTransition*>(element)) {
            CreateTempVarForSFCTansition(element);
        }
    }
    CreateTempVarForCallFlag(GetPOUName());
    CreateTempVarForControllerTime();
    CreateTempVarForPOUFlagState();
}

void CSFCPOU::CreateTempVarForSFCStep(CSFCElement* element)
{
    auto* step = qobject_cast<CSFCStep*>(element);
    if (!step)
        return;
    const QString type = QString::fromLatin1(kStepStructType).toUpper();
    // The type can be filled only if it is known; otherwise the variable is thrown away and the
    // step has none.
    auto* var = new CStructDB;
    setProperties(var, step->GetStepName(), type, vp::TypeId::Struct);
    if (var->FillMemByType(type)) {
        var->SetRefID(vp::Area::Temp);
        // The insert is tested first because a second step of the same name has its structure
        // deleted in there. Only an initial step starts with _x TRUE, so only it is active at the
        // start.
        if (InsertTemporary(var) && qobject_cast<CSFCInitStep*>(step))
            if (CBaseDB* active = var->GetPin(QStringLiteral("_x")))
                active->SetInitValue(QStringLiteral("TRUE"));
    } else {
        delete var;
    }
    // Runs even when the step structure could not be made, so the actions do not depend on it.
    for (CSFCActionBlock* block : qAsConst(*step->GetActionBlockList()))
        CreateTempVarForSFCAction(block);
}

// Tries the action as a child POU first and as a BOOL second. An action that is neither gets no
// variable here.
void CSFCPOU::CreateTempVarForSFCAction(CSFCActionBlock* block)
{
    if (!block)
        return;
    const QString action = block->GetActionName();
    const QString full = GetPOUName() + QLatin1Char('.') + action;
    CPOU* child = nullptr;
    // A blank name is stopped before the lookup, which would otherwise ask for the POU name with a
    // bare dot after it.
    if (!action.trimmed().isEmpty() && GetActionPOU(full, child) && child) {
        QStringList& invokes = GetInvokeArray();
        bool listed = false;
        // Several steps may use one action, so it is listed once. The test uses the composed name
        // and the entry is the child's own name; the two must agree, apart from case, for a repeat
        // to be noticed.
        for (const QString& name : qAsConst(invokes))
            listed = listed || name.compare(full, Qt::CaseInsensitive) == 0;
        if (!listed)
            invokes.append(child->GetPOUName());
        CreateTempVarForSFCControlBlock(ActionControlName(action));
        return;
    }
    // A BOOL variable or address as the action: the chart drives a control
    // block of its own, named by the action's place among the constants.
    if (!block->IsBooleanAction(this))
        return;
    // The place in this list becomes part of the name, so the text of an address never does.
    // Actions Lamp, Motor, lamp get the numbers 0, 1, 0, and in POU "Main" the first yields
    // VP_MAIN_ACTIONCONTROL_0. Entries must not be reordered while these names are in use.
    QStringList& constants = *GetConstActionArray();
    int index = -1;
    for (int i = 0; i < constants.size() && index < 0; ++i)
        if (constants.at(i).compare(action, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        constants.append(action);
        index = constants.size() - 1;
    }
    CreateTempVarForSFCControlBlock(ActionControlName(QString::number(index)));
}

// Steps sharing an action arrive here with the same name; InsertTemporary keeps the first block,
// so they all share it.
void CSFCPOU::CreateTempVarForSFCControlBlock(const QString& name)
{
    const QString type = QString::fromLatin1(kActionControlType).toUpper();
    auto* var = new CFunctionBlockDB;
    setProperties(var, name, type, vp::TypeId::FBInstance);
    if (!var->FillMemByType(type)) {
        delete var;
        return;
    }
    var->SetRefID(vp::Area::Temp);
    InsertTemporary(var);
}

void CSFCPOU::CreateTempVarForSFCTansition(CSFCElement* element)
{
    auto* transition = qobject_cast<CSFCTransition*>(element);
    if (!transition)
        return;
    const QString name = transition->MakeValueVarName(this).toUpper();
    // The transition is given its name even if the insert then finds the variable already present,
    // so it refers to the existing one.
    transition->SetValueVarName(name);
    InsertTemporary(NewBoolTemporary(name));
}

// False has two meanings: this POU is not a transition, or the name is already among the
// temporaries.
bool CSFCPOU::CreateTempVarForSFCTansition(const QString& name)
{
    if (GetPOUType() != vp::PouType::Transition)
        return false;
    return InsertTemporary(NewBoolTemporary(name.toUpper()));
}

void CSFCPOU::CreateTempVarForTransReturnValue(const QString& transitionPOUName)
{
    QString name = transitionPOUName;
    // Turns the first dot into an underscore, so that MAIN.T1 gives VP_MAIN_T1. Any later dot
    // would stay.
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name[dot] = QLatin1Char('_');
    CBaseDB* var = NewBoolTemporary(QStringLiteral("VP_") + name);
    // Replaces the Temp area set by NewBoolTemporary, and has to come before the insert, which may
    // delete the variable.
    var->SetRefID(vp::Area::Memory);  // the object's own area
    InsertTemporary(var);
}

void CSFCPOU::CreateTempVarForCallFlag(const QString& pouName)
{
    CBaseDB* var = NewBoolTemporary(QStringLiteral("VP_") + pouName);
    var->SetHMI(false);
    InsertTemporary(var);
}

void CSFCPOU::CreateTempVarForControllerTime()
{
    auto* var = new CBaseDB;
    setCommon(var, GetTempVarNameForControllerTime(), QStringLiteral("TIME"),
              qint8(CIECDataTypeInfo::GetIECType(QStringLiteral("TIME"))));
    InsertTemporary(var);
}

// POU "Main" gets VP_MAIN_PRESTATE and VP_MAIN_CURSTATE, both BOOL.
void CSFCPOU::CreateTempVarForPOUFlagState()
{
    InsertTemporary(NewBoolTemporary(QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_PRESTATE")));
    InsertTemporary(NewBoolTemporary(QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_CURSTATE")));
}

// Without a known GETTICKCNT type nothing is inserted, and the caller is not told.
void CSFCPOU::CreateRTSTimeTempVar(const QString& name)
{
    auto* var = new CFunctionBlockDB;
    setProperties(var, name, QStringLiteral("GETTICKCNT"), vp::TypeId::FBInstance);
    if (!var->FillMemByType(QStringLiteral("GETTICKCNT"))) {
        delete var;
        return;
    }
    var->SetRefID(vp::Area::Temp);
    InsertTemporary(var);
}

// --- the check -----------------------------------------------------------------------------------

bool CSFCPOU::IsSFCLibraryLoaded()
{
    // No station or no library container counts as not loaded. The file name is upper-cased to
    // match the entries of the loaded list.
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseLibContainer* libraries = station ? station->GetBaseLibContainer() : nullptr;
    return libraries && libraries->LoadedLibraries().contains(SFCLibraryFileName().toUpper());
}

// Needs two hits among the first `count` names, so the name itself may be in the list once. For A,
// b, B and the name B, a count of 2 gives false and a count of 3 gives true.
bool CSFCPOU::FindTwoSameStep(const QStringList& names, int count, const QString& name)
{
    int same = 0;
    for (int i = 0; i < count && i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0 && ++same >= 2)
            return true;
    return false;
}

// True means the name can be used for a step. Since the step's structure becomes a variable of
// that name, it must be a valid symbol and must not collide with library POUs, variables or
// actions.
bool CSFCPOU::CheckForStepName(const QString& name)
{
    const QByteArray bytes = vp::local8::encode(name);
    if (!CoreFunc::IsValidSymbol(bytes.constData()))
        return false;
    // "VP_" begins the names the check generates.
    if (name.toUpper().startsWith(QLatin1String("VP_")))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (CBaseLibContainer* libraries = station ? station->GetBaseLibContainer() : nullptr)
        if (libraries->IsLibPOU(name.toUpper()))
            return false;
    CCheckIdentifierName names;
    // A program's own variables lie in a separate container, looked up by the program's name, so
    // they are tried before the general check. Other POU types check their local names instead.
    if (GetPOUType() == vp::PouType::Program) {
        CDBContainer* data = GetDBContainer();
        if (CGlobalVarContainer* own = data ? data->LookupPRGVarContainer(GetPOUName().toUpper()) : nullptr) {
            CBaseDB* var = nullptr;
            if (own->LookUp(name.toUpper(), var))
                return false;
        }
        if (!names.CheckForVar(name))
            return false;
    } else if (!names.CheckForLocalVar(name, this)) {
        return false;
    }
    // `child` only receives the lookup's result; what counts is whether an action POU already
    // bears the name.
    CPOU* child = nullptr;
    return !GetActionPOU(GetPOUName() + QLatin1Char('.') + name, child);
}

// Takes text in the local code page and answers true only if it is a valid symbol that none of the
// project's tables knows. Each test below rules out one kind of name, so a new kind of named
// object needs a test here too.
bool CSFCPOU::IsValidAndUndefinedVar(const char* text)
{
    if (!text || !CoreFunc::IsValidSymbol(text))
        return false;
    const QString name = vp::local8::decode(text);
    const QString key = vp::nameKey(name);
    CStation* station = CAppGlobalFunc::GetStation();
    // With no station there is nothing the name could clash with, so a valid symbol counts as
    // undefined.
    if (!station)
        return true;
    if (CBaseLibContainer* libraries = station->GetBaseLibContainer())
        if (libraries->IsLibPOU(key))
            return false;
    if (station->POUs().Map().contains(key))
        return false;
    CBaseDB* var = nullptr;
    const CDBContainer& data = station->GetDBContainer();
    if (data.LookUp(name, var) || data.LookUpInPRG(name, var))
        return false;
    if (station->GroupMap().contains(key) || station->Tasks().GetCurrentTask(name))
        return false;
    if (station->ProjectTypeMap().contains(key) || station->LibTypeMap().contains(key) ||
        station->FBTypeMap().contains(key))
        return false;
    int value = 0;
    return !CAppGlobalFunc::IsEnumConst(name, value);
}

// Each step is compared with those before it, and the later one gets the error. The break limits
// this to one error per step: S, S, s yields two, on the second and third.
void CSFCPOU::CheckStepNameDuplicate()
{
    QList<CSFCStep*> steps;
    m_pFlow->CollectSteps(steps);
    for (int i = 1; i < steps.size(); ++i) {
        CSFCStep* step = steps.at(i);
        for (int j = i - 1; j >= 0; --j) {
            if (steps.at(j)->GetStepName().compare(step->GetStepName(), Qt::CaseInsensitive) == 0) {
                AddSFCError(step->CreateSFCError(this, 2501,
                                                 QStringLiteral("步元件'%1'重名").arg(step->GetStepName()),
                                                 QString()));
                break;
            }
        }
    }
}

void CSFCPOU::CheckParallalNameDuplicate()
{
    QStringList labels;
    m_pFlow->CollectLabels(labels);
    QList<CSFCStep*> steps;
    m_pFlow->CollectSteps(steps);
    // Shared by both label checks. The error names the POU but no element, as a label is only a
    // text here.
    auto labelError = [&](const QString& content, bool withAuxiliary) {
        auto* error = new CError;
        error->SetErrorIndex(2514);
        error->SetErrorContent(content);
        error->SetErrorPosition(vp::ModuleType::SFCElement, GetPOUName(), QString(), -1, 0, 0, 0);
        if (withAuxiliary)
            error->SetAuxiliaryInfo(QString());
        AddSFCError(error);
    };
    for (const QString& label : qAsConst(labels)) {
        // The label is trimmed and upper-cased before the comparison with the step names; the
        // message still shows it as entered.
        const QString key = label.toUpper().trimmed();
        for (const CSFCStep* step : qAsConst(steps)) {
            if (step->GetStepName().toUpper() == key) {
                labelError(QStringLiteral("并行分支标号'%1'与步名重复").arg(label), false);
                break;
            }
        }
    }
    // Every equal pair is reported, unlike with steps: three equal labels give three errors, for
    // 0-1, 0-2 and 1-2.
    for (int i = 0; i < labels.size(); ++i)
        for (int j = i + 1; j < labels.size(); ++j)
            if (labels.at(i).toUpper() == labels.at(j).toUpper())
                labelError(QStringLiteral("并行分支标号'%1'重定义").arg(labels.at(i)), true);
}

// Returns true if neither this POU nor a child has errors; warnings alone do not fail it. Apart
// from the early return, each run throws away the earlier results and builds the temporaries anew.
bool CSFCPOU::CheckPOUErrors()
{
    CPOUContainer& children = GetChildPOUMap();
    // A POU still marked as compiled is not checked again; only old messages are cleared, here and
    // in the children.
    if (IsPOUCompiled()) {
        for (const QString& name : children.NameList())
            if (CPOU* child = children.Lookup(name.toUpper()))
                child->ClearAllError();
        ClearAllError();
        return true;
    }
    OutputBeginCheckErrors();
    // Actions are numbered by their place in this list, so it must be empty for the numbering to
    // begin at 0 again.
    m_constActions.clear();
    // The elements let go of their online variables before the compile results are removed;
    // CreateTempForCheck has the steps look theirs up again.
    for (CSFCElement* element : qAsConst(m_elementMap))
        if (element)
            element->SetOnLineVar(nullptr);
    RemoveAllInfoGeneratedByCompile();

    m_bLibLoaded = IsSFCLibraryLoaded();
    int childErrors = 0;
    // Without the library the step and control block types are missing, so one error stands for
    // the whole check. The children are not checked, only stripped of their earlier results.
    if (!m_bLibLoaded) {
        auto* error = new CError;
        error->SetErrorIndex(0);
        error->SetErrorPosition(vp::ModuleType::SFCElement, GetPOUName(), QString(), 0, 0, 0, 0);
        error->SetAuxiliaryInfo(QStringLiteral("库文件'%1'未加载").arg(SFCLibraryFileName().toUpper()));
        AddSFCError(error);
        for (const QString& name : children.NameList())
            if (CPOU* child = children.Lookup(name.toUpper()))
                child->RemoveAllInfoGeneratedByCompile();
    } else {
        for (const QString& name : children.NameList()) {
            CPOU* child = children.Lookup(name.toUpper());
            if (child && child->GetPOUType() == vp::PouType::Transition)
                CreateTempVarForTransReturnValue(name.toUpper());
        }
        GetInvokeArray().append(QString::fromLatin1(kActionControlType));
        ClearSyntaxElementStack();
        // Must precede the flow check, so that step structures and transition value names exist
        // when the elements are checked.
        CreateTempForCheck();
        m_pFlow->CheckErrors(this);
        FindVar();
        CheckParallalNameDuplicate();
        CheckStepNameDuplicate();
        CheckPOUNameForExternLib(&GetErrorList());
        for (const QString& name : children.NameList()) {
            CPOU* child = children.Lookup(name.toUpper());
            if (!child)
                continue;
            // Clears the mark so that a child with an earlier result does not take the early
            // return. The two object flags are only passed on when set, never reset in a child.
            child->SetPOUCompiled(false);
            if (IsPPCObjChanged())
                child->SetPPCObjChanged(true);
            if (IsX86ObjChanged())
                child->SetX86ObjChanged(true);
            child->CheckPOUErrors();
            int warnings = 0;
            int errors = 0;
            child->GetCountOfWarningAndError(warnings, errors);
            // Child errors stay in the child's own list, so they are counted here to fail the
            // parent as well.
            childErrors += errors;
        }
    }

    // Common exit for errors of the POU and of its children: the compiled mark goes, and so do the
    // cross-reference records.
    auto failed = [this]() {
        SetPOUCompiled(false);
        ReleaseCrossRecordList();
        return false;
    };
    // Warnings are put out together with errors, but only the error count decides, so a POU with
    // warnings alone goes on.
    if (!GetErrorList().isEmpty()) {
        for (CError* error : qAsConst(GetErrorList()))
            CGlobalFunc::OutputInformation(error);
        int warnings = 0;
        int errors = 0;
        GetCountOfWarningAndError(warnings, errors);
        if (errors != 0)
            return failed();
    }
    if (childErrors != 0)
        return failed();
    // Cross references are recorded only for a POU that passed, then handed to the project; the
    // order matters, as the second call passes on what the first collected. The compiled mark is
    // not set here.
    RecordCrossReference();
    AddCrossRecordListToProject();
    return true;
}

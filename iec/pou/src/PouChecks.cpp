// Checks of a POU's declarations before a check or compile: local
// variables that no longer match their types, instances a function may not
// hold, a local named like its function, a name taken by an external
// algorithm block of the target, and the types a function block may
// declare.
#include <iec/CIECPOU.h>

#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

#include <cstring>
#include <memory>

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives an empty string for null, so that the result can go straight into strcmp.
const char* className(const CBaseDB* var)
{
    return var ? var->metaObject()->className() : "";
}

// The definition a structured variable is checked against. Structures and
// enumerations are the project's or a library's; a function block is
// found by its type record, and a library's block, which has none, gets a
// record for the check that names its POU.
struct TypeRef {
    // Either borrowed from the station or pointing into made. In the second case it dies with this
    // TypeRef, so a caller has to keep the TypeRef itself for as long as it uses the pointer.
    CBaseType* type = nullptr;
    std::unique_ptr<CFunctionBlockType> made;
    bool found() const { return type != nullptr; }
};

// Searches from the project outwards: user types, library types, function block records and
// finally the POUs of the libraries. The first hit wins, so a user type hides a library type of
// the same name. Without a station nothing is found.
TypeRef lookupType(const QString& name)
{
    TypeRef ref;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return ref;
    const QString key = name.trimmed().toUpper();
    if (station->UserTypes().LookupUserType(key, ref.type) && ref.type)
        return ref;
    ref.type = station->LibTypeMap().value(key, nullptr);
    if (!ref.type)
        ref.type = station->FBTypeMap().value(key, nullptr);
    if (!ref.type) {
        bool fromLibrary = false;
        CPOU* block = CGlobalFunc::GetPOU(key, fromLibrary);
        // Only a library's function block gets a record made here. A project block without a type
        // record stays not found, and the callers then treat the variable as out of date.
        if (block && fromLibrary && block->GetPOUType() == vp::PouType::FunctionBlock) {
            ref.made = std::make_unique<CFunctionBlockType>();
            ref.made->SetName(block->GetPOUName());
            ref.made->SetPOU(block);
            ref.type = ref.made.get();
        }
    }
    return ref;
}

// Three things must hold: the type still exists, the variable is an instance of that very
// definition, and its initial value is accepted for the type.
bool enumerationValid(CBaseDB* var, const QString& typeName)
{
    const TypeRef ref = lookupType(var->GetType());
    return ref.found() && var->IsInstanceOf(ref.type) && CAppGlobalFunc::CheckEnumInitValue(typeName, var->GetInitValue());
}

}  // namespace

// Turns the language of the POU into the element kind that an error position carries. A language
// that is not listed gives None.
char CIECPOU::GetModuleTypeOfLanguage() const
{
    switch (GetPOULanguage()) {
    case vp::PouLang::LD: return vp::ModuleType::LDElement;
    case vp::PouLang::CFC: return vp::ModuleType::CFCElement;
    case vp::PouLang::ST: return vp::ModuleType::STText;
    case vp::PouLang::SFC: return vp::ModuleType::SFCElement;
    case vp::PouLang::IL: return vp::ModuleType::ILText;
    default: return vp::ModuleType::None;
    }
}

// Looks at functions only; other POUs pass at once. Outputs are not among the maps visited. The
// loops do not stop at the first error, so one call reports every variable that fails.
bool CIECPOU::CheckLocalVar(QList<CError*>* errors)
{
    if (GetPOUType() != vp::PouType::Function)
        return true;
    const CLocalVarContainer* vars = GetLocalVarContainer();
    if (!vars)
        return true;
    bool clean = true;
    const struct {
        const QMap<QString, CBaseDB*>* map;
        int kind;
    } maps[] = {{&vars->m_internalMap, LocalVarInternal},
                {&vars->m_inputMap, LocalVarInput},
                {&vars->m_inOutMap, LocalVarInOut}};
    for (const auto& m : maps) {
        // Counted from 1 in each map. A null entry yields no error but still takes a place, so the
        // numbers of the variables behind it do not shift.
        int place = 1;
        for (CBaseDB* var : *m.map) {
            if (CError* error = CreateOneLocalVarError(var, place, m.kind)) {
                // The error belongs to this method until the list takes it. A caller that only
                // wants the yes or no passes no list, and the error is deleted here.
                if (errors)
                    errors->append(error);
                else
                    delete error;
                clean = false;
            }
            ++place;
        }
    }
    return clean;
}

// Returns at most one error per variable, owned by the caller, or null. The checks run one after
// another and a later finding replaces an earlier one, so a clash with the function's name
// outranks a function block instance, which outranks a type that is gone. Reordering the blocks
// changes which message the user sees.
CError* CIECPOU::CreateOneLocalVarError(CBaseDB* var, int place, int kind)
{
    if (!var)
        return nullptr;
    CError* result = nullptr;
    // Deletes the error found before, which no list holds yet; assigning to result directly would
    // leak it.
    auto replace = [&result](CError* error) {
        delete result;
        result = error;
    };
    if (var->GetTypeID() == vp::TypeId::Gone) {
        auto* error = new CError;
        error->SetErrorContent(QStringLiteral("变量 '%1' 需要更新或重新定义").arg(var->GetName()));
        error->SetErrorIndex(3053);
        error->SetErrorPosition(vp::ModuleType::LocalVar, GetPOUName(), var->GetName(), qint16(place), 0, qint8(kind), 0);
        replace(error);
    }
    // An in-out is exempt from this rule, so a function can take an instance through one but
    // cannot hold one as an input or an internal variable.
    if (kind != LocalVarInOut && IsVarContainFBMember(var)) {
        const QString kindText = kind == LocalVarInput      ? QStringLiteral("输入变量")
                                 : kind == LocalVarInternal ? QStringLiteral("中间变量")
                                                                 : QString();
        auto* error = new CError;
        error->SetErrorContent(QStringLiteral("POU'%1'中的%2'%3'不能为功能块").arg(GetPOUName(), kindText, var->GetName()));
        error->SetErrorIndex(3030);
        error->SetWarning(false);
        error->SetErrorPosition(vp::ModuleType::LocalVar, GetPOUName(), var->GetName(), 0, 0, qint8(kind), 0);
        error->GetElementPosition().SetModuleName(GetPOUName());
        error->GetElementPosition().SetModuleType(GetModuleTypeOfLanguage());
        replace(error);
    }
    if (GetPOUType() == vp::PouType::Function && sameText(var->GetName(), GetPOUName())) {
        auto* error = new CError;
        error->SetErrorContent(QStringLiteral("局部变量'%1'与它所在的函数重名").arg(GetPOUName()));
        error->SetErrorIndex(2588);
        error->SetWarning(false);
        error->GetElementPosition().SetModuleName(GetPOUName());
        error->GetElementPosition().SetModuleType(GetModuleTypeOfLanguage());
        replace(error);
    }
    return result;
}

// Compares the exact class name, so an object of a derived class would not match. Structures and
// arrays are asked whether they hold an instance; everything else counts as free of one.
bool CIECPOU::IsVarContainFBMember(CBaseDB* var)
{
    if (!var)
        return false;
    const char* name = className(var);
    if (std::strcmp(name, "CFunctionBlockDB") == 0)
        return true;
    if (std::strcmp(name, "CStructDB") == 0 || std::strcmp(name, "CArrayDB") == 0)
        return var->IfHasFBMember();
    return false;
}

// The counterpart of CheckLocalVar that goes by the declaration lists, outputs included, and
// covers function blocks as well as functions. CheckComplicatedLocalVar appends its errors to the
// POU's own list.
bool CIECPOU::CheckComplexVarValidforFBorFUN()
{
    if (GetPOUType() != vp::PouType::FunctionBlock && GetPOUType() != vp::PouType::Function)
        return true;
    const CLocalVarContainer* vars = GetLocalVarContainer();
    if (!vars)
        return true;
    bool valid = true;
    const struct {
        const QList<CBaseDB*>* list;
        int kind;
    } lists[] = {{&vars->m_inputs, LocalVarInput},
                 {&vars->m_outputs, LocalVarOutput},
                 {&vars->m_inOuts, LocalVarInOut},
                 {&vars->m_internals, LocalVarInternal}};
    for (const auto& l : lists) {
        int place = 1;
        // The place is advanced for null entries as well, and the loop goes on after a failure so
        // that each outdated variable gets its own error.
        for (CBaseDB* var : *l.list)
            if (!CheckComplicatedLocalVar(var, place++, l.kind))
                valid = false;
    }
    // Writes out the whole error list of the POU, which includes whatever it held before this
    // call.
    if (!valid)
        for (CError* error : qAsConst(GetErrorList()))
            CGlobalFunc::OutputInformation(error);
    return valid;
}

// Picks the test by type ID. Enumerations, structures and blocks need definitions from the
// station, so without one they pass. Elementary types have no definition to drift from and pass
// too. A failure adds one error to the POU's list, which then holds the pointer.
bool CIECPOU::CheckComplicatedLocalVar(CBaseDB* var, int place, int kind)
{
    if (!var)
        return true;
    const bool station = CAppGlobalFunc::GetStation() != nullptr;
    bool valid = true;
    switch (var->GetTypeID()) {
    case DT_ENUM: valid = !station || enumerationValid(var, var->GetType()); break;
    case DT_STRUCT:
    case DT_FB: {
        if (!station)
            break;
        // Kept in a local for the whole case, because a record made for a library block lives only
        // as long as ref does.
        const TypeRef ref = lookupType(var->GetType());
        valid = ref.found() && IsValidComplexVar(var, ref.type);
        break;
    }
    case DT_ARRAY: valid = IsValidArrayVar(qobject_cast<CArrayDB*>(var)); break;
    case DT_POINTER: {
        const auto* pointer = qobject_cast<const CPointerDB*>(var);
        // A type class of -1 means that the type pointed to is not known, so the pointer has to be
        // declared again.
        valid = !pointer || CAppGlobalFunc::GetTypeClass(pointer->GetPointerType()) != -1;
        break;
    }
    default: break;
    }
    if (valid)
        return true;
    auto* error = new CError;
    error->SetErrorContent(QStringLiteral("变量 '%1' 需要更新或重新定义").arg(var->GetName()));
    error->SetErrorIndex(3053);
    error->SetErrorPosition(vp::ModuleType::LocalVar, GetPOUName(), var->GetName(), qint16(place), 0, qint8(kind), 0);
    GetErrorList().append(error);
    return false;
}

// Compares the members stored in a variable with those of the current definition, pair by pair and
// in order. Nested structures and blocks lead back into this method. A member that was added,
// removed, renamed or moved makes the variable invalid. Types other than structures and blocks
// return true.
bool CIECPOU::IsValidComplexVar(CBaseDB* var, CBaseType* type)
{
    if (!var)
        return false;
    // Compares one stored member m with its definition d. A structure or block must agree in name
    // and type name and is then checked against its own looked-up definition; any other member
    // goes to CompareSimplePinOfComplexVar.
    auto memberRule = [this](CBaseDB* m, CBaseDB* d, bool isStructMember, bool compareArea) {
        if (!m || !d)
            return false;
        if (m->GetTypeID() == DT_STRUCT || m->GetTypeID() == DT_FB) {
            if (!sameText(m->GetName(), d->GetName()) || !sameText(m->GetType(), d->GetType()))
                return false;
            if (!CAppGlobalFunc::GetStation())
                return true;
            const TypeRef ref = lookupType(m->GetType());
            return ref.found() && IsValidComplexVar(m, ref.type);
        }
        return CompareSimplePinOfComplexVar(m, d, isStructMember, compareArea);
    };
    if (var->GetTypeID() == DT_STRUCT) {
        auto* st = qobject_cast<CStructDB*>(var);
        auto* structType = qobject_cast<CStructType*>(type);
        // Equal sizes are required before the loop, since it reads both lists at the same index.
        if (!st || !structType || st->GetMembers().size() != structType->GetMembers().size())
            return false;
        for (int i = 0; i < st->GetMembers().size(); ++i)
            if (!memberRule(st->GetMembers().at(i), structType->GetMembers().at(i), true, false))
                return false;
        return true;
    }
    if (var->GetTypeID() == DT_FB) {
        auto* fb = qobject_cast<CFunctionBlockDB*>(var);
        auto* fbType = qobject_cast<CFunctionBlockType*>(type);
        CPOU* block = fbType ? fbType->GetPOU() : nullptr;
        // A type record without a POU, or a POU without a variable container, leaves vars null.
        // The instance then counts as invalid because there is nothing to compare it with.
        const CLocalVarContainer* vars = block ? block->GetLocalVarContainer() : nullptr;
        if (!fb || !vars)
            return false;
        // The loop over pairs takes its bound from the instance's list only. These size tests are
        // what keeps the index inside the block's list.
        if (fb->GetInputs().size() != vars->m_inputs.size() || fb->GetOutputs().size() != vars->m_outputs.size() ||
            fb->GetInOuts().size() != vars->m_inOuts.size() || fb->GetInternals().size() != vars->m_internals.size())
            return false;
        // The count of temporaries is compared for the languages other than ST. ST blocks skip the
        // count, but any temporaries their instance holds are still matched below.
        if (block->GetPOULanguage() != vp::PouLang::ST && fb->GetTemps().size() != block->GetPOUTempVarMap().size())
            return false;
        // Decides for all pins of this instance whether their reference IDs are compared as well.
        const bool compareArea = fb->GetRefID() == 3;
        const QList<CBaseDB*>* pairs[][2] = {{&fb->GetInputs(), &vars->m_inputs},
                                             {&fb->GetOutputs(), &vars->m_outputs},
                                             {&fb->GetInOuts(), &vars->m_inOuts},
                                             {&fb->GetInternals(), &vars->m_internals}};
        for (const auto& pair : pairs)
            for (int i = 0; i < pair[0]->size(); ++i)
                if (!memberRule(pair[0]->at(i), pair[1]->at(i), false, compareArea))
                    return false;
        // The instance keeps its temporaries by position, the block keeps them by name. The order
        // list joins the two: with the order {"a", "b"}, temporary 1 of the instance is compared
        // with the map entry "B".
        const QStringList& order = block->GetCplTempVarArray();
        const QMap<QString, CBaseDB*>& temps = block->GetPOUTempVarMap();
        for (int k = 0; k < fb->GetTemps().size(); ++k) {
            if (k >= order.size())
                return false;
            CBaseDB* definition = temps.value(order.at(k).trimmed().toUpper(), nullptr);
            if (!definition || !memberRule(fb->GetTemps().at(k), definition, false, compareArea))
                return false;
        }
        return true;
    }
    return true;
}

// Only arrays whose elements have a definition of their own are walked; the others return before
// GetChild is called. A null array, such as the result of a failed cast, is invalid, while a
// missing element is skipped.
bool CIECPOU::IsValidArrayVar(CArrayDB* array)
{
    if (!array)
        return false;
    // Elements of an elementary type (strings and pointers too) have nothing
    // to match against a definition. Asking for them would build one element
    // object each, kept with the array for the session: a million for a
    // byte buffer of a megabyte.
    switch (array->GetMemberTypeID()) {
    case DT_ARRAY:
    case DT_ENUM:
    case DT_STRUCT:
    case DT_FB: break;
    default: return true;
    }
    const bool station = CAppGlobalFunc::GetStation() != nullptr;
    for (int i = 0; i < array->GetMemberCount(); ++i) {
        CBaseDB* element = array->GetChild(i);
        if (!element)
            continue;
        switch (element->GetTypeID()) {
        case DT_ARRAY: return IsValidArrayVar(qobject_cast<CArrayDB*>(element));
        case DT_ENUM:
            if (station && !enumerationValid(element, element->GetType()))
                return false;
            break;
        case DT_STRUCT:
        case DT_FB: {
            if (!station)
                break;
            const TypeRef ref = lookupType(element->GetType());
            if (!ref.found() || !IsValidComplexVar(element, ref.type))
                return false;
            break;
        }
        default: break;
        }
    }
    return true;
}

// The strict comparison for members that are not themselves structures or blocks. Name, reference
// name, type name, type ID and type index must all agree, the texts without regard to case. A type
// that is gone fails even when both sides say so. Structure members are not compared by reference
// ID, whatever compareArea says.
bool CIECPOU::CompareSimplePinOfComplexVar(CBaseDB* member, CBaseDB* definition, bool isStructMember, bool compareArea)
{
    if (!member || !definition)
        return false;
    if (!sameText(member->GetName(), definition->GetName()) || !sameText(member->GetRefName(), definition->GetRefName()))
        return false;
    if (!sameText(member->GetType(), definition->GetType()) || member->GetTypeID() != definition->GetTypeID() ||
        member->GetTypeID() == vp::TypeId::Gone || definition->GetTypeID() == vp::TypeId::Gone)
        return false;
    if (member->GetTypeIndex() != definition->GetTypeIndex())
        return false;
    if (!isStructMember && compareArea && member->GetRefID() != definition->GetRefID())
        return false;
    // Equal type names do not settle it for an array: the shown type must match too, and the
    // elements are then checked against their current definitions.
    if (member->GetTypeID() == DT_ARRAY) {
        auto* a = qobject_cast<CArrayDB*>(member);
        auto* b = qobject_cast<CArrayDB*>(definition);
        if (!a || !b || !sameText(a->GetArrayShowType(), b->GetArrayShowType()) || !IsValidArrayVar(a))
            return false;
    }
    // The stored initial value is tested against the definition's type, so a value that this type
    // no longer accepts makes the member outdated.
    if (member->GetTypeID() == DT_ENUM &&
        !CAppGlobalFunc::CheckEnumInitValue(definition->GetType(), member->GetInitValue()))
        return false;
    return true;
}

// Stops at the first external block with the POU's name, so at most one error is appended. Without
// a list or a target configuration no name is compared and the answer is true.
bool CIECPOU::CheckPOUNameForExternLib(QList<CError*>* errors)
{
    if (!errors)
        return true;
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (!target)
        return true;
    for (const QString& block : target->m_externalBlocks) {
        if (!sameText(block, GetPOUName()))
            continue;
        auto* error = new CError;
        error->SetErrorContent(QStringLiteral("POU '%1'名称与系统外部算法块重名，请重命名！").arg(GetPOUName()));
        error->SetErrorIndex(3202);
        // The element kind is the module type of the POU's language.
        error->SetErrorPosition(GetModuleTypeOfLanguage(), GetPOUName(), QString(), -1, -1, -1, -1);
        errors->append(error);
        return false;
    }
    return true;
}

// Checks the POU's own name, then its declared variables, then for a program the variables of its
// group. Nothing returns early, so the user gets all clashes at once.
bool CIECPOU::CheckDeclaredNames(QList<CError*>* errors)
{
    // A variable named like what a statement calls or declares with could
    // never be told apart from it at its use.
    const CCheckIdentifierName names;
    bool clean = true;
    // Takes ownership of the error and hands it to the list or deletes it. The result turns false
    // in both cases.
    auto refuse = [&](CError* error) {
        clean = false;
        if (errors)
            errors->append(error);
        else
            delete error;
    };
    if (names.IsNamedLikeTypeOrCallable(GetPOUName(), this))
        refuse(CCheckIdentifierName::PouNameInUseError(*this, GetModuleTypeOfLanguage()));
    if (const CLocalVarContainer* vars = GetLocalVarContainer()) {
        const struct {
            const QList<CBaseDB*>* list;
            int kind;
        } sections[] = {{&vars->m_inputs, LocalVarInput},
                        {&vars->m_outputs, LocalVarOutput},
                        {&vars->m_inOuts, LocalVarInOut},
                        {&vars->m_internals, LocalVarInternal}};
        for (const auto& section : sections)
            for (int row = 0; row < section.list->size(); ++row) {
                // Rows are counted from 0 here and reported from 1, so the first declaration of a
                // section is given as place 1.
                const CBaseDB* var = section.list->at(row);
                if (var && names.IsNamedLikeTypeOrCallable(var->GetName()))
                    refuse(CCheckIdentifierName::NameInUseError(var->GetName(), vp::ModuleType::LocalVar,
                                                                GetPOUName(), row + 1, section.kind));
            }
    }
    // A program's own variables live in its group.
    CStation* station = CAppGlobalFunc::GetStation();
    // Groups are stored under the upper-case name. For functions and function blocks the pointer
    // stays null and the last check is skipped.
    const CGlobalVarContainer* group =
        station && GetPOUType() == vp::PouType::Program ? station->GroupMap().value(GetPOUName().toUpper()) : nullptr;
    // Finding a group under the program's name is not enough; the flag confirms that it is a
    // program's group.
    if (group && group->GetGroupFlag() == vp::GroupFlag::Program) {
        const QList<CBaseDB*>& list = group->GetVarList();
        for (int row = 0; row < list.size(); ++row)
            if (list.at(row) && names.IsNamedLikeTypeOrCallable(list.at(row)->GetName()))
                refuse(CCheckIdentifierName::NameInUseError(list.at(row)->GetName(), vp::ModuleType::GroupVar,
                                                            group->GetGroupName(), row + 1, LocalVarInternal));
    }
    return clean;
}

// Decides whether a variable of this type may be declared in this POU. The recursion rules apply
// to function blocks only; elsewhere any name that is not empty is accepted.
bool CIECPOU::TypeCanBeDefined(const QString& typeName)
{
    if (typeName.isEmpty())
        return false;
    if (GetPOUType() != vp::PouType::FunctionBlock)
        return true;
    const QString upper = typeName.trimmed().toUpper();
    // A function block may not hold an instance of itself.
    if (sameText(upper, GetPOUName()))
        return false;
    bool fromLibrary = false;
    CPOU* pou = CGlobalFunc::GetPOU(upper, fromLibrary);
    // A name that is no POU, such as an elementary type or a structure, cannot bring in a block by
    // itself and is accepted. Whether such a type exists is not decided here.
    if (!pou)
        return true;
    // Functions and programs have no instances, so their names cannot serve as types.
    if (pou->GetPOUType() != vp::PouType::FunctionBlock)
        return false;
    // Nor one of a block that holds an instance of this one.
    auto* block = dynamic_cast<CIECPOU*>(pou);
    // If block B has a member of type A, declaring a B inside A is refused, since each instance
    // would then contain the other.
    return !(block && block->HasMemberOfType(GetPOUName()));
}

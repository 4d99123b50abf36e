/*
 * Turns a VarRecord, a name with its type text, into a variable object. makeVariable parses the
 * text and makeFromSpec picks the class; for a named type, resolve searches the station's types,
 * POUs and libraries, and the build methods call makeVariable again for each member, so nested
 * types unfold recursively. A shared stack of the types under construction ends that recursion
 * when a type contains itself. Failures come back as an error code, and with keepUnknown many of
 * them also yield a placeholder of type Gone, on which makeDeclaration builds to give an object
 * for every record.
 */
#include "VarFactory.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

namespace vp {
namespace {

// Structure and FB types being built, outermost first: a type met again
// below itself contains itself and can never be laid out.
QStringList& buildStack()
{
    // One stack serves every call, which is what lets a nested build see the types entered by the
    // builds around it.
    static QStringList stack;
    return stack;
}

// Holds a type name on the build stack for the length of a scope. Guards must end in the reverse
// order of their creation, as local variables do, because the destructor removes whatever is last.
class BuildGuard {
public:
    explicit BuildGuard(const QString& name) : m_key(name.trimmed().toUpper())
    {
        m_ok = !buildStack().contains(m_key) && buildStack().size() < kMaxTypeNesting;
        if (m_ok)
            buildStack().append(m_key);
    }
    ~BuildGuard()
    {
        // A guard that was refused pushed nothing, so it must not pop the entry of an outer build.
        if (m_ok)
            buildStack().removeLast();
    }
    bool ok() const { return m_ok; }

private:
    QString m_key;
    bool m_ok = false;
};

// Keeps the name, type text and other data of a declaration whose type cannot be built, so that it
// can still be shown and saved.
CBaseDB* placeholder(const VarRecord& record)
{
    auto* var = new CBaseDB(record.name, record.typeText.trimmed(), TypeId::Gone);
    var->ApplyRecord(record);
    return var;
}

// True when the type (or an array of it) names a structure or FB type that
// is being built right now.
bool embedsBuilding(const TypeSpec& spec)
{
    const TypeSpec* s = &spec;
    while (s && s->form == TypeSpec::Array)
        s = s->inner.get();
    return s && s->form == TypeSpec::Named && buildStack().contains(s->name.trimmed().toUpper());
}

// A structure or FB instance with the members its type gives.
template <typename Var>
CBaseDB* makeStructured(const VarRecord& record, const QString& typeName, int& err, bool keepUnknown,
                        bool (*build)(const QString&, QList<CBaseDB*>&, int&, bool))
{
    // The members are built before the variable exists, so a failure leaves no half-made object;
    // the build methods free what they had made.
    QList<CBaseDB*> members;
    if (!build(typeName, members, err, keepUnknown))
        return nullptr;
    auto* var = new Var;
    var->SetName(record.name);
    var->SetType(typeName);
    VarFactory::adopt(var, members);
    return var;
}

CBaseDB* makeFromSpec(const VarRecord& record, const TypeSpec& spec, int& err, bool keepUnknown)
{
    err = MakeVarError::Ok;
    CBaseDB* var = nullptr;
    switch (spec.form) {
    case TypeSpec::Elementary:
    case TypeSpec::Subrange:
        // A subrange is stored under the id of its elementary type, with the full text kept as
        // declared type so that the limits are not lost.
        var = new CBaseDB(record.name, spec.name, qint8(spec.elementaryId));
        if (spec.form == TypeSpec::Subrange)
            var->SetDeclaredType(spec.text());
        break;
    case TypeSpec::String: {
        auto* s = new CStringDB(record.name, spec.stringLength, QString());
        s->SetHasLength(spec.stringHasLength);
        var = s;
        break;
    }
    case TypeSpec::Array: {
        // Resolving the element type reads its name without entering a guard, so the cycle has to
        // be looked for here: while T is being built, a member that is an array of T ends as
        // Recursive.
        if (embedsBuilding(spec)) {
            err = MakeVarError::Recursive;
            return nullptr;
        }
        const qint8 elementId = VarFactory::typeIdOfSpec(spec.inner.get());
        if (elementId == TypeId::Gone) {
            err = MakeVarError::UnknownType;
            return keepUnknown ? placeholder(record) : nullptr;
        }
        var = new CArrayDB(record.name, spec.text());
        break;
    }
    case TypeSpec::Pointer: {
        // Only the target's type id is needed and no member is built, so a structure may hold a
        // pointer to itself.
        const qint8 targetId = VarFactory::typeIdOfSpec(spec.inner.get());
        if (targetId == TypeId::Gone) {
            err = MakeVarError::UnknownType;
            return keepUnknown ? placeholder(record) : nullptr;
        }
        var = new CPointerDB(record.name, spec.inner->text());
        break;
    }
    case TypeSpec::Named: {
        switch (VarFactory::resolve(spec.name)) {
        case VarFactory::Named::Enum:
            var = new CBaseDB(record.name, spec.name, TypeId::Enum);
            break;
        case VarFactory::Named::Struct:
            var = makeStructured<CStructDB>(record, spec.name, err, keepUnknown, &VarFactory::buildStructMembers);
            // Only an unknown type becomes a placeholder here. A Recursive error returns null even
            // with keepUnknown, so it passes up through all enclosing builds.
            if (!var)
                return (keepUnknown && err == MakeVarError::UnknownType) ? placeholder(record) : nullptr;
            break;
        case VarFactory::Named::FunctionBlock:
            var = makeStructured<CFunctionBlockDB>(record, spec.name, err, keepUnknown, &VarFactory::buildFBMembers);
            if (!var)
                return (keepUnknown && err == MakeVarError::UnknownType) ? placeholder(record) : nullptr;
            break;
        case VarFactory::Named::Unknown:
            err = MakeVarError::UnknownType;
            return keepUnknown ? placeholder(record) : nullptr;
        }
        break;
    }
    case TypeSpec::Invalid:
        err = MakeVarError::Syntax;
        return keepUnknown ? placeholder(record) : nullptr;
    }
    // ApplyRecord may overwrite the name the constructor settled on, so that name is put back
    // afterwards; the record's name serves if it was empty.
    const QString name = var->GetName();
    var->ApplyRecord(record);
    var->SetName(name.isEmpty() ? record.name : name);
    return var;
}

}  // namespace

// The order decides when a name exists twice: user types, library types, FB types, the station's
// POUs, then the base libraries. The out pointers are optional; type is set for an enum or
// structure, fbPou for a function block.
VarFactory::Named VarFactory::resolve(const QString& name, CBaseType** type, CPOU** fbPou)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return Named::Unknown;
    const QString key = name.trimmed().toUpper();
    CBaseType* t = nullptr;
    if (!station->UserTypes().LookupUserType(key, t))
        t = station->LibTypeMap().value(key);
    // A type of any other kind does not end the search; the name may still be a function block.
    if (t && (t->GetKind() == UserTypeKind::Enum || t->GetKind() == UserTypeKind::Struct)) {
        if (type)
            *type = t;
        return t->GetKind() == UserTypeKind::Enum ? Named::Enum : Named::Struct;
    }
    CPOU* pou = nullptr;
    if (auto* fbType = qobject_cast<CFunctionBlockType*>(station->FBTypeMap().value(key)))
        pou = fbType->GetPOU();
    // A POU that is a program or function is dropped again, so the libraries still get their turn.
    if (!pou && station->POUs().Lookup(key, pou) && pou->GetPOUType() != PouType::FunctionBlock)
        pou = nullptr;
    if (!pou) {
        if (CBaseLibContainer* libs = station->GetBaseLibContainer()) {
            QString libFile;
            CPOU* libPou = nullptr;
            if (libs->GetPOUAndLibName(key, libFile, libPou) && libPou &&
                libPou->GetPOUType() == PouType::FunctionBlock)
                pou = libPou;
        }
    }
    if (pou) {
        if (fbPou)
            *fbPou = pou;
        return Named::FunctionBlock;
    }
    return Named::Unknown;
}

qint8 VarFactory::typeIdOfSpec(const TypeSpec* spec)
{
    if (!spec)
        return TypeId::NoType;
    switch (spec->form) {
    case TypeSpec::Elementary:
    case TypeSpec::Subrange:
        return qint8(spec->elementaryId);
    case TypeSpec::String:
        return TypeId::String;
    case TypeSpec::Array:
        // An array is as unknown as its element type, at any depth, while a pointer counts as
        // Pointer whatever it points to.
        return typeIdOfSpec(spec->inner.get()) == TypeId::Gone ? TypeId::Gone : TypeId::Array;
    case TypeSpec::Pointer:
        return TypeId::Pointer;
    case TypeSpec::Named:
        switch (resolve(spec->name)) {
        case Named::Enum:
            return TypeId::Enum;
        case Named::Struct:
            return TypeId::Struct;
        case Named::FunctionBlock:
            return TypeId::FBInstance;
        case Named::Unknown:
            return TypeId::Gone;
        }
        break;
    case TypeSpec::Invalid:
        break;
    }
    return TypeId::NoType;
}

void VarFactory::adopt(CStructDB* var, const QList<CBaseDB*>& members)
{
    var->Adopt(members);
}

void VarFactory::adopt(CFunctionBlockDB* var, const QList<CBaseDB*>& members)
{
    var->Adopt(members);
}

// Looks through arrays and nested structures but not through pointers. Members whose type text
// does not parse are skipped.
bool VarFactory::structHasFBMember(const QString& typeName)
{
    CBaseType* t = nullptr;
    if (resolve(typeName, &t) != Named::Struct)
        return false;
    BuildGuard guard(typeName);
    // A structure met again below itself adds no new members, so false ends the recursion without
    // changing the answer.
    if (!guard.ok())
        return false;
    for (const CBaseDB* m : static_cast<CStructType*>(t)->GetMembers()) {
        TypeSpec spec;
        if (parseTypeText(m->GetDisplayType(), spec) != MakeVarError::Ok)
            continue;
        const TypeSpec* s = &spec;
        while (s->form == TypeSpec::Array && s->inner)
            s = s->inner.get();
        const qint8 id = typeIdOfSpec(s);
        if (id == TypeId::FBInstance || (id == TypeId::Struct && structHasFBMember(s->name)))
            return true;
    }
    return false;
}

// On success the caller owns the members in out; on failure out is empty and err tells why.
bool VarFactory::buildStructMembers(const QString& typeName, QList<CBaseDB*>& out, int& err, bool keepUnknown)
{
    out.clear();
    CBaseType* t = nullptr;
    if (resolve(typeName, &t) != Named::Struct) {
        err = MakeVarError::UnknownType;
        return false;
    }
    BuildGuard guard(typeName);
    if (!guard.ok()) {
        err = MakeVarError::Recursive;
        return false;
    }
    for (const CBaseDB* m : static_cast<CStructType*>(t)->GetMembers()) {
        VarRecord record = m->ToRecord();
        // With keepUnknown a member of unknown type comes back as a placeholder and the structure
        // is still built, which is why err is set to Ok at the end.
        CBaseDB* member = makeVariable(record, err, keepUnknown);
        if (!member) {
            qDeleteAll(out);
            out.clear();
            return false;
        }
        out.append(member);
    }
    err = MakeVarError::Ok;
    return true;
}

bool VarFactory::buildFBMembers(const QString& fbName, QList<CBaseDB*>& out, int& err, bool keepUnknown)
{
    out.clear();
    CPOU* pou = nullptr;
    if (resolve(fbName, nullptr, &pou) != Named::FunctionBlock || !pou || !pou->GetLocalVarContainer()) {
        err = MakeVarError::UnknownType;
        return false;
    }
    BuildGuard guard(fbName);
    if (!guard.ok()) {
        err = MakeVarError::Recursive;
        return false;
    }
    const CLocalVarContainer* locals = pou->GetLocalVarContainer();
    // This sets the member order of an instance: internals first, then inputs, outputs and
    // in-outs. It differs from the order of AllVars.
    for (const QList<CBaseDB*>* list : {&locals->m_internals, &locals->m_inputs, &locals->m_outputs, &locals->m_inOuts}) {
        for (const CBaseDB* m : *list) {
            CBaseDB* member = makeVariable(m->ToRecord(), err, keepUnknown);
            if (!member) {
                qDeleteAll(out);
                out.clear();
                return false;
            }
            out.append(member);
        }
    }
    err = MakeVarError::Ok;
    return true;
}

// With keepUnknown the result can be non-null while err still holds an error, so test err to learn
// whether the type was understood. An empty name gives null in either case.
CBaseDB* makeVariable(const VarRecord& record, int& err, bool keepUnknown)
{
    err = MakeVarError::Ok;
    if (record.name.trimmed().isEmpty()) {
        err = MakeVarError::BadName;
        return nullptr;
    }
    TypeSpec spec;
    err = parseTypeText(record.typeText, spec);
    if (err != MakeVarError::Ok)
        return keepUnknown ? placeholder(record) : nullptr;
    return makeFromSpec(record, spec, err, keepUnknown);
}

}  // namespace vp

namespace vp {

CBaseDB* makeDeclaration(const VarRecord& record)
{
    int err = 0;
    if (CBaseDB* var = makeVariable(record, err, true)) {
        // The test on the type id leaves placeholders and other types alone even if their record
        // has bitBool set.
        if (record.bitBool && var->GetTypeID() == TypeId::Bool) {
            // Sized by its bit, as the maker of a bit-addressed BOOL gives it.
            var->SetTypeID(TypeId::Bit);
            var->SetSize(0);
        }
        return var;
    }
    // Reached when makeVariable gives null despite keepUnknown: for an empty name, or for a type
    // that contains itself, such as A holding a B that holds an A.
    return placeholder(record);
}

}  // namespace vp

/*
 * Holds the editing rules for declaration tables and the follow-up work after an edit. applyField
 * checks and stores one cell of a VarRecord, and find and replace runs through it so that replaced
 * text obeys the same rules as typed text. renameTypeInProject carries a new type name into
 * structures, POUs and global groups. The announce functions then mark what was changed, stamp new
 * versions and notify the rest of the program; they do not edit declarations themselves.
 */
#include <projdata/DeclEdit.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/NameKey.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>

#include <QRegularExpression>

#include <memory>

namespace vp::decledit {

// The check runs on the text in the local 8-bit encoding, not on the Unicode string.
bool isValidName(const QString& name)
{
    return !name.isEmpty() && CoreFunc::IsValidSymbol(vp::local8::encode(name).constData());
}

QString fieldText(const VarRecord& record, int field)
{
    switch (field) {
    case Name:
        return record.name;
    case Type:
        return record.typeText;
    case Init:
        return record.initValue;
    case Address:
        return record.address;
    case Comment:
        return record.comment;
    default:
        return QString();
    }
}

// Changes the record only when the result is Changed. An equal value returns the Outcome as
// constructed, and a refused one returns the reason, with the detail in typeError or addressError.
Outcome applyField(int field, const QString& value, VarRecord& record, bool allowsAddress,
                   const std::function<bool(const QString&)>& nameTaken)
{
    Outcome out;
    const QString text = value.trimmed();
    switch (field) {
    case Name:
        // The comparison is case-sensitive, so turning "abc" into "ABC" is a real change and still
        // passes through nameTaken.
        if (text == record.name)
            return out;
        if (!isValidName(text)) {
            out.result = Result::BadName;
            return out;
        }
        if (nameTaken && nameTaken(text)) {
            out.result = Result::NameTaken;
            return out;
        }
        record.name = text;
        break;
    case Type: {
        // A different spelling of the same type, such as "int" for "INT", is no change and leaves
        // the stored text alone.
        if (text.compare(record.typeText, Qt::CaseInsensitive) == 0)
            return out;
        int err = vp::MakeVarError::Ok;
        // The variable is built just to learn whether the type is usable, and the unique_ptr
        // discards it on every path.
        std::unique_ptr<CBaseDB> probe(CAppGlobalFunc::MakeVars(record.name, text, err));
        if (!probe) {
            out.result = Result::BadType;
            out.typeError = err;
            return out;
        }
        record.typeText = text;
        // An initial value belongs to the old type and need not fit the new one. The retyped flag
        // tells the caller that this happened.
        record.initValue.clear();
        out.retyped = true;
        break;
    }
    case Init:
        if (text == record.initValue)
            return out;
        record.initValue = text;
        break;
    case Address:
        if (text.compare(record.address, Qt::CaseInsensitive) == 0)
            return out;
        // Empty text removes the address and skips both checks, so it works even where addresses
        // are not allowed.
        if (!text.isEmpty()) {
            CDirectVarInfo info;
            if (!allowsAddress) {
                out.result = Result::AddressNotAllowed;
                return out;
            }
            if (!CAppGlobalFunc::IsAddrValid(text, info)) {
                out.result = Result::BadAddress;
                out.addressError = info.error;
                return out;
            }
        }
        record.address = text.toUpper();
        break;
    case Comment:
        // Comments are compared and stored untrimmed, unlike the other fields, so leading and
        // trailing blanks count.
        if (value == record.comment)
            return out;
        record.comment = value;
        break;
    default:
        return out;
    }
    out.result = Result::Changed;
    return out;
}

bool matches(const QString& cell, const QString& find, bool wholeWord, bool matchCase)
{
    // Refusing an empty search text also protects replaced(), whose pattern would otherwise match
    // at every position of the cell.
    return !find.isEmpty() && CAppGlobalFunc::DoInSearch(cell, find, wholeWord, matchCase);
}

QString replaced(const QString& cell, const QString& find, const QString& replace, bool wholeWord, bool matchCase)
{
    // Escaping makes the search text literal, so "a.b" does not match "axb". With wholeWord, "Int"
    // is not found inside "Interval".
    QString pattern = QRegularExpression::escape(find);
    if (wholeWord)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    QRegularExpression re(pattern, matchCase ? QRegularExpression::NoPatternOption
                                             : QRegularExpression::CaseInsensitiveOption);
    QString out = cell;
    return out.replace(re, replace);
}

// Tells whether a member of this type would make the structure contain itself, directly or through
// other structures. Text that does not parse gives false, so a wrong type has to be caught
// elsewhere, as applyField does.
bool makesRecursion(const QString& structName, const QString& typeText)
{
    vp::TypeSpec spec;
    if (vp::parseTypeText(typeText, spec) != vp::MakeVarError::Ok)
        return false;
    // A pointer to the structure is no part of it.
    const vp::TypeSpec* inner = &spec;
    // Nested arrays are peeled off down to the element: ARRAY OF ARRAY OF S ends at S. Any other
    // form stops the loop and, unless it is a named type, gives false.
    while (inner->form == vp::TypeSpec::Array && inner->inner)
        inner = inner->inner.get();
    return inner->form == vp::TypeSpec::Named && CAppGlobalFunc::IsTtoTRecursion(structName, inner->name);
}

bool renameTypeIn(VarRecord& record, const QString& oldName, const QString& newName)
{
    const QString oldKey = vp::nameKey(oldName);
    if (oldKey.isEmpty() || newName.trimmed().isEmpty())
        return false;
    vp::TypeSpec spec;
    const bool parsed = vp::parseTypeText(record.typeText, spec) == vp::MakeVarError::Ok;
    // The root name of the parsed type decides, so "ARRAY[0..9] OF Motor" can match Motor. Text
    // that does not parse is compared as a whole.
    if (vp::nameKey(parsed ? spec.rootName() : record.typeText) != oldKey)
        return false;
    // Keywords, bounds and lengths are never a type's name: the whole word
    // is the named type wherever it stands.
    record.typeText = replaced(record.typeText, oldName.trimmed(), newName.trimmed(), true, false);
    return true;
}

// Looks in Common and Library groups other than the given one. The variable passed as except does
// not count, so one being edited need not collide with itself.
bool usedInOtherGlobalGroup(const CStation& station, const CGlobalVarContainer* group, const QString& name,
                            const CBaseDB* except)
{
    for (const CGlobalVarContainer* other : station.GetDBContainer().GroupList()) {
        if (other == group ||
            (other->GetGroupFlag() != vp::GroupFlag::Common && other->GetGroupFlag() != vp::GroupFlag::Library))
            continue;
        CBaseDB* var = nullptr;
        if (other->LookUp(name, var) && var != except)
            return true;
    }
    return false;
}

// The type given as own is skipped by address, so an enumeration may be checked against the others
// while it already contains the name.
bool enumValueInOtherType(CStation& station, const QObject* own, const QString& name)
{
    int value = 0;
    for (const QList<CBaseType*>* types : {&station.ProjectTypeList(), &station.LibTypeList()})
        for (const CBaseType* t : *types)
            if (const auto* e = qobject_cast<const CEnumType*>(t))
                if (e != own && e->LookupValue(name, value))
                    return true;
    return false;
}

}  // namespace vp::decledit

namespace vp::decledit {

// Returns the number of fields changed, not of hits: "aa" in one comment counts once however often
// the text occurs in it.
int replaceInRecord(VarRecord& record, const QList<int>& fields, const QString& find, const QString& replace,
                    bool wholeWord, bool matchCase, bool allowsAddress,
                    const std::function<bool(const QString&)>& nameTaken,
                    const std::function<bool(int field, const VarRecord&)>& extra)
{
    int count = 0;
    for (int field : fields) {
        const QString cell = fieldText(record, field);
        if (!matches(cell, find, wholeWord, matchCase))
            continue;
        // Each field is tried on a copy, so a refusal by applyField or by extra undoes that field
        // alone, and earlier accepted fields stay. Later fields see the updated record: once Type
        // has changed, Init is empty and no longer matches.
        VarRecord trial = record;
        const Outcome out =
            applyField(field, replaced(cell, find, replace, wholeWord, matchCase), trial, allowsAddress, nameTaken);
        if (out.result != Result::Changed || (extra && !extra(field, trial)))
            continue;
        record = trial;
        ++count;
    }
    return count;
}

// Returns the keys of the structures, POUs and groups that changed. Types in the library list and
// Library groups are not touched.
QStringList renameTypeInProject(CStation& station, const QString& oldName, const QString& newName)
{
    QStringList changed;
    // Members first: instances of the structures are built from them.
    for (CBaseType* type : station.ProjectTypeList())
        if (auto* s = qobject_cast<CStructType*>(type))
            if (s->RenameMemberType(oldName, newName) > 0)
                changed << vp::nameKey(s->GetName());
    const auto mark = [](CPOU* pou) {
        pou->SetPOUChanged(true);
        pou->SetPOUChangedForSave(true);
        pou->UpdataPouVarTimeID();
    };
    for (CPOU* pou : station.POUs().InOrder()) {
        QList<CPOU*> pous{pou};
        // The child POUs are handled together with their parent, but each is marked and reported
        // by itself, so an unchanged parent stays unmarked.
        pous += pou->GetChildPOUMap().InOrder();
        for (CPOU* p : qAsConst(pous))
            if (p->GetLocalVarContainer()->RenameType(oldName, newName) > 0) {
                mark(p);
                changed << vp::nameKey(p->GetPOUName());
            }
    }
    for (CGlobalVarContainer* group : station.GroupList()) {
        if (group->GetGroupFlag() == vp::GroupFlag::Library || group->RenameType(oldName, newName) == 0)
            continue;
        changed << vp::nameKey(group->GetGroupName());
        CPOU* program = nullptr;
        // The variables of a Program group belong to the program of the same name, so that program
        // has to be marked as well.
        if (group->GetGroupFlag() == vp::GroupFlag::Program && station.POUs().Lookup(group->GetGroupName(), program))
            mark(program);
    }
    // A program changed in its local variables and in its own group was added twice under one key.
    changed.removeDuplicates();
    return changed;
}

void announceLocalChange(CPOU* pou)
{
    if (!pou)
        return;
    pou->SetPOUChanged(true);
    pou->SetPOUChangedForSave(true);
    pou->UpdataPouVarTimeID();
    const quint8 type = pou->GetPOUType();
    // Only function blocks and functions go on: other code depends on their declared interface, so
    // they get a new version and a type change notice. Other POUs need just the marks above.
    if (type != vp::PouType::FunctionBlock && type != vp::PouType::Function)
        return;
    const QString k = vp::nameKey(pou->GetPOUName());
    // One stamp serves the POU, the version map and the registered type, so the three agree.
    // Asking for the time separately could give different values.
    const quint32 stamp = CAppGlobalFunc::GetCurTimeID();
    pou->SetPOUTypeVersion(stamp);
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        if (type == vp::PouType::FunctionBlock) {
            station->TypeVersionMap()[k] = stamp;
            if (CBaseType* registered = station->FBTypeMap().value(k))
                registered->SetVersion(stamp);
        } else {
            station->FunVersionMap()[k] = stamp;
        }
    }
    CAppGlobalFunc::UpdateTypeChange({k});
}

// The group may be null and then counts as an ordinary one. The program, if given, is marked as
// changed too.
void announceGroupChange(const CGlobalVarContainer* group, const QString& groupName, CPOU* program,
                         const QStringList& names)
{
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        const bool own = group && group->GetGroupFlag() == vp::GroupFlag::Program;
        // Variables of a Program group are flagged under a qualified name, for example
        // "Main.Speed", others under the bare name.
        for (const QString& name : names)
            station->GetCrossTable().SetPOUFlag(own ? groupName + QLatin1Char('.') + name : name);
        station->GetDBContainer().UpdateAddrMap();
    }
    if (program) {
        program->SetPOUChanged(true);
        program->SetPOUChangedForSave(true);
        program->UpdataPouVarTimeID();
    }
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{groupName});
}

// Type and version map receive the same stamp before UpdateTypeChange runs, so whatever reacts to
// the notice finds the new version already in place.
void announceTypeChange(CBaseType* type)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!type || !station)
        return;
    const QString key = vp::nameKey(type->GetName());
    type->SetVersion(CAppGlobalFunc::GetCurTimeID());
    station->TypeVersionMap()[key] = type->GetVersion();
    CAppGlobalFunc::UpdateTypeChange(QStringList{key});
}

// Clears the compile flag and sets the modified flag; both are needed, because an edit invalidates
// the last compilation and also leaves the project unsaved.
void markProjectChanged()
{
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

}  // namespace vp::decledit

// Model queries and updates, name rules, libraries, lookups and the debug
// relays of CAppGlobalFunc.

#include "AppState.h"

#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <common/OpcuaType.h>
#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

using vp::detail::app;

namespace {

// Map lookups and name comparisons below go through this one form, so a map filled with keys made
// in another way would not be found here.
QString key(const QString& name)
{
    return vp::nameKey(name);
}

// Reduces a type name to upper case without its library mark: "Motor [lib]" loses five characters,
// then the blank before them, and becomes "MOTOR". The second trim is what removes that blank.
QString stripLib(const QString& name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String("[LIB]"), Qt::CaseInsensitive))
        n.chop(5);
    return n.trimmed().toUpper();
}

// The root type a declaration names (element of arrays, target of pointers).
QString rootTypeOf(const CBaseDB* var)
{
    vp::TypeSpec spec;
    // Text that does not parse is used whole as the key, so a comparison with a type name then
    // simply fails unless the text is that name.
    if (vp::parseTypeText(var->GetDisplayType(), spec) != vp::MakeVarError::Ok)
        return key(var->GetDisplayType());
    return key(spec.rootName());
}

// Project types come first, so a project type hides a library type with the same name. The result
// is null when neither has it.
CBaseType* findType(CStation* station, const QString& name)
{
    CBaseType* t = nullptr;
    if (station->UserTypes().LookupUserType(name, t))
        return t;
    return station->LibTypeMap().value(key(name));
}

// Visits the variables of the global groups, then the locals of each POU and of its direct
// children. Channel points are not visited. The callbacks passed in this code only set values,
// which matters because the lists are being walked while they run.
void forEachVariable(CStation* station, const std::function<void(CBaseDB*)>& fn)
{
    for (CGlobalVarContainer* g : station->GroupList())
        for (CBaseDB* v : g->GetVarList())
            fn(v);
    for (CPOU* pou : station->POUs().InOrder()) {
        // Children such as actions hang below their parent and are not reached through the
        // station's own list, so they are added behind it.
        QList<CPOU*> pous{pou};
        pous += pou->GetChildPOUMap().InOrder();
        for (CPOU* p : qAsConst(pous))
            if (CLocalVarContainer* locals = p->GetLocalVarContainer())
                for (CBaseDB* v : locals->AllVars())
                    fn(v);
    }
}

// Gives the length of the leading name: 3 for "ARR[2].X", and the full length when there is no
// separator. Since mid() at the full length is empty, callers can split without a special case.
int firstSeparator(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) != QLatin1Char('.') && text.at(i) != QLatin1Char('['))
        ++i;
    return i;
}

// The underscore counts as part of a word, so a whole-word search for "A" does not hit "A_1".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

// --- groups and types -------------------------------------------------------------------

CGlobalVarContainer* CAppGlobalFunc::NewGlobalVarGroup(const QString& name, bool common)
{
    // Without a station there is nowhere to put the group, and a name with an empty key could not
    // be looked up again.
    CStation* station = GetStation();
    if (!station || key(name).isEmpty())
        return nullptr;
    // Asking twice for a name returns the same group. The flag of the existing group is kept even
    // when common asks for the other kind.
    if (CGlobalVarContainer* existing = station->GroupMap().value(key(name)))
        return existing;
    auto* group = new CGlobalVarContainer(name.trimmed(), common ? vp::GroupFlag::Common : vp::GroupFlag::Program);
    station->GetDBContainer().AddGroup(group);
    return group;
}

bool CAppGlobalFunc::DeleteGlobalGroup(const QString& name)
{
    CStation* station = GetStation();
    if (!station)
        return false;
    // RemoveGroup takes the group out of the station but hands it back alive, which makes this
    // method its owner until the delete below.
    CGlobalVarContainer* group = station->GetDBContainer().RemoveGroup(name, false);
    if (!group)
        return false;
    // The full names are built from the group and its variables, so the cross table must be marked
    // before the group is cleared and deleted.
    for (const CBaseDB* var : group->GetVarList())
        station->GetCrossTable().SetPOUFlag(group->FullName(var));
    group->DoClearAfterDel();
    delete group;
    return true;
}

QMap<QString, bool> CAppGlobalFunc::GetOPCUANameList()
{
    CStation* station = GetStation();
    return station && station->GetBaseDpContainer() ? station->GetBaseDpContainer()->GetOPCUAList()
                                                    : QMap<QString, bool>();
}

namespace {

// The hardware node's object name that a channel point is grouped under, upper-cased.
QString pointGroup(CBaseDPContainer* dp, const CPhysicalPointDB* point)
{
    // The module number of the point is looked up in the hardware container. Callers compare the
    // result with keys from key(), hence the upper case.
    return dp->GetObjectName(uint(point->m_iModuleID)).toUpper();
}

}  // namespace

// Publishes variables given as "group,name". Each entry is searched first among the global groups
// and then among the channel points; entries that cannot be resolved are skipped without stopping
// the rest.
void CAppGlobalFunc::SendVarToOpcua(const QList<QString>& entries)
{
    CStation* station = GetStation();
    if (!station || entries.isEmpty())
        return;
    CBaseDPContainer* dp = station->GetBaseDpContainer();
    const QMap<QString, CPhysicalPointDB*>* points = dp ? dp->GetPhyVars() : nullptr;
    for (const QString& entry : entries) {
        // The first comma splits the entry, so later commas would belong to the name. An entry
        // without a comma names no group and is ignored.
        const int comma = entry.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString group = key(entry.left(comma));
        const QString name = key(entry.mid(comma + 1));
        CBaseDB* var = nullptr;
        if (CGlobalVarContainer* vars = station->GroupMap().value(group, nullptr))
            vars->LookUp(name, var);
        if (!var && points) {
            // Points are keyed by name alone, so the group must be checked as well; otherwise an
            // entry for another module would publish this point.
            CPhysicalPointDB* point = points->value(name, nullptr);
            if (point && pointGroup(dp, point) == group)
                var = point;
        }
        // A variable whose type has no OPC UA form stays unpublished, although its entry is still
        // part of the signal below.
        if (var && isOpcuaType(var))
            var->SetPublish(true);
    }
    // Listeners get the entries as they came in, including those that matched nothing, so they
    // cannot take the list as a list of published variables.
    emit station->NotifySendVarToOpcua(entries);
}

// Collects the published variables and channel points as group key, then name key, then pointer.
// The pointers are borrowed from the station, so the map must not outlive the variables in it.
void CAppGlobalFunc::GetOPCUAVarMap(QMap<QString, QMap<QString, CBaseDB*>>& out, const QStringList* groups)
{
    out.clear();
    CStation* station = GetStation();
    if (!station)
        return;
    // No list at all means every group, while an empty list selects none: wanted stays empty and
    // taken() then refuses each group.
    QSet<QString> wanted;
    if (groups)
        for (const QString& g : *groups)
            wanted.insert(key(g));
    auto taken = [&](const QString& group) { return !groups || wanted.contains(group); };
    for (CGlobalVarContainer* vars : station->GroupList()) {
        if (!vars)
            continue;
        const QString group = key(vars->GetGroupName());
        if (!taken(group))
            continue;
        for (CBaseDB* var : vars->GetVarList())
            if (var && var->GetPublish())
                out[group].insert(key(var->GetName()), var);
    }
    CBaseDPContainer* dp = station->GetBaseDpContainer();
    const QMap<QString, CPhysicalPointDB*>* points = dp ? dp->GetPhyVars() : nullptr;
    if (!points)
        return;
    // Points come after the groups, so a point with the same group and name key replaces the
    // variable already entered, since insert() overwrites.
    for (CPhysicalPointDB* point : *points) {
        if (!point || !point->GetPublish())
            continue;
        const QString group = pointGroup(dp, point);
        // A point whose module has no object name has no group to be listed under and is left out.
        if (!group.isEmpty() && taken(group))
            out[group].insert(key(point->GetName()), point);
    }
}

CGlobalVarContainer* CAppGlobalFunc::LookupGlobalVarContainer(const QString& name)
{
    CStation* station = GetStation();
    return station ? station->GroupMap().value(key(name)) : nullptr;
}

void CAppGlobalFunc::GlobalVarGroupChanged(const QStringList& groups)
{
    if (CStation* station = GetStation())
        emit station->notifyGlobalVarGroupChanged(groups);
}

void CAppGlobalFunc::GlobalVarGroupChanged(const QString& display, const QString& group)
{
    // The display name plays no part in the signal; the call just becomes a list with one group.
    Q_UNUSED(display)
    GlobalVarGroupChanged(QStringList{group});
}

// Carries a type change through the project: finds what is built on the changed types, gives those
// dependants a new version, refreshes the variable containers, marks the affected POUs and cross
// table entries, and sends the signal last, so listeners see the finished state.
void CAppGlobalFunc::UpdateTypeChange(const QStringList& upperNames)
{
    CStation* station = GetStation();
    if (!station)
        return;
    QSet<QString> changed;
    for (const QString& n : upperNames)
        if (!stripLib(n).isEmpty())
            changed.insert(stripLib(n));
    // An input of blanks or bare "[LIB]" marks leaves nothing to do, and the compile flag then
    // stays as it was.
    if (changed.isEmpty())
        return;
    // Types and function blocks built on a changed type change with it.
    const QSet<QString> direct = changed;
    // Repeats until a full pass adds nothing, because a type may stand in the list before the one
    // it depends on. Say C contains B, B contains A, and C comes first: with A changed, pass one
    // adds B, pass two adds C, pass three ends the loop. The set only grows and names are finite,
    // so it ends even for types that refer to each other.
    for (bool grew = true; grew;) {
        grew = false;
        QList<CBaseType*> types = station->ProjectTypeList() + station->LibTypeList();
        for (CBaseType* t : qAsConst(types)) {
            const auto* s = qobject_cast<CStructType*>(t);
            if (!s || changed.contains(key(t->GetName())))
                continue;
            for (const CBaseDB* m : s->GetMembers()) {
                // rootTypeOf looks through arrays and pointers, so a member that is an array of a
                // changed type, or a pointer to one, counts as a use.
                if (changed.contains(rootTypeOf(m))) {
                    changed.insert(key(t->GetName()));
                    grew = true;
                    break;
                }
            }
        }
        for (CPOU* pou : station->POUs().InOrder()) {
            // Only function blocks act as types for other declarations; programs and functions
            // that use a changed type are handled in the marking loop below.
            if (pou->GetPOUType() != vp::PouType::FunctionBlock || changed.contains(key(pou->GetPOUName())))
                continue;
            for (const CBaseDB* v : pou->GetLocalVarContainer()->AllVars()) {
                if (changed.contains(rootTypeOf(v))) {
                    changed.insert(key(pou->GetPOUName()));
                    grew = true;
                    break;
                }
            }
        }
    }
    // Taken from a set, so the order of the names is arbitrary, also in the signal; no receiver
    // may rely on it.
    const QStringList list(changed.begin(), changed.end());
    // Dependants get a new version; the callers stamp the types they changed.
    const quint32 stamp = GetCurTimeID();
    for (const QString& name : list) {
        // These are the types the caller passed in; stamping them here would overwrite the version
        // the caller has given them.
        if (direct.contains(name))
            continue;
        if (CBaseType* t = findType(station, name))
            t->SetVersion(stamp);
        // A block's registry entry carries the version a reopen gives it.
        if (CBaseType* block = station->FBTypeMap().value(name))
            block->SetVersion(stamp);
        // The check comes first because operator[] would otherwise create an entry for a name that
        // had no version.
        if (station->TypeVersionMap().contains(name))
            station->TypeVersionMap()[name] = stamp;
    }
    for (CGlobalVarContainer* g : station->GroupList())
        g->UpdateGlobalVar(list);
    for (CPOU* pou : station->POUs().InOrder()) {
        bool uses = false;
        QList<CPOU*> pous{pou};
        pous += pou->GetChildPOUMap().InOrder();
        // A use inside a child, such as an action, marks the parent POU, since the flag below is
        // set on the top POU alone.
        for (CPOU* p : qAsConst(pous)) {
            CLocalVarContainer* locals = p->GetLocalVarContainer();
            for (const CBaseDB* v : locals->AllVars())
                uses = uses || changed.contains(rootTypeOf(v));
            locals->UpdateLocalVar(list);
        }
        // A program keeps variables in a group of its own besides its local table, so both places
        // have to be searched for uses.
        if (const CGlobalVarContainer* g = station->GetDBContainer().LookupPRGVarContainer(pou->GetPOUName()))
            for (const CBaseDB* v : g->GetVarList())
                uses = uses || changed.contains(rootTypeOf(v));
        if (uses)
            pou->SetPOUChanged(true);
    }
    for (const QString& name : list)
        station->GetCrossTable().SetPOUFlag(name);
    // The last compile was made with the old layout of these types, so the project no longer
    // counts as compiled.
    SetCompileProjectFlag(0);
    emit station->notifyTypeChanged(list);
}

// Sorts a type text by its outermost form: an array is Array whatever its elements are, and the
// element type is not checked. Only a plain name needs the station, to tell an enumeration, a
// structure and a function block apart.
int CAppGlobalFunc::GetTypeClass(const QString& typeName)
{
    vp::TypeSpec spec;
    if (vp::parseTypeText(typeName, spec) != vp::MakeVarError::Ok)
        return vp::TypeClass::Unknown;
    switch (spec.form) {
    case vp::TypeSpec::Elementary:
    case vp::TypeSpec::Subrange:
        return vp::TypeClass::Elementary;
    case vp::TypeSpec::String:
        return vp::TypeClass::String;
    case vp::TypeSpec::Array:
        return vp::TypeClass::Array;
    case vp::TypeSpec::Pointer:
        return vp::TypeClass::Pointer;
    case vp::TypeSpec::Named: {
        CStation* station = GetStation();
        if (!station)
            return vp::TypeClass::Unknown;
        // A type of some other kind does not end the search; the name is still tried as a function
        // block below.
        if (CBaseType* t = findType(station, spec.name)) {
            if (t->GetKind() == vp::UserTypeKind::Enum)
                return vp::TypeClass::Enum;
            if (t->GetKind() == vp::UserTypeKind::Struct)
                return vp::TypeClass::Struct;
        }
        CPOU* pou = nullptr;
        // A block can be known from the registry, from a POU of the project or from a library. The
        // library is asked last, when the two cheaper lookups have failed.
        if (station->FBTypeMap().contains(key(spec.name)) ||
            (station->POUs().Lookup(spec.name, pou) && pou->GetPOUType() == vp::PouType::FunctionBlock) ||
            IsUserFBTypeInLibrary(spec.name) == 1)
            return vp::TypeClass::FunctionBlock;
        return vp::TypeClass::Unknown;
    }
    case vp::TypeSpec::Invalid:
        break;
    }
    return vp::TypeClass::Unknown;
}

// Yields the UTC time in seconds, but at least one more than the last value given. Two calls in
// second 1000 return 1000 and 1001, so version stamps taken close together still differ. The value
// may therefore run slightly ahead of the clock.
quint32 CAppGlobalFunc::GetCurTimeID()
{
    const quint32 now = quint32(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    app().lastTimeId = qMax(now, app().lastTimeId + 1);
    return app().lastTimeId;
}

bool CAppGlobalFunc::IsAddrValid(const QString& text)
{
    CDirectVarInfo info;
    return IsAddrValid(text, info);
}

// Parses a direct address from left to right: area letter, optional size letter, then one number,
// or two for a bit. On failure info.error holds the reason and the other fields keep what was read
// so far, so they count only when the result is true.
bool CAppGlobalFunc::IsAddrValid(const QString& text, CDirectVarInfo& info)
{
    info = CDirectVarInfo();
    const QString t = text.trimmed().toUpper();
    auto fail = [&info](const QString& why) {
        info.error = why;
        return false;
    };
    // Three characters are the least an address needs, which also makes the reads at positions 1
    // and 2 below valid.
    if (t.size() < 3 || t.at(0) != QLatin1Char('%'))
        return fail(QStringLiteral("地址必须以%开头"));
    switch (t.at(1).unicode()) {
    case 'I':
        info.area = vp::Area::I;
        break;
    case 'Q':
        info.area = vp::Area::Q;
        break;
    case 'M':
        info.area = vp::Area::M;
        break;
    case 'S':
        info.area = vp::Area::S;
        break;
    case 'F':
        info.area = vp::Area::F;
        break;
    case 'G':
        info.area = vp::Area::Temp;
        break;
    default:
        return fail(QStringLiteral("地址区域非法"));
    }
    int pos = 2;
    const QChar size = t.at(pos);
    // Without a size letter the address is taken as a bit, so "%M3.4" is read like "%MX3.4", but
    // attr keeps its default.
    bool bitAddress = true;
    if (size.isLetter()) {
        info.attr = quint8(size.unicode());
        switch (size.unicode()) {
        case 'X':
            info.sizeCode = vp::AddrSize::Bit;
            break;
        case 'B':
            info.sizeCode = vp::AddrSize::Byte;
            bitAddress = false;
            break;
        case 'W':
            info.sizeCode = vp::AddrSize::Word;
            bitAddress = false;
            break;
        case 'D':
            info.sizeCode = vp::AddrSize::DWord;
            bitAddress = false;
            break;
        case 'L':
            info.sizeCode = vp::AddrSize::LWord;
            bitAddress = false;
            break;
        default:
            return fail(QStringLiteral("地址长度标识非法"));
        }
        ++pos;
    }
    const QStringList parts = t.mid(pos).split(QLatin1Char('.'));
    // A bit needs exactly word and bit number, other sizes exactly one number: "%MX3" and "%MW3.1"
    // both fail here.
    if (parts.isEmpty() || parts.size() > 2 || (parts.size() == 2 && !bitAddress) || (parts.size() == 1 && bitAddress))
        return fail(QStringLiteral("地址格式非法"));
    // At most nine digits per part keep the conversions and the products below far from overflow
    // in 64 bits; the true limit is tested on the finished offset.
    for (const QString& p : parts)
        if (p.isEmpty() || !std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); }) || p.size() > 9)
            return fail(QStringLiteral("地址格式非法"));
    // Bit addresses count bits in 16-bit words (%MXw.b is bit 16w + b), the
    // others count units of their size (%MWn is bytes 2n and 2n + 1); the
    // description carries the bit offset or the byte offset accordingly.
    const quint64 n = parts.at(0).toULongLong();
    quint64 offset = 0;
    if (bitAddress) {
        const uint bit = parts.at(1).toUInt();
        if (bit > 15)
            return fail(QStringLiteral("位地址必须在0到15之间"));
        // For "%MX2.13" this is 16 * 2 + 13 = 45, and the bit within its byte is 45 % 8 = 5.
        offset = 16 * n + bit;
        info.bit = quint8(offset % 8);
    } else {
        offset = n * info.sizeCode;
    }
    // The largest bit address that passes is word 134217727, bit 15, which gives 2147483647
    // exactly.
    if (offset > 0x7FFFFFFFull)
        return fail(QStringLiteral("地址超出范围"));
    info.offset = quint32(offset);
    return true;
}

// Lists count consecutive addresses from start and gives the one after them in next. "%MX3.15"
// with a count of 2 yields "%MX3.15" and "%MX4.0", with "%MX4.1" as next. A bad start returns
// false with both outputs empty.
bool CAppGlobalFunc::DirectAddressRun(const QString& start, quint32 count, QString& next, QStringList* names)
{
    next.clear();
    if (names)
        names->clear();
    CDirectVarInfo info;
    // An address without a size letter has attr 0 and is refused, because the prefix below is cut
    // as three characters and would swallow the first digit.
    if (!IsAddrValid(start, info) || info.attr == 0)
        return false;
    const QString t = start.trimmed().toUpper();
    const QString prefix = t.left(3);
    const QStringList parts = t.mid(3).split(QLatin1Char('.'));
    auto name = [&](quint64 unit) {
        // Undoes the bit numbering: unit 64 becomes word 4, bit 0, so a run steps into the next
        // word after bit 15.
        if (info.sizeCode == vp::AddrSize::Bit)
            return prefix + QString::number(unit / 16) + QLatin1Char('.') + QString::number(unit % 16);
        return prefix + QString::number(unit);
    };
    // Bits are numbered 16w + b, every other size by its unit number.
    const quint64 first =
        info.sizeCode == vp::AddrSize::Bit ? 16 * parts.at(0).toULongLong() + parts.at(1).toUInt() : parts.at(0).toULongLong();
    if (names)
        for (quint64 i = 0; i < count; ++i)
            names->append(name(first + i));
    // With a count of 0 this is the start address itself in normal form, for example "%MW7" for
    // "%mw007".
    next = name(first + count);
    return true;
}

// Resolves "TYPE#NAME" within that one type, and a bare "NAME" in the first enumeration that has
// it. When several enumerations share a name, the order of the list decides, with project types
// before library types. typeName is written only on success.
bool CAppGlobalFunc::IsEnumConst(const QString& name, int& value, QString* typeName)
{
    CStation* station = GetStation();
    if (!station)
        return false;
    const QString text = name.trimmed();
    const int hash = text.indexOf(QLatin1Char('#'));
    QList<CBaseType*> types = station->ProjectTypeList() + station->LibTypeList();
    // A "#" at the very start has no type before it, so such a text goes through the search for
    // bare names.
    if (hash > 0) {
        const auto* e = qobject_cast<const CEnumType*>(findType(station, text.left(hash)));
        if (!e || !e->LookupValue(text.mid(hash + 1), value))
            return false;
        if (typeName)
            *typeName = e->GetName();
        return true;
    }
    for (const CBaseType* t : qAsConst(types)) {
        const auto* e = qobject_cast<const CEnumType*>(t);
        if (e && e->LookupValue(text, value)) {
            if (typeName)
                *typeName = e->GetName();
            return true;
        }
    }
    return false;
}

bool CAppGlobalFunc::CheckEnumInitValue(const QString& typeName, const QString& initValue)
{
    const QString init = initValue.trimmed();
    // An empty initial value means none was given and is accepted before the type is even looked
    // up.
    if (init.isEmpty())
        return true;
    CStation* station = GetStation();
    const auto* e = station ? qobject_cast<const CEnumType*>(findType(station, typeName)) : nullptr;
    if (!e)
        return false;
    int value = 0;
    const int hash = init.indexOf(QLatin1Char('#'));
    // A value with a prefix must name the declared type itself; a constant of another enumeration
    // is refused even if its name exists here too.
    if (hash > 0)
        return key(init.left(hash)) == key(typeName) && e->LookupValue(init.mid(hash + 1), value);
    return e->LookupValue(init, value);
}

// Builds a variable from name and type text alone; the other fields of the record keep their
// defaults. The outcome is reported through err.
CBaseDB* CAppGlobalFunc::MakeVars(const QString& name, const QString& typeText, int& err)
{
    vp::VarRecord record;
    record.name = name.trimmed();
    record.typeText = typeText;
    return vp::makeVariable(record, err, false);
}

// --- name rules ---------------------------------------------------------------------------

bool CAppGlobalFunc::IsWindowsReservedWord(const QString& name)
{
    // Windows reserves device names with an extension too, so the part before the first dot
    // decides: "con.txt" counts as CON.
    QString base = name.trimmed().toUpper();
    const int dot = base.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        base = base.left(dot);
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    if (reserved.contains(base))
        return true;
    // Exactly one digit from 1 to 9 may follow, so COM1 and LPT9 are reserved while COM0 and COM10
    // are not.
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
    return false;
}

// Tests the form of the name first, then whether something in the station already has it. An
// existing object therefore fails against its own name, so a rename to the same name must be
// sorted out by the caller.
bool CAppGlobalFunc::IsValidPOUOrTaskName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > 32 || !CoreFunc::IsValidSymbol(vp::local8::encode(n).constData()) ||
        IsWindowsReservedWord(n))
        return false;
    CStation* station = GetStation();
    // With no station open there is nothing to clash with, and the form alone decides.
    if (!station)
        return true;
    // A name is one thing only: a POU, a group, a task, a type or a node of
    // the POU tree (folders, actions) already holding it refuses it.
    const QString upper = key(n);
    if (station->POUs().Lookup(upper) || station->GroupMap().contains(upper) ||
        station->Tasks().GetCurrentTask(n) || findType(station, n))
        return false;
    for (const CPOUTreeNode* node : station->PouTreeMap()) {
        if (!node)
            continue;
        const QString nodeName = node->GetNodeName();
        // Node names can carry a type suffix. "MAIN(PRG)" is cut at the bracket to "MAIN" before
        // comparing, otherwise the clash would go unnoticed.
        const int bracket = nodeName.indexOf(QLatin1Char('('));
        if ((bracket >= 0 ? nodeName.left(bracket) : nodeName).compare(n, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool CAppGlobalFunc::IsRecipeOrRecipeFUNName(const QString&)
{
    return false;
}

bool CAppGlobalFunc::IsRecipeFUN(const QString&)
{
    return false;
}

bool CAppGlobalFunc::GetRecipeIECName(const QString&, int& index)
{
    // The index is set to -1 even though the answer is fixed, so a caller that reads it does not
    // see an old value.
    index = -1;
    return false;
}

// Tells whether b is a or contains a, which would make a structure contain itself if b became a
// member of a. With a member of type A inside B, the pair (A, B) gives true. Pointers count like
// plain members because rootTypeOf returns their target.
bool CAppGlobalFunc::IsTtoTRecursion(const QString& a, const QString& b)
{
    const QString ka = stripLib(a);
    const QString kb = stripLib(b);
    if (ka.isEmpty() || kb.isEmpty())
        return false;
    // A type inside itself is the shortest cycle, and it is caught even without a station.
    if (ka == kb)
        return true;
    CStation* station = GetStation();
    if (!station)
        return false;
    // Does b contain a (through structure members at any depth)?
    QSet<QString> seen;
    QList<QString> todo{kb};
    while (!todo.isEmpty()) {
        const QString t = todo.takeFirst();
        // Types reached by several paths are expanded once, which also ends the walk when the
        // stored types already form a cycle.
        if (seen.contains(t))
            continue;
        seen.insert(t);
        const auto* s = qobject_cast<const CStructType*>(findType(station, t));
        // Elementary types, enumerations and function blocks have no structure members to follow,
        // so the search stops at them.
        if (!s)
            continue;
        for (const CBaseDB* m : s->GetMembers()) {
            const QString r = rootTypeOf(m);
            if (r == ka)
                return true;
            todo.append(r);
        }
    }
    return false;
}

// Covers project types, library types and the registry of function blocks. A "[LIB]" mark is not
// stripped here, so the plain name has to be passed.
bool CAppGlobalFunc::checkNameUsedByDataType(const QString& name)
{
    CStation* station = GetStation();
    if (!station)
        return false;
    const QString k = key(name);
    return station->ProjectTypeMap().contains(k) || station->LibTypeMap().contains(k) ||
           station->FBTypeMap().contains(k);
}

// A POU counts as a system one through its library: the file it comes from must be among those
// IsSysLibFile accepts.
bool CAppGlobalFunc::IsSYSPou(const QString& upperName)
{
    CStation* station = GetStation();
    CBaseLibContainer* libs = station ? station->GetBaseLibContainer() : nullptr;
    if (!libs)
        return false;
    QString libFile;
    CPOU* pou = nullptr;
    return libs->GetPOUAndLibName(key(upperName), libFile, pou) && IsSysLibFile(libFile);
}

bool CAppGlobalFunc::IsChanVar(const QString& name)
{
    CStation* station = GetStation();
    return station && station->GetBaseDpContainer() &&
           station->GetBaseDpContainer()->GetChannelLabelMap().contains(key(name));
}

// Checks the rules in order and reports the first one broken. showMessage affects just the warning
// box; the result is the same without it.
bool CAppGlobalFunc::isProjectNameValid(const QString& name, bool showMessage)
{
    const QString n = name.trimmed();
    QString why;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    if (n.isEmpty())
        why = QStringLiteral("工程名称不能为空！");
    else if (std::any_of(n.begin(), n.end(), [](QChar c) { return bad.contains(c) || c.unicode() < 0x20; }))
        why = QStringLiteral("工程名称不能包含字符\\ / : * ? \" < > |！");
    else if (n == QLatin1String(".") || n == QLatin1String(".."))
        why = QStringLiteral("工程名称非法！");
    else if (IsWindowsReservedWord(n))
        why = QStringLiteral("工程名称不能是系统保留字！");
    else if (vp::local8::byteLength(n) > 64)
        why = QStringLiteral("工程名称长度不能超过64个字节！");
    if (why.isEmpty())
        return true;
    if (showMessage)
        vp::ui::warning(GetMainWin(), QStringLiteral("警告"), why);
    return false;
}

// --- authority --------------------------------------------------------------------------

bool CAppGlobalFunc::IsPOUExportAuthority(CPOU* pou)
{
    // Export follows the edit rule, so a change to the password check applies to both.
    return IsPOUEditAuthority(pou);
}

bool CAppGlobalFunc::IsPOUEditAuthority(CPOU* pou)
{
    if (!pou)
        return false;
    // The password belongs to the outermost POU. A child such as an action is judged by that
    // owner, so unlocking the parent unlocks its children too.
    CPOU* owner = pou;
    while (owner->GetFatherPOU())
        owner = owner->GetFatherPOU();
    return !owner->hasRreadWritePasswd() || owner->IsPasswordEntered();
}

// --- libraries --------------------------------------------------------------------------

int CAppGlobalFunc::IsUserFBTypeInLibrary(const QString& name)
{
    CPOU* pou = nullptr;
    return IsUserFBTypeInLibrary(name, pou);
}

// Returns 1 if a library has a function block of this name, else 0. With 0, pou may still point to
// a library POU of another type, so callers must go by the result and not by the pointer.
int CAppGlobalFunc::IsUserFBTypeInLibrary(const QString& name, CPOU*& pou)
{
    pou = nullptr;
    CStation* station = GetStation();
    CBaseLibContainer* libs = station ? station->GetBaseLibContainer() : nullptr;
    QString libFile;
    if (!libs || !libs->GetPOUAndLibName(key(name), libFile, pou) || !pou)
        return 0;
    return pou->GetPOUType() == vp::PouType::FunctionBlock ? 1 : 0;
}

bool CAppGlobalFunc::IsSysLibFile(const QString& fileName)
{
    // Only the file name counts, without its folder, so the same library is recognised wherever it
    // lies.
    const QString base = vp::baseName(vp::normalizePath(fileName)).trimmed();
    // The default libraries and the catalogue belong to the current target, so without a target no
    // file counts as a system library.
    if (base.isEmpty() || !app().trg)
        return false;
    for (const QString& lib : qAsConst(app().trg->m_defaultLibraries))
        if (vp::baseName(lib).compare(base, Qt::CaseInsensitive) == 0)
            return true;
    for (const tagLibCatalog& entry : qAsConst(app().trg->m_libCatalogs.entries))
        if (vp::baseName(entry.file).compare(base, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CLibContainer* CAppGlobalFunc::GetLibContainer()
{
    return app().libContainer;
}

void CAppGlobalFunc::SetLibContainer(CLibContainer* container)
{
    app().libContainer = container;
}

// Hands out the list itself, not a copy: what a caller adds or removes is at once what
// GetAutoUpdataFailSeq sees.
QStringList* CAppGlobalFunc::GetNeedUpdateLib()
{
    return &app().needUpdateLib;
}

// Also the live map. Entries must be stored under key(library name), since that is how
// GetAutoUpdataFailSeq looks up the users of a library.
QMap<QString, QStringList*>* CAppGlobalFunc::GetLibDependMap()
{
    return &app().libDepend;
}

void CAppGlobalFunc::SetLibUpdatePrjPath(const QString& path) { app().libUpdatePrjPath = path; }
QString CAppGlobalFunc::GetLibUpdatePrjPath() { return app().libUpdatePrjPath; }
void CAppGlobalFunc::SetLibAutoUpdataName(const QString& name) { app().libAutoUpdateName = name; }
QString CAppGlobalFunc::GetLibAutoUpdataName() { return app().libAutoUpdateName; }

// Example: A fails, its users are B and C, and C and D are pending. The result is "A, C", because
// B is not pending and D does not use A.
QString CAppGlobalFunc::GetAutoUpdataFailSeq(const QString& name)
{
    // The library itself and the pending libraries that use it: none of
    // them can be rebuilt once it failed.
    QStringList failing{name.trimmed()};
    const QStringList* users = app().libDepend.value(key(name), nullptr);
    if (users)
        for (const QString& pending : app().needUpdateLib)
            for (const QString& user : *users)
                if (key(user) == key(pending) && !failing.contains(pending, Qt::CaseInsensitive))
                    failing << pending;
    return failing.join(QStringLiteral(", "));
}

bool CAppGlobalFunc::IsLibContentSupportHelp(const QString& name)
{
    // completeBaseName drops the last suffix alone, so "a.b.lib" leads to the stem "a.b" before it
    // is made fit for a file name.
    const QString stem = vp::detail::safeFileStem(QFileInfo(vp::baseName(name)).completeBaseName());
    // The help page is searched without regard to case, so it is also found on file systems that
    // tell upper and lower case apart.
    return QFileInfo::exists(vp::findPathNoCase(GetLibRefPath() + QStringLiteral("/Help"), stem + QStringLiteral(".htm")));
}

void CAppGlobalFunc::SetHelpURL(const QString& url, int kind)
{
    app().helpUrl = url;
    app().helpKind = kind;
}

QString CAppGlobalFunc::GetHelpURL()
{
    return app().helpUrl;
}

// --- lookups -----------------------------------------------------------------------------

bool CAppGlobalFunc::LookupMonitorVar(const QString& name, CBaseDB*& var)
{
    var = nullptr;
    CStation* station = GetStation();
    const QString text = name.trimmed();
    if (!station || text.isEmpty())
        return false;
    // Splits "ARR[2].X" into the head "ARR" and the member path "[2].X", which keeps its separator
    // for lookupMemberPath.
    const int first = firstSeparator(text);
    const QString head = text.left(first);
    CBaseDB* start = nullptr;
    // A global variable takes precedence over a POU of the same name. If its member path does not
    // resolve, the search ends here and the POU form is not tried.
    if (station->GetDBContainer().LookUp(head, start))
        return vp::lookupMemberPath(start, text.mid(first), var);
    // "PRG.VAR" or "POU.VAR" (a local of the POU).
    if (first < text.size() && text.at(first) == QLatin1Char('.')) {
        const QString rest = text.mid(first + 1);
        // Second split for the qualified form: "MAIN.ST1.X" has the head "MAIN", then the variable
        // "ST1" and the member path ".X".
        const int second = firstSeparator(rest);
        const QString varName = rest.left(second);
        // The program's own group is tried before the local table, so on equal names the group's
        // variable is the one returned.
        if (station->GetDBContainer().LookUpInPRG(head, varName, start))
            return vp::lookupMemberPath(start, rest.mid(second), var);
        CPOU* pou = nullptr;
        if (station->POUs().Lookup(head, pou) && pou->LookupLocalVar(varName, start))
            return vp::lookupMemberPath(start, rest.mid(second), var);
    }
    return false;
}

bool CAppGlobalFunc::LookupVarByName(const QString& name, CBaseDB*& var)
{
    CStation* station = GetStation();
    var = nullptr;
    return station && station->GetDBContainer().LookupVarByName(name, var);
}

// Finds a top POU by its name or a child by "PARENT.CHILD". A plain hit on the whole text comes
// first.
CPOU* CAppGlobalFunc::GetLocatePOU(const QString& name)
{
    CStation* station = GetStation();
    if (!station)
        return nullptr;
    CPOU* pou = nullptr;
    if (station->POUs().Lookup(name, pou))
        return pou;
    const int dot = name.indexOf(QLatin1Char('.'));
    CPOU* father = nullptr;
    // The child map is asked with the full dotted name, not with the part after the dot, so
    // children must be registered under that form.
    if (dot > 0 && station->POUs().Lookup(name.left(dot), father) && father->GetChildPOUMap().Lookup(name, pou))
        return pou;
    return nullptr;
}

// Gives the bracketed suffix for a POU type; an unknown type gives an empty text, which can be
// appended without harm.
QString CAppGlobalFunc::GetPOUTypeText(int type)
{
    switch (type) {
    case vp::PouType::Program:
        return QStringLiteral("(PRG)");
    case vp::PouType::FunctionBlock:
        return QStringLiteral("(FB)");
    case vp::PouType::Function:
        return QStringLiteral("(FUN)");
    case vp::PouType::Transition:
        return QStringLiteral("(TRANS)");
    case vp::PouType::Action:
        return QStringLiteral("(ACTION)");
    default:
        return QString();
    }
}

QString CAppGlobalFunc::GetPOULangText(int language)
{
    switch (language) {
    case vp::PouLang::LD:
        return QStringLiteral("LD");
    case vp::PouLang::CFC:
        return QStringLiteral("CFC");
    case vp::PouLang::ST:
        return QStringLiteral("ST");
    case vp::PouLang::SFC:
        return QStringLiteral("SFC");
    case vp::PouLang::IL:
        return QStringLiteral("IL");
    default:
        return QString();
    }
}

void CAppGlobalFunc::SortByStrName(QStringList& names)
{
    // Names that differ only in case are ordered by the exact comparison, which makes the result
    // independent of the input order: "b", "a", "B" becomes "a", "B", "b".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

int CAppGlobalFunc::OnSearchVar(const QString& text, bool matchCase, bool wholeWord)
{
    CStation* station = GetStation();
    if (!station || text.isEmpty())
        return 0;
    // The project search looks at each POU's own declarations with the POU
    // (a function or block its table, a program its own group); here comes
    // the rest, so that no declaration is reported twice.
    int hits = 0;
    for (const CGlobalVarContainer* g : station->GroupList()) {
        // The flag alone is not enough: a Program group is left out only when a program of that
        // name really exists, otherwise its variables would be searched nowhere.
        CPOU* owner = g->GetGroupFlag() == vp::GroupFlag::Program ? station->POUs().Lookup(g->GetGroupName()) : nullptr;
        if (owner && owner->GetPOUType() == vp::PouType::Program)
            continue;
        hits += g->OnSearch(text, matchCase, wholeWord);
    }
    for (CPOU* pou : station->POUs().InOrder())
        if (pou->GetPOUType() == vp::PouType::Program)
            hits += pou->GetLocalVarContainer()->OnSearch(text, matchCase, wholeWord);
    return hits;
}

// The argument has no effect; the address map is updated the same way for both values.
void CAppGlobalFunc::UpdataAddrMap(bool)
{
    if (CStation* station = GetStation())
        station->GetDBContainer().UpdateAddrMap();
}

// Takes a snapshot of each declared variable with its type text, so that a later state can be
// compared with it. Group variables are keyed by their full name, locals by "POU.VAR". Locals of
// child POUs are not recorded.
void CAppGlobalFunc::StoreVarToTemp()
{
    // Cleared before the station is checked, so without a station the snapshot is empty rather
    // than left over from the last project.
    app().varTemp.clear();
    CStation* station = GetStation();
    if (!station)
        return;
    for (const CGlobalVarContainer* g : station->GroupList())
        for (const CBaseDB* v : g->GetVarList())
            app().varTemp.insert(key(g->FullName(v)), v->GetDisplayType());
    for (CPOU* pou : station->POUs().InOrder())
        for (const CBaseDB* v : pou->GetLocalVarContainer()->AllVars())
            app().varTemp.insert(key(pou->GetPOUName() + QLatin1Char('.') + v->GetName()), v->GetDisplayType());
}

// Refers to the live snapshot; the next StoreVarToTemp replaces its contents, so copy it if both
// states are needed.
const QMap<QString, QString>& CAppGlobalFunc::GetStoredVarTemp()
{
    return app().varTemp;
}

// --- built-in groups ------------------------------------------------------------------------

bool CAppGlobalFunc::IsTzAxisGroup(const QString& name) { return key(name) == QLatin1String("AXISGROUP"); }
// These tests compare with upper-case literals after key(), so they hold for any spelling of the
// group name in upper or lower case.
bool CAppGlobalFunc::IsTzTableGroup(const QString& name) { return key(name) == QLatin1String("TABLEGROUP"); }
bool CAppGlobalFunc::IsTzScopeGroup(const QString& name) { return key(name) == QLatin1String("SCOPEGROUP"); }
bool CAppGlobalFunc::IsTzRtexDiagGroup(const QString& name) { return key(name) == QLatin1String("RTEXDIAGGROUP"); }
bool CAppGlobalFunc::IsTzEcatDiagGroup(const QString& name) { return key(name) == QLatin1String("ECATDIAGGROUP"); }
bool CAppGlobalFunc::IsTzNRIODiagGroup(const QString& name) { return key(name) == QLatin1String("NRIODIAGGROUP"); }
bool CAppGlobalFunc::IsTzPWMParaGroup(const QString& name) { return key(name) == QLatin1String("PWMPARAGROUP"); }

// SHA-1 over the UTF-8 bytes as 40 lower-case hex digits. Stored values stay comparable only while
// both the encoding and the algorithm are kept.
QString CAppGlobalFunc::ComputeHashValue(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool CAppGlobalFunc::DoInSearch(const QString& cell, const QString& search, bool wholeWord, bool matchCase)
{
    if (search.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Moves on by one character after a hit that is no whole word. In "INDEX IN" the search for
    // "IN" first meets position 0, followed by "D", and then succeeds at position 6.
    for (int from = cell.indexOf(search, 0, cs); from >= 0; from = cell.indexOf(search, from + 1, cs)) {
        if (!wholeWord)
            return true;
        const int end = from + search.size();
        // The start and end of the cell count as word borders, and testing them first keeps at()
        // inside the text.
        const bool leftOk = from == 0 || !isWordChar(cell.at(from - 1));
        const bool rightOk = end >= cell.size() || !isWordChar(cell.at(end));
        if (leftOk && rightOk)
            return true;
    }
    return false;
}

// User and source breakpoints are kept in two separate stores, and both must forget the POU.
void CAppGlobalFunc::RemovePouBreakPoint(const QString& name)
{
    if (CStation* station = GetStation()) {
        station->UserBPs().RemovePOU(name);
        station->SourceBPs().RemovePOU(name);
    }
}

void CAppGlobalFunc::ReFreshPouBreakPoint(const QString& oldName, const QString& newName)
{
    if (CStation* station = GetStation()) {
        // On a rename the user breakpoints move to the new name, while the source breakpoints of
        // the old name are dropped and have to be built again.
        station->UserBPs().UpdateUserBPContainer(oldName, newName);
        station->SourceBPs().RemovePOU(oldName);
    }
}

// --- debug relays ------------------------------------------------------------------------------

void CAppGlobalFunc::SetMonitorVarChange(int state)
{
    // Stored before the signal goes out, so a slot that calls GetMonitorVarChange already reads
    // the new state.
    app().monitorChange = state;
    if (CStation* station = GetStation())
        emit station->notifyMonitorVarChange(state);
}

int CAppGlobalFunc::GetMonitorVarChange()
{
    return app().monitorChange;
}

// Empties the lists and zeroes the reference counts together. A count left above 0 would let
// AddOnlineVars2MonitorList take in a variable that nobody watches any more.
void CAppGlobalFunc::ClearOnlineMonitorVar()
{
    app().monitorList.clear();
    app().funLocalList.clear();
    app().pointerList.clear();
    if (CStation* station = GetStation())
        forEachVariable(station, [](CBaseDB* v) { v->SetOnlineRefNum(0); });
}

void CAppGlobalFunc::ResetOnlineMonitorVar()
{
    if (CStation* station = GetStation())
        forEachVariable(station, [](CBaseDB* v) {
            // Only the shown values are emptied; monitor list and reference counts stay, so
            // monitoring can go on with fresh values.
            v->SetOnlineValue(QString());
            v->SetDebugValue(QString());
        });
}

void CAppGlobalFunc::AddOnlineVars2MonitorList(CBaseDB* var)
{
    // The reference count has to be raised before this call; a variable that nobody refers to is
    // not listed.
    if (!var || var->GetOnlineRefNum() <= 0)
        return;
    QList<QPointer<CBaseDB>>& list = app().monitorList;
    // A QPointer turns null when its object is destroyed, so removing the null entries clears out
    // deleted variables before the list grows.
    list.removeAll(QPointer<CBaseDB>());
    if (!list.contains(var))
        list.append(var);
}

void CAppGlobalFunc::UpdateOnlineVars2MonitorList(CBaseDB* var)
{
    QList<QPointer<CBaseDB>>& list = app().monitorList;
    list.removeAll(QPointer<CBaseDB>());
    // The variable leaves the list once its count is down to 0. A null argument is allowed and
    // just clears out deleted variables.
    if (var && var->GetOnlineRefNum() <= 0)
        list.removeAll(var);
}

// Returns plain pointers, which unlike the QPointer entries do not notice a deletion; use the
// result at once and do not store it.
QList<CBaseDB*> CAppGlobalFunc::GetOnlineMonitorList()
{
    QList<CBaseDB*> vars;
    for (const QPointer<CBaseDB>& var : qAsConst(app().monitorList))
        if (var)
            vars << var.data();
    return vars;
}

QString CAppGlobalFunc::GetPouNameByPouIndex(int index)
{
    QString name;
    // Limits the index before it is turned into a 16-bit code; anything outside 0 to 16382 gives
    // an empty name.
    if (index < 0 || index > 0x3FFE)
        return name;
    GetPouNameByPouIndex(vp::pouCodeOfIndex(index), name);
    return name;
}

// Takes the code, not the index: the int overload converts first. Codes below 4 are refused, and
// false comes with an empty name.
bool CAppGlobalFunc::GetPouNameByPouIndex(quint16 code, QString& name)
{
    name.clear();
    CStation* station = GetStation();
    if (!station || !station->GetBaseCplContainer() || code < 4)
        return false;
    name = station->GetBaseCplContainer()->GetPOUNameByIndex(code);
    return !name.isEmpty();
}

// Rebuilds the readable call stack from the raw records in their order. A record whose POU cannot
// be named still gets an entry, so the depth of the stack stays right.
void CAppGlobalFunc::UpdateCallStackList()
{
    app().callStack.clear();
    CStation* station = GetStation();
    if (!station)
        return;
    for (const tagCallStackRec& rec : qAsConst(station->CallStackList())) {
        tagCallStackEntry entry;
        GetPouNameByPouIndex(quint16(rec.w0 & 0xFFFF), entry.pouName);
        entry.line = quint16(rec.w0 >> 16);
        // An FB's entry carries its instance address.
        CPOU* pou = nullptr;
        quint16 area = 0;
        quint32 offset = 0;
        // The instance name stays empty unless the address is set, the POU is a function block and
        // the address can be resolved.
        if (rec.w3 && station->POUs().Lookup(entry.pouName, pou) && pou->GetPOUType() == vp::PouType::FunctionBlock &&
            GetVarInfobyAddress(rec.w3, area, offset))
            LookupFBInstanceDB(entry.pouName, area, offset, entry.instanceName);
        app().callStack.append(entry);
    }
}

const QList<tagCallStackEntry>& CAppGlobalFunc::GetCallStackEntries()
{
    return app().callStack;
}

// Reads the list made by UpdateCallStackList, so that must run first. Returns the instance of the
// first function block entry, which is empty if its address could not be resolved.
QString CAppGlobalFunc::GetStackTopFBInsName()
{
    CStation* station = GetStation();
    if (!station)
        return QString();
    for (const tagCallStackEntry& entry : qAsConst(app().callStack)) {
        CPOU* pou = nullptr;
        if (station->POUs().Lookup(entry.pouName, pou) && pou->GetPOUType() == vp::PouType::FunctionBlock)
            return entry.instanceName;
    }
    return QString();
}

bool CAppGlobalFunc::IsCurrentDebugPOU(CPOU* pou)
{
    CStation* station = GetStation();
    if (!pou || !station || !station->GetIsDebugMode() || !station->GetCurrentExeBP())
        return false;
    QString name = station->GetCurrentExeBP()->GetPouName();
    // The breakpoint may carry just a number. The call with two arguments picks the overload that
    // takes a code, so GetPouIndex is used without conversion.
    if (name.isEmpty())
        GetPouNameByPouIndex(station->GetCurrentExeBP()->GetPouIndex(), name);
    return key(name) == key(pou->GetPOUName());
}

/*
 * Keeps a project's variable declarations in memory: the locals of a POU in four kinds, named
 * global groups, and a container that owns the groups and a map from address to variable name. A
 * variable sits both in a list, which gives its order and owns it, and in a map for lookup by
 * name, so a change to one must be made to the other. Type renames and text replacements alter a
 * VarRecord taken from the variable, then makeDeclaration builds a fresh object that takes the old
 * one's place. Saving and loading pass the same records through a QDataStream.
 */
#include <projdata/VarContainers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <projdata/TypeText.h>
#include <projdata/NameKey.h>

#include "SearchHits.h"

#include <QDataStream>

namespace {

QString key(const QString& name)
{
    // The name, group and address maps are filled and searched through this one function, so
    // spellings that nameKey folds together count as the same entry. An empty result is treated as
    // having no usable name.
    return vp::nameKey(name);
}

constexpr int kMinRecordBytes = 16;

// True when the variable's declared type names one of the upper-cased types
// (directly, as array element or as pointer target); every variable for an
// empty list.
bool usesType(const CBaseDB* var, const QStringList& typeNames)
{
    if (typeNames.isEmpty())
        return true;
    vp::TypeSpec spec;
    // Text that does not parse is compared as a whole, as if it were a plain type name. When it
    // parses, the root name decides, so an array of T matches T.
    if (vp::parseTypeText(var->GetDisplayType(), spec) != vp::MakeVarError::Ok)
        return typeNames.contains(key(var->GetDisplayType()));
    return typeNames.contains(key(spec.rootName()));
}

// Makes the variable again from its record (or the one given, of the same
// name); the new object replaces the old one in list and map.
void remake(QList<CBaseDB*>& list, QMap<QString, CBaseDB*>& map, int index, const vp::VarRecord* record = nullptr)
{
    // Pointers to the old variable that were obtained earlier are dead after this call, so callers
    // must look the variable up again.
    CBaseDB* old = list.at(index);
    CBaseDB* fresh = vp::makeDeclaration(record ? *record : old->ToRecord());
    // The reference id and offset are copied over explicitly, so the new object goes on with the
    // old one's values.
    fresh->SetRefID(old->GetRefID());
    fresh->SetOffset(old->GetOffset());
    list[index] = fresh;
    // Inserting under the same key overwrites the old pointer. With a different name the old key
    // would stay behind and point at the object deleted below, which is why the name may not
    // change here.
    map.insert(key(fresh->GetName()), fresh);
    delete old;
}

// Renames a type in the declarations of one list; the number changed.
int renameTypeInList(QList<CBaseDB*>& list, QMap<QString, CBaseDB*>& map, const QString& oldName,
                     const QString& newName)
{
    int changed = 0;
    for (int i = 0; i < list.size(); ++i) {
        // The rename is tried on a copy of the declaration, so a variable that does not use the
        // type keeps its object and its address in memory.
        vp::VarRecord record = list.at(i)->ToRecord();
        if (!vp::decledit::renameTypeIn(record, oldName, newName))
            continue;
        remake(list, map, i, &record);
        ++changed;
    }
    return changed;
}

}  // namespace

namespace vp::detail {

// Reports one hit per matching cell, not per variable: when both name and comment match, the
// variable gives two hits, in columns 0 and 4. Returns the number of hits reported.
int reportHits(const QList<CBaseDB*>& vars, const QString& text, bool matchCase, bool wholeWord, char moduleType,
               const QString& moduleName)
{
    int hits = 0;
    for (const CBaseDB* var : vars) {
        // The position in this list is the column number reported with the hit, so the order
        // matters to whoever reads the hit.
        const QStringList cells = {var->GetName(), var->GetDisplayType(), var->GetInitValue(), var->GetAddress(),
                                   var->GetComment()};
        for (int column = 0; column < cells.size(); ++column) {
            if (!CAppGlobalFunc::DoInSearch(cells.at(column), text, wholeWord, matchCase))
                continue;
            CFind find;
            find.SetDescription(QStringLiteral("%1.%2").arg(moduleName, var->GetName()));
            find.SetFindContent(cells.at(column));
            find.SetFindPosition(moduleType, moduleName, var->GetName(), 0, qint16(column), 0, 0);
            find.SetTextFindInfo(column, cells.at(column).indexOf(text, 0,
                                                                   matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
                                 text.size());
            CAppGlobalFunc::OutputFindHit(&find);
            ++hits;
        }
    }
    return hits;
}

}  // namespace vp::detail

using vp::detail::reportHits;

// --- CLocalVarContainer ---------------------------------------------------------

CLocalVarContainer::CLocalVarContainer(CPOU* owner) : m_owner(owner) {}

CLocalVarContainer::~CLocalVarContainer()
{
    Clear();
}

// Gives null for a kind that is not local, such as Global, and InsertVar relies on that to refuse
// it. The loops over the four local kinds can therefore use the result without a test.
QList<CBaseDB*>* CLocalVarContainer::ListOf(int kind)
{
    switch (kind) {
    case vp::VarKind::Input:
        return &m_inputs;
    case vp::VarKind::Output:
        return &m_outputs;
    case vp::VarKind::InOut:
        return &m_inOuts;
    case vp::VarKind::Internal:
        return &m_internals;
    default:
        return nullptr;
    }
}

// Must know the same kinds as ListOf, because InsertVar tests just the list before it uses the
// map.
QMap<QString, CBaseDB*>* CLocalVarContainer::MapOf(int kind)
{
    switch (kind) {
    case vp::VarKind::Input:
        return &m_inputMap;
    case vp::VarKind::Output:
        return &m_outputMap;
    case vp::VarKind::InOut:
        return &m_inOutMap;
    case vp::VarKind::Internal:
        return &m_internalMap;
    default:
        return nullptr;
    }
}

// Searches the four kinds as one name space; on failure var is null, since value() gives null for
// a missing key.
bool CLocalVarContainer::Lookup(const QString& name, CBaseDB*& var) const
{
    const QString k = key(name);
    for (const QMap<QString, CBaseDB*>* map : {&m_inputMap, &m_outputMap, &m_inOutMap, &m_internalMap}) {
        var = map->value(k);
        if (var)
            return true;
    }
    return false;
}

bool CLocalVarContainer::AddVar(CBaseDB* var, int kind)
{
    return InsertVar(var, kind, -1);
}

// Takes ownership only when it returns true; after false the caller still has to delete the
// variable. A name used in any of the four kinds is refused, so an input and an output cannot
// share one.
bool CLocalVarContainer::InsertVar(CBaseDB* var, int kind, int pos)
{
    CBaseDB* existing = nullptr;
    QList<CBaseDB*>* list = ListOf(kind);
    if (!var || !list || key(var->GetName()).isEmpty() || Lookup(var->GetName(), existing))
        return false;
    var->SetTypeIndex(kind);
    // Positions outside the list mean append: with three variables, -1 and 5 both add at the end,
    // while 1 inserts before the second.
    list->insert(pos < 0 || pos > list->size() ? list->size() : pos, var);
    MapOf(kind)->insert(key(var->GetName()), var);
    return true;
}

// With destroy set the result is null whether or not the name was found. Without it the variable
// is handed to the caller, who then owns it.
CBaseDB* CLocalVarContainer::RemoveVar(const QString& name, bool destroy)
{
    const QString k = key(name);
    for (int kind : {vp::VarKind::Input, vp::VarKind::Output, vp::VarKind::InOut, vp::VarKind::Internal}) {
        CBaseDB* var = MapOf(kind)->take(k);
        if (!var)
            continue;
        ListOf(kind)->removeAll(var);
        if (destroy) {
            delete var;
            return nullptr;
        }
        // Stopping at the first match is enough, because InsertVar lets a name exist in one kind
        // only.
        return var;
    }
    return nullptr;
}

// The objects are deleted through the lists; the maps hold the same pointers and are just emptied.
void CLocalVarContainer::Clear()
{
    for (int kind : {vp::VarKind::Input, vp::VarKind::Output, vp::VarKind::InOut, vp::VarKind::Internal}) {
        qDeleteAll(*ListOf(kind));
        ListOf(kind)->clear();
        MapOf(kind)->clear();
    }
}

int CLocalVarContainer::Count() const
{
    return m_inputs.size() + m_outputs.size() + m_inOuts.size() + m_internals.size();
}

// The list is a new one, but the variables in it still belong to the container. The order is
// inputs, outputs, in-outs, internals, which is also the order in which save writes them.
QList<CBaseDB*> CLocalVarContainer::AllVars() const
{
    return m_inputs + m_outputs + m_inOuts + m_internals;
}

int CLocalVarContainer::OnSearch(const QString& text, bool matchCase, bool wholeWord) const
{
    // A container without an owner still searches; its hits carry an empty POU name.
    const QString pou = m_owner ? m_owner->GetPOUName() : QString();
    return reportHits(AllVars(), text, matchCase, wholeWord, vp::ModuleType::LocalVar, pou);
}

// A structure or FB variable has members built from its type at the time it was made, so a changed
// type reaches it only by making it again. The type names must already be in the form key() gives.
void CLocalVarContainer::UpdateLocalVar(const QStringList& typeNames)
{
    for (int kind : {vp::VarKind::Input, vp::VarKind::Output, vp::VarKind::InOut, vp::VarKind::Internal}) {
        QList<CBaseDB*>& list = *ListOf(kind);
        // Each remake puts the new object at the same index, so the list keeps its length and the
        // loop stays valid.
        for (int i = 0; i < list.size(); ++i)
            if (usesType(list.at(i), typeNames))
                remake(list, *MapOf(kind), i);
    }
}

int CLocalVarContainer::RenameType(const QString& oldName, const QString& newName)
{
    int changed = 0;
    for (int kind : {vp::VarKind::Input, vp::VarKind::Output, vp::VarKind::InOut, vp::VarKind::Internal})
        changed += renameTypeInList(*ListOf(kind), *MapOf(kind), oldName, newName);
    return changed;
}

// Writes the count and then the records, which is what load expects. The lists are not separated
// in the stream; the kind in each record sorts them out again.
void CLocalVarContainer::save(QDataStream& s) const
{
    const QList<CBaseDB*> all = AllVars();
    s << qint32(all.size());
    for (const CBaseDB* var : all)
        var->ToRecord().save(s);
}

bool CLocalVarContainer::load(QDataStream& s)
{
    // The old content goes first, so a failed load leaves neither the old variables nor a complete
    // new set, just the records read up to the failure.
    Clear();
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinRecordBytes))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        vp::VarRecord record;
        if (!record.load(s))
            return false;
        // An unknown type does not fail the load: makeDeclaration then gives a placeholder, never
        // null.
        CBaseDB* var = vp::makeDeclaration(record);
        // Refused are a kind that is not local, an empty name and a name already loaded. The
        // variable is still ours in that case and must be deleted, and the stream status tells
        // callers further up.
        if (!AddVar(var, record.kind)) {
            delete var;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return true;
}

// --- CGlobalVarContainer --------------------------------------------------------

CGlobalVarContainer::CGlobalVarContainer(const QString& name, quint8 flag) : m_name(name), m_flag(flag) {}

CGlobalVarContainer::~CGlobalVarContainer()
{
    qDeleteAll(m_vars);
}

bool CGlobalVarContainer::LookUp(const QString& name, CBaseDB*& var) const
{
    var = m_map.value(key(name));
    return var != nullptr;
}

CBaseDB* CGlobalVarContainer::FindVarByName(const QString& name) const
{
    return m_map.value(key(name));
}

// In program group MAIN, "main.Motor.Speed[2]" loses its first 5 characters and becomes
// "Motor.Speed[2]". The name then ends at index 5, so Motor is looked up in the map and
// ".Speed[2]" is left for lookupMemberPath.
bool CGlobalVarContainer::LookupVarByFullName(const QString& fullName, CBaseDB*& var) const
{
    var = nullptr;
    QString rest = fullName.trimmed();
    // A program's group is addressed as "PROGRAM.VAR"; the prefix is optional.
    if (m_flag == vp::GroupFlag::Program && rest.startsWith(m_name + QLatin1Char('.'), Qt::CaseInsensitive))
        rest = rest.mid(m_name.size() + 1);
    // The variable name ends at the first '.' or '['.
    int end = 0;
    while (end < rest.size() && rest.at(end) != QLatin1Char('.') && rest.at(end) != QLatin1Char('['))
        ++end;
    return vp::lookupMemberPath(m_map.value(key(rest.left(end))), rest.mid(end), var);
}

// Names are unique within this group only; other groups are not consulted. After false the caller
// still owns the variable.
bool CGlobalVarContainer::AddCommonVar(CBaseDB* var, bool replace)
{
    if (!var || key(var->GetName()).isEmpty())
        return false;
    const QString k = key(var->GetName());
    if (CBaseDB* existing = m_map.value(k)) {
        if (!replace)
            return false;
        // The replacement takes the list position of the variable it displaces, so the order of
        // the group does not change.
        const int index = m_vars.indexOf(existing);
        m_vars[index] = var;
        delete existing;
    } else {
        m_vars.append(var);
    }
    var->SetTypeIndex(vp::VarKind::Global);
    m_map.insert(k, var);
    return true;
}

// Unlike AddCommonVar this never replaces: a name already in the group is refused. As there, a
// refused variable stays with the caller, and a position outside the list appends.
bool CGlobalVarContainer::InsertVar(CBaseDB* var, int pos)
{
    if (!var || key(var->GetName()).isEmpty() || m_map.contains(key(var->GetName())))
        return false;
    m_vars.insert(pos < 0 || pos > m_vars.size() ? m_vars.size() : pos, var);
    var->SetTypeIndex(vp::VarKind::Global);
    m_map.insert(key(var->GetName()), var);
    return true;
}

// Returns null both when nothing was found and when the variable was destroyed; a non-null result
// belongs to the caller.
CBaseDB* CGlobalVarContainer::RemoveVar(const QString& name, bool destroy)
{
    CBaseDB* var = m_map.take(key(name));
    if (!var)
        return nullptr;
    m_vars.removeAll(var);
    if (destroy) {
        delete var;
        return nullptr;
    }
    return var;
}

// Tells whether the text leads to a variable, or a member of one, in this group, with or without
// the program prefix.
bool CGlobalVarContainer::JudgeLocalVar(const QString& text) const
{
    CBaseDB* var = nullptr;
    return LookupVarByFullName(text, var);
}

void CGlobalVarContainer::UpdateGlobalVar(const QStringList& typeNames)
{
    for (int i = 0; i < m_vars.size(); ++i)
        if (usesType(m_vars.at(i), typeNames))
            remake(m_vars, m_map, i);
}

int CGlobalVarContainer::RenameType(const QString& oldName, const QString& newName)
{
    return renameTypeInList(m_vars, m_map, oldName, newName);
}

void CGlobalVarContainer::DoClearAfterDel()
{
    // The address entries have to go before the variables are deleted, because the addresses are
    // read from those variables. Without a station there is no map to tidy and the group is simply
    // emptied.
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        for (const CBaseDB* var : qAsConst(m_vars))
            if (!var->GetAddress().isEmpty())
                station->GetDBContainer().AddrMap().remove(key(var->GetAddress()));
    }
    qDeleteAll(m_vars);
    m_vars.clear();
    m_map.clear();
}

int CGlobalVarContainer::OnSearch(const QString& text, bool matchCase, bool wholeWord) const
{
    const char module = m_flag == vp::GroupFlag::Program ? vp::ModuleType::GroupVar : vp::ModuleType::GlobalVar;
    return reportHits(m_vars, text, matchCase, wholeWord, module, m_name);
}

// For a variable Speed this gives "MAIN.Speed" in program group MAIN and plain "Speed" in groups
// of the other kinds. UpdateAddrMap stores names in this form.
QString CGlobalVarContainer::FullName(const CBaseDB* var) const
{
    return m_flag == vp::GroupFlag::Program ? m_name + QLatin1Char('.') + var->GetName() : var->GetName();
}

void CGlobalVarContainer::save(QDataStream& s) const
{
    s << m_name << m_flag << m_comment << qint32(m_vars.size());
    for (const CBaseDB* var : m_vars)
        var->ToRecord().save(s);
}

bool CGlobalVarContainer::load(QDataStream& s)
{
    qDeleteAll(m_vars);
    m_vars.clear();
    m_map.clear();
    // This overwrites the group's name. CDBContainer files a group under the name it has when
    // AddGroup runs, so load a group before adding it.
    s >> m_name >> m_flag >> m_comment;
    qint32 n = 0;
    // A group without a usable name could not be added to a CDBContainer, so it counts as corrupt
    // data here.
    if (s.status() != QDataStream::Ok || key(m_name).isEmpty() || !vp::readCount(s, n, kMinRecordBytes)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (qint32 i = 0; i < n; ++i) {
        vp::VarRecord record;
        if (!record.load(s))
            return false;
        CBaseDB* var = vp::makeDeclaration(record);
        if (!AddCommonVar(var)) {
            // A refused variable was not taken over, so it is freed here before the load gives up.
            delete var;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return true;
}

// --- CDBContainer ------------------------------------------------------------------

CDBContainer::~CDBContainer()
{
    Clear();
}

void CDBContainer::Clear()
{
    qDeleteAll(m_groups);
    m_groups.clear();
    m_groupMap.clear();
    // This map holds names, not pointers, so nothing is left to free.
    m_addrMap.clear();
}

// Takes ownership on true. A null group, an empty name or a name already present is refused and
// stays with the caller.
bool CDBContainer::AddGroup(CGlobalVarContainer* group)
{
    if (!group || key(group->GetGroupName()).isEmpty() || m_groupMap.contains(key(group->GetGroupName())))
        return false;
    m_groups.append(group);
    m_groupMap.insert(key(group->GetGroupName()), group);
    return true;
}

// The address map is not touched, so entries for the group's variables remain until UpdateAddrMap
// runs.
CGlobalVarContainer* CDBContainer::RemoveGroup(const QString& name, bool destroy)
{
    CGlobalVarContainer* group = m_groupMap.take(key(name));
    if (!group)
        return nullptr;
    m_groups.removeAll(group);
    if (destroy) {
        delete group;
        return nullptr;
    }
    return group;
}

// Sees only common and library groups; a program's variables need LookUpInPRG or a dotted name in
// LookupForIEC. If several groups have the name, the one added first wins.
bool CDBContainer::LookUp(const QString& name, CBaseDB*& var) const
{
    for (const CGlobalVarContainer* group : m_groups) {
        const quint8 flag = group->GetGroupFlag();
        if ((flag == vp::GroupFlag::Common || flag == vp::GroupFlag::Library) && group->LookUp(name, var))
            return true;
    }
    var = nullptr;
    return false;
}

bool CDBContainer::Lookup(const QString& name, const QString& group, CBaseDB*& var) const
{
    var = nullptr;
    const CGlobalVarContainer* g = m_groupMap.value(key(group));
    return g && g->LookUp(name, var);
}

// With scope 1, "MAIN.Speed" is first tried as a shared name, then split at index 4 and sought as
// Speed in program MAIN. With scope 0 the search ends after the shared groups.
bool CDBContainer::LookupForIEC(const QString& name, CBaseDB*& var, int scope) const
{
    if (LookUp(name, var))
        return true;
    if (scope >= 1) {
        // The split is at the first dot, and the rest is looked up as one whole name: member paths
        // are not followed here. A leading dot gives index 0 and no program lookup.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0)
            return LookUpInPRG(name.left(dot), name.mid(dot + 1), var);
    }
    return false;
}

bool CDBContainer::LookUpInPRG(const QString& program, const QString& name, CBaseDB*& var) const
{
    var = nullptr;
    const CGlobalVarContainer* g = LookupPRGVarContainer(program);
    return g && g->LookUp(name, var);
}

// Without a program name the groups are tried in order, so the first program that has the variable
// wins.
bool CDBContainer::LookUpInPRG(const QString& name, CBaseDB*& var) const
{
    for (const CGlobalVarContainer* group : m_groups)
        if (group->GetGroupFlag() == vp::GroupFlag::Program && group->LookUp(name, var))
            return true;
    var = nullptr;
    return false;
}

bool CDBContainer::IsPrgVar(const QString& program, const QString& name) const
{
    CBaseDB* var = nullptr;
    return LookUpInPRG(program, name, var);
}

// Covers groups of every kind. The group pointer is written on success only, so callers should not
// read it after false.
bool CDBContainer::LookupVarByName(const QString& name, CBaseDB*& var, CGlobalVarContainer** group) const
{
    for (CGlobalVarContainer* g : m_groups) {
        if (g->LookUp(name, var)) {
            if (group)
                *group = g;
            return true;
        }
    }
    var = nullptr;
    return false;
}

CGlobalVarContainer* CDBContainer::LookupPRGVarContainer(const QString& program) const
{
    CGlobalVarContainer* g = m_groupMap.value(key(program));
    // A group of that name with another flag is not a program and gives null.
    return (g && g->GetGroupFlag() == vp::GroupFlag::Program) ? g : nullptr;
}

bool CDBContainer::LookUpVarFormAddrMap(const QString& address, QString& name) const
{
    const auto it = m_addrMap.constFind(key(address));
    if (it == m_addrMap.cend())
        return false;
    // On a miss the name argument keeps what the caller had in it.
    name = it.value();
    return true;
}

void CDBContainer::AddVarToAddrMap(const QString& address, const QString& name)
{
    // Variables without an address are skipped. A second variable at the same address overwrites
    // the first, so the map holds one name per address.
    if (!key(address).isEmpty())
        m_addrMap.insert(key(address), name);
}

void CDBContainer::UpdateAddrMap()
{
    m_addrMap.clear();
    for (const CGlobalVarContainer* g : qAsConst(m_groups))
        for (const CBaseDB* var : g->GetVarList())
            AddVarToAddrMap(var->GetAddress(), g->FullName(var));
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        // POU locals belong to the station, so they are added only when this is the station's own
        // container. A container being used apart from it, for instance before a swap, gets just
        // its groups.
        if (&station->GetDBContainer() != this)
            return;
        for (const QString& name : station->POUs().NameList()) {
            CPOU* pou = nullptr;
            if (!station->POUs().Lookup(name, pou) || !pou->GetLocalVarContainer())
                continue;
            // Locals come after the groups, so at a shared address the local's name, written as
            // POU name, dot, variable name, is the one that stays.
            for (const CBaseDB* var : pou->GetLocalVarContainer()->AllVars())
                AddVarToAddrMap(var->GetAddress(), pou->GetPOUName() + QLatin1Char('.') + var->GetName());
        }
    }
}

// Fails for an unknown group, an empty new name or a name held by another group. Equal keys are
// allowed, so a change of spelling alone goes through.
bool CDBContainer::RenameGlobalVarGroup(const QString& oldName, const QString& newName)
{
    const QString oldKey = key(oldName);
    const QString newKey = key(newName);
    CGlobalVarContainer* group = m_groupMap.value(oldKey);
    if (!group || newKey.isEmpty() || (newKey != oldKey && m_groupMap.contains(newKey)))
        return false;
    // The removal must come before the insert: when both keys are equal, the opposite order would
    // drop the group from the map.
    m_groupMap.remove(oldKey);
    group->SetGroupName(newName.trimmed());
    m_groupMap.insert(newKey, group);
    return true;
}

// Exchanges the content without copying a variable, so pointers to groups and variables stay valid
// but now belong to the other container.
void CDBContainer::swap(CDBContainer& other)
{
    m_groups.swap(other.m_groups);
    m_groupMap.swap(other.m_groupMap);
    m_addrMap.swap(other.m_addrMap);
}

// --- replace all without a table ------------------------------------------------

namespace {

// The same order as the cells in reportHits: name, type, initial value, address, comment.
const QList<int> kVarFields = {vp::decledit::Name, vp::decledit::Type, vp::decledit::Init, vp::decledit::Address,
                               vp::decledit::Comment};

// Replaces in the declarations of one list; a changed declaration is made
// again and takes the old one's place in list and map. The names of the
// changed declarations (old and new).
QStringList replaceInList(QList<CBaseDB*>& list, QMap<QString, CBaseDB*>& map, const QString& find,
                          const QString& replace, bool wholeWord, bool matchCase, bool allowsAddress,
                          const std::function<bool(const QString&, const CBaseDB*)>& nameTaken, int& hits)
{
    QStringList changed;
    for (int i = 0; i < list.size(); ++i) {
        CBaseDB* old = list.at(i);
        vp::VarRecord record = old->ToRecord();
        // The replacement works on a record, and the old variable is passed to nameTaken so that
        // its own name is not mistaken for a clash.
        const int n = vp::decledit::replaceInRecord(record, kVarFields, find, replace, wholeWord, matchCase,
                                                    allowsAddress,
                                                    [&](const QString& name) { return nameTaken(name, old); });
        if (n == 0)
            continue;
        hits += n;
        CBaseDB* fresh = vp::makeDeclaration(record);
        fresh->SetRefID(old->GetRefID());
        fresh->SetOffset(old->GetOffset());
        // The name itself may have changed, so the old key is removed first; otherwise it would
        // keep pointing at the object deleted below. This is why remake, which needs an unchanged
        // name, is not used.
        map.remove(key(old->GetName()));
        list[i] = fresh;
        map.insert(key(fresh->GetName()), fresh);
        // Turning Valve1 into Pump1 adds both names; a change to the comment alone adds just
        // Valve1.
        changed << old->GetName();
        if (key(old->GetName()) != key(fresh->GetName()))
            changed << fresh->GetName();
        delete old;
    }
    return changed;
}

// Adds to the station's running total instead of setting it, so hits from several containers sum
// up.
void countHits(int hits)
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->FindHitCount() += hits;
}

}  // namespace

bool CLocalVarContainer::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                   quint8& mode, bool inProject, const QString& owner)
{
    Q_UNUSED(inProject) Q_UNUSED(owner)
    if (mode != 2 || find.isEmpty())
        return false;
    // Rights are judged on the outermost POU, so a nested POU follows the read-only state and edit
    // authority of the one that contains it.
    if (m_owner) {
        CPOU* top = m_owner;
        while (top->GetFatherPOU())
            top = top->GetFatherPOU();
        if (top->GetPOUReadOnlyOrRW() == 1 || !CAppGlobalFunc::IsPOUEditAuthority(top))
            return false;
    }
    const bool allowsAddress = m_owner && m_owner->GetPOUType() == vp::PouType::Program;
    // Lookup covers all four kinds, so a new name may not clash with a variable of another kind
    // either. The maps are updated during the loop, so names given to earlier variables count as
    // well.
    const auto taken = [this](const QString& name, const CBaseDB* self) {
        CBaseDB* var = nullptr;
        return Lookup(name, var) && var != self;
    };
    int hits = 0;
    QStringList changed;
    for (int kind : {vp::VarKind::Input, vp::VarKind::Output, vp::VarKind::InOut, vp::VarKind::Internal})
        changed << replaceInList(*ListOf(kind), *MapOf(kind), find, replace, wholeWord, matchCase, allowsAddress,
                                 taken, hits);
    // With no hit nothing was rebuilt, so neither the announcement nor the changed mark is due.
    if (hits == 0)
        return false;
    countHits(hits);
    vp::decledit::announceLocalChange(m_owner);
    vp::decledit::markProjectChanged();
    return true;
}

bool CGlobalVarContainer::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                    quint8& mode, bool inProject, const QString& owner)
{
    Q_UNUSED(inProject) Q_UNUSED(owner)
    if (mode != 2 || find.isEmpty() || m_flag == vp::GroupFlag::Library)
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* program = nullptr;
    if (m_flag == vp::GroupFlag::Program && station) {
        // A program's group follows the edit authority of the POU with the same name; if no such
        // POU is found, the replacement goes ahead.
        station->POUs().Lookup(key(m_name), program);
        if (program && !CAppGlobalFunc::IsPOUEditAuthority(program))
            return false;
    }
    // Variables of a program group are told apart by the program's prefix, so their names are
    // checked within the group alone. For other groups the check extends to the rest of the
    // station.
    const bool shared = m_flag != vp::GroupFlag::Program;
    const auto taken = [this, station, shared](const QString& name, const CBaseDB* self) {
        CBaseDB* var = nullptr;
        if (LookUp(name, var) && var != self)
            return true;
        return shared && station && vp::decledit::usedInOtherGlobalGroup(*station, this, name, self);
    };
    int hits = 0;
    const QStringList changed =
        replaceInList(m_vars, m_map, find, replace, wholeWord, matchCase, true, taken, hits);
    if (hits == 0)
        return false;
    countHits(hits);
    // Listeners get the names of the changed variables, old and new, since the objects themselves
    // were replaced.
    vp::decledit::announceGroupChange(this, m_name, program, changed);
    vp::decledit::markProjectChanged();
    return true;
}

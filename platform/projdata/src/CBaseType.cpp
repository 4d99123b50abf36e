/*
 * Implements a project's user-defined data types (structures, enumerations and function blocks)
 * and the container that owns them and finds them by name. Names are compared through vp::nameKey,
 * so two spellings with the same key count as one name. Loading takes two steps: load reads the
 * header into the type and gives the records to the caller, and a paste call then moves them into
 * the type. Structure members are altered by building a new object from a changed VarRecord, while
 * enumeration values are edited in place. Replace all works on types of the project in the current
 * station and reports what changed.
 */
#include <projdata/CBaseType.h>

#include <projdata/CBaseDB.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/TypeText.h>
#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>
#include <projdata/NameKey.h>

#include "SearchHits.h"

#include <QDataStream>

namespace {

QString key(const QString& name)
{
    return vp::nameKey(name);
}

// Member and value records: each at least a few bytes on the stream.
constexpr int kMinRecordBytes = 16;

}  // namespace

// --- CBaseType --------------------------------------------------------------------

CBaseType::CBaseType(QObject* parent) : QObject(parent) {}

CBaseType::~CBaseType() = default;

void CBaseType::SaveHeader(QDataStream& s) const
{
    s << m_name << m_version << m_flag << m_comment;
}

// Reads the fields in the order SaveHeader writes them, straight into the type, so a failed load
// can leave it partly overwritten. A blank name is turned into a stream error, which lets callers
// that look at the stream status see the failure too.
bool CBaseType::LoadHeader(QDataStream& s)
{
    s >> m_name >> m_version >> m_flag >> m_comment;
    if (s.status() != QDataStream::Ok)
        return false;
    if (m_name.trimmed().isEmpty()) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

void CBaseType::save(QDataStream& s) const
{
    SaveHeader(s);
}

// --- CStructType ------------------------------------------------------------------

CStructType::CStructType(QObject* parent) : CBaseType(parent)
{
    SetKind(vp::UserTypeKind::Struct);
}

CStructType::~CStructType()
{
    // Members are also QObject children of this type. Deleting them here detaches each from its
    // parent, so the QObject destructor doesn't delete them a second time.
    ClearMembers();
}

void CStructType::ClearMembers()
{
    qDeleteAll(m_members);
    m_members.clear();
}

int CStructType::OnSearch(const QString& text, bool matchCase, bool wholeWord) const
{
    return vp::detail::reportHits(m_members, text, matchCase, wholeWord, vp::ModuleType::StructMember, GetName());
}

// Tries the rename on a record copy of each member and rebuilds those where it applied. Returns
// the number of members changed, not the number of places in their text.
int CStructType::RenameMemberType(const QString& oldName, const QString& newName)
{
    int changed = 0;
    for (int i = 0; i < m_members.size(); ++i) {
        vp::VarRecord record = m_members.at(i)->ToRecord();
        if (!vp::decledit::renameTypeIn(record, oldName, newName))
            continue;
        RemakeMember(i, record);
        ++changed;
    }
    return changed;
}

// Puts a new object built from the record in the same position and deletes the old one. The index
// must be valid, and a pointer to the old member is dangling afterwards, so callers have to look
// the member up again.
void CStructType::RemakeMember(int index, const vp::VarRecord& record)
{
    CBaseDB* old = m_members.at(index);
    CBaseDB* fresh = vp::makeDeclaration(record);
    fresh->setParent(this);
    m_members[index] = fresh;
    delete old;
}

bool CStructType::LookupMember(const QString& name, CBaseDB*& member) const
{
    // Cleared first, so the caller gets null and not a stale pointer when no member matches.
    member = nullptr;
    for (CBaseDB* m : m_members) {
        if (key(m->GetName()) == key(name)) {
            member = m;
            return true;
        }
    }
    return false;
}

// On true the structure owns the member. On false, for null or a name already taken, nothing has
// changed and the caller still owns the object.
bool CStructType::AddMember(CBaseDB* member)
{
    CBaseDB* existing = nullptr;
    if (!member || LookupMember(member->GetName(), existing))
        return false;
    member->setParent(this);
    m_members.append(member);
    return true;
}

void CStructType::save(QDataStream& s) const
{
    SaveHeader(s);
    s << qint32(m_members.size());
    for (const CBaseDB* m : m_members)
        m->ToRecord().save(s);
}

// Leaves m_members alone: the new declarations have no parent and belong to the caller once they
// are in records. They are appended after the last one was read, so a failure adds nothing to the
// list, though the header fields may already have changed.
bool CStructType::load(QDataStream& s, QList<QObject*>& records)
{
    if (!LoadHeader(s))
        return false;
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinRecordBytes))
        return false;
    QList<QObject*> read;
    for (qint32 i = 0; i < n; ++i) {
        vp::VarRecord record;
        if (!record.load(s)) {
            qDeleteAll(read);
            return false;
        }
        read.append(vp::makeDeclaration(record));
    }
    records.append(read);
    return true;
}

// Takes over all records and empties the list; those that aren't declarations or whose name is
// taken are deleted. A position outside the list means the end. With members A, B, C and position
// 1, pasting X, B, Y gives A, X, Y, B, C: B is dropped and doesn't advance the position. A name
// repeated within the records is dropped too, because the first one is a member by then. Returns
// false if nothing was inserted.
bool CStructType::PasteRecordEx(QList<QObject*>& records, int pos)
{
    bool inserted = false;
    int at = (pos < 0 || pos > m_members.size()) ? m_members.size() : pos;
    for (QObject* o : qAsConst(records)) {
        auto* m = qobject_cast<CBaseDB*>(o);
        CBaseDB* existing = nullptr;
        if (!m || LookupMember(m->GetName(), existing)) {
            delete o;
            continue;
        }
        m->setParent(this);
        m_members.insert(at++, m);
        inserted = true;
    }
    records.clear();
    return inserted;
}

// --- CEnumType --------------------------------------------------------------------

CEnumType::CEnumType(QObject* parent) : CBaseType(parent)
{
    SetKind(vp::UserTypeKind::Enum);
}

CEnumType::~CEnumType()
{
    ClearValues();
}

void CEnumType::ClearValues()
{
    qDeleteAll(m_values);
    m_values.clear();
}

int CEnumType::OnSearch(const QString& text, bool matchCase, bool wholeWord) const
{
    return vp::detail::reportHits(m_values, text, matchCase, wholeWord, vp::ModuleType::EnumValue, GetName());
}

QString CEnumType::GetFirstValueName() const
{
    return m_values.isEmpty() ? QString() : m_values.first()->GetName();
}

// Walks from the first value, because one without a number of its own is one more than its
// predecessor. Initial texts "", "5", "" give 0, 5, 6: the start of -1 makes the first one 0. Text
// that isn't a decimal integer counts as no number. An index past the end yields the last value,
// and an empty enumeration or a negative index yields -1, which can also be a real value.
int CEnumType::ValueAt(int index) const
{
    int value = -1;
    for (int i = 0; i <= index && i < m_values.size(); ++i) {
        bool ok = false;
        const int v = m_values.at(i)->GetInitValue().trimmed().toInt(&ok);
        value = ok ? v : value + 1;
    }
    return value;
}

// The number is worked out from the position on each call. On false, value keeps what the caller
// had in it.
bool CEnumType::LookupValue(const QString& name, int& value) const
{
    for (int i = 0; i < m_values.size(); ++i) {
        if (key(m_values.at(i)->GetName()) == key(name)) {
            value = ValueAt(i);
            return true;
        }
    }
    return false;
}

bool CEnumType::AddValue(const QString& name, const QString& explicitValue, const QString& comment)
{
    int unused = 0;
    if (name.trimmed().isEmpty() || LookupValue(name, unused))
        return false;
    // The enumeration's own name serves as the type name of its values, as it does in load and
    // PasteRecord.
    auto* v = new CBaseDB(name.trimmed(), GetName(), vp::TypeId::Enum, this);
    v->SetInitValue(explicitValue);
    v->SetComment(comment);
    m_values.append(v);
    return true;
}

void CEnumType::save(QDataStream& s) const
{
    SaveHeader(s);
    s << qint32(m_values.size());
    // Three strings per value, not a full VarRecord as for structure members. load reads them in
    // this same order.
    for (const CBaseDB* v : m_values)
        s << v->GetName() << v->GetInitValue() << v->GetComment();
}

bool CEnumType::load(QDataStream& s, QList<QObject*>& records)
{
    if (!LoadHeader(s))
        return false;
    qint32 n = 0;
    if (!vp::readCount(s, n, 12))
        return false;
    QList<QObject*> read;
    for (qint32 i = 0; i < n; ++i) {
        QString name, value, comment;
        s >> name >> value >> comment;
        if (s.status() != QDataStream::Ok || name.trimmed().isEmpty()) {
            s.setStatus(QDataStream::ReadCorruptData);
            qDeleteAll(read);
            return false;
        }
        // Created without a parent, since the caller's list owns it until it is pasted. GetName()
        // is already the name that LoadHeader has just read.
        auto* v = new CBaseDB(name, GetName(), vp::TypeId::Enum);
        v->SetInitValue(value);
        v->SetComment(comment);
        read.append(v);
    }
    records.append(read);
    return true;
}

// Takes over all records and empties the list, like the structure's paste, but a name already
// present can be replaced. The new value then takes the old one's place and the insert position
// stays put; without replace the record is deleted. An insertion shifts the implicit numbers
// behind it: with A = 0 and B = 1, pasting X at position 1 makes X = 1 and B = 2.
bool CEnumType::PasteRecord(QList<QObject*>& records, int pos, bool replace)
{
    bool inserted = false;
    int at = (pos < 0 || pos > m_values.size()) ? m_values.size() : pos;
    for (QObject* o : qAsConst(records)) {
        auto* v = qobject_cast<CBaseDB*>(o);
        if (!v) {
            delete o;
            continue;
        }
        int existing = -1;
        for (int i = 0; i < m_values.size(); ++i)
            if (key(m_values.at(i)->GetName()) == key(v->GetName()))
                existing = i;
        if (existing >= 0 && !replace) {
            delete v;
            continue;
        }
        v->setParent(this);
        // The record may have been made for another enumeration, so its type name is set to this
        // one.
        v->SetType(GetName());
        if (existing >= 0) {
            delete m_values.at(existing);
            m_values[existing] = v;
        } else {
            m_values.insert(at++, v);
        }
        inserted = true;
    }
    records.clear();
    return inserted;
}

// --- CFunctionBlockType -----------------------------------------------------------

CFunctionBlockType::CFunctionBlockType(QObject* parent) : CBaseType(parent)
{
    SetKind(vp::UserTypeKind::FunctionBlock);
}

// --- CUserTypeContainer -----------------------------------------------------------

CUserTypeContainer::~CUserTypeContainer()
{
    Clear();
}

// m_list and m_map hold the same pointers, so the types are deleted through the list alone and the
// map is just emptied.
void CUserTypeContainer::Clear()
{
    qDeleteAll(m_list);
    m_list.clear();
    m_map.clear();
    m_second.clear();
}

bool CUserTypeContainer::LookupUserType(const QString& name, CBaseType*& type) const
{
    // A key that isn't in the map gives a null pointer, so type is always set.
    type = m_map.value(key(name));
    return type != nullptr;
}

CBaseType* CUserTypeContainer::LookupUserType(const QString& name) const
{
    return m_map.value(key(name));
}

QStringList CUserTypeContainer::GetSimpleType() const
{
    QStringList names = vp::TypeTable::elementaryNames();
    names << QStringLiteral("STRING") << QStringLiteral("POINTER") << QStringLiteral("ARRAY");
    for (const CBaseType* t : m_list)
        if (t->GetKind() == vp::UserTypeKind::Enum)
            names << t->GetName();
    return names;
}

// Searches in list order, so the first enumeration with that value name wins. typeName may be null
// if the caller doesn't need it; on false neither output is written.
bool CUserTypeContainer::LookupEnumValue(const QString& valueName, int& value, QString* typeName) const
{
    for (const CBaseType* t : m_list) {
        const auto* e = qobject_cast<const CEnumType*>(t);
        if (e && e->LookupValue(valueName, value)) {
            if (typeName)
                *typeName = e->GetName();
            return true;
        }
    }
    return false;
}

bool CUserTypeContainer::LookupStructValue(const QString& typeName, const QString& member, CBaseDB*& result) const
{
    result = nullptr;
    // qobject_cast passes null through, so an unknown type name and a type that isn't a structure
    // both end in false with a null result.
    const auto* s = qobject_cast<const CStructType*>(m_map.value(key(typeName)));
    return s && s->LookupMember(member, result);
}

// Takes ownership on true; on false the caller keeps the type. The key is computed once, here, so
// a type whose name changes while it is in the container is still found under the old name until
// it is removed and added again.
bool CUserTypeContainer::Add(CBaseType* type)
{
    if (!type || type->GetName().trimmed().isEmpty() || m_map.contains(key(type->GetName())))
        return false;
    m_list.append(type);
    m_map.insert(key(type->GetName()), type);
    return true;
}

// With destroy false the caller becomes the owner of the returned type. Null means either that the
// name wasn't found or that the type was deleted.
CBaseType* CUserTypeContainer::Remove(const QString& name, bool destroy)
{
    CBaseType* type = m_map.take(key(name));
    if (!type)
        return nullptr;
    m_list.removeAll(type);
    if (destroy) {
        delete type;
        return nullptr;
    }
    return type;
}

void CUserTypeContainer::swap(CUserTypeContainer& other)
{
    m_list.swap(other.m_list);
    m_map.swap(other.m_map);
    m_second.swap(other.m_second);
}

// --- replace all without a table ---------------------------------------------------

namespace {

// The station when replace all may change a type: a type of the project
// (never a library's), a text to find, mode 2.
CStation* replaceAllStation(CBaseType* type, const QString& find, quint8 mode)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (mode != 2 || find.isEmpty() || !station || !station->ProjectTypeList().contains(type))
        return nullptr;
    return station;
}

}  // namespace

bool CStructType::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                            quint8& mode, bool inProject, const QString& owner)
{
    Q_UNUSED(inProject) Q_UNUSED(owner)
    CStation* station = replaceAllStation(this, find, mode);
    if (!station)
        return false;
    using namespace vp::decledit;
    // What the structure's table adds to the common checks.
    const auto memberChecks = [this](int field, const vp::VarRecord& r) {
        // A member may not get a type that would make the structure contain itself.
        if (field == Type)
            return !makesRecursion(GetName(), r.typeText);
        // An initial value is checked further only when it isn't empty and the member's type is an
        // enumeration.
        if (field == Init && !r.initValue.isEmpty() &&
            CAppGlobalFunc::GetTypeClass(r.typeText) == vp::TypeClass::Enum)
            return CAppGlobalFunc::CheckEnumInitValue(r.typeText, r.initValue);
        return true;
    };
    int hits = 0;
    for (int i = 0; i < m_members.size(); ++i) {
        CBaseDB* old = m_members.at(i);
        vp::VarRecord record = old->ToRecord();
        const int n = replaceInRecord(
            record, {Name, Type, Init, Comment}, find, replace, wholeWord, matchCase, false,
            [this, old](const QString& name) {
                // The member being edited doesn't clash with itself, so a new name with the same
                // key as its old one is accepted.
                CBaseDB* member = nullptr;
                return LookupMember(name, member) && member != old;
            },
            memberChecks);
        // Members without a hit keep their object, and pointers to them stay valid.
        if (n == 0)
            continue;
        hits += n;
        // Deletes the object old points to, so old must not be used beyond this line.
        RemakeMember(i, record);
    }
    if (hits == 0)
        return false;
    station->FindHitCount() += hits;
    announceTypeChange(this);
    markProjectChanged();
    return true;
}

// Covers names and comments; the text of the initial value isn't searched. Values are changed in
// place, so pointers to them survive, unlike those to rebuilt structure members.
bool CEnumType::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                          quint8& mode, bool inProject, const QString& owner)
{
    Q_UNUSED(inProject) Q_UNUSED(owner)
    CStation* station = replaceAllStation(this, find, mode);
    if (!station)
        return false;
    using namespace vp::decledit;
    int hits = 0;
    QStringList changed;
    for (CBaseDB* v : qAsConst(m_values)) {
        vp::VarRecord record = v->ToRecord();
        const int n = replaceInRecord(record, {Name, Comment}, find, replace, wholeWord, matchCase, false,
                                      [this, v, station](const QString& name) {
                                          for (const CBaseDB* other : qAsConst(m_values))
                                              if (other != v && key(other->GetName()) == key(name))
                                                  return true;
                                          // A name must also be free among the values of other
                                          // types, not just among its siblings.
                                          return enumValueInOtherType(*station, this, name);
                                      });
        if (n == 0)
            continue;
        hits += n;
        // Collected before SetName, while the old name can still be read. Renaming RED to BLUE
        // lists both, so both get flagged in the cross table; a change to the comment alone lists
        // one name.
        changed << v->GetName();
        if (key(record.name) != key(v->GetName()))
            changed << record.name;
        v->SetName(record.name);
        v->SetComment(record.comment);
    }
    // Without a hit the project isn't marked as changed and nothing is announced.
    if (hits == 0)
        return false;
    station->FindHitCount() += hits;
    announceTypeChange(this);
    for (const QString& name : qAsConst(changed))
        station->GetCrossTable().SetPOUFlag(name);
    markProjectChanged();
    return true;
}

/*
 * Implements the multi-part parameter keys, the choice tables and the stream format of the value,
 * table and flag maps. Texts live in fixed-size, zero-filled byte fields and are converted from
 * and to QString at the edges. Each save has a load that reads the same items in the same order,
 * so the two must change together. The key and table loads return 0 even when they fail, so the
 * map loaders test the stream's status before they insert.
 */
#include "fieldbus/powerlink_adapter/ParamKeyPath.h"

#include <base/Local8.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>

#include <cstring>

namespace {

// A text of a fixed field as the stream carries it: never a null string.
QString streamText(const char* field, int width)
{
    // QDataStream writes a null QString with the length 0xFFFFFFFF and an empty one with 0; the
    // replacement keeps an empty field at length 0.
    QString text = vp::local8::fromField(field, width);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

ParamKeyEntry makeEntry(const QString& name, const QString& index)
{
    ParamKeyEntry entry;
    std::memset(&entry, 0, sizeof entry);
    vp::local8::toField(entry.name, int(sizeof entry.name), name);
    vp::local8::toField(entry.index, int(sizeof entry.index), index);
    return entry;
}

// The index text as the order reads it: its bytes decoded as UTF-8.
QString orderText(const ParamKeyEntry& entry)
{
    // qstrnlen stops at the field's end, so a text without a terminator is not read past it.
    return QString::fromUtf8(entry.index, int(qstrnlen(entry.index, sizeof entry.index)));
}

}  // namespace

ParamKeyPath::ParamKeyPath(const QString& name, qint32 number)
{
    // The number is stored as decimal text, so 10 and 9 are later ordered as "10" before "9".
    append(name, QString::number(number));
}

void ParamKeyPath::append(const QString& name, const QString& index)
{
    m_entries.push_back(makeEntry(name, index));
}

QString ParamKeyPath::nameAt(int i) const
{
    return i >= 0 && i < int(m_entries.size()) ? vp::local8::fromField(m_entries[size_t(i)].name, 65) : QString();
}

QString ParamKeyPath::indexAt(int i) const
{
    return i >= 0 && i < int(m_entries.size()) ? vp::local8::fromField(m_entries[size_t(i)].index, 257) : QString();
}

// Shorter paths come first; at equal length the first entry whose index differs decides. Names
// take no part, so two paths that differ only in their names are the same key to this order.
bool ParamKeyPath::operator<(const ParamKeyPath& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return m_entries.size() < other.m_entries.size();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Upper-cased texts: texts equal ignoring case are one key, and the
        // order stays a strict weak ordering for mixed-case texts (a plain
        // case-sensitive tie-break is not: "A"~"a", "A"<"B", "B"<"a").
        const QString mine = orderText(m_entries[i]).toUpper();
        const QString theirs = orderText(other.m_entries[i]).toUpper();
        if (mine == theirs)
            continue;
        return mine < theirs;
    }
    return false;
}

// Compares the index bytes and, unlike operator<, minds their case: "1a" and "1A" are unequal here
// although neither sorts before the other.
bool ParamKeyPath::operator==(const ParamKeyPath& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (std::strncmp(m_entries[i].index, other.m_entries[i].index, sizeof m_entries[i].index) != 0)
            return false;
    return true;
}

// Puts this path in front of a one-entry key. With a parent index "7" and a child index "2" the
// key becomes "7", "2", and the last entry's name is replaced by "ChildIndex". A key of any other
// length is left as it is, so a second call on a key already extended by a non-empty parent
// changes nothing.
void ParamKeyPath::makeChildKey(ParamKeyPath& key) const
{
    if (key.m_entries.size() != 1)
        return;
    const QString kept = orderText(key.m_entries.front());
    std::vector<ParamKeyEntry> entries(m_entries.size() + 1);
    // The copies below take 64 and 256 bytes, while nameAt and indexAt read 65 and 257; the zeros
    // set here end a text that fills its field.
    std::memset(entries.data(), 0, entries.size() * sizeof(ParamKeyEntry));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        std::memcpy(entries[i].name, m_entries[i].name, 64);
        std::memcpy(entries[i].index, m_entries[i].index, 256);
    }
    entries.back() = makeEntry(QStringLiteral("ChildIndex"), kept);
    key.m_entries = std::move(entries);
}

int ParamKeyPath::save(QDataStream& s) const
{
    s << qint32(m_entries.size());
    for (const ParamKeyEntry& entry : m_entries)
        s << streamText(entry.name, int(sizeof entry.name)) << streamText(entry.index, int(sizeof entry.index));
    return 0;
}

// Entries are gathered in a local list and moved in at the end, so a stream that breaks off midway
// leaves the key empty, not half filled.
int ParamKeyPath::load(QDataStream& s)
{
    m_entries.clear();
    qint32 n = 0;
    // An entry is at least its two string lengths.
    if (!vp::readCount(s, n, 8))
        return 0;
    std::vector<ParamKeyEntry> entries;
    entries.reserve(size_t(n));
    for (qint32 i = 0; i < n; ++i) {
        QString name, index;
        s >> name >> index;
        if (s.status() != QDataStream::Ok)
            return 0;
        entries.push_back(makeEntry(name, index));
    }
    m_entries = std::move(entries);
    return 0;
}

// --- value tables ------------------------------------------------------------------

void ParamValueTable::addChoice(qint32 id, const QString& name, const QString& value)
{
    ParamValueChoice choice;
    std::memset(&choice, 0, sizeof choice);
    // The id is independent of the position: GetParamDisplayText uses `selected` as a position in
    // this list, so the order of the calls matters.
    choice.id = id;
    vp::local8::toField(choice.name, int(sizeof choice.name), name);
    vp::local8::toField(choice.value, int(sizeof choice.value), value);
    m_choices.push_back(choice);
}

QString ParamValueTable::nameAt(int i) const
{
    return i >= 0 && i < int(m_choices.size()) ? vp::local8::fromField(m_choices[size_t(i)].name, 65) : QString();
}

QString ParamValueTable::valueAt(int i) const
{
    return i >= 0 && i < int(m_choices.size()) ? vp::local8::fromField(m_choices[size_t(i)].value, 259) : QString();
}

int ParamValueTable::save(QDataStream& s) const
{
    s << selected << qint32(m_choices.size());
    for (const ParamValueChoice& c : m_choices)
        s << c.id << streamText(c.name, int(sizeof c.name)) << streamText(c.value, int(sizeof c.value));
    return 0;
}

int ParamValueTable::load(QDataStream& s)
{
    m_choices.clear();
    // The selection is taken unchecked and stays set even when the choices fail to load; readers
    // have to test it against the count, as GetParamDisplayText does.
    s >> selected;
    qint32 n = 0;
    // A choice is at least its id and two string lengths.
    if (!vp::readCount(s, n, 12))
        return 0;
    for (qint32 i = 0; i < n; ++i) {
        qint32 id = 0;
        QString name, value;
        s >> id >> name >> value;
        if (s.status() != QDataStream::Ok) {
            m_choices.clear();
            return 0;
        }
        addChoice(id, name, value);
    }
    return 0;
}

// Gives 0 for a type not listed, so callers must be ready for a size of zero. Type 12, the default
// of a channel record, gives 1 like that record's default bitSize; 16, the default of a parameter
// definition, gives 0.
qint32 GetIECTypeBitSize(const quint32& typeId)
{
    switch (typeId) {
    case 0: case 12: return 1;
    case 2: case 14: return 8;
    case 1: case 3: return 16;
    case 4: case 5: case 6: return 32;
    case 22: return 64;
    default: return 0;
    }
}

// --- the per-parameter maps -------------------------------------------------------------

void SaveParamValues(QDataStream& s, const ParamValueMap& map)
{
    s << qint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        it.key().save(s);
        s << it.value();
    }
}

void SaveParamTables(QDataStream& s, const ParamTableMap& map)
{
    s << qint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        it.key().save(s);
        // A null table is written as an empty one, because the loader expects a table after each
        // key and would otherwise read the next key as table data. It comes back as an empty
        // table, not as null.
        if (it.value())
            it.value()->save(s);
        else
            ParamValueTable().save(s);
    }
}

void SaveParamFlags(QDataStream& s, const ParamFlagMap& map)
{
    s << qint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        it.key().save(s);
        s << it.value();
    }
}

// On failure the entries read before the break stay in the map, so a caller that wants all or
// nothing must clear it on false.
bool LoadParamValues(QDataStream& s, ParamValueMap& map)
{
    map.clear();
    qint32 n = 0;
    // A key's count and a value's length at least.
    if (!vp::readCount(s, n, 8))
        return false;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        ParamKeyPath key;
        QString value;
        key.load(s);
        s >> value;
        if (s.status() == QDataStream::Ok)
            map.insert(key, value);
    }
    return s.status() == QDataStream::Ok;
}

bool LoadParamTables(QDataStream& s, ParamTableMap& map)
{
    // The map owns its tables, so they are destroyed before the refill; a plain clear() would leak
    // them.
    ClearParamTables(map);
    qint32 n = 0;
    // A key's count and a table's selection and count at least.
    if (!vp::readCount(s, n, 12))
        return false;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        ParamKeyPath key;
        key.load(s);
        auto* table = new ParamValueTable;
        table->load(s);
        if (s.status() != QDataStream::Ok) {
            // This table has not reached the map yet, so ClearParamTables would never find it.
            ParamValueTable::destroy(table);
            break;
        }
        // A key the map holds already (equal ignoring case) keeps the last.
        ParamValueTable::destroy(map.value(key, nullptr));
        // Must directly follow the destroy above, since until then a repeated key still points to
        // the destroyed table. For a new key that destroy receives null.
        map.insert(key, table);
    }
    return s.status() == QDataStream::Ok;
}

bool LoadParamFlags(QDataStream& s, ParamFlagMap& map)
{
    map.clear();
    qint32 n = 0;
    // A key's count and a bool at least.
    if (!vp::readCount(s, n, 5))
        return false;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        ParamKeyPath key;
        bool flag = false;
        key.load(s);
        s >> flag;
        if (s.status() == QDataStream::Ok)
            map.insert(key, flag);
    }
    return s.status() == QDataStream::Ok;
}

// Each table may be held under one key only, or it would be destroyed twice. Pointers to the
// tables kept elsewhere are invalid afterwards.
void ClearParamTables(ParamTableMap& map)
{
    for (ParamValueTable* table : qAsConst(map))
        ParamValueTable::destroy(table);
    map.clear();
}

#pragma once
// Keys and choice tables of POWERLINK device parameters.
//
// A ParamKeyPath names a device or one of its parameters as a short chain of
// entries {label, identifying text}: a device by one entry whose label and
// index are both its upper-cased model ("NX780C"), a parameter by {label,
// decimal object number} ("通讯故障模式", "8217"), a sub-parameter by its
// parameter's path followed by {"ChildIndex", its index text}. Paths are the
// keys of the ordered maps in which the master, the couplers, their modules
// and channels keep a value text, a value table and a flag per parameter.
// Only the index texts take part in the order, compared without letter case.
//
// A ParamValueTable is a list of numbered choices with the index of the
// selected one. Both keep their texts in fixed fields in the local 8-bit
// encoding (GBK, base/Local8.h) and write themselves to the project stream.

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <vector>

class QDataStream;

// One step of a key path: two NUL-terminated local 8-bit fields, zero after
// the terminator; no pointers inside, so a whole array copies as a block.
struct ParamKeyEntry {
    char name[65];    // the step's label ("ChildIndex" for a child step)
    char index[257];  // the step's identifying text
};

class ParamKeyPath {
public:
    // The empty path.
    ParamKeyPath() = default;
    // One entry: the name in the local 8-bit encoding, the number as "%d".
    ParamKeyPath(const QString& name, qint32 number);
    ParamKeyPath(const ParamKeyPath& other) = default;
    ParamKeyPath& operator=(const ParamKeyPath& other) = default;
    ~ParamKeyPath() = default;

    void clear() { m_entries.clear(); }
    quint32 count() const { return quint32(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const ParamKeyEntry* entries() const { return m_entries.empty() ? nullptr : m_entries.data(); }
    // Appends an entry; texts too long for their field are cut between
    // characters.
    void append(const QString& name, const QString& index);
    QString nameAt(int i) const;
    QString indexAt(int i) const;

    // The map order: fewer entries first; then entry by entry the index
    // texts (decoded as UTF-8) compared upper-cased: equal goes on, else the
    // comparison decides. Names never count.
    bool operator<(const ParamKeyPath& other) const;
    // Equal counts and byte-equal index texts (case counts; names ignored).
    bool operator==(const ParamKeyPath& other) const;
    bool operator!=(const ParamKeyPath& other) const { return !(*this == other); }

    // Turns a one-entry key into the key of a sub-parameter under this
    // path: this path's entries, then {"ChildIndex", the key's index}. A key
    // with no entry or more than one stays as it is.
    void makeChildKey(ParamKeyPath& key) const;

    // int32 count, then per entry its name and index as QStrings (an empty
    // text is a zero-length string, never a null one). Both answer 0.
    int save(QDataStream& s) const;
    // Replaces the path by the one read; a count the stream cannot hold
    // marks the stream corrupt and leaves the path empty.
    int load(QDataStream& s);

private:
    std::vector<ParamKeyEntry> m_entries;
};

// One choice of a value table: fixed fields, no pointers inside.
struct ParamValueChoice {
    qint32 id;        // the choice's number
    char name[65];    // display text
    char value[259];  // further text
};

class ParamValueTable {
public:
    // {0, 0, no choices}: what a new table and an owner's reading start from.
    ParamValueTable() = default;

    qint32 selected = 0;
    quint32 count() const { return quint32(m_choices.size()); }
    const ParamValueChoice* choices() const { return m_choices.empty() ? nullptr : m_choices.data(); }
    void addChoice(qint32 id, const QString& name, const QString& value = QString());
    QString nameAt(int i) const;
    QString valueAt(int i) const;

    // int32 selected, int32 count, then per choice int32 id and two QStrings.
    int save(QDataStream& s) const;
    // Replaces selection and choices; a count the stream cannot hold marks
    // the stream corrupt and leaves no choices.
    int load(QDataStream& s);
    // Frees a table made with new (null is ignored).
    static void destroy(ParamValueTable* table) { delete table; }

private:
    std::vector<ParamValueChoice> m_choices;
};

// Bits of an IEC type id as the channel layout counts them: BOOL (0, 12) 1,
// BYTE (2) and SINT (14) 8, INT and WORD (1, 3) 16, DINT, DWORD, REAL (4-6)
// 32, LREAL (22) 64, every other id 0.
qint32 GetIECTypeBitSize(const quint32& typeId);

// The three per-parameter maps the POWERLINK nodes keep, and their stream
// form: int32 count, then in key order each key (ParamKeyPath::save) and its
// value. The table map owns its tables.
using ParamValueMap = QMap<ParamKeyPath, QString>;
using ParamTableMap = QMap<ParamKeyPath, ParamValueTable*>;
using ParamFlagMap = QMap<ParamKeyPath, bool>;

void SaveParamValues(QDataStream& s, const ParamValueMap& map);
void SaveParamTables(QDataStream& s, const ParamTableMap& map);
void SaveParamFlags(QDataStream& s, const ParamFlagMap& map);
// Each empties its map first; a count the stream cannot hold marks the
// stream corrupt. False when the stream is not Ok afterwards.
bool LoadParamValues(QDataStream& s, ParamValueMap& map);
bool LoadParamTables(QDataStream& s, ParamTableMap& map);
bool LoadParamFlags(QDataStream& s, ParamFlagMap& map);
// Frees every table and empties the map.
void ClearParamTables(ParamTableMap& map);

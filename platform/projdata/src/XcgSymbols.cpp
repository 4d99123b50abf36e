// The symbols and type records the project model hands to the code
// generator. The records are owned here, not by the code generator's arena:
// a reset of the arena can then never leave the model holding dangling
// symbols. They stay valid until the next compile generation (or until
// another station is current), which is what the trees need.

#include <projdata/CPOU.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <QHash>
#include <QPointer>

#include <deque>
#include <memory>

namespace {

// Keeps the type and symbol records handed to the code generator in one process-wide table and
// finds the model object a name denotes. The CPOU lookups first make the table follow the current
// station, then resolve the name, get a record for its type text and last get or make the symbol
// that points to it. A record is reused while the inputs it is compared by stay the same;
// otherwise a new one is made beside the old, so pointers already handed out stay good. Only a new
// generation or a change of station frees records, and then all of them at once.
QString key(const QString& s)
{
    return vp::nameKey(s);
}

struct TypeEntry {
    tagXcgType type{};
    QByteArray name;
};

// symbol.name points into the buffer of name, so name must not change once the record is filled.
// symbol.owner is a raw pointer; the QPointer beside it turns null when the object dies, so the
// record stops matching even if a new object gets the same address.
struct SymbolEntry {
    tagXcgSymbol symbol{};
    QByteArray name;
    QPointer<QObject> owner;
    QString check;  // what the symbol was made from (type text, code); a change makes a new one
};

class SymbolTable {
public:
    static SymbolTable& instance()
    {
        static SymbolTable table;
        return table;
    }

    quint32 generation() const { return m_generation; }
    void newGeneration()
    {
        ++m_generation;
        forget();
    }

    // Drops everything when another station became current.
    void follow(CStation* station)
    {
        // The raw pointer alone would miss a new station placed at the address of a deleted one.
        // There m_station has turned null, differs from station, and the table is emptied.
        if (station != m_stationRaw || m_station.data() != station) {
            forget();
            m_stationRaw = station;
            m_station = station;
        }
    }

    tagXcgType* type(const QString& typeText);
    tagXcgSymbol* symbol(quint16 ownerKind, const QString& qualified, QObject* owner, const QString& check,
                         tagXcgType* type, qint32 frameOffset, qint32 word, const QString& name);

private:
    // Frees the records themselves, so symbol and type pointers given out before are dead. The
    // hashes hold plain pointers into the deques and must be cleared together with them.
    void forget()
    {
        m_symbols.clear();
        m_types.clear();
        m_symbolByKey.clear();
        m_typeByKey.clear();
    }

    // Counts newGeneration() calls only; follow() can empty the table without changing it.
    quint32 m_generation = 1;
    CStation* m_stationRaw = nullptr;
    QPointer<CStation> m_station;
    // The deques own the records, the hashes find the latest one per key. A replaced record stays
    // in its deque until forget().
    std::deque<std::unique_ptr<SymbolEntry>> m_symbols;
    std::deque<std::unique_ptr<TypeEntry>> m_types;
    QHash<QString, SymbolEntry*> m_symbolByKey;
    QHash<QString, TypeEntry*> m_typeByKey;
};

// Enumerations are carried as 16-bit integers, times and dates as unsigned 32-bit values, and
// strings, arrays, structures and block instances as Block. An id without a case gives Invalid,
// which type() turns into null, so a new TypeId needs a case here before it can get a record.
qint8 valueTypeOfId(int id)
{
    namespace vt = vp::xcg::vt;
    switch (id) {
    case vp::TypeId::Bool:
    case vp::TypeId::ZO:
        return vt::Bool;
    case vp::TypeId::Int:
    case vp::TypeId::Enum:
        return vt::Int16;
    case vp::TypeId::Byte:
    case vp::TypeId::USInt:
        return vt::UInt8;
    case vp::TypeId::Word:
    case vp::TypeId::UInt:
        return vt::UInt16;
    case vp::TypeId::DInt:
        return vt::Int32;
    case vp::TypeId::DWord:
    case vp::TypeId::Time:
    case vp::TypeId::UDInt:
    case vp::TypeId::Date:
    case vp::TypeId::Tod:
    case vp::TypeId::Dt:
        return vt::UInt32;
    case vp::TypeId::Real:
        return vt::Real32;
    case vp::TypeId::LReal:
        return vt::Real64;
    case vp::TypeId::Bit:
        return vt::Bit;
    case vp::TypeId::Pointer:
        return vt::Address;
    case vp::TypeId::SInt:
        return vt::Int8;
    case vp::TypeId::LInt:
        return vt::Int64;
    case vp::TypeId::ULInt:
    case vp::TypeId::LWord:
        return vt::UInt64;
    case vp::TypeId::String:
    case vp::TypeId::Array:
    case vp::TypeId::Struct:
    case vp::TypeId::FBInstance:
        return vt::Block;
    default:
        return vt::Invalid;
    }
}

tagXcgType* SymbolTable::type(const QString& typeText)
{
    vp::Layout::TypeInfo info;
    if (!vp::Layout::typeInfo(typeText, info))
        return nullptr;
    const qint8 v = valueTypeOfId(info.typeId);
    if (v == vp::xcg::vt::Invalid)
        return nullptr;
    const QString k = info.canonical;
    TypeEntry* e = m_typeByKey.value(k);
    // The name alone is not enough: a structure that grew from 8 to 12 bytes keeps its canonical
    // name, so the size is compared too and a second record is made. Symbols made earlier still
    // point to the first.
    if (e && e->type.size == quint32(info.size) && e->type.valueType == quint8(v))
        return &e->type;
    auto entry = std::make_unique<TypeEntry>();
    entry->name = vp::local8::encode(info.canonical);
    entry->type.kind = quint8(v);
    entry->type.valueType = quint8(v);
    entry->type.size = quint32(info.size);
    entry->type.name = entry->name.constData();
    e = entry.get();
    m_types.push_back(std::move(entry));
    m_typeByKey.insert(k, e);
    return &e->type;
}

// Only the key, owner and check decide whether a record is reused; the other arguments are then
// ignored and the record keeps the values it was made with.
tagXcgSymbol* SymbolTable::symbol(quint16 ownerKind, const QString& qualified, QObject* owner, const QString& check,
                                  tagXcgType* type, qint32 frameOffset, qint32 word, const QString& name)
{
    // A variable and its force mark share the qualified name; the owner kind in front keeps their
    // records apart.
    const QString k = QString::number(ownerKind) + QLatin1Char('|') + key(qualified);
    SymbolEntry* e = m_symbolByKey.value(k);
    if (e && e->owner.data() == owner && e->check == check)
        return &e->symbol;
    auto entry = std::make_unique<SymbolEntry>();
    entry->name = vp::local8::encode(name);
    entry->owner = owner;
    entry->check = check;
    entry->symbol.kind = 0;
    entry->symbol.scope = 0;
    entry->symbol.type = type;
    entry->symbol.frameOffset = frameOffset;
    entry->symbol.word = word;
    entry->symbol.name = entry->name.constData();
    entry->symbol.owner = owner;
    entry->symbol.ownerKind = ownerKind;
    e = entry.get();
    m_symbols.push_back(std::move(entry));
    m_symbolByKey.insert(k, e);
    return &e->symbol;
}

// The program this POU belongs to (itself, or the program owning an action
// or transition), or null.
CPOU* programOf(CPOU* pou)
{
    // Climbs from an action to its owner. The limit of 16 steps ends the loop even if the father
    // links form a ring.
    for (int depth = 0; pou && depth < 16; ++depth, pou = pou->GetFatherPOU())
        if (pou->GetPOUType() == vp::PouType::Program)
            return pou;
    return nullptr;
}

CPOU* findProgram(CStation* station, const QString& name)
{
    CPOU* pou = nullptr;
    if (station->POUs().Lookup(name, pou) && pou->GetPOUType() == vp::PouType::Program)
        return pou;
    return nullptr;
}

// A variable or temporary of a program: the variable and its qualified name.
CBaseDB* programVariable(CStation* station, const QString& program, const QString& name, QString& qualified)
{
    const QString prg = program.trimmed();
    CBaseDB* var = nullptr;
    // The order decides between equal names: the container's variables, then inputs, outputs and
    // at last temporaries. qualified is written only when one is found.
    if (!station->GetDBContainer().LookUpInPRG(prg, name.trimmed(), var) || !var) {
        var = nullptr;
        if (CPOU* p = findProgram(station, prg)) {
            // Its inputs and outputs, placed with its variables.
            if (const CLocalVarContainer* pins = p->GetLocalVarContainer())
                var = pins->m_inputMap.value(key(name), pins->m_outputMap.value(key(name)));
            if (!var)
                var = p->GetPOUTempVarMap().value(key(name));
        }
    }
    if (!var)
        return nullptr;
    CPOU* p = findProgram(station, prg);
    qualified = key((p ? p->GetPOUName() : prg) + QLatin1Char('.') + name);
    return var;
}

// A variable of a group that is not a program's.
CBaseDB* globalVariable(CStation* station, const QString& name)
{
    for (const CGlobalVarContainer* g : station->GroupList()) {
        // Skipping these groups means an unqualified name reaches a program's variable only
        // through the calling POU's own program.
        if (g->GetGroupFlag() == vp::GroupFlag::Program)
            continue;
        if (CBaseDB* v = g->FindVarByName(name.trimmed()))
            return v;
    }
    // The channel variables of the station's hardware.
    if (CBaseDPContainer* hardware = station->GetBaseDpContainer())
        if (const QMap<QString, CPhysicalPointDB*>* points = hardware->GetPhyVars())
            return points->value(key(name.trimmed()), nullptr);
    return nullptr;
}

// The variable a name denotes from a POU, with its owner kind (1 global,
// 2 program) and qualified name.
CBaseDB* resolveVariable(CStation* station, CPOU* from, const QString& name, const QString& prgName,
                         quint16& ownerKind, QString& qualified)
{
    const QString n = name.trimmed();
    // An explicit program name settles the search: if the variable is not there, the result is
    // null and no global is tried.
    if (!prgName.trimmed().isEmpty()) {
        ownerKind = vp::xcg::owner::ProgramVariable;
        return programVariable(station, prgName, n, qualified);
    }
    const int dot = n.indexOf(QLatin1Char('.'));
    // The first dot splits the name, so PRG.A.B looks for A.B in PRG. A dot at position 0 has no
    // program before it and does not split.
    if (dot > 0) {
        ownerKind = vp::xcg::owner::ProgramVariable;
        return programVariable(station, n.left(dot), n.mid(dot + 1), qualified);
    }
    // The caller's own program comes before the globals, so its variable hides a global one of the
    // same name.
    if (CPOU* program = programOf(from)) {
        if (CBaseDB* v = programVariable(station, program->GetPOUName(), n, qualified)) {
            ownerKind = vp::xcg::owner::ProgramVariable;
            return v;
        }
    }
    if (CBaseDB* v = globalVariable(station, n)) {
        ownerKind = vp::xcg::owner::GlobalVariable;
        qualified = key(n);
        return v;
    }
    return nullptr;
}

// A POU of the project ("PRG.ACT" for children) or of a library.
CPOU* findPou(CStation* station, const QString& name, bool& fromLibrary)
{
    fromLibrary = false;
    const QString n = name.trimmed();
    CPOU* pou = nullptr;
    if (station->POUs().Lookup(n, pou))
        return pou;
    const int dot = n.indexOf(QLatin1Char('.'));
    // A dotted name is looked up whole among the children of the part before the dot. Libraries
    // are not searched for it.
    if (dot > 0) {
        CPOU* parent = nullptr;
        if (station->POUs().Lookup(n.left(dot), parent) && parent->GetChildPOUMap().Lookup(n, pou))
            return pou;
        return nullptr;
    }
    if (CBaseLibContainer* libs = station->GetBaseLibContainer()) {
        QString file;
        if (libs->GetPOUAndLibName(n, file, pou) && pou) {
            fromLibrary = true;
            return pou;
        }
    }
    return nullptr;
}

// Adds the father's name only if the name holds no dot yet, so ACT and PRG.ACT under PRG both end
// as PRG.ACT.
QString fullPouName(CPOU* pou)
{
    QString name = pou->GetPOUName();
    if (CPOU* father = pou->GetFatherPOU()) {
        if (!name.contains(QLatin1Char('.')))
            name = father->GetPOUName() + QLatin1Char('.') + name;
    }
    return name;
}

}  // namespace

namespace vp {

void NewXcgSymbolGeneration()
{
    SymbolTable::instance().newGeneration();
}

quint32 XcgSymbolGeneration()
{
    return SymbolTable::instance().generation();
}

}  // namespace vp

tagXcgType* CPOU::LookupXcgType(const QString& typeName)
{
    SymbolTable& table = SymbolTable::instance();
    // Must come before the table is asked, or a record of the former station could be returned.
    table.follow(CAppGlobalFunc::GetStation());
    return table.type(typeName);
}

tagXcgSymbol* CPOU::LookupXcgSymbol(const QString& name, const QString& prgName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    SymbolTable& table = SymbolTable::instance();
    table.follow(station);
    if (name.trimmed().isEmpty())
        return nullptr;
    if (station) {
        quint16 ownerKind = 0;
        QString qualified;
        if (CBaseDB* var = resolveVariable(station, this, name, prgName, ownerKind, qualified)) {
            // A variable whose type has no record ends the search with null; a POU or system
            // symbol of the same name is not tried.
            tagXcgType* type = table.type(var->GetDisplayType());
            if (!type)
                return nullptr;
            return table.symbol(ownerKind, qualified, var, QString::fromLatin1(type->name), type, -1, 0, qualified);
        }
        if (prgName.trimmed().isEmpty()) {
            bool fromLibrary = false;
            if (CPOU* pou = findPou(station, name, fromLibrary)) {
                const QString full = fullPouName(pou);
                // A library block the run-time implements natively is called by name.
                const bool native = fromLibrary && vp::xcg::ResolveSystemCall(full, 0).nativeRow >= 0;
                quint16 code = 0;
                if (CBaseCplContainer* cpl = station->GetBaseCplContainer())
                    code = cpl->GetPOUIndex(full);
                tagXcgType* type = nullptr;
                if (pou->GetPOUType() == vp::PouType::Function && !pou->GetReturnTypeString().trimmed().isEmpty())
                    type = table.type(pou->GetReturnTypeString());
                // Joins what can change while the POU object stays the same. If its code goes from
                // 7 to 8, the text differs and a new symbol replaces the one with the old number.
                const QString check = QStringLiteral("%1/%2/%3/%4")
                                          .arg(pou->GetPOUType())
                                          .arg(code)
                                          .arg(native)
                                          .arg(type ? QString::fromLatin1(type->name) : QString());
                // For a POU, frameOffset carries the POU type and word its code; variables have -1
                // and 0 there.
                return table.symbol(native ? vp::xcg::owner::RuntimeFunction : vp::xcg::owner::Pou, full, pou, check,
                                    type, pou->GetPOUType(), code, full);
            }
        }
    }
    if (!prgName.trimmed().isEmpty())
        return nullptr;
    // System names come last, so a variable or POU of the project wins. This record does not
    // belong to the table, and the cast only fits the return type, so do not write through it.
    return const_cast<tagXcgSymbol*>(vp::xcg::SystemSymbol(name.trimmed()));
}

tagXcgSymbol* CPOU::LookupForceMarkSymbol(const QString& name, const QString& prgName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    SymbolTable& table = SymbolTable::instance();
    table.follow(station);
    if (!station || name.trimmed().isEmpty())
        return nullptr;
    quint16 ownerKind = 0;
    QString qualified;
    CBaseDB* var = resolveVariable(station, this, name, prgName, ownerKind, qualified);
    if (!var)
        return nullptr;
    // The mark's type does not follow the variable's: a REAL gets a BOOL mark, and only a BIT gets
    // a BIT mark.
    const bool bit = var->GetTypeID() == vp::TypeId::Bit;
    tagXcgType* type = table.type(bit ? QStringLiteral("BIT") : QStringLiteral("BOOL"));
    return table.symbol(vp::xcg::owner::ForceMark, qualified, var, QString::fromLatin1(type->name), type, -1, 0,
                        qualified);
}

void CPOU::ClearXcgSymbolMaps()
{
    m_localSymbols.clear();
    m_paramSymbols.clear();
}

void CPOU::StoreFUNLocalVarOffsetForDebug(CBaseDB* var)
{
    if (!var)
        return;
    // Stores copies of offset and size, so later changes to the variable are not seen here; the
    // same name stored again replaces the earlier place.
    m_debugPlaces.insert(key(var->GetName()), DebugVarPlace{var->GetOffset(), var->GetSize()});
}

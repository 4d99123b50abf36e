#include <projdata/CDataTypeInfo.h>

namespace vp {
namespace {

constexpr TypeTable::Entry kTypes[] = {
    {TypeId::Bool, "BOOL", 1},     {TypeId::Int, "INT", 2},         {TypeId::Byte, "BYTE", 1},
    {TypeId::Word, "WORD", 2},     {TypeId::DInt, "DINT", 4},       {TypeId::DWord, "DWORD", 4},
    {TypeId::Real, "REAL", 4},     {TypeId::Time, "TIME", 4},       {TypeId::String, "STRING", -1},
    {TypeId::Array, "", -1},       {TypeId::Enum, "INT", 2},        {TypeId::Struct, "", -1},
    {TypeId::Bit, "BOOL", 1},      {TypeId::Pointer, "POINTER", 4}, {TypeId::SInt, "SINT", 1},
    {TypeId::USInt, "USINT", 1},   {TypeId::UInt, "UINT", 2},       {TypeId::UDInt, "UDINT", 4},
    {TypeId::Date, "DATE", 4},     {TypeId::Tod, "TOD", 4},         {TypeId::Dt, "DT", 4},
    {TypeId::LReal, "LREAL", 8},   {TypeId::Ref, "REF", -1},        {TypeId::FBInstance, "", -1},
    {TypeId::ZO, "ZO", 1},         {TypeId::LInt, "LINT", 8},       {TypeId::ULInt, "ULINT", 8},
    {TypeId::LWord, "LWORD", 8},   {TypeId::NoType, "", -1},
};

// Names that parse to an id, in the order they are tested.
struct NameId {
    const char* name;
    qint8 id;
};
constexpr NameId kNames[] = {
    {"ZO", TypeId::ZO},       {"BIT", TypeId::Bit},     {"BOOL", TypeId::Bool},     {"INT", TypeId::Int},
    {"BYTE", TypeId::Byte},   {"WORD", TypeId::Word},   {"DINT", TypeId::DInt},     {"DWORD", TypeId::DWord},
    {"REAL", TypeId::Real},   {"TIME", TypeId::Time},   {"SINT", TypeId::SInt},     {"USINT", TypeId::USInt},
    {"UINT", TypeId::UInt},   {"UDINT", TypeId::UDInt}, {"DATE", TypeId::Date},     {"TOD", TypeId::Tod},
    {"DT", TypeId::Dt},       {"LREAL", TypeId::LReal}, {"REF", TypeId::Ref},       {"POINTER", TypeId::Pointer},
    {"STRING", TypeId::String}, {"LINT", TypeId::LInt}, {"ULINT", TypeId::ULInt},   {"LWORD", TypeId::LWord},
};

}  // namespace

const TypeTable::Entry* TypeTable::byId(int id)
{
    for (const Entry& e : kTypes)
        if (e.id == id)
            return &e;
    return nullptr;
}

int TypeTable::idOfName(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    for (const NameId& n : kNames)
        if (key == QLatin1String(n.name))
            return n.id;
    return -1;
}

int TypeTable::idOfDeclaredName(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    if (key == QLatin1String("TIME_OF_DAY"))
        return TypeId::Tod;
    if (key == QLatin1String("DATE_AND_TIME"))
        return TypeId::Dt;
    return idOfName(key);
}

QStringList TypeTable::elementaryNames()
{
    QStringList names;
    for (const NameId& n : kNames)
        if (isElementary(n.id))
            names << QLatin1String(n.name);
    return names;
}

bool TypeTable::isElementary(int id)
{
    switch (id) {
    case TypeId::String:
    case TypeId::Array:
    case TypeId::Enum:
    case TypeId::Struct:
    case TypeId::Pointer:
    case TypeId::Ref:
    case TypeId::FBInstance:
    case TypeId::ZO:
    case TypeId::NoType:
        return false;
    default:
        return byId(id) != nullptr;
    }
}

}  // namespace vp

bool CDataTypeInfo::GetMemorySizeOfIECType(int& size, int typeId)
{
    const vp::TypeTable::Entry* e = vp::TypeTable::byId(typeId);
    if (!e || e->size < 0)
        return false;
    size = e->size;
    return true;
}

int CDataTypeInfo::GetIECType(const QString& name)
{
    return vp::TypeTable::idOfName(name);
}

QString CDataTypeInfo::GetIECType(int typeId)
{
    const vp::TypeTable::Entry* e = vp::TypeTable::byId(typeId);
    return e ? QString::fromLatin1(e->name) : QString();
}

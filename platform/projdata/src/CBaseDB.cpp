#include <projdata/CBaseDB.h>

#include <projdata/CBaseType.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/ProjectStream.h>

#include "VarFactory.h"

#include <QDataStream>

// --- VarRecord ----------------------------------------------------------------

namespace vp {

namespace {
constexpr quint8 kFlagHmi = 0x01;
constexpr quint8 kFlagPublish = 0x02;
constexpr quint8 kFlagNeedForce = 0x04;
constexpr quint8 kFlagHidden = 0x08;
constexpr quint8 kFlagBitBool = 0x10;
}  // namespace

void VarRecord::save(QDataStream& s) const
{
    quint8 flags = 0;
    if (hmi)
        flags |= kFlagHmi;
    if (publish)
        flags |= kFlagPublish;
    if (needForce)
        flags |= kFlagNeedForce;
    if (!show)
        flags |= kFlagHidden;
    if (bitBool)
        flags |= kFlagBitBool;
    s << name << typeText << comment << kks << address << initValue << quint8(kind) << quint8(access ? 1 : 0)
      << retain << flags << quint32(area);
}

bool VarRecord::load(QDataStream& s)
{
    quint8 k = 0, acc = 0, flags = 0;
    quint32 areaWord = 0;
    s >> name >> typeText >> comment >> kks >> address >> initValue >> k >> acc >> retain >> flags >> areaWord;
    if (s.status() != QDataStream::Ok)
        return false;
    if (k > VarKind::Global || retain > Retain::Persistent || name.isEmpty()) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    kind = k;
    access = acc != 0;
    hmi = flags & kFlagHmi;
    publish = flags & kFlagPublish;
    needForce = flags & kFlagNeedForce;
    show = !(flags & kFlagHidden);
    bitBool = flags & kFlagBitBool;
    area = areaWord <= Area::None ? quint16(areaWord) : Area::Memory;
    return true;
}

bool VarRecord::operator==(const VarRecord& o) const
{
    return name == o.name && typeText == o.typeText && comment == o.comment && kks == o.kks &&
           address == o.address && initValue == o.initValue && kind == o.kind && access == o.access &&
           retain == o.retain && hmi == o.hmi && publish == o.publish && needForce == o.needForce && show == o.show &&
           area == o.area && bitBool == o.bitBool;
}

quint16 areaOfAddress(const QString& address)
{
    const QString a = address.trimmed().toUpper();
    if (a.isEmpty())
        return Area::Memory;
    if (a.size() < 2 || a.at(0) != QLatin1Char('%'))
        return Area::None;
    switch (a.at(1).unicode()) {
    case 'M':
        return Area::M;
    case 'I':
        return Area::I;
    case 'Q':
        return Area::Q;
    case 'S':
        return Area::S;
    case 'F':
        return Area::F;
    case 'G':
        return Area::Temp;
    default:
        return Area::None;
    }
}

bool lookupMemberPath(CBaseDB* start, const QString& path, CBaseDB*& result)
{
    result = start;
    int pos = 0;
    while (result && pos < path.size()) {
        if (path.at(pos) == QLatin1Char('[')) {
            const int close = path.indexOf(QLatin1Char(']'), pos);
            CBaseDB* element = nullptr;
            if (close < 0 || !result->Lookup(path.mid(pos, close - pos + 1), element))
                return false;
            result = element;
            pos = close + 1;
        } else if (path.at(pos) == QLatin1Char('.')) {
            int next = pos + 1;
            while (next < path.size() && path.at(next) != QLatin1Char('.') && path.at(next) != QLatin1Char('['))
                ++next;
            CBaseDB* member = nullptr;
            if (!result->Lookup(path.mid(pos + 1, next - pos - 1), member))
                return false;
            result = member;
            pos = next;
        } else {
            return false;
        }
    }
    return result != nullptr;
}

QString defaultInitValue(int typeId)
{
    switch (typeId) {
    case TypeId::Bool:
    case TypeId::Bit:
        return QStringLiteral("FALSE");
    case TypeId::Real:
    case TypeId::LReal:
        return QStringLiteral("0.0");
    case TypeId::Time:
        return QStringLiteral("T#0ms");
    case TypeId::Date:
        return QStringLiteral("D#1970-01-01");
    case TypeId::Tod:
        return QStringLiteral("TOD#00:00:00");
    case TypeId::Dt:
        return QStringLiteral("DT#1970-01-01-00:00:00");
    case TypeId::String:
        return QStringLiteral("''");
    case TypeId::Array:
    case TypeId::Struct:
    case TypeId::FBInstance:
    case TypeId::Enum:
    case TypeId::Gone:
    case TypeId::NoType:
        return QString();
    default:
        return QStringLiteral("0");
    }
}

}  // namespace vp

// --- CBaseDB --------------------------------------------------------------------

CBaseDB::CBaseDB(QObject* parent) : QObject(parent) {}

CBaseDB::CBaseDB(const QString& name, const QString& type, qint8 typeId, QObject* parent)
    : QObject(parent), m_name(name), m_type(type), m_typeId(typeId)
{
    int size = 0;
    if (CDataTypeInfo::GetMemorySizeOfIECType(size, typeId))
        m_size = typeId == vp::TypeId::Bit ? 0 : size;
}

CBaseDB::~CBaseDB() = default;

void CBaseDB::SetAddress(const QString& address)
{
    m_address = address;
    const quint16 area = vp::areaOfAddress(address);
    if (area != vp::Area::None)
        m_refId = area;
}

void CBaseDB::SetDefaultInitValue()
{
    m_initValue = vp::defaultInitValue(m_typeId);
}

QString CBaseDB::GetDisplayType() const
{
    return m_declared.isEmpty() ? m_type : m_declared;
}

bool CBaseDB::Lookup(const QString&, CBaseDB*& result)
{
    result = nullptr;
    return false;
}

CBaseDB* CBaseDB::GetPin(const QString& name)
{
    CBaseDB* pin = nullptr;
    return Lookup(name, pin) ? pin : nullptr;
}

bool CBaseDB::IsInstanceOf(CBaseType* type) const
{
    return type && m_type.trimmed().compare(type->GetName().trimmed(), Qt::CaseInsensitive) == 0;
}

CBaseDB* CBaseDB::Copy(QObject* parent) const
{
    auto* copy = new CBaseDB(parent);
    CopyBaseTo(copy);
    return copy;
}

CBaseDB* CBaseDB::GetParentDB() const
{
    return qobject_cast<CBaseDB*>(parent());
}

bool CBaseDB::IsForcible() const
{
    if (m_needForce)
        return true;
    const CBaseDB* parent = GetParentDB();
    return parent && parent->inherits("CArrayDB") && parent->GetNeedForce();
}

bool CBaseDB::HasMemberForced() const
{
    return m_manual;
}

vp::VarRecord CBaseDB::ToRecord() const
{
    vp::VarRecord r;
    r.name = m_name;
    r.typeText = GetDisplayType();
    r.comment = m_comment;
    r.kks = m_kks;
    r.address = m_address;
    r.initValue = m_initValue;
    r.kind = m_kind;
    r.access = m_access;
    r.retain = m_retain;
    r.hmi = m_hmi;
    r.publish = m_publish;
    r.needForce = m_needForce;
    r.show = m_show;
    r.area = m_refId;
    r.bitBool = m_typeId == vp::TypeId::Bit;
    return r;
}

void CBaseDB::ApplyRecord(const vp::VarRecord& r)
{
    m_name = r.name;
    m_comment = r.comment;
    m_kks = r.kks;
    m_refId = r.area;
    m_address = r.address;
    // A located variable lies where its address says.
    const quint16 located = vp::areaOfAddress(r.address);
    if (!r.address.trimmed().isEmpty() && located != vp::Area::None)
        m_refId = located;
    m_initValue = r.initValue;
    m_kind = r.kind;
    m_access = r.access;
    m_retain = r.retain;
    m_hmi = r.hmi;
    m_publish = r.publish;
    m_needForce = r.needForce;
    m_show = r.show;
}

void CBaseDB::CopyBaseTo(CBaseDB* o) const
{
    o->m_name = m_name;
    o->m_type = m_type;
    o->m_declared = m_declared;
    o->m_typeId = m_typeId;
    o->m_access = m_access;
    o->m_comment = m_comment;
    o->m_kks = m_kks;
    o->m_address = m_address;
    o->m_initValue = m_initValue;
    o->m_needForce = m_needForce;
    o->m_retain = m_retain;
    o->m_hmi = m_hmi;
    o->m_publish = m_publish;
    o->m_refId = m_refId;
    o->m_offset = m_offset;
    o->m_size = m_size;
    o->m_kind = m_kind;
    o->m_show = m_show;
}

// --- CArrayDB -------------------------------------------------------------------

CArrayDB::CArrayDB(const QString& name, const QString& typeText, QObject* parent)
    : CBaseDB(name, QStringLiteral("ARRAY"), vp::TypeId::Array, parent)
{
    if (vp::parseTypeText(typeText, m_spec) != vp::MakeVarError::Ok || m_spec.form != vp::TypeSpec::Array)
        m_spec = vp::TypeSpec();
    m_memberTypeId = vp::VarFactory::typeIdOfSpec(m_spec.inner.get());
    // The type never changes: its text is asked for at every use of the variable.
    m_specText = m_spec.text();
}

bool CArrayDB::IsArrayType(const QString& text)
{
    vp::TypeSpec spec;
    return vp::parseTypeText(text, spec) == vp::MakeVarError::Ok && spec.form == vp::TypeSpec::Array;
}

int CArrayDB::GetDimNum(int k) const
{
    if (k < 1 || k > m_spec.bounds.size())
        return 0;
    const auto& b = m_spec.bounds.at(k - 1);
    return b.second - b.first + 1;
}

int CArrayDB::GetDimensionStartPos(int i) const
{
    return (i < 1 || i > m_spec.bounds.size()) ? -1 : m_spec.bounds.at(i - 1).first;
}

int CArrayDB::GetDimensionEndPos(int i) const
{
    return (i < 1 || i > m_spec.bounds.size()) ? -1 : m_spec.bounds.at(i - 1).second;
}

int CArrayDB::GetPinOffsetOfDimension(int i) const
{
    if (i < 1 || i > m_spec.bounds.size())
        return 0;
    int stride = 1;
    for (int k = i + 1; k <= m_spec.bounds.size(); ++k)
        stride *= GetDimNum(k);
    return stride;
}

QVector<int> CArrayDB::GetBounds() const
{
    QVector<int> bounds;
    for (const auto& b : m_spec.bounds)
        bounds << b.first << b.second;
    return bounds;
}

int CArrayDB::GetPinIndex(const QString& elementName) const
{
    const int open = elementName.indexOf(QLatin1Char('['));
    const int close = elementName.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < open)
        return -1;
    const QStringList parts = elementName.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    if (parts.size() != m_spec.bounds.size())
        return -1;
    int linear = 0;
    for (int d = 0; d < parts.size(); ++d) {
        bool ok = false;
        const int v = parts.at(d).trimmed().toInt(&ok);
        if (!ok || IsSubscriptOverflow(d + 1, v))
            return -1;
        linear += (v - m_spec.bounds.at(d).first) * GetPinOffsetOfDimension(d + 1);
    }
    return linear;
}

QString CArrayDB::GetMemberType() const
{
    return m_spec.inner ? m_spec.inner->text() : QString();
}

qint8 CArrayDB::GetMemberTypeID() const
{
    return m_memberTypeId;
}

int CArrayDB::GetMemberCount() const
{
    return m_spec.bounds.isEmpty() ? 0 : int(m_spec.elementCount());
}

QString CArrayDB::ElementName(int linear) const
{
    QStringList parts;
    for (int d = 1; d <= m_spec.bounds.size(); ++d) {
        const int stride = GetPinOffsetOfDimension(d);
        parts << QString::number(m_spec.bounds.at(d - 1).first + linear / stride);
        linear %= stride;
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

CBaseDB* CArrayDB::GetChild(int i)
{
    if (i < 0 || i >= GetMemberCount() || !m_spec.inner)
        return nullptr;
    if (CBaseDB* element = m_elements.value(i))
        return element;
    int err = 0;
    vp::VarRecord record;
    record.name = ElementName(i);
    record.typeText = m_spec.inner->text();
    record.kind = GetTypeIndex();
    record.access = GetAccess();
    CBaseDB* element = vp::makeVariable(record, err, true);
    if (!element)
        return nullptr;
    element->setParent(this);
    element->SetRefID(GetRefID());
    m_elements.insert(i, element);
    return element;
}

bool CArrayDB::GetMember(const QVector<int>& index, CBaseDB*& result)
{
    result = nullptr;
    if (index.size() != m_spec.bounds.size() || index.isEmpty())
        return false;
    int linear = 0;
    for (int d = 0; d < index.size(); ++d) {
        if (IsSubscriptOverflow(d + 1, index.at(d)))
            return false;
        linear += (index.at(d) - m_spec.bounds.at(d).first) * GetPinOffsetOfDimension(d + 1);
    }
    result = GetChild(linear);
    return result != nullptr;
}

bool CArrayDB::IsSubscriptOverflow(int dim, int value) const
{
    if (dim < 1 || dim > m_spec.bounds.size())
        return true;
    const auto& b = m_spec.bounds.at(dim - 1);
    return value < b.first || value > b.second;
}

QString CArrayDB::GetArrayShowType() const
{
    return m_specText;
}

QString CArrayDB::GetDisplayType() const
{
    return m_specText;
}

void CArrayDB::GetLeafNodeTypeAndID(QString& type, qint8& typeId) const
{
    const vp::TypeSpec* spec = m_spec.inner.get();
    while (spec && spec->form == vp::TypeSpec::Array)
        spec = spec->inner.get();
    type = spec ? spec->text() : QString();
    typeId = vp::VarFactory::typeIdOfSpec(spec);
}

bool CArrayDB::IfHasFBMember() const
{
    const vp::TypeSpec* spec = m_spec.inner.get();
    while (spec && spec->form == vp::TypeSpec::Array)
        spec = spec->inner.get();
    return vp::VarFactory::typeIdOfSpec(spec) == vp::TypeId::FBInstance ||
           (spec && vp::VarFactory::typeIdOfSpec(spec) == vp::TypeId::Struct &&
            vp::VarFactory::structHasFBMember(spec->name));
}

bool CArrayDB::Lookup(const QString& member, CBaseDB*& result)
{
    result = GetChild(GetPinIndex(member));
    return result != nullptr;
}

void CArrayDB::SetDefaultInitValue()
{
    SetInitValue(QString());
    for (CBaseDB* element : qAsConst(m_elements))
        element->SetDefaultInitValue();
}

CBaseDB* CArrayDB::Copy(QObject* parent) const
{
    auto* copy = new CArrayDB(GetName(), m_spec.text(), parent);
    CopyBaseTo(copy);
    return copy;
}

bool CArrayDB::HasMemberForced() const
{
    if (GetManu())
        return true;
    for (const CBaseDB* element : m_elements)
        if (element->HasMemberForced())
            return true;
    return false;
}

// --- CStringDB ------------------------------------------------------------------

CStringDB::CStringDB(const QString& name, int length, const QString& text, QObject* parent)
    : CBaseDB(name, QStringLiteral("STRING"), vp::TypeId::String, parent),
      m_length(length > 0 ? qMin(length, vp::kMaxStringLength) : vp::kDefaultStringLength)
{
    SetInitValue(text);
    SetSize(GetCapacity());
}

bool CStringDB::IsStringType(const QString& text, bool allowLength)
{
    bool hasLength = false;
    return IsStringTypeEx(text, hasLength) && (allowLength || !hasLength);
}

bool CStringDB::IsStringTypeEx(const QString& text, bool& hasLength)
{
    vp::TypeSpec spec;
    hasLength = false;
    if (vp::parseTypeText(text, spec) != vp::MakeVarError::Ok || spec.form != vp::TypeSpec::String)
        return false;
    hasLength = spec.stringHasLength;
    return true;
}

CBaseDB* CStringDB::GetLetter(int i)
{
    if (i < 0 || i >= GetCapacity())
        return nullptr;
    if (CBaseDB* letter = m_letters.value(i))
        return letter;
    auto* letter = new CBaseDB(QStringLiteral("[%1]").arg(i), GetLetterType(), GetLetterTypeID(), this);
    letter->SetRefID(GetRefID());
    letter->SetInitValue(QStringLiteral("0"));
    m_letters.insert(i, letter);
    return letter;
}

QString CStringDB::GetStringShowType() const
{
    return QStringLiteral("STRING(%1)").arg(m_length);
}

QString CStringDB::GetDisplayType() const
{
    return m_hasLength ? GetStringShowType() : QStringLiteral("STRING");
}

void CStringDB::SetDefaultInitValue()
{
    SetInitValue(QStringLiteral("''"));
}

CBaseDB* CStringDB::Copy(QObject* parent) const
{
    auto* copy = new CStringDB(GetName(), m_length, GetInitValue(), parent);
    CopyBaseTo(copy);
    copy->m_hasLength = m_hasLength;
    return copy;
}

// --- CPointerDB -----------------------------------------------------------------

CPointerDB::CPointerDB(const QString& name, const QString& targetType, QObject* parent)
    : CBaseDB(name, QStringLiteral("POINTER"), vp::TypeId::Pointer, parent)
{
    SetPointerType(targetType);
}

void CPointerDB::SetPointerType(const QString& target)
{
    vp::TypeSpec spec;
    if (vp::parseTypeText(target, spec) == vp::MakeVarError::Ok) {
        m_target = spec.text();
        m_targetId = vp::VarFactory::typeIdOfSpec(&spec);
    } else {
        m_target = target.trimmed();
        m_targetId = vp::TypeId::NoType;
    }
}

QString CPointerDB::GetPointerShowType() const
{
    return QStringLiteral("POINTER TO %1").arg(m_target);
}

QString CPointerDB::GetDisplayType() const
{
    return GetPointerShowType();
}

void CPointerDB::SetDefaultInitValue()
{
    SetInitValue(QStringLiteral("0"));
}

CBaseDB* CPointerDB::Copy(QObject* parent) const
{
    auto* copy = new CPointerDB(GetName(), m_target, parent);
    CopyBaseTo(copy);
    copy->m_targetId = m_targetId;
    return copy;
}

// --- CStructDB ------------------------------------------------------------------

CStructDB::CStructDB(QObject* parent) : CBaseDB(parent)
{
    SetTypeID(vp::TypeId::Struct);
}

void CStructDB::ClearMembers()
{
    qDeleteAll(m_members);
    m_members.clear();
}

bool CStructDB::FillMemByType(const QString& typeName)
{
    ClearMembers();
    SetType(typeName.trimmed());
    SetTypeID(vp::TypeId::Struct);
    int err = 0;
    QList<CBaseDB*> members;
    if (!vp::VarFactory::buildStructMembers(typeName, members, err, true))
        return false;
    Adopt(members);
    return true;
}

void CStructDB::Adopt(const QList<CBaseDB*>& members)
{
    ClearMembers();
    for (CBaseDB* m : members) {
        m->setParent(this);
        m->SetRefID(GetRefID());
    }
    m_members = members;
}

bool CStructDB::Lookup(const QString& member, CBaseDB*& result)
{
    result = nullptr;
    const QString key = member.trimmed();
    for (CBaseDB* m : qAsConst(m_members)) {
        if (m->GetName().compare(key, Qt::CaseInsensitive) == 0) {
            result = m;
            return true;
        }
    }
    return false;
}

bool CStructDB::IfHasFBMember() const
{
    for (const CBaseDB* m : m_members)
        if (m->GetTypeID() == vp::TypeId::FBInstance || m->IfHasFBMember())
            return true;
    return false;
}

bool CStructDB::IsInstanceOf(CBaseType* type) const
{
    return type && type->GetKind() == vp::UserTypeKind::Struct && CBaseDB::IsInstanceOf(type);
}

void CStructDB::SetDefaultInitValue()
{
    SetInitValue(QString());
    for (CBaseDB* m : qAsConst(m_members))
        m->SetDefaultInitValue();
}

CBaseDB* CStructDB::Copy(QObject* parent) const
{
    auto* copy = new CStructDB(parent);
    CopyBaseTo(copy);
    for (const CBaseDB* m : m_members) {
        CBaseDB* mc = m->Copy(copy);
        copy->m_members.append(mc);
    }
    return copy;
}

bool CStructDB::HasMemberForced() const
{
    if (GetManu())
        return true;
    for (const CBaseDB* m : m_members)
        if (m->HasMemberForced())
            return true;
    return false;
}

// --- CFunctionBlockDB -----------------------------------------------------------

CFunctionBlockDB::CFunctionBlockDB(QObject* parent) : CBaseDB(parent)
{
    SetTypeID(vp::TypeId::FBInstance);
}

void CFunctionBlockDB::ClearMembers()
{
    for (QList<CBaseDB*>* list : {&m_inputs, &m_outputs, &m_inOuts, &m_internals, &m_temps}) {
        qDeleteAll(*list);
        list->clear();
    }
}

bool CFunctionBlockDB::FillMemByType(const QString& fbName)
{
    ClearMembers();
    SetType(fbName.trimmed());
    SetTypeID(vp::TypeId::FBInstance);
    int err = 0;
    QList<CBaseDB*> members;
    if (!vp::VarFactory::buildFBMembers(fbName, members, err, true))
        return false;
    Adopt(members);
    return true;
}

void CFunctionBlockDB::Adopt(const QList<CBaseDB*>& members)
{
    ClearMembers();
    for (CBaseDB* m : members) {
        m->setParent(this);
        m->SetRefID(GetRefID());
        switch (m->GetTypeIndex()) {
        case vp::VarKind::Input:
            m_inputs.append(m);
            break;
        case vp::VarKind::Output:
            m_outputs.append(m);
            break;
        case vp::VarKind::InOut:
            m_inOuts.append(m);
            break;
        case vp::VarKind::Temp:
            m_temps.append(m);
            break;
        default:
            m_internals.append(m);
            break;
        }
    }
}

int CFunctionBlockDB::GetPinClass(const QString& name) const
{
    const QString key = name.trimmed();
    auto in = [&key](const QList<CBaseDB*>& list) {
        for (const CBaseDB* m : list)
            if (m->GetName().compare(key, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (in(m_inputs))
        return 0;
    if (in(m_outputs))
        return 1;
    if (in(m_inOuts))
        return 2;
    if (in(m_internals) || in(m_temps))
        return 3;
    return -1;
}

bool CFunctionBlockDB::Lookup(const QString& member, CBaseDB*& result)
{
    result = nullptr;
    const QString key = member.trimmed();
    for (const QList<CBaseDB*>* list : {&m_inputs, &m_outputs, &m_inOuts, &m_internals, &m_temps}) {
        for (CBaseDB* m : *list) {
            if (m->GetName().compare(key, Qt::CaseInsensitive) == 0) {
                result = m;
                return true;
            }
        }
    }
    return false;
}

bool CFunctionBlockDB::IsInstanceOf(CBaseType* type) const
{
    return type && type->GetKind() == vp::UserTypeKind::FunctionBlock && CBaseDB::IsInstanceOf(type);
}

void CFunctionBlockDB::SetDefaultInitValue()
{
    SetInitValue(QString());
    for (const QList<CBaseDB*>* list : {&m_inputs, &m_outputs, &m_inOuts, &m_internals, &m_temps})
        for (CBaseDB* m : *list)
            m->SetDefaultInitValue();
}

CBaseDB* CFunctionBlockDB::Copy(QObject* parent) const
{
    auto* copy = new CFunctionBlockDB(parent);
    CopyBaseTo(copy);
    auto copyList = [copy](const QList<CBaseDB*>& from, QList<CBaseDB*>& to) {
        for (const CBaseDB* m : from)
            to.append(m->Copy(copy));
    };
    copyList(m_inputs, copy->m_inputs);
    copyList(m_outputs, copy->m_outputs);
    copyList(m_inOuts, copy->m_inOuts);
    copyList(m_internals, copy->m_internals);
    copyList(m_temps, copy->m_temps);
    return copy;
}

bool CFunctionBlockDB::HasMemberForced() const
{
    if (GetManu())
        return true;
    for (const QList<CBaseDB*>* list : {&m_inputs, &m_outputs, &m_inOuts, &m_internals, &m_temps})
        for (const CBaseDB* m : *list)
            if (m->HasMemberForced())
                return true;
    return false;
}

#include "fieldbus/canopen/CanOpenRecords.h"

#include "core/NodeUi.h"

#include <projdata/ProjectStream.h>

namespace {

// The bytes of the smallest record of the derived kinds: eight empty texts
// and the count (a null text is 4 bytes in the stream).
constexpr int kMinObjectBytes = 8 * 4 + 4;

// The parameter trees are an area, its objects and their sub-objects; a
// PDO holds its entries: no stored tree is deeper than a few levels.
constexpr int kMaxTreeDepth = 16;
thread_local int g_loadDepth = 0;

void reportMissingSubObject()
{
    HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("Error"), QStringLiteral("SubObject[i] == NULL"));
}

}  // namespace

// --- BaseObject -------------------------------------------------------------------

void BaseObject::save(QDataStream& s) const
{
    s << name;
}

void BaseObject::load(QDataStream& s)
{
    s >> name;
}

bool BaseObject::operator==(const BaseObject& other) const
{
    return name.compare(other.name, Qt::CaseInsensitive) == 0;
}

// --- Argument and EdsDocument -------------------------------------------------------

QString Argument::indexText() const
{
    const int sub = name.indexOf(QLatin1String("SUB"), 0, Qt::CaseInsensitive);
    return sub < 0 ? name : name.left(sub);
}

const Argument* Argument::findSubObjectContaining(const QString& text) const
{
    for (const Argument& sub : subObjects)
        if (sub.name.contains(text, Qt::CaseInsensitive))
            return &sub;
    return nullptr;
}

const Argument* Argument::findSubObject(const QString& text) const
{
    for (const Argument& sub : subObjects)
        if (sub.subIndex.compare(text, Qt::CaseInsensitive) == 0)
            return &sub;
    return nullptr;
}

const Argument* EdsDocument::findObject(const QString& text) const
{
    for (const Argument& object : objects)
        if (object.name.compare(text, Qt::CaseInsensitive) == 0)
            return &object;
    return nullptr;
}

// --- PdoMappingObject ------------------------------------------------------------------

PdoMappingObjectRef PdoMappingObject::newSubObject() const
{
    return PdoMappingObjectRef(new PdoMappingObject);
}

bool PdoMappingObject::isOwnKind(const PdoMappingObject* sub) const
{
    return sub != nullptr;
}

void PdoMappingObject::saveBase(QDataStream& s) const
{
    s << name << indexText << subIndexText << parameterName << classTag << bitSizeText << dataType << defaultValue;
    s << qint32(subObjects.size());
    for (const PdoMappingObjectRef& sub : subObjects) {
        if (isOwnKind(sub.data())) {
            sub->save(s);
            continue;
        }
        reportMissingSubObject();
        newSubObject()->save(s);
    }
}

void PdoMappingObject::loadBase(QDataStream& s)
{
    s >> name >> indexText >> subIndexText >> parameterName >> classTag >> bitSizeText >> dataType >> defaultValue;
    subObjects.clear();
    qint32 count = 0;
    if (!vp::readCount(s, count, kMinObjectBytes))
        return;
    if (count > 0 && g_loadDepth >= kMaxTreeDepth) {
        // Deeper than any tree the configuration builds: a damaged stream,
        // refused before the nesting can exhaust the stack.
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    ++g_loadDepth;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        PdoMappingObjectRef sub = newSubObject();
        sub->load(s);
        subObjects.append(sub);
    }
    --g_loadDepth;
}

void PdoMappingObject::save(QDataStream& s) const
{
    saveBase(s);
}

void PdoMappingObject::load(QDataStream& s)
{
    loadBase(s);
}

PdoMappingObject* PdoMappingObject::findSubObject(const QString& key) const
{
    for (const PdoMappingObjectRef& sub : subObjects)
        if (sub && sub->subIndexText == key)
            return sub.data();
    return nullptr;
}

PdoMappingObject* PdoMappingObject::findSubObjectContaining(const QString& text) const
{
    for (const PdoMappingObjectRef& sub : subObjects)
        if (sub && sub->subIndexText.contains(text))
            return sub.data();
    return nullptr;
}

// --- DeviceParameterObject ----------------------------------------------------------------

PdoMappingObjectRef DeviceParameterObject::newSubObject() const
{
    return PdoMappingObjectRef(new DeviceParameterObject);
}

bool DeviceParameterObject::isOwnKind(const PdoMappingObject* sub) const
{
    return dynamic_cast<const DeviceParameterObject*>(sub) != nullptr;
}

void DeviceParameterObject::save(QDataStream& s) const
{
    saveBase(s);
    s << accessType << lowLimit << highLimit << value;
}

void DeviceParameterObject::load(QDataStream& s)
{
    loadBase(s);
    s >> accessType >> lowLimit >> highLimit >> value;
}

// --- PdoMappingInstance ----------------------------------------------------------------

PdoMappingInstance::PdoMappingInstance()
{
    classTag = QStringLiteral("PdoMappingInstance");
}

PdoMappingInstance::PdoMappingInstance(const PdoMappingObject& candidate) : PdoMappingInstance()
{
    name = candidate.name;
    indexText = candidate.indexText;
    subIndexText = candidate.subIndexText;
    parameterName = candidate.parameterName;
    bitSizeText = candidate.bitSizeText;
    defaultValue = candidate.defaultValue;
    dataType = candidate.dataType;
}

PdoMappingObjectRef PdoMappingInstance::newSubObject() const
{
    return PdoMappingObjectRef(new PdoMappingInstance);
}

bool PdoMappingInstance::isOwnKind(const PdoMappingObject* sub) const
{
    return dynamic_cast<const PdoMappingInstance*>(sub) != nullptr;
}

void PdoMappingInstance::save(QDataStream& s) const
{
    saveBase(s);
    s << communication.cobId << communication.transmissionType << communication.inhibitTime
      << communication.eventTimer << direction << offsetText << addedEntry << selected << valid << numberFormatText
      << unitText << channelNumber;
}

void PdoMappingInstance::load(QDataStream& s)
{
    loadBase(s);
    qint32 stored = 0;
    s >> communication.cobId >> communication.transmissionType >> communication.inhibitTime >>
        communication.eventTimer >> stored >> offsetText >> addedEntry >> selected >> valid >> numberFormatText >>
        unitText >> channelNumber;
    direction = stored == 1 ? 1 : 0;
}

PdoMappingInstance* AsPdoMappingInstance(const PdoMappingObjectRef& object)
{
    return dynamic_cast<PdoMappingInstance*>(object.data());
}

// What a configured slave derives from its EDS document: the device
// parameter trees of the three object areas and the PDO mapping instances.
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenRecords.h"

#include <algorithm>

namespace {

// A node of a parameter tree from an object or sub-object section; the
// value stays empty (not configured).
PdoMappingObjectRef parameterNode(const Argument& section, const QString& indexText)
{
    auto* node = new DeviceParameterObject;
    node->indexText = indexText;
    node->subIndexText = section.subIndex;
    node->parameterName = section.parameterName;
    node->bitSizeText = GetDataTypeTextBitSize(section.dataType);
    node->accessType = section.accessType;
    node->defaultValue = section.defaultValue;
    node->lowLimit = section.lowLimit;
    node->highLimit = section.highLimit;
    node->dataType = section.dataType;
    return PdoMappingObjectRef(node);
}

DeviceParameterObject buildArea(const EdsDocument& eds, const QString& area, uint first, uint last)
{
    DeviceParameterObject root;
    root.indexText = area;
    const QHash<uint, int> firstIndex = eds.firstObjectByIndex();
    for (uint index = first; index <= last; ++index) {
        const int at = firstIndex.value(index, -1);
        if (at < 0)
            continue;
        const QString indexText = QString::number(index, 16);
        const Argument& object = eds.objects.at(at);
        PdoMappingObjectRef node = parameterNode(object, indexText);
        for (const Argument& sub : object.subObjects)
            node->subObjects.append(parameterNode(sub, indexText));
        std::stable_sort(node->subObjects.begin(), node->subObjects.end(),
                         [](const PdoMappingObjectRef& a, const PdoMappingObjectRef& b) {
                             return a->subIndexText < b->subIndexText;
                         });
        root.subObjects.append(node);
    }
    return root;
}

QList<PdoMappingInstance> buildPdos(const EdsDocument& eds, uint firstMapping, const char* label, qint32 direction)
{
    QList<PdoMappingInstance> pdos;
    uint expected = firstMapping;
    // One pass: the mapping objects count while they follow one another in
    // ascending order, as the reader's section order gives them.
    for (const Argument& object : eds.objects) {
        if (object.name.compare(QString::number(expected, 16), Qt::CaseInsensitive) != 0)
            continue;
        PdoMappingInstance pdo;
        pdo.name = object.name;
        pdo.indexText = QString::fromLatin1(label).arg(pdos.size() + 1);
        pdo.direction = direction;
        pdo.selected = true;
        pdos.append(pdo);
        ++expected;
    }
    return pdos;
}

}  // namespace

QHash<uint, int> EdsDocument::firstObjectByIndex() const
{
    QHash<uint, int> first;
    first.reserve(objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        const QString& name = objects.at(i).name;
        bool ok = false;
        const uint index = name.toUInt(&ok, 16);
        // Only the canonical form: no prefix, sign, blanks or leading zeros.
        if (!ok || name.compare(QString::number(index, 16), Qt::CaseInsensitive) != 0)
            continue;
        if (!first.contains(index))
            first.insert(index, i);
    }
    return first;
}

DeviceParameterObject EdsDocument::buildCommunicationArea() const
{
    return buildArea(*this, QStringLiteral("Communication Area"), 0x1000, 0x15FE);
}

DeviceParameterObject EdsDocument::buildManufacturerArea() const
{
    return buildArea(*this, QStringLiteral("Manufacturer Area"), 0x2000, 0x5FFE);
}

DeviceParameterObject EdsDocument::buildStandardizedArea() const
{
    return buildArea(*this, QStringLiteral("Standardized Area"), 0x6000, 0x9FFE);
}

QList<PdoMappingInstance> EdsDocument::buildRpdoMappings() const
{
    return buildPdos(*this, 0x1600, "RPDO%1", 0);
}

QList<PdoMappingInstance> EdsDocument::buildTpdoMappings() const
{
    return buildPdos(*this, 0x1A00, "TPDO%1", 1);
}

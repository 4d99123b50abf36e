#include "fieldbus/canopen/CanOpenProperties.h"

#include "fieldbus/canopen/CanOpenRecords.h"

void CanOpenDeviceProperties::save(QDataStream& s) const
{
    s << logicName << nodeId << deviceName << fourthText;
}

void CanOpenDeviceProperties::load(QDataStream& s)
{
    s >> logicName >> nodeId >> deviceName >> fourthText;
}

void CanOpenMasterDeviceProperties::save(QDataStream& s) const
{
    CanOpenDeviceProperties::save(s);
    for (bool bit : nmtStartup)
        s << bit;
    s << baudRate << syncCobId << communicationCyclePeriod << synchronousWindowLength << masterAddress;
}

void CanOpenMasterDeviceProperties::load(QDataStream& s)
{
    CanOpenDeviceProperties::load(s);
    for (bool& bit : nmtStartup)
        s >> bit;
    s >> baudRate >> syncCobId >> communicationCyclePeriod >> synchronousWindowLength >> masterAddress;
}

CanOpenSlaveDeviceProperties& CanOpenSlaveDeviceProperties::operator=(const CanOpenSlaveDeviceProperties& other)
{
    if (this == &other)
        return *this;
    const qint32 producer = heartbeatProducerTime;
    CanOpenDeviceProperties::operator=(other);
    vendorName = other.vendorName;
    nmtSlaveBit0 = other.nmtSlaveBit0;
    nmtSlaveBit2 = other.nmtSlaveBit2;
    nmtSlaveBit7 = other.nmtSlaveBit7;
    deviceType = other.deviceType;
    vendorId = other.vendorId;
    productCode = other.productCode;
    revisionNumber = other.revisionNumber;
    serialNumber = other.serialNumber;
    sixth = other.sixth;
    seventh = other.seventh;
    emcyCobId = other.emcyCobId;
    heartbeatProducerTime = producer;
    return *this;
}

void CanOpenSlaveDeviceProperties::save(QDataStream& s) const
{
    CanOpenDeviceProperties::save(s);
    s << vendorName << nmtSlaveBit0 << nmtSlaveBit2 << nmtSlaveBit7;
    for (const CanOpenCheckPair* pair :
         {&deviceType, &vendorId, &productCode, &revisionNumber, &serialNumber, &sixth, &seventh})
        s << pair->check << pair->text;
    s << emcyCobId << heartbeatProducerTime;
}

void CanOpenSlaveDeviceProperties::load(QDataStream& s)
{
    CanOpenDeviceProperties::load(s);
    s >> vendorName >> nmtSlaveBit0 >> nmtSlaveBit2 >> nmtSlaveBit7;
    for (CanOpenCheckPair* pair :
         {&deviceType, &vendorId, &productCode, &revisionNumber, &serialNumber, &sixth, &seventh})
        s >> pair->check >> pair->text;
    s >> emcyCobId >> heartbeatProducerTime;
}

CanOpenSlaveDeviceProperties EdsDocument::buildSlaveProperties() const
{
    const EdsDocument& eds = *this;
    CanOpenSlaveDeviceProperties p;
    p.deviceName = eds.deviceInfo.productName;
    p.vendorName = eds.deviceInfo.vendorName;
    for (const Argument& object : eds.objects) {
        if (object.name == QLatin1String("1000")) {
            p.deviceType.text = object.defaultValue;
        } else if (object.name == QLatin1String("1018")) {
            for (const Argument& sub : object.subObjects) {
                const QString n = sub.name;
                if (n.compare(QLatin1String("1018sub1"), Qt::CaseInsensitive) == 0)
                    p.vendorId.text = sub.defaultValue;
                else if (n.compare(QLatin1String("1018sub2"), Qt::CaseInsensitive) == 0)
                    p.productCode.text = sub.defaultValue;
                else if (n.compare(QLatin1String("1018sub3"), Qt::CaseInsensitive) == 0)
                    p.revisionNumber.text = sub.defaultValue;
                else if (n.compare(QLatin1String("1018sub4"), Qt::CaseInsensitive) == 0)
                    p.serialNumber.text = sub.defaultValue;
            }
        } else if (object.name == QLatin1String("1014")) {
            p.emcyCobId = object.defaultValue;
        }
    }
    return p;
}

/*
 * Turns EDS and INI files into device descriptions and keeps them in one registry. A load lists a
 * folder, parses each file and hands the new description to a register method, which either takes
 * it over or deletes it, so the caller must not use the pointer after a refusal. Look-up by file
 * key covers masters and slaves, look-up by product name slaves only. Descriptions that were
 * replaced or forgotten stay in the owning list, which keeps pointers held by nodes valid until
 * reset().
 */
#include "fieldbus/canopen/CanOpenDevices.h"

#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/EdsReader.h"

#include <QDir>
#include <QFileInfo>

// The result points into the objects list, so appending another object may invalidate it. With
// duplicate names the first one is found.
const Argument* CanOpenMasterDevice::findObject(const QString& objectName) const
{
    for (const Argument& object : objects)
        if (object.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &object;
    return nullptr;
}

CanOpenDeviceRegistry* CanOpenDeviceRegistry::instance()
{
    // Never destroyed: nodes of every open project refer to its descriptions.
    static CanOpenDeviceRegistry* registry = new CanOpenDeviceRegistry;
    return registry;
}

QStringList CanOpenDeviceRegistry::listFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    // An empty path needs its own check, because QDir takes it as the current directory, which
    // exists.
    if (folder.isEmpty() || !dir.exists())
        return {};
    QStringList paths;
    const QFileInfoList files =
        dir.entryInfoList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        paths.append(QDir::fromNativeSeparators(file.absoluteFilePath()));
    return paths;
}

QString CanOpenDeviceRegistry::fileKey(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? file : file.left(dot)).toUpper();
}

void CanOpenDeviceRegistry::readMasterObject(CanOpenMasterDevice* master, const IniSection& section)
{
    if (!master)
        return;
    Argument object;
    object.name = section.name;
    object.parameterName = section.values.value(QStringLiteral("PARAMETERNAME"));
    object.objectType = section.values.value(QStringLiteral("OBJECTTYPE"));
    object.dataType = section.values.value(QStringLiteral("DATATYPE"));
    object.accessType = section.values.value(QStringLiteral("ACCESSTYPE"));
    object.defaultValue = section.values.value(QStringLiteral("DEFAULTVALUE"));
    object.pdoMapping = section.values.value(QStringLiteral("PDOMAPPING"));
    object.lowLimit = section.values.value(QStringLiteral("LOWLIMIT"));
    object.highLimit = section.values.value(QStringLiteral("HIGHLIMIT"));
    master->objects.append(object);
}

void CanOpenDeviceRegistry::loadMasterIni(const QString& folder)
{
    for (const QString& path : listFiles(folder, QStringLiteral("*.ini"))) {
        const QList<IniSection> sections = ReadIniSections(path);
        if (sections.isEmpty())
            continue;
        auto* master = new CanOpenMasterDevice;
        for (const IniSection& section : sections) {
            if (section.name == QLatin1String("DEVICEINFO")) {
                master->name = section.values.value(QStringLiteral("PRODUCTNAME"));
                master->masterAddress = section.values.value(QStringLiteral("ADDR"));
            } else if (section.name == QLatin1String("PARAMETER")) {
                // ReadIniSections returns sections sorted by name, so DEVICEINFO comes before
                // PARAMETER whatever their order in the file, and the name is already set here.
                master->parameterProductName = master->name;
                // A PARAMETER section replaces all three network defaults; a key it lacks leaves
                // an empty text, not the default.
                master->ipAddress = section.values.value(QStringLiteral("IPADDRESS"));
                master->subnetMask = section.values.value(QStringLiteral("SUBNETMASK"));
                master->gateway = section.values.value(QStringLiteral("GATEWAY"));
            } else if (section.name == QLatin1String("1005") || section.name == QLatin1String("1006") ||
                       section.name == QLatin1String("1007")) {
                readMasterObject(master, section);
            }
        }
        registerMasterDevice(fileKey(path), master);
    }
}

void CanOpenDeviceRegistry::loadEdsDirectory(const QString& folder)
{
    loadEdsFiles(listFiles(folder, QStringLiteral("*.eds")));
}

void CanOpenDeviceRegistry::loadEdsFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        std::unique_ptr<EdsDocument> eds = ParseEdsFile(path);
        if (!eds)
            continue;
        auto* device = new CanOpenSlaveDevice;
        // The document must be moved in before registering, which takes the product name from it.
        device->eds = std::move(*eds);
        registerSlaveDevice(fileKey(path), device);
    }
}

bool CanOpenDeviceRegistry::registerSlaveDevice(const QString& key, CanOpenSlaveDevice* device)
{
    if (!device)
        return false;
    device->name = device->eds.deviceInfo.productName;
    // The product name decides, not the file key: two files named differently but with the same
    // product name give one description. Empty names count as equal too.
    if (getDevice(device->name)) {
        delete device;
        return false;
    }
    m_owned.append(device);
    m_slaves.append(device);
    m_byKey.insert(key.toUpper(), device);
    return true;
}

bool CanOpenDeviceRegistry::registerMasterDevice(const QString& key, CanOpenMasterDevice* device)
{
    if (!device)
        return false;
    // Both kinds share this map, so a slave registered under the same file key also blocks the
    // master. In the other direction, registering a slave replaces the entry.
    if (m_byKey.contains(key.toUpper())) {
        delete device;
        return false;
    }
    m_owned.append(device);
    m_byKey.insert(key.toUpper(), device);
    return true;
}

void CanOpenDeviceRegistry::forgetSlaveDevice(const QString& key)
{
    CanOpenDevice* device = m_byKey.value(key.toUpper(), nullptr);
    if (!device || device->kind != 0)
        return;
    m_byKey.remove(key.toUpper());
    // Leaving the slave list frees the product name, so the file read again can register under it.
    // m_owned still holds the old description.
    m_slaves.removeAll(device);
}

CanOpenDevice* CanOpenDeviceRegistry::findDevice(const QString& name) const
{
    return m_byKey.value(name.toUpper(), nullptr);
}

CanOpenDevice* CanOpenDeviceRegistry::getDevice(const QString& name) const
{
    for (CanOpenDevice* device : m_slaves)
        if (device->name == name)
            return device;
    return nullptr;
}

void CanOpenDeviceRegistry::reset()
{
    // The look-ups are emptied before the descriptions are deleted. Pointers handed out earlier
    // dangle afterwards, so no node may still use one.
    m_byKey.clear();
    m_slaves.clear();
    qDeleteAll(m_owned);
    m_owned.clear();
}

/*
 * Turns the sections that ReadIniSections returns for one path into a filled EdsDocument.
 * ParseEdsFile picks a reader by section name; the readers copy texts as they stand and turn
 * numbers and flags into integers that fall back to 0. Object and sub-object sections first land
 * side by side in one flat list, and FoldEdsSubObjects then nests them, so it has to run after the
 * last section is read. Names and keys are matched in capitals.
 */
#include "fieldbus/canopen/EdsReader.h"

#include "fieldbus/canopen/CanOpenHelpers.h"

#include <QHash>

#include <algorithm>

namespace {

// The look-up is by the exact key, and a key the section lacks gives an empty text, so a missing
// entry needs no test in the readers.
QString text(const IniSection& section, const QString& key)
{
    return section.values.value(key);
}

// A decimal integer; 0 when missing or not a decimal number.
qint32 decimal(const IniSection& section, const QString& key)
{
    bool ok = false;
    // Base 10 takes no prefix: "1" gives 1, while "0x1" or an empty text fails and gives 0.
    const qint32 value = text(section, key).toInt(&ok, 10);
    return ok ? value : 0;
}

// A number by the number rule of the CANopen texts, default 0.
qint32 autoHex(const IniSection& section, const QString& key)
{
    return StrToIntAutoHex(text(section, key).toUpper(), 0);
}

// A count the file states, within 0 .. kMaxEdsCount.
qint32 boundedCount(qint32 count)
{
    // A negative count becomes 0, so the loops that use it do not run; a stated 70000 becomes
    // 65535, which limits how far the lists can grow.
    return std::clamp<qint32>(count, 0, kMaxEdsCount);
}

void readComments(const IniSection& section, Comments& comments)
{
    comments.name = section.name;
    comments.lineCount = boundedCount(autoHex(section, QStringLiteral("LINES")));
    // The numbering starts at 1, and a missing line is appended as an empty text, so the later
    // lines keep their places.
    for (int n = 1; n <= comments.lineCount; ++n)
        comments.lines.append(section.values.value(QStringLiteral("LINE%1").arg(n)));
}

void readFileInfo(const IniSection& section, FileInfo& info)
{
    info.name = section.name;
    info.fileName = text(section, QStringLiteral("FILENAME"));
    info.fileVersion = text(section, QStringLiteral("FILEVERSION"));
    info.fileRevision = text(section, QStringLiteral("FILEREVISION"));
    info.edsVersion = text(section, QStringLiteral("EDSVERSION"));
    info.description = text(section, QStringLiteral("DESCRIPTION"));
    info.creationTime = text(section, QStringLiteral("CREATIONTIME"));
    info.creationDate = text(section, QStringLiteral("CREATIONDATE"));
    info.createdBy = text(section, QStringLiteral("CREATEDBY"));
    info.modificationTime = text(section, QStringLiteral("MODIFICATIONTIME"));
    info.modificationDate = text(section, QStringLiteral("MODIFICATIONDATE"));
    info.modifiedBy = text(section, QStringLiteral("MODIFIEDBY"));
}

void readDeviceInfo(const IniSection& section, DeviceInfo& info)
{
    // The order has to match DeviceInfo::baudRate, since position i fills slot i: "BAUDRATE_125"
    // stands at 3 and sets baudRate[3].
    static const char* const baudRates[8] = {"BAUDRATE_10",  "BAUDRATE_20",  "BAUDRATE_50",  "BAUDRATE_125",
                                             "BAUDRATE_250", "BAUDRATE_500", "BAUDRATE_800", "BAUDRATE_1000"};
    info.name = section.name;
    info.vendorName = text(section, QStringLiteral("VENDORNAME"));
    // The vendor, product and revision numbers go through autoHex; the flags and PDO counts below
    // are read as decimal only.
    info.vendorNumber = autoHex(section, QStringLiteral("VENDORNUMBER"));
    info.productName = text(section, QStringLiteral("PRODUCTNAME"));
    info.productNumber = autoHex(section, QStringLiteral("PRODUCTNUMBER"));
    info.revisionNumber = autoHex(section, QStringLiteral("REVISIONNUMBER"));
    info.orderCode = text(section, QStringLiteral("ORDERCODE"));
    for (int i = 0; i < 8; ++i)
        info.baudRate[i] = decimal(section, QLatin1String(baudRates[i]));
    info.simpleBootUpSlave = decimal(section, QStringLiteral("SIMPLEBOOTUPSLAVE"));
    info.simpleBootUpMaster = decimal(section, QStringLiteral("SIMPLEBOOTUPMASTER"));
    info.granularity = decimal(section, QStringLiteral("GRANULARITY"));
    info.dynamicChannelsSupported = decimal(section, QStringLiteral("DYNAMICCHANNELSSUPPORTED"));
    info.groupMessaging = decimal(section, QStringLiteral("GROUPMESSAGING"));
    info.nrOfRxPdo = decimal(section, QStringLiteral("NROFRXPDO"));
    info.nrOfTxPdo = decimal(section, QStringLiteral("NROFTXPDO"));
    info.lssSupported = decimal(section, QStringLiteral("LSS_SUPPORTED"));
}

void readDummyUsage(const IniSection& section, DummyUsage& usage)
{
    usage.name = section.name;
    // The number is padded to four digits: i = 0 reads "DUMMY0001" into dummy[0], and i = 6 reads
    // "DUMMY0007" into dummy[6].
    for (int i = 0; i < 7; ++i)
        usage.dummy[i] = decimal(section, QStringLiteral("DUMMY%1").arg(i + 1, 4, 10, QLatin1Char('0')));
}

// Serves the three object lists through their common base. The entries are keyed by plain numbers
// from 1 to the count, and a gap in the file yields an empty entry.
void readSupportedObjects(const IniSection& section, SupportedObjects& objects)
{
    objects.name = section.name;
    objects.count = boundedCount(decimal(section, QStringLiteral("SUPPORTEDOBJECTS")));
    for (int n = 1; n <= objects.count; ++n)
        objects.entries.append(section.values.value(QString::number(n)));
}

Argument readObject(const IniSection& section)
{
    Argument object;
    object.name = section.name;
    object.parameterName = text(section, QStringLiteral("PARAMETERNAME"));
    object.objectType = text(section, QStringLiteral("OBJECTTYPE"));
    object.dataType = text(section, QStringLiteral("DATATYPE"));
    object.accessType = text(section, QStringLiteral("ACCESSTYPE"));
    object.defaultValue = text(section, QStringLiteral("DEFAULTVALUE"));
    object.pdoMapping = text(section, QStringLiteral("PDOMAPPING"));
    object.lowLimit = text(section, QStringLiteral("LOWLIMIT"));
    object.highLimit = text(section, QStringLiteral("HIGHLIMIT"));
    object.subNumber = text(section, QStringLiteral("SUBNUMBER"));
    // For "1018SUB1" the marker is found at 4, and the text from 7 on, "1", is the sub-index. An
    // object section such as "1018" has no marker and keeps an empty sub-index.
    const int sub = object.name.indexOf(QLatin1String("SUB"));
    if (sub >= 0)
        object.subIndex = object.name.mid(sub + 3);
    return object;
}

}  // namespace

// Works in two passes, so a sub-object section may come before its object in the file. The
// caller's list is replaced only at the end.
void FoldEdsSubObjects(QList<Argument>& objects)
{
    // A parent name holds no "SUB" (it is what comes before the first one),
    // so only the records without "SUB" can be parents, and their order does
    // not change while the sub-objects leave the list.
    QList<Argument> kept;
    // Holds positions in `kept`, not pointers, because appending to the list can move its
    // elements.
    QHash<QString, int> firstByName;
    for (const Argument& object : qAsConst(objects)) {
        if (object.name.contains(QLatin1String("SUB")))
            continue;
        const QString key = object.name.toCaseFolded();
        // With two objects of one name both stay in the list, but only the first is entered here
        // and receives the sub-objects.
        if (!firstByName.contains(key))
            firstByName.insert(key, kept.size());
        kept.append(object);
    }
    for (const Argument& object : qAsConst(objects)) {
        const int sub = object.name.indexOf(QLatin1String("SUB"));
        if (sub < 0)
            continue;
        // "1018SUB1" looks for "1018"; the -1 for an unknown parent leaves the sub-object out of
        // the result.
        const int parent = firstByName.value(object.name.left(sub).toCaseFolded(), -1);
        if (parent >= 0)
            kept[parent].subObjects.append(object);
    }
    objects.swap(kept);
}

std::unique_ptr<EdsDocument> ParseEdsFile(const QString& path)
{
    const QList<IniSection> sections = ReadIniSections(path);
    if (sections.isEmpty())
        return nullptr;
    auto eds = std::make_unique<EdsDocument>();
    // The file's order carries over to the object list, and the PDO derivation counts mapping
    // objects in that order. A section with none of the fixed names becomes an object record
    // whatever it is called; firstObjectByIndex later passes over names that are not plain
    // hexadecimal numbers.
    for (const IniSection& section : sections) {
        const QString& name = section.name;
        if (name == QLatin1String("COMMENTS"))
            readComments(section, eds->comments);
        else if (name == QLatin1String("FILEINFO"))
            readFileInfo(section, eds->fileInfo);
        else if (name == QLatin1String("DEVICEINFO"))
            readDeviceInfo(section, eds->deviceInfo);
        else if (name == QLatin1String("DUMMYUSAGE"))
            readDummyUsage(section, eds->dummyUsage);
        else if (name == QLatin1String("MANDATORYOBJECTS"))
            readSupportedObjects(section, eds->mandatoryObjects);
        else if (name == QLatin1String("OPTIONALOBJECTS"))
            readSupportedObjects(section, eds->optionalObjects);
        else if (name == QLatin1String("MANUFACTUREROBJECTS"))
            readSupportedObjects(section, eds->manufacturerObjects);
        else
            eds->objects.append(readObject(section));
    }
    // Until this call the sub-objects are separate entries of the list, and look-ups through
    // Argument::subObjects would find nothing.
    FoldEdsSubObjects(eds->objects);
    return eds;
}

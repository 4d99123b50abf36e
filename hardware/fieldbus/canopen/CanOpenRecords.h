#pragma once
// The plain records of the CANopen configuration: what an electronic data
// sheet (EDS) says, section by section, and what a configured slave derives
// from it, its device parameter trees and its PDO mapping instances.
//
//   BaseObject                  the name of every record
//     Comments, FileInfo, DeviceInfo, DummyUsage, SupportedObjects (and its
//     three kinds): the fixed EDS sections
//     Argument                  one object section, its sub-objects folded in
//     PdoMappingObject          a derived record with sub-objects
//       DeviceParameterObject   a node of a device parameter tree
//       PdoMappingInstance      a PDO, or one mapped object of a PDO
//
// Argument and EdsDocument are values (copies are deep). A PdoMappingObject
// refers to its sub-objects: copies share them, and a sub-object lives while
// any record refers to it. Texts compare ignoring letter case where the
// records look things up by name.

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class CanOpenSlaveDeviceProperties;
class DeviceParameterObject;
class PdoMappingInstance;

class BaseObject {
public:
    BaseObject() = default;
    virtual ~BaseObject() = default;
    BaseObject(const BaseObject&) = default;
    BaseObject& operator=(const BaseObject&) = default;

    // The name alone; the derived records that carry more write more.
    virtual void save(QDataStream& s) const;
    virtual void load(QDataStream& s);
    // Equal names ignoring letter case.
    bool operator==(const BaseObject& other) const;

    QString name;
};

class Comments : public BaseObject {
public:
    qint32 lineCount = 0;
    QStringList lines;
};

class FileInfo : public BaseObject {
public:
    QString fileName, fileVersion, fileRevision, edsVersion, description, creationTime, creationDate, createdBy,
        modificationTime, modificationDate, modifiedBy;
};

class DeviceInfo : public BaseObject {
public:
    QString vendorName;
    qint32 vendorNumber = 0;
    QString productName;
    qint32 productNumber = 0;
    qint32 revisionNumber = 0;
    QString orderCode;
    // 10, 20, 50, 125, 250, 500, 800, 1000 kbit/s.
    qint32 baudRate[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    qint32 simpleBootUpSlave = 0;
    qint32 simpleBootUpMaster = 0;
    qint32 granularity = 0;
    qint32 dynamicChannelsSupported = 0;
    qint32 groupMessaging = 0;
    qint32 nrOfRxPdo = 0;
    qint32 nrOfTxPdo = 0;
    qint32 lssSupported = 0;
};

class DummyUsage : public BaseObject {
public:
    qint32 dummy[7] = {0, 0, 0, 0, 0, 0, 0};
};

class SupportedObjects : public BaseObject {
public:
    qint32 count = 0;
    QStringList entries;
};
class MandatoryObjects : public SupportedObjects {};
class OptionalObjects : public SupportedObjects {};
class ManufacturerObjects : public SupportedObjects {};

// One object section ("1018") or sub-object section ("1018SUB1"); the texts
// stay as read.
class Argument : public BaseObject {
public:
    // The object index of the section: the name before "SUB" (any case).
    QString indexText() const;
    // The first sub-object whose name contains the text (ignoring case).
    const Argument* findSubObjectContaining(const QString& text) const;
    // The first sub-object whose sub-index text equals the text (ignoring case).
    const Argument* findSubObject(const QString& text) const;

    QString parameterName, objectType, dataType, accessType, defaultValue, pdoMapping, lowLimit, highLimit,
        subNumber, subIndex;
    QList<Argument> subObjects;
};

// What one EDS file says, as a value.
struct EdsDocument {
    // The first object whose name equals the text ignoring case.
    const Argument* findObject(const QString& text) const;
    // The slave properties the document gives: product and vendor name, the
    // default values of 1000h, of 1018h sub-indices 1 to 4 and of 1014h
    // (the EMCY COB-ID as written); the rest at its defaults.
    CanOpenSlaveDeviceProperties buildSlaveProperties() const;

    // The device parameter trees of the three object areas: a root named by
    // its index text ("Communication Area" 1000h-15FEh, "Manufacturer Area"
    // 2000h-5FFEh, "Standardized Area" 6000h-9FFEh) with one node per
    // object found for an index of the range (first match ignoring case),
    // in index order, each with its sub-objects sorted by sub-index text.
    DeviceParameterObject buildCommunicationArea() const;
    DeviceParameterObject buildManufacturerArea() const;
    DeviceParameterObject buildStandardizedArea() const;
    // One PDO per mapping object 1600h, 1601h, ... (1A00h, ... for the
    // transmit PDOs) met in that order in the object list, labelled "RPDO%1"
    // ("TPDO%1"), selected, without mapping entries.
    QList<PdoMappingInstance> buildRpdoMappings() const;
    QList<PdoMappingInstance> buildTpdoMappings() const;
    // Where the first object named by each index occurs in the object list:
    // the index of a name that is the index in hexadecimal without prefix or
    // leading zeros (any letter case), so a look-up by number finds what a
    // look-up of the lower-case index text ignoring case finds.
    QHash<uint, int> firstObjectByIndex() const;

    Comments comments;
    FileInfo fileInfo;
    DeviceInfo deviceInfo;
    DummyUsage dummyUsage;
    MandatoryObjects mandatoryObjects;
    OptionalObjects optionalObjects;
    ManufacturerObjects manufacturerObjects;
    QList<Argument> objects;
};

class PdoMappingObject;
using PdoMappingObjectRef = QSharedPointer<PdoMappingObject>;

class PdoMappingObject : public BaseObject {
public:
    PdoMappingObject() = default;

    // Name, the seven texts, the sub-object count, then each sub-object's
    // own record. A sub-object that is missing or of another class than its
    // parent is reported ("SubObject[i] == NULL") and written as an empty
    // record of the parent's class, so that the stream stays in step.
    void save(QDataStream& s) const override;
    // The mirror; sub-objects are made of the record's own class. A count
    // the stream cannot hold marks it corrupt.
    void load(QDataStream& s) override;

    // The sub-object whose sub-index text is exactly the key, or null.
    PdoMappingObject* findSubObject(const QString& key) const;
    // The first sub-object whose sub-index text contains the text, or null.
    PdoMappingObject* findSubObjectContaining(const QString& text) const;

    QString indexText;
    QString subIndexText;
    QString parameterName;
    QString classTag;
    QString bitSizeText;
    QString dataType;
    QString defaultValue;
    QList<PdoMappingObjectRef> subObjects;

protected:
    // A new empty record of this record's class, for the sub-objects.
    virtual PdoMappingObjectRef newSubObject() const;
    // Whether a sub-object is of this record's class.
    virtual bool isOwnKind(const PdoMappingObject* sub) const;
    void saveBase(QDataStream& s) const;
    void loadBase(QDataStream& s);
};

class DeviceParameterObject : public PdoMappingObject {
public:
    DeviceParameterObject() { classTag = QStringLiteral("DeviceParameterObject"); }

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;

    QString accessType;
    QString lowLimit;
    QString highLimit;
    // The configured value as hexadecimal text; empty: not configured.
    QString value;

protected:
    PdoMappingObjectRef newSubObject() const override;
    bool isOwnKind(const PdoMappingObject* sub) const override;
};

// COB-ID, transmission type, inhibit time, event timer.
struct PdoCommunicationParameter {
    QString cobId;
    QString transmissionType;
    QString inhibitTime;
    QString eventTimer;
};

// A PDO (its name the EDS mapping object "1600", its index text the label
// "RPDO1"; its sub-objects the mapping entries) or one mapped object of a
// PDO (name and index text the object's index, its sub-index, size, type).
class PdoMappingInstance : public PdoMappingObject {
public:
    PdoMappingInstance();
    // A new mapping entry made from a candidate object: name, index and
    // sub-index texts, parameter name, bit size, default value and data type;
    // no sub-objects.
    explicit PdoMappingInstance(const PdoMappingObject& candidate);

    void save(QDataStream& s) const override;
    // A stored direction other than 1 loads as 0.
    void load(QDataStream& s) override;

    // 0 receive PDO, 1 transmit PDO.
    qint32 direction = 0;
    // The entry's place in the slave's process image (decimal text) in the
    // unit of `unitText`.
    QString offsetText;
    bool addedEntry = false;
    PdoCommunicationParameter communication;
    bool selected = false;
    // The PDO is in use (COB-ID bit 31 clear).
    bool valid = false;
    QString numberFormatText = QStringLiteral("Dec");
    QString unitText = QStringLiteral("Byte");
    qint16 channelNumber = 0;

protected:
    PdoMappingObjectRef newSubObject() const override;
    bool isOwnKind(const PdoMappingObject* sub) const override;
};

// The sub-object as a mapping instance; null when it is none.
PdoMappingInstance* AsPdoMappingInstance(const PdoMappingObjectRef& object);

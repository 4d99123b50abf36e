#pragma once
// CANopen device descriptions and the process-wide registry that holds
// them: the master description (a short INI file of our own in
// "Target/HardWare/CANOpen") and the slave descriptions (EDS files). A
// description is shared by every node made from it; the registry owns them
// all until the process ends.

#include "fieldbus/canopen/CanOpenRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

struct IniSection;

class CanOpenDevice : public QObject {
    Q_OBJECT
public:
    explicit CanOpenDevice(QObject* parent = nullptr) : QObject(parent) {}

    // 1 master description, 0 slave description.
    qint32 kind = 0;
    // The product name of the description.
    QString name;
};

class CanOpenMasterDevice : public CanOpenDevice {
    Q_OBJECT
public:
    explicit CanOpenMasterDevice(QObject* parent = nullptr) : CanOpenDevice(parent) { kind = 1; }

    // The object of that name (ignoring case) among 1005, 1006, 1007.
    const Argument* findObject(const QString& objectName) const;

    // Sections 1005 (SYNC COB-ID), 1006 (communication cycle period), 1007
    // (synchronous window length) of the file.
    QList<Argument> objects;
    QString masterAddress;
    QString parameterProductName;
    QString ipAddress = QStringLiteral("192.168.0.5");
    QString subnetMask = QStringLiteral("255.255.255.0");
    QString gateway = QStringLiteral("0.0.0.0");
};

class CanOpenSlaveDevice : public CanOpenDevice {
    Q_OBJECT
public:
    explicit CanOpenSlaveDevice(QObject* parent = nullptr) : CanOpenDevice(parent) { kind = 0; }

    // The EDS object of an index text ("1017", "1400"; ignoring case), or null.
    const Argument* findParameter(const QString& index) const { return eds.findObject(index); }

    EdsDocument eds;
};

class CanOpenDeviceRegistry {
public:
    // The registry, made empty on the first call.
    static CanOpenDeviceRegistry* instance();

    // Registers every "*.ini" of the folder (listing order) as a master
    // description under its file key; a key held already keeps the first.
    void loadMasterIni(const QString& folder);
    // Every "*.eds" of the folder through loadEdsFiles.
    void loadEdsDirectory(const QString& folder);
    // Reads and registers the EDS files in order: a file that yields no
    // document is skipped; of two files with one product name the first
    // registered stays (registerSlaveDevice).
    void loadEdsFiles(const QStringList& paths);
    // Registers a slave description under a file key: false (the description
    // deleted) when a slave of its product name is registered already;
    // otherwise it joins the slave list and replaces what the key held (a
    // replaced description stays in the list). The registry takes it over.
    bool registerSlaveDevice(const QString& key, CanOpenSlaveDevice* device);
    // Registers a master description: false (deleted) when the key is held.
    bool registerMasterDevice(const QString& key, CanOpenMasterDevice* device);
    // Forgets the slave description registered under the file key (a file
    // replaced by an import is read again under it). The description itself
    // stays alive until reset: nodes made from it may still read it.
    void forgetSlaveDevice(const QString& key);

    // The description registered under the upper-cased text, or null.
    CanOpenDevice* findDevice(const QString& name) const;
    // The first slave description whose product name equals the text
    // (letter case counts), or null; never a master description.
    CanOpenDevice* getDevice(const QString& name) const;

    // The absolute paths of the folder's files matching the pattern
    // (ignoring case), sorted by name ignoring case; empty for no folder.
    static QStringList listFiles(const QString& folder, const QString& pattern);
    // The file name without its last suffix, upper-cased ("Abc_V1.2.eds"
    // gives "ABC_V1.2"; a name without a dot is the whole name).
    static QString fileKey(const QString& path);
    // Appends the section as an object of the master description.
    static void readMasterObject(CanOpenMasterDevice* master, const IniSection& section);

    // Forgets and deletes every description (for a fresh start in tests).
    void reset();

private:
    CanOpenDeviceRegistry() = default;

    QMap<QString, CanOpenDevice*> m_byKey;
    QList<CanOpenDevice*> m_slaves;
    QList<CanOpenDevice*> m_owned;
};

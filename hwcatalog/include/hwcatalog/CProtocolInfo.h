#pragma once
// Ports, protocols and their limits, from "Target/HardWare/ProtocolInfo.ini":
// the ports and protocols the hardware configuration knows by number, how
// many protocols (in all and of each kind) a port of a controller or module
// may carry, and how many devices of a kind a controller accepts.
//
// Grammar (INI, ASCII): [Port] PortID<n>/PortName<n> pairs; [Protocol]
// ProtocolID<n>/ProtocolName<n> pairs; [ControlInfo] an array of controllers
// ("size", "<i>\control", "<i>\Commun\size", "<i>\Commun\<j>\Name",
// "<i>\Commun\<j>\MaxNum"); any other section, named after a controller or
// module: "PortID<c>" (one character) = port id, "PortID<c>_Protocol_MAX" =
// protocols in all, "PortID<c>_Protocol<x>" = "<protocol id>|<maximum>".

#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

namespace vp {
class SettingsReader;
}

struct tagPortInfo {
    QMap<int, QString> mapPort;  // port id -> port name
};

struct tagProtocolInfo {
    QMap<int, QString> mapProtocol;  // protocol id -> protocol name
};

// The limits of one port.
struct tagPortLimit {
    qint32 nProtocolMax = 0;        // protocols in all
    QMap<int, int> mapProtocolMax;  // protocol id -> how many of that protocol
};

// The limits of the ports of one section; owns its records (copies copy
// them, assignment frees the old ones first).
struct tagPortLimitMap {
    QMap<int, tagPortLimit*> mapPortLimit;  // port id -> limits

    tagPortLimitMap() = default;
    tagPortLimitMap(const tagPortLimitMap& other);
    tagPortLimitMap& operator=(const tagPortLimitMap& other);
    ~tagPortLimitMap();
    void clear();
};

struct tagCommunInfo {
    QMap<QString, tagPortLimitMap> mapCommun;  // section (controller or module) -> its port limits
};

class CProtocolInfo {
public:
    // The instance, reading the file on the first call; never null.
    static CProtocolInfo* getInstance();
    static void ReleaseInstance();

    const tagPortInfo& GetNXPortInfo() const { return m_portInfo; }
    const tagProtocolInfo& GetProtocolInfo() const { return m_protocolInfo; }
    const tagCommunInfo& GetCommunInfo() const { return m_communInfo; }
    // The maximum count of a device for a controller (both exact); 0 when
    // none is given, which callers read as "no limit".
    int GetCommnuMaxNum(const QString& controller, const QString& device) const;

    // Sorts the keys and reads the four tables; the constructor runs it.
    void ReadProtocolInfo();

    virtual ~CProtocolInfo();

    static CProtocolInfo* m_pInstance;

private:
    CProtocolInfo();
    CProtocolInfo(const CProtocolInfo&) = delete;
    CProtocolInfo& operator=(const CProtocolInfo&) = delete;

    static QString GetProtocolInfoPath();
    void ReadPortInfo(const QStringList& portKeys);
    void ReadProtocolInfo(const QStringList& protocolKeys);
    void ReadControlInfo();
    void ReadCommunInfo(const QStringList& communKeys);
    static QMap<QString, QStringList> GetCommunToKeysMap(const QStringList& keys);
    void ReadPairs(const QStringList& keys, const QString& idKey, const QString& nameKey,
                   QMap<int, QString>& table) const;

    vp::SettingsReader* m_pSettings = nullptr;  // the file, owned
    tagPortInfo m_portInfo;
    tagProtocolInfo m_protocolInfo;
    tagCommunInfo m_communInfo;
    QMultiMap<QString, QStringList> m_mapControlInfo;  // controller -> [device, maximum] per entry
};

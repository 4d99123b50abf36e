#pragma once
// The Modbus slave devices that may be placed under a Modbus TCP or RTU
// master, from "Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini" and
// "Target/HardWare/ModbusRTU/ModbusSlave_RTU.ini": per device its name,
// version and station type, its parameters and, for a slave, its
// instructions (orders) with their own parameters.
//
// Grammar (INI, ASCII; texts a user sees as "@key@"): [General1] Name,
// Version, StationType (1 master, 0 slave); [SlaveInfo] MaxSlaveNum;
// [OrderInfo] MaxOrderNum, MaxOrderNumNX791C; [Parameters] Param<n>;
// [Order.<n>] Name, FuncNO (hexadecimal), Param<m>; a parameter line is
// "Name=<text>|Section=<x>|Section=<y>" naming sections "Parameter.<x>" with
// Id, Type, Class (Simple: Min, Max, Default; Symbolic: Symbol<n>, Value<n>,
// Default; String: Length, Default).

#include <hwcatalog/ParamRecords.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vp {
class SettingsReader;
}

struct tagMODBUS_ORDER_PARAM {
    char Name[66];
    quint16 FuncNO;
    qint32 ParamCount;
    tagCFG_PARAM* Params;  // ParamCount entries, or null
};

struct tagMODBUS_MASTER_PARAM {
    qint32 MaxSlaveNum;
    qint32 ParamCount;
    tagCFG_PARAM* Params;
};

struct tagMODBUS_SLAVE_PARAM {
    qint32 MaxOrderNum;
    qint32 MaxOrderNumNX791C;  // -1 when not given
    qint32 ParamCount;
    tagCFG_PARAM* Params;
    qint32 OrderCount;
    tagMODBUS_ORDER_PARAM* Orders;  // OrderCount entries, or null
};

struct tagMODBUS_DEVICE_PARAM {
    QString Name;
    QString Version;
    quint8 StationType = 255;  // 1 master, 0 slave, 255 not given
    tagMODBUS_MASTER_PARAM Master = {};
    tagMODBUS_SLAVE_PARAM Slave = {};
};

class QModbusInfo {
public:
    QModbusInfo();
    virtual ~QModbusInfo();
    QModbusInfo(const QModbusInfo&) = delete;
    QModbusInfo& operator=(const QModbusInfo&) = delete;

    // The TCP file, then the RTU file.
    QStringList GetModbusFilePath() const;
    // Starts from an empty map and reads both files.
    void FillModbusInfoToMap();
    // 1 when every file was read and stored, else 0 (also for no files).
    int ReadModbusFilesToMap(QStringList& files);
    int ReadPerModbusFileToMap(const QString& file);
    void FillModbusParamInfo(tagMODBUS_DEVICE_PARAM* device, const QString& file);
    void FillMasterParamInfo(tagMODBUS_MASTER_PARAM* master, const QString& group, const QString& file);
    void FillSlaveParamInfo(tagMODBUS_SLAVE_PARAM* slave, const QString& group, const QString& file);
    // 1 not a slave or no orders, 2 no memory, else the last order's result.
    int FillOrderInfoOfSlave(tagMODBUS_DEVICE_PARAM* device, const QString& file);
    // The parameter lines prefix<n> of a group: 0 all present, 1 one empty.
    int AnaOneSection(const QString& group, const QString& prefix, const QString& file, tagCFG_PARAM*& list,
                      int& count);
    bool FillParamValue(tagCFG_PARAM_SECTION* section, const QString& x, const QString& file);
    int FillParams_SymbolAndValue(tagPARAM_TYPE_SIMBOLIC& symbolic, const QString& section, const QString& file);
    // Frees the record and all it owns and sets the pointer to null.
    void DeleteModbusParam(tagMODBUS_DEVICE_PARAM*& device);
    // Empties the map. Records handed out before stay readable: they are
    // retired and freed with the reader, since devices and their instruction
    // tables keep pointing to them.
    void ClealModbusMap();

    // Device records by name exactly as read (owned).
    QMap<QString, tagMODBUS_DEVICE_PARAM*> m_ModbusMap;

private:
    void retire(tagMODBUS_DEVICE_PARAM* device);
    // The parameter lines "Param<n>" of a group into a list, or no list when
    // a line is empty; AnaOneSection's result.
    int takeParams(const QString& group, const QString& file, tagCFG_PARAM*& params, qint32& count);
    // The file currently read; reopened when another file is asked for.
    const vp::SettingsReader& settings(const QString& file);

    QList<tagMODBUS_DEVICE_PARAM*> m_retired;
    vp::SettingsReader* m_reader = nullptr;
};

#pragma once
// Channels: one input or output signal of a module, which becomes a
// physical point (a channel variable of the project) in the hardware
// container's point map, keyed by the upper-cased variable name.
//
//   QChannel        the record every kind shares (name, comment, number,
//                   initial value, direct address, IEC type id)
//   QDPChannel      a DP module's channel (direction, bit offset and size)
//   QPWChannel      a POWERLINK coupler's channel: one process-data object
//                   of a module, with the object's parameter maps
//   CModbusChannel  a channel of a Modbus instruction (CModbusOrder)
//
// Direct addresses: "%" + I/Q + X/B/W/D + byte, and "." + bit for bits.

#include "fieldbus/powerlink_adapter/ParamKeyPath.h"

#include <QMap>
#include <QObject>
#include <QString>

class QDataStream;
class CModule;
class CPhysicalPointDB;
class CUnknown;
struct DeviceChannelRecord;

using PhysicalPointMap = QMap<QString, CPhysicalPointDB*>;

class QChannel {
public:
    QChannel() = default;

    // The value from a raw online value (hexadecimal): BOOL 1 "TRUE", other
    // numbers "FALSE"; integers their decimal text; else the raw text.
    // Answers false.
    virtual bool setValueText(int typeId, const QString& raw);
    // "FALSE" for BOOL, "" for STRING, "0" otherwise.
    virtual void setDefaultValue(int typeId);
    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);

    QString getName() const { return name; }
    void setName(const QString& text) { name = text; }
    QString getComment() const { return comment; }
    void setComment(const QString& text) { comment = text; }
    QString getValue() const { return value; }
    void setValue(const QString& text) { value = text; }
    QString getAddress() const { return address; }
    void setAddress(const QString& text) { address = text; }

    // The address text of a type and place: empty for STRING and for a
    // direction other than 1 and 2; false (nothing) for a type outside
    // BOOL, INT, WORD, BYTE, SINT, DINT, DWORD, REAL.
    static bool makeIECAddress(int typeId, int direction, int byteNo, int bitNo, QString& out);
    // Reads an address text: 0 read, 1 a byte form without a number, 2 a bit
    // form without "byte.bit". Direction 1 for "I", 2 for "Q" (else kept);
    // the offset in bits for "X", in bytes otherwise (kept for other forms).
    static int readIECAddress(const QString& text, int& offset, quint8& direction);

    QString name;
    QString comment;
    qint16 channelNo = 0;
    QString value;
    QString address;
    qint32 typeId = 0;
    qint32 reserved = 0;

protected:
    ~QChannel() = default;
};

class QDPChannel : public QObject, public QChannel {
    Q_OBJECT
public:
    explicit QDPChannel(CUnknown* owningModule = nullptr);

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool setIECAddress(int direction, int byteNo, int bitNo);
    int parseIECAddress(int& offset, quint8& direction) const;
    // The type id of the catalog's channel kind.
    void SetChannelDataTypeCode(uint kind);
    // Makes or updates the channel's point: 0, or 1 when the channel has no
    // address and the owning module's catalog layout gives none.
    int CreatePhysicalPoint(PhysicalPointMap& points);

    quint8 direction = 0;
    qint32 bitOffset = 0;
    quint8 bitSize = 0;
    CUnknown* owner = nullptr;  // not saved
};

class QPWChannel : public QObject, public QChannel {
    Q_OBJECT
public:
    explicit QPWChannel(CUnknown* owningNode = nullptr, const DeviceChannelRecord* record = nullptr);
    ~QPWChannel() override;

    // The QChannel part, the object's key path (empty without an object
    // record), the texts, place and the three parameter maps. Reading keeps
    // the key in storedKey; the module binds the object record.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool setIECAddress(int direction, int byteNo, int bitNo);
    int parseIECAddress(int& offset, quint8& direction) const;
    // The address of bitOffset by the object record's direction and type;
    // empty without a record or for a type or direction outside the table.
    QString getDirectAddress() const;
    // As the DP channel's; a new point is sized by its type, a reused one
    // keeps its size.
    int CreatePhysicalPoint(PhysicalPointMap& points);

    const DeviceChannelRecord* objectRecord = nullptr;  // the description's, not owned
    QString text;
    qint32 direction = 0;
    qint32 bitOffset = 0;
    qint32 bitSize = 0;
    CUnknown* owner = nullptr;  // not saved
    ParamValueMap paramTexts;
    ParamTableMap paramTables;  // owned
    ParamFlagMap paramFlags;
    ParamKeyPath storedKey;  // the object's key as the stream had it
};

class CModbusChannel final : public QChannel {
public:
    explicit CModbusChannel(CModule* owningDevice = nullptr) : owner(owningDevice) {}
    ~CModbusChannel() = default;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // As the DP channel's; false without an owner (the address stays).
    bool setIECAddress(int direction, int byteNo, int bitNo);
    // Reads the address (a text without a number reads 0); true.
    bool parseIECAddress(int& offset, quint8& direction) const;
    // "MODBUSIO_<owner id>_<number>" ("CANOPEN_..." under a CANopen slave),
    // "_1", "_2" ... appended while the container has a point of that name.
    bool MakeDefaultVarName();
    int CreatePhysicalPoint(PhysicalPointMap& points);

    CModule* owner = nullptr;  // not saved
    quint8 direction = 0;
    qint32 bitOffset = 0;
    quint8 bitSize = 0;
    QString registerText;  // not saved; the instruction numbers it
};

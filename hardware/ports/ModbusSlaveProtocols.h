#pragma once
// The controller as a Modbus slave: CModbusTCP_Slave on an Ethernet port and
// CModbusRTU_Slave on a serial port. A master elsewhere reads and writes the
// controller's coils, discrete inputs, input registers and holding
// registers; the node says, per Modbus table, which address ranges exist
// (allocation units) and onto which range of %I, %Q, %M or %S each one is
// mapped. A few communication parameters come from the catalog's page of
// the protocol (CPortCfg). The node has no devices.
//
// Its pages: "设备参数" (the catalog's controls), "访问空间限制" (the access
// spaces, edited through CAccessSpaceLimitDelegate) and "信息"; the RTU
// slave adds the diagnosis page. Every change on them marks the project for
// a compile. The compile checks the access spaces (3688, the point sum
// 3689) and writes a little-endian protocol record whose data part carries
// the parameters and the four tables.

#include "core/CProcotol.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTreeView>

#include <array>

class QStandardItem;
class QStandardItemModel;
class QTabWidget;
struct _tagCCModule;

// One allocation unit of a Modbus table: the Modbus addresses [start,
// start + count) mapped onto the memory from (area, byte offset, bit).
struct tagAccessSpaceLimit {
    qint32 iUnit = 0;           // the unit index, the key of its table's map
    quint8 byMemArea = 255;     // 0 M, 1 I, 2 Q, 5 S; 255 unset
    qint32 iByteOffset = -1;    // first byte of the mapped range
    quint8 byBit = 255;         // first bit of that byte (bit tables), 0 for register tables
    qint32 iModbusStart = -1;   // first Modbus address
    qint32 iPointCount = -1;    // bits (coils, discrete inputs) or 16-bit words (registers)
};

// One Modbus table: its function code and its units in ascending index.
struct tagAccessSpaceArea {
    quint8 byFunctionCode = 255;  // 1, 2, 4, 3 by table; 255 in a new node
    quint8 byUnitCount = 0;       // the number of units, kept in step with the map
    QMap<qint32, tagAccessSpaceLimit> units;
};

// The four tables in the order coils, discrete inputs, input registers,
// holding registers (the property page's columns 1-4).
using AccessSpaceTables = std::array<tagAccessSpaceArea, 4>;
constexpr int kAccessSpaceTableCount = 4;
// The table's name as messages and the page name it ("线圈" ...), the
// function code a new table keeps, whether its unit counts bits.
QString AccessSpaceTableName(int table);
quint8 AccessSpaceFunctionCode(int table);
inline bool IsAccessSpaceBitTable(int table) { return table == 0 || table == 1; }
// "分配单元%1" with the unit index + 1.
QString AccessSpaceUnitName(int unit);
// The letter of a memory area code ("M", "I", "Q", "S" for 0, 1, 2, 5) and
// back (255 for any other letter; no case).
QString AccessSpaceAreaLetter(quint8 area);
quint8 AccessSpaceAreaCode(const QString& letter);
// The byte size of an area code in the target configuration; -1 without
// one or for a code that is none of 0, 1, 2, 5.
qint64 AccessSpaceAreaBytes(quint8 area);
// The mapping address of a unit in a table of that function code: "%QX0.0"
// (codes 1, 2), "%MW100" (3, 4), "%" and the letter alone for any other
// code; empty while its area is unset.
QString AccessSpaceMappingText(const tagAccessSpaceLimit& unit, quint8 functionCode);

// The data part of the TCP slave's record as the writer reads it.
struct tagModbusSlaveTcpData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 link = 200;
    qint32 itemBlockLength = 8;  // only in a normal download
    qint32 itemBlockWord1 = 0;
    qint32 itemBlockWord2 = 0;
    quint8 stationNo = 1;        // "10083"
    quint16 tcpPort = 502;       // "10087"
    quint32 timeout = 0;         // "10084"
    quint32 masterAddress = 0;   // "10085", first octet most significant
    quint8 connections = 5;      // "10086"
    quint8 dataFormat = 0;       // "10088"
    AccessSpaceTables tables;
};

// The data part of the RTU slave's record.
struct tagModbusSlaveRtuData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 link = 0;             // the serial port: 101 COM1, 102 another port, 0 none
    qint32 itemBlockLength = 8;
    qint32 itemBlockWord1 = 0;
    qint32 itemBlockWord2 = 0;
    quint8 stationNo = 0;        // "10081"
    quint16 frameGap = 0;        // "10082"
    quint8 dataFormat = 0;       // "10083"
    AccessSpaceTables tables;
};

// The writers of the data part: the bytes written at dst (0 for a null dst)
// in the record's byte order; the item block only in a normal download.
// The Encode forms give the same bytes as an array.
QByteArray EncodeAccessSpaceLimit(const tagAccessSpaceLimit& unit, bool bigEndian);
QByteArray EncodeAccessSpaceArea(const tagAccessSpaceArea& table, bool bigEndian);
QByteArray EncodeModbusSlaveTcpData(const tagModbusSlaveTcpData& data, bool bigEndian, bool isNormalDn);
QByteArray EncodeModbusSlaveRtuData(const tagModbusSlaveRtuData& data, bool bigEndian, bool isNormalDn);
unsigned WriteAccessSpaceLimit(const tagAccessSpaceLimit& unit, bool bigEndian, char* dst);
unsigned WriteAccessSpaceArea(const tagAccessSpaceArea& table, bool bigEndian, char* dst);
unsigned WriteModbusSlaveTcpData(const tagModbusSlaveTcpData& data, bool bigEndian, char* dst, bool isNormalDn);
unsigned WriteModbusSlaveRtuData(const tagModbusSlaveRtuData& data, bool bigEndian, char* dst, bool isNormalDn);

class CModbusTCP_Slave : public CProcotol {
    Q_OBJECT
public:
    static constexpr quint16 kProtocolType = 12;
    // The errors of the access-space check.
    static constexpr int kAccessSpaceError = 3688;
    static constexpr int kPointSumError = 3689;
    static constexpr qint64 kMaxPointSum = 0x10000;

    explicit CModbusTCP_Slave(QObject* parent = nullptr);
    ~CModbusTCP_Slave() override;

    // CProcotol's stream, the four tables (qint8 function code, qint8 unit
    // count, per unit qint32 index, qint8 area, qint32 offset, qint8 bit,
    // qint32 start, qint32 count), then the children. A count below 0 or
    // beyond the bytes left, a unit index twice or a cut table refuses the
    // stream.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The protocol base's compile, then the access-space check.
    int compile(char cplType) override;
    // "打开" with the project tree, "移除" too while editing is allowed.
    void createContextMenu(QMenu* menu) override;
    // A slave takes no devices: true, nothing chosen.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // The catalog's parameter defaults and the default access spaces; false
    // (nothing changed) without the catalog's page of the model.
    bool AllocInOutMem() override;
    void setModuleFileName() override;
    // "200".
    QString getIPAddress() override;
    // The record: the normal one kept, the compare one in the container's
    // current device information; -1 when it cannot be written.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;

    // The 47 header bytes (length 47).
    virtual void FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record);
    // The data part (kept by the node, named by the record): its length, or
    // -1 (no data) when the writer needs more than the computed size.
    virtual int FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn);
    // The record in a new zeroed array of length bytes (the caller's,
    // delete[]); null when the writer does not fill exactly that length.
    virtual char* BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn);
    virtual void createDeviceParamTab(QTabWidget* tabs);
    virtual void createAccessSpaceTab(QTabWidget* tabs);
    virtual void fillAccessSpaceView(QTreeView* view, AccessSpaceTables& tables);
    // Function codes 1, 2, 4, 3 and per table the units 0 (Q or I, 0.0,
    // start 0, 3000 points) and 1 (M, 0.0, start 3000, 62536 points).
    virtual void setDefaultAccessSpaces(AccessSpaceTables& tables);
    // 0, or -1 after the first error reported (3688, 3689).
    virtual int checkAccessSpaces();

    // Fills the area, byte offset and bit of the unit from a mapping
    // address ("%QX12.3", "%MW100"; "" unsets them); false for a text that
    // is none (the unit as the parse left it).
    static bool parseMappingAddress(const QString& text, tagAccessSpaceLimit& unit);

    AccessSpaceTables& accessSpaces() { return m_accessSpaces; }
    const AccessSpaceTables& accessSpaces() const { return m_accessSpaces; }
    // The data part of the last record built.
    const QByteArray& dataPart() const { return m_dataPart; }
    // The open access-space view's model (null while no page is open).
    QStandardItemModel* accessSpaceModel() const;
    QTreeView* accessSpaceView() const { return m_pAccessSpaceView; }

public slots:
    // In four forms (every argument has its default): without a tab widget
    // the node's own window; the name and the index are not used.
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString(), int subTabIndex = -1) override;
    // A control of "设备参数" changed: its value under its "ObjectID".
    virtual void onDeviceParaChange();
    // A cell of the access-space view changed: the unit of that table and
    // row follows its three texts.
    virtual void onAccessSpaceLimitItemChange(QStandardItem* item);

protected:
    // The page "信息" of the kind.
    virtual void addInfoTab(QTabWidget* tabs);
    // The value of a control of "设备参数" (spin box, combo box, radio button,
    // and for the TCP slave the IP entry); false for another sender.
    bool storeControlValue(QObject* sender, bool withIPAddress);
    // The parameter page of the catalog's items of the kinds named.
    void buildDeviceParamTab(QTabWidget* tabs, bool withIPAddress);
    // Integer of a parameter (base 10, truncated by the caller), the value
    // given when the map has no text or it does not convert.
    qint64 parameterValue(const char* id, qint64 whenEmpty) const;
    // Keeps the written data part as the record's when it fits the size
    // computed for it: its length, else -1 and no data.
    int keepDataPart(const QByteArray& bytes, int size, _tagCCModule* record);
    // The record of both kinds once their data part is filled.
    int finishRecord(char cplType, bool isNormalDn, bool bigEndian, _tagCCModule& record);

    AccessSpaceTables m_accessSpaces;
    QByteArray m_dataPart;
    QPointer<QTreeView> m_pAccessSpaceView;
};

class CModbusRTU_Slave : public CModbusTCP_Slave {
    Q_OBJECT
public:
    static constexpr quint16 kProtocolType = 15;

    explicit CModbusRTU_Slave(QObject* parent = nullptr);
    ~CModbusRTU_Slave() override;

    // The parent serial port's number as text: "101" (COM1), "102" (another
    // port), "0" (no port).
    QString getIPAddress() override;
    int FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn) override;
    void createDeviceParamTab(QTabWidget* tabs) override;

public slots:
    // The pages of the TCP slave with the diagnosis page.
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString(), int subTabIndex = -1) override;
    void onDeviceParaChange() override;

protected:
    void addInfoTab(QTabWidget* tabs) override;
};

#pragma once
// The expansion-bus master on a controller's "EIO" port: it carries the
// PC-based I/O modules of the library group "EIO模块" (15 under a BW-656
// controller, 20 under any other), numbers them 1, 2, 3 … in the order
// they are added, shows the common protocol page and compiles into a
// little-endian protocol record whose header sums the modules' input and
// output bits and whose data part counts them. The modules write their own
// records after it; the master's length field covers them.
//
// The number counter is not part of the project stream: after a load it
// goes on from the highest module number under the master, so modules
// added after reopening never take a number in use.

#include "core/CProcotol.h"
#include "ports/DnLoadItem.h"

#include <QMultiMap>

struct _tagCCModule;

// The data part of the record as the writer reads it.
struct tagEioBusMasterData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 bus = 1;
    qint32 itemBlockLength = 8;  // written only in a normal download
    qint32 itemBlockWord1 = 0;
    qint32 itemBlockWord2 = 0;
    // (itemBlockLength - 8) items after the block when not null (the master
    // itself never has any).
    const tagDnLoadItem* items = nullptr;
    quint16 moduleCount = 0;     // the master's child nodes
    qint32 tailWord1 = 0;
    qint32 tailWord2 = 0;
};

// The bytes of the data part at dst (28 in a normal download, else 16, plus
// 14 per item a normal download carries), in the record's order for the
// fields before the tail; 0 for a null dst.
unsigned WriteEioBusMasterData(const tagEioBusMasterData& data, bool bigEndian, char* dst, bool isNormalDn);

class CEIOBus_Master : public CProcotol {
    Q_OBJECT
public:
    static constexpr quint16 kProtocolType = 22;
    static constexpr int kMaxModules = 20;
    static constexpr int kMaxModulesBW656 = 15;
    static constexpr quint16 kEioPortNo = 105;

    explicit CEIOBus_Master(QObject* parent = nullptr);
    ~CEIOBus_Master() override;

    // CProcotol's stream, then the modules; the number counter goes on from
    // the highest module number read.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // 0, or -1 when the protocol base's compile fails.
    int compile(char cplType) override;
    // The module limit ("已达到最大设备数量%1个，不允许添加设备！"), then the
    // dialog "添加" over the library group "EIO模块"; true with the chosen
    // model.
    bool addSubObject(QString& className, CUnknown*& parent) override;
    // "EIOBus_Master.AHC".
    void setModuleFileName() override;
    // Always empty: the dialog has no address field.
    QString getIPAddress() override { return QString(); }
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = 1;
        high = 20;
    }
    // The number of the module being made below: one more than the last.
    QString getCurDeviceAddress() override;
    // The modules' numbers are the master's own: never checked.
    bool checkDeviceAddresses() override { return true; }
    // Always 0; a record whose written length differs from the computed one
    // is not kept.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    // The diagnosis variables, then the modules.
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;

    // The header (length 47).
    int FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record);
    // The data part, kept by the node and named by the record: its length.
    unsigned FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn);
    // The hits of the last search: variable row -> column of a field that
    // holds the text (6 comment, 1 address, 0 name), without case.
    void collectFindHits(const QString& text);
    const QMultiMap<int, int>& findHits() const { return m_findHits; }
    const QMap<int, int>& reportedFinds() const { return m_reportedFinds; }
    // The data part of the last record built.
    const QByteArray& dataPart() const { return m_dataPart; }

public slots:
    bool onOpenModule(QTabWidget* pTab = nullptr, QString strName = QString(), int subTabIndex = -1) override;

private:
    QMultiMap<int, int> m_findHits;
    QMap<int, int> m_reportedFinds;
    QByteArray m_dataPart;
};

#pragma once
// The private protocol: the hidden protocol node of a controller's PCIE port
// that receives the communication devices placed on the port. At most four
// devices, at addresses 2 to 5; the catalog may limit a model further per
// controller. Its download record carries the number of devices and is
// written by its own writer, every field little-endian.

#include "core/CProcotol.h"

#include <QtGlobal>

struct _tagCCModule;

// The data part of the record as the writer reads it.
struct tagPrivateProtocolData {
    qint32 reserved = 0;
    quint8 format = 2;
    quint8 link = 1;
    qint32 extensionLength = 0;  // 8 in a normal download, else 0
    qint32 extensionWord1 = 0;
    qint32 extensionWord2 = 0;
    const char* extensionBytes = nullptr;  // (extensionLength - 8) bytes when above 8
    quint8 reservedByte = 0;
    quint8 deviceCount = 0;
    quint8 reserved2[18] = {};
};

class CPrivate_Protocol : public CProcotol {
    Q_OBJECT
public:
    // Module type and protocol type code of the record.
    static constexpr quint16 kProtocolType = 20;
    static constexpr int kMaxDevices = 4;
    static constexpr uint kMinAddress = 2;
    static constexpr uint kMaxAddress = 5;

    explicit CPrivate_Protocol(QObject* parent = nullptr);
    ~CPrivate_Protocol() override;

    // CProcotol's stream, then the devices.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The four-device limit, the dialog "添加" (address 2~5), the catalog's
    // per-model limit; true with the chosen model in name and parent set to
    // this protocol.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    void setModuleFileName() override;
    // The first free device address of 2 to 5 as text; empty when all are
    // taken.
    QString getIPAddress() override;
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = kMinAddress;
        high = kMaxAddress;
    }
    // The normal record (kept) or the compare record (the container's
    // current device information); always 0.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;

    // The header fields; the record length 47.
    void FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record);
    // The record in a new zero-filled array of length bytes (the caller's,
    // delete[]); the data part is the tagPrivateProtocolData the record's
    // data pointer names (none: its defaults).
    char* BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn);

public slots:
    // The page "信息".
    bool onOpenModule(QTabWidget* pTab, QString strName = QString(), int subTabIndex = -1) override;
};

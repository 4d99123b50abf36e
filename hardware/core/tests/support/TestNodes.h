#pragma once
// A small node family for the core's tests (never shipped): a controller
// with one port, a port holding protocols, a protocol holding I/O modules
// and an I/O module with an input and an output block. Their model names
// are the test's own; registerTestNodes() puts them into the factory.

#include <core/CModule.h>
#include <core/CPort.h>
#include <core/CProcotol.h>

namespace vp::test {

// What a test sets on a node of the family to make its compile fail or its
// record differ.
struct TstCompileKnobs {
    bool sourceOk = true;      // checkSourceInfo
    bool recordOk = true;      // CreateDownLoadData
    bool diagVersionOk = true; // checkDiagnoseVersion
    quint16 orderKind = 0;     // the catalog type number of its byte order
    QByteArray data;           // the record's data part
};

// Builds a family node's record the way the node kinds do: header, items
// (FillParamPart), data part, then the common end.
class TstRecordBuilder;

class CTstCpu : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTstCpu(QObject* parent = nullptr);
    bool checkSourceInfo() override { return knobs.sourceOk; }
    bool checkDiagnoseVersion() override { return knobs.diagVersionOk; }
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    TstCompileKnobs knobs;
    friend class TstRecordBuilder;
    int save(QDataStream& s) override;
    int load(QDataStream& s) override;
    bool iFDelete() const override { return false; }
};

class CTstPort : public CPort {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTstPort(QObject* parent = nullptr);
};

class CTstBus : public CProcotol {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTstBus(QObject* parent = nullptr);
    bool checkSourceInfo() override { return knobs.sourceOk; }
    bool checkDiagnoseVersion() override { return knobs.diagVersionOk; }
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    TstCompileKnobs knobs;
    friend class TstRecordBuilder;
    int save(QDataStream& s) override;
    int load(QDataStream& s) override;
    // Station addresses 0..125; the next device gets the one after the last.
    void getDeviceAddrRange(uint& low, uint& high) override
    {
        low = addrLow;
        high = addrHigh;
    }
    uint addrLow = 0;
    uint addrHigh = 125;
    // The base's task rule only when a test asks for it (the record tests
    // rename the task freely).
    // The address the next device is offered.
    QString getIPAddress() override { return getCurDeviceAddress(); }
    bool isIECTaskRequired() override { return taskRule && CProcotol::isIECTaskRequired(); }
    bool taskRule = false;
};

class CTstIo : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTstIo(QObject* parent = nullptr);
    bool checkSourceInfo() override { return knobs.sourceOk; }
    bool checkDiagnoseVersion() override { return knobs.diagVersionOk; }
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    TstCompileKnobs knobs;
    friend class TstRecordBuilder;
    int save(QDataStream& s) override;
    int load(QDataStream& s) override;
    // Places its blocks through the station's hardware container (none: no
    // places); throws the placement's text when an area is full.
    bool AllocInOutMem() override;
    uint GetInputBitOffset() override { return inputBitOffset; }
    uint GetInputBitSize() override { return inputBytes * 8u; }
    uint GetOutputBitOffset() override { return outputBitOffset; }
    uint GetOutputBitSize() override { return outputBytes * 8u; }
    // Bytes of the module's input and output blocks and their bit offsets.
    quint16 inputBytes = 4;
    quint16 outputBytes = 2;
    uint inputBitOffset = 0xFFFFFFFFu;
    uint outputBitOffset = 0xFFFFFFFFu;
};

void registerTestNodes();

}  // namespace vp::test

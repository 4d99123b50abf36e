#pragma once
// A small hardware node family for tests (never shipped): a controller
// with one port, a port holding protocols, a protocol holding I/O modules,
// an I/O module with an input and an output block, and an I/O module with
// two property pages that notes every page call (for the work windows).
// Their model names are the test's own; registerTestNodes() puts them into
// the factory. HwTestTree builds controller, port and bus in a real
// hardware container.

#include <core/CModule.h>
#include <core/CPort.h>
#include <core/CProcotol.h>

#include <QPointer>
#include <QStringList>

class CStation;
class QHWContainer;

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
    // Moves a block the way a module with movable blocks does: gives the
    // old place back and claims the one at `offset` (area 1 input, 2
    // output), or takes the old place again and answers false.
    bool moveBlock(char area, uint offset);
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

// An I/O module whose pages are page 0 "参数" (a QTableView on a 5 x 4
// model of cells "r,c", a push button, spin box, combo box, check box,
// line edit and a QTableWidget with a combo box in cell (0, 1)) and page 1
// "诊断" (a QTreeView whose column 0 items are numbered "1", "2", "3" and,
// below "2", "4"). Every page operation is noted in `calls`.
class CTstPagedIo : public CTstIo {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTstPagedIo(QObject* parent = nullptr);

    // Calls by name ("onOpenModule  -1", "setEdited true", ...), in order.
    QStringList calls;
    int count(const QString& call) const { return calls.count(call); }
    QString selectText = QStringLiteral("Stub.Sel");
    // onOpenModule fails while set.
    bool refusePages = false;

    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    void onTabSheetChange(int index) override;
    void setEdited(bool edited) override;
    void showOrHidePVField(bool show) override;
    void RefreshOnlineValue() override;
    void collectVarsForOnline() override;
    void removeVarsFromOnlie() override;
    void UpdateParmEnabledSpecific(QWidget* page) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
};

void registerTestNodes();

// A real hardware container with the family's controller (id 1), its port
// and a bus, every node in the id map; plugged into the station when one is
// given. The destructor unplugs and deletes the container (unless the
// station already deleted it).
class HwTestTree {
public:
    explicit HwTestTree(CStation* station = nullptr);
    ~HwTestTree();
    HwTestTree(const HwTestTree&) = delete;
    HwTestTree& operator=(const HwTestTree&) = delete;

    // A new node of the family class below the parent, in the id map.
    template <typename Node>
    Node* add(CUnknown* parent)
    {
        auto* node = new Node(parent);
        enter(node);
        return node;
    }
    void enter(CUnknown* node);

    QPointer<QHWContainer> hw;
    CStation* station = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstBus* bus = nullptr;
};

}  // namespace vp::test

#pragma once
// The base of every module node (controllers, bus heads, couplers, devices,
// I/O modules): node type 22, the module category, the kind code of its
// download record and the bytes of its last download record, which travel
// with the project stream. Concrete module classes append their own fields
// and write their children themselves.

#include "core/CUnknown.h"

#include <QByteArray>
#include <QMap>
#include <QLineEdit>
#include <QPointer>

class QDPChannel;

class CModule : public CUnknown {
    Q_OBJECT
public:
    // 0 the station's controller, 1 a bus coupler or head with its own
    // record, 2 a POWERLINK controlled-node coupler, 3 a device or I/O
    // module, 4 the default.
    enum Category : quint8 { Controller = 0, Coupler = 1, PowerlinkCoupler = 2, Device = 3, Default = 4 };

    explicit CModule(QObject* parent = nullptr);
    ~CModule() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The module's checks, then the node walk; -1 when either fails.
    int compile(char cplType) override;
    virtual bool checkChannelNames() { return true; }
    virtual bool checkPortProtocols() { return true; }
    // True when any change entry of the module's record is not 0.
    bool hasAnyFlagSet() const;
    // The module's data in the download image: its own kept record, then
    // each port's walk (the protocols on it and their modules). 1 for a null
    // position, 2 for a null child, otherwise the last port walk's result
    // (0 when all went well). With an end, a copy that would pass it writes
    // nothing and answers kDownloadDataOverflow (the walk stops there);
    // without one the caller sized the buffer from GetConfigDataLen.
    int appendDownloadData(char*& position, const char* end = nullptr) const;

    quint8 getModuleCategory() const { return m_byModuleCategory; }
    void setModuleCategory(quint8 category) { m_byModuleCategory = category; }
    // The kind code of the node's download record (20 controller, 2 DP
    // module, ...).
    quint16 getModuleKind() const { return m_usModuleKind; }
    void setModuleKind(quint16 kind) { m_usModuleKind = kind; }
    // The node's last download record (at most 65535 bytes in the stream).
    const QByteArray& keptDownloadBytes() const { return m_baDownload; }
    // Replaces the kept bytes (the record the module kinds' normal-download
    // build made) and takes the buffer over: it was made with new[] and is
    // freed here; null or 0 empties them.
    void setDownloadBuffer(char* bytes, uint length) override;
    // The module's channel of that variable (name in any case); null when
    // it has none (the DP slaves have channels).
    virtual QDPChannel* findSOEDeviceByVar(const QString& name) { Q_UNUSED(name) return nullptr; }
    // Adds the number of the module's sub-modules with input data to
    // `inputs`, of those with output data to `outputs` (DP slaves; none here).
    virtual void addIOModuleCounts(uint& inputs, uint& outputs) const { Q_UNUSED(inputs) Q_UNUSED(outputs) }
    // The I/O area table of the POWERLINK master: `halves` halves of 257
    // integers (count, byte offsets, 1, area sizes, byte counts); one entry
    // per direction with a size. Nothing with fewer than 2 halves.
    void fillIOAreaTable(qint32* table, int halves);
    // A redundant module's role by its address: 0 even (the primary), 1 odd
    // (the backup); 9 when the module is not redundant.
    quint8 getRedundancyRole() const;
    // Whether an OPC UA capable node may be compiled and counted.
    virtual bool isOPCUASupported() const { return false; }
    // A DP device of a redundant pair (the DP module class fills these):
    // its redundancy flag, the object id of its partner (-1 none), and the
    // partner's side of a pair that ends.
    virtual bool isRedundant() const { return false; }
    virtual int redundantPartnerId() const { return -1; }
    virtual void setRedundancyFlag(bool redundant) { Q_UNUSED(redundant) }
    virtual void setRedundantPartnerId(int id) { Q_UNUSED(id) }
    // The device-information page's facts of a DP device: the vendor name
    // of its device-description record and the record's model text (false
    // when the module has no record).
    virtual QString deviceVendorName() const { return QString(); }
    virtual bool deviceModelText(QString& text) const { Q_UNUSED(text) return false; }

    // --- the module's pages, menu, address and search ----------------------
    // "打开", "添加" and (not for a controller) "移除", emitting the project
    // tree's signals; nothing without the project tree.
    void createContextMenu(QMenu* menu) override;
    // Adds a port to a controller: the add dialog offers the ports of the
    // model's communication entry; false when cancelled or refused.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    QString getIPAddress() override { return getModuleAddress(); }
    // Searches the module's diagnosis variables (name, address, comment),
    // then its children.
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    bool iFDelete() const override { return true; }
    // With the project tree, and not for a controller.
    bool isCanDelete() const override;
    // The device information page "设备信息" (address, watchdog and start
    // offsets editable), then the diagnosis page.
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;

    // Both addresses as integers are equal (texts that are no numbers, such
    // as IP addresses, are compared as texts).
    virtual bool isSameAddress(const QString& address);
    // The address lies in the parent protocol's device address range; false
    // without a protocol parent.
    virtual bool isAddressInProtocolRange();
    // Whether the module takes a new address (true here).
    virtual bool acceptAddressChange(const QString& address) { Q_UNUSED(address) return true; }
    virtual int getWatchDog() { return 0; }
    virtual void setWatchDog(int value) { Q_UNUSED(value) }
    // Moves the input (1) or output (2) block to a byte offset.
    virtual bool moveIOStart(char area, uint offset) { Q_UNUSED(area) Q_UNUSED(offset) return true; }
    // Checks a typed start byte offset of area 1 or 2: the offset, or false
    // with the message to show.
    virtual bool checkStartOffsetInput(char area, const QString& text, uint* offset, QString* message);
    // The redundancy role of a DP device (1 the backup of a pair).
    virtual int redundancyRole() const { return getRedundancyRole(); }
    // Field codes of the last search's hits: variable number -> 0 name, 1
    // address, 6 comment.
    const QMap<int, int>& findHits() const { return m_mapFindHits; }
    // The address field of the open page (null when none is open).
    QLineEdit* addressEdit() const { return m_pAddressEdit; }

signals:
    void updateRedunStatus(QString value);
    void updateInputAddr(QString value);
    void updateOutputAddr(QString value);

public slots:
    virtual void OnTextEditFinished();
    virtual void OnWDFactorTextEditFinished();
    void OnInputOffsetFinished();
    void OnOutputOffsetFinished();
    void OnFreshByChangeTabSheet(QString strValue);

protected:
    // The start-offset editor of a page field (area 1 or 2).
    void editStartOffset(char area, QLineEdit* edit);
    QPointer<QLineEdit> m_pAddressEdit;
    QMap<int, int> m_mapFindHits;

protected:
    quint8 m_byModuleCategory = Default;
    quint16 m_usModuleKind = 0;
    QByteArray m_baDownload;
};

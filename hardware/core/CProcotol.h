#pragma once
// The base of every protocol node placed on a port (DP master, Modbus,
// POWERLINK, private bus, OPC UA server): node type 24, its kind code, its
// IEC task ("No Task" when none) and the bytes of its last download record.
// Concrete protocol classes write their own children.

#include "core/CUnknown.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>

class QFormLayout;

class CProcotol : public CUnknown {
    Q_OBJECT
public:
    explicit CProcotol(QObject* parent = nullptr);
    ~CProcotol() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The task and device-address checks (both run, each reporting its
    // faults), the node walk, then the area check; -1 when any fails.
    int compile(char cplType) override;
    // A protocol that needs a task and has none takes the project's.
    void takeProjectTask(const QString& task) override;

    quint16 getProtocolType() const { return m_usProtocolType; }
    void setProtocolType(quint16 kind) { m_usProtocolType = kind; }
    const QByteArray& keptDownloadBytes() const { return m_baDownload; }
    // Replaces the kept bytes (the protocol's last normal-download record)
    // and takes the buffer over: it was made with new[] and is freed here;
    // null or 0 empties them.
    void setDownloadBuffer(char* bytes, uint length) override;
    // The protocol's data in the download image: its kept record, then each
    // device module's walk. 1 for a null position, 2 for a null child,
    // otherwise the last module walk's result (0 without devices); a copy
    // past end answers kDownloadDataOverflow, as the module's walk.
    int appendDownloadData(char*& position, const char* end = nullptr) const;
    // The address text the next device added below gets.
    virtual QString getCurDeviceAddress() { return m_strCurDeviceAddress; }
    void setCurDeviceAddress(const QString& address) { m_strCurDeviceAddress = address; }
    // Whether an OPC UA server node may be compiled, counted and copied.
    virtual bool isOPCUASupported() const { return true; }

    // --- devices, task, menu and page ------------------------------------------
    // "打开", and when editing is allowed "添加" and "移除".
    void createContextMenu(QMenu* menu) override;
    bool iFDelete() const override { return true; }
    // With the project tree and editing allowed.
    bool isCanDelete() const override;
    // The page "设备信息" with the task row, then the diagnosis page.
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    // Task list changes: 1 added, 2 deleted, 3 renamed (the old name, the
    // new one); the page's selector / the protocol's task.
    void onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                 QString destTaskName) override;
    void onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                             QString destTaskName) override;

    // True when no module below has the address; it then becomes the next
    // device's address.
    virtual bool isDeviceAddressFree(const QString& address);
    virtual bool isSameAddress(const QString& address) { return getModuleAddress() == address; }
    // The device address range of the protocol kind (0..0 here).
    virtual void getDeviceAddrRange(uint& low, uint& high) { low = high = 0; }
    virtual int getDeviceTotal1() { return 0; }
    virtual int getDeviceTotal2() { return 0; }
    // The protocol's task exists (when one is required); 3671 otherwise.
    virtual bool checkIECTask();
    // Every device address within the range and unique; 3676 per device
    // that is not.
    virtual bool checkDeviceAddresses();
    // A protocol on a coupler's port, or on a controller's port unless it is
    // the "PrivateProtocol", must name a task.
    virtual bool isIECTaskRequired();
    // The row "协议关联的任务名" with a selector of the station's tasks.
    virtual void updateTaskCombo(QFormLayout* form);
    // The protocol's input and output data sizes (0 here; the kinds that
    // carry data of their own answer them).
    virtual int getInputDataSize() { return 0; }
    virtual int getOutputDataSize() { return 0; }

    // The smallest address of low..high that no module below uses (an
    // address that is no number counts as 0); empty when all are used.
    QString lowestFreeDeviceAddress(uint low, uint high) const;
    // True, after the warning "已达到最大设备数量%1个，不允许添加设备！", when
    // `max` modules are below the protocol already.
    bool deviceLimitReached(int max) const;

    // Other names the port and module classes call the operations above by;
    // a kind overrides the operation itself.
    bool needsTaskCheck() { return isIECTaskRequired(); }
    bool claimDeviceAddress(const QString& address) { return isDeviceAddressFree(address); }
    QString getNextDeviceAddress() { return getCurDeviceAddress(); }
    void setNextDeviceAddress(const QString& address) { setCurDeviceAddress(address); }

public slots:
    void onTaskComboxTextChanged(QString text);

protected:
    // The variables of the node's diagnosis group whose name, address or
    // comment matches (whole text or part, the case as asked), each reported
    // as a find hit "<display name> <variable>" leading to its row and
    // column on the diagnosis page; matches gets row -> column (0 name, 1
    // address, 6 comment).
    void reportDiagnosisVarFinds(const QString& text, char wholeWord, char caseSensitive, QMap<int, int>& matches);

    quint16 m_usProtocolType = 0;
    QByteArray m_baDownload;
    QString m_strCurDeviceAddress = QStringLiteral("0");
};

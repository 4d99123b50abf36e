#pragma once
// The controllers of the NX776C family (one class per model, each with the
// ports of its model) and the controller data part that they and the
// PC-based controllers write: reserved words, the flag word, the port
// entries, the time synchronisation of the Ethernet port and, for the
// PC-based controllers, the bound IEC task.

#include "core/CModule.h"
#include "core/CPort.h"

#include <QByteArray>
#include <QPointer>

// The time synchronisation of a controller's Ethernet port.
struct tagTimeSyncSettings {
    quint8 byEnable = 0;       // 1 on
    quint32 servers[4] = {};   // IPv4, first octet most significant; 0 not set
    quint32 ulInterval = 10;   // seconds
};

// The time synchronisation of an Ethernet port; false (and off) for a node
// that is not one.
bool HWPortTimeSync(CUnknown* port, tagTimeSyncSettings& out);

// Makes the ports of the owner's model list (getSubObjectList) that it
// does not have yet, by class name, and enters them in the id map.
void HWCreateModelPorts(CUnknown* owner);

// The controller data part. Which ports take part and how is the style's.
struct ControllerDataStyle {
    enum Kind { NXFamily, BQ656, BW656 } kind = NXFamily;
    // The class whose child gives the time synchronisation.
    const char* timePortClass = "CEthernet";
    // Byte-swaps the port count, servers and interval (a big-endian
    // record's form); the port entries follow bigEndian.
    bool swapCounts = false;
    bool bigEndian = false;
    // BQ-656: the task name written after the time block (with its length).
    bool withTask = false;
    QString taskName;
};
// The flag word's bit 0 (configuration unchanged), then the data part.
QByteArray HWControllerData(CModule* controller, char cplType, bool isNormalDn, const ControllerDataStyle& style);

class CNX776C : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX776C(QObject* parent = nullptr);
    ~CNX776C() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // "打开"; "添加" when editing is allowed; never "移除".
    void createContextMenu(QMenu* menu) override;
    // Forwarded to the hidden PCIe port (made on first use).
    bool addSubObject(QString& name, CUnknown*& parent) override;
    void setModuleFileName() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    bool isCanDelete() const override { return false; }
    bool iFDelete() const override { return false; }
    // A new controller gets the ports of its model.
    bool AllocInOutMem() override;

    CPort* hiddenPcie() const { return m_pHiddenPcie; }

protected:
    void setModel(const QString& model, const QStringList& ports);

private:
    QPointer<CPort> m_pHiddenPcie;
};

// The other models: only the model name and the port list differ.
class CNX765 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX765(QObject* parent = nullptr);
};
class CNX750 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX750(QObject* parent = nullptr);
};
class CNX752 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX752(QObject* parent = nullptr);
};
class CNX776CT6 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX776CT6(QObject* parent = nullptr);
};
class CNX771C : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX771C(QObject* parent = nullptr);
};
class CNX771CT6 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX771CT6(QObject* parent = nullptr);
};
class CNX775 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX775(QObject* parent = nullptr);
};
class CNX776 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX776(QObject* parent = nullptr);
};
class CNX767 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX767(QObject* parent = nullptr);
};
class CNX760 : public CNX776 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX760(QObject* parent = nullptr);
};
class CNX762 : public CNX776 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX762(QObject* parent = nullptr);
};

// Relabelled NX776C controllers: their own model and description file name;
// the BY-656 is also shown by its model name.
class CBY_656 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_656(QObject* parent = nullptr);
};
class CKORWM8_NX779 : public CNX776C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX779(QObject* parent = nullptr);
};

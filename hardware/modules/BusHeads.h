#pragma once
// Modules that head a field bus or a redundant link rather than carry I/O
// (module category 1, a small record of their own):
//
//   CNX796C  POWERLINK bus head: a hidden Ethernet port takes the
//            POWERLINK master; its network may hold 1000 nodes and 5000
//            input and 5000 output sub-modules
//   CNX794C  serial bus head: a hidden COM port takes the bus protocol
//   CNX791C  dual-Ethernet coupler: two Ethernet ports, at least one link,
//            the port-fault switch-over mode of redundant controllers
//
// The relabelled models change only the model name.

#include "core/CModule.h"
#include "core/CPort.h"

#include <QPointer>

class QComboBox;

struct _tagCCModule;

// The bus-head record (little-endian) before its change entries and
// trailer: the header, the item (`portFaultItem` >= 0: that value as item
// 1), 25 data bytes (in `data`) with the bus type and the address.
void HWFillBusHeadRecord(CModule* module, _tagCCModule& record, QByteArray& data, quint32 busType,
                         int portFaultItem);

// A module's hidden port: made by class name on the first add request (not
// shown, entered in the id map), given the module's frame container; the
// request goes to it. False when the port cannot be made.
bool HWAddToHiddenPort(CModule* owner, QPointer<CPort>& port, const char* portClass, QString& name,
                       CUnknown*& parent);
// The search of a bus head's diagnosis variables (name, address, comment):
// one find hit per variable ("%1 %2", view code 1); `hits` notes the field
// of each row (0 name, 1 address, 6 comment).
void HWFindDiagnoseVarsOfHead(CModule* node, const QString& text, char wholeWord, char caseSensitive,
                              QMap<int, int>& hits);

// What the two bus heads share: a hidden port made on first use, which
// takes the devices added to the module; found again after a load; the
// search of the diagnosis variables.
class CBusHeadModule : public CModule {
    Q_OBJECT
public:
    ~CBusHeadModule() override;
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    bool addSubObject(QString& name, CUnknown*& parent) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    CPort* hiddenPort() const { return m_pHiddenPort; }

protected:
    CBusHeadModule(QObject* parent, const char* portClass);
    QPointer<CPort> m_pHiddenPort;
    const char* m_portClass;
};

class CNX796C : public CBusHeadModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX796C(QObject* parent = nullptr);
    // 3708 above 1000 nodes, 3709 / 3710 above 5000 input / output
    // sub-modules (all reported), then the module base's compile.
    int compile(char cplType) override;
    void setModuleFileName() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
};

class CNX794C : public CBusHeadModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX794C(QObject* parent = nullptr);
    void setModuleFileName() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
};

class CNX791C : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX791C(QObject* parent = nullptr);
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // "打开"; "移除" when editing is allowed.
    void createContextMenu(QMenu* menu) override;
    void setModuleFileName() override {}
    // A new coupler gets its two Ethernet ports.
    bool AllocInOutMem() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void UpdateParmEnabledSpecific(QWidget* page) override;
    // At least one protocol on its Ethernet ports (an OPC UA server only
    // where OPC UA is supported); 3627 otherwise.
    bool checkPortProtocols() override;

    qint32 portFaultMode() const { return m_iPortFaultMode; }
    void setPortFaultMode(qint32 mode) { m_iPortFaultMode = mode; }
    QComboBox* portFaultCombo() const { return m_pPortFaultCombo; }
    // The combo's texts in index order.
    static QStringList portFaultTexts();

signals:
    void ComboSYSPortERRSetEnabled(bool bEnable);

public slots:
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    virtual void onCurrentIndexChanged(int index);

private:
    qint32 m_iPortFaultMode = 0;
    QPointer<QComboBox> m_pPortFaultCombo;
};

class CBY_776 : public CNX796C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_776(QObject* parent = nullptr);
};
class CKORWM8LINK_MAIN : public CNX796C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8LINK_MAIN(QObject* parent = nullptr);
};
class CBY_766 : public CNX794C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_766(QObject* parent = nullptr);
};
class CKORWM8_NX794 : public CNX794C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX794(QObject* parent = nullptr);
};

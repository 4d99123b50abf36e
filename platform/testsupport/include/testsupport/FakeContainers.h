#pragma once
// Stand-ins for the hardware and compile containers in model tests.

#include <projdata/ServiceContainers.h>

#include <QByteArray>
#include <QStringList>

namespace vp::test {

// Hardware container whose whole state is a byte blob.
class FakeDpContainer : public CBaseDPContainer {
    Q_OBJECT
public:
    QByteArray blob;
    bool refuseLoad = false;
    int loads = 0;
    int saves = 0;

    // The hardware finds asked for, in order: "<function> <text> <case>
    // <whole word> <all or scope>".
    QStringList finds;
    // Display names of hardware nodes: taken for device names (any case).
    QStringList nodeNames;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    void HWFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWEtherCATFindStr(const QString& text, char matchCase, char wholeWord, const QString& scope) override;
    void HWModbusTCPFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWNR0950FindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWModbusRTUFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    bool PLCDeviceUserNameCheck(const QString& upperName) override;
    bool IsUsedForDescName(const QString& upperName) override;
};

// Compile container that numbers the POUs of its name list.
class FakeCplContainer : public CBaseCplContainer {
    Q_OBJECT
public:
    QStringList pouNames;      // index 0 first
    QStringList compileFlags;  // names passed to SetPOUCompileFlag

    void SetPOUCompileFlag(const QString& name) override;
    quint16 GetPOUIndex(const QString& name) override;
    QString GetPOUNameByIndex(quint16 code) override;
};

}  // namespace vp::test

#include "core/HWFactory.h"

#include "modules/ModuleClasses.h"
#include "opcua/OpcuaClasses.h"
#include "ports/PortClasses.h"

#include <QHash>
#include <QString>

namespace {

QHash<QByteArray, HWCreator>& registry()
{
    static QHash<QByteArray, HWCreator> r;
    return r;
}

QList<HWRegistrar>& registrars()
{
    static QList<HWRegistrar> r;
    return r;
}

}  // namespace

void HWRegisterCreator(const QByteArray& className, HWCreator creator)
{
    registry().insert(className, creator);
}

QObject* HWCreateObject(const QByteArray& className, QObject* parent)
{
    const QHash<QByteArray, HWCreator>& r = registry();
    if (r.isEmpty())
        return nullptr;
    const HWCreator creator = r.value(className, nullptr);
    return creator ? creator(parent) : nullptr;
}

QList<QByteArray> HWRegisteredClasses()
{
    return registry().keys();
}

bool HWIsRegistered(const QByteArray& className)
{
    return registry().value(className, nullptr) != nullptr;
}

void HWAddRegistrar(HWRegistrar registrar)
{
    if (registrar && !registrars().contains(registrar))
        registrars().append(registrar);
}

void HWRegisterAllClasses()
{
    // The library's own folders first, so a test registrar may replace one.
    HWRegisterPortClasses();
    HWRegisterModuleClasses();
    HWRegisterOpcuaClasses();
    for (HWRegistrar registrar : registrars())
        registrar();
}

QString HWClassNameOfModel(const QString& model)
{
    QString name = model;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    name.remove(QLatin1Char(' '));
    return QLatin1Char('C') + name;
}

const QList<QByteArray>& HWProductClassNames()
{
    static const QList<QByteArray> names = {
        "CNX776C", "CNX776CT6", "CNX771C", "CNX771CT6", "CNX775", "CNX765", "CNX750", "CNX752",
        "CEthernet", "CModbusTCP_Master", "CModbusTCP_Slave", "CModbusSlave_TCP", "CPCIE", "CPrivate_Protocol",
        "CNX796C", "CNX794C", "CPOWERLINK_Master", "CDP_Master", "CPOWERLINK_Slave", "CNX780C", "CDPModule",
        "CNX965", "CNX966", "CNX967", "CNX965C", "CNX966C", "CNX985", "CNX985C", "CNX996", "CNX065", "CNX066",
        "CNX067C", "CNX165", "CNX165C", "CNX265", "CNX265C", "CNX175", "CCOM", "CCOM1", "CCOM2", "CCOM3",
        "CModbusRTU_Master", "CModbusSlave_RTU", "CModbusRTU_Slave", "COPCUA_Server", "CNX709", "CNX776",
        "CNX767", "CNX760", "CNX762", "CNX784", "CNX784_Master", "CNX784_Slave", "CNX784_Free", "CNX997",
        "CNX163", "CNX185", "CNX275", "CNX161C", "CNX261C", "CNX186C", "CMoudelOption", "COtherDpModle",
        "CNX791C", "CEthernet1", "CEthernet2", "CNX783C", "CBY_656", "CBY_776", "CBY_766", "CBY_876", "CBY_066",
        "CBY_067", "CBY_076", "CBY_166", "CBY_966", "CBY_976", "CBY_266", "CBQ_656", "CBW_656", "CEIO",
        "CEIOBus_Master", "CNRModule", "CBQ_978", "CBQ_977", "CBQ_966", "CBQ_967", "CBQ_976", "CBQ_979",
        "CBQ_066", "CBQ_076", "CBW_977", "CBW_966", "CBW_967", "CBW_976", "CBW_979", "CBW_066", "CBW_076",
        "CEthernet_PLC", "CCanOpenPort", "CCANopenMaster", "CCanOpenSlave", "CKORWM8_NX779", "CKORWM8LINK_MAIN",
        "CKORWM8LINK_SLAVE", "CKORWM8_NX165C", "CKORWM8_NX265C", "CKORWM8_NX965C", "CKORWM8_NX966C",
        "CKORWM8_NX067C", "CKORWM8_NX175", "CKORWM8_NX794", "CNX965CT", "CNX966CT", "CNX067CT", "CNX165CT",
        "CNX265CT",
    };
    return names;
}

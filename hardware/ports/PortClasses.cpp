#include "ports/PortClasses.h"

#include "core/HWFactory.h"
#include "ports/CANopenMaster.h"
#include "ports/DPMaster.h"
#include "ports/EIOBusMaster.h"
#include "ports/EthernetPorts.h"
#include "ports/ModbusMaster.h"
#include "ports/ModbusSlaveProtocols.h"
#include "ports/PowerlinkMaster.h"
#include "ports/PrivateProtocol.h"
#include "ports/SerialPorts.h"

void HWRegisterPortClasses()
{
    // One HWRegisterClass<T>() line per port or protocol class of this folder.
    HWRegisterClass<CEthernet>();
    HWRegisterClass<CEthernet_PLC>();
    HWRegisterClass<CEthernet1>();
    HWRegisterClass<CEthernet2>();
    HWRegisterClass<CPCIE>();
    HWRegisterClass<CPrivate_Protocol>();
    HWRegisterClass<CPOWERLINK_Master>();
    HWRegisterClass<CCOM>();
    HWRegisterClass<CCOM1>();
    HWRegisterClass<CCOM2>();
    HWRegisterClass<CCOM3>();
    HWRegisterClass<CEIO>();
    HWRegisterClass<CCanOpenPort>();
    HWRegisterClass<CDP_Master>();
    HWRegisterClass<CPOWERLINK_Slave>();
    HWRegisterClass<CModbusTCP_Master>();
    HWRegisterClass<CModbusRTU_Master>();
    HWRegisterClass<CModbusTCP_Slave>();
    HWRegisterClass<CModbusRTU_Slave>();
    HWRegisterClass<CEIOBus_Master>();
    HWRegisterClass<CCANopenMaster>();
}

#include "ports/PortClasses.h"

#include "core/HWFactory.h"
#include "ports/EthernetPorts.h"

void HWRegisterPortClasses()
{
    // One HWRegisterClass<T>() line per port or protocol class of this folder.
    HWRegisterClass<CEthernet>();
    HWRegisterClass<CEthernet_PLC>();
    HWRegisterClass<CEthernet1>();
    HWRegisterClass<CEthernet2>();
}

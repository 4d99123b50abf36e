#include "ports/PortClasses.h"

#include "core/HWFactory.h"
#include "ports/PrivateProtocol.h"
#include "ports/SerialPorts.h"

void HWRegisterPortClasses()
{
    // One HWRegisterClass<T>() line per port or protocol class of this folder.
    HWRegisterClass<CPCIE>();
    HWRegisterClass<CPrivate_Protocol>();
    HWRegisterClass<CCOM>();
    HWRegisterClass<CCOM1>();
    HWRegisterClass<CCOM2>();
    HWRegisterClass<CCOM3>();
    HWRegisterClass<CEIO>();
    HWRegisterClass<CCanOpenPort>();
}

#include "modules/ModuleClasses.h"

#include "core/HWFactory.h"
#include "modules/CNRModule.h"
#include "modules/CanOpenSlave.h"
#include "modules/ControllerModules.h"
#include "modules/DPClasses.h"
#include "modules/ModbusSlave.h"
#include "modules/PCBasedModels.h"
#include "modules/PowerlinkCoupler.h"

void HWRegisterModuleClasses()
{
    // One HWRegisterClass<T>() line per module class of this folder, in the
    // order of HWProductClassNames.
    HWRegisterClass<CNX776C>();
    HWRegisterClass<CNX776CT6>();
    HWRegisterClass<CNX771C>();
    HWRegisterClass<CNX771CT6>();
    HWRegisterClass<CNX775>();
    HWRegisterClass<CNX765>();
    HWRegisterClass<CNX750>();
    HWRegisterClass<CNX752>();
    HWRegisterClass<CModbusSlave_TCP>();
    HWRegisterClass<CModbusSlave_RTU>();
    HWRegisterClass<CNX776>();
    HWRegisterClass<CNX767>();
    HWRegisterClass<CNX760>();
    HWRegisterClass<CNX762>();
    HWRegisterClass<CBQ_656>();
    HWRegisterClass<CBW_656>();
    HWRegisterClass<CNRModule>();
    HWRegisterClass<CBQ_978>();
    HWRegisterClass<CBQ_977>();
    HWRegisterClass<CBQ_966>();
    HWRegisterClass<CBQ_967>();
    HWRegisterClass<CBQ_976>();
    HWRegisterClass<CBQ_979>();
    HWRegisterClass<CBQ_066>();
    HWRegisterClass<CBQ_076>();
    HWRegisterClass<CBW_977>();
    HWRegisterClass<CBW_966>();
    HWRegisterClass<CBW_967>();
    HWRegisterClass<CBW_976>();
    HWRegisterClass<CBW_979>();
    HWRegisterClass<CBW_066>();
    HWRegisterClass<CBW_076>();
    HWRegisterClass<CCanOpenSlave>();
    HWRegisterClass<CNX780C>();
    HWRegisterClass<CBY_656>();
    HWRegisterClass<CBY_876>();
    HWRegisterClass<CKORWM8_NX779>();
    HWRegisterClass<CKORWM8LINK_SLAVE>();
    HWRegisterDPModuleClasses();
}

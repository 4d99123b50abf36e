// Registers the DP slave classes (models, modular slaves, communication
// modules, other makers' slaves) and the bus heads with the node class
// factory, in the order of HWProductClassNames.
#include "modules/DPClasses.h"

#include "core/HWFactory.h"
#include "modules/BusHeads.h"
#include "modules/DPModels.h"
#include "modules/DPModule.h"
#include "modules/DPModuleOption.h"

// Each line binds one class at compile time, so its declaration must come from one of the headers
// above. A model added without a line of its own here is not registered, even when its base class
// is.
void HWRegisterDPModuleClasses()
{
    HWRegisterClass<CNX796C>();
    HWRegisterClass<CNX794C>();
    // The common base is registered beside the models that derive from it.
    HWRegisterClass<CDPModule>();
    HWRegisterClass<CNX965>();
    HWRegisterClass<CNX966>();
    HWRegisterClass<CNX967>();
    HWRegisterClass<CNX965C>();
    HWRegisterClass<CNX966C>();
    HWRegisterClass<CNX985>();
    HWRegisterClass<CNX985C>();
    HWRegisterClass<CNX996>();
    HWRegisterClass<CNX065>();
    HWRegisterClass<CNX066>();
    HWRegisterClass<CNX067C>();
    HWRegisterClass<CNX165>();
    HWRegisterClass<CNX165C>();
    HWRegisterClass<CNX265>();
    HWRegisterClass<CNX265C>();
    HWRegisterClass<CNX175>();
    HWRegisterClass<CNX709>();
    HWRegisterClass<CNX784>();
    HWRegisterClass<CNX784_Master>();
    HWRegisterClass<CNX784_Slave>();
    HWRegisterClass<CNX784_Free>();
    HWRegisterClass<CNX997>();
    HWRegisterClass<CNX163>();
    HWRegisterClass<CNX185>();
    HWRegisterClass<CNX275>();
    HWRegisterClass<CNX161C>();
    HWRegisterClass<CNX261C>();
    HWRegisterClass<CNX186C>();
    HWRegisterClass<CMoudelOption>();
    // The spelling of this name counts: CDPModule::compile() asks inherits("COtherDpModle") to
    // skip the user-parameter check, so a rename must reach that string too.
    HWRegisterClass<COtherDpModle>();
    HWRegisterClass<CNX791C>();
    HWRegisterClass<CNX783C>();
    // The relabelled models need entries of their own: each is a separate class with its own name
    // and GSD file.
    HWRegisterClass<CBY_776>();
    HWRegisterClass<CBY_766>();
    HWRegisterClass<CBY_066>();
    HWRegisterClass<CBY_067>();
    HWRegisterClass<CBY_076>();
    HWRegisterClass<CBY_166>();
    HWRegisterClass<CBY_966>();
    HWRegisterClass<CBY_976>();
    HWRegisterClass<CBY_266>();
    HWRegisterClass<CKORWM8LINK_MAIN>();
    HWRegisterClass<CKORWM8_NX165C>();
    HWRegisterClass<CKORWM8_NX265C>();
    HWRegisterClass<CKORWM8_NX965C>();
    HWRegisterClass<CKORWM8_NX966C>();
    HWRegisterClass<CKORWM8_NX067C>();
    HWRegisterClass<CKORWM8_NX175>();
    HWRegisterClass<CKORWM8_NX794>();
    // The CT models stand here and not beside their C counterparts; keep the place, since the
    // order follows the class name list.
    HWRegisterClass<CNX965CT>();
    HWRegisterClass<CNX966CT>();
    HWRegisterClass<CNX067CT>();
    HWRegisterClass<CNX165CT>();
    HWRegisterClass<CNX265CT>();
}

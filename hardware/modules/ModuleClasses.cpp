#include "modules/ModuleClasses.h"

#include "core/HWFactory.h"

void HWRegisterModuleClasses()
{
    // One HWRegisterClass<T>() line per module class of this folder.
}

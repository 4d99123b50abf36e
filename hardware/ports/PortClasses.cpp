#include "ports/PortClasses.h"

#include "core/HWFactory.h"

void HWRegisterPortClasses()
{
    // One HWRegisterClass<T>() line per port or protocol class of this folder.
}

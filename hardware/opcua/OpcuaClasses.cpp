/*
 * Makes the OPC UA server creatable through the class factory.
 */
#include "opcua/OpcuaClasses.h"

#include "core/HWFactory.h"
#include "opcua/COPCUA_Server.h"

void HWRegisterOpcuaClasses()
{
    HWRegisterClass<COPCUA_Server>();
}

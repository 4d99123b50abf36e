#pragma once
// The node classes of the OPC UA folder for the class factory.

// Registers COPCUA_Server (HWRegisterAllClasses calls it).
void HWRegisterOpcuaClasses();

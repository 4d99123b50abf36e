#pragma once
// Registers the DP slave and bus-head classes with the node class factory;
// HWRegisterModuleClasses runs it.
void HWRegisterDPModuleClasses();

#pragma once
// Registers the port and protocol node classes of this folder with the node
// class factory; run by HWRegisterAllClasses before any added registrar.
void HWRegisterPortClasses();

#pragma once
// Registers the module node classes of this folder with the node class
// factory; run by HWRegisterAllClasses before any added registrar.
void HWRegisterModuleClasses();

// Operating-system layer: named shared-memory blocks, the heap and the
// stand-ins for facilities the simulator does not have.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends a new block of *pulSize bytes under the name (also when the name is
// in use) and returns its memory; none for a missing name, a zero size or a
// physical address, which the simulator cannot map.
void* SysShmOpen(const char* pszName, uint32_t ulPhysical, uint32_t* pulSize);
// 0 while other users remain (or for an unknown block), 1 when removed.
int SysShmClose(void* pMemory);
uint32_t SysShmRead(void* pMemory, uint32_t ulOffset, void* pDest, uint32_t ulLength);
uint32_t SysShmWrite(void* pMemory, uint32_t ulOffset, const void* pSource, uint32_t ulLength);
uint32_t SysShmBlockCount();

void* SysMemAlloc(uint32_t ulSize);
void SysMemFree(void* pMemory, uint32_t ulSize);
int SysMemIsReadable(const void* pMemory, uint32_t ulLength);

int32_t SysNotAvailable(...);
int32_t SysDummyTrue(...);

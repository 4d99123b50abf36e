// The two fuzz targets of the simulator, for the libFuzzer programs and for
// the replay test that runs their corpus in every sanitizer build:
//
// - FuzzServiceMessage: the bytes a logged-in client sends on one
//   connection (12-byte block headers, each followed by its payload) go
//   through the TCP client task's block steps and the dispatcher, against
//   a loaded program; the connection ends after the last whole block.
// - FuzzAddressDescriptor: one address descriptor of the variable services,
//   parsed and, when it resolves, read through the VM and checked for a
//   write, against the same program.
//
// Both start the kernel in-process once (simulator root in a temporary
// folder, console off) and put the program back when an input unloaded it.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzServiceMessage(const uint8_t* pbyData, size_t size);
int FuzzAddressDescriptor(const uint8_t* pbyData, size_t size);

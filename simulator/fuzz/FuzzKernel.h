// The in-process kernel the fuzz targets run against.
#pragma once

#include <cstdint>

namespace fuzzsim {

// Starts the kernel once: OS layer, customer layer, event registry, code and
// data areas, scheduler, the dispatcher with its login configuration, and
// the harness program booted from DEFAULT.PRG. Aborts when that fails. The
// runtime's console is off unless the environment sets VP_FUZZ_LOG.
void kernelUp();
// Puts the harness program back when an input unloaded or cleared it, and
// leaves it stopped with no forces, so that each input starts alike.
void settle();

} // namespace fuzzsim

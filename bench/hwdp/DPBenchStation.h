#pragma once
// The two DP benchmarks' stations over a copy of the sample catalog: a DP
// master with 124 NX965 slaves under an NX776, and a communication module
// with 64 sub-modules "DI 16 BIT" (1,024 bit channels) with its channel
// table made. Made once, outside the timing.

#include <QString>

#include <memory>

class CDP_Master;
class CMoudelOption;
class QHWContainer;

namespace dpbench {

constexpr int kSlaves = 124;
constexpr int kBitSubModules = 64;

struct Station;

// The station (it owns the catalog copy, the project and the container).
std::shared_ptr<Station> makeStation();
CDP_Master* master(Station& station);
CMoudelOption* bitModule(Station& station);
QHWContainer* container(Station& station);
// One subtree compile of the master (the device information and the
// compile's channel-name table emptied first, as the project compile
// does): its result.
int compileMaster(Station& station);

}  // namespace dpbench

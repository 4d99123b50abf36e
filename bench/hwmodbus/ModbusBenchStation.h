#pragma once
// The Modbus benchmarks' station over a copy of the sample catalog: an
// NX776C whose Ethernet port runs a Modbus TCP master with 8 devices of 125
// read commands of 10 registers each (1,000 commands, 10,000 channels and
// their channel variables), each device's diagnosis built; and one more
// device with a 125-command table open. Made once, outside the timing.

#include <memory>

class CModbusSlave_TCP;
class CModbusTCP_Master;
class CSlaveConfigWidget;
class QHWContainer;

namespace mbbench {

constexpr int kDevices = 8;
constexpr int kCommands = 125;
constexpr int kChannels = 10;

struct Station;

std::shared_ptr<Station> makeStation();
CModbusTCP_Master* master(Station& station);
QHWContainer* container(Station& station);
// The device outside the master's count whose table is open.
CModbusSlave_TCP* tableDevice(Station& station);
CSlaveConfigWidget* table(Station& station);
// One check and compile of the master's subtree (the device information
// and the compile's channel-name table emptied first, as the project
// compile does): its result.
int compileMaster(Station& station);
// Deletes the table's first command (the rows and channels behind it
// renumbered); addBack appends a command again so that the table keeps
// its 125.
void deleteFirst(Station& station);
void addBack(Station& station);

}  // namespace mbbench

#pragma once
// The managing node's concise device configuration: "mnobd.cdc" (binary,
// little-endian entries {index u16, sub-index u8, size u32, data}) and its
// text twin "mnobd.txt", made from the current node list after the PDO
// processing, the node assignment values and the payloads.

#include "fieldbus/powerlink/PwlModel.h"

#include <string>

namespace pwl {

// Runs the preparation and writes both files into `directory`; each file
// goes through a temporary renamed at the end, so a failure leaves the
// previous pair. 0 on success; 49 after complete files when the MN offers
// too few transmit channels; any other code of the core otherwise.
ocfmRetCode generateConciseConfiguration(const std::string& directory);
// The same preparation, the two files' contents in memory.
ocfmRetCode buildConciseConfiguration(std::string* binary, std::string* text);

int countMnEntries();
int countCnEntries(int nodeId);

}  // namespace pwl

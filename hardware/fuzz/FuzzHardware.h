#pragma once
// The hardware configuration's readers under the fuzzer, in a station of
// their own with a hardware container over a copy of the shipped catalog:
//
// - FuzzHardwareSection: the input is the hardware section of a project
//   (the container's stream and the version map behind it), read into the
//   station's container as the project file reads it. A section that reads
//   is saved, read into a second container and saved again (the two must
//   be equal bytes), then compiled and its image built. A refused section
//   must leave the container empty.
// - FuzzEdsFile: the input is an EDS file. What reads is derived (the
//   slave's properties, the three parameter areas, the PDOs), registered,
//   turned into a slave's logic device whose stream is written and read
//   back, and offered to the PDO page's candidate list.
//
// Each answers 0; a fault is a sanitizer report (or an abort for a broken
// promise of the reader).

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzHardwareSection(const uint8_t* data, size_t size);
int FuzzEdsFile(const uint8_t* data, size_t size);

namespace hwfuzz {

// Seeds: the sections of stations made as the add roads make them (an
// NX776C with Modbus on its ports, a BQ-656 with an expansion bus of I/O
// modules, an NX776 with a DP network, a BQ-656 with a CANopen master and a
// slave); the EDS files of the tests (an outside one and ours).
QList<QByteArray> sectionSeeds();
QList<QByteArray> edsSeeds();

} // namespace hwfuzz

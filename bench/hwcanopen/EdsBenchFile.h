#pragma once
// The EDS of the CANopen benchmarks: 2,000 object sections, each with two
// sub-object sections (a count and one mappable value): 200 communication
// objects from 1000h, 800 manufacturer objects from 2000h and 1,000
// standardized objects from 6000h. About 6,000 sections, 42,000 lines.

#include <QString>

namespace canopenbench {

constexpr int kCommunicationObjects = 200;
constexpr int kManufacturerObjects = 800;
constexpr int kStandardizedObjects = 1000;
constexpr int kObjects = kCommunicationObjects + kManufacturerObjects + kStandardizedObjects;

// Writes the file into the folder; its path.
QString writeEdsFile(const QString& folder);

}  // namespace canopenbench

#pragma once
// Counts inside the chart's records. A negative pin, line or point count
// reads as none (older writers left -1 there); any other count must fit in
// what the rest of the stream can hold.

#include <QDataStream>

namespace cfc {

// False (stream marked corrupt) when a non-negative count exceeds cap or
// the rest of the stream; a negative count gives n = 0 and true.
bool readCountOrNone(QDataStream& s, qint32& n, int minItemBytes, qint32 cap);

// The smallest sizes of the records, for the count checks.
constexpr int kMinPointBytes = 8;
constexpr int kMinLineBytes = 1 + 8 + 8 + 4 * 4 + 4;
constexpr int kMinPinBytes = 3 + 4 + 4 + 32 + 4 + 32 + 4 + 32;
constexpr int kMinElementBytes = 4 + 2 + 4 + 8 + 32 + 32 + 4 + 32 + 4 + 1;

}  // namespace cfc

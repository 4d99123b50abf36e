#pragma once
// Counts and coordinates inside the chart's records. A negative pin, line
// or point count reads as none (older writers left -1 there); any other
// count must fit in what the rest of the stream can hold. Positions, line
// points and rectangles must lie within the sheet's limit.

#include <QDataStream>
#include <QPoint>
#include <QRectF>

#include <initializer_list>

class CCFCPin;

namespace cfc {

// False (stream marked corrupt) when a non-negative count exceeds cap or
// the rest of the stream; a negative count gives n = 0 and true.
bool readCountOrNone(QDataStream& s, qint32& n, int minItemBytes, qint32 cap);

// No coordinate of a chart lies farther from the sheet's origin than this:
// the largest sheet ("Ax", 2378 mm wide) at the largest zoom (10) on a
// display of four times 96 dpi spans about 360000 pixels. Within it the
// chart's integer arithmetic (rescaling to a grid, the router's candidate
// points, spans between points) cannot overflow, so a record with a
// position, line point or rectangle beyond it is refused.
constexpr int kSheetLimit = 1 << 20;

// The point lies within the limit.
bool onSheet(const QPoint& p);
// Every edge of the rectangle is a finite number within the limit.
bool onSheet(const QRectF& r);
// Reads nothing: marks the stream corrupt and gives false unless every
// point and rectangle given lies within the limit.
bool requireOnSheet(QDataStream& s, std::initializer_list<QPoint> points, std::initializer_list<QRectF> rects);

// Reads nothing: marks the stream corrupt and gives false unless the pin
// read carries the number of its place (a single pin 0, a box's pins 0 ...
// n - 1 in order).
bool requirePinIndex(QDataStream& s, const CCFCPin* pin, int place);

// The smallest sizes of the records, for the count checks.
constexpr int kMinPointBytes = 8;
constexpr int kMinLineBytes = 1 + 8 + 8 + 4 * 4 + 4;
constexpr int kMinPinBytes = 3 + 4 + 4 + 32 + 4 + 32 + 4 + 32;
constexpr int kMinElementBytes = 4 + 2 + 4 + 8 + 32 + 32 + 4 + 32 + 4 + 1;

}  // namespace cfc

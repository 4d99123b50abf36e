#pragma once
// The least number of bytes each record of the chart takes on a project
// stream (QPoint 8, QRectF 32, bool 1, qint32 4, an empty QString 4): what a
// count read from the stream is checked against before anything is made.

namespace sfc {

// top point, bottom point, rect, single, n
constexpr int kMinFlowRecordBytes = 8 + 8 + 32 + 1 + 4;
// top point, bottom point, rect, label, kind, single, n
constexpr int kMinBlockRecordBytes = 8 + 8 + 32 + 4 + 4 + 1 + 4;
// qualifier text, action name, three rectangles, reserved, two action texts
constexpr int kMinActionBlockRecordBytes = 4 + 4 + 3 * 32 + 4 + 4 + 4;
// name, type byte, language byte, and the child's own record (a POU base
// record is far longer than this)
constexpr int kMinChildRecordBytes = 4 + 1 + 1 + 16;

}  // namespace sfc

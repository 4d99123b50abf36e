#pragma once
// A POU's record as the project file holds it, for round trips in tests.

#include <QByteArray>

#include <functional>

class CPOU;
class QDataStream;

namespace vp::test {

// What `write` puts on a project stream (`vp::prepareStream`).
QByteArray streamBytes(const std::function<void(QDataStream&)>& write);

// The bytes `pou->save` writes on a project stream (base part and body).
QByteArray saveBytes(const CPOU* pou);

// Reads `bytes` into `pou` through `load` on a project stream; its answer.
bool loadBytes(CPOU* pou, const QByteArray& bytes);

} // namespace vp::test

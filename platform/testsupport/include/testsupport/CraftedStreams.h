#pragma once
// Stream sections no writer of ours produces, for the tests of the readers.

#include <QByteArray>

namespace vp::test {

// A folder tree section: the three block roots, then a chain of `depth`
// folders below the program root, each the son of the one before.
QByteArray folderChainSection(int depth);

} // namespace vp::test

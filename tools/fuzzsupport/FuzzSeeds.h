#pragma once
// The main of a seed writer: `<program> <corpus folder>` writes every seed
// list of the table into <corpus folder>/<target>/seed_<n>, replacing the
// seeds written before and keeping what the fuzzer found.

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>
#include <vector>

namespace vpfuzz {

using SeedList = std::pair<const char*, std::function<QList<QByteArray>()>>;

int writeSeedsMain(int argc, char** argv, const std::vector<SeedList>& targets);

} // namespace vpfuzz

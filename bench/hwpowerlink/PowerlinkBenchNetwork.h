#pragma once
// A POWERLINK network of the shipped descriptions: the managing node and
// 100 controlled nodes (100 XDD imports), each with one transmit and one
// receive chunk mapped, and its concise configuration.

#include <string>

namespace plbench {

struct Result {
    int code = 0;
    size_t cdcBytes = 0;
    int nodes = 0;
};

// Opens the network (MN + `couplers` CN imports) and generates the
// configuration in memory; the core's standard dictionary is read once.
Result openAndGenerate(int couplers);

}  // namespace plbench

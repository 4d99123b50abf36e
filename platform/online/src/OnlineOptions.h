#pragma once
// The options the online container follows: the watch cycle and the number
// base of online values.

namespace vp::online::options {

// Milliseconds between two reads of the monitored variables.
int watchCycleMs();
// 1 binary, 2 decimal, 3 hexadecimal.
int numberBase();

}  // namespace vp::online::options

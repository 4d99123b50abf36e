#pragma once
// What every edit must leave behind: a sound chart tree (steps and
// transitions alternate, jumps close sequences, holder links right, branch
// blocks with two or more branches) whose element index, counts and
// labelled-block list match it.

#include <sfc/CSFCPOU.h>

#include <QString>

namespace sfctest {

// Empty when the chart is sound, else what is wrong (first fault).
QString chartFault(CSFCPOU* pou);

}  // namespace sfctest

/*
 * Reads two online options afresh at each call and replaces a missing or out-of-range value by a
 * default.
 */
#include "OnlineOptions.h"

#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

namespace vp::online::options {

namespace {
constexpr int kDefaultWatchCycleMs = 500;
}  // namespace

int watchCycleMs()
{
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    // An option of 49 ms gives 500, one of 50 stays 50.
    const int ms = options ? int(options->GetOptionsWatchcycle()) : 0;
    // A cycle of 0 (or a broken option) would read without pause.
    return ms >= 50 ? ms : kDefaultWatchCycleMs;
}

int numberBase()
{
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    const int base = options ? int(options->GetOnLineValueSys()) : 0;
    // Codes outside 1 to 3 fall back to decimal.
    return base >= vp::NumberBase::Binary && base <= vp::NumberBase::Hexadecimal ? base : vp::NumberBase::Decimal;
}

}  // namespace vp::online::options

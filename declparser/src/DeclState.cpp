#include "DeclState.h"

#include <cstdlib>

namespace declparser::detail {

ScanState g_scan;
BuildState g_build;
FaultInjection g_faults;

void discardPending()
{
    g_scan.pending.clear();
}

void giveWaitingComment()
{
    for (yyVarInfo* var : g_scan.waiting)
        var->comment = g_scan.pending;
    g_scan.waiting.clear();
}

void resetScanState()
{
    g_scan.depth = 0;
    g_scan.pending.clear();
    g_scan.capture = false;
    g_scan.assoc = Assoc::Idle;
    g_scan.waiting.clear();
    g_scan.collecting.clear();
    g_scan.fatal = false;
}

void freeBuilt()
{
    yyFreeGroupList(g_build.groups);
    yyFreePOUInfo(g_build.pou);
    yyFreeType(g_build.type);
}

int leadingInt(const std::string& text)
{
    // Like atoi: an out-of-range number saturates and is then cut to 32 bits.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool injectedFault(long& countdown)
{
    if (countdown < 0)
        return false;
    if (countdown > 0) {
        --countdown;
        return false;
    }
    countdown = -1;
    return true;
}

}  // namespace declparser::detail

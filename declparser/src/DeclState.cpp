/*
 * Defines the one set of scanner and build state that a conversion works on, with the helpers that
 * clear and update it. A conversion calls resetScanState() and freeBuilt() before it parses and
 * again when it ends, so records must be taken out of g_build before that.
 */
#include "DeclState.h"

#include <cstdlib>

namespace declparser::detail {

ScanState g_scan;
BuildState g_build;
FaultInjection g_faults;
int g_errorLine = 0;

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

// Leaves g_errorLine alone, because yyGetLastErrorLine() reads it after the conversion has ended.
void resetScanState()
{
    g_scan.depth = 0;
    g_scan.pending.clear();
    g_scan.capture = false;
    g_scan.assoc = Assoc::Idle;
    g_scan.waiting.clear();
    g_scan.collecting.clear();
    g_scan.fatal = false;
    g_scan.line = 1;
    g_scan.tokenLine = 1;
}

void countLines(const char* text, std::size_t length)
{
    // Set before the line ends are counted, so a token over several lines is reported where it
    // begins.
    if (length > 0 && text[0] != ' ' && text[0] != '\t' && text[0] != '\r' && text[0] != '\n')
        g_scan.tokenLine = g_scan.line;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == '\n')
            ++g_scan.line;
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
    std::string digits;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        digits += text[i++];
    for (; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Only a single underscore with digits on both sides is skipped: 1_0 gives 10, 1__0 gives
        // 1.
        const bool joint = text[i] == '_' && !digits.empty() && digits.back() >= '0' && digits.back() <= '9' &&
                           i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if (digit)
            digits += text[i];
        else if (!joint)
            break;
    }
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

bool injectedFault(long& countdown)
{
    if (countdown < 0)
        return false;
    if (countdown > 0) {
        --countdown;
        return false;
    }
    // Disarms the seam, so it fails once: from 2, two calls pass, the third fails and later ones
    // pass.
    countdown = -1;
    return true;
}

}  // namespace declparser::detail

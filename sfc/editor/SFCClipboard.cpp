// The chart's clipboard: copy, and the paste rules.

#include <sfc/CSFCPOU.h>

bool CSFCPOU::PasteEnabled(int)
{
    return false;
}

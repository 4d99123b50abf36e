// The registration of the visible chart's variables for online monitoring
// belongs with the chart's find and online variable collection; until that
// is linked in, nothing is registered (the view calls it between the two
// monitor-change marks all the same).
#include <sfc/CSFCPOU.h>

void CSFCPOU::CollectOnlineVars() {}

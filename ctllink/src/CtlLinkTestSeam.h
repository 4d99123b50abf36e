#pragma once
// Not a public header: lets the tests shorten the waits that the library
// otherwise takes from the controller type. 0 switches an override off.

namespace ctllink::testseam {

void setReplyWaitOverride(int ms);        // every reply wait (TCP) and serial wait
void setExchangeTimeoutOverride(int ms);  // the connection's exchange time-out
void setTransferCapOverride(long long bytes);  // the largest file a transfer moves

} // namespace ctllink::testseam

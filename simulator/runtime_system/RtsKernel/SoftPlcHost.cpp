// SoftPlcHost: a PLC runtime on the local machine that answers the
// controller service protocol over TCP like a controller does.
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    uint16_t port = RtsParsePort(argc, argv);
    RtsLogMessage("g_port_num=%d\n", port);
    CstSetTcpPort(port);
    RtsStart();
    // The process ends through the keep-alive watchdog or from outside.
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10000));
}

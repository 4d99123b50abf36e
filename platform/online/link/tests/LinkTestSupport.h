#pragma once
// What the online link tests share: the simulator process they talk to
// (SoftPlcHost in a folder of its own on a free port of 127.0.0.1,
// restartable in the same folder so that the boot project it keeps
// survives), the way onto the simulation road, and the waits.

#include "SimHostProgram.h"

#include <online/COnlineContainer.h>

#include <QtGlobal>

#include <functional>

namespace linktest {

// A port nobody listens on; below 32768, as ControllerLink carries ports as
// signed 16-bit values.
quint16 unusedPort();

// True once every thread of the process is stopped: kill() only queues the
// stop, and a thread busy on another core may still answer one request.
bool waitStopped(qint64 pid);

// Polls the condition every 20 ms for up to ms milliseconds.
bool waitFor(const std::function<bool()>& condition, int ms = 10000);

struct Simulator {
    simtest::SimProcess process;
    quint16 port = 0;

    // Starts and waits until the runtime is up and its server answers.
    bool start();
    // Stops and starts again in the same folder (a new port).
    bool restart();
};

// The simulation road: connected (state 1), downloaded by `download`,
// online (state 2) with the compiled program (fatal failures otherwise).
void simulate(COnlineContainer* c, const Simulator& sim, const std::function<bool()>& download);

// Leaves any connection, drops the container and every seam installed, the
// monitored variables and the link's reply wait.
void releaseOnline();

}  // namespace linktest

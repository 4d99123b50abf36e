#pragma once
// The PLC runtime simulator as a live peer: SoftPlcHost copied into a
// temporary folder and started on a free port up to 32767 (the library takes
// ports as signed 16-bit values), killed with its process group at the end.
// Also a pseudo-terminal bridge for its serial block driver and the boot
// files that plcasm builds.

#include "TestSupport.h"

#include "SimTestSupport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// A cyclic task counts the DINT at area 0 offset 0 every 10 ms; area 0 holds
// 256 bytes, so offset 8 is free for the tests' own values.
extern const char* const kCounterProgram;

class SimPeer : public ControllerPeer
{
public:
    // `config`: the text of QervRTS.cfg (none when empty).
    explicit SimPeer(const std::string& config = std::string());

    std::string name() const override { return "SoftPlcHost"; }
    short port() const override { return static_cast<short>(m_port); }
    std::string failure() const override { return m_failure; }
    // Downloads kCounterProgram over a connection of its own and logs out, so
    // that the library's logins find no other client holding rights.
    bool prepareMemory() override;

    simtest::SimProcess& process() { return m_sim; }
    std::string flashRoot() const { return m_sim.flashRoot(); }

private:
    bool start();

    simtest::SimProcess m_sim;
    quint16 m_port = 0;
    std::string m_failure;
};

// Two pseudo-terminal pairs joined master to master: what one slave writes
// the other reads. The simulator opens one slave by its path, the library the
// other by its name below /dev; neither can open a master by name.
class PtyBridge
{
public:
    PtyBridge();
    ~PtyBridge();
    PtyBridge(const PtyBridge&) = delete;
    PtyBridge& operator=(const PtyBridge&) = delete;

    bool ok() const { return m_ok; }
    std::string controllerSide() const { return m_slavePath[0]; }  // full path
    QByteArray clientSide() const;                                  // "pts/N"

private:
    void run();

    bool m_ok = false;
    int m_master[2] = {-1, -1};
    int m_slave[2] = {-1, -1};  // held open so that a master never sees a hang-up
    std::string m_slavePath[2];
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Builds a boot file from assembler text with the plcasm program; an empty
// text on failure (the test fails with the tool's exit code).
QByteArray buildBootFile(const QString& folder, const QString& name, const char* pasm);

// Runs `body` inside the event loop of the application's thread, as a slot of
// the workbench's window would call the library.
void onGuiThread(const std::function<void()>& body);

} // namespace testsupport

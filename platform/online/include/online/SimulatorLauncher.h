#pragma once
// Starting the simulator (SoftPlcHost): the port it listens on and the
// folder it keeps its controller's flash in. The workbench's simulation
// start and the compiler verification runner both start it through here.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace vp::online {

constexpr int kFirstSimulationPort = 10000;
constexpr int kSimulationPortCount = 20000;

// The port for a simulator started at `seconds` (since 1970): seconds %
// 20000 + 10000, or the next port of 10000-29999 after it that can be bound
// on 127.0.0.1; 0 when none can. The download goes to whatever listens on
// the port, so only a port nobody holds is given.
int simulationPortAt(quint32 seconds);

// Whether a port can be bound on 127.0.0.1, as simulationPortAt asks it; a
// test installs another answer (an empty function restores the real one).
void setPortProbe(std::function<bool(quint16 port)> probe);

// Starts program with the port as its argument. The simulator keeps its
// controller's flash below simrun/ffx0 beside itself and lays out the rest
// only when that folder exists (without it no download could be stored), so
// the folder is made first.
void startSimulator(QProcess& process, const QString& program, int port);

// What a started simulator says of its server: it is up (listening on its
// port), another program holds its port (the simulator's runtime comes up
// all the same, but nothing of it listens), or neither before waitMs passed
// or the process ended.
enum class ServerStart { Up, PortTaken, Silent };

// Reads output() (the simulator's console output so far) as it grows, until
// it tells one of the above.
ServerStart awaitSimulatorServer(QProcess& process, const std::function<QByteArray()>& output, int waitMs);

// A simulator of its own: a copy of the program in a fresh temporary
// folder, on a free port picked at random (another one when its server
// cannot bind it), its console output in console.log of the folder.
// Parallel runs thus never share a boot project. Ended by stop() or the
// destructor.
class PrivateSimulator {
public:
    PrivateSimulator();
    ~PrivateSimulator();
    PrivateSimulator(const PrivateSimulator&) = delete;
    PrivateSimulator& operator=(const PrivateSimulator&) = delete;

    // Copies and starts program and waits up to waitMs until its runtime
    // reports it is up; false (with error()) otherwise.
    bool start(const QString& program, int waitMs = 10000);
    void stop();
    bool isRunning() const;
    int port() const { return m_port; }
    QString folder() const;
    QByteArray log() const;
    QString error() const { return m_error; }

private:
    enum class Outcome { Up, PortTaken, Failed };
    Outcome runOnPort(const QString& copy, int waitMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

}  // namespace vp::online

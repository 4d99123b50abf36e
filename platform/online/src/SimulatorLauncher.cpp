/*
 * Finds a free local port, starts a simulator process on it and tells from the text it prints
 * whether its server came up. The free functions work on a process the caller owns;
 * PrivateSimulator owns its process and a temporary folder with a copy of the program and its
 * console log. Its start tries a port, watches the log and, when the port proves taken, begins
 * again with another. A port check holds only for the moment, so the simulator's own message
 * decides.
 */
#include <online/SimulatorLauncher.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace vp::online {

namespace {

// Written by the simulator once its runtime is up, whether or not its
// server could bind its port; a failed bind is written before it.
constexpr char kRuntimeUp[] = "Runtime system init done";
constexpr char kServerFailed[] = "TCP/IP SERVER ERROR";

ServerStart heardOf(const QByteArray& text)
{
    // Failure is looked for first, because a text that reports a failed bind can contain the
    // runtime line as well.
    if (text.contains(kServerFailed))
        return ServerStart::PortTaken;
    if (text.contains(kRuntimeUp))
        return ServerStart::Up;
    return ServerStart::Silent;
}
constexpr int kPortAttempts = 5;

// The probe lives in a function-local static, which setPortProbe replaces for the whole process.
// An empty function brings back the real test by listening.
std::function<bool(quint16)>& portProbe()
{
    static std::function<bool(quint16)> probe;
    return probe;
}

bool portIsFree(quint16 port)
{
    if (portProbe())
        return portProbe()(port);
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, port))
        return false;
    probe.close();
    return true;
}

}  // namespace

void setPortProbe(std::function<bool(quint16 port)> probe)
{
    portProbe() = std::move(probe);
}

// Tries each port at most once, beginning at the given number modulo the count and wrapping from
// the last port to the first. Returns 0 when none is free.
int simulationPortAt(quint32 seconds)
{
    const int first = int(seconds % kSimulationPortCount);
    for (int i = 0; i < kSimulationPortCount; ++i) {
        const int port = kFirstSimulationPort + (first + i) % kSimulationPortCount;
        if (portIsFree(quint16(port)))
            return port;
    }
    return 0;
}

ServerStart awaitSimulatorServer(QProcess& process, const std::function<QByteArray()>& output, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const ServerStart heard = heardOf(output());
        if (heard != ServerStart::Silent)
            return heard;
        const qint64 left = waitMs - clock.elapsed();
        // A last look, since text may have arrived after the check above and before the time ran
        // out or the process ended.
        if (left <= 0 || process.state() == QProcess::NotRunning)
            return heardOf(output());
        // Returns when the simulator wrote something (the reader of its
        // output has taken it) or it ended.
        process.waitForReadyRead(int(qMin<qint64>(left, 200)));
    }
}

void startSimulator(QProcess& process, const QString& program, int port)
{
    // A path that is no file creates no folders. QProcess::start returns before the program is
    // known to run, so callers wait on the process themselves.
    if (QFileInfo(program).isFile())
        QDir().mkpath(QFileInfo(program).absolutePath() + QStringLiteral("/simrun/ffx0"));
    process.start(program, {QString::number(port)}, QIODevice::ReadWrite);
}

PrivateSimulator::PrivateSimulator() = default;

PrivateSimulator::~PrivateSimulator()
{
    stop();
}

QString PrivateSimulator::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QByteArray PrivateSimulator::log() const
{
    QFile file(QDir(folder()).filePath(QStringLiteral("console.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PrivateSimulator::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool PrivateSimulator::start(const QString& program, int waitMs)
{
    // The old run must end first: replacing m_dir deletes the folder it works in.
    stop();
    m_error.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    const QString copy = QDir(m_dir->path()).filePath(QFileInfo(program).fileName());
    if (!m_dir->isValid() || !QFile::copy(program, copy) ||
        !QFile::setPermissions(copy, QFile::permissions(program) | QFile::ExeOwner | QFile::ReadOwner)) {
        m_error = QStringLiteral("cannot copy %1 into a folder of its own").arg(program);
        return false;
    }
    // Parallel runs started close together must not meet on one port: the
    // start is random, and a port another run took between the check and
    // the simulator's bind is given up for the next one.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        m_port = simulationPortAt(QRandomGenerator::global()->generate());
        if (m_port == 0) {
            m_error = QStringLiteral("no free port in 10000-29999");
            return false;
        }
        switch (runOnPort(copy, waitMs)) {
        case Outcome::Up:
            return true;
        case Outcome::PortTaken:
            continue;
        case Outcome::Failed:
            return false;
        }
    }
    m_error = QStringLiteral("the simulator found no free port in %1 attempts").arg(kPortAttempts);
    return false;
}

// waitMs counts twice, once for the process to start and once for the runtime to report. After Up
// the process keeps running until stop.
PrivateSimulator::Outcome PrivateSimulator::runOnPort(const QString& copy, int waitMs)
{
    m_process.setWorkingDirectory(m_dir->path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Each start truncates this file. Otherwise the bind failure of an earlier attempt would still
    // be in the log and every retry would read as PortTaken.
    m_process.setStandardOutputFile(QDir(m_dir->path()).filePath(QStringLiteral("console.log")));
    startSimulator(m_process, copy, m_port);
    if (!m_process.waitForStarted(waitMs)) {
        m_error = m_process.errorString();
        return Outcome::Failed;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs && isRunning()) {
        const ServerStart heard = heardOf(log());
        if (heard == ServerStart::Up)
            return Outcome::Up;
        if (heard == ServerStart::PortTaken) {
            stop();
            return Outcome::PortTaken;
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("the simulator did not come up on port %1").arg(m_port);
    stop();
    return Outcome::Failed;
}

void PrivateSimulator::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Waiting after the kill lets QProcess return to NotRunning; until then it refuses a new
        // start.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

}  // namespace vp::online

// The assembler's headers come before any Qt header: Qt defines `emit`.
#include "SimHostProgram.h"

#include "SimPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

const char* const kCounterProgram = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80
.var    counter DINT area=0 offset=0
.func main regs=4 out=8
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        RET0
.endf
.task T1 entry=main cyclic interval=10ms prio=1
)";

namespace {

const char* const kServerStarted = "->TCP/IP SERVER started";
const char* const kBindFailed = "TCP/IP SERVER ERROR";
const char* const kInitDone = "Runtime system init done";

bool logHas(const simtest::SimProcess& sim, const char* text)
{
    return sim.log().find(text) != std::string::npos;
}

void makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

// Writes all bytes to a non-blocking master, waiting while the other side's
// queue is full; gives up when the bridge stops.
void writeAll(int fd, const char* data, ssize_t size, const std::atomic<bool>& stop)
{
    while (size > 0 && !stop) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
        } else {
            return;
        }
    }
}

} // namespace

SimPeer::SimPeer(const std::string& config)
{
    if (!config.empty())
        m_sim.writeConfig(config);
    start();
}

// The port is tested free before the start, but another process may take it
// in between: the simulator then reports a failed bind and gets another port.
// It reports its start a moment before it listens, so a refused probe is
// retried briefly.
bool SimPeer::start()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = fake::unusedPort();
        if (!m_sim.startWithArgs({std::to_string(m_port)}))
            break;
        simtest::waitUntil([&] { return logHas(m_sim, kServerStarted) || logHas(m_sim, kBindFailed); });
        if (logHas(m_sim, kServerStarted)) {
            simtest::SimClient probe;
            if (probe.connect(m_port, 5000) && m_sim.waitForLog(kInitDone))
                return true;
        }
        m_sim.stop();
    }
    m_failure = "SoftPlcHost did not start:\n" + m_sim.log();
    return false;
}

bool SimPeer::prepareMemory()
{
    simtest::SimClient client;
    if (!client.connect(m_port) || client.login(4, 6).first != 1000)
        return false;
    const simtest::Program program = simtest::assemble(kCounterProgram);
    if (simtest::download(client, program) != simtest::ALL_OK)
        return false;
    return simtest::call(client, 0x0101) == 0;
}

// ---------------------------------------------------------------------------

PtyBridge::PtyBridge()
{
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        m_master[i] = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master[i] < 0 || ::grantpt(m_master[i]) != 0 || ::unlockpt(m_master[i]) != 0) {
            ok = false;
            continue;
        }
        m_slavePath[i] = ::ptsname(m_master[i]);
        makeRaw(m_master[i]);
        m_slave[i] = ::open(m_slavePath[i].c_str(), O_RDWR | O_NOCTTY);
        if (m_slave[i] < 0)
            ok = false;
        else
            makeRaw(m_slave[i]);  // no echo before the port's owner sets it up
    }
    m_ok = ok;
    if (m_ok)
        m_thread = std::thread([this] { run(); });
}

PtyBridge::~PtyBridge()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int i = 0; i < 2; ++i) {
        if (m_slave[i] >= 0)
            ::close(m_slave[i]);
        if (m_master[i] >= 0)
            ::close(m_master[i]);
    }
}

QByteArray PtyBridge::clientSide() const
{
    const QByteArray path = QByteArray::fromStdString(m_slavePath[1]);
    return path.startsWith("/dev/") ? path.mid(5) : path;
}

void PtyBridge::run()
{
    char chunk[1024];
    while (!m_stop) {
        pollfd p[2] = {{m_master[0], POLLIN, 0}, {m_master[1], POLLIN, 0}};
        if (::poll(p, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_master[i], chunk, sizeof chunk);
            if (n > 0)
                writeAll(m_master[1 - i], chunk, n, m_stop);
        }
    }
}

// ---------------------------------------------------------------------------

QByteArray buildBootFile(const QString& folder, const QString& name, const char* pasm)
{
    const QString source = QDir(folder).filePath(name + QStringLiteral(".pasm"));
    const QString target = QDir(folder).filePath(name);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.write(pasm);
    file.close();
    const int exitCode = QProcess::execute(QStringLiteral(PLCASM_PATH), {source, QStringLiteral("-o"), target});
    EXPECT_EQ(exitCode, 0) << PLCASM_PATH;
    return exitCode == 0 ? readFile(target.toLocal8Bit()) : QByteArray();
}

void onGuiThread(const std::function<void()>& body)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        body();
        loop.quit();
    });
    loop.exec();
}

} // namespace testsupport

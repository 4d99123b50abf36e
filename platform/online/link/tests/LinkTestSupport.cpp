/*
 * Brings a simulator process up on a free port, takes the online container through connect,
 * download and going online against it, and resets the shared state afterwards. The port search
 * only proposes a port; starting the simulator proves it by log and connection, and tries another
 * when that fails.
 */
#include "LinkTestSupport.h"

#include <ctllink/ControllerLink.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/VpCodes.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <string>

namespace linktest {

quint16 unusedPort()
{
    for (;;) {
        // The upper bound is exclusive, so ports run from 20000 to 32766.
        const quint16 port = quint16(QRandomGenerator::global()->bounded(20000, 32767));
        // The probe closes on leaving the loop body, which frees the port for the simulator;
        // another process may still grab it first, hence the retries in Simulator::start.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
}

bool waitStopped(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        bool all = true;
        const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& id : ids) {
            QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
            // A thread that ended after the listing has no stat file left and does not count as
            // running.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The thread name may itself hold spaces or brackets, so the state letter is found
            // from the last bracket: in "7 (a b) T 1" that is index 6, and T stands at 8.
            const int close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'T')
                all = false;
        }
        // An empty list means the process is gone, not stopped.
        if (all && !ids.isEmpty())
            return true;
        QThread::msleep(5);
    }
    return false;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    // One last look, for a condition met during the final sleep.
    return condition();
}

bool Simulator::start()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = unusedPort();
        if (!process.startWithArgs({std::to_string(port)}))
            return false;
        // Waiting for the error line too lets a taken port end the wait early.
        simtest::waitUntil([&] {
            const std::string log = process.log();
            return log.find("->TCP/IP SERVER started") != std::string::npos
                   || log.find("TCP/IP SERVER ERROR") != std::string::npos;
        });
        simtest::SimClient probe;
        if (process.log().find("->TCP/IP SERVER started") != std::string::npos && probe.connect(port, 5000)
            && process.waitForLog("Runtime system init done"))
            return true;
        process.stop();
    }
    return false;
}

bool Simulator::restart()
{
    process.stop();
    return start();
}

// A failed ASSERT leaves only this function, so a caller that must not go on has to check for
// fatal failures itself.
void simulate(COnlineContainer* c, const Simulator& sim, const std::function<bool()>& download)
{
    c->SetSimulatorConnecting(true);
    ASSERT_TRUE(c->ConnectSimulator(3000)) << sim.process.log();
    c->SetSimulationTarget(true);
    ASSERT_EQ(c->GetOnlineState(), 1);
    ASSERT_TRUE(download()) << sim.process.log();
    ASSERT_EQ(c->GoOnline(), 1);
    ASSERT_EQ(c->GetOnlineState(), vp::OnlineState::OnlineSimulator);
    ASSERT_FALSE(c->IsProgramChanged());
}

void releaseOnline()
{
    COnlineContainer::ReleaseInstance();
    COnlineContainer::SetLinkFactory({});
    COnlineContainer::SetAddressBuilder({});
    COnlineContainer::SetImageIdentitySource({});
    COnlineContainer::SetCompiledImageSource({});
    CAppGlobalFunc::ClearOnlineMonitorVar();
    // The reply wait is set without a handle and would otherwise outlast the connection into the
    // next test.
    QervSetReplyWait(0);
}

}  // namespace linktest

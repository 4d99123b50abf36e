// The simulator launcher: the port of a start time skips ports others
// hold, the flash root is made before the start, and a private simulator
// runs from a folder of its own on 127.0.0.1 until it is stopped.

#include <online/SimulatorLauncher.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace vp::online;

TEST(SimulationPort, IsTheStartTimesPortOrTheNextFreeOne)
{
    // A start time whose port is free gives that port.
    quint32 seconds = 0;
    int port = 0;
    for (quint32 s = 4242; s < 4242 + 200 && port == 0; ++s) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(kFirstSimulationPort + s % kSimulationPortCount))) {
            probe.close();
            seconds = s;
            port = simulationPortAt(s);
        }
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(port, kFirstSimulationPort + int(seconds % kSimulationPortCount));

    // Held by someone else: the next one after it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(port)));
    const int next = simulationPortAt(seconds);
    EXPECT_NE(next, port);
    EXPECT_GT(next, port);
    EXPECT_LT(next, kFirstSimulationPort + kSimulationPortCount);

    // The last port of the range wraps to the first.
    const quint32 last = kSimulationPortCount - 1;
    const int wrapped = simulationPortAt(last);
    EXPECT_GE(wrapped, kFirstSimulationPort);
    EXPECT_LT(wrapped, kFirstSimulationPort + kSimulationPortCount);
}

TEST(SimulatorStart, MakesTheFlashRootBesideTheProgramFirst)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("SoftPlcHost"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess process;
    startSimulator(process, program, 12345);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("simrun/ffx0"))).isDir());
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.arguments(), QStringList{QStringLiteral("12345")});

    // No program, no folder.
    QTemporaryDir empty;
    QProcess none;
    startSimulator(none, empty.filePath(QStringLiteral("SoftPlcHost")), 12345);
    EXPECT_FALSE(QFileInfo(empty.filePath(QStringLiteral("simrun"))).exists());
}

TEST(PrivateSimulator, RunsFromAFolderOfItsOwnUntilStopped)
{
    PrivateSimulator first, second;
    ASSERT_TRUE(first.start(QStringLiteral(VP_SIMULATOR_PROGRAM))) << first.error().toStdString();
    ASSERT_TRUE(second.start(QStringLiteral(VP_SIMULATOR_PROGRAM))) << second.error().toStdString();
    EXPECT_NE(first.folder(), second.folder());
    EXPECT_NE(first.port(), second.port());
    EXPECT_GE(first.port(), kFirstSimulationPort);
    EXPECT_LT(first.port(), kFirstSimulationPort + kSimulationPortCount);
    EXPECT_TRUE(QFileInfo(first.folder() + QStringLiteral("/simrun/ffx0")).isDir());
    EXPECT_TRUE(first.log().contains("Runtime system init done")) << first.log().toStdString();

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(first.port()));
    EXPECT_TRUE(socket.waitForConnected(3000));
    socket.close();

    const QString folder = first.folder();
    first.stop();
    EXPECT_FALSE(first.isRunning());
    EXPECT_TRUE(second.isRunning());
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, quint16(first.port()));
    EXPECT_FALSE(refused.waitForConnected(1000));

    PrivateSimulator missing;
    EXPECT_FALSE(missing.start(folder + QStringLiteral("/no-such-program")));
    EXPECT_FALSE(missing.error().isEmpty());
}

}  // namespace

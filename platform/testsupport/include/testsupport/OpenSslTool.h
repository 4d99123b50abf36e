#pragma once
// The openssl command (Debian's "openssl", installed by tools/setup.sh) for
// tests that check certificates, keys and PKCS#12 bundles with a second,
// independent reader, or make bundles the way other tools do.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace vp::test {

struct OpenSslRun {
    int exitCode = -1;  // -1: the program did not run
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

inline QString openSslProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

// Runs openssl with the arguments (passwords go as "pass:<text>" or
// "env:VAR" arguments of the caller's choice) and the bytes on its input.
inline OpenSslRun openSsl(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    OpenSslRun run;
    const QString program = openSslProgram();
    if (program.isEmpty())
        return run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

}  // namespace vp::test

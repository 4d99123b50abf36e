#pragma once
// What the code under test writes where a secret must never show: the
// process's standard output and error streams (file descriptors 1 and 2,
// so that C and OpenSSL writes are caught too) and the Qt message handler.
// Capture a short stretch, call finish() and look at the text before any
// assertion (a failing assertion inside the stretch would be captured as
// well).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vp::test {

class SecretWatch {
public:
    SecretWatch()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&SecretWatch::handle);
#ifdef Q_OS_UNIX
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            m_files[i] = std::make_unique<QTemporaryFile>();
            if (!m_files[i]->open())
                continue;
            const int fd = i + 1;
            m_saved[i] = ::dup(fd);
            ::dup2(m_files[i]->handle(), fd);
        }
#endif
    }
    ~SecretWatch() { finish(); }
    SecretWatch(const SecretWatch&) = delete;
    SecretWatch& operator=(const SecretWatch&) = delete;

    // Ends the capture (once); everything written meanwhile.
    QString finish()
    {
        if (m_done)
            return m_text;
        m_done = true;
        qInstallMessageHandler(m_previous);
        QByteArray bytes;
#ifdef Q_OS_UNIX
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            if (m_saved[i] >= 0) {
                ::dup2(m_saved[i], i + 1);
                ::close(m_saved[i]);
            }
            if (m_files[i]) {
                QFile read(m_files[i]->fileName());
                if (read.open(QIODevice::ReadOnly))
                    bytes += read.readAll();
            }
        }
#endif
        m_text = QString::fromUtf8(bytes) + messages().join(QLatin1Char('\n'));
        return m_text;
    }

private:
    static QStringList& messages()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { messages() << text; }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QTemporaryFile> m_files[2];
    int m_saved[2] = {-1, -1};
    bool m_done = false;
    QString m_text;
};

}  // namespace vp::test

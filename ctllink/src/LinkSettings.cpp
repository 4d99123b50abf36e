#include "LinkSettings.h"

#include "CtlLinkTestSeam.h"

#include <ctllink/ControllerLink.h>

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <dlfcn.h>

#include <atomic>

namespace ctllink {

namespace {

std::atomic<int> g_configuredReplyWait{0};
std::atomic<int> g_replyWaitOverride{0};
std::atomic<int> g_exchangeTimeoutOverride{0};
std::atomic<long long> g_transferCapOverride{0};

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&loginIdentity), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QByteArray loginIdentity()
{
    QByteArray text = qgetenv("VP_CTLLINK_IDENTITY");
    if (text.isEmpty()) {
        const QString folder = libraryFolder();
        const QString ini = folder + QStringLiteral("/ControllerLink.ini");
        if (!folder.isEmpty() && QFileInfo::exists(ini)) {
            QSettings settings(ini, QSettings::IniFormat);
            text = settings.value(QStringLiteral("Login/Identity")).toString().toLatin1();
        }
    }
    QByteArray identity(kLoginIdentityLength, '\0');
    const int n = qMin(text.size(), kLoginIdentityLength - 1);
    for (int i = 0; i < n; ++i)
        identity[i] = text[i];
    return identity;
}

void setConfiguredReplyWait(int ms)
{
    g_configuredReplyWait.store(ms > 0 ? ms : 0);
}

int configuredReplyWait()
{
    return g_configuredReplyWait.load();
}

int replyWaitFor(int typeDefaultMs)
{
    const int configured = g_configuredReplyWait.load();
    return configured > 0 ? configured : typeDefaultMs;
}

int effectiveReplyWait(int ms)
{
    const int o = g_replyWaitOverride.load();
    return o > 0 ? o : ms;
}

int effectiveExchangeTimeout(int ms)
{
    const int o = g_exchangeTimeoutOverride.load();
    return o > 0 ? o : ms;
}

long long transferCap()
{
    const long long o = g_transferCapOverride.load();
    return o > 0 ? o : kQervMaxTransferBytes;
}

namespace testseam {

void setReplyWaitOverride(int ms) { g_replyWaitOverride.store(ms); }
void setExchangeTimeoutOverride(int ms) { g_exchangeTimeoutOverride.store(ms); }
void setTransferCapOverride(long long bytes) { g_transferCapOverride.store(bytes); }

} // namespace testseam
} // namespace ctllink

// The exported functions: connection tables, owner threads, the shared
// connection and the per-export checks.

#include <ctllink/ControllerLink.h>

#include "LinkSettings.h"
#include "OnlineOutPutContainer.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "the records are copied as little-endian byte blocks between caller and controller");

using ctllink::OnlineOutPutContainer;
using ctllink::TransferProgress;

namespace {

using Err = tagEmDelQervErr;

Err err(int code) { return static_cast<Err>(code); }

struct ConnectionEntry
{
    quint32 handle = 0;
    std::atomic<Qt::HANDLE> home{nullptr};
    std::atomic<Qt::HANDLE> owner{nullptr};
    quint32 ipv4 = 0;
    quint16 port = 0;
    // Held while an operation runs on the connection, so that a disconnect
    // from another thread waits for it instead of freeing the connection
    // under it.
    QMutex inUse;
    std::unique_ptr<OnlineOutPutContainer> connection;
    std::shared_ptr<TransferProgress> progress;
};
using EntryPtr = std::shared_ptr<ConnectionEntry>;

QMutex g_tablesMutex;
QHash<QString, QHash<quint32, EntryPtr>> g_byAddress;   // address text -> handle -> entry
QHash<quint32, QString> g_byHandle;                    // handle -> address text
// Connects under way per address text: each holds its place in the count of
// four from its capacity check to its end, so that threads connecting at the
// same time cannot pass the check together.
QHash<QString, int> g_connecting;

// The shared connection of the exports without handle; never freed. The
// serial connection is this one while a serial link is open.
OnlineOutPutContainer* g_shared = nullptr;
OnlineOutPutContainer* g_serial = nullptr;

std::atomic<qint64> g_totalBytes{0};
std::atomic<int> g_lastReportedBlocks{0};

constexpr unsigned kSerialHandle = 0xFFFFFFFFu;

Qt::HANDLE currentThread() { return QThread::currentThreadId(); }

OnlineOutPutContainer& shared()
{
    if (!g_shared)
        g_shared = new OnlineOutPutContainer;
    return *g_shared;
}

EntryPtr lookup(unsigned handle)
{
    QMutexLocker lock(&g_tablesMutex);
    const auto address = g_byHandle.constFind(handle);
    if (address == g_byHandle.constEnd())
        return nullptr;
    const auto table = g_byAddress.constFind(*address);
    if (table == g_byAddress.constEnd())
        return nullptr;
    const EntryPtr entry = table->value(handle);
    return (entry && entry->handle == handle) ? entry : nullptr;
}

bool typeIn(const OnlineOutPutContainer& c, std::initializer_list<int> types)
{
    for (int t : types) {
        if (c.ControllerType() == t)
            return true;
    }
    return false;
}

// Lookup (28), owner check (31), then the operation under the entry's lock.
template <typename F>
Err withConnection(unsigned handle, bool checkOwner, F operation)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_UnknownHandle;
    if (checkOwner && entry->owner.load() != currentThread())
        return QervErr_NotOwner;
    QMutexLocker lock(&entry->inUse);
    if (!entry->connection)
        return QervErr_UnknownHandle;
    return err(operation(*entry->connection));
}

// Lookup, owner, controller type, then the operation.
template <typename F>
Err forTypes(unsigned handle, std::initializer_list<int> types, F operation)
{
    return withConnection(handle, true, [&](OnlineOutPutContainer& c) {
        return typeIn(c, types) ? operation(c) : QervErr_NotForType;
    });
}

void teardown(const EntryPtr& entry)
{
    {
        QMutexLocker lock(&g_tablesMutex);
        const QString address = g_byHandle.take(entry->handle);
        auto table = g_byAddress.find(address);
        if (table != g_byAddress.end()) {
            table->remove(entry->handle);
            if (table->isEmpty())
                g_byAddress.erase(table);
        }
    }
    QMutexLocker lock(&entry->inUse);
    if (entry->connection) {
        entry->connection->LogoutAndClose();  // its result is not reported
        QThread::msleep(5);
        entry->connection.reset();
    }
}

// Handles come from the clock; two connects in the same millisecond (from
// different threads) must still get different handles, and 0 and the serial
// handle are never handed out.
quint32 freeHandle(quint32 candidate)
{
    while (candidate == 0 || candidate == kSerialHandle || g_byHandle.contains(candidate))
        ++candidate;
    return candidate;
}

// A connect to `address` has ended (under the table lock); true when others
// to the same address are still under way.
bool connectEnded(const QString& address)
{
    auto pending = g_connecting.find(address);
    if (pending == g_connecting.end())
        return false;
    if (--*pending > 0)
        return true;
    g_connecting.erase(pending);
    return false;
}

QByteArray text(const char* s) { return s ? QByteArray(s) : QByteArray(); }

bool openLocal(const char* name, qint64& size)
{
    QFile file(QString::fromLocal8Bit(text(name)));
    if (!name || !file.open(QIODevice::ReadOnly))
        return false;
    size = file.size();
    return true;
}

void copyVersionInfo(const OnlineOutPutContainer& c, tagVersionInfo* info)
{
    int count = 0;
    for (const QByteArray& line : c.VersionLines()) {
        if (count == ctllink::kVersionInfoLines)
            break;
        const int n = static_cast<int>(qstrnlen(line.constData(), static_cast<uint>(ctllink::kVersionLineSize - 1)));
        std::memcpy(info->szVersion[count], line.constData(), static_cast<size_t>(n));
        ++count;
    }
    info->iCount = count;
}

void copyText(const QByteArray& source, unsigned char* dst, int size)
{
    std::memset(dst, 0, static_cast<size_t>(size));
    std::memcpy(dst, source.constData(), static_cast<size_t>(qMin(size, source.size())));
}


bool typedRefused(char dataType)
{
    switch (dataType) {
    case 7: case 8: case 9: case 11: case 12: case 18: case 19: case 20: case 21: case 23: case 24: case 25:
    case 26: case 30:
        return true;
    default:
        return false;
    }
}

Err blockAccess(unsigned handle, bool write, char area, unsigned offset, unsigned length, void* data)
{
    return forTypes(handle, {0, 1, 4}, [&](OnlineOutPutContainer& c) {
        if (!data || length == 0)
            return int(QervErr_NullArgument);
        const int a = static_cast<unsigned char>(area);
        auto* bytes = static_cast<char*>(data);
        for (unsigned done = 0; done < length;) {
            const unsigned chunk = qMin<unsigned>(length - done, ctllink::kBlockAccessChunk);
            const int result = write ? c.WriteVar(a, offset + done, 26, bytes + done, static_cast<int>(chunk))
                                     : c.ReadVar(a, offset + done, 26, bytes + done, static_cast<int>(chunk));
            if (result != QervErr_Done)
                return result;
            done += chunk;
        }
        return int(QervErr_Done);
    });
}

} // namespace

// ------------------------------------------------------------------ sessions

tagEmDelQervErr QervInitVPOnlienModule() { return QervErr_Done; }

tagEmDelQervErr QervConnectController(unsigned int& handle, const char* address, short port,
                                      enOnlineAccess& access, unsigned int mode, tagEmQervControllerType type)
{
    handle = 0;
    if (static_cast<unsigned>(type) > 4)
        return QervErr_NotForType;
    if (mode != 1 && mode != 6)
        return QervErr_BadMode;
    const QString key = QString::fromUtf8(text(address));
    {
        QMutexLocker lock(&g_tablesMutex);
        auto table = g_byAddress.find(key);
        if (table == g_byAddress.end())
            table = g_byAddress.insert(key, {});
        if (table->size() + g_connecting.value(key) >= ctllink::kMaxConnectionsPerAddress)
            return QervErr_TooManyConnections;
        ++g_connecting[key];
    }
    auto entry = std::make_shared<ConnectionEntry>();
    QThread::msleep(10);
    quint32 clockHandle = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    handle = clockHandle;
    entry->port = static_cast<quint16>(port);
    entry->ipv4 = QHostAddress(key).toIPv4Address();
    entry->home = currentThread();
    entry->owner = currentThread();
    entry->connection = std::make_unique<OnlineOutPutContainer>();
    entry->progress = entry->connection->Progress();
    OnlineOutPutContainer& c = *entry->connection;
    c.SetConnectionMode(static_cast<int>(mode));
    c.SetControllerType(type);
    c.SetTypeParameters();

    const int result = c.ConnectAndLogin(key, port);
    if (result != QervErr_Done) {
        entry.reset();
        QMutexLocker lock(&g_tablesMutex);
        const bool othersConnecting = connectEnded(key);
        auto table = g_byAddress.find(key);
        if (table != g_byAddress.end() && table->isEmpty() && !othersConnecting)
            g_byAddress.erase(table);
    } else {
        QMutexLocker lock(&g_tablesMutex);
        connectEnded(key);
        clockHandle = freeHandle(clockHandle);
        handle = clockHandle;
        entry->handle = clockHandle;
        g_byAddress[key].insert(clockHandle, entry);
        g_byHandle.insert(clockHandle, key);
        access = static_cast<enOnlineAccess>(c.AccessLevel());
    }
    QThread::msleep(5);
    return err(result);
}

tagEmDelQervErr QervDisConnectController(unsigned int handle)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_UnknownHandle;
    if (entry->owner.load() != currentThread())
        return QervErr_NotOwner;
    teardown(entry);
    return QervErr_ConnectionDone;
}

tagEmDelQervErr QervDisConnectControllerCrossThread(unsigned int handle)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_UnknownHandle;
    if (entry->handle != handle)
        return QervErr_HandleMismatch;
    entry->home = nullptr;
    entry->owner = nullptr;
    QThread::msleep(10);
    teardown(entry);
    return QervErr_ConnectionDone;
}

tagEmDelQervErr QervCaptureConnect(unsigned int handle)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_UnknownHandle;
    if (entry->owner.load() != entry->home.load())
        return QervErr_NotOwner;
    entry->owner = currentThread();
    return QervErr_ConnectionDone;
}

tagEmDelQervErr QervReleaseConnect(unsigned int handle)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_UnknownHandle;
    if (entry->owner.load() != currentThread())
        return QervErr_NotOwner;
    entry->owner = entry->home.load();
    return QervErr_ConnectionDone;
}

// --------------------------------------------------------- shared connection

tagEmDelQervErr QervGetVersion(const char* address, short port, tagVersionInfo* info, bool* locked,
                               unsigned char* serial, unsigned char* model, tagEmQervControllerType type)
{
    if (type != 0 && type != 2 && type != 3 && type != 4)
        return QervErr_NotForType;
    if (!info || !locked || !serial || !model)
        return QervErr_NullArgument;
    OnlineOutPutContainer& c = shared();
    c.SetControllerType(type);
    c.SetTypeParameters();
    const int result = c.GetTargetInfo(QString::fromUtf8(text(address)), port);
    if (result == QervErr_Done) {
        copyVersionInfo(c, info);
        *locked = c.Locked();
        copyText(c.SerialText(), serial, ctllink::kSerialTextSize);
        copyText(c.ModelText(), model, ctllink::kModelTextSize);
    }
    return err(result);
}

tagEmDelQervErr QervPSWLock(bool lock, const char* code, const char* address, short port, enOnlineAccess& access)
{
    if (!code)
        return QervErr_NullArgument;
    OnlineOutPutContainer& c = shared();
    c.SetTypeParameters();
    const int result = c.LockController(lock, code, QString::fromUtf8(text(address)), port);
    access = static_cast<enOnlineAccess>(c.AccessLevel());
    return err(result);
}

tagEmDelQervErr QervComConnectController(tagComConfig config, tagEmQervControllerType type)
{
    if (static_cast<unsigned>(type) > 4)
        return QervErr_NotForType;
    OnlineOutPutContainer& c = shared();
    c.SetControllerType(type);
    c.SetTypeParameters();
    c.SetConnectionMode(QervAccessFull);
    const int result = c.ComConnectAndLogin(config);
    g_serial = result == QervErr_Done ? &c : nullptr;
    return err(result);
}

tagEmDelQervErr QervComDisConnectController()
{
    if (!g_serial)
        return QervErr_UnknownHandle;
    const int result = g_serial->LogoutAndClose();
    g_serial = nullptr;
    return err(result);
}

tagEmDelQervErr QervComGetVersion(tagComConfig config, tagVersionInfo* info, bool* locked, unsigned char* serial,
                                  tagEmQervControllerType type)
{
    if (type != 0 && type != 2 && type != 3)
        return QervErr_NotForType;
    if (!info || !locked || !serial)
        return QervErr_NullArgument;
    OnlineOutPutContainer& c = shared();
    c.SetControllerType(type);
    c.SetTypeParameters();
    const int result = c.ComGetTargetInfo(config);
    if (result == QervErr_Done) {
        copyVersionInfo(c, info);
        *locked = c.Locked();
        copyText(c.SerialText(), serial, ctllink::kSerialTextSize);
    }
    return err(result);
}

// --------------------------------------------------------------- transfers

tagEmDelQervErr QervTransFile(unsigned int handle, const char* local, const char* remote,
                              tagEmQervTansFileType kind)
{
    qint64 size = 0;
    if (!openLocal(local, size)) {
        g_totalBytes = 0;
        return QervErr_LocalFileRead;
    }
    g_totalBytes = size;
    if (handle == kSerialHandle) {
        if (!g_serial)
            return QervErr_UnknownHandle;
        return err(g_serial->WriteFile(text(local), text(remote)));
    }
    return withConnection(handle, true, [&](OnlineOutPutContainer& c) {
        c.SetFileKind(static_cast<quint8>(kind));
        return c.WriteFile(text(local), text(remote));
    });
}

tagEmDelQervErr QervReadFile(unsigned int handle, const char* remote, const char* local, tagEmQervTansFileType kind)
{
    return forTypes(handle, {4}, [&](OnlineOutPutContainer& c) {
        c.SetFileKind(static_cast<quint8>(kind));
        return c.ReadFile(text(remote), text(local));
    });
}

tagEmDelQervErr QervGetFileInfo(unsigned int handle, const char* local, const char* remote)
{
    return forTypes(handle, {0, 4}, [&](OnlineOutPutContainer& c) { return c.GetFileInfo(text(local), text(remote)); });
}

tagEmDelQervErr QervDeleteFile(unsigned int handle, const char* remote)
{
    return forTypes(handle, {0, 4}, [&](OnlineOutPutContainer& c) { return c.DeleteFile(text(remote)); });
}

tagEmDelQervErr QervProjectDownload(unsigned int handle, const char* folder, const char* file)
{
    return forTypes(handle, {4}, [&](OnlineOutPutContainer& c) {
        const QByteArray path = text(folder) + text(file);
        qint64 size = 0;
        if (!openLocal(path.constData(), size)) {
            g_totalBytes = 0;
            return int(QervErr_LocalFileRead);
        }
        g_totalBytes += size;
        c.SetFileKind(QervFileKindProject);
        int result = c.WriteFile(path, QByteArray(ctllink::kBootFileName));
        if (result != QervErr_Done)
            return result;
        result = c.SendCheckBootFile();
        if (result != QervErr_Done)
            return result;
        return c.DownloadDone();
    });
}

tagEmDelQervErr QervGetTransferProcess(unsigned int handle, unsigned int* percent)
{
    const EntryPtr entry = lookup(handle);
    if (!entry)
        return QervErr_ProgressUnknownHandle;
    if (!percent)
        return QervErr_NullArgument;
    const qint64 total = g_totalBytes.load();
    if (total == 0)
        return QervErr_Failed;
    const int blocks = entry->progress->blocksSent.load();
    g_lastReportedBlocks = blocks;
    if (blocks == 0)
        return QervErr_Failed;
    const int blockSize = entry->progress->blockSize.load();
    if (blockSize <= 0)
        return QervErr_Failed;
    const double count = std::floor(static_cast<double>(total) / blockSize) + 1.0;
    *percent = static_cast<unsigned>(std::trunc(blocks / count * 100.0));
    return QervErr_Done;
}

tagEmDelQervErr QervResetTransInfo()
{
    g_totalBytes = 0;
    g_lastReportedBlocks = 0;
    return QervErr_Done;
}

tagEmDelQervErr QervSetReplyWait(unsigned int ms)
{
    ctllink::setConfiguredReplyWait(ms > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(ms));
    return QervErr_Done;
}

tagEmDelQervErr QervUpgradeStart(unsigned int handle)
{
    return withConnection(handle, true, [](OnlineOutPutContainer& c) { return c.UpgradeStart(); });
}

tagEmDelQervErr QervUpgradeDone(unsigned int handle)
{
    return withConnection(handle, true, [](OnlineOutPutContainer& c) { return c.UpgradeDone(); });
}

// ------------------------------------------------- controller settings, state

tagEmDelQervErr QervQueryControllerIP(unsigned int handle, unsigned char slot, tagQueryIPInfo* info)
{
    if (!info)
        return QervErr_NullArgument;
    return forTypes(handle, {2, 4}, [&](OnlineOutPutContainer& c) { return c.QueryIP(slot, info); });
}

tagEmDelQervErr QervSetControllerIP(unsigned int handle, tagSetIPInfo* info, tagSetIPResult* result)
{
    if (!info || !result)
        return QervErr_NullArgument;
    return forTypes(handle, {0, 2, 4}, [&](OnlineOutPutContainer& c) { return c.SetIP(info, result); });
}

tagEmDelQervErr QervQueryControllerRoute(unsigned int handle, unsigned char slot, tagQueryRouteInfo* info)
{
    if (!info)
        return QervErr_NullArgument;
    return forTypes(handle, {4}, [&](OnlineOutPutContainer& c) { return c.QueryRoute(slot, info); });
}

tagEmDelQervErr QervSetControllerRoute(unsigned int handle, tagSetRouteInfo* info, tagSetRouteResult* result)
{
    if (!info || !result)
        return QervErr_NullArgument;
    return forTypes(handle, {0, 2, 4}, [&](OnlineOutPutContainer& c) { return c.SetRoute(info, result); });
}

tagEmDelQervErr QervQueryControllerStatus(unsigned int handle, tagControllerStatusInfo* info)
{
    if (!info)
        return QervErr_NullArgument;
    return forTypes(handle, {2, 4}, [&](OnlineOutPutContainer& c) { return c.QueryStatus(info); });
}

tagEmDelQervErr QervClearControllerStatus(unsigned int handle, tagClearControllerInfo* info)
{
    if (!info)
        return QervErr_NullArgument;
    return forTypes(handle, {2, 4}, [&](OnlineOutPutContainer& c) { return c.ClearStatus(info); });
}

tagEmDelQervErr QervQuerySlotPosition(unsigned int handle, CommBoardQueryInfo* info)
{
    if (!info)
        return QervErr_NullArgument;
    return forTypes(handle, {2, 4}, [&](OnlineOutPutContainer& c) { return c.QuerySlotPosition(info); });
}

tagEmDelQervErr QervSetControllerTime(unsigned int handle, unsigned int seconds, int zone)
{
    return withConnection(handle, true, [&](OnlineOutPutContainer& c) {
        if (zone < -12 || zone > 12)
            return int(QervErr_Failed);
        if (!typeIn(c, {0, 4}))
            return int(QervErr_NotForType);
        return c.SetControllerTime(seconds, zone);
    });
}

tagEmDelQervErr QervStopController(unsigned int handle, unsigned char value)
{
    return forTypes(handle, {0, 4}, [&](OnlineOutPutContainer& c) { return c.StopController(value); });
}

tagEmDelQervErr QervStartController(unsigned int handle, unsigned char value)
{
    return forTypes(handle, {0, 4}, [&](OnlineOutPutContainer& c) { return c.StartController(value); });
}

tagEmDelQervErr QervClearController(unsigned int handle, tagEmQervClearType kind)
{
    return withConnection(handle, true, [&](OnlineOutPutContainer& c) {
        if (!typeIn(c, {4}) || (kind != QervClearCustom && kind != QervClearUser))
            return int(QervErr_NotForType);
        return c.ClearController(static_cast<quint8>(kind));
    });
}

tagEmDelQervErr QervWriteReadData(unsigned int handle, unsigned int length, void* request,
                                  unsigned int& replyLength, void* reply)
{
    if (!request || !reply || length == 0 || replyLength == 0)
        return QervErr_NullArgument;
    return forTypes(handle, {0, 1, 4},
                    [&](OnlineOutPutContainer& c) { return c.RawExchange(request, length, reply, replyLength); });
}

// -------------------------------------------------------------- memory access

tagEmDelQervErr QervWritVPBitVar(unsigned int handle, char area, unsigned int byteOffset, unsigned char bit,
                                 void* value)
{
    return forTypes(handle, {0, 1, 4}, [&](OnlineOutPutContainer& c) {
        if (bit >= 8)
            return int(QervErr_BadDataType);
        return c.WriteVar(static_cast<unsigned char>(area), byteOffset * 8 + bit, 12, value);
    });
}

tagEmDelQervErr QervReadVpBitVar(unsigned int handle, char area, unsigned int byteOffset, unsigned char bit,
                                 void* value)
{
    return forTypes(handle, {0, 1, 4}, [&](OnlineOutPutContainer& c) {
        if (bit >= 8)
            return int(QervErr_BadDataType);
        return c.ReadVar(static_cast<unsigned char>(area), byteOffset * 8 + bit, 12, value);
    });
}

tagEmDelQervErr QervWriteVpVar(unsigned int handle, char area, unsigned int offset, char dataType, void* value)
{
    return forTypes(handle, {0, 1, 4}, [&](OnlineOutPutContainer& c) {
        if (typedRefused(dataType))
            return int(QervErr_NullArgument);
        return c.WriteVar(static_cast<unsigned char>(area), offset, dataType, value);
    });
}

tagEmDelQervErr QervReadVpVar(unsigned int handle, char area, unsigned int offset, char dataType, void* value)
{
    return forTypes(handle, {0, 1, 4}, [&](OnlineOutPutContainer& c) {
        if (typedRefused(dataType))
            return int(QervErr_NullArgument);
        return c.ReadVar(static_cast<unsigned char>(area), offset, dataType, value);
    });
}

tagEmDelQervErr QervWriteVpBuffVar(unsigned int handle, char area, unsigned int offset, unsigned int length,
                                   void* data)
{
    return blockAccess(handle, true, area, offset, length, data);
}

tagEmDelQervErr QervReadVpBuffVar(unsigned int handle, char area, unsigned int offset, unsigned int length,
                                  void* data)
{
    return blockAccess(handle, false, area, offset, length, data);
}

// ------------------------------------------------------------------ byte order

unsigned short Endiantrans16(unsigned short value) { return qbswap(value); }

unsigned int Endiantrans32(unsigned int value) { return qbswap(value); }

float Endiantrans32f(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = qbswap(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

double Endiantrans64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = qbswap(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

// File transfers of a connection: write in blocks, read, file information,
// delete, boot-file check and download done.

#include "OnlineOutPutContainer.h"

#include "LinkSettings.h"
#include "Wire.h"

#include <QDateTime>
#include <QFile>

#include <new>

namespace ctllink {

using namespace wire;
namespace svc = ctlproto::service;

namespace {

QString localPath(const QByteArray& name) { return QString::fromLocal8Bit(name); }

// A read collects all data before the local file is written; when the buffer
// cannot grow the read ends with this text as its reason.
const char* const kGrowFailed = "分配内存错误!";

} // namespace

bool ReplyBuffer::Append(const char* data, int length)
{
    try {
        m_data.append(data, length);
    } catch (const std::bad_alloc&) {
        qWarning("%s", kGrowFailed);
        Clear();
        return false;
    }
    return true;
}

void ReplyBuffer::Clear()
{
    m_data.clear();
    m_data.squeeze();
    m_more = false;
}

// Both names are given and fit their buffers (and the request that carries
// the remote name); then they are the transfer's names.
int OnlineOutPutContainer::TakeNames(const QByteArray& local, const QByteArray& remote, int remoteMax)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    if (local.isEmpty())
        return QervErr_NoLocalName;
    if (remote.isEmpty())
        return QervErr_NoRemoteName;
    if (local.size() > kNameBuffer)
        return QervErr_LocalNameTooLong;
    if (remote.size() > qMin(kNameBuffer, remoteMax))
        return QervErr_RemoteNameTooLong;
    m_localName = local;
    m_remoteName = remote;
    return QervErr_Done;
}

int OnlineOutPutContainer::WriteFile(const QByteArray& local, const QByteArray& remote)
{
    const int checked = TakeNames(local, remote, kTransferDoneNameMax);
    if (checked != QervErr_Done)
        return checked;

    QFile file(localPath(local));
    if (!file.open(QIODevice::ReadOnly))
        return QervErr_LocalFileRead;
    m_fileSize = file.size();
    m_image.clear();
    if (m_fileSize > transferCap())
        return QervErr_LocalFileRead;
    // The size it reported and one byte more: a file that holds anything
    // else (a device reports 0 and never ends) is refused below.
    m_image = file.read(m_fileSize + 1);
    file.close();
    if (m_image.size() != m_fileSize) {
        m_image.clear();
        return QervErr_LocalFileRead;
    }

    StartStepClock();
    DoService(KindFileWrite);
    const int result = RunSteps();
    m_image.clear();
    m_image.squeeze();
    return result;
}

int OnlineOutPutContainer::SendFileWriteStart()
{
    // The data bytes of one block follow from the size negotiated at login and
    // this transfer's remote name; a transfer never changes the negotiated size.
    const qint64 nameLength = m_remoteName.size() + 1;
    qint64 blockSize = m_negotiatedBlockSize - nameLength;
    if (m_negotiatedBlockSize <= 0 || blockSize <= 0)
        return QervErr_Failed;
    blockSize = qMin<qint64>(blockSize, kRequestBufferSize - 14 - nameLength);
    m_progress->blockSize.store(static_cast<int>(blockSize));
    m_blockCount = static_cast<int>(m_fileSize / blockSize + 1);
    m_progress->blocksSent.store(0);
    if (m_type != 4)
        return QervErr_LinkFailed;

    const bool more = m_blockCount > 1;
    const qint64 data = more ? blockSize : m_fileSize;
    QByteArray request;
    putU16(request, svc::FileWriteStart);
    putU8(request, more ? 1 : 0);
    putU8(request, m_fileKind);
    putU32(request, static_cast<quint32>(m_fileSize));
    putU32(request, static_cast<quint32>(data));
    putU16(request, static_cast<quint16>(nameLength));
    request.append(m_remoteName);
    putU8(request, 0);
    request.append(m_image.constData(), static_cast<int>(data));
    // The block counts as sent once the link took it, so that a progress
    // reader never sees a block before it went; a refused one is taken back.
    m_progress->blocksSent.store(1);
    const int sent = Transmit(request);
    if (sent != QervErr_Done)
        m_progress->blocksSent.store(0);
    return sent;
}

int OnlineOutPutContainer::SendFileWriteCont()
{
    const int blockSize = m_progress->blockSize.load();
    const int sent = m_progress->blocksSent.load();
    if (blockSize <= 0)
        return QervErr_Failed;
    const bool more = sent + 1 < m_blockCount;
    const qint64 data = more ? blockSize : m_fileSize % blockSize;
    const qint64 offset = static_cast<qint64>(sent) * blockSize;
    if (offset + data > m_image.size())
        return QervErr_Failed;
    QByteArray request;
    putU16(request, svc::FileWriteCont);
    putU8(request, more ? 1 : 0);
    putU32(request, static_cast<quint32>(data));
    request.append(m_image.constData() + offset, static_cast<int>(data));
    m_progress->blocksSent.store(sent + 1);
    const int result = Transmit(request);
    if (result != QervErr_Done)
        m_progress->blocksSent.store(sent);
    return result;
}

// The remote name ends the transfer; controllers other than type 4 get as
// many zero bytes instead.
int OnlineOutPutContainer::SendFileTransferDone()
{
    QByteArray request;
    putU16(request, svc::FileTransferDone);
    if (m_type == 4)
        request.append(m_remoteName);
    else
        putZeros(request, m_remoteName.size());
    putU8(request, 0);
    return Transmit(request);
}

int OnlineOutPutContainer::SendFileReadStart()
{
    if (m_type != 4)
        return QervErr_LinkFailed;  // only type 4 reads files: nothing is sent
    QByteArray request;
    putU16(request, svc::FileReadStart);
    putU8(request, m_fileKind);
    putU16(request, static_cast<quint16>(m_remoteName.size() + 1));
    putZeros(request, 62);
    request.append(m_remoteName);
    putU8(request, 0);
    return Transmit(request);
}

int OnlineOutPutContainer::SendFileReadCont()
{
    QByteArray request;
    putU16(request, svc::FileReadCont);
    return Transmit(request);
}

int OnlineOutPutContainer::SendFileHeader()
{
    QByteArray request;
    putU16(request, svc::FileInfo);
    putU32(request, static_cast<quint32>(m_fileSize));
    putU32(request, static_cast<quint32>(m_remoteName.size() + 1));
    request.append(m_remoteName);
    putU8(request, 0);
    return Transmit(request);
}

int OnlineOutPutContainer::SendFileDelete()
{
    QByteArray request;
    putU16(request, m_deleteIsFile ? svc::FileDelete : svc::DirDelete);
    putU32(request, static_cast<quint32>(m_remoteName.size() + 1));
    request.append(m_remoteName);
    putU8(request, 0);
    putZeros(request, kDeleteRequestSize - request.size());
    return Transmit(request);
}

// The controller loads the boot project before it answers: this one request
// waits longer than the others.
int OnlineOutPutContainer::SendDownloadDone()
{
    m_comm.OverrideReplyWait(kDownloadDoneWaitMs);
    QByteArray request;
    putU16(request, svc::DownloadDone);
    putU8(request, 1);  // source: the boot file
    return Transmit(request);
}

int OnlineOutPutContainer::ParseFileWriteStart(const QByteArray& reply)
{
    Reader r(reply);
    if (r.size() != 2)
        return QervErr_BadReply;
    switch (const quint16 code = r.u16(0)) {
    case 0:
        if (m_progress->blocksSent.load() >= m_blockCount)
            ++m_stepIndex;  // everything went with the start block
        return QervErr_Done;
    case 113:
        return 113;
    case 150:
        return QervErr_FileEnd80;
    default:
        return code & 0xFF;
    }
}

int OnlineOutPutContainer::ParseFileWriteCont(const QByteArray& reply)
{
    Reader r(reply);
    if (r.size() != 2 || r.u16(0) != 0)
        return QervErr_BadReply;
    if (m_progress->blocksSent.load() < m_blockCount)
        --m_stepIndex;  // run the continuation again
    return QervErr_Done;
}

int OnlineOutPutContainer::ParseFileRead(const QByteArray& reply)
{
    Reader r(reply);
    if (r.size() < 8 || r.u16(0) != 0)
        return QervErr_BadReply;
    const quint32 length = r.u32(4);
    if (!r.holds(8, length))
        return QervErr_BadReply;
    const bool more = r.u16(2) == 1;
    // A controller sends "more" only behind a full block: more without data
    // would never end the read.
    if (more && length == 0)
        return QervErr_BadReply;
    if (m_readBuffer.Size() + qint64(length) > transferCap()) {
        qWarning("file read beyond %lld bytes refused", transferCap());
        m_readBuffer.Clear();
        return QervErr_Failed;
    }
    if (!m_readBuffer.Append(reply.constData() + 8, static_cast<int>(length)))
        return QervErr_Failed;
    m_readBuffer.SetMore(more);
    return QervErr_Done;
}

int OnlineOutPutContainer::ReadFile(const QByteArray& remote, const QByteArray& local)
{
    const int checked = TakeNames(local, remote, kNameBuffer);
    if (checked != QervErr_Done)
        return checked;
    m_readBuffer.Clear();

    DoService(KindFileRead);
    for (;;) {
        const int result = RunOneStep();
        if (result != QervErr_Done) {
            m_readBuffer.Clear();
            return result;
        }
        if (!m_readBuffer.More())
            break;
        m_stepIndex = 1;  // continue with 0x030A
    }

    QFile file(localPath(local));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_readBuffer.Clear();
        return QervErr_LocalFileWrite;
    }
    if (m_readBuffer.IsEmpty())
        return QervErr_LocalFileRead;
    const bool written = file.write(m_readBuffer.Data()) == m_readBuffer.Size();
    file.close();
    m_readBuffer.Clear();
    return written ? QervErr_Done : QervErr_LocalFileWrite;
}

int OnlineOutPutContainer::GetFileInfo(const QByteArray& local, const QByteArray& remote)
{
    const int checked = TakeNames(local, remote, kFileInfoNameMax);
    if (checked != QervErr_Done)
        return checked;
    QFile file(localPath(local));
    if (!file.open(QIODevice::ReadOnly))
        return QervErr_LocalFileRead;
    m_fileSize = file.size();
    file.close();
    DoService(KindFileInfo);
    return RunSteps();
}

int OnlineOutPutContainer::DeleteFile(const QByteArray& remote)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int slash = remote.lastIndexOf('/');
    if (slash < 0)
        return QervErr_NoRemoteName;
    if (remote.size() > kDeletePathMax)
        return QervErr_RemoteNameTooLong;
    m_remoteName = remote;
    m_deleteIsFile = remote.mid(slash + 1).contains('.');
    DoService(KindDelete);
    return RunSteps();
}

int OnlineOutPutContainer::SendCheckBootFile()
{
    QByteArray request;
    const QByteArray name(kBootFileName);
    putU16(request, svc::CheckBootFile);
    putU16(request, static_cast<quint16>(name.size() + 1));
    request.append(name);
    putU8(request, 0);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::DownloadDone()
{
    DoService(KindDownloadDone);
    return RunSteps();
}

} // namespace ctllink

#include "core/CModule.h"
#include "core/CPort.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"

#include <projdata/CAppGlobalFunc.h>

#include <QDataStream>

#include <cstring>
#include <memory>

namespace {

bool readBlock(QDataStream& s, quint32 expected, QByteArray& out)
{
    return HWReadByteBlock(s, expected, out);
}

void writeBlock(QDataStream& s, const QByteArray& bytes)
{
    s.writeBytes(bytes.constData(), uint(bytes.size()));
}

}  // namespace

CModule::CModule(QObject* parent) : CUnknown(parent)
{
    setIType(Module);
}

CModule::~CModule() = default;

int CModule::save(QDataStream& s)
{
    CUnknown::save(s);
    // The stream keeps a 16-bit length: a longer record is not kept.
    const QByteArray bytes = m_baDownload.size() <= 0xFFFF ? m_baDownload : QByteArray();
    s << qint16(quint16(bytes.size()));
    if (!bytes.isEmpty())
        writeBlock(s, bytes);
    return 0;
}

int CModule::load(QDataStream& s)
{
    CUnknown::load(s);
    qint16 len = 0;
    s >> len;
    m_baDownload.clear();
    if (s.status() == QDataStream::Ok && len != 0)
        readBlock(s, quint16(len), m_baDownload);
    return 0;
}

int CModule::compile(char cplType)
{
    // The three checks all run: one compile reports each of their faults.
    const bool areas = checkIQAddressOffset();
    const bool names = checkChannelNames();
    const bool protocols = checkPortProtocols();
    if (!areas || !names || !protocols)
        return -1;
    if (CUnknown::compile(cplType) != 0)
        return -1;
    m_bNeedCompile = false;
    return 0;
}

bool CModule::hasAnyFlagSet() const
{
    for (uchar flag : m_mapArrangedChgFlg)
        if (flag != 0)
            return true;
    return false;
}

namespace {
// Copies a kept record to the position; false (nothing written) when it
// would pass a given end.
bool copyBytes(char*& cursor, const char* end, const QByteArray& bytes)
{
    if (end && bytes.size() > end - cursor)
        return false;
    if (!bytes.isEmpty())
        std::memcpy(cursor, bytes.constData(), size_t(bytes.size()));
    cursor += bytes.size();
    return true;
}

// Takes over a new[] buffer as the kept bytes (the old ones go).
void replaceKept(QByteArray& kept, char* bytes, uint length)
{
    std::unique_ptr<char[]> owned(bytes);
    if (!bytes || length == 0)
        kept.clear();
    else
        kept = QByteArray(bytes, int(length));
}

// The walk of a node with a kept record: the record, then each child of
// the class Child by its own walk; stops at the first overflow.
template <typename Child>
int appendKeptThenChildren(const QObject* node, const QByteArray& kept, char*& position, const char* end)
{
    if (!position)
        return kDownloadDataNoPosition;
    if (!copyBytes(position, end, kept))
        return kDownloadDataOverflow;
    int result = kDownloadDataOk;
    for (QObject* child : node->children()) {
        if (!child)
            return kDownloadDataNullChild;
        if (auto* typed = qobject_cast<Child*>(child)) {
            result = typed->appendDownloadData(position, end);
            // Past the end nothing more can go; the image is refused whole.
            if (result == kDownloadDataOverflow)
                return result;
        }
    }
    return result;
}
}  // namespace

void CModule::setDownloadBuffer(char* bytes, uint length)
{
    replaceKept(m_baDownload, bytes, length);
}

int CModule::appendDownloadData(char*& position, const char* end) const
{
    return appendKeptThenChildren<CPort>(this, m_baDownload, position, end);
}

int CPort::appendDownloadData(char*& position, const char* end) const
{
    int result = kDownloadDataOk;
    for (QObject* child : children()) {
        if (!child)
            return kDownloadDataOk;
        auto* protocol = qobject_cast<CProcotol*>(child);
        if (!protocol || (protocol->inherits("COPCUA_Server") && !protocol->isOPCUASupported()))
            continue;
        result = protocol->appendDownloadData(position, end);
        if (result == kDownloadDataOverflow)
            return result;
    }
    return result;
}

void CProcotol::setDownloadBuffer(char* bytes, uint length)
{
    replaceKept(m_baDownload, bytes, length);
}

int CProcotol::appendDownloadData(char*& position, const char* end) const
{
    return appendKeptThenChildren<CModule>(this, m_baDownload, position, end);
}

CPort::CPort(QObject* parent) : CUnknown(parent)
{
    setIType(Port);
}

CPort::~CPort() = default;

void CPort::init(const QString& model)
{
    CUnknown::init(model);
    setDisplayName(model);
}

int CPort::save(QDataStream& s)
{
    CUnknown::save(s);
    s << qint32(m_iRedCheckState);
    SaveSonsData(s);
    return 0;
}

int CPort::load(QDataStream& s)
{
    CUnknown::load(s);
    qint32 state = 0;
    s >> state;
    m_iRedCheckState = state;
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

CProcotol::CProcotol(QObject* parent) : CUnknown(parent)
{
    setIType(Protocol);
    m_strIECTaskName = QStringLiteral("No Task");
}

CProcotol::~CProcotol() = default;

int CProcotol::compile(char cplType)
{
    // Both checks run: one compile reports a missing task and every bad
    // device address together.
    const bool task = checkIECTask();
    const bool addresses = checkDeviceAddresses();
    if (!task || !addresses)
        return -1;
    if (CUnknown::compile(cplType) != 0)
        return -1;
    if (!checkIQAddressOffset())
        return -1;
    m_bNeedCompile = false;
    return 0;
}

int CProcotol::save(QDataStream& s)
{
    CUnknown::save(s);
    s << qint16(m_usProtocolType) << m_strIECTaskName << qint32(m_baDownload.size());
    if (!m_baDownload.isEmpty())
        writeBlock(s, m_baDownload);
    return 0;
}

int CProcotol::load(QDataStream& s)
{
    CUnknown::load(s);
    qint16 kind = 0;
    s >> kind >> m_strIECTaskName;
    m_usProtocolType = quint16(kind);
    quint32 len = 0;
    if (CAppGlobalFunc::GetSerilizeVersion() < 55) {
        qint16 len16 = 0;
        s >> len16;
        len = quint16(len16);
    } else {
        qint32 len32 = 0;
        s >> len32;
        if (len32 < 0 && s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        len = quint32(len32);
    }
    m_baDownload.clear();
    if (s.status() == QDataStream::Ok && len != 0)
        readBlock(s, len, m_baDownload);
    return 0;
}

#include "FakeServices.h"

#include <QtEndian>

#include <cstring>

namespace fake {

namespace {

constexpr int kAreaSize = 140000;

quint64 modPow(quint64 base, quint64 exp, quint64 mod)
{
    unsigned __int128 result = 1, b = base % mod;
    while (exp) {
        if (exp & 1)
            result = result * b % mod;
        b = b * b % mod;
        exp >>= 1;
    }
    return static_cast<quint64>(result);
}

void put(QByteArray& b, int off, const QByteArray& v)
{
    std::memcpy(b.data() + off, v.constData(), static_cast<size_t>(v.size()));
}

} // namespace

QByteArray u16le(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u32le(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

quint16 getU16(const QByteArray& b, int off)
{
    return off + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + off) : 0;
}

quint32 getU32(const QByteArray& b, int off)
{
    return off + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + off) : 0;
}

QByteArray decodeLockText(const QByteArray& cipher, const QByteArray& privateKey)
{
    const int blank = privateKey.indexOf(' ');
    const quint64 d = privateKey.left(blank).toULongLong();
    const quint64 n = privateKey.mid(blank + 1).toULongLong();
    QByteArray code;
    int pos = 0;
    while (pos + 3 <= cipher.size()) {
        const char sign = cipher[pos];
        const int k = (cipher[pos + 1] - '0') * 10 + (cipher[pos + 2] - '0');
        if (k < 0 || pos + 3 + k > cipher.size())
            break;
        quint64 c = 0;
        for (int i = k - 1; i >= 0; --i)
            c = c * 10 + static_cast<quint64>(cipher[pos + 3 + i] - '0');
        int m = static_cast<int>(modPow(c, d, n) % 1000);
        if (sign == '0')
            m = -m;
        code.append(static_cast<char>(m));
        pos += 3 + k;
    }
    return code;
}

FakeServices::FakeServices() = default;

QByteArray& FakeServices::area(int number)
{
    QByteArray& a = m_areas[number];
    if (a.isEmpty())
        a = QByteArray(kAreaSize, '\0');
    return a;
}

std::vector<QByteArray> FakeServices::requests()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_requests;
}

std::vector<quint16> FakeServices::services()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<quint16> s;
    for (const QByteArray& r : m_requests)
        s.push_back(getU16(r, 0));
    return s;
}

std::vector<FileBlock> FakeServices::fileBlocks()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_blocks;
}

QByteArray FakeServices::lastRequest(quint16 service)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
        if (getU16(*it, 0) == service)
            return *it;
    }
    return QByteArray();
}

QByteArray FakeServices::memory(int number, int offset, int length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return area(number).mid(offset, length);
}

void FakeServices::setMemory(int number, int offset, const QByteArray& bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    put(area(number), offset, bytes);
}

bool FakeServices::locked()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_locked;
}

void FakeServices::setLocked(bool on, const QByteArray& code)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_locked = on;
    m_lockCode = code;
}

QByteArray FakeServices::lastDecodedCode()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lastDecoded;
}

void FakeServices::clearLog()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_requests.clear();
    m_blocks.clear();
}

QByteArray FakeServices::handle(const QByteArray& request)
{
    std::function<void(quint16)> told;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_requests.push_back(request);
        told = onRequest;
    }
    const quint16 service = getU16(request, 0);
    if (told)
        told(service);

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QByteArray reply;
    if (hook && hook(request, reply))
        return reply;

    auto status = [](quint16 s) { return u16le(s); };
    switch (service) {
    case 0x0002:
    case 0x0402:
        if (service == 0x0002 || (layout != 4 && getU32(request, 2) == 6 && request.size() == 14))
            return login(request);
        return readItem();
    case 0x0101:
    case 0x0407:
    case 0x0408:
    case 0x0801:
    case 0x080B:
    case 0xFF02:
    case 0xFF07:
        return status(0);
    case 0xFF08:
        return status(upgradeDoneStatus);
    case 0x0804:
        return targetInfo();
    case 0x0805:
    case 0x0806:
        return lockService(request, service == 0x0805);
    case 0x0401:
        m_definedItem = request.mid(2);
        return status(0);
    case 0x0403:
        return writeItem(request);
    case 0x0305: {
        const int nameLength = getU16(request, 12);
        const int data = static_cast<int>(getU32(request, 8));
        m_writeName = request.mid(14, nameLength - 1);
        m_writeData = request.mid(14 + nameLength, data);
        m_blocks.push_back({service, static_cast<quint8>(request[2]), data});
        return status(writeStartStatus);
    }
    case 0x0306: {
        const int data = static_cast<int>(getU32(request, 3));
        m_writeData.append(request.mid(7, data));
        m_blocks.push_back({service, static_cast<quint8>(request[2]), data});
        return status(0);
    }
    case 0x0307: {
        QByteArray name = request.mid(2);
        name.truncate(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
        files[name] = m_writeData;
        return status(writeEndStatus);
    }
    case 0x0308:
        return status(0) + u32le(0x12345678);
    case 0x0209:
        return status(downloadDoneStatus);
    case 0x0302:
        return status(0) + QByteArray(1, static_cast<char>(fileInfoVerdict));
    case 0x0303:
    case 0x0304:
        return status(deleteStatus);
    case 0x0309: {
        const int nameLength = getU16(request, 3);
        const QByteArray name = request.mid(67, nameLength - 1);
        m_readData = files.value(name);
        m_readPos = 0;
        if (!files.contains(name))
            return status(122);
        return readChunkReply();
    }
    case 0x030A:
        return readChunkReply();
    case 0xFF01: {
        QByteArray r = status(0);
        for (int i = 1; i <= 12; ++i)
            r.append(static_cast<char>(i));
        return r;
    }
    case 0xFF03: {
        QByteArray info(54, '\0');
        put(info, 2, u32le(0xC0A80001));
        put(info, 50, u32le(0));
        return status(0) + info;
    }
    case 0xFF04: {
        QByteArray result(127, '\0');
        put(result, 123, u32le(0));
        result[0] = request[2];  // echo the ports byte
        return status(0) + result;
    }
    case 0xFF05: {
        QByteArray info(3084, '\0');
        put(info, 0, u32le(1));
        put(info, 4, u32le(0x0A000000));
        return status(0) + info;
    }
    case 0xFF06:
        return status(0) + QByteArray(5, '\0');
    case 0xFF09: {
        QByteArray info(10, '\0');
        put(info, 2, u32le(0x0000000C));
        return status(0) + info;
    }
    default:
        return status(50);
    }
}

QByteArray FakeServices::login(const QByteArray&)
{
    if (layout == 4) {
        QByteArray r(216, '\0');
        put(r, 0, u16le(1000));
        put(r, 2, u16le(accessLevel));
        put(r, 4, u32le(1));
        put(r, 172, u32le(blockSizeField));
        put(r, 210, u16le(1));
        put(r, 212, u32le(0));
        return r;
    }
    QByteArray r(370, '\0');
    put(r, 0, u16le(1000));
    put(r, 332, u32le(blockSizeField));
    return r;
}

QByteArray FakeServices::targetInfo()
{
    const QByteArray keyText = publicKey;
    if (layout == 4) {
        QByteArray r(216, '\0');
        put(r, 4, u32le(1));
        r.append(u32le(668));
        QByteArray block(668, '\0');
        put(block, 0, model.left(17));
        block[18] = m_locked ? 1 : 0;
        block[19] = static_cast<char>(keyText.size() + 1);
        put(block, 20, keyText.left(99));
        put(block, 120, serial.left(31));
        const QByteArray text = versionText.left(512);
        put(block, 152, u32le(static_cast<quint32>(text.size())));
        put(block, 156, text);
        return r + block;
    }
    QByteArray r(652, '\0');
    put(r, 2, serial.left(31));
    const QByteArray text = versionText.left(512);
    put(r, 34, u32le(static_cast<quint32>(text.size())));
    put(r, 38, text);
    r[550] = m_locked ? 1 : 0;
    r[551] = static_cast<char>(keyText.size() + 1);
    put(r, 552, keyText.left(99));
    return r;
}

QByteArray FakeServices::lockService(const QByteArray& req, bool lockIt)
{
    const quint32 word = getU32(req, 2);
    QByteArray cipher = req.mid(6);
    cipher.truncate(cipher.indexOf('\0') < 0 ? cipher.size() : cipher.indexOf('\0'));
    const QByteArray code = decodeLockText(cipher, privateKey);
    m_lastDecoded = code;
    if (lockIt) {
        if (m_locked)
            return u16le(22);
        if (code.size() < 6 || code.size() > 16)
            return u16le(25);
        m_locked = true;
        m_lockCode = code;
        return u16le(0);
    }
    if (!m_locked)
        return u16le(23);
    if (word == 0 || code != m_lockCode)
        return u16le(27);
    m_locked = false;
    return u16le(0);
}

QByteArray FakeServices::readItem()
{
    // The defined item: u32 count, u16 area, u32 offset, u32 size.
    const int number = getU16(m_definedItem, 4);
    const quint32 offset = getU32(m_definedItem, 6);
    const quint32 size = getU32(m_definedItem, 10);
    QByteArray value;
    QByteArray& a = area(number);
    if (size == 0) {
        const quint32 byte = offset / 8;
        value.append(static_cast<char>((static_cast<quint8>(a[static_cast<int>(byte)]) >> (offset % 8)) & 1));
    } else {
        value = a.mid(static_cast<int>(offset), static_cast<int>(size));
    }
    QByteArray r = u16le(0) + u16le(0x1111) + u16le(accessLevel) + u32le(0) + u16le(1) + u16le(1);
    r.append('\1');
    return r + value;
}

QByteArray FakeServices::writeItem(const QByteArray& req)
{
    // Type 4: u32 count, u16 area, u32 offset, u32 size; older types: 16-bit count and size.
    const bool wide = layout == 4;
    const int number = getU16(req, wide ? 6 : 4);
    const quint32 offset = getU32(req, wide ? 8 : 6);
    const quint32 size = wide ? getU32(req, 12) : getU16(req, 10);
    const int valueAt = wide ? 16 : 12;
    QByteArray& a = area(number);
    if (size == 0) {
        const int byte = static_cast<int>(offset / 8);
        const quint8 mask = static_cast<quint8>(1u << (offset % 8));
        quint8 v = static_cast<quint8>(a[byte]);
        v = req[valueAt] ? (v | mask) : (v & ~mask);
        a[byte] = static_cast<char>(v);
        return u16le(0);
    }
    if (offset + size > static_cast<quint32>(a.size()))
        return u16le(70);
    put(a, static_cast<int>(offset), req.mid(valueAt, static_cast<int>(size)));
    return u16le(0);
}

QByteArray FakeServices::readChunkReply()
{
    const QByteArray chunk = m_readData.mid(m_readPos, readChunk);
    m_readPos += chunk.size();
    const bool more = m_readPos < m_readData.size();
    return u16le(0) + u16le(more ? 1 : 0) + u32le(static_cast<quint32>(chunk.size())) + chunk;
}

} // namespace fake

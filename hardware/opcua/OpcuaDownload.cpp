// The OPC UA server's download record: the common node record whose data
// part is the parameter block with its typed, checksummed blocks.
#include "opcua/COPCUA_Server.h"

#include "core/CCModule.h"
#include "opcua/COPCUASecurityData.h"
#include "ports/OpcUaBlock.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// The block types of the parameter block.
enum BlockType : qint32 {
    // These numbers are written into the record as block types, so they have to stay as the
    // receiver knows them.
    AddressSpace = 1,
    ServerCert = 2,
    ServerKey = 3,
    TrustedCert = 4,
    Policies = 5,
    Authentication = 6,
    PasswordFile = 7,
    LogState = 8,
};

// Returns the bytes the block takes in the parameter block: 12 beside the payload, so 100 bytes
// count as 112. An empty payload still makes a block of 12. The sum of these results has to equal
// what WriteOpcuaServerParamBlock writes, or the record is given up.
uint append(QList<OpcuaBlock>& blocks, qint32 type, const QByteArray& payload)
{
    blocks.append(OpcuaBlock{type, payload});
    return 12 + uint(payload.size());
}

// The content belongs to the station's certificate container and is only borrowed here. Null
// stands for no station, an empty name or a name the container does not find, and callers then
// leave the block out.
FileContent* storedContent(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CertInfo info;
    if (!station || name.isEmpty() || !station->GetCertContainer().LookUpCerInfo(name, info))
        return nullptr;
    return station->GetCertContainer().GetContent(info);
}

}  // namespace

// Builds the record in two passes: lengths are summed in record.header.ulLength while the parts
// are filled, then the whole is written into a buffer of that size. Each writer reports its byte
// count, and a count that differs from the sum ends in -1 with no download buffer.
int COPCUA_Server::CreateDownLoadData(char cplType, bool isNormalDn)
{
    // The comparison pass builds nothing: the record goes whole with every
    // download of the server.
    if (!isNormalDn)
        return 0;
    const bool bigEndian = GetProcoByteOrder(kModuleType);
    _tagCCModule record;
    ResetCCModule(record);
    // Has to run before FillParamBlock, which sends the m_portCode set here.
    FillBlockHeader(cplType, bigEndian, &record);
    FillParamPart(this, cplType, bigEndian, record);
    record.header.ulLength += 4;

    tagOpcuaServerParam param;
    QList<OpcuaBlock> blocks;
    // This call only gathers payloads and adds up sizes; the bytes are written further down, once
    // the length is known.
    const uint length = FillParamBlock(cplType, bigEndian, param, blocks, 1);
    std::vector<tagOpcuaDownloadBlock> wire;
    wire.reserve(size_t(blocks.size()));
    for (const OpcuaBlock& block : blocks)
        wire.push_back(MakeOpcuaDownloadBlock(block.type, block.payload));
    param.blockCount = qint32(wire.size());
    // param borrows the vector's storage, so wire may neither grow nor go out of scope before the
    // parameter block is written.
    param.blocks = wire.data();
    QByteArray data(int(length), '\0');
    const bool dataWritten = WriteOpcuaServerParamBlock(param, bigEndian, data.data()) == length;
    record.header.ulLength += length;
    record.ulDataLength = length;
    record.pData = data.data();

    record.header.ulLength += FillAddDnLoadInfo(cplType, bigEndian, record);
    record.usSubRecordCount = 0;
    record.usChildRecordCount = quint16(m_uiSubRecordCount);
    record.header.ulLength += 4;
    // Two lengths part here. own is the size of this record and of its buffer, while the header
    // carries the running total. With 500 bytes already in m_uiConfigDataLen and own at 300, the
    // header says 800 and the buffer holds 300. The header has to be changed before the buffer is
    // written.
    const quint32 own = record.header.ulLength;
    m_uiConfigDataLen += own;
    record.header.ulLength = m_uiConfigDataLen;
    char* bytes = dataWritten ? BuildDownloadBuffer(bigEndian, own, &record, 1) : nullptr;
    // pData points into the byte array data, which frees itself. Clearing it keeps that pointer
    // away from ReleaseCCModule.
    record.pData = nullptr;
    ReleaseCCModule(record);
    if (!bytes) {
        // A record that did not come out whole is no record: nothing is kept.
        setDownloadBuffer(nullptr, 0);
        return -1;
    }
    setDownloadBuffer(bytes, own);
    return 0;
}

// Returns a zero-filled array from new[], or null if the record is null or the writer's byte count
// is not exactly length. On success the array passes to the caller.
char* COPCUA_Server::BuildDownloadBuffer(bool bigEndian, quint32 length, _tagCCModule* record, quint8 mode)
{
    if (!record)
        return nullptr;
    auto* buffer = new char[length]();
    if (WriteCCModuleRecord(*record, bigEndian, buffer, mode == 1) != int(length)) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

uint COPCUA_Server::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record)
{
    Q_UNUSED(cplType)
    if (!record)
        return 0;
    _tagCCRecordHeader& h = record->header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    // A server under a CEthernet2 node reports 201, under any other parent or none 200. Both fit
    // into the single byte of m_portCode.
    h.usPortCode = parent() && parent()->inherits("CEthernet2") ? 201 : 200;
    m_portCode = quint8(h.usPortCode & 0xFF);
    h.usModuleType = kModuleType;
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
    return kCCHeaderSize;
}

// Fills the fixed part and collects the variable blocks. The result is the fixed size plus what
// each Fill method reports, and the order of the calls is the order of the blocks in the record.
uint COPCUA_Server::FillParamBlock(char cplType, bool bigEndian, tagOpcuaServerParam& param,
                                   QList<OpcuaBlock>& blocks, quint8 mode)
{
    param.reserved = 0;
    param.format = 2;
    param.port = m_portCode;
    param.itemBlockLength = 8;
    param.itemBlockWord1 = 0;
    param.itemBlockWord2 = 0;
    auto value = [this](const char* id) { return qint32(getParamValue(QLatin1String(id)).toInt()); };
    // The position in this array decides the meaning, not the parameter id: 10108 stands before
    // 10107, and the fourth entry is the constant 20000. A parameter that is missing or not a
    // number goes out as 0, as toInt() gives it.
    const qint32 settings[tagOpcuaServerParam::kSettings] = {
        value("10102"), value("10103"), value("10104"), 20000, value("10105"), value("10106"),
        value("10108"), value("10107"), value("10109"), 0, 0};
    std::copy(std::begin(settings), std::end(settings), param.settings);
    SetOpcuaApplicationName(param, m_securityData->getAppName());
    std::fill(std::begin(param.reserved2), std::end(param.reserved2), '\0');
    uint size = tagOpcuaServerParam::kFixedSize;
    size += FillAddressSpaceBlock(cplType, bigEndian, blocks, mode);
    size += FillServerCertBlocks(cplType, bigEndian, blocks, mode);
    size += FillTrustedCertBlocks(cplType, bigEndian, blocks, mode);
    size += FillSecDataBlock5(cplType, bigEndian, blocks, mode);
    size += FillSecDataBlock6(cplType, bigEndian, blocks, mode);
    size += FillPasswordFile(cplType, bigEndian, blocks, mode);
    size += FillSecDataBlock8(cplType, bigEndian, blocks, mode);
    param.blockCount = qint32(blocks.size());
    return size;
}

// Consumes the compile's binary: the file is removed after reading, so a second call without a new
// compile yields an empty payload. The block is appended even then and counts 12 bytes.
uint COPCUA_Server::FillAddressSpaceBlock(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    QByteArray bytes;
    if (!m_binFilePath.isEmpty()) {
        QFile file(m_binFilePath);
        if (file.open(QIODevice::ReadOnly)) {
            if (file.size() != 0)
                bytes = file.readAll();
            file.close();
            file.remove();
        }
    }
    // The compile's temporary folder goes with the binary; no other folder
    // is touched.
    dropTemporaryFolder();
    return append(blocks, AddressSpace, bytes);
}

// Certificate and key go out together or not at all. A certificate of 900 bytes and a key of 1200
// count 12 + 900 + 12 + 1200 = 2124.
uint COPCUA_Server::FillServerCertBlocks(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    const FileContent* content = storedContent(m_securityData->getServerCertName());
    if (!content)
        return 0;
    const uint size = append(blocks, ServerCert, content->cert);
    return size + append(blocks, ServerKey, content->key);
}

// Each certificate found becomes a block of its own, so this type can occur several times or be
// absent. A name without stored content is passed over and does not stop the download.
uint COPCUA_Server::FillTrustedCertBlocks(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    uint size = 0;
    for (const QString& name : m_securityData->getTrustedClientCerts())
        if (const FileContent* content = storedContent(name))
            size += append(blocks, TrustedCert, content->cert);
    return size;
}

uint COPCUA_Server::FillSecDataBlock5(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    return append(blocks, Policies, m_securityData->getPolicyBytes());
}

uint COPCUA_Server::FillSecDataBlock6(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    return append(blocks, Authentication, m_securityData->getAuthBytes());
}

// Without user authentication or without users there is no block at all, unlike the policy,
// authentication and log blocks, which are appended in any case.
uint COPCUA_Server::FillPasswordFile(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    if (!m_securityData->userAuth() || m_securityData->getUsers().isEmpty())
        return 0;
    return append(blocks, PasswordFile, passwordFile());
}

uint COPCUA_Server::FillSecDataBlock8(char, bool, QList<OpcuaBlock>& blocks, quint8)
{
    return append(blocks, LogState, m_securityData->getLogBytes());
}

// One line per user, fields parted by tabs: the first user is numbered 0, followed by 0, name,
// sha256, 1, salt and digest. The numbers follow the list order, so removing a user renumbers
// those after it.
QByteArray COPCUA_Server::passwordFile() const
{
    QString text;
    int number = 0;
    for (const OpcuaUserEntry& user : m_securityData->getUsers())
        text += QStringLiteral("%1\t0\t%2\tsha256\t1\t%3\t%4\r\n")
                    .arg(number++)
                    .arg(user.name, user.salt, user.digest);
    return text.toLatin1();
}

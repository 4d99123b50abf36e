// The private protocol of the PCIE port: device limits and addresses, the
// page "信息" and the download record.
#include "ports/PrivateProtocol.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "ports/SerialPorts.h"

#include <base/Bytes.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <QStandardItemModel>
#include <QTabWidget>

#include <cstring>

namespace {

const QString kModel = QStringLiteral("PrivateProtocol");

// Bytes of the data part: the head (int32, two bytes), the extension block
// of a normal download (int32 length and two words) and the device block.
constexpr quint32 kDataHeadSize = 6;
// The int32 length and two int32 words; that length counts only the 8 bytes after itself.
constexpr quint32 kExtensionSize = 12;
constexpr quint32 kDeviceBlockSize = 20;

}  // namespace

CPrivate_Protocol::CPrivate_Protocol(QObject* parent) : CProcotol(parent)
{
    init(kModel);
    setModuleFileName();
    setProtocolType(kProtocolType);
}

CPrivate_Protocol::~CPrivate_Protocol() = default;

// Reads in the order save writes: CProcotol's part, then the devices. The stream is sequential, so
// a change in one method must be matched in the other.
int CPrivate_Protocol::load(QDataStream& s)
{
    CProcotol::load(s);
    LoadSonsData(s);
    return 0;
}

int CPrivate_Protocol::save(QDataStream& s)
{
    CProcotol::save(s);
    SaveSonsData(s);
    return 0;
}

void CPrivate_Protocol::setModuleFileName()
{
    m_strModuleFileName = QStringLiteral("%1.%2").arg(getModuleName(), QStringLiteral("ini"));
}

QString CPrivate_Protocol::getIPAddress()
{
    return lowestFreeDeviceAddress(kMinAddress, kMaxAddress);
}

bool CPrivate_Protocol::addSubObject(QString& name, CUnknown*& parent)
{
    if (!m_pFrameContainer || !m_pFrameContainer->getDataContainer())
        return false;
    // parent is redirected before the limits are checked, so a refusal below leaves it pointing
    // here while name is unchanged; only a true result makes both usable.
    parent = this;
    if (deviceLimitReached(kMaxDevices))
        return false;
    auto* model = new QStandardItemModel;
    auto* top = new QStandardItem(QStringLiteral("通信设备"));
    model->appendRow(top);
    QHWDataContainer::SetDeviceInfoForAdd(top, QStringLiteral("通信设备"));
    // The dialog proposes getIPAddress within getDeviceAddrRange and stores
    // the confirmed address as the next device's.
    const QString chosen = HWRunAddObjectDialog(this, 5, model);
    if (chosen.isEmpty())
        return false;
    const QString className = GetNameFromNodeComment(chosen);
    // The list keeps duplicates, because the count of one model in it is what the limit is
    // compared with.
    QStringList models;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            models << child->getModuleName();
    const int max = CProtocolInfo::getInstance()->GetCommnuMaxNum(CAppGlobalFunc::GetMainControlName(), className);
    // A maximum of 0 means no limit for the model. With a maximum of 2 for A and the children A,
    // A, B, another A is refused.
    if (max != 0 && models.count(className) >= max) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                     QStringLiteral("已达到%1最大设备数量%2个，不允许添加设备！").arg(className).arg(max));
        return false;
    }
    name = className;
    return true;
}

void CPrivate_Protocol::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record)
{
    Q_UNUSED(cplType)
    if (!record)
        return;
    _tagCCRecordHeader& h = record->header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    // Only the header's own size; CreateDownLoadData adds each following part to it.
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    h.usPortCode = 0;
    h.usModuleType = kProtocolType;
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
}

// Collects the record in a growing byte array and copies it into the fixed one at the end. The
// order of the writes is the record layout, and its size must fit the lengths CreateDownLoadData
// adds up. A null record yields all zeros.
char* CPrivate_Protocol::BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn)
{
    auto* buffer = new char[length]();
    if (!record)
        return buffer;
    const tagPrivateProtocolData defaults;
    const tagPrivateProtocolData& data =
        record->pData ? *reinterpret_cast<const tagPrivateProtocolData*>(record->pData) : defaults;
    // Little-endian whatever the mark says; only the change entries follow
    // the record's order.
    QByteArray header(kCCHeaderSize, '\0');
    WriteCCRecordHeader(record->header, false, header.data());
    vp::ByteWriter w(header);
    w.i16le(qint16(record->usItemCount)).i32le(qint32(record->ulDataLength));
    if (isNormalDn) {
        w.i32le(data.reserved).u8(data.format).u8(data.link);
        // An extension length of 8 covers just the two words, as CreateDownLoadData sets it. A
        // length of 12 would also append 4 bytes from extensionBytes.
        w.i32le(data.extensionLength).i32le(data.extensionWord1).i32le(data.extensionWord2);
        if (data.extensionLength > 8 && data.extensionBytes)
            w.bytes(data.extensionBytes, data.extensionLength - 8);
    }
    w.u8(data.reservedByte).u8(data.deviceCount).bytes(data.reserved2, int(sizeof data.reserved2));
    if (isNormalDn) {
        // Room for the 4-byte count and 5 bytes per entry, so two entries need 14.
        // SaveCompileAddDnData advances pos, and only that many bytes are appended.
        QByteArray entries(int(4 + 5 * record->ulAddDnCount), '\0');
        uint pos = 0;
        SaveCompileAddDnData(bigEndian, pos, *record, entries.data());
        w.bytes(entries.constData(), int(pos));
    }
    w.i16le(qint16(record->usSubRecordCount)).i16le(qint16(record->usChildRecordCount));
    // What the length does not hold is left out; what it holds beyond the
    // fields stays zero.
    std::memcpy(buffer, w.data().constData(), qMin<size_t>(length, size_t(w.size())));
    return buffer;
}

// Adds up the record length part by part, then has BuildDownloadBuffer fill an array of that size.
// A compare record comes to 47 + 6 + 26 + 4 = 83 bytes; its fields take 77, because the 6-byte
// head is counted but not written.
int CPrivate_Protocol::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool bigEndian = GetProcoByteOrder(kProtocolType);
    _tagCCModule record;
    ResetCCModule(record);
    tagPrivateProtocolData data;
    FillBlockHeader(cplType, bigEndian, &record);
    record.usItemCount = 0;
    record.header.ulLength += 6;
    data.extensionLength = isNormalDn ? 8 : 0;
    data.deviceCount = quint8(getSonSize());
    // The compare record states the normal length of the data part but
    // carries only the device block; its tail stays zero.
    record.ulDataLength = kDataHeadSize + kDeviceBlockSize + (isNormalDn ? kExtensionSize : 0);
    record.pData = reinterpret_cast<char*>(&data);
    record.header.ulLength += record.ulDataLength;
    if (isNormalDn)
        record.header.ulLength += FillAddDnLoadInfo(cplType, bigEndian, record);
    record.usSubRecordCount = 0;
    record.usChildRecordCount = quint16(getSonSize());
    // The two 16-bit counts that close the record.
    record.header.ulLength += 4;
    const quint32 own = record.header.ulLength;
    if (isNormalDn) {
        // own stays the size of this record alone, while the header states the running total
        // including it: with 200 already counted and 99 own bytes the field says 299 and the
        // buffer still has 99.
        m_uiConfigDataLen += own;
        record.header.ulLength = m_uiConfigDataLen;
    }
    char* bytes = BuildDownloadBuffer(bigEndian, own, &record, isNormalDn);
    if (isNormalDn) {
        // The normal buffer is handed over and not deleted here; the compare branch copies its
        // bytes into a QByteArray and frees the array itself.
        setDownloadBuffer(bytes, own);
    } else {
        storeCompareRecord(QByteArray(bytes, int(own)));
        delete[] bytes;
    }
    ReleaseCCModule(record);
    return 0;
}

bool CPrivate_Protocol::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(subTabIndex)
    if (strName.isEmpty())
        strName = getModuleName();
    // createTab gets the address of the pointer, so it can replace it; a null afterwards ends the
    // opening with false.
    createTab(&pTab);
    if (!pTab)
        return false;
    HWAddNodeInfoTab(pTab, QStringLiteral("Private_Protocol"), QStringLiteral("协议"), QStringLiteral("私有协议"));
    addDiagnoseView(pTab);
    setSubEdited(pTab, getIsEdit());
    pTab->show();
    return true;
}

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

#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <QStandardItemModel>
#include <QTabWidget>
#include <QtEndian>

#include <cstring>

namespace {

const QString kModel = QStringLiteral("PrivateProtocol");

// Bytes of the data part: the head (int32, two bytes), the extension block
// of a normal download (int32 length and two words) and the device block.
constexpr quint32 kDataHeadSize = 6;
constexpr quint32 kExtensionSize = 12;
constexpr quint32 kDeviceBlockSize = 20;

template <typename T>
void putLE(char* buffer, uint& pos, T value)
{
    qToLittleEndian(value, buffer + pos);
    pos += sizeof(T);
}

}  // namespace

CPrivate_Protocol::CPrivate_Protocol(QObject* parent) : CProcotol(parent)
{
    init(kModel);
    setModuleFileName();
    setProtocolType(kProtocolType);
}

CPrivate_Protocol::~CPrivate_Protocol() = default;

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
    QList<uint> used;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            used << child->getModuleAddress().toUInt();  // not a number: 0, which blocks nothing
    for (uint address = kMinAddress; address <= kMaxAddress; ++address)
        if (!used.contains(address))
            return QString::number(address);
    return QString();
}

bool CPrivate_Protocol::addSubObject(QString& name, CUnknown*& parent)
{
    if (!m_pFrameContainer || !m_pFrameContainer->getDataContainer())
        return false;
    parent = this;
    QStringList models;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            models << child->getModuleName();
    if (models.size() >= kMaxDevices) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                     QStringLiteral("已达到最大设备数量%1个，不允许添加设备！").arg(kMaxDevices));
        return false;
    }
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
    const int max = CProtocolInfo::getInstance()->GetCommnuMaxNum(CAppGlobalFunc::GetMainControlName(), className);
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
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    h.usPortCode = 0;
    h.usModuleType = kProtocolType;
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
}

char* CPrivate_Protocol::BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn,
                                             const tagPrivateProtocolData& data)
{
    auto* buffer = new char[length]();
    if (!record)
        return buffer;
    // The writer is little-endian whatever the mark says; it checks every
    // part against the length it was given.
    uint pos = 0;
    auto fits = [&](uint more) { return pos + more <= length; };
    if (!fits(kCCHeaderSize))
        return buffer;
    pos += uint(WriteCCRecordHeader(record->header, false, buffer));
    if (!fits(6))
        return buffer;
    putLE<qint16>(buffer, pos, qint16(record->usItemCount));
    putLE<qint32>(buffer, pos, qint32(record->ulDataLength));
    if (isNormalDn) {
        if (!fits(18))
            return buffer;
        putLE<qint32>(buffer, pos, data.reserved);
        buffer[pos++] = char(data.format);
        buffer[pos++] = char(data.link);
        putLE<qint32>(buffer, pos, data.extensionLength);
        putLE<qint32>(buffer, pos, data.extensionWord1);
        putLE<qint32>(buffer, pos, data.extensionWord2);
        if (data.extensionLength > 8 && data.extensionBytes) {
            const uint extra = uint(data.extensionLength - 8);
            if (!fits(extra))
                return buffer;
            std::memcpy(buffer + pos, data.extensionBytes, extra);
            pos += extra;
        }
    }
    if (!fits(kDeviceBlockSize))
        return buffer;
    buffer[pos++] = char(data.reservedByte);
    buffer[pos++] = char(data.deviceCount);
    std::memcpy(buffer + pos, data.reserved2, sizeof data.reserved2);
    pos += sizeof data.reserved2;
    if (isNormalDn) {
        if (!fits(4 + 5 * record->ulAddDnCount))
            return buffer;
        SaveCompileAddDnData(bigEndian, pos, *record, buffer);
    }
    if (!fits(4))
        return buffer;
    putLE<qint16>(buffer, pos, qint16(record->usSubRecordCount));
    putLE<qint16>(buffer, pos, qint16(record->usChildRecordCount));
    return buffer;
}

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
    record.header.ulLength += record.ulDataLength;
    if (isNormalDn)
        record.header.ulLength += FillAddDnLoadInfo(cplType, bigEndian, record);
    record.usSubRecordCount = 0;
    record.usChildRecordCount = quint16(getSonSize());
    record.header.ulLength += 4;
    const quint32 own = record.header.ulLength;
    if (isNormalDn) {
        m_uiConfigDataLen += own;
        record.header.ulLength = m_uiConfigDataLen;
    }
    char* bytes = BuildDownloadBuffer(bigEndian, own, &record, isNormalDn, data);
    if (isNormalDn) {
        setDownloadBuffer(bytes, own);
    } else {
        if (QHWContainer* hw = GetCurHWContainer()) {
            tagHWDevInfo*& info = hw->currentDevInfos()[ObjectID()];
            if (!info)
                info = new tagHWDevInfo;
            info->data = QByteArray(bytes, int(own));
        }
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
    createTab(&pTab);
    if (!pTab)
        return false;
    HWAddNodeInfoTab(pTab, QStringLiteral("Private_Protocol"), QStringLiteral("协议"), QStringLiteral("私有协议"));
    addDiagnoseView(pTab);
    setSubEdited(pTab, getIsEdit());
    pTab->show();
    return true;
}

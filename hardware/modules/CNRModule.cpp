#include "modules/CNRModule.h"

#include "core/CCModule.h"
#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"
#include "core/NodeUi.h"
#include "core/PLCChannel.h"
#include "core/QHWContainer.h"

#include <base/Local8.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>

#include <QDataStream>
#include <QDebug>
#include <QSet>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtEndian>

#include <cstring>

namespace {

const char* const kAllocFailure = "call AllocInOutMem() assigned InOut memroy failue.";

// The default value of a parameter descriptor as the item keeps it.
void storeNumber(_tagCCParam& item, qint32 value)
{
    switch (item.ValueLength) {
    case 1: item.Value[0] = quint8(value); break;
    case 2: qToLittleEndian(quint16(value), item.Value); break;
    case 4: qToLittleEndian(quint32(value), item.Value); break;
    default: break;
    }
}

// The fixed defaults of the QervTCP master under application versions 2 and 4.
bool qervDefault(quint8 version, quint32 id, qint32& value)
{
    struct Row { quint32 id; qint32 v2; qint32 v4; };
    static const Row rows[] = {{10083, 50, 10}, {10088, 30, 20}, {10084, 0, 0}, {10089, 50, 100}};
    if (version != 2 && version != 4)
        return false;
    for (const Row& r : rows)
        if (r.id == id) {
            value = version == 2 ? r.v2 : r.v4;
            return true;
        }
    return false;
}

}  // namespace

CNRModule::CNRModule(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("NRModule"));
    m_byModuleCategory = Device;
    setModuleAddress(QStringLiteral("0"));
}

CNRModule::~CNRModule()
{
    m_pModuleInfo = nullptr;
    removeChannelVars();
    releaseChannels();
    releaseIOOffsets();
}

void CNRModule::releaseChannels()
{
    qDeleteAll(m_mapChannels);
    m_mapChannels.clear();
    m_usChannelCount = 0;
}

void CNRModule::releaseParamItems()
{
    qDeleteAll(m_listParamItems);
    m_listParamItems.clear();
    m_usParamItemCount = 0;
}

void CNRModule::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".AHC"));
}

void CNRModule::lookUpModuleInfo()
{
    m_pModuleInfo = QHWCatalogContainer::getInstance()->GetPLCInfo(getModuleName());
}

bool CNRModule::loadModuleSizes()
{
    CModCFG* reader = QHWCatalogContainer::getInstance()->m_pModCfg;
    if (!reader)
        return false;
    const QString path = GetHWFileDir() + QStringLiteral("Target/HardWare/PCBasedIO/") + m_strModuleFileName;
    if (reader->GetAllModulesInfo(path) != 1)
        return false;
    if (m_pModuleInfo) {
        m_iInputBitSize = m_pModuleInfo->InputSize * 8;
        m_iOutputBitSize = m_pModuleInfo->OutputSize * 8;
        SetDiagBitSize(uint(m_pModuleInfo->DiagnosisSize) * 8u);
        qDebug() << "Diagnose Size :" << m_pModuleInfo->DiagnosisSize;
        qDebug() << "Input Size :" << m_iInputBitSize / 8;
        qDebug() << "Output Size :" << m_iOutputBitSize / 8;
    }
    return true;
}

bool CNRModule::AllocInOutMem()
{
    m_pModuleInfo = QHWCatalogContainer::getInstance()->GetPLCInfo(getModuleName());
    if (!m_pModuleInfo)
        return false;
    releaseParamItems();
    releaseChannels();
    const tagCFG_MOD_INFO& info = *m_pModuleInfo;
    const bool qerv = getModuleName().compare(QLatin1String("QervTCP_Master"), Qt::CaseInsensitive) == 0;
    const quint8 version = qerv ? CAppGlobalFunc::GetAppVersion() : 0;
    m_usParamItemCount = qint16(info.ParamCount);
    for (int i = 0; i < info.ParamCount; ++i) {
        auto* item = new _tagCCParam;
        m_listParamItems.append(item);
        const tagCFG_PARAM& entry = info.Params[i];
        if (entry.SectionCount == 0 || !entry.Sections)
            continue;
        const tagCFG_PARAM_SECTION& d = entry.Sections[0];
        const QString type = vp::local8::fromField(d.Type, sizeof d.Type);
        item->ParamId = quint32(d.Id);
        item->ItemNo = quint16(i + 1);
        item->Flag = 0;
        item->DataType = quint16(HWGetEnumValueOfType(type));
        quint32 length = quint32(qMax(0, HWGetSizeOfType(type)));
        if (d.Class == 2)
            length = d.String.Length;
        if (length == 0)
            continue;
        QByteArray zero(int(length), '\0');
        item->setValue(zero.constData(), length);
        if (d.Class == 2) {
            if (d.String.Text)
                std::memcpy(item->Value, d.String.Text, qMin<size_t>(length, std::strlen(d.String.Text)));
            continue;
        }
        qint32 value = d.Simple.Default;
        if (d.Class == 1) {
            value = 0;
            const qint32 pick = d.Symbolic.Default;
            if (pick >= 1 && quint32(pick) <= d.Symbolic.SymbolCount && d.Symbolic.Symbols)
                value = d.Symbolic.Symbols[pick - 1].Value;
        }
        qervDefault(version, item->ParamId, value);
        storeNumber(*item, value);
    }
    m_iInputBitSize = info.InputSize * 8;
    m_iOutputBitSize = info.OutputSize * 8;
    m_usChannelCount = info.ChannelCount;
    for (int i = 0; i < info.ChannelCount && info.Channels; ++i) {
        auto* channel = new CPLCChannel;
        channel->initFromConfig(&info.Channels[i], quint16(i + 1), qint8(ObjectID() & 0xFF));
        m_mapChannels.insert(quint16(i + 1), channel);
    }
    if (allocIOOffsets() == -1)
        throw QString::fromLatin1(kAllocFailure);
    assignChannelAddresses();
    CreateChannelVar();
    return true;
}

int CNRModule::allocIOOffsets()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return 1;
    if (m_iInputBitSize / 8 != 0) {
        tagOffsetMemoryInfo request;
        request.ulSize = quint32(m_iInputBitSize / 8);
        const int at = hw->AllocOffset(0, 0, &request, 1);
        if (at == -1)
            return -1;
        m_iInputBitOffset = at * 8;
    }
    if (m_iOutputBitSize / 8 != 0) {
        tagOffsetMemoryInfo request;
        request.ulSize = quint32(m_iOutputBitSize / 8);
        const int at = hw->AllocOffset(0, 0, &request, 2);
        if (at == -1) {
            // The input block found a place: it is not kept by a module that
            // could not be placed.
            releaseIOOffsets();
            m_iInputBitOffset = -1;
            return -1;
        }
        m_iOutputBitOffset = at * 8;
    }
    return 0;
}

void CNRModule::releaseIOOffsets()
{
    HWRecycleIOAreas(m_iInputBitOffset, m_iInputBitSize, m_iOutputBitOffset, m_iOutputBitSize);
}

bool CNRModule::assignChannelAddresses()
{
    if (m_iInputBitOffset == -1 && m_iOutputBitOffset == -1)
        return false;
    qint64 cursor[3] = {0, m_iInputBitOffset, m_iOutputBitOffset};
    for (CPLCChannel* channel : qAsConst(m_mapChannels)) {
        if (!channel || (channel->direction != 1 && channel->direction != 2))
            continue;
        qint64& at = cursor[channel->direction];
        if (channel->typeName.isEmpty()) {
            at += channel->gapBits;
            continue;
        }
        const int size = HWGetSizeOfType(channel->typeName);
        if (size > 0) {
            const int align = qMin(size, int(HWMemAlignment())) * 8;
            at = (at + align - 1) / align * align;
        }
        channel->UpdateAddressAndVar(int(at));
        at += size > 0 ? size * 8 : 1;
        if (channel->isSpecialChannel())
            if (CStation* station = CAppGlobalFunc::GetStation())
                station->SpecialChannelMap().insert(channel->address.toUpper(), channel->name);
    }
    return true;
}

void CNRModule::CreateChannelVar()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    for (CPLCChannel* channel : qAsConst(m_mapChannels))
        if (!channel || !channel->CreatePhysicalPoint(*hw->GetPhyVars(), int(ObjectID())))
            qDebug() << "CreateChannelVar() failure";
}

void CNRModule::removeChannelVars()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    auto* points = hw->GetPhyVars();
    for (CPLCChannel* channel : qAsConst(m_mapChannels)) {
        if (!channel)
            continue;
        const QString key = channel->name.toUpper();
        if (station) {
            station->GetCrossTable().SetPOUFlag(key);
            station->GetCrossTable().SetPOUFlag(channel->address);
        }
        // Only the module's own point goes: a point of that name owned by
        // another node stays.
        CPhysicalPointDB* point = points->value(key, nullptr);
        if (point && point->m_iModuleID == int(ObjectID())) {
            points->remove(key);
            delete point;
        }
    }
}

bool CNRModule::isCanDelete() const
{
    return GetProMgrDockWin() && GetMainWinEditFlag() != 0;
}

void CNRModule::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit())
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
}

// --- project stream ----------------------------------------------------------

int CNRModule::save(QDataStream& s)
{
    CModule::save(s);
    s << quint16(m_listParamItems.size());
    const _tagCCParam empty;
    for (const _tagCCParam* item : qAsConst(m_listParamItems))
        vp::hw::writeParamItem(s, item ? *item : empty);
    s << qint16(m_mapChannels.size());
    for (CPLCChannel* channel : qAsConst(m_mapChannels))
        channel->save(s);
    s << m_iInputBitOffset << m_iInputBitSize << m_iOutputBitOffset << m_iOutputBitSize;
    return 0;
}

int CNRModule::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    releaseParamItems();
    releaseChannels();
    const qint64 left = s.device() ? s.device()->bytesAvailable() : 0;
    quint16 items = 0;
    s >> items;
    // Each item takes at least 13 bytes: a count beyond the bytes left is a
    // damaged stream.
    if (s.status() != QDataStream::Ok || (s.device() && qint64(items) * 13 > left)) {
        refuse(s);
        return 0;
    }
    for (int i = 0; i < items; ++i) {
        auto* item = new _tagCCParam;
        m_listParamItems.append(item);
        if (!vp::hw::readParamItem(s, *item)) {
            refuse(s);
            return 0;
        }
    }
    m_usParamItemCount = qint16(items);
    qint16 channels = 0;
    s >> channels;
    // A channel takes at least 36 bytes (empty texts, no items, no gap field).
    if (s.status() != QDataStream::Ok || channels < 0 ||
        (s.device() && qint64(channels) * 36 > s.device()->bytesAvailable())) {
        refuse(s);
        return 0;
    }
    for (int i = 0; i < channels; ++i) {
        auto* channel = new CPLCChannel;
        channel->load(s);
        if (s.status() != QDataStream::Ok || m_mapChannels.contains(quint16(channel->channelNo))) {
            delete channel;
            refuse(s);
            return 0;
        }
        m_mapChannels.insert(quint16(channel->channelNo), channel);
    }
    m_usChannelCount = quint16(m_mapChannels.size());
    s >> m_iInputBitOffset >> m_iInputBitSize >> m_iOutputBitOffset >> m_iOutputBitSize;
    if (s.status() == QDataStream::Ok &&
        (m_iInputBitSize < 0 || m_iOutputBitSize < 0 || m_iInputBitOffset < -1 || m_iOutputBitOffset < -1))
        refuse(s);
    return 0;
}

// --- download record -----------------------------------------------------------

void CNRModule::fillModuleHeader(_tagCCModule& record, bool swapDiag)
{
    _tagCCRecordHeader& h = record.header;
    h.byByteOrder = 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'M';
    h.ulObjectId = m_pModuleInfo ? quint32(m_pModuleInfo->Id) : ObjectID();
    h.usPortCode = 0xFFFF;
    h.usModuleType = m_byModuleCategory != Controller ? 23 : 0;
    h.usKind1 = 0xFFFF;
    h.byKind2 = 0;
    h.ulAddress = 0xFFFFFFFFu;
    h.byKind3 = 0;
    h.ulKind4 = quint32(m_iInputBitOffset);
    h.ulInputBits = quint32(m_iInputBitSize);
    h.ulKind5 = quint32(m_iOutputBitOffset);
    h.ulOutputBits = quint32(m_iOutputBitSize);
    h.byDiagArea = getDiagnose() ? getDiagnose()->m_byArea : 5;
    h.ulDiagBitOffset = swapDiag ? qbswap(GetDiagBitOffset()) : GetDiagBitOffset();
    h.ulDiagBitSize = swapDiag ? qbswap(GetDiagBitSize()) : GetDiagBitSize();
}

uint CNRModule::fillChannelEntries(_tagCCModule& record)
{
    qDebug() << "PLC Moudle = " << DisplayName();
    delete[] record.pSubRecords;
    record.pSubRecords = nullptr;
    record.usSubRecordCount = quint16(m_mapChannels.size());
    if (m_mapChannels.isEmpty())
        return 0;
    record.pSubRecords = new _tagCCSubRecord[m_mapChannels.size()];
    uint bytes = 0;
    int i = 0;
    for (const CPLCChannel* channel : qAsConst(m_mapChannels)) {
        _tagCCSubRecord& e = record.pSubRecords[i++];
        e.by1 = 'C';
        e.ul2 = quint32(channel->typeCode);
        e.us3 = quint16(channel->channelNo);
        e.ul4 = quint32(channel->direction);
        e.us5 = quint16(HWGetEnumValueOfType(channel->typeName));
        e.ul6 = quint32(channel->bitOffset);
        e.usItemCount = quint16(qMax<qint16>(0, channel->itemCount));
        qDebug() << "PLC Channle BitOffset = " << channel->bitOffset;
        bytes += kCCSubRecordHeadSize;
        if (e.usItemCount) {
            e.pItems = new _tagCCParam[e.usItemCount];
            bytes += uint(channel->FillDnLoadParamItems(e.pItems));
        }
    }
    return bytes;
}

quint32 CNRModule::fillModuleDataPart(_tagCCModule& record, QByteArray& data)
{
    data = QByteArray(17, '\0');
    data[8] = char(quint8(getModuleAddress().toUInt()));
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    return record.ulDataLength;
}

int CNRModule::CreateDownLoadData(char cplType, bool isNormalDn)
{
    _tagCCModule record;
    ResetCCModule(record);
    fillModuleHeader(record, false);
    record.header.ulLength += 2;
    record.header.ulLength += FillParamPart(this, cplType, false, record);
    QByteArray data;
    record.header.ulLength += fillModuleDataPart(record, data) + 4;
    record.header.ulLength += fillChannelEntries(record);
    // FinishDownLoadRecord adds the change entries and the trailer and checks
    // the written bytes against this count: a record that would come out
    // with another length fails the node (reported as 3675), it is never
    // dropped silently.
    const int result = FinishDownLoadRecord(cplType, isNormalDn, false, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

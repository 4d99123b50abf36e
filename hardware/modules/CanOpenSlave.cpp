// The CANopen slave node: its logic device, channels and areas from the
// enabled PDOs, the heartbeat check, the node id and the project stream.
#include "modules/CanOpenSlave.h"

#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "fieldbus/canopen/CErrorControlView.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "fieldbus/canopen/GeneralPropertiesView.h"
#include "ports/CANopenMaster.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/ProjectStream.h>

#include <QComboBox>
#include <QDataStream>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {

// The smallest channel record: five null texts, the number, the type, the
// reserved field, the bit offset, length and direction.
constexpr int kMinChannelBytes = 5 * 4 + 2 + 4 + 4 + 4 + 1 + 1;

// Places an object of `bits` bits at a cursor relative to its area's start
// and returns its first bit. An object of 8 bits and more starts on a
// multiple of its whole bytes; a shorter one is packed into the byte at the
// cursor when it fits there, else into the next one.
quint32 placeObject(quint32& cursor, quint32 bits)
{
    // With the cursor at bit 3, a 16-bit object first moves to byte 1, then up to byte 2 as a
    // multiple of its width. The result is bit 16 and the cursor ends at 32.
    if (bits >= 8) {
        const quint32 width = bits / 8;
        quint32 byte = (cursor + 7) / 8;
        byte = (byte + width - 1) / width * width;
        cursor = byte * 8 + bits;
        return byte * 8;
    }
    // At cursor 6 a 4-bit object would cross the byte border (6 + 4 > 8), so it starts at bit 8
    // and leaves the cursor at 12. At cursor 3 a single bit stays at 3.
    if (cursor % 8 + bits > 8)
        cursor = (cursor + 7) / 8 * 8;
    const quint32 start = cursor;
    cursor += bits;
    return start;
}

quint32 bitLength(const PdoMappingObject& entry)
{
    // The length is held to eight bits like the channel's bitSize; text that is not a number gives
    // 0.
    return quint32(quint8(entry.bitSizeText.toUInt()));
}

}  // namespace

CCanOpenSlave::CCanOpenSlave(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("CANopenSlave"));
    setModuleCategory(Device);
    setModuleKind(25);
    setModuleAddress(QStringLiteral("1"));
}

CCanOpenSlave::~CCanOpenSlave()
{
    // The master files its heartbeat entry under this slave's address, so the entry is removed
    // while address and parent can still be read.
    if (CCANopenMaster* m = master())
        m->removeHeartbeatConsumer(getModuleAddress());
    if (m_pLogicDevice) {
        // The view lets go of the logic device before it is deleted; otherwise it would keep a
        // pointer to freed memory.
        if (m_pGeneralView)
            m_pGeneralView->clearDeviceRef(false);
        delete m_pLogicDevice;
        m_pLogicDevice = nullptr;
    }
    // A deleted slave's channel variables and areas are free again.
    releaseChannelVars();
    releaseAreas();
    // Must follow releaseChannelVars, which reads names and addresses from the channels. The map
    // holds the same pointers as the list, so only the list is deleted.
    qDeleteAll(m_channels);
    m_channels.clear();
    m_channelMap.clear();
}

CCANopenMaster* CCanOpenSlave::master() const
{
    // Gives null when the parent is no CANopen master, so callers have to test the result.
    return qobject_cast<CCANopenMaster*>(parent());
}

void CCanOpenSlave::setDeviceDescName(const QString& path)
{
    setModuleFileNameText(path);
}

void CCanOpenSlave::CreateDiagnoseInfor(QString text)
{
    Q_UNUSED(text)
    CUnknown::CreateDiagnoseInfor(QStringLiteral("CANopenSlave"));
}

bool CCanOpenSlave::isCanDelete() const
{
    return GetProMgrDockWin() && GetMainWinEditFlag() != 0;
}

void CCanOpenSlave::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit())
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
}

// --- the logic device ----------------------------------------------------------------

bool CCanOpenSlave::AllocInOutMem()
{
    // Creates the logic device from the registered device description. A device not yet known by
    // its module name is loaded from the slave's EDS file and looked up once more; if that fails
    // too, false is returned and the previous logic device stays in place.
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    if (!registry)
        return false;
    auto* device = qobject_cast<CanOpenSlaveDevice*>(registry->findDevice(getModuleName()));
    if (!device) {
        registry->loadEdsFiles({m_strModuleFileName});
        device = qobject_cast<CanOpenSlaveDevice*>(registry->findDevice(getModuleName()));
        if (!device)
            return false;
    }
    delete m_pLogicDevice;
    m_pLogicDevice = new CanOpenSlaveLogicDevice(this);
    m_pLogicDevice->deviceDescName = device->name;
    // The EMCY COB-ID of the EDS is resolved for the node id.
    m_pLogicDevice->properties.nodeId = getModuleAddress();
    m_pLogicDevice->initFromEds();
    // Set a second time so that the node id equals the module address, whatever initFromEds left
    // there, before the PDO mappings are built.
    m_pLogicDevice->properties.nodeId = getModuleAddress();
    m_pLogicDevice->initPdoMappings();
    m_pLogicDevice->initDeviceParameters();
    m_pLogicDevice->properties.logicName = device->name;
    m_pLogicDevice->properties.fourthText.clear();
    // 50 ms and a consumer time of 100 ms, or, under a slower task, the
    // shortest times the compile's heartbeat check takes: a producer time of
    // one task cycle and a consumer time one cycle longer.
    CCANopenMaster* m = master();
    // A cycle of 20 ms gives a producer time of 50 and a consumer time of max(100, 70) = 100; a
    // cycle of 80 ms gives 80 and 160. Without a master the cycle counts as -1, the producer time
    // is 50 and no consumer is added.
    const int cycle = m ? m->taskCycleMs() : -1;
    const int producer = qMax(50, cycle);
    m_pLogicDevice->properties.heartbeatProducerTime = producer;
    if (m)
        m->addHeartbeatConsumer(getModuleAddress(), qMax(100, cycle + producer));
    connect(m_pLogicDevice, &CanOpenLogicDevice::ChannleChanged, this, &CCanOpenSlave::onChannelDataChange,
            Qt::UniqueConnection);
    return true;
}

// --- channels and areas -----------------------------------------------------------------

void CCanOpenSlave::releaseChannelVars()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    auto* points = hw->GetPhyVars();
    for (const CModbusChannel* channel : qAsConst(m_channels)) {
        const QString key = channel->name.toUpper();
        if (station) {
            // Flags are set under the upper-case name and under the address, whether or not a
            // point of this slave is found below.
            station->GetCrossTable().SetPOUFlag(key);
            station->GetCrossTable().SetPOUFlag(channel->address);
        }
        // Only the slave's own point goes: one of that name another node
        // made stays.
        CPhysicalPointDB* point = points->value(key, nullptr);
        if (point && point->m_iModuleID == qint32(ObjectID())) {
            // The entry leaves the map before the point is deleted, so the map holds no dangling
            // pointer.
            points->remove(key);
            delete point;
        }
    }
}

void CCanOpenSlave::releaseAreas()
{
    HWRecycleIOAreas(m_iInputBitOffset, m_iInputBitSize, m_iOutputBitOffset, m_iOutputBitSize);
}

// Rehearses the layout with the same placeObject calls, in the same order, that createChannels
// makes later. Both must follow one rule, or channels could reach beyond the allocated area.
void CCanOpenSlave::computeAreaSizes()
{
    quint32 inputs = 0, outputs = 0;
    if (m_pLogicDevice)
        for (const PdoMappingInstance& pdo : qAsConst(m_pLogicDevice->pdoMappings)) {
            if (!pdo.valid)
                continue;
            for (const PdoMappingObjectRef& sub : pdo.subObjects) {
                const PdoMappingInstance* entry = AsPdoMappingInstance(sub);
                if (!entry)
                    continue;
                placeObject(pdo.direction == 1 ? inputs : outputs, bitLength(*entry));
            }
        }
    // Sizes are rounded up to whole 32-bit units: 33 or 40 bits become 64, and 0 stays 0.
    m_iInputBitSize = qint32((inputs + 31) & ~31u);
    m_iOutputBitSize = qint32((outputs + 31) & ~31u);
}

void CCanOpenSlave::allocateAreas()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    bool full = false;
    auto place = [&](qint32 size, qint32& offset, quint8 area) {
        // A direction without objects requests nothing and leaves its offset as it was.
        if (size / 8 <= 0)
            return;
        tagOffsetMemoryInfo request;
        // The allocator works in bytes, the members in bits: 64 bits are requested as 8 bytes, and
        // a returned byte 10 is stored as bit offset 80. A negative result is stored as -1, which
        // createChannels and checkIQAddressOffset look for.
        request.ulSize = quint32(size / 8);
        const int at = hw->AllocOffset(0, 0, &request, area);
        if (at < 0) {
            offset = -1;
            full = true;
            return;
        }
        offset = at * 8;
    };
    place(m_iInputBitSize, m_iInputBitOffset, 1);
    place(m_iOutputBitSize, m_iOutputBitOffset, 2);
    // Reported after both attempts, so two failed areas produce one message.
    if (full)
        HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("错误"), QStringLiteral("数据区超范围，不可分配!"));
}

void CCanOpenSlave::createChannels()
{
    // Existing channels are never added to; onChannelDataChange empties the list and the map
    // before calling.
    if (!m_pLogicDevice || !m_channels.isEmpty())
        return;
    quint16 number = 1;
    // Each direction has its own cursor, and it runs on across PDOs, so objects of successive PDOs
    // follow one another in the area.
    quint32 cursor[2] = {0, 0};
    for (PdoMappingInstance& pdo : m_pLogicDevice->pdoMappings) {
        if (!pdo.valid)
            continue;
        const int direction = pdo.direction == 1 ? 1 : 2;
        const qint32 base = direction == 1 ? m_iInputBitOffset : m_iOutputBitOffset;
        for (const PdoMappingObjectRef& sub : pdo.subObjects) {
            PdoMappingInstance* entry = AsPdoMappingInstance(sub);
            if (!entry) {
                HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("Error"), QStringLiteral("NULL == pdoMappingObject"));
                return;
            }
            const quint32 bits = bitLength(*entry);
            // An area that found no place has no channels.
            if (base < 0) {
                // Channel numbers begin at 1, so 0 marks an object without a channel.
                entry->channelNumber = 0;
                continue;
            }
            auto* channel = new CModbusChannel(this);
            channel->comment = entry->parameterName;
            channel->channelNo = qint16(number++);
            channel->MakeDefaultVarName();
            channel->direction = quint8(direction);
            channel->typeId = CanOpenHelper::typeClassFromString(entry->dataType);
            // The default value is set under the type class of the entry's data type, before the
            // switch below replaces typeId by one chosen from the length. Lengths other than 1, 8,
            // 16 and 32 keep the class of the data type.
            channel->setValueText(channel->typeId, entry->defaultValue);
            channel->bitSize = quint8(bits);
            switch (bits) {
            case 1: channel->typeId = 0; break;
            case 8: channel->typeId = 2; break;
            case 16: channel->typeId = 3; break;
            case 32: channel->typeId = 5; break;
            default: break;
            }
            m_channels.append(channel);
            m_channelMap.insert(quint16(channel->channelNo), channel);
            entry->channelNumber = channel->channelNo;
            // Positions are relative to the area, then moved by its base. With base 80, an 8-bit
            // object lands on bit 80 (byte 10), and a following 16-bit one on bit 96 (byte 12),
            // because relative byte 1 is rounded up to 2.
            const quint32 at = quint32(base) + placeObject(cursor[direction - 1], bits);
            if (bits >= 8) {
                entry->offsetText = QString::number(at / 8);
                entry->unitText = QStringLiteral("Byte");
            } else {
                // A packed object keeps its bit, so the record's offsets
                // agree with the channel's address.
                entry->offsetText = QString::number(at);
                entry->unitText = QStringLiteral("Bit");
            }
            channel->bitOffset = qint32(at);
            // The address takes byte and bit apart: bit 83 becomes byte 10, bit 3.
            channel->setIECAddress(direction, int(at / 8), int(at % 8));
        }
    }
}

void CCanOpenSlave::createPoints()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    for (CModbusChannel* channel : qAsConst(m_channels))
        channel->CreatePhysicalPoint(*hw->GetPhyVars());
}

void CCanOpenSlave::onChannelDataChange()
{
    // The order matters: variables are released while the channels still exist, and areas while
    // the members still hold the old offsets and sizes. Only then are sizes computed, areas
    // allocated, and channels built on the new offsets, followed by their points.
    releaseChannelVars();
    releaseAreas();
    qDeleteAll(m_channels);
    m_channels.clear();
    m_channelMap.clear();
    computeAreaSizes();
    allocateAreas();
    createChannels();
    createPoints();
    if (QStandardItemModel* model = channelModel()) {
        // Clearing a QStandardItemModel also removes its headers, so the model is filled anew and
        // the view settings are applied again.
        model->clear();
        fillChannelModel(model);
        applyChannelViewSettings();
    }
    onProjectCompile(true);
}

bool CCanOpenSlave::checkIQAddressOffset()
{
    // An offset of -1 is a failure only together with a size: a slave without outputs has offset
    // -1 and size 0 at most and passes.
    if ((m_iInputBitOffset == -1 && m_iInputBitSize != 0) || (m_iOutputBitOffset == -1 && m_iOutputBitSize != 0)) {
        OutputHWCompileError(3679, 0, objectName() + QStringLiteral(" 无法分配偏移，空间不足"), this, -1, -1);
        return false;
    }
    return true;
}

// --- compile ------------------------------------------------------------------------

bool CCanOpenSlave::checkHeartbeat()
{
    CCANopenMaster* m = master();
    // A negative cycle must be turned away here, since the conversion to unsigned below would make
    // it a huge number.
    if (!m || !m_pLogicDevice || m->taskCycleMs() < 0)
        return false;
    const quint32 cycle = quint32(m->taskCycleMs());
    const quint32 producer = quint32(m_pLogicDevice->properties.heartbeatProducerTime);
    const QString text = QStringLiteral("%1[%2]%3");
    // Both times are checked: one compile reports both faults.
    bool ok = true;
    if (producer < cycle) {
        OutputHWCompileError(3700, 0,
                             text.arg(QStringLiteral("从站设备"), objectName(),
                                      QStringLiteral("的心跳报文发送周期必须大于等于IEC任务周期")),
                             this, -1, -1);
        ok = false;
    }
    const CanOpenMasterLogicDevice* md = m->logicDevice();
    // The consumer time is filed under the node id; a missing entry counts as 0 and is reported
    // like a time that is too short.
    const quint32 consumer = md ? quint32(md->heartbeatConsumers.value(m_pLogicDevice->properties.nodeId, 0)) : 0;
    // With a cycle of 20 ms and a producer time of 50 ms, the consumer time must be at least 70
    // ms.
    if (consumer < cycle + producer) {
        OutputHWCompileError(
            3701, 0,
            text.arg(QStringLiteral("从站设备"), objectName(),
                     QStringLiteral("的主站心跳报文检测周期必须至少大于等于从站心跳报文发送周期一个IEC任务周期")),
            this, -1, -1);
        ok = false;
    }
    return ok;
}

int CCanOpenSlave::compile(char cplType)
{
    if (!m_pLogicDevice) {
        OutputHWCompileError(3673, 0, QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()), this, -1, -1);
        return -1;
    }
    if (!checkHeartbeat())
        return -1;
    if (CModule::compile(cplType) != 0)
        return -1;
    // Cleared only after all checks and the base compile have passed, so a failed compile remains
    // pending.
    m_bNeedCompile = false;
    return 0;
}

// --- node id and parameters ---------------------------------------------------------------

void CCanOpenSlave::UpdateAddress()
{
    if (!m_pLogicDevice)
        return;
    // Until the last step the module still holds the old address and the logic device already the
    // new one; that pair is what lets the master's entry be moved.
    const QString old = getModuleAddress();
    const QString now = m_pLogicDevice->properties.nodeId;
    if (CCANopenMaster* m = master()) {
        if (CanOpenMasterLogicDevice* md = m->logicDevice()) {
            QMap<QString, int>& map = md->heartbeatConsumers;
            // An entry already present under the new id is kept. Otherwise the time moves along:
            // "1" with 100 becomes "5" with 100.
            if (!map.contains(now) && map.contains(old))
                map.insert(now, map.take(old));
        }
        m->refreshErrorControlView();
    }
    setModuleAddress(now);
    onProjectCompile(true);
}

void CCanOpenSlave::onDeviceParaChange()
{
    // Works only as a slot: the widget that sent the signal names its parameter in the ObjectID
    // property, and a direct call without a sender does nothing.
    QObject* from = sender();
    if (!from)
        return;
    const QString id = from->property("ObjectID").toString();
    QMap<QString, QString>& params = getModuleParmeter();
    if (auto* spin = qobject_cast<QSpinBox*>(from)) {
        params.insert(id, QString::number(spin->value()));
        // The spin box with this id also sets the module address, besides storing its parameter.
        if (id == QLatin1String("10000"))
            setModuleAddress(spin->text());
    } else if (auto* radio = qobject_cast<QRadioButton*>(from)) {
        params.insert(id, radio->property("VALUE").toString());
    } else if (auto* combo = qobject_cast<QComboBox*>(from)) {
        params.insert(id, combo->currentText());
    } else {
        // Other kinds of widget store nothing and ask for no compile.
        return;
    }
    onProjectCompile(true);
}

// --- project stream ------------------------------------------------------------------------

int CCanOpenSlave::save(QDataStream& s)
{
    // The order of writing is the stream format: base data, four area values, logic device,
    // channel count, channels, then the sons. load reads the same sequence, so a change here needs
    // its match there.
    CModule::save(s);
    s << m_iInputBitOffset << m_iInputBitSize << m_iOutputBitOffset << m_iOutputBitSize;
    // A slave without its logic device writes the defaults: the record is
    // always read back.
    if (m_pLogicDevice)
        m_pLogicDevice->save(s);
    else
        CanOpenSlaveLogicDevice().save(s);
    s << qint32(m_channels.size());
    for (CModbusChannel* channel : qAsConst(m_channels))
        channel->save(s);
    SaveSonsData(s);
    return 0;
}

int CCanOpenSlave::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // The values go into locals first, so a stream that ends early leaves the slave's areas as
    // they were.
    qint32 inOffset = -1, inSize = 0, outOffset = -1, outSize = 0;
    s >> inOffset >> inSize >> outOffset >> outSize;
    if (s.status() != QDataStream::Ok)
        return 0;
    // A negative size is refused, whereas an offset of -1 is a regular value for an area without a
    // place.
    if (inSize < 0 || outSize < 0) {
        refuse(s);
        return 0;
    }
    m_iInputBitOffset = inOffset;
    m_iInputBitSize = inSize;
    m_iOutputBitOffset = outOffset;
    m_iOutputBitSize = outSize;
    if (!m_pLogicDevice)
        m_pLogicDevice = new CanOpenSlaveLogicDevice(this);
    m_pLogicDevice->load(s);
    // A logic device made by AllocInOutMem is reused and already connected; the unique connection
    // keeps onChannelDataChange from running twice per change.
    connect(m_pLogicDevice, &CanOpenLogicDevice::ChannleChanged, this, &CCanOpenSlave::onChannelDataChange,
            Qt::UniqueConnection);
    if (s.status() != QDataStream::Ok)
        return 0;
    qint32 count = 0;
    if (!vp::readCount(s, count, kMinChannelBytes))
        return 0;
    for (qint32 i = 0; i < count; ++i) {
        // Each record is read into a local channel and copied to the heap only once accepted, so a
        // refused one leaves nothing to free. A repeated number is refused because the map has one
        // place per number; channels accepted earlier stay in the list.
        CModbusChannel read(this);
        read.load(s);
        if (s.status() != QDataStream::Ok || m_channelMap.contains(quint16(read.channelNo))) {
            refuse(s);
            return 0;
        }
        auto* channel = new CModbusChannel(read);
        m_channels.append(channel);
        m_channelMap.insert(quint16(channel->channelNo), channel);
    }
    LoadSonsData(s);
    return 0;
}

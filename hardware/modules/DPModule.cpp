// The DP slave's data: taking over its GSD file, building its sub-modules
// and channels, placing its blocks, its project stream and its compile
// checks.
#include "modules/DPModule.h"

#include "core/Channels.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "modules/DPSubModule.h"
#include "ports/DPMaster.h"

#include <base/Local8.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QDebug>
#include <QFile>

#include <cstring>

namespace {

// AllocInOutMem() throws this text as a QString when either area cannot be placed.
const char* const kAllocFailure = "call AllocInOutMem() assigned InOut memroy failue.";

// Bits of a channel by its catalog data type in the module's own channel
// table; -1 for a type that ends the table.
int catalogChannelWidth(int type)
{
    // Type 8 has no width but does not end the table: its channel is made with a bit size of 0. A
    // negative result makes buildChannels() stop.
    switch (type) {
    case 0: case 12: return 1;
    case 1: case 3: return 16;
    case 2: return 8;
    case 4: case 5: case 6: return 32;
    case 8: return 0;
    default: return -1;
    }
}

// The GSD flag of a master's baud-rate code (the BaudSupp order is 9.6,
// 19.2, 31.25, 45.45, 93.75, 187.5, 500 kbit/s, 1.5, 3, 6, 12 Mbit/s);
// code 5 and unknown codes have none.
int baudFlagIndex(int code)
{
    // The codes do not follow the flag order, so a lookup is needed: code 3 (187.5 kbit/s) has
    // flag 5, while code 10 (31.25 kbit/s) has flag 2. The caller must test for -1 before it
    // indexes the flags.
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 10: return 2;
    case 11: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    case 9: return 10;
    default: return -1;
    }
}

// Used by load(), which goes on after the message; the text goes out as an error, not as a
// warning.
void reportLoadError(const QString& text)
{
    CError error;
    error.SetErrorIndex(0);
    error.SetErrorContent(text);
    error.SetWarning(false);
    CAppGlobalFunc::OutputInformation(&error);
}

}  // namespace

// Outer blanks and case do not count, but the rest must match in full: " Status " is fixed,
// "status1" is not.
bool DPIsFixedSubModule(const QString& name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("control"), Qt::CaseInsensitive) == 0;
}

// Rounds up to the next multiple of the memory alignment. With an alignment of 4, 5 bytes become
// 8, while 8 and 0 stay as they are.
quint32 DPAlign(quint32 bytes)
{
    const quint32 a = HWMemAlignment();
    return (bytes + a - 1) / a * a;
}

// If the style resource cannot be opened, the border rule alone is returned.
QString DPTreeStyle()
{
    QFile file(QStringLiteral(":/frame/frame/TreeWithLine.css"));
    QString css;
    if (file.open(QIODevice::ReadOnly))
        css = QString::fromUtf8(file.readAll());
    return css + QStringLiteral("QTreeView::item{border: 0px;}");
}

// The field is made without a parent, so the caller has to place it in a layout or own it.
QLineEdit* DPReadOnlyField(const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    return edit;
}

// A half is one count followed by three columns of kDPAreaEntries values: offsets, codes, lengths.
// The first entry therefore goes to 1, 1 + kDPAreaEntries and 1 + 2 * kDPAreaEntries.
void DPAppendArea(qint32* half, quint32 offset, qint32 code, quint16 length)
{
    // A full half drops further areas without a report. The test for a negative count keeps a
    // table that was not initialised from being indexed in front of its start.
    if (!half || half[0] < 0 || half[0] >= kDPAreaEntries)
        return;
    const int k = half[0]++;
    half[1 + k] = qint32(offset);
    half[1 + kDPAreaEntries + k] = code;
    half[1 + 2 * kDPAreaEntries + k] = length;
}

// packChannelAddresses() takes its widths from here, whereas buildChannels() sets a channel's bit
// size from catalogChannelWidth().
int DPChannelBitWidth(int type)
{
    return HWChannelBitWidth(type);
}

CDPModule::CDPModule(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("DPModule"));
    m_byModuleCategory = Device;
    setModuleKind(2);
    // A module of a redundant pair asks the project tree to close its
    // partner's window when it goes. Queued: the tree looks the partner up
    // in the container, which may be removing this module right now.
    if (QObject* dock = GetProMgrDockWin())
        connect(this, SIGNAL(closeDevView(uint)), dock, SLOT(doCloseDevView(uint)), Qt::QueuedConnection);
}

// The order matters: the blocks go back while their offsets and sizes are known, and the channels
// are deleted last, since their names and addresses are needed to flag uses and to find the
// module's points.
CDPModule::~CDPModule()
{
    // The partner is told before the parameter bytes are freed, because bit 0 of the first byte
    // says whether the module is redundant. The number travels by value in the queued call, so it
    // outlives the module.
    if (m_pUserPrmData && m_uiUserPrmLen > 0 && (m_pUserPrmData[0] & 1))
        emit closeDevView(uint(m_iRedundantPartner));
    delete[] m_pUserPrmData;
    m_pUserPrmData = nullptr;
    m_uiUserPrmLen = 0;
    releaseIOMemory();
    QHWContainer* hw = GetCurHWContainer();
    CStation* station = CAppGlobalFunc::GetStation();
    for (QDPChannel* channel : qAsConst(m_channels)) {
        if (station) {
            station->GetCrossTable().SetPOUFlag(channel->name.toUpper());
            station->GetCrossTable().SetPOUFlag(channel->address);
        }
        // Only the module's own point goes: a point of that name that
        // another node made stays.
        if (hw) {
            // The points are keyed by upper-case names, so the channel's name is converted before
            // the lookup.
            const QString key = channel->name.toUpper();
            CPhysicalPointDB* point = hw->GetPhyVars()->value(key, nullptr);
            if (point && point->m_iModuleID == qint32(ObjectID())) {
                hw->GetPhyVars()->remove(key);
                delete point;
            }
        }
    }
    deleteSubModules();
    qDeleteAll(m_channels);
    m_channels.clear();
    m_channelMap.clear();
}

// The list owns its sub-modules; pointers to them held elsewhere are invalid after this.
void CDPModule::deleteSubModules()
{
    qDeleteAll(m_subModules);
    m_subModules.clear();
}

// List and map share the same channel objects. They are deleted through the list alone, and the
// map is emptied with it so that it keeps no dangling pointers.
void CDPModule::clearChannels()
{
    qDeleteAll(m_channels);
    m_channels.clear();
    m_channelMap.clear();
}

void CDPModule::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// The data stays with the catalog: the module keeps the pointer and does not delete it. A failed
// lookup sets it to null and so drops an earlier one.
bool CDPModule::loadGSDData()
{
    m_pGsdData = QHWCatalogContainer::getInstance()->GetGSDData(getModuleFileName());
    return m_pGsdData != nullptr;
}

// Tries the file name as it stands first, then the key form that CGsd::GsdMapKey() makes of it.
// Null means that the catalog has neither.
const tagDP_MODULE_CFG* CDPModule::gsdModuleList() const
{
    const QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    const QString file = getModuleFileName();
    const tagDP_MODULE_CFG* list = catalog->m_GsdModuleMap.value(file, nullptr);
    if (!list)
        list = catalog->m_GsdModuleMap.value(CGsd::GsdMapKey(file), nullptr);
    return list;
}

// Replaces the block with a copy of the bytes. Empty input leaves a null pointer and length 0,
// which the other methods test for.
void CDPModule::setUserParamBytes(const QByteArray& bytes)
{
    delete[] m_pUserPrmData;
    m_pUserPrmData = nullptr;
    m_uiUserPrmLen = quint32(bytes.size());
    if (bytes.isEmpty())
        return;
    // One zeroed byte more than the length is allocated; it is not counted in m_uiUserPrmLen and
    // so is not saved.
    m_pUserPrmData = new quint8[size_t(bytes.size()) + 1]();
    std::memcpy(m_pUserPrmData, bytes.constData(), size_t(bytes.size()));
}

// Resets the slave's parameters to the defaults of its GSD file, so values set by the user are
// lost. Without GSD data nothing changes.
void CDPModule::takeGsdPrm()
{
    if (!m_pGsdData)
        return;
    const tagDP_DEVICE_PARAM& gsd = *m_pGsdData;
    delete[] m_pUserPrmData;
    m_pUserPrmData = nullptr;
    m_uiUserPrmLen = gsd.User_Prm_Data_Len;
    // If the GSD file gives a length but no bytes, the block stays zeroed at that length.
    if (m_uiUserPrmLen != 0) {
        m_pUserPrmData = new quint8[m_uiUserPrmLen + 1]();
        if (gsd.User_Prm_Data)
            std::memcpy(m_pUserPrmData, gsd.User_Prm_Data, m_uiUserPrmLen);
    }
    // The supported modes are also requested by default: a slave with both freeze and sync ends up
    // with 0x88 | 0x10 | 0x20 = 0xB8.
    m_byStationStatus = 0x88;
    if (gsd.Freeze_Mode_supp)
        m_byStationStatus |= 0x10;
    if (gsd.Sync_Mode_supp)
        m_byStationStatus |= 0x20;
    m_bDPV1 = gsd.DPV1_Slave != 0;
    m_bFailSafe = gsd.Fail_Safe != 0;
    m_byGroupIdent = 0;
    m_iWatchDog = 1000;
    m_byMinTsdr = 22;
    // Runs last, so that its changes are not overwritten by the defaults above.
    adjustPrmFromGSD();
}

// Changes bit 0x20 alone: 0xB8 becomes 0x98 when switched off, and freeze keeps its state.
void CDPModule::setSyncRequest(bool on)
{
    m_byStationStatus = on ? quint8(m_byStationStatus | 0x20) : quint8(m_byStationStatus & ~0x20);
}

void CDPModule::setFreezeRequest(bool on)
{
    m_byStationStatus = on ? quint8(m_byStationStatus | 0x10) : quint8(m_byStationStatus & ~0x10);
}

// Builds the model's preset sub-modules from the GSD data, which must be loaded before. The old
// list goes first, so missing catalog data leaves an empty one. Offsets are not final here; they
// come from layoutSubModules() and applySubModuleOffsets().
void CDPModule::buildSubModules()
{
    deleteSubModules();
    const tagModInfo* info = QHWCatalogContainer::getInstance()->GetModChannelInfo(getModuleName());
    const tagDP_MODULE_CFG* list = gsdModuleList();
    if (!info || !m_pGsdData || !m_pGsdData->Modules || !list || !list->CfgInfos || !info->ChildMod)
        return;
    // Every module number is tested before anything is built.
    for (int j = 0; j < info->ChildModNum; ++j) {
        // The catalog counts modules from 1, the arrays from 0. The index must lie within both the
        // GSD's modules and the configuration list, as both are read with it below.
        const int index = int(info->ChildMod[j]) - 1;
        if (index < 0 || index >= int(m_pGsdData->ModuleNum) || index >= int(list->ModuleNum))
            return;
    }
    // Channel numbers run on across the sub-modules: with 8, 8 and 4 channels they start at 1, 9
    // and 17. packChannelAddresses() relies on this.
    quint16 next = 1;
    for (int j = 0; j < info->ChildModNum; ++j) {
        const int index = int(info->ChildMod[j]) - 1;
        const tagMODULE& gsdModule = m_pGsdData->Modules[index];
        const tagModuleCfgInfo& entry = list->CfgInfos[index];
        auto* sub = new QDPModule;
        sub->setName(vp::local8::fromField(gsdModule.Name, int(sizeof gsdModule.Name)));
        sub->setConfigData(gsdModule.CfgData, gsdModule.CfgLen);
        // The length is set to 0 when there are no bytes, so that it never promises data that is
        // missing; the parameter length below follows the same rule.
        sub->setConfigLength(gsdModule.CfgData ? gsdModule.CfgLen : 0);
        const quint16 prmLen = quint16(qMin<quint32>(gsdModule.PrmLen, 0xFFFF));
        sub->setUserParamData(gsdModule.PrmData, prmLen);
        sub->setUserParamLength(gsdModule.PrmData ? prmLen : 0);
        sub->m_cKind = qint8(entry.IoKind);
        sub->m_usInputLength = entry.InLen;
        sub->m_usOutputLength = entry.OutLen;
        // The items are the catalog list's own, not a copy. load() sets this pointer again from
        // the saved module index.
        sub->m_pCfgItems = entry.Items;
        sub->m_iModuleIndex = index;
        sub->m_iId = index;
        sub->m_usChannelCount = info->ChildModChNum ? info->ChildModChNum[j] : 0;
        sub->m_usStartChannel = next;
        // A status or control sub-module that cannot be set up ends the list; the ones built
        // before it remain.
        if (DPIsFixedSubModule(sub->name()) && !sub->initFromModuleEntry(index, list)) {
            delete sub;
            break;
        }
        next = quint16(next + sub->m_usChannelCount);
        m_subModules.append(sub);
    }
}

// Places the sub-modules one after another, each from an aligned start, relative to the given
// ends. The sums count the plain lengths without gaps. With an alignment of 4 and input lengths 1
// and 2, the offsets are 0 and 4, the end is 8 and the sum is 3.
void CDPModule::layoutSubModules(quint32& inputEnd, quint32& outputEnd, quint32& inputSum, quint32& outputSum)
{
    for (QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        inputEnd = DPAlign(inputEnd);
        outputEnd = DPAlign(outputEnd);
        sub->m_uiInputOffset = inputEnd;
        sub->m_uiOutputOffset = outputEnd;
        inputEnd += sub->m_usInputLength;
        outputEnd += sub->m_usOutputLength;
        inputSum += sub->m_usInputLength;
        outputSum += sub->m_usOutputLength;
    }
    // The end is rounded as well, so the size of the whole block is a multiple of the alignment.
    inputEnd = DPAlign(inputEnd);
    outputEnd = DPAlign(outputEnd);
}

// Sets the sub-modules' offsets back to places relative to the module. Call
// applySubModuleOffsets() afterwards, once the module's blocks are placed.
int CDPModule::calcIOBitSizes()
{
    quint32 inputEnd = 0, outputEnd = 0, inputSum = 0, outputSum = 0;
    layoutSubModules(inputEnd, outputEnd, inputSum, outputSum);
    m_uiInputBitSize = inputEnd * 8;
    m_uiOutputBitSize = outputEnd * 8;
    m_uiInputDataBits = inputSum * 8;
    m_uiOutputDataBits = outputSum * 8;
    return 1;
}

// Adds the module's start to the relative offsets. It must run once after each layout: a second
// run would add the start again. An area that is not placed counts as start 0.
void CDPModule::applySubModuleOffsets()
{
    const quint32 in = m_uiInputBitOffset == 0xFFFFFFFFu ? 0 : m_uiInputBitOffset / 8;
    const quint32 out = m_uiOutputBitOffset == 0xFFFFFFFFu ? 0 : m_uiOutputBitOffset / 8;
    for (QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        // Kinds 1 and 2 move in their own area alone; the other kinds move in both.
        if (sub->m_cKind == 1) {
            sub->m_uiInputOffset += in;
        } else if (sub->m_cKind == 2) {
            sub->m_uiOutputOffset += out;
        } else {
            sub->m_uiInputOffset += in;
            sub->m_uiOutputOffset += out;
        }
    }
}

// Recalculates the sizes and takes both blocks from the container. Blocks still held must be given
// back before, with their old sizes, because sizes and offsets are overwritten. Returns 0 when
// placed, 1 without a container and -1 when an area is full. The sub-modules' offsets stay
// relative.
int CDPModule::allocIOMemory()
{
    calcIOBitSizes();
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return 1;
    tagOffsetMemoryInfo input;
    input.ulSize = m_uiInputBitSize / 8;
    const int in = hw->AllocOffset(0, 0, &input, 1);
    if (in == -1)
        return -1;
    // Stored before the output is tried, so if that fails releaseIOMemory() can still return the
    // input block.
    m_uiInputBitOffset = quint32(in) * 8;
    tagOffsetMemoryInfo output;
    output.ulSize = m_uiOutputBitSize / 8;
    const int out = hw->AllocOffset(0, 0, &output, 2);
    if (out == -1)
        return -1;
    m_uiOutputBitOffset = quint32(out) * 8;
    return 0;
}

// Does the same on a copy of the memory manager and stores no offsets. The module's sizes and the
// sub-modules' offsets do change, so the caller has to restore them.
int CDPModule::tryAllocIOMemory(QHWMemManager& manager)
{
    calcIOBitSizes();
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return 0;
    tagOffsetMemoryInfo input;
    input.ulSize = m_uiInputBitSize / 8;
    if (hw->TryAllocOffset(0, 0, &input, 1, manager) == -1)
        return -1;
    tagOffsetMemoryInfo output;
    output.ulSize = m_uiOutputBitSize / 8;
    if (hw->TryAllocOffset(0, 0, &output, 2, manager) == -1)
        return -1;
    return 0;
}

namespace {
// The module's placed blocks (a size and an offset), area by area.
template <typename Give>
void forPlacedBlocks(quint32 inOffset, quint32 inBits, quint32 outOffset, quint32 outBits, Give give)
{
    // An area that is unplaced or empty has no block to give back. Offsets and sizes are kept in
    // bits but handed over in bytes: offset 64 with size 32 is a block of 4 bytes at byte 8.
    if (inOffset != 0xFFFFFFFFu && inBits != 0) {
        tagOffsetMemoryInfo block;
        block.ulSize = inBits / 8;
        block.ulOffset = inOffset / 8;
        give(block, quint8(1));
    }
    if (outOffset != 0xFFFFFFFFu && outBits != 0) {
        tagOffsetMemoryInfo block;
        block.ulSize = outBits / 8;
        block.ulOffset = outOffset / 8;
        give(block, quint8(2));
    }
}
}  // namespace

// Marking both areas as unplaced makes a second call harmless, such as the one from the
// destructor. Without a container the offsets are kept.
void CDPModule::releaseIOMemory()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    forPlacedBlocks(m_uiInputBitOffset, m_uiInputBitSize, m_uiOutputBitOffset, m_uiOutputBitSize,
                    [hw](tagOffsetMemoryInfo& block, quint8 area) { hw->RecycleOffset(0, block, area); });
    // The blocks are the manager's again: none is the module's any more.
    m_uiInputBitOffset = 0xFFFFFFFFu;
    m_uiOutputBitOffset = 0xFFFFFFFFu;
}

// Frees the blocks in the given manager alone; the module keeps its offsets and its real memory.
void CDPModule::releaseIOMemoryInto(QHWMemManager& manager)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    forPlacedBlocks(m_uiInputBitOffset, m_uiInputBitSize, m_uiOutputBitOffset, m_uiOutputBitSize,
                    [hw, &manager](tagOffsetMemoryInfo& block, quint8 area) {
                        hw->TryRecycleOffset(0, block, area, manager);
                    });
}

// Tests whether the module would still fit with one more sub-module, and leaves the list without
// it. The sub-module stays the caller's, also on failure. Without a container or a sub-module the
// answer is 0, as for one that fits.
int CDPModule::tryInsertSubModule(const QModelIndex& row, QDPModule* sub)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !sub)
        return 0;
    QHWMemManager scratch;
    hw->GetQHWMemManager(scratch);
    // The present blocks are freed in the copy first, so the larger module may use their space.
    // This has to come before tryAllocIOMemory(), which replaces the sizes that describe them.
    releaseIOMemoryInto(scratch);
    insertSubModule(row, sub);
    const int result = tryAllocIOMemory(scratch);
    m_subModules.removeOne(sub);
    // The sizes and the sub-modules' places of the list as it was.
    calcIOBitSizes();
    applySubModuleOffsets();
    if (result == -1) {
        HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("错误"), QStringLiteral("数据区超范围，不可分配!"));
        return -1;
    }
    return 0;
}

QDPModule* CDPModule::subModuleById(int id) const
{
    for (QDPModule* sub : m_subModules)
        if (sub && sub->m_iId == id)
            return sub;
    return nullptr;
}

// Makes the channels from the catalog in two passes: first the objects, then their addresses. The
// module's blocks must be placed before, as their starts enter the addresses.
void CDPModule::buildChannels()
{
    clearChannels();
    const tagModInfo* info = QHWCatalogContainer::getInstance()->GetModChannelInfo(getModuleName());
    if (!info || !info->Channels)
        return;
    bool stopped = false;
    for (int i = 0; i < info->ChannelNum; ++i) {
        const tagModChannel& desc = info->Channels[i];
        const int width = catalogChannelWidth(desc.DataType);
        if (width < 0) {
            stopped = true;
            break;
        }
        auto* channel = new QDPChannel(this);
        channel->channelNo = qint16(i + 1);
        // The default name holds the module's object ID and the channel number, for example
        // DPIO_12_3, which keeps the channels of different modules apart.
        channel->name = QStringLiteral("DPIO_%1_%2").arg(ObjectID()).arg(i + 1);
        channel->typeId = desc.DataType;
        channel->direction = quint8(desc.IOType);
        channel->bitSize = quint8(width);
        channel->setDefaultValue(channel->typeId);
        m_channels.append(channel);
        m_channelMap.insert(quint16(i + 1), channel);
    }
    // A description the module cannot read ends the table: the channels
    // made so far exist without addresses.
    if (stopped)
        return;
    bool allBool = true;
    for (const QDPChannel* channel : qAsConst(m_channels))
        allBool = allBool && (channel->typeId == 0 || channel->typeId == 12);
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // The rule concerns modules of 15 or 16 channels, all of them single bits, on a target whose
    // wordSwap is 0. One channel of another type switches it off for the whole module.
    const bool wordRule = target && target->Target().wordSwap == 0 &&
                          (m_channels.size() == 15 || m_channels.size() == 16) && allBool;
    const int inputByte = m_uiInputBitOffset == 0xFFFFFFFFu ? 0 : int(m_uiInputBitOffset / 8);
    const int outputByte = m_uiOutputBitOffset == 0xFFFFFFFFu ? 0 : int(m_uiOutputBitOffset / 8);
    for (int i = 0; i < m_channels.size(); ++i) {
        QDPChannel* channel = m_channels.at(i);
        const tagModChannel& desc = info->Channels[i];
        int byte = desc.ByteOffset;
        // Swaps the two bytes of the word: with channels 1 to 8 described at byte 0 and the rest
        // at byte 1, the first go to byte 1 and the others to byte 0.
        if (wordRule)
            byte += channel->channelNo <= 8 ? 1 : -1;
        // Direction 1 is input; any other direction is placed in the output area.
        byte += channel->direction == 1 ? inputByte : outputByte;
        const bool isBool = channel->typeId == 0 || channel->typeId == 12;
        // A bit at byte 5, bit 3 gets offset 43; a wider channel starts at bit 0 of its byte, here
        // 40.
        channel->bitOffset = isBool ? byte * 8 + desc.BitOffset : byte * 8;
        channel->setIECAddress(channel->direction, byte, desc.BitOffset);
    }
}

// Computes the addresses from the sub-modules' places instead of the catalog's byte offsets. The
// sub-modules' offsets must already include the module's start.
void CDPModule::packChannelAddresses()
{
    for (QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        qint64 inputBit = qint64(sub->m_uiInputOffset) * 8;
        qint64 outputBit = qint64(sub->m_uiOutputOffset) * 8;
        int bitNo = -1;
        int done = 0;
        // The walk ends when the sub-module's channels are done or at the first number without a
        // channel.
        for (int n = sub->m_usStartChannel; done < sub->m_usChannelCount && m_channelMap.contains(quint16(n)); ++n) {
            QDPChannel* channel = m_channelMap.value(quint16(n));
            ++done;
            const int width = DPChannelBitWidth(channel->typeId);
            // Being a reference, the cursor moves on in the channel's own direction alone. With an
            // input offset of 4 bytes, the tenth input bit is at 32 + 9 = 41, so byte 5, bit 1.
            qint64& cursor = channel->direction == 1 ? inputBit : outputBit;
            const qint64 at = cursor;
            cursor += width;
            // A bit's number is its place in its byte: inputs and outputs
            // of one sub-module may alternate, each direction keeps its own.
            if (width == 1)
                bitNo = int(at % 8);
            channel->bitOffset = qint32(at);
            channel->setIECAddress(channel->direction, int(at / 8), bitNo);
        }
    }
}

// Flags the names and the addresses as they are now. When addresses are about to change, this must
// run first, or the users of the old ones are not flagged.
void CDPModule::markCrossReferences()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    for (const QDPChannel* channel : qAsConst(m_channels)) {
        station->GetCrossTable().SetPOUFlag(channel->name.toUpper());
        station->GetCrossTable().SetPOUFlag(channel->address);
    }
}

// Needs finished addresses, so it comes after buildChannels() or packChannelAddresses().
void CDPModule::createChannelPoints()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    // A channel without an address (its description was unreadable) gets
    // no variable: it has no place to stand for.
    for (QDPChannel* channel : qAsConst(m_channels))
        if (!channel->address.isEmpty())
            channel->CreatePhysicalPoint(*hw->GetPhyVars());
}

// Sets up a new module from the catalog, each step building on the one before: GSD data,
// parameters, sub-modules, sizes, blocks, offsets, channels, points. A caller must be ready to
// catch a QString, as a full area is reported by an exception and not by the result.
bool CDPModule::AllocInOutMem()
{
    loadGSDData();
    takeGsdPrm();
    buildSubModules();
    calcIOBitSizes();
    if (QHWContainer* hw = GetCurHWContainer()) {
        tagOffsetMemoryInfo input;
        input.ulSize = m_uiInputBitSize / 8;
        const int in = hw->AllocOffset(0, 0, &input, 1);
        if (in == -1)
            throw QString::fromLatin1(kAllocFailure);
        m_uiInputBitOffset = quint32(in) * 8;
        tagOffsetMemoryInfo output;
        output.ulSize = m_uiOutputBitSize / 8;
        const int out = hw->AllocOffset(0, 0, &output, 2);
        // The input block stays the module's: the destructor gives it back.
        if (out == -1)
            throw QString::fromLatin1(kAllocFailure);
        m_uiOutputBitOffset = quint32(out) * 8;
    }
    // The blocks are placed now, so the relative offsets from calcIOBitSizes() can become absolute
    // ones.
    applySubModuleOffsets();
    buildChannels();
    createChannelPoints();
    return true;
}

// Moves one area (1 input, 2 output) to a given byte offset and renews all that depends on it.
// False means that the module was not moved.
bool CDPModule::moveIOStart(char area, uint offset)
{
    if (area != 1 && area != 2)
        return false;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return false;
    quint32& bitOffset = area == 1 ? m_uiInputBitOffset : m_uiOutputBitOffset;
    const quint32 size = (area == 1 ? m_uiInputBitSize : m_uiOutputBitSize) / 8;
    // The move is tried on a copy of the manager first, with the present block freed, so the new
    // place may overlap the old one. A refusal there leaves the real memory as it was.
    QHWMemManager scratch;
    hw->GetQHWMemManager(scratch);
    tagOffsetMemoryInfo current;
    current.ulSize = size;
    current.ulOffset = bitOffset == 0xFFFFFFFFu ? 0xFFFFFFFFu : bitOffset / 8;
    if (bitOffset != 0xFFFFFFFFu && size != 0)
        QHWContainer::TryFreeMem(&scratch, current, quint8(area));
    tagOffsetMemoryInfo trial;
    trial.ulSize = size;
    trial.ulOffset = offset;
    if (QHWContainer::TryAllocMem(&scratch, &trial, quint8(area)) == -1)
        return false;
    if (bitOffset != 0xFFFFFFFFu && size != 0)
        hw->RecycleOffset(0, current, quint8(area));
    tagOffsetMemoryInfo request;
    request.ulSize = size;
    request.ulOffset = offset;
    const int at = hw->AllocOffset(0, 0, &request, quint8(area));
    // The old block has already been given back at this point, so the area is marked as unplaced;
    // keeping the old offset would have it released twice.
    if (at == -1) {
        bitOffset = 0xFFFFFFFFu;
        return false;
    }
    bitOffset = quint32(at) * 8;
    // The offsets still hold the old start. Laying out again makes them relative before the new
    // start is added; the sums and ends are not needed here.
    quint32 inputEnd = 0, outputEnd = 0, inputSum = 0, outputSum = 0;
    layoutSubModules(inputEnd, outputEnd, inputSum, outputSum);
    applySubModuleOffsets();
    // Flags the users of the old addresses before these are cleared.
    markCrossReferences();
    for (QDPChannel* channel : qAsConst(m_channels))
        channel->address.clear();
    packChannelAddresses();
    createChannelPoints();
    refreshChannelTable();
    onProjectCompile(true);
    return true;
}

// The family text must have something in front of its first @, and SOE in any case somewhere
// behind it: "3@TdF@SOE" qualifies, "@SOE" and "SOE" do not.
bool CDPModule::IsSOEDevice()
{
    if (!m_pGsdData)
        return false;
    const QString family = vp::local8::fromField(m_pGsdData->Slave_Family, int(sizeof m_pGsdData->Slave_Family)).trimmed();
    const int at = family.indexOf(QLatin1Char('@'));
    if (family.isEmpty() || at <= 0)
        return false;
    return family.mid(at + 1).trimmed().contains(QLatin1String("SOE"), Qt::CaseInsensitive);
}

// Compares names without regard to case and returns the first match or null; the channel stays the
// module's.
QDPChannel* CDPModule::findSOEDeviceByVar(const QString& name)
{
    for (QDPChannel* channel : qAsConst(m_channels))
        if (channel->name.compare(name, Qt::CaseInsensitive) == 0)
            return channel;
    return nullptr;
}

// Adds to the caller's totals without resetting them, so they can run over several modules. A
// sub-module with both lengths counts once in each.
void CDPModule::addIOModuleCounts(uint& inputs, uint& outputs) const
{
    for (const QDPModule* sub : m_subModules) {
        if (!sub)
            continue;
        if (sub->m_usInputLength != 0)
            ++inputs;
        if (sub->m_usOutputLength != 0)
            ++outputs;
    }
}

bool CDPModule::isRedundant() const
{
    return m_pUserPrmData && m_uiUserPrmLen > 0 && (m_pUserPrmData[0] & 1);
}

QString CDPModule::deviceVendorName() const
{
    return m_pGsdData ? vp::local8::fromField(m_pGsdData->Vendor_Name, int(sizeof m_pGsdData->Vendor_Name)) : QString();
}

// A false result leaves the caller's text unchanged.
bool CDPModule::deviceModelText(QString& text) const
{
    if (!m_pGsdData)
        return false;
    text = vp::local8::fromField(m_pGsdData->Model_Name, int(sizeof m_pGsdData->Model_Name));
    return true;
}

// --- project stream -------------------------------------------------------------------

int CDPModule::save(QDataStream& s)
{
    // The order and widths written here are what load() reads back; a change to one side must be
    // made in the other.
    CModule::save(s);
    s << qint8(m_byReserved);
    s << qint32(m_uiInputBitOffset) << qint32(m_uiInputBitSize) << qint32(m_uiOutputBitOffset)
      << qint32(m_uiOutputBitSize);
    // The length is written twice: as a field of its own, also when it is 0, and again by
    // writeBytes() in front of the bytes. load() checks that the two agree.
    const qint32 userLen = m_pUserPrmData ? qint32(m_uiUserPrmLen) : 0;
    s << userLen;
    if (userLen != 0)
        s.writeBytes(reinterpret_cast<const char*>(m_pUserPrmData), uint(userLen));
    s << qint8(m_byGroupIdent) << qint32(m_iWatchDog) << qint8(m_byMinTsdr) << qint8(m_byStationStatus) << m_bDPV1
      << m_bFailSafe;
    s << qint32(m_uiInputDataBits) << qint32(m_uiOutputDataBits) << qint32(m_iRedundantPartner);
    s << qint32(m_subModules.size());
    for (QDPModule* sub : qAsConst(m_subModules))
        sub->save(s);
    s << qint32(m_channels.size());
    for (QDPChannel* channel : qAsConst(m_channels))
        channel->save(s);
    return 0;
}

int CDPModule::load(QDataStream& s)
{
    // The result is 0 on failure too, so a caller has to look at the stream's status. Values are
    // read into locals first where they need a test or a cast.
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    qint8 reserved = 0;
    qint32 inOffset = 0, inSize = 0, outOffset = 0, outSize = 0, userLen = 0;
    s >> reserved >> inOffset >> inSize >> outOffset >> outSize >> userLen;
    if (s.status() != QDataStream::Ok)
        return 0;
    // Checked before the length is used to allocate, so a damaged file cannot ask for more bytes
    // than remain. The offsets are not tested for a sign: an unplaced area, 0xFFFFFFFF, is read as
    // -1.
    if (userLen < 0 || inSize < 0 || outSize < 0 || (s.device() && qint64(userLen) > s.device()->bytesAvailable())) {
        refuse(s);
        return 0;
    }
    m_byReserved = quint8(reserved);
    m_uiInputBitOffset = quint32(inOffset);
    m_uiInputBitSize = quint32(inSize);
    m_uiOutputBitOffset = quint32(outOffset);
    m_uiOutputBitSize = quint32(outSize);
    QByteArray user;
    if (userLen != 0) {
        quint32 counted = 0;
        s >> counted;
        if (s.status() != QDataStream::Ok || counted != quint32(userLen) ||
            (s.device() && qint64(counted) > s.device()->bytesAvailable())) {
            refuse(s);
            return 0;
        }
        user.resize(userLen);
        if (s.readRawData(user.data(), userLen) != userLen) {
            refuse(s);
            return 0;
        }
    }
    setUserParamBytes(user);
    qint8 group = 0, tsdr = 0, status = 0;
    qint32 watchdog = 0;
    s >> group;
    // Projects before version 57 hold the watchdog in 16 bits. The unsigned cast keeps large
    // values: 40000 is read as -25536 and turned back into 40000.
    if (CAppGlobalFunc::GetSerilizeVersion() < 57) {
        qint16 old = 0;
        s >> old;
        watchdog = quint16(old);
    } else {
        s >> watchdog;
    }
    s >> tsdr >> status >> m_bDPV1 >> m_bFailSafe;
    qint32 inBits = 0, outBits = 0, partner = -1;
    s >> inBits >> outBits >> partner;
    if (s.status() != QDataStream::Ok)
        return 0;
    m_byGroupIdent = quint8(group);
    m_iWatchDog = watchdog;
    m_byMinTsdr = quint8(tsdr);
    m_byStationStatus = quint8(status);
    m_uiInputDataBits = quint32(inBits);
    m_uiOutputDataBits = quint32(outBits);
    m_iRedundantPartner = partner;

    // Keeps the same message from appearing twice when both the GSD data and the module list are
    // missing. Loading goes on in either case.
    bool reported = false;
    if (!loadGSDData()) {
        reportLoadError(QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()));
        onProjectCompile(true);
        reported = true;
    }
    const tagDP_MODULE_CFG* list = gsdModuleList();
    if (!list && !reported) {
        reportLoadError(QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()));
        onProjectCompile(true);
    }
    deleteSubModules();
    qint32 count = 0;
    if (!vp::readCount(s, count, 30))
        return 0;
    for (qint32 i = 0; i < count; ++i) {
        auto* sub = new QDPModule;
        sub->load(s);
        if (s.status() != QDataStream::Ok) {
            delete sub;
            return 0;
        }
        // Without the catalog's entry the sub-modules are kept as they were
        // saved (no channel descriptions), so that saving again loses none.
        if (list) {
            // The saved index may not fit the catalog's present list, so it is tested before use.
            if (sub->m_iModuleIndex >= 0 && sub->m_iModuleIndex < int(list->ModuleNum) && list->CfgInfos)
                sub->m_pCfgItems = list->CfgInfos[sub->m_iModuleIndex].Items;
            else
                qDebug() << "Module idx out of range! modIndex:" << sub->m_iModuleIndex
                         << "moduleNum:" << list->ModuleNum;
        }
        m_subModules.append(sub);
    }
    clearChannels();
    if (!vp::readCount(s, count, 30))
        return 0;
    for (qint32 i = 0; i < count; ++i) {
        auto* channel = new QDPChannel(this);
        channel->load(s);
        // A channel number that occurs twice would hide the first channel in the map, so the
        // stream is refused.
        if (s.status() != QDataStream::Ok || m_channelMap.contains(quint16(channel->channelNo))) {
            delete channel;
            refuse(s);
            return 0;
        }
        m_channels.append(channel);
        m_channelMap.insert(quint16(channel->channelNo), channel);
    }
    return 0;
}

// --- compile ------------------------------------------------------------------------

int CDPModule::compile(char cplType)
{
    // Without its configuration data the module stops here, before the GSD flags are read below.
    if (!checkSourceInfo()) {
        OutputHWCompileError(3673, 0, QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()), this, -1, -1);
        return -1;
    }
    // Other makers' slaves describe their parameters themselves.
    if (!inherits("COtherDpModle") && checkUserParams())
        return -1;
    // Stays -1 unless the parent is a DP master of protocol type 1 or 7; a slave without such a
    // parent therefore counts as unsupported.
    int code = -1;
    auto* protocol = qobject_cast<CProcotol*>(parent());
    if (protocol && (protocol->getProtocolType() == 1 || protocol->getProtocolType() == 7))
        if (auto* master = qobject_cast<CDP_Master*>(protocol))
            code = master->baudRate();
    const int flag = baudFlagIndex(code);
    const bool supported = flag >= 0 && m_pGsdData->BaudSupp[flag] != 0;
    if (!supported)
        OutputHWCompileError(3680, 0, objectName() + QStringLiteral(" ") +
                                          QStringLiteral("不支持波特率%1").arg(GetDPBaudRateName(uint(code))),
                             protocol ? static_cast<CUnknown*>(protocol) : this, 2, -1);
    // The base check still runs after a baud-rate error, so that its messages appear in the same
    // compile; the failure is returned afterwards.
    if (CModule::compile(cplType) != 0)
        return -1;
    if (!supported)
        return -1;
    // Reached when all checks have passed; after a failure the mark stays as it was.
    m_bNeedCompile = false;
    return 0;
}

// First looks for an area with a size but no place, then for one that starts beyond the
// container's memory. An empty, unplaced area passes both.
bool CDPModule::checkIQAddressOffset()
{
    if ((m_uiInputBitOffset == 0xFFFFFFFFu && m_uiInputBitSize != 0) ||
        (m_uiOutputBitOffset == 0xFFFFFFFFu && m_uiOutputBitSize != 0)) {
        OutputHWCompileError(3679, 0, objectName() + QStringLiteral(" 无法分配偏移，空间不足"), this, -1, -1);
        return false;
    }
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return true;
    // Valid start bytes are below the area's size: with 1024 bytes, 1023 passes and 1024 is
    // refused.
    if ((m_uiInputBitOffset != 0xFFFFFFFFu && m_uiInputBitOffset / 8 >= hw->GetISize()) ||
        (m_uiOutputBitOffset != 0xFFFFFFFFu && m_uiOutputBitOffset / 8 >= hw->GetQSize())) {
        OutputHWCompileError(3681, 0, objectName() + QStringLiteral(" 偏移地址超限"), this, -1, -1);
        return false;
    }
    return true;
}

// Names must be unique over all nodes that share the data container's table, without regard to
// case. The loop goes on after an error, so one compile reports each faulty channel.
bool CDPModule::checkChannelNames()
{
    QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
    bool ok = true;
    for (const QDPChannel* channel : qAsConst(m_channels)) {
        if (channel->name.isEmpty()) {
            OutputHWCompileError(
                3677, 0, objectName() + QStringLiteral(" 通道号为%1的通道名称为空").arg(channel->channelNo), this, 1, -1);
            ok = false;
            continue;
        }
        if (!data)
            return false;
        QMap<QString, CUnknown*>& names = data->compileNames();
        const QString key = channel->name.toUpper();
        // The first node to use a name enters it. The owner is not compared, so the table must be
        // empty when a compile begins, or the module would meet its own names as duplicates.
        if (!names.contains(key)) {
            names.insert(key, this);
            continue;
        }
        OutputHWCompileError(
            3678, 0, objectName() + QStringLiteral(" 通道号为%1的通道名称重复定义").arg(channel->channelNo), this, 1, -1);
        ok = false;
    }
    return ok;
}

/*
 * Keeps a station's hardware: the node tree, reached through the frame container, the current
 * channel points and device infos, a version copy of both, and the manager of the memory places.
 * The pointer maps own their objects, so each replacement deletes what it displaces. Loading reads
 * everything into temporaries, swaps them in only when the whole section was good, and then builds
 * the memory list anew from the offsets held in the tree. A compile runs over the tree and
 * afterwards marks the points that differ from the version copy; UpdateHWInfoForVersion makes the
 * current state the new version. Current points are looked up by upper-case name, version points
 * by upper-case address.
 */
#include "core/QHWContainer.h"

#include "core/CModule.h"
#include "core/Channels.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/CUnknown.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"

#include <memory>

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QDebug>

// The length goes out twice, once as a number and once by writeBytes itself. Three bytes of data
// therefore take 4 + 4 + 3 bytes before the count of values, and load expects both lengths.
void tagHWDevInfo::save(QDataStream& s) const
{
    s << qint32(data.size());
    s.writeBytes(data.constData(), uint(data.size()));
    s << qint32(values.size());
    for (qint32 v : values)
        s << v;
}

bool tagHWDevInfo::load(QDataStream& s)
{
    clear();
    qint32 len = 0;
    quint32 count = 0;
    s >> len >> count;
    QIODevice* dev = s.device();
    // The length is compared with what the device still holds before anything is resized, so a
    // damaged number does not lead to a huge allocation. The two lengths must also agree.
    if (s.status() != QDataStream::Ok || (dev && qint64(count) > dev->bytesAvailable()) || qint64(len) != count) {
        // An error the stream already has is kept; only a stream that still looks good is marked
        // as corrupt.
        if (s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    data.resize(int(count));
    if (count && s.readRawData(data.data(), int(count)) != int(count)) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    qint32 n = 0;
    // Each value takes four bytes in the stream, which is the size handed over with the count.
    if (!vp::readCount(s, n, 4))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint32 v = 0;
        s >> v;
        values.append(v);
    }
    return s.status() == QDataStream::Ok;
}

QHWContainer::QHWContainer(QObject* parent) : CBaseDPContainer(parent)
{
    m_pFrameContainer = new QHWFrameContainer(parent);
}

QHWContainer::~QHWContainer()
{
    delete m_pFrameContainer;
    // From here on dataContainer() gives null, so the lookups of this class find nothing while the
    // rest is torn down.
    m_pFrameContainer = nullptr;
    clearPoints(m_curPoints);
    clearPoints(m_verPoints);
    clearInfos(m_curDevInfos);
    clearInfos(m_verDevInfos);
    // The catalog is read again by whoever needs it next: a closed station
    // leaves no catalog state behind for the next project.
    QHWCatalogContainer::ReleaseInstance();
    CPortCfg::ReleaseInstance();
    CProtocolInfo::ReleaseInstance();
    CStringTableSys::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
    QHwCommonCFG::ReleaseInstance();
    // Methods here find the root as id 1, so the numbering has to start over for the next project.
    CUnknown::SetGlobalID(0);
}

void QHWContainer::setApplication(QApplication* app)
{
    m_pApplication = app;
}

QHWDataContainer* QHWContainer::dataContainer() const
{
    return m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
}

void QHWContainer::SetModifyLogic()
{
    if (QHWDataContainer* data = dataContainer())
        data->markLogicChanged();
}

// Null means either that no tree is there or that the id is unknown; callers cannot tell the two
// apart.
CUnknown* QHWContainer::getObjectByID(uint id)
{
    QHWDataContainer* data = dataContainer();
    return data ? data->findAModule(id) : nullptr;
}

uint QHWContainer::addObject(QString& modelOrClass, uint parent)
{
    QHWDataContainer* data = dataContainer();
    return data ? data->addAModule(modelOrClass, parent) : 0;
}

// The node is looked up first so that an unknown id can be answered with false.
bool QHWContainer::removeObject(uint id)
{
    QHWDataContainer* data = dataContainer();
    if (!data || !data->findAModule(id))
        return false;
    data->deleteAModule(id);
    return true;
}

void QHWContainer::onRename(uint id, const QString& name)
{
    if (CUnknown* node = getObjectByID(id))
        node->SetDisplayName(name);
}

QString QHWContainer::GetObjectName(uint id)
{
    CUnknown* node = getObjectByID(id);
    return node ? node->DisplayName() : QString();
}

void QHWContainer::clearInfos(QMap<uint, tagHWDevInfo*>& map)
{
    qDeleteAll(map);
    map.clear();
}

void QHWContainer::writeInfos(QDataStream& s, const QMap<uint, tagHWDevInfo*>& map)
{
    s << qint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        s << qint32(it.key());
        it.value()->save(s);
    }
}

// Reads into a map of its own and swaps at the end, so after false the caller's map is just as it
// was.
bool QHWContainer::readInfos(QDataStream& s, QMap<uint, tagHWDevInfo*>& map)
{
    QMap<uint, tagHWDevInfo*> read;
    qint32 n = 0;
    // The smallest record is 16 bytes: the key, the two lengths and the count of values, four
    // bytes each.
    bool ok = vp::readCount(s, n, 16);
    for (qint32 i = 0; ok && i < n; ++i) {
        qint32 key = 0;
        s >> key;
        auto* info = new tagHWDevInfo;
        ok = info->load(s) && s.status() == QDataStream::Ok;
        // If a key comes twice, the later record wins and the earlier one is deleted, as the map
        // is its only owner.
        delete read.value(uint(key), nullptr);
        // Inserted even when its load failed, so that clearing the map below frees it too.
        read.insert(uint(key), info);
    }
    if (!ok) {
        clearInfos(read);
        return false;
    }
    clearInfos(map);
    map.swap(read);
    return true;
}

void QHWContainer::clearPoints(QMap<QString, CPhysicalPointDB*>& map)
{
    qDeleteAll(map);
    map.clear();
}

void QHWContainer::writePoints(QDataStream& s, const QMap<QString, CPhysicalPointDB*>& map)
{
    // A null entry has nothing to write: it is left out (the count with it).
    qint32 n = 0;
    // Counted in a pass of its own, because the count stands before the records and must match the
    // number really written.
    for (const CPhysicalPointDB* point : map)
        n += point ? 1 : 0;
    s << n;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value())
            continue;
        s << it.key();
        it.value()->save(s);
    }
}

// Works like readInfos: all or nothing for the caller's map, with the later of two equal keys
// kept.
bool QHWContainer::readPoints(QDataStream& s, QMap<QString, CPhysicalPointDB*>& map)
{
    QMap<QString, CPhysicalPointDB*> read;
    qint32 n = 0;
    // A key and a point are at least a dozen texts and numbers.
    bool ok = vp::readCount(s, n, 64);
    qDebug() << "channelVarCnt:" << n;
    for (qint32 i = 0; ok && i < n; ++i) {
        QString key;
        s >> key;
        auto* point = new CPhysicalPointDB;
        ok = s.status() == QDataStream::Ok && point->load(s);
        delete read.value(key, nullptr);
        // A point that failed to load goes in as well; clearPoints then frees it with the others.
        read.insert(key, point);
        qDebug() << "ChannelName = " << key;
    }
    if (!ok) {
        clearPoints(read);
        return false;
    }
    qDebug() << "physicalMap.size() = " << read.size();
    clearPoints(map);
    map.swap(read);
    return true;
}

// Version copies count as content too, so a station whose tree was removed still writes its
// section while copies remain.
bool QHWContainer::hasNothingToStore() const
{
    QHWDataContainer* data = dataContainer();
    return (!data || !data->root()) && m_curPoints.isEmpty() && m_verPoints.isEmpty() && m_curDevInfos.isEmpty() &&
           m_verDevInfos.isEmpty();
}

int QHWContainer::save(QDataStream& s)
{
    // A station without hardware writes no hardware section at all, so a
    // project without hardware saves as it was read.
    if (hasNothingToStore())
        return 0;
    // Without a data container an empty text takes the tree's place in front of the maps.
    if (QHWDataContainer* data = dataContainer())
        data->save(s);
    else
        s << QString();
    // load reads these four maps in the same order, and nothing in the stream names them, so the
    // order must be changed on both sides or not at all.
    writePoints(s, m_curPoints);
    writePoints(s, m_verPoints);
    writeInfos(s, m_curDevInfos);
    writeInfos(s, m_verDevInfos);
    return 0;
}

// Returns 1 when the section was taken over, also for an empty one, and 0 when it was refused or
// there is no data container.
int QHWContainer::load(QDataStream& s)
{
    QHWDataContainer* data = dataContainer();
    if (!data)
        return 0;
    // Nothing to read is the hardware of a station without any: save writes
    // nothing for an empty container, so reading nothing gives an empty one.
    // A refused open puts an empty container back this way.
    if (s.status() == QDataStream::Ok && s.device() && s.atEnd()) {
        {
            // The scope ends with this block, before the memory list is rebuilt for the now empty
            // tree.
            const HWDetachedNodesScope detached;
            data->removeAllModule();
            data->markLogicChanged();
        }
        clearPoints(m_curPoints);
        clearPoints(m_verPoints);
        clearInfos(m_curDevInfos);
        clearInfos(m_verDevInfos);
        HWInitializeMemoryList();
        return 1;
    }
    // What is there now comes back when any later part of the section fails.
    const QByteArray before = data->saveBytes();
    // Puts the old tree back and gives the 0 that load returns. The maps need no restoring because
    // they are replaced only after every read has succeeded. The stream is left with an error so
    // that the surrounding reader notices the refusal.
    auto restore = [&]() {
        {
            // The tree read before the refusal claimed nothing: it goes
            // without touching the open station's blocks and points.
            const HWDetachedNodesScope detached;
            data->loadBytes(before);
        }
        if (s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    };
    // The catalog reads its descriptions again for the project it opens.
    if (QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance()) {
        catalog->ClearGSDMap();
        catalog->m_ModbusInfo.FillModbusInfoToMap();
    }
    {
        // Reading the new tree and dropping the old one leave the open
        // station's blocks and points alone: on success both are made anew
        // from the stream, on a refusal the old tree comes back to them.
        const HWDetachedNodesScope detached;
        // The data container answers 0 for success, the reverse of this method. The maps are still
        // untouched here.
        if (data->load(s) != 0)
            return 0;
    }
    QMap<QString, CPhysicalPointDB*> points, versionPoints;
    QMap<uint, tagHWDevInfo*> cur, ver;
    // Evaluation stops at the first failure; the maps read until then are freed below, since
    // nobody else owns them.
    if (!readPoints(s, points) || !readPoints(s, versionPoints) || !readInfos(s, cur) || !readInfos(s, ver)) {
        clearPoints(points);
        clearPoints(versionPoints);
        clearInfos(cur);
        clearInfos(ver);
        return restore();
    }
    // Nothing below can refuse the section any more, so the old objects may go now and not
    // earlier.
    clearPoints(m_curPoints);
    clearPoints(m_verPoints);
    m_curPoints.swap(points);
    m_verPoints.swap(versionPoints);
    clearInfos(m_curDevInfos);
    clearInfos(m_verDevInfos);
    m_curDevInfos.swap(cur);
    m_verDevInfos.swap(ver);
    // Has to follow the swap of the tree, because the places are claimed from the offsets of the
    // nodes just read.
    HWInitializeMemoryList();
    data->checkHWDiagNoseVersion();
    return 1;
}

// Writes the current infos, which LoadVersionAddCompile reads into the version map: what was
// current when saved is the version after loading. An empty container writes not even a count.
void QHWContainer::SaveVersionAddCompile(QDataStream& s)
{
    if (hasNothingToStore())
        return;
    writeInfos(s, m_curDevInfos);
}

bool QHWContainer::LoadVersionAddCompile(QDataStream& s)
{
    return readInfos(s, m_verDevInfos);
}

void QHWContainer::UpdateHWInfoForVersion()
{
    clearPoints(m_verPoints);
    for (CPhysicalPointDB* point : qAsConst(m_curPoints)) {
        if (!point)
            continue;
        // The version map is keyed by address although the current map is keyed by name, so a
        // renamed point still finds its copy. If two points share an address, the later one
        // replaces the first.
        const QString key = point->GetAddress().toUpper();
        delete m_verPoints.value(key, nullptr);
        m_verPoints.insert(key, point->MakeVersionCopy());
        // The target runs this point now: it is no longer new or changed
        // until a compile finds it changed against its download copy.
        point->m_iState = CPhysicalPointDB::VersionCopy;
    }
    m_pointsChanged = 0;
    clearInfos(m_verDevInfos);
    // Each info is copied, so later changes to the current ones do not reach the version and both
    // maps can delete their own.
    for (auto it = m_curDevInfos.cbegin(); it != m_curDevInfos.cend(); ++it)
        m_verDevInfos.insert(it.key(), new tagHWDevInfo(*it.value()));
}

void QHWContainer::SaveCompileInput(QDataStream& s)
{
    if (QHWDataContainer* data = dataContainer())
        data->save(s);
    // Unlike writePoints, a null entry is counted here and its key written without a point, so
    // readPoints cannot read this stream back.
    s << qint32(m_curPoints.size());
    for (auto it = m_curPoints.cbegin(); it != m_curPoints.cend(); ++it) {
        s << it.key();
        if (!it.value())
            continue;
        const std::unique_ptr<CPhysicalPointDB> copy(it.value()->MakeVersionCopy());
        copy->save(s);
    }
}

void QHWContainer::InitializeHWCompile()
{
    m_errorCount = 0;
    m_warningCount = 0;
}

// Adds this compile's errors and warnings to the caller's totals and returns the data container's
// result, or -1 when there is nothing to compile. With 2 errors passed in and 3 found, the caller
// gets 5.
int QHWContainer::HWCompile(char type, uint& errors, uint& warnings)
{
    QHWDataContainer* data = dataContainer();
    if (!m_pFrameContainer || !data)
        return -1;
    const int result = data->HWDataCompile(type);
    errors += m_errorCount;
    warnings += m_warningCount;
    // The counters have been handed over, so they are reset; otherwise the next compile would add
    // them again.
    InitializeHWCompile();
    // Must follow the compile, as it judges each point by its module's change flag.
    ComparePhysicalDBForVersionAddCompile();
    return result;
}

// Without a data container the result is null and length keeps the caller's value, so the pointer
// has to be checked first.
char* QHWContainer::HWGetDownloadData(uint& length)
{
    QHWDataContainer* data = dataContainer();
    return data ? data->getAllDownloadData(length) : nullptr;
}

void QHWContainer::InitMemory()
{
    m_memManager.InitMemory(m_uiISize, m_uiQSize, m_uiDSize, 1);
}

// Starts the memory manager afresh with the target's area sizes and claims every known place
// again. Returns 2 without a target, 1 without a root and 0 when done. With no root the manager is
// still initialised, just empty.
int QHWContainer::HWInitializeMemoryList()
{
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (!target)
        return 2;
    m_uiISize = target->m_areaI;
    m_uiQSize = target->m_areaQ;
    m_uiDSize = target->m_areaS;
    InitMemory();
    CUnknown* root = getObjectByID(1);
    if (!root)
        return 1;
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        for (CTask* task : station->Tasks().GetTaskList()) {
            int offset = 0, size = 0, area = 0;
            // Only a task that answers 1 has a diagnosis place. These are claimed before any
            // node's, so a node cannot be given one of them.
            if (!task || task->getDiagInfor(offset, size, area) != 1)
                continue;
            tagOffsetMemoryInfo r;
            r.ulSize = quint32(size);
            r.ulOffset = quint32(offset);
            qDebug() << "task diagnosis place:" << task->GetName() << AllocOffset(0, 0, &r, quint8(area));
        }
    }
    // Two walks: first every node claims its own places, then the Modbus
    // slaves their instructions', so that where a damaged or hand-made
    // project names one place twice, the node keeps it.
    for (CUnknown* child : root->ChildObjects())
        claimPlaces(child);
    for (CUnknown* child : root->ChildObjects())
        claimInstructionPlaces(child);
    // Both walks start at the root's children, so the root's own areas are claimed here, after
    // theirs, and only if it is a controller.
    if (auto* module = qobject_cast<CModule*>(root))
        if (module->getModuleCategory() == CModule::Controller)
            claimNode(root);
    return 0;
}

// Goes depth first: the children claim before their parent, so a child comes first where both name
// the same place.
void QHWContainer::claimPlaces(CUnknown* node)
{
    for (CUnknown* child : node->ChildObjects())
        claimPlaces(child);
    // Every node with an area claims it; the kinds without areas have none.
    claimNode(node);
}

void QHWContainer::claimInstructionPlaces(CUnknown* node)
{
    for (CUnknown* child : node->ChildObjects())
        claimInstructionPlaces(child);
    claimModbusOrders(node);
}

// Nodes keep offsets and sizes in bits, the manager works in bytes. An area of 12 bits at bit 16
// becomes 2 bytes at byte 2, since the size is rounded up.
void QHWContainer::claimNode(CUnknown* node)
{
    const uint none = 0xFFFFFFFFu;
    struct Area { uint offset; uint size; quint8 code; };
    const Area areas[] = {{node->GetInputBitOffset(), node->GetInputBitSize(), 1},
                          {node->GetOutputBitOffset(), node->GetOutputBitSize(), 2}};
    for (const Area& a : areas) {
        // An offset with all bits set means that the node has no place yet; such an area and one
        // of size 0 are not claimed.
        if (a.offset == none || a.size == 0)
            continue;
        tagOffsetMemoryInfo r;
        r.ulSize = (a.size + 7) / 8;
        r.ulOffset = a.offset / 8;
        AllocOffset(0, 0, &r, a.code);
    }
    if (node->GetDiagBitOffset() != none && node->GetDiagBitSize() != 0) {
        tagOffsetMemoryInfo r;
        r.ulSize = (node->GetDiagBitSize() + 7) / 8;
        r.ulOffset = node->GetDiagBitOffset() / 8;
        const quint8 area = node->getDiagnose() ? node->getDiagnose()->m_byArea : quint8(5);
        const int at = AllocOffset(0, 0, &r, area);
        // The place granted may differ from the one asked for, so it is written back to the node,
        // turned into bits: byte 10 becomes 80. After a failure the old offset stays.
        if (at >= 0)
            node->SetDiagBitOffset(uint(at) * 8);
        // The partner copies' block is the node's as well.
        if (at >= 0 && node->hasDiagPartnerCopies(node->getDiagnose())) {
            // Lies at a fixed distance from the place really granted, not from the one asked for,
            // so it can be claimed only after the first.
            tagOffsetMemoryInfo twin;
            twin.ulSize = r.ulSize;
            twin.ulOffset = quint32(at + CUnknown::kDiagPartnerDistance);
            AllocOffset(0, 0, &twin, area);
        }
    }
}

int QHWContainer::AllocOffset(uint key, int set, tagOffsetMemoryInfo* request, quint8 area)
{
    return m_memManager.AllocOffset(key, set, request, area);
}

int QHWContainer::RecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area)
{
    return m_memManager.RecycleOffset(set, block, area);
}

// This and the other Try methods work on the manager passed in, so a caller can test a layout on
// one of its own without touching the station's blocks.
int QHWContainer::TryAlloc(QHWMemManager& m, tagOffsetMemoryInfo* request, quint8 area)
{
    return m.AllocOffset(0xFFFFFFFFu, 0, request, area);
}

int QHWContainer::TryRecycle(QHWMemManager& m, tagOffsetMemoryInfo& block, quint8 area)
{
    return m.RecycleOffset(0, block, area);
}

int QHWContainer::TryAllocOffset(uint key, int set, tagOffsetMemoryInfo* request, quint8 area, QHWMemManager& m)
{
    return m.AllocOffset(key, set, request, area);
}

int QHWContainer::TryRecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area, QHWMemManager& m)
{
    return m.RecycleOffset(set, block, area);
}

// Gives the size in bytes. Code 12 is known and has size 0, while an unknown code returns false
// and leaves size as it was; callers must look at the result, not at the size.
bool QHWContainer::GetMemorySizeOfIECType(int& size, int typeCode)
{
    switch (typeCode) {
    case 0: case 2: case 14: case 15: case 25: size = 1; return true;
    case 1: case 10: case 3: case 16: size = 2; return true;
    case 4: case 5: case 6: case 7: case 13: case 17: case 18: case 19: case 20: size = 4; return true;
    case 12: size = 0; return true;
    case 22: case 27: case 28: case 29: size = 8; return true;
    default: return false;
    }
}

void QHWContainer::HWFindStr(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    if (CUnknown* root = getObjectByID(1))
        root->find(text, wholeWord, caseSensitive, all);
}

// Compares without regard to letter case, so the name need not be in upper case despite the
// parameter's name.
bool QHWContainer::IsUsedForDescName(const QString& upperName)
{
    QHWDataContainer* data = dataContainer();
    if (!data)
        return false;
    for (CUnknown* node : data->modules())
        if (node && node->DisplayName().compare(upperName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reduces the manager's answer to 0 for success and -1 for failure, so the result is no offset.
// TryAlloc returns the manager's answer itself.
int QHWContainer::TryAllocMem(QHWMemManager* m, tagOffsetMemoryInfo* request, quint8 area)
{
    if (!GetCurHWContainer() || !m)
        return -1;
    return m->AllocOffset(0, 0, request, area) == -1 ? -1 : 0;
}

int QHWContainer::TryFreeMem(QHWMemManager* m, tagOffsetMemoryInfo& block, quint8 area)
{
    // Read as a signed number, an unset offset of 0xFFFFFFFF is -1: nothing was allocated, so
    // freeing it succeeds. The test comes first and therefore holds even without a container.
    if (qint32(block.ulOffset) < 0)
        return 0;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !m)
        return -1;
    return hw->TryRecycleOffset(0, block, area, *m);
}

// Only sets marks and never removes one; UpdateHWInfoForVersion resets the states and the flag.
void QHWContainer::ComparePhysicalDBForVersionAddCompile()
{
    for (CPhysicalPointDB* point : qAsConst(m_curPoints)) {
        if (!point)
            continue;
        const CPhysicalPointDB* version = m_verPoints.value(point->GetAddress().toUpper(), nullptr);
        // A point without a copy at its address counts as new, so its module is not asked at all.
        bool changed = !version;
        if (!changed) {
            // A point whose module is gone is not marked.
            CUnknown* module = getObjectByID(uint(point->m_iModuleID));
            // Any change flag other than 0 and 3 marks the point.
            changed = module && module->ChgFlgAddDnLoad() != 0 && module->ChgFlgAddDnLoad() != 3;
        }
        if (changed) {
            point->m_iState = CPhysicalPointDB::NewOrChanged;
            m_pointsChanged = 1;
        }
    }
}

void QHWContainer::UpdatePhysicalVars(const QString& oldName, const QString& newName)
{
    const QString oldKey = oldName.toUpper();
    if (!m_curPoints.contains(oldKey))
        return;
    // Taken out before the new key is cleared. If only the letter case changes, both keys are
    // equal, and the point would otherwise be deleted just before it is put back.
    CPhysicalPointDB* point = m_curPoints.take(oldKey);
    if (point)
        point->SetName(newName);
    const QString newKey = newName.toUpper();
    // A different point that already has the new name is deleted and replaced, so callers should
    // rule out duplicates with checkVarName first.
    delete m_curPoints.value(newKey, nullptr);
    m_curPoints.insert(newKey, point);
}

void QHWContainer::UpdatePhysicalComment(const QString& name, QString& comment)
{
    // The caller's text is shortened as well, even when no point has this name, so what it shows
    // matches what is stored.
    comment = comment.left(256);
    if (CPhysicalPointDB* point = m_curPoints.value(name.toUpper(), nullptr))
        point->SetComment(comment);
}

bool QHWContainer::checkVarName(const QString& name, QString& message)
{
    // A name that is no free global name is refused without a message of its
    // own; only a valid name that a channel already has gets the duplicate text.
    if (!CCheckIdentifierName().CheckForGlobalVar(name))
        return false;
    if (!m_curPoints.contains(name.toUpper()) && !m_curPoints.contains(name))
        return true;
    message = QStringLiteral("与已有通道名重复，请重新命名!");
    return false;
}

void QHWContainer::UpdateDBRefNum(const QSet<CPhysicalPointDB*>& newSet, const QSet<CPhysicalPointDB*>& oldSet)
{
    QList<CBaseDB*> fresh, gone;
    for (CPhysicalPointDB* point : newSet)
        fresh << point;
    for (CPhysicalPointDB* point : oldSet)
        gone << point;
    UpdateDBRefNum(fresh, gone);
}

// Only the difference between the lists counts. With A and B new and B and C old, A goes up by
// one, C goes down by one and B keeps its count.
void QHWContainer::UpdateDBRefNum(const QList<CBaseDB*>& newVars, const QList<CBaseDB*>& oldVars)
{
    CAppGlobalFunc::SetMonitorVarChange(1);
    for (CBaseDB* var : newVars) {
        if (!var || oldVars.contains(var))
            continue;
        // The count is changed before the monitor list is told, here and in the loop below, so
        // that list sees the new number.
        var->SetOnlineRefNum(var->GetOnlineRefNum() + 1);
        CAppGlobalFunc::AddOnlineVars2MonitorList(var);
    }
    for (CBaseDB* var : oldVars) {
        if (!var || newVars.contains(var))
            continue;
        var->SetOnlineRefNum(var->GetOnlineRefNum() - 1);
        CAppGlobalFunc::UpdateOnlineVars2MonitorList(var);
    }
    CAppGlobalFunc::SetMonitorVarChange(2);
}

// The module is found through the stored point of the same name, not through the object passed in.
// For a CDPModule the channel's comment is also copied into the passed point, even if no device
// name is returned.
QString QHWContainer::GetSOEDevNameByVar(CPhysicalPointDB* point)
{
    if (!point || GetCurHWContainer() != this)
        return QString();
    const QString key = point->GetName().toUpper();
    const CPhysicalPointDB* found = m_curPoints.value(key, nullptr);
    CUnknown* module = found ? getObjectByID(uint(found->m_iModuleID)) : nullptr;
    if (!module)
        return QString();
    if (module->inherits("CDPModule"))
        if (auto* dp = qobject_cast<CModule*>(module)) {
            if (const QDPChannel* channel = dp->findSOEDeviceByVar(key))
                point->SetComment(channel->getComment());
        }
    return module->IsSOEDevice() ? module->DisplayName() : QString();
}

namespace {
// Every OPC UA server from node down, depth first (node included).
void collectOpcUaServers(CUnknown* node, QList<CUnknown*>& out)
{
    // Allows callers to pass the result of a root lookup directly; without a root the list stays
    // empty.
    if (!node)
        return;
    if (node->inherits("COPCUA_Server"))
        out.append(node);
    for (CUnknown* child : node->ChildObjects())
        collectOpcUaServers(child, out);
}
}  // namespace

QMap<QString, bool> QHWContainer::GetOPCUAList()
{
    QMap<QString, bool> list;
    QList<CUnknown*> servers;
    collectOpcUaServers(getObjectByID(1), servers);
    for (CUnknown* server : servers) {
        auto* protocol = qobject_cast<CProcotol*>(server);
        // The key is the display name, so servers with equal names share one entry and the last
        // one found sets its value.
        list.insert(server->DisplayName(), protocol && protocol->isOPCUASupported());
    }
    return list;
}

QStringList QHWContainer::GetUsedCertList()
{
    QStringList certs;
    QList<CUnknown*> servers;
    collectOpcUaServers(getObjectByID(1), servers);
    // The lists are joined as they come, so a certificate used by two servers appears twice.
    for (CUnknown* server : servers)
        certs += server->getCertificateList();
    return certs;
}

void QHWContainer::OnExportSelectedOPCUAPoint(CUnknown* node)
{
    if (node && node->inherits("COPCUA_Server"))
        node->exportSelectedOPCUAPoints();
}

#include "core/QHWContainer.h"

#include "core/CModule.h"
#include "core/CUnknown.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QDebug>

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
    if (s.status() != QDataStream::Ok || (dev && qint64(count) > dev->bytesAvailable()) || qint64(len) != count) {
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
    m_pFrameContainer = nullptr;
    clearInfos(m_curDevInfos);
    clearInfos(m_verDevInfos);
    CUnknown::SetGlobalID(0);
}

QHWDataContainer* QHWContainer::dataContainer() const
{
    return m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
}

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

bool QHWContainer::readInfos(QDataStream& s, QMap<uint, tagHWDevInfo*>& map)
{
    QMap<uint, tagHWDevInfo*> read;
    qint32 n = 0;
    bool ok = vp::readCount(s, n, 16);
    for (qint32 i = 0; ok && i < n; ++i) {
        qint32 key = 0;
        s >> key;
        auto* info = new tagHWDevInfo;
        ok = info->load(s) && s.status() == QDataStream::Ok;
        delete read.value(uint(key), nullptr);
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

bool QHWContainer::hasNothingToStore() const
{
    QHWDataContainer* data = dataContainer();
    return (!data || !data->root()) && m_curDevInfos.isEmpty() && m_verDevInfos.isEmpty();
}

int QHWContainer::save(QDataStream& s)
{
    // A station without hardware writes no hardware section at all, so a
    // project without hardware saves as it was read.
    if (hasNothingToStore())
        return 0;
    if (QHWDataContainer* data = dataContainer())
        data->save(s);
    else
        s << QString();
    // The physical points of the channels: none are made yet.
    s << qint32(0) << qint32(0);
    writeInfos(s, m_curDevInfos);
    writeInfos(s, m_verDevInfos);
    return 0;
}

int QHWContainer::load(QDataStream& s)
{
    QHWDataContainer* data = dataContainer();
    if (!data)
        return 0;
    // What is there now comes back when any later part of the section fails.
    const QByteArray before = data->saveBytes();
    auto restore = [&]() {
        data->loadBytes(before);
        if (s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    };
    if (data->load(s) != 0)
        return 0;
    qint32 points = 0, versionPoints = 0;
    s >> points >> versionPoints;
    if (s.status() != QDataStream::Ok || points != 0 || versionPoints != 0)
        return restore();  // points are refused until the channels make them
    QMap<uint, tagHWDevInfo*> cur, ver;
    if (!readInfos(s, cur) || !readInfos(s, ver)) {
        clearInfos(cur);
        clearInfos(ver);
        return restore();
    }
    clearInfos(m_curDevInfos);
    clearInfos(m_verDevInfos);
    m_curDevInfos.swap(cur);
    m_verDevInfos.swap(ver);
    HWInitializeMemoryList();
    return 1;
}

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
    clearInfos(m_verDevInfos);
    for (auto it = m_curDevInfos.cbegin(); it != m_curDevInfos.cend(); ++it)
        m_verDevInfos.insert(it.key(), new tagHWDevInfo(*it.value()));
}

void QHWContainer::InitializeHWCompile()
{
    m_errorCount = 0;
    m_warningCount = 0;
}

int QHWContainer::HWCompile(char type, uint& errors, uint& warnings)
{
    QHWDataContainer* data = dataContainer();
    if (!m_pFrameContainer || !data)
        return -1;
    const int result = data->HWDataCompile(type);
    errors += m_errorCount;
    warnings += m_warningCount;
    InitializeHWCompile();
    ComparePhysicalDBForVersionAddCompile();
    return result;
}

char* QHWContainer::HWGetDownloadData(uint& length)
{
    QHWDataContainer* data = dataContainer();
    return data ? data->getAllDownloadData(length) : nullptr;
}

void QHWContainer::InitMemory()
{
    m_memManager.InitMemory(m_uiISize, m_uiQSize, m_uiDSize, 1);
}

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
            if (!task || task->getDiagInfor(offset, size, area) != 1)
                continue;
            tagOffsetMemoryInfo r;
            r.ulSize = quint32(size);
            r.ulOffset = quint32(offset);
            qDebug() << "task diagnosis place:" << task->GetName() << AllocOffset(0, 0, &r, quint8(area));
        }
    }
    for (CUnknown* child : root->ChildObjects())
        claimPlaces(child);
    if (auto* module = qobject_cast<CModule*>(root))
        if (module->getModuleCategory() == CModule::Controller)
            claimNode(root);
    return 0;
}

void QHWContainer::claimPlaces(CUnknown* node)
{
    for (CUnknown* child : node->ChildObjects())
        claimPlaces(child);
    // Every node with an area claims it; the kinds without areas have none.
    claimNode(node);
}

void QHWContainer::claimNode(CUnknown* node)
{
    const uint none = 0xFFFFFFFFu;
    struct Area { uint offset; uint size; quint8 code; };
    const Area areas[] = {{node->GetInputBitOffset(), node->GetInputBitSize(), 1},
                          {node->GetOutputBitOffset(), node->GetOutputBitSize(), 2}};
    for (const Area& a : areas) {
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
        const int at = AllocOffset(0, 0, &r, 5);
        if (at >= 0)
            node->SetDiagBitOffset(uint(at) * 8);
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

void QHWContainer::HWFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    if (CUnknown* root = getObjectByID(1))
        root->find(text, matchCase, wholeWord, all);
}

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

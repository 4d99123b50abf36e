/*
 * Ties together the whole project model: POUs and their tree, types, variables, watch groups,
 * tasks, and online records. Most methods pass work on to these containers or rebuild data derived
 * from them, such as the function block types and the called marks. The model can be exchanged as
 * a unit with that of another station, which is also how it is cleared. The current station is a
 * global held by CAppGlobalFunc, which StationScope sets for the length of a block.
 */
#include <projdata/CStation.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Layout.h>
#include <projdata/ProjectStream.h>
#include <projdata/ServiceContainers.h>
#include <projdata/NameKey.h>

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QLockFile>

namespace {

QString key(const QString& name)
{
    return vp::nameKey(name);
}

// One factory shared by all stations; it stays empty until SetVarViewFactory is called.
CStation::VarViewFactory& varViewFactory()
{
    static CStation::VarViewFactory factory;
    return factory;
}

}  // namespace

namespace vp {

// Remembers the station that was current, so scopes can nest and each one restores what it found.
StationScope::StationScope(CStation* station) : m_previous(CAppGlobalFunc::GetStation())
{
    CAppGlobalFunc::SetStation(station);
}

StationScope::~StationScope()
{
    CAppGlobalFunc::SetStation(m_previous);
}

}  // namespace vp

CStation::CStation()
{
    // A new station starts with one watch group. The list holds the name as shown, the map its
    // upper-case form as key.
    m_watchNames << QStringLiteral("Group1");
    m_watchMap.insert(QStringLiteral("GROUP1"), new QStringList);
}

CStation::~CStation()
{
    // Keeps the global from pointing at a dead station. Another station that is current is left
    // alone.
    if (CAppGlobalFunc::GetStation() == this)
        CAppGlobalFunc::SetStation(nullptr);
    ClearWatchGroups();
    DeleteAllOnLineDirectVar();
    qDeleteAll(m_monitorArrays);
    m_monitorArrays.clear();
    qDeleteAll(m_retiredMonitorArrays);
    m_retiredMonitorArrays.clear();
    ClearDirectAddressInfo();
    // Variables first: FB instances and structures were built from POUs and types.
    m_db.Clear();
    ClearLibTypes();
    // These types point at POUs of m_pous, a member that is destroyed only after this body has
    // run.
    qDeleteAll(m_fbTypes);
    m_fbTypes.clear();
    m_fbTypeMap.clear();
}

void CStation::SetBaseLibContainer(CBaseLibContainer* c)
{
    m_lib = c;
}

// If hardware data was held back until a container existed, it is replayed into the new one here.
// The version scope gives the replay the document's serialize version.
void CStation::SetBaseDpContainer(CBaseDPContainer* c)
{
    m_dp = c;
    if (!m_dp || m_pendingHardware.isEmpty())
        return;
    QDataStream s(m_pendingHardware);
    vp::prepareStream(s);
    vp::SerializeVersionScope scope(CAppGlobalFunc::GetDocSerilizeVersion());
    if (!m_dp->load(s) || !m_dp->LoadVersionAddCompile(s) || s.status() != QDataStream::Ok)
        qWarning() << "hardware section could not be replayed into the hardware container";
    // Dropped even after a failed replay, so a container set later does not get the same bytes
    // again.
    m_pendingHardware.clear();
}

void CStation::SetCurrentExeBP(CBreakPoint* bp)
{
    m_currentBP.reset(bp);
}

// Tries the text as given, then the part before "(", and last an alias: "子程序(SBR)" is cut to "子程序"
// and looked up as "用户程序".
CPOUTreeNode* CStation::FindPouTreeNode(const QString& k) const
{
    if (CPOUTreeNode* node = m_folders.FindNode(k))
        return node;
    QString name = k;
    const int open = name.indexOf(QLatin1Char('('));
    if (open > 0)
        name = name.left(open);
    if (name.trimmed().compare(QStringLiteral("子程序"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("用户程序");
    return m_folders.FindNode(name);
}

void CStation::AddPouTreeNode(const QString& name, CPOUTreeNode* father)
{
    m_folders.AddPouNode(name, father);
}

void CStation::ClearLibTypes()
{
    qDeleteAll(m_libTypes);
    m_libTypes.clear();
    m_libTypeMap.clear();
}

// Deletes and recreates every function block type, so pointers taken from the old list are invalid
// afterwards.
void CStation::RebuildFBTypes()
{
    qDeleteAll(m_fbTypes);
    m_fbTypes.clear();
    m_fbTypeMap.clear();
    for (CPOU* pou : m_pous.InOrder()) {
        if (pou->GetPOUType() != vp::PouType::FunctionBlock)
            continue;
        auto* type = new CFunctionBlockType;
        type->SetName(pou->GetPOUName());
        // A version recorded in m_typeVersions wins; the POU's own version is only the fallback.
        type->SetVersion(m_typeVersions.value(key(pou->GetPOUName()), pou->GetPOUTypeVersion()));
        type->SetPOU(pou);
        m_fbTypes.append(type);
        m_fbTypeMap.insert(key(pou->GetPOUName()), type);
    }
}

// Leaves no group at all, not even the one the constructor made.
void CStation::ClearWatchGroups()
{
    qDeleteAll(m_watchMap);
    m_watchMap.clear();
    m_watchNames.clear();
}

CBaseDB* CStation::LookupOnLineDirectVar(const QString& text) const
{
    return m_directVars.value(key(text));
}

// Files the variable under its address, not its name. The station owns it only after true; on
// false the caller keeps it.
bool CStation::AddDirectOnLineVar(CBaseDB* var)
{
    if (!var || key(var->GetAddress()).isEmpty() || m_directVars.contains(key(var->GetAddress())))
        return false;
    m_directVars.insert(key(var->GetAddress()), var);
    return true;
}

void CStation::DeleteAllOnLineDirectVar()
{
    qDeleteAll(m_directVars);
    m_directVars.clear();
}

void CStation::RebindAllVariables()
{
    vp::StationScope scope(this);
    // Structure members first: instances are built from these declarations.
    for (CBaseType* t : m_types.TypeList()) {
        auto* s = qobject_cast<CStructType*>(t);
        if (!s)
            continue;
        // New declarations are made from all members before ClearMembers removes the old ones they
        // are read from.
        QList<QObject*> records;
        for (const CBaseDB* m : s->GetMembers())
            records.append(vp::makeDeclaration(m->ToRecord()));
        s->ClearMembers();
        s->PasteRecordEx(records, -1);
    }
    for (CPOU* pou : m_pous.InOrder()) {
        pou->GetLocalVarContainer()->UpdateLocalVar({});
        for (CPOU* child : pou->GetChildPOUMap().InOrder())
            child->GetLocalVarContainer()->UpdateLocalVar({});
    }
    for (CGlobalVarContainer* g : m_db.GroupList())
        g->UpdateGlobalVar({});
}

bool CStation::LockProjectFolder(const QString& dir)
{
    // An earlier lock is given up first, even if the new folder then turns out to be locked by
    // someone else.
    UnlockProjectFolder();
    m_lock.reset(new QLockFile(QDir(dir).filePath(QStringLiteral("vp.co"))));
    // With 0 a lock never counts as stale by its age, so a long session keeps its folder.
    // tryLock(0) below does not wait.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Without a lock object, IsProjectFolderLocked reports false.
        m_lock.reset();
        return false;
    }
    return true;
}

void CStation::UnlockProjectFolder()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool CStation::IsProjectFolderLocked() const
{
    return m_lock && m_lock->isLocked();
}

void CStation::SetCommDefaultsForPlatform(quint8 appVersion)
{
    // Starts from the defaults, so a field that a case does not set cannot keep the value of an
    // earlier platform.
    m_comm = tagCommDefaults();
    switch (appVersion) {
    case 1:
        m_comm.port = 502;
        m_comm.address = 0xC0A80128;
        m_comm.link = 1;
        m_comm.versionByte = 1;
        break;
    case 2:
        m_comm.address = 0xC0A800FA;
        break;
    case 4:
        m_comm.address = 0xC0A80001;
        break;
    case 3:
        m_comm.address = 0x80000F00;
        break;
    default:
        m_comm.address = 0x8000000C;
        break;
    }
    m_comm.extra = 1;
}

void CStation::setProjectOrLibOpenState(bool open)
{
    CAppGlobalFunc::setProjectOrLibOpenState(open);
}

void CStation::SetPrjFullCompile()
{
    m_fullCompile = true;
    CAppGlobalFunc::SetCompileProjectFlag(0);
    for (CPOU* pou : m_pous.InOrder())
        pou->SetPOUChanged(true);
}

// Returns null as long as no factory is set.
QWidget* CStation::GetVarView(const QString& pou, QWidget* parent)
{
    return varViewFactory() ? varViewFactory()(pou, parent) : nullptr;
}

void CStation::SetVarViewFactory(VarViewFactory factory)
{
    varViewFactory() = std::move(factory);
}

CStation::VarViewFactory CStation::GetVarViewFactory()
{
    return varViewFactory();
}

void CStation::UpdateOneView(const QString& name)
{
    emit notifyUpdateOneView(name);
}

// Exchanges the model data member by member without copying objects. The library and hardware
// containers and the folder lock stay with their station. A new model member has to be added here
// as well, or it would survive ClearModel and stay behind on a swap.
void CStation::SwapModel(CStation& o)
{
    m_pendingHardware.swap(o.m_pendingHardware);
    std::swap(m_debugMode, o.m_debugMode);
    m_currentBP.swap(o.m_currentBP);
    m_debugTask.swap(o.m_debugTask);
    std::swap(m_debugTaskChanged, o.m_debugTaskChanged);
    m_sourceBPs.swap(o.m_sourceBPs);
    m_userBPs.swap(o.m_userBPs);
    m_callStack.swap(o.m_callStack);
    m_detailDialogs.swap(o.m_detailDialogs);
    m_pous.swap(o.m_pous);
    m_folders.swap(o.m_folders);
    m_fbTypes.swap(o.m_fbTypes);
    m_fbTypeMap.swap(o.m_fbTypeMap);
    m_typeVersions.swap(o.m_typeVersions);
    m_funVersions.swap(o.m_funVersions);
    m_stalePouFiles.swap(o.m_stalePouFiles);
    m_types.swap(o.m_types);
    m_libTypes.swap(o.m_libTypes);
    m_libTypeMap.swap(o.m_libTypeMap);
    m_db.swap(o.m_db);
    m_secondGroups.swap(o.m_secondGroups);
    m_secondGroupMap.swap(o.m_secondGroupMap);
    m_watchNames.swap(o.m_watchNames);
    m_watchMap.swap(o.m_watchMap);
    m_directVars.swap(o.m_directVars);
    m_specialChannels.swap(o.m_specialChannels);
    m_tasks.swap(o.m_tasks);
    m_cross.swap(o.m_cross);
    std::swap(m_findHits, o.m_findHits);
    std::swap(m_replaceActive, o.m_replaceActive);
    std::swap(m_replaceRestart, o.m_replaceRestart);
    std::swap(m_replaceAll, o.m_replaceAll);
    std::swap(m_replaceDialog, o.m_replaceDialog);
    std::swap(m_libChanged, o.m_libChanged);
    std::swap(m_saving, o.m_saving);
    std::swap(m_pendingSave, o.m_pendingSave);
    std::swap(m_simPort, o.m_simPort);
    std::swap(m_comm, o.m_comm);
    std::swap(m_diskOutput, o.m_diskOutput);
    m_controllerName.swap(o.m_controllerName);
    m_targetDescription.swap(o.m_targetDescription);
    m_libraryRefs.swap(o.m_libraryRefs);
    std::swap(m_afterDownloadInit, o.m_afterDownloadInit);
    std::swap(m_fullCompile, o.m_fullCompile);
    m_certs.swap(o.m_certs);
    // Online records belong to the model they were made for.
    m_monitorArrayKeys.swap(o.m_monitorArrayKeys);
    m_monitorArrays.swap(o.m_monitorArrays);
    m_retiredMonitorArrays.swap(o.m_retiredMonitorArrays);
    m_directCells.swap(o.m_directCells);
    // A layout describes a model: both start again.
    if (m_layout)
        m_layout->clear();
    if (o.m_layout)
        o.m_layout->clear();
}

// --- online monitoring records ----------------------------------------------------

namespace {
QString monitorKey(const QString& key)
{
    // " Main.arr " and "MAIN.ARR" give the same key.
    return key.trimmed().toUpper();
}
}  // namespace

// Takes ownership of the record and moves its key to the end of the order. A different record
// already under the key is retired instead of deleted, because others may still point to it.
// Adding the same record again only changes the order.
void CStation::AddMonitorArray(const QString& key, CArrayMonitorInfo* record)
{
    if (!record)
        return;
    const QString k = monitorKey(key);
    // operator[] creates a null slot for a new key, so a non-null slot means that a record is
    // being replaced.
    CArrayMonitorInfo*& slot = m_monitorArrays[k];
    if (slot && slot != record)
        m_retiredMonitorArrays.append(slot);
    slot = record;
    m_monitorArrayKeys.removeAll(k);
    m_monitorArrayKeys.append(k);
}

// When nothing is found, the caller's pointer is left unchanged.
bool CStation::LookupMonitorArray(const QString& key, CArrayMonitorInfo*& record) const
{
    CArrayMonitorInfo* found = m_monitorArrays.value(monitorKey(key));
    if (!found)
        return false;
    record = found;
    return true;
}

void CStation::RemoveMonitorArray(const QString& key)
{
    const QString k = monitorKey(key);
    // A POU's display lists may still hold it: it lives on until the model goes.
    if (CArrayMonitorInfo* record = m_monitorArrays.take(k))
        m_retiredMonitorArrays.append(record);
    m_monitorArrayKeys.removeAll(k);
}

// Like LookupMonitorArray, but also moves the key to the end of the order.
bool CStation::UpdateMonitorArrayOrder(const QString& key, CArrayMonitorInfo*& record)
{
    const QString k = monitorKey(key);
    CArrayMonitorInfo* found = m_monitorArrays.value(k);
    if (!found)
        return false;
    m_monitorArrayKeys.removeAll(k);
    m_monitorArrayKeys.append(k);
    record = found;
    return true;
}

void CStation::UpadteMonitorArrayVarList(const QString& key, CArrayMonitorInfo* record)
{
    const QString k = monitorKey(key);
    // Deletes the record only if it is the one filed under this key and no online reference is
    // left. A retired record no longer matches and is freed with the model.
    if (!record || m_monitorArrays.value(k) != record || record->GetOnlineRefNum() > 0)
        return;
    m_monitorArrays.remove(k);
    m_monitorArrayKeys.removeAll(k);
    delete record;
}

void CStation::CollectDirectAddressInfo(tagImmediateVar* cell)
{
    // The station owns the cells; a cell listed twice would be deleted twice in
    // ClearDirectAddressInfo.
    if (cell && !m_directCells.contains(cell))
        m_directCells.append(cell);
}

void CStation::ClearDirectAddressInfo()
{
    qDeleteAll(m_directCells);
    m_directCells.clear();
}

vp::Layout& CStation::DataLayout()
{
    // Created on first use. SwapModel only empties an existing layout, so the reference remains
    // valid across a swap.
    if (!m_layout)
        m_layout = std::make_unique<vp::Layout>();
    return *m_layout;
}

void CStation::ClearModel()
{
    // The station takes on the state of a new one, including its default watch group. It stays the
    // current station, since the temporary's destructor resets the global only for itself.
    CStation empty;
    SwapModel(empty);  // empty takes the old model along when it goes
}

// Marks every POU that can be reached from the tasks or from instances in the common groups. All
// marks are cleared first, then a queue is worked off: each POU taken from it adds the POUs it
// invokes and the types of its function block instances.
void CStation::MarkCalledPOUs()
{
    QList<CPOU*> all;
    for (CPOU* pou : m_pous.InOrder()) {
        all << pou;
        all += pou->GetChildPOUMap().InOrder();
    }
    for (CPOU* pou : qAsConst(all))
        pou->SetPOUCalled(0);
    // A name of an invoke list or a type: a project POU or a chart's child.
    const auto find = [this](const QString& name) -> CPOU* {
        const QString upper = name.trimmed().toUpper();
        if (CPOU* pou = m_pous.Lookup(upper))
            return pou;
        // For "CHART.STEP" that is no project POU, the dot is at 5, so the father is "CHART"; the
        // child is then looked up by the full name.
        const int dot = upper.indexOf(QLatin1Char('.'));
        CPOU* father = dot > 0 ? m_pous.Lookup(upper.left(dot)) : nullptr;
        return father ? father->GetChildPOUMap().Lookup(upper) : nullptr;
    };
    QList<CPOU*> pending;
    const auto call = [&pending](CPOU* pou) {
        // The mark is set before queuing, so a POU enters the queue once at most. With A calling B
        // and B calling A, the loop still ends.
        if (pou && !pou->IsPOUCalled()) {
            pou->SetPOUCalled(1);
            pending << pou;
        }
    };
    const auto instancesIn = [&find, &call](const QList<CBaseDB*>& vars) {
        for (CBaseDB* var : vars)
            if (var && var->GetTypeID() == vp::TypeId::FBInstance)
                call(find(var->GetType()));
    };
    for (CTask* task : m_tasks.GetTaskList())
        if (task)
            for (const QString& name : task->GetPouList())
                call(find(name));
    // Instances of the common groups live as long as the project runs.
    for (CGlobalVarContainer* group : GroupList())
        if (group && group->GetGroupFlag() != vp::GroupFlag::Program)
            instancesIn(group->GetVarList());
    while (!pending.isEmpty()) {
        CPOU* pou = pending.takeFirst();
        for (const QString& name : pou->GetInvokeArray())
            call(find(name));
        if (CLocalVarContainer* vars = pou->GetLocalVarContainer())
            instancesIn(vars->AllVars());
        for (CGlobalVarContainer* group : GroupList())
            if (group && group->GetGroupFlag() == vp::GroupFlag::Program &&
                group->GetGroupName().compare(pou->GetPOUName(), Qt::CaseInsensitive) == 0)
                instancesIn(group->GetVarList());
        // With no invoke list to tell which children are used, all of them count as called.
        if (pou->GetInvokeArray().isEmpty())
            for (CPOU* child : pou->GetChildPOUMap().InOrder())
                call(child);
    }
}

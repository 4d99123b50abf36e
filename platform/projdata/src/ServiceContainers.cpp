/*
 * Holds the base bodies of the library, compile, online and hardware containers. They answer as if
 * nothing were loaded, online or configured: fixed values, empty lists, null pointers and cleared
 * outputs. Two methods do more: GetLogGroups reads the operation log, and SaveCompileInput writes
 * by way of save and SaveVersionAddCompile. The project stream uses the hardware container's save
 * methods for its hardware section.
 */
#include <projdata/ServiceContainers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/OperationLog.h>

CBaseLibContainer::CBaseLibContainer(QObject* parent) : QObject(parent) {}
CBaseLibContainer::~CBaseLibContainer() = default;

bool CBaseLibContainer::GetPOUAndLibName(const QString&, QString& libFile, CPOU*& pou)
{
    // Both outputs are reset, so a caller that ignores the result finds no pointer left from an
    // earlier lookup.
    libFile.clear();
    pou = nullptr;
    return false;
}

bool CBaseLibContainer::IsLibPOU(const QString&)
{
    return false;
}

QMap<QString, CLibRecord*>& CBaseLibContainer::LoadedLibraries()
{
    // The reference needs a map that outlives the call, so a member stands behind it; a local one
    // would dangle.
    return m_none;
}

QStringList CBaseLibContainer::LibraryNames()
{
    return {};
}

QStringList CBaseLibContainer::LibraryPOUNames()
{
    return {};
}

CBaseCplContainer::CBaseCplContainer(QObject* parent) : QObject(parent) {}
CBaseCplContainer::~CBaseCplContainer() = default;
void CBaseCplContainer::SetPOUCompileFlag(const QString&) {}

quint16 CBaseCplContainer::GetPOUIndex(const QString&)
{
    return 0;
}

QString CBaseCplContainer::GetPOUNameByIndex(quint16)
{
    return QString();
}

const CStructInfo* CBaseCplContainer::LookupStructInfo(const QString&)
{
    // Null means that there is no such structure, so a caller has to test the pointer before it
    // uses it.
    return nullptr;
}

CBaseOnlineContainer::CBaseOnlineContainer(QObject* parent) : QObject(parent) {}
CBaseOnlineContainer::~CBaseOnlineContainer() = default;

int CBaseOnlineContainer::GetOnlineState()
{
    return vp::OnlineState::Idle;
}

bool CBaseOnlineContainer::IsSimulationOnline()
{
    return false;
}

bool CBaseOnlineContainer::IsOnlineBusy()
{
    return false;
}

bool CBaseOnlineContainer::IsOnlineChangeBusy()
{
    return false;
}

void CBaseOnlineContainer::BreakPointCommand(int, int) {}
void CBaseOnlineContainer::OnProjectClose() {}

bool CBaseOnlineContainer::PrepareWriteValue(CBaseDB*, const QString&)
{
    return false;
}

bool CBaseOnlineContainer::PrepareForceValue(CBaseDB*, const QString&)
{
    return false;
}

bool CBaseOnlineContainer::WriteVars(bool, bool)
{
    return false;
}

bool CBaseOnlineContainer::ForceVars(bool)
{
    return false;
}

bool CBaseOnlineContainer::PresetValue(CBaseDB*, const QString&)
{
    return false;
}

QString CBaseOnlineContainer::PresetValueOf(const CBaseDB*) const
{
    return QString();
}

bool CBaseOnlineContainer::ReleaseVars(const QList<CBaseDB*>&)
{
    return false;
}

QStringList CBaseOnlineContainer::ForcedVarNames() const
{
    return {};
}

// Works without a connection, since it only reads the log file back. The result is false, with no
// groups and a total of 0, when the path is empty or the file can't be opened or is too large.
bool CBaseOnlineContainer::GetLogGroups(QList<tagLogGroup>& groups, int& total)
{
    return vp::OperationLog::readGroups(CAppGlobalFunc::GetOperationLogPath(), groups, total);
}

CBaseDPContainer::CBaseDPContainer(QObject* parent) : QObject(parent) {}
CBaseDPContainer::~CBaseDPContainer() = default;

// Returns 1 although the stream is not touched, so its read position stays where it was.
int CBaseDPContainer::load(QDataStream&)
{
    return 1;
}

// Writes no bytes. Together with the empty SaveVersionAddCompile this gives an empty hardware
// body, and vp::ProjectStream::write leaves such a section out.
int CBaseDPContainer::save(QDataStream&)
{
    return 1;
}

void CBaseDPContainer::SaveVersionAddCompile(QDataStream&) {}

bool CBaseDPContainer::LoadVersionAddCompile(QDataStream&)
{
    return true;
}

void CBaseDPContainer::UpdateHWInfoForVersion() {}

// Same two calls in the same order as the hardware section of the project stream, so both yield
// the same bytes for the same state. Keep the two places in step.
void CBaseDPContainer::SaveCompileInput(QDataStream& s)
{
    save(s);
    SaveVersionAddCompile(s);
}
void CBaseDPContainer::HWUpdateOnPrjOpen() {}
void CBaseDPContainer::GetHWOptionsInfo() {}
void CBaseDPContainer::CreateNX784Channel() {}
int CBaseDPContainer::HWInitializeMemoryList()
{
    return 0;
}
void CBaseDPContainer::InitializeHWCompile() {}
void CBaseDPContainer::InitMemory() {}

// Both counters are set, so a caller that shows or adds them up does not use leftovers from an
// earlier run.
int CBaseDPContainer::HWCompile(char, uint& errors, uint& warnings)
{
    errors = 0;
    warnings = 0;
    return 0;
}

char* CBaseDPContainer::HWGetDownloadData(uint& length)
{
    // The length goes to 0 together with the null pointer, so a copy loop over the data does
    // nothing.
    length = 0;
    return nullptr;
}

CUnknown* CBaseDPContainer::getObjectByID(uint)
{
    return nullptr;
}

void CBaseDPContainer::OnExportSelectedOPCUAPoint(CUnknown*) {}

uint CBaseDPContainer::addObject(QString&, uint)
{
    return 0;
}

bool CBaseDPContainer::removeObject(uint)
{
    return false;
}

void CBaseDPContainer::onRename(uint, const QString&) {}

QString CBaseDPContainer::GetObjectName(uint)
{
    return QString();
}

void CBaseDPContainer::ImportOtherGSDFiles(QStringList&) {}
// Empties the caller's list, whereas ImportOtherGSDFiles leaves its list as it came.
void CBaseDPContainer::ImportEdsFiles(QStringList& files) { files.clear(); }
void CBaseDPContainer::ComparePhysicalDBForVersionAddCompile() {}
void CBaseDPContainer::HWFindStr(const QString&, char, char, bool) {}
void CBaseDPContainer::HWEtherCATFindStr(const QString&, char, char, const QString&) {}
void CBaseDPContainer::HWModbusTCPFindStr(const QString&, char, char, bool) {}
void CBaseDPContainer::HWNR0950FindStr(const QString&, char, char, bool) {}
void CBaseDPContainer::HWModbusRTUFindStr(const QString&, char, char, bool) {}

// With no devices to compare against, any name passes, even an empty one.
bool CBaseDPContainer::PLCDeviceUserNameCheck(const QString&)
{
    return true;
}

bool CBaseDPContainer::EtherCATDeviceNameCheck(const QString&)
{
    return true;
}

bool CBaseDPContainer::IsUsedForDescName(const QString&)
{
    return false;
}

bool CBaseDPContainer::IsCPUExistedQChannel(const QString&, quint16& bit)
{
    // The bit is set even though the answer is no, so the caller does not see an uninitialised
    // value.
    bit = 0;
    return false;
}

QMap<QString, QString>& CBaseDPContainer::GetChannelLabelMap()
{
    // The map is a member, so labels that a caller puts in through the reference are there at the
    // next call.
    return m_labels;
}

// -1 stands for no offset, because 0 could be read as a real one. The recycle methods below return
// 0 instead.
int CBaseDPContainer::AllocOffset(uint, int, tagOffsetMemoryInfo*, quint8)
{
    return -1;
}

int CBaseDPContainer::RecycleOffset(int, tagOffsetMemoryInfo&, quint8)
{
    return 0;
}

int CBaseDPContainer::RecycleOffset(uint, int, quint8)
{
    return 0;
}

int CBaseDPContainer::TryRecycleOffset(int, tagOffsetMemoryInfo&, quint8, QHWMemManager&)
{
    return 0;
}

char CBaseDPContainer::AssignModbusOrderOffset(CModbusOrder*, bool, quint8)
{
    return 0;
}

uint CBaseDPContainer::GetModbusOrderSize(CModbusOrder*, quint8)
{
    return 0;
}

QString CBaseDPContainer::GetSOEDevNameByVar(CPhysicalPointDB*)
{
    return QString();
}

QMap<QString, bool> CBaseDPContainer::GetOPCUAList()
{
    return {};
}

QStringList CBaseDPContainer::GetUsedCertList()
{
    return {};
}

QMap<QString, CPhysicalPointDB*>* CBaseDPContainer::GetPhyVars()
{
    // This is a null pointer and not an empty map, so it must be tested before looping over it.
    return nullptr;
}

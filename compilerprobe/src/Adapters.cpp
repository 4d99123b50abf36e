/*
 * Binds the script runner's own classes to the project model, the compiler, the online layer and a
 * private simulator process. A load makes a fresh station, owned by CDeviceMgr together with its
 * compiler and library containers, and the finders and the compile then work on the current
 * station. A compile collects its messages as rows and replaces the produced file; after that the
 * program can be downloaded to the simulator or a controller and stepped. The online object holds
 * a borrowed station, the reasons of the last failure, and the task states and log position that
 * one check hands to the next.
 */
#include "Adapters.h"

#include <base/Local8.h>
#include <base/Paths.h>
#include <compile/CCplContainer.h>
#include <ctlproto/Protocol.h>
#include <cfc/CCFCPOU.h>
#include <sfc/CSFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <libstore/CLibContainer.h>
#include <online/COnlineContainer.h>
#include <online/OnlineValue.h>
#include <online/SimulatorLauncher.h>
#include <online/link/CtlLinkBackend.h>
#include <online/link/ImageIdentity.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <xcg/XcgApi.h>

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>

namespace probe {

// --- type codes and values ------------------------------------------------------------------

namespace {

// The model's codes of STRING and ARRAY are the runner's floating codes:
// they move to codes of their own.
constexpr int kMovedOffset = 100;

}  // namespace

// Real and LReal are tested first, because after them a model code equal to a runner floating code
// can only mean another type. That one moves up by 100, so no two of these types share a code.
// modelTypeOf is the inverse, and a change in one needs the same change in the other.
int typeCodeOf(qint8 modelTypeId)
{
    if (modelTypeId == vp::TypeId::Real)
        return TypeCode::Real;
    if (modelTypeId == vp::TypeId::LReal)
        return TypeCode::LReal;
    if (modelTypeId == TypeCode::Real || modelTypeId == TypeCode::LReal)
        return modelTypeId + kMovedOffset;
    return modelTypeId;
}

qint8 modelTypeOf(int typeCode)
{
    if (typeCode == TypeCode::Real)
        return vp::TypeId::Real;
    if (typeCode == TypeCode::LReal)
        return vp::TypeId::LReal;
    // Undoes the move of typeCodeOf. The subtraction is done as int and narrowed afterwards, since
    // a moved code need not fit the model's qint8.
    if (typeCode == TypeCode::Real + kMovedOffset || typeCode == TypeCode::LReal + kMovedOffset)
        return qint8(typeCode - kMovedOffset);
    return qint8(typeCode);
}

// Brings a script's text into the form the online layer gives a value of that type, by encoding it
// to wire bytes and decoding these again. Different spellings of one value thereby end as the same
// text. An empty result means that the text is no value of the type; setWriteValue and
// setForceValue test for just that.
QByteArray CVarLexer::lexVarValue(const QByteArray& text, int typeCode)
{
    const qint8 type = modelTypeOf(typeCode);
    // This stands before the STRING case, so an empty text counts as no value for a STRING too.
    if (text.isEmpty())
        return {};
    if (type == vp::TypeId::String)
        return text;
    // A type without a wire size has no single value that a text could give, so it is refused
    // before anything is encoded.
    const int size = vp::online::wireSize(type);
    if (size <= 0)
        return {};
    const QString value = vp::local8::decode(text);
    QByteArray bytes;
    if (!vp::online::encodeValue(type, size, value, bytes))
        return {};
    // Passed to decodeValue as the number of decimals, so floating values are compared at this
    // precision and not digit by digit as the script wrote them.
    constexpr int kDecimal = 2;
    return vp::local8::encode(vp::online::decodeValue(type, bytes, kDecimal));
}

// --- variables ------------------------------------------------------------------------------

CVar::CVar(CBaseDB* db)
    : m_db(db), m_name(db ? db->GetName() : QString()), m_typeCode(db ? typeCodeOf(db->GetTypeID()) : -1),
      m_typeName(db ? db->GetType() : QString())
{
}

CVar::CVar(const QString& name, int typeCode, const QString& typeName)
    : m_name(name), m_typeCode(typeCode), m_typeName(typeName)
{
}

// Looks up a member of a structure or an element of an array in the model object and wraps it as a
// variable of its own. The answer is null when this variable has no model object or the name is
// unknown.
std::shared_ptr<CVar> CVar::findSubVar(const QString& name) const
{
    CBaseDB* sub = nullptr;
    CBaseDB* self = db();
    if (!self || !self->Lookup(name, sub) || !sub)
        return nullptr;
    auto var = std::make_shared<CVar>(sub);
    if (m_find) {
        // The parent's finder is copied into the new one, so the member does not depend on the
        // parent CVar staying alive. Each call resolves the owner first and then the member: for
        // P.A[3] the finder of the element asks that of A, which asks that of P.
        std::function<CBaseDB*()> parent = m_find;
        var->setFinder([parent, name]() -> CBaseDB* {
            CBaseDB* owner = parent();
            CBaseDB* member = nullptr;
            return owner && owner->Lookup(name, member) ? member : nullptr;
        });
    }
    return var;
}

// The text is stored even when it is refused, so the caller must heed the answer and not merely
// look at the stored value. The raw text is kept, not the normalised one, and WriteVarList later
// decodes that.
bool CVar::setWriteValue(const QByteArray& text)
{
    m_writeValue = text;
    return !CVarLexer::lexVarValue(text, m_typeCode).isEmpty();
}

bool CVar::setForceValue(const QByteArray& text)
{
    m_forceValue = text;
    return !CVarLexer::lexVarValue(text, m_typeCode).isEmpty();
}

// Asks the current station anew at each call and keeps no pointer, so after another load the same
// finder answers from the new project.
CPOU* CPOUFinder::getPOUObject() const
{
    CStation* station = CDeviceMgr::getInstance()->getCurDevice();
    return station ? station->POUs().Lookup(m_name) : nullptr;
}

// Without a POU the name is looked up among the station's globals alone. With one, the search goes
// from the program's entry in the station's container to the POU's local variables and last to its
// temporary ones; the first hit wins, so the order decides which of two equal names is meant.
CBaseDB* CVarFinder::GetVar() const
{
    CStation* station = CDeviceMgr::getInstance()->getCurDevice();
    if (!station)
        return nullptr;
    CBaseDB* var = nullptr;
    if (!m_pou)
        return station->GetDBContainer().LookUp(m_name, var) ? var : nullptr;
    if (station->GetDBContainer().LookUpInPRG(m_pou->GetPOUName(), m_name, var) && var)
        return var;
    if (CLocalVarContainer* locals = m_pou->GetLocalVarContainer())
        if (locals->Lookup(m_name, var))
            return var;
    // The compile's own variables of the POU (a chart's step flags). A
    // script names them before its compile runs: the check makes them, and
    // the compile's check keeps the same objects.
    const QString key = m_name.trimmed().toUpper();
    // The check runs just for an SFC chart whose map lacks the name, as it is far dearer than a
    // lookup. A name that stays unknown runs it again at the next call.
    if (!m_pou->GetPOUTempVarMap().contains(key) && m_pou->GetPOULanguage() == vp::PouLang::SFC)
        m_pou->CheckPOUErrors();
    return m_pou->GetPOUTempVarMap().value(key, nullptr);
}

// ST and IL are both held by the text class CSTPOU; the other languages have a class each.
void POUClasses::regPOUCreate()
{
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::IL, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
}

// --- device, resource tree -------------------------------------------------------------------

namespace {

// The one object of each adapter class, made at first use.
template <typename T>
T*& slot()
{
    // One pointer per T, handed out by reference so that the callers can test, fill and clear it.
    // A plain pointer leaves the moment of destruction to destroyInstance, and a getInstance after
    // that makes a new object. Nothing here locks, so first use from two threads at once is not
    // provided for.
    static T* instance = nullptr;
    return instance;
}

// The file of the last compile that succeeded; null before the first compile and after one that
// failed.
CSFFile*& produced()
{
    static CSFFile* file = nullptr;
    return file;
}

// Takes ownership of the file. The old one is deleted first, so the argument must not be the
// object already held, and a pointer got from producedFile ends with the next compile.
void setProduced(CSFFile* file)
{
    delete produced();
    produced() = file;
}

}  // namespace

CDeviceMgr* CDeviceMgr::getInstance()
{
    if (!slot<CDeviceMgr>())
        slot<CDeviceMgr>() = new CDeviceMgr;
    return slot<CDeviceMgr>();
}

void CDeviceMgr::destroyInstance()
{
    delete slot<CDeviceMgr>();
    slot<CDeviceMgr>() = nullptr;
    setProduced(nullptr);
}

CDeviceMgr::~CDeviceMgr()
{
    // The teardown order matters: the project's libraries are closed and the station is unhooked
    // from its containers while all of them still exist. The compiler container, built on the
    // station, goes before it, and the arena is reset once the symbol maps are cleared and the
    // station is gone.
    if (m_libs)
        m_libs->ClosePrj();
    if (m_station) {
        for (CPOU* p : m_station->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        m_station->SetBaseCplContainer(nullptr);
        m_station->SetBaseLibContainer(nullptr);
        m_station->SetBaseOnlineContainer(nullptr);
    }
    // setStartUpDevice can register a station that is not this manager's, so the global pointer is
    // cleared only when it names the one about to be deleted.
    if (CAppGlobalFunc::GetStation() == m_station)
        CAppGlobalFunc::SetStation(nullptr);
    m_cpl.reset();
    delete m_station;
    m_libs.reset();
    // Trees of the last compile live in the code generator's arena.
    vp::xcg::Arena::reset();
    // The options belong to the global functions once set.
    if (m_options && CGlobalFunc::GetOptionsInfo() == m_options)
        CGlobalFunc::SetOptionsInfo(nullptr);
}

void CDeviceMgr::setStartUpDevice(CStation* station)
{
    CAppGlobalFunc::SetStation(station);
}

// Replaces the current station by an empty one and wires it to its containers. Pointers to the old
// station or its contents are invalid afterwards. The compiler container is made anew because it
// is bound to one station, while the library container is only closed and serves the next project.
CStation* CDeviceMgr::newDevice()
{
    if (m_station) {
        if (m_libs)
            m_libs->ClosePrj();
        if (CAppGlobalFunc::GetStation() == m_station)
            CAppGlobalFunc::SetStation(nullptr);
        m_cpl.reset();
        delete m_station;
    }
    // The options are made once and shared by later devices, so a second load keeps whatever was
    // changed in them.
    if (!m_options) {
        m_options = new COptionsInfo;
        m_options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(m_options);
    }
    m_station = new CStation;
    CAppGlobalFunc::SetStation(m_station);
    m_cpl = std::make_unique<CCplContainer>(m_station);
    if (!m_libs)
        m_libs = std::make_unique<CLibContainer>();
    m_station->SetBaseCplContainer(m_cpl.get());
    m_station->SetBaseLibContainer(m_libs.get());
    m_station->SetBaseOnlineContainer(COnlineContainer::GetInstance());
    return m_station;
}

CResourceTree* CResourceTree::getInstance()
{
    if (!slot<CResourceTree>())
        slot<CResourceTree>() = new CResourceTree;
    return slot<CResourceTree>();
}

void CResourceTree::destroyInstance()
{
    delete slot<CResourceTree>();
    slot<CResourceTree>() = nullptr;
}

int CResourceTree::kind() const
{
    // A library is compiled but never linked, so it cannot go online.
    return CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library ? 2 : 1;
}

// --- compile messages -----------------------------------------------------------------------

CDisplayInfoMgr* CDisplayInfoMgr::getInstance()
{
    if (!slot<CDisplayInfoMgr>())
        slot<CDisplayInfoMgr>() = new CDisplayInfoMgr;
    return slot<CDisplayInfoMgr>();
}

void CDisplayInfoMgr::freeInstance()
{
    delete slot<CDisplayInfoMgr>();
    slot<CDisplayInfoMgr>() = nullptr;
}

CDisplayInfoMgr::~CDisplayInfoMgr()
{
    stopCollecting();
}

// Starts a new list of rows. The leading colons pick the workbench's message manager, which has
// the same name as this class. The connection is bound to the receiver object, because the lambda
// holds this and must be cut off before this object dies.
void CDisplayInfoMgr::startCollecting()
{
    stopCollecting();
    m_rows.clear();
    m_receiver = new QObject;
    QObject::connect(::CDisplayInfoMgr::getInstance(), &::CDisplayInfoMgr::send2CompileInfoWindow, m_receiver,
                     [this](CDisplayInfo& info) {
                         // A request to clear the window carries no message, and the rows already
                         // collected stay.
                         if (info.getDisplayMode() == vp::DisplayMode::Clear)
                             return;
                         Row row;
                         // An attached error object decides the kind, whatever the display kind
                         // says; only without one can the entry become an information.
                         if (const CError* e = info.getCError()) {
                             row.kind = e->IsWarning() ? QLatin1Char('W') : QLatin1Char('E');
                             row.index = e->GetErrorIndex();
                             row.text = e->GetErrorContent();
                         } else if (info.getErrorType() == vp::DisplayKind::Information) {
                             row.kind = QLatin1Char('I');
                             row.text = info.getDispalyMsg();
                             // The headings of the compile and of each POU's
                             // check and compile ("------ 检查：SEQ ------")
                             // are no messages.
                             if (row.text.startsWith(QLatin1String("------ ")) &&
                                 row.text.endsWith(QLatin1String(" ------")))
                                 return;
                         } else {
                             return;
                         }
                         m_rows << row;
                     });
}

void CDisplayInfoMgr::stopCollecting()
{
    // Deleting the receiver ends the connection. It may be null here, as the destructor and
    // startCollecting call this without knowing whether a collection runs.
    delete m_receiver;
    m_receiver = nullptr;
    // The compile closes with its summary (its start line is a heading).
    if (!m_rows.isEmpty() && m_rows.last().kind != QLatin1Char('I') && m_rows.last().index == 0)
        m_rows.removeLast();
}

int CDisplayInfoMgr::compileInfoCount(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    const QChar kind = key.at(0).toUpper();
    bool numbered = false;
    const int index = key.mid(1).toInt(&numbered);
    int count = 0;
    for (const Row& row : m_rows) {
        if (kind == QLatin1Char('I'))
            count += row.kind == QLatin1Char('I');
        else if (kind == QLatin1Char('D'))
            count += row.kind != QLatin1Char('I');
        else
            count += row.kind == kind && numbered && row.index == index;
    }
    return count;
}

// --- project file and compiler --------------------------------------------------------------

bool CEXInterface::load(const QString& path)
{
    CDeviceMgr* mgr = CDeviceMgr::getInstance();
    // The old project is gone from here on, even if the reading fails. A false answer therefore
    // leaves the new, perhaps half-filled station as the current one.
    CStation* station = mgr->newDevice();
    const QFileInfo file(path);
    if (!vp::ProjectFile::read(file.absoluteFilePath(), *station).ok())
        return false;
    // As the workbench opens a file: the document is named after the file,
    // so the compile writes <file>.vp and the download sends that, also for
    // a copied or renamed project whose record holds another name.
    CAppGlobalFunc::SetProjectFile(file.absoluteFilePath());
    // Libraries are searched beside the project too.
    CAppGlobalFunc::SetProjectDefPath(file.absolutePath() + QLatin1Char('/'));
    CLibContainer* libs = mgr->libraries();
    libs->InitContainer(CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project ? 0 : 1, {}, 0);
    QStringList names;
    for (const tagLibReference& ref : station->LibraryRefs())
        names << ref.fileName;
    QMap<QString, QString> loaded, failed;
    // A single failure of AddLib fails the whole load; a project without references skips the
    // call.
    if (!names.isEmpty() && !libs->AddLib(names, loaded, failed, false, true))
        return false;
    mgr->compiler()->SetArraySize();
    return true;
}

bool CEXInterface::save(const QString& path)
{
    CStation* station = CDeviceMgr::getInstance()->getCurDevice();
    return station && vp::ProjectFile::write(path, *station).ok();
}

namespace {

// The target 0 means the simulator, any other value a controller's CPU type. Collecting brackets
// the compile alone, so messages of loading or of going online never count as compile messages.
bool compileFor(int cpuOrTarget)
{
    CDeviceMgr* mgr = CDeviceMgr::getInstance();
    CStation* station = mgr->getCurDevice();
    if (!station || !mgr->compiler())
        return false;
    CDisplayInfoMgr::getInstance()->startCollecting();
    const bool ok = mgr->compiler()->CPLProjectCompile(station, cpuOrTarget, true, true);
    CDisplayInfoMgr::getInstance()->stopCollecting();
    // A failed compile clears the produced file as well, so that an older image cannot be taken
    // for the result of this one.
    setProduced(ok ? new CSFFile(CCplContainer::OutputBase() + QStringLiteral(".vp"),
                                 mgr->compiler()->LastImageIdentity())
                   : nullptr);
    return ok;
}

}  // namespace

bool CEXInterface::CompileForSimulate()
{
    return compileFor(0);
}

bool CEXInterface::CompileEntrance(int)
{
    // The controller's CPU type comes from the target configuration.
    const int cpu = CAppGlobalFunc::GetDocumentInfo().cpuType;
    // A configuration without a CPU type holds 0, which compileFor would take for the simulator; 1
    // is passed instead.
    return compileFor(cpu == 0 ? 1 : cpu);
}

CSFFile* CEXInterface::producedFile()
{
    return produced();
}

// --- online ---------------------------------------------------------------------------------

namespace {
// A null variable gives a null entry rather than being skipped, so that the positions stay those
// of the input; ExpectedVarList matches values to variables by index.
QList<CBaseDB*> dbsOf(const QList<CVar*>& vars)
{
    QList<CBaseDB*> dbs;
    for (CVar* v : vars)
        dbs << (v ? v->db() : nullptr);
    return dbs;
}
}  // namespace

CBaseOnlineSynchro* CBaseOnlineSynchro::getInstance()
{
    if (!slot<CBaseOnlineSynchro>())
        slot<CBaseOnlineSynchro>() = new CBaseOnlineSynchro;
    return slot<CBaseOnlineSynchro>();
}

void CBaseOnlineSynchro::destroyInstance()
{
    delete slot<CBaseOnlineSynchro>();
    slot<CBaseOnlineSynchro>() = nullptr;
}

CBaseOnlineSynchro::CBaseOnlineSynchro()
{
    COnlineContainer::SetLinkFactory(vp::online::ctlLinkFactory());
    COnlineContainer::SetImageIdentitySource(vp::online::compiledImageIdentitySource());
    COnlineContainer::SetCompiledImageSource(vp::online::lastLinkImageSource());
}

// StopSimulate still needs the online container and so comes before its release. The hooks set by
// the constructor are taken back last.
CBaseOnlineSynchro::~CBaseOnlineSynchro()
{
    StopSimulate();
    COnlineContainer::ReleaseInstance();
    COnlineContainer::SetLinkFactory({});
    COnlineContainer::SetImageIdentitySource({});
    COnlineContainer::SetCompiledImageSource({});
}

// The station is borrowed, not owned. CDeviceMgr::newDevice deletes the one before it, so after
// each load this must be called again before anything online is started.
void CBaseOnlineSynchro::SetLinkContainer(CStation* station)
{
    m_station = station;
    if (station)
        station->SetBaseOnlineContainer(COnlineContainer::GetInstance());
}

void CBaseOnlineSynchro::SetTimeOut(int ms)
{
    COnlineContainer::GetInstance()->SetConnectTimeOut(ms);
}

// Runs an operation while the online layer's output messages are gathered as reasons. They
// describe the last operation only: the list is emptied at the start, and again on success, where
// such messages are mere progress.
bool CBaseOnlineSynchro::collecting(const std::function<bool()>& operation)
{
    m_reasons.clear();
    // The online layer says why in the workbench's output window.
    QObject receiver;
    QObject::connect(::CDisplayInfoMgr::getInstance(), &::CDisplayInfoMgr::send2GeneralOutputInfoWindow, &receiver,
                     [this](CDisplayInfo& info) {
                         const QString text = info.getDispalyMsg().trimmed();
                         if (info.getDisplayMode() != vp::DisplayMode::Clear && !text.isEmpty())
                             m_reasons << text;
                     });
    const bool ok = operation();
    if (ok)
        m_reasons.clear();
    return ok;
}

bool CBaseOnlineSynchro::StartSimulate(CSFFile* file, bool)
{
    return collecting([&] { return start(file); });
}

bool CBaseOnlineSynchro::start(CSFFile* file)
{
    if (!file || !m_station) {
        m_reasons << QStringLiteral("nothing to simulate");
        return false;
    }
    // A simulator left from an earlier start is destroyed by this assignment. Its log goes with
    // it, hence the log position back at 0. When a later step fails, the new one stays in place
    // until StopSimulate or the next start.
    m_sim = std::make_unique<vp::online::PrivateSimulator>();
    m_logSeen = 0;
    const auto logTail = [this] { std::fprintf(stderr, "%s\n", m_sim->log().right(2000).constData()); };
    if (!m_sim->start(vp::paths::simulatorProgram())) {
        m_reasons << m_sim->error();
        // Standard output carries the verdict and the reasons; the
        // simulator's own output goes to the error stream.
        logTail();
        return false;
    }
    // The port is known once the process has started, and the station must have it before the
    // first attempt to connect.
    m_station->SimulationPort() = m_sim->port();
    COnlineContainer* c = COnlineContainer::GetInstance();
    c->SetSimulatorConnecting(true);
    bool connected = false;
    QElapsedTimer clock;
    clock.start();
    // The process may need a moment before it listens, so the connection is tried again after
    // short pauses. The clock is read between attempts only: one begun at 4990 ms still runs to
    // its end.
    while (!connected && clock.elapsed() < 5000) {
        connected = c->ConnectSimulator(500);
        if (!connected)
            QThread::msleep(50);
    }
    if (!connected) {
        m_reasons << QStringLiteral("no connection to the simulator on port %1").arg(m_sim->port());
        c->SetSimulatorConnecting(false);
        logTail();
        return false;
    }
    // Set before the download, since the container serves simulator and controller alike and this
    // flag tells it which; useControllerAddress sets it back.
    c->SetSimulationTarget(true);
    if (!c->DownloadProject()) {
        m_reasons << QStringLiteral("download failed");
        logTail();
        return false;
    }
    if (c->GoOnline() != 1) {
        m_reasons << QStringLiteral("online failed");
        logTail();
        return false;
    }
    // What the boot printed is no exception of the program's cycles.
    m_logSeen = m_sim->log().size();
    // Counters of an earlier run must not be compared with this one, so the next Step reads a new
    // starting state.
    m_haveTaskStates = false;
    return true;
}

// Going offline comes first, while the link still stands; then the link is dropped and the process
// stopped. It may be called without a simulator, as the destructor does. The stopped object is
// kept, so simulatorLog can still ask it.
bool CBaseOnlineSynchro::StopSimulate()
{
    COnlineContainer* c = COnlineContainer::GetInstance();
    if (c->GetOnlineState() != 0)
        c->GoOffline();
    if (!m_sim)
        return true;
    c->StopSimulatorLink();
    c->SetSimulationTarget(false);
    m_sim->stop();
    return true;
}

QByteArray CBaseOnlineSynchro::simulatorLog() const
{
    return m_sim ? m_sim->log() : QByteArray();
}

// Directs the container at a controller. With VP_PROBE_CONTROLLER unset or empty the address
// stored in the project is used as it is; otherwise the variable replaces it in the station, and a
// malformed one is refused before the station is touched.
bool CBaseOnlineSynchro::useControllerAddress()
{
    if (!m_station)
        return false;
    COnlineContainer::GetInstance()->SetSimulationTarget(false);
    const QString given = qEnvironmentVariable("VP_PROBE_CONTROLLER");
    if (given.isEmpty())
        return true;
    const int colon = given.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = given.mid(colon + 1).toUInt(&portOk);
    QHostAddress host;
    // A missing colon gives -1 and an empty host 0, both refused, as are port 0 and a port such as
    // 70000. setAddress parses a numeric address and resolves no names, so a host name fails too.
    if (colon <= 0 || !portOk || port == 0 || port > 0xFFFF || !host.setAddress(given.left(colon)) ||
        host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    m_station->CommDefaults().address = host.toIPv4Address();
    m_station->CommDefaults().port = quint16(port);
    return true;
}

bool CBaseOnlineSynchro::ClearController()
{
    return collecting([this] {
        if (useControllerAddress())
            return COnlineContainer::GetInstance()->ClearController();
        m_reasons << QStringLiteral("VP_PROBE_CONTROLLER is no IPv4 host:port");
        return false;
    });
}

// The file is only tested for presence; what is sent is the output of the last compile, which the
// container finds by itself.
bool CBaseOnlineSynchro::Download(CSFFile* file, quint32)
{
    return collecting(
        [&] { return file && useControllerAddress() && COnlineContainer::GetInstance()->DownloadProject(); });
}

bool CBaseOnlineSynchro::Online(quint32, quint32)
{
    m_haveTaskStates = false;
    return collecting([this] { return useControllerAddress() && COnlineContainer::GetInstance()->GoOnline() == 1; });
}

bool CBaseOnlineSynchro::QuitOnline()
{
    return collecting([] { return COnlineContainer::GetInstance()->GoOffline() == 1; });
}

// The first step of a session reads the task states before it runs, as the starting point for
// TasksRanClean. If that reading fails the step is made all the same, and the next one tries
// again.
bool CBaseOnlineSynchro::Step()
{
    return collecting([this] {
        COnlineContainer* c = COnlineContainer::GetInstance();
        if (!m_haveTaskStates)
            m_haveTaskStates = c->ReadTaskStates(m_taskStates);
        return c->StepCycles(1) > 0;
    });
}

// Compares the task states with those kept from before the step and adds new exceptions from the
// simulator's log. It expects a Step between two calls, because a cyclic task whose counter stands
// still is reported. Messages from the online layer during the reading join the reasons and so
// make the answer false too.
bool CBaseOnlineSynchro::TasksRanClean()
{
    return collecting([this] {
        QList<vp::online::TaskState> states;
        if (!COnlineContainer::GetInstance()->ReadTaskStates(states))
            return false;
        for (const vp::online::TaskState& state : qAsConst(states)) {
            const CTask* task = m_station ? m_station->Tasks().GetCurrentTask(state.task) : nullptr;
            // Only these types must complete a cycle in each step; a task of another type may
            // rightly stand still, and one missing from the station is not judged by its counter.
            const bool everyRound =
                task && (task->GetType() == vp::TaskType::Cyclic || task->GetType() == vp::TaskType::FreeRunning);
            // Matched by task number and not by position. With a counter of 12 before and 13 now
            // the task passes; with 12 and 12 its cycle was not completed.
            const auto before = std::find_if(m_taskStates.cbegin(), m_taskStates.cend(),
                                             [&](const vp::online::TaskState& s) { return s.task == state.task; });
            if (state.faulted())
                m_reasons << QStringLiteral("task %1: status %2 (%3)")
                                 .arg(state.task)
                                 .arg(state.status)
                                 .arg(state.status == ctlproto::taskstatus::Watchdog ? QStringLiteral("watchdog expired")
                                                                                     : QStringLiteral("exception"));
            else if (everyRound && m_haveTaskStates && before != m_taskStates.cend() && state.cycles == before->cycles)
                // The exception handling may not have answered yet: the
                // cycle that faulted is no completed one all the same.
                m_reasons << QStringLiteral("task %1: the cycle did not run to its end (status %2)")
                                 .arg(state.task)
                                 .arg(state.status);
        }
        // These states become the starting point for the next step, also when a fault was found,
        // so Step need not read them again.
        m_taskStates = states;
        m_haveTaskStates = true;
        if (m_sim) {
            // A task without a status record faults only in the console.
            const QByteArray log = m_sim->log();
            // Only what was printed since the last check is searched, so one exception is not
            // blamed on later steps.
            const QByteArray fresh = log.mid(m_logSeen);
            m_logSeen = log.size();
            for (const QString& line : simulatorExceptions(fresh))
                m_reasons << QStringLiteral("simulator: ") + line;
        }
        return m_reasons.isEmpty();
    });
}

// Finds two forms of report. A line like "exception 5 in POU 12 at +0x1A" is taken whole. A line
// "Task = 3" only names the task, so the line before it supplies the text: "Overflow" followed by
// "Task = 3" gives "Overflow, task 3". Equal reports are listed once, in the order first met.
QStringList simulatorExceptions(const QByteArray& log)
{
    static const QRegularExpression fault(QStringLiteral("^exception \\d+ in POU \\d+ at \\+0x[0-9A-Fa-f]+$"));
    const QStringList lines = QString::fromLocal8Bit(log).split(QLatin1Char('\n'));
    QStringList out;
    auto add = [&out](const QString& text) {
        if (!text.isEmpty() && !out.contains(text))
            out << text;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (fault.match(line).hasMatch())
            add(line);
        else if (line.startsWith(QLatin1String("Task = ")) && i > 0)
            add(QStringLiteral("%1, task %2").arg(lines.at(i - 1).trimmed(), line.mid(7).trimmed()));
    }
    return out;
}

// All values are prepared first and then written in one call. A variable without a model object,
// or a value the container does not accept, ends the method before WriteVars.
bool CBaseOnlineSynchro::WriteVarList(const QList<CVar*>& vars)
{
    COnlineContainer* c = COnlineContainer::GetInstance();
    for (CVar* v : vars)
        if (!v || !v->db() || !c->PrepareWriteValue(v->db(), vp::local8::decode(v->writeValue())))
            return false;
    return c->WriteVars(true, false);
}

bool CBaseOnlineSynchro::ForceVarList(const QList<CVar*>& vars)
{
    COnlineContainer* c = COnlineContainer::GetInstance();
    for (CVar* v : vars)
        if (!v || !v->db() || !c->PrepareForceValue(v->db(), vp::local8::decode(v->forceValue())))
            return false;
    return c->ForceVars(true);
}

bool CBaseOnlineSynchro::ReleaseVarList(const QList<CVar*>& vars)
{
    return COnlineContainer::GetInstance()->ReleaseVars(dbsOf(vars));
}

bool CBaseOnlineSynchro::ExpectedVarList(const QList<CVar*>& vars)
{
    QStringList values;
    if (!COnlineContainer::GetInstance()->ReadVarValues(dbsOf(vars), values))
        return false;
    // value(i) gives an empty text where the answer is shorter than the list, so a variable
    // without an answer ends with an empty value instead of one from an earlier reading.
    for (int i = 0; i < vars.size(); ++i)
        vars.at(i)->setRTValue(vp::local8::encode(values.value(i)));
    return true;
}

}  // namespace probe

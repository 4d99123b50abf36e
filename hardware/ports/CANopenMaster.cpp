/*
 * Represents the master end of a CANopen network: it keeps the settings, offers slaves for adding,
 * builds the pages and produces the binary download record. The settings live in one logic device,
 * which AllocInOutMem fills from the registry's description, load reads from the project and the
 * pages work on in place. compile checks the task and the slaves' addresses, and
 * CreateDownLoadData turns the settings into header, parameter items and data part. Slaves enter
 * their heartbeat times through calls that also refresh the error-control page. A search reports
 * the diagnosis variables first and then goes on in CUnknown.
 */
#include "ports/CANopenMaster.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CIPInputWidget.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWDataContainer.h"
#include "fieldbus/canopen/CErrorControlView.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/EdsImport.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "fieldbus/canopen/GeneralPropertiesView.h"

#include <base/Bytes.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QDataStream>
#include <QFormLayout>
#include <QStandardItemModel>
#include <QTabWidget>

#include <cstring>

namespace {

// Well below the 126 node ids that getIPAddress chooses from, so the device count runs out before
// the addresses do.
constexpr int kMaxSlaves = 32;
// The diagnosis page follows "设备参数", "通用属性" and "错误控制".
constexpr qint16 kDiagnosisPage = 3;
// Goes into the header twice, as port code and as first kind; tagCanopenMasterData has the same
// number as its default portCode.
constexpr quint16 kCanPort = 106;

// Reads the text in base 16, with or without a leading 0x: "80" and "0x80" both give 128. Empty or
// unreadable text, or a value beyond 32 bits, gives the fallback, so a setting left blank still
// yields a record.
quint32 hexOr(const QString& text, quint32 fallback)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : fallback;
}

// Null when there is no station; callers test the result before using it.
CTask* taskOf(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? station->Tasks().GetCurrentTask(name) : nullptr;
}

}  // namespace

// Writes field by field instead of copying the struct, so neither struct padding nor the host's
// byte order reaches the record. dst needs room for the whole part: 4+1+1 bytes, 12 more for the
// item block of a normal download, then 2+1+1+4+4+4, which makes 34 or 22.
uint WriteCanopenMasterData(const tagCanopenMasterData& data, bool bigEndian, char* dst, bool isNormalDn)
{
    if (!dst)
        return 0;
    vp::ByteWriter w;
    auto u16 = [&](quint16 v) { bigEndian ? w.u16be(v) : w.u16le(v); };
    auto u32 = [&](quint32 v) { bigEndian ? w.u32be(v) : w.u32le(v); };
    u32(quint32(data.reserved));
    w.u8(data.format);
    w.u8(data.portCode);
    // The default itemBlockLength of 8 equals the two zero words of 4 bytes that follow it.
    if (isNormalDn) {
        // The item block is empty: the master has no items.
        u32(quint32(data.itemBlockLength));
        u32(quint32(data.zero1));
        u32(quint32(data.zero2));
    }
    u16(data.masterNodeId);
    w.u8(data.nmtStartup);
    w.u8(data.baudRateCode);
    u32(data.communicationCyclePeriod);
    u32(data.synchronousWindowLength);
    u32(data.syncCobId);
    std::memcpy(dst, w.data().constData(), size_t(w.size()));
    return uint(w.size());
}

// init comes before setModuleFileName, which builds the .ini name from the module name. No logic
// device is made here: m_pLogicDevice stays null until AllocInOutMem, load or onOpenModule creates
// one, so the other methods have to cope without it.
CCANopenMaster::CCANopenMaster(QObject* parent) : CProcotol(parent)
{
    init(QStringLiteral("CANopenMaster"));
    setModuleFileName();
    setModuleAddress(QStringLiteral("1"));
    // CreateDownLoadData asks for the byte order with the same 24; the two numbers belong
    // together.
    setProtocolType(24);
    loadDeviceDescriptions();
}

CCANopenMaster::~CCANopenMaster()
{
    delete m_pLogicDevice;
}

void CCANopenMaster::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".ini"));
}

// Runs for each master constructed and fills the shared registry from two folders, the installed
// master descriptions and the imported EDS files. It has to run before AllocInOutMem, which
// searches that registry by module name.
void CCANopenMaster::loadDeviceDescriptions()
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    if (!registry)
        return;
    // The catalog's folder, where the device library lists the imported
    // EDS files as well.
    const QString hardware = GetHWFileDir() + QStringLiteral("Target/HardWare");
    registry->loadMasterIni(hardware + QStringLiteral("/CANOpen"));
    registry->loadEdsDirectory(HWImportEdsFolder());
}

// Replaces the logic device, so the settings and heartbeat entries of the previous one are gone.
// Deleting a null pointer does nothing, which lets the same code serve the first creation.
void CCANopenMaster::makeLogicDevice()
{
    delete m_pLogicDevice;
    m_pLogicDevice = new CanOpenMasterLogicDevice(this);
}

// Starts from a fresh logic device and lays the description's values over its defaults. The cast
// gives null for a device of another type as well as for none at all; both cases keep the plain
// defaults and return false.
bool CCANopenMaster::AllocInOutMem()
{
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    auto* description = registry ? qobject_cast<CanOpenMasterDevice*>(registry->findDevice(getModuleName())) : nullptr;
    // Without a description the master works with the defaults: its pages,
    // stream and record all need the logic device.
    makeLogicDevice();
    if (!description)
        return false;
    CanOpenMasterLogicDevice& d = *m_pLogicDevice;
    d.parameterProductName = description->parameterProductName;
    d.ipAddress = description->ipAddress;
    d.subnetMask = description->subnetMask;
    d.gateway = description->gateway;
    d.deviceDescName = description->name;
    d.properties.logicName = description->name;
    d.properties.masterAddress = description->masterAddress;
    d.properties.baudRate = QStringLiteral("500");
    // Objects 1005, 1006 and 1007 supply the SYNC COB-ID, the cycle period and the window length
    // as text. An object the description lacks leaves the logic device's own default in place.
    // FillDataPart later reads these texts as hexadecimal.
    if (const Argument* sync = description->findObject(QStringLiteral("1005")))
        d.properties.syncCobId = sync->defaultValue;
    if (const Argument* cycle = description->findObject(QStringLiteral("1006")))
        d.properties.communicationCyclePeriod = cycle->defaultValue;
    if (const Argument* window = description->findObject(QStringLiteral("1007")))
        d.properties.synchronousWindowLength = window->defaultValue;
    return true;
}

// --- project stream -------------------------------------------------------------------

int CCANopenMaster::save(QDataStream& s)
{
    CProcotol::save(s);
    // The stream carries no marker for a missing logic device, so a default one is written
    // instead. load reads one unconditionally; leaving it out here would shift the slaves' data
    // that follows.
    if (m_pLogicDevice)
        m_pLogicDevice->save(s);
    else
        CanOpenMasterLogicDevice().save(s);
    SaveSonsData(s);
    return 0;
}

// Reads in the order save writes and stops at the first stream error, so no slaves are built from
// a stream that has already failed. The result is 0 even then; the stream's status carries the
// failure.
int CCANopenMaster::load(QDataStream& s)
{
    CProcotol::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // An existing logic device is filled in place, so pointers that open pages hold to it stay
    // valid.
    if (!m_pLogicDevice)
        m_pLogicDevice = new CanOpenMasterLogicDevice(this);
    m_pLogicDevice->load(s);
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

// --- devices ------------------------------------------------------------------------

QString CCANopenMaster::getIPAddress()
{
    // The upper end of 126 leaves out 127, the node id FillDataPart gives the master when its own
    // text cannot be read.
    return lowestFreeDeviceAddress(1, 126);
}

// Only picks a device and creates nothing: parent and name go back to the caller. name is cleared
// first and set last, so a result of false goes with an empty name.
bool CCANopenMaster::addSubObject(QString& name, CUnknown*& parent)
{
    parent = this;
    name.clear();
    if (deviceLimitReached(kMaxSlaves))
        return false;
    auto* model = new QStandardItemModel;
    model->appendRow(HWDeviceGroupItem(this, QStringLiteral("CANopen设备")));
    const QString chosen = HWRunAddObjectDialog(this, 5, model);
    if (chosen.isEmpty())
        return false;
    // The description file is checked for a choice that the library knows; without a library or a
    // matching item the chosen name is returned as it is. An item whose data is no device record
    // is judged like a default-built record.
    if (CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance())
        if (QStandardItem* item = library->VagueFindItem(chosen)) {
            const QVariant data = item->data(CHWLibTreeFileParser::kItemDataRole);
            const SDevLibItemData record = data.canConvert<SDevLibItemData>() ? data.value<SDevLibItemData>()
                                                                              : SDevLibItemData();
            if (record.strFilePath.isEmpty()) {
                HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), QStringLiteral("无效的设备！"));
                return false;
            }
        }
    name = chosen;
    return true;
}

// Has no effect before a logic device exists. The entry goes into the very map the error-control
// page displays, hence the refresh.
void CCANopenMaster::addHeartbeatConsumer(const QString& nodeId, int time)
{
    if (!m_pLogicDevice)
        return;
    m_pLogicDevice->heartbeatConsumers.insert(nodeId, time);
    refreshErrorControlView();
}

// The contains test spares the page a refresh and the signal when the slave had no entry.
void CCANopenMaster::removeHeartbeatConsumer(const QString& nodeId)
{
    if (!m_pLogicDevice || !m_pLogicDevice->heartbeatConsumers.contains(nodeId))
        return;
    m_pLogicDevice->heartbeatConsumers.remove(nodeId);
    refreshErrorControlView();
}

// The view is held in a QPointer, which turns null when the page is destroyed, so slaves may cause
// this call with no page open. The map's address is handed over again before the signal, which
// also covers a logic device replaced since the page was built.
void CCANopenMaster::refreshErrorControlView()
{
    if (!m_pErrorControlView || !m_pLogicDevice)
        return;
    m_pErrorControlView->setHeartbeatMap(&m_pLogicDevice->heartbeatConsumers);
    emit EmitErrorDataChanged();
}

// --- compile and record ------------------------------------------------------------------

bool CCANopenMaster::checkCyclicTask()
{
    // A missing task gives false without a message from here; compile reaches this check only
    // after checkIECTask has passed.
    const CTask* task = taskOf(getIECTaskName());
    if (!task)
        return false;
    // Type 0 is the one accepted. FillDataPart multiplies the cycle period by the task's interval,
    // so the master depends on a task that has one.
    if (task->GetType() != 0) {
        OutputHWCompileError(3671, 0,
                             objectName() + QStringLiteral(" ") +
                                 QStringLiteral("CANopen协议必须关联周期型任务，请修改%1的任务类型或重新选择关联任务!")
                                     .arg(getIECTaskName()),
                             this, -1, -1);
        return false;
    }
    return true;
}

// Whole milliseconds, rounded down: 10000 microseconds give 10, 1500 give 1 and 999 give 0. A
// result of -1 therefore means no task, never a short cycle.
int CCANopenMaster::taskCycleMs() const
{
    const CTask* task = getIECTaskName().isEmpty() ? nullptr : taskOf(getIECTaskName());
    return task ? int(quint32(task->GetCycle()) / 1000) : -1;
}

// Any nonzero result of the base compile is turned into -1, so callers see just two values.
int CCANopenMaster::compile(char cplType)
{
    // Without its task the master still checks its slaves' addresses, so
    // one compile reports both.
    if (!checkIECTask() || !checkCyclicTask()) {
        checkDeviceAddresses();
        return -1;
    }
    return CProcotol::compile(cplType) == 0 ? 0 : -1;
}

// Adds up the bit sizes of the direct children that are modules and passes over other children.
// ulLength gets the header's size alone; CreateDownLoadData adds the remaining parts to it.
uint CCANopenMaster::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule& record)
{
    Q_UNUSED(cplType)
    quint32 inputBits = 0, outputBits = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule")) {
            inputBits += child->GetInputBitSize();
            outputBits += child->GetOutputBitSize();
        }
    _tagCCRecordHeader& h = record.header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    h.usPortCode = kCanPort;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = kCanPort;
    h.byKind2 = 0;
    h.ulAddress = quint32(m_pLogicDevice ? StrToIntAutoHex(m_pLogicDevice->properties.nodeId, 0) : 0);
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = inputBits;
    h.ulKind5 = 0;
    h.ulOutputBits = outputBits;
    h.byDiagArea = getDiagnose() ? getDiagnose()->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
    return kCCHeaderSize;
}

// Turns the textual settings into numbers and leaves record.pData pointing into data, so the
// caller must keep data alive and unchanged until the record is written. Without a logic device
// the part is empty, with length 0 and a null pointer.
uint CCANopenMaster::FillDataPart(char cplType, bool bigEndian, _tagCCModule& record, bool isNormalDn,
                                  QByteArray& data)
{
    Q_UNUSED(cplType)
    data.clear();
    record.ulDataLength = 0;
    record.pData = nullptr;
    if (!m_pLogicDevice)
        return 0;
    const CanOpenMasterDeviceProperties& p = m_pLogicDevice->properties;
    tagCanopenMasterData d;
    bool ok = false;
    // The text is hexadecimal: "10" means node 16. Text that is not hex or exceeds 16 bits gives
    // 127.
    d.masterNodeId = p.nodeId.toUShort(&ok, 16);
    if (!ok)
        d.masterNodeId = 127;
    // Entry 0 lands in the highest bit: with entries 0 and 7 set the byte is 0x80 + 0x01 = 0x81.
    for (int bit = 0; bit < 8; ++bit)
        if (p.nmtStartup[bit])
            d.nmtStartup |= quint8(1u << (7 - bit));
    d.baudRateCode = GetCANBaudRateCode(p.baudRate);
    const CTask* task = taskOf(getIECTaskName());
    // The period setting counts task cycles: "2" with a task of 10000 microseconds gives 20000.
    // Without a task 50000 microseconds are assumed, and an unreadable setting counts as one
    // cycle.
    const quint32 cycle = task ? quint32(task->GetCycle()) : 50000u;
    d.communicationCyclePeriod = hexOr(p.communicationCyclePeriod, 1) * cycle;
    d.synchronousWindowLength = hexOr(p.synchronousWindowLength, 0);
    d.syncCobId = hexOr(p.syncCobId, 0x40000080u);
    // 34 bytes hold the longer of the two layouts; the shorter one is cut to its 22 afterwards.
    // The pointer for the record is taken after the cut, once the array has its final size.
    data = QByteArray(34, '\0');
    const uint written = WriteCanopenMasterData(d, bigEndian, data.data(), isNormalDn);
    data.truncate(int(written));
    record.ulDataLength = written;
    record.pData = data.data();
    return written;
}

// Builds the record in stages while ulLength grows with them; the length must be complete before
// FinishDownLoadRecord runs. data is a local array the record merely points into, so it has to
// outlive that call. The finished bytes end up in m_baDownload.
int CCANopenMaster::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool big = GetProcoByteOrder(24);
    _tagCCModule record;
    ResetCCModule(record);
    // Sets the length anew instead of adding to it, so this step has to stay ahead of the others.
    record.header.ulLength = FillBlockHeader(cplType, big, record) + 2;
    // Host-order items: the record writer puts every field in the record's order.
    FillParamPart(this, cplType, false, record);
    record.header.ulLength += 4;
    QByteArray data;
    record.header.ulLength += FillDataPart(cplType, big, record, isNormalDn, data);
    const int result = FinishDownLoadRecord(cplType, isNormalDn, big, record, &m_baDownload);
    ReleaseCCModule(record);
    return result;
}

// --- find -----------------------------------------------------------------------------

void CCANopenMaster::collectFindHits(const QString& text)
{
    // Row numbers are positions in the variable list with null entries counted, so find can look
    // up hits by the same index.
    m_findHits.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    const QString group = getDiagVarGroupName().toUpper();
    CGlobalVarContainer* vars = station && !group.isEmpty() ? station->GroupMap().value(group, nullptr) : nullptr;
    if (!vars)
        return;
    const Qt::CaseSensitivity cs = m_findCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool whole = m_findWholeWord;
    // A whole word means the whole field here: "Motor" matches "Motor" but not "Motor 1".
    const auto hit = [&](const QString& field) {
        return whole ? field.compare(text, cs) == 0 : field.contains(text, cs);
    };
    const QList<CBaseDB*>& list = vars->GetVarList();
    for (int row = 0; row < list.size(); ++row) {
        const CBaseDB* var = list.at(row);
        if (!var)
            continue;
        if (hit(var->GetName()))
            m_findHits.insert(row, 0);
        if (hit(var->GetAddress()))
            m_findHits.insert(row, 1);
        if (hit(var->GetComment()))
            m_findHits.insert(row, 6);
    }
}

// The two flags go into members first because collectFindHits reads them there. An empty text or a
// missing variable group skips the master's own variables, yet the search still continues in
// CUnknown::find.
void CCANopenMaster::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QString group = getDiagVarGroupName().toUpper();
    CGlobalVarContainer* vars = station && !group.isEmpty() ? station->GroupMap().value(group, nullptr) : nullptr;
    if (vars && !text.isEmpty()) {
        m_findWholeWord = wholeWord != 0;
        m_findCaseSensitive = caseSensitive != 0;
        collectFindHits(text);
        const QList<CBaseDB*>& list = vars->GetVarList();
        const quint16 id = quint16(ObjectID() & 0xFFFF);
        for (int row = 0; row < list.size(); ++row) {
            const CBaseDB* var = list.at(row);
            if (!var)
                continue;
            // The hits of one row come last recorded first: comment,
            // address, name; each as the module's own search reports one.
            for (auto it = m_findHits.constFind(row); it != m_findHits.cend() && it.key() == row; ++it) {
                CFind result;
                result.SetTextFindInfo(6, row, text.size());
                result.SetFindContent(var->GetName());
                result.SetDescription(QStringLiteral("%1 %2").arg(DisplayName(), var->GetName()));
                result.SetFindPosition(vp::ModuleType::Hardware, DisplayName(), var->GetName(), qint16(row),
                                       qint16(it.value()), 0, kDiagnosisPage);
                // The page number fills the upper 16 bits and the low half of the object id the
                // rest: page 3 with id 0x12 gives 0x30012.
                result.GetElementPosition().SetHWElementID(qint32((quint32(quint16(kDiagnosisPage)) << 16) | id));
                result.SetAncillaryInfo(getModuleName());
                CAppGlobalFunc::OutputFindHit(&result);
            }
        }
    }
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

// --- pages ---------------------------------------------------------------------------

bool CCANopenMaster::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    createTab(&pTab);
    // The caller may pass no tab widget; createTab receives the pointer's address and can supply
    // one.
    if (!pTab)
        return false;
    // The next two pages take pointers to the logic device and into its map, so one must exist
    // before they are built.
    if (!m_pLogicDevice)
        makeLogicDevice();
    auto* parameters = new QWidget;
    auto* form = new QFormLayout(parameters);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    updateTaskCombo(form);
    pTab->addTab(parameters, QStringLiteral("设备参数"));

    auto* general = new GeneralPropertiesView(m_pLogicDevice, pTab);
    m_pGeneralView = general;
    connect(general, &GeneralPropertiesView::ParameterChanged, this, &CUnknown::onProjectCompile);
    pTab->addTab(general, QStringLiteral("通用属性"));

    auto* errors = new CErrorControlView(&m_pLogicDevice->heartbeatConsumers, pTab);
    errors->setMapOwner(m_pLogicDevice);
    m_pErrorControlView = errors;
    connect(this, &CCANopenMaster::EmitErrorDataChanged, errors, &CErrorControlView::OnUpdateErrorData);
    connect(errors, &CErrorControlView::ValueChanged, this, &CUnknown::onProjectCompile);
    pTab->addTab(errors, QStringLiteral("错误控制"));

    // Comes after three other pages and so gets index 3, the value of kDiagnosisPage. A page
    // inserted before it would make search hits point at the wrong tab.
    addDiagnoseView(pTab);
    setSubEdited(pTab, getIsEdit());
    return true;
}

// Acts only while the module's view is visible and both pages are alive; the flag goes to the
// general page.
void CCANopenMaster::setEdited(bool edited)
{
    if (!getModuleViewVisible() || !m_pGeneralView || !m_pErrorControlView)
        return;
    m_pGeneralView->setEditEnabled(edited);
}

// Works only as a slot: the sending address field names its parameter in the property "ObjectID".
// The parameter map is updated first and the logic device copied from it, so both hold the same
// three addresses. Reading an absent key with [] adds it to the map with an empty text.
void CCANopenMaster::onDeviceParaChange()
{
    auto* edit = qobject_cast<CIPInputWidget*>(sender());
    if (!edit)
        return;
    const QString id = edit->property("ObjectID").toString();
    QMap<QString, QString>& params = getModuleParmeter();
    params.insert(id, edit->getIPAddress());
    if (m_pLogicDevice) {
        m_pLogicDevice->ipAddress = params[QStringLiteral("10081")];
        m_pLogicDevice->subnetMask = params[QStringLiteral("10082")];
        m_pLogicDevice->gateway = params[QStringLiteral("10083")];
    }
    onProjectCompile(true);
}

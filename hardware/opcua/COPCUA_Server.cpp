// The OPC UA server node: construction, parameters, the project stream, the
// text search and what the hardware container asks of it.
#include "opcua/COPCUA_Server.h"

#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWFrameContainer.h"
#include "opcua/COPCUASecurityData.h"
#include "opcua/COpcuaView.h"

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QTemporaryDir>

namespace {

const QString kModel = QStringLiteral("OPCUA_Server");
// The page the symbol table stands on in the server's window (after "设备参数").
constexpr qint16 kSymbolPage = 1;

// Shared by all servers of the process, so a test that sets a probe has to put null back
// afterwards.
COPCUA_Server::OsSupportProbe g_osSupportProbe = nullptr;

}  // namespace

COPCUA_Server::COPCUA_Server(QObject* parent) : CProcotol(parent)
{
    init(kModel);
    setModuleFileName();
    setProtocolType(kModuleType);
    // The warning does not stop construction: the node is still built completely, so a project
    // holding it can be loaded and saved.
    if (!osSupportsOpcUa())
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("VireoplanV4"),
                     QStringLiteral("当前操作系统不支持OPCUA功能，OPCUA服务器配置不可用！"));
    // Its constructor asks this server for the display name, so it is made after init has run. It
    // gets no QObject parent, which is why the destructor deletes it.
    m_securityData = new COPCUASecurityData(this);
    if (QHwCommonCFG* common = QHwCommonCFG::getInstance()) {
        bool ok = false;
        const uint limit =
            common->getCFGItem(QStringLiteral("OpcuaSymbleSize").toUpper(), QStringLiteral("sizeLimt")).toUInt(&ok);
        // A missing or non-numeric catalog entry leaves the default of 20000 bytes in force.
        if (ok)
            m_symbolSizeLimit = limit;
    }
    connectStation(CAppGlobalFunc::GetStation());
    connect(&m_compileTimer, &QTimer::timeout, this, &COPCUA_Server::OnSetPrjFullCpl);
}

COPCUA_Server::~COPCUA_Server()
{
    // Done first, so that no station signal reaches the server while its rows and security data
    // are being freed.
    connectStation(nullptr);
    m_compileTimer.stop();
    clearSymbols();
    clearGroupConfigs();
    delete m_securityData;
    m_securityData = nullptr;
}

// Keeps the server listening to one station at most. Passing the current station again changes
// nothing, which matters because a second connect would run each slot twice per signal. Null only
// detaches. m_station is a QPointer, so a station destroyed in the meantime reads as null and
// needs no disconnect.
void COPCUA_Server::connectStation(CStation* station)
{
    if (station == m_station)
        return;
    if (m_station)
        disconnect(m_station, nullptr, this, nullptr);
    m_station = station;
    if (!station)
        return;
    connect(station, &CStation::notifyGlobalVarGroupChanged, this, &COPCUA_Server::updateUaSymbolNotify);
    connect(station, &CStation::NotifySendVarToOpcua, this, &COPCUA_Server::doAddUaSymbol);
}

// The server owns the rows, so pointers taken from symbolRows() are dead after this. Rows and keys
// are emptied together because save and find reach the rows through the keys.
void COPCUA_Server::clearSymbols()
{
    for (auto& group : m_symbolRows)
        qDeleteAll(group);
    m_symbolRows.clear();
    m_symbolKeys.clear();
}

bool COPCUA_Server::addSymbolRow(OpcuaSymbolRow* row)
{
    if (!row)
        return false;
    const QString group = row->groupName.toUpper();
    const QString var = row->varName.toUpper();
    // value() looks into the group without creating it; operator[] would leave an empty group
    // behind for a refused row.
    if (m_symbolRows.value(group).contains(var))
        return false;
    m_symbolRows[group].insert(var, row);
    // save and find split this key at its first comma and look both parts up unchanged, so it has
    // to carry the same upper-cased names as the maps.
    m_symbolKeys << MakeOpcuaSymbolKey(*row);
    return true;
}

COpcuaView* COPCUA_Server::symbolView() const
{
    return m_symbolView;
}

void COPCUA_Server::setSymbolView(COpcuaView* view)
{
    m_symbolView = view;
}

void COPCUA_Server::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".ini"));
}

bool COPCUA_Server::addSubObject(QString& name, CUnknown*& parent)
{
    Q_UNUSED(name)
    Q_UNUSED(parent)
    return true;
}

QString COPCUA_Server::getIPAddress()
{
    // The protocols' shared rule; a server has no child modules.
    return lowestFreeDeviceAddress(1, 126);
}

bool COPCUA_Server::osSupportsOpcUa()
{
    return g_osSupportProbe ? g_osSupportProbe() : CAppGlobalFunc::IsSupportOPCUA();
}

void COPCUA_Server::setOsSupportProbe(OsSupportProbe probe)
{
    g_osSupportProbe = probe;
}

bool COPCUA_Server::isOPCUASupported() const
{
    return osSupportsOpcUa() && m_serverActive;
}

QStringList COPCUA_Server::getUsedCertList() const
{
    QStringList names;
    if (!m_securityData)
        return names;
    // An empty name is left out, so the first entry may be a trusted client's; the position does
    // not tell which role a certificate has.
    if (!m_securityData->getServerCertName().isEmpty())
        names << m_securityData->getServerCertName();
    names += m_securityData->getTrustedClientCerts();
    return names;
}

QString COPCUA_Server::getParamValue(const QString& id) const
{
    const _StPortCfg* cfg = CPortCfg::getInstance() ? CPortCfg::getInstance()->getPortCfg(kModel) : nullptr;
    if (!cfg)
        return QString();
    for (const _StParamItem* item : cfg->lstItem) {
        if (!item || item->strId != id.trimmed().toUpper())
            continue;
        // An empty stored value counts as not set. For a combo box the default then goes through
        // the same index conversion, so it must be an index as well.
        QString value = m_mapModuleParmeter.value(id);
        if (value.isEmpty())
            value = item->strDefaultValue;
        if (item->strType == QLatin1String("COMBOX")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // With two options, "1" answers the second one's name, while "2" or a text that is no
            // number answers an empty string.
            return ok && index >= 0 && index < item->lstOption.size() ? item->lstOption.at(index).first : QString();
        }
        return value;
    }
    return QString();
}

int COPCUA_Server::save(QDataStream& s)
{
    // The kept record carries the server's private key (block 3); the
    // project file gets an empty one, the next compile builds it again.
    QByteArray kept;
    // Swapping hides the buffer from the base class without copying it, and the second swap puts
    // it back. The pair must enclose the base save and nothing that needs the record.
    kept.swap(m_baDownload);
    CProcotol::save(s);
    kept.swap(m_baDownload);
    m_savedOsSupport = osSupportsOpcUa();
    s << m_savedOsSupport << m_serverActive << m_symbolKeys;
    for (const QString& key : m_symbolKeys) {
        // For "GLOBAL,SPEED" the comma is at 6, giving the group "GLOBAL" and the variable
        // "SPEED".
        const int comma = key.indexOf(QLatin1Char(','));
        const OpcuaSymbolRow* row = m_symbolRows.value(key.left(comma)).value(key.mid(comma + 1));
        OpcuaSymbolRow empty;
        if (!row) {
            empty.groupName = key.left(comma);
            empty.varName = key.mid(comma + 1);
            row = &empty;
        }
        s << row->groupName << row->varName << row->typeName << qint8(row->typeId) << row->comment
          << qint8(row->writable) << qint32(row->area) << row->address;
    }
    m_securityData->save(s);
    SaveSonsData(s);
    return 0;
}

int COPCUA_Server::load(QDataStream& s)
{
    CProcotol::load(s);
    m_baDownload.clear();
    bool saved = false;
    bool active = true;
    s >> saved >> active;
    const bool now = osSupportsOpcUa();
    // The project was saved on a system that differs in OPC UA support from this one, so a compile
    // is asked for. The status test keeps a flag that was not read from causing this.
    if (s.status() == QDataStream::Ok && saved != now)
        onProjectCompile(true);
    m_savedOsSupport = now;
    m_serverActive = active;
    // Loading replaces the table; rows left from before would also make addSymbolRow refuse equal
    // ones from the stream.
    clearSymbols();
    qint32 n = 0;
    if (!vp::readCount(s, n, 4))
        return 0;
    // The keys serve only to tell how many rows follow. addSymbolRow builds the key list anew from
    // the rows, so three keys with two equal rows end up as two keys.
    QStringList keys;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString key;
        s >> key;
        keys << key;
    }
    for (int i = 0; i < keys.size() && s.status() == QDataStream::Ok; ++i) {
        auto* row = new OpcuaSymbolRow;
        qint8 typeId = 0;
        qint8 writable = 0;
        qint32 area = 0;
        s >> row->groupName >> row->varName >> row->typeName >> typeId >> row->comment >> writable >> area >>
            row->address;
        // save narrows these to signed types, and the casts restore the value: a type id of 200 is
        // streamed as -56 and becomes 200 again.
        row->typeId = quint8(typeId);
        row->writable = quint8(writable);
        row->area = quint32(area);
        // A key stands for its row: one read twice is kept once.
        if (s.status() != QDataStream::Ok || !addSymbolRow(row))
            delete row;
    }
    if (s.status() != QDataStream::Ok)
        return 0;
    // For older projects the security data keeps what its constructor set up, including the
    // default certificate.
    if (CAppGlobalFunc::GetSerilizeVersion() > 56)
        m_securityData->load(s);
    LoadSonsData(s);
    // The record is built again from the key file by the next compile: the
    // project needs one (it was not changed by the load).
    CAppGlobalFunc::SetCompileProjectFlag(0);
    m_bNeedCompile = true;
    // The station that keeps the tree (a project is read into a station of
    // its own before it becomes the open one).
    CStation* station = nullptr;
    // Climbs the QObject parents to the nearest station. Without a frame container the loop does
    // not run and the open station is used; connectStation then drops the link made at
    // construction if the station differs.
    for (QObject* o = frameContainer(); o && !station; o = o->parent())
        station = qobject_cast<CStation*>(o);
    connectStation(station ? station : CAppGlobalFunc::GetStation());
    return 0;
}

void COPCUA_Server::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    for (int i = 0; i < m_symbolKeys.size(); ++i) {
        const QString& key = m_symbolKeys.at(i);
        const int comma = key.indexOf(QLatin1Char(','));
        const OpcuaSymbolRow* row = m_symbolRows.value(key.left(comma)).value(key.mid(comma + 1));
        if (!row)
            continue;
        // Counted along the key list, with keys that have no row included, so the number stays the
        // row's place in that list.
        const int number = i + 1;
        struct Cell {
            const QString* text;
            int column;  // as the table counts them, from 1
            int code;
        };
        // Each matching cell gives a hit of its own, so one row can be reported three times. The
        // hit's content is the variable's name even when the group or the comment matched.
        const Cell cells[] = {{&row->varName, 2, 1}, {&row->groupName, 3, 2}, {&row->comment, 6, 5}};
        for (const Cell& cell : cells) {
            if (cell.code == 5 && cell.text->isEmpty())
                continue;
            if (!CAppGlobalFunc::DoInSearch(*cell.text, text, wholeWord != 0, caseSensitive != 0))
                continue;
            CFind result;
            result.SetDescription(QStringLiteral("序号:%1,列号:%2").arg(number).arg(cell.column));
            result.SetFindContent(row->varName);
            const quint16 id = quint16(ObjectID() & 0xFFFF);
            result.SetFindPosition(vp::ModuleType::Hardware, DisplayName(), row->varName, qint16(number),
                                   qint16(cell.code), 0, kSymbolPage);
            // The page goes into the upper 16 bits and the low half of the object id into the
            // lower ones: page 1 and id 0x0023 give 0x00010023.
            result.GetElementPosition().SetHWElementID(qint32((quint32(quint16(kSymbolPage)) << 16) | id));
            result.SetAncillaryInfo(getModuleName());
            CAppGlobalFunc::OutputFindHit(&result);
        }
    }
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

QString COPCUA_Server::limitText() const
{
    return QStringLiteral("已配置OPCUA变量的字节总数超过%1字节，请重新配置！").arg(m_symbolSizeLimit);
}

bool COPCUA_Server::checkSymbolSize(quint32& total) const
{
    // Summed in 64 bits so that a large table cannot wrap round and pass the test. total is capped
    // at 0xFFFFFFFF and set in both outcomes. Reaching the limit exactly is allowed: 20000 of
    // 20000 passes, 20001 does not.
    quint64 sum = 0;
    for (const auto& group : m_symbolRows)
        for (const OpcuaSymbolRow* row : group)
            if (row)
                sum += symbolByteSize(row->typeId);
    total = quint32(qMin<quint64>(sum, 0xFFFFFFFFu));
    return sum <= m_symbolSizeLimit;
}

// Frees the records the server owns but leaves m_nextGroupId and m_nextVarId as they stand.
void COPCUA_Server::clearGroupConfigs()
{
    qDeleteAll(m_groupConfigs);
    m_groupConfigs.clear();
}

QString COPCUA_Server::temporaryFolder() const
{
    return m_tempDir ? m_tempDir->path() : QString();
}

void COPCUA_Server::dropTemporaryFolder()
{
    // Destroying a QTemporaryDir removes the folder with its contents by default, so paths into it
    // must no longer be used after this.
    m_tempDir.reset();
}

// The OPC UA server's compile: the symbol size check, the node set of the
// published variables, the converter into the address-space binary, the
// user and certificate checks, then the protocol compile that builds the
// download record.
#include "opcua/COPCUA_Server.h"

#include "core/HWHelpers.h"
#include "opcua/COPCUASecurityData.h"

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <base/Local8.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <list>

namespace {

const QString kProgress = QStringLiteral("正在编译：生成OPCUA配置信息...");
const QString kStandardSet = QStringLiteral("Opc.Ua.NodeSet2.xml");
const QString kTypeSet = QStringLiteral("Tervalis.Plc.NodeSet2.xml");

// One set for the whole process: a change through setConverterTimings applies to every later
// converter run of any server node.
COPCUA_Server::ConverterTimings g_timings;

// A name as the records hold it: local 8-bit, cut to the field.
void recordName(char (&field)[vp::uanodeset::kNameSize], const QString& name)
{
    vp::local8::toField(field, int(vp::uanodeset::kNameSize), name);
}

}  // namespace

void COPCUA_Server::setConverterTimings(const ConverterTimings& timings)
{
    g_timings = timings;
}

COPCUA_Server::ConverterTimings COPCUA_Server::converterTimings()
{
    return g_timings;
}

void COPCUA_Server::progress()
{
    CAppGlobalFunc::OutputInformation(kProgress, vp::OutputWindow::General, true, false, vp::DisplayMode::ReplaceLast);
}

// Returns 0 on success and -1 on any failure. The size check comes before the converter, so an
// oversized table costs no external run. From CreateOpcuaBinFile on, a temporary folder may exist,
// and each later return drops it first; a new exit added below has to do the same.
int COPCUA_Server::compile(char cplType)
{
    if (!checkIECTask())
        return -1;
    quint32 total = 0;
    if (!checkSymbolSize(total)) {
        OutputHWCompileError(3705, 0, objectName() + QLatin1Char(' ') + limitText(), this, 0, -1);
        return -1;
    }
    CAppGlobalFunc::OutputInformation(kProgress, vp::OutputWindow::General, true, false, vp::DisplayMode::Append);
    // A true result says that the converter ended in time, not that it succeeded, because its exit
    // code is not read. The binary's presence on disk is the actual test of the conversion.
    if (!CreateOpcuaBinFile(m_binFilePath) || !QFile::exists(m_binFilePath)) {
        dropTemporaryFolder();
        OutputHWCompileError(3707, 0,
                             QStringLiteral("权限不够，调用外部程序生成Bin文件失败，请用系统管理员身份运行VP并重新编译。"),
                             this, 0, -1);
        return -1;
    }
    progress();
    if (m_securityData->userAuth() && m_securityData->getUsers().isEmpty()) {
        dropTemporaryFolder();
        OutputHWCompileError(3706, 0, QStringLiteral("启用用户名和密码认证模式至少需要添加1条用户信息，请添加！"), this,
                             0, -1);
        return -1;
    }
    if (m_securityData->getServerCertName().isEmpty()) {
        dropTemporaryFolder();
        OutputHWCompileError(3706, 0, QStringLiteral("OPCUA_Server未配置服务器证书，请添加！"), this, 0, -1);
        return -1;
    }
    // The folder has to outlive this call: FillAddressSpaceBlock reads the binary from
    // m_binFilePath while the download record is built. Dropped earlier, the address space would
    // go out as an empty block.
    const int result = CProcotol::compile(cplType);
    dropTemporaryFolder();
    return result != 0 ? -1 : 0;
}

// Runs the external converter over the generated node set and leaves the path of its output in
// binPath. Several failure returns leave the temporary folder in place, since the caller drops it.
// The path is set before the converter runs, so a filled binPath alone proves nothing.
bool COPCUA_Server::CreateOpcuaBinFile(QString& binPath)
{
    if (!osSupportsOpcUa() || !m_serverActive)
        return false;
    // One temporary folder per compile; the download record takes the
    // binary out of it and removes it.
    m_tempDir = std::make_unique<QTemporaryDir>();
    if (!m_tempDir->isValid()) {
        dropTemporaryFolder();
        return false;
    }
    const QString folder = m_tempDir->path() + QLatin1Char('/');
    progress();
    // The project number goes into both file names: project 7 gives BinTmp_7_plcdata.xml as input
    // and BinTmp_7_x2b.bin as output.
    const QString project = QString::number(CAppGlobalFunc::GetProjectID());
    const QString xml = QStringLiteral("%1_%2_plcdata.xml").arg(QStringLiteral("BinTmp"), project);
    if (!CollectOpcUaGroups(folder, xml, true))
        return false;
    progress();
    const QString converter = GetHWFileDir() + QStringLiteral("nsetconv/");
    binPath = folder + QStringLiteral("%1_%2_x2b.bin").arg(QStringLiteral("BinTmp"), project);
    for (const QString& set : {kStandardSet, kTypeSet}) {
        // QFile::copy refuses to overwrite, so a file of that name has to go before the copy.
        QFile::remove(folder + set);
        if (!QFile::copy(converter + set, folder + set))
            return false;
    }
    // QProcess takes the arguments as a list without a shell, so paths with blanks need no
    // quoting.
    const QStringList arguments{QStringLiteral("-i2"), QStringLiteral("-a"), QStringLiteral("-o"), binPath,
                                folder + kStandardSet, folder + kTypeSet, folder + xml};
    bool finished = false;
    {
        QProcess process;
        process.start(converter + QStringLiteral("nsetconv"), arguments, QIODevice::ReadWrite);
        if (!process.waitForStarted(g_timings.startMs)) {
            qWarning() << "nsetconv did not start:" << process.errorString();
            return false;
        }
        // The converter sees the end of its input at once and cannot hang waiting for something to
        // be typed.
        process.closeWriteChannel();
        finished = process.waitForFinished(g_timings.firstWaitMs);
        // The wait is cut into slices so that the progress line is renewed between them. The upper
        // bound is firstWaitMs + steps * stepMs: with 1000, 10 and 500 the converter gets 6
        // seconds before it is stopped.
        for (int step = 0; !finished && step < g_timings.steps; ++step) {
            progress();
            finished = process.waitForFinished(g_timings.stepMs);
        }
        if (!finished) {
            qWarning() << "nsetconv has not finished; stopped";
            process.kill();
            // kill() only requests the end; this short wait lets the process go before its
            // QProcess is destroyed and the input files are removed.
            process.waitForFinished(1000);
        }
    }
    // Only the inputs go. The binary stays in the folder until the download record has read it.
    QFile::remove(folder + xml);
    QFile::remove(folder + kStandardSet);
    QFile::remove(folder + kTypeSet);
    return finished;
}

// Serves both the compile and the export of the point table. It turns the symbol rows into group
// and variable records, hands them to the generator and clears them again. A true result means
// that the generator was called; whether it wrote the file is for the caller to test.
bool COPCUA_Server::CollectOpcUaGroups(const QString& folder, const QString& file, bool progressFlag)
{
    // Numbering restarts with each run, so an unchanged table and project give the same ids again.
    // Groups count from 1 and variables from 10000, which keeps the two ranges apart up to 9999
    // groups.
    m_nextGroupId = 1;
    m_nextVarId = 10000;
    clearGroupConfigs();
    QMap<QString, QMap<QString, CBaseDB*>> published;
    CAppGlobalFunc::GetOPCUAVarMap(published, nullptr);
    if (progressFlag)
        progress();
    int filled = 0;
    for (auto group = m_symbolRows.cbegin(); group != m_symbolRows.cend(); ++group) {
        const QMap<QString, CBaseDB*> vars = published.value(group.key());
        for (OpcuaSymbolRow* row : group.value()) {
            if (!row)
                continue;
            // The variable of exactly the row's name (names differ in more
            // than letter case within a group).
            CBaseDB* var = vars.value(row->varName.trimmed().toUpper(), nullptr);
            if (var && var->GetName() != row->varName)
                var = nullptr;
            // A row whose variable OPC UA cannot carry stays in the table but
            // is not handed to the generator, which would refuse the file.
            if (!var || MapIECTypeToPlcDataType(quint8(var->GetTypeID())) == 12)
                continue;
            FillVarConfig(row->groupName, var, row);
            // Progress is renewed per 1000 accepted rows, so 2500 rows renew it twice here;
            // skipped rows do not count.
            if (++filled == 1000) {
                filled = 0;
                if (progressFlag)
                    progress();
            }
        }
    }
    const QString path = folder + file;
    if (QFile::exists(path) && !QFile::remove(path)) {
        clearGroupConfigs();
        return false;
    }
    // The list borrows the records that m_groupConfigs holds, so they may be cleared only after
    // the generator has returned.
    std::list<VpGroupConfig*> groups;
    for (VpGroupConfig* group : m_groupConfigs)
        groups.push_back(group);
    Vp2UaNodeSet::GenerateOpcUaXml(folder.toUtf8().constData(), file.toUtf8().constData(), &groups);
    if (progressFlag)
        progress();
    clearGroupConfigs();
    if (progressFlag)
        progress();
    return true;
}

// Finds or creates the group's record, then the variable's record in it, and fills the latter. A
// variable met twice is overwritten and keeps its first id. The result is false for type code 12,
// but the record has been stored by then, which is why CollectOpcUaGroups filters such rows
// beforehand.
bool COPCUA_Server::FillVarConfig(const QString& group, CBaseDB* var, OpcuaSymbolRow* row)
{
    if (!var || !row)
        return false;
    VpGroupConfig* record = m_groupConfigs.value(group, nullptr);
    if (!record) {
        record = new VpGroupConfig;
        record->id = m_nextGroupId++;
        record->parentId = 0;
        recordName(record->name, group);
        m_groupConfigs.insert(group, record);
    }
    char name[vp::uanodeset::kNameSize];
    // The search uses the name after conversion and cutting, because that is the form in which the
    // stored records hold it.
    recordName(name, var->GetName());
    VpVarConfig* config = record->findVar(name);
    if (!config) {
        config = new VpVarConfig;
        config->id = m_nextVarId++;
        config->groupId = record->id;
        record->variables.push_back(config);
    }
    recordName(config->name, var->GetName());
    config->writable = row->writable == 1 ? 1 : 0;
    // Only the low byte of the reference id is passed on: 0x105 becomes 5.
    config->area = quint32(var->GetRefID() & 0xFF);
    config->type = MapIECTypeToPlcDataType(quint8(var->GetTypeID()));
    config->addr = quint32(var->GetOffset());
    return config->type != 12;
}

// Several IEC types share one code, for example TIME, DATE and UDINT with 5, so the IEC type
// cannot be recovered from it. Code 12 marks a type that cannot be published; CollectOpcUaGroups
// and FillVarConfig both compare with that literal and have to follow if it changes.
quint32 COPCUA_Server::MapIECTypeToPlcDataType(quint8 typeId)
{
    using namespace vp::TypeId;
    // The id is compared as a signed byte: 200 is looked up as -56.
    switch (qint8(typeId)) {
    case Bool:
        return 6;
    case Int:
    case Enum:
        return 1;
    case Byte:
    case USInt:
        return 3;
    case Word:
    case UInt:
        return 4;
    case DInt:
        return 2;
    case DWord:
    case Time:
    case UDInt:
    case Date:
    case Tod:
    case Dt:
        return 5;
    case Real:
        return 8;
    case Bit:
        return 7;
    case SInt:
        return 0;
    case LReal:
        return 9;
    case LInt:
        return 10;
    case ULInt:
    case LWord:
        return 11;
    default:
        return 12;
    }
}

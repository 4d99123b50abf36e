/*
 * Each fuzz target swaps its input in for one catalog file, queries the readers, and puts the
 * folder back through the destructor of ReplacedFile. The readers are singletons that keep what
 * they parsed, so a release function is paired with each replaceable file and runs around the
 * swap. The INI and XML targets take a selector byte that indexes two parallel tables, one of
 * paths and one of releases. The seed functions prepend the same index, so a seed leads back to
 * the file it came from.
 */
#include "FuzzCatalog.h"

#include <FuzzQt.h>

#include <hwcatalog/CGsd.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <hwcatalog/QModbusInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDiagnoseCfg.h>
#include <testsupport/InstallFixture.h>

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <cstdlib>
#include <memory>

namespace {

using Release = void (*)();

void releaseContainer()
{
    QHWCatalogContainer::ReleaseInstance();
}

// Every reader that may keep what it read from the string table.
void releaseTexts()
{
    CStringTableSys::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
    releaseContainer();
}

// Deletes the model before the parser, because the pointer to it is obtained through the parser.
// The static pointer is tested directly, so nothing is dereferenced when no parser exists.
void releaseLibraryTree()
{
    if (CHWLibTreeFileParser::instance)
        delete CHWLibTreeFileParser::instance->GetFileData();
    CHWLibTreeFileParser::ReleaseInstance();
}

// The files FuzzCatalogIni chooses from, by the first byte modulo their
// count (paths below the installation root), with the readers that read
// them (released before and after an input, so that only they read again;
// the others keep what they read of the shipped files).
const Release kIniReleases[] = {
    releaseTexts,
    [] { QCfgData::ReleaseInstance(); },
    [] { QHwCommonCFG::ReleaseInstance(); },
    [] { QHwDeviceInfos::ReleaseInstance(); },
    [] { CProtocolInfo::ReleaseInstance(); },
    releaseContainer,
    releaseContainer,
    releaseContainer,
    releaseContainer,
};
// Position i here belongs to position i of kIniReleases. With nine entries a first byte of 13
// gives 13 % 9 = 4: ProtocolInfo.ini is replaced and CProtocolInfo released.
const char* const kIniFiles[] = {
    "config/String_Table_SYS_zh.ini",
    "Target/HardWare/HWLibTree.cfg",
    "Target/HardWare/HWCommonCFG.ini",
    "Target/HardWare/HWSharedInfo.ini",
    "Target/HardWare/ProtocolInfo.ini",
    "Target/HardWare/ModuleChannel.ini",
    "Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini",
    "Target/HardWare/ModbusRTU/ModbusSlave_RTU.ini",
    "Target/HardWare/PCBasedIO/BQ-966.AHC",
};
constexpr int kIniCount = int(sizeof kIniFiles / sizeof kIniFiles[0]);
// Compares only the lengths. Entries in a different order still compile and would release the
// wrong reader, so insert or move lines in both tables together.
static_assert(sizeof kIniReleases / sizeof kIniReleases[0] == sizeof kIniFiles / sizeof kIniFiles[0], "one reader per file");

const Release kXmlReleases[] = {
    releaseLibraryTree,
    releaseLibraryTree,
    releaseLibraryTree,
    [] { CPortCfg::ReleaseInstance(); },
    [] { CDiagnoseCfg::ReleaseInstance(); },
};
const char* const kXmlFiles[] = {
    "Target/HardWare/NXLibTree.xml",
    "Target/HardWare/NVLibTree.xml",
    "Target/HardWare/NRLibTree.xml",
    "Target/HardWare/PortCfg.xml",
    "Target/HardWare/DiagnoseCfg.xml",
};
constexpr int kXmlCount = int(sizeof kXmlFiles / sizeof kXmlFiles[0]);
static_assert(sizeof kXmlReleases / sizeof kXmlReleases[0] == sizeof kXmlFiles / sizeof kXmlFiles[0], "one reader per file");

// UTF-8 text, decoded with fromUtf8 where it is used; QLatin1String would garble it.
const char* const kSeries[] = {"大型PLC系列", "中型PLC系列", "小型PLC系列"};

// The installation copy with the shipped catalog, made once.
vp::test::InstallFixture& install()
{
    // The static initializer runs the lambda on the first call only. The fixture is held by
    // pointer and not deleted, so no destructor of it runs at exit.
    static vp::test::InstallFixture* made = [] {
        vpfuzz::ensureApplication();
        auto* fixture = new vp::test::InstallFixture;
        // Stops the process at once, since inputs run without the catalog copy would test nothing
        // useful.
        if (!fixture->isValid() || !fixture->addSampleCatalog())
            std::abort();
        CAppGlobalFunc::SetHWFileDir(QString());
        CAppGlobalFunc::SetAppVersion(4);
        return fixture;
    }();
    return *made;
}

// A file that can't be opened and an empty one both give an empty array; callers that must tell
// them apart need their own check.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The path must contain a '/', as everything before the last one is created as a folder. Truncate
// keeps the tail of a longer previous content out of a shorter input.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Puts one file of the copy in place of the shipped one while it lives,
// its readers released before and after; the shipped file comes back at
// its end.
class ReplacedFile {
public:
    ReplacedFile(const QString& relative, const QByteArray& bytes, Release release)
        : m_path(install().filePath(relative)), m_existed(QFile::exists(m_path)), m_original(readFile(m_path)),
          m_release(release)
    {
        // The original bytes are already in m_original here, as the initializers run before the
        // body; writing earlier would lose them.
        m_release();
        writeFile(m_path, bytes);
    }
    ~ReplacedFile()
    {
        // Releasing first drops whatever was parsed from the input, so the next query reads the
        // restored file.
        m_release();
        // m_original is empty for a missing file too, so m_existed decides between rewriting and
        // removing.
        if (m_existed)
            writeFile(m_path, m_original);
        else
            QFile::remove(m_path);
    }

private:
    // Keep m_path first: members are initialized in declaration order, and the next two are
    // computed from it.
    QString m_path;
    bool m_existed;
    QByteArray m_original;
    Release m_release;
};

// What the hardware configuration asks the catalog, for each reader.
void askCatalog()
{
    // Every reader is asked whichever file was replaced. The discarded size() and field reads
    // touch the records handed out, not just the pointers to them.
    CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@INFO_MT@"));
    QCfgData::getInstance()->ReadDevTreeCfg();
    (void)QCfgData::getInstance()->Items().size();
    QHwCommonCFG::getInstance()->getCFGItem(QStringLiteral("NX784-MASTER"), QStringLiteral("DEVICECLASS"));
    for (const char* device : {"NX965C", "BQ-966", "Default", "unknown"})
        for (const tagHWDevInfoItem* row : QHwDeviceInfos::getInstance()->getDeviceInfo(QLatin1String(device)))
            (void)row->Caption.size();
    CProtocolInfo* protocols = CProtocolInfo::getInstance();
    protocols->GetCommnuMaxNum(QStringLiteral("NX776C"), QStringLiteral("CModbusSlave_TCP"));
    for (auto it = protocols->GetCommunInfo().mapCommun.cbegin(); it != protocols->GetCommunInfo().mapCommun.cend(); ++it)
        (void)it.value().mapPortLimit.size();
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    catalog->GetModChannelInfo(QStringLiteral("NX965C"));
    catalog->m_ModbusInfo.FillModbusInfoToMap();
    catalog->GetModbusData(QStringLiteral("ModbusSlave_TCP"));
    catalog->GetModbusData(QStringLiteral("ModbusSlave_RTU"));
    if (tagCFG_MOD_INFO* module = catalog->GetPLCInfo(QStringLiteral("BQ-966")))
        (void)module->ParamCount;
    unsigned power = 0;
    catalog->FindPLCModPowConsum5V(QStringLiteral("BQ-966"), power);
}

// Skipped files don't shift the numbering: the prefix is the table index i, not the position in
// the list. File 4 gets byte 4, and 4 % 9 selects it again.
QList<QByteArray> filesBehind(const char* const* files, int count)
{
    QList<QByteArray> seeds;
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = readFile(install().filePath(QLatin1String(files[i])));
        if (!bytes.isEmpty())
            seeds << QByteArray(1, char(i)) + bytes;
    }
    return seeds;
}

}  // namespace

int FuzzGsdFile(const uint8_t* data, size_t size)
{
    install();
    const QString relative = QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/FUZZ.GSD");
    ReplacedFile file(relative, vpfuzz::bytesOf(data, size), releaseContainer);
    QString base;
    // The probe record belongs to the caller. It is declared after the replacement, so it is freed
    // before the container is released and the file removed.
    std::unique_ptr<tagDP_BASE_GSD> probe(SearchDeviceInfo(install().filePath(relative), base));
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    // ClearGSDMap empties the map at the end of the first pass, so the second parses the file anew
    // while the retired record still exists.
    for (int pass = 0; pass < 2; ++pass) {
        if (tagDP_DEVICE_PARAM* device = catalog->GetGSDData(QStringLiteral("FUZZ.GSD")))
            (void)device;
        catalog->IsDefinedInGSDFileForModuleType(QStringLiteral("FUZZ.GSD"), QStringLiteral("FUZZ"));
        catalog->ClearGSDMap();
    }
    return 0;
}

int FuzzCatalogIni(const uint8_t* data, size_t size)
{
    install();
    // The selector needs one byte. An input of exactly one byte is valid and replaces the file
    // with empty content.
    if (size == 0)
        return 0;
    const int which = data[0] % kIniCount;
    ReplacedFile file(QLatin1String(kIniFiles[which]), vpfuzz::bytesOf(data + 1, size - 1), kIniReleases[which]);
    askCatalog();
    return 0;
}

int FuzzCatalogXml(const uint8_t* data, size_t size)
{
    install();
    if (size == 0)
        return 0;
    const int which = data[0] % kXmlCount;
    ReplacedFile file(QLatin1String(kXmlFiles[which]), vpfuzz::bytesOf(data + 1, size - 1), kXmlReleases[which]);
    for (const char* series : kSeries) {
        CAppGlobalFunc::SetCpuMode(QString::fromUtf8(series));
        // Drops the previous round's parser and model, so that Instance() starts afresh under the
        // mode just set.
        releaseLibraryTree();
        CHWLibTreeFileParser* tree = CHWLibTreeFileParser::Instance();
        if (QStandardItemModel* model = tree->GetFileData())
            (void)model->rowCount();
        tree->HWVagueFindItem(QStringLiteral("NX"));
    }
    // The mode and the control name are global settings; both are cleared after use so that no
    // input inherits them from the one before.
    CAppGlobalFunc::SetCpuMode(QString());
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
    CPortCfg::getInstance()->getPortCfg(QStringLiteral("COM1"));
    CPortCfg::getInstance()->getPortCfg(QStringLiteral("ModbusTCP_Slave"));
    CAppGlobalFunc::SetMainControlName(QString());
    CDiagnoseCfg* diagnosis = CDiagnoseCfg::getInstance();
    diagnosis->getDiagnoseCfg(QStringLiteral("NX791C"));
    diagnosis->getOtherDPDiagnoseCfg(QStringLiteral("BFDP32"), 64);
    return 0;
}

namespace catfuzz {

// These seeds carry no selector byte, because FuzzGsdFile takes the whole input as file content.
// Sorting by name keeps their order stable.
QList<QByteArray> gsdSeeds()
{
    QList<QByteArray> seeds;
    const QDir folder(install().filePath(QStringLiteral("Target/HardWare/PCBasedIO")));
    for (const QString& name : folder.entryList({QStringLiteral("*.GSD")}, QDir::Files, QDir::Name))
        seeds << readFile(folder.filePath(name));
    seeds << readFile(install().filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/BFDP32.GSD")));
    // A GSD file of another maker (profirust's mock, origin in the tests'
    // fixtures folder beside it).
    seeds << readFile(QStringLiteral(VP_SOURCE_DIR "/hwcatalog/tests/fixtures/profirust_mock.gsd"));
    // Removes the empty entries that readFile returns for files it couldn't open.
    seeds.removeAll(QByteArray());
    return seeds;
}

// Must pass the same table and count that FuzzCatalogIni uses, or the selector bytes would point
// to other files.
QList<QByteArray> iniSeeds()
{
    return filesBehind(kIniFiles, kIniCount);
}

QList<QByteArray> xmlSeeds()
{
    return filesBehind(kXmlFiles, kXmlCount);
}

} // namespace catfuzz

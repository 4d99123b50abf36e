/*
 * Reads hardware module descriptions from .AHC files and caches them by upper-case module name:
 * full records in m_ModCfgMap, short ones in m_ModBasicMap, and one set of global start addresses.
 * The Search methods look in their map before they read a file. ReadModInfo fills the common
 * fields first and then the part that the record's Class selects; the same Class later decides
 * what DeleteGeneralParam frees. The maps own their records, and the destructor releases them. In
 * the Search methods 0 means already held, 1 read and 2 failed.
 */
#include <hwcatalog/CModCFG.h>

#include <hwcatalog/HWCatalogFunc.h>

#include "CatalogText.h"
#include "ModuleDocument.h"

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <base/SettingsReader.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString kSuffix = QStringLiteral(".AHC");

// The class words of a module section. ignoreCase: the module records
// compare them ignoring case, the basic index with case.
quint8 classCode(const QString& word, Qt::CaseSensitivity cs)
{
    // The position plus one is the class code, so "CPU_Class" is 1 and "ExtendClass" is 3; an
    // unknown word gives 0. Other methods test the codes 1 to 3 as numbers, so the order must not
    // change.
    static const char* const kWords[] = {"CPU_Class", "ModuleClass", "ExtendClass", "RtexMasterClass",
                                         "RtexSlaveClass"};
    for (int i = 0; i < 5; ++i)
        if (word.compare(QLatin1String(kWords[i]), cs) == 0)
            return quint8(i + 1);
    return 0;
}

// Also turns the -1 that ReadGlobalInfo uses as default for a missing number into 0.
qint32 nonNegative(int value)
{
    return value < 0 ? 0 : value;
}

// The word after a marker, up to the next ',' (or the end), trimmed; the
// text after the marker becomes the rest.
bool takeMarker(QString& text, const QString& marker, QString* word)
{
    // From "Type=fix,Class=ModuleClass" the marker "Type=" yields "fix" and leaves
    // "fix,Class=ModuleClass". Whatever stood before the marker is gone, so markers must be taken
    // in the order in which they appear. If the marker is missing, text and word stay unchanged.
    const int at = text.indexOf(marker);
    if (at < 0)
        return false;
    text = text.mid(at + marker.size());
    const int comma = text.indexOf(QLatin1Char(','));
    *word = (comma < 0 ? text : text.left(comma)).trimmed();
    return true;
}

// Returns what stands between the first two quotation marks, trimmed, or an empty string if there
// are fewer than two.
QString quotedValue(const QString& line)
{
    const int open = line.indexOf(QLatin1Char('"'));
    const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : line.mid(open + 1, close - open - 1).trimmed();
}

}  // namespace

CModCFG::CModCFG() = default;

CModCFG::~CModCFG()
{
    delete m_pGlobalInfo;
    m_pGlobalInfo = nullptr;
    // Basic records can be deleted directly, but configuration records own further arrays and must
    // go through RemoveModCfgMap.
    qDeleteAll(m_ModBasicMap);
    m_ModBasicMap.clear();
    RemoveModCfgMap();
}

QString CModCFG::GetHWAhcFileDir(const QString& fileName) const
{
    return hwcat::CatalogFile(QStringLiteral("Target/HardWare/PCBasedIO/") + fileName);
}

char CModCFG::SearchModInfo(const QString& name)
{
    const QString file = GetHWAhcFileDir(name + kSuffix);
    if (m_ModCfgMap.contains(name.toUpper()))
        return 0;
    QString section;
    QString moduleName;
    if (!IsModExistInCFGFILE(name.toUpper(), section, file, moduleName))
        return 2;
    // ReadModInfo returns 0 if the section's own name is already held, which can differ from the
    // name asked for. That counts as success here.
    return ReadModInfo(file, section) == 2 ? 2 : 1;
}

// Takes the first Module section whose Name contains the wanted text, ignoring case, so "AB1" also
// accepts "AB1-X" and an empty name accepts the first one. The section is set only on success,
// while moduleName is overwritten for each section examined.
bool CModCFG::IsModExistInCFGFILE(const QString& name, QString& section, const QString& file, QString& moduleName)
{
    if (!QFileInfo(file).isFile())
        return false;
    vp::SettingsReader settings;
    settings.load(file);
    const QString wanted = name.toUpper();
    for (const QString& s : settings.childGroups()) {
        if (!s.startsWith(QLatin1String("Module")))
            continue;
        moduleName = settings.text(s + QStringLiteral("/Name"));
        if (moduleName.toUpper().contains(wanted)) {
            section = s;
            return true;
        }
    }
    return false;
}

// Returns 1 if a record was stored, 0 if the name was already held, in which case the older record
// stays, and 2 if the file cannot be loaded or the section has no name.
char CModCFG::ReadModInfo(const QString& file, const QString& section)
{
    // Up to the duplicate test the record owns nothing, so a plain delete is enough on the early
    // returns; later it would need DeleteGeneralParam.
    auto* record = new tagCFG_MOD_INFO();
    hwcat::ModuleDocument& doc = hwcat::ModuleDocument::instance();
    if (!doc.load(file)) {
        delete record;
        return 2;
    }
    const QString name = doc.text(section, QStringLiteral("Name")).trimmed();
    if (name.isEmpty()) {
        delete record;
        return 2;
    }
    const QString key = name.toUpper();
    if (m_ModCfgMap.contains(key)) {
        delete record;
        return 0;
    }

    hwcat::CopyTextToField(key, record->Name, sizeof record->Name);
    const QString descrip = hwcat::TableText(doc.text(section, QStringLiteral("Descrip")).trimmed());
    // The text is a separate array owned by the record and freed with delete[].
    record->Descrip = hwcat::NewLocal8Text(descrip, record->DescripLen);
    record->Id = nonNegative(doc.number(section, QStringLiteral("Id")));
    hwcat::CopyTextToField(hwcat::TableText(doc.text(section, QStringLiteral("SymbolicNames")).trimmed()),
                           record->SymbolicNames, sizeof record->SymbolicNames);
    const auto yes = [&](const char* k) {
        return doc.text(section, QLatin1String(k)).trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    };
    record->IdEditable = yes("IdEditable") ? 1 : 0;
    record->AdrEditable = yes("AdrEditable") ? 1 : 0;
    record->Class = classCode(doc.text(section, QStringLiteral("Class")).trimmed(), Qt::CaseInsensitive);
    record->CreateBitChannels =
        doc.text(section, QStringLiteral("createbitchannels")).trimmed().compare(QLatin1String("true"),
                                                                                 Qt::CaseInsensitive) == 0;
    record->DiagnosisSize = nonNegative(doc.number(section, QStringLiteral("DiagnosisSize")));
    record->InputSize = nonNegative(doc.number(section, QStringLiteral("InputSize")));
    record->OutputSize = nonNegative(doc.number(section, QStringLiteral("OutputSize")));
    // DeleteGeneralParam walks the parameter and channel arrays by these two counts, so they must
    // agree with the arrays that the value steps attach.
    FillModOrParamCount(record->ParamCount, section, file);
    FillModParamValue(*record, section, file);
    FillModChannelCount(record->ChannelCount, section, file);
    FillModChannelValue(*record, section, file);

    if (record->Class == 1) {
        // The count becomes the highest number read, so the keys must run from 1 without gaps:
        // with SubModul1 and SubModul3 the count is 2, SubModul2 is found empty and the table is
        // dropped.
        int subMods = 0;
        for (const QString& k : doc.keys(section))
            if (k.startsWith(QLatin1String("SubModul")))
                ++subMods;
        record->Cpu.CpuParam.SubModCount = quint16(subMods);
        if (record->Cpu.CpuParam.SubModCount != 0)
            FillCpuModSepcialParam(record->Cpu.CpuParam, section, file);
        record->Cpu.BackBoard_Load_Power5V = nonNegative(doc.number(section, QStringLiteral("BackBoard_Load_Power5V")));
        record->Cpu.BackBoard_Load_Power24V =
            nonNegative(doc.number(section, QStringLiteral("BackBoard_Load_Power24V")));
        record->Cpu.BackBoard_Load_Power5V_NRX0375 =
            nonNegative(doc.number(section, QStringLiteral("BackBoard_Load_Power5V_NRX0375")));
        record->Cpu.BackBoard_Load_Power24V_NRX0375 =
            nonNegative(doc.number(section, QStringLiteral("BackBoard_Load_Power24V_NRX0375")));
        record->Cpu.PlatForm_Type = quint8(nonNegative(doc.number(section, QStringLiteral("PlatForm_Type"))));
    } else if (record->Class == 2 || record->Class == 3) {
        record->Module.Size = nonNegative(doc.number(section, QStringLiteral("Size")));
        record->Module.Consumption_Power5V = nonNegative(doc.number(section, QStringLiteral("Consumption_Power5V")));
        record->Module.Consumption_Power24V = nonNegative(doc.number(section, QStringLiteral("Consumption_Power24V")));
        if (section == QLatin1String("Module.Ext_GATEWAY")) {
            const QString source = doc.text(section, QStringLiteral("Source_Protocol")).trimmed();
            // The list is owned by the record and freed for classes 2 and 3. The parts are not
            // trimmed: "A, B" gives "A" and " B".
            if (!source.isEmpty())
                record->Module.Source_Protocol = new QStringList(source.split(QLatin1Char(',')));
            const QString purpose = doc.text(section, QStringLiteral("Purpose_Protocol")).trimmed();
            if (!purpose.isEmpty())
                record->Module.Purpose_Protocol = new QStringList(purpose.split(QLatin1Char(',')));
        }
    }
    // From here the map owns the record.
    m_ModCfgMap.insert(key, record);
    return 1;
}

bool CModCFG::FillCpuModSepcialParam(tagMOD_CPU_PARAM& cpu, const QString& section, const QString& file)
{
    if (cpu.SubModCount == 0) {
        cpu.SubMods = nullptr;
        return false;
    }
    // The table belongs to the record and is released through DeleteCPUSepecParam.
    cpu.SubMods = new tagCPU_SUBMOD_INFO[cpu.SubModCount]();
    vp::SettingsReader settings;
    settings.load(file);
    for (int n = 1; n <= cpu.SubModCount; ++n) {
        // Read as the settings class reads it: an unquoted value with commas
        // is a list and so no text, which drops the whole table.
        QString text = settings.text(section + QStringLiteral("/SubModul") + QString::number(n)).trimmed();
        if (text.isEmpty()) {
            // One empty entry discards the entries already read as well. Pointer and count are
            // reset together so that nobody walks a freed table.
            DeleteCPUSepecParam(cpu.SubMods);
            cpu.SubMods = nullptr;
            cpu.SubModCount = 0;
            return false;
        }
        tagCPU_SUBMOD_INFO& entry = cpu.SubMods[n - 1];
        QString word;
        // "Type=slot,Class=ExtendClass" gives Type 2 and Class 3. Type is taken first, so it has
        // to stand before Class in the text. An entry without a marker keeps its initial value.
        if (takeMarker(text, QStringLiteral("Type="), &word)) {
            if (word == QLatin1String("fix"))
                entry.Type = 1;
            else if (word == QLatin1String("slot"))
                entry.Type = 2;
            else
                entry.Type = 0;
        }
        if (takeMarker(text, QStringLiteral("Class="), &word)) {
            // Sub-module places take CPUs, modules and expansion modules only.
            const quint8 code = classCode(word, Qt::CaseSensitive);
            // "RtexMasterClass" has code 4 and is therefore stored as 0.
            entry.Class = code <= 3 ? code : 0;
        }
    }
    return true;
}

// Returns 3 if there is no such file. The first Module section that fails ends the run with 2, but
// records stored before it remain in the map; a duplicate name does not stop it.
char CModCFG::GetAllModulesInfo(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return 3;
    for (const QString& section : FillSectionList(file)) {
        if (section.startsWith(QLatin1String("Global"))) {
            ReadGlobalInfo(file, section);
        } else if (section.startsWith(QLatin1String("Module"))) {
            if (ReadModInfo(file, section) == 2)
                return 2;
        }
    }
    return 1;
}

char CModCFG::GetGlobalAndRootInfo(const QString& folder)
{
    // The file name is appended directly, so the folder must end in a separator.
    const QString file = vp::resolvePathNoCase(folder + QStringLiteral("TRVHardCfg") + kSuffix);
    if (!QFileInfo(file).isFile())
        return 3;
    ReadGlobalInfo(file, QStringLiteral("Global"));
    return ReadModInfo(file, QStringLiteral("Module.Root")) == 2 ? 2 : 1;
}

char CModCFG::ReadGlobalInfo(const QString& file, const QString& section)
{
    // Each call replaces the earlier global information, so pointers to it must not be kept across
    // calls.
    delete m_pGlobalInfo;
    m_pGlobalInfo = new tagCFG_GLOBAL_INFO();
    vp::SettingsReader settings;
    settings.load(file);
    const QString prefix = section + QLatin1Char('/');
    m_pGlobalInfo->AddressMode =
        settings.text(prefix + QStringLiteral("AddressMode")).trimmed() == QLatin1String("Id") ? 1 : 0;
    m_pGlobalInfo->StartDiagnosis = nonNegative(settings.number(prefix + QStringLiteral("StartDiagnosis"), -1));
    if (CAppGlobalFunc::GetAppVersion() == 2) {
        const int tz = settings.number(prefix + QStringLiteral("StartDiagForTZ"), -1);
        // For this version the special start address takes precedence, and 0 is a valid one:
        // StartDiagnosis 100 with StartDiagForTZ 0 gives 0. A missing key reads as -1 and leaves
        // the 100.
        if (tz >= 0)
            m_pGlobalInfo->StartDiagnosis = tz;
    }
    m_pGlobalInfo->StartInput = nonNegative(settings.number(prefix + QStringLiteral("StartInput"), -1));
    m_pGlobalInfo->StartOutput = nonNegative(settings.number(prefix + QStringLiteral("StartOutput"), -1));
    return 1;
}

QStringList CModCFG::FillSectionList(const QString& file) const
{
    if (!QFileInfo(file).isFile())
        return QStringList();
    vp::SettingsReader settings;
    settings.load(file);
    return settings.childGroups();
}

QStringList CModCFG::SearchFiles(const QString& folder) const
{
    return hwcat::ReadableFiles(folder);
}

void CModCFG::SearchDirectory(const QString& folder) const
{
    // Lists the description files below the folder; nothing is kept.
    QMap<QString, QString> deviceNames;
    GetDeviceNameOfAPP(char(CAppGlobalFunc::GetAppVersion()), deviceNames);
    QDirIterator it(GetHWFileDir() + folder, QStringList{QStringLiteral("*.AHC")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        it.next();
}

char CModCFG::SearchModlBasicInfo(const QString& name)
{
    // The module folder of the description files.
    const QString file = GetHWAhcFileDir(name + kSuffix);
    // The file is named after the requested module, but reading it stores every Module section in
    // it under that section's own name.
    if (m_ModBasicMap.contains(name.toUpper()))
        return 0;
    // A file that cannot be read is a failure too.
    return ReadModBasicInfo(file) == 1 ? 1 : 2;
}

// Returns 0 if the file cannot be opened, 2 at the first Module section without a name and 1
// otherwise. Entries stored before a 2 stay in the map.
char CModCFG::ReadModBasicInfo(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QString vendor;
    QString model;
    QString revision;
    {
        QTextStream in(&f);
        // Without this the stream would decode with the codec of the system locale.
        in.setCodec("UTF-8");
        int kept = 0;
        while (kept < 3 && !in.atEnd()) {
            // The added line break makes a blank line count as one of the three header lines. A
            // line that starts with ';' is cut to nothing and skipped without being counted.
            QString line = in.readLine() + QLatin1Char('\n');
            const int semicolon = line.indexOf(QLatin1Char(';'));
            if (semicolon >= 0)
                line.truncate(semicolon);
            if (line.isEmpty())
                continue;
            ++kept;
            if (line.contains(QLatin1String("Vendor_Name")))
                vendor = quotedValue(line);
            else if (line.contains(QLatin1String("Model_Name")))
                model = quotedValue(line);
            else if (line.contains(QLatin1String("Revision")))
                revision = quotedValue(line);
        }
    }
    vp::SettingsReader settings;
    settings.load(file);
    for (const QString& section : settings.childGroups()) {
        if (!section.startsWith(QLatin1String("Module")))
            continue;
        const QString name = settings.text(section + QStringLiteral("/Name"));
        if (name.isEmpty())
            return 2;
        auto* entry = new tagMOD_BASIC_INFO();
        hwcat::CopyTextToField(name.toUpper(), entry->Name, sizeof entry->Name);
        entry->Class = classCode(settings.text(section + QStringLiteral("/Class")).trimmed(), Qt::CaseSensitive);
        // The header values are read once per file, so all its modules share the same vendor,
        // model and revision.
        hwcat::CopyTextToField(vendor, entry->Vendor_Name, sizeof entry->Vendor_Name);
        hwcat::CopyTextToField(model, entry->Model_Name, sizeof entry->Model_Name);
        hwcat::CopyTextToField(revision, entry->Revision, sizeof entry->Revision);
        // insert() would overwrite the old pointer without freeing it, so an entry of the same
        // name is deleted first.
        delete m_ModBasicMap.value(name.toUpper(), nullptr);
        m_ModBasicMap.insert(name.toUpper(), entry);
    }
    return 1;
}

// Changes nothing despite its name: it reports whether the map is empty.
bool CModCFG::UpdateModCfgMap() const
{
    return m_ModCfgMap.isEmpty();
}

void CModCFG::RemoveModCfgMap()
{
    for (tagCFG_MOD_INFO* record : qAsConst(m_ModCfgMap))
        DeleteGeneralParam(record);
    // The pointers are dangling after the loop, so the map must be emptied before anyone looks in
    // it.
    m_ModCfgMap.clear();
}

// Frees what the record owns before the record itself, since the pointers, counts and Class are
// read from it. It does not take the record out of m_ModCfgMap; that is left to the caller. A null
// record gives 0.
char CModCFG::DeleteGeneralParam(tagCFG_MOD_INFO* record)
{
    if (!record)
        return 0;
    delete[] record->Descrip;
    FreeParams(record->Params, record->ParamCount);
    FreeChannels(record->Channels, record->ChannelCount);
    if (record->Class == 1)
        DeleteCPUSepecParam(record->Cpu.CpuParam.SubMods);
    if (record->Class == 2 || record->Class == 3) {
        delete record->Module.Source_Protocol;
        delete record->Module.Purpose_Protocol;
    }
    delete record;
    return 1;
}

// The caller's pointer is not reset, so it must be cleared if the record lives on, as
// FillCpuModSepcialParam does.
char CModCFG::DeleteCPUSepecParam(tagCPU_SUBMOD_INFO* table)
{
    if (!table)
        return 0;
    delete[] table;
    return 1;
}

// Serves modules and channels alike. Each parameter's own data goes first, then the array, so
// count must not exceed the array's length.
void CModCFG::FreeParams(tagCFG_PARAM* params, int count)
{
    if (!params)
        return;
    for (int i = 0; i < count; ++i)
        DeleteMODorCHParamInfoEx(params[i]);
    delete[] params;
}

void CModCFG::FreeChannels(tagMOD_CHAN_PARAM* channels, int count)
{
    if (!channels)
        return;
    for (int i = 0; i < count; ++i) {
        // A channel owns its comment and its parameter array, and both would leak if the channel
        // array were deleted first.
        delete[] channels[i].Comment;
        FreeParams(channels[i].Params, channels[i].ParamCount);
    }
    delete[] channels;
}

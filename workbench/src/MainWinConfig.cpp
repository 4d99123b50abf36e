// The workbench configuration file "VP_PLC_CombineLib.ini" beside the
// program, and the reload of the target configuration.

#include "CEditorMainWin.h"

#include <base/IniFile.h>
#include <common/UiHost.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// A missing key gives the default; a present value that is not a number
// reads as 0.
int intValue(const vp::IniFile& ini, const QString& section, const QString& key, int def)
{
    // The default stands in for an absent key only: "ReDoUnDoNum=abc" gives 0, not 20.
    if (!ini.containsIn(section, key))
        return def;
    return ini.valueIn(section, key).toInt();
}

QString textValue(const vp::IniFile& ini, const QString& section, const QString& key, const QString& def)
{
    return ini.containsIn(section, key) ? ini.valueIn(section, key) : def;
}

QString indexed(const QString& pattern, int i)
{
    return pattern.arg(i);
}

QString indexed(const QString& pattern, int i, int j)
{
    QString key = pattern;
    // The markers are replaced by name, so their order in the pattern does not matter:
    // "Version%1_CPU_ID%2" with 2 and 3 gives "Version2_CPU_ID3".
    key.replace(QLatin1String("%1"), QString::number(i));
    key.replace(QLatin1String("%2"), QString::number(j));
    return key;
}

const QString kPaths = QStringLiteral("COMBINELIBPath");

}  // namespace

QString CEditorMainWin::CombineLibIniPath()
{
    return QDir(CAppGlobalFunc::GetInstancePrjPath()).filePath(QStringLiteral("VP_PLC_CombineLib.ini"));
}

// Loads the configuration in one pass: version paths, CPU abilities, tools, settings and
// industries, then the parts CAppGlobalFunc fills for itself. False means that the file could not
// be opened for reading and writing; missing keys fall back to defaults and still count as
// success.
bool CEditorMainWin::ReadCombineLibIni()
{
    const QString path = CombineLibIniPath();
    {
        // Opening for writing leaves an empty file where there was none.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
    }
    vp::IniFile ini(vp::TextEncoding::Utf8);
    ini.load(path);

    ReadCombineLibPaths(ini);
    ReadCpuSupportInfo(ini);
    ReadToolsInfo(ini);

    const QString setting = QStringLiteral("Setting");
    CAppGlobalFunc::SetIsShowTZOption(intValue(ini, setting, QStringLiteral("IsShowTZOption"), 0) != 0);
    CAppGlobalFunc::SetArrayShowNum(intValue(ini, setting, QStringLiteral("ArrayShowNum"), 0));
    CAppGlobalFunc::SetWriteLog(intValue(ini, setting, QStringLiteral("IsWriteLog"), 0) != 0);
    CAppGlobalFunc::SetToolMode(intValue(ini, setting, QStringLiteral("IsToolMode"), 0) != 0);
    CAppGlobalFunc::SetIsShowTZTool(intValue(ini, setting, QStringLiteral("IsShowTZTool"), 0) != 0);
    // This switch and the two after it are on at exactly 1, while those above take any nonzero
    // value: 2 turns on IsShowTZTool but not IsShowQTWOption.
    CAppGlobalFunc::SetIsShowQTWOption(intValue(ini, setting, QStringLiteral("IsShowQTWOption"), 0) == 1);
    CAppGlobalFunc::SetQTWSupportVarForce(intValue(ini, setting, QStringLiteral("IsQTWSupportVarForce"), 0) == 1);
    CAppGlobalFunc::SetIsNewPrjOpen(intValue(ini, setting, QStringLiteral("IsNewPrjOpen"), 0) == 1);

    ReadPlatformInfo(ini);

    int undo = intValue(ini, setting, QStringLiteral("ReDoUnDoNum"), 20);
    // 0 is accepted as it stands; a negative count is reported to the user and replaced by 20
    // before it is stored.
    if (undo < 0) {
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Info;
        prompt.title = QStringLiteral("提示");
        prompt.text = QStringLiteral("撤销恢复次数不合法，取默认值20次");
        prompt.buttons = vp::ui::Ok;
        vp::ui::host().message(prompt);
        undo = 20;
    }
    CAppGlobalFunc::SetMaxRedoUndoNum(undo);

    CAppGlobalFunc::FillSFCConfigInfo(ini);
    CAppGlobalFunc::FillTaskConfigInfo(ini);
    CAppGlobalFunc::FillPrivateLibInfo(ini);
    CAppGlobalFunc::FillSysLibInfo(ini);
    CAppGlobalFunc::FillStringTOResourceID();
    return true;
}

// Builds one record per version, numbered from 1 to VP_PLC_Version_Num (2 when that key is
// missing). The map finds a record by its upper-cased description, while the name list keeps the
// description as written.
void CEditorMainWin::ReadCombineLibPaths(vp::IniFile& ini)
{
    CAppGlobalFunc::DelCombineMap();
    const int n = intValue(ini, kPaths, QStringLiteral("VP_PLC_Version_Num"), 2);
    for (int i = 1; i <= n; ++i) {
        auto* info = new tagCombineLibInfo;
        info->description = textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_VersionDescribe%1"), i), QString());
        info->versionPath = textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_VersionPath%1"), i), QString());
        info->libPath = textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_LibPath%1"), i), QString());
        info->cfgTrgPath = textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_CFGTRGPath%1"), i), QString());
        info->hardwarePath = textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_HardWarePath%1"), i), QString());
        info->axisArray = intValue(ini, kPaths, indexed(QStringLiteral("VP_TZ_SPPT_AXIS_ARR%1"), i), 0) != 0;
        info->noDiv10 = intValue(ini, kPaths, indexed(QStringLiteral("VP_NX_NO_DIV10_%1"), i), 0) != 0;
        const QString key = info->description.toUpper();
        // Descriptions that differ only in case share a key. The earlier record is freed first
        // because insert would just overwrite its pointer.
        delete m_combineMap.value(key, nullptr);
        m_combineMap.insert(key, info);
        m_combineVersionList.append(info->description);
    }
}

void CEditorMainWin::ClearCpuSupportMap()
{
    // The map owns the lists and the records in them: records are freed before their list, and the
    // map is cleared last so that it keeps no dangling pointers.
    for (QList<tagCpuSupportInfo*>* list : qAsConst(m_cpuSupportMap)) {
        qDeleteAll(*list);
        delete list;
    }
    m_cpuSupportMap.clear();
}

// Builds the table that IsCpuCapable reads, from the upper-cased version description to a list of
// CPU records. Versions count from 1 with i and the CPUs of a version from 1 with j; a version
// without a CPU count gets one record.
void CEditorMainWin::ReadCpuSupportInfo(vp::IniFile& ini)
{
    ClearCpuSupportMap();
    const int n = intValue(ini, kPaths, QStringLiteral("VP_PLC_Version_Num"), 2);
    for (int i = 1; i <= n; ++i) {
        // An absent description becomes a single blank, so such versions share the key " ", where
        // the last one read remains.
        const QString description =
            textValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_VersionDescribe%1"), i), QStringLiteral(" "));
        const int m = intValue(ini, kPaths, indexed(QStringLiteral("VP_PLC_SUPORT_CPU_NUM_Version%1"), i), 1);
        auto* list = new QList<tagCpuSupportInfo*>;
        for (int j = 1; j <= m; ++j) {
            auto flag = [&](const char* pattern) {
                return intValue(ini, kPaths, indexed(QString::fromLatin1(pattern), i, j), 0);
            };
            auto* cpu = new tagCpuSupportInfo;
            cpu->cpuType = textValue(ini, kPaths, indexed(QStringLiteral("Version%1_CPU_TYPE%2"), i, j),
                                     QStringLiteral(" "));
            // The cast keeps the low 16 bits, so 65537 is stored as 1. IsCpuCapable narrows the
            // platform number the same way before it compares.
            cpu->cpuId = quint16(flag("Version%1_CPU_ID%2"));
            cpu->writeRead = flag("Version%1_CPU_SUPPORT_WRITE_READ%2") != 0;
            // From here on a flag needs a positive number, so -1 means off, whereas writeRead
            // above takes it as on.
            cpu->netVarCurStation = flag("Version%1_CPU_SUPPORT_NetVarCurStation%2") > 0;
            cpu->memoryOperate = flag("Version%1_CPU_SUPPORT_MEMORY_OPERATE%2") > 0;
            cpu->modbusTcp = flag("Version%1_CPU_SUPPORT_ModbusTCP%2") > 0;
            cpu->qervTcp = flag("Version%1_CPU_SUPPORT_QervTCP%2") > 0;
            cpu->taskPriority = flag("Version%1_CPU_SUPPORT_Task_Pri%2") > 0;
            cpu->debugNeedStackAddr = flag("Version%1_CPU_DEBUG_NEED_STACK_ADDR%2") > 0;
            list->append(cpu);
        }
        const QString key = description.toUpper();
        if (QList<tagCpuSupportInfo*>* old = m_cpuSupportMap.value(key, nullptr)) {
            qDeleteAll(*old);
            delete old;
        }
        m_cpuSupportMap.insert(key, list);
    }
}

void CEditorMainWin::ReadToolsInfo(vp::IniFile& ini)
{
    CAppGlobalFunc::DelTZToolsInfoMapList();
    const QString section = QStringLiteral("TZ_Tools");
    const int n = intValue(ini, section, QStringLiteral("ToolsNum"), 2);
    // Tool keys count from 0, unlike versions and industries, which start at 1: two tools are
    // ToolPathAndName0 and ToolPathAndName1.
    for (int i = 0; i < n; ++i) {
        auto* tool = new tagToolInfo;
        tool->pathAndName = textValue(ini, section, indexed(QStringLiteral("ToolPathAndName%1"), i), QStringLiteral(" "));
        tool->parameterTemplate = intValue(ini, section, indexed(QStringLiteral("ToolParameterTemplate%1"), i), 0) != 0;
        // The file holds a number, which GetToolDisplayName turns into the name. Tools that get
        // the same name share a key, and the later one replaces the earlier.
        tool->displayName = GetToolDisplayName(intValue(ini, section, indexed(QStringLiteral("ToolDisplayName%1"), i), 0));
        const QString key = tool->displayName.toUpper();
        delete m_toolsMap.value(key, nullptr);
        m_toolsMap.insert(key, tool);
        m_toolsNameList.append(tool->displayName);
    }
}

void CEditorMainWin::ReadPlatformInfo(vp::IniFile& ini)
{
    const QString section = QStringLiteral("PLATFORMINFO");
    const int n = intValue(ini, section, QStringLiteral("Industry_Num"), 0);
    for (int i = 1; i <= n; ++i) {
        auto* industry = new tagIndustryInfo;
        industry->name = textValue(ini, section, indexed(QStringLiteral("Industry_Name%1"), i), QString());
        industry->defaultTrgLib =
            textValue(ini, section, indexed(QStringLiteral("Industry_DefaultPlatTrgLib%1"), i), QString());
        industry->defaultTrgLibId = intValue(ini, section, indexed(QStringLiteral("Industry_DefaultPlatIDLib%1"), i), 0);
        industry->defaultTrgPrj =
            textValue(ini, section, indexed(QStringLiteral("Industry_DefaultPlatTrgPrj%1"), i), QString());
        industry->defaultTrgPrjId = intValue(ini, section, indexed(QStringLiteral("Industry_DefaultPlatIDprj%1"), i), 0);
        industry->defaultVersion = intValue(ini, section, indexed(QStringLiteral("Industry_DefaultPlatVersion%1"), i), 0);
        m_industryList.append(industry);
    }
}

// Answers for the CPU of the current platform within the current software version: flag 1 asks for
// memoryOperate, 2 for writeRead. Other flags, an unknown version and an unknown CPU give false.
bool CEditorMainWin::IsCpuCapable(int flag) const
{
    const QList<tagCpuSupportInfo*>* list =
        m_cpuSupportMap.value(CAppGlobalFunc::GetSoftWareVersionDescribe().toUpper(), nullptr);
    if (!list)
        return false;
    bool answer = false;
    for (const tagCpuSupportInfo* cpu : *list) {
        if (cpu->cpuId != quint16(CAppGlobalFunc::GetPlatForm()))
            continue;
        // The loop runs on after a match, so with a repeated CPU id the last record decides.
        if (flag == 1)
            answer = cpu->memoryOperate != 0;
        else if (flag == 2)
            answer = cpu->writeRead != 0;
        else
            answer = false;
    }
    return answer;
}

// Returns true when there is no target configuration to read and false once it has been reloaded,
// so a caller must not take true for success.
bool CEditorMainWin::ReadCfgFile()
{
    CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo();
    if (!info)
        return true;
    info->ReadCfgFile();
    SetLibConfig(info->GetLibCatalogs());

    tagFont font;
    font.face = QStringLiteral("Arial");
    font.size = 15;
    font.weight = 400;
    for (const tagFont& entry : info->GetFontList()) {
        if (entry.face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) {
            font.face = entry.face;
            // The configured size is scaled to the screen and rounded: 12 with a factor of 1.25
            // gives 15. Without an Arial entry the size 15 set above is used unscaled.
            font.size = int(std::lround(entry.size * CAppGlobalFunc::getScreenDpi()));
            font.weight = entry.weight;
            break;
        }
    }
    CAppGlobalFunc::SetViewFont(font);

    if (CLibContainer* lib = CAppGlobalFunc::GetLibContainer()) {
        lib->Clear();
        lib->InitContainer(0, QStringList(), 0);
    }
    return false;
}

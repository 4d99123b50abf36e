/*
 * Reads the description of a target controller from an ini file: its identity, limits, memory area
 * sizes, libraries, fonts and block settings. Reset sets the built-in defaults, and ReadFile lays
 * the file's values over them, so a key that is absent or unreadable leaves its default in force.
 * Both ReadTrgFile and ReadCfgFile load the file named by the project's target. The current
 * selection, m_selected, outlives a reload, while everything else starts afresh.
 */
#include <projdata/CTrgCfgInfo.h>

#include <projdata/CAppGlobalFunc.h>

#include <base/IniFile.h>

namespace {

// Accepts decimal or hexadecimal with a 0x prefix: " 0x10 " gives 16 and "10" gives 10. Empty
// text, a sign such as in "-1" or trailing letters give the fallback.
quint32 toUInt(const QString& text, quint32 fallback)
{
    bool ok = false;
    const QString t = text.trimmed();
    const quint32 v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok);
    return ok ? v : fallback;
}

// Flags are numeric: "1" or "0x1" is true and "0" is false. Empty text gives the fallback, but a
// word such as "yes" is no number and counts as 0, hence false.
bool toFlag(const QString& text, bool fallback)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : toUInt(t, 0) != 0;
}

}  // namespace

CTrgCfgInfo::CTrgCfgInfo()
{
    Reset();
}

// These values double as fallbacks in ReadFile, so a change here alters the limits for every
// target file that omits the key. The shifts spell out sizes: 2u << 20 is 2097152 and 64u << 10 is
// 65536.
void CTrgCfgInfo::Reset()
{
    m_maxPOUs = 1024;
    m_maxTasks = 16;
    m_minTaskCycle = 1000;
    m_maxChildPOUs = 256;
    m_supportLReal = true;
    m_support64Bit = true;
    m_supportString = true;
    m_supportDirectForce = true;
    m_supportForce = 1;
    m_codeArea = 2u << 20;
    m_areaM = 64u << 10;
    m_areaI = 4u << 10;
    m_areaQ = 4u << 10;
    m_areaS = 16u << 10;
    m_areaN = 64u << 10;
    m_areaR = 16u << 10;
    m_maxByteOffset = 0xFFFF;
    m_defaultLibraries.clear();
    m_entries.clear();
    m_libCatalogs = tagLibCatalogs();
    m_fonts.clear();
    m_selected = -1;
    m_externalBlocks.clear();
    m_boxEN.clear();
    m_target = tagCtrlTarget();
    m_path.clear();
}

// Loads the file by itself and touches no member, so a target can be looked at without replacing
// the current configuration.
tagCtrlTarget CTrgCfgInfo::ReadTargetRecord(const QString& path)
{
    tagCtrlTarget t;
    vp::IniFile ini;
    // An empty path or a file that does not load returns the default record.
    if (path.isEmpty() || !ini.load(path))
        return t;
    const QString s = QStringLiteral("Target");
    // Only the presence of the section decides validity; the single keys may all be missing and
    // then take their fallbacks, which is 1 for Debug and 0 for the other numbers.
    t.valid = ini.hasSection(s);
    t.name = ini.valueIn(s, QStringLiteral("Name")).trimmed();
    t.cpuType = quint16(toUInt(ini.valueIn(s, QStringLiteral("CpuType")), 0));
    t.platform = quint16(toUInt(ini.valueIn(s, QStringLiteral("Platform")), 0));
    t.description = ini.valueIn(s, QStringLiteral("Description")).trimmed();
    t.targetVersion = int(toUInt(ini.valueIn(s, QStringLiteral("TargetVersion")), 0));
    t.hardwareVersion = int(toUInt(ini.valueIn(s, QStringLiteral("HardWareVersion")), 0));
    t.compileTarget = quint8(toUInt(ini.valueIn(s, QStringLiteral("CompileTarget")), 0));
    t.compileMode = quint8(toUInt(ini.valueIn(s, QStringLiteral("CompileMode")), 0));
    t.debug = quint8(toUInt(ini.valueIn(s, QStringLiteral("Debug")), 1));
    t.wordSwap = quint16(toUInt(ini.valueIn(s, QStringLiteral("WordSwap")), 0));
    return t;
}

bool CTrgCfgInfo::ReadTrgFile()
{
    return ReadFile(CAppGlobalFunc::GetProjectTargetName());
}

bool CTrgCfgInfo::ReadCfgFile()
{
    return ReadTrgFile();
}

// On failure the object holds the defaults with an empty path, not the previous configuration.
bool CTrgCfgInfo::ReadFile(const QString& path)
{
    // Reset sets the selection to -1, so it is saved first and put back. This happens before the
    // file is opened, so a failed load keeps the selection too.
    const qint32 selected = m_selected;
    Reset();
    m_selected = selected;
    vp::IniFile ini;
    if (path.isEmpty() || !ini.load(path))
        return false;
    m_path = path;
    m_target = ReadTargetRecord(path);

    const QString limits = QStringLiteral("Limits");
    // Each fallback is the member's present value, which is the default that Reset has just set.
    // The same pattern runs through the limits and areas below.
    m_maxPOUs = quint16(toUInt(ini.valueIn(limits, QStringLiteral("MaxPOUs")), m_maxPOUs));
    m_maxTasks = quint16(toUInt(ini.valueIn(limits, QStringLiteral("MaxTasks")), m_maxTasks));
    m_minTaskCycle = quint16(toUInt(ini.valueIn(limits, QStringLiteral("MinTaskCycle")), m_minTaskCycle));
    m_maxChildPOUs = quint16(toUInt(ini.valueIn(limits, QStringLiteral("MaxChildPOUs")), m_maxChildPOUs));
    m_maxByteOffset = toUInt(ini.valueIn(limits, QStringLiteral("MaxByteOffset")), m_maxByteOffset);
    m_supportLReal = toFlag(ini.valueIn(limits, QStringLiteral("SupportLReal")), m_supportLReal);
    m_support64Bit = toFlag(ini.valueIn(limits, QStringLiteral("Support64Bit")), m_support64Bit);
    m_supportString = toFlag(ini.valueIn(limits, QStringLiteral("SupportString")), m_supportString);
    m_supportDirectForce = toFlag(ini.valueIn(limits, QStringLiteral("SupportDirectForce")), m_supportDirectForce);
    m_supportForce = quint16(toUInt(ini.valueIn(limits, QStringLiteral("SupportForce")), m_supportForce));

    const QString areas = QStringLiteral("Areas");
    m_codeArea = toUInt(ini.valueIn(areas, QStringLiteral("Code")), m_codeArea);
    m_areaM = toUInt(ini.valueIn(areas, QStringLiteral("M")), m_areaM);
    m_areaI = toUInt(ini.valueIn(areas, QStringLiteral("I")), m_areaI);
    m_areaQ = toUInt(ini.valueIn(areas, QStringLiteral("Q")), m_areaQ);
    m_areaS = toUInt(ini.valueIn(areas, QStringLiteral("S")), m_areaS);
    m_areaN = toUInt(ini.valueIn(areas, QStringLiteral("N")), m_areaN);
    m_areaR = toUInt(ini.valueIn(areas, QStringLiteral("R")), m_areaR);

    const QString libs = QStringLiteral("Libraries");
    for (const QString& lib : ini.valueIn(libs, QStringLiteral("Default")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_defaultLibraries << lib.trimmed();
    // An entry has the form name|file|category. QStringList::value gives an empty string for a
    // missing part, so "Std|std.lib" is kept with an empty category, while an entry without a name
    // is dropped.
    for (const QString& entry : ini.valuesIn(libs, QStringLiteral("Catalog"))) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        tagLibCatalog c;
        c.name = parts.value(0).trimmed();
        c.file = parts.value(1).trimmed();
        c.category = parts.value(2).trimmed();
        if (!c.name.isEmpty())
            m_libCatalogs.entries.append(c);
    }
    // An entry has the form face,size,weight. A missing or unreadable number keeps what tagFont
    // starts with, so "Courier,10" changes the size alone.
    for (const QString& entry : ini.valuesIn(QStringLiteral("Fonts"), QStringLiteral("Font"))) {
        const QStringList parts = entry.split(QLatin1Char(','));
        tagFont f;
        f.face = parts.value(0).trimmed();
        f.size = int(toUInt(parts.value(1), quint32(f.size)));
        f.weight = int(toUInt(parts.value(2), quint32(f.weight)));
        if (!f.face.isEmpty())
            m_fonts.append(f);
    }
    for (const QString& k : ini.keys(QStringLiteral("BoxEN"))) {
        const int flag = int(toUInt(ini.valueIn(QStringLiteral("BoxEN"), k), 0));
        // Values other than 1, 2 and 3 are ignored, including text that is not a number, which
        // reads as 0. A lookup in m_boxEN needs the upper-case name.
        if (flag >= 1 && flag <= 3)
            m_boxEN.insert(k.trimmed().toUpper(), flag);
    }
    for (const QString& k : ini.keys(QStringLiteral("Entries")))
        m_entries.insert(k, ini.valueIn(QStringLiteral("Entries"), k));
    m_externalBlocks = ini.valuesIn(QStringLiteral("ExternalBlocks"), QStringLiteral("Block"));
    return true;
}

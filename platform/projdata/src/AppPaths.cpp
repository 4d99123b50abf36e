// Paths, files, identity and target of the open document; the workbench
// configuration pass-through.

#include "AppState.h"

#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>

#include <base/FileNoCase.h>
#include <base/IniFile.h>
#include <base/Local8.h>
#include <base/Paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace vp::detail {

AppState& app()
{
    static AppState state;
    return state;
}

QString safeFileStem(const QString& name)
{
    QString stem = name.trimmed();
    for (QChar& c : stem)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem = QStringLiteral("project");
    return stem;
}

}  // namespace vp::detail

using vp::detail::app;

namespace {

QString withSlash(const QString& dir)
{
    QString d = vp::normalizePath(dir.trimmed());
    if (!d.isEmpty() && !d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

// A folder of the combine table: relative ones lie under the installation root.
QString installPath(const QString& configured, const QString& fallback)
{
    const QString p = vp::normalizePath(configured.trimmed());
    if (p.isEmpty())
        return fallback;
    if (QDir::isAbsolutePath(p))
        return vp::resolvePathNoCase(p);
    return vp::resolvePathNoCase(QDir::cleanPath(vp::paths::installRoot() + QLatin1Char('/') + p));
}

const vp::detail::CombineEntry* combineEntry(const QString& version)
{
    const auto it = app().combine.constFind(version.trimmed().toUpper());
    return it == app().combine.cend() ? nullptr : &it.value();
}

QString targetDirOf(const QString& version)
{
    const vp::detail::CombineEntry* e = combineEntry(version);
    return installPath(e ? e->cfgTrgPath : QString(), vp::paths::installRoot() + QStringLiteral("/Target/Config"));
}

QString targetFileOf(const QString& ctrlName, const QString& version)
{
    if (ctrlName.trimmed().isEmpty())
        return QString();
    return vp::findPathNoCase(targetDirOf(version), vp::detail::safeFileStem(ctrlName) + QStringLiteral(".ini"));
}

}  // namespace

// --- paths ---------------------------------------------------------------------------

QString CAppGlobalFunc::getPlcPath()
{
    return vp::paths::installRoot();
}

QString CAppGlobalFunc::GetInstancePrjPath()
{
    return app().instancePath.isEmpty() ? withSlash(vp::paths::programDir()) : app().instancePath;
}

void CAppGlobalFunc::SetInstancePrjPath(const QString& path)
{
    app().instancePath = withSlash(path);
}

QString CAppGlobalFunc::getVireoplanDirPath()
{
    return vp::paths::programDir();
}

QString CAppGlobalFunc::GetAppRootPath()
{
    return vp::paths::installRoot();
}

QString CAppGlobalFunc::GetOPCUACertPath()
{
    return withSlash(vp::paths::opcuaCertDir());
}

QString CAppGlobalFunc::GetHWFileDir()
{
    return app().hwFileDir.isEmpty() ? withSlash(vp::paths::installRoot()) : app().hwFileDir;
}

void CAppGlobalFunc::SetHWFileDir(const QString& dir)
{
    app().hwFileDir = withSlash(dir);
}

QString CAppGlobalFunc::GetProjectFileDir()
{
    return app().projectDir;
}

void CAppGlobalFunc::SetProjectFileDir(const QString& dir)
{
    app().projectDir = withSlash(dir);
}

QString CAppGlobalFunc::GetProjectFilePath()
{
    return app().projectPath;
}

void CAppGlobalFunc::SetProjectFilePath(const QString& path)
{
    app().projectPath = vp::normalizePath(path);
}

QString CAppGlobalFunc::GetProjectName()
{
    return app().doc.projectName;
}

void CAppGlobalFunc::SetProjectName(const QString& name)
{
    app().doc.projectName = name;
}

void CAppGlobalFunc::SetProjectFile(const QString& path)
{
    const QFileInfo info(path);
    SetProjectFilePath(info.absoluteFilePath());
    SetProjectFileDir(info.absolutePath());
    SetProjectName(info.completeBaseName());
}

QString CAppGlobalFunc::GetProjectDefPath()
{
    return app().defPath;
}

void CAppGlobalFunc::SetProjectDefPath(const QString& dir)
{
    app().defPath = withSlash(dir);
}

quint8 CAppGlobalFunc::GetProjectType()
{
    return app().doc.projectType;
}

void CAppGlobalFunc::SetProjectType(quint8 type)
{
    app().doc.projectType = type;
}

QString CAppGlobalFunc::GetTargetDir()
{
    return targetDirOf(GetSoftWareVersionDescribe());
}

QString CAppGlobalFunc::GetProjectTargetName()
{
    return targetFileOf(GetMainControlName(), GetSoftWareVersionDescribe());
}

QString CAppGlobalFunc::GetLibRefPath()
{
    const vp::detail::CombineEntry* e = combineEntry(GetSoftWareVersionDescribe());
    return installPath(e ? e->libPath : QString(), vp::paths::libraryDir());
}

QString CAppGlobalFunc::GetHardWareRefPath()
{
    const vp::detail::CombineEntry* e = combineEntry(GetSoftWareVersionDescribe());
    return installPath(e ? e->hardwarePath : QString(), vp::paths::hardwareDir());
}

QString CAppGlobalFunc::GetPrivateLibFilePath(const QString& library)
{
    const QString dir = app().prgRefLibPath.isEmpty() ? withSlash(GetLibRefPath()) : app().prgRefLibPath;
    return vp::findPathNoCase(dir, vp::baseName(vp::normalizePath(library)));
}

void CAppGlobalFunc::SetPRGRefLibPath(const QString& dir)
{
    app().prgRefLibPath = withSlash(dir);
}

QString CAppGlobalFunc::GetPRGRefLibPath()
{
    return app().prgRefLibPath;
}

QString CAppGlobalFunc::GetVarXmlPath()
{
    return app().varXmlPath;
}

void CAppGlobalFunc::SetVarXmlPath(const QString& path)
{
    app().varXmlPath = vp::normalizePath(path);
}

// --- files ---------------------------------------------------------------------------

bool CAppGlobalFunc::CopyToFile(const QString& srcDir, const QString& dstDir)
{
    const QDir src(vp::normalizePath(srcDir));
    if (!src.exists() || !QDir().mkpath(vp::normalizePath(dstDir)))
        return false;
    const QDir dst(vp::normalizePath(dstDir));
    bool ok = true;
    for (const QFileInfo& f : src.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = dst.filePath(f.fileName());
        if (QFileInfo(target) == f)
            continue;
        QFile::remove(target);
        ok = QFile::copy(f.absoluteFilePath(), target) && ok;
    }
    return ok;
}

void CAppGlobalFunc::DeleteAutoSaveFile(const QString& dir)
{
    if (GetProjectName().isEmpty())
        return;
    QFile::remove(withSlash(dir) + vp::detail::safeFileStem(GetProjectName()) + QStringLiteral(".bak"));
}

void CAppGlobalFunc::ClearLockFile()
{
    if (CStation* station = GetStation())
        station->UnlockProjectFolder();
}

void CAppGlobalFunc::MoveCurProjTempLogFiles()
{
    const QString stem = vp::detail::safeFileStem(GetProjectName());
    const QString from = app().defPath + stem + QStringLiteral(".log");
    const QString to = app().projectDir + stem + QStringLiteral(".log");
    if (app().defPath.isEmpty() || app().projectDir.isEmpty() || from == to || !QFile::exists(from))
        return;
    QFile in(from);
    QFile out(to);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray bytes = in.readAll();
        if (out.write(bytes) == bytes.size()) {
            in.close();
            QFile::remove(from);
        }
    }
}

void CAppGlobalFunc::DelCurProjTempLogFiles()
{
    if (!app().defPath.isEmpty())
        QFile::remove(app().defPath + vp::detail::safeFileStem(GetProjectName()) + QStringLiteral(".log"));
}

qint64 CAppGlobalFunc::GetSaveNeedDiskSpace()
{
    const QFileInfo info(app().projectPath);
    return (info.exists() ? info.size() : 0) + (qint64(1) << 20);
}

bool CAppGlobalFunc::IsDiskSpaceSufficient(const QString& anyPathOnVolume, qint64 bytes)
{
    QFileInfo info(vp::normalizePath(anyPathOnVolume));
    while (!info.exists() && !info.absolutePath().isEmpty() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() && storage.bytesAvailable() >= bytes;
}

bool CAppGlobalFunc::DealRecentProList(const QString& path, QStringList& list, bool write)
{
    const QString file = path.isEmpty() ? vp::paths::userFile(QStringLiteral("recent.list")) : path;
    if (write) {
        // The local code page (GBK). A path with a character GBK has no form
        // for would come back as another path: then the whole list is
        // written in UTF-8, which the reader takes as well.
        QString text;
        bool local = true;
        for (const QString& entry : qAsConst(list)) {
            const QString line = vp::normalizePath(entry.trimmed());
            if (line.isEmpty())
                continue;
            local = local && vp::local8::canEncode(line);
            text += line + QLatin1Char('\n');
        }
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(local ? vp::local8::encode(text) : text.toUtf8());
        return out.commit();
    }
    list.clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Lists written before the file was GBK are UTF-8: a valid UTF-8 file
    // is read as such. Ten paths take a few KiB; the reading stops at 1 MiB.
    const QStringList lines = vp::local8::decodeUtf8OrLocal(in.read(1 << 20)).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            break;
        list.append(line);
    }
    return true;
}

bool CAppGlobalFunc::isFileSameName(const QString& location, const QString& entry, bool caseSensitive)
{
    const QDir dir(vp::normalizePath(location));
    if (!dir.exists() || entry.trimmed().isEmpty())
        return false;
    const QString name = entry.trimmed();
    for (const QString& e : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (e.compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CAppGlobalFunc::FileIsExist(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(vp::resolvePathNoCase(vp::normalizePath(path)));
}

// --- identity and target ----------------------------------------------------------------

quint16 CAppGlobalFunc::GetCPUType()
{
    return app().doc.cpuType;
}

void CAppGlobalFunc::SetCPUType(quint16 type)
{
    app().doc.cpuType = type;
}

quint16 CAppGlobalFunc::GetPlatForm()
{
    return app().doc.platform;
}

void CAppGlobalFunc::SetPlatForm(quint16 platform)
{
    app().doc.platform = platform;
}

void CAppGlobalFunc::SetLastPlatForm(quint16 platform)
{
    app().lastPlatform = platform;
}

quint16 CAppGlobalFunc::GetLastPlatForm()
{
    return app().lastPlatform;
}

quint8 CAppGlobalFunc::GetAppVersion()
{
    return app().doc.appVersion;
}

void CAppGlobalFunc::SetAppVersion(quint8 version)
{
    app().doc.appVersion = version;
}

QString CAppGlobalFunc::GetCpuMode()
{
    return app().cpuMode;
}

void CAppGlobalFunc::SetCpuMode(const QString& groupName)
{
    app().cpuMode = groupName;
}

QString CAppGlobalFunc::GetSoftWareVersionDescribe()
{
    return app().doc.softwareVersion;
}

void CAppGlobalFunc::SetSoftWareVersionDescribe(const QString& text)
{
    app().doc.softwareVersion = text;
}

QString CAppGlobalFunc::GetMainControlName()
{
    return app().doc.mainControlName;
}

void CAppGlobalFunc::SetMainControlName(const QString& name)
{
    app().doc.mainControlName = name.trimmed().toUpper();
}

QString CAppGlobalFunc::GetCPUNameThroughID(quint16 cpuId, const QString& version)
{
    const QDir dir(targetDirOf(version));
    const QStringList files = dir.entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        const tagCtrlTarget target = CTrgCfgInfo::ReadTargetRecord(dir.filePath(file));
        if (target.valid && target.cpuType == cpuId)
            return target.name;
    }
    return QString();
}

tagCtrlTarget CAppGlobalFunc::GetCtrlTargetCfg(const QString& ctrlName, const QString& version)
{
    const QString path = targetFileOf(ctrlName, version);
    return path.isEmpty() ? tagCtrlTarget() : CTrgCfgInfo::ReadTargetRecord(path);
}

CTrgCfgInfo* CAppGlobalFunc::GetTrgCfgInfo()
{
    return app().trg;
}

void CAppGlobalFunc::SetTrgCfgInfo(CTrgCfgInfo* info)
{
    app().trg = info;
}

quint8 CAppGlobalFunc::GetCompileTarget()
{
    return app().trg ? app().trg->Target().compileTarget : vp::CompileTarget::X86;
}

int CAppGlobalFunc::GetSerilizeVersion()
{
    return app().versionScopes.isEmpty() ? vp::SERILIZEVERSION : app().versionScopes.last();
}

void CAppGlobalFunc::SetSerilizeVersion(int version)
{
    app().docVersion = version;
}

int CAppGlobalFunc::GetDocSerilizeVersion()
{
    return app().docVersion;
}

void CAppGlobalFunc::SetPrjTargetVersion(int version)
{
    app().doc.targetVersion = version;
}

int CAppGlobalFunc::GetPrjTargetVersion()
{
    return app().doc.targetVersion;
}

void CAppGlobalFunc::SetPrjHardWareVersion(int version)
{
    app().doc.hardwareVersion = version;
}

int CAppGlobalFunc::GetPrjHardWareVersion()
{
    return app().doc.hardwareVersion;
}

int CAppGlobalFunc::GetTargetVersionFromTrgFile()
{
    return GetCtrlTargetCfg(GetMainControlName(), GetSoftWareVersionDescribe()).targetVersion;
}

int CAppGlobalFunc::GetHardWareVersionFromTrgFile()
{
    return GetCtrlTargetCfg(GetMainControlName(), GetSoftWareVersionDescribe()).hardwareVersion;
}

QByteArray CAppGlobalFunc::GetEncrypt128()
{
    return app().doc.rwDigest;
}

void CAppGlobalFunc::SetEncrypt128(const uchar* digest, int len)
{
    app().doc.rwDigest = (digest && len == 16) ? QByteArray(reinterpret_cast<const char*>(digest), 16)
                                               : QByteArray(16, '\0');
}

QByteArray CAppGlobalFunc::GetEncryptReadOnly128()
{
    return app().doc.roDigest;
}

void CAppGlobalFunc::SetEncryptReadOnly128(const uchar* digest, int len)
{
    app().doc.roDigest = (digest && len == 16) ? QByteArray(reinterpret_cast<const char*>(digest), 16)
                                               : QByteArray(16, '\0');
}

qint32 CAppGlobalFunc::GetProjectID()
{
    return app().doc.projectId;
}

void CAppGlobalFunc::SetProjectID(qint32 id)
{
    app().doc.projectId = id;
}

qint32 CAppGlobalFunc::GetRuntimeID()
{
    return app().runtimeId;
}

void CAppGlobalFunc::SetRuntimeID(qint32 id)
{
    app().runtimeId = id;
}

tagSFC_Config* CAppGlobalFunc::GetSFCConfigInfo()
{
    return &app().sfc;
}

vp::DocumentInfo CAppGlobalFunc::GetDocumentInfo()
{
    return app().doc;
}

void CAppGlobalFunc::SetDocumentInfo(const vp::DocumentInfo& info)
{
    app().doc = info;
}

// --- workbench configuration ------------------------------------------------------------

void CAppGlobalFunc::SetIsShowTZOption(bool show) { app().showTZOption = show; }
bool CAppGlobalFunc::GetIsShowTZOption() { return app().showTZOption; }
void CAppGlobalFunc::SetArrayShowNum(int count) { app().arrayShowNum = count; }
// A missing key reads as 0, which would refuse to show any array: the
// display limit is then the default.
int CAppGlobalFunc::GetArrayShowNum() { return app().arrayShowNum > 0 ? app().arrayShowNum : 1000; }
void CAppGlobalFunc::SetWriteLog(bool write) { app().writeLog = write; }
bool CAppGlobalFunc::GetWriteLog() { return app().writeLog; }
void CAppGlobalFunc::SetToolMode(bool toolMode) { app().toolMode = toolMode; }
bool CAppGlobalFunc::GetToolMode() { return app().toolMode; }
void CAppGlobalFunc::SetIsShowTZTool(bool show) { app().showTZTool = show; }
bool CAppGlobalFunc::GetIsShowTZTool() { return app().showTZTool; }
void CAppGlobalFunc::SetIsShowQTWOption(bool show) { app().showQTWOption = show; }
bool CAppGlobalFunc::GetIsShowQTWOption() { return app().showQTWOption; }
void CAppGlobalFunc::SetQTWSupportVarForce(bool support) { app().qtwVarForce = support; }
bool CAppGlobalFunc::GetQTWSupportVarForce() { return app().qtwVarForce; }
void CAppGlobalFunc::SetIsNewPrjOpen(bool open) { app().newPrjOpen = open; }
bool CAppGlobalFunc::GetIsNewPrjOpen() { return app().newPrjOpen; }
void CAppGlobalFunc::SetMaxRedoUndoNum(int count) { app().maxUndo = count < 0 ? 20 : count; }
int CAppGlobalFunc::GetMaxRedoUndoNum() { return app().maxUndo; }

void CAppGlobalFunc::DelCombineMap()
{
    app().combine.clear();
}

void CAppGlobalFunc::DelTZToolsInfoMapList()
{
    // The tool table is the main window's; the model keeps no copy.
}

void CAppGlobalFunc::FillSFCConfigInfo(vp::IniFile& ini)
{
    tagSFC_Config& sfc = app().sfc;
    sfc = tagSFC_Config();
    bool ok = false;
    const uint steps = ini.valueIn(QStringLiteral("SFCConfig"), QStringLiteral("MaxSteps")).toUInt(&ok);
    if (ok && steps > 0)
        sfc.maxSteps = steps;
    const uint transitions = ini.valueIn(QStringLiteral("SFCConfig"), QStringLiteral("MaxTransitions")).toUInt(&ok);
    if (ok && transitions > 0)
        sfc.maxTransitions = transitions;
    const uint actions = ini.valueIn(QStringLiteral("SFCConfig"), QStringLiteral("MaxActionsPerStep")).toUInt(&ok);
    if (ok && actions > 0)
        sfc.maxActionsPerStep = actions;
}

void CAppGlobalFunc::FillTaskConfigInfo(vp::IniFile& ini)
{
    bool ok = false;
    const int cycle = ini.valueIn(QStringLiteral("TaskConfig"), QStringLiteral("DefaultCycle")).toInt(&ok);
    app().defaultTaskCycle = (ok && cycle > 0) ? cycle : 10000;
}

void CAppGlobalFunc::FillPrivateLibInfo(vp::IniFile& ini)
{
    app().privateLibs.clear();
    const int n = ini.valueIn(QStringLiteral("PrivateLib"), QStringLiteral("Num")).toInt();
    for (int i = 1; i <= n && i <= 1024; ++i) {
        const QString lib = ini.valueIn(QStringLiteral("PrivateLib"), QStringLiteral("Lib%1").arg(i)).trimmed();
        if (!lib.isEmpty())
            app().privateLibs.append(lib);
    }
}

void CAppGlobalFunc::FillSysLibInfo(vp::IniFile& ini)
{
    const QString section = QStringLiteral("COMBINELIBPath");
    bool ok = false;
    int n = ini.valueIn(section, QStringLiteral("VP_PLC_Version_Num")).toInt(&ok);
    if (!ok && !ini.containsIn(section, QStringLiteral("VP_PLC_Version_Num")))
        n = 2;
    for (int i = 1; i <= n && i <= 1024; ++i) {
        vp::detail::CombineEntry e;
        e.description = ini.valueIn(section, QStringLiteral("VP_PLC_VersionDescribe%1").arg(i));
        e.versionPath = ini.valueIn(section, QStringLiteral("VP_PLC_VersionPath%1").arg(i));
        e.libPath = ini.valueIn(section, QStringLiteral("VP_PLC_LibPath%1").arg(i));
        e.cfgTrgPath = ini.valueIn(section, QStringLiteral("VP_PLC_CFGTRGPath%1").arg(i));
        e.hardwarePath = ini.valueIn(section, QStringLiteral("VP_PLC_HardWarePath%1").arg(i));
        app().combine.insert(e.description.trimmed().toUpper(), e);
    }
}

void CAppGlobalFunc::FillStringTOResourceID()
{
    QMap<int, QString>& table = app().stringTable;
    table.insert(61565, QStringLiteral("控制器操作"));
    table.insert(61902, QStringLiteral("WQZ控制器操作"));
    table.insert(61935, QStringLiteral("NR控制器操作"));
}

QMap<int, QString>& CAppGlobalFunc::GetdbStringTable()
{
    return app().stringTable;
}

int CAppGlobalFunc::GetDefaultTaskCycle()
{
    return app().defaultTaskCycle;
}

QStringList CAppGlobalFunc::GetPrivateLibraries()
{
    return app().privateLibs;
}

// --- version scope ----------------------------------------------------------------------

namespace vp {

SerializeVersionScope::SerializeVersionScope(int version)
{
    app().versionScopes.append(version);
}

SerializeVersionScope::~SerializeVersionScope()
{
    app().versionScopes.removeLast();
}

}  // namespace vp

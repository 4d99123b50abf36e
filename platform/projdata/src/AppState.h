#pragma once
// The process-wide state behind CAppGlobalFunc.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CTrgCfgInfo.h>

#include <QMap>
#include <QPointer>

namespace vp::detail {

struct CombineEntry {
    QString description;
    QString versionPath;
    QString libPath;
    QString cfgTrgPath;
    QString hardwarePath;
};

struct AppState {
    CStation* station = nullptr;
    QPointer<CEditorMainWinBase> mainWin;
    QPointer<QWidget> lastFocus;
    QPointer<QObject> watchView;
    int uiLocks = 0;
    bool uiBusy = false;
    double osDpi = 96.0;
    QFont* frameFont = nullptr;
    tagFont viewFont;

    // Document flags.
    quint8 newProject = 0;
    quint8 isNewProject = 0;
    quint8 modified = 0;
    quint8 compiled = 0;
    quint8 simuCompiled = 0;
    quint8 simuCompiling = 0;
    quint8 online = 0;
    quint8 downloaded = 0;
    quint8 simDownloaded = 0;
    quint8 readOnly = 0;
    bool saveFinish = true;
    quint8 existProject = 0;
    bool openState = false;
    quint8 onlineIdle = 1;
    int onlineAccess = 0;
    quint8 onSimu = 0;
    quint8 stepIn = 0;
    quint8 allForce = 0;
    bool libAutoUpdate = false;
    bool platformChange = false;
    bool enableBPCtrl = false;
    bool olSwitchOK = false;
    quint8 cancelOLChange = 0;
    quint8 isOnOk = 0;
    bool compiledByConsole = false;
    quint8 taskChanged = 0;

    // Paths.
    QString instancePath;
    QString hwFileDir;
    QString projectDir;
    QString projectPath;
    QString defPath;
    QString prgRefLibPath;
    QString varXmlPath;

    // Identity.
    DocumentInfo doc;
    quint16 lastPlatform = 0;
    QString cpuMode;
    CTrgCfgInfo* trg = nullptr;
    int docVersion = SERILIZEVERSION;
    QList<int> versionScopes;
    qint32 runtimeId = -1;
    tagSFC_Config sfc;

    // Workbench configuration.
    bool showTZOption = false;
    int arrayShowNum = 0;
    bool writeLog = false;
    bool toolMode = false;
    bool showTZTool = false;
    bool showQTWOption = false;
    bool qtwVarForce = false;
    bool newPrjOpen = false;
    int maxUndo = 20;
    QMap<QString, CombineEntry> combine;  // upper-cased version description
    QStringList privateLibs;
    QMap<int, QString> stringTable;
    int defaultTaskCycle = 10000;

    // Libraries.
    CLibContainer* libContainer = nullptr;
    QStringList needUpdateLib;
    QMap<QString, QStringList*> libDepend;
    QString libUpdatePrjPath;
    QString libAutoUpdateName;
    QString helpUrl;
    int helpKind = 0;

    QMap<QString, QString> varTemp;
    quint32 lastTimeId = 0;
    // Variables registered for online monitoring, in registration order.
    QList<QPointer<CBaseDB>> monitorList;
    // Function locals and pointer variables registered for monitoring, with their POU.
    QList<QPair<QPointer<CBaseDB>, QPointer<CPOU>>> funLocalList;
    QList<QPair<QPointer<CBaseDB>, QPointer<CPOU>>> pointerList;
    int monitorChange = 0;
    QList<tagCallStackEntry> callStack;
};

AppState& app();

// A file-name part that cannot leave its folder (separators and dot names
// replaced).
QString safeFileStem(const QString& name);

}  // namespace vp::detail

#pragma once
// Command classes of the File, Project, Online, View, Window and Help menus.

#include "CBaseAction.h"

#include "../MenuRules.h"
#include "PouImport.h"

#include <projdata/CBreakPoint.h>

#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSet>

#include <functional>

class QTimer;

class CEditorMainWin;
class CPOU;

class CFileAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

    // Shows each hidden dock of: output, watch, find results, library tree,
    // syntax check, project tree.
    static void ShowWorkbenchDocks(CEditorMainWin* mainWin);
    // CloseProject and, when it closed, the window teardown; its result.
    static int CloseCurrentProject(bool allowCancel);
    // What Close does: the document closes (with its save question) and the
    // menus follow.
    static void CloseDocument();
    static void SetCompileOnlineActionsEnabled(bool enable);
    static void SetFindActionEnabled(bool enable);
    // The File command object of the main window (id 10100), through which
    // the open and close paths reach these helpers.
    static CFileAction* Instance();
    // A project or library is open: the project tree has its root item.
    static bool IsProjectOpen();
    // The software version a new document is written for.
    static const QString kNewDocumentVersion;  // "V3.1.6B1"
    // The program a new project starts with: name, language (0 LD, 2 and 4
    // text), as the POU class registry makes it. Nothing when a POU or a
    // tree node of that name exists, at the target's POU limit ("POU数目超过
    // 上限!") or when no class serves the language (said in the output
    // window). True when the program was made.
    static bool CreateDefaultProgram(const QString& name, quint8 language);

public slots:
    void onMenuSelect() override;
    void doNew();
    void doOpen();
    void doClose();
    void doSave();
    void doSaveAs();
    // 10600: the current work window through the print dialog.
    void doPrint();
    void doPrintPreview() {}
    void doExit();
};

class CProjectAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

    // Compile's menu state after a compile (Download, Cross reference,
    // Breakpoint window, Call stack, Download user project); allCompile:
    // the rules of All compile.
    static void ApplyCompileMenuState(bool allCompile);

public slots:
    void onMenuSelect() override;
    // 30000: compiles the project (or only says it is compiled when its
    // output is on disk); nothing is compiled while online or busy.
    void doCompile();
    // 30100: a full compile after "全编译确认".
    void doAllCompile();
    // 31000 / 31100: the operation log and cross-reference windows.
    void doViewOperatorLog();
    void doCrossReference();
    // Shows and raises the syntax-check dock.
    static void showSyntaxWin();
    void doLibUpdate();
    // The project's read-write password (DlgSetEncrypt without a POU).
    void doAuthSetting();
    // 30300: ExportVarDlg; 30500: CDlgExportInfo (both modal, results
    // ignored).
    void doExportVar();
    void doExportPou();

    // --- POU import (30400, 30410) ---
    // 30400: the file dialog ("导入POU", at most 100 files), then the import.
    void doImportPou();
    // 30410: DlgSampleProject, then the import of its chosen files.
    void doBatchImportSamplePro();
    // The import of a given list (no dialog; the last folder stays).
    void doImportSamplePro(QStringList files);
    // 30200: the variable XML file after the import mode's question.
    void doImportVar();
    // 30810 (EDS) and 30820 (GSD): a device description into the catalog.
    void doImportDeviceFile();
    // 30700: the options dialog.
    void doOption();

public:
    // Reads one exchange file and creates its POU and actions; a result
    // code of vp::frame::PouImportResult.
    int ReadPouExchangeFile(const QString& path);
    int CreateImportedPou(PouImportRecord& record, const QString& interfaceText, const QString& path);
    int CreateImportedAction(PouImportRecord& record, const QString& pouName);
    bool IsUsableImportName(const QString& name) const;
    QString MakeUniqueImportName(const QString& name) const;
    // The header phase over every file, then the bodies.
    void ImportPouFiles();
    bool FinishPouImport(int logicResult, const QString& path, const QSet<QString>& incomplete, CPOU* pou);
    const QStringList& ImportFileList() const { return m_listImportFile; }
    // The record of the last POU the reader handed to the creation.
    const PouImportRecord& LastImportRecord() const { return m_lastRecord; }
    static QString LastPouImportDir() { return m_strLastPouImportDir; }

private:
    // Takes the new POU of a failed overwrite out again and gives the old
    // one its name back, so that the project is as before.
    void UndoOverwrite(const QString& name, const QString& backup);

    QStringList m_listImportFile;
    QMap<QString, QList<CPOU*>> m_mapFilePou;
    QMap<QString, QString> m_mapBackupName;
    PouImportRecord m_lastRecord;
    // The last password dialog ended after a wrong password (not given up).
    bool m_passwordRefused = false;
    // What an overwritten POU's backup name changes besides the name (type
    // versions, the place of a program's group), put back with the name.
    struct BackupState {
        quint32 fbTypeVersion = 0;
        quint32 funVersion = 0;
        quint32 typeVersion = 0;
        quint32 pouTypeVersion = 0;
        int groupIndex = -1;
    };
    QMap<QString, BackupState> m_backupVersions;
    static QString m_strLastPouImportDir;
    static bool m_bFirstPouImport;
};

// The Online menu: download, online and simulation, run control, values,
// the debug commands, and the states of the online and debug commands when
// the workbench goes online or offline, when the controller reports run or
// stop, and for an online kind. Every menu item is its own object with its
// own interface-unlock timer; the object of 50300 follows the online
// container's online signals, those of 51200, 51300 and 50000 its run, stop
// and download reports.
class COnlineAction : public CBaseAction {
    Q_OBJECT
public:
    explicit COnlineAction(QObject* parent = nullptr);
    ~COnlineAction() override;

    // event: 50300 online, 50400 simulation (online or offline by the
    // document's online flag), 51200 run report, 51300 stop report.
    static void SwitchOnlineMenus(int event);
    // kind: 0 offline, 2 simulator, 4 controller.
    static void SetOnlineAccessMenus(int kind);
    static int& lastRunReport();
    // Connects the online container's signals that this command's id
    // serves (made once the id is known).
    void ConnectOnlineSignals();
    // Ends the simulator: its link first, then the process (killed, waited
    // for up to 3 s, deleted); nothing without one.
    static void StopSimulatorProcess();
    // The port a simulator started at `seconds` (since 1970) listens on:
    // seconds % 20000 + 10000, or the next port of 10000-29999 after it
    // that can be bound on 127.0.0.1; 0 when none can.
    static int SimulationPortAt(quint32 seconds);
    // The record a step command carries: the current stop, or {0, 0,
    // "N/A", enabled, 0, 0} without one.
    static tagDebugBPRecord CurrentBreakPointRecord();
    QTimer* UnlockTimer() const { return m_unlockTimer; }

public slots:
    void onMenuSelect() override;
    void doDownload();
    void doDownloadUserProject();
    void doUploadUserProject();
    void doEnterMonitor();
    void doSimulation();
    void doDebug();
    void doStepOver();
    // 50700: DialogDebugTask, then the call stack is read again.
    void doSetDebugTask();
    void doBreakPointWin();
    void doStepOut();
    void doStepIn();
    void doBreakpointRun();
    void doRun();
    void doStop();
    void doWarmReset();
    void doColdReset();
    void doHotReset();
    void doClearControl();
    void doWrite();
    void doForce();
    void doAllRelease();
    void doForceVarList();
    void doCommunicationSetting();
    void doControl();
    void doCallStackWin();
    void doReadSoeInfo();
    void OnPauseTask();
    void doWriteMemoryCard() {}
    void doClearMemoryCard() {}
    void doSetControlIP() {}
    void doSwitch() {}
    void doUndoOnlieDownload() {}

    // --- reports of the online container ---
    void doMonitoring();
    void doEixtedMonitor();
    void doSimMonitoring();
    void doEixtedSimMonitor();
    void doOnlineAccessChange();
    void doOnlineAccessStatusBarChange(int access);
    void onSiganlUnLockerMainFrame();
    void doRunResponse();
    void doStopResponse();
    // The program stopped because a task faulted: the run state shows the
    // error.
    void doTaskFaultResponse();
    void onSignalDownloadStatusChanged(int kind);
    void showState(QProcess::ProcessState state);
    void showFinished(int exitCode, QProcess::ExitStatus status);

private:
    // Only the commands of the main window act on the container's reports
    // (objects of earlier windows stay behind with the application).
    bool IsFrameCommand() const;
    // A run-state report of the container: the menus of the event (none
    // for 0) and the status bar's run state.
    void showRunState(int menuEvent, int runState);
    void Reset(int which);
    void Step(int code);

    QTimer* m_unlockTimer = nullptr;
};

class CStation;

namespace vp::frame {
// The main window (null without one) and its command of an id (null when
// there is no window or no such command).
CEditorMainWin* FrameMainWin();
QAction* FrameAction(int id);
// The task "Task1" File/New gives a project of platform type 4: cyclic,
// 500 ms, its watchdog on unless the controller is a "BW-656" or "BQ-656"
// (any case) or its name holds "NX776"; with its diagnosis variables.
void CreateDefaultTask(CStation* station, const QString& controller);
// Where the simulation command reads the time its port is made from
// (seconds since 1970); empty restores the clock.
void setSimulationClock(std::function<quint32()> clock);
}  // namespace vp::frame

class CViewAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doProjectMngWin();
    void doReferView();
    void doAlarmView();
    void doMainToolBar();
    void doSyntaxView();
    void doOutputView();
    void doSearchView();
    void doWatchView();
    void doLibMngWin();
    void doDevMngWin();
    void doStatusBar();
    void doProTreeView();
    void doLibMgrView();
    void doDevLibView();
    void doOpenDebugView();
    // Window-menu entries: the entry's window; the window selection.
    void doWorkView();
    void doOtherWorkView();
    // Tool bars and views this workbench does not have.
    void doOnlineToolBar() {}
    void doCFCToolBar() {}
    void doSFCToolBar() {}
    void doLDToolBar() {}
    void doToolBoxView() {}
    void doSTToolBar() {}
    void doLogicView() {}
    void doStartPage() {}
};

class CWindowAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doCascade();
    void doTile();
    void closeAllWin();
    void closeWin() {}
};

// The Edit menu: every command goes to the part of the window that has the
// keyboard focus (the project tree, the watch list, else the current work
// window). Find and Replace open their dialogs.
class CEditAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doUndo();
    void doRedo();
    void doCut();
    void doCopy();
    void doPaste();
    void doDel();
    void doInputAssist();
    // 21000: the zoom pop-up with the item of the stored factor checked.
    void doScale();
    // 20700: the find dialog (one at a time) with the active view's
    // selected text.
    void doFind();
    // 20800: the replace dialog (one at a time) likewise; it follows the
    // work area's window activation.
    void doReplace();
    void onDialogDestoryed(int dlgIndex);
    void doCloseFindReplaceDlg();
    // The open find dialog, null without one.
    static QDialog* FindDialog();
    // The open replace dialog, null without one.
    static QDialog* ReplaceDialog();

private:
    template <class Dialog>
    Dialog* OpenFindReplace(QPointer<Dialog>& dialog);
};

// The zoom items 120100-120400 (20, 50, 100, 200 %). Only an LD window
// takes a factor; other windows keep theirs and the stored factor stays.
class CScaleAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;
    // The factor of a zoom id; the stored factor for any other id.
    static double FactorOf(int id);

public slots:
    void onMenuSelect() override;
    void doActionScale();
};

// The Tools menu: the maintenance tool (40900); the user-file transfers
// (40700, 41100) have their slots but stay disabled while the file-transfer
// service is missing.
class CToolAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;
    // The maintenance tool's program: <installation>/Tools/VPTools.
    static QString AssistantToolPath();

public slots:
    void onMenuSelect() override;
    // Starts the tool detached, without arguments, or says "辅助工具不存在！".
    void doOpenAssitantTool();
    void doSendUserFile();
    void doReadUserFile();
    void doPIDOrder() {}
    void doSerialCommOrder() {}
    void doFormulaDataUse() {}
    void doAxleParameterViewSetting() {}
    void doAxleParameterView() {}
    void doOscillograph() {}
    void doTerminal() {}
};

class CHelpAction : public CBaseAction {
    Q_OBJECT
public:
    using CBaseAction::CBaseAction;

public slots:
    void onMenuSelect() override;
    void doVPHelp();
    void doAbout();
};

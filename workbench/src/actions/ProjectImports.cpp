// The Project menu's variable import (30200), device description import
// (30810, 30820) and options (30700).

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "dialogs/dlgOptionsCfg.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"

#include <base/Paths.h>
#include <common/UiHost.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <varmodel/VarXml.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Shows an information prompt under a fixed title and returns the button the host reports. The
// buttons argument is an OR-ed set of vp::ui flags, so a question passes Ok | Cancel and compares
// the result, while a plain notice passes Ok and drops it.
int information(const QString& text, int buttons)
{
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Info;
    prompt.title = QStringLiteral("提示");
    prompt.text = text;
    prompt.buttons = buttons;
    return vp::ui::host().message(prompt);
}

}  // namespace

// Runs in a fixed order: confirm the import mode, pick a file, read it, then bring the project
// tree and the affected POUs in line with what the reader reports. Leaving at either dialog
// changes nothing, because the path is stored and the output cleared only afterwards.
void CProjectAction::doImportVar()
{
    CEditorMainWin* w = vp::frame::FrameMainWin();
    if (!w)
        return;
    QString question;
    // The same-name setting matters only for an incremental import, so it is asked for only when
    // the mode is not 0.
    if (COptionsInfo::GetVarImportMode() == 0)
        question = QStringLiteral("当前变量导入模式为清空导入，请确认!");
    else if (COptionsInfo::GetSameVarImportMode() == 1)
        question = QStringLiteral("当前变量导入模式为增量导入，同名变量覆盖，请确认!");
    else
        question = QStringLiteral("当前变量导入模式为增量导入，同名变量不导入，请确认!");
    if (information(question, vp::ui::Ok | vp::ui::Cancel) != vp::ui::Ok)
        return;

    vp::ui::FileRequest request;
    request.parent = w;
    request.caption = QStringLiteral("导入变量");
    request.dir = CAppGlobalFunc::GetVarXmlPath();
    request.filter = QStringLiteral("格式(*.xml)");
    const QStringList files = vp::ui::host().fileDialog(request);
    if (files.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(files.first());
    // The folder is stored with a trailing separator and before the import runs, so the next
    // dialog starts there however the import ends. On Windows, C:/proj/vars.xml is stored as
    // C:\proj\.
    CAppGlobalFunc::SetVarXmlPath(QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath()) +
                                  QDir::separator());

    CGlobalFunc::OutputClearAll(0);
    CGlobalFunc::OutputInformation(QStringLiteral("正在导入变量......"), 0, true, false);
    // This object carries the results: addedGroups and changedPous are read by the two loops
    // below, so ClearImportInfo has to stay after both.
    VarXmlImport import;
    import.ReadContent(path);

    CProMgrDockWin* dock = w->GetProMgrDockWin();
    for (const QString& group : qAsConst(import.addedGroups)) {
        if (!dock)
            break;
        emit dock->sendNewWorkWin(group, 5, 2);
        CProMgrTreeView* view = dock->GetTreeView();
        view->AppendTreeItem(vp::NodeType::GlobalVarGroup, group, view->FindTopItemByType(vp::NodeType::GlobalVarRoot),
                             QVariant(), -1);
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        emit dock->sendProjectModified();
        w->ShowDockForType(vp::NodeType::GlobalVarGroup);
    }
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        // The container is looked up by upper-case name, and a name without a POU is passed over.
        // ST POUs are left out of the sync.
        for (const QString& name : qAsConst(import.changedPous)) {
            CPOU* pou = station->POUs().Lookup(name.toUpper());
            if (pou && pou->GetPOULanguage() != vp::PouLang::ST)
                pou->UpdateForSyncWithVar();
        }
    }
    import.ClearImportInfo();
    CAppGlobalFunc::CloseAllDetailDialog();
}

// Serves two menu commands: id 30810 picks the EDS filter and import, any other id the GSD ones.
void CProjectAction::doImportDeviceFile()
{
    const QString folder = QDir(vp::paths::installRoot()).filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles"));
    // Created before the dialog opens, so the fallback start folder exists; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(folder);
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    vp::ui::FileRequest request;
    request.parent = QApplication::activeWindow();
    request.caption = QStringLiteral("导入设备描述文件");
    request.dir = options && !options->GetLastDPOtherOpenDir().isEmpty() ? options->GetLastDPOtherOpenDir() : folder;
    request.filter = m_id == 30810 ? QStringLiteral("*.eds")
                                   : QStringLiteral("gsd files(*.gsd; *.gss; *.gse; *.gsi; *.gsf; *.gsg)");
    const QStringList chosen = vp::ui::host().fileDialog(request);
    if (chosen.isEmpty())
        return;
    // Taken from the chosen file now, because the list may be empty after the import. It is saved
    // as the last folder only once something was imported.
    const QString chosenDir = QFileInfo(chosen.first()).absolutePath();
    QStringList files{chosen.first()};
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDPContainer* dp = station ? station->GetBaseDpContainer() : nullptr;
    // A CANopen description goes to the import the CANopen registry reads:
    // the GSD import refuses every name that is not a GSD file's.
    if (!dp)
        files.clear();
    else if (m_id == 30810)
        dp->ImportEdsFiles(files);
    else
        dp->ImportOtherGSDFiles(files);
    // The list is tested after the import call, so its remaining content decides between the two
    // messages. A missing station or container ends up here too, through the cleared list.
    if (files.isEmpty()) {
        information(QStringLiteral("未导入GSD文件！"), vp::ui::Ok);
        return;
    }
    QString names;
    // Keeps the part after the last slash: in C:/gsd/a.gsd it is at index 6, so mid(7) gives
    // a.gsd. Without a slash, -1 + 1 = 0 keeps the whole string.
    for (const QString& file : qAsConst(files))
        names += file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (options)
        options->SetLastDPOtherOpenDir(chosenDir);
    CHWLibTreeFileParser::Instance()->update();
    information(QStringLiteral("GSD文件%1导入完成！").arg(names), vp::ui::Ok);
}

void CProjectAction::doOption()
{
    dlgOptionsCfg dialog;
    vp::ui::host().exec(&dialog);
}

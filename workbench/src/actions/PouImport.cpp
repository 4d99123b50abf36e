// The POU import: the exchange file's reader, the creation of the POUs and
// actions it carries, and the two phases over the chosen files (headers and
// variables first, then the bodies).

#include "CommandActions.h"

#include "../CEditorMainWin.h"
#include "dialogs/CVPGlobal.h"
#include "dialogs/DlgSampleProject.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <base/BoundedRead.h>
#include <base/Local8.h>
#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/VarContainers.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <serialize/CDlgPassword.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDebug>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Both statics live as long as the process and are not stored here, so the first import after each
// start begins in the folder getVireoplanDirPath gives.
QString CProjectAction::m_strLastPouImportDir;
bool CProjectAction::m_bFirstPouImport = true;

namespace {

namespace R = vp::frame::PouImportResult;

std::function<quint32()>& importClock()
{
    static std::function<quint32()> clock;
    return clock;
}

quint32 nowSeconds()
{
    // A clock that was set wins over the system time, which makes the generated names predictable.
    // The system time is cut to its low 32 bits to fit quint32: 4294967296 would become 0.
    if (importClock())
        return importClock()();
    return quint32(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFF);
}

void readerLog(const QString& text)
{
    CAppGlobalFunc::WriteOperationLog(text, 103, 5, 2);
}

const QString kFormatError = QStringLiteral("XML文件格式错误，无法导入！");
const QString kNoLanguage = QStringLiteral("缺少语言节点");

// The value of an element: its first child's text (CDATA counts), empty
// without a child.
QString valueOf(const QDomElement& e)
{
    // Later children are not read, and a first child that is itself an element has no node value.
    // Such an element therefore reads as empty, which the reader refuses for the tags that need a
    // value.
    const QDomNode first = e.firstChild();
    return first.isNull() ? QString() : first.nodeValue();
}

int languageOf(const QString& tag)
{
    // The numbers must agree with vp::PouLang, as the reader compares and stores them as such.
    // Tags match in lower case only. -1 marks a tag that is no language, which is how the reader
    // tells a body from other elements.
    if (tag == QLatin1String("ld"))
        return 0;
    if (tag == QLatin1String("cfc"))
        return 1;
    if (tag == QLatin1String("st"))
        return 2;
    if (tag == QLatin1String("sfc"))
        return 3;
    return -1;
}

CEditorMainWin* mainWin()
{
    return vp::frame::FrameMainWin();
}

CProMgrDockWin* treeDock()
{
    CEditorMainWin* w = mainWin();
    return w ? w->GetProMgrDockWin() : nullptr;
}

// A new POU of the language: the text POU for ST, the registered class for
// LD (with the paper the LD editor starts with).
CPOU* makeImportedPou(quint8 language)
{
    if (language == vp::PouLang::ST)
        return new CSTPOU;
    CPOU* pou = CPOUFactory::Create(language);
    if (pou && language == vp::PouLang::LD)
        pou->SetPagesize(QStringLiteral("A0"));
    return pou;
}

// The body of a POU read from its exchange file: 0 done.
int importBody(CPOU* pou, const QString& path)
{
    if (pou->GetPOULanguage() == vp::PouLang::ST)
        return CSTPOU::ImportXMLPOUContent(pou, path, nullptr);
    // An LD body needs the LD POU class's reader.
    int result = 1;
    // The reader is called by name through the meta-object, so the class must declare it invokable
    // with this signature. If the method is missing, result keeps its 1 and the import counts as
    // failed. The direct connection is needed because a queued call cannot hand back a return
    // value.
    if (pou->GetPOULanguage() == vp::PouLang::LD &&
        pou->metaObject()->indexOfMethod("ImportXMLPOUContent(QString)") >= 0)
        QMetaObject::invokeMethod(pou, "ImportXMLPOUContent", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(QString, path));
    // 5: the LD body was read whole and its warnings were reported; the
    // import stands.
    if (pou->GetPOULanguage() == vp::PouLang::LD && result == 5)
        result = 0;
    return result;
}

// The LD bodies that call the imported POU follow its interface: a body
// imported while the POU was missing took those boxes' pins from its file.
// Each box whose pins changed says so.
void refreshLdCallsOf(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // The cast turns null and POUs of other classes into null, so these are passed over. A body is
    // marked changed as soon as it holds a box of this type, whether or not its pins differ.
    auto refresh = [&](CPOU* p) {
        auto* ld = qobject_cast<CLDPOU*>(p);
        if (!ld || !ld->HasBoxOfType(name))
            return;
        ld->RefreshImportBox();
        ld->SetPOUChanged(true);
    };
    // Actions are POUs of their own, held by their owner, so the child map is walked as well;
    // otherwise boxes inside actions would be missed.
    for (CPOU* pou : station->POUs().InOrder()) {
        refresh(pou);
        for (CPOU* child : pou->GetChildPOUMap().InOrder())
            refresh(child);
    }
}

}  // namespace

void vp::frame::setImportClock(std::function<quint32()> clock)
{
    // An empty function brings back the system time, because nowSeconds tests the function before
    // it calls it.
    importClock() = std::move(clock);
}

// --- the reader --------------------------------------------------------------------------------

int CProjectAction::ReadPouExchangeFile(const QString& path)
{
    if (path.isEmpty())
        return R::Failed;
    QByteArray bytes;
    QString tooLarge;
    // A refusal that comes with a text in tooLarge is logged here. Any other read failure shows up
    // only in the general failure line of ImportPouFiles.
    if (!vp::readImportFile(path, bytes, &tooLarge)) {
        if (!tooLarge.isEmpty())
            readerLog(tooLarge);
        return R::Failed;
    }
    // Exported files are GBK whatever their declaration says.
    const QString text = vp::local8::decode(bytes);
    // The raw bytes are released before the DOM tree is built, so that bytes, text and tree are
    // not all held at once.
    bytes.clear();
    // Nesting the DOM tree could not be built and freed with is refused as
    // the parser refuses what is not XML.
    QDomDocument doc;
    // The nesting test must stand left of the parser: the short circuit keeps setContent from
    // seeing text that is nested too deeply. The false turns namespace processing off, so tag
    // names are compared as written.
    if (!vp::xmlNestingWithin(text) || !doc.setContent(text, false))
        return R::Failed;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("pou")) {
        readerLog(QStringLiteral("缺少POU节点"));
        return R::Failed;
    }
    if (root.firstChild().isNull()) {
        readerLog(kNoLanguage);
        return R::Failed;
    }

    // The values are collected here as their elements come, and the POU is created at the moment
    // the language element is met. Whatever the record needs must therefore stand before that
    // element: a description that follows the body is read but no longer reaches the POU.
    QString name, secondName, description, cycle, path_, exportTime, amendTime, downloadTime, modifier;
    QString interfaceText;
    bool printType = true;
    bool autoSort = false;
    int pouType = -1;
    bool languageSeen = false;
    bool actionProblem = false;
    const bool library = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library;

    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Anything between the elements that is not one itself, such as an XML comment, fails the
        // whole file.
        if (!node.isElement())
            return R::Failed;
        const QDomElement e = node.toElement();
        const QString tag = e.tagName();
        const QString value = valueOf(e);
        // These tags are known and carry nothing for the import. They have to be named, since a
        // tag that no branch takes ends in the last one and fails the file.
        if (tag == QLatin1String("flags") || tag == QLatin1String("PouPaperSize") || tag == QLatin1String("Compiled") ||
            tag == QLatin1String("Template") || tag == QLatin1String("symbol-info")) {
            continue;
        } else if (tag == QLatin1String("path")) {
            path_ = value;
        } else if (tag == QLatin1String("name")) {
            if (value.isEmpty()) {
                readerLog(kFormatError);
                return R::Failed;
            }
            name = value;
        } else if (tag == QLatin1String("secondName")) {
            secondName = value;
        } else if (tag == QLatin1String("description")) {
            description = value;
        } else if (tag == QLatin1String("POUCycle")) {
            if (value.isEmpty()) {
                readerLog(kFormatError);
                return R::Failed;
            }
            cycle = value;
        } else if (tag == QLatin1String("auto-sort")) {
            if (value.isEmpty()) {
                readerLog(kFormatError);
                return R::Failed;
            }
            autoSort = value.toLongLong() != 0;
        } else if (tag == QLatin1String("exporttime")) {
            exportTime = value;
        } else if (tag == QLatin1String("amendtime")) {
            amendTime = value;
        } else if (tag == QLatin1String("downloadtime")) {
            downloadTime = value;
        } else if (tag == QLatin1String("modifier")) {
            modifier = value;
        } else if (tag == QLatin1String("PouPrintType")) {
            // On unless the file says otherwise: a missing or empty element and the value 1 give
            // true, other text gives false.
            printType = value.isEmpty() || value == QLatin1String("1");
        } else if (tag == QLatin1String("interface")) {
            if (value.isEmpty()) {
                readerLog(kFormatError);
                return R::Failed;
            }
            QString stripped = value;
            stripped.remove(QRegularExpression(QStringLiteral("^ +s*")));
            // FUNCTION_BLOCK has to be tested before FUNCTION, because a text that starts with the
            // longer word also starts with the shorter one, and a block would be taken for a
            // function. Case does not matter, so function_block is recognised too.
            if (stripped.startsWith(QLatin1String("PROGRAM"), Qt::CaseInsensitive))
                pouType = vp::PouType::Program;
            else if (stripped.startsWith(QLatin1String("FUNCTION_BLOCK"), Qt::CaseInsensitive))
                pouType = vp::PouType::FunctionBlock;
            else if (stripped.startsWith(QLatin1String("FUNCTION"), Qt::CaseInsensitive))
                pouType = vp::PouType::Function;
            else {
                readerLog(kFormatError);
                return R::Failed;
            }
            // A program is refused while its interface is read, ahead of the body element that
            // would create it.
            if (pouType == vp::PouType::Program && library) {
                readerLog(QStringLiteral("库中不支持PRG型POU，导入失败！"));
                return R::Failed;
            }
            interfaceText = stripped;
        } else if (languageOf(tag) >= 0) {
            // The first language element makes the POU and further ones are skipped, so a file
            // creates one POU at most.
            if (languageSeen)
                continue;
            // A body before its declaration has no POU type to be made with.
            if (pouType < 0) {
                readerLog(kFormatError);
                return R::Failed;
            }
            const int language = languageOf(tag);
            // An SFC function is refused here without a log line of its own. Other SFC bodies and
            // CFC bodies pass this point and are turned down by CreateImportedPou, which accepts
            // LD and ST.
            if (language == vp::PouLang::SFC && pouType == vp::PouType::Function)
                return R::Failed;
            PouImportRecord record;
            record.m_strName = name;
            record.m_strDescription = description;
            record.m_strSecondName = secondName;
            record.m_strCycle = cycle;
            record.m_cType = quint8(pouType);
            record.m_cLanguage = quint8(language);
            record.m_bAutoSort = language == vp::PouLang::CFC && autoSort;
            record.m_strPath = path_;
            record.m_strExportTime = exportTime;
            record.m_strAmendTime = amendTime;
            record.m_strDownloadTime = downloadTime;
            record.m_strModifier = modifier;
            record.m_bPrintType = printType;
            // Any code but Created ends the reading at once and becomes the file's result. That
            // includes Incomplete, where the POU exists but the elements after its body stay
            // unread.
            const int created = CreateImportedPou(record, interfaceText, path);
            if (created != R::Created)
                return created;
            languageSeen = true;
        } else if (tag == QLatin1String("action")) {
            CStation* station = CAppGlobalFunc::GetStation();
            // The POU map is keyed by upper-case names. An owner in a language other than SFC ends
            // the reading as Incomplete: a POU created earlier from this file stays and still gets
            // its body, but the file is not reported as complete.
            CPOU* owner = station ? station->POUs().Lookup(name.toUpper()) : nullptr;
            if (owner && owner->GetPOULanguage() != vp::PouLang::SFC) {
                readerLog(QStringLiteral("'%1' 不支持动作POU的导入！").arg(name));
                return R::Incomplete;
            }
            QString actionName;
            for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling()) {
                const QDomElement a = child.toElement();
                // A child that is no element gets an empty tag, matches none of the known names
                // and lands in the last branch, which marks the file as incomplete.
                const QString aTag = child.isElement() ? a.tagName() : QString();
                const QString aValue = child.isElement() ? valueOf(a) : QString();
                if (aTag == QLatin1String("path") || aTag == QLatin1String("flags") ||
                    aTag == QLatin1String("PouPaperSize") || aTag == QLatin1String("modifier") ||
                    aTag == QLatin1String("amendtime") || aTag == QLatin1String("downloadtime") ||
                    aTag == QLatin1String("PouPrintType")) {
                    continue;
                } else if (aTag == QLatin1String("name") || aTag == QLatin1String("auto-sort")) {
                    if (aValue.isEmpty()) {
                        readerLog(kFormatError);
                        return R::Failed;
                    }
                    if (aTag == QLatin1String("name"))
                        actionName = aValue;
                } else if (aTag == QLatin1String("secondName")) {
                    secondName = aValue;
                } else if (aTag == QLatin1String("description")) {
                    description = aValue;
                } else if (aTag == QLatin1String("ld") || aTag == QLatin1String("cfc") || aTag == QLatin1String("st")) {
                    PouImportRecord record;
                    record.m_strName = actionName;
                    record.m_cType = vp::PouType::Action;
                    record.m_cLanguage = quint8(languageOf(aTag));
                    record.m_strDescription = description;
                    record.m_strSecondName = secondName;
                    record.m_strExportTime = exportTime;
                    CreateImportedAction(record, name);
                } else {
                    readerLog(QStringLiteral("'%1 '的动作 '%2 ' 不支持导入！").arg(name, actionName));
                    actionProblem = true;
                }
            }
        } else {
            readerLog(QStringLiteral("%1 -> 异常节点'%2'").arg(path, tag));
            return R::Failed;
        }
    }
    // The order matters: a file with both a POU and an action problem is Incomplete, not Created.
    // A file that ended without a body falls through to Failed.
    if (actionProblem)
        return R::Incomplete;
    if (languageSeen)
        return R::Created;
    readerLog(kNoLanguage);
    return R::Failed;
}

// --- names -------------------------------------------------------------------------------------

bool CProjectAction::IsUsableImportName(const QString& name) const
{
    const CVPGlobal rules;
    if (!rules.IsNameUnused(name) || CAppGlobalFunc::IsWindowsReservedWord(name) ||
        CAppGlobalFunc::IsRecipeOrRecipeFUNName(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    // Without a station there are no folders or devices to compare with, so a name that passed the
    // rules above counts as usable.
    if (!station)
        return true;
    if (station->FolderPathList().contains(name))
        return false;
    if (CBaseDPContainer* dp = station->GetBaseDpContainer())
        if (!dp->PLCDeviceUserNameCheck(name.toUpper()) || !dp->EtherCATDeviceNameCheck(name.toUpper()))
            return false;
    return true;
}

QString CProjectAction::MakeUniqueImportName(const QString& name) const
{
    // With the clock at 1000, Motor becomes Motor_1000. If that is not usable, the time is
    // appended again, giving Motor_1000_1000. The candidate changes in each round even when the
    // second has not.
    QString candidate = QStringLiteral("%1_%2").arg(name).arg(nowSeconds());
    // Bounded: each round makes the name longer, and a name that long is
    // refused by the name rules long before this ends.
    for (int round = 0; round < 64 && !IsUsableImportName(candidate); ++round)
        candidate = QStringLiteral("%1_%2").arg(candidate).arg(nowSeconds());
    return candidate;
}

// --- creation ----------------------------------------------------------------------------------

int CProjectAction::CreateImportedPou(PouImportRecord& record, const QString& interfaceText, const QString& path)
{
    // Kept before any check, so LastImportRecord also shows a POU that was refused. It is a copy:
    // the return type and description filled in later do not reach it.
    m_lastRecord = record;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return R::Failed;
    CPOUContainer& pous = station->POUs();
    pous.Count() = pous.NameList().size();
    const quint8 projectType = CAppGlobalFunc::GetProjectType();
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    // Without a target, or for a project type above 1, the limit is 0 and the import is refused.
    // With a limit of 100, the 100th POU is still made and the next one is refused. An overwrite
    // needs a free place too, because the old POU stays under its backup name until the body has
    // been imported.
    const int limit = (projectType <= 1 && target) ? int(target->m_maxPOUs) : 0;
    if (pous.Count() >= limit) {
        CAppGlobalFunc::WriteOperationLog(QStringLiteral("POU数目超过上限!"), 102, 5, 0);
        return R::Failed;
    }
    // Two files of one run may not bring the same POU. Without this test the second file would
    // offer to overwrite a POU whose own body is still waiting for the second phase.
    for (auto it = m_mapFilePou.cbegin(); it != m_mapFilePou.cend(); ++it)
        for (CPOU* done : it.value())
            if (done && done->GetPOUName().compare(record.m_strName, Qt::CaseInsensitive) == 0)
                return R::Failed;
    CProMgrDockWin* dock = treeDock();
    if (!dock)
        return R::Failed;
    const CVPGlobal rules;
    if (!rules.CheckImportPouName(vp::local8::encode(record.m_strName), qint8(record.m_cType)))
        return R::Failed;
    for (const QString& folder : station->FolderPathList()) {
        // Only paths with a slash after their first character are compared, and of these the last
        // part, without regard to case. Prog/Pumps/Motor blocks a POU named motor, while a plain
        // Motor or /Motor in the list does not.
        const int slash = folder.indexOf(QLatin1Char('/'), 1);
        if (slash > 0 && folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1).compare(record.m_strName,
                                                                                      Qt::CaseInsensitive) == 0) {
            qDebug() << QStringLiteral("导入pou与文件夹重名!!");
            return R::Failed;
        }
    }
    // Tested before the overwrite question, so a body in an unsupported language never causes the
    // existing POU to be renamed.
    if (record.m_cLanguage != vp::PouLang::LD && record.m_cLanguage != vp::PouLang::ST)
        return R::Failed;

    const quint8 version = CAppGlobalFunc::GetAppVersion();
    const bool tasksVersion = version == vp::AppVersion::Motion || version == vp::AppVersion::DeviceLibrary;
    CTreeItem* notedRoot = nullptr;
    QString notedText, notedTag;
    // Clears its three outputs before it fills them. A type without a category here, such as a
    // program in a version without tasks, leaves the root null and both texts empty.
    auto categoryOf = [&](int type, CTreeItem*& root, QString& text, QString& tag) {
        root = nullptr;
        text.clear();
        tag.clear();
        if (type == vp::PouType::FunctionBlock) {
            root = dock->GetFBItem();
            text = QStringLiteral("功能块");
            tag = QStringLiteral("FB");
        } else if (type == vp::PouType::Function) {
            root = dock->GetFunItem();
            text = QStringLiteral("函数");
            tag = QStringLiteral("FUN");
        } else if (type == vp::PouType::Program && tasksVersion) {
            root = dock->GetProgramItem();
            text = QStringLiteral("程序块");
            tag = QStringLiteral("PRG");
        }
    };

    // Stays empty unless a POU is overwritten. The failure paths below read it to decide whether
    // an old POU has to get its name back.
    QString backup;
    if (CPOU* existing = pous.Lookup(record.m_strName.toUpper())) {
        const QString existingName = existing->GetPOUName();
        if (CAppGlobalFunc::IsSYSPou(existingName.toUpper()))
            return R::SystemPou;
        categoryOf(existing->GetPOUType(), notedRoot, notedText, notedTag);
        vp::ui::Prompt prompt;
        prompt.icon = vp::ui::Icon::Info;
        prompt.title = QStringLiteral("提示");
        prompt.text = QStringLiteral("存在同名的POU %1，确认覆盖吗？").arg(existingName);
        prompt.buttons = vp::ui::Ok | vp::ui::Cancel;
        if (vp::ui::host().message(prompt) != vp::ui::Ok)
            return R::Failed;
        if (!CAppGlobalFunc::IsPOUExportAuthority(existing)) {
            CDlgPassword dialog(existing);
            const int answer = vp::ui::host().exec(&dialog);
            // A password typed and refused is told apart from giving up.
            m_passwordRefused = dialog.attemptsLeft() < CDlgPassword::kAttempts;
            if (answer != QDialog::Accepted)
                return R::NoPassword;
            // An accepted dialog alone is not enough: when the password gives read-only access, a
            // result code of its own lets the log name the cause. Like the returns above, this one
            // comes before the rename, so there is nothing to undo.
            if (existing->GetPOUReadOnlyOrRW() == 1)
                return R::ReadOnlyPassword;
            CAppGlobalFunc::SetIsOnOk(0);
        }
        // The old POU is renamed, not deleted. That frees its name for the new one and keeps it
        // whole until the body has been imported; deleting it now would leave nothing to go back
        // to when a later step fails.
        backup = MakeUniqueImportName(existingName);
        m_mapBackupName.insert(existingName, backup);
        // Read before ApplyPouRename, which can change these values. A version that has no entry
        // is stored as 0, and groupIndex stays -1 when no variable group has the POU's name.
        BackupState state;
        const QString upper = existingName.toUpper();
        if (const CBaseType* fbType = station->FBTypeMap().value(upper, nullptr))
            state.fbTypeVersion = fbType->GetVersion();
        state.funVersion = station->FunVersionMap().value(upper, 0u);
        state.typeVersion = station->TypeVersionMap().value(upper, 0u);
        state.pouTypeVersion = existing->GetPOUTypeVersion();
        for (int i = 0; i < station->GroupList().size(); ++i)
            if (station->GroupList().at(i)->GetGroupName().compare(existingName, Qt::CaseInsensitive) == 0)
                state.groupIndex = i;
        m_backupVersions.insert(existingName, state);
        dock->ApplyPouRename(existingName, backup);
    }

    CPOU* pou = makeImportedPou(record.m_cLanguage);
    if (!pou) {
        // There is no new POU yet, hence the empty name: only the rename has to be taken back.
        if (!backup.isEmpty())
            UndoOverwrite(QString(), backup);
        return R::Failed;
    }
    pou->SetPOUName(record.m_strName);
    pou->SetPOUType(record.m_cType);
    pou->SetPOULanguage(record.m_cLanguage);
    pou->SetPOUByName(record.m_strSecondName);
    pou->SetPOUDesc(record.m_strDescription);

    CAppGlobalFunc::WriteOperationLog(QStringLiteral("%1.pou [%2] -> 变量导入开始。").arg(record.m_strName, path), 103,
                                      5, 0);
    // The reader leaves the record's return type empty, so this call is what can fill it from the
    // declaration. A result other than 0 skips this block only; the POU is still entered in the
    // project.
    if (CGlobalFunc::ImportPOUVar(pou, interfaceText, record.m_cType, record.m_strReturnType,
                                  record.m_strDescription) == 0) {
        pou->SetPOUType(record.m_cType);
        pou->SetReturnTypeString(record.m_strReturnType);
        // At most 512 characters are kept: 600 are cut to 512, and 512 stay as they are. The text
        // is used only if the POU has no description yet.
        if (record.m_strDescription.size() > 512)
            record.m_strDescription.truncate(512);
        if (pou->GetPOUDesc().isEmpty())
            pou->SetPOUDesc(record.m_strDescription);
    }
    CAppGlobalFunc::WriteOperationLog(QStringLiteral("%1.pou [%2] -> 变量导入结束。").arg(record.m_strName, path), 103,
                                      5, 0);

    // The POU is entered in four places that must agree: the list of this file, from which the
    // second phase takes it, the name list in the file's spelling, the map by upper-case name, and
    // the count. The map key is free because an existing POU of the name was renamed above.
    m_mapFilePou[path].append(pou);
    pous.NameList().append(record.m_strName);
    pous.Map().insert(record.m_strName.toUpper(), pou);
    pous.Count() = pous.NameList().size();

    CTreeItem* root = nullptr;
    QString rootText, tag;
    categoryOf(pou->GetPOUType(), root, rootText, tag);
    if (pou->GetPOUType() == vp::PouType::Program) {
        if (!tasksVersion) {
            root = notedRoot;
            rootText = notedText;
            tag = notedTag;
        }
        CAppGlobalFunc::GlobalVarGroupChanged(QStringList{record.m_strName});
    }

    bool conflict = false;
    // The call reports a clash through conflict. By now the POU is in the model but has no tree
    // item, so both exits below have to take it out of the container themselves.
    CTreeItem* folder = dock->CreateImportFolders(record.m_strPath, record.m_strName, rootText, root, tag, conflict);
    if (conflict) {
        // Done first, so that the second phase does not find a pointer to a POU that is removed
        // below.
        m_mapFilePou[path].removeAll(pou);
        if (!backup.isEmpty()) {
            // The new POU has no tree node yet: it leaves the model here,
            // then the old one gets its name back.
            if (pou->GetPOUType() == vp::PouType::Program)
                dock->DeleteGlobalVarGroup(record.m_strName);
            pous.RemovePOU(record.m_strName, true);
            pous.Count() = pous.NameList().size();
            UndoOverwrite(QString(), backup);
            return R::Failed;
        }
        // Without an overwrite there is no old name to give back. A program's variable group or a
        // block's type goes before the POU itself.
        if (pou->GetPOUType() == vp::PouType::Program)
            dock->DeleteGlobalVarGroup(record.m_strName);
        else if (pou->GetPOUType() == vp::PouType::FunctionBlock)
            dock->RemoveFbType(record.m_strName);
        else if (pou->GetPOUType() == vp::PouType::Function)
            station->FunVersionMap().insert(record.m_strName.toUpper(), pou->GetPOUTypeVersion());
        pous.RemovePOU(record.m_strName, true);
        pous.Count() = pous.NameList().size();
        return R::Failed;
    }

    // The folder made from the file's path wins; without one the POU hangs directly under its
    // category.
    CTreeItem* item = folder ? folder : root;
    if (item) {
        const bool isRoot = item == dock->GetProgramItem() || item == dock->GetFBItem() || item == dock->GetFunItem();
        // The node key depends on the kind of item: the program root has a fixed key, the other
        // two roots go by their text, and a folder goes by its path. If no node has the key, the
        // POU gets no tree node.
        const QString key =
            isRoot ? (item == dock->GetProgramItem() ? QString::fromUtf8(vp::BlockRoot::Programs)
                                                     : item->data(0, Qt::EditRole).toString())
                   : dock->GetItemFolderPath(item);
        if (CPOUTreeNode* father = station->FindPouTreeNode(key))
            station->AddPouTreeNode(record.m_strName, father);
    }
    dock->SyncPouTypeInfo(pou, 0, QString(), QString());
    dock->AddPouItem(item, record.m_strName, pou->GetPOUType(), pou->GetPOULanguage(), pou->IsPOUForbidden(),
                     pou->IsPOUCalled());
    if (pou->GetPOUType() == vp::PouType::FunctionBlock)
        CAppGlobalFunc::UpdateTypeChange(QStringList{record.m_strName.toUpper()});
    if (tasksVersion) {
        if (pou->GetPOUType() == vp::PouType::Program)
            dock->GetTreeView()->RefreshProgramItemsInTasks(record.m_strName);
        else if (projectType == vp::ProjectType::Project)
            dock->RemovePouFromTasks(record.m_strName);
    }
    // The POU is fully entered either way. A second name of 40 characters gives Created, one of 41
    // gives Incomplete, which keeps the file for the body phase but has it logged as incomplete.
    return record.m_strSecondName.size() > 40 ? R::Incomplete : R::Created;
}

// Gives 1 when the dock, station or owner is missing or the name is refused. 0 covers the action
// that was made, but also a language other than LD and ST, where nothing is created.
int CProjectAction::CreateImportedAction(PouImportRecord& record, const QString& pouName)
{
    CProMgrDockWin* dock = treeDock();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!dock || !station)
        return 1;
    CPOUTreeNode* fatherNode = nullptr;
    const QModelIndex current = dock->GetTreeView()->currentIndex();
    if (current.isValid()) {
        const bool folder = current.data(vp::tree::NodeTypeRole).toInt() == vp::NodeType::PouFolder;
        fatherNode = station->FindPouTreeNode(folder ? current.data(vp::tree::DataRole).toString()
                                                     : current.data(Qt::DisplayRole).toString());
    }
    CPOU* owner = station->POUs().Lookup(pouName.toUpper());
    if (!owner)
        return 1;
    const CVPGlobal rules;
    if (!CoreFunc::IsValidSymbol(vp::local8::encode(record.m_strName).constData()) ||
        !rules.IsNameUnused(record.m_strName) || record.m_strName.size() > 30)
        return 1;
    // Start in the POU Motor becomes Motor.Start. The action POU and its node carry this full
    // form, while the tree item below gets the short name.
    const QString fullName = pouName + QLatin1Char('.') + record.m_strName;
    if (station->FolderPathList().contains(fullName))
        return 1;
    if (record.m_cLanguage != vp::PouLang::LD && record.m_cLanguage != vp::PouLang::ST)
        return 0;
    CPOU* action = makeImportedPou(record.m_cLanguage);
    if (!action)
        return 0;
    action->SetPOUName(fullName);
    action->SetPOUType(vp::PouType::Action);
    action->SetPOULanguage(record.m_cLanguage);
    // The action is tied to its owner twice, as its father and as the owner of its local
    // variables, so it works on the owner's variables. Both are set before the owner takes it into
    // its child map.
    action->SetFatherPOU(owner);
    action->SetLocalVarContainerOwner(owner);
    action->SetPOUDesc(record.m_strDescription);
    action->SetPOUByName(record.m_strSecondName);
    action->SetPOUChanged(true);
    // The owner could already hold an action of the name under another
    // spelling: the new one is dropped rather than left unowned.
    if (!owner->GetChildPOUMap().Add(action)) {
        delete action;
        return 1;
    }
    dock->AddPouItem(nullptr, record.m_strName, vp::PouType::Action, record.m_cLanguage, action->IsPOUForbidden(),
                     action->IsPOUCalled());
    station->AddPouTreeNode(fullName, fatherNode);
    if (record.m_cLanguage == vp::PouLang::LD)
        action->SetLDOptionInfo();
    return 0;
}

void CProjectAction::UndoOverwrite(const QString& name, const QString& backup)
{
    CProMgrDockWin* dock = treeDock();
    if (!dock)
        return;
    // The map leads from the old name to the backup, so it is searched by value here. A backup
    // that is not listed gives an empty name, and the rename and the restoring are skipped.
    const QString original = m_mapBackupName.key(backup);
    // An empty name means that the new POU was never made or has already left the model.
    if (!name.isEmpty())
        dock->RemoveProgramItem(name);  // the new POU with its item, node, group and type
    if (!original.isEmpty()) {
        dock->ApplyPouRename(backup, original);
        // The name is back and nothing else changed: callers keep the type
        // they were compiled against.
        if (CStation* station = CAppGlobalFunc::GetStation()) {
            // Restored after the rename, since ApplyPouRename can itself change these values. The
            // two version maps are written only where an entry exists, so none is added with a
            // default of 0.
            const BackupState state = m_backupVersions.value(original);
            const QString upper = original.toUpper();
            if (CBaseType* fbType = station->FBTypeMap().value(upper, nullptr))
                fbType->SetVersion(state.fbTypeVersion);
            if (station->FunVersionMap().contains(upper))
                station->FunVersionMap().insert(upper, state.funVersion);
            if (station->TypeVersionMap().contains(upper))
                station->TypeVersionMap().insert(upper, state.typeVersion);
            if (CPOU* pou = station->POUs().Lookup(upper))
                pou->SetPOUTypeVersion(state.pouTypeVersion);
            // The backup name was new: nothing may keep it.
            station->TypeVersionMap().remove(backup.toUpper());
            station->FunVersionMap().remove(backup.toUpper());
            QList<CGlobalVarContainer*>& groups = station->GroupList();
            // Puts the variable group back in its old place: with the group now at 4 and a
            // groupIndex of 1, it moves from 4 to 1. The range test covers a POU without a group
            // (-1) and a list that has become shorter. The loop ends after the move, as the
            // positions have shifted.
            for (int i = 0; i < groups.size(); ++i)
                if (groups.at(i)->GetGroupName().compare(original, Qt::CaseInsensitive) == 0 && state.groupIndex >= 0 &&
                    state.groupIndex < groups.size() && i != state.groupIndex) {
                    groups.move(i, state.groupIndex);
                    break;
                }
        }
    }
    // Dropped so that FinishPouImport does not find a backup for a POU that already has its own
    // name again.
    m_mapBackupName.remove(original);
    m_backupVersions.remove(original);
}

// --- the two phases ----------------------------------------------------------------------------

void CProjectAction::ImportPouFiles()
{
    if (!mainWin())
        return;
    m_mapBackupName.clear();
    // The declarations of all files are read before the first body, so a body can call a POU that
    // a later file brings.
    QSet<QString> incomplete;
    CAppGlobalFunc::OutputClearAll(0, true);

    // The index moves on only when the file is kept. A refused file is removed and the next one
    // slides into its place: with A, B and C, and B refused at index 1, C is read at index 1 next.
    for (int i = 0; i < m_listImportFile.size();) {
        const QString file = m_listImportFile.at(i);
        m_mapFilePou.insert(file, {});
        // A path ending in .EXP, in capitals, is accepted without being read. It creates no POU,
        // and the body phase passes it over.
        const int result = file.endsWith(QLatin1String(".EXP")) ? R::Created : ReadPouExchangeFile(file);
        bool keep = true;
        switch (result) {
        case R::Created:
            CAppGlobalFunc::SetCompileProjectFlag(0);
            if (CEditorMainWin* w = mainWin())
                w->doProjectModified();
            break;
        case R::Incomplete:
            // The list is empty when reading ended before a POU was made; then there is no name to
            // report. The path is noted in upper case, the form in which FinishPouImport looks it
            // up.
            if (!m_mapFilePou.value(file).isEmpty()) {
                CAppGlobalFunc::WriteOperationLog(
                    QStringLiteral("%1.pou[%2] ->导入不完整").arg(m_mapFilePou.value(file).first()->GetPOUName(), file),
                    102, 5, 0);
                incomplete.insert(file.toUpper());
            }
            break;
        case R::NoPassword:
            // A wrong password and giving up share one result code, and these two flags tell them
            // apart. Both are reset afterwards, so the next file does not inherit the answer.
            CAppGlobalFunc::WriteOperationLog(CAppGlobalFunc::GetIsOnOk() || m_passwordRefused
                                                  ? QStringLiteral("密码输入错误，%1 -> 导入失败！").arg(file)
                                                  : QStringLiteral("放弃输入密码，%1 -> 导入失败！").arg(file),
                                              102, 5, 0);
            CAppGlobalFunc::SetIsOnOk(0);
            m_passwordRefused = false;
            keep = false;
            break;
        case R::SystemPou:
            CAppGlobalFunc::WriteOperationLog(QStringLiteral("与系统POU重名，%1 -> 禁止导入！").arg(file), 102, 5, 0);
            keep = false;
            break;
        case R::ReadOnlyPassword:
            CAppGlobalFunc::WriteOperationLog(QStringLiteral("输入只读密码，%1 -> 导入失败！").arg(file), 102, 5, 0);
            CAppGlobalFunc::SetIsOnOk(0);
            keep = false;
            break;
        default:
            CAppGlobalFunc::WriteOperationLog(QStringLiteral("%1 -> 导入失败！").arg(file), 102, 5, 0);
            keep = false;
            break;
        }
        if (keep)
            ++i;
        else
            m_listImportFile.removeAt(i);
    }

    // The bodies, in the order of the file paths.
    for (auto it = m_mapFilePou.cbegin(); it != m_mapFilePou.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".EXP")) || it.value().isEmpty())
            continue;
        if (m_listImportFile.isEmpty())
            break;
        CPOU* pou = it.value().first();
        CAppGlobalFunc::WriteOperationLog(
            QStringLiteral("%1.pou [%2] -> 逻辑导入开始。").arg(pou->GetPOUName(), it.key()), 103, 5, 0);
        FinishPouImport(importBody(pou, it.key()), it.key(), incomplete, pou);
    }
    // The POU pointers and names hold for one run only. Left behind, they would make the
    // double-name test in the next import refuse the same POUs.
    m_mapFilePou.clear();
    m_mapBackupName.clear();
    m_backupVersions.clear();
}

bool CProjectAction::FinishPouImport(int logicResult, const QString& path, const QSet<QString>& incomplete, CPOU* pou)
{
    const QString name = pou->GetPOUName();
    QString backup;
    // The map is keyed in the old POU's spelling, which can differ in case from the file's: Motor
    // may be overwritten by MOTOR. A direct lookup would miss that, so the entries are compared
    // one by one.
    for (auto it = m_mapBackupName.cbegin(); it != m_mapBackupName.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            backup = it.value();
            break;
        }
    CProMgrDockWin* dock = treeDock();
    if (!mainWin() || !dock)
        return false;
    if (logicResult != 0) {
        if (!backup.isEmpty()) {
            // Never a doubled name: the new POU goes before the old one
            // takes its name back.
            UndoOverwrite(name, backup);
        } else if (pou->GetPOUType() == vp::PouType::Program) {
            dock->RemoveProgramItem(name);
        }
        CAppGlobalFunc::WriteOperationLog(QStringLiteral("%1 -> 导入失败！").arg(path), 103, 5, 1);
        return false;
    }
    if (!backup.isEmpty() && pou->GetPOUType() == vp::PouType::Program) {
        // The tasks are looked up under the backup name before that program is removed, since
        // afterwards there would be nothing to find them by. Each of them then gets the new
        // program.
        const QModelIndexList tasks = dock->FindTasksOfProgram(backup);
        // Removing items changes the tree, and plain model indexes must not be kept across that.
        // Persistent ones follow their rows, and a task that has gone is recognised by isValid.
        QList<QPersistentModelIndex> kept;
        for (const QModelIndex& t : tasks)
            kept << QPersistentModelIndex(t);
        dock->RemoveProgramItem(backup);
        for (const QPersistentModelIndex& t : kept)
            if (t.isValid())
                dock->GetTreeView()->AddProgramToTask(name, t, pou->GetPOULanguage());
    }
    refreshLdCallsOf(name);
    CPOU::UpdatePouBox(backup, name, QString(), 0);
    // The calls of the overwritten POU took its name back with the pins of
    // its interface; the imported POU may declare another one.
    if (!backup.isEmpty())
        CPOU::UpdatePouBox(name, QString(), QString(), 1);
    // An incomplete file got its line in the first phase and is given no completion line here.
    if (!incomplete.contains(path.toUpper()))
        CAppGlobalFunc::WriteOperationLog(QStringLiteral("%1.pou [%2] -> 导入完成。").arg(name, path), 103, 5, 0);
    // These marks come last, once tree, tasks and calls follow the new POU. A failed body has
    // returned before this point and sets none of them.
    pou->SetPOUChanged(true);
    pou->UpdataPouVarTimeID();
    if (CStation* station = CAppGlobalFunc::GetStation())
        if (CBaseCplContainer* cpl = station->GetBaseCplContainer())
            cpl->SetPOUCompileFlag(name);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    return true;
}

// --- the commands ------------------------------------------------------------------------------

void CProjectAction::doImportPou()
{
    CEditorMainWin* w = mainWin();
    if (!w)
        return;
    if (m_strLastPouImportDir.isEmpty())
        m_strLastPouImportDir = CAppGlobalFunc::getVireoplanDirPath();
    vp::ui::FileRequest request;
    request.parent = w;
    request.caption = QStringLiteral("导入POU");
    // The flag, not the stored folder, decides for the first import. Later ones open where the
    // last files were chosen.
    request.dir = m_bFirstPouImport ? CAppGlobalFunc::getVireoplanDirPath() : m_strLastPouImportDir;
    request.filter = QStringLiteral("格式(*.txt; *.xml)");
    request.multi = true;
    const QStringList files = vp::ui::host().fileDialog(request);
    if (files.isEmpty())
        return;
    // Reached only after files were chosen, so a cancelled dialog leaves the starting folder as it
    // was. The folder is taken from the first file.
    m_bFirstPouImport = false;
    m_strLastPouImportDir = QFileInfo(files.first()).absolutePath();
    doImportSamplePro(files);
}

void CProjectAction::doBatchImportSamplePro()
{
    DlgSampleProject dialog;
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    doImportSamplePro(dialog.GetSelectedFiles());
}

void CProjectAction::doImportSamplePro(QStringList files)
{
    CEditorMainWin* w = mainWin();
    // An empty list ends here, before any window is closed.
    if (!w || files.isEmpty())
        return;
    m_listImportFile.clear();
    for (const QString& file : qAsConst(files)) {
        // Tested before a file is added: with a limit of 100, exactly 100 files pass without a
        // message, while the 101st brings it up once and the first 100 are imported.
        if (m_listImportFile.size() == vp::frame::kMaxPouImportFiles) {
            vp::ui::Prompt prompt;
            prompt.icon = vp::ui::Icon::Info;
            prompt.title = QStringLiteral("提示");
            prompt.text = QStringLiteral("导入POU文件超过%1个,将导入前%2个！")
                              .arg(vp::frame::kMaxPouImportFiles)
                              .arg(vp::frame::kMaxPouImportFiles);
            prompt.buttons = vp::ui::Ok;
            vp::ui::host().message(prompt);
            break;
        }
        m_listImportFile.append(file);
    }
    // The windows close before the import renames, replaces or removes POUs, so that no editor
    // stays open on one of them.
    w->CloseAllWorkWins();
    w->CloseAllSubWindows();
    ImportPouFiles();
    if (CProMgrDockWin* dock = w->GetProMgrDockWin())
        dock->GetTreeView()->expandAll();
}

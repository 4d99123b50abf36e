/*
 * Moves global variables between the open project and an XML file. Import works in two stages: the
 * whole file is first parsed into plain records, and only a file that parses without error reaches
 * the station, where each group and variable is then accepted or skipped by itself. Export
 * resolves the group names, writes through a temporary file and replaces the target only on
 * success. Both sides share the element and attribute names, so a change to one needs the same
 * change in the other.
 */
#include <varmodel/VarXml.h>

#include <projdata/DeclEdit.h>

#include <common/UiHost.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <sharedinfo/COptionsInfo.h>

#include <base/BoundedRead.h>
#include <base/Local8.h>
#include <corefunc/CoreFunc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Group and POU maps are looked up by trimmed upper-case names, so " g1 " and "G1" are the same
// entry.
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// Limit for one file, counted over all its groups together.
constexpr int kMaxVariables = 1000000;

void report(const QString& text)
{
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::SyntaxCheck, true, false);
}

struct XmlVar {
    vp::VarRecord record;
    // Line of the Var element in the file, kept so that a variable refused long after parsing can
    // still be located in the message.
    qint64 line = 0;
};

struct XmlGroup {
    QString name;
    bool program = false;  // <Pou>: a program's own group
    QList<XmlVar> vars;
};

// Parses the file into groups without touching the project. Unknown elements are skipped with
// their contents; a nameless group, too many variables or malformed XML makes the whole file fail,
// with the reason in error.
bool readFile(QXmlStreamReader& xml, QList<XmlGroup>& groups, QString& error)
{
    int total = 0;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("VarList")) {
        error = QStringLiteral("缺少VarList元素");
        return false;
    }
    while (xml.readNextStartElement()) {
        const bool program = xml.name() == QLatin1String("Pou");
        if (!program && xml.name() != QLatin1String("Group")) {
            xml.skipCurrentElement();
            continue;
        }
        XmlGroup group;
        group.program = program;
        group.name = xml.attributes().value(QStringLiteral("name")).toString().trimmed();
        // A nameless group could not be matched to anything in the project, so it ends the parse,
        // unlike a nameless variable, which ReadContent skips alone.
        if (group.name.isEmpty()) {
            error = QStringLiteral("第%1行的变量组没有名称").arg(xml.lineNumber());
            return false;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Var")) {
                xml.skipCurrentElement();
                continue;
            }
            // Counted before the test: variable 1000000 is still taken, the next one refuses the
            // file.
            if (++total > kMaxVariables) {
                error = QStringLiteral("变量个数超过%1").arg(kMaxVariables);
                return false;
            }
            const QXmlStreamAttributes a = xml.attributes();
            XmlVar var;
            var.line = xml.lineNumber();
            var.record.name = a.value(QStringLiteral("name")).toString().trimmed();
            var.record.typeText = a.value(QStringLiteral("type")).toString().trimmed();
            var.record.initValue = a.value(QStringLiteral("init")).toString().trimmed();
            var.record.address = a.value(QStringLiteral("addr")).toString().trimmed().toUpper();
            var.record.comment = a.value(QStringLiteral("comment")).toString();
            var.record.kks = a.value(QStringLiteral("kks")).toString().trimmed();
            // Text that is no number reads as 0, and a number above Persistent falls back to None,
            // so the cast to quint8 cannot wrap a large value into a valid one.
            const uint retain = a.value(QStringLiteral("retain")).toUInt();
            var.record.retain = retain <= vp::Retain::Persistent ? quint8(retain) : vp::Retain::None;
            // Only a non-zero number means read-only; a word such as "true" reads as 0.
            var.record.access = a.value(QStringLiteral("readonly")).toInt() != 0;
            var.record.kind = vp::VarKind::Global;
            group.vars << var;
            // Moves to the end of this Var. Without it the next readNextStartElement would look
            // for children of the Var instead of its next sibling.
            xml.skipCurrentElement();
        }
        groups << group;
    }
    // readNextStartElement returns false both at the end of an element and on an error, so a
    // truncated file leaves the loops above quietly and is recognised only here.
    if (xml.hasError()) {
        error = QStringLiteral("第%1行：%2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

}  // namespace

// --- import -----------------------------------------------------------------------------

VarXmlImport::VarXmlImport() = default;
VarXmlImport::~VarXmlImport() = default;

// ReadContent only appends to these lists. Call this before an import whose groups and POUs are to
// be told apart from those of earlier ones.
void VarXmlImport::ClearImportInfo()
{
    addedGroups.clear();
    changedPous.clear();
}

// Returns Ok once the file has been read and parsed, even if every variable was skipped; the
// counts and the output window tell the rest. The other results leave the project as it was.
int VarXmlImport::ReadContent(const QString& path)
{
    m_imported = m_skipped = 0;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return NoProject;
    QByteArray bytes;
    QString tooLarge;
    if (!vp::readImportFile(QDir::fromNativeSeparators(path), bytes, &tooLarge)) {
        report(tooLarge.isEmpty() ? QStringLiteral("无法打开变量文件%1！").arg(path) : tooLarge);
        return FileError;
    }
    QXmlStreamReader xml(bytes);
    QList<XmlGroup> groups;
    QString error;
    if (!readFile(xml, groups, error)) {
        report(QStringLiteral("变量文件%1格式错误（%2），未导入任何变量。").arg(path, error));
        return FormatError;
    }

    // Mode 0 empties each group named in the file before filling it; other modes merge. The second
    // option decides what happens to a variable whose name the group already has: 1 replaces it,
    // otherwise the existing one stays.
    const bool clearFirst = COptionsInfo::GetVarImportMode() == 0;
    const bool overwrite = COptionsInfo::GetSameVarImportMode() == 1;
    QStringList changedGroups;
    vp::StationScope scope(station);
    for (const XmlGroup& in : qAsConst(groups)) {
        CGlobalVarContainer* group = station->GroupMap().value(key(in.name));
        CPOU* program = nullptr;
        if (in.program) {
            // A Pou element needs an existing program, because an import creates groups but no
            // POUs.
            if (!station->POUs().Lookup(key(in.name), program) || program->GetPOUType() != vp::PouType::Program) {
                report(QStringLiteral("程序%1不存在，其变量未导入。").arg(in.name));
                m_skipped += in.vars.size();
                continue;
            }
            if (group && group->GetGroupFlag() != vp::GroupFlag::Program) {
                report(QStringLiteral("变量组%1不是程序%1的变量组，其变量未导入。").arg(in.name));
                m_skipped += in.vars.size();
                continue;
            }
            // The program exists but has no variable group yet, so one is made under the program's
            // own name rather than the spelling in the file.
            if (!group)
                group = CAppGlobalFunc::NewGlobalVarGroup(program->GetPOUName(), false);
        } else if (group && group->GetGroupFlag() != vp::GroupFlag::Common) {
            report(QStringLiteral("变量组%1不能导入变量。").arg(in.name));
            m_skipped += in.vars.size();
            continue;
        } else if (!group) {
            // Only a group about to be created has its name checked; a name that matched an
            // existing group needs no check.
            if (!CoreFunc::IsValidSymbol(vp::local8::encode(in.name).constData())) {
                report(QStringLiteral("变量组名%1不合法，其变量未导入。").arg(in.name));
                m_skipped += in.vars.size();
                continue;
            }
            group = CAppGlobalFunc::NewGlobalVarGroup(in.name, true);
            if (!group)
                continue;
            addedGroups << group->GetGroupName();
        }
        bool changed = false;
        // The full names are marked in the cross table first, as they are built from variables
        // that clearing takes out of the group. Emptying counts as a change by itself, so it is
        // announced even when no variable of the file gets in.
        if (clearFirst && !group->GetVarList().isEmpty()) {
            for (const CBaseDB* var : group->GetVarList())
                station->GetCrossTable().SetPOUFlag(group->FullName(var));
            group->DoClearAfterDel();
            changed = true;
        }
        const QString where = group->GetGroupName();
        for (const XmlVar& v : in.vars) {
            const vp::VarRecord& r = v.record;
            // Reports and counts one refused variable; the caller still has to continue with the
            // next.
            auto skip = [&](const QString& why) {
                report(QStringLiteral("变量组%1的变量%2（第%3行）：%4，未导入。").arg(where, r.name).arg(v.line).arg(why));
                ++m_skipped;
            };
            if (r.name.isEmpty() || !CoreFunc::IsValidSymbol(vp::local8::encode(r.name).constData())) {
                skip(QStringLiteral("名称不合法"));
                continue;
            }
            CDirectVarInfo info;
            // An empty address is allowed and means the variable is not located.
            if (!r.address.isEmpty() && !CAppGlobalFunc::IsAddrValid(r.address, info)) {
                skip(QStringLiteral("地址%1不合法").arg(r.address));
                continue;
            }
            // Common groups share one name space, while a program's group may reuse a name found
            // in another group.
            if (group->GetGroupFlag() != vp::GroupFlag::Program &&
                vp::decledit::usedInOtherGlobalGroup(*station, group, r.name)) {
                skip(QStringLiteral("与其他变量组的变量重名"));
                continue;
            }
            CBaseDB* existing = group->FindVarByName(r.name);
            // Counted but not reported one by one. A name that occurs twice in the file also ends
            // here, since the first has joined the group by then.
            if (existing && !overwrite) {
                ++m_skipped;
                continue;
            }
            int err = vp::MakeVarError::Ok;
            CBaseDB* var = vp::makeVariable(r, err, false);
            if (!var) {
                skip(QStringLiteral("类型%1不合法").arg(r.typeText));
                continue;
            }
            // Marked while the existing variable can still supply its full name, before the new
            // one is added.
            if (existing)
                station->GetCrossTable().SetPOUFlag(group->FullName(existing));
            group->AddCommonVar(var, true);
            changed = true;
            ++m_imported;
        }
        if (!changed)
            continue;
        changedGroups << group->GetGroupName();
        // A program's variables are part of the POU, so it is marked changed and gets a new
        // variable time ID. The name is added once even if the file lists the program twice.
        if (program) {
            program->SetPOUChanged(true);
            program->UpdataPouVarTimeID();
            if (!changedPous.contains(program->GetPOUName()))
                changedPous << program->GetPOUName();
        }
    }
    // The address map and the project flags are brought up to date once, after all groups. An
    // import that changed nothing leaves the flags alone.
    if (!changedGroups.isEmpty()) {
        station->GetDBContainer().UpdateAddrMap();
        CAppGlobalFunc::GlobalVarGroupChanged(changedGroups);
        CAppGlobalFunc::SetCompileProjectFlag(0);
        CAppGlobalFunc::SetModifiedProjectFlag(1);
    }
    const QString summary =
        QStringLiteral("变量导入完成：导入%1个变量，跳过%2个变量。").arg(m_imported).arg(m_skipped);
    report(summary);
    CAppGlobalFunc::WriteOperationLog(summary + QLatin1Char(' ') + path, vp::OpLog::CodeImport,
                                      vp::OpLog::SubWorkbench, vp::OpLog::LevelNote);
    return Ok;
}

// --- export -----------------------------------------------------------------------------

VarXmlExport::VarXmlExport(QWidget* parent) : m_parent(parent) {}

// Writes the groups in the order given. Unknown names are passed over and repeated ones written
// once; if none is left, no file is opened. error may be null.
bool VarXmlExport::writeFile(const QString& path, const QStringList& groups, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return fail(QStringLiteral("没有打开的工程"));
    QList<const CGlobalVarContainer*> chosen;
    for (const QString& name : groups)
        if (const CGlobalVarContainer* g = station->GroupMap().value(key(name)))
            if (!chosen.contains(g))
                chosen << g;
    if (chosen.isEmpty())
        return fail(QStringLiteral("没有可导出的变量组"));

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an earlier file intact.
    QSaveFile out(QDir::fromNativeSeparators(path));
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("VarList"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const CGlobalVarContainer* g : qAsConst(chosen)) {
        // The element name tells the import which kind of group this is. The flag attribute is
        // written for other groups but not read back.
        if (g->GetGroupFlag() == vp::GroupFlag::Program) {
            xml.writeStartElement(QStringLiteral("Pou"));
            xml.writeAttribute(QStringLiteral("name"), g->GetGroupName());
        } else {
            xml.writeStartElement(QStringLiteral("Group"));
            xml.writeAttribute(QStringLiteral("name"), g->GetGroupName());
            xml.writeAttribute(QStringLiteral("flag"), QString::number(g->GetGroupFlag()));
        }
        for (const CBaseDB* var : g->GetVarList()) {
            xml.writeEmptyElement(QStringLiteral("Var"));
            xml.writeAttribute(QStringLiteral("name"), var->GetName());
            xml.writeAttribute(QStringLiteral("type"), var->GetDisplayType());
            xml.writeAttribute(QStringLiteral("init"), var->GetInitValue());
            xml.writeAttribute(QStringLiteral("addr"), var->GetAddress());
            xml.writeAttribute(QStringLiteral("comment"), var->GetComment());
            xml.writeAttribute(QStringLiteral("kks"), var->GetRefName());
            xml.writeAttribute(QStringLiteral("retain"), QString::number(var->GetRetain()));
            xml.writeAttribute(QStringLiteral("readonly"), var->GetAccess() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !out.commit())
        return fail(out.errorString());
    return true;
}

// Returns false without a message when there is nothing to export or the dialog is cancelled; a
// failed write shows a warning.
bool VarXmlExport::saveVarToXmlFile(const QStringList& groups)
{
    if (!CAppGlobalFunc::GetStation() || groups.isEmpty())
        return false;
    QString proposed = CAppGlobalFunc::GetProjectName();
    // A project named Demo proposes "Demo_Var.xml", one without a name "Variables_Var.xml".
    proposed = (proposed.isEmpty() ? QStringLiteral("Variables") : proposed) + QStringLiteral("_Var.xml");
    const QStringList files = CAppGlobalFunc::gFileDialog(m_parent, QStringLiteral("导出变量"),
                                                          CAppGlobalFunc::GetVarXmlPath(), proposed,
                                                          QStringLiteral("格式(*.xml)"), 1);
    if (files.isEmpty())
        return false;
    QString path = QDir::fromNativeSeparators(files.first());
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    // The folder is remembered before writing, so the next dialog opens there even if this export
    // fails.
    CAppGlobalFunc::SetVarXmlPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    QString error;
    if (!writeFile(path, groups, &error)) {
        vp::ui::warning(m_parent, QStringLiteral("警告"), QStringLiteral("变量文件%1保存失败：%2").arg(path, error));
        return false;
    }
    const QString done = QStringLiteral("变量已导出到文件%1。").arg(path);
    report(done);
    CAppGlobalFunc::WriteOperationLog(done, vp::OpLog::CodeExport, vp::OpLog::SubWorkbench, vp::OpLog::LevelNote);
    return true;
}

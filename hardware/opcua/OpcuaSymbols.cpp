// The symbol table of the OPC UA server as the project changes: variables
// sent to OPC UA, changed variable groups, full compiles asked for by the
// project model, and the export of the published points.
#include "opcua/COPCUA_Server.h"

#include "core/NodeUi.h"
#include "opcua/COpcuaView.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

void output(const QString& text)
{
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::General, true, false, vp::DisplayMode::Append);
}

void clearOutput()
{
    CAppGlobalFunc::OutputClearAll(vp::OutputWindow::General, false);
}

}  // namespace

// Adds all usable entries or none. Rows are first built aside, then their bytes are checked
// against the limit, and only then does the table change. Entries that are malformed, already
// present or without a published variable are passed over silently.
void COPCUA_Server::doAddUaSymbol(QList<QString> entries)
{
    // The group names are gathered first so that a single query fetches the variables for all
    // entries.
    QStringList groups;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        const QString group = parts.at(0).toUpper();
        if (!groups.contains(group))
            groups << group;
    }
    QMap<QString, QMap<QString, CBaseDB*>> published;
    CAppGlobalFunc::GetOPCUAVarMap(published, &groups);

    QList<OpcuaSymbolRow*> fresh;
    QSet<QString> freshKeys;
    quint32 added = 0;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() < 2 || parts.at(1).isEmpty())
            continue;
        const QString group = parts.at(0).toUpper();
        const QString var = parts.at(1).toUpper();
        const QString key = MakeOpcuaSymbolKey(group, var);
        // Table and current batch are both checked, with upper-cased names: Main,Speed and
        // MAIN,speed in one call give one row.
        if (m_symbolRows.value(group).contains(var) || freshKeys.contains(key))
            continue;
        CBaseDB* db = published.value(group).value(var, nullptr);
        if (!db)
            continue;
        // The row keeps the group in the spelling given; only the keys are upper-cased.
        auto* row = new OpcuaSymbolRow(db, parts.at(0));
        fresh << row;
        freshKeys.insert(key);
        added += symbolByteSize(row->typeId);
    }
    // Called for the total alone. Its verdict covers the existing rows, while the decision here
    // has to include the new ones.
    quint32 total = 0;
    checkSymbolSize(total);
    // Widened to 64 bits before adding: 4294967290 + 10 would wrap to 4 in 32 bits and pass the
    // check. A sum equal to the limit is still accepted.
    if (quint64(total) + added > m_symbolSizeLimit) {
        // The rows have not been handed to the table yet, so they have to be deleted here.
        qDeleteAll(fresh);
        clearOutput();
        output(limitText());
        return;
    }
    clearOutput();
    for (OpcuaSymbolRow* row : fresh) {
        addSymbolRow(row);
        if (m_symbolView)
            m_symbolView->appendRow(row);
        output(QStringLiteral("变量%1.%2添加到OPCUA成功！").arg(row->groupName, row->varName));
    }
    if (!fresh.isEmpty())
        onProjectCompile(true);
}

// Brings the rows of the named groups in line with the project: rows whose variable still exists
// are refreshed, the others are removed from table, key list and view. A compile is asked for
// once, after the last group, and only if something relevant changed.
void COPCUA_Server::updateUaSymbolNotify(QList<QString> groups)
{
    bool changed = false;
    for (const QString& name : groups) {
        const QString group = name.toUpper();
        const auto rows = m_symbolRows.find(group);
        if (rows == m_symbolRows.end())
            continue;
        QMap<QString, QMap<QString, CBaseDB*>> published;
        const QStringList one{name};
        CAppGlobalFunc::GetOPCUAVarMap(published, &one);
        QStringList gone;
        if (published.contains(group)) {
            const QMap<QString, CBaseDB*> vars = published.value(group);
            for (auto it = rows->begin(); it != rows->end();) {
                OpcuaSymbolRow* row = it.value();
                CBaseDB* var = row ? vars.value(row->varName.toUpper(), nullptr) : nullptr;
                if (var) {
                    const int match = row->matchesDB(var);
                    // A differing comment (2) refreshes the row below but asks for no compile,
                    // since comments are not part of the generated records.
                    if (match == 1)
                        changed = true;
                    if (match != 0) {
                        // setFromDB resets the access right to its default. Outside the read-only
                        // area the earlier choice is put back: a row set to 0 would otherwise
                        // return as 1. Inside that area the 0 from setFromDB stands.
                        const quint8 writable = row->writable;
                        row->setFromDB(var);
                        if (row->area != OpcuaSymbolRow::kReadOnlyArea)
                            row->writable = writable;
                        if (m_symbolView)
                            m_symbolView->refreshRow(row);
                    }
                    ++it;
                    continue;
                }
                // The key has to be made before the row is deleted. An entry without a row is
                // named by its map key instead.
                const QString key = row ? MakeOpcuaSymbolKey(*row) : MakeOpcuaSymbolKey(group, it.key());
                m_symbolKeys.removeAll(key);
                gone << key;
                delete row;
                // erase() returns the next entry, so this path must not advance the iterator as
                // well; the refresh path does that itself.
                it = rows->erase(it);
            }
        } else {
            for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
                const QString key = it.value() ? MakeOpcuaSymbolKey(*it.value()) : MakeOpcuaSymbolKey(group, it.key());
                m_symbolKeys.removeAll(key);
                gone << key;
            }
            // Erasing the group frees the map but not the rows it points to, so they are deleted
            // first. The iterator rows is invalid after the erase.
            qDeleteAll(*rows);
            m_symbolRows.erase(rows);
        }
        if (!gone.isEmpty()) {
            changed = true;
            // The rows no longer exist at this point, which is why the view is given keys and not
            // pointers.
            if (m_symbolView)
                m_symbolView->removeRowsByKeys(gone);
        }
        if (!published.contains(group))
            changed = true;
    }
    if (changed && isOPCUASupported()) {
        onProjectCompile(true);
        // A zero timeout waits until control is back in the event loop. A further notification
        // before that restarts the timer, so a burst of changes leads to one timeout.
        m_compileTimer.start(0);
    }
}

// Acts only if the variable is published by this server under exactly that spelling. The project
// is then marked as modified and not compiled, and the station is set to a full compile.
void COPCUA_Server::SetOpcUaAllCompile(QString group, CBaseDB* var)
{
    if (group.isEmpty() || !var)
        return;
    const auto rows = m_symbolRows.constFind(group.toUpper());
    if (rows == m_symbolRows.cend())
        return;
    for (const OpcuaSymbolRow* row : *rows) {
        if (!row || row->varName != var->GetName())
            continue;
        CAppGlobalFunc::SetModifiedProjectFlag(1);
        CAppGlobalFunc::SetCompileProjectFlag(0);
        if (CStation* station = CAppGlobalFunc::GetStation())
            station->SetPrjFullCompile();
    }
}

void COPCUA_Server::OnSetPrjFullCpl()
{
    // A zero-interval timer that repeats would fire on every pass of the event loop, so it is
    // stopped first.
    m_compileTimer.stop();
    onProjectCompile(true);
}

// Writes the point table as XML through the same path as the compile, but without progress output
// and without the converter. Cancelling the file dialog ends silently; declining to overwrite is
// reported in the output window.
void COPCUA_Server::exportSelectedPointsXml()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    if (!main)
        return;
    const QString proposed = QStringLiteral("%1_%2").arg(
        CAppGlobalFunc::GetProjectName(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    const QStringList chosen =
        CAppGlobalFunc::gFileDialog(main, QStringLiteral("导出选中点表XML"), CAppGlobalFunc::GetProjectFileDir(),
                                    proposed, QStringLiteral("xml Files (*.xml)|*.xml||"), 1);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    if (QFile::exists(path) &&
        HWMessageBox(vp::ui::Icon::Question, QStringLiteral("请确认"),
                     QStringLiteral("文件【%1】已存在，是否覆盖？").arg(path), vp::ui::Yes | vp::ui::No) != vp::ui::Yes) {
        clearOutput();
        output(QStringLiteral("文件【%1】取消导出！").arg(path));
        return;
    }
    const QFileInfo info(path);
    // CollectOpcUaGroups joins folder and file name as they are, so the folder needs its closing
    // slash.
    const QString folder = info.path().isEmpty() ? QString() : info.path() + QLatin1Char('/');
    const QString file = info.fileName();
    if (folder.isEmpty() || file.isEmpty())
        return;
    // Success means the file is there: the run removes an earlier one first,
    // and a generator that could not write leaves none.
    const bool written = CollectOpcUaGroups(folder, file, false) && QFile::exists(path);
    clearOutput();
    output((written ? QStringLiteral("文件【%1】导出成功") : QStringLiteral("文件【%1】导出失败")).arg(path));
}

/*
 * Implements the result and debugging lists of the bottom docks. The syntax check, general output
 * and find windows connect to CDisplayInfoMgr in their constructors and are driven by its signals,
 * with the display mode deciding between clearing and adding. The breakpoint, call stack and watch
 * windows receive no messages: they rebuild their rows from the station or CAppGlobalFunc when
 * their refresh or load method is called, so they show the state of the last call.
 */
#include "OutputWindows.h"

#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CStation.h>

#include <QAction>

#include <QApplication>
#include <QHeaderView>

namespace {

// The focus often sits on a child, such as an open cell editor, so descendants count as well as
// the widget itself.
bool ownsFocus(const QWidget* w)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

}  // namespace

// --- syntax check ------------------------------------------------------------------------

CSyntaxCheckWin::CSyntaxCheckWin(QWidget* parent, QWidget* /*mainWin*/) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("syntaxCheckWin"));
    setRootIsDecorated(false);
    setHeaderLabels({QStringLiteral("描述"), QStringLiteral("POU")});
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
            &CSyntaxCheckWin::onDisplay);
}

bool CSyntaxCheckWin::HasSelectedItem() const
{
    return hasFocus() && currentItem() != nullptr;
}

void CSyntaxCheckWin::ClearInfo()
{
    // Rows and counters are reset together, as the counters describe the rows on show.
    clear();
    m_errors = 0;
    m_warnings = 0;
}

void CSyntaxCheckWin::onDisplay(CDisplayInfo& info)
{
    if (info.getDisplayMode() == vp::DisplayMode::Clear) {
        ClearInfo();
        return;
    }
    QString text = info.getDispalyMsg();
    QString pou;
    // An attached error supplies both text and POU and replaces the plain message. Messages
    // without one leave the POU column empty and are not counted.
    if (const CError* e = info.getCError()) {
        text = e->GetErrorContent();
        pou = e->GetElementPosition().GetPOUName();
        if (e->IsWarning())
            ++m_warnings;
        else
            ++m_errors;
    }
    auto* item = new QTreeWidgetItem({text, pou});
    // The row keeps its own copy of the error, so it stays readable through ErrorOfRow after the
    // message object is gone.
    if (const CError* e = info.getCError())
        item->setData(0, Qt::UserRole, QVariant::fromValue(*e));
    addTopLevelItem(item);
    scrollToItem(item);
}

bool CSyntaxCheckWin::ErrorOfRow(int row, CError& error) const
{
    // A row out of range yields null here, and the caller's error object stays untouched.
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    const QVariant data = item->data(0, Qt::UserRole);
    // Rows made from plain messages carry no data, so they end here.
    if (!data.canConvert<CError>())
        return false;
    error = data.value<CError>();
    return true;
}

// --- general output ------------------------------------------------------------------------

CComInfoWin::CComInfoWin(QWidget* parent, QWidget* /*mainWin*/) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("comInfoWin"));
    setReadOnly(true);
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow, this,
            &CComInfoWin::onDisplay);
}

void CComInfoWin::onDisplay(CDisplayInfo& info)
{
    switch (info.getDisplayMode()) {
    case vp::DisplayMode::Clear:
        clear();
        return;
    case vp::DisplayMode::Replace:
        setPlainText(info.getDispalyMsg());
        return;
    case vp::DisplayMode::ReplaceLast: {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        if (!document()->isEmpty()) {
            // Example: with lines A and B, the selection takes in B and the line break before it.
            // The newline inserted with the new text C puts that break back, giving A and C. An
            // empty document has no break to restore, hence the separate branch.
            cursor.select(QTextCursor::BlockUnderCursor);
            cursor.removeSelectedText();
            cursor.insertText(QStringLiteral("\n") + info.getDispalyMsg());
        } else {
            cursor.insertText(info.getDispalyMsg());
        }
        return;
    }
    // Every other mode adds the message as a new paragraph at the end.
    default:
        append(info.getDispalyMsg());
    }
}

// --- find results ------------------------------------------------------------------------

CFindInfoWin::CFindInfoWin(QWidget* parent, QWidget* /*mainWin*/) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("findInfoWin"));
    setRootIsDecorated(false);
    setHeaderHidden(true);
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this, &CFindInfoWin::onDisplay);
}

void CFindInfoWin::doClear()
{
    clear();
}

bool CFindInfoWin::hasFocusedChild() const
{
    return ownsFocus(this);
}

void CFindInfoWin::onDisplay(CDisplayInfo& info)
{
    if (info.getDisplayMode() == vp::DisplayMode::Clear) {
        doClear();
        return;
    }
    addTopLevelItem(new QTreeWidgetItem({info.getDispalyMsg()}));
}

// --- debugging views ------------------------------------------------------------------------

CBPDebugWin::CBPDebugWin(QWidget* parent, QWidget* /*mainWin*/) : QTableWidget(0, 4, parent)
{
    setObjectName(QStringLiteral("bpDebugWin"));
    setHorizontalHeaderLabels(
        {QStringLiteral("POU"), QStringLiteral("位置"), QStringLiteral("任务"), QStringLiteral("状态")});
    horizontalHeader()->setStretchLastSection(true);
    setEnabled(false);
}

CCallStackWin::CCallStackWin(QWidget* parent, QWidget* /*mainWin*/) : QTableWidget(0, 3, parent)
{
    setObjectName(QStringLiteral("callStackWin"));
    setHorizontalHeaderLabels({QStringLiteral("POU"), QStringLiteral("行"), QStringLiteral("实例")});
    horizontalHeader()->setStretchLastSection(true);
}

void CCallStackWin::RefreshCallStack()
{
    // The list has to be updated before it is read, or the table would show the entries of an
    // earlier call.
    CAppGlobalFunc::UpdateCallStackList();
    const QList<tagCallStackEntry>& entries = CAppGlobalFunc::GetCallStackEntries();
    // Dropping the rows also deletes their items, which the table owns from setItem on.
    setRowCount(0);
    for (const tagCallStackEntry& entry : entries) {
        const int row = rowCount();
        insertRow(row);
        setItem(row, 0, new QTableWidgetItem(entry.pouName));
        setItem(row, 1, new QTableWidgetItem(QString::number(entry.line)));
        setItem(row, 2, new QTableWidgetItem(entry.instanceName));
    }
}

void CCallStackWin::ClearCallStack()
{
    setRowCount(0);
}

CWatchWin::CWatchWin(QWidget* parent, QWidget* /*mainWin*/) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("watchWin"));
    setHeaderLabels({QStringLiteral("变量"), QStringLiteral("类型"), QStringLiteral("在线值")});
}

bool CWatchWin::HasFocus() const
{
    return ownsFocus(this);
}

void CBPDebugWin::RefreshBreakPointList()
{
    // Emptied before the station test, so that without a station no old breakpoints stay on show.
    setRowCount(0);
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    for (const _CBreakPointStruct* bp : *station->UserBPs().GetAllUserBreakPoint()) {
        const int row = rowCount();
        insertRow(row);
        setItem(row, 0, new QTableWidgetItem(bp->pou));
        setItem(row, 1, new QTableWidgetItem(QString::number(bp->line)));
        setItem(row, 3, new QTableWidgetItem(bp->enabled ? QStringLiteral("启用") : QStringLiteral("禁用")));
    }
}

void CBPDebugWin::ClearBreakPointList()
{
    setRowCount(0);
    setEnabled(false);
}

void CWatchWin::UpdateMenuState(int id, QAction* action)
{
    // A single command is available here; every other id is disabled, and a null action is
    // ignored.
    if (action)
        action->setEnabled(id == 20700);
}

void CWatchWin::LoadWatchGroup()
{
    clear();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    const QString group = QStringLiteral("Group1");
    // A reference to the map's own slot: a missing key is inserted with a null pointer, and the
    // assignment below stores the new list in the map. The key is "GROUP1", while the name list
    // gets "Group1". A second load finds the list, so the name is not appended twice.
    QStringList*& entries = station->WatchGroupMap()[group.toUpper()];
    if (!entries) {
        entries = new QStringList;
        station->WatchGroupNames().append(group);
    }
    // Iterating over a const view keeps the loop from detaching the shared list.
    for (const QString& entry : qAsConst(*entries))
        addTopLevelItem(new QTreeWidgetItem({entry}));
}

void CWatchWin::RemoveAllVars()
{
    // Removes the rows only. The station's list is not touched, so the next LoadWatchGroup shows
    // its entries again.
    clear();
}

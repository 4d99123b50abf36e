/*
 * Lists the station's user breakpoints in a table and runs the toolbar commands that add, delete,
 * switch and jump to them. The table is a copy: adding and the commands on all breakpoints rebuild
 * it from the station, while deleting or switching one patches just its row. Changes pass an
 * access check first and are then carried out by the main window. m_enabledCount has to match the
 * enabled icons shown, since UpdateActionState compares it with the row count to decide which
 * buttons are live, and so must run after rows, count or selection change.
 */
#include "CBPDebugWin.h"

#include "CEditorMainWin.h"
#include "CSyntaxCheckWin.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/UiHost.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CDlgNewBreakPoint.h>

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const char* const kEnableIcon = ":/ico/breakpoint/Enable.png";
const char* const kDisableIcon = ":/ico/breakpoint/Disable.png";
// The access level that may not change breakpoints.
constexpr int kRestrictedAccess = 1;

// Tooltip state is file-wide, so all tables of this class share the alternation flag and the last
// text.
bool g_bpTipFirstForm = true;
QString g_bpLastTip;

}  // namespace

namespace vp::dock {

const char* const kDebugTableStyle =
    "QTableWidget::item:hover{background:rgb(69, 187, 217);} "
    "QTableWidget::item:selected:active{background:rgb(63, 147, 168);} "
    "QTableWidget::item:selected:!active {background:rgb(169, 169, 169);};";
const char* const kDebugHeaderStyle = "QHeaderView::section{background-color:rgb(227,227,227);}";

// Makes two successive tips for the same text differ, since QToolTip does not move a tip whose
// text is unchanged. For MAIN the first call gives a space, MAIN and the character 0x7F, the next
// one 0x7F, MAIN and a space. The caller owns the flag, which is flipped on each call, and the
// result is then passed through the eliding helper, which works on the string in place.
QString AlternateToolTip(const QString& text, bool& firstForm)
{
    const QString wrapped = firstForm ? QLatin1Char(' ') + text + QChar(0x7F) : QChar(0x7F) + text + QLatin1Char(' ');
    firstForm = !firstForm;
    QString shown = wrapped;
    CAppGlobalFunc::ElidedToolTipText(shown);
    return shown;
}

void SetUpDebugTable(QTableWidget* table, const QStringList& headers)
{
    table->setShowGrid(false);
    // The column count has to be set before the labels, because QTableWidget labels only columns
    // that exist.
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setStyleSheet(QString::fromLatin1(kDebugHeaderStyle));
    table->setStyleSheet(QString::fromLatin1(kDebugTableStyle));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without mouse tracking, cellEntered would fire only while a button is held down, and hover
    // tooltips would not appear.
    table->setMouseTracking(true);
    table->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace vp::dock

using vp::dock::AlternateToolTip;

// --- table ------------------------------------------------------------------------------------

CBPTableWidget::CBPTableWidget(QWidget* parent) : QTableWidget(parent)
{
    // The column order is relied on elsewhere: 0 holds the state icon, 1 the POU name and 2 the
    // line number, and the window reads the name and line back by these indexes.
    vp::dock::SetUpDebugTable(this, {QStringLiteral("断点"), QStringLiteral("所属POU"), QStringLiteral("行位置")});
    verticalHeader()->setDefaultSectionSize(20);
    setColumnWidth(0, 100);
    setColumnWidth(1, 150);
    setColumnWidth(2, 150);
    connect(this, &QTableWidget::cellEntered, this, &CBPTableWidget::doShowToolTip);
}

// Gives the tip as it was last shown, padding characters included; it is empty after the mouse has
// entered a cell without text.
QString CBPTableWidget::LastToolTip()
{
    return g_bpLastTip;
}

// Icon cells are created with empty text, so entering column 0 hides the tip instead of showing an
// empty one.
void CBPTableWidget::doShowToolTip(int row, int col)
{
    const QTableWidgetItem* cell = item(row, col);
    if (!cell || cell->text().isEmpty()) {
        g_bpLastTip.clear();
        QToolTip::hideText();
        return;
    }
    g_bpLastTip = AlternateToolTip(cell->text(), g_bpTipFirstForm);
    QToolTip::showText(QCursor::pos(), g_bpLastTip);
}

// Reports the current row rather than the one under the pointer, so the value is -1 when the table
// has no current cell. The base handler is not called, so the standard double-click signals of the
// table are not emitted.
void CBPTableWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_doubleClickedRow = currentRow();
    emit doubleClickRow(m_doubleClickedRow);
}

void CBPTableWidget::keyPressEvent(QKeyEvent* event)
{
    // The base class moves the current cell first; the row selection that follows depends on the
    // new position.
    QTableWidget::keyPressEvent(event);
    SelectCurrentRowAfterKey(this, event);
}

// --- window -----------------------------------------------------------------------------------

CBPDebugWin::CBPDebugWin(QWidget* /*mainWin*/) : QWidget(nullptr)
{
    // The constructor argument is ignored and the widget starts without a parent, so whoever
    // places it in a layout or dock gives it one.
    setObjectName(QStringLiteral("bpDebugWin"));
    m_table = new CBPTableWidget(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setAttribute(Qt::WA_DeleteOnClose);
    // The order of these texts must match the indexes New, Delete, GoTo, Switch, DeleteAll,
    // EnableAll and DisableAll. The actions are appended in this order and later addressed by
    // index, so a swapped entry would put a label on the wrong command.
    const QStringList texts = {QStringLiteral("新建"),     QStringLiteral("删除"),     QStringLiteral("转到"),
                               QStringLiteral("使能/不使能"), QStringLiteral("全部删除"), QStringLiteral("全部使能"),
                               QStringLiteral("全部不使能")};
    for (const QString& text : texts) {
        auto* action = new QAction(QIcon(), text, this);
        m_actions << action;
        m_toolBar->addAction(action);
    }
    connect(m_actions[New], &QAction::triggered, this, &CBPDebugWin::AddBreakPoint);
    connect(m_actions[Delete], &QAction::triggered, this, &CBPDebugWin::DelBreakPoint);
    connect(m_actions[GoTo], &QAction::triggered, this, &CBPDebugWin::GoBreakPoint);
    connect(m_actions[Switch], &QAction::triggered, this, &CBPDebugWin::doBreakPointStatus);
    connect(m_actions[DeleteAll], &QAction::triggered, this, &CBPDebugWin::DelAllBreakPoint);
    connect(m_actions[EnableAll], &QAction::triggered, this, &CBPDebugWin::doAllBreakPointEnable);
    connect(m_actions[DisableAll], &QAction::triggered, this, &CBPDebugWin::doAllBreakPointDisable);

    m_notice = new QLabel(QStringLiteral("当前工程未编译或处于只读状态，请重新操作工程后再处理断点！"), this);
    m_notice->setStyleSheet(QStringLiteral("color:red"));
    m_notice->hide();

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_notice, 0, Qt::AlignHCenter);
    bar->addWidget(m_toolBar, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_table);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CBPDebugWin::doSelectChange);
    connect(m_table, &CBPTableWidget::doubleClickRow, this, &CBPDebugWin::doDoubleClickRow);
    // Needs the table and all actions to exist; with no rows yet, it leaves just the New action
    // enabled.
    UpdateActionState();
    // Usable only once a project in debug mode is compiled; the main window
    // enables it then.
    SetDebugEnable(false);
}

// Rebuilds the rows from the station's list, with row i showing breakpoint i, and recounts the
// enabled ones on the way. Without a station the old rows stay.
void CBPDebugWin::RefreshBreakPointList()
{
    m_enabledCount = 0;
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        const QList<_CBreakPointStruct*>* points = station->UserBPs().GetAllUserBreakPoint();
        if (!points)
            return;
        m_table->clearContents();
        const int n = points->size();
        m_table->setRowCount(n);
        // The base height of 20 is scaled and cut to a whole number: a factor of 1.5 gives 30,
        // 1.33 gives 26.
        const int height = int(20 * CAppGlobalFunc::getScreenDpi());
        for (int row = 0; row < n; ++row) {
            const _CBreakPointStruct* bp = points->at(row);
            const bool enabled = bp->enabled != 0;
            m_table->setItem(row, 0,
                             new QTableWidgetItem(QIcon(QString::fromLatin1(enabled ? kEnableIcon : kDisableIcon)),
                                                  QString()));
            if (enabled)
                ++m_enabledCount;
            m_table->setItem(row, 1, new QTableWidgetItem(bp->pou));
            m_table->setItem(row, 2, new QTableWidgetItem(QString::number(bp->line)));
            m_table->setRowHeight(row, height);
        }
    }
    UpdateActionState();
}

// Empties the view only; the station's breakpoints are untouched and come back with the next
// refresh. The count is reset together with the rows, before the buttons are updated.
void CBPDebugWin::ClearBreakPointList()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_enabledCount = 0;
    UpdateActionState();
}

// The red notice is visible exactly when the window is disabled. Disabling the widget also blocks
// the toolbar and table, whatever state UpdateActionState gave the single actions.
void CBPDebugWin::SetDebugEnable(bool enable)
{
    m_notice->setVisible(!enable);
    setEnabled(enable);
}

// Derives the button states from row count, enabled count and selection. With 3 rows and 1
// enabled, both commands for all breakpoints are live; with 3 enabled EnableAll goes grey, with 0
// DisableAll does.
void CBPDebugWin::UpdateActionState()
{
    const int rows = m_table->rowCount();
    m_actions[New]->setEnabled(true);
    if (rows == 0) {
        // Relies on Delete to DisableAll being consecutive indexes that cover everything but New.
        for (int i = Delete; i <= DisableAll; ++i)
            m_actions[i]->setEnabled(false);
        return;
    }
    const bool selected = !m_table->selectedItems().isEmpty();
    m_actions[DeleteAll]->setEnabled(true);
    m_actions[EnableAll]->setEnabled(m_enabledCount != rows);
    m_actions[DisableAll]->setEnabled(m_enabledCount != 0);
    m_actions[Delete]->setEnabled(selected);
    m_actions[GoTo]->setEnabled(selected);
    m_actions[Switch]->setEnabled(selected);
}

// Returns true when the command must stop, after telling the user why, so callers return on true
// without a message of their own.
bool CBPDebugWin::RefuseWithoutAccess()
{
    if (CAppGlobalFunc::getOnlineAccess() != kRestrictedAccess)
        return false;
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Info;
    prompt.title = QStringLiteral("提示");
    prompt.text = QStringLiteral("权限不足！");
    prompt.buttons = vp::ui::Ok;
    vp::ui::host().message(prompt);
    return true;
}

// Reads the breakpoint from the table cells, not from the station. Selection is by single row, so
// the first selected item is enough to find it. Use the output arguments only when the result is
// true, since row may already be set on failure.
bool CBPDebugWin::SelectedBreakPoint(int& row, QString& pou, int& line) const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return false;
    row = selected.first()->row();
    const QTableWidgetItem* name = m_table->item(row, 1);
    const QTableWidgetItem* at = m_table->item(row, 2);
    if (!name || !at)
        return false;
    pou = name->text();
    line = at->text().toInt();
    return true;
}

void CBPDebugWin::AddBreakPoint()
{
    if (RefuseWithoutAccess())
        return;
    CDlgNewBreakPoint dialog(nullptr);
    dialog.addPOUInfo();
    dialog.addPositionInfo();
    // An accepted dialog without a POU name counts as cancelled.
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted || dialog.getPouName().isEmpty())
        return;
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win))
        return;
    // The dialog lists the names as the tree shows them; the POU container
    // keys them upper-cased.
    const QString pou = dialog.getPouName();
    const int line = dialog.m_iLine;
    if (win->AddNewBreakPoint(pou.toUpper(), line)) {
        RefreshBreakPointList();
        return;
    }
    // The failed add does not say why, so the station's list is searched to choose between
    // "already there" and "cannot be set here". Names are compared without regard to case, because
    // pou still has the dialog's spelling.
    CStation* station = CAppGlobalFunc::GetStation();
    bool exists = false;
    if (station)
        for (const _CBreakPointStruct* bp : *station->UserBPs().GetAllUserBreakPoint())
            exists = exists || (bp->line == line && bp->pou.compare(pou, Qt::CaseInsensitive) == 0);
    vp::ui::information(this, QStringLiteral("提示"),
                        exists ? QStringLiteral("%1第%2行已有断点。").arg(pou).arg(line)
                               : QStringLiteral("无法在%1第%2行设置断点。").arg(pou).arg(line));
}

// The order of the tests matters: the access check comes first, so a restricted user sees the
// refusal even with nothing selected. The arguments may be used only when all three tests pass.
bool CBPDebugWin::SelectedEdit(int& row, QString& pou, int& line, CEditorMainWin*& win)
{
    return !RefuseWithoutAccess() && SelectedBreakPoint(row, pou, line) && GetEditorMainWin(win);
}

void CBPDebugWin::DelBreakPoint()
{
    int row = -1;
    QString pou;
    int line = 0;
    CEditorMainWin* win = nullptr;
    if (SelectedEdit(row, pou, line, win)) {
        // The state has to be read before the deletion, as the entry can no longer be relied on
        // afterwards. It decides whether m_enabledCount drops along with the row.
        bool wasEnabled = false;
        if (CStation* station = CAppGlobalFunc::GetStation())
            for (const _CBreakPointStruct* bp : *station->UserBPs().GetAllUserBreakPoint())
                if (bp->line == line && bp->pou.compare(pou, Qt::CaseInsensitive) == 0) {
                    wasEnabled = bp->enabled != 0;
                    break;
                }
        if (win->DelBreakPointOfPou(pou, line)) {
            m_table->removeRow(row);
            if (wasEnabled)
                --m_enabledCount;
        }
    }
    // Removing a selected row can trigger a selection update while the count is still the old one;
    // this last call sets the buttons from the final values.
    UpdateActionState();
}

void CBPDebugWin::doBreakPointStatus()
{
    int row = -1;
    QString pou;
    int line = 0;
    CEditorMainWin* win = nullptr;
    if (SelectedEdit(row, pou, line, win)) {
        bool enabled = false;
        // The enabled argument receives the new state, which drives both the icon and the count.
        // With 3 rows and 2 enabled, switching on the third makes 3, and EnableAll goes grey.
        if (win->SwitchBreakPointOfPou(pou, line, enabled)) {
            m_table->item(row, 0)->setIcon(QIcon(QString::fromLatin1(enabled ? kEnableIcon : kDisableIcon)));
            m_enabledCount += enabled ? 1 : -1;
        }
    }
    UpdateActionState();
}

void CBPDebugWin::DelAllBreakPoint()
{
    if (RefuseWithoutAccess())
        return;
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Question;
    prompt.title = QStringLiteral("请确认");
    prompt.text = QStringLiteral("确定清除所有断点！");
    prompt.buttons = vp::ui::Yes | vp::ui::No;
    if (vp::ui::host().message(prompt) == vp::ui::No)
        return;
    CEditorMainWin* win = nullptr;
    if (GetEditorMainWin(win)) {
        win->DelAllUserBreakPoints();
        // Rebuilt from the station rather than simply cleared, so the table shows whatever the
        // station holds after the call.
        RefreshBreakPointList();
    }
}

void CBPDebugWin::doAllBreakPointEnable()
{
    RunOnAll(&CEditorMainWin::EnableAllUserBreakPoints);
}

void CBPDebugWin::doAllBreakPointDisable()
{
    RunOnAll(&CEditorMainWin::DisableAllUserBreakPoints);
}

// Shared path of the two commands that enable or disable all breakpoints; the operation is passed
// as a pointer to a main window method. Its result is not used: the table is rebuilt either way,
// so icons and count follow the station's actual state.
void CBPDebugWin::RunOnAll(bool (CEditorMainWin::*operation)())
{
    if (RefuseWithoutAccess())
        return;
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win))
        return;
    (win->*operation)();
    RefreshBreakPointList();
}

// Opens the editor at the selected breakpoint. It changes no breakpoint, so there is no access
// check, and it returns silently when the target cannot be found or opened.
void CBPDebugWin::GoBreakPoint()
{
    int row = -1;
    QString name;
    int line = 0;
    CEditorMainWin* win = nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!GetEditorMainWin(win) || !station || !SelectedBreakPoint(row, name, line))
        return;
    QString actionName;
    // A dotted name is an action inside a POU: SFC1.A1 has its dot at index 4, so name becomes
    // SFC1 while actionName keeps the full SFC1.A1 for the action lookup below.
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        actionName = name;
        name = name.left(dot);
    }
    const QString upper = name.toUpper();
    // The project's own POUs are searched first, so they win over a library POU of the same name.
    CPOU* pou = station->POUs().Lookup(upper);
    if (!pou) {
        // A library POU opens unless its library is a system library.
        CBaseLibContainer* libs = station->GetBaseLibContainer();
        QString libFile;
        CPOU* libPou = nullptr;
        if (!libs || !libs->GetPOUAndLibName(upper, libFile, libPou) || !libPou ||
            CAppGlobalFunc::IsSysLibFile(libFile))
            return;
        pou = libPou;
    }
    CProMgrDockWin* tree = win->GetProMgrDockWin();
    if (!tree)
        return;
    // An ST POU is opened itself, while in an SFC POU the line belongs to one of its actions. For
    // other languages nothing is opened.
    if (pou->GetPOULanguage() == vp::PouLang::ST) {
        tree->OpenPou(pou);
        if (auto* st = dynamic_cast<CSTPOU*>(pou))
            st->GoToElementPosition(line);
    } else if (pou->GetPOULanguage() == vp::PouLang::SFC) {
        CPOU* action = nullptr;
        // The action must exist, be written in ST and be present in the project tree; otherwise
        // the command ends without opening the parent POU instead.
        if (!pou->GetActionPOU(actionName.toUpper(), action) || !action ||
            action->GetPOULanguage() != vp::PouLang::ST || !pou->IsActionPOUInProManagerTree(action))
            return;
        tree->OpenPou(action);
        // The jump comes after OpenPou, and the cast guards it: if the object is not a CSTPOU, the
        // action is opened without moving to the line.
        if (auto* st = dynamic_cast<CSTPOU*>(action))
            st->GoToElementPosition(line);
    }
}

void CBPDebugWin::doSelectChange()
{
    UpdateActionState();
}

void CBPDebugWin::doDoubleClickRow(int) {}

/*
 * Turns the records sent by CDisplayInfoMgr into table rows, counts and filters them by kind, and
 * jumps to the place a row refers to. A record passes from doUpateDispInfo to AddInfoRow, which
 * stores its CError and count kind on the item in column 0; filtering and jumping later read that
 * item, not the record. The table replaces Qt's mouse press handling and reports presses and
 * double clicks by signals. doDoubleClickRow picks a GoTo method by module type, which hands over
 * to vp::dock. m_counts must change together with the rows, since the label is built from it.
 */
#include "CSyntaxCheckWin.h"

#include "ElementJump.h"
#include "FrameHelpers.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The record's display kind. Qt::UserRole itself holds the CError, so the extra roles start one
// above it.
constexpr int kKindRole = Qt::UserRole + 1;
// What the row counts as (CSyntaxCheckWin::RowKind), kept for re-filtering.
constexpr int kCountRole = Qt::UserRole + 2;

// Used for the empty label and for updates alike; 2, 1 and 5 give "  2 错误  1 警告  5 消息".
QString countText(int errors, int warnings, int messages)
{
    return QStringLiteral("  %1 错误  %2 警告  %3 消息").arg(errors).arg(warnings).arg(messages);
}

}  // namespace

// --- table ------------------------------------------------------------------------------------

CSyntaxTableWidget::CSyntaxTableWidget(QWidget* parent) : QTableWidget(parent) {}

void CSyntaxTableWidget::InitTable()
{
    setShowGrid(false);
    // In this mode selectRow adds to the selection, so callers clear it first to end up with a
    // single row.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setColumnCount(3);
    setHorizontalHeaderLabels({QStringLiteral("描述"), QStringLiteral("对象"), QStringLiteral("位置")});
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setDefaultSectionSize(200);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // The description gets 750 pixels, the object keeps the default 200 and the position stretches
    // over the rest.
    horizontalHeader()->resizeSection(0, 750);
    horizontalHeader()->setStretchLastSection(true);
    // Without tracking, entered and viewportEntered would not arrive while no button is held, and
    // the tooltips depend on them.
    setMouseTracking(true);
    connect(this, &QTableWidget::entered, this, &CSyntaxTableWidget::onShowToolTip);
    connect(this, &QTableWidget::viewportEntered, this, &CSyntaxTableWidget::onEnterView);
}

void CSyntaxTableWidget::onShowToolTip(QModelIndex index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

// viewportEntered carries no index, so it is worked out from the cursor position; over empty space
// the index is invalid.
void CSyntaxTableWidget::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(indexAt(viewport()->mapFromGlobal(QCursor::pos())));
}

// The base class is not called, so its own selection handling does not run on a press. Other
// buttons leave selection and current row as they are.
void CSyntaxTableWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    clearSelection();
    const int row = rowAt(event->pos().y());
    if (row >= 0 && row < rowCount()) {
        // NoUpdate moves the current cell without touching the selection; mouseDoubleClickEvent
        // later relies on this current row.
        setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
        selectRow(row);
    } else {
        // With no current index, currentRow() is -1, so a double click below the rows finds no
        // item and does nothing.
        setCurrentIndex(QModelIndex());
    }
    // Sent after the selection is settled; the row is -1 when the press was below the rows.
    if (event->button() == Qt::RightButton)
        emit RightClickRow(row);
}

// The press has already settled the selection, so the release is swallowed and the base class does
// not emit clicked.
void CSyntaxTableWidget::mouseReleaseEvent(QMouseEvent*) {}

// Qt delivers a normal press before the double click, so the current row is already the one under
// the mouse.
void CSyntaxTableWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClickRow(currentRow());
}

// Must keep forwarding: the base class emits the entered signals behind the tooltips from here.
void CSyntaxTableWidget::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseMoveEvent(event);
}

// The base class has to move the current cell first, because the helper selects whatever row is
// current afterwards.
void CSyntaxTableWidget::keyPressEvent(QKeyEvent* event)
{
    QTableWidget::keyPressEvent(event);
    SelectCurrentRowAfterKey(this, event);
}

void CSyntaxTableWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
}

void SelectCurrentRowAfterKey(QTableWidget* table, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return;
    const int row = table->currentRow();
    if (row < 0)
        return;
    // Otherwise the rows passed on the way would stay selected in a multi-selection table.
    table->clearSelection();
    table->selectRow(row);
}

// --- window -----------------------------------------------------------------------------------

CSyntaxCheckWin::CSyntaxCheckWin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syntaxCheckWin"));
    InitUi();
    // Connected after InitUi, because the slot writes to the table and the label at once.
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
            &CSyntaxCheckWin::doUpateDispInfo);
}

void CSyntaxCheckWin::InitUi()
{
    setStyleSheet(TreeStyleSheet());
    m_errorBox = new QCheckBox(QStringLiteral("错误"), this);
    m_warningBox = new QCheckBox(QStringLiteral("警告"), this);
    m_messageBox = new QCheckBox(QStringLiteral("消息"), this);
    for (QCheckBox* box : {m_errorBox, m_warningBox, m_messageBox})
        box->setChecked(true);
    m_clear = new QPushButton(QStringLiteral("清除"), this);
    m_clear->setFixedHeight(20);
    m_label = new QLabel(countText(0, 0, 0), this);
    m_table = new CSyntaxTableWidget(this);
    m_table->InitTable();

    // The filters, the clear button and the counts stand above the table.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(8);
    bar->addWidget(m_errorBox);
    bar->addWidget(m_warningBox);
    bar->addWidget(m_messageBox);
    bar->addWidget(m_clear);
    bar->addWidget(m_label);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_table);

    // clicked, unlike toggled, does not fire on setChecked; code that sets a box itself must call
    // doFilterInfo.
    for (QCheckBox* box : {m_errorBox, m_warningBox, m_messageBox})
        connect(box, &QCheckBox::clicked, this, &CSyntaxCheckWin::doFilterInfo);
    connect(m_clear, &QPushButton::clicked, this, &CSyntaxCheckWin::doClear);
    connect(m_table, &CSyntaxTableWidget::doubleClickRow, this, &CSyntaxCheckWin::doDoubleClickRow);
    connect(m_table, &CSyntaxTableWidget::RightClickRow, this, &CSyntaxCheckWin::doRightClickRow);
}

QCheckBox* CSyntaxCheckWin::FilterBox(RowKind kind) const
{
    switch (kind) {
    case ErrorRow: return m_errorBox;
    case WarningRow: return m_warningBox;
    default: return m_messageBox;
    }
}

// Decided by the CError, not by the display kind that sets the colour. No CError or index 0 counts
// as a message; index 3673 counts as a warning with the warning mark and as an error without it.
CSyntaxCheckWin::RowKind CSyntaxCheckWin::KindOf(const CDisplayInfo& info)
{
    const CError* error = info.getCError();
    if (!error || error->GetErrorIndex() == 0)
        return MessageRow;
    return error->GetWarningMark() ? WarningRow : ErrorRow;
}

CSyntaxCheckWin::RowKind CSyntaxCheckWin::KindOfRow(int row) const
{
    const QTableWidgetItem* item = m_table->item(row, 0);
    return item ? RowKind(item->data(kCountRole).toInt()) : MessageRow;
}

int CSyntaxCheckWin::RowCount() const
{
    return m_table->rowCount();
}

QString CSyntaxCheckWin::RowText(int row) const
{
    const QTableWidgetItem* item = m_table->item(row, 0);
    return item ? item->text() : QString();
}

// The output argument is left untouched when the result is false.
bool CSyntaxCheckWin::ErrorOfRow(int row, CError& error) const
{
    const QTableWidgetItem* item = m_table->item(row, 0);
    if (!item)
        return false;
    const QVariant data = item->data(Qt::UserRole);
    if (!data.canConvert<CError>())
        return false;
    error = data.value<CError>();
    return true;
}

bool CSyntaxCheckWin::HasSelectedItem() const
{
    return m_table->hasFocus() && m_table->currentItem() != nullptr;
}

void CSyntaxCheckWin::ClearInfo()
{
    m_counts[ErrorRow] = m_counts[WarningRow] = m_counts[MessageRow] = 0;
    // Removing from the end keeps the indexes of the remaining rows valid.
    for (int row = m_table->rowCount() - 1; row >= 0; --row)
        m_table->removeRow(row);
    m_label->setText(countText(0, 0, 0));
}

void CSyntaxCheckWin::UpdateLabel()
{
    m_label->setText(countText(m_counts[ErrorRow], m_counts[WarningRow], m_counts[MessageRow]));
}

// Works from the kind stored on each row and only hides or shows; hidden rows stay in the counts.
void CSyntaxCheckWin::doFilterInfo()
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_table->setRowHidden(row, !FilterBox(KindOfRow(row))->isChecked());
}

void CSyntaxCheckWin::doClear()
{
    ClearInfo();
}

void CSyntaxCheckWin::doRightClickRow(int row)
{
    m_rightRow = row;
}

// The parent is raised for clear records too, and the label is refreshed after either outcome.
void CSyntaxCheckWin::doUpateDispInfo(CDisplayInfo& info)
{
    if (QWidget* dock = parentWidget())
        dock->raise();
    AddInfoRow(info);
    UpdateLabel();
}

// Clear empties the list and adds nothing. ReplaceLast drops the last row and then appends as
// usual: with 3 rows, row 2 goes and the new one becomes row 2. On an empty list it simply
// appends.
void CSyntaxCheckWin::AddInfoRow(CDisplayInfo& info)
{
    const int mode = info.getDisplayMode();
    if (mode == vp::DisplayMode::Clear) {
        ClearInfo();
        return;
    }
    if (mode == vp::DisplayMode::ReplaceLast && m_table->rowCount() > 0) {
        const int last = m_table->rowCount() - 1;
        // The count is taken back before the removal, since removeRow deletes the item that holds
        // the kind.
        --m_counts[KindOfRow(last)];
        m_table->removeRow(last);
    }
    const RowKind kind = KindOf(info);
    auto* item = new QTableWidgetItem(QIcon(), info.getDispalyMsg());
    if (info.getCError())
        item->setData(Qt::UserRole, QVariant::fromValue(*info.getCError()));
    item->setData(kKindRole, int(info.getErrorType()));
    item->setData(kCountRole, int(kind));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Other display kinds keep the default text colour.
    if (info.getErrorType() == vp::DisplayKind::Error) {
        const bool warning = info.getCError() && info.getCError()->GetWarningMark();
        item->setForeground(warning ? QColor(0, 0, 255) : QColor(255, 0, 0));
    }
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The table takes ownership of the item, which stays valid for the reads below.
    m_table->setItem(row, 0, item);
    // What the message is about and where: the element (the record's own
    // words for it, e.g. "转换 Trans1") and its POU or module, so that a
    // message whose text is general still names them.
    if (const CError* error = info.getCError()) {
        const CElementPosition& at = error->GetElementPosition();
        const QString module = at.GetModuleName().trimmed();
        QString object = error->GetAuxilizryInfoStr().trimmed();
        if (object.isEmpty())
            object = module;
        QString place = module;
        short line = 0;
        short column = 0;
        at.GetSTRowNOAndColumnNO(line, column);
        if (!module.isEmpty() && at.GetModuleType() == vp::ModuleType::STText && line > 0)
            place += QStringLiteral(" 第%1行").arg(line);
        // These cells carry text and colour only; the data roles stay on column 0. A row without a
        // CError has no items here.
        for (const auto& cell : {qMakePair(1, object), qMakePair(2, place)}) {
            auto* text = new QTableWidgetItem(cell.second);
            text->setFlags(text->flags() & ~Qt::ItemIsEditable);
            text->setForeground(item->foreground());
            m_table->setItem(row, cell.first, text);
        }
    }
    ++m_counts[kind];
    // Only the new row needs checking, as earlier ones were filtered on arrival or by
    // doFilterInfo. It is counted even when hidden.
    if (!FilterBox(kind)->isChecked())
        m_table->setRowHidden(row, true);
    m_table->scrollToBottom();
    // A long check runs without the event loop: the table is painted at once
    // so that its rows show up meanwhile, but at most every 40 ms, so that
    // thousands of messages do not cost a paint each.
    if (!m_lastPaint.isValid() || m_lastPaint.elapsed() >= 40) {
        m_table->viewport()->repaint();
        // Restarted after painting, so the 40 ms run from the end of the last paint.
        m_lastPaint.start();
    } else {
        // Leaves a paint pending for the event loop, so the last rows of a burst still show up.
        m_table->viewport()->update();
    }
}

void CSyntaxCheckWin::contextMenuEvent(QContextMenuEvent* event)
{
    if (!CAppGlobalFunc::GetStation() || !CAppGlobalFunc::getProjectOrLibOpenState())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("清除"), this, &CSyntaxCheckWin::doClear);
    menu.exec(event->globalPos());
}

// A row without a CError goes on with a default-constructed one. The error is a local copy, so the
// pointer given to the GoTo methods is valid only during the call.
void CSyntaxCheckWin::doDoubleClickRow(int row)
{
    QTableWidgetItem* item = m_table->item(row, 0);
    if (!item)
        return;
    const QVariant data = item->data(Qt::UserRole);
    CError error = data.canConvert<CError>() ? data.value<CError>() : CError();
    if (!CAppGlobalFunc::GetStation())
        return;
    switch (error.GetElementPosition().GetModuleType()) {
    case vp::ModuleType::LDElement: GoToLDError(&error); break;
    case vp::ModuleType::STText:
    case vp::ModuleType::ILText: GoToSTError(&error); break;
    case vp::ModuleType::CFCElement: GoToCFCError(&error); break;
    case vp::ModuleType::SFCElement: GoToSFCError(&error); break;
    case vp::ModuleType::Hardware: GoToHWError(&error); break;
    case vp::ModuleType::GlobalVar:
    case vp::ModuleType::GroupVar: GoToGlobalVarError(&error); break;
    case vp::ModuleType::LocalVar: GoToLocalVarError(&error); break;
    default: break;
    }
}

void CSyntaxCheckWin::GoToHWError(CError* pOutputInfo)
{
    // 3673 ("设备%1缺少配置信息！") has no element to show.
    if (!pOutputInfo || pOutputInfo->GetErrorIndex() == 3673)
        return;
    vp::dock::GoToHardware(&pOutputInfo->GetElementPosition(), pOutputInfo);
}

void CSyntaxCheckWin::GoToGlobalVarError(CError* pOutputInfo)
{
    if (pOutputInfo)
        vp::dock::GoToGlobalVar(&pOutputInfo->GetElementPosition());
}

// The POU's language picks the handler. The module name is looked up in upper case, "Main" as
// "MAIN"; without a station or a matching POU nothing happens.
void CSyntaxCheckWin::GoToLocalVarError(CError* pOutputInfo)
{
    if (!pOutputInfo)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = station ? station->POUs().Lookup(pOutputInfo->GetElementPosition().GetModuleName().toUpper())
                        : nullptr;
    if (!pou)
        return;
    switch (pou->GetPOULanguage()) {
    case vp::PouLang::LD: GoToLDLocalVarError(pOutputInfo); break;
    case vp::PouLang::CFC: GoToCFCLocalVarError(pOutputInfo); break;
    case vp::PouLang::SFC: GoToSFCLocalVarError(pOutputInfo); break;
    case vp::PouLang::ST:
    case vp::PouLang::IL: GoToSTLocalVarError(pOutputInfo); break;
    default: break;
    }
}

// The ST, CFC and SFC variants forward here, so a change affects all four, and this null check
// covers them.
void CSyntaxCheckWin::GoToLDLocalVarError(CError* pOutputInfo)
{
    if (pOutputInfo)
        vp::dock::GoToLocalVar(&pOutputInfo->GetElementPosition());
}

void CSyntaxCheckWin::GoToSTLocalVarError(CError* pOutputInfo)
{
    GoToLDLocalVarError(pOutputInfo);
}

void CSyntaxCheckWin::GoToCFCLocalVarError(CError* pOutputInfo)
{
    GoToLDLocalVarError(pOutputInfo);
}

void CSyntaxCheckWin::GoToSFCLocalVarError(CError* pOutputInfo)
{
    GoToLDLocalVarError(pOutputInfo);
}

// ST and CFC errors come through here as well; SFC has its own jump in GoToSFCError.
void CSyntaxCheckWin::GoToLDError(CError* pOutputInfo)
{
    if (pOutputInfo)
        vp::dock::GoToPouElement(&pOutputInfo->GetElementPosition(), pOutputInfo);
}

void CSyntaxCheckWin::GoToSTError(CError* pOutputInfo)
{
    GoToLDError(pOutputInfo);
}

void CSyntaxCheckWin::GoToCFCError(CError* pOutputInfo)
{
    GoToLDError(pOutputInfo);
}

void CSyntaxCheckWin::GoToSFCError(CError* pOutputInfo)
{
    if (pOutputInfo)
        vp::dock::GoToSfcElement(&pOutputInfo->GetElementPosition(), pOutputInfo);
}

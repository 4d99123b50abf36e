/*
 * Fills a table with the call chain the station holds and opens the code behind a row on a double
 * click. RefreshCallStack decodes each station record into a POU name, a line and an FB instance
 * and writes them as cell text. The cells then act as the store: mouseDoubleClickEvent reads name
 * and line back from them and hands them to GoToCallPosition. A dotted name means an SFC action,
 * so lookups take the part before the dot first and then search for the action inside that POU.
 */
#include "CCallStackWin.h"

#include "CBPDebugWin.h"
#include "CEditorMainWin.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Both are shared by all tables of this class; the flag flips with each tip, so neighbouring cells
// with equal text still get a new one.
bool g_stackTipFirstForm = true;
QString g_stackLastTip;

const QString kTaskLabel = QStringLiteral("任务名称:");

// The name of the POU of a POU code (4 * index + 4), upper-cased.
QString pouNameOfCode(quint16 code)
{
    // Code 4 is index 0 and code 12 is (12 - 4) / 4 = 2. Code 0 gives -1, which the cast wraps to
    // 65535.
    const quint16 index = quint16((int(code) - 4) / 4);
    return CAppGlobalFunc::GetPouNameByPouIndex(int(index)).toUpper();
}

QString beforeDot(const QString& name)
{
    // "MAIN.ACT1" gives "MAIN"; a name without a dot comes back whole.
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

}  // namespace

namespace vp::dock {

int ShownLine(const QString& pouName, int line)
{
    // A halt at the end of a POU (a step past its last statement) carries no
    // line of its own: it is shown at the last line of the POU's text.
    if (line != 0xFFFF)
        return line;
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = station ? station->POUs().Lookup(beforeDot(pouName).toUpper()) : nullptr;
    // The lookup above found only the SFC POU; a dotted name needs the action's own text. If the
    // action is not found, pou becomes null and the result is 0.
    if (pou && pouName.contains(QLatin1Char('.'))) {
        CPOU* child = nullptr;
        pou = pou->GetActionPOU(pouName.toUpper(), child) ? child : nullptr;
    }
    // The cast of a null pointer is null too, so a missing POU and one without ST text both end
    // here.
    const auto* st = dynamic_cast<const CSTPOU*>(pou);
    if (!st)
        return 0;
    // Trailing blank lines do not count: "a\nb\n\n" splits into four entries and gives 2. One
    // entry is kept, so an empty text gives 1.
    QStringList lines = st->getSTCode().split(QLatin1Char('\n'));
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.size();
}

}  // namespace vp::dock

// --- table ------------------------------------------------------------------------------------

CCallStackTable::CCallStackTable(QWidget* parent) : QTableWidget(parent)
{
    vp::dock::SetUpDebugTable(this, {QStringLiteral("序号"), QStringLiteral("POU名称"), QStringLiteral("行号"),
                                     QStringLiteral("实例名称")});
    connect(this, &QTableWidget::cellEntered, this, &CCallStackTable::doShowPouNameTip);
}

QString CCallStackTable::LastToolTip()
{
    return g_stackLastTip;
}

void CCallStackTable::doShowPouNameTip(int row, int col)
{
    // Only the POU name column has a tip; entering another column hides the one still showing.
    const QTableWidgetItem* cell = col == 1 ? item(row, col) : nullptr;
    if (!cell) {
        g_stackLastTip.clear();
        QToolTip::hideText();
        return;
    }
    g_stackLastTip = vp::dock::AlternateToolTip(cell->text(), g_stackTipFirstForm);
    QToolTip::showText(QCursor::pos(), g_stackLastTip);
}

void CCallStackTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without a current row this is -1, item() returns null and nothing is opened.
    const int row = currentRow();
    const QTableWidgetItem* name = item(row, 1);
    const QTableWidgetItem* line = item(row, 2);
    if (name && line)
        GoToCallPosition(name->text(), line->text().toInt());
}

bool CCallStackTable::GoToCallPosition(const QString& name, int line)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Cut at the dot and upper-cased, so the comparison below can match only a row whose name has
    // no dot.
    QString executing;
    if (station && station->GetCurrentExeBP())
        executing = beforeDot(pouNameOfCode(station->GetCurrentExeBP()->GetPouIndex()));
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win) || !station)
        return false;
    // The name is looked up in the case it comes in; rows filled by RefreshCallStack are already
    // upper-cased.
    CPOU* pou = station->POUs().Lookup(beforeDot(name));
    if (!pou)
        return false;
    if (pou->GetPOULanguage() == vp::PouLang::ST) {
        win->doNewWorkWin(pou->GetPOUName(), 20, vp::PouLang::ST);
        auto* st = dynamic_cast<CSTPOU*>(pou);
        if (!st)
            return false;
        st->GoToElementPosition(line);
        if (name == executing)
            st->GoToCurExeLine();
        return true;
    }
    // Besides ST, only an SFC POU can lead to text, through its ST actions; other languages are
    // refused.
    if (pou->GetPOULanguage() != vp::PouLang::SFC)
        return false;
    CPOU* action = nullptr;
    // The null test must stay ahead of the calls on action. An action that is no longer in the
    // project tree is refused, as is one not written in ST.
    if (!pou->GetActionPOU(name.toUpper(), action) || !action || action->GetPOULanguage() != vp::PouLang::ST ||
        action->GetPOUType() != vp::PouType::Action || !pou->IsActionPOUInProManagerTree(action))
        return false;
    win->doNewWorkWin(pou->GetPOUName(), 20, vp::PouLang::ST);
    win->doNewWorkWin(action->GetPOUName(), 20, vp::PouLang::ST);
    if (auto* st = dynamic_cast<CSTPOU*>(action))
        st->GoToElementPosition(line);
    return true;
}

// --- window -----------------------------------------------------------------------------------

CCallStackWin::CCallStackWin(QWidget* /*mainWin*/) : QWidget(nullptr)
{
    // The main window argument is ignored and the widget starts without a parent, so whoever
    // creates it must place or delete it.
    setObjectName(QStringLiteral("callStackWin"));
    m_table = new CCallStackTable(this);
    m_label = new QLabel(kTaskLabel, this);
    m_label->setMargin(5);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_label, 0, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_table);
}

void CCallStackWin::RefreshCallStack()
{
    // Cleared before the station test, so no old task name stays when there is no station.
    m_label->clear();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    m_label->setText(kTaskLabel + station->DebugTaskName());
    // This deletes the old items but keeps the rows; setRowCount then fits their number, and
    // setItem gives the table ownership of the new items.
    m_table->clearContents();
    const QList<tagCallStackRec>& entries = station->CallStackList();
    const int n = entries.size();
    m_table->setRowCount(n);
    for (int row = 0; row < n; ++row) {
        const tagCallStackRec& entry = entries.at(row);
        const QString name = pouNameOfCode(quint16(entry.w0 & 0xFFFF));
        quint16 area = 0;
        quint32 offset = 0;
        QString instance;
        // If the address cannot be resolved, instance stays empty and the row is still shown.
        if (CAppGlobalFunc::GetVarInfobyAddress(entry.w3, area, offset))
            CAppGlobalFunc::LookupFBInstanceDB(beforeDot(name), area, offset, instance);
        m_table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_table->setItem(row, 1, new QTableWidgetItem(name));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::number(vp::dock::ShownLine(name, int(entry.w0 >> 16)))));
        m_table->setItem(row, 3, new QTableWidgetItem(instance));
    }
}

int CCallStackWin::ClearCallStack()
{
    const int rows = m_table->rowCount();
    // Removing from the last row up keeps the remaining indexes valid. The task label is not
    // touched.
    for (int row = rows - 1; row >= 0; --row)
        m_table->removeRow(row);
    return rows;
}

// Printing of the current work window: the hardware tree as a drawing,
// the global-variable table as a ruled table, an ST POU as text.

#include "CEditorMainWin.h"

#include "TablePrinter.h"
#include "projecttree/CProMgrDockWin.h"

#include <base/Local8.h>
#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VarContainers.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CVarBaseView.h>

#include <QAbstractItemView>
#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTextDocument>

#include <iterator>

namespace {

// "%-33s\n" over the title's local 8-bit (GBK) bytes, as the field is
// counted in the printed text's own encoding.
QString header(const QString& title)
{
    // Pads by encoded bytes, not by characters: "变量" is 2 characters but 4 bytes in GBK, so 29
    // spaces follow it. qMax keeps the count from going negative, so a title longer than 33 bytes
    // is written whole, as printf would do.
    const int bytes = vp::local8::byteLength(title);
    return title + QString(qMax(0, 33 - bytes), QLatin1Char(' ')) + QLatin1Char('\n');
}

void appendVars(QString& text, const QList<CBaseDB*>& vars)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a variable's name is
    // not taken for a place marker.
    for (const CBaseDB* v : vars)
        text += QStringLiteral("    %1:%2\n").arg(v->GetName(), v->GetDisplayType());
}

}  // namespace

const QStringList& vp::frame::GlobalVarPrintHeaders()
{
    // Entry i here, in the stretch and printed lists and in the source[] of GlobalVarPrintModel
    // all describe the same column. A column added, dropped or moved has to change in all of them.
    static const QStringList headers = {QStringLiteral("序号"),     QStringLiteral("变量名"), QStringLiteral("直接地址"),
                                        QStringLiteral("变量说明"), QStringLiteral("变量类型"), QStringLiteral("初始值"),
                                        QStringLiteral("在线值"),   QStringLiteral("掉电保护"), QStringLiteral("可强制")};
    return headers;
}

const QVector<int>& vp::frame::GlobalVarPrintStretch()
{
    static const QVector<int> stretch = {5, 23, 12, 35, 10, 10, 5, 7, 5};
    return stretch;
}

const QVector<int>& vp::frame::GlobalVarPrintedColumns()
{
    // The zeros stand at indexes 6 and 8, the online value and the force mark. The model fills
    // those columns all the same, so the indexes of the lists stay in step.
    static const QVector<int> printed = {1, 1, 1, 1, 1, 1, 0, 1, 0};
    return printed;
}

std::unique_ptr<QStandardItemModel> vp::frame::GlobalVarPrintModel(const QAbstractItemModel* table)
{
    namespace col = vp::varcol;
    // The table is laid out for editing; the printed one numbers its rows
    // and puts the address and comment before the type.
    static const int source[] = {-1,        col::Name,   col::Address, col::Comment, col::Type,
                                 col::Init, col::Online, col::Retain,  col::Force};
    // No table gives a model with nine columns and no rows, so the loop below does not touch the
    // null pointer.
    const int rows = table ? table->rowCount() : 0;
    auto model = std::make_unique<QStandardItemModel>(rows, int(std::size(source)));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < int(std::size(source)); ++c) {
            // The -1 entry stands for the running number: row 0 prints as "1". A source column
            // that the table does not have gives an empty cell.
            const QString text = source[c] < 0 ? QString::number(row + 1)
                                 : source[c] < table->columnCount()
                                     ? table->index(row, source[c]).data(Qt::DisplayRole).toString()
                                     : QString();
            // The model takes ownership of the item.
            model->setItem(row, c, new QStandardItem(text));
        }
    }
    return model;
}

QString vp::frame::StPouPrintText(CPOU* pou)
{
    // Anything but an ST POU, null included, gives an empty string.
    auto* st = qobject_cast<CSTPOU*>(pou);
    if (!st)
        return QString();
    QString text;
    // A program's variables are looked up as the global group that bears the program's name; other
    // POUs carry theirs in a local container. Where neither is found, the text starts at the code
    // section.
    if (pou->GetPOUType() == vp::PouType::Program) {
        if (CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(pou->GetPOUName())) {
            text += header(QStringLiteral("变量"));
            appendVars(text, group->GetVarList());
        }
    } else if (CLocalVarContainer* locals = pou->GetLocalVarContainer()) {
        text += header(QStringLiteral("输入变量"));
        appendVars(text, locals->m_inputs);
        // The output section is for function blocks only; a function goes from its inputs straight
        // to its in-outs.
        if (pou->GetPOUType() == vp::PouType::FunctionBlock) {
            text += header(QStringLiteral("输出变量"));
            appendVars(text, locals->m_outputs);
        }
        text += header(QStringLiteral("输入输出变量"));
        appendVars(text, locals->m_inOuts);
        text += header(QStringLiteral("中间变量"));
        appendVars(text, locals->m_internals);
    }
    text += QLatin1Char('\n');
    text += QStringLiteral("逻辑组态\n");
    text += st->getSTCode();
    return text;
}

// The class name of the current window decides what is printed; a window of any other class is
// left without a dialog or message.
void CEditorMainWin::PrintCurrentWorkWin()
{
    CWorkWin* win = m_curWorkWin;
    if (!win)
        return;
    if (win->inherits("CHWWorkWin")) {
        CTreeItem* hardware = m_proMgrDock ? m_proMgrDock->GetHardwareItem() : nullptr;
        CTreeItem* device = hardware && hardware->childCount() > 0 ? hardware->child(0) : nullptr;
        // The window must show the first device under the hardware item, matched by title without
        // regard to case. The drawing still starts at the hardware item itself.
        if (!device ||
            device->data(0, Qt::DisplayRole).toString().compare(win->windowTitle(), Qt::CaseInsensitive) != 0)
            return;
        QPrinter printer(QPrinter::ScreenResolution);
        if (!vp::ui::host().printDialog(&printer, this))
            return;
        QPainter painter;
        if (!painter.begin(&printer)) {
            qWarning() << "can't start printer";
            return;
        }
        // Passed by reference: DrawTreeItem moves it down the page as it goes.
        double y = 10;
        DrawTreeItem(&painter, 10, y, hardware);
        painter.end();
    } else if (win->inherits("CGVarWorkWin")) {
        auto* view = qobject_cast<QAbstractItemView*>(win->getGVarView());
        QPrinter printer(QPrinter::ScreenResolution);
        // The dialog comes last in the test, so it is not shown when there is no table to print.
        if (!view || !view->model() || !vp::ui::host().printDialog(&printer, this))
            return;
        // A4 landscape whatever was chosen: the table is laid out for it.
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Set after the dialog, so that it overrides the choice made there.
        printer.setPageOrientation(QPageLayout::Landscape);
        // A painter that does not start is the table printer's to report.
        QPainter painter;
        painter.begin(&printer);
        const std::unique_ptr<QStandardItemModel> rows = vp::frame::GlobalVarPrintModel(view->model());
        TablePrinter table(&painter, &printer);
        if (!table.PrintTable(rows.get(), vp::frame::GlobalVarPrintStretch(), vp::frame::GlobalVarPrintedColumns(),
                              vp::frame::GlobalVarPrintHeaders()))
            qDebug() << table.LastError();
        if (painter.isActive())
            painter.end();
    } else if (win->inherits("CStWorkWin") && qobject_cast<CSTPOU*>(win->getPou())) {
        QPrinter printer(QPrinter::ScreenResolution);
        // Set before the dialog, unlike for the table: A4 is only the preset here, and the user's
        // choice stands.
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (!vp::ui::host().printDialog(&printer, this))
            return;
        QTextDocument document;
        document.setPlainText(vp::frame::StPouPrintText(win->getPou()));
        document.print(&printer);
    }
}

// Draws the item with its top left corner at (x, y), then its children below it, one step to the
// right. On return y is the top of the last item drawn, so the next sibling is placed below the
// whole subtree; a leaf leaves y as it was.
void CEditorMainWin::DrawTreeItem(QPainter* painter, double x, double& y, CTreeItem* item)
{
    if (!painter || !item)
        return;
    const bool hardware = m_proMgrDock && item == m_proMgrDock->GetHardwareItem();
    QPixmap image(hardware ? QStringLiteral(":/pt/protree/device.png") : QStringLiteral(":/pt/protree/prgname.png"));
    image = image.scaled(image.width() / 3, image.height() / 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double w = image.width();
    const double h = image.height();
    painter->drawPixmap(QPointF(x, y), image);
    // The y of drawText is the baseline, so the text stands on the image's lower edge.
    painter->drawText(QPoint(int(x + w + 2), int(y + h)), item->data(0, Qt::DisplayRole).toString());
    if (item->childCount() == 0)
        return;
    const double hx = x + w / 3;
    double lineTop = y + h;
    for (int i = 0; i < item->childCount(); ++i) {
        // The branch meets the middle of the child's image. With y = 10 and h = 10, bottom is 33,
        // and the child is drawn at y = 28, whose middle is 33 as well. This holds while parent
        // and child images are equally high.
        const double bottom = y + 2 * h + 3;
        painter->drawLine(QPoint(int(hx), int(lineTop)), QPoint(int(hx), int(bottom)));
        painter->drawLine(QPoint(int(hx), int(bottom)), QPoint(int(hx + 8), int(bottom)));
        // The next piece of the trunk starts at this branch. If the child has a subtree, y has
        // moved on by then and the piece grows to match.
        lineTop = bottom;
        y = y + 1.5 * h + 3;
        DrawTreeItem(painter, hx + 8, y, item->child(i));
    }
}

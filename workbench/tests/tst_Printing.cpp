// Printing (10600) into PDF files of the artifact folder: the global
// variable table over several pages, the table printer's refusals, and the
// text of ST POUs.

#include "CEditorMainWin.h"
#include "TablePrinter.h"
#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/CTreeItem.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <varmodel/CGlobalVarView.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

using tctest::Bench;

namespace {

// Creates only VP_ARTIFACT_DIR itself, and puts name straight behind the "workbench_" prefix. A
// name with a slash therefore points into a subfolder that is not created here, which the
// printer-cannot-start check below relies on.
QString artifact(const QString& name)
{
    QDir().mkpath(QStringLiteral(VP_ARTIFACT_DIR));
    return QStringLiteral(VP_ARTIFACT_DIR "/workbench_") + name;
}

// Counts page objects in the raw bytes of the file. Each pattern includes the character after
// "/Type /Page", so the "/Type /Pages" tree node is not counted as a page. A file that cannot be
// opened gives -1, which no expected page count matches.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    return bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>") +
           bytes.count("/Type /Page/");
}

// Builds a POU from its declaration text; the caller receives the raw pointer. The name is the
// second space-separated word, cut at the first line break: "FUNCTION_BLOCK PFB\nVAR_INPUT a"
// gives "PFB\nVAR_INPUT" and then "PFB". A failed import is reported but does not stop the helper,
// so the result is never null.
CSTPOU* stPou(const QString& decl, const QString& code)
{
    auto* pou = new CSTPOU;
    uchar type = 0;
    QString ret, desc;
    pou->SetPOULanguage(vp::PouLang::ST);
    const QString name = decl.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\n'), 0, 0);
    pou->SetPOUName(name);
    // FUNCTION_BLOCK has to be tested first because it also starts with FUNCTION. Any other
    // declaration, such as PROGRAM, keeps type 0.
    if (decl.startsWith(QLatin1String("FUNCTION_BLOCK")))
        type = vp::PouType::FunctionBlock;
    else if (decl.startsWith(QLatin1String("FUNCTION")))
        type = vp::PouType::Function;
    pou->SetPOUType(type);
    EXPECT_EQ(CGlobalFunc::ImportPOUVar(pou, decl, type, ret, desc), 0) << decl.toStdString();
    pou->setSTCode(code);
    return pou;
}

}  // namespace

TEST(Printing, GlobalVariablesOverSeveralPagesInA4Landscape)
{
    // A group of 200 variables, its table as the group's window shows it.
    Bench t([](vp::test::ProjectBuilder& b) {
        // The %M in the address is no place marker, since QString::arg replaces only a percent
        // sign followed by a digit. For i = 3 the line becomes "v3 AT %MW6 : INT; (* 说明 3 *)".
        QString decl = QStringLiteral("VAR_GLOBAL\n");
        for (int i = 0; i < 200; ++i)
            decl += QStringLiteral("v%1 AT %MW%2 : INT; (* 说明 %1 *)\n").arg(i).arg(i * 2);
        // The 201st variable has what the others lack, an initial value and RETAIN, and lacks
        // their address and comment. Together with v0 it covers the filled and empty state of
        // those columns.
        decl += QStringLiteral("END_VAR\nVAR_GLOBAL RETAIN keep : REAL := 1.5; END_VAR");
        b.group(QStringLiteral("BIG"), decl);
    });
    ASSERT_TRUE(t.b.ok()) << t.b.errors().join(QLatin1Char('\n')).toStdString();
    t.win->doNewWorkWin(QStringLiteral("BIG"), 5);
    QApplication::processEvents();
    auto* view = qobject_cast<QAbstractItemView*>(t.win->GetCurWorkWin()->getGVarView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 201);

    // The printed rows: number, name, address, comment, type, initial
    // value, online value, retain, forcible.
    const std::unique_ptr<QStandardItemModel> rows = vp::frame::GlobalVarPrintModel(view->model());
    ASSERT_EQ(rows->columnCount(), vp::frame::GlobalVarPrintHeaders().size());
    // Joins one row with bars, so empty cells stay visible as adjacent bars. Row 0 has five filled
    // cells and four empty ones, hence the four bars at its end.
    auto line = [&](int row) {
        QStringList cells;
        for (int c = 0; c < rows->columnCount(); ++c)
            cells << rows->index(row, c).data().toString();
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(line(0), QStringLiteral("1|v0|%MW0|说明 0|INT||||"));
    EXPECT_EQ(line(200), QStringLiteral("201|keep|||REAL|1.5||RETAIN|"));

    QStringList debug;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture
    // anything. The static pointer is its way to the local list.
    static QStringList* sink = nullptr;
    sink = &debug;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Only texts that look like a table printer refusal are kept; unrelated Qt messages
            // would otherwise break the comparison with an empty list.
            if (text.contains(QLatin1String("count in model")) || text.contains(QLatin1String("== false")) ||
                text.contains(QLatin1String("wrong")) || text.contains(QLatin1String("can't start printer")))
                sink->append(text);
        });
    const QString pdf = artifact(QStringLiteral("GlobalVariables.pdf"));
    // Removes the result of an earlier run, which could otherwise satisfy the page count although
    // nothing was printed now.
    QFile::remove(pdf);
    // The answer to the print dialog is queued before the action runs: true accepts it with this
    // output file, false cancels it. pending() being 0 afterwards shows that the answer was used
    // up.
    t.ui.expectPrint(true, pdf);
    QAction* print = t.win->GetActionMap().value(10600);
    ASSERT_NE(print, nullptr);
    print->trigger();
    qInstallMessageHandler(previous);
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_EQ(debug, QStringList()) << "the table printer refused the table";
    EXPECT_GT(pdfPages(pdf), 2) << pdf.toStdString();

    // A printer that cannot start: the table printer says why.
    sink = &debug;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QLatin1String("== false")) || text.contains(QLatin1String("can't start printer")))
            sink->append(text);
    });
    t.ui.expectPrint(true, artifact(QStringLiteral("no such folder/GlobalVariables.pdf")));
    print->trigger();
    qInstallMessageHandler(previous);
    // The list is not cleared after the first print, so exactly one entry also depends on that
    // print having logged nothing.
    ASSERT_EQ(debug.size(), 1);
    EXPECT_TRUE(debug.first().contains(QLatin1String("painter.isActive() == false"))) << debug.first().toStdString();

    // A cancelled dialog prints nothing.
    const QString none = artifact(QStringLiteral("NotPrinted.pdf"));
    QFile::remove(none);
    t.ui.expectPrint(false, none);
    print->trigger();
    EXPECT_FALSE(QFile::exists(none));
}

// Each refusal is provoked with the other arguments kept valid, so the text in LastError can be
// tied to one cause. The three model columns are what the stretch, printed and header lists are
// measured against.
TEST(Printing, TablePrinterRefusalsSayWhy)
{
    QStandardItemModel model(2, 3);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(artifact(QStringLiteral("TablePrinterChecks.pdf")));
    // Never begun on a device, so isActive() is false; the case with active set to false uses it.
    QPainter idle;
    struct Case {
        QVector<int> stretch;
        QVector<int> printed;
        QStringList headers;
        bool active;
        const char* error;
    };
    // An empty header list is accepted as no headers. The last two cases have no printed weight at
    // all: in one no column is printed, in the other the weight 5 belongs to the column that is
    // left out. The column number in the negative stretch message counts from 0.
    const QList<Case> cases = {
        {{1, 1}, {1, 1, 1}, {}, true, "Different columns count in model and in columnStretch"},
        {{1, 1, 1}, {1, 1, 1}, {QStringLiteral("a")}, true, "Different columns count in model and in headers"},
        {{1, 1, 1}, {1, 1, 1}, {}, false, "painter.isActive() == false"},
        {{1, -2, 1}, {1, 1, 1}, {}, true, "wrong column stretch, columnt: 1 stretch: -2"},
        {{1, 1, 1}, {0, 0, 0}, {}, true, "wrong stretch"},
        {{0, 5, 0}, {1, 0, 1}, {}, true, "wrong stretch"},
    };
    QPainter painter(&printer);
    for (const Case& c : cases) {
        // A new table printer for each case, so that LastError starts at "No error" and cannot
        // carry over the previous refusal.
        TablePrinter table(c.active ? &painter : &idle, &printer);
        EXPECT_EQ(table.LastError(), QStringLiteral("No error"));
        EXPECT_FALSE(table.PrintTable(&model, c.stretch, c.printed, c.headers)) << c.error;
        EXPECT_EQ(table.LastError(), QLatin1String(c.error));
    }
    // A table without width.
    QImage tiny(1, 1, QImage::Format_RGB32);
    QPainter narrow(&tiny);
    // The painter is active, so that check passes, and the empty viewport leaves the table a width
    // of 0.
    narrow.setViewport(0, 0, 0, 0);
    TablePrinter zero(&narrow, &printer);
    EXPECT_FALSE(zero.PrintTable(&model, {1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(zero.LastError(), QStringLiteral("wrong table width"));
    narrow.end();
    // An invalid printer.
    QPrinter invalid(QPrinter::ScreenResolution);
    invalid.setOutputFormat(QPrinter::PdfFormat);
    invalid.setPrinterName(QStringLiteral("no such printer"));
    // Runs only where Qt reports a printer with an unknown name as invalid; elsewhere the refusal
    // cannot be provoked this way.
    if (!invalid.isValid()) {
        TablePrinter bad(&painter, &invalid);
        EXPECT_FALSE(bad.PrintTable(&model, {1, 1, 1}, {1, 1, 1}));
        EXPECT_EQ(bad.LastError(), QStringLiteral("printer.isValid() == false"));
    }
    // And one that prints.
    TablePrinter good(&painter, &printer);
    // Uses the same painter as the refused cases, showing that they left it usable. The hidden
    // middle column still needs its stretch and header entry, because the lists are matched with
    // the model's columns.
    EXPECT_TRUE(good.PrintTable(&model, {1, 1, 1}, {1, 0, 1}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    painter.end();
}

TEST(Printing, PrintedColumnsShareTheWidthAndRowsWrapUpToTheirLimit)
{
    // The global-variable layout on a page 1020 units wide: the seven
    // printed weights (102) share it, the online value and forcible columns
    // take no room.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(artifact(QStringLiteral("TablePrinterLayout.pdf")));
    QImage page(1020, 1400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QStandardItemModel model(2, 9);
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    model.setItem(0, 3, new QStandardItem(words));
    // 400 lines need far more than the row limit, which forces the second row to be cut at its
    // maximum height.
    model.setItem(1, 3, new QStandardItem(QString(QStringLiteral("line\n")).repeated(400)));
    QPainter painter(&page);
    // Measured for the image as paint device, so the line height is in the same units as the
    // pixels read below.
    const qreal lineHeight = QFontMetricsF(painter.font(), &page).height();
    TablePrinter table(&painter, &printer);
    ASSERT_TRUE(table.PrintTable(&model, vp::frame::GlobalVarPrintStretch(), vp::frame::GlobalVarPrintedColumns()))
        << table.LastError().toStdString();
    painter.end();
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    page.save(artifact(QStringLiteral("TablePrinterLayout.png")));
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    QList<int> rules;
    // Scans just below the top border at y = 0, where only the vertical rules are dark.
    for (int x = 0; x < page.width(); ++x)
        if (dark(x, 2))
            rules << x;
    // 1020 units over a weight of 102 give 10 units per weight, so the gaps 50, 230, 120, 350, 100
    // and 100 stand for 5, 23, 12, 35, 10 and 10. The last column takes the remaining 70; its
    // right edge would be at x = 1020, just outside the image.
    EXPECT_EQ(rules, (QList<int>{0, 50, 280, 400, 750, 850, 950}));
    // Rows: the long description wraps inside its cell, a row never grows
    // beyond 1000 units (plus the cell margins).
    QList<int> lines;
    // x = 1000 lies in the last printed column, which is empty in both rows, so no text can be
    // mistaken for a rule. The three hits are the top border, the line between the rows and the
    // bottom border.
    for (int y = 0; y < page.height(); ++y)
        if (dark(1000, y))
            lines << y;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), 0);
    EXPECT_GE(lines.at(1), 10 + 2 * lineHeight) << "the description wraps";
    EXPECT_EQ(lines.at(2) - lines.at(1), 1010);
}

TEST(Printing, StPouTextsByteForByte)
{
    Bench t;
    std::unique_ptr<CSTPOU> fb(stPou(QStringLiteral("FUNCTION_BLOCK PFB\nVAR_INPUT a : INT; END_VAR\n"
                                                    "VAR_OUTPUT q : BOOL; END_VAR\nVAR_IN_OUT io : REAL; END_VAR\n"
                                                    "VAR t : TIME; END_VAR"),
                                     QStringLiteral("q := a > 0;")));
    std::unique_ptr<CSTPOU> fun(stPou(QStringLiteral("FUNCTION PFUN : INT\nVAR_INPUT a : INT; END_VAR\nVAR k : INT; END_VAR"),
                                      QStringLiteral("PFUN := a;")));
    const QString pad = QStringLiteral(" ");
    // Pads a section title to 33 columns, counting a Chinese character as two bytes as in GBK. The
    // four characters of 输入变量 take 8, so 25 spaces follow before the line break.
    auto h = [](const QString& title, int gbkBytes) { return title + QString(33 - gbkBytes, QLatin1Char(' ')) + QLatin1Char('\n'); };
    EXPECT_EQ(vp::frame::StPouPrintText(fb.get()),
              h(QStringLiteral("输入变量"), 8) + QStringLiteral("    a:INT\n") + h(QStringLiteral("输出变量"), 8) +
                  QStringLiteral("    q:BOOL\n") + h(QStringLiteral("输入输出变量"), 12) + QStringLiteral("    io:REAL\n") +
                  h(QStringLiteral("中间变量"), 8) + QStringLiteral("    t:TIME\n") + QStringLiteral("\n逻辑组态\nq := a > 0;"));
    // A function has no outputs section.
    EXPECT_EQ(vp::frame::StPouPrintText(fun.get()),
              h(QStringLiteral("输入变量"), 8) + QStringLiteral("    a:INT\n") + h(QStringLiteral("输入输出变量"), 12) +
                  h(QStringLiteral("中间变量"), 8) + QStringLiteral("    k:INT\n") + QStringLiteral("\n逻辑组态\nPFUN := a;"));
    // A program lists its own group; without one only the logic.
    std::unique_ptr<CSTPOU> lonely(stPou(QStringLiteral("PROGRAM NOGROUP"), QStringLiteral("x := 1;")));
    CAppGlobalFunc::GetStation();
    if (!CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("NOGROUP")))
        EXPECT_EQ(vp::frame::StPouPrintText(lonely.get()), QStringLiteral("\n逻辑组态\nx := 1;"));
    CPOU* main = t.pou(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(vp::frame::StPouPrintText(main), QString()) << "only ST POUs of the ST class";
    (void)pad;

    // The ST window prints its text.
    auto* printed = stPou(QStringLiteral("PROGRAM PPRG\nVAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"));
    // Has to precede doNewWorkWin, which is given only the name PPRG and not the POU itself.
    t.b.station()->POUs().Add(printed);
    EXPECT_EQ(vp::frame::StPouPrintText(printed),
              h(QStringLiteral("变量"), 4) + QStringLiteral("    n:INT\n\n逻辑组态\nn := n + 1;"));
    t.win->doNewWorkWin(QStringLiteral("PPRG"), 20, 2);
    QApplication::processEvents();
    const QString pdf = artifact(QStringLiteral("StProgram.pdf"));
    QFile::remove(pdf);
    t.ui.expectPrint(true, pdf);
    t.win->PrintCurrentWorkWin();
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST(Printing, TheHardwareTreeOfTheControllerWindow)
{
    Bench t([](vp::test::ProjectBuilder&) {});
    t.dp.rootModel = QStringLiteral("XC-200");
    // The root model is set after the bench was built, so the project is rebuilt before the tree
    // is read.
    t.rebuild();
    CTreeItem* hardware = t.dock->GetHardwareItem();
    ASSERT_NE(hardware, nullptr);
    if (hardware->childCount() == 0) {
        // A fresh tree shows the root device of the container.
        t.dock->AddHardwareItems(hardware, false);
    }
    ASSERT_GT(hardware->childCount(), 0);
    const QString device = hardware->child(0)->data(0, Qt::DisplayRole).toString();
    t.win->doNewWorkWin(device, 22);
    QApplication::processEvents();
    ASSERT_NE(t.win->GetCurWorkWin(), nullptr);
    // Another window title prints nothing (no dialog).
    t.win->GetCurWorkWin()->setWindowTitle(device + QStringLiteral("X"));
    t.win->PrintCurrentWorkWin();
    // Checked before any expectPrint call of this test, so an empty record list means that no
    // dialog came up.
    EXPECT_EQ(t.ui.records().size(), 0);
    // The lower-case title must still print: the window title is matched with the device name
    // without regard to case.
    t.win->GetCurWorkWin()->setWindowTitle(device.toLower());
    const QString pdf = artifact(QStringLiteral("HardwareTree.pdf"));
    QFile::remove(pdf);
    t.ui.expectPrint(true, pdf);
    t.win->PrintCurrentWorkWin();
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_EQ(pdfPages(pdf), 1);
}

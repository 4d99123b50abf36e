// The dialogs the frame's commands open: POU export (30500), debug task
// (50700), variable export (30300); the batch watch and sample import
// dialogs their callers open. Each is run through the UI seam as a user
// would and photographed.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "dialogs/CDlgAddBatchVar.h"
#include "dialogs/CDlgExportInfo.h"
#include "dialogs/DialogDebugTask.h"
#include "dialogs/DlgSampleProject.h"
#include "dialogs/ExportVarDlg.h"
#include "docks/CCallStackWin.h"
#include "docks/CSyntaxCheckWin.h"

#include <base/Paths.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/VarContainers.h>
#include <testsupport/StubPou.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using tctest::Bench;
using tctest::child;

namespace {

// A POU whose exchange file is a line of text, or that fails to write.
class ExportingPou : public vp::test::CStubPOU {
public:
    // addExporting sets this before the POU joins the station. When true, ExportXMLPOUContent
    // gives up before it touches the path, so a failed export leaves no file behind.
    bool fail = false;
    // Succeeds only if the file opens and at least one byte goes out, so a POU with an empty name
    // would report a failure. The && keeps write from running on a file that did not open, and the
    // local QFile closes itself on return, before the caller acts on the result.
    bool ExportXMLPOUContent(const QString& path, uint) override
    {
        if (fail)
            return false;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(GetPOUName().toUtf8()) > 0;
    }
};

// Name, type, language and failure flag are all set before Add, so the station never holds a
// half-described POU. A function block in ST is a kind the export dialog offers, so both POUs made
// this way get a row.
ExportingPou* addExporting(CStation* station, const QString& name, bool fail)
{
    auto* pou = new ExportingPou;
    pou->SetPOUName(name);
    pou->SetPOUType(vp::PouType::FunctionBlock);
    pou->SetPOULanguage(vp::PouLang::ST);
    pou->fail = fail;
    station->POUs().Add(pou);
    return pou;
}

// The export reports into the compile-output window (window 0), one row a
// line.
QStringList outputLines(const Bench& t)
{
    QStringList lines;
    CSyntaxCheckWin* output = t.win->GetSyntaxCheckWin();
    // Without the output window the list is empty, so a comparison fails with a readable
    // difference instead of a crash on a null pointer. Rows are read from the top, which makes the
    // order of the reports part of what is checked.
    for (int row = 0; output && row < output->RowCount(); ++row)
        lines << output->RowText(row);
    return lines;
}

// Column c must hold an item in each row, since QTableWidget::item gives null for a cell that was
// never filled. The texts come in row order, so comparing them also checks how the table is
// sorted.
QStringList column(const QTableWidget* table, int c)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, c)->text();
    return texts;
}

// A click on a row's box, where the style draws it in the cell (with Ctrl
// held the row joins the selection instead of replacing it).
void tick(QTableWidget* table, int row, bool ticked, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QTableWidgetItem* item = table->item(row, 1);
    // A click toggles, so the box must start in the opposite state; one already as wanted would be
    // turned the wrong way. The assertion leaves only this function, and the caller goes on with
    // its next step.
    ASSERT_NE(item->checkState() == Qt::Checked, ticked) << row;
    // Scrolling has to come before the rectangle is taken: visualItemRect answers for the current
    // scroll position, and a row out of view would be clicked outside the viewport.
    table->scrollToItem(item);
    QStyleOptionViewItem cell;
    cell.initFrom(table->viewport());
    cell.rect = table->visualItemRect(item);
    // The style places the box from this option alone, so it must describe the cell as the view
    // does. Without HasCheckIndicator no room is reserved for a box, and the centre of its
    // rectangle would mean nothing.
    cell.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    cell.text = item->text();
    cell.displayAlignment = Qt::Alignment(item->textAlignment());
    cell.checkState = item->checkState();
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, box.center());
    EXPECT_EQ(item->checkState(), ticked ? Qt::Checked : Qt::Unchecked) << row;
}

// Both export tables: every box ticked by hand checks "全选"; one
// unticked leaves neither radio button checked (the rows selected before
// stay selected). Export is off until then.
void tickAllThenOneOff(QDialog* d, QTableWidget* table)
{
    // Needs at least four rows, because row 3 is selected below, and a table with nothing ticked,
    // because tick insists on the opposite state. It leaves row 0 unticked and the others ticked,
    // and the callers build on that.
    auto* all = child<QRadioButton>(d, "CkBoxSelectAll");
    auto* none = child<QRadioButton>(d, "CkBoxSelectNone");
    EXPECT_FALSE(child<QPushButton>(d, "btnExport")->isEnabled());
    for (int row = 0; row < table->rowCount(); ++row)
        tick(table, row, true);
    EXPECT_TRUE(all->isChecked());
    // Row 3 is selected first so that the Ctrl click on row 0 has a selection to lose. If the
    // dialog dropped it while updating the radio buttons, the last check would fail.
    table->selectRow(3);
    tick(table, 0, false, Qt::ControlModifier);
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(none->isChecked());
    EXPECT_TRUE(table->selectionModel()->isRowSelected(3, QModelIndex()));
}

}  // namespace

// The dialog handler runs inside trigger(), while the command waits for the dialog. Answers to
// nested dialogs are therefore queued before the click that asks for them, and the files, the log
// and the output window are checked once trigger() has returned.
TEST(PouExportDialog, RowsTicksAndTheExport)
{
    Bench t;
    CStation* s = t.b.station();
    addExporting(s, QStringLiteral("Motor"), false);
    addExporting(s, QStringLiteral("Broken"), true);
    const QString folder = t.path(QStringLiteral("out"));
    QDir().mkpath(folder);
    // A MAIN.xml with known content makes the export ask before overwriting. Reading "old" back at
    // the end proves that the refusal left the file alone, which its mere existence would not.
    QFile old(folder + QStringLiteral("/MAIN.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Declared outside the handler so that the parent of the folder request can be compared with
    // it later. After trigger() it serves as an address only and is not dereferenced.
    CDlgExportInfo* seen = nullptr;
    t.ui.expectDialog(QStringLiteral("CDlgExportInfo"), [&](QDialog* d) {
        seen = qobject_cast<CDlgExportInfo*>(d);
        QTableWidget* table = seen->Table();
        // CFC and SFC POUs are not offered; rows count from 0001.
        EXPECT_EQ(column(table, 0), QStringList({"0001", "0002", "0003", "0004", "0005", "0006"}));
        // Sorted by name, and the row numbers used below depend on it: 0 Broken, 1 F1, 2 FB2, 3
        // HIDDEN1, 4 MAIN, 5 Motor. Another exportable POU in the fixture would shift them.
        EXPECT_EQ(column(table, 2), QStringList({"Broken", "F1", "FB2", "HIDDEN1", "MAIN", "Motor"}));
        EXPECT_EQ(column(table, 3), QStringList({"ST", "ST", "LD", "ST", "ST", "ST"}));
        EXPECT_EQ(column(table, 4), QStringList({"FB", "FUN", "FB", "PRG", "PRG", "FB"}));
        tickAllThenOneOff(d, table);
        auto* all = child<QRadioButton>(d, "CkBoxSelectAll");
        auto* none = child<QRadioButton>(d, "CkBoxSelectNone");
        auto* exportButton = child<QPushButton>(d, "btnExport");
        // Row 2 stands for the whole table here. Going through none and then all also ticks row 0
        // again, which tickAllThenOneOff had left off, so Broken takes part in the export and can
        // fail.
        none->click();
        EXPECT_EQ(table->item(2, 1)->checkState(), Qt::Unchecked);
        all->click();
        EXPECT_EQ(table->item(2, 1)->checkState(), Qt::Checked);
        tick(table, 2, false);  // FB2 stays where it is
        tctest::shoot(d, "workbench_PouExportDialog");
        // The folder comes from the scripted folder dialog.
        t.ui.expectFile(QStringLiteral("浏览文件夹"), {folder});
        child<QPushButton>(d, "btnBrowse")->click();
        EXPECT_TRUE(exportButton->isEnabled());
        // F1 is protected: its password is cancelled. MAIN.xml exists: "否".
        t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Rejected); });
        // Both answers must be queued before Export is clicked, since the export asks for them
        // from within click(). Neither a cancelled password nor a refused overwrite ends the run:
        // Motor, in the last row, is still written.
        t.ui.expectMessage(QStringLiteral("下存在同名文件【MAIN】，是否覆盖？"), vp::ui::No);
        exportButton->click();
        return d->result();
    });
    // QAction::trigger does nothing on a disabled action. Without this no dialog would open and
    // seen would stay null.
    t.action(30500)->setEnabled(true);
    t.action(30500)->trigger();
    EXPECT_NE(seen, nullptr);
    // The file takes the POU's name in upper case: Motor becomes MOTOR.xml.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/MOTOR.xml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/BROKEN.xml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/F1.xml")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/FB2.xml")));
    QFile kept(folder + QStringLiteral("/MAIN.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    const QStringList log = t.logLines();
    EXPECT_TRUE(log.filter(QStringLiteral("POU F1 已加密，请输入密码！")).size() == 1) << log.join('\n').toStdString();
    // Two files fail, BROKEN and HIDDEN1, yet the log holds this text once; the output window
    // below names each of them.
    EXPECT_TRUE(log.filter(QStringLiteral("导出失败！")).size() == 1);
    // The output window names every file and how it ended; the request for
    // the folder asked for the detail view, the link kept as chosen and "确定".
    // (The fixture's own stub POUs, HIDDEN1 here, have no exchange file.)
    const QString file = QStringLiteral("文件【%1/%2.xml】%3").arg(folder);
    // arg(folder) has filled %1, the lowest marker, so each call with two arguments fills %2 and
    // %3. F1 and FB2 have no line: the first stopped at its password, the second was not ticked.
    const QStringList expected{file.arg(QStringLiteral("BROKEN"), QStringLiteral("导出失败")),
                               file.arg(QStringLiteral("HIDDEN1"), QStringLiteral("导出失败")),
                               file.arg(QStringLiteral("MAIN"), QStringLiteral("取消导出！")),
                               file.arg(QStringLiteral("MOTOR"), QStringLiteral("导出成功"))};
    EXPECT_EQ(outputLines(t), expected);
    const auto& records = t.ui.records();
    // The records mix dialogs, messages and file requests, so the folder request is looked up by
    // its kind. The check against end() must come before browse is dereferenced.
    const auto browse = std::find_if(records.begin(), records.end(), [](const vp::test::ScriptedUiHost::Record& r) {
        return r.kind == vp::test::ScriptedUiHost::Kind::File;
    });
    ASSERT_NE(browse, records.end());
    EXPECT_EQ(browse->request.caption, QStringLiteral("浏览文件夹"));
    EXPECT_TRUE(browse->request.directory);
    EXPECT_TRUE(browse->request.detailView);
    EXPECT_FALSE(browse->request.resolveSymlinks);
    EXPECT_EQ(browse->request.acceptLabel, QStringLiteral("确定"));
    EXPECT_EQ(browse->request.parent, seen);

    // Nothing ticked: nothing exported, and the output says so (the lines
    // of the run before are cleared).
    t.ui.expectDialog(QStringLiteral("CDlgExportInfo"), [&](QDialog* d) {
        // The path is typed in, so no folder dialog needs an answer. click() does nothing on a
        // disabled button, so the line in the output also shows that Export was enabled with
        // nothing ticked.
        child<QRadioButton>(d, "CkBoxSelectNone")->click();
        child<QLineEdit>(d, "LEPath")->setText(folder);
        child<QPushButton>(d, "btnExport")->click();
        return d->result();
    });
    t.action(30500)->trigger();
    EXPECT_EQ(outputLines(t), QStringList{QStringLiteral("没有导出的POU!")});
}

TEST(DebugTaskDialog, OkMakesTheChosenTaskTheDebugTask)
{
    // T2 joins the fixture's own T1, which makes the two entries the box is expected to offer.
    Bench t([](vp::test::ProjectBuilder& b) { b.task(QStringLiteral("T2"), 0, 20000, {}); });
    CStation* s = t.b.station();
    // The box comes up on T1 whatever the current debug task is, so starting from T2 makes a plain
    // OK a real change. The flag is cleared after the name is set, so that only the dialog can
    // raise it.
    s->DebugTaskName() = QStringLiteral("T2");
    s->DebugTaskChanged() = false;
    t.ui.expectDialog(QStringLiteral("DialogDebugTask"), [](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "lineEdit")->text(), QStringLiteral("T2"));
        EXPECT_FALSE(child<QLineEdit>(d, "lineEdit")->isEnabled());
        auto* box = child<QComboBox>(d, "comboBox");
        EXPECT_EQ(box->count(), 2);
        EXPECT_EQ(box->currentText(), QStringLiteral("T1"));
        EXPECT_EQ(d->parentWidget(), nullptr);
        tctest::shoot(d, "workbench_DebugTaskDialog");
        child<QPushButton>(d, "pushButton")->click();
        return d->result();
    });
    s->PendingSave() = 0;
    CCallStackWin* callStack = t.win->GetCallStackWin();
    ASSERT_NE(callStack, nullptr);
    // Puts T2 into the label first, so that the T1 read after the command must come from the
    // dialog and not from a label filled for the first time.
    callStack->RefreshCallStack();
    EXPECT_EQ(callStack->TaskLabel()->text(), QStringLiteral("任务名称:T2"));
    t.action(50700)->setEnabled(true);
    t.action(50700)->trigger();
    EXPECT_EQ(s->DebugTaskName(), QStringLiteral("T1"));
    EXPECT_TRUE(s->DebugTaskChanged());
    // The change asks the next save to write, and the call-stack dock names
    // the new task at once.
    EXPECT_EQ(s->PendingSave(), 1);
    EXPECT_EQ(callStack->TaskLabel()->text(), QStringLiteral("任务名称:T1"));

    // The same task again: no change noted. Cancel changes nothing.
    s->DebugTaskChanged() = false;
    s->PendingSave() = 0;
    // The box stands on T1 again, which by now is the debug task, so OK finds nothing to change.
    // Both flags had to be reset first because the run above raised them.
    DialogDebugTask again;
    again.OnOK();
    EXPECT_FALSE(s->DebugTaskChanged());
    EXPECT_EQ(s->PendingSave(), 0);
    DialogDebugTask cancelled;
    // Moves the box off T1, so that Cancel has a different choice to throw away.
    cancelled.findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    cancelled.OnCancel();
    EXPECT_EQ(s->DebugTaskName(), QStringLiteral("T1"));

    // Without tasks the debug task becomes the empty name.
    vp::test::ProjectBuilder empty;
    // The dialog is given no station; from here on it works on the project of the newest builder.
    // With no tasks the box has no text, so OK replaces "Gone" by the empty name, and that counts
    // as a change.
    empty.station()->DebugTaskName() = QStringLiteral("Gone");
    DialogDebugTask none;
    none.OnOK();
    EXPECT_TRUE(empty.station()->DebugTaskName().isEmpty());
    EXPECT_TRUE(empty.station()->DebugTaskChanged());
}

TEST(BatchWatchDialog, RunsAreCheckedBeforeTheDialogCloses)
{
    Bench t;
    struct Row {
        const char* start;
        const char* count;
        const char* refusal;  // empty: accepted
        const char* next;
    };
    // The limit is 100 words in any unit: 1600 bits / 16 = 100 pass and 1601 do not, 50 double
    // words are 100 and 51 are 102, 201 bytes exceed 200. The next address counts in its own unit,
    // and bits carry at 16: %MX0.0 plus 16 is %MX1.0. Counts that do not fit 64 bits, or that pass
    // the signed 32-bit range once multiplied (1000000000 long words are 4000000000 words), must
    // still be refused as too long.
    const Row rows[] = {
        {"%mx0.0", "8", "", "%MX0.8"},
        {"%MX0.0", "16", "", "%MX1.0"},
        {"%MX0.0", "1600", "", "%MX100.0"},
        {"%MX0.0", "1601", "连续地址长度超过100个字!", ""},
        {"%MW10", "3", "", "%MW13"},
        {"%MW10", "100", "", "%MW110"},
        {"%MW10", "101", "连续地址长度超过100个字!", ""},
        {"%MB0", "201", "连续地址长度超过100个字!", ""},
        {"%MD0", "50", "", "%MD50"},
        {"%MD0", "51", "连续地址长度超过100个字!", ""},
        {"%MD0", "99999999999999999999999", "连续地址长度超过100个字!", ""},
        {"%MW10", "0", "", "%MW10"},
        // Long words: 100 words are 25 of them.
        {"%ML0", "25", "", "%ML25"},
        {"%ML0", "26", "连续地址长度超过100个字!", ""},
        {"%ML0", "1000000000", "连续地址长度超过100个字!", ""},
        {"%ML0", "99999999999999999999999", "连续地址长度超过100个字!", ""},
        {"%MW10", "", "请输入变量个数", ""},
        {"%MW10", "  ", "请输入变量个数", ""},
        {"%MW10", "12 ", "变量个数必须是纯数字", ""},
        {"%MW10", "-1", "变量个数必须是纯数字", ""},
        {"MW10", "3", "所填的地址不是合法地址", ""},
        {"%MD536870900", "50", "有地址越界！", ""},
    };
    bool shot = false;
    for (const Row& r : rows) {
        CDlgAddBatchVar d(t.win.get());
        // Each row gets a dialog of its own, so no result carries over to the next. It is not run
        // through DoModal here, so its initialisation is called by hand before the fields are
        // filled.
        ASSERT_TRUE(d.OnInitDialog());
        d.AddressEdit()->setText(QLatin1String(r.start));
        d.CountEdit()->setText(QLatin1String(r.count));
        if (!shot) {
            tctest::shoot(&d, "workbench_BatchWatchDialog");
            shot = true;
        }
        // An empty refusal has 0 as its first character and marks an accepted row. The message
        // must be expected before the click, because the check runs inside it.
        if (*r.refusal)
            t.ui.expectMessage(QString::fromUtf8(r.refusal), vp::ui::Ok);
        d.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, *r.refusal == 0) << r.start << " x " << r.count;
        if (!*r.refusal) {
            // The start address is stored in upper case, so "%mx0.0" comes back as "%MX0.0". These
            // members are compared only for accepted rows.
            EXPECT_EQ(d.m_strStartAddr, QString::fromLatin1(r.start).toUpper()) << r.start;
            EXPECT_EQ(d.m_nCount, QString::fromLatin1(r.count).toInt()) << r.count;
            EXPECT_EQ(d.m_strNextAddr, QLatin1String(r.next)) << r.start << " x " << r.count;
        }
    }
    // DoModal runs the dialog through the seam: 1 when accepted.
    CDlgAddBatchVar modal;
    // Two bytes from %IB4 take up 4 and 5, so the next address is %IB6. This also covers an input
    // address, where the table above has only %M ones.
    t.ui.expectDialog(QStringLiteral("CDlgAddBatchVar"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgAddBatchVar*>(d);
        dialog->AddressEdit()->setText(QStringLiteral("%IB4"));
        dialog->CountEdit()->setText(QStringLiteral("2"));
        d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return d->result();
    });
    EXPECT_EQ(modal.DoModal(), 1);
    EXPECT_EQ(modal.m_strNextAddr, QStringLiteral("%IB6"));
}

TEST(SampleImportDialog, TicksLanguagesAndTheFileList)
{
    Bench t;
    const QString folder = vp::paths::installRoot() + QStringLiteral("/Library/SampleProject");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty files are enough because the list is built from their names. Four files make three
    // rows: Motor comes in LD and ST, Pump in LD and Valve in ST.
    for (const char* file : {"VP_Motor_LD.XML", "VP_Motor_ST.XML", "VP_Pump_LD.XML", "VP_Valve_ST.XML"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile desc(folder + QStringLiteral("/SampleDesc.ini"));
    ASSERT_TRUE(desc.open(QIODevice::WriteOnly));
    // Only Motor has a description, so Pump's cell in row 1 must stay empty. The file is closed
    // before LoadSamples runs, so that the buffered text is on disk by then.
    desc.write(QStringLiteral("[Description]\nMotor=电机控制\n").toUtf8());
    desc.close();
    CLibContainer libs;
    libs.LoadSamples();
    CLibContainer* previous = CAppGlobalFunc::GetLibContainer();
    // The dialog is given no container and reads the shared pointer, so this must come before it
    // is constructed. libs is a local variable, which is why the previous pointer is put back at
    // the end of the test.
    CAppGlobalFunc::SetLibContainer(&libs);

    DlgSampleProject d;
    QStandardItemModel* m = d.Model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->item(0, 0)->text(), QStringLiteral("Motor"));
    EXPECT_EQ(m->item(0, 1)->text(), QStringLiteral("电机控制"));
    EXPECT_TRUE(m->item(1, 1)->text().isEmpty());
    auto* all = child<QRadioButton>(&d, "selectAllRadioButton");
    auto* none = child<QRadioButton>(&d, "clearAllRadioButton");
    auto* importButton = child<QPushButton>(&d, "importButton");
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(importButton->isEnabled());
    // "全不选" cannot be switched off while nothing is ticked.
    none->click();
    EXPECT_TRUE(none->isChecked());
    // Every row by hand: "全选"; one off again: neither.
    for (int r = 0; r < 3; ++r) {
        // Setting the state in the model is not a click, so doClickedView is called as well to
        // make the dialog bring its radio buttons and the import button up to date.
        m->item(r, 0)->setCheckState(Qt::Checked);
        d.doClickedView(m->index(r, 0));
    }
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(none->isChecked());
    all->click();  // cannot be switched off while all are ticked
    EXPECT_TRUE(all->isChecked());
    m->item(1, 0)->setCheckState(Qt::Unchecked);
    d.doClickedView(m->index(1, 0));
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(none->isChecked());
    EXPECT_TRUE(importButton->isEnabled());

    // The language editor: ST for Valve; the wheel changes nothing.
    d.show();
    QTableView* view = d.View();
    view->setCurrentIndex(m->index(2, 2));
    view->edit(m->index(2, 2));
    auto* box = view->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("LD"));
    // An angle delta of -120 is one notch down, which would move a plain QComboBox from LD to ST.
    // sendEvent delivers it at once, so the text can be read on the next line.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentText(), QStringLiteral("LD"));
    // Entry 1 is ST. Events are processed before the model is read, so that the choice has time to
    // travel from the editor to the cell.
    box->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(m->item(2, 2)->text(), QStringLiteral("ST"));
    tctest::shoot(&d, "workbench_SampleImportDialog");

    importButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QString root = CAppGlobalFunc::GetAppRootPath();
    // Motor kept LD, Valve took the ST chosen above and Pump in row 1 was unticked, so two files
    // remain, in row order.
    EXPECT_EQ(d.GetSelectedFiles(), QStringList({root + QStringLiteral("/Library/SampleProject/VP_Motor_LD.XML"),
                                                 root + QStringLiteral("/Library/SampleProject/VP_Valve_ST.XML")}));
    none->click();
    EXPECT_FALSE(importButton->isEnabled());

    // On a screen of scale 2 the buttons and the table take the scale
    // before the layout places them.
    const bool scalePinned = qEnvironmentVariableIsSet("VP_SCREEN_SCALE");
    const QByteArray savedScale = qgetenv("VP_SCREEN_SCALE");
    qputenv("VP_SCREEN_SCALE", "1");
    DlgSampleProject plain;
    // The scale is taken when a dialog is constructed, so the variable has to change between the
    // two constructors.
    qputenv("VP_SCREEN_SCALE", "2");
    DlgSampleProject scaled;
    if (scalePinned)
        qputenv("VP_SCREEN_SCALE", savedScale);
    else
        qunsetenv("VP_SCREEN_SCALE");
    EXPECT_EQ(scaled.View()->width(), 2 * plain.View()->width());
    for (const char* name : {"selectAllRadioButton", "clearAllRadioButton", "importButton", "cancelButton"})
        EXPECT_GE(child<QWidget>(&scaled, name)->width(), 2 * child<QWidget>(&plain, name)->width()) << name;
    CAppGlobalFunc::SetLibContainer(previous);
}

TEST(VariableExportDialog, OffersTheExportableGroupsAndStaysOpenOnARefusal)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // Of these three groups only the long-named one is offered. GV_String_Const stays out, and
        // so does Orphan, which is flagged as a program's group although no program has that name.
        b.group(QStringLiteral("GV_String_Const"), QStringLiteral("VAR_GLOBAL c : INT; END_VAR"))
            .group(QStringLiteral("Orphan"), QStringLiteral("VAR_GLOBAL o : INT; END_VAR"), vp::GroupFlag::Program)
            .group(QStringLiteral("AVeryLongGroupNameForTheToolTip_1"), QStringLiteral("VAR_GLOBAL v : INT; END_VAR"));
    });
    const QString file = t.path(QStringLiteral("vars.xml"));
    t.ui.expectDialog(QStringLiteral("ExportVarDlg"), [&](QDialog* d) {
        QTableWidget* table = qobject_cast<ExportVarDlg*>(d)->Table();
        EXPECT_EQ(column(table, 2), QStringList({"AVeryLongGroupNameForTheToolTip_1", "Grp1", "HIDDEN1", "MAIN", "SEQ"}));
        EXPECT_EQ(column(table, 3), QStringList({"COMMON", "COMMON", "PRG", "PRG", "PRG"}));
        EXPECT_EQ(column(table, 0).first(), QStringLiteral("0001"));
        // The tool tip appears for a name of 33 characters and not for "Grp1".
        EXPECT_FALSE(table->item(0, 2)->toolTip().isEmpty());
        EXPECT_TRUE(table->item(1, 2)->toolTip().isEmpty());
        // Leaves row 0, the long-named group, unticked; that is why it is missing from the written
        // XML at the end.
        tickAllThenOneOff(d, table);
        auto* exportButton = child<QPushButton>(d, "btnExport");
        EXPECT_TRUE(exportButton->isEnabled());
        tctest::shoot(d, "workbench_VariableExportDialog");
        // The file dialog cancelled: the dialog stays open.
        t.ui.expectFile(QStringLiteral("导出变量"), {});
        // An empty file list plays the cancelled dialog. result() is 0 for a rejected dialog too,
        // so it is isVisible() that shows this one is still open.
        exportButton->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
        t.ui.expectFile(QStringLiteral("导出变量"), {file});
        exportButton->click();
        return d->result();
    });
    t.action(30300)->setEnabled(true);
    t.action(30300)->trigger();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_TRUE(xml.contains("name=\"Grp1\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("name=\"SEQ\""));
    EXPECT_FALSE(xml.contains("AVeryLong"));
}

// The operation log window over fixture log files, the cross-reference
// window over a checked project, and the variable reference viewer.

#include "CEditorMainWin.h"
#include "LDTestSupport.h"
#include "WorkbenchTestSupport.h"
#include "workwin/CCrossReferenceWorkWin.h"
#include "workwin/CDlgFindVarRefInfo.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/COpLogWorkWin.h"
#include "workwin/CStWorkWin.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QValidator>

#include <ctime>

namespace {

// A focused read-only window turns the Edit commands off and leaves every
// other command as it was (all on here).
void expectOnlyEditCommandsOff(CEditorMainWin& main, CWorkWin& window)
{
    // Enabling every action first gives a known start, so an action found off afterwards was
    // turned off by refreshMenuState and not left off by an earlier step.
    for (QAction* a : main.GetActionMap())
        a->setEnabled(true);
    window.refreshMenuState();
    const QMap<int, QAction*> edit = main.GetEditActionMap();
    const QMap<int, QAction*> all = main.GetActionMap();
    // The comparison works in both directions: an id in the edit map must be off and an id outside
    // it must still be on, so one command too many or too few is reported by its number.
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_EQ(it.value()->isEnabled(), !edit.contains(it.key())) << it.key();
}


// Adds nothing to the base; it exists so that a fixture can own a container object and hand its
// address to the station.
class Online : public CBaseOnlineContainer {};

// Days count within January 2026 and the result is in milliseconds, the unit of an entry's first
// field. For example utc(5, 8, 0, 0) is 1767600000000.
qint64 utc(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// Builds one tab-separated log line: the time, three fixed number fields, the text and the closing
// newline. The text goes in with the last arg call, so a percent sign in it would not be taken for
// a place marker.
QString entry(qint64 ms, const QString& text)
{
    return QStringLiteral("%1\t1\t0\t0\t%2\n").arg(ms).arg(text);
}

// Workbench with a project called Demo and two separate folders, prj and def, where a log file may
// lie. Tests write Demo.log into one of them and then load the window.
struct LogProject : wbtest::Workbench {
    vp::test::ProjectBuilder b;
    Online online;

    LogProject()
    {
        // The window's texts are compared with fixed clock times, while utc() makes its stamps in
        // UTC. Setting the zone to UTC keeps both equal on a machine in another zone, and tzset
        // makes the C library take up the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        // The station now points at a member of this fixture, so the destructor has to take the
        // pointer out again.
        b.station()->SetBaseOnlineContainer(&online);
        // The project name gives the log its file name, so the tests write Demo.log.
        CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
        CAppGlobalFunc::SetProjectFileDir(path(QStringLiteral("prj/")));
        CAppGlobalFunc::SetProjectDefPath(path(QStringLiteral("def/")));
        // Zero stands for a project already saved, whose log is looked for in prj. With 1 the def
        // folder is used instead, as the cases of the second test show.
        CAppGlobalFunc::SetIsNewProject(0);
        QDir().mkpath(path(QStringLiteral("prj")));
        QDir().mkpath(path(QStringLiteral("def")));
    }
    // Members die in reverse order, so online goes before b and its station. Clearing the pointer
    // here, before either is destroyed, leaves the station without a dangling container.
    ~LogProject() { b.station()->SetBaseOnlineContainer(nullptr); }
    // Flattens the tree into one string per node so that a whole log compares as a list: two
    // spaces for each level, the node's text, then a star when its font is bold.
    QStringList tree(COpLogWorkWin& w) const
    {
        QStringList lines;
        auto* model = qobject_cast<QStandardItemModel*>(w.treeView()->model());
        // A std::function is used because the lambda calls itself, which a plain auto variable
        // could not do in its own initializer. Each node is added before its children, so the
        // lines come in the order seen on screen.
        std::function<void(QStandardItem*, int)> walk = [&](QStandardItem* item, int depth) {
            for (int r = 0; r < item->rowCount(); ++r) {
                QStandardItem* child = item->child(r);
                lines << QString(depth * 2, QLatin1Char(' ')) + child->text() + (child->font().bold() ? "*" : "");
                walk(child, depth + 1);
            }
        };
        // Without a standard item model the cast gives null and the list stays empty. The walk
        // starts at the invisible root with depth 0, which puts the days at the left edge.
        if (model)
            walk(model->invisibleRootItem(), 0);
        return lines;
    }
};

}  // namespace

TEST(OpLogWorkWin, DaysGroupsAndEntriesFromTheLogFile)
{
    LogProject p;
    const QString file = p.path(QStringLiteral("prj/Demo.log"));
    // Group 1 has three entries, group 2 one, group 3 none, and group 4 one on the following day.
    // This covers a day with two groups, an empty group and a change of day.
    ASSERT_TRUE(wbtest::writeFile(
        file, (QStringLiteral("#GROUP 1\n") + entry(utc(5, 8, 0, 0), QStringLiteral("打开工程")) +
               entry(utc(5, 8, 1, 0), QStringLiteral("保存")) + entry(utc(5, 8, 1, 30), QStringLiteral("编译")) + QStringLiteral("#GROUP 2\n") +
               entry(utc(5, 17, 2, 3), QStringLiteral("下载")) + QStringLiteral("#GROUP 3\n#GROUP 4\n") +
               entry(utc(6, 9, 0, 0), QStringLiteral("关闭")))
                  .toUtf8()));
    COpLogWorkWin w(nullptr, QStringLiteral("操作日志"));
    EXPECT_EQ(w.getWinType(), 28);
    ASSERT_TRUE(w.load());
    // A group's title spans its first to its last entry, here 08:00:00 to 08:01:30, and a single
    // entry gives the same time twice. Group 3 has no node at all. Bold marks the last day and its
    // group, but not the entry below them.
    EXPECT_EQ(p.tree(w),
              QStringList({QStringLiteral("2026.01.05"),
                           QStringLiteral("  Log from<2026.01.05--08:00:00>to<2026.01.05--08:01:30>"),
                           QStringLiteral("    <2026.01.05--08:00:00>打开工程"),
                           QStringLiteral("    <2026.01.05--08:01:00>保存"),
                           QStringLiteral("    <2026.01.05--08:01:30>编译"),
                           QStringLiteral("  Log from<2026.01.05--17:02:03>to<2026.01.05--17:02:03>"),
                           QStringLiteral("    <2026.01.05--17:02:03>下载"), QStringLiteral("2026.01.06*"),
                           QStringLiteral("  Log from<2026.01.06--09:00:00>to<2026.01.06--09:00:00>*"),
                           QStringLiteral("    <2026.01.06--09:00:00>关闭")}));
    // Four groups (one of them empty) of five entries: the header counts groups.
    EXPECT_EQ(w.treeView()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("LogGroupList(total: 4)"));
    // A log that loads must do so without a message box.
    EXPECT_TRUE(p.ui.messageTexts().isEmpty());
    w.resize(700, 400);
    w.show();
    vp::test::saveScreenshot(&w, QStringLiteral("workbench_workwin_oplog"));

    // The Project menu's command opens it as a work window.
    QAction* command = p.action(31000);
    ASSERT_NE(command, nullptr);
    command->setEnabled(true);
    command->trigger();
    CWorkWin* opened = p.win->FindRegisteredWorkWin(QStringLiteral("操作日志"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->getWinType(), 28);
    // The command's window loads the file by itself, so an equal tree shows that opening through
    // the menu needs no separate load call.
    EXPECT_EQ(p.tree(*qobject_cast<COpLogWorkWin*>(opened)), p.tree(w));
    p.win->CloseAllWorkWins();

    // With the tree focused every Edit command goes off; the others stay.
    QApplication::setActiveWindow(&w);
    // Keyboard focus reaches a widget only in the active window, which is why the window is
    // activated before this call.
    w.treeView()->setFocus();
    expectOnlyEditCommandsOff(*p.win, w);
}

TEST(OpLogWorkWin, EmptyGroupsMissingFilesAndNewProjects)
{
    LogProject p;
    struct Case {
        bool newProject;
        const char* folder;  // where the file is written, "" none
        const char* content;
        bool loaded;
        const char* message;
    };
    // Row by row: groups without entries fail to load but show no message; no file at all; a new
    // project does not find the log lying in prj; an empty file in def counts as damaged; a new
    // project loads its log from def. The stamp in the last row is 2026-01-05 08:00:00 UTC.
    const Case cases[] = {
        {false, "prj", "#GROUP 1\n#GROUP 2\n", false, ""},
        {false, "", "", false, "日志文件不存在!"},
        {true, "prj", "#GROUP 1\n", false, "日志文件不存在!"},
        {true, "def", "", false, "日志文件数据异常!"},
        {true, "def", "#GROUP 1\n1767600000000\t1\t0\t0\tnew\n", true, ""},
    };
    for (const Case& c : cases) {
        // Both places are emptied for each case, otherwise the file of an earlier row would be
        // found by the row that expects none.
        QFile::remove(p.path(QStringLiteral("prj/Demo.log")));
        QFile::remove(p.path(QStringLiteral("def/Demo.log")));
        // An empty folder string starts with the terminating zero, so nothing is written for that
        // row.
        if (*c.folder)
            ASSERT_TRUE(wbtest::writeFile(p.path(QLatin1String(c.folder) + QStringLiteral("/Demo.log")), c.content));
        CAppGlobalFunc::SetIsNewProject(c.newProject ? 1 : 0);
        // The expected box must be announced before load, because load is what shows it. Rows with
        // an empty message announce none.
        if (*c.message)
            p.ui.expectMessage(QString::fromUtf8(c.message), vp::ui::Ok);
        COpLogWorkWin w(nullptr, QStringLiteral("操作日志"));
        EXPECT_EQ(w.load(), c.loaded) << c.folder << c.content;
        // Nothing left pending means that the announced message really appeared.
        EXPECT_EQ(p.ui.pending(), 0) << c.message;
        p.ui.reset();
    }
}

// --- cross reference --------------------------------------------------------------------------

namespace {

struct CrossProject : wbtest::Workbench {
    vp::test::ProjectBuilder b;

    CrossProject()
    {
        b.group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL Lamp AT %QX0.1 : BOOL; (* 灯 *) Speed : INT; "
                                                     "Cnt : INT; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"),
                 QStringLiteral("n := 1;\nn := 2;\nn := 3;\nn := 4;\nn := 5;\nn := 6;\nLamp := n > 1;\nSpeed := n;"))
            .pou(QStringLiteral("PROGRAM Aux"), QStringLiteral("Speed := Speed + 1;"))
            .pou(QStringLiteral("PROGRAM Rungs"), QString(), vp::PouLang::LD);
        // The builder gives bodies to its stub POUs only.
        if (auto* main = dynamic_cast<CSTPOU*>(b.pouNamed(QStringLiteral("Main"))))
            main->setSTCode(QStringLiteral("n := 1;\nn := 2;\nn := 3;\nn := 4;\nn := 5;\nn := 6;\nLamp := n > 1;\nSpeed := n;"));
        if (auto* aux = dynamic_cast<CSTPOU*>(b.pouNamed(QStringLiteral("Aux"))))
            aux->setSTCode(QStringLiteral("Speed := Speed + 1;"));
        CLDPOU* ld = qobject_cast<CLDPOU*>(b.pouNamed(QStringLiteral("Rungs")));
        // Each string is one network, contact before the arrow and coil after it. Lamp therefore
        // has four uses here, three coils and the contact of network 2, and Cnt has one, in
        // network 3.
        if (ld)
            ldtest::buildBody(ld, {QStringLiteral("Speed => Lamp"), QStringLiteral("Lamp => Lamp"),
                                   QStringLiteral("Cnt => Lamp")});
        // Checking a POU is what puts the uses in its body on record, so it has to come after the
        // bodies are set.
        for (const char* name : {"Main", "Aux", "Rungs"})
            b.pouNamed(QLatin1String(name))->CheckPOUErrors();
        // A record of a block the controller moves itself, and an
        // enumeration constant: never listed.
        auto* hidden = new CCrossRecord;
        hidden->SetVarName(QStringLiteral("rcp_Move_Block"));
        hidden->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("Main"), 0, 2);
        b.station()->GetCrossTable().AddRecord(QStringLiteral("Main"), hidden);
        // The search and the page buttons work on a compiled project only. With the flag at 0 they
        // write a notice to the output and leave the window alone.
        CAppGlobalFunc::SetCompileProjectFlag(1);
        QApplication::setActiveWindow(win.get());
    }
    ~CrossProject()
    {
        // The builder is a member and is destroyed before the Workbench base with its main window.
        // Closing the windows here means that none outlives the POU it shows.
        win->CloseAllWorkWins();
        // The flag is global to the process, so it is put back for the tests that follow.
        CAppGlobalFunc::SetCompileProjectFlag(0);
    }
    // Reads the page shown, not all hits, which matters beyond 1000 records. The columns used by
    // the tests are 0 number, 1 name, 2 address, 3 type, 4 POU, 5 line or network, and 7 comment.
    QStringList column(CCrossReferenceWorkWin& w, int c) const
    {
        QStringList texts;
        for (int r = 0; r < w.resultModel()->rowCount(); ++r)
            texts << w.resultModel()->index(r, c).data().toString();
        return texts;
    }
    // Fills in the form and runs the search. The type filter is not touched, so a type chosen
    // earlier still applies; the POU goes back to the entry for all unless one is given.
    void search(CCrossReferenceWorkWin& w, const QString& text, bool exact, const QString& pou = "全部")
    {
        w.form().m_checkBox->setChecked(exact);
        w.form().m_VarNameValueEdit->setText(text);
        // If the box is not editable, a text that matches no entry exactly, letter case included,
        // leaves the old choice in place.
        w.form().m_POUNameValueComboBox->setCurrentText(pou);
        w.doFindButtonPush(true);
    }
};

}  // namespace

TEST(CrossReference, SearchesByNameAddressPouAndType)
{
    CrossProject p;
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    CCrossReferenceWorkWin w(nullptr, QStringLiteral("查看交叉引用表"));
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.getWinType(), 29);
    EXPECT_EQ(w.resultModel()->columnCount(), 8);
    EXPECT_EQ(w.form().m_POUNameValueComboBox->itemText(0), QStringLiteral("全部"));
    // Index 0 is the entry for all POUs, so a real POU must be found at 1 or later.
    // MatchFixedString ignores letter case.
    EXPECT_GE(w.form().m_POUNameValueComboBox->findText(QStringLiteral("MAIN"), Qt::MatchFixedString), 1);

    // Exact (the default) with an empty field finds nothing.
    p.search(w, QString(), true);
    // No hits still make one page, numbered 1 of 1, with both page buttons off.
    EXPECT_EQ(w.hitCount(), 0);
    EXPECT_FALSE(w.form().m_PrivatePage->isEnabled());
    EXPECT_FALSE(w.form().m_NextPage->isEnabled());
    EXPECT_TRUE(w.form().m_ShowPage->text().endsWith(QStringLiteral("当前第1页，共1页。")));

    // Contained, any case; RCP_MOVE_BLOCK never.
    p.search(w, QStringLiteral("e"), false);
    const QStringList names = p.column(w, 1);
    EXPECT_TRUE(names.contains(QStringLiteral("Speed"), Qt::CaseInsensitive));
    EXPECT_FALSE(names.join(QLatin1Char(' ')).contains(QLatin1String("move_block"), Qt::CaseInsensitive));
    // An empty text with the exact box off matches every name, so this is the widest search in
    // which the hidden record could turn up.
    p.search(w, QString(), false);
    EXPECT_FALSE(p.column(w, 1).join(QLatin1Char(' ')).contains(QLatin1String("move_block"), Qt::CaseInsensitive));

    // By direct address, exact: Lamp's uses in Main and in the rungs.
    p.search(w, QStringLiteral("%QX0.1"), true);
    // The records carry the name Lamp; the address typed here comes from its declaration in the
    // global group.
    ASSERT_GE(w.hitCount(), 2);
    for (int r = 0; r < w.resultModel()->rowCount(); ++r) {
        EXPECT_EQ(w.resultModel()->index(r, 1).data().toString().toUpper(), QStringLiteral("LAMP"));
        EXPECT_EQ(w.resultModel()->index(r, 2).data().toString(), QStringLiteral("%QX0.1"));
        EXPECT_EQ(w.resultModel()->index(r, 7).data().toString(), QStringLiteral("灯"));
    }
    // The ST use on line 7 and the LD use in network 3.
    const QStringList places = p.column(w, 5);
    const QStringList pous = p.column(w, 4);
    EXPECT_TRUE(places.contains(QStringLiteral("0007"))) << places.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pous.contains(QStringLiteral("Main(PRG).st")));
    EXPECT_TRUE(pous.contains(QStringLiteral("Rungs(PRG).ld")));
    EXPECT_TRUE(places.contains(QStringLiteral("0003"))) << places.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(p.column(w, 0).first(), QStringLiteral("0001"));

    // The main window's refresh after a compile runs the search again on
    // the records of the new compile.
    // The Project menu's command opens the window.
    QAction* command = p.action(31100);
    ASSERT_NE(command, nullptr);
    command->setEnabled(true);
    command->trigger();
    auto* framed = qobject_cast<CCrossReferenceWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("查看交叉引用表")));
    ASSERT_NE(framed, nullptr);
    // The form as laid out: its name, size limits and the names of its parts.
    EXPECT_EQ(framed->objectName(), QStringLiteral("CCrossReferenceWorkWin"));
    EXPECT_EQ(framed->minimumSize(), QSize(700, 323));
    // 16777215 is Qt's largest widget size, which means no upper limit is set.
    EXPECT_EQ(framed->maximumSize(), QSize(16777215, 16777215));
    EXPECT_EQ(framed->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(framed->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // This window has been neither shown nor resized yet, so it still has the size of the form.
    // The check has to stay ahead of the resize further down.
    EXPECT_EQ(w.size(), QSize(1136, 744));
    // The list names layouts as well as widgets, so the lookup is for QObject, the base they
    // share.
    for (const char* part : {"gridLayout_2", "m_checkBox", "m_VarNamelabel", "m_POUNamelabel", "m_VarTypelabel",
                             "gridLayout", "m_VarNameValueEdit", "m_POUNameValueComboBox", "m_VarTypeValueComboBox",
                             "m_FindButton", "horizontalLayout", "m_PrivatePage", "m_ShowPage", "m_NextPage",
                             "m_ResultTableView"})
        EXPECT_NE(framed->findChild<QObject*>(QLatin1String(part)), nullptr) << part;
    p.search(*framed, QStringLiteral("%QX0.1"), true);
    // The count is taken before a record is added, so that the refresh can be judged by the
    // difference.
    const int lampHits = framed->hitCount();
    EXPECT_EQ(lampHits, w.hitCount());
    // A record put straight into the station's table stands in for the result of a new compile.
    // The window does not show it until RefreshCrossReference repeats its last search, and then
    // has exactly one hit more.
    auto* extra = new CCrossRecord;
    extra->SetVarName(QStringLiteral("Lamp"));
    extra->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("Aux"), 0, 2);
    p.b.station()->GetCrossTable().AddRecord(QStringLiteral("Aux"), extra);
    p.win->RefreshCrossReference();
    EXPECT_EQ(framed->hitCount(), lampHits + 1);

    // The POU filter.
    p.search(w, QStringLiteral("speed"), true, QStringLiteral("AUX"));
    // Speed appears twice in the one statement of Aux. The set folds equal POU names together, so
    // the check holds for any number of hits as long as all are in Aux.
    EXPECT_EQ(p.column(w, 4).toSet(), QSet<QString>{QStringLiteral("Aux(PRG).st")});

    // The field takes names and direct addresses, nothing else.
    const QValidator* validator = w.form().m_VarNameValueEdit->validator();
    ASSERT_NE(validator, nullptr);
    // validate takes the text and the position by reference and may change them, so each needs a
    // variable of its own.
    for (const char* text : {"Lamp", "_x1", "%QX0.1", "%MW10", "%ID4"}) {
        QString t = QLatin1String(text);
        int pos = 0;
        EXPECT_EQ(validator->validate(t, pos), QValidator::Acceptable) << text;
    }
    // These must be Invalid and not merely Intermediate, because a line edit still accepts typing
    // that leads to an intermediate text.
    for (const char* text : {"1abc", "a-b", "%Z1"}) {
        QString t = QLatin1String(text);
        int pos = 0;
        EXPECT_EQ(validator->validate(t, pos), QValidator::Invalid) << text;
    }
    w.resize(1100, 500);
    w.show();
    vp::test::saveScreenshot(&w, QStringLiteral("workbench_workwin_crossref"));

    // With the result table focused every action goes off.
    QApplication::setActiveWindow(&w);
    w.form().m_ResultTableView->setFocus();
    ASSERT_TRUE(w.form().m_ResultTableView->hasFocus());
    expectOnlyEditCommandsOff(*p.win, w);
}

// A name made of a scope, a dot and a name is searched by its name and shows
// the address and comment of that name among the scope's variables; the
// type filter keeps only the records of its type.
TEST(CrossReference, AScopedNameAndTheTypeFilter)
{
    CrossProject p;
    // This POU comes after the fixture has run its checks, so k has no record yet and the one
    // added by hand is the single hit.
    p.b.pou(QStringLiteral("PROGRAM Cell VAR k AT %MW4 : INT; (* 计数 *) END_VAR"), QString());
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    auto* scoped = new CCrossRecord;
    // The record holds a name and a type but neither address nor comment. Those shown in the row
    // must come from the declaration of k in Cell.
    scoped->SetVarName(QStringLiteral("Cell.k"));
    scoped->SetVarType(QStringLiteral("INT"));
    scoped->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("Cell"), 0, 1);
    p.b.station()->GetCrossTable().AddRecord(QStringLiteral("Cell"), scoped);
    CCrossReferenceWorkWin w(nullptr, QStringLiteral("查看交叉引用表"));
    ASSERT_TRUE(w.load());

    // Exact search compares the part after the dot and ignores letter case, so K finds Cell.k.
    p.search(w, QStringLiteral("K"), true);
    ASSERT_EQ(w.hitCount(), 1);
    EXPECT_EQ(p.column(w, 1), QStringList{QStringLiteral("Cell.k")});
    EXPECT_EQ(p.column(w, 2), QStringList{QStringLiteral("%MW4")});
    EXPECT_EQ(p.column(w, 7), QStringList{QStringLiteral("计数")});
    // Its address finds it too.
    p.search(w, QStringLiteral("%mw4"), true);
    EXPECT_EQ(p.column(w, 1), QStringList{QStringLiteral("Cell.k")});

    // Every record of one type, in any letter case of the filter's text.
    ASSERT_GE(w.form().m_VarTypeValueComboBox->findText(QStringLiteral("BOOL"), Qt::MatchFixedString), 1);
    // A text that is not found would give index -1 and clear the box, which is why the entry is
    // asserted first. The index must also be above 0.
    w.form().m_VarTypeValueComboBox->setCurrentIndex(
        w.form().m_VarTypeValueComboBox->findText(QStringLiteral("BOOL"), Qt::MatchFixedString));
    // The empty, inexact name lets everything through, so the type alone decides: Lamp stays as a
    // BOOL and Speed drops out as an INT.
    p.search(w, QString(), false);
    ASSERT_GE(w.hitCount(), 1);
    for (const QString& type : p.column(w, 3))
        EXPECT_EQ(type.toUpper(), QStringLiteral("BOOL"));
    EXPECT_TRUE(p.column(w, 1).contains(QStringLiteral("Lamp"), Qt::CaseInsensitive));
    EXPECT_FALSE(p.column(w, 1).contains(QStringLiteral("Speed"), Qt::CaseInsensitive));
}

TEST(CrossReference, PagesOfAThousandAndRowsThatOutliveTheirRecords)
{
    CrossProject p;
    QList<CCrossRecord*> many;
    for (int i = 0; i < 1000; ++i) {
        auto* r = new CCrossRecord;
        r->SetVarName(QStringLiteral("Cnt"));
        r->SetVarType(QStringLiteral("INT"));
        r->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("Aux"), 0, 2);
        r->GetPosition()->SetModuleName(QStringLiteral("Aux"));
        r->GetPosition()->SetSTRowNOAndColumnNO(short(i + 1), 1);
        many << r;
    }
    p.b.pouNamed(QStringLiteral("Aux"))->AddCrossRecords(many);
    CCrossReferenceWorkWin w(nullptr, QStringLiteral("查看交叉引用表"));
    ASSERT_TRUE(w.load());
    // The catcher has to exist before the search, or the line with the number of hits would be
    // missed.
    vp::test::GeneralOutput output;
    // The field is set directly and the exact box keeps its default, on. The lower-case text still
    // finds Cnt.
    w.form().m_VarNameValueEdit->setText(QStringLiteral("cnt"));
    w.doFindButtonPush();
    EXPECT_EQ(w.hitCount(), 1001);  // 1000 here, one in the rungs
    EXPECT_TRUE(output.contains(QStringLiteral("[交叉引用表] 查找完成，找到相关记录 1001 条。")));
    // 1001 hits at 1000 a page round up to two pages: 1000 rows on the first and one on the
    // second.
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.resultModel()->rowCount(), 1000);
    EXPECT_EQ(w.resultModel()->index(6, 0).data().toString(), QStringLiteral("0007"));
    EXPECT_FALSE(w.form().m_PrivatePage->isEnabled());
    EXPECT_TRUE(w.form().m_NextPage->isEnabled());
    w.doNextButtonPush();
    EXPECT_EQ(w.currentPage(), 2);
    ASSERT_EQ(w.resultModel()->rowCount(), 1);
    // Numbers run on over the pages, so the first row of page 2 is 1001 and not 0001.
    EXPECT_EQ(w.resultModel()->index(0, 0).data().toString(), QStringLiteral("1001"));
    EXPECT_TRUE(w.form().m_ShowPage->text().startsWith(QStringLiteral("共1001条，每页1000条。")));
    EXPECT_TRUE(w.form().m_PrivatePage->isEnabled());
    EXPECT_FALSE(w.form().m_NextPage->isEnabled());
    w.resize(1100, 500);
    w.show();
    vp::test::saveScreenshot(&w, QStringLiteral("workbench_workwin_crossref_page2"));

    // A double click on a listed use opens its POU.
    w.doPrivateButtonPush();
    // The button before this went back to page 1, since page 2 holds a single row. The slot is
    // then called directly with the index a double click would pass.
    w.form().m_ResultTableView->setCurrentIndex(w.resultModel()->index(0, 1));
    w.ShowPOUforVarPosition(w.resultModel()->index(0, 1));
    EXPECT_NE(p.win->FindRegisteredWorkWin(QStringLiteral("Aux")), nullptr);
    p.win->CloseAllWorkWins();

    // The POU goes (its records with it): page switches and double clicks
    // still read only the window's own rows, and open nothing.
    CPOU* aux = p.b.pouNamed(QStringLiteral("Aux"));
    // The records are removed by the POU's name, which has to be read while the POU still exists,
    // so this comes before RemovePOU.
    p.b.station()->GetCrossTable().RemovePOURecords(aux->GetPOUName());
    p.b.station()->POUs().RemovePOU(aux, true);
    w.doNextButtonPush();
    w.doPrivateButtonPush();
    // The name is still there although its record is gone, but the POU column is empty because the
    // POU can no longer be found.
    EXPECT_EQ(w.resultModel()->index(5, 1).data().toString(), QStringLiteral("Cnt"));
    EXPECT_TRUE(w.resultModel()->index(5, 4).data().toString().isEmpty());
    w.form().m_ResultTableView->setCurrentIndex(w.resultModel()->index(5, 1));
    w.ShowPOUforVarPosition(w.resultModel()->index(5, 1));
    // All windows were closed before the POU was removed, so an empty list proves that this double
    // click opened none.
    EXPECT_TRUE(p.win->RegisteredWorkWinNames().isEmpty());

    // Not compiled: the output says so and the window stays as it is.
    CAppGlobalFunc::SetCompileProjectFlag(0);
    w.doNextButtonPush();
    // Page 2 exists and the button would normally lead there; staying on 1 shows that the flag
    // stopped it.
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("[交叉引用表] 当前工程未编译，请先进行编译！")));
}

// --- reference viewer ---------------------------------------------------------------------------

namespace {

// Uses of Cnt in the ST program Main, on lines 1 .. count.
QList<CCrossRecord*> cntUsesInMain(int count)
{
    // The records are allocated here and handed over by the callers through AddCrossRecords.
    // Module name and row are both set, since the viewer's place column is read from them.
    QList<CCrossRecord*> records;
    for (int i = 1; i <= count; ++i) {
        auto* r = new CCrossRecord;
        r->SetVarName(QStringLiteral("Cnt"));
        r->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("Main"), 0, 2);
        r->GetPosition()->SetModuleName(QStringLiteral("Main"));
        r->GetPosition()->SetSTRowNOAndColumnNO(short(i), 1);
        records << r;
    }
    return records;
}

}  // namespace

TEST(RefViewer, NumbersPlacesAndStepsThroughTheReferences)
{
    CrossProject p;
    // Twelve more uses of Cnt in Main (lines 1..12), one of type 4 and a
    // CFC use.
    QList<CCrossRecord*> records = cntUsesInMain(12);
    auto* skipped = new CCrossRecord;
    skipped->SetVarName(QStringLiteral("Cnt"));
    // This record has the same name as the others, so its reference type alone keeps it out of the
    // list.
    skipped->SetReferType(vp::ReferEnumConst);
    records << skipped;
    auto* cfc = new CCrossRecord;
    cfc->SetVarName(QStringLiteral("Cnt"));
    // No row is set for the CFC use, which is why its place column is expected to be empty.
    cfc->GetPosition()->SetPOUPosition(vp::ModuleType::CFCElement, QStringLiteral("Main"), 0, 1);
    records << cfc;
    p.b.pouNamed(QStringLiteral("Main"))->AddCrossRecords(records);

    CDlgFindVarRefInfo dialog(p.win.get());
    dialog.PrepareReferences(QStringLiteral("cnt"), QStringLiteral("Aux"));
    // The rungs' use first (checked earlier), then the twelve, then CFC.
    ASSERT_EQ(dialog.referenceCount(), 14);
    QTableWidget* t = dialog.table();
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("0001"));
    EXPECT_EQ(t->item(12, 0)->text(), QStringLiteral("0013"));
    EXPECT_EQ(t->item(7, 1)->text(), QStringLiteral("Main(PRG).st"));
    EXPECT_EQ(t->item(7, 2)->text(), QStringLiteral("0007"));
    EXPECT_EQ(t->item(13, 2)->text(), QString());
    EXPECT_EQ(t->item(13, 1)->text(), QStringLiteral("Main(PRG).cfc"));
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("Rungs(PRG).ld"));
    // No editor is open on a use of Cnt, so no row is preselected. The step buttons have no place
    // to start from and leave the selection empty.
    EXPECT_EQ(t->currentRow(), -1);
    dialog.onButtonJumpNext();
    dialog.onButtonJumpPre();
    EXPECT_EQ(t->currentRow(), -1);

    // Stepping opens the POU of each reference.
    t->selectRow(1);
    EXPECT_NE(p.win->FindRegisteredWorkWin(QStringLiteral("Main")), nullptr);
    // Stepping stops at both ends and does not wrap: back from row 0 stays at 0, and on from row
    // 13 stays at 13.
    dialog.onButtonJumpPre();
    EXPECT_EQ(t->currentRow(), 0);
    dialog.onButtonJumpPre();
    EXPECT_EQ(t->currentRow(), 0);
    t->selectRow(13);
    dialog.onButtonJumpNext();
    EXPECT_EQ(t->currentRow(), 13);
    dialog.onButtonJumpPre();
    EXPECT_EQ(t->currentRow(), 12);
    dialog.show();
    vp::test::saveScreenshot(&dialog, QStringLiteral("workbench_workwin_refviewer"));
}

TEST(RefViewer, TheEditorsSelectionIsPreselected)
{
    CrossProject p;
    // The editor window must be open before the viewer is prepared, because the preselected row
    // comes from its cursor.
    p.win->doNewWorkWin(QStringLiteral("Main"), 20, vp::PouLang::ST);
    auto* st = qobject_cast<CStWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Main")));
    ASSERT_NE(st, nullptr);
    // The cursor on Lamp in line 7.
    st->editor()->getSTWin()->setCursorPosition(6, 0);
    CDlgFindVarRefInfo dialog(p.win.get());
    // The POU name is given in lower case and must still match Main.
    dialog.PrepareReferences(QStringLiteral("Lamp"), QStringLiteral("main"));
    ASSERT_GE(dialog.referenceCount(), 2);
    const int row = dialog.table()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog.table()->item(row, 2)->text(), QStringLiteral("0007"));
}

TEST(RefViewer, AnLdReferenceOpensItsPouAtTheElement)
{
    CrossProject p;
    CDlgFindVarRefInfo first(p.win.get());
    first.PrepareReferences(QStringLiteral("Lamp"), QStringLiteral("Main"));
    QList<int> ldRows;
    for (int row = 0; row < first.referenceCount(); ++row)
        if (first.table()->item(row, 1)->text() == QStringLiteral("Rungs(PRG).ld"))
            ldRows << row;
    // The three coils and the contact of the second network.
    ASSERT_EQ(ldRows.size(), 4);
    // Each row is followed in both directions: selecting it moves the editor to the element, and a
    // second viewer opened from that element must come back to the same row.
    for (const int row : ldRows) {
        first.table()->selectRow(row);
        auto* ld = qobject_cast<CLdWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Rungs")));
        ASSERT_NE(ld, nullptr) << row;
        // The window stays open from the first row on, so later rows must bring the existing one
        // to the front.
        EXPECT_EQ(p.win->GetWorkArea()->activeSubWindow(), p.win->FindSubWindowByName(QStringLiteral("Rungs")));
        // The editor stands on the element: the network of its selection
        // is the row's, and the viewer opened from there picks the row.
        auto* pou = qobject_cast<CLDPOU*>(ld->getPou());
        CElementPosition at;
        CElementPosition* position = &at;
        // The position is written through the pointer into the local object, which is read just
        // below.
        ASSERT_TRUE(pou->GetCurSelectElementPostion(position)) << row;
        short network = 0;
        short element = 0;
        at.GetLDNetworkIDAndElementID(network, element);
        const CLDElement* target = pou->GetElement(element);
        ASSERT_NE(target, nullptr) << row;
        EXPECT_TRUE(target->GetKind() == 5 || target->GetKind() == 6) << "a contact or a coil, not its network";
        EXPECT_EQ(target->GetNetworkID(), network) << row;
        // Both sides are the network number as text in the form the table shows, so the padding is
        // compared too.
        EXPECT_EQ(pou->GetNetWorkNumber(element), first.table()->item(row, 2)->text()) << row;
        CDlgFindVarRefInfo again(p.win.get());
        again.PrepareReferences(QStringLiteral("Lamp"), QStringLiteral("Rungs"));
        // Both viewers list the references to the same name, so equal row numbers mean the same
        // reference. This tells the coil and the contact of network 2 apart, which the network
        // number alone could not.
        EXPECT_EQ(again.table()->currentRow(), row);
    }
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_refviewer_ld"));
}

// The number column pads to four digits below 1000 only.
TEST(RefViewer, ReferenceNumbersFromAThousandOnAreNotPadded)
{
    CrossProject p;
    QList<CCrossRecord*> records = cntUsesInMain(1000);
    p.b.pouNamed(QStringLiteral("Main"))->AddCrossRecords(records);
    CDlgFindVarRefInfo dialog(p.win.get());
    dialog.PrepareReferences(QStringLiteral("Cnt"), QStringLiteral("Aux"));
    // The thousand uses added here and the one in the rungs make 1001, enough for rows on both
    // sides of the change in width.
    ASSERT_GE(dialog.referenceCount(), 1001);
    const struct {
        int row;
        // The number is the row plus one: row 998 shows 0999 with padding, and row 999 shows 1000,
        // which needs none.
        const char* number;
    } rows[] = {{0, "0001"}, {998, "0999"}, {999, "1000"}, {1000, "1001"}};
    for (const auto& r : rows)
        EXPECT_EQ(dialog.table()->item(r.row, 0)->text(), QLatin1String(r.number)) << r.row;
}

// A reference inside an action of an SFC program opens the program first,
// then the action, which takes the program's read-only state.
TEST(RefViewer, AReferenceInAnSfcActionOpensTheProgramThenTheAction)
{
    CrossProject p;
    p.b.pou(QStringLiteral("PROGRAM SEQ"), QString(), vp::PouLang::SFC)
        .child(QStringLiteral("SEQ"), QStringLiteral("ACT"), vp::PouType::Action, vp::PouLang::ST, QString());
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    CPOU* seq = p.b.pouNamed(QStringLiteral("SEQ"));
    CPOU* act = p.b.pouNamed(QStringLiteral("SEQ.ACT"));
    ASSERT_TRUE(seq && act);
    // The program is made read-only while the action stays writable, so a read-only action at the
    // end can only come from opening it through the viewer.
    seq->SetPOUReadOnlyOrRW(1);
    ASSERT_EQ(act->GetPOUReadOnlyOrRW(), 0);
    auto* r = new CCrossRecord;
    r->SetVarName(QStringLiteral("Speed"));
    r->GetPosition()->SetPOUPosition(vp::ModuleType::STText, QStringLiteral("SEQ.ACT"), 0, 2);
    r->GetPosition()->SetModuleName(QStringLiteral("SEQ.ACT"));
    r->GetPosition()->SetSTRowNOAndColumnNO(1, 1);
    // The record is added through the program, but its position names SEQ.ACT. The viewer has to
    // go by the position to find the action.
    seq->AddCrossRecords({r});

    CDlgFindVarRefInfo dialog(p.win.get());
    dialog.PrepareReferences(QStringLiteral("Speed"), QStringLiteral("Aux"));
    const int count = dialog.referenceCount();
    ASSERT_GE(count, 1);
    // The action's record was added last.
    dialog.table()->selectRow(count - 1);
    EXPECT_NE(p.win->FindRegisteredWorkWin(QStringLiteral("SEQ")), nullptr) << p.win->RegisteredWorkWinNames().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(p.win->FindRegisteredWorkWin(QStringLiteral("SEQ.ACT")), nullptr)
        << p.win->RegisteredWorkWinNames().join(QLatin1Char('|')).toStdString();
    // The action was 0 before the row was selected and now has the program's 1.
    EXPECT_EQ(act->GetPOUReadOnlyOrRW(), 1);
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_refviewer_sfc_action"));
}

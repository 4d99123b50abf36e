// The POU exchange file and the POU import over the fixture project: the
// reader against a table of small files (what each gives and says), an ST
// function block exported and read back, and the import command's phases,
// overwrites, passwords, limits and failures on real files.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "actions/CommandActions.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"

#include <base/Local8.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <ladder/LDElement.h>
#include <sfc/CSFCPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <samplebuild/RungText.h>
#include <serialize/CDlgPassword.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/StubPou.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

using tctest::Bench;

namespace {

struct ImportBench : Bench {
    CProjectAction* action = nullptr;
    quint16 limit = 0;

    ImportBench()
    {
        action = qobject_cast<CProjectAction*>(win->GetActionMap().value(30400));
        EXPECT_NE(action, nullptr);
        CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
        EXPECT_NE(target, nullptr);
        if (target) {
            limit = target->m_maxPOUs;
            target->m_maxPOUs = 1000;
        }
        vp::frame::setImportClock([] { return 1700000000u; });
    }
    ~ImportBench()
    {
        if (CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo())
            target->m_maxPOUs = limit;
        vp::frame::setImportClock({});
        CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
    }
    // An exchange file in the work folder, GBK as the export writes it.
    QString file(const QString& name, const QString& xml) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(vp::local8::encode(xml));
        return p;
    }
    // The operation log's lines without their time stamps.
    QStringList log() const
    {
        QStringList lines;
        for (const QString& line : logLines())
            if (!line.startsWith(QLatin1Char('#')))
                lines << line.section(QLatin1Char('\t'), 1);
        return lines;
    }
    QStringList logSince(int before) const { return log().mid(before); }
};

QString stFile(const QString& name, const QString& iface, const QString& body = QStringLiteral("x := 1;"),
               const QString& extra = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<pou>\r\n\t<name>%1</name>\r\n%4"
                          "\t<interface>\r\n<![CDATA[%2]]>\r\n\t</interface>\r\n\t<st><![CDATA[%3]]></st>\r\n</pou>\r\n")
        .arg(name, iface, body, extra);
}

}  // namespace

TEST(PouExchangeFile, ReaderTableSaysWhatIsWrong)
{
    struct Case {
        const char* what;
        QString xml;
        int result;
        QStringList log;  // the reader's lines (103, 5, 2), in order
        const char* created;  // a POU that exists afterwards, or ""
    };
    const QString fmt = QStringLiteral("XML文件格式错误，无法导入！");
    const QString noLang = QStringLiteral("缺少语言节点");
    const QList<Case> cases = {
        {"root not pou", QStringLiteral("<poux><name>A</name></poux>"), 1, {QStringLiteral("缺少POU节点")}, ""},
        {"empty root", QStringLiteral("<pou/>"), 1, {noLang}, ""},
        {"empty name", QStringLiteral("<pou><name></name></pou>"), 1, {fmt}, ""},
        {"empty cycle", QStringLiteral("<pou><POUCycle/></pou>"), 1, {fmt}, ""},
        {"empty auto-sort", QStringLiteral("<pou><auto-sort></auto-sort></pou>"), 1, {fmt}, ""},
        {"empty interface", QStringLiteral("<pou><interface></interface></pou>"), 1, {fmt}, ""},
        {"unknown element", QStringLiteral("<pou><name>A</name><colour>red</colour></pou>"), 1,
         {QStringLiteral("%1 -> 异常节点'colour'")}, ""},
        {"interface after a line break", stFile(QStringLiteral("NL1"), QStringLiteral("\nPROGRAM NL1")), 1, {fmt}, ""},
        {"no keyword", stFile(QStringLiteral("KW1"), QStringLiteral("PROG KW1")), 1, {fmt}, ""},
        {"leading blank before FUNCTION_BLOCK", stFile(QStringLiteral("BLK1"), QStringLiteral(" function_block BLK1")),
         0, {}, "BLK1"},
        {"body before interface",
         QStringLiteral("<pou><name>EARLY</name><st>x;</st><interface>PROGRAM EARLY</interface></pou>"), 1, {fmt}, ""},
        {"second language ignored",
         QStringLiteral("<pou><name>TWO</name><interface>FUNCTION_BLOCK TWO</interface><st>a;</st><ld>b</ld></pou>"), 0,
         {}, "TWO"},
        {"sfc function", QStringLiteral("<pou><name>SF</name><interface>FUNCTION SF : INT</interface><sfc/></pou>"), 1, {},
         ""},
        {"comment under pou", QStringLiteral("<pou><!-- c --><name>CM</name></pou>"), 1, {}, ""},
        {"action of an LD POU",
         QStringLiteral("<pou><name>FB2</name><action><name>A1</name><st>x;</st></action></pou>"), 3,
         {QStringLiteral("'FB2' 不支持动作POU的导入！")}, ""},
        {"action of a POU the same file made",
         QStringLiteral("<pou><name>SAME</name><interface>FUNCTION_BLOCK SAME</interface><st>x;</st>"
                        "<action><name>A1</name><st>y;</st></action></pou>"),
         3, {QStringLiteral("'SAME' 不支持动作POU的导入！")}, "SAME"},
        {"actions only", QStringLiteral("<pou><name>SEQ</name><action><name>A9</name><st>x;</st></action></pou>"), 1,
         {noLang}, ""},
        {"comment inside an action",
         QStringLiteral("<pou><name>SEQ</name><action><name>A8</name><!-- c --></action>"
                        "<interface>PROGRAM X</interface></pou>"),
         3, {QStringLiteral("'SEQ '的动作 'A8 ' 不支持导入！")}, ""},
        {"not XML", QStringLiteral("PROGRAM x"), 1, {}, ""},
        {"cut short", QStringLiteral("<pou><name>A</name><inter"), 1, {}, ""},
        {"cfc body over an existing POU, not asked",
         QStringLiteral("<pou><name>FB1</name><interface>FUNCTION_BLOCK FB1</interface><cfc/></pou>"), 1, {}, "FB1"},
        {"cfc body", QStringLiteral("<pou><name>CF</name><interface>FUNCTION_BLOCK CF</interface><cfc/></pou>"), 1, {},
         ""},
    };
    ImportBench t;
    int n = 0;
    for (const Case& c : cases) {
        const QString p = t.file(QStringLiteral("reader/f%1.xml").arg(++n), c.xml);
        const int before = t.log().size();
        EXPECT_EQ(t.action->ReadPouExchangeFile(p), c.result) << c.what;
        QStringList expected;
        for (const QString& line : c.log)
            expected << QStringLiteral("103\t5\t2\t") + (line.contains(QLatin1String("%1")) ? line.arg(p) : line);
        QStringList readerLines = t.logSince(before).filter(QRegularExpression(QStringLiteral("^103\t5\t2\t")));
        EXPECT_EQ(readerLines, expected) << c.what;
        if (*c.created)
            EXPECT_NE(t.pou(QLatin1String(c.created)), nullptr) << c.what;
    }
    // The action of an existing SFC POU is its child "SEQ.A9".
    EXPECT_NE(t.pou(QStringLiteral("SEQ"))->GetChildPOUMap().Lookup(QStringLiteral("SEQ.A9")), nullptr);
    // The CFC file left the block of that name as it was.
    EXPECT_EQ(t.pou(QStringLiteral("FB1"))->GetPOULanguage(), vp::PouLang::CFC);
    // The function block's keyword wins over the function's.
    EXPECT_EQ(t.pou(QStringLiteral("BLK1"))->GetPOUType(), vp::PouType::FunctionBlock);
    EXPECT_EQ(t.pou(QStringLiteral("TWO"))->GetPOULanguage(), vp::PouLang::ST);
    // Raw bytes that are no exchange file: refused without a crash.
    const QList<QByteArray> raw = {
        QByteArray(),
        QByteArray("\x00\x01\x02\xff\xfe", 5),
        QByteArray("<pou><name>\x81\x30\xfe\xff</name><interface>FUNCTION_BLOCK X</interface></pou>"),
        QByteArray("<pou>") + QByteArray(2000, 'x') + QByteArray("</pou>"),
        QByteArray("<pou><a><b><c><d/></c></b></a></pou>"),
        QByteArray("<?xml version=\"1.0\"?><!DOCTYPE pou [<!ENTITY e \"eeeeeeeeee\">]><pou><name>&e;&e;</name></pou>"),
    };
    for (int i = 0; i < raw.size(); ++i) {
        const QString p = t.path(QStringLiteral("raw/r%1.xml").arg(i));
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw.at(i));
        f.close();
        EXPECT_EQ(t.action->ReadPouExchangeFile(p), 1) << i;
    }
    // Nothing to read.
    EXPECT_EQ(t.action->ReadPouExchangeFile(QString()), 1);
    EXPECT_EQ(t.action->ReadPouExchangeFile(t.path(QStringLiteral("missing.xml"))), 1);
}

// Files beyond the size the import reads whole are refused with the size
// message; nesting a DOM tree could not be built and freed with is refused
// as a file that is not XML; an endless device is no file to read whole.
TEST(PouExchangeFile, HugeDeepAndEndlessFilesAreRefused)
{
    ImportBench t;
    QDir().mkpath(t.path(QStringLiteral("limits")));
    const QString huge = t.path(QStringLiteral("limits/huge.xml"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(vp::local8::encode(stFile(QStringLiteral("HUGE"), QStringLiteral("PROGRAM HUGE"))));
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));  // sparse: the size is what counts
    }
    const QString deep = t.file(QStringLiteral("limits/deep.xml"),
                                QStringLiteral("<pou><name>DEEP</name>") + QStringLiteral("<a>").repeated(200000) +
                                    QStringLiteral("</a>").repeated(200000) + QStringLiteral("</pou>"));
    const QString endless = QStringLiteral("/dev/zero");
    const struct {
        const char* what;
        QString path;
        QStringList log;
    } rows[] = {
        {"one byte beyond 64 MiB", huge, {QStringLiteral("文件%1超过64MB，无法读取！").arg(huge)}},
        {"two hundred thousand levels", deep, {}},
        {"an endless device", endless, {QStringLiteral("文件%1超过64MB，无法读取！").arg(endless)}},
    };
    auto pouCount = [] { return CAppGlobalFunc::GetStation()->POUs().InOrder().size(); };
    const int pous = pouCount();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = t.log().size();
        EXPECT_EQ(t.action->ReadPouExchangeFile(row.path), 1);
        QStringList expected;
        for (const QString& line : row.log)
            expected << QStringLiteral("103\t5\t2\t") + line;
        EXPECT_EQ(t.logSince(before).filter(QRegularExpression(QStringLiteral("^103\t5\t2\t"))), expected);
        EXPECT_EQ(pouCount(), pous) << "no POU made";
    }
}

TEST(PouExchangeFile, PrintTypeAndAutoSortReadAsWritten)
{
    struct Case {
        QString extra;
        bool printType;
    };
    const Case cases[] = {
        {QStringLiteral("\t<PouPrintType>1</PouPrintType>\r\n"), true},
        {QStringLiteral("\t<PouPrintType> 1</PouPrintType>\r\n"), false},
        {QStringLiteral("\t<PouPrintType></PouPrintType>\r\n"), true},
        {QStringLiteral("\t<PouPrintType>0</PouPrintType>\r\n"), false},
        {QString(), true},
    };
    ImportBench t;
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("PT%1").arg(++n);
        const QString p = t.file(name + QStringLiteral(".xml"),
                                 stFile(name, QStringLiteral("FUNCTION_BLOCK ") + name, QStringLiteral("x;"),
                                        c.extra + QStringLiteral("\t<auto-sort>1</auto-sort>\r\n")));
        EXPECT_EQ(t.action->ReadPouExchangeFile(p), 0) << name.toStdString();
        EXPECT_EQ(bool(t.action->LastImportRecord().m_bPrintType), c.printType) << name.toStdString();
        // Auto-sort is kept for CFC bodies only.
        EXPECT_FALSE(t.action->LastImportRecord().m_bAutoSort);
    }
}

// The description the file gives stays whole; one that only the
// declarations give is cut to 512 characters.
TEST(PouExchangeFile, OnlyADescriptionFromTheDeclarationsIsCut)
{
    const QString long600 = QString(600, QLatin1Char('d'));
    const struct {
        const char* name;
        QString extra;
        QString head;
        int kept;
    } rows[] = {
        {"DLA", QStringLiteral("\t<description>%1</description>\r\n").arg(long600), QString(), 600},
        {"DLB", QString(), QStringLiteral(" (* %1 *)").arg(long600), 512},
    };
    ImportBench t;
    for (const auto& row : rows) {
        const QString name = QLatin1String(row.name);
        const QString p = t.file(name + QStringLiteral(".xml"),
                                 stFile(name, QStringLiteral("FUNCTION_BLOCK ") + name + row.head +
                                                  QStringLiteral("\nVAR_INPUT a : INT; END_VAR"),
                                        QStringLiteral("x;"), row.extra));
        EXPECT_EQ(t.action->ReadPouExchangeFile(p), 0) << row.name;
        CPOU* pou = t.pou(name);
        ASSERT_NE(pou, nullptr) << row.name;
        EXPECT_EQ(pou->GetPOUDesc(), long600.left(row.kept)) << row.name;
    }
}

// Actions of an SFC POU: a name of 31 characters and a CFC body make
// nothing and say nothing; a name of 30 characters is taken.
TEST(PouExchangeFile, ActionsRefusedSilently)
{
    ImportBench t;
    const QString ok = QStringLiteral("A") + QString(29, QLatin1Char('b'));
    const QString tooLong = QStringLiteral("C") + QString(30, QLatin1Char('d'));
    const QString p = t.file(QStringLiteral("actions.xml"),
                             QStringLiteral("<pou><name>SEQ</name>"
                                            "<action><name>%1</name><st>x;</st></action>"
                                            "<action><name>%2</name><st>x;</st></action>"
                                            "<action><name>ACFC</name><cfc/></action></pou>")
                                 .arg(tooLong, ok));
    const int before = t.log().size();
    EXPECT_EQ(t.action->ReadPouExchangeFile(p), 1);
    EXPECT_EQ(t.logSince(before).filter(QRegularExpression(QStringLiteral("^103\t5\t2\t"))),
              QStringList{QStringLiteral("103\t5\t2\t缺少语言节点")});
    const CPOUContainer& actions = t.pou(QStringLiteral("SEQ"))->GetChildPOUMap();
    EXPECT_NE(actions.Lookup(QStringLiteral("SEQ.") + ok.toUpper()), nullptr);
    EXPECT_EQ(actions.Lookup(QStringLiteral("SEQ.") + tooLong.toUpper()), nullptr);
    EXPECT_EQ(actions.Lookup(QStringLiteral("SEQ.ACFC")), nullptr);
}

TEST(PouExchangeFile, AnStFunctionBlockExportedIsReadBack)
{
    ImportBench t;
    CStation* s = t.b.station();
    auto* fb = new CSTPOU;
    fb->SetPOUName(QStringLiteral("MOTOR"));
    fb->SetPOUType(vp::PouType::FunctionBlock);
    fb->SetPOULanguage(vp::PouLang::ST);
    fb->SetPOUDesc(QStringLiteral("电机控制块"));
    fb->SetPOUByName(QStringLiteral("电机"));
    uchar type = 1;
    QString ret, desc;
    ASSERT_EQ(CGlobalFunc::ImportPOUVar(fb, QStringLiteral("FUNCTION_BLOCK MOTOR\nVAR_INPUT speed : INT; END_VAR\n"
                                                           "VAR_OUTPUT run : BOOL; END_VAR"),
                                        type, ret, desc),
              0);
    fb->setSTCode(QStringLiteral("run := speed > 0; (* 运行 *)"));
    const QString p = t.path(QStringLiteral("export/MOTOR.xml"));
    QDir().mkpath(QFileInfo(p).absolutePath());
    ASSERT_TRUE(fb->ExportXMLPOUContent(p, 0));
    delete fb;

    t.action->doImportSamplePro({p});
    CPOU* back = s->POUs().Lookup(QStringLiteral("MOTOR"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPOUType(), vp::PouType::FunctionBlock);
    EXPECT_EQ(back->GetPOULanguage(), vp::PouLang::ST);
    EXPECT_EQ(back->GetPOUDesc(), QStringLiteral("电机控制块"));
    EXPECT_EQ(back->GetPOUByName(), QStringLiteral("电机"));
    auto* st = qobject_cast<CSTPOU*>(back);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->getSTCode(), QStringLiteral("run := speed > 0; (* 运行 *)"));
    EXPECT_FALSE(t.action->LastImportRecord().m_bPrintType);
    EXPECT_FALSE(t.action->LastImportRecord().m_bAutoSort);
    EXPECT_TRUE(t.log().contains(QStringLiteral("103\t5\t0\tMOTOR.pou [%1] -> 导入完成。").arg(p)));
    EXPECT_NE(t.dock->FindPouItemIndex(QStringLiteral("MOTOR")).isValid(), false);
}

TEST(PouImport, OverwriteKeepsTheOldPouUnderItsBackupNameOrChangesNothing)
{
    ImportBench t;
    CStation* s = t.b.station();
    const QString p = t.file(QStringLiteral("FB1.xml"),
                             stFile(QStringLiteral("FB1"), QStringLiteral("FUNCTION_BLOCK FB1\nVAR_INPUT z : INT; END_VAR")));
    // Cancel: nothing changes and the file failed.
    const QString before = t.model();
    t.ui.expectMessage(QStringLiteral("存在同名的POU FB1，确认覆盖吗？"), vp::ui::Cancel);
    t.action->doImportSamplePro({p});
    EXPECT_EQ(t.model(), before);
    EXPECT_TRUE(t.log().contains(QStringLiteral("102\t5\t0\t%1 -> 导入失败！").arg(p)));
    EXPECT_TRUE(t.action->ImportFileList().isEmpty());

    // OK: the old block is "FB1_" and ten digits, the new one is FB1.
    t.ui.expectMessage(QStringLiteral("存在同名的POU FB1，确认覆盖吗？"), vp::ui::Ok);
    t.action->doImportSamplePro({p});
    CPOU* old = s->POUs().Lookup(QStringLiteral("FB1_1700000000"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetPOULanguage(), vp::PouLang::CFC);
    CPOU* fresh = s->POUs().Lookup(QStringLiteral("FB1"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetPOULanguage(), vp::PouLang::ST);
    EXPECT_EQ(t.ui.pending(), 0);
}

TEST(PouImport, AFailedOverwriteLeavesTheProjectAsBefore)
{
    ImportBench t;
    // An LD body the LD import refuses (an element kind no rung holds): the
    // logic phase fails after FB2 took its backup name.
    const QString ld = t.file(QStringLiteral("FB2.xml"),
                              QStringLiteral("<pou><name>FB2</name><interface>FUNCTION_BLOCK FB2</interface>"
                                             "<ld><network><element type=\"coil\"/></network></ld></pou>"));
    const QString before = t.model();
    t.ui.expectMessage(QStringLiteral("FB2"), vp::ui::Ok);
    t.action->doImportSamplePro({ld});
    if (t.model() != before) {
        const QStringList x = before.split(QLatin1Char('\n')), y = t.model().split(QLatin1Char('\n'));
        for (int i = 0; i < qMax(x.size(), y.size()); ++i)
            if (x.value(i) != y.value(i)) {
                ADD_FAILURE() << x.value(i).toStdString() << " | " << y.value(i).toStdString();
                break;
            }
    }
    EXPECT_TRUE(t.log().contains(QStringLiteral("103\t5\t1\t%1 -> 导入失败！").arg(ld)));
    EXPECT_TRUE(t.dock->FindPouItemIndex(QStringLiteral("FB2")).isValid());

    // The same for a program in a task: the backup goes, MAIN is back in T1.
    const QString prg = t.file(QStringLiteral("MAIN.xml"),
                               QStringLiteral("<pou><name>MAIN</name><interface>PROGRAM MAIN\nVAR n : INT; END_VAR"
                                              "</interface><ld><network><element type=\"coil\"/></network></ld>"
                                              "</pou>"));
    t.ui.expectMessage(QStringLiteral("MAIN"), vp::ui::Ok);
    t.action->doImportSamplePro({prg});
    EXPECT_EQ(t.ui.pending(), 0);
    if (t.model() != before) {
        const QStringList x = before.split(QLatin1Char('\n')), y = t.model().split(QLatin1Char('\n'));
        for (int i = 0; i < qMax(x.size(), y.size()); ++i)
            if (x.value(i) != y.value(i)) {
                ADD_FAILURE() << x.value(i).toStdString() << " | " << y.value(i).toStdString();
                break;
            }
    }
}

TEST(PouImport, PasswordsLimitsOrderAndIncompleteFiles)
{
    ImportBench t;
    CStation* s = t.b.station();
    // A protected function: the password dialog given up.
    const QString f1 = t.file(QStringLiteral("F1.xml"),
                              stFile(QStringLiteral("F1"), QStringLiteral("FUNCTION F1 : INT\nVAR_INPUT a : INT; END_VAR"),
                                     QStringLiteral("F1 := a * 2;")));
    t.ui.expectMessage(QStringLiteral("F1"), vp::ui::Ok);
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return QDialog::Rejected; });
    t.action->doImportSamplePro({f1});
    EXPECT_TRUE(t.log().contains(QStringLiteral("102\t5\t0\t放弃输入密码，%1 -> 导入失败！").arg(f1)));
    EXPECT_EQ(s->POUs().Lookup(QStringLiteral("F1"))->GetPOULanguage(), vp::PouLang::ST);
    EXPECT_FALSE(s->POUs().Map().contains(QStringLiteral("F1_1700000000")));

    // Wrong passwords until the dialog gives up: told apart from giving up.
    t.ui.expectMessage(QStringLiteral("F1"), vp::ui::Ok);
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgPassword*>(d);
        for (int i = 0; i < CDlgPassword::kAttempts && dialog->isVisible(); ++i) {
            dialog->passwordEdit()->setText(QStringLiteral("wrong%1").arg(i));
            dialog->okButton()->click();
        }
        return QDialog::Rejected;
    });
    t.ui.alwaysMessage(QStringLiteral("密码错误"), vp::ui::Ok);
    t.action->doImportSamplePro({f1});
    EXPECT_TRUE(t.log().contains(QStringLiteral("102\t5\t0\t密码输入错误，%1 -> 导入失败！").arg(f1)))
        << t.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(s->POUs().Map().contains(QStringLiteral("F1_1700000000")));
    // The right password lets the function be replaced.
    t.ui.expectMessage(QStringLiteral("F1"), vp::ui::Ok);
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgPassword*>(d);
        dialog->passwordEdit()->setText(QStringLiteral("secret1"));
        dialog->okButton()->click();
        return QDialog::Accepted;
    });
    t.action->doImportSamplePro({f1});
    EXPECT_NE(s->POUs().Lookup(QStringLiteral("F1_1700000000")), nullptr);
    ASSERT_NE(qobject_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("F1"))), nullptr);
    EXPECT_EQ(qobject_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("F1")))->getSTCode(), QStringLiteral("F1 := a * 2;"));

    // 150 files: the first 100 are taken, the box says so once.
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << t.path(QStringLiteral("none/M%1.xml").arg(i, 3, 10, QLatin1Char('0')));
    t.ui.expectMessage(QStringLiteral("导入POU文件超过100个,将导入前100个！"), vp::ui::Ok);
    int before = t.log().size();
    t.action->doImportSamplePro(many);
    EXPECT_EQ(t.logSince(before).filter(QStringLiteral("导入失败")).size(), 100);
    EXPECT_EQ(t.ui.messageTexts().filter(QStringLiteral("超过")).size(), 1);

    // Bodies in the order of the paths; a 41-character alias makes its file
    // incomplete (no completion line).
    const QString b = t.file(QStringLiteral("order/B.xml"),
                             stFile(QStringLiteral("BFB"), QStringLiteral("FUNCTION_BLOCK BFB"), QStringLiteral("x;"),
                                    QStringLiteral("\t<secondName>%1</secondName>\r\n").arg(QString(41, QLatin1Char('a')))));
    const QString a = t.file(QStringLiteral("order/A.xml"), stFile(QStringLiteral("AFB"), QStringLiteral("FUNCTION_BLOCK AFB")));
    before = t.log().size();
    t.action->doImportSamplePro({b, a});
    const QStringList lines = t.logSince(before);
    const int startA = lines.indexOf(QStringLiteral("103\t5\t0\tAFB.pou [%1] -> 逻辑导入开始。").arg(a));
    const int startB = lines.indexOf(QStringLiteral("103\t5\t0\tBFB.pou [%1] -> 逻辑导入开始。").arg(b));
    ASSERT_GE(startA, 0);
    ASSERT_GE(startB, 0);
    EXPECT_LT(startA, startB);
    EXPECT_TRUE(lines.contains(QStringLiteral("102\t5\t0\tBFB.pou[%1] ->导入不完整").arg(b)));
    EXPECT_FALSE(lines.contains(QStringLiteral("103\t5\t0\tBFB.pou [%1] -> 导入完成。").arg(b)));
    EXPECT_TRUE(lines.contains(QStringLiteral("103\t5\t0\tAFB.pou [%1] -> 导入完成。").arg(a)));
    EXPECT_EQ(t.action->ImportFileList(), (QStringList{b, a}));
}

// An LD program's body is read by the LD POU's import: the program is
// there with its rung, checks clean and exports the same rung again.
namespace {

// The bench serves LD through stub POUs; these cases take the real class
// while alive.
struct RealLdPous {
    RealLdPous() { CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; }); }
    ~RealLdPous() { vp::test::registerStubPouClasses(true); }
};

// An exchange file of the LD program `name` with the variables and the
// <ld> body given, imported; its path.
QString importLdProgram(ImportBench& t, const QString& name, const QString& vars, const QString& ld)
{
    const QString p = t.file(name + QStringLiteral(".xml"),
                             QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<pou>\r\n\t<name>%1</name>"
                                            "\r\n\t<interface>\r\n<![CDATA[PROGRAM %1\nVAR %2 END_VAR]]>\r\n"
                                            "\t</interface>\r\n\t<ld>%3</ld>\r\n</pou>\r\n")
                                 .arg(name, vars, ld));
    t.action->doImportSamplePro({p});
    return p;
}

}  // namespace

TEST(PouImport, AnLdProgramIsImportedForReal)
{
    ImportBench t;
    RealLdPous real;
    const QString p = importLdProgram(
        t, QStringLiteral("LDP7"), QStringLiteral("start7 : BOOL; lamp7 : BOOL;"),
        QStringLiteral("<comment>灯控制</comment><network><label>L1</label>"
                       "<element type=\"ldassign\"><element type=\"contact\"><negate>true</negate><name>start7</name>"
                       "</element><output><flags>2</flags><name>lamp7</name></output></element></network>"));
    CPOU* ld = t.pou(QStringLiteral("LDP7"));
    ASSERT_NE(ld, nullptr) << t.log().join('\n').toStdString();
    EXPECT_EQ(ld->GetPOULanguage(), vp::PouLang::LD);
    EXPECT_TRUE(t.log().contains(QStringLiteral("103\t5\t0\tLDP7.pou [%1] -> 导入完成。").arg(p)));
    EXPECT_TRUE(ld->CheckPOUErrors());
    const QString back = t.path(QStringLiteral("back/LDP7.xml"));
    QDir().mkpath(QFileInfo(back).absolutePath());
    ASSERT_TRUE(ld->ExportXMLPOUContent(back, 0));
    QFile f(back);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = vp::local8::decode(f.readAll());
    for (const char* part : {"<comment>灯控制</comment>", "<label>L1</label>", "<negate>true</negate>",
                             "<name>start7</name>", "<flags>2</flags>", "<name>lamp7</name>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// A body the LD import read whole but with a warning (a box with fewer
// operands in the file than its pins) is an import: the program stays.
TEST(PouImport, AnLdBodyImportedWithAWarningIsKept)
{
    ImportBench t;
    RealLdPous real;
    const QString p = importLdProgram(
        t, QStringLiteral("LDP8"), QStringLiteral("start8 : BOOL; lamp8 : BOOL;"),
        QStringLiteral("<comment>x</comment><network><element type=\"ldassign\">"
                       "<element type=\"box\"><name>AND</name><enabled>true</enabled><element type=\"operand\">"
                       "<name>start8</name><PinName>IN1</PinName></element><output><flags>0</flags><name>???</name>"
                       "<PinName>ENO</PinName></output></element>"
                       "<output><flags>0</flags><name>lamp8</name></output></element></network>"));
    CPOU* ld = t.pou(QStringLiteral("LDP8"));
    ASSERT_NE(ld, nullptr) << t.log().join('\n').toStdString();
    EXPECT_TRUE(t.log().contains(QStringLiteral("103\t5\t0\tLDP8.pou [%1] -> 导入完成。").arg(p)))
        << t.log().join('\n').toStdString();
    QStringList texts;
    for (CLDElement* e : qobject_cast<CLDPOU*>(ld)->Elements())
        if (!e->IsDetached())
            texts << e->GetText();
    EXPECT_TRUE(texts.contains(QStringLiteral("AND"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("lamp8"))) << texts.join(' ').toStdString();
}

// A program imported before the block it calls: its box takes its pins
// from the file. Importing the block afterwards brings that box in line
// with the block's interface: the operands stay with the pins of their
// names (compared ignoring case), the box linked into a pin the file names
// no pin for keeps its position, the negated EN stays negated, the operand
// whose pin the block lacks goes, and the box reports that it has fewer
// inputs than before.
TEST(PouImport, ABlockImportedAfterItsCallerBringsTheCallersBoxInLine)
{
    ImportBench t;
    RealLdPous real;
    importLdProgram(
        t, QStringLiteral("CALLER9"), QStringLiteral("I2 : INT; I3 : INT; Y : BOOL; Z : BOOL;"),
        QStringLiteral("<network><element type=\"ldassign\"><element type=\"box\"><name>LATER9</name>"
                       "<instance>L9</instance><negate>1</negate><enabled>true</enabled>"
                       "<element type=\"box\"><name>ADD</name><element type=\"operand\"><name>I2</name>"
                       "<PinName>IN0</PinName></element><element type=\"operand\"><name>1</name><PinName>IN1</PinName>"
                       "</element></element>"
                       "<element type=\"operand\"><negate>true</negate><name>I3</name><PinName>x</PinName></element>"
                       "<element type=\"operand\"><name>I3</name><PinName>W</PinName></element>"
                       "<output><flags>0</flags><name>Y</name><PinName>Q</PinName></output></element>"
                       "<output><flags>0</flags><name>Z</name></output></element></network>"));
    auto* caller = qobject_cast<CLDPOU*>(t.pou(QStringLiteral("CALLER9")));
    ASSERT_NE(caller, nullptr) << t.log().join('\n').toStdString();
    ASSERT_EQ(rungtext::describe(caller).toStdString(),
              "root{net<|>{assign{<LATER9/4 !EN=??? =<ADD/3 ~EN=??? IN0=I2 IN1=1 | ~ENO=??? OUT=???> !x=I3 W=I3 | "
              "ENO=??? Q=Y> coil(Z)}}}");
    CSyntaxCheckWin* check = t.win->GetSyntaxCheckWin();
    check->ClearInfo();
    caller->SetPOUChanged(false);

    const QString block = t.file(QStringLiteral("LATER9.xml"),
                                 stFile(QStringLiteral("LATER9"),
                                        QStringLiteral("FUNCTION_BLOCK LATER9\nVAR_INPUT P : INT; X : INT; END_VAR\n"
                                                       "VAR_OUTPUT Q : BOOL; END_VAR"),
                                        QStringLiteral("Q := P > X;")));
    t.action->doImportSamplePro({block});
    ASSERT_NE(t.pou(QStringLiteral("LATER9")), nullptr) << t.log().join('\n').toStdString();
    EXPECT_EQ(rungtext::describe(caller).toStdString(),
              "root{net<|>{assign{<LATER9:L9/1 !EN=??? P=<ADD/3 ~EN=??? IN0=I2 IN1=1 | ~ENO=??? OUT=???> !X=I3 | "
              "ENO=??? Q=Y> coil(Z)}}}");
    EXPECT_TRUE(caller->IsPOUChanged());
    const CLDElement* box = rungtext::findElement(caller, LDBox, QStringLiteral("LATER9"));
    ASSERT_NE(box, nullptr);
    QStringList warnings;
    for (int i = 0; i < check->RowCount(); ++i) {
        CError e;
        if (!check->ErrorOfRow(i, e) || !e.GetWarningMark())
            continue;
        short network = 0, element = 0;
        e.GetElementPosition().GetLDNetworkIDAndElementID(network, element);
        warnings << QStringLiteral("%1 %2 %3").arg(e.GetElementPosition().GetPOUName()).arg(element).arg(e.GetErrorContent());
    }
    EXPECT_EQ(warnings, QStringList{QStringLiteral("CALLER9 %1 导入的块元件'LATER9'相比原工程输入引脚少").arg(box->GetID())});
}

TEST(PouImport, AnImportedProgramIsCheckedAndFound)
{
    ImportBench t;
    const QString p = t.file(QStringLiteral("PRG7.xml"),
                             stFile(QStringLiteral("PRG7"), QStringLiteral("PROGRAM PRG7\nVAR count7 : INT; END_VAR"),
                                    QStringLiteral("count7 := count7 + 1;")));
    t.action->doImportSamplePro({p});
    auto* st = qobject_cast<CSTPOU*>(t.pou(QStringLiteral("PRG7")));
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->CheckPOUErrors());
    t.win->FindInProject(QStringLiteral("count7"), false, false);
    QStringList lines;
    CFindInfoWin* results = t.win->GetFindInfoWin();
    for (int i = 0; i < results->RowCount(); ++i)
        lines << results->RowText(i);
    // The declaration in the program's group and both uses in its text.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("查找\"count7\"..."));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("查找到 "))) << lines.last().toStdString();
    EXPECT_NE(lines.last(), QStringLiteral("查找到0项."));
    EXPECT_GE(lines.filter(QStringLiteral("PRG7")).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(PouImport, AnOverwrittenProgramStaysInItsTasks)
{
    ImportBench t;
    CStation* s = t.b.station();
    // MAIN in a second task too.
    CTask* t1 = s->Tasks().GetTaskList().first();
    ASSERT_NE(t1, nullptr);
    t.b.task(QStringLiteral("T2"), 0, 20000, {QStringLiteral("MAIN")});
    t.rebuild();
    const QString p = t.file(QStringLiteral("MAIN.xml"),
                             stFile(QStringLiteral("MAIN"), QStringLiteral("PROGRAM MAIN\nVAR n : INT; END_VAR"),
                                    QStringLiteral("n := n + 2;")));
    t.ui.expectMessage(QStringLiteral("MAIN"), vp::ui::Ok);
    t.action->doImportSamplePro({p});
    auto* st = qobject_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("MAIN")));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->getSTCode(), QStringLiteral("n := n + 2;"));
    EXPECT_EQ(s->POUs().Lookup(QStringLiteral("MAIN_1700000000")), nullptr);
    for (CTask* task : s->Tasks().GetTaskList()) {
        EXPECT_TRUE(task->GetPouList().contains(QStringLiteral("MAIN"))) << task->GetPouList().join(',').toStdString();
        EXPECT_FALSE(task->GetPouList().contains(QStringLiteral("MAIN_1700000000")));
    }
    EXPECT_EQ(t.rows(QStringLiteral("T2")), QStringList{QStringLiteral("MAIN(PRG)")});
}

TEST(PouImport, TheFileDialogStartsWhereTheLastImportTookItsFirstFile)
{
    ImportBench t;
    const QString a = t.file(QStringLiteral("first/A1.xml"), stFile(QStringLiteral("AONE"), QStringLiteral("FUNCTION_BLOCK AONE")));
    const QString b = t.file(QStringLiteral("second/B1.xml"), stFile(QStringLiteral("BONE"), QStringLiteral("FUNCTION_BLOCK BONE")));
    t.ui.expectFile(QStringLiteral("导入POU"), {a});
    QAction* import = t.win->GetActionMap().value(30400);
    ASSERT_NE(import, nullptr);
    import->setEnabled(true);
    import->trigger();
    EXPECT_EQ(CProjectAction::LastPouImportDir(), QFileInfo(a).absolutePath());
    // The sample import leaves the folder alone.
    t.action->doImportSamplePro({b});
    EXPECT_EQ(CProjectAction::LastPouImportDir(), QFileInfo(a).absolutePath());
    t.ui.expectFile(QStringLiteral("导入POU"), {});
    import->trigger();
    const auto& records = t.ui.records();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_TRUE(records.last().text.startsWith(QFileInfo(a).absolutePath())) << records.last().text.toStdString();
    EXPECT_NE(t.pou(QStringLiteral("AONE")), nullptr);
    EXPECT_NE(t.pou(QStringLiteral("BONE")), nullptr);
}

// A chart body cannot be read from an exchange file: with the real SFC POU
// class registered an "sfc" body is still refused and no POU is left.
TEST(PouImport, AnSfcBodyIsRefusedWithTheRealClass)
{
    ImportBench t;
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
    struct Restore {
        ~Restore() { vp::test::registerStubPouClasses(true); }
    } restore;
    const struct {
        const char* what;
        QString xml;
    } rows[] = {
        {"program", QStringLiteral("<pou><name>SQ1</name><interface>PROGRAM SQ1</interface><sfc/></pou>")},
        {"function block",
         QStringLiteral("<pou><name>SQ2</name><interface>FUNCTION_BLOCK SQ2</interface><sfc><step/></sfc></pou>")},
        {"function", QStringLiteral("<pou><name>SQ3</name><interface>FUNCTION SQ3 : INT</interface><sfc/></pou>")},
    };
    int n = 0;
    for (const auto& row : rows) {
        const QString name = QStringLiteral("SQ%1").arg(++n);
        const QString p = t.file(QStringLiteral("sfc/%1.xml").arg(name), row.xml);
        EXPECT_NE(t.action->ReadPouExchangeFile(p), 0) << row.what;
        t.action->doImportSamplePro({p});
        EXPECT_EQ(t.pou(name), nullptr) << row.what;
        EXPECT_FALSE(t.log().contains(QStringLiteral("103\t5\t0\t%1.pou [%2] -> 导入完成。").arg(name, p))) << row.what;
    }
}

// A new program whose body the LD import refuses is taken out again whole
// (POU, group, node, type, item): the project is as before the import.
TEST(PouImport, ANewProgramWhoseBodyFailsIsRemovedWhole)
{
    ImportBench t;
    CStation* s = t.b.station();
    const QString p9 = t.file(QStringLiteral("P9.xml"),
                              QStringLiteral("<pou><name>P9</name><interface>PROGRAM P9\nVAR n9 : INT; END_VAR"
                                             "</interface><ld><network><element type=\"coil\"/></network></ld></pou>"));
    const QString before = t.model();
    t.action->doImportSamplePro({p9});
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_TRUE(t.log().contains(QStringLiteral("103\t5\t1\t%1 -> 导入失败！").arg(p9))) << t.log().join('\n').toStdString();
    EXPECT_EQ(s->POUs().Lookup(QStringLiteral("P9")), nullptr);
    EXPECT_FALSE(s->GroupMap().contains(QStringLiteral("P9")));
    EXPECT_FALSE(t.dock->FindPouItemIndex(QStringLiteral("P9")).isValid());
    EXPECT_FALSE(t.tree().contains(QStringLiteral("P9(PRG)"))) << t.tree().toStdString();
    EXPECT_EQ(t.model(), before);
}

// A path ending in ".EXP" is taken as done without being read or reported;
// the same name in lower case is read as an exchange file and, being no XML,
// fails in the header phase.
TEST(PouImport, AnUpperCaseExpFileIsSkippedALowerCaseOneIsRead)
{
    ImportBench t;
    const QString upper = t.file(QStringLiteral("exp/A.EXP"), QStringLiteral("no xml"));
    const QString lower = t.file(QStringLiteral("exp/B.exp"), QStringLiteral("no xml"));
    const QString before = t.model();
    const int lines = t.log().size();
    t.action->doImportSamplePro({upper, lower});
    const QStringList log = t.logSince(lines);
    EXPECT_TRUE(log.filter(upper).isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(lower), QStringList{QStringLiteral("102\t5\t0\t%1 -> 导入失败！").arg(lower)});
    EXPECT_EQ(t.action->ImportFileList(), QStringList{upper});
    EXPECT_EQ(t.model(), before);
}

// Two files holding one POU name: the second fails in the header phase,
// without asking to overwrite what the first one made.
TEST(PouImport, TheSecondFileOfAPouNameFails)
{
    ImportBench t;
    CStation* s = t.b.station();
    const QString x1 = t.file(QStringLiteral("twice/X1.xml"),
                              stFile(QStringLiteral("FBX"), QStringLiteral("FUNCTION_BLOCK FBX"), QStringLiteral("a;")));
    const QString x2 = t.file(QStringLiteral("twice/X2.xml"),
                              stFile(QStringLiteral("FBX"), QStringLiteral("FUNCTION_BLOCK FBX"), QStringLiteral("b;")));
    const int lines = t.log().size();
    t.action->doImportSamplePro({x1, x2});
    const QStringList log = t.logSince(lines);
    EXPECT_TRUE(log.contains(QStringLiteral("102\t5\t0\t%1 -> 导入失败！").arg(x2))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("103\t5\t0\tFBX.pou [%1] -> 导入完成。").arg(x1))) << log.join('\n').toStdString();
    EXPECT_EQ(t.action->ImportFileList(), QStringList{x1});
    EXPECT_TRUE(t.ui.messageTexts().filter(QStringLiteral("存在同名")).isEmpty());
    EXPECT_EQ(t.ui.pending(), 0);
    int fbx = 0;
    for (CPOU* pou : s->POUs().InOrder())
        fbx += pou->GetPOUName().compare(QStringLiteral("FBX"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(fbx, 1);
    auto* st = qobject_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("FBX")));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->getSTCode(), QStringLiteral("a;"));
}

// The shared vocabulary of the pages (state texts, models, masks, IPv4
// numbers, tool tips), the configuration file that chooses the model list,
// and the code dialog's OK rule.

#include "ControlPSW.h"
#include "ControllerStates.h"
#include "Selection.h"
#include "ToolTestSupport.h"
#include "VPToolsDlg.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

using namespace tooltest;

namespace {

TEST(States, TextsOfEveryFunction)
{
    using Fn = QString (*)(unsigned char);
    struct Row { Fn fn; unsigned char value; const char* text; };
    const Row rows[] = {
        {keySwitchStateText, 1, "RUN"},          {keySwitchStateText, 2, "REMOTE"},
        {keySwitchStateText, 3, "PRG"},          {keySwitchStateText, 0, "未知态"},
        {keySwitchStateText, 4, "未知态"},        {masterSlaveStateText, 1, "初始态"},
        {masterSlaveStateText, 2, "硬件Ready态"}, {masterSlaveStateText, 4, "单机Ready态"},
        {masterSlaveStateText, 10, "主机"},      {masterSlaveStateText, 11, "不合格主机"},
        {masterSlaveStateText, 13, "等待进入错误态"}, {masterSlaveStateText, 0, "未知态"},
        {masterSlaveStateText, 14, "未知态"},    {masterSlaveStateText, 255, "未知态"},
        {singleDualStateText, 1, "单机"},        {singleDualStateText, 2, "双机"},
        {singleDualStateText, 3, "未知态"},      {abStateText, 1, "A机"},
        {abStateText, 2, "B机"},                 {abStateText, 0, "未知态"},
        {redundancyNetStateText, 1, "第一路"},   {redundancyNetStateText, 2, "第二路"},
        {redundancyNetStateText, 3, "未知态"},   {programRunStateText, 1, "正在运行"},
        {programRunStateText, 2, "已停止"},      {programRunStateText, 3, "已暂停"},
        {programRunStateText, 0, "未知态"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.fn(r.value), QString::fromUtf8(r.text)) << int(r.value) << " " << r.text;
}

TEST(States, BqBwModels)
{
    struct Row { const char* model; bool bqbw; };
    const Row rows[] = {{"BQ-656", true}, {"BW-656", true}, {"BY-656", false}, {"bq-656", false},
                        {"bw-656", false}, {"BQ-656 ", false}, {"NX776C", false}, {"", false}};
    for (const Row& r : rows)
        EXPECT_EQ(isBqBwModel(r.model), r.bqbw) << r.model;
    EXPECT_FALSE(isBqBwModel(nullptr));
}

TEST(States, NetmasksAreWholeContiguousTexts)
{
    struct Row { const char* text; bool valid; };
    const Row rows[] = {
        {"255.255.255.0", true},   {"255.255.254.0", true},  {"128.0.0.0", true},     {"0.0.0.0", true},
        {"255.255.255.255", true}, {"255.0.0.0", true},      {"255.255.255.252", true}, {"254.0.0.0", true},
        {"255.255.0.255", false},  {"255.255.255.1", false}, {"255.0.255.0", false},  {"255.255.255.0 ", false},
        {" 255.255.255.0", false}, {"255.255.255.0\n", false}, {"255.255.255.00", false}, {"0255.0.0.0", false},
        {"255.255.255", false},    {"255.255.255.0.0", false}, {"", false},           {"255.255.253.0", false},
        {"255.1.0.0", false},      {"a.b.c.d", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isValidNetmask(QString::fromLatin1(r.text)), r.valid) << r.text;
}

TEST(States, Ipv4NumbersHaveTheFirstOctetOnTop)
{
    struct Row { const char* text; quint32 number; };
    const Row rows[] = {
        {"10.0.0.1", 0x0A000001u},   {"192.168.0.1", 0xC0A80001u}, {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},             {"", 0u},                     {"192.168..1", 0u},
        {"192.168.1", 0u},           {"10.1", 0u},                 {"256.1.1.1", 0u},
        {"a.b.c.d", 0u},             {"1.2.3.4.5", 0u},            {"::1", 0u},
        {"192.168.1.10.", 0u},       {"-1.0.0.0", 0u},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ipTextToUInt(QString::fromLatin1(r.text)), r.number) << r.text;
    EXPECT_EQ(ipUIntToText(0xC0A80001u), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(ipUIntToText(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(ipUIntToText(0xFFFFFFFFu), QStringLiteral("255.255.255.255"));
    for (const quint32 n : {0x0A000001u, 0xC0A80A0Bu, 0x7F000001u, 0xE0000001u})
        EXPECT_EQ(ipTextToUInt(ipUIntToText(n)), n);
}

TEST(States, LongToolTipsAreElidedToTheScreen)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int limit = static_cast<int>(screen->availableGeometry().width() * 0.8);
    const QFontMetrics metrics(QToolTip::font());

    QString shortText = QStringLiteral("Intel(R) Ethernet Connection");
    const QString before = shortText;
    elideToolTipText(shortText);
    EXPECT_EQ(shortText, before);

    QString longText;
    while (metrics.horizontalAdvance(longText) < 2 * limit)
        longText += QStringLiteral("网络适配器 Network Adapter ");
    elideToolTipText(longText);
    EXPECT_TRUE(longText.endsWith(QChar(0x2026))) << longText.right(5).toStdString();
    EXPECT_LE(metrics.horizontalAdvance(longText), limit);
}

// --- PLC_Config.ini --------------------------------------------------------

class Config : public ToolFixture
{
protected:
    QStringList models()
    {
        buildDialog(1200);
        auto* box = dialog()->findChild<QComboBox*>(QStringLiteral("ControlType"));
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    QString path() const { return programDir() + QStringLiteral("/PLC_Config.ini"); }
};

const QStringList kNxModels = {QStringLiteral("NX776C"), QStringLiteral("NX776CT6"), QStringLiteral("NX771C"),
                               QStringLiteral("NX771CT6")};
const QStringList kPvModels = {QStringLiteral("BQ-656"), QStringLiteral("BW-656"), QStringLiteral("BY-656")};

TEST_F(Config, MissingFileIsCreatedEmptyAndGivesTheNxList)
{
    ASSERT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(models(), kNxModels);
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    EXPECT_EQ(currentControllerModel(), QStringLiteral("NX776C"));
    EXPECT_EQ(currentControllerPort(), 1200);
}

TEST_F(Config, PvGivesTheBqList)
{
    writeConfig("[PLATFORMINFO]\nIndustry_Name=PV\n");
    EXPECT_EQ(models(), kPvModels);
    EXPECT_EQ(currentControllerModel(), QStringLiteral("BQ-656"));
}

TEST_F(Config, AFileThatCannotBeOpenedGivesTheNxList)
{
    ASSERT_TRUE(QDir(programDir()).mkdir(QStringLiteral("PLC_Config.ini")));
    EXPECT_EQ(readIndustryName(), QString());
    EXPECT_EQ(models(), kNxModels);
}

// Whatever the file holds, reading it never fails and gives a name; only
// the exact value "PV" in the exact section and key chooses the BQ models.
TEST_F(Config, IndustryNameOfAnyFileContent)
{
    struct Row { QByteArray content; const char* name; };
    const Row rows[] = {
        {"", "VP"},
        {"[PLATFORMINFO]\nIndustry_Name=PV\n", "PV"},
        {"[PLATFORMINFO]\r\nIndustry_Name=PV\r\n", "PV"},
        {"\xEF\xBB\xBF[PLATFORMINFO]\nIndustry_Name=PV\n", "PV"},
        {"[PLATFORMINFO]\nIndustry_Name=VP\n", "VP"},
        {"[PLATFORMINFO]\nIndustry_Name=\n", "VP"},
        {"[PLATFORMINFO]\nIndustry_Name=XX\n", "XX"},
        {"[PLATFORMINFO]\nIndustry_Name=pv\n", "pv"},
        {"[OTHER]\nIndustry_Name=PV\n", "VP"},
        {"Industry_Name=PV\n", "VP"},
        {"[PLATFORMINFO]\nIndustry_Name=PV\n[PLATFORMINFO]\nIndustry_Name=XX\n", "XX"},
        {"[PLATFORMINFO\nIndustry_Name=PV\n", nullptr},
        {"[PLATFORMINFO]\nIndustry_Name\n", "VP"},
        {"[PLATFORMINFO]\n=PV\n", "VP"},
        {QByteArray("\0\1\2\3[PLATFORMINFO]\0\nIndustry_Name=PV", 36), nullptr},
        {QByteArray(100000, '['), "VP"},
        {"[PLATFORMINFO]\nIndustry_Name=" + QByteArray(70000, 'x') + "\n", nullptr},
        {"\xFF\xFE[\x00P\x00", nullptr},
    };
    int index = 0;
    for (const Row& r : rows) {
        // A folder per row: the settings reader keeps what it read per file.
        const QString folder = programDir() + QStringLiteral("/row%1").arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        qputenv("VP_PROGRAM_DIR", QFile::encodeName(folder));
        QFile out(folder + QStringLiteral("/PLC_Config.ini"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(r.content);
        out.close();
        const QString name = readIndustryName();
        if (r.name)
            EXPECT_EQ(name, QString::fromLatin1(r.name)) << r.content.left(60).toStdString();
        else
            EXPECT_FALSE(name.isEmpty()) << r.content.left(60).toStdString();
        QFile file(out.fileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), r.content) << "the tool writes nothing into the file";
    }
}

TEST_F(Config, AModelChangeRebuildsEveryPage)
{
    buildDialog(1200);
    QTabWidget* tabs = dialog()->tabs();
    ASSERT_EQ(tabs->count(), 7);
    const QStringList titles = {QStringLiteral("控制器信息"), QStringLiteral("控制器锁"), QStringLiteral("网络配置"),
                                QStringLiteral("工程升级"),   QStringLiteral("固件升级"), QStringLiteral("日志读取"),
                                QStringLiteral("IP扫描")};
    std::vector<QPointer<QWidget>> before;
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), titles[i]);
        before.emplace_back(tabs->widget(i));
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    selectModel(QStringLiteral("NX771C"), 2345);
    EXPECT_EQ(currentControllerModel(), QStringLiteral("NX771C"));
    ASSERT_EQ(tabs->count(), 7);
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_TRUE(before[static_cast<size_t>(i)].isNull()) << "page " << i << " survived";
        EXPECT_EQ(tabs->tabText(i), titles[i]);
    }
    // The model change itself sets the port back to the controller service's.
    dialog()->findChild<QComboBox*>(QStringLiteral("ControlType"))->setCurrentText(QStringLiteral("NX776C"));
    EXPECT_EQ(currentControllerPort(), 1200);
}

// --- the code dialog -------------------------------------------------------

struct CodeStep
{
    const char* field;  // "PSWEdit" or "PSWEditAg"
    const char* keys;
};

bool okAfter(bool lockMode, const std::vector<CodeStep>& steps, QString* code1 = nullptr)
{
    ControlPSW dialog;
    dialog.setLockMode(lockMode);
    dialog.show();
    for (const CodeStep& s : steps)
        typeInto(dialog.findChild<QLineEdit*>(QString::fromLatin1(s.field)), QString::fromUtf8(s.keys));
    if (code1)
        *code1 = dialog.findChild<QLineEdit*>(QStringLiteral("PSWEdit"))->text();
    return dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->isEnabled();
}

TEST(CodeDialog, OkOnlyForSixToSixteenDigitsTypedAsAsked)
{
    struct Row { bool lock; std::vector<CodeStep> steps; bool ok; };
    const Row rows[] = {
        {true, {}, false},
        {true, {{"PSWEdit", "123456"}}, false},
        {true, {{"PSWEdit", "123456"}, {"PSWEditAg", "12345"}}, false},
        {true, {{"PSWEdit", "123456"}, {"PSWEditAg", "123456"}}, true},
        {true, {{"PSWEditAg", "123456"}, {"PSWEdit", "123456"}}, true},
        {true, {{"PSWEdit", "123456"}, {"PSWEditAg", "123456"}, {"PSWEdit", "7"}}, false},
        {true, {{"PSWEdit", "12345"}, {"PSWEditAg", "12345"}}, false},
        {true, {{"PSWEdit", "1234567890123456"}, {"PSWEditAg", "1234567890123456"}}, true},
        {true, {{"PSWEdit", "12345678901234567"}, {"PSWEditAg", "1234567890123456"}}, true},
        {true, {{"PSWEdit", "12a34 5_6"}, {"PSWEditAg", "123456"}}, true},
        {false, {{"PSWEdit", "12345"}}, false},
        {false, {{"PSWEdit", "123456"}}, true},
        {false, {{"PSWEdit", "abcdef"}}, false},
    };
    int index = 0;
    for (const Row& r : rows)
        EXPECT_EQ(okAfter(r.lock, r.steps), r.ok) << "row " << index++;
    QString typed;
    okAfter(true, {{"PSWEdit", "9a8 7-6.5_4321x0987654"}}, &typed);
    EXPECT_EQ(typed, QStringLiteral("9876543210987654")) << "digits only, at most 16";
}

TEST(CodeDialog, BothModesLookAsTheyShould)
{
    ControlPSW lock;
    lock.setLockMode(true);
    lock.show();
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("控制器锁"));
    EXPECT_EQ(lock.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("请输入控制器加锁码(6-16位数字)"));
    EXPECT_FALSE(lock.findChild<QLineEdit*>(QStringLiteral("PSWEditAg"))->isHidden());
    EXPECT_EQ(lock.findChild<QLineEdit*>(QStringLiteral("PSWEdit"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock.result(), 0);
    typeInto(lock.findChild<QLineEdit*>(QStringLiteral("PSWEdit")), QStringLiteral("246810"));
    shot(&lock, QStringLiteral("code_dialog_lock"));

    ControlPSW unlock;
    unlock.setLockMode(false);
    unlock.show();
    EXPECT_EQ(unlock.findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("控制器已加锁，请输入控制器解锁码(6-16位数字)"));
    EXPECT_EQ(unlock.findChild<QLabel*>(QStringLiteral("label_2"))->text(), QStringLiteral("解锁码："));
    EXPECT_TRUE(unlock.findChild<QLineEdit*>(QStringLiteral("PSWEditAg"))->isHidden());
    EXPECT_TRUE(unlock.findChild<QLabel*>(QStringLiteral("label_3"))->isHidden());
    shot(&unlock, QStringLiteral("code_dialog_unlock"));

    // OK hands the code over and ends with 1; cancel ends with 0.
    typeInto(unlock.findChild<QLineEdit*>(QStringLiteral("PSWEdit")), QStringLiteral("1357913"));
    QTest::mouseClick(unlock.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    EXPECT_EQ(unlock.result(), 1);
    EXPECT_EQ(unlock.code(), QStringLiteral("1357913"));
    unlock.clearCode();
    EXPECT_TRUE(unlock.code().isEmpty());
    EXPECT_TRUE(unlock.findChild<QLineEdit*>(QStringLiteral("PSWEdit"))->text().isEmpty());
    QTest::mouseClick(lock.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    EXPECT_EQ(lock.result(), 0);
}

} // namespace

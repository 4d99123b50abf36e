// Hostile names against the name rules and every dialog that asks for a
// name (typed key by key into the dialogs' own fields), the group names a
// motion platform reserves, and the import check with its operation log.

#include "ProjectTreeFixture.h"
#include "WorkbenchTestSupport.h"
#include "dialogs/CAddDataTypeDlg.h"
#include "dialogs/CDlgAddAction.h"
#include "dialogs/CDlgAddGroup.h"
#include "dialogs/CDlgNewFolder.h"
#include "dialogs/CDlgNewProject.h"
#include "dialogs/CNewPouDlg.h"
#include "dialogs/CVPGlobal.h"

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBox>

#include <memory>

namespace {

struct Names {
    vp::test::FakeDpContainer dp;
    vp::test::ProjectBuilder b;
    QTemporaryDir folder;
    Names() { pttest::buildFixture(b, dp); }
    ~Names() { b.station()->SetBaseDpContainer(nullptr); }
};

// Whether each checker takes the name as typed: the field holds exactly the
// typed text and the dialog's OK is enabled (the new project dialog: OK
// also closes it).
bool pouTakes(const QString& name)
{
    CNewPouDlg dlg(nullptr, nullptr);
    dlg.SetPouType(vp::PouType::Program);
    dlg.ShowPouType();
    auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("pouName"));
    pttest::typeInto(field, name);
    return field->text() == name && dlg.findChild<QPushButton*>(QStringLiteral("okBtn"))->isEnabled();
}

bool actionTakes(const QString& name)
{
    CDlgAddAction dlg(nullptr);
    dlg.m_strFatherPouName = QStringLiteral("SEQ");
    pttest::typeInto(dlg.NameEdit(), name);
    QPushButton* ok = nullptr;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("确定"))
            ok = b;
    return dlg.NameEdit()->text() == name && dlg.m_strActionName == name && ok && ok->isEnabled();
}

bool groupTakes(const QString& name)
{
    CDlgAddGroup dlg;
    auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    pttest::typeInto(field, name);
    const bool ok = dlg.buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
    return field->text() == name && ok && dlg.m_strGroupName == name;
}

bool folderTakes(const QString& name)
{
    const QSet<QString> used;
    CDlgNewFolder dlg(&used);
    pttest::typeInto(dlg.NameEdit(), name);
    return dlg.NameEdit()->text() == name && dlg.OkButton()->isEnabled();
}

bool typeTakes(const QString& name)
{
    CAddDataTypeDlg dlg;
    auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("nameLine"));
    pttest::typeInto(field, name);
    return field->text() == name && dlg.buttonOk->isEnabled();
}

bool projectTakes(const QString& name, const QString& location)
{
    CDlgNewProject dlg;
    dlg.ToolBox()->setCurrentIndex(1);
    dlg.LocationEdit()->setText(location);
    pttest::typeInto(dlg.NameEdit(), name);
    if (dlg.NameEdit()->text() != name || !dlg.OkButton()->isEnabled())
        return false;
    dlg.OkButton()->click();
    return dlg.result() == QDialog::Accepted;
}

}  // namespace

TEST(NameRules, HostileNamesAgainstEveryChecker)
{
    Names n;
    struct Case {
        QString name;
        // Taken by: the project-wide rule, new POU, action of SEQ, group,
        // folder, data type, new project (1 taken, 0 refused).
        const char* takes;
    };
    QList<Case> cases = {
        {QStringLiteral("Valid_1"), "1111111"},
        // Words of the POU tree's roots.
        {QStringLiteral("function block"), "0000000"},
        {QStringLiteral("程序块"), "0000001"},
        {QStringLiteral("Function"), "0000001"},
        // Device names of the operating system.
        {QStringLiteral("CON"), "1001110"},
        {QStringLiteral("com1"), "1001110"},
        {QStringLiteral("LPT9"), "1001110"},
        // An IEC keyword.
        {QStringLiteral("IF"), "0000101"},
        // Lengths.
        {QString(32, QLatin1Char('A')), "1101111"},
        {QString(33, QLatin1Char('A')), "1000000"},
        // What the project uses, in another letter case: a task, a group, a
        // structure, an enumeration constant, an SFC action, a hardware node,
        // a folder, a program, a function block, a global and a local variable.
        {QStringLiteral("t1"), "0000101"},
        {QStringLiteral("grp1"), "0000101"},
        {QStringLiteral("point"), "0000101"},
        {QStringLiteral("red"), "0001101"},
        {QStringLiteral("act1"), "0001101"},
        {QStringLiteral("cpu1"), "1011111"},
        {QStringLiteral("motors"), "1001011"},
        {QStringLiteral("main"), "0000001"},
        {QStringLiteral("fb2"), "1000001"},
        {QStringLiteral("gv"), "0001101"},
        {QStringLiteral("x"), "0011101"},
        // Blank, "&", a library suffix, the tree's own POU names, no
        // identifiers.
        {QStringLiteral(" "), "0000000"},
        {QStringLiteral("a&b"), "0000101"},
        {QStringLiteral("x[lib]"), "0000101"},
        {QStringLiteral("NewPOU1"), "1111011"},
        {QStringLiteral("1a"), "0000101"},
        {QStringLiteral("a.b"), "0000101"},
    };
    // Each path character.
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        cases.append({QStringLiteral("a") + c + QStringLiteral("b"), "0000000"});

    for (const Case& c : cases) {
        const QString got = QString::number(CVPGlobal().IsNewNameValid(c.name)) + QString::number(pouTakes(c.name)) +
                            QString::number(actionTakes(c.name)) + QString::number(groupTakes(c.name)) +
                            QString::number(folderTakes(c.name)) + QString::number(typeTakes(c.name)) +
                            QString::number(projectTakes(c.name, n.folder.path()));
        EXPECT_EQ(got.toStdString(), std::string(c.takes)) << c.name.toStdString();
    }
}

TEST(NameRules, SmallRules)
{
    Names n;
    const CVPGlobal rules;
    for (const char* word : {"程序块", "PROGRAM BLOCK", "main program", "子程序", "Sub Program", "功能块", "function block",
                             "函数", "FUNCTION", "配方函数", "recipe function"})
        EXPECT_FALSE(rules.IsNotReservedWord(QString::fromUtf8(word))) << word;
    for (const char* word : {"Function1", "程序", "Block"})
        EXPECT_TRUE(rules.IsNotReservedWord(QString::fromUtf8(word))) << word;
    for (const char* text : {"a/b", "a|b", "a\"b", "\\", ":", "*", "?", "<", ">"}) {
        EXPECT_TRUE(rules.HasIllegalChar(QLatin1String(text))) << text;
        EXPECT_FALSE(rules.IsValidFileName(QLatin1String(text))) << text;
    }
    EXPECT_TRUE(rules.IsValidFileName(QStringLiteral("工程 1.a")));
    // Characters, not bytes: 32 Chinese characters pass.
    EXPECT_TRUE(rules.IsNameLengthValid(QString(32, QChar(0x5DE5))));
    EXPECT_FALSE(rules.IsNameLengthValid(QString(33, QLatin1Char('a'))));
    // The length counts after the 8-bit code page and back: a character it
    // cannot hold is one '?' there, also one that takes two UTF-16 units.
    const QString face = QString::fromUcs4(U"\U0001F600");
    EXPECT_TRUE(rules.IsNameLengthValid(face.repeated(17))) << face.repeated(17).size();
    EXPECT_FALSE(rules.IsNameLengthValid(face.repeated(33)));
    // The last component of a path counts, any node of the tree, any case.
    for (const char* path : {"\\/功能块\\/Motors", "\\/程序块\\/x\\/PUMPS", "fb1", "\\/MAIN", "newpou", "NewPOUx\\/Free"})
        EXPECT_FALSE(rules.IsTreeNodeNameFree(QString::fromUtf8(path))) << path;
    for (const char* path : {"\\/功能块\\/Free", "Free", "\\/NewPOU1"})
        EXPECT_TRUE(rules.IsTreeNodeNameFree(QString::fromUtf8(path))) << path;
    // The target's named entries are taken.
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    std::unique_ptr<CTrgCfgInfo> own;
    if (!target) {
        own = std::make_unique<CTrgCfgInfo>();
        CAppGlobalFunc::SetTrgCfgInfo(own.get());
        target = own.get();
    }
    target->m_entries.insert(QStringLiteral("SysEntry"), QStringLiteral("1"));
    EXPECT_FALSE(rules.IsNameUnused(QStringLiteral("SYSENTRY")));
    target->m_entries.remove(QStringLiteral("SysEntry"));
    EXPECT_TRUE(rules.IsNameUnused(QStringLiteral("SYSENTRY")));
    if (own)
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
}

TEST(NameRules, GroupNamesAMotionPlatformReserves)
{
    Names n;
    struct Case {
        quint8 appVersion;
        const char* name;
        bool taken;
    };
    for (const Case c : {Case{3, "io_aivar", false}, Case{3, "GV_GROUP", false}, Case{3, "IO_FIVAR", false},
                         Case{2, "io_aivar", true}, Case{4, "GV_Group", true}, Case{3, "io_aivar2", true}}) {
        n.b.project(QStringLiteral("Demo"), vp::ProjectType::Project, c.appVersion);
        EXPECT_EQ(groupTakes(QLatin1String(c.name)), c.taken) << c.name << " version " << int(c.appVersion);
    }
}

TEST(NameRules, ImportedPouNamesAreRefusedIntoTheOperationLog)
{
    Names n;
    n.b.group(QStringLiteral("Spec3"), QStringLiteral("VAR_GLOBAL s3 : INT; END_VAR"), vp::GroupFlag::Special);
    ASSERT_TRUE(n.b.ok());
    CAppGlobalFunc::SetProjectFileDir(n.folder.path() + QLatin1Char('/'));
    CAppGlobalFunc::SetIsNewProject(0);
    const QString log = CAppGlobalFunc::GetOperationLogPath();
    ASSERT_TRUE(log.startsWith(n.folder.path())) << log.toStdString();

    const QString invalid = QStringLiteral("'%1'名称不合法，不允许导入！");
    const QString used = QStringLiteral("导入的POU : '%1' ，名称在工程或库中已经使用，不允许导入！");
    struct Case {
        QString name;
        qint8 pouType;
        QString message;  // empty: taken, nothing logged
    };
    const QList<Case> cases = {
        {QStringLiteral("NewOne"), 0, QString()},
        {QStringLiteral("1abc"), 0, invalid},
        {QStringLiteral("变量"), 1, invalid},
        {QStringLiteral("gv"), 0, used},
        {QStringLiteral("n"), 2, used},
        {QStringLiteral("grp1"), 1, used},
        // A program's own group (flag 0) blocks nothing: the program is
        // replaced by the import.
        {QStringLiteral("main"), 0, QString()},
        // A special group (flag 3) blocks programs and functions, not
        // function blocks.
        {QStringLiteral("spec3"), 1, QString()},
        {QStringLiteral("spec3"), 0, used},
        {QStringLiteral("SPEC3"), 2, used},
        {QStringLiteral("t1"), 0, used},
        {QStringLiteral("point"), 1, used},
        {QStringLiteral("green"), 2, used},
        {QStringLiteral("y"), 0, used},
        // Folders directly below a block root; deeper ones do not count.
        {QStringLiteral("motors"), 0, used},
        {QStringLiteral("pumps"), 0, QString()},
    };
    for (const Case& c : cases) {
        QFile::remove(log);
        const bool taken = CVPGlobal().CheckImportPouName(vp::local8::encode(c.name), c.pouType);
        EXPECT_EQ(taken, c.message.isEmpty()) << c.name.toStdString() << int(c.pouType);
        QFile file(log);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << c.name.toStdString();
            continue;
        }
        EXPECT_TRUE(text.contains(QStringLiteral("\t103\t5\t2\t") + c.message.arg(c.name))) << text.toStdString();
    }
}

// Import and export of the certificate configuration dialog with real
// files: bundles the openssl command made (current and legacy algorithms)
// with right and wrong passwords, DER files, duplicates, malformed files,
// the remembered folder; exports read back by the openssl command, and an
// export onto the certificate's own file.
#include "DialogTestSupport.h"

#include <opcua/CCertificateConfig.h>
#include <testsupport/GeneralOutput.h>

#include <QTableWidget>

using namespace vp::test;

namespace {

const QString kBundlePassword = QStringLiteral("Imp#0rt-Pw");

struct Transfer : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        CCertificateConfig::resetImportFolder();
        ASSERT_FALSE(openSslProgram().isEmpty()) << "the openssl command (tools/setup.sh installs it)";
        // Certificates from elsewhere: made outside the certificate folder.
        outside = project.path(QStringLiteral("outside"));
        QDir().mkpath(outside);
        ASSERT_TRUE(QDir().mkpath(certFolder()));
    }
    void TearDown() override
    {
        CCertificateConfig::resetImportFolder();
        OpcuaStation::TearDown();
    }
    // One import of that file; `then` queues what the import asks next (the
    // bundle's password).
    void importFile(CCertificateConfig& dlg, const QString& file, const std::function<void()>& then = {})
    {
        ui.expectFile(QStringLiteral("导入证书"), {file});
        if (then)
            then();
        dlg.doImportCert();
    }
    std::function<void()> password(const QString& text)
    {
        return [this, text] { answerPassword(ui, text); };
    }
    QString last() const { return out.texts.isEmpty() ? QString() : out.texts.last(); }
    QStringList certFiles() const { return filesOf(certFolder()); }

    ProjectFolder project;
    QString outside;
    GeneralOutput out;
};

TEST_F(Transfer, ImportsBundlesAndDerFiles)
{
    const CertInfo current = makeCertificate(outside, QStringLiteral("cur.der"), QStringLiteral("Current"));
    const CertInfo legacy = makeCertificate(outside, QStringLiteral("leg.der"), QStringLiteral("Legacy"));
    const CertInfo plain = makeCertificate(outside, QStringLiteral("plain.der"), QStringLiteral("Plain"));
    const CertInfo upper = makeCertificate(outside, QStringLiteral("upper.der"), QStringLiteral("Upper"));
    const QString curP12 = outside + QStringLiteral("/cur.p12");
    const QString legP12 = outside + QStringLiteral("/leg.P12");
    ASSERT_TRUE(makeBundle(current.filePath, curP12, kBundlePassword));
    ASSERT_TRUE(makeBundle(legacy.filePath, legP12, kBundlePassword, true));
    ASSERT_TRUE(QFile::copy(upper.filePath, outside + QStringLiteral("/UP.DER")));

    CCertificateConfig dlg(nullptr, nullptr);
    importFile(dlg, curP12, password(kBundlePassword));
    EXPECT_EQ(last(), curP12 + QStringLiteral(" -> 导入证书成功！"));
    importFile(dlg, legP12, password(kBundlePassword));
    EXPECT_EQ(last(), legP12 + QStringLiteral(" -> 导入证书成功！"));
    importFile(dlg, plain.filePath);
    importFile(dlg, outside + QStringLiteral("/UP.DER"));
    EXPECT_EQ(ui.pending(), 0);

    QTableWidget* t = dlg.table();
    EXPECT_EQ(column(t, 0), QStringList({"Current", "Legacy", "Plain", "Upper"}));
    EXPECT_EQ(column(t, CCertificateConfig::KeyColumn), QStringList({"是", "是", "否", "否"}));
    EXPECT_EQ(t->currentRow(), 3);
    // The folder holds the pairs under new names: the bundles' certificates
    // and keys as the command wrote them, no bundle.
    const QStringList files = certFiles();
    EXPECT_EQ(files.size(), 6) << files.join(' ').toStdString();
    for (const QString& f : files)
        EXPECT_TRUE(f.endsWith(QLatin1String(".der")) || f.endsWith(QLatin1String(".pem")) ||
                    f.endsWith(QLatin1String(".DER")))
            << f.toStdString();
    const QString curPath = cell(t, 0, CCertificateConfig::PathColumn);
    EXPECT_TRUE(curPath.startsWith(certFolder() + QLatin1Char('/')));
    EXPECT_EQ(fileBytes(curPath), fileBytes(current.filePath));
    EXPECT_EQ(fileBytes(CTlsHelper::keyPathOf(curPath)), fileBytes(CTlsHelper::keyPathOf(current.filePath)));
    EXPECT_EQ(fileBytes(cell(t, 1, CCertificateConfig::PathColumn)), fileBytes(legacy.filePath));
    EXPECT_TRUE(cell(t, 3, CCertificateConfig::PathColumn).endsWith(QLatin1String(".DER")));
    // The operation log has the lines.
    EXPECT_TRUE(project.operationLog().contains(curP12 + QStringLiteral(" -> 导入证书成功！")))
        << project.operationLog().toStdString();
    // A new listing sees what was imported, in the order of import.
    CCertificateConfig again(nullptr, nullptr);
    EXPECT_EQ(column(again.table(), 0), QStringList({"Current", "Legacy", "Plain", "Upper"}));
}

TEST_F(Transfer, RefusedImportsLeaveNothing)
{
    const CertInfo one = makeCertificate(outside, QStringLiteral("one.der"), QStringLiteral("One"));
    const QString bundle = outside + QStringLiteral("/one.p12");
    ASSERT_TRUE(makeBundle(one.filePath, bundle, kBundlePassword));
    writeFile(outside + QStringLiteral("/bad.der"), "no certificate");
    writeFile(outside + QStringLiteral("/bad.p12"), fileBytes(bundle).left(100));
    writeFile(outside + QStringLiteral("/pem.der"),
              openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"), QStringLiteral("-in"),
                       one.filePath})
                  .out);
    writeFile(outside + QStringLiteral("/key.der"), fileBytes(CTlsHelper::keyPathOf(one.filePath)));
    writeFile(outside + QStringLiteral("/notes.txt"), "text");

    CCertificateConfig dlg(nullptr, nullptr);
    const struct {
        QString file;
        int password;  // 0 none asked, 1 the wrong one, 2 cancelled
        QString result;
    } rows[] = {
        {bundle, 1, QStringLiteral("导入证书失败！")},
        {bundle, 2, QStringLiteral("导入证书失败！")},
        {outside + QStringLiteral("/bad.der"), 0, QStringLiteral("导入证书失败！")},
        {outside + QStringLiteral("/bad.p12"), 1, QStringLiteral("导入证书失败！")},
        {outside + QStringLiteral("/pem.der"), 0, QStringLiteral("导入证书失败！")},
        {outside + QStringLiteral("/key.der"), 0, QStringLiteral("导入证书失败！")},
        {outside + QStringLiteral("/notes.txt"), 0, QStringLiteral("非der/p12类型文件不可导入！")},
        {outside + QStringLiteral("/missing.der"), 0, QStringLiteral("导入失败！")},
    };
    for (const auto& row : rows) {
        std::function<void()> then;
        if (row.password == 1)
            then = password(QStringLiteral("wrong"));
        else if (row.password == 2)
            then = [this] { cancelPassword(ui); };
        importFile(dlg, row.file, then);
        EXPECT_EQ(last(), QDir::toNativeSeparators(row.file) + QStringLiteral(" -> ") + row.result)
            << row.file.toStdString();
        EXPECT_TRUE(certFiles().isEmpty()) << row.file.toStdString() << certFiles().join(' ').toStdString();
        EXPECT_EQ(dlg.table()->rowCount(), 0);
    }
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(Transfer, DuplicatesAreRefusedWithBothFiles)
{
    makeCertificate(certFolder(), QStringLiteral("listed.der"), QStringLiteral("Listed"), 100);
    const CertInfo copy = makeCertificate(outside, QStringLiteral("dup.der"), QStringLiteral("Listed"));
    const QString bundle = outside + QStringLiteral("/dup.p12");
    ASSERT_TRUE(makeBundle(copy.filePath, bundle, kBundlePassword));
    // One that only a server uses (not listed: its file is not in the folder).
    const CertInfo used = makeCertificate(outside, QStringLiteral("used.der"), QStringLiteral("UsedElsewhere"));
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    s->securityData()->addTrustedClientCert(QStringLiteral("UsedElsewhere"));

    CCertificateConfig dlg(nullptr, nullptr);
    const QStringList before = certFiles();
    importFile(dlg, bundle, password(kBundlePassword));
    EXPECT_EQ(last(), bundle + QStringLiteral(" -> 导入失败，证书已存在！"));
    importFile(dlg, used.filePath);
    EXPECT_EQ(last(), used.filePath + QStringLiteral(" -> 导入失败，证书已存在！"));
    EXPECT_EQ(certFiles(), before);
    EXPECT_EQ(dlg.table()->rowCount(), 1);
}

TEST_F(Transfer, RemembersTheFolderOfTheLastImport)
{
    const CertInfo a = makeCertificate(outside, QStringLiteral("a.der"), QStringLiteral("A"));
    CCertificateConfig dlg(nullptr, nullptr);
    // Cancelled: the folder stays the program's.
    ui.expectFile(QStringLiteral("导入证书"), {});
    dlg.doImportCert();
    importFile(dlg, a.filePath);
    ui.expectFile(QStringLiteral("导入证书"), {});
    CCertificateConfig other(nullptr, nullptr);
    other.doImportCert();
    ASSERT_EQ(ui.records().size(), 3);
    EXPECT_EQ(ui.records().at(0).request.dir, vp::paths::programDir());
    EXPECT_EQ(ui.records().at(0).request.filter, QStringLiteral("格式(*.der; *.p12)"));
    EXPECT_FALSE(ui.records().at(0).request.save);
    EXPECT_EQ(ui.records().at(1).request.dir, vp::paths::programDir());
    EXPECT_EQ(ui.records().at(2).request.dir, outside);
}

TEST_F(Transfer, ExportsDerAndBundles)
{
    const CertInfo withKey = makeCertificate(certFolder(), QStringLiteral("k.der"), QStringLiteral("Keyed"), 200);
    const CertInfo bare = makeCertificate(certFolder(), QStringLiteral("b.der"), QStringLiteral("Bare"), 100, false);
    CCertificateConfig dlg(nullptr, nullptr);
    QTableWidget* t = dlg.table();
    CAppGlobalFunc::SetProjectType(7);

    // No selection.
    t->clearSelection();
    ui.expectMessage(QStringLiteral("请选择一个证书导出"), vp::ui::Ok);
    dlg.doExportCert();

    // DER: the file's bytes; over an existing file.
    t->selectRow(0);
    const QString der = project.path(QStringLiteral("keyed.der"));
    writeFile(der, "old content");
    ui.expectFile(QStringLiteral("导出证书"), {der});
    dlg.doExportCert();
    EXPECT_EQ(last(), der + QStringLiteral(" -> 导出证书成功！"));
    EXPECT_EQ(fileBytes(der), fileBytes(withKey.filePath));
    EXPECT_TRUE(openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                         QStringLiteral("-in"), der, QStringLiteral("-noout")})
                    .ok());
    const ScriptedUiHost::Record& request = ui.records().last();
    EXPECT_TRUE(request.request.save);
    EXPECT_EQ(request.request.filter, QStringLiteral("Der Files (*.der) (*.der);;p12 Files (*.p12) (*.p12)"));
    EXPECT_TRUE(request.request.proposedName.startsWith(QStringLiteral("Keyed_")));
    EXPECT_TRUE(request.request.proposedName.endsWith(QStringLiteral(".der")));
    EXPECT_EQ(request.request.proposedName.size(), QStringLiteral("Keyed_yyyyMMddhhmmss.der").size());
    EXPECT_EQ(QDir(request.request.dir).absolutePath(), QDir(project.dir.path()).absolutePath());
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), 7);

    // PKCS#12: the password asked (an empty one refused first), the bundle
    // read by the command.
    const QString p12 = project.path(QStringLiteral("keyed.P12"));
    ui.expectFile(QStringLiteral("导出证书"), {p12});
    answerPassword(ui, QString());
    ui.expectMessage(QStringLiteral("密码不能为空！"), vp::ui::Ok);
    dlg.doExportCert();
    EXPECT_FALSE(QFile::exists(p12));
    ui.expectFile(QStringLiteral("导出证书"), {p12});
    answerPassword(ui, kBundlePassword);
    dlg.doExportCert();
    EXPECT_EQ(last(), p12 + QStringLiteral(" -> 导出证书成功！"));
    const OpenSslRun read = openSsl({QStringLiteral("pkcs12"), QStringLiteral("-in"), p12, QStringLiteral("-nodes"),
                                     QStringLiteral("-passin"), QStringLiteral("pass:") + kBundlePassword});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains("-----BEGIN PRIVATE KEY-----"));
    EXPECT_TRUE(read.out.contains("CN = Keyed"));
    // Cancelled password: no line.
    const int lines = out.texts.size();
    ui.expectFile(QStringLiteral("导出证书"), {project.path(QStringLiteral("x.p12"))});
    cancelPassword(ui);
    dlg.doExportCert();
    EXPECT_EQ(out.texts.size(), lines);

    // Without key: only the DER filter; a ".p12" name anyway is refused.
    t->selectRow(1);
    ui.expectFile(QStringLiteral("导出证书"), {project.path(QStringLiteral("bare.p12"))});
    dlg.doExportCert();
    EXPECT_EQ(ui.records().last().request.filter, QStringLiteral("Der Files (*.der) (*.der)"));
    EXPECT_EQ(last(), QStringLiteral("此证书私钥不存在，无法导出p12格式！"));
    EXPECT_FALSE(QFile::exists(project.path(QStringLiteral("bare.p12"))));
    // Another ending.
    ui.expectFile(QStringLiteral("导出证书"), {project.path(QStringLiteral("bare.crt"))});
    dlg.doExportCert();
    EXPECT_EQ(last(), project.path(QStringLiteral("bare.crt")) + QStringLiteral(" -> 非der/p12类型文件不可导出！"));
    // Onto the certificate's own file: nothing deleted, success.
    const QByteArray own = fileBytes(bare.filePath);
    ui.expectFile(QStringLiteral("导出证书"), {bare.filePath});
    dlg.doExportCert();
    EXPECT_EQ(last(), bare.filePath + QStringLiteral(" -> 导出证书成功！"));
    EXPECT_EQ(fileBytes(bare.filePath), own);
    // Cancelled file dialog: nothing.
    const int before = out.texts.size();
    ui.expectFile(QStringLiteral("导出证书"), {});
    dlg.doExportCert();
    EXPECT_EQ(out.texts.size(), before);
    EXPECT_EQ(ui.pending(), 0);
    CAppGlobalFunc::SetProjectType(0);
}

}  // namespace

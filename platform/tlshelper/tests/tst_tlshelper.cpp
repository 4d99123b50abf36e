// Self-signed certificates: made, written beside their key, read back.
#include <tlshelper/TlsHelper.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

CertInfo sample(const QString& path)
{
    CertInfo info;
    info.subjectName = QStringLiteral("NX776C_OPCUA_1_1");
    const QDateTime now = QDateTime::currentDateTime();
    info.validFrom = now.toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.validTo = now.addYears(10).toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.filePath = path;
    info.uuid = QStringLiteral("5e1b1c0a-0000-4000-8000-000000000001");
    info.sanList = {{0, QStringLiteral("urn:vireoplan:server")}, {2, QStringLiteral("plc.local")},
                    {3, QStringLiteral("192.168.0.10")}, {1, QStringLiteral("ops@example.org")}};
    return info;
}

TEST(TlsHelper, MakesACertificateAndReadsItBack)
{
    QTemporaryDir dir;
    const QString der = dir.filePath(QStringLiteral("cert.der"));
    CTlsHelper helper;
    const CertInfo made = sample(der);
    helper.SetCertInfo(made);
    ASSERT_EQ(helper.ffd(), 0);
    ASSERT_TRUE(QFileInfo::exists(der));
    const QString pem = dir.filePath(QStringLiteral("cert.pem"));
    ASSERT_EQ(CTlsHelper::keyPathOf(der), pem);
    QFile key(pem);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(key.readAll().startsWith("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    CertInfo read;
    ASSERT_TRUE(CTlsHelper().ReadCertInfo(der, read));
    EXPECT_EQ(read.subjectName, made.subjectName);
    EXPECT_EQ(read.issuerName, made.subjectName);
    EXPECT_EQ(read.validFrom, made.validFrom);
    EXPECT_EQ(read.validTo, made.validTo);
    EXPECT_EQ(read.signAlgorithm, 1);
    ASSERT_EQ(read.sanList.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read.sanList[i].type, made.sanList[i].type) << i;
        EXPECT_EQ(read.sanList[i].value, made.sanList[i].value) << i;
    }
}

TEST(TlsHelper, Sha1OnRequest)
{
    QTemporaryDir dir;
    const QString der = dir.filePath(QStringLiteral("a.der"));
    CertInfo info = sample(der);
    info.signAlgorithm = 0;
    info.sanList.clear();
    CTlsHelper helper;
    helper.SetCertInfo(info);
    ASSERT_EQ(helper.ffd(), 0);
    ASSERT_TRUE(helper.ReadCertInfo(der));
    EXPECT_EQ(helper.GetCertInfo().signAlgorithm, 0);
    EXPECT_TRUE(helper.GetCertInfo().sanList.isEmpty());
}

TEST(TlsHelper, RefusesWhatItCannotUse)
{
    QTemporaryDir dir;
    struct Row {
        const char* what;
        QString from, path;
        int result;
    } rows[] = {
        {"date", QStringLiteral("2026-01-01"), dir.filePath(QStringLiteral("x.der")), 1},
        {"no path", QStringLiteral("2026/01/01 00:00:00"), QString(), 2},
        {"folder missing", QStringLiteral("2026/01/01 00:00:00"), dir.filePath(QStringLiteral("no/x.der")), 4},
    };
    for (const Row& row : rows) {
        CertInfo info = sample(row.path);
        info.validFrom = row.from;
        CTlsHelper helper;
        helper.SetCertInfo(info);
        EXPECT_EQ(helper.ffd(), row.result) << row.what;
    }
    // Files that are no certificate.
    QFile junk(dir.filePath(QStringLiteral("junk.der")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a certificate");
    junk.close();
    CTlsHelper helper;
    helper.SetCertInfo(sample(QStringLiteral("kept")));
    EXPECT_FALSE(helper.ReadCertInfo(junk.fileName()));
    EXPECT_FALSE(helper.ReadCertInfo(dir.filePath(QStringLiteral("missing.der"))));
    EXPECT_EQ(helper.GetCertInfo().filePath, QStringLiteral("kept"));
}

}  // namespace

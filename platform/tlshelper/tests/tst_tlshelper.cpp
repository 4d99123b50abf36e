// Self-signed certificates: made, written beside their key, read back and
// checked with the openssl command; PKCS#12 bundles written and read, also
// bundles the openssl command made with its current and its legacy
// algorithms; malformed files refused with nothing written; no password or
// key on any stream.
#include <tlshelper/TlsHelper.h>

#include <testsupport/OpenSslTool.h>
#include <testsupport/SecretWatch.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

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

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A certificate with its key in dir/<name>.der and .pem.
QString made(const QTemporaryDir& dir, const QString& name, const QString& subject = QStringLiteral("Srv_1"))
{
    const QString der = dir.filePath(name + QStringLiteral(".der"));
    CertInfo info = sample(der);
    info.subjectName = subject;
    CTlsHelper helper;
    helper.SetCertInfo(info);
    EXPECT_EQ(helper.ffd(), 0);
    return der;
}

const QString kPassword = QStringLiteral("Bundle#Pw9");

struct OpenSsl : ::testing::Test {
    void SetUp() override
    {
        ASSERT_FALSE(vp::test::openSslProgram().isEmpty()) << "the openssl command (tools/setup.sh installs it)";
    }
    QTemporaryDir dir;
};

TEST_F(OpenSsl, ReadsTheCertificateAndItsKey)
{
    const QString der = dir.filePath(QStringLiteral("cert.der"));
    CertInfo info = sample(der);
    CTlsHelper helper;
    helper.SetCertInfo(info);
    ASSERT_EQ(helper.ffd(), 0);
    const QString pem = CTlsHelper::keyPathOf(der);

    const vp::test::OpenSslRun text =
        vp::test::openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"), QStringLiteral("-in"),
                           der, QStringLiteral("-noout"), QStringLiteral("-text")});
    ASSERT_TRUE(text.ok()) << text.err.toStdString();
    for (const char* part : {"Subject: CN = NX776C_OPCUA_1_1", "Issuer: CN = NX776C_OPCUA_1_1", "URI:urn:vireoplan:server",
                             "DNS:plc.local", "IP Address:192.168.0.10", "email:ops@example.org",
                             "sha256WithRSAEncryption", "Public-Key: (2048 bit)", "CA:FALSE",
                             "TLS Web Server Authentication, TLS Web Client Authentication"})
        EXPECT_TRUE(text.out.contains(part)) << part << "\n" << text.out.toStdString();

    // The key is the certificate's: both give the same public key.
    const vp::test::OpenSslRun fromCert =
        vp::test::openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"), QStringLiteral("-in"),
                           der, QStringLiteral("-noout"), QStringLiteral("-pubkey")});
    const vp::test::OpenSslRun fromKey =
        vp::test::openSsl({QStringLiteral("pkey"), QStringLiteral("-in"), pem, QStringLiteral("-pubout")});
    ASSERT_TRUE(fromCert.ok() && fromKey.ok()) << fromKey.err.toStdString();
    EXPECT_EQ(fromCert.out, fromKey.out);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pem).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OpenSsl, BundlesRoundTripThroughBothOverloads)
{
    const QString der = made(dir, QStringLiteral("a"), QStringLiteral("Srv_Round"));
    const QByteArray cert = bytesOf(der);
    const QByteArray key = bytesOf(CTlsHelper::keyPathOf(der));

    const QString fromFiles = dir.filePath(QStringLiteral("files.p12"));
    const QString fromBytes = dir.filePath(QStringLiteral("bytes.p12"));
    ASSERT_TRUE(CTlsHelper::ExportP12(der, fromFiles, kPassword));
    ASSERT_TRUE(CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(cert.constData()), cert.size(),
                                      reinterpret_cast<const uchar*>(key.constData()), key.size(), fromBytes,
                                      kPassword));
    for (const QString& bundle : {fromFiles, fromBytes}) {
        // The other reader: AES-256 under PBKDF2, a SHA-256 MAC, the name.
        const vp::test::OpenSslRun info = vp::test::openSsl(
            {QStringLiteral("pkcs12"), QStringLiteral("-in"), bundle, QStringLiteral("-info"), QStringLiteral("-noout"),
             QStringLiteral("-passin"), QStringLiteral("pass:") + kPassword});
        ASSERT_TRUE(info.ok()) << info.err.toStdString();
        const QByteArray what = info.err + info.out;
        EXPECT_TRUE(what.contains("MAC: sha256")) << what.toStdString();
        EXPECT_TRUE(what.contains("PBES2, PBKDF2, AES-256-CBC")) << what.toStdString();
        EXPECT_FALSE(what.contains("RC2")) << what.toStdString();
        const vp::test::OpenSslRun dump = vp::test::openSsl(
            {QStringLiteral("pkcs12"), QStringLiteral("-in"), bundle, QStringLiteral("-nodes"), QStringLiteral("-passin"),
             QStringLiteral("pass:") + kPassword});
        ASSERT_TRUE(dump.ok()) << dump.err.toStdString();
        EXPECT_TRUE(dump.out.contains("friendlyName: Srv_Round")) << dump.out.toStdString();

        const QString back = dir.filePath(QFileInfo(bundle).baseName() + QStringLiteral("_back.der"));
        ASSERT_TRUE(CTlsHelper::ParseP12(bundle, back, kPassword));
        EXPECT_EQ(bytesOf(back), cert);
        EXPECT_EQ(bytesOf(CTlsHelper::keyPathOf(back)), key);
    }
}

TEST_F(OpenSsl, ReadsBundlesTheCommandMade)
{
    const QString der = made(dir, QStringLiteral("src"), QStringLiteral("Srv_Other"));
    const QByteArray cert = bytesOf(der);
    const QString pem = CTlsHelper::keyPathOf(der);
    struct Row {
        const char* what;
        QStringList extra;
        const char* algorithm;  // as the command reports the bundle
    } rows[] = {
        {"current", {}, "AES-256-CBC"},
        {"legacy (RC2-40 and 3DES)", {QStringLiteral("-legacy")}, "pbeWithSHA1And40BitRC2-CBC"},
        {"3DES named",
         {QStringLiteral("-legacy"), QStringLiteral("-keypbe"), QStringLiteral("PBE-SHA1-3DES"),
          QStringLiteral("-certpbe"), QStringLiteral("PBE-SHA1-3DES")},
         "pbeWithSHA1And3-KeyTripleDES-CBC"},
    };
    const QString pemCert = dir.filePath(QStringLiteral("src.crt"));
    ASSERT_TRUE(vp::test::openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                                   QStringLiteral("-in"), der, QStringLiteral("-out"), pemCert})
                    .ok());
    int n = 0;
    for (const Row& row : rows) {
        const QString bundle = dir.filePath(QStringLiteral("made%1.p12").arg(n));
        QStringList args{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), pemCert,
                         QStringLiteral("-inkey"), pem, QStringLiteral("-out"), bundle, QStringLiteral("-passout"),
                         QStringLiteral("pass:") + kPassword};
        args += row.extra;
        const vp::test::OpenSslRun exported = vp::test::openSsl(args);
        ASSERT_TRUE(exported.ok()) << row.what << exported.err.toStdString();
        const vp::test::OpenSslRun info = vp::test::openSsl(
            {QStringLiteral("pkcs12"), QStringLiteral("-in"), bundle, QStringLiteral("-info"), QStringLiteral("-noout"),
             QStringLiteral("-legacy"), QStringLiteral("-passin"), QStringLiteral("pass:") + kPassword});
        EXPECT_TRUE((info.out + info.err).contains(row.algorithm)) << row.what << (info.out + info.err).toStdString();

        const QString right = dir.filePath(QStringLiteral("right%1.der").arg(n));
        EXPECT_TRUE(CTlsHelper::ParseP12(bundle, right, kPassword)) << row.what;
        EXPECT_EQ(bytesOf(right), cert) << row.what;
        EXPECT_EQ(bytesOf(CTlsHelper::keyPathOf(right)), bytesOf(pem)) << row.what;

        const QString wrong = dir.filePath(QStringLiteral("wrong%1.der").arg(n));
        EXPECT_FALSE(CTlsHelper::ParseP12(bundle, wrong, QStringLiteral("Other#Pw9"))) << row.what;
        EXPECT_FALSE(QFileInfo::exists(wrong)) << row.what;
        EXPECT_FALSE(QFileInfo::exists(CTlsHelper::keyPathOf(wrong))) << row.what;
        ++n;
    }
}

TEST_F(OpenSsl, RefusesMalformedFilesAndWritesNothing)
{
    const QString der = made(dir, QStringLiteral("good"));
    const QByteArray cert = bytesOf(der);
    const QByteArray key = bytesOf(CTlsHelper::keyPathOf(der));
    const QString bundle = dir.filePath(QStringLiteral("good.p12"));
    ASSERT_TRUE(CTlsHelper::ExportP12(der, bundle, kPassword));
    const QByteArray p12 = bytesOf(bundle);
    const vp::test::OpenSslRun pemCert = vp::test::openSsl(
        {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"), QStringLiteral("-in"), der});
    ASSERT_TRUE(pemCert.ok());
    QByteArray random(512, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));

    struct Row {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"truncated DER", cert.left(cert.size() / 2)},
        {"one byte short", cert.left(cert.size() - 1)},
        {"DER and more", cert + QByteArray("tail")},
        {"PEM", pemCert.out},
        {"a key", key},
        {"random bytes", random},
        {"truncated PKCS#12", p12.left(p12.size() - 40)},
        {"a bundle", p12},
    };
    const QStringList before = filesIn(dir);
    for (const Row& row : rows) {
        const QString file = dir.filePath(QStringLiteral("bad.der"));
        ASSERT_TRUE(put(file, row.bytes));
        CertInfo info;
        EXPECT_FALSE(CTlsHelper().ReadCertInfo(file, info)) << row.what;
        QFile::remove(file);

        // As a bundle (the whole good bundle excepted, which opens).
        const QString asBundle = dir.filePath(QStringLiteral("bad.p12"));
        ASSERT_TRUE(put(asBundle, row.bytes));
        const QString out = dir.filePath(QStringLiteral("out.der"));
        if (row.bytes != p12)
            EXPECT_FALSE(CTlsHelper::ParseP12(asBundle, out, kPassword)) << row.what;
        QFile::remove(asBundle);
        QFile::remove(out);
        QFile::remove(CTlsHelper::keyPathOf(out));

        // As the certificate or the key of an export.
        const QString target = dir.filePath(QStringLiteral("bad_out.p12"));
        EXPECT_FALSE(CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(row.bytes.constData()), row.bytes.size(),
                                           reinterpret_cast<const uchar*>(key.constData()), key.size(), target,
                                           kPassword))
            << row.what;
        if (row.bytes != key)
            EXPECT_FALSE(CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(cert.constData()), cert.size(),
                                               reinterpret_cast<const uchar*>(row.bytes.constData()), row.bytes.size(),
                                               target, kPassword))
                << row.what;
        EXPECT_FALSE(QFileInfo::exists(target)) << row.what;
    }
    EXPECT_EQ(filesIn(dir), before);

    // A missing file, a key of another certificate, no password.
    const QString other = made(dir, QStringLiteral("other"), QStringLiteral("Srv_Other"));
    const QByteArray otherKey = bytesOf(CTlsHelper::keyPathOf(other));
    const QString target = dir.filePath(QStringLiteral("t.p12"));
    EXPECT_FALSE(CTlsHelper::ParseP12(dir.filePath(QStringLiteral("missing.p12")), dir.filePath(QStringLiteral("m.der")),
                                      kPassword));
    EXPECT_FALSE(CTlsHelper::ExportP12(dir.filePath(QStringLiteral("missing.der")), target, kPassword));
    EXPECT_FALSE(CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(cert.constData()), cert.size(),
                                       reinterpret_cast<const uchar*>(otherKey.constData()), otherKey.size(), target,
                                       kPassword));
    EXPECT_FALSE(CTlsHelper::ExportP12(der, target, QString()));
    EXPECT_FALSE(QFileInfo::exists(target));
    // An existing bundle stays as it was when the export is refused.
    ASSERT_TRUE(put(target, "old"));
    EXPECT_FALSE(CTlsHelper::ExportP12(der, target, QString()));
    EXPECT_EQ(bytesOf(target), QByteArray("old"));
    // A good export replaces it.
    EXPECT_TRUE(CTlsHelper::ExportP12(der, target, kPassword));
    EXPECT_NE(bytesOf(target), QByteArray("old"));
}

// Changed bytes of a good certificate and a good bundle: never a crash; a
// file that still reads gives a pair that reads, a refused one leaves none.
TEST_F(OpenSsl, MutatedFilesNeverCrash)
{
    const QString der = made(dir, QStringLiteral("m"));
    const QByteArray cert = bytesOf(der);
    const QString bundle = dir.filePath(QStringLiteral("m.p12"));
    ASSERT_TRUE(CTlsHelper::ExportP12(der, bundle, kPassword));
    const QByteArray p12 = bytesOf(bundle);
    QRandomGenerator random(65);
    const auto mutate = [&random](QByteArray bytes) {
        const int changes = 1 + int(random.bounded(4));
        for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(3)) {
            case 0: bytes[at] = char(bytes[at] ^ (1 << random.bounded(8))); break;
            case 1: bytes.remove(at, 1 + int(random.bounded(8))); break;
            default: bytes.insert(at, char(random.bounded(256))); break;
            }
        }
        return bytes;
    };
    const QString file = dir.filePath(QStringLiteral("mutated.bin"));
    const QString out = dir.filePath(QStringLiteral("mutated.der"));
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(put(file, mutate(cert)));
        CertInfo info;
        CTlsHelper().ReadCertInfo(file, info);
        ASSERT_TRUE(put(file, mutate(p12)));
        const bool opened = CTlsHelper::ParseP12(file, out, kPassword);
        EXPECT_EQ(QFileInfo::exists(out), opened) << round;
        if (opened)
            EXPECT_TRUE(CTlsHelper().ReadCertInfo(out, info)) << round;
        QFile::remove(out);
        QFile::remove(CTlsHelper::keyPathOf(out));
    }
}

TEST_F(OpenSsl, NoPasswordOrKeyOnAnyStream)
{
    const QString secret = QStringLiteral("Zq7#Secret-Unique");
    QString seen;
    QByteArray key;
    {
        vp::test::SecretWatch watch;
        const QString der = made(dir, QStringLiteral("w"));
        key = bytesOf(CTlsHelper::keyPathOf(der));
        const QString bundle = dir.filePath(QStringLiteral("w.p12"));
        CTlsHelper::ExportP12(der, bundle, secret);
        CTlsHelper::ParseP12(bundle, dir.filePath(QStringLiteral("w2.der")), secret);
        CTlsHelper::ParseP12(bundle, dir.filePath(QStringLiteral("w3.der")), secret + QStringLiteral("x"));
        put(dir.filePath(QStringLiteral("junk.p12")), "junk");
        CTlsHelper::ParseP12(dir.filePath(QStringLiteral("junk.p12")), dir.filePath(QStringLiteral("w4.der")), secret);
        CTlsHelper::ExportP12(bundle, dir.filePath(QStringLiteral("w5.p12")), secret);
        seen = watch.finish();
    }
    ASSERT_FALSE(key.isEmpty());
    EXPECT_FALSE(seen.contains(secret)) << seen.toStdString();
    const QByteArray body = key.mid(key.indexOf('\n') + 1, 64);
    EXPECT_FALSE(seen.toUtf8().contains(body)) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("PRIVATE KEY"))) << seen.toStdString();
}

}  // namespace

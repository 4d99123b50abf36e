// The certificate store of the station and its CERT section, the published
// variable map and the publishing of variables sent to OPC UA.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CertContainer.h>
#include <projdata/ProjectStream.h>

#include <testsupport/ProjectBuilder.h>
#include <tlshelper/TlsHelper.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Two missing files
// would therefore compare equal, so a test that relies on the bytes also has to check that they
// are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A self-signed certificate in the folder (with its key unless removed).
CertInfo makeCert(const QTemporaryDir& dir, const QString& subject, bool withKey = true)
{
    // The values filled in here go to the helper. The caller gets the CertInfo read back from the
    // finished file, so later comparisons such as the one on validTo use what the certificate
    // itself says.
    CertInfo info;
    info.subjectName = subject;
    const QDateTime now = QDateTime::currentDateTime();
    info.validFrom = now.toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.validTo = now.addYears(1).toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.filePath = dir.filePath(subject + QStringLiteral(".der"));
    info.sanList = {SANInfo{0, QStringLiteral("urn:") + subject}};
    CTlsHelper helper;
    helper.SetCertInfo(info);
    // After ffd() returns 0 the certificate is at info.filePath and its key at
    // keyPathOf(info.filePath). Both tests of the store depend on this pairing of paths.
    EXPECT_EQ(helper.ffd(), 0);
    // The key is removed after the pair was made, so the certificate stays readable and just its
    // key file is absent.
    if (!withKey)
        QFile::remove(CTlsHelper::keyPathOf(info.filePath));
    CertInfo read;
    EXPECT_TRUE(CTlsHelper().ReadCertInfo(info.filePath, read));
    return read;
}

struct CertStore : ::testing::Test {
    // A fatal failure in SetUp keeps the test body from running, so no certificate is made in a
    // folder that does not exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Each test has a fixture object of its own, so the folder starts empty and goes with its
    // files when the test ends. Certificates of the same name in two tests do not meet.
    QTemporaryDir dir;
};

QList<vp::StreamSection> written(const CStation& station)
{
    return vp::ProjectStream::write(station, vp::DocumentInfo(), false);
}

// The search runs section by section, so bytes split over two sections would not be found. Empty
// bytes count as found in any section, so an empty key makes the checks for absence fail instead
// of passing unnoticed.
bool holdsAnyOf(const QList<vp::StreamSection>& sections, const QByteArray& bytes)
{
    for (const vp::StreamSection& s : sections)
        if (s.body.contains(bytes))
            return true;
    return false;
}

}  // namespace

TEST_F(CertStore, AddLookUpContentAndDelete)
{
    const CertInfo server = makeCert(dir, QStringLiteral("Server1"));
    const CertInfo client = makeCert(dir, QStringLiteral("Client1"), false);
    CertContainer store;
    EXPECT_TRUE(store.AddCert(server));
    EXPECT_FALSE(store.AddCert(server));  // known already
    EXPECT_TRUE(store.AddCert(client));
    // The file is there and readable; the missing subject name alone is enough to refuse the
    // entry, since names are the store's keys.
    CertInfo nameless = server;
    nameless.subjectName.clear();
    EXPECT_FALSE(store.AddCert(nameless));
    // The reverse case: a new name and complete data, but no file at the path. AddCert needs the
    // file, not just the description.
    CertInfo gone = server;
    gone.subjectName = QStringLiteral("Gone");
    gone.filePath = dir.filePath(QStringLiteral("none.der"));
    EXPECT_FALSE(store.AddCert(gone));
    // The names come back sorted: Client1 was added after Server1 and still stands first.
    EXPECT_EQ(store.names(), (QStringList{QStringLiteral("Client1"), QStringLiteral("Server1")}));

    CertInfo found;
    ASSERT_TRUE(store.LookUpCerInfo(QStringLiteral("Server1"), found));
    EXPECT_EQ(found.filePath, server.filePath);
    EXPECT_FALSE(store.LookUpCerInfo(QStringLiteral("server1"), found));  // names are exact
    FileContent* content = store.GetContent(found);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->cert, fileBytes(server.filePath));
    EXPECT_EQ(content->key, fileBytes(CTlsHelper::keyPathOf(server.filePath)));
    EXPECT_FALSE(content->key.isEmpty());
    // A certificate without a key file is a full entry: its content exists and just the key is
    // empty. A null result means that the name is unknown, as after DelCert below.
    ASSERT_NE(store.GetContent(QStringLiteral("Client1")), nullptr);
    EXPECT_TRUE(store.GetContent(QStringLiteral("Client1"))->key.isEmpty());
    EXPECT_TRUE(*store.GetContent(QStringLiteral("Client1")) != *content);
    // Content built directly from the files equals the content held by the store, which shows that
    // the comparison goes by the bytes and not by the object.
    FileContent again;
    ASSERT_TRUE(again.initWithCertInfo(server));
    EXPECT_FALSE(again != *content);
    EXPECT_FALSE(again.initWithCertInfo(gone));

    store.DelCert(QStringLiteral("Server1"));
    // Deleting an unknown name changes nothing: of the two entries, the one for Client1 remains.
    store.DelCert(QStringLiteral("None"));
    EXPECT_EQ(store.GetContent(QStringLiteral("Server1")), nullptr);
    EXPECT_EQ(store.count(), 1);
}

// The project keeps the certificate and the key's path, never the key: the
// key comes back from its file; only an entry marked to keep it carries it.
TEST_F(CertStore, SectionHoldsNoKeyUnlessKept)
{
    const CertInfo server = makeCert(dir, QStringLiteral("Server1"));
    const CertInfo kept = makeCert(dir, QStringLiteral("Kept"));
    const QByteArray serverKey = fileBytes(CTlsHelper::keyPathOf(server.filePath));
    const QByteArray keptKey = fileBytes(CTlsHelper::keyPathOf(kept.filePath));
    vp::test::ProjectBuilder b;
    for (const vp::StreamSection& s : written(*b.station()))
        EXPECT_NE(s.tag, vp::Section::Certificates);  // a project without certificates has no section

    ASSERT_TRUE(b.station()->GetCertContainer().AddCert(server));
    ASSERT_TRUE(b.station()->GetCertContainer().AddCert(kept));
    // The mark is set by name, so the entry has to be in the store first.
    b.station()->GetCertContainer().setKeepKeyInProject(QStringLiteral("Kept"), true);
    const QList<vp::StreamSection> sections = written(*b.station());
    EXPECT_FALSE(holdsAnyOf(sections, serverKey));
    // A piece of the key's own numbers: its first bytes are the fixed RSA
    // key prefix, which the kept key has as well.
    EXPECT_FALSE(holdsAnyOf(sections, serverKey.mid(200, 32)));
    EXPECT_TRUE(holdsAnyOf(sections, keptKey));
    EXPECT_TRUE(holdsAnyOf(sections, fileBytes(server.filePath)));

    // Both key files gone: the kept key is still there, the other has none.
    QFile::remove(CTlsHelper::keyPathOf(kept.filePath));
    {
        CStation fresh;
        vp::DocumentInfo info;
        ASSERT_EQ(vp::ProjectStream::read(sections, fresh, info, false), vp::ProjectStream::ReadStatus::Ok);
        CertContainer& store = fresh.GetCertContainer();
        ASSERT_EQ(store.count(), 2);
        CertInfo found;
        ASSERT_TRUE(store.LookUpCerInfo(QStringLiteral("Server1"), found));
        EXPECT_EQ(found.sanList.size(), 1);
        EXPECT_EQ(found.sanList.first().value, QStringLiteral("urn:Server1"));
        EXPECT_EQ(found.validTo, server.validTo);
        // The server's key file still exists here and is removed after this block, so the key can
        // be read from disk.
        EXPECT_EQ(store.GetContent(found)->key, serverKey);  // read from its file again
        EXPECT_EQ(store.GetContent(found)->cert, fileBytes(server.filePath));
        // The kept key's file is already gone, so these bytes can come from the section alone.
        EXPECT_EQ(store.GetContent(QStringLiteral("Kept"))->key, keptKey);
        EXPECT_TRUE(store.keepsKeyInProject(QStringLiteral("Kept")));
        EXPECT_FALSE(store.keepsKeyInProject(QStringLiteral("Server1")));
        // The store moves with the model.
        CStation other;
        // The swap exchanges the stores as well: the new station had none and gets both entries,
        // and the one just read is left empty.
        other.SwapModel(fresh);
        EXPECT_EQ(other.GetCertContainer().count(), 2);
        EXPECT_TRUE(fresh.GetCertContainer().isEmpty());
    }
    QFile::remove(CTlsHelper::keyPathOf(server.filePath));
    {
        CStation fresh;
        vp::DocumentInfo info;
        ASSERT_EQ(vp::ProjectStream::read(sections, fresh, info, false), vp::ProjectStream::ReadStatus::Ok);
        // The same sections are read again, now without the server's key file. The read still
        // succeeds and the entry is there with an empty key.
        EXPECT_TRUE(fresh.GetCertContainer().GetContent(QStringLiteral("Server1"))->key.isEmpty());
    }
    // A cut or doubled section is refused and leaves the store as it was.
    QByteArray body;
    for (const vp::StreamSection& s : sections)
        if (s.tag == vp::Section::Certificates)
            body = s.body;
    // Without this check an empty body would make the damaged cases below say nothing about
    // cutting.
    ASSERT_FALSE(body.isEmpty());
    // Three kinds of damage: the last three bytes lost, a stream that ends two bytes after the
    // four-byte count, and a count of 0x7F000000 with nothing behind it. The explicit length 4 is
    // needed because the literal holds zero bytes.
    for (const QByteArray& damaged : {body.left(body.size() - 3), body.left(6), QByteArray("\x7F\0\0\0", 4)}) {
        CertContainer store;
        // One entry is put in beforehand, so a load that clears or fills the store before it fails
        // would show in the names.
        ASSERT_TRUE(store.AddCert(server));
        QDataStream s(damaged);
        vp::prepareStream(s);
        EXPECT_FALSE(store.load(s));
        EXPECT_EQ(store.names(), QStringList{QStringLiteral("Server1")});
    }
    QByteArray twice;
    {
        QDataStream s(&twice, QIODevice::WriteOnly);
        vp::prepareStream(s);
        CertContainer one;
        ASSERT_TRUE(one.AddCert(makeCert(dir, QStringLiteral("Twice"))));
        one.save(s);
    }
    // The section starts with a four-byte count, high byte first, so 00 00 00 01 becomes 00 00 00
    // 02. With the entry's bytes appended once more, count and length agree again, and the
    // repeated name is what load has to refuse.
    twice[3] = 2;                                       // the count says two ...
    twice.append(twice.mid(4));                         // ... and the one entry stands twice
    CertContainer store;
    QDataStream s(twice);
    vp::prepareStream(s);
    EXPECT_FALSE(store.load(s));
    EXPECT_TRUE(store.isEmpty());
}

TEST(OpcuaVarMap, PublishedVariablesByGroupAndSending)
{
    vp::test::ProjectBuilder b;
    b.group(QStringLiteral("Motor"), QStringLiteral("VAR_GLOBAL Speed : INT; Name : STRING; Count : DINT; END_VAR"))
        .group(QStringLiteral("Alarm"), QStringLiteral("VAR_GLOBAL Hot : BOOL; END_VAR"));
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    QMap<QString, QMap<QString, CBaseDB*>> map;
    // The index operator inserts an empty group X, so the check below can tell a cleared map from
    // one left alone.
    map[QStringLiteral("X")];
    CAppGlobalFunc::GetOPCUAVarMap(map, nullptr);
    EXPECT_TRUE(map.isEmpty());  // nothing published, and the map emptied

    QList<QList<QString>> sent;
    // A connection to a lambda without a context object runs inside the emit, so the list is
    // already in sent when SendVarToOpcua returns.
    QObject::connect(b.station(), &CStation::NotifySendVarToOpcua, [&](QList<QString> e) { sent << e; });
    // The entries mix upper and lower case with ones that name no variable: a group alone, an
    // unknown group and an unknown variable. They are sent on unchanged but add nothing to the
    // map.
    const QList<QString> entries{QStringLiteral("MOTOR,SPEED"), QStringLiteral("motor,name"),
                                 QStringLiteral("Alarm,hot"), QStringLiteral("Alarm"), QStringLiteral("NONE,X"),
                                 QStringLiteral("MOTOR,NONE")};
    CAppGlobalFunc::SendVarToOpcua(entries);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), entries);  // the list as it was given

    CAppGlobalFunc::GetOPCUAVarMap(map, nullptr);
    EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("ALARM"), QStringLiteral("MOTOR")}));
    // NAME was sent but is a STRING, and COUNT has a usable type but was not sent; both are
    // absent.
    EXPECT_EQ(map.value(QStringLiteral("MOTOR")).keys(), QStringList{QStringLiteral("SPEED")});  // no STRING
    // The map's keys are in upper case, while the variable behind HOT keeps its declared spelling.
    EXPECT_EQ(map.value(QStringLiteral("ALARM")).value(QStringLiteral("HOT"))->GetName(), QStringLiteral("Hot"));

    const QStringList one{QStringLiteral("alarm")};
    CAppGlobalFunc::GetOPCUAVarMap(map, &one);
    EXPECT_EQ(map.keys(), QStringList{QStringLiteral("ALARM")});
    // An empty list is not the same as a null pointer: null asks for all groups, an empty list for
    // none.
    const QStringList none;
    CAppGlobalFunc::GetOPCUAVarMap(map, &none);
    EXPECT_TRUE(map.isEmpty());
}

// The rows of the symbol table and their byte sizes against the limit; the
// security data: defaults, the default certificate, users with salted
// digests, the project stream of every version and what it never holds.
#include "OpcuaTestSupport.h"

#include <opcua/OpcuaSymbolRow.h>

#include <projdata/ProjectStream.h>

#include <QDataStream>
#include <QRegularExpression>

using namespace vp::test;

namespace {

// A stream of the version as the server reads it.
struct VersionStream {
    explicit VersionStream(int version) : scope(version) {}
    vp::SerializeVersionScope scope;
};

QByteArray savedBlock(COPCUASecurityData& data)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    data.save(s);
    return bytes;
}

bool loadBlock(COPCUASecurityData& data, const QByteArray& bytes, int version)
{
    VersionStream v(version);
    QDataStream s(bytes);
    vp::prepareStream(s);
    data.load(s);
    return s.status() == QDataStream::Ok && s.atEnd();
}

QString fixedSalt()
{
    return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEF");
}

QString noSalt()
{
    return QString();
}

// The flags block of a stream: 12 signed bytes in stream order.
QByteArray flagBytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

}  // namespace

TEST(SymbolRow, FromVariableKeyAndComparison)
{
    CBaseDB v(QStringLiteral("Speed"), QStringLiteral("INT"), vp::TypeId::Int);
    v.SetComment(QStringLiteral("rpm"));
    v.SetAddress(QStringLiteral("%MW10"));
    v.SetRefID(0);
    OpcuaSymbolRow row(&v, QStringLiteral("Motor"));
    EXPECT_EQ(row.groupName, QStringLiteral("Motor"));
    EXPECT_EQ(row.varName, QStringLiteral("Speed"));
    EXPECT_EQ(row.typeName, QStringLiteral("INT"));
    EXPECT_EQ(row.typeId, 1);
    EXPECT_EQ(row.writable, 1);
    EXPECT_EQ(row.area, 0u);
    EXPECT_EQ(row.address, QStringLiteral("%MW10"));
    EXPECT_EQ(MakeOpcuaSymbolKey(row), QStringLiteral("MOTOR,SPEED"));
    EXPECT_EQ(OpcuaSymbolRow().writable, 0);

    EXPECT_EQ(row.matchesDB(&v), 0);
    v.SetName(QStringLiteral("SPEED"));  // letter case only: still the same
    EXPECT_EQ(row.matchesDB(&v), 0);
    v.SetComment(QStringLiteral("min-1"));
    EXPECT_EQ(row.matchesDB(&v), 2);
    v.SetAddress(QStringLiteral("%MW12"));
    EXPECT_EQ(row.matchesDB(&v), 1);
    EXPECT_EQ(row.matchesDB(nullptr), 1);
    struct Change {
        const char* what;
        void (*apply)(CBaseDB&);
    };
    const Change changes[] = {
        {"type text", [](CBaseDB& d) { d.SetType(QStringLiteral("UINT")); }},
        {"type id", [](CBaseDB& d) { d.SetTypeID(vp::TypeId::UInt); }},
        {"area", [](CBaseDB& d) { d.SetRefID(3); }},
        {"name", [](CBaseDB& d) { d.SetName(QStringLiteral("Speed2")); }},
    };
    for (const Change& c : changes) {
        CBaseDB same(QStringLiteral("Speed"), QStringLiteral("INT"), vp::TypeId::Int);
        same.SetComment(QStringLiteral("rpm"));
        same.SetAddress(QStringLiteral("%MW10"));
        same.SetRefID(0);
        c.apply(same);
        EXPECT_EQ(row.matchesDB(&same), 1) << c.what;
    }
    // The system area is read-only; setFromDB keeps the group.
    CBaseDB system(QStringLiteral("Tick"), QStringLiteral("DINT"), vp::TypeId::DInt);
    system.SetRefID(5);
    row.setFromDB(&system);
    EXPECT_EQ(row.groupName, QStringLiteral("Motor"));
    EXPECT_EQ(row.varName, QStringLiteral("Tick"));
    EXPECT_EQ(row.writable, 0);
    EXPECT_EQ(OpcuaSymbolRow(&system, QStringLiteral("G")).writable, 0);
}

TEST(SymbolRow, ByteSizes)
{
    struct Row {
        qint8 id;
        quint32 bytes;
    };
    // TIME, DATE, TOD and DT take 4 bytes and LINT, ULINT and LWORD 8 like
    // the types of their sizes, so they count against the limit.
    for (const Row& r : {Row{0, 1}, Row{2, 1}, Row{12, 1}, Row{14, 1}, Row{15, 1}, Row{1, 2}, Row{3, 2}, Row{10, 2},
                         Row{16, 2}, Row{4, 4}, Row{5, 4}, Row{6, 4}, Row{17, 4}, Row{7, 4}, Row{18, 4}, Row{19, 4},
                         Row{20, 4}, Row{22, 8}, Row{27, 8}, Row{28, 8}, Row{29, 8}, Row{8, 0}, Row{9, 0}, Row{11, 0},
                         Row{13, 0}, Row{23, 0}, Row{24, 0}, Row{37, 0}, Row{-1, 0}})
        EXPECT_EQ(symbolByteSize(quint8(r.id)), r.bytes) << int(r.id);
}

struct Security : OpcuaStation {};

TEST_F(Security, LimitOfTheSymbolTable)
{
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->symbolSizeLimit(), 20000u);  // the sample catalog's value
    auto add = [s](const QString& name, qint8 type) {
        auto* row = new OpcuaSymbolRow;
        row->groupName = QStringLiteral("G");
        row->varName = name;
        row->typeId = quint8(type);
        ASSERT_TRUE(s->addSymbolRow(row));
    };
    for (int i = 0; i < 4999; ++i)
        add(QStringLiteral("D%1").arg(i), vp::TypeId::DInt);
    add(QStringLiteral("I"), vp::TypeId::Int);  // 19998 bytes
    quint32 total = 0;
    EXPECT_TRUE(s->checkSymbolSize(total));
    EXPECT_EQ(total, 19998u);
    add(QStringLiteral("L"), vp::TypeId::LReal);
    EXPECT_FALSE(s->checkSymbolSize(total));
    EXPECT_EQ(total, 20006u);
    delete s->symbolRows()[QStringLiteral("G")].take(QStringLiteral("L"));
    s->symbolKeys().removeAll(QStringLiteral("G,L"));
    add(QStringLiteral("J"), vp::TypeId::Int);
    EXPECT_TRUE(s->checkSymbolSize(total));
    EXPECT_EQ(total, 20000u);
    add(QStringLiteral("T"), vp::TypeId::Time);  // no longer free
    EXPECT_FALSE(s->checkSymbolSize(total));
    EXPECT_EQ(total, 20004u);
    // The same row twice is refused.
    auto* again = new OpcuaSymbolRow;
    again->groupName = QStringLiteral("g");
    again->varName = QStringLiteral("t");
    EXPECT_FALSE(s->addSymbolRow(again));
    delete again;

    // The common configuration's value, when it has one.
    QFile ini(install.filePath(QStringLiteral("Target/HardWare/HWCommonCFG.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[OpcuaSymbleSize]\nsizeLimt=64\n");
    ini.close();
    QHwCommonCFG::ReleaseInstance();
    EXPECT_EQ(server(eth2)->symbolSizeLimit(), 64u);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[OpcuaSymbleSize]\nsizeLimt=\n");
    ini.close();
    QHwCommonCFG::ReleaseInstance();
    EXPECT_EQ(server(eth2)->symbolSizeLimit(), 20000u);  // an empty item keeps the default
}

TEST_F(Security, DefaultsAndFlagsAsWritten)
{
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    COPCUASecurityData* d = s->securityData();
    EXPECT_TRUE(d->getServerCertName().isEmpty());  // an empty certificate folder
    EXPECT_TRUE(QDir(certFolder()).exists());       // made on the way
    EXPECT_EQ(d->getAppName(), QStringLiteral("NX776C_") + s->DisplayName());
    EXPECT_EQ(d->getPolicyBytes(), QByteArray::fromHex("010000000000"));
    EXPECT_EQ(d->getAuthBytes(), QByteArray::fromHex("010000"));
    EXPECT_EQ(d->getLogBytes(), QByteArray::fromHex("010000"));
    EXPECT_TRUE(d->getTrustedClientCerts().isEmpty());
    EXPECT_TRUE(d->getUsers().isEmpty());
    const QByteArray bytes = savedBlock(*d);
    // Name (empty: length 0), then the 12 flag values in stream order.
    EXPECT_EQ(bytes.mid(4, 12), flagBytes({1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}));

    // The application name is cut to 32 characters.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("A_VERY_LONG_CONTROLLER_NAME_X"));
    COPCUA_Server* t = server(eth2);
    EXPECT_EQ(t->securityData()->getAppName(), (QStringLiteral("A_VERY_LONG_CONTROLLER_NAME_X_") + t->DisplayName()).left(32));
    EXPECT_EQ(t->securityData()->getAppName().size(), 32);

    // Policy bits, authentication switches, trusted clients.
    d->setPolicyBit(3, 2, true);
    d->setPolicyBit(4, 1, true);
    d->setPolicyBit(0, 1, false);
    d->setPolicyBit(0, 2, true);  // policy None has bit 0 only
    d->setPolicyBit(1, 1, true);  // reserved: nothing
    d->setPolicyBit(6, 1, true);
    EXPECT_EQ(d->getPolicyBytes(), QByteArray::fromHex("000000020100"));
    EXPECT_FALSE(d->setVisitorAuth(true));
    EXPECT_TRUE(d->setUserAuth(true));
    EXPECT_TRUE(d->setVisitorAuth(false));
    EXPECT_EQ(d->getAuthBytes(), QByteArray::fromHex("000100"));
    d->addTrustedClientCert(QStringLiteral("B"));
    d->addTrustedClientCert(QStringLiteral("A"));
    d->addTrustedClientCert(QStringLiteral("B"));
    d->addTrustedClientCert(QStringLiteral("b"));
    d->removeTrustedClientCert(QStringLiteral("A"));
    d->removeTrustedClientCert(QStringLiteral("Z"));
    EXPECT_EQ(d->getTrustedClientCerts(), (QStringList{QStringLiteral("B"), QStringLiteral("b")}));
    EXPECT_EQ(s->getUsedCertList(), d->getTrustedClientCerts());  // no server certificate yet
    d->setServerCertName(QStringLiteral("S"));
    EXPECT_EQ(s->getUsedCertList(), (QStringList{QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("b")}));
}

// Digests of known answers: SHA-256 of the Latin-1 bytes of salt + password.
TEST(SecurityDigest, KnownAnswers)
{
    struct Row {
        const char* salt;
        const char* password;
        const char* digest;
    };
    const Row rows[] = {
        {"", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"ab", "c", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijk", "ijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(COPCUASecurityData::digestOf(QLatin1String(r.salt), QLatin1String(r.password)),
                  QLatin1String(r.digest))
            << r.password;
    // "é" is one Latin-1 byte (0xE9).
    EXPECT_EQ(COPCUASecurityData::digestOf(QString(), QString::fromUtf8("\xc3\xa9")),
              COPCUASecurityData::digestOf(QString(), QString::fromLatin1("\xe9")));
}

TEST_F(Security, UsersRenameRemoveAndPasswords)
{
    COPCUASecurityData* d = server(eth1)->securityData();
    d->addUser(QStringLiteral("bob"), QStringLiteral("pw1"));
    d->addUser(QStringLiteral("Alice"), QStringLiteral("pw2"));
    const QMap<QString, OpcuaUserEntry> users = d->getUsers();
    EXPECT_EQ(users.keys(), (QStringList{QStringLiteral("ALICE"), QStringLiteral("BOB")}));
    EXPECT_EQ(d->getUserNames(), (QStringList{QStringLiteral("bob"), QStringLiteral("Alice")}));
    const OpcuaUserEntry bob = users.value(QStringLiteral("BOB"));
    EXPECT_EQ(bob.name, QStringLiteral("bob"));
    EXPECT_EQ(bob.salt.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(bob.salt).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(bob.digest).hasMatch());
    EXPECT_EQ(bob.digest, COPCUASecurityData::digestOf(bob.salt, QStringLiteral("pw1")));
    EXPECT_NE(users.value(QStringLiteral("ALICE")).salt, bob.salt);
    EXPECT_TRUE(d->hasUser(QStringLiteral("BOB")));
    EXPECT_TRUE(d->passwordMatches(QStringLiteral("Bob"), QStringLiteral("pw1")));
    EXPECT_FALSE(d->passwordMatches(QStringLiteral("bob"), QStringLiteral("PW1")));
    EXPECT_FALSE(d->passwordMatches(QStringLiteral("carl"), QStringLiteral("pw1")));

    // The same password again: a new salt, a new digest, still matching.
    d->setUserPassword(QStringLiteral("bob"), QStringLiteral("pw1"));
    const OpcuaUserEntry again = d->getUsers().value(QStringLiteral("BOB"));
    EXPECT_NE(again.salt, bob.salt);
    EXPECT_NE(again.digest, bob.digest);
    EXPECT_TRUE(d->passwordMatches(QStringLiteral("bob"), QStringLiteral("pw1")));

    // A change of letter case keeps one entry (salt and digest along), in place.
    d->renameUser(QStringLiteral("bob"), QStringLiteral("BOB"));
    EXPECT_EQ(d->getUsers().size(), 2);
    const OpcuaUserEntry renamed = d->getUsers().value(QStringLiteral("BOB"));
    EXPECT_EQ(renamed.name, QStringLiteral("BOB"));
    EXPECT_EQ(renamed.salt, again.salt);
    EXPECT_EQ(renamed.digest, again.digest);
    EXPECT_EQ(d->getUserNames(), (QStringList{QStringLiteral("BOB"), QStringLiteral("Alice")}));
    d->renameUser(QStringLiteral("BOB"), QStringLiteral("carl"));
    EXPECT_EQ(d->getUsers().keys(), (QStringList{QStringLiteral("ALICE"), QStringLiteral("CARL")}));
    EXPECT_EQ(d->getUsers().value(QStringLiteral("CARL")).digest, again.digest);
    EXPECT_EQ(d->getUserNames(), (QStringList{QStringLiteral("carl"), QStringLiteral("Alice")}));
    d->renameUser(QStringLiteral("carl"), QString());   // nothing
    d->renameUser(QStringLiteral("carl"), QStringLiteral("carl"));
    d->renameUser(QStringLiteral("nobody"), QStringLiteral("x"));
    EXPECT_EQ(d->getUserNames(), (QStringList{QStringLiteral("carl"), QStringLiteral("Alice")}));
    d->removeUser(QStringLiteral("CARL"));  // the entry by key; the list by the exact name
    EXPECT_EQ(d->getUsers().keys(), QStringList{QStringLiteral("ALICE")});
    EXPECT_EQ(d->getUserNames(), (QStringList{QStringLiteral("carl"), QStringLiteral("Alice")}));
    d->removeUser(QStringLiteral("carl"));
    EXPECT_EQ(d->getUserNames(), QStringList{QStringLiteral("Alice")});

    // No salt to be had: no user changes.
    COPCUASecurityData::setSaltSource(noSalt);
    d->addUser(QStringLiteral("dave"), QStringLiteral("pw"));
    d->setUserPassword(QStringLiteral("Alice"), QStringLiteral("other"));
    EXPECT_FALSE(d->hasUser(QStringLiteral("dave")));
    EXPECT_TRUE(d->passwordMatches(QStringLiteral("Alice"), QStringLiteral("pw2")));
}

// The oldest certificate with its key gives the default; one without its key
// is passed over.
TEST_F(Security, DefaultCertificate)
{
    const CertInfo older = makeCertificate(certFolder(), QStringLiteral("b.der"), QStringLiteral("Older"), 600);
    const CertInfo newer = makeCertificate(certFolder(), QStringLiteral("a.DER"), QStringLiteral("Newer"), 60);
    writeFile(certFolder() + QStringLiteral("/broken.der"), "not a certificate");
    writeFile(certFolder() + QStringLiteral("/broken.pem"), "x");
    QFile broken(certFolder() + QStringLiteral("/broken.der"));
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    broken.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    broken.close();
    COPCUA_Server* s = server(eth1);
    EXPECT_EQ(s->securityData()->getServerCertName(), QStringLiteral("Older"));
    CertInfo stored;
    ASSERT_TRUE(b.station()->GetCertContainer().LookUpCerInfo(QStringLiteral("Older"), stored));
    EXPECT_EQ(stored.filePath, older.filePath);
    ASSERT_NE(b.station()->GetCertContainer().GetContent(stored), nullptr);
    EXPECT_FALSE(b.station()->GetCertContainer().GetContent(stored)->key.isEmpty());

    QFile::remove(CTlsHelper::keyPathOf(older.filePath));
    b.station()->GetCertContainer().clear();
    EXPECT_EQ(server(eth2)->securityData()->getServerCertName(), QStringLiteral("Newer"));
    EXPECT_TRUE(b.station()->GetCertContainer().LookUpCerInfo(QStringLiteral("Newer"), stored));
    EXPECT_EQ(stored.filePath, newer.filePath);
}

TEST_F(Security, StreamRoundTripKeepsEveryField)
{
    COPCUASecurityData* d = server(eth1)->securityData();
    d->setServerCertName(QStringLiteral("Server1"));
    d->setPolicyBit(5, 3, true);
    d->setUserAuth(true);
    d->addTrustedClientCert(QStringLiteral("Zed"));
    d->addTrustedClientCert(QStringLiteral("Amy"));
    d->addUser(QStringLiteral("zoe"), QStringLiteral("secret-one"));
    d->addUser(QStringLiteral("Adam"), QStringLiteral("secret-two"));
    d->setAppName(QStringLiteral("App_1"));
    QByteArray bytes = savedBlock(*d);
    // Reserved bytes a stream carries survive (stream order: index 1 is the fourth value).
    const int flags = 4 + 2 * 7;  // after the name "Server1"
    bytes[flags + 1] = 7;   // index 2
    bytes[flags + 3] = 9;   // index 1
    bytes[flags + 11] = 5;  // index 11
    COPCUASecurityData* e = server(eth2)->securityData();
    ASSERT_TRUE(loadBlock(*e, bytes, vp::SERILIZEVERSION));
    EXPECT_EQ(e->getServerCertName(), QStringLiteral("Server1"));
    EXPECT_EQ(e->getPolicyBytes(), QByteArray::fromHex("010907000003"));
    EXPECT_EQ(e->getAuthBytes(), QByteArray::fromHex("010100"));
    EXPECT_EQ(e->getLogBytes(), QByteArray::fromHex("010005"));
    EXPECT_EQ(e->getTrustedClientCerts(), (QStringList{QStringLiteral("Zed"), QStringLiteral("Amy")}));
    EXPECT_EQ(e->getUserNames(), (QStringList{QStringLiteral("zoe"), QStringLiteral("Adam")}));
    EXPECT_EQ(e->getUsers().value(QStringLiteral("ZOE")).digest, d->getUsers().value(QStringLiteral("ZOE")).digest);
    EXPECT_EQ(e->getUsers().value(QStringLiteral("ADAM")).salt, d->getUsers().value(QStringLiteral("ADAM")).salt);
    EXPECT_TRUE(e->passwordMatches(QStringLiteral("zoe"), QStringLiteral("secret-one")));
    EXPECT_EQ(e->getAppName(), QStringLiteral("App_1"));
    EXPECT_EQ(savedBlock(*e), bytes);
    // No password in the saved bytes, in UTF-16 or in Latin-1.
    for (const QString& pw : {QStringLiteral("secret-one"), QStringLiteral("secret-two")}) {
        EXPECT_FALSE(bytes.contains(pw.toLatin1()));
        QByteArray utf16;
        QDataStream w(&utf16, QIODevice::WriteOnly);
        vp::prepareStream(w);
        w << pw;
        EXPECT_FALSE(bytes.contains(utf16.mid(4)));
    }
}

// Streams of versions 57 to 59 written here in their forms: the trusted list
// as a map before 59, the users with their passwords before 60 (converted on
// reading, the clear passwords never kept or written again), no display list
// before 59.
TEST_F(Security, OlderStreamForms)
{
    COPCUASecurityData::setSaltSource(fixedSalt);
    auto older = [](int version, bool withNames) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        s << QStringLiteral("Cert");
        for (int v : {1, 0, 2, 0, 0, 0, 1, 1, 0, 1, 0, 0})
            s << qint8(v);
        if (version >= 59) {
            s << qint32(2) << QStringLiteral("T2") << QStringLiteral("T1");
        } else {
            QMap<QString, QString> trusted{{QStringLiteral("T2"), QStringLiteral("x")},
                                           {QStringLiteral("T1"), QStringLiteral("y")}};
            s << trusted;
        }
        // Older users: (name, password) pairs in descending order of the name.
        s << quint32(3) << QStringLiteral("alice") << QStringLiteral("pa-lower") << QStringLiteral("ALICE")
          << QStringLiteral("pa-upper") << QStringLiteral("Bob") << QStringLiteral("pb");
        if (withNames)
            s << qint32(2) << QStringLiteral("Bob") << QStringLiteral("alice");
        s << QStringLiteral("OldApp");
        return bytes;
    };
    for (int version : {57, 58, 59}) {
        COPCUASecurityData* d = server(eth1)->securityData();
        const QByteArray bytes = older(version, version >= 59);
        ASSERT_TRUE(loadBlock(*d, bytes, version)) << version;
        EXPECT_EQ(d->getServerCertName(), QStringLiteral("Cert"));
        EXPECT_EQ(d->getPolicyBytes(), QByteArray::fromHex("010000020000")) << version;  // the third value is index 3
        EXPECT_EQ(d->getTrustedClientCerts(),
                  version >= 59 ? (QStringList{QStringLiteral("T2"), QStringLiteral("T1")})
                                : (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}))
            << version;
        const QMap<QString, OpcuaUserEntry> users = d->getUsers();
        EXPECT_EQ(users.keys(), (QStringList{QStringLiteral("ALICE"), QStringLiteral("BOB")})) << version;
        // Of the two spellings the one sorting last (lower case) wins.
        EXPECT_EQ(users.value(QStringLiteral("ALICE")).name, QStringLiteral("alice"));
        EXPECT_EQ(users.value(QStringLiteral("ALICE")).salt, fixedSalt());
        EXPECT_EQ(users.value(QStringLiteral("ALICE")).digest,
                  COPCUASecurityData::digestOf(fixedSalt(), QStringLiteral("pa-lower")));
        EXPECT_TRUE(d->passwordMatches(QStringLiteral("Bob"), QStringLiteral("pb")));
        EXPECT_EQ(d->getUserNames(), version >= 59 ? (QStringList{QStringLiteral("Bob"), QStringLiteral("alice")})
                                                   : QStringList())
            << version;
        EXPECT_EQ(d->getAppName(), QStringLiteral("OldApp"));
        const QByteArray saved = savedBlock(*d);
        for (const char* pw : {"pa-lower", "pa-upper", "pb"}) {
            EXPECT_FALSE(saved.contains(pw)) << pw;
            QByteArray utf16;
            QDataStream w(&utf16, QIODevice::WriteOnly);
            vp::prepareStream(w);
            w << QString::fromLatin1(pw);
            EXPECT_FALSE(saved.contains(utf16.mid(4))) << pw;
        }
        // Written in the newest form, it reads back as the same users.
        COPCUASecurityData* e = server(eth2)->securityData();
        ASSERT_TRUE(loadBlock(*e, saved, vp::SERILIZEVERSION));
        EXPECT_EQ(e->getUsers().value(QStringLiteral("BOB")).digest, users.value(QStringLiteral("BOB")).digest);
    }
    // A salt that cannot be drawn: the older users are dropped, never kept in clear.
    COPCUASecurityData::setSaltSource(noSalt);
    COPCUASecurityData* d = server(eth1)->securityData();
    ASSERT_TRUE(loadBlock(*d, older(58, false), 58));
    EXPECT_TRUE(d->getUsers().isEmpty());
}

// Cut streams leave the data usable and report the stream as failed.
TEST_F(Security, CutStreams)
{
    COPCUASecurityData* d = server(eth1)->securityData();
    d->addUser(QStringLiteral("bob"), QStringLiteral("pw"));
    d->addTrustedClientCert(QStringLiteral("T"));
    const QByteArray bytes = savedBlock(*d);
    for (int cut = 0; cut < bytes.size(); cut += 3) {
        COPCUASecurityData* e = server(eth2)->securityData();
        EXPECT_FALSE(loadBlock(*e, bytes.left(cut), vp::SERILIZEVERSION)) << cut;
    }
    // Counts beyond what the bytes can hold.
    QByteArray huge = bytes;
    const int trustedAt = 4 + 12;  // after the empty name and the flags
    huge[trustedAt] = char(0x7F);
    EXPECT_FALSE(loadBlock(*server(eth2)->securityData(), huge, vp::SERILIZEVERSION));
}

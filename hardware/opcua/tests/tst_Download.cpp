// The OPC UA server's download record byte for byte: header, the IEC task
// item, the parameter block with its blocks (CRC-32 as zlib computes it),
// the change entries and the trailer; what the store gives for the
// certificate blocks; the password file; what the record consumes.
#include "OpcuaTestSupport.h"

#include <projdata/CertContainer.h>

#include <QTemporaryDir>

#include <zlib.h>

using namespace vp::test;

namespace {

QByteArray block(quint32 type, const QByteArray& payload)
{
    const quint32 crc = quint32(::crc32(0L, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())));
    return LE().u32(type).u32(quint32(payload.size())).u32(crc).raw(payload).b;
}

QByteArray name64(const QByteArray& utf8)
{
    QByteArray field = utf8.left(63);
    field.append(QByteArray(64 - field.size(), '\0'));
    return field;
}

struct Download : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        ASSERT_TRUE(tmp.isValid());
    }
    // The parameter block of the server's catalog defaults.
    QByteArray params(quint8 port, const QList<QByteArray>& blocks, const QByteArray& appName)
    {
        LE p;
        p.u32(0).u8(2).u8(port).u32(8).u32(0).u32(0);
        p.u32(4840).u32(10).u32(60).u32(20000).u32(50).u32(100).u32(1000).u32(100).u32(10).u32(0).u32(0);
        p.u32(quint32(blocks.size())).raw(name64(appName)).zeros(20);
        for (const QByteArray& b : blocks)
            p.raw(b);
        return p.b;
    }
    // The whole record of the server with that task name and parameter block.
    QByteArray record(COPCUA_Server* s, quint16 port, const QByteArray& task, const QByteArray& data)
    {
        const quint32 L = quint32(task.size() + 1);
        const quint32 length = 47 + 2 + 13 + L + 4 + quint32(data.size()) + 4 + 4;
        LE r;
        r.u8('I').u32(length).u8('P').u32(s->ObjectID()).u16(port).u16(26).u16(0).u8(0).u32(0).u8(0).zeros(16);
        r.u8(5).u32(0xFFFFFFFF).u32(0);
        r.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(L).raw(task).u8(0);
        r.u32(quint32(data.size())).raw(data).u32(0).u16(0).u16(0);
        return r.b;
    }
    QString binary(const QByteArray& bytes, const QString& name = QStringLiteral("BinTmp_1_x2b.bin"))
    {
        const QString path = tmp.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QTemporaryDir tmp;
};

}  // namespace

// Default security (policy None, anonymous, log on), no certificate content,
// no trusted clients and an address space of k bytes.
TEST_F(Download, DefaultServerUnderTheFirstPort)
{
    COPCUA_Server* s = server(eth1);
    s->setIECTaskName(QStringLiteral("No Task"));
    const QByteArray space = QByteArray("VPUB") + QByteArray(37, 'x');
    const QString path = binary(space);
    s->setBinFilePath(path);
    EXPECT_EQ(s->CreateDownLoadData(1, false), 0);  // the comparison pass builds nothing
    EXPECT_TRUE(s->keptDownloadBytes().isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);

    const QList<QByteArray> blocks{block(1, space), block(5, QByteArray::fromHex("010000000000")),
                                   block(6, QByteArray::fromHex("010000")), block(8, QByteArray::fromHex("010000"))};
    const QByteArray data = params(200, blocks, s->securityData()->getAppName().toUtf8());
    EXPECT_EQ(data.size(), 150 + (12 + space.size()) + 18 + 15 + 15);
    const QByteArray expected = record(s, 200, "No Task", data);
    EXPECT_EQ(s->keptDownloadBytes().toHex().toStdString(), expected.toHex().toStdString());
    // The item of the task "No Task": L = 8.
    EXPECT_EQ(s->keptDownloadBytes().mid(47, 2 + 13 + 8),
              QByteArray::fromHex("0100122700000100000800080000004e6f205461736b00"));
    EXPECT_EQ(le32(s->keptDownloadBytes(), 47 + 2 + 13 + 8 + 4 + 62), 4u);  // the block count
    EXPECT_EQ(s->portCode(), 200);
    EXPECT_EQ(s->GetConfigDataLen(), quint32(expected.size()));
    // The binary is consumed; its folder, which is not the compile's, stays.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(tmp.path()).exists());
}

// Under the second port: 201 in the header, 0xC9 in the parameter block;
// user authentication with users bob and Alice: the password file lists
// Alice first; an application name of 32 characters; no binary: an empty
// address-space block.
TEST_F(Download, SecondPortUsersAndLongName)
{
    COPCUA_Server* s = server(eth2);
    COPCUASecurityData* d = s->securityData();
    d->setUserAuth(true);
    d->addUser(QStringLiteral("bob"), QStringLiteral("b-pass"));
    d->addUser(QStringLiteral("Alice"), QStringLiteral("a-pass"));
    const QString name32 = QStringLiteral("Server_Name_Of_32_Characters_xyz");
    ASSERT_EQ(name32.size(), 32);
    d->setAppName(name32);
    s->setBinFilePath(tmp.filePath(QStringLiteral("missing.bin")));
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);

    const OpcuaUserEntry alice = d->getUsers().value(QStringLiteral("ALICE"));
    const OpcuaUserEntry bob = d->getUsers().value(QStringLiteral("BOB"));
    const QByteArray passwords = QByteArray("0\t0\tAlice\tsha256\t1\t") + alice.salt.toLatin1() + "\t" +
                                 alice.digest.toLatin1() + "\r\n1\t0\tbob\tsha256\t1\t" + bob.salt.toLatin1() + "\t" +
                                 bob.digest.toLatin1() + "\r\n";
    EXPECT_EQ(s->passwordFile(), passwords);
    const QList<QByteArray> blocks{block(1, QByteArray()), block(5, QByteArray::fromHex("010000000000")),
                                   block(6, QByteArray::fromHex("010100")), block(7, passwords),
                                   block(8, QByteArray::fromHex("010000"))};
    const QByteArray data = params(0xC9, blocks, name32.toUtf8());
    EXPECT_EQ(s->keptDownloadBytes().toHex().toStdString(), record(s, 201, "Task1", data).toHex().toStdString());
    const int name = 47 + 2 + 13 + 6 + 4 + 66;
    EXPECT_EQ(s->keptDownloadBytes().mid(name, 64), name32.toUtf8() + QByteArray(32, '\0'));
    EXPECT_EQ(quint8(s->keptDownloadBytes().at(47 + 2 + 13 + 6 + 4 + 5)), 0xC9);

    // Users without user authentication: no password file.
    d->setUserAuth(false);
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);
    EXPECT_EQ(le32(s->keptDownloadBytes(), 47 + 2 + 13 + 6 + 4 + 62), 4u);
}

// The certificate blocks come from the station's store: the server
// certificate's two parts (blocks 2 and 3), one block 4 per trusted client
// that has content, in the list's order; a name without content has none.
TEST_F(Download, CertificateBlocksFromTheStore)
{
    const CertInfo serverCert = makeCertificate(certFolder(), QStringLiteral("server.der"), QStringLiteral("Srv"));
    COPCUA_Server* s = server(eth1);
    ASSERT_EQ(s->securityData()->getServerCertName(), QStringLiteral("Srv"));
    const CertInfo clientA = makeCertificate(tmp.path(), QStringLiteral("a.der"), QStringLiteral("ClientA"), 0, false);
    const CertInfo clientB = makeCertificate(tmp.path(), QStringLiteral("b.der"), QStringLiteral("ClientB"));
    CertContainer& store = b.station()->GetCertContainer();
    ASSERT_TRUE(store.AddCert(clientA));
    ASSERT_TRUE(store.AddCert(clientB));
    s->securityData()->addTrustedClientCert(QStringLiteral("ClientB"));
    s->securityData()->addTrustedClientCert(QStringLiteral("Unknown"));
    s->securityData()->addTrustedClientCert(QStringLiteral("ClientA"));
    const QByteArray space("tiny");
    s->setBinFilePath(binary(space));
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);

    const FileContent* content = store.GetContent(QStringLiteral("Srv"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->cert, fileBytes(serverCert.filePath));
    EXPECT_EQ(content->key, fileBytes(CTlsHelper::keyPathOf(serverCert.filePath)));
    const QList<QByteArray> blocks{block(1, space),
                                   block(2, content->cert),
                                   block(3, content->key),
                                   block(4, fileBytes(clientB.filePath)),
                                   block(4, fileBytes(clientA.filePath)),
                                   block(5, QByteArray::fromHex("010000000000")),
                                   block(6, QByteArray::fromHex("010000")),
                                   block(8, QByteArray::fromHex("010000"))};
    const QByteArray data = params(200, blocks, s->securityData()->getAppName().toUtf8());
    EXPECT_EQ(s->keptDownloadBytes().toHex().toStdString(), record(s, 200, "Task1", data).toHex().toStdString());

    // A server certificate the store does not know: no blocks 2 and 3.
    s->securityData()->setServerCertName(QStringLiteral("Gone"));
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);
    EXPECT_EQ(le32(s->keptDownloadBytes(), 47 + 2 + 13 + 6 + 4 + 62), 6u);
}

// A record the writer does not give back whole is no record: -1, nothing kept.
TEST_F(Download, RefusedRecord)
{
    struct Refusing : COPCUA_Server {
        using COPCUA_Server::COPCUA_Server;
        char* BuildDownloadBuffer(bool, quint32, _tagCCModule*, quint8) override { return nullptr; }
    };
    auto* s = new Refusing(eth1);
    enter(s);
    s->setDownloadBuffer(qstrdup("old"), 3);
    EXPECT_EQ(s->CreateDownLoadData(1, true), -1);
    EXPECT_TRUE(s->keptDownloadBytes().isEmpty());
}

TEST_F(Download, OnlyTheCompilesFolderGoes)
{
    // A binary in folders of its own: the record takes the file, no folder.
    const QString nested = tmp.filePath(QStringLiteral("a/b/c.bin"));
    ASSERT_TRUE(writeFile(nested, "abc"));
    COPCUA_Server* s = server(eth1);
    s->setBinFilePath(nested);
    ASSERT_EQ(s->CreateDownLoadData(1, true), 0);
    EXPECT_FALSE(QFile::exists(nested));
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("a/b"))).exists());
}

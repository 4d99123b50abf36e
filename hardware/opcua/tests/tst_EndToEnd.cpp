// The OPC UA server from the project to the compiled boot file: a server on
// the second Ethernet port with two groups of published variables, a
// certificate and two users is compiled, saved, reopened and compiled
// again; the boot file's I/O section holds its record with the address
// space, the certificate and its key read from the key file; the project
// file holds no byte of the key; the tree's "导出点表" writes the points
// through the station's container.
#include "StOnlineFixture.h"
#include "DialogTestSupport.h"
#include "AddressSpace.h"
#include "NodeSetFile.h"

#include <opcua/CAddCertificateDlg.h>
#include <opcua/CCertificateConfig.h>
#include <opcua/COPCUASecurity.h>
#include <plcvm/isa/BootFile.h>
#include <serialize/ProjectFile.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/SecretWatch.h>

#include <projdata/CTrgCfgInfo.h>

#include <QCheckBox>

#include <QDataStream>

#include <memory>

namespace {

// The globals are declared as Count and Flag but published below under the upper-case keys
// GV_GROUP,COUNT and GV_GROUP,FLAG.
const sttest::Project kProject{"VAR_GLOBAL Count : DINT; Flag : BOOL; END_VAR",
                               {{"PROGRAM MAIN", "Count := Count + 1;"}}};

// The fixture gives each test its own installation copy, a scripted user interface and a hardware
// container hung on the station of the base fixture. Tests build the module tree by hand, entering
// each node in the container, then compile and take the resulting boot file apart.
class OpcuaEndToEnd : public sttest::StOnline {
protected:
    // The order matters: the base fixture supplies the station, the installation copy must be
    // complete before the catalog is pointed at it, and the container is plugged in last.
    void SetUp() override
    {
        sttest::StOnline::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        // The installation copy holds the catalog, the converter and the
        // certificate folder (the libraries are loaded already).
        install = std::make_unique<vp::test::InstallFixture>();
        ASSERT_TRUE(install->addSampleCatalog());
        // The section is appended, so the sample's own entries stay. Its name is the module name
        // the tests give the CPU: TSTOPC gets port code 200 for the first port and 201 for the
        // second.
        QFile ini(install->filePath(QStringLiteral("Target/HardWare/ProtocolInfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[TSTOPC]\nPortID1=200\nPortID1_Protocol_MAX=3\nPortID1_Protocol1=26|1\n"
                  "PortID2=201\nPortID2_Protocol_MAX=3\nPortID2_Protocol1=26|1\n");
        // QFile buffers its writes; closing puts the section on disk before the catalog classes
        // read the file.
        ini.close();
        // QFile::copy does not create folders, so the converter's folder is made first.
        const QString converter = install->filePath(QStringLiteral("nsetconv"));
        QDir().mkpath(converter);
        for (const char* name : {"nsetconv", "Opc.Ua.NodeSet2.xml", "Tervalis.Plc.NodeSet2.xml"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VP_NSETCONV_DIR "/") + QLatin1String(name),
                                    converter + QLatin1Char('/') + QLatin1String(name)));
        // The directory is changed first and the catalog singletons dropped after it, so that what
        // an earlier test loaded from another folder is not used again.
        CAppGlobalFunc::SetHWFileDir(install->root());
        releaseCatalog();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        vp::test::registerTestNodes();
        CUnknown::SetGlobalID(0);
        ui = std::make_unique<vp::test::ScriptedUiHost>();
        plug();
    }
    // Undoes SetUp backwards. The container goes while the station still exists, the catalog is
    // released before the installation copy, and the base fixture comes last because unplug()
    // needs its station. GoogleTest also calls this after a failed SetUp; the resets and the
    // delete accept null pointers.
    void TearDown() override
    {
        unplug();
        ui.reset();
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetHWFileDir(QString());
        releaseCatalog();
        install.reset();
        sttest::StOnline::TearDown();
    }
    // These singletons outlive a test, so both SetUp and TearDown drop them.
    static void releaseCatalog()
    {
        CPortCfg::ReleaseInstance();
        CProtocolInfo::ReleaseInstance();
        QHwCommonCFG::ReleaseInstance();
        QHWCatalogContainer::ReleaseInstance();
    }
    // The station is only given the pointer; the fixture creates the container here and deletes it
    // in unplug().
    void plug()
    {
        hw = new QHWContainer(st());
        st()->SetBaseDpContainer(hw);
    }
    void unplug()
    {
        // The station lets go of the container before it is deleted, so it is not left with a
        // dangling pointer.
        st()->SetBaseDpContainer(nullptr);
        delete hw;
        hw = nullptr;
    }
    // The node is filed under the object ID it has at this moment, so an ID set by hand has to be
    // set before the call, as the tests do for the CPU.
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    // Searches by type and returns the first server, or null. The test that reopens its project
    // needs this, because it cannot go on using the pointer from before the read.
    COPCUA_Server* findServer()
    {
        for (auto* node : hw->dataContainer()->modules())
            if (auto* server = qobject_cast<COPCUA_Server*>(node))
                return server;
        return nullptr;
    }
    // Asks the container directly for its download data, without a compile. The returned array
    // belongs to the caller and is freed here after copying; a null result becomes an empty byte
    // array.
    QByteArray image()
    {
        uint length = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    // Decodes the boot file of the last compile and returns its I/O section. A file that cannot be
    // read is reported with the reader's reason but does not stop the test. The bytes are copied
    // because the decoded boot file is local.
    QByteArray bootIoConfig()
    {
        plc::isa::BootFile boot;
        const QByteArray file = cpl.LastBootFile();
        std::string why;
        EXPECT_TRUE(plc::isa::readBootFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                           boot, &why))
            << why;
        return QByteArray(reinterpret_cast<const char*>(boot.ioConfig.data()), int(boot.ioConfig.size()));
    }
    // The payloads of the record's blocks by type (in order).
    static QList<QPair<quint32, QByteArray>> blocks(const QByteArray& record)
    {
        QList<QPair<quint32, QByteArray>> out;
        // The header takes 47 bytes and the item count 2; the task name's length stands 9 bytes
        // into the item and counts the closing zero. For T1 it is 3.
        const int task = int(vp::test::le32(record, 47 + 2 + 9));
        // Behind the item's 13 fixed bytes and the name come 4 bytes of data size, then the
        // parameter block. With T1 it starts at 47 + 2 + 13 + 3 + 4 = 69.
        const int param = 47 + 2 + 13 + task + 4;
        // The block count stands 62 bytes into the parameter block and the blocks begin at 150,
        // after the 64-byte name field and 20 zeros. With T1 these are offsets 131 and 219.
        const quint32 count = vp::test::le32(record, param + 62);
        int at = param + 150;
        // Each block has a 12-byte head of type, length and CRC; the CRC is not checked here. The
        // walk stops when no whole head is left, even if the count promises more. A 40-byte
        // payload at 219 puts the next block at 271.
        for (quint32 i = 0; i < count && at + 12 <= record.size(); ++i) {
            const quint32 length = vp::test::le32(record, at + 4);
            out.append({vp::test::le32(record, at), record.mid(at + 12, int(length))});
            at += 12 + int(length);
        }
        return out;
    }

    // A controller with both Ethernet ports and a server on the second,
    // bound to task T1.
    COPCUA_Server* makeServer()
    {
        // Builds the tree from the top down, each node entered before its children are created.
        // ASSERT macros cannot be used in a function that returns a value, so a failed step
        // returns null and the callers assert on the result.
        auto* cpu = new vp::test::CTstCpu;
        cpu->SetObjectID(1);
        cpu->setModuleName(QStringLiteral("TSTOPC"));
        enter(cpu);
        auto* eth1 = qobject_cast<CEthernet1*>(HWCreateObject("CEthernet1", cpu));
        auto* eth2 = qobject_cast<CEthernet2*>(HWCreateObject("CEthernet2", cpu));
        if (!eth1 || !eth2)
            return nullptr;
        enter(eth1);
        enter(eth2);
        // The two ports have different classes, and an initializer list needs one element type,
        // hence the casts to the common base.
        for (CEthernet* port : {static_cast<CEthernet*>(eth1), static_cast<CEthernet*>(eth2)})
            if (!port->AllocInOutMem())
                return nullptr;
        auto* server = qobject_cast<COPCUA_Server*>(HWCreateObject("COPCUA_Server", eth2));
        if (!server)
            return nullptr;
        enter(server);
        server->setIECTaskName(QStringLiteral("T1"));
        return server;
    }

    std::unique_ptr<vp::test::InstallFixture> install;
    std::unique_ptr<vp::test::ScriptedUiHost> ui;
    // Owned by the fixture, although the station holds the same pointer between plug() and
    // unplug().
    QHWContainer* hw = nullptr;
};

}  // namespace

TEST_F(OpcuaEndToEnd, SavedReopenedCompiledAndExported)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    // Extra is declared but not published at first; it is the variable added after the project has
    // been reopened.
    builder.group(QStringLiteral("Motor"), QStringLiteral("VAR_GLOBAL Speed : INT; Load : REAL; Extra : UINT; END_VAR"));
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    // The certificate is made before the server, because the server is expected to carry this name
    // right after its creation, with nobody choosing it.
    const CertInfo cert = vp::test::makeCertificate(vp::paths::opcuaCertDir(), QStringLiteral("server.der"),
                                                    QStringLiteral("NX776C_OPCUA_1_1"));
    const QByteArray key = vp::test::fileBytes(CTlsHelper::keyPathOf(cert.filePath));
    ASSERT_FALSE(key.isEmpty());

    auto* cpu = new vp::test::CTstCpu;
    cpu->SetObjectID(1);
    cpu->setModuleName(QStringLiteral("TSTOPC"));
    enter(cpu);
    auto* eth1 = qobject_cast<CEthernet1*>(HWCreateObject("CEthernet1", cpu));
    auto* eth2 = qobject_cast<CEthernet2*>(HWCreateObject("CEthernet2", cpu));
    ASSERT_TRUE(eth1 && eth2);
    enter(eth1);
    enter(eth2);
    for (CEthernet* port : {static_cast<CEthernet*>(eth1), static_cast<CEthernet*>(eth2)})
        ASSERT_TRUE(port->AllocInOutMem());
    auto* server = qobject_cast<COPCUA_Server*>(HWCreateObject("COPCUA_Server", eth2));
    ASSERT_TRUE(server);
    enter(server);
    server->setIECTaskName(QStringLiteral("T1"));
    EXPECT_EQ(server->securityData()->getServerCertName(), QStringLiteral("NX776C_OPCUA_1_1"));
    server->securityData()->setUserAuth(true);
    // The user operator is added before Admin on purpose: the password file checked at the end
    // must list Admin first.
    server->securityData()->addUser(QStringLiteral("operator"), QStringLiteral("op-secret"));
    server->securityData()->addUser(QStringLiteral("Admin"), QStringLiteral("ad-secret"));
    CAppGlobalFunc::SendVarToOpcua({QStringLiteral("GV_GROUP,COUNT"), QStringLiteral("GV_GROUP,FLAG"),
                                    QStringLiteral("MOTOR,SPEED"), QStringLiteral("MOTOR,LOAD")});
    ASSERT_EQ(server->symbolKeys().size(), 4);

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray firstRecord = server->keptDownloadBytes();
    ASSERT_FALSE(firstRecord.isEmpty());
    // The port code follows the marker (1 byte), the length (4), the second marker (1) and the
    // object ID (4), which puts it at offset 10.
    EXPECT_EQ(qFromLittleEndian<quint16>(firstRecord.constData() + 10), 201);  // the second port
    EXPECT_TRUE(bootIoConfig().contains(firstRecord));

    // Saved (uncompressed, so that every byte shows): no byte of the key.
    const QString path = CAppGlobalFunc::GetProjectFileDir() + QStringLiteral("Demo.vpj");
    vp::ProjectFile::WriteOptions plain;
    plain.compress = false;
    ASSERT_TRUE(vp::ProjectFile::write(path, *st(), false, plain).ok());
    const QByteArray file = vp::test::fileBytes(path);
    EXPECT_FALSE(file.contains(key));
    EXPECT_FALSE(file.contains("PRIVATE KEY"));
    // Skips the PEM header line and takes the first 64 characters of the Base64 text. Decoded,
    // they are 48 raw key bytes, so the two checks below find the key both as text and in binary
    // form.
    const QByteArray body = key.mid(key.indexOf('\n') + 1, 64);
    EXPECT_FALSE(file.contains(body));
    EXPECT_FALSE(file.contains(QByteArray::fromBase64(body)));
    EXPECT_TRUE(file.contains(vp::test::fileBytes(cert.filePath)));  // the certificate travels
    for (const char* password : {"op-secret", "ad-secret"})
        EXPECT_FALSE(file.contains(password));

    // Reopened into the station: compile flag cleared, the record built again
    // from the key file.
    ASSERT_TRUE(vp::ProjectFile::read(path, *st()).ok());
    // The pointer from before the read is replaced by the server now in the container.
    server = findServer();
    ASSERT_TRUE(server);
    // The kept record is not part of the project, so what is checked below can only come from the
    // second compile.
    EXPECT_TRUE(server->keptDownloadBytes().isEmpty());
    EXPECT_EQ(server->symbolKeys().size(), 4);
    EXPECT_TRUE(server->securityData()->passwordMatches(QStringLiteral("Admin"), QStringLiteral("ad-secret")));
    ASSERT_NE(st()->GetCertContainer().GetContent(QStringLiteral("NX776C_OPCUA_1_1")), nullptr);
    // The reopened server hears the open station.
    CAppGlobalFunc::SendVarToOpcua({QStringLiteral("MOTOR,EXTRA")});
    EXPECT_EQ(server->symbolKeys().size(), 5);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    const QByteArray record = server->keptDownloadBytes();
    const QByteArray io = bootIoConfig();
    // Asking the container again after the compile must give the very bytes the compile put into
    // the boot file.
    EXPECT_EQ(io, image());
    ASSERT_TRUE(io.contains(record));
    const QList<QPair<quint32, QByteArray>> parts = blocks(record);
    QList<quint32> types;
    for (const auto& p : parts)
        types << p.first;
    // There is no block 4 because no client is trusted, and block 7 is there because user
    // authentication is on and users exist. In this order index 1 is the certificate, 2 the key
    // and 5 the password file.
    EXPECT_EQ(types, (QList<quint32>{1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(parts.at(1).second, vp::test::fileBytes(cert.filePath));
    EXPECT_EQ(parts.at(2).second, key);
    vp::nsetconv::AddressSpace space;
    ASSERT_TRUE(vp::nsetconv::decode(parts.at(0).second, space));
    EXPECT_EQ(space.nodes.size(), 8u);  // two groups, five variables, the root
    EXPECT_TRUE(parts.at(5).second.contains("\tAdmin\tsha256\t1\t"));
    EXPECT_TRUE(parts.at(5).second.startsWith("0\t0\tAdmin\t"));

    // The tree's "导出点表" through the station's container.
    vp::test::TstMainWin win;
    const QString points = CAppGlobalFunc::GetProjectFileDir() + QStringLiteral("points.xml");
    // The answer to the file dialog is queued before the call that opens it; the pending count at
    // the end proves that the dialog was really asked for.
    ui->expectFile(QStringLiteral("导出选中点表XML"), {points});
    st()->GetBaseDpContainer()->OnExportSelectedOPCUAPoint(server);
    EXPECT_TRUE(schemaErrors(points).isEmpty()) << schemaErrors(points).toStdString();
    // The exported file must hold as many nodes as the address space in the record: both groups,
    // the five variables and the root.
    EXPECT_EQ(parseNodeSet(points).nodes.size(), 8u);
    EXPECT_EQ(ui->pending(), 0);
}

namespace {

// The forms a text takes in files and streams.
QList<QByteArray> encodings(const QString& text)
{
    // Besides UTF-8 and Latin-1, the text is spelled as UTF-16 in both byte orders. The letter A
    // becomes 00 41 in the first and 41 00 in the second; QDataStream writes a QString in the
    // big-endian form.
    QByteArray be, le;
    for (const QChar c : text) {
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    return {text.toUtf8(), text.toLatin1(), be, le};
}

}  // namespace

// A server on the first Ethernet port of the dual-Ethernet coupler: the
// shipped catalog gives the coupler's ports their protocols, so the station
// compiles and the boot file carries the server's record. A coupler the
// catalog gives no limits fails the compile with a message naming the port
// whose check failed, not silently.
TEST_F(OpcuaEndToEnd, AServerOnTheCouplersEthernetPortCompiles)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    vp::test::makeCertificate(vp::paths::opcuaCertDir(), QStringLiteral("server.der"),
                              QStringLiteral("NX776C_OPCUA_1_1"));
    // The coupler's diagnosis block needs the target's areas.
    CTrgCfgInfo* previousTarget = CAppGlobalFunc::GetTrgCfgInfo();
    // Starts as a copy of the current target, if there is one, so that only the three area sizes
    // differ. The global pointer refers to this local object until it is put back.
    CTrgCfgInfo target;
    if (previousTarget)
        target = *previousTarget;
    target.m_areaI = target.m_areaQ = target.m_areaS = 1024;
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    // Declared after the local target and therefore destroyed before it, so the global pointer is
    // put back while the object still exists. As a destructor it also runs when an ASSERT leaves
    // the test early.
    struct Restore {
        CTrgCfgInfo* target;
        ~Restore() { CAppGlobalFunc::SetTrgCfgInfo(target); }
    } restore{previousTarget};
    hw->HWInitializeMemoryList();
    auto* cpu = new vp::test::CTstCpu;
    cpu->SetObjectID(1);
    // This test uses a module name other than TSTOPC, so the section SetUp appended for that name
    // plays no part.
    cpu->setModuleName(QStringLiteral("NX776C"));
    enter(cpu);
    auto* port = new vp::test::CTstPort(cpu);
    enter(port);
    auto* bus = new vp::test::CTstBus(port);
    enter(bus);
    auto* coupler = qobject_cast<CModule*>(HWCreateObject("CNX791C", bus));
    ASSERT_TRUE(coupler);
    enter(coupler);
    ASSERT_TRUE(coupler->AllocInOutMem());
    coupler->CreateDiagnoseInfor();
    // The test does not create this port: it is looked for among the coupler's children, where it
    // must already be.
    CEthernet1* eth1 = nullptr;
    for (CUnknown* child : coupler->ChildObjects())
        if (auto* p = qobject_cast<CEthernet1*>(child))
            eth1 = p;
    ASSERT_TRUE(eth1);
    auto* server = qobject_cast<COPCUA_Server*>(HWCreateObject("COPCUA_Server", eth1));
    ASSERT_TRUE(server);
    enter(server);
    server->setIECTaskName(QStringLiteral("T1"));
    CAppGlobalFunc::SendVarToOpcua({QStringLiteral("GV_GROUP,COUNT")});
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_FALSE(server->keptDownloadBytes().isEmpty());
    EXPECT_TRUE(bootIoConfig().contains(server->keptDownloadBytes()));

    // From here on the same station has to fail, and only the coupler's name has changed.
    coupler->setModuleName(QStringLiteral("NX791X"));
    // The change is announced through the same slot that the security page's SendProjectCompile
    // signal is connected to in the next test.
    coupler->onProjectCompile(true);
    EXPECT_FALSE(compile());
    // One message, naming the port; the summary line behind it.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QStringLiteral("Ethernet 生成下装信息出错"));
    // The first message is the port's own. Counting the phrase shows that neither the coupler nor
    // the summary line repeats it.
    EXPECT_EQ(errors.filter(QStringLiteral("生成下装信息出错")).size(), 1);
}

TEST_F(OpcuaEndToEnd, CertificateAndUserFromTheDialogsReachTheBootFile)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CAppGlobalFunc::SendVarToOpcua({QStringLiteral("GV_GROUP,COUNT")});
    COPCUA_Server* server = makeServer();
    ASSERT_TRUE(server);
    // Unlike in the first test no certificate was made beforehand, so the server starts without a
    // name and the dialogs have to supply it.
    ASSERT_TRUE(server->securityData()->getServerCertName().isEmpty());
    COPCUASecurity page(server->securityData());
    QObject::connect(&page, &COPCUASecurity::SendProjectCompile, server, &CUnknown::onProjectCompile);
    page.show();

    // "证书配置": "新增" makes the certificate, "确定" chooses it.
    ui->expectDialog(QStringLiteral("CCertificateConfig"), [this](QDialog* d) {
        // Each handler runs while its dialog is open. The inner one is queued before the action
        // that opens the second dialog. Both click the OK button themselves, and the name can only
        // reach the page through those clicks, not through the returned Rejected.
        auto* config = static_cast<CCertificateConfig*>(d);
        ui->expectDialog(QStringLiteral("CAddCertificateDlg"), [](QDialog* a) {
            auto* add = static_cast<CAddCertificateDlg*>(a);
            add->nameEdit()->setText(QStringLiteral("E2E_Srv"));
            add->okButton()->click();
            return int(QDialog::Rejected);
        });
        config->addAction()->trigger();
        EXPECT_EQ(vp::test::cell(config->table(), config->table()->currentRow(), 0), QStringLiteral("E2E_Srv"));
        config->okButton()->click();
        return int(QDialog::Rejected);
    });
    page.serverCertButton()->click();
    EXPECT_EQ(page.serverCertEdit()->text(), QStringLiteral("E2E_Srv"));
    CertInfo made;
    ASSERT_TRUE(st()->GetCertContainer().LookUpCerInfo(QStringLiteral("E2E_Srv"), made));
    // The slash keeps a neighbouring folder whose name merely begins the same from passing.
    EXPECT_TRUE(made.filePath.startsWith(vp::paths::opcuaCertDir() + QLatin1Char('/')));

    // One user, with user authentication.
    page.userAuthCheckBox()->setChecked(true);
    // The name and both password entries are queued first, because doAddUser() asks for them at
    // once.
    vp::test::answerPassword(*ui, QStringLiteral("Op1"), QStringLiteral("Ab1!xy"), QStringLiteral("Ab1!xy"));
    page.doAddUser();
    EXPECT_EQ(ui->pending(), 0);

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QByteArray record = server->keptDownloadBytes();
    ASSERT_TRUE(bootIoConfig().contains(record));
    const QList<QPair<quint32, QByteArray>> parts = blocks(record);
    QList<quint32> types;
    for (const auto& p : parts)
        types << p.first;
    // The list is asserted, not just expected, because the checks below pick the blocks by index.
    ASSERT_EQ(types, (QList<quint32>{1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(parts.at(1).second, vp::test::fileBytes(made.filePath));
    EXPECT_EQ(parts.at(2).second, vp::test::fileBytes(CTlsHelper::keyPathOf(made.filePath)));
    // Users are filed under the upper-case name, while the password file keeps the spelling Op1.
    const OpcuaUserEntry user = server->securityData()->getUsers().value(QStringLiteral("OP1"));
    ASSERT_EQ(user.salt.size(), 32);
    EXPECT_EQ(user.digest, COPCUASecurityData::digestOf(user.salt, QStringLiteral("Ab1!xy")));
    EXPECT_EQ(parts.at(5).second,
              QStringLiteral("0\t0\tOp1\tsha256\t1\t%1\t%2\r\n").arg(user.salt, user.digest).toLatin1());
    // The length is given because the value ends in a zero byte, at which a plain C string would
    // stop after two bytes.
    EXPECT_EQ(parts.at(4).second, QByteArray("\x01\x01\x00", 3));  // visitor and user authentication
}

TEST_F(OpcuaEndToEnd, PasswordsAppearNowhere)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    const QString folder = CAppGlobalFunc::GetProjectFileDir();
    // A named project writes its operation log.
    struct Named {
        // The name is taken back by the destructor, so a failing ASSERT does not leave the later
        // tests with a named project.
        explicit Named(const QString& folder)
        {
            CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
            CAppGlobalFunc::SetProjectDefPath(folder);
        }
        ~Named() { CAppGlobalFunc::SetProjectName(QString()); }
    } named(folder);
    COPCUA_Server* server = makeServer();
    ASSERT_TRUE(server);
    // Each password is used for one action only, so a failure tells which of them left a trace.
    const QString addPw = QStringLiteral("Add#Pw1x"), changePw = QStringLiteral("Chg#Pw2y"),
                  importPw = QStringLiteral("Imp#Pw3z"), exportPw = QStringLiteral("Exp#Pw4w");
    // A bundle from elsewhere, made before anything is watched.
    const QString outside = folder + QStringLiteral("outside");
    const CertInfo source = vp::test::makeCertificate(outside, QStringLiteral("s.der"), QStringLiteral("Imported"));
    const QString bundle = outside + QStringLiteral("/s.p12");
    ASSERT_TRUE(vp::test::makeBundle(source.filePath, bundle, importPw));
    const QString exported = folder + QStringLiteral("trusted.p12");
    // Output and streams are recorded from here on, after the bundle was made with its password.
    vp::test::GeneralOutput out;
    vp::test::SecretWatch watch;
    {
        COPCUASecurity page(server->securityData());
        page.show();
        page.userAuthCheckBox()->setChecked(true);
        vp::test::answerPassword(*ui, QStringLiteral("Op1"), addPw, addPw);
        page.doAddUser();
        page.userTable()->setCurrentCell(0, 0);
        vp::test::answerPassword(*ui, QString(), changePw, changePw);
        ui->expectMessage(QStringLiteral("密码修改成功。"), vp::ui::Ok);
        page.onModifyPassword();
        // The bundle imported and chosen as server certificate, then trusted
        // and exported as a bundle.
        for (bool serverMode : {true, false}) {
            // The first round imports the bundle and chooses it as server certificate; the second
            // finds it already in the store and only selects it. The row is looked up by name, so
            // its position in the table does not matter.
            ui->expectDialog(QStringLiteral("CCertificateConfig"), [&, serverMode](QDialog* d) {
                auto* config = static_cast<CCertificateConfig*>(d);
                if (serverMode) {
                    ui->expectFile(QStringLiteral("导入证书"), {bundle});
                    vp::test::answerPassword(*ui, importPw);
                    config->importAction()->trigger();
                }
                config->table()->selectRow(vp::test::column(config->table(), 0).indexOf(QStringLiteral("Imported")));
                config->okButton()->click();
                return int(QDialog::Rejected);
            });
            if (serverMode)
                page.doShowCertCfg();
            else
                page.doAddTrustClientCert();
        }
        page.trustClientTable()->selectRow(0);
        ui->expectFile(QStringLiteral("导出证书"), {exported});
        vp::test::answerPassword(*ui, exportPw);
        page.doExportTrustClientCert();
    }
    const QString path = folder + QStringLiteral("Demo.vpj");
    vp::ProjectFile::WriteOptions plain;
    plain.compress = false;
    // The result is kept and asserted later, so that the watch is finished before a failed write
    // can leave the test.
    const bool written = vp::ProjectFile::write(path, *st(), false, plain).ok();
    // Finished before the steps below handle passwords in the open: one goes to openssl as an
    // argument, and failure messages print them.
    const QString streams = watch.finish();
    ASSERT_TRUE(written);
    EXPECT_EQ(ui->pending(), 0);
    EXPECT_EQ(server->securityData()->getServerCertName(), QStringLiteral("Imported"));
    EXPECT_TRUE(server->securityData()->passwordMatches(QStringLiteral("Op1"), changePw));
    // The exported bundle must open with its password. This shows that the password was really
    // used, without which its absence elsewhere would prove nothing.
    EXPECT_TRUE(vp::test::openSsl({QStringLiteral("pkcs12"), QStringLiteral("-in"), exported, QStringLiteral("-noout"),
                                   QStringLiteral("-passin"), QStringLiteral("pass:") + exportPw})
                    .ok());
    const QByteArray project = vp::test::fileBytes(path);
    const QString log = QString::fromUtf8(vp::test::fileBytes(CAppGlobalFunc::GetOperationLogPath()));
    ASSERT_FALSE(project.isEmpty());
    // This message and the next show that the log and the output were really recorded; in empty
    // ones the search below would find nothing either.
    EXPECT_TRUE(log.contains(exported + QStringLiteral(" -> 导出证书成功！"))) << log.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("导入证书成功！")));
    for (const QString& pw : {addPw, changePw, importPw, exportPw}) {
        EXPECT_FALSE(streams.contains(pw)) << pw.toStdString();
        EXPECT_FALSE(out.contains(pw)) << pw.toStdString();
        EXPECT_FALSE(log.contains(pw)) << pw.toStdString();
        // The project file is searched in all four spellings, since it may hold text in a binary
        // form; the captured texts are compared as strings.
        for (const QByteArray& form : encodings(pw))
            EXPECT_FALSE(project.contains(form)) << pw.toStdString();
    }
}

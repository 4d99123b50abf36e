// The certificate creation dialog (the default name, the name check, the
// alternative-name rows and their check, the dates, the written pair read by
// the openssl command, a failing creation) and the certificate configuration
// dialog (the listing, choosing, creating, deleting, the keys).
#include "DialogTestSupport.h"

#include <opcua/CAddCertificateDlg.h>
#include <opcua/CCertificateConfig.h>
#include <testsupport/Screenshot.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace vp::test;

namespace {

// Fixture for the creation dialog, on top of the station, ports and installation copy of
// OpcuaStation. The row types its tests pass around are plain numbers: 0 is a URI, 1 an e-mail
// address, 2 a DNS name and 3 an IP address, the same order as the entries of the type box in the
// table.
struct CertDialogs : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        // QSignalSpy stores signal arguments as QVariant, so CertInfo has to be a registered meta
        // type before a spy on sendCertInfo can record it and value<CertInfo>() can read it back.
        qRegisterMetaType<CertInfo>();
    }
    void TearDown() override
    {
        // The writer is static and outlives the dialog that used it. Without this reset a failing
        // writer installed by one test would still answer the creations of the tests that run
        // after it in the same process.
        CAddCertificateDlg::setCertificateWriter(nullptr);
        OpcuaStation::TearDown();
    }
    QString certPath(const QString& name) const { return certFolder() + QLatin1Char('/') + name; }
    // The table rows set to exactly these (type, value) pairs.
    static void setRows(CAddCertificateDlg& dlg, const QList<QPair<int, QString>>& rows)
    {
        // Drops the rows initDialog filled in, such as the default IP address, so that a case sees
        // its own rows and nothing else.
        dlg.sanTable()->setRowCount(0);
        for (const auto& r : rows)
            dlg.addSanRow(r.first, r.second);
    }
};

TEST_F(CertDialogs, DefaultNameSkipsListedAndUsedNames)
{
    // Replaces the name set by SetUp. The generated certificate name starts with the main control
    // name, so the expected texts below start with PLC1.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("PLC1"));
    // The keys are the subject names taken so far. With ..._1_1 and ..._1_2 listed, the counter at
    // the end moves on to 3; once a server uses ..._1_3 as well, it moves on to 4.
    QMap<QString, QString> listed{{QStringLiteral("PLC1_OPCUA_1_1"), QStringLiteral("a")},
                                  {QStringLiteral("PLC1_OPCUA_1_2"), QStringLiteral("b")}};
    {
        CAddCertificateDlg dlg(&listed, nullptr, nullptr, false);
        dlg.initDialog();
        EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("PLC1_OPCUA_1_3"));
        // The generated name is not checked: OK stays as it is.
        EXPECT_TRUE(dlg.okButton()->isEnabled());
    }
    // A name only a server of the station uses is skipped as well.
    COPCUA_Server* s = server(eth1);
    // The factory helper returns null when it cannot make the node, so the test has to stop here
    // before the pointer is used.
    ASSERT_TRUE(s);
    s->securityData()->setServerCertName(QStringLiteral("PLC1_OPCUA_1_3"));
    CAddCertificateDlg dlg(&listed, s->securityData(), nullptr, false);
    dlg.initDialog();
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("PLC1_OPCUA_1_4"));
    EXPECT_EQ(dlg.nameEdit()->maxLength(), 32);
    // With input methods off, no composed text such as Chinese characters can be entered in a
    // field whose check takes letters, digits and underscores.
    EXPECT_FALSE(dlg.nameEdit()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(CertDialogs, NameCheckSetsOk)
{
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    // Gives the check a name that is in use by a server but absent from the listed map, so the two
    // sources of a refusal are tested apart: Listed_1 comes from the map, UsedName from the
    // server.
    s->securityData()->setServerCertName(QStringLiteral("UsedName"));
    QMap<QString, QString> listed{{QStringLiteral("Listed_1"), QStringLiteral("a")}};
    CAddCertificateDlg dlg(&listed, s->securityData(), nullptr, true);
    dlg.initDialog();
    // The accepted names start with a letter or an underscore and go on with letters, digits or
    // underscores. The comparison with used names is case-sensitive: UsedName is refused while
    // usedname passes.
    const struct {
        QString text;
        bool ok;
    } rows[] = {
        {QString(), false},
        {QStringLiteral("1abc"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a-b"), false},
        {QStringLiteral("Listed_1"), false},
        {QStringLiteral("UsedName"), false},
        {QStringLiteral("usedname"), true},
        {QStringLiteral("Srv_2"), true},
        {QStringLiteral("_x9"), true},
    };
    for (const auto& row : rows) {
        dlg.nameEdit()->setText(row.text);
        EXPECT_EQ(dlg.okButton()->isEnabled(), row.ok) << row.text.toStdString();
    }
    dlg.nameEdit()->clear();
    // Typed through key events, as a user would do it: of 33 characters the field keeps 32, its
    // maximum length.
    QTest::keyClicks(dlg.nameEdit(), QString(33, QLatin1Char('a')));
    EXPECT_EQ(dlg.nameEdit()->text().size(), 32);
}

TEST_F(CertDialogs, DefaultsOfBothModes)
{
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    s->securityData()->setAppName(QStringLiteral("NX776C_Srv"));
    QMap<QString, QString> listed;
    for (bool serverMode : {true, false}) {
        CAddCertificateDlg dlg(&listed, s->securityData(), nullptr, serverMode);
        // One second of slack, because a start time cut to whole seconds lies up to 999 ms before
        // the current time. A dialog opened at 12:00:05.700 may show 12:00:05, which is still
        // later than the 12:00:04.700 kept here.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        dlg.initDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新增证书"));
        EXPECT_EQ(dlg.size(), QSize(546, 575));
        EXPECT_TRUE(dlg.selfSignedButton()->isChecked());
        // Self-signed is the one choice on offer: the button for a CA signature and the CA name
        // fields that go with it are disabled in both modes.
        EXPECT_FALSE(dlg.caSignedButton()->isEnabled());
        EXPECT_FALSE(dlg.caNameLabel()->isEnabled());
        EXPECT_FALSE(dlg.caNameBox()->isEnabled());
        // The default is not the first entry. Index 0 is sha1RSA, which
        // CreatesThePairTheCommandReads selects by that index, so reordering the box breaks that
        // test too.
        EXPECT_EQ(dlg.signatureBox()->currentText(), QStringLiteral("sha256RSA"));
        EXPECT_EQ(dlg.signatureBox()->itemText(0), QStringLiteral("sha1RSA"));
        EXPECT_EQ(dlg.usageBox()->currentText(), QStringLiteral("OPCUA服务器"));
        EXPECT_GE(dlg.startEdit()->dateTime(), before);
        EXPECT_EQ(dlg.endEdit()->dateTime(), dlg.startEdit()->dateTime().addYears(10));
        EXPECT_EQ(dlg.startEdit()->displayFormat(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        QList<QPair<int, QString>> rows;
        for (int r = 0; r < dlg.sanTable()->rowCount(); ++r)
            rows.append({dlg.sanType(r), dlg.sanValue(r)});
        QList<QPair<int, QString>> expected;
        // Server mode puts the application name in front as a URI, here urn:NX776C_Srv, and so
        // starts with two rows. Trusted-client mode starts with the IP row alone, even though the
        // same server data is passed in.
        if (serverMode)
            expected.append({0, QStringLiteral("urn:NX776C_Srv")});
        expected.append({3, QStringLiteral("192.168.1.1")});
        EXPECT_EQ(rows, expected) << serverMode;
        // The type of a row is a combo box set as cell widget in column 0, while the value is an
        // ordinary item in column 1. Code that reads column 0 through item() would not get the
        // chosen type.
        auto* box = qobject_cast<QComboBox*>(dlg.sanTable()->cellWidget(0, 0));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->count(), 4);
        EXPECT_EQ(box->itemText(1), QStringLiteral("电子邮件"));
        EXPECT_EQ(dlg.sanTable()->item(0, 1)->toolTip(), dlg.sanValue(0));
        dlg.show();
        EXPECT_FALSE(saveScreenshot(&dlg, serverMode ? QStringLiteral("certificate_create_server")
                                                     : QStringLiteral("certificate_create_client"))
                         .isEmpty());
    }
}

TEST_F(CertDialogs, AlternativeNameCheck)
{
    QMap<QString, QString> listed;
    CAddCertificateDlg dlg(&listed, nullptr, nullptr, false);
    dlg.initDialog();
    // The longest URI that passes: 4 characters of "urn:" and 123 letters make 127. The case after
    // it appends one letter to reach 128.
    const QString uri127 = QStringLiteral("urn:") + QString(123, QLatin1Char('a'));
    const QString label63 = QString(63, QLatin1Char('a'));
    // Three labels of 63, one of 61 and three dots make 189 + 61 + 3 = 253 characters. The last
    // label is kept short on purpose of the next case: with one more letter it has 62, still
    // within the label limit of 63, so the refusal at 254 comes from the total length.
    const QString host253 = QStringList{label63, label63, label63, QString(61, QLatin1Char('b'))}.join('.');
    // 115 letters and the 12 characters of "@example.org" make 127, the longest address that
    // passes; one more letter in front gives 128.
    const QString email127 = QString(115, QLatin1Char('m')) + QStringLiteral("@example.org");
    using Rows = QList<QPair<int, QString>>;
    // One row per rule of the check, with the limits tested from both sides where there is a
    // length. An empty table passes, but an empty URI or DNS value is refused. In the two-URI case
    // an IP row stands between them, so the count has to cover the whole table and not just
    // neighbouring rows.
    const struct {
        const char* what;
        Rows rows;
        QString message;  // empty: passes
    } cases[] = {
        {"empty table", {}, {}},
        {"uri", {{0, QStringLiteral("urn:plc_1")}}, {}},
        {"uri with '-'", {{0, QStringLiteral("urn:plc-1")}}, QStringLiteral("URI包含无效字符请检查")},
        {"uri with '.'", {{0, QStringLiteral("urn:a.b")}}, QStringLiteral("URI包含无效字符请检查")},
        {"empty uri", {{0, QString()}}, QStringLiteral("URI包含无效字符请检查")},
        {"uri of 127", {{0, uri127}}, {}},
        {"uri of 128", {{0, uri127 + QLatin1Char('a')}}, QStringLiteral("URI最长为127个字符")},
        {"two uris", {{0, QStringLiteral("urn:a")}, {3, QStringLiteral("10.0.0.1")}, {0, QStringLiteral("urn:b")}},
         QStringLiteral("URI最多只能配置1个")},
        {"e-mail", {{1, QStringLiteral("ops.team@example.org")}}, {}},
        {"bad e-mail", {{1, QStringLiteral("ops@")}}, QStringLiteral("电子邮件无效，请检查")},
        {"e-mail of 127", {{1, email127}}, {}},
        {"e-mail of 128", {{1, QLatin1Char('m') + email127}}, QStringLiteral("电子邮件最长为127个字符")},
        {"two e-mails", {{1, QStringLiteral("a@example.org")}, {1, QStringLiteral("b@example.org")}},
         QStringLiteral("电子邮件最多只能配置1个")},
        {"dns address", {{2, QStringLiteral("10.0.0.1")}}, {}},
        {"dns host name", {{2, QStringLiteral("plc.local")}}, {}},
        {"dns single label", {{2, QStringLiteral("plc-01")}}, {}},
        {"dns of 253", {{2, host253}}, {}},
        {"dns of 254", {{2, host253 + QLatin1Char('b')}}, QStringLiteral("DNS无效，请检查")},
        {"dns with '_'", {{2, QStringLiteral("plc_1.local")}}, QStringLiteral("DNS无效，请检查")},
        {"dns empty label", {{2, QStringLiteral("plc..local")}}, QStringLiteral("DNS无效，请检查")},
        {"dns trailing dot", {{2, QStringLiteral("plc.")}}, QStringLiteral("DNS无效，请检查")},
        {"dns empty", {{2, QString()}}, QStringLiteral("DNS无效，请检查")},
        {"five dns",
         {{2, QStringLiteral("a")}, {2, QStringLiteral("b")}, {2, QStringLiteral("c")}, {2, QStringLiteral("d")},
          {2, QStringLiteral("e")}},
         QStringLiteral("DNS最多只能配置4个")},
        {"ip", {{3, QStringLiteral("192.168.1.1")}}, {}},
        {"ip 256", {{3, QStringLiteral("256.1.1.1")}}, QStringLiteral("IP无效，请检查")},
        {"ip blank", {{3, QStringLiteral(" 10.0.0.1")}}, QStringLiteral("IP无效，请检查")},
        {"host as ip", {{3, QStringLiteral("plc.local")}}, QStringLiteral("IP无效，请检查")},
        {"five ips",
         {{3, QStringLiteral("10.0.0.1")}, {3, QStringLiteral("10.0.0.2")}, {3, QStringLiteral("10.0.0.3")},
          {3, QStringLiteral("10.0.0.4")}, {3, QStringLiteral("10.0.0.5")}},
         QStringLiteral("IP最多只能配置4个")},
        {"first fault wins", {{3, QStringLiteral("bad")}, {0, QStringLiteral("urn:x-y")}}, QStringLiteral("IP无效，请检查")},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left in the host, so that pending() and records().first()
        // below speak of this case alone.
        ui.reset();
        setRows(dlg, c.rows);
        // The answer has to be scripted before the check runs, since the message box opens inside
        // doCheckSAN. Passing cases script nothing and expect a return of true.
        if (!c.message.isEmpty())
            ui.expectMessage(c.message, vp::ui::Ok);
        EXPECT_EQ(dlg.doCheckSAN(), c.message.isEmpty()) << c.what;
        // Zero shows that the announced message did appear. In the last case two rows are wrong
        // but one message is scripted, for the row that comes first.
        EXPECT_EQ(ui.pending(), 0) << c.what;
        if (!c.message.isEmpty() && !ui.records().isEmpty()) {
            EXPECT_EQ(ui.records().first().text, c.message) << c.what;
            EXPECT_EQ(ui.records().first().title, QStringLiteral("提示")) << c.what;
        }
    }
}

TEST_F(CertDialogs, TableMenuAndEdits)
{
    QMap<QString, QString> listed;
    CAddCertificateDlg dlg(&listed, nullptr, nullptr, false);
    dlg.initDialog();
    dlg.resize(dlg.size());
    // The table has to be shown before its item rectangles and viewport height are used as click
    // positions below.
    dlg.show();
    QTableWidget* t = dlg.sanTable();
    // A right click below the last row: "删除" off.
    setRows(dlg, {{0, QStringLiteral("urn:a")}});
    const QRect lastRow = t->visualItemRect(t->item(0, 1));
    // The click goes 3 pixels below the last row. If the viewport ended before that point, the
    // test would not be clicking on empty table space, so it stops here.
    ASSERT_LT(lastRow.bottom() + 3, t->viewport()->height());
    dlg.onContextMenu(QPoint(5, lastRow.bottom() + 3));
    EXPECT_TRUE(dlg.addSanAction()->isEnabled());
    EXPECT_FALSE(dlg.deleteSanAction()->isEnabled());
    // onContextMenu leaves the menu open and returns; it is hidden before the rows change and the
    // next click opens it again.
    dlg.sanMenu()->hide();
    setRows(dlg, {{0, QStringLiteral("urn:a")}, {3, QStringLiteral("10.0.0.1")}, {3, QStringLiteral("10.0.0.2")},
                  {3, QStringLiteral("10.0.0.3")}});
    // On a cell: on. Cells of rows 1 and 3 selected: both go.
    const QRect first = t->visualItemRect(t->item(0, 1));
    dlg.onContextMenu(first.center());
    EXPECT_TRUE(dlg.deleteSanAction()->isEnabled());
    dlg.sanMenu()->hide();
    t->clearSelection();
    t->selectionModel()->select(t->model()->index(0, 1), QItemSelectionModel::Select);
    t->selectionModel()->select(t->model()->index(2, 1), QItemSelectionModel::Select);
    dlg.deleteSanAction()->trigger();
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(dlg.sanValue(0), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(dlg.sanValue(1), QStringLiteral("10.0.0.3"));
    // "新增": a URI row with an empty value.
    dlg.addSanAction()->trigger();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(dlg.sanType(2), 0);
    EXPECT_TRUE(dlg.sanValue(2).isEmpty());
    // An edited value: the tool tip trimmed, the text as typed.
    t->setCurrentCell(1, 1);
    t->item(1, 1)->setText(QStringLiteral("  10.0.0.9 "));
    EXPECT_EQ(t->item(1, 1)->toolTip(), QStringLiteral("10.0.0.9"));
    // The blanks stay in the value itself. AlternativeNameCheck has an address with a blank in
    // front being refused, so trimming the tool tip does not make such an entry valid.
    EXPECT_EQ(dlg.sanValue(1), QStringLiteral("  10.0.0.9 "));
}

TEST_F(CertDialogs, CreatesThePairTheCommandReads)
{
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    // Set before initDialog, which builds the URI row urn:Srv from it. With the default IP row and
    // the DNS row added below the certificate gets three alternative names, the DNS name at index
    // 2.
    s->securityData()->setAppName(QStringLiteral("Srv"));
    QMap<QString, QString> listed;
    CAddCertificateDlg dlg(&listed, s->securityData(), nullptr, true);
    dlg.initDialog();
    dlg.nameEdit()->setText(QStringLiteral("Made_1"));
    dlg.addSanRow(2, QStringLiteral("plc.local"));
    // Index 0 is sha1RSA rather than the default, so the signature the openssl command reports
    // further down proves that the choice reached the certificate.
    dlg.signatureBox()->setCurrentIndex(0);
    QSignalSpy sent(&dlg, &CAddCertificateDlg::sendCertInfo);
    ui.expectDialog(QStringLiteral("CAddCertificateDlg"), [](QDialog* d) {
        static_cast<CAddCertificateDlg*>(d)->okButton()->click();
        return int(QDialog::Rejected);
    });
    // The handler returns Rejected, yet Accepted is expected: OK has closed the dialog by then,
    // and the handler's value matters just for a dialog that is still open.
    EXPECT_EQ(vp::ui::host().exec(&dlg), int(QDialog::Accepted));
    ASSERT_EQ(sent.size(), 1);
    const CertInfo info = sent.at(0).at(0).value<CertInfo>();
    EXPECT_EQ(info.subjectName, QStringLiteral("Made_1"));
    // Self-signed, so the issuer is the subject.
    EXPECT_EQ(info.issuerName, QStringLiteral("Made_1"));
    EXPECT_EQ(info.signAlgorithm, 0);
    EXPECT_EQ(info.usage, 0);
    // The file is named by the uuid and not by the name typed in. The key lies beside it under the
    // same base name with .pem, and the folder holds nothing but this pair.
    EXPECT_EQ(info.filePath, certPath(info.uuid + QStringLiteral(".der")));
    EXPECT_EQ(info.validFrom, dlg.startEdit()->dateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    ASSERT_EQ(info.sanList.size(), 3);
    EXPECT_EQ(info.sanList.at(2).value, QStringLiteral("plc.local"));
    EXPECT_EQ(filesOf(certFolder()), QStringList({info.uuid + ".der", info.uuid + ".pem"}));
    const OpenSslRun text = openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                                     QStringLiteral("-in"), info.filePath, QStringLiteral("-noout"),
                                     QStringLiteral("-text")});
    ASSERT_TRUE(text.ok()) << text.err.toStdString();
    for (const char* part : {"URI:urn:Srv", "IP Address:192.168.1.1", "DNS:plc.local", "CN = Made_1",
                             "sha1WithRSAEncryption"})
        EXPECT_TRUE(text.out.contains(part)) << part;
    const QByteArray notAfter = openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"),
                                         QStringLiteral("-in"), info.filePath, QStringLiteral("-noout"),
                                         QStringLiteral("-enddate")})
                                    .out;
    // The command prints the end date in GMT with an English month name. The local time of the
    // field is therefore converted to UTC first and the month formatted in the C locale; otherwise
    // the test could fail near the end of a month or under a Chinese locale.
    const QDateTime end = dlg.endEdit()->dateTime().toUTC();
    const QString month = QLocale::c().toString(end, QStringLiteral("MMM"));
    EXPECT_TRUE(notAfter.contains(month.toLatin1())) << notAfter.data();
    EXPECT_TRUE(notAfter.contains(QByteArray::number(end.date().year()))) << notAfter.data();
}

TEST_F(CertDialogs, RefusedEntriesAndAFailedCreationWriteNothing)
{
    QMap<QString, QString> listed;
    CAddCertificateDlg dlg(&listed, nullptr, nullptr, false);
    dlg.initDialog();
    QSignalSpy sent(&dlg, &CAddCertificateDlg::sendCertInfo);
    // End equal to start.
    dlg.endEdit()->setDateTime(dlg.startEdit()->dateTime());
    ui.expectMessage(QStringLiteral("证书截止日期必须晚于起始日期"), vp::ui::Ok);
    dlg.doConfirm();
    // Makes the dates valid again, so that the next refusal can come from the alternative name
    // alone.
    dlg.endEdit()->setDateTime(dlg.startEdit()->dateTime().addDays(1));
    // A refused alternative name.
    dlg.addSanRow(3, QStringLiteral("300.1.1.1"));
    ui.expectMessage(QStringLiteral("IP无效，请检查"), vp::ui::Ok);
    dlg.doConfirm();
    // Row 0 is the default IP address of the dialog, row 1 the bad address just added. With it
    // gone the entries pass, and doConfirm gets as far as the writer.
    dlg.sanTable()->removeRow(1);
    // The library fails, or answers done without the pair: reported, the
    // dialog stays, nothing is listed or left.
    const CAddCertificateDlg::CertificateWriter writers[] = {
        [](const CertInfo& info) {
            // Half a pair, then a failure.
            CTlsHelper helper;
            // A real pair is written and its key deleted, so a readable certificate is left lying
            // there together with an error code. The dialog has to remove it.
            helper.SetCertInfo(info);
            helper.ffd();
            QFile::remove(CTlsHelper::keyPathOf(info.filePath));
            return 4;
        },
        [](const CertInfo&) { return 0; },
        [](const CertInfo& info) {
            // Both files exist and the writer answers 0 for success, but the content is no
            // certificate. Checking the return value and the presence of the files would not be
            // enough to notice this.
            writeFile(info.filePath, "not a certificate");
            writeFile(CTlsHelper::keyPathOf(info.filePath), "key");
            return 0;
        },
    };
    for (const auto& w : writers) {
        CAddCertificateDlg::setCertificateWriter(w);
        ui.expectMessage(QStringLiteral("证书创建失败！"), vp::ui::Ok);
        dlg.doConfirm();
        // doConfirm is called without exec, so the result stays at its initial 0 as long as the
        // dialog has not been accepted.
        EXPECT_EQ(dlg.result(), 0);
        // The listing includes hidden files, so leftovers under a dotted name would show up as
        // well.
        EXPECT_TRUE(filesOf(certFolder()).isEmpty()) << filesOf(certFolder()).join(' ').toStdString();
    }
    EXPECT_EQ(sent.size(), 0);
    EXPECT_EQ(ui.pending(), 0);
    for (const auto& r : ui.records())
        EXPECT_EQ(r.title, QStringLiteral("提示"));
}

// --- the configuration dialog ----------------------------------------------------------

struct CertConfig : CertDialogs {
    // The configuration dialog of the server's data, run by the host with the
    // handler.
    void run(COPCUASecurityData* data, bool serverMode, const std::function<void(CCertificateConfig*)>& handler)
    {
        // The constructor reads the certificate folder, so a test has to write its certificates
        // before it calls run. The mode is set afterwards and decides which of the two signals
        // reports the choice.
        CCertificateConfig dlg(data, nullptr);
        dlg.setServerCertMode(serverMode);
        // The lists belong to the fixture and are not cleared here: several runs in one test add
        // up. The connections end with the dialog at the end of this method.
        QObject::connect(&dlg, &CCertificateConfig::sendCertName, [this](CertInfo i) { serverChosen << i; });
        QObject::connect(&dlg, &CCertificateConfig::sendAddTrueClientCert, [this](CertInfo i) { clientChosen << i; });
        // Capturing by reference is sound because exec runs the handler before run returns. As the
        // handler returns Rejected, an Accepted result means that the dialog closed itself.
        ui.expectDialog(QStringLiteral("CCertificateConfig"), [&](QDialog* d) {
            handler(static_cast<CCertificateConfig*>(d));
            return int(QDialog::Rejected);
        });
        result = vp::ui::host().exec(&dlg);
    }
    static int rowOf(const CCertificateConfig* dlg, const QString& name)
    {
        // Column 0 holds the subject name. A name that is not listed gives -1, which the deletion
        // test uses to see that a row is gone.
        return column(dlg->table(), 0).indexOf(name);
    }
    static void key(QWidget* w, int key)
    {
        // sendEvent delivers the key directly and synchronously, so the widget needs no focus and
        // the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    QList<CertInfo> serverChosen, clientChosen;
    int result = -1;
};

TEST_F(CertConfig, ListsOneRowPerSubjectOfReadableDerFiles)
{
    // The ages in seconds fix the order of the rows, oldest file first. Two files carry subject A,
    // and the one of 300 seconds stands for both; the younger a2.der gets no row.
    const CertInfo oldA = makeCertificate(certFolder(), QStringLiteral("a1.der"), QStringLiteral("A"), 300);
    makeCertificate(certFolder(), QStringLiteral("a2.der"), QStringLiteral("A"), 100);
    const CertInfo upper = makeCertificate(certFolder(), QStringLiteral("u.DER"), QStringLiteral("Upper"), 250, false);
    makeCertificate(certFolder(), QStringLiteral("c.cer"), QStringLiteral("Cer"), 240);
    const CertInfo hidden = makeCertificate(certFolder(), QStringLiteral(".h.der"), QStringLiteral("Hidden"), 230);
    writeFile(certPath(QStringLiteral("bad.der")), "no certificate");
    // A certificate a server uses whose file changed since the project took it.
    const CertInfo used = makeCertificate(certFolder(), QStringLiteral("used.der"), QStringLiteral("Used"), 200);
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    // The station keeps the description of the certificate as it is now. The file is replaced
    // further down by one with the same name and subject but another key pair, while Same stays as
    // the station knows it.
    ASSERT_TRUE(b.station()->GetCertContainer().AddCert(used));
    s->securityData()->addTrustedClientCert(QStringLiteral("Used"));
    const CertInfo same = makeCertificate(certFolder(), QStringLiteral("same.der"), QStringLiteral("Same"), 150);
    ASSERT_TRUE(b.station()->GetCertContainer().AddCert(same));
    s->securityData()->addTrustedClientCert(QStringLiteral("Same"));
    makeCertificate(certFolder(), QStringLiteral("used.der"), QStringLiteral("Used"), 200);  // a new key pair

    CCertificateConfig dlg(s->securityData(), nullptr);
    QTableWidget* t = dlg.table();
    // By age this is A (300), Upper (250), Hidden (230) and Same (150). Left out are a2.der as a
    // second A, c.cer for its extension, bad.der as unreadable and used.der because it differs
    // from the station's copy. The extension may be in capitals, and a dotted file name is listed
    // too.
    EXPECT_EQ(column(t, 0), QStringList({"A", "Upper", "Hidden", "Same"}));
    EXPECT_EQ(cell(t, 0, CCertificateConfig::PathColumn), oldA.filePath);
    EXPECT_EQ(column(t, CCertificateConfig::KeyColumn), QStringList({"是", "否", "是", "是"}));
    // The validity text has the form yyyy/MM/dd hh:mm:ss, and its first ten characters are the
    // date.
    EXPECT_EQ(cell(t, 1, CCertificateConfig::ValidColumn), upper.validTo.left(10));
    EXPECT_EQ(cell(t, 2, CCertificateConfig::IssuerColumn), QStringLiteral("Hidden"));
    EXPECT_EQ(cell(t, 2, CCertificateConfig::PathColumn), hidden.filePath);
    // Hidden from the user, but the cells still carry the file path of each row.
    EXPECT_TRUE(t->isColumnHidden(CCertificateConfig::PathColumn));
    EXPECT_EQ(t->horizontalHeaderItem(3)->text(), QStringLiteral("包含私钥"));
    EXPECT_EQ(dlg.listedCerts().size(), 4);
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("证书配置"));
    EXPECT_EQ(dlg.size(), QSize(642, 371));
    EXPECT_EQ(t->columnWidth(0), int(t->width() * 0.3));
    EXPECT_EQ(t->columnWidth(2), int(t->width() * 0.15));
    dlg.setServerCertMode(true);
    dlg.show();
    EXPECT_FALSE(saveScreenshot(&dlg, QStringLiteral("certificate_config_server")).isEmpty());
}

TEST_F(CertConfig, EmptyFolderAndMissingFolder)
{
    {
        // Without server data the dialog still opens; with no row there is nothing to confirm and
        // OK is off.
        CCertificateConfig dlg(nullptr, nullptr);
        EXPECT_EQ(dlg.table()->rowCount(), 0);
        EXPECT_FALSE(dlg.okButton()->isEnabled());
        // Enter without a row: nothing (no box), the key taken.
        key(dlg.table(), Qt::Key_Return);
        dlg.setServerCertMode(false);
        dlg.show();
        EXPECT_FALSE(saveScreenshot(&dlg, QStringLiteral("certificate_config_client_empty")).isEmpty());
    }
    QDir(certFolder()).removeRecursively();
    CCertificateConfig dlg(nullptr, nullptr);
    EXPECT_EQ(dlg.table()->rowCount(), 0);
    // Neither the empty folder nor the missing one, nor Enter on an empty table, brought up a
    // message.
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(CertConfig, ChoosesServerAndClientCertificates)
{
    makeCertificate(certFolder(), QStringLiteral("k.der"), QStringLiteral("WithKey"), 200);
    const CertInfo bare = makeCertificate(certFolder(), QStringLiteral("n.der"), QStringLiteral("NoKey"), 100, false);
    COPCUA_Server* s = server(eth1);
    ASSERT_TRUE(s);
    // Server mode: a certificate without key is refused, one with key chosen.
    run(s->securityData(), true, [&](CCertificateConfig* d) {
        d->table()->selectRow(rowOf(d, QStringLiteral("NoKey")));
        // Scripted before the click, since the message box opens and has to be answered while
        // click() is still running.
        ui.expectMessage(QStringLiteral("证书对应的私钥不存在,不可作为服务端证书"), vp::ui::Ok);
        d->okButton()->click();
        EXPECT_TRUE(d->isVisible());
        d->table()->selectRow(rowOf(d, QStringLiteral("WithKey")));
        // A double click on a row confirms it just as OK does, and the certificate arrives through
        // sendCertName.
        d->doMouseDoubleClickTable(d->table()->item(rowOf(d, QStringLiteral("WithKey")), 0));
    });
    EXPECT_EQ(result, int(QDialog::Accepted));
    ASSERT_EQ(serverChosen.size(), 1);
    EXPECT_EQ(serverChosen.first().subjectName, QStringLiteral("WithKey"));
    EXPECT_TRUE(clientChosen.isEmpty());
    // Trusted-client mode takes a certificate without key; Enter confirms.
    run(s->securityData(), false, [&](CCertificateConfig* d) {
        d->table()->selectRow(rowOf(d, QStringLiteral("NoKey")));
        // Key_Enter is the key of the number pad; the main Enter key sends Key_Return, which the
        // test of the empty folder uses.
        key(d->table(), Qt::Key_Enter);
    });
    ASSERT_EQ(clientChosen.size(), 1);
    EXPECT_EQ(clientChosen.first().filePath, bare.filePath);
    // A file that went after the listing: nothing chosen, the dialog stays.
    run(s->securityData(), false, [&](CCertificateConfig* d) {
        d->table()->selectRow(rowOf(d, QStringLiteral("NoKey")));
        QFile::remove(bare.filePath);
        d->okButton()->click();
        EXPECT_TRUE(d->isVisible());
        // The row of the vanished file stays: a refused choice does not read the folder again.
        EXPECT_EQ(d->table()->rowCount(), 2);
    });
    EXPECT_EQ(result, int(QDialog::Rejected));
    // Still the one entry from the run before, as the lists add up over the runs of a test.
    EXPECT_EQ(clientChosen.size(), 1);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(CertConfig, DeletesWhatNoServerUses)
{
    const CertInfo mine = makeCertificate(certFolder(), QStringLiteral("m.der"), QStringLiteral("Mine"), 500);
    const CertInfo trusted = makeCertificate(certFolder(), QStringLiteral("t.der"), QStringLiteral("Trusted"), 400);
    const CertInfo other = makeCertificate(certFolder(), QStringLiteral("o.der"), QStringLiteral("Other"), 300);
    const CertInfo free = makeCertificate(certFolder(), QStringLiteral("f.der"), QStringLiteral("Free"), 200);
    const CertInfo gone = makeCertificate(certFolder(), QStringLiteral("g.der"), QStringLiteral("Gone"), 100);
    COPCUA_Server* s1 = server(eth1);
    COPCUA_Server* s2 = server(eth2);
    ASSERT_TRUE(s1 && s2);
    CertContainer& store = b.station()->GetCertContainer();
    for (const CertInfo& c : {mine, trusted, other}) {
        CertInfo known;
        if (!store.LookUpCerInfo(c.subjectName, known))
            ASSERT_TRUE(store.AddCert(c));
    }
    // Sets up the three kinds of use as seen from the first server: Mine is its own certificate,
    // Trusted one of its clients, and Other belongs to the second server alone. Free and Gone are
    // used by nobody.
    s1->securityData()->setServerCertName(QStringLiteral("Mine"));
    s1->securityData()->addTrustedClientCert(QStringLiteral("Trusted"));
    s2->securityData()->setServerCertName(QStringLiteral("Other"));
    run(s1->securityData(), true, [&](CCertificateConfig* d) {
        const struct {
            const char* name;
            QString text;
        } refusals[] = {
            {"Mine", QStringLiteral("此证书已被配置为服务器证书，不可删除！")},
            {"Trusted", QStringLiteral("此证书已被配置为可信客户端证书，不可删除！")},
            {"Other", QStringLiteral("此证书已在工程中使用，不可删除！")},
        };
        // The dialog is opened for the first server, so its own two uses get their own texts,
        // while a use by another server of the station gets the general one about the project.
        for (const auto& r : refusals) {
            d->table()->selectRow(rowOf(d, QString::fromLatin1(r.name)));
            ui.expectMessage(r.text, vp::ui::Ok);
            d->deleteAction()->trigger();
        }
        // "否": nothing changes.
        d->table()->selectRow(rowOf(d, QStringLiteral("Free")));
        ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::No);
        // The Delete key on the table leads to the same question as the menu entry.
        key(d->table(), Qt::Key_Delete);
        EXPECT_GE(rowOf(d, QStringLiteral("Free")), 0);
        EXPECT_TRUE(QFile::exists(free.filePath));
        // "是": both files and the row go.
        ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::Yes);
        d->doDeleteCert();
        EXPECT_LT(rowOf(d, QStringLiteral("Free")), 0);
        EXPECT_FALSE(d->listedCerts().contains(QStringLiteral("Free")));
        EXPECT_FALSE(QFile::exists(free.filePath));
        EXPECT_FALSE(QFile::exists(CTlsHelper::keyPathOf(free.filePath)));
        // A certificate whose file went meanwhile: its key goes too.
        QFile::remove(gone.filePath);
        // The certificate file is gone but its key is still in the folder. The row has to remain
        // deletable, or the key would be left behind with no way to remove it from here.
        d->table()->selectRow(rowOf(d, QStringLiteral("Gone")));
        ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::Yes);
        d->doDeleteCert();
        EXPECT_FALSE(QFile::exists(CTlsHelper::keyPathOf(gone.filePath)));
        EXPECT_LT(rowOf(d, QStringLiteral("Gone")), 0);
    });
    EXPECT_EQ(ui.pending(), 0);
    for (const auto& r : ui.records())
        if (r.kind == ScriptedUiHost::Kind::Message && r.text.contains(QStringLiteral("不可删除")))
            EXPECT_EQ(r.title, QStringLiteral("提示"));
    // A refused deletion leaves both files of the pair in place.
    for (const CertInfo& c : {mine, trusted, other})
        EXPECT_TRUE(QFile::exists(c.filePath) && QFile::exists(CTlsHelper::keyPathOf(c.filePath)));
}

TEST_F(CertConfig, MenuEntriesAndCreation)
{
    makeCertificate(certFolder(), QStringLiteral("x.der"), QStringLiteral("Existing"), 100);
    CAppGlobalFunc::SetMainControlName(QStringLiteral("PLC1"));
    run(nullptr, false, [&](CCertificateConfig* d) {
        QTableWidget* t = d->table();
        // A point near the lower edge of the viewport, below the single row. New and import need
        // no certificate there, while delete and export are off without one under the pointer.
        d->onContextMenu(QPoint(5, t->viewport()->height() - 2));
        EXPECT_TRUE(d->addAction()->isEnabled());
        EXPECT_TRUE(d->importAction()->isEnabled());
        EXPECT_FALSE(d->deleteAction()->isEnabled());
        EXPECT_FALSE(d->exportAction()->isEnabled());
        d->contextMenu()->hide();
        d->onContextMenu(t->visualItemRect(t->item(0, 0)).center());
        EXPECT_TRUE(d->deleteAction()->isEnabled());
        EXPECT_TRUE(d->exportAction()->isEnabled());
        d->contextMenu()->hide();
        QStringList texts;
        for (QAction* a : d->contextMenu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        EXPECT_EQ(texts, QStringList({"新增", "删除", "|", "导入", "导出"}));
        // "新增": the creation dialog in trusted-client mode, its certificate
        // appended and selected, the folder not read again.
        ui.expectDialog(QStringLiteral("CAddCertificateDlg"), [](QDialog* add) {
            auto* a = static_cast<CAddCertificateDlg*>(add);
            EXPECT_EQ(a->nameEdit()->text(), QStringLiteral("PLC1_OPCUA_1_1"));
            // A single row, the default IP address: the URI row of server mode is missing, which
            // shows that the mode was passed on.
            EXPECT_EQ(a->sanTable()->rowCount(), 1);
            a->okButton()->click();
            return int(QDialog::Rejected);
        });
        d->addAction()->trigger();
        // Inside the handler a failed ASSERT leaves just the lambda; run then finishes and the
        // check after it is still made.
        ASSERT_EQ(t->rowCount(), 2);
        EXPECT_EQ(cell(t, 1, 0), QStringLiteral("PLC1_OPCUA_1_1"));
        EXPECT_EQ(cell(t, 1, CCertificateConfig::KeyColumn), QStringLiteral("是"));
        EXPECT_EQ(t->currentRow(), 1);
        EXPECT_TRUE(d->listedCerts().contains(QStringLiteral("PLC1_OPCUA_1_1")));
    });
    EXPECT_EQ(ui.pending(), 0);
}

}  // namespace

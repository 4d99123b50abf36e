// The security page: built from the data, the policy rows, the two ways of
// authentication, the users (add, limits, rename, change password, delete,
// the keys), the trusted clients (add, limit, delete, export) and the server
// certificate, with the station's certificate store and the compile
// requests checked.
#include "DialogTestSupport.h"

#include <opcua/CCertificateConfig.h>
#include <opcua/COPCUASecurity.h>
#include <testsupport/GeneralOutput.h>
#include <testsupport/Screenshot.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

using namespace vp::test;

namespace {

// A salt source that yields an empty string, which the data takes as no salt to be had: adding a
// user or changing a password then leaves the users as they were.
QString noSalt()
{
    return QString();
}

// Holds the server on eth1 and its security data. A page edits that data directly, so the tests
// check both sides: what the page shows and what the data and the station's certificate store then
// hold. Set the data up before constructing a page, because the page fills its tables from it when
// it is built.
struct SecurityPage : OpcuaStation {
    void SetUp() override
    {
        // The override hides the base version, so it has to be called by hand.
        OpcuaStation::SetUp();
        // Makes the type known to Qt's meta-object system at run time, which carrying it in a
        // QVariant or through a queued signal needs.
        qRegisterMetaType<CertInfo>();
        s = server(eth1);
        // A fatal failure here returns before s is dereferenced, and the test framework then skips
        // the test body.
        ASSERT_TRUE(s);
        data = s->securityData();
    }
    // One store serves all servers of the station, so a certificate added for eth1 is also seen
    // from eth2. It is returned by reference, and changes act on the station itself.
    CertContainer& store() { return b.station()->GetCertContainer(); }
    // Column 0 carries the check box of a policy row; its text is in column 1.
    QStandardItem* policy(COPCUASecurity& page, int row) { return page.policyModel()->item(row, 0); }
    // sendEvent delivers the key at once and without needing focus, so the effect, including a
    // question answered by the scripted host, is complete on return. Queue the expected message
    // before calling this.
    static void key(QWidget* w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    // Renames the user of the row through the delegate's editor.
    static void rename(COPCUASecurity& page, int row, const QString& text)
    {
        QTableWidget* t = page.userTable();
        const QModelIndex index = t->model()->index(row, 0);
        // No view opened this editor, so none will close it. The pointer deletes it, and deleting
        // a child widget also takes it off the viewport.
        std::unique_ptr<QWidget> editor(page.userDelegate()->createEditor(t->viewport(), {}, index));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        // Leaves this helper only: the calling test goes on after a failure here.
        ASSERT_TRUE(edit);
        page.userDelegate()->setEditorData(edit, index);
        EXPECT_EQ(edit->text(), cell(t, row, 0));
        edit->setText(text);
        // Writing to the model is what makes the page check the new name. A refusal message
        // appears inside this call, so it must be expected before rename() is called.
        page.userDelegate()->setModelData(edit, t->model(), index);
    }
    // The certificate dialog in the mode, the row of that name chosen.
    void choose(const QString& name, bool serverMode)
    {
        // Only queues the answer; the dialog opens later, when the test triggers the page. The
        // captures are copies because name and serverMode are gone by then.
        ui.expectDialog(QStringLiteral("CCertificateConfig"), [=](QDialog* d) {
            auto* dlg = static_cast<CCertificateConfig*>(d);
            EXPECT_EQ(dlg->serverCertMode(), serverMode);
            // A missing name gives -1. The check is the non-fatal kind because a fatal one returns
            // void, which a lambda returning int does not allow.
            const int row = column(dlg->table(), 0).indexOf(name);
            EXPECT_GE(row, 0) << name.toStdString();
            dlg->table()->selectRow(row);
            dlg->okButton()->click();
            // The choice takes effect through the OK click above; returning Rejected does not undo
            // it, as the rows added in the tests show.
            return int(QDialog::Rejected);
        });
    }

    COPCUA_Server* s = nullptr;
    COPCUASecurityData* data = nullptr;
};

TEST_F(SecurityPage, BuiltFromTheData)
{
    const CertInfo known = makeCertificate(certFolder(), QStringLiteral("c.der"), QStringLiteral("Client1"), 10, false);
    // The store has to know the certificate before the page is built, because a trusted name
    // without an entry there gets no row.
    ASSERT_TRUE(store().AddCert(known));
    data->addTrustedClientCert(QStringLiteral("Client1"));
    data->addTrustedClientCert(QStringLiteral("NotInStore"));
    data->setServerCertName(QStringLiteral("ServerCert"));
    // Mask 2 is signing with encryption, mask 1 signing alone. Only the last row is therefore
    // checked below, and the Basic256Sha256 row before it stays clear.
    data->setPolicyBit(COPCUASecurityData::PolicyBasic256Sha256, 2, true);
    data->setUserAuth(true);
    data->addUser(QStringLiteral("Op1"), QStringLiteral("Ab1!xy"));
    data->addUser(QStringLiteral("admin"), QStringLiteral("Ab1!xy"));

    COPCUASecurity page(data);
    EXPECT_EQ(page.size(), QSize(827, 1362));
    EXPECT_EQ(page.serverCertEdit()->text(), QStringLiteral("ServerCert"));
    EXPECT_TRUE(page.serverCertEdit()->isReadOnly());
    QStringList texts;
    QList<bool> checked;
    for (int r = 0; r < page.policyModel()->rowCount(); ++r) {
        texts << page.policyModel()->item(r, 1)->text();
        checked << (policy(page, r)->checkState() == Qt::Checked);
        EXPECT_TRUE(policy(page, r)->isCheckable());
        EXPECT_FALSE(policy(page, r)->isEditable());
        EXPECT_FALSE(page.policyModel()->item(r, 1)->isCheckable());
    }
    EXPECT_EQ(texts, QStringList({"无安全设置", "Aes256_Sha256_RsaPss-签名", "Aes256_Sha256_RsaPss-签名和加密",
                                  "Aes128_Sha256_RsaOaep-签名", "Aes128_Sha256_RsaOaep-签名和加密",
                                  "Basic256Sha256-签名", "Basic256Sha256-签名和加密"}));
    // Row 0 is checked by the default flag, row 6 by the bit set above.
    EXPECT_EQ(checked, (QList<bool>{true, false, false, false, false, false, true}));
    EXPECT_EQ(page.policyModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("激活安全策略"));
    EXPECT_TRUE(page.policyTable()->verticalHeader()->isHidden());
    // The trusted name the store does not know: no row, kept in the data.
    EXPECT_EQ(column(page.trustClientTable(), 0), QStringList({"Client1"}));
    EXPECT_EQ(cell(page.trustClientTable(), 0, 2), known.validTo.left(10));
    // The hidden column 3 keeps the file path with the row.
    EXPECT_EQ(cell(page.trustClientTable(), 0, 3), known.filePath);
    EXPECT_TRUE(page.trustClientTable()->isColumnHidden(3));
    EXPECT_EQ(data->getTrustedClientCerts(), QStringList({"Client1", "NotInStore"}));
    EXPECT_EQ(column(page.userTable(), 0), QStringList({"Op1", "admin"}));
    // Eight stars whatever the length: the passwords here have six characters, so the cell does
    // not give the length away.
    EXPECT_EQ(column(page.userTable(), 1), QStringList({"********", "********"}));
    EXPECT_EQ(page.userTable()->item(0, 1)->toolTip(),
              QStringLiteral("密码规则：长度6~32字符，必须包含大小写字母、数字和特殊字符。"));
    EXPECT_TRUE(page.userTable()->isEnabled());
    EXPECT_TRUE(page.visitorCheckBox()->isChecked());
    EXPECT_TRUE(page.userAuthCheckBox()->isChecked());
    // A widget counts as disabled while its parent is, so the table follows the page. It comes
    // back with the page because user authentication is on here, which the table also depends on.
    page.setPageEnabled(false);
    EXPECT_FALSE(page.isEnabled());
    EXPECT_FALSE(page.userTable()->isEnabled());
    page.setPageEnabled(true);
    EXPECT_TRUE(page.userTable()->isEnabled());
    page.show();
    EXPECT_FALSE(saveScreenshot(&page, QStringLiteral("opcua_security_page")).isEmpty());
    // Building the page asks and reports nothing, not even for the trusted name the store lacks.
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(SecurityPage, PolicyRows)
{
    COPCUASecurity page(data);
    // Counts the compile requests. A refused or empty change must not send one, so the running
    // count shows which steps really changed the data.
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    // The last checked row cannot go.
    ui.expectMessage(QStringLiteral("安全策略不能全部为空"), vp::ui::Ok);
    policy(page, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(policy(page, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(data->flag(COPCUASecurityData::PolicyNone), 1);
    EXPECT_EQ(compile.size(), 0);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("提示"));
    // Each row its bit.
    for (int row = 1; row < COPCUASecurity::kPolicyRows; ++row) {
        policy(page, row)->setCheckState(Qt::Checked);
        EXPECT_TRUE(data->flag(COPCUASecurity::policyFlagOfRow(row)) & COPCUASecurity::policyMaskOfRow(row)) << row;
    }
    // Both bits of a policy make 1 | 2 = 3. The length is given because the bytes contain zeros,
    // at which a plain C string would end.
    EXPECT_EQ(data->getPolicyBytes(), QByteArray("\x01\x00\x00\x03\x03\x03", 6));
    EXPECT_EQ(compile.size(), 6);
    // Row 0 may go now that other rows are checked. Row 4 is mask 2 of its policy, so the byte at
    // index 4 falls from 3 to 1 and signing alone remains. Two more changes bring the count from 6
    // to 8.
    policy(page, 0)->setCheckState(Qt::Unchecked);
    policy(page, 4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(data->getPolicyBytes(), QByteArray("\x00\x00\x00\x03\x01\x03", 6));
    EXPECT_EQ(compile.size(), 8);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, OneWayOfAuthenticationStays)
{
    COPCUASecurity page(data);
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    // Visitors are the default way and user authentication is off, so the user table starts out
    // disabled.
    EXPECT_FALSE(page.userTable()->isEnabled());
    ui.expectMessage(QStringLiteral("需选择一种用户身份认证方式"), vp::ui::Ok);
    page.visitorCheckBox()->setChecked(false);
    EXPECT_TRUE(page.visitorCheckBox()->isChecked());
    EXPECT_TRUE(data->visitorAuth());
    EXPECT_EQ(compile.size(), 0);
    // The order matters: with the second way switched on first, the visitor way can be switched
    // off. Only these two accepted changes are counted.
    page.userAuthCheckBox()->setChecked(true);
    EXPECT_TRUE(data->userAuth());
    EXPECT_TRUE(page.userTable()->isEnabled());
    page.visitorCheckBox()->setChecked(false);
    EXPECT_FALSE(data->visitorAuth());
    EXPECT_EQ(compile.size(), 2);
    ui.expectMessage(QStringLiteral("需选择一种用户身份认证方式"), vp::ui::Ok);
    page.userAuthCheckBox()->setChecked(false);
    EXPECT_TRUE(page.userAuthCheckBox()->isChecked());
    EXPECT_TRUE(data->userAuth());
    EXPECT_EQ(compile.size(), 2);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, Users)
{
    data->setUserAuth(true);
    data->addUser(QStringLiteral("Op1"), QStringLiteral("Op1!pw"));
    COPCUASecurity page(data);
    page.show();
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    QTableWidget* t = page.userTable();

    // Added through the dialog (mode 23, the existing names for its check).
    ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [](QDialog* d) {
        auto* dlg = static_cast<CCreateUserPasswordDlg*>(d);
        EXPECT_EQ(dlg->mode(), 23);
        dlg->userNameEdit()->setText(QStringLiteral("op1"));
        dlg->passwordEdit()->setText(QStringLiteral("Ab1!xy"));
        dlg->confirmEdit()->setText(QStringLiteral("Ab1!xy"));
        dlg->okButton()->click();  // refused: a duplicate
        dlg->userNameEdit()->setText(QStringLiteral("Admin"));
        dlg->okButton()->click();
        return int(QDialog::Rejected);
    });
    // Expected after the dialog because it appears while the dialog is already open.
    ui.expectMessage(QStringLiteral("用户名重复！"), vp::ui::Ok);
    page.userAddAction()->trigger();
    EXPECT_EQ(column(t, 0), QStringList({"Op1", "Admin"}));
    EXPECT_TRUE(data->passwordMatches(QStringLiteral("Admin"), QStringLiteral("Ab1!xy")));
    EXPECT_EQ(compile.size(), 1);
    // The stars must not be typed over; a password changes only through the dialog.
    EXPECT_FALSE(t->item(1, 1)->flags() & Qt::ItemIsEditable);

    // Renamed: another case of the same name passes; another user's name in
    // any case, or no name, is refused and the cell shows the old name.
    rename(page, 1, QStringLiteral("ADMIN"));
    EXPECT_EQ(data->getUserNames(), QStringList({"Op1", "ADMIN"}));
    EXPECT_EQ(compile.size(), 2);
    ui.expectMessage(QStringLiteral("用户名重复！"), vp::ui::Ok);
    rename(page, 1, QStringLiteral("OP1"));
    EXPECT_EQ(cell(t, 1, 0), QStringLiteral("ADMIN"));
    EXPECT_EQ(t->item(1, 0)->toolTip(), QStringLiteral("ADMIN"));
    ui.expectMessage(QStringLiteral("用户名不能为空！"), vp::ui::Ok);
    rename(page, 1, QString());
    EXPECT_EQ(cell(t, 1, 0), QStringLiteral("ADMIN"));
    // Of the five renames only "ADMIN" and "Chief" change the data. With the user added before,
    // that makes three compile requests.
    rename(page, 1, QStringLiteral("ADMIN"));  // unchanged: nothing
    rename(page, 1, QStringLiteral("Chief"));
    // The salt and digest move along with the new name, so the password still matches.
    EXPECT_TRUE(data->passwordMatches(QStringLiteral("Chief"), QStringLiteral("Ab1!xy")));
    EXPECT_FALSE(data->hasUser(QStringLiteral("ADMIN")));
    EXPECT_EQ(compile.size(), 3);

    // The password: a double click on the second column; the same password
    // changes nothing.
    page.userTable()->cellDoubleClicked(1, 0);  // the name column: no dialog
    // For a password change the same dialog runs in another mode, with the name filled in and
    // locked.
    ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [](QDialog* d) {
        auto* dlg = static_cast<CCreateUserPasswordDlg*>(d);
        EXPECT_EQ(dlg->mode(), 11);
        EXPECT_EQ(dlg->userNameEdit()->text(), QStringLiteral("Chief"));
        EXPECT_FALSE(dlg->userNameEdit()->isEnabled());
        dlg->passwordEdit()->setText(QStringLiteral("Ab1!xy"));
        dlg->confirmEdit()->setText(QStringLiteral("Ab1!xy"));
        dlg->okButton()->click();
        return int(QDialog::Rejected);
    });
    ui.expectMessage(QStringLiteral("新密码和原密码相同，密码未修改。"), vp::ui::Ok);
    page.userTable()->cellDoubleClicked(1, 1);
    EXPECT_EQ(compile.size(), 3);
    t->setCurrentCell(1, 0);
    // The name is left empty here because the dialog does not let it be edited; when a user is
    // added, it is given.
    answerPassword(ui, QString(), QStringLiteral("Cd2@zz"), QStringLiteral("Cd2@zz"));
    ui.expectMessage(QStringLiteral("密码修改成功。"), vp::ui::Ok);
    page.userPasswordAction()->trigger();
    EXPECT_TRUE(data->passwordMatches(QStringLiteral("Chief"), QStringLiteral("Cd2@zz")));
    EXPECT_EQ(compile.size(), 4);

    // The menu's entries.
    t->clearSelection();
    // With nothing selected, adding is the only entry that can be used.
    page.doUserManagerMenu(QPoint(5, t->viewport()->height() - 2));
    EXPECT_TRUE(page.userAddAction()->isEnabled());
    EXPECT_FALSE(page.userDeleteAction()->isEnabled());
    EXPECT_FALSE(page.userPasswordAction()->isEnabled());
    page.userMenu()->hide();
    t->setCurrentCell(0, 0);
    page.doUserManagerMenu(t->visualItemRect(t->item(0, 0)).center());
    EXPECT_TRUE(page.userDeleteAction()->isEnabled());
    EXPECT_TRUE(page.userPasswordAction()->isEnabled());
    page.userMenu()->hide();

    // Other keys keep their effect; Delete asks.
    t->setCurrentCell(0, 0);
    // The page handles Delete itself; the other keys must still reach the table, or moving by
    // keyboard would stop working.
    key(t, Qt::Key_Down);
    EXPECT_EQ(t->currentRow(), 1);
    t->setCurrentCell(0, 0);
    ui.expectMessage(QStringLiteral("请确认是否删除Op1用户信息?"), vp::ui::No);
    key(t, Qt::Key_Delete);
    EXPECT_EQ(t->rowCount(), 2);
    ui.expectMessage(QStringLiteral("请确认是否删除Op1用户信息?"), vp::ui::Yes);
    // The menu entry asks the same question as the key. Only the confirmed deletion counts: one
    // addition, two renames, one password and one deletion make five.
    page.userDeleteAction()->trigger();
    EXPECT_EQ(column(t, 0), QStringList({"Chief"}));
    EXPECT_FALSE(data->hasUser(QStringLiteral("Op1")));
    EXPECT_EQ(compile.size(), 5);
    EXPECT_EQ(ui.pending(), 0);
    for (const auto& r : ui.records())
        if (r.text.contains(QStringLiteral("用户名")) && r.kind == ScriptedUiHost::Kind::Message)
            EXPECT_EQ(r.title, r.text.contains(QStringLiteral("删除")) ? QStringLiteral("请确认") : QStringLiteral("警告"));
}

TEST_F(SecurityPage, UserLimitAndNoSalt)
{
    data->setUserAuth(true);
    // One below the limit of 20, so exactly one more user fits. These users are added before the
    // salt source is replaced and have proper digests.
    for (int i = 0; i < 19; ++i)
        data->addUser(QStringLiteral("u%1").arg(i), QStringLiteral("Ab1!xy"));
    COPCUASecurity page(data);
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    // Without a salt the data takes no user: none shown, no compile.
    COPCUASecurityData::setSaltSource(&noSalt);
    answerPassword(ui, QStringLiteral("Late"), QStringLiteral("Ab1!xy"), QStringLiteral("Ab1!xy"));
    ui.expectMessage(QStringLiteral("用户添加失败！"), vp::ui::Ok);
    page.doAddUser();
    EXPECT_EQ(page.userTable()->rowCount(), 19);
    page.userTable()->setCurrentCell(0, 0);
    answerPassword(ui, QString(), QStringLiteral("Zz9#zz"), QStringLiteral("Zz9#zz"));
    ui.expectMessage(QStringLiteral("密码修改失败！"), vp::ui::Ok);
    page.onModifyPassword();
    // The failed change must leave the old salt and digest in place, or the user could no longer
    // log on.
    EXPECT_TRUE(data->passwordMatches(QStringLiteral("u0"), QStringLiteral("Ab1!xy")));
    COPCUASecurityData::setSaltSource(nullptr);
    answerPassword(ui, QStringLiteral("Last"), QStringLiteral("Ab1!xy"), QStringLiteral("Ab1!xy"));
    page.doAddUser();
    EXPECT_EQ(page.userTable()->rowCount(), 20);
    // The 21st.
    ui.expectMessage(QStringLiteral("用户数量不能超过20！"), vp::ui::Ok);
    page.doAddUser();
    EXPECT_EQ(ui.records().last().title, QStringLiteral("警告"));
    EXPECT_EQ(compile.size(), 1);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, TrustedClients)
{
    const CertInfo c1 = makeCertificate(certFolder(), QStringLiteral("c1.der"), QStringLiteral("Client1"), 100);
    COPCUASecurity page(data);
    page.show();  // the tables get their real sizes
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    QTableWidget* t = page.trustClientTable();
    // The server was made before the certificate: it has none of its own.
    EXPECT_TRUE(data->getServerCertName().isEmpty());
    // A file in the certificate folder is not in the store until it is chosen.
    EXPECT_EQ(store().GetContent(QStringLiteral("Client1")), nullptr);

    choose(QStringLiteral("Client1"), false);
    page.trustAddAction()->trigger();
    EXPECT_EQ(column(t, 0), QStringList({"Client1"}));
    EXPECT_EQ(t->currentColumn(), 2);
    EXPECT_EQ(data->getTrustedClientCerts(), QStringList({"Client1"}));
    ASSERT_NE(store().GetContent(QStringLiteral("Client1")), nullptr);
    EXPECT_EQ(store().GetContent(QStringLiteral("Client1"))->cert, fileBytes(c1.filePath));
    EXPECT_EQ(compile.size(), 1);
    // The same again.
    choose(QStringLiteral("Client1"), false);
    // The duplicate is noticed only after the choice, so the dialog is expected first and the
    // message second.
    ui.expectMessage(QStringLiteral("此证书已在可信客户端中！"), vp::ui::Ok);
    page.doAddTrustClientCert();
    EXPECT_EQ(t->rowCount(), 1);

    // The menu.
    t->clearSelection();
    page.doTrustClientMenu(QPoint(5, t->viewport()->height() - 2));
    EXPECT_TRUE(page.trustAddAction()->isEnabled());
    EXPECT_FALSE(page.trustDeleteAction()->isEnabled());
    EXPECT_FALSE(page.trustExportAction()->isEnabled());
    page.trustClientMenu()->hide();
    t->selectRow(0);
    // The same point as before, now with a row selected: the entries follow the selection, not the
    // place of the click.
    page.doTrustClientMenu(QPoint(5, t->viewport()->height() - 2));
    EXPECT_TRUE(page.trustDeleteAction()->isEnabled());
    EXPECT_TRUE(page.trustExportAction()->isEnabled());
    page.trustClientMenu()->hide();

    // Another server trusts it too: deleting it here keeps the store's copy.
    COPCUA_Server* other = server(eth2);
    ASSERT_TRUE(other);
    // This server was made after the certificate file and took it as its own server certificate.
    // Clearing that name leaves the trusted list as its only use, which is what this part checks.
    other->securityData()->setServerCertName(QString());
    other->securityData()->addTrustedClientCert(QStringLiteral("Client1"));
    ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::No);
    key(t, Qt::Key_Delete);
    EXPECT_EQ(t->rowCount(), 1);
    ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::Yes);
    key(t, Qt::Key_Delete);
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_TRUE(data->getTrustedClientCerts().isEmpty());
    EXPECT_NE(store().GetContent(QStringLiteral("Client1")), nullptr);
    // One addition and one confirmed deletion. The duplicate and the deletion answered with No
    // send nothing.
    EXPECT_EQ(compile.size(), 2);
    // Added again while the other server keeps it: the store's copy serves.
    choose(QStringLiteral("Client1"), false);
    page.doAddTrustClientCert();
    EXPECT_EQ(t->rowCount(), 1);
    // Nobody else: the store lets it go.
    other->securityData()->removeTrustedClientCert(QStringLiteral("Client1"));
    t->selectRow(0);
    ui.expectMessage(QStringLiteral("确定要删除证书吗?"), vp::ui::Yes);
    page.trustDeleteAction()->trigger();
    EXPECT_EQ(store().GetContent(QStringLiteral("Client1")), nullptr);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, TrustedClientLimit)
{
    const CertInfo c = makeCertificate(certFolder(), QStringLiteral("c.der"), QStringLiteral("C"), 100, false);
    // One certificate is stored under 64 subject names, C0 to C63, since the store tells its
    // entries apart by that name. This fills the list exactly to its limit.
    for (int i = 0; i < COPCUASecurity::kMaxTrustedClients; ++i) {
        CertInfo copy = c;
        copy.subjectName = QStringLiteral("C%1").arg(i);
        ASSERT_TRUE(store().AddCert(copy));
        data->addTrustedClientCert(copy.subjectName);
    }
    COPCUASecurity page(data);
    EXPECT_EQ(page.trustClientTable()->rowCount(), 64);
    // The refusal comes before the certificate dialog, so none is expected.
    ui.expectMessage(QStringLiteral("可信客户端数量不能超过64！"), vp::ui::Ok);
    page.doAddTrustClientCert();
    EXPECT_EQ(ui.records().last().title, QStringLiteral("警告"));
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, ExportsTrustedCertificates)
{
    ProjectFolder project;
    GeneralOutput out;
    const CertInfo keyed = makeCertificate(certFolder(), QStringLiteral("k.der"), QStringLiteral("Keyed"), 100);
    const CertInfo bare = makeCertificate(certFolder(), QStringLiteral("b.der"), QStringLiteral("Bare"), 50, false);
    for (const CertInfo& c : {keyed, bare}) {
        CertInfo known;
        if (!store().LookUpCerInfo(c.subjectName, known))
            ASSERT_TRUE(store().AddCert(c));
        // The order of adding gives the rows: Keyed is row 0 and Bare row 1, as selected below.
        data->addTrustedClientCert(c.subjectName);
    }
    COPCUASecurity page(data);
    QTableWidget* t = page.trustClientTable();
    // Calling last() on an empty list is not allowed, so no output yet gives an empty string.
    const auto last = [&out] { return out.texts.isEmpty() ? QString() : out.texts.last(); };
    ui.expectMessage(QStringLiteral("请选择一个证书导出"), vp::ui::Ok);
    page.doExportTrustClientCert();

    t->selectRow(0);
    const QString der = project.path(QStringLiteral("keyed.der"));
    // The extension of the chosen file decides the format: ".der" writes the stored certificate
    // bytes as they are, ".p12" asks for a password first.
    ui.expectFile(QStringLiteral("导出证书"), {der});
    page.trustExportAction()->trigger();
    EXPECT_EQ(last(), der + QStringLiteral(" -> 导出证书成功！"));
    EXPECT_EQ(fileBytes(der), store().GetContent(QStringLiteral("Keyed"))->cert);
    EXPECT_EQ(ui.records().last().request.filter, QStringLiteral("Der Files (*.der) (*.der);;p12 Files (*.p12) (*.p12)"));
    EXPECT_TRUE(ui.records().last().request.proposedName.startsWith(QStringLiteral("Keyed_")));
    const QString p12 = project.path(QStringLiteral("keyed.p12"));
    ui.expectFile(QStringLiteral("导出证书"), {p12});
    answerPassword(ui, QStringLiteral("Tr#1pw"));
    page.doExportTrustClientCert();
    EXPECT_EQ(last(), p12 + QStringLiteral(" -> 导出证书成功！"));
    // Opening the file with an independent tool shows that it is a valid container and that the
    // password given is the one protecting it.
    EXPECT_TRUE(openSsl({QStringLiteral("pkcs12"), QStringLiteral("-in"), p12, QStringLiteral("-noout"),
                         QStringLiteral("-passin"), QStringLiteral("pass:Tr#1pw")})
                    .ok());

    // Without key: the DER filter only; ".P12" typed anyway.
    t->selectRow(1);
    // The extension is recognised in any letter case, so this counts as p12 and is refused for
    // want of a key.
    ui.expectFile(QStringLiteral("导出证书"), {project.path(QStringLiteral("bare.P12"))});
    ui.expectMessage(QStringLiteral("此证书私钥不存在，无法导出p12格式"), vp::ui::Ok);
    page.doExportTrustClientCert();
    // The message is the last record, so the file request is the one before it.
    EXPECT_EQ(ui.records().at(ui.records().size() - 2).request.filter, QStringLiteral("Der Files (*.der) (*.der)"));
    // No stored content under the name: the failure line.
    store().DelCert(QStringLiteral("Bare"));
    const QString gone = project.path(QStringLiteral("bare.der"));
    ui.expectFile(QStringLiteral("导出证书"), {gone});
    page.doExportTrustClientCert();
    EXPECT_EQ(last(), gone + QStringLiteral(" -> 导出证书失败！"));
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(project.operationLog().contains(p12 + QStringLiteral(" -> 导出证书成功！")));
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(SecurityPage, ServerCertificate)
{
    // The larger last number makes the older file, so SrvA is the one a new server takes by
    // default.
    const CertInfo first = makeCertificate(certFolder(), QStringLiteral("a.der"), QStringLiteral("SrvA"), 200);
    const CertInfo second = makeCertificate(certFolder(), QStringLiteral("b.der"), QStringLiteral("SrvB"), 100);
    // A new server of the station takes the oldest certificate with key.
    COPCUA_Server* fresh = server(eth2);
    ASSERT_TRUE(fresh);
    COPCUASecurityData* d = fresh->securityData();
    ASSERT_EQ(d->getServerCertName(), QStringLiteral("SrvA"));
    COPCUASecurity page(d);
    QSignalSpy compile(&page, &COPCUASecurity::SendProjectCompile);
    // The same certificate, unchanged: nothing.
    choose(QStringLiteral("SrvA"), true);
    page.serverCertButton()->click();
    EXPECT_EQ(compile.size(), 0);
    // Another one: shown, kept, the old one gone from the store when no
    // server names it (the first server still does here).
    data->setServerCertName(QStringLiteral("SrvA"));
    choose(QStringLiteral("SrvB"), true);
    page.doShowCertCfg();
    EXPECT_EQ(page.serverCertEdit()->text(), QStringLiteral("SrvB"));
    EXPECT_EQ(d->getServerCertName(), QStringLiteral("SrvB"));
    EXPECT_NE(store().GetContent(QStringLiteral("SrvB")), nullptr);
    EXPECT_NE(store().GetContent(QStringLiteral("SrvA")), nullptr);
    EXPECT_EQ(compile.size(), 1);
    // Setting the name on the data does not touch the store, so SrvA is removed by hand once
    // neither server names it.
    data->setServerCertName(QStringLiteral("SrvB"));
    store().DelCert(QStringLiteral("SrvA"));
    // The file of the chosen certificate changed (a new pair under the same
    // name): the store takes the new content.
    makeCertificate(certFolder(), QStringLiteral("b.der"), QStringLiteral("SrvB"), 100);
    // Makes sure the new pair really differs from the stored one; otherwise the comparison after
    // the update would prove nothing.
    ASSERT_NE(store().GetContent(QStringLiteral("SrvB"))->cert, fileBytes(second.filePath));
    CertInfo now;
    ASSERT_TRUE(CTlsHelper().ReadCertInfo(second.filePath, now));
    // The name is the same as before, yet a compile is requested: the page has to compare the
    // content, not just the name.
    page.doUpdateServerCertName(now);
    EXPECT_EQ(store().GetContent(QStringLiteral("SrvB"))->cert, fileBytes(second.filePath));
    EXPECT_EQ(compile.size(), 2);
    // Back to the first: SrvB leaves the store once nobody names it.
    data->setServerCertName(QStringLiteral("SrvA"));
    page.doUpdateServerCertName(first);
    EXPECT_EQ(store().GetContent(QStringLiteral("SrvB")), nullptr);
    EXPECT_EQ(compile.size(), 3);
    // A description whose file cannot be read: ignored.
    CertInfo broken = second;
    broken.filePath = certFolder() + QStringLiteral("/missing.der");
    page.doUpdateServerCertName(broken);
    EXPECT_EQ(d->getServerCertName(), QStringLiteral("SrvA"));
    EXPECT_EQ(compile.size(), 3);
    EXPECT_EQ(ui.pending(), 0);
}

}  // namespace

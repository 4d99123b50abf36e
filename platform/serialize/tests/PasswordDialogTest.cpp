// The POU password prompt, offscreen through the scripted UI host: the
// right password (also on a later attempt) unlocks, three wrong ones or a
// cancel do not, nothing can accept it without the password, and the typed
// text appears in no log, prompt or field afterwards.

#include <serialize/CDlgPassword.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>

#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;

namespace {

const QString kPassword = QStringLiteral("泵站Pw12");  // 8 characters, 12 GBK bytes

// Every Qt message while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    static const QStringList& lines() { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Types into the dialog and presses OK.
void enter(QDialog* d, const QString& text)
{
    auto* dlg = static_cast<CDlgPassword*>(d);
    dlg->passwordEdit()->setText(text);
    dlg->okButton()->click();
}

class Password : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_builder.pou(QStringLiteral("FUNCTION_BLOCK Secret VAR x : INT; END_VAR"), QString()).protect(QStringLiteral("Secret"), kPassword);
        ASSERT_TRUE(m_builder.ok()) << m_builder.errors().join('\n').toStdString();
        m_pou = m_builder.pouNamed(QStringLiteral("Secret"));
        m_pou->SetPOUReadOnlyOrRW(1);
        CAppGlobalFunc::SetIsOnOk(0);
    }
    void TearDown() override { CAppGlobalFunc::SetIsOnOk(0); }

    // Nothing that was typed is left anywhere the test can look.
    void expectNoTrace(const ScriptedUiHost& ui, const QStringList& typed)
    {
        for (const QString& t : typed) {
            for (const QString& line : MessageCapture::lines())
                EXPECT_FALSE(line.contains(t)) << "logged: " << line.toStdString();
            for (const auto& r : ui.records())
                EXPECT_FALSE(r.title.contains(t) || r.text.contains(t)) << "shown: " << r.text.toStdString();
        }
    }

    ProjectBuilder m_builder;
    CPOU* m_pou = nullptr;
};

}  // namespace

TEST_F(Password, RightOnTheSecondAttempt)
{
    MessageCapture capture;
    ScriptedUiHost ui;
    QString afterwards = QStringLiteral("unset");
    ui.expectDialog(QStringLiteral("CDlgPassword"), [&](QDialog* d) {
        auto* dlg = static_cast<CDlgPassword*>(d);
        EXPECT_EQ(dlg->passwordEdit()->echoMode(), QLineEdit::Password);
        enter(d, QStringLiteral("泵站pw12"));  // differs in letter case only
        EXPECT_TRUE(dlg->passwordEdit()->text().isEmpty());
        EXPECT_EQ(dlg->attemptsLeft(), 2);
        dlg->passwordEdit()->setText(kPassword);
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("serialize_CDlgPassword")).isEmpty());
        dlg->okButton()->click();
        afterwards = dlg->passwordEdit()->text();
        return int(QDialog::Rejected);  // the dialog's own result counts
    });
    ui.expectMessage(QStringLiteral("密码错误，还可以输入2次！"), vp::ui::Ok);

    EXPECT_FALSE(CAppGlobalFunc::IsPOUEditAuthority(m_pou));
    EXPECT_EQ(CDlgPassword::Ask(m_pou), 1);
    EXPECT_EQ(CAppGlobalFunc::GetIsOnOk(), 1);
    EXPECT_TRUE(m_pou->IsPasswordEntered());
    EXPECT_TRUE(CAppGlobalFunc::IsPOUEditAuthority(m_pou));
    EXPECT_EQ(m_pou->GetPOUReadOnlyOrRW(), 0);
    EXPECT_TRUE(afterwards.isEmpty());
    expectNoTrace(ui, {kPassword, QStringLiteral("泵站pw12")});
}

TEST_F(Password, ThreeWrongOrCancelGiveZero)
{
    MessageCapture capture;
    {
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
            enter(d, QStringLiteral("wrong-1"));
            enter(d, QString());
            enter(d, QStringLiteral("wrong-3"));
            EXPECT_FALSE(d->isVisible()) << "the third wrong password ends the dialog";
            return int(QDialog::Accepted);  // cannot overrule it
        });
        ui.expectMessage(QStringLiteral("还可以输入2次"), vp::ui::Ok)
            .expectMessage(QStringLiteral("还可以输入1次"), vp::ui::Ok)
            .expectMessage(QStringLiteral("密码错误次数过多"), vp::ui::Ok);
        CAppGlobalFunc::SetIsOnOk(1);
        CDlgPassword dlg(m_pou);
        EXPECT_EQ(vp::ui::host().exec(&dlg), int(QDialog::Rejected));
        EXPECT_EQ(CAppGlobalFunc::GetIsOnOk(), 0);
        expectNoTrace(ui, {QStringLiteral("wrong-1"), QStringLiteral("wrong-3")});
    }
    {
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
            auto* dlg = static_cast<CDlgPassword*>(d);
            dlg->passwordEdit()->setText(kPassword);  // typed, then cancelled
            dlg->cancelButton()->click();
            EXPECT_TRUE(dlg->passwordEdit()->text().isEmpty());
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(CDlgPassword::Ask(m_pou), 0);
    }
    {
        // A host that answers "accepted" without any password gets 0.
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Accepted); });
        EXPECT_EQ(CDlgPassword::Ask(m_pou), 0);
    }
    EXPECT_EQ(CAppGlobalFunc::GetIsOnOk(), 0);
    EXPECT_FALSE(m_pou->IsPasswordEntered());
    EXPECT_EQ(m_pou->GetPOUReadOnlyOrRW(), 1);
    EXPECT_FALSE(CAppGlobalFunc::IsPOUEditAuthority(m_pou));
}

// The comparison is against the stored digest alone: a POU with another
// digest refuses this POU's password, and without a POU nothing passes.
TEST_F(Password, OnlyTheStoredDigestDecides)
{
    ProjectBuilder other;
    other.pou(QStringLiteral("FUNCTION Other : INT VAR_INPUT a : INT; END_VAR"), QString())
        .protect(QStringLiteral("Other"), QStringLiteral("another1"));
    CPOU* pou = other.pouNamed(QStringLiteral("Other"));
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        enter(d, kPassword);
        enter(d, QStringLiteral("another1"));
        return int(QDialog::Rejected);
    });
    ui.expectMessage(QStringLiteral("还可以输入2次"), vp::ui::Ok);
    EXPECT_EQ(CDlgPassword::Ask(pou), 1);

    ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        enter(d, kPassword);
        return int(QDialog::Rejected);
    });
    ui.expectMessage(QStringLiteral("还可以输入2次"), vp::ui::Ok);
    EXPECT_EQ(CDlgPassword::Ask(nullptr), 0);
}

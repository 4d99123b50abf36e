/*
 * Tests the layer through which the program asks the user something: free functions such as
 * ui::question pass their prompt to the host that is currently set. ScriptedUiHost answers from a
 * prepared queue, ConsoleHost gives default answers and logs them, and GuiHost opens real Qt
 * dialogs. The scripted host installs itself on construction and gives way to the previous one on
 * destruction, so the scope of the object decides who answers. Tests of GuiHost block inside a
 * modal dialog and are answered from a timer. The last tests cover screen scale, cursor position
 * and lock keys.
 */
#include <common/UiHost.h>

#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

using vp::test::ScriptedUiHost;
namespace ui = vp::ui;

namespace {

// A small dialog of the kind the workbench runs modally: a name field and
// OK/Cancel; OK refuses an empty name with a warning through the seam.
class CDlgAskName : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAskName(QWidget* parent = nullptr) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("新建文件夹"));
        auto* layout = new QVBoxLayout(this);
        nameEdit = new QLineEdit(this);
        nameEdit->setObjectName(QStringLiteral("nameEdit"));
        layout->addWidget(nameEdit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        okButton = buttons->button(QDialogButtonBox::Ok);
        layout->addWidget(buttons);
        // OK leads to onOk and not straight to accept, so the name is checked before the dialog
        // can close. Cancel closes without a check.
        connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAskName::onOk);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Set only when OK succeeds, so it stays empty after a cancel.
    QString name;
    QLineEdit* nameEdit;
    QPushButton* okButton;

private slots:
    void onOk()
    {
        // A name of blanks counts as empty. Returning without accept() keeps the dialog open for
        // another try.
        if (nameEdit->text().trimmed().isEmpty()) {
            // With an empty title the ui function fills in its own, which for a warning is "警告".
            ui::warning(this, QString(), QStringLiteral("名称不能为空！"));
            return;
        }
        // Stores the trimmed text: " Pumps " becomes "Pumps".
        name = nameEdit->text().trimmed();
        accept();
    }
};

// Runs `body` while a timer answers the first modal widget that shows up
// with `answer`; the modal widget is closed in any case so that a failing
// test cannot hang.
void answerModal(const std::function<void()>& body, const std::function<void(QWidget*)>& answer)
{
    bool answered = false;
    // The body blocks in the event loop of its dialog. The timer keeps firing inside that loop,
    // which is the way in to answer it.
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !answered) {
            // Set before the answer runs, because the answer may process events itself and let the
            // timer fire again in the middle of it.
            answered = true;
            answer(modal);
        }
        // 500 ticks of 10 ms are about five seconds. After that, each further tick closes the
        // modal widget then active, so nested ones are closed one after another.
        if (++ticks > 500 && QApplication::activeModalWidget()) {
            ADD_FAILURE() << "modal widget left open";
            QApplication::activeModalWidget()->close();
        }
    });
    poll.start();
    body();
    poll.stop();
    // Also catches a body that returned without showing a modal widget.
    EXPECT_TRUE(answered);
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    // Hidden buttons and those without text, such as icon buttons, are left out.
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts << b->text();
    // The order of buttons depends on the platform style, so the texts are sorted to make them
    // comparable.
    texts.sort();
    return texts;
}

QAbstractButton* buttonWithText(QWidget* box, const QString& text)
{
    // Returns the first match whether or not it is visible, and null when there is none.
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(ScriptedUiHost, AnswersMessagesAndFileDialogsInOrder)
{
    ScriptedUiHost host;
    // Creating the object is enough; no setHost call is needed.
    EXPECT_EQ(&ui::host(), &host);
    // An expectation matches on part of the prompt: "是否保存" fits "是否保存工程？". The title counts too,
    // as the last prompt has "警告" only there. The entries are used up in the order given.
    host.expectMessage(QStringLiteral("是否保存"), ui::No)
        .expectFile(QStringLiteral("打开工程文件"), {QStringLiteral("/tmp/p/demo.vpk")})
        .expectMessage(QStringLiteral("警告"), ui::Ok);

    EXPECT_EQ(ui::question(nullptr, QString(), QStringLiteral("是否保存工程？"),
                           ui::Yes | ui::No | ui::Cancel),
              ui::No);
    ui::FileRequest open{nullptr, QStringLiteral("打开工程文件"), QStringLiteral("/tmp/p"),
                         QString(), QStringLiteral("All Project Files(*.vpk *.vlk)"), false, false};
    EXPECT_EQ(ui::host().fileDialog(open), QStringList{"/tmp/p/demo.vpk"});
    EXPECT_EQ(ui::warning(nullptr, QString(), QStringLiteral("帮助文件不存在！")), ui::Ok);

    EXPECT_EQ(host.pending(), 0);
    ASSERT_EQ(host.records().size(), 3);
    // The question was asked with an empty title, and the record shows the one that was filled in.
    EXPECT_EQ(host.records()[0].title, QStringLiteral("请确认"));
    EXPECT_EQ(host.records()[1].kind, ScriptedUiHost::Kind::File);
    EXPECT_EQ(host.records()[2].title, QStringLiteral("警告"));
    // Only messages are listed here, so the file dialog between them is skipped, though it has its
    // own record.
    EXPECT_EQ(host.messageTexts(),
              (QStringList{QStringLiteral("是否保存工程？"), QStringLiteral("帮助文件不存在！")}));
}

TEST(ScriptedUiHost, RestoresThePreviousHost)
{
    ui::ConsoleHost console;
    ui::setHost(&console);
    {
        // The inner block ends the life of the scripted host before the check that the console
        // host is back.
        ScriptedUiHost host;
        EXPECT_EQ(&ui::host(), &host);
    }
    EXPECT_EQ(&ui::host(), &console);
    ui::setHost(nullptr);
    // Setting null does not leave the program without a host: a GuiHost takes over by default.
    EXPECT_NE(dynamic_cast<ui::GuiHost*>(&ui::host()), nullptr);
}

TEST(ScriptedUiHost, UnexpectedPromptFailsTheTestAndGetsTheDefault)
{
    static int answer;
    static int pending;
    // Passes only if the statement produces exactly one non-fatal failure containing the given
    // text. The unused expectation would add a second one when the host is destroyed, so reset()
    // drops it first.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiHost host;
            host.expectMessage(QStringLiteral("另一个问题"), ui::No);
            answer = ui::question(nullptr, QString(), QStringLiteral("已经有工程打开，是否要关闭当前工程"));
            pending = host.pending();
            host.reset();
        },
        "unexpected message \"请确认\": 已经有工程打开");
    // An unmatched question still has to return something, and gets its default, here Yes, so the
    // code under test can run on.
    EXPECT_EQ(answer, ui::Yes);
    EXPECT_EQ(pending, 1);   // a prompt that does not match leaves the queue alone

    static QStringList files;
    // A file dialog has no default choice, so the empty list stands for a cancelled one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiHost host;
            files = ui::host().fileDialog({nullptr, QStringLiteral("导出证书"), {}, {}, {}, true, false});
        },
        "unexpected file dialog");
    EXPECT_TRUE(files.isEmpty());
}

TEST(ScriptedUiHost, ExpectationThatNeverCameFailsTheTest)
{
    // The failure is raised when the host is destroyed, so the host must live and end inside this
    // statement.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiHost host;
            host.expectMessage(QStringLiteral("创建工程文件夹失败"), ui::Ok);
        },
        "expected message \"创建工程文件夹失败\" never came");
}

TEST(ScriptedUiHost, ExecRunsTheHandlerOfTheDialogClass)
{
    ScriptedUiHost host;
    // The handler runs while the dialog is visible, and its return value becomes the recorded
    // answer. The warning raised from inside it is taken from the same queue, so its entry has to
    // follow this one.
    host.expectDialog(QStringLiteral("CDlgAskName"), [](QDialog* d) {
            auto* dlg = qobject_cast<CDlgAskName*>(d);
            EXPECT_TRUE(dlg->isVisible());
            // click() runs onOk at once, including the nested warning, so the state can be checked
            // on the next line.
            dlg->okButton->click();              // empty: refused with a warning
            EXPECT_TRUE(dlg->isVisible());
            dlg->nameEdit->setText(QStringLiteral(" Pumps "));
            EXPECT_FALSE(vp::test::saveScreenshot(dlg, QStringLiteral("common_ScriptedDialog")).isEmpty());
            // Now the name is valid: onOk stores it and closes the dialog before the handler
            // returns.
            dlg->okButton->click();
            return int(QDialog::Accepted);
        })
        .expectMessage(QStringLiteral("名称不能为空"), ui::Ok)
        .expectDialog(QStringLiteral("QDialog"), [](QDialog*) { return int(QDialog::Rejected); });

    CDlgAskName dialog;
    EXPECT_EQ(ui::host().exec(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.name, QStringLiteral("Pumps"));
    EXPECT_FALSE(dialog.isVisible());

    // A dialog that deletes itself on close is gone afterwards, as after exec().
    QPointer<CDlgAskName> transient = new CDlgAskName;
    transient->setAttribute(Qt::WA_DeleteOnClose);
    // The remaining entry names QDialog and still matches, so a base class name is accepted for a
    // derived dialog. The QPointer turns null once the dialog is deleted.
    EXPECT_EQ(ui::host().exec(transient), QDialog::Rejected);
    EXPECT_TRUE(transient.isNull());

    // The first dialog is listed before the warning raised within it, so records follow the order
    // in which prompts opened, not the order in which they were answered.
    ASSERT_EQ(host.records().size(), 3);
    EXPECT_EQ(host.records()[0].className, QStringLiteral("CDlgAskName"));
    EXPECT_EQ(host.records()[0].answer, QDialog::Accepted);
    EXPECT_EQ(host.records()[1].kind, ScriptedUiHost::Kind::Message);   // raised inside the dialog
    EXPECT_EQ(host.records()[2].answer, QDialog::Rejected);
}

TEST(ScriptedUiHost, UnexpectedDialogIsRejectedWithoutShowing)
{
    static bool shown;
    static int result;
    // The failure text gives both window title and class name, and the class name is what
    // expectDialog needs.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiHost host;
            CDlgAskName dialog;
            result = ui::host().exec(&dialog);
            shown = dialog.isVisible();
        },
        "unexpected dialog \"新建文件夹\" (CDlgAskName)");
    // An unexpected dialog counts as cancelled, so the calling code takes its cancel path.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(shown);
}

TEST(ScriptedUiHost, StandingAnswersServeRepeatedPromptsAfterTheQueue)
{
    ScriptedUiHost host;
    // Queue entries come first. The first prompt gets Cancel from the queue although the standing
    // answer fits the same text, and the next three get Ok.
    host.alwaysMessage(QStringLiteral("超大数组"), ui::Ok)
        .alwaysDialog(QStringLiteral("CDlgAskName"), [](QDialog* d) {
            qobject_cast<CDlgAskName*>(d)->nameEdit->setText(QStringLiteral("X"));
            return int(QDialog::Accepted);
        })
        .expectMessage(QStringLiteral("超大数组"), ui::Cancel);
    EXPECT_EQ(ui::information(nullptr, QString(), QStringLiteral("超大数组不支持展开!")), ui::Cancel);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui::information(nullptr, QString(), QStringLiteral("超大数组不支持展开!")), ui::Ok);
    CDlgAskName dialog;
    EXPECT_EQ(ui::host().exec(&dialog), QDialog::Accepted);
    // The same dialog object can be run again, and the standing handler serves it again.
    EXPECT_EQ(ui::host().exec(&dialog), QDialog::Accepted);
    // Four messages and two dialogs: standing answers are recorded like queued ones.
    EXPECT_EQ(host.records().size(), 6);
    EXPECT_EQ(host.pending(), 0);   // standing answers are never owed
}

TEST(ScriptedUiHost, TextAndPrintAnswers)
{
    ScriptedUiHost host;
    // The third argument of the second entry stands for a cancelled input: the prepared text is
    // dropped, the result is empty and ok becomes false.
    host.expectText(QStringLiteral("组名"), QStringLiteral("Group2"))
        .expectText(QStringLiteral("组名"), QStringLiteral("ignored"), false)
        .expectPrint(true);
    bool ok = false;
    EXPECT_EQ(ui::host().getText(nullptr, QStringLiteral("重命名"), QStringLiteral("组名"),
                                 QStringLiteral("Group1"), &ok),
              "Group2");
    EXPECT_TRUE(ok);
    EXPECT_EQ(ui::host().getText(nullptr, QStringLiteral("重命名"), QStringLiteral("组名"),
                                 QStringLiteral("Group1"), &ok),
              QString());
    EXPECT_FALSE(ok);
    // No printer is passed in; the scripted yes is returned without one.
    EXPECT_TRUE(ui::host().printDialog(nullptr, nullptr));
}

TEST(ConsoleHost, AnswersWithTheDefaultsAndNeverBlocks)
{
    ui::ConsoleHost console;
    struct Case {
        int buttons;
        int defaultButton;
        int expected;
    };
    // The default wins if the box offers it. Otherwise, with 0 or a button that is not there, Yes
    // is taken for Yes and No, and No for No and Cancel.
    const Case cases[] = {
        {ui::Ok, 0, ui::Ok},
        {ui::Yes | ui::No, 0, ui::Yes},
        {ui::Yes | ui::No | ui::Cancel, ui::No, ui::No},
        {ui::Ok | ui::Cancel, ui::Cancel, ui::Cancel},
        {ui::Yes | ui::No, ui::Ok, ui::Yes},   // a default the box does not offer
        {ui::No | ui::Cancel, 0, ui::No},
    };
    // The console host writes its log to stderr. The capture has to start before the first prompt
    // and end before the text can be checked.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        ui::Prompt p;
        p.icon = ui::Icon::Question;
        p.title = QStringLiteral("请确认");
        p.text = QStringLiteral("是否保存工程？");
        p.buttons = c.buttons;
        p.defaultButton = c.defaultButton;
        EXPECT_EQ(console.message(p), c.expected) << c.buttons << "/" << c.defaultButton;
    }
    EXPECT_TRUE(console.fileDialog({nullptr, QStringLiteral("另存为"), QStringLiteral("/tmp"),
                                    QStringLiteral("a.vpk"), {}, true, false})
                    .isEmpty());
    CDlgAskName dialog;
    // The dialog is refused and stays hidden, so a run without a user cannot get stuck on it.
    EXPECT_EQ(console.exec(&dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // Starts as true so that the false checked below can only come from getText.
    bool ok = true;
    EXPECT_EQ(console.getText(nullptr, QStringLiteral("重命名"), QStringLiteral("组名"),
                              QStringLiteral("G"), &ok),
              QString());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(console.printDialog(nullptr, nullptr));
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    // An entry holds the question and the label of the button chosen, here "是" for Yes.
    EXPECT_TRUE(log.contains(QStringLiteral("是否保存工程？ -> 是"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("CDlgAskName"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("另存为"))) << log.toStdString();
}

TEST(GuiHost, MessageBoxButtonsAreRelabelled)
{
    ui::GuiHost gui;
    // Needed because the cases call the free functions, which go to the current host. It is unset
    // at the end, before gui goes out of scope.
    ui::setHost(&gui);
    struct Case {
        std::function<int()> ask;
        QString title;
        QStringList buttons;
        QString press;
        int expected;
    };
    // Each case holds the call, the title and buttons it should produce, the button to press and
    // the answer expected. The labels are listed in sorted order to match buttonTexts.
    const Case cases[] = {
        {[] { return ui::question(nullptr, QString(), QStringLiteral("是否保存工程？"),
                                  ui::Yes | ui::No | ui::Cancel); },
         QStringLiteral("请确认"), {"取消", "否", "是"}, QStringLiteral("否"), ui::No},
        {[] { return ui::information(nullptr, QString(), QStringLiteral("创建工程文件夹失败！")); },
         QStringLiteral("提示"), {"确定"}, QStringLiteral("确定"), ui::Ok},
        {[] { return ui::warning(nullptr, QStringLiteral("自定义"), QStringLiteral("菜单文件不存在！")); },
         QStringLiteral("自定义"), {"确定"}, QStringLiteral("确定"), ui::Ok},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a box that was never answered does not pass.
        int answer = -1;
        answerModal([&] { answer = c.ask(); },
                    [&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        // An ASSERT leaves only this lambda. The test itself goes on, the box is
                        // closed by answerModal's time limit, and the final setHost is still
                        // reached.
                        ASSERT_NE(box, nullptr);
                        EXPECT_EQ(box->windowTitle(), c.title);
                        EXPECT_EQ(buttonTexts(box), c.buttons);
                        vp::test::saveScreenshot(box, QStringLiteral("common_GuiHost_box%1").arg(n++));
                        QAbstractButton* press = buttonWithText(box, c.press);
                        ASSERT_NE(press, nullptr);
                        press->click();
                    });
        EXPECT_EQ(answer, c.expected) << c.title.toStdString();
    }
    ui::setHost(nullptr);
}

TEST(GuiHost, QuestionWithoutCloseButtonKeepsItsFlags)
{
    ui::GuiHost gui;
    ui::Prompt p;
    p.icon = ui::Icon::Question;
    p.title = QStringLiteral("请确认");
    p.text = QStringLiteral("是否保存库？");
    p.buttons = ui::Yes | ui::No;
    // With CustomizeWindowHint Qt adds no buttons of its own, so leaving out WindowCloseButtonHint
    // gives a box without a close button.
    p.flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    int answer = -1;
    // Calls the host object directly, so it need not be installed with setHost.
    answerModal([&] { answer = gui.message(p); },
                [](QWidget* modal) {
                    EXPECT_FALSE(modal->windowFlags() & Qt::WindowCloseButtonHint);
                    // The prompt names no default button, and Yes is expected to be chosen.
                    EXPECT_EQ(qobject_cast<QMessageBox*>(modal)->defaultButton()->text(),
                              QStringLiteral("是"));
                    buttonWithText(modal, QStringLiteral("是"))->click();
                });
    EXPECT_EQ(answer, ui::Yes);
}

TEST(GuiHost, InputBoxButtonsAreRelabelled)
{
    ui::GuiHost gui;
    bool ok = false;
    QString text;
    answerModal([&] { text = gui.getText(nullptr, QStringLiteral("重命名"), QStringLiteral("组名"),
                                         QStringLiteral("Group1"), &ok); },
                [](QWidget* modal) {
                    auto* input = qobject_cast<QInputDialog*>(modal);
                    ASSERT_NE(input, nullptr);
                    EXPECT_EQ(buttonTexts(input), (QStringList{"取消", "确定"}));
                    // Replaces the suggested "Group1", so the result shows that the edited text is
                    // returned and not the initial one.
                    input->setTextValue(QStringLiteral("Group2"));
                    buttonWithText(input, QStringLiteral("确定"))->click();
                });
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "Group2");
}

TEST(GuiHost, FolderRequestKeepsTheLinkShowsDetailsAndRelabelsAccept)
{
    // A folder reached through a symbolic link is answered under the link's
    // own path, in the detail view, with the accept button the request names.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString real = tmp.filePath(QStringLiteral("real"));
    const QString link = tmp.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(real));
    // Both names lie in the temporary folder, and "link" points to "real", so two paths lead to
    // the same folder.
    ASSERT_TRUE(QFile::link(real, link));

    ui::GuiHost gui;
    ui::FileRequest r;
    r.caption = QStringLiteral("浏览文件夹");
    r.dir = tmp.path();
    r.directory = true;
    r.detailView = true;
    // With links resolved the answer would be the path of "real", and the comparisons below would
    // fail.
    r.resolveSymlinks = false;
    r.acceptLabel = QStringLiteral("确定");
    QStringList chosen;
    // Calls the dialog through the host object, and answerModal works on it from inside its event
    // loop.
    answerModal([&] { chosen = gui.fileDialog(r); },
                [&](QWidget* modal) {
                    auto* dialog = qobject_cast<QFileDialog*>(modal);
                    ASSERT_NE(dialog, nullptr);
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("浏览文件夹"));
                    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
                    EXPECT_TRUE(dialog->testOption(QFileDialog::DontResolveSymlinks));
                    EXPECT_EQ(dialog->viewMode(), QFileDialog::Detail);
                    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("确定"));
                    // The user types the link's name into the dialog's name field:
                    // a selection made in code is dropped while the dialog is still
                    // listing its folder or while that field has the focus.
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    // The field is found by the object name it has in Qt's own file dialog; a
                    // native system dialog would have no such child.
                    ASSERT_NE(name, nullptr);
                    name->setFocus(Qt::OtherFocusReason);
                    // Selecting all first makes the typed name replace whatever the field already
                    // contains.
                    name->selectAll();
                    QTest::keyClicks(name, QStringLiteral("link"));
                    const QStringList files = dialog->selectedFiles();
                    ASSERT_EQ(files.size(), 1);
                    // cleanPath tidies separators but does not follow links, so "link" and "real"
                    // remain different.
                    EXPECT_EQ(QDir::cleanPath(files.first()), QDir::cleanPath(link));
                    vp::test::saveScreenshot(dialog, QStringLiteral("common_GuiHost_folder"));
                    QAbstractButton* accept = buttonWithText(dialog, QStringLiteral("确定"));
                    ASSERT_NE(accept, nullptr);
                    accept->click();
                });
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(QDir::cleanPath(chosen.first()), QDir::cleanPath(link));

    // Cancelled: no folder.
    answerModal([&] { chosen = gui.fileDialog(r); }, [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // The variable still held the first choice, so an empty list shows that cancelling overwrote
    // it.
    EXPECT_TRUE(chosen.isEmpty());
}

TEST(Seams, ScreenScaleIsPinnedByTheEnvironment)
{
    const QByteArray saved = qgetenv("VP_SCREEN_SCALE");
    // The variable is read at each call and not remembered, so the changes below take effect at
    // once.
    qputenv("VP_SCREEN_SCALE", "1.5");
    EXPECT_DOUBLE_EQ(ui::screenScale(), 1.5);
    qputenv("VP_SCREEN_SCALE", "nonsense");
    // Text that is not a number is ignored and the screen decides: its logical DPI divided by 96,
    // so 144 DPI would give 1.5.
    const double fromScreen = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
    EXPECT_DOUBLE_EQ(ui::screenScale(), fromScreen);
    // Without the variable the result is the same as with an unusable one.
    qunsetenv("VP_SCREEN_SCALE");
    EXPECT_DOUBLE_EQ(ui::screenScale(), fromScreen);
    qputenv("VP_SCREEN_SCALE", saved);
}

TEST(Seams, CursorAndLockKeys)
{
    // Setting and reading the position go through the same layer, so the value must come back
    // unchanged.
    ui::setCursorPos(QPoint(123, 45));
    EXPECT_EQ(ui::cursorPos(), QPoint(123, 45));

    const ui::LockKeys none = ui::lockKeys();   // no keyboard state offscreen
    EXPECT_FALSE(none.caps || none.num || none.scroll);
    // The override replaces all three states at once. Num differs from the other two, so a mix-up
    // with it would show.
    ui::setLockKeysOverride(ui::LockKeys{true, false, true});
    EXPECT_TRUE(ui::lockKeys().caps);
    EXPECT_FALSE(ui::lockKeys().num);
    EXPECT_TRUE(ui::lockKeys().scroll);
    // An empty optional removes the override. It is shared state and would otherwise carry over
    // into later tests.
    ui::setLockKeysOverride(std::nullopt);
    EXPECT_FALSE(ui::lockKeys().caps);
}

#include "UiHostTest.moc"

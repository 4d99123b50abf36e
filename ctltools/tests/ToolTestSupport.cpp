#include "ToolTestSupport.h"

#include "CtlLinkTestSeam.h"
#include "IpAddrEdit.h"
#include "Selection.h"

#include <testsupport/Screenshot.h>

#include <ctllink/ControllerLink.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

namespace tooltest {

namespace {

// Long enough for a loaded machine, short enough that a lost reply ends a
// test well inside its time-out.
constexpr int kReplyWaitMs = 10000;

} // namespace

PromptRecorder::PromptRecorder()
{
    m_previous = vptools::setPromptFunction([this](vptools::Prompt& p) { return answer(p); });
}

PromptRecorder::~PromptRecorder()
{
    vptools::setPromptFunction(m_previous);
    EXPECT_FALSE(pending()) << "answers left unused";
}

QStringList PromptRecorder::texts() const
{
    QStringList out;
    for (const PromptRecord& r : m_records)
        out.append(r.text);
    return out;
}

vptools::PromptAnswer PromptRecorder::answer(vptools::Prompt& p)
{
    VPToolsDlg* main = vptools::mainDialog();
    m_records.push_back({p.kind, p.icon, p.title, p.text, main ? main->isEnabled() : true});
    if (onPrompt)
        onPrompt(p);
    vptools::PromptAnswer a;
    switch (p.kind) {
    case vptools::PromptKind::Message:
        a.result = QMessageBox::Ok;
        break;
    case vptools::PromptKind::Question:
        if (m_questions.empty()) {
            ADD_FAILURE() << "unexpected question: " << p.text.toStdString();
            a.result = QMessageBox::No;
        } else {
            a.result = m_questions.front() ? QMessageBox::Yes : QMessageBox::No;
            m_questions.pop_front();
        }
        break;
    case vptools::PromptKind::OpenFile:
    case vptools::PromptKind::Folder:
        if (m_files.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << p.title.toStdString();
        } else {
            a.path = m_files.front();
            m_files.pop_front();
        }
        break;
    case vptools::PromptKind::Dialog: {
        QDialog* dialog = p.dialog;
        if (m_dialogs.empty() || !dialog) {
            ADD_FAILURE() << "unexpected dialog: " << p.title.toStdString();
            a.result = QDialog::Rejected;
            break;
        }
        auto handler = std::move(m_dialogs.front());
        m_dialogs.pop_front();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        const int result = handler(dialog);
        if (dialog->isVisible())
            dialog->done(result);
        a.result = dialog->result();
        break;
    }
    }
    return a;
}

bool waitFor(const std::function<bool()>& done, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool waitForTimeout(QTimer* timer, int boundMs)
{
    if (!timer || !timer->isActive())
        return false;
    // Connected after the program's own handlers, so it hears of the
    // timeout when they are done.
    QSignalSpy tick(timer, &QTimer::timeout);
    return tick.wait(boundMs);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void typeInto(QLineEdit* edit, const QString& text)
{
    QTest::keyClicks(edit, text);
}

QString shot(QWidget* widget, const QString& name)
{
    const QString path = vp::test::saveScreenshot(widget, QStringLiteral("vptools_") + name);
    EXPECT_FALSE(path.isEmpty()) << name.toStdString();
    return path;
}

ToolFixture::ToolFixture()
{
    qputenv("VP_PROGRAM_DIR", QFile::encodeName(m_programDir.path()));
    ctllink::testseam::setReplyWaitOverride(kReplyWaitMs);
    ctllink::testseam::setExchangeTimeoutOverride(kReplyWaitMs);
}

ToolFixture::~ToolFixture()
{
    m_dialog.reset();
    qunsetenv("VP_PROGRAM_DIR");
    ctllink::testseam::setReplyWaitOverride(0);
    ctllink::testseam::setExchangeTimeoutOverride(0);
}

void ToolFixture::TearDown()
{
    // A job a failed test left running ends before the dialog goes.
    if (m_dialog)
        waitFor([&] { return !m_dialog->jobRunning(); });
    m_dialog.reset();
    QervResetTransInfo();
}

VPToolsDlg* ToolFixture::dialog()
{
    return m_dialog.get();
}

void ToolFixture::buildDialog(int port)
{
    m_dialog = std::make_unique<VPToolsDlg>(nullptr);
    m_dialog->findChild<IpAddrEdit*>(QStringLiteral("CtrlIpAddr"))->setText(QStringLiteral("127.0.0.1"));
    setCurrentControllerPort(port);
    m_dialog->show();
    QApplication::setActiveWindow(m_dialog.get());
    settle();
}

void ToolFixture::selectModel(const QString& model, int port)
{
    auto* box = m_dialog->findChild<QComboBox*>(QStringLiteral("ControlType"));
    box->setCurrentText(model);
    setCurrentControllerPort(port);
    settle();
}

QWidget* ToolFixture::tab(int index) const
{
    return m_dialog->tabs()->widget(index);
}

void ToolFixture::showTab(int index)
{
    m_dialog->tabs()->setCurrentIndex(index);
    settle();
}

void ToolFixture::writeConfig(const QByteArray& text)
{
    QFile file(m_programDir.path() + QStringLiteral("/PLC_Config.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace tooltest

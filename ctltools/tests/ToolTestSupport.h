#pragma once
// Fixtures of the maintenance tool's tests: a recorder that answers every
// prompt of the tool (message boxes, the question, file and folder dialogs,
// the tool's own dialogs), a wait that keeps the event loop running, the main
// dialog built in a temporary program folder with the library's waits
// shortened, and screenshots.

#include "Prompts.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QLineEdit;
class QWidget;
class VPToolsDlg;

namespace tooltest {

struct PromptRecord
{
    vptools::PromptKind kind;
    QMessageBox::Icon icon;
    QString title;
    QString text;
    bool dialogEnabled;  // whether the main dialog was enabled when it came
};

// Installs itself as the tool's prompt function for its lifetime. Messages
// are answered OK; questions, files and dialogs from queues (an unexpected
// one fails the test and is answered "no", nothing, rejected).
class PromptRecorder
{
public:
    PromptRecorder();
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    void answerQuestion(bool yes) { m_questions.push_back(yes); }
    void answerFile(const QString& path) { m_files.push_back(path); }
    // The handler fills the dialog and ends it (clicking its buttons); its
    // return value is the result when the dialog is still open afterwards.
    void answerDialog(std::function<int(QDialog*)> handler) { m_dialogs.push_back(std::move(handler)); }

    const std::vector<PromptRecord>& records() const { return m_records; }
    QStringList texts() const;
    QString lastText() const { return m_records.empty() ? QString() : m_records.back().text; }
    void clear() { m_records.clear(); }
    // Told every prompt as it comes, before it is answered.
    std::function<void(const vptools::Prompt&)> onPrompt;
    bool pending() const { return !m_questions.empty() || !m_files.empty() || !m_dialogs.empty(); }

private:
    vptools::PromptAnswer answer(vptools::Prompt& p);

    vptools::PromptFunction m_previous;
    std::vector<PromptRecord> m_records;
    std::deque<bool> m_questions;
    std::deque<QString> m_files;
    std::deque<std::function<int(QDialog*)>> m_dialogs;
};

// Keeps the event loop running until `done` holds, or gives up after a
// generous bound (a failure, not a measurement).
bool waitFor(const std::function<bool()>& done, int boundMs = 60000);
// Lets queued events run for a moment.
void settle();
// Waits for the next timeout of a timer the program runs: when it returns
// true, the handlers the program connected to the timer have run for it.
bool waitForTimeout(QTimer* timer, int boundMs = 5000);

// Types `text` into a line edit key by key, as a user would.
void typeInto(QLineEdit* edit, const QString& text);

QString shot(QWidget* widget, const QString& name);

// The main dialog in a temporary program folder (no PLC_Config.ini unless
// the test writes one first), pointed at 127.0.0.1 and `port`; the library's
// waits shortened for the test's length.
class ToolFixture : public ::testing::Test
{
protected:
    ToolFixture();
    ~ToolFixture() override;
    void TearDown() override;

    // Builds the dialog (after the test wrote what the program folder holds).
    VPToolsDlg* dialog();
    void buildDialog(int port);
    // Chooses a model in the connection bar; the port is set again.
    void selectModel(const QString& model, int port);
    template <typename Page>
    Page* page() const;
    QWidget* tab(int index) const;
    void showTab(int index);
    void writeConfig(const QByteArray& text);
    QString programDir() const { return m_programDir.path(); }

    PromptRecorder prompts;
    QTemporaryDir m_programDir;
    std::unique_ptr<VPToolsDlg> m_dialog;
};

} // namespace tooltest

#include "VPToolsDlg.h"

#include <QTabWidget>

namespace tooltest {

template <typename Page>
Page* ToolFixture::page() const
{
    for (int i = 0; m_dialog && i < m_dialog->tabs()->count(); ++i) {
        if (auto* p = qobject_cast<Page*>(m_dialog->tabs()->widget(i)))
            return p;
    }
    return nullptr;
}

} // namespace tooltest

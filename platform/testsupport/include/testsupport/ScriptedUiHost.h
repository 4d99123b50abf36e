#pragma once

#include <common/UiHost.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vp::test {

// A vp::ui::Host for tests: answers the prompts of the code under test from
// a queue of expectations, in order, and records every prompt.
//
//   vp::test::ScriptedUiHost ui;                  // installs itself
//   ui.expectMessage("是否保存", vp::ui::No)
//     .expectFile("打开工程文件", {path})
//     .expectDialog("CDlgNewFolder", [](QDialog* d) { ...; return QDialog::Accepted; });
//
// A prompt is answered by the front expectation when that one is of the
// same kind and matches: a message by a substring of its title or text, a
// file dialog or an input box by a substring of its caption or title (or
// label), a dialog by its class name. Anything else is unexpected: it gets
// the default answer (default button, no file, rejected, no text, no print)
// and fails the running test. Expectations still queued when the host is
// destroyed fail the test as well. Standing answers (always...) serve
// prompts that may come any number of times, after the queue is asked.
class ScriptedUiHost : public vp::ui::Host {
public:
    enum class Kind { Message, File, Dialog, Text, Print };

    struct Record {
        Kind kind;
        QString title;       // message title, file caption, input title
        QString text;        // message text, input label, file dir/name
        QString className;   // the dialog's class (Dialog only)
        int answer = 0;      // button, dialog result, or 1/0 for ok/cancel
        QStringList files;   // the files answered (File only)
        bool expected = true;
        // The file dialog's whole request (File only); its parent may be
        // gone by the time a test reads it.
        vp::ui::FileRequest request;
        // The message box as asked for (Message only): its buttons and
        // window flags.
        vp::ui::Prompt prompt;
    };

    using DialogHandler = std::function<int(QDialog*)>;

    // Installs itself as the host; the destructor puts the previous one back.
    ScriptedUiHost();
    ~ScriptedUiHost() override;

    ScriptedUiHost(const ScriptedUiHost&) = delete;
    ScriptedUiHost& operator=(const ScriptedUiHost&) = delete;

    ScriptedUiHost& expectMessage(const QString& match, int button);
    ScriptedUiHost& expectFile(const QString& match, const QStringList& files);
    // The dialog is shown, the handler fills it in (it may click its buttons)
    // and returns QDialog::Accepted or Rejected; a dialog still open after
    // the handler is closed with that result. An override of the dialog's
    // exec() does not run.
    ScriptedUiHost& expectDialog(const QString& className, DialogHandler handler);
    ScriptedUiHost& expectText(const QString& match, const QString& answer, bool ok = true);
    // An accepted print dialog with a file name prints into that PDF file.
    ScriptedUiHost& expectPrint(bool accept, const QString& pdfFile = QString());

    ScriptedUiHost& alwaysMessage(const QString& match, int button);
    ScriptedUiHost& alwaysDialog(const QString& className, DialogHandler handler);

    const QList<Record>& records() const;
    // Message texts seen so far, in order.
    QStringList messageTexts() const;
    int pending() const;
    // Forgets the queue (without failing) and the records.
    void reset();

    int message(const vp::ui::Prompt&) override;
    QStringList fileDialog(const vp::ui::FileRequest&) override;
    int exec(QDialog* dialog) override;
    QString getText(QWidget* parent, const QString& title, const QString& label,
                    const QString& text, bool* ok) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;

private:
    struct Expectation;
    struct State;

    ScriptedUiHost& add(bool standing, Expectation e);
    // Finds the expectation that answers a prompt: the front of the queue,
    // else a standing answer. Removes it from the queue.
    bool take(Kind kind, const std::function<bool(const Expectation&)>& matches, Expectation& out);
    // Records a prompt; an unexpected one also fails the running test.
    int record(const Record& record);

    std::unique_ptr<State> d;
};

const char* kindName(ScriptedUiHost::Kind kind);

} // namespace vp::test

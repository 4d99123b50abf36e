/*
 * Answers an application's prompts from a script, so that tests run without a user. While an
 * object lives it is the current vp::ui host; a prompt is turned into a Record, matched against
 * the scripted answers, logged and answered. Ordered expectations are used up from the front of a
 * queue, while standing ones can answer any number of prompts. An unscripted prompt and a queued
 * expectation still unused at destruction both become test failures.
 */
#include <testsupport/ScriptedUiHost.h>

#include <QDialog>
#include <QPointer>
#include <QPrinter>
#include <QDir>

#include <gtest/gtest.h>

namespace vp::test {

// One scripted answer; which fields count depends on kind. For a message, answer is the button;
// for text and print prompts it is 1 for accepted and 0 for refused. text holds the typed answer
// or the PDF path. The expect and always functions fill this by position, so the field order
// matters.
struct ScriptedUiHost::Expectation {
    Kind kind = Kind::Message;
    QString match;
    int answer = 0;
    QStringList files;
    QString text;
    DialogHandler handler;
};

struct ScriptedUiHost::State {
    // The host that was current at construction, put back by the destructor.
    vp::ui::Host* previous = nullptr;
    QList<Expectation> queue;
    QList<Expectation> standing;
    QList<Record> records;
};

namespace {

bool contains(const QString& haystack, const QString& needle)
{
    // An empty pattern matches every prompt; otherwise the comparison is case-sensitive.
    return needle.isEmpty() || haystack.contains(needle);
}

std::string describe(const ScriptedUiHost::Record& r)
{
    QString what = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(kindName(r.kind)), r.title);
    if (!r.className.isEmpty())
        what += QStringLiteral(" (%1)").arg(r.className);
    if (!r.text.isEmpty())
        what += QStringLiteral(": %1").arg(r.text);
    return what.toStdString();
}

} // namespace

const char* kindName(ScriptedUiHost::Kind kind)
{
    switch (kind) {
    case ScriptedUiHost::Kind::Message: return "message";
    case ScriptedUiHost::Kind::File: return "file dialog";
    case ScriptedUiHost::Kind::Dialog: return "dialog";
    case ScriptedUiHost::Kind::Text: return "input box";
    case ScriptedUiHost::Kind::Print: return "print dialog";
    }
    // Reached only by a value outside the enumerators.
    return "prompt";
}

ScriptedUiHost::ScriptedUiHost()
    : d(std::make_unique<State>())
{
    // Must be read before setHost(this), or the destructor would put this object back instead of
    // the earlier host.
    d->previous = &vp::ui::host();
    vp::ui::setHost(this);
}

ScriptedUiHost::~ScriptedUiHost()
{
    // Only the queue is checked: a standing expectation may go unused.
    for (const Expectation& e : qAsConst(d->queue))
        ADD_FAILURE() << "expected " << kindName(e.kind) << " \"" << e.match.toStdString()
                      << "\" never came";
    vp::ui::setHost(d->previous);
}

ScriptedUiHost& ScriptedUiHost::add(bool standing, Expectation e)
{
    (standing ? d->standing : d->queue).append(std::move(e));
    return *this;
}

ScriptedUiHost& ScriptedUiHost::expectMessage(const QString& match, int button)
{
    return add(false, {Kind::Message, match, button, {}, {}, {}});
}

ScriptedUiHost& ScriptedUiHost::expectFile(const QString& match, const QStringList& files)
{
    return add(false, {Kind::File, match, 0, files, {}, {}});
}

ScriptedUiHost& ScriptedUiHost::expectDialog(const QString& className, DialogHandler handler)
{
    return add(false, {Kind::Dialog, className, 0, {}, {}, std::move(handler)});
}

ScriptedUiHost& ScriptedUiHost::expectText(const QString& match, const QString& answer, bool ok)
{
    return add(false, {Kind::Text, match, ok ? 1 : 0, {}, answer, {}});
}

ScriptedUiHost& ScriptedUiHost::expectPrint(bool accept, const QString& pdfFile)
{
    // No pattern is stored, since a print request is matched by kind alone; the PDF path travels
    // in the text field.
    return add(false, {Kind::Print, {}, accept ? 1 : 0, {}, pdfFile, {}});
}

ScriptedUiHost& ScriptedUiHost::alwaysMessage(const QString& match, int button)
{
    return add(true, {Kind::Message, match, button, {}, {}, {}});
}

ScriptedUiHost& ScriptedUiHost::alwaysDialog(const QString& className, DialogHandler handler)
{
    return add(true, {Kind::Dialog, className, 0, {}, {}, std::move(handler)});
}

const QList<ScriptedUiHost::Record>& ScriptedUiHost::records() const
{
    return d->records;
}

QStringList ScriptedUiHost::messageTexts() const
{
    QStringList texts;
    for (const Record& r : qAsConst(d->records))
        if (r.kind == Kind::Message)
            texts.append(r.text);
    return texts;
}

int ScriptedUiHost::pending() const
{
    return d->queue.size();
}

void ScriptedUiHost::reset()
{
    // Dropping the queue also drops the failures the destructor would report for it. The object
    // stays installed as host.
    d->queue.clear();
    d->standing.clear();
    d->records.clear();
}

// Only the front of the queue is tried, which enforces the order. With a message and then a file
// dialog queued, a file dialog that comes first does not match and can be answered only by a
// standing expectation. When false is returned, out is unchanged.
bool ScriptedUiHost::take(Kind kind, const std::function<bool(const Expectation&)>& matches,
                          Expectation& out)
{
    if (!d->queue.isEmpty() && d->queue.front().kind == kind && matches(d->queue.front())) {
        out = d->queue.takeFirst();
        return true;
    }
    for (const Expectation& e : qAsConst(d->standing)) {
        if (e.kind == kind && matches(e)) {
            // Copied, not removed, so it can answer again; of several matches the first one added
            // wins.
            out = e;
            return true;
        }
    }
    return false;
}

int ScriptedUiHost::record(const Record& r)
{
    // An unscripted prompt fails the test but does not stop it, as the caller still gets a default
    // answer.
    if (!r.expected)
        ADD_FAILURE() << "unexpected " << describe(r) << " (answered with its default)";
    d->records.append(r);
    // exec uses this index to fill in the dialog's result later.
    return d->records.size() - 1;
}

int ScriptedUiHost::message(const vp::ui::Prompt& p)
{
    Record r{Kind::Message, p.title, p.text, {}, 0, {}, true, {}, p};
    Expectation e;
    r.expected = take(Kind::Message,
                      [&p](const Expectation& x) {
                          return contains(p.title, x.match) || contains(p.text, x.match);
                      },
                      e);
    r.answer = r.expected ? e.answer : vp::ui::defaultAnswer(p);
    record(r);
    return r.answer;
}

QStringList ScriptedUiHost::fileDialog(const vp::ui::FileRequest& f)
{
    Record r{Kind::File, f.caption, QDir(f.dir).filePath(f.proposedName), {}, 0, {}, true, f, {}};
    Expectation e;
    r.expected = take(Kind::File,
                      [&f](const Expectation& x) { return contains(f.caption, x.match); }, e);
    if (r.expected)
        r.files = e.files;
    // An empty file list, whether scripted or left by an unexpected request, counts as cancelled.
    r.answer = r.files.isEmpty() ? 0 : 1;
    record(r);
    return r.files;
}

int ScriptedUiHost::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    Record r{Kind::Dialog, dialog->windowTitle(), {},
             QString::fromLatin1(dialog->metaObject()->className()), QDialog::Rejected, {}, true, {}, {}};
    Expectation e;
    r.expected = take(Kind::Dialog,
                      [dialog](const Expectation& x) {
                          // inherits also accepts the name of a base class, so "QDialog" matches
                          // any dialog.
                          return dialog->inherits(x.match.toLatin1().constData());
                      },
                      e);
    // Recorded before the handler runs, so that prompts the handler causes
    // come after it.
    const int at = record(r);
    // The handler may delete the dialog. The guard is then null and the value from runWithoutLoop
    // stands.
    QPointer<QDialog> guard(dialog);
    int result = r.expected
        ? vp::ui::runWithoutLoop(dialog, true, e.handler)
        : vp::ui::runWithoutLoop(dialog, false, [](QDialog*) { return int(QDialog::Rejected); });
    // exec() answers the result done() finally set; a dialog may override
    // done() and refuse the answer it was given.
    if (guard)
        result = guard->result();
    // The handler may have called reset(), which empties the list, so the index is checked before
    // use.
    if (at < d->records.size())
        d->records[at].answer = result;
    return result;
}

QString ScriptedUiHost::getText(QWidget*, const QString& title, const QString& label,
                                const QString&, bool* ok)
{
    Record r{Kind::Text, title, label, {}, 0, {}, true, {}, {}};
    Expectation e;
    r.expected = take(Kind::Text,
                      [&](const Expectation& x) {
                          return contains(title, x.match) || contains(label, x.match);
                      },
                      e);
    r.answer = r.expected ? e.answer : 0;
    record(r);
    if (ok)
        *ok = r.answer != 0;
    // A refused box answers a null string even when an answer text was scripted.
    return r.answer ? e.text : QString();
}

bool ScriptedUiHost::printDialog(QPrinter* printer, QWidget*)
{
    Record r{Kind::Print, {}, {}, {}, 0, {}, true, {}, {}};
    Expectation e;
    r.expected = take(Kind::Print, [](const Expectation&) { return true; }, e);
    r.answer = r.expected ? e.answer : 0;
    // Only an accepted request with a path redirects the printer; its record then carries that
    // path as text.
    if (r.answer && printer && !e.text.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(e.text);
        r.text = e.text;
    }
    record(r);
    return r.answer != 0;
}

} // namespace vp::test

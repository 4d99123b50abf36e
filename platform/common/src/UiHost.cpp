/*
 * Sends message boxes, file choosers, dialogs, text input and printing through one replaceable
 * Host, so the same calling code can run with or without a user. The message functions pack their
 * arguments into a Prompt and hand it to host(), which is the object given to setHost or else a
 * built-in GuiHost. GuiHost opens real Qt dialogs and waits for them; ConsoleHost writes a line to
 * stderr and answers at once, with the default button or as cancelled. Both take their button
 * choices from kButtons and defaultAnswer.
 */
#include <common/UiHost.h>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>

#include <cstdio>

namespace vp::ui {

namespace {

Host* g_host = nullptr;

// Ties one button bit to its Qt counterpart and its label. A prompt can hold several such bits at
// once, so the table is walked to split them.
struct ButtonInfo {
    Button button;
    QMessageBox::StandardButton standard;
    const char* label;
};

// The order is also the order of preference for the default answer.
const ButtonInfo kButtons[] = {
    {Ok, QMessageBox::Ok, "确定"},
    {Yes, QMessageBox::Yes, "是"},
    {No, QMessageBox::No, "否"},
    {Cancel, QMessageBox::Cancel, "取消"},
};

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Info: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

const char* iconName(Icon icon)
{
    switch (icon) {
    case Icon::Info: return "information";
    case Icon::Warning: return "warning";
    case Icon::Critical: return "critical";
    case Icon::Question: return "question";
    }
    return "message";
}

QString buttonLabel(int button)
{
    for (const ButtonInfo& b : kButtons)
        if (b.button == button)
            return QString::fromUtf8(b.label);
    return QStringLiteral("?");
}

void logLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

int boxMessage(Icon icon, QWidget* parent, const QString& title, const QString& fallbackTitle,
               const QString& text, int buttons)
{
    Prompt p;
    p.icon = icon;
    p.title = title.isEmpty() ? fallbackTitle : title;
    p.text = text;
    p.buttons = buttons;
    p.parent = parent;
    return host().message(p);
}

} // namespace

Host::~Host() = default;

Host& host()
{
    static GuiHost gui;
    return g_host ? *g_host : gui;
}

void setHost(Host* h)
{
    // The pointer is borrowed and not deleted here, so the host must outlive its use; null brings
    // the built-in GuiHost back.
    g_host = h;
}

int information(QWidget* parent, const QString& title, const QString& text)
{
    return boxMessage(Icon::Info, parent, title, QStringLiteral("提示"), text, Ok);
}

int warning(QWidget* parent, const QString& title, const QString& text)
{
    return boxMessage(Icon::Warning, parent, title, QStringLiteral("警告"), text, Ok);
}

int question(QWidget* parent, const QString& title, const QString& text, int buttons)
{
    return boxMessage(Icon::Question, parent, title, QStringLiteral("请确认"), text, buttons);
}

int defaultAnswer(const Prompt& prompt)
{
    // A requested default counts only if the prompt offers it. Otherwise the table order decides:
    // Yes | No gives Yes, No | Cancel gives No, and a prompt with no known button gives Ok.
    if (prompt.defaultButton && (prompt.buttons & prompt.defaultButton) == prompt.defaultButton)
        return prompt.defaultButton;
    for (const ButtonInfo& b : kButtons)
        if (prompt.buttons & b.button)
            return b.button;
    return Ok;
}

int runWithoutLoop(QDialog* dialog, bool show, const std::function<int(QDialog*)>& answer)
{
    if (!dialog)
        return QDialog::Rejected;
    // The answer callback may delete the dialog; the guard then turns null, and the callback's own
    // value is all that is left to return.
    QPointer<QDialog> guard(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is held back so that result() can still be read after done(), and is
    // carried out by hand at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    bool finished = false;
    // Tells whether the callback already closed the dialog, for example through accept(); calling
    // done() again would then replace that result.
    const QMetaObject::Connection watch =
        QObject::connect(dialog, &QDialog::finished, [&finished] { finished = true; });
    if (show)
        dialog->show();
    int result = answer ? answer(dialog) : int(QDialog::Rejected);
    if (!guard)
        return result;
    // The lambda refers to the local variable finished, so the connection must not outlive this
    // call.
    QObject::disconnect(watch);
    if (!finished)
        dialog->done(result);
    // A dialog may refuse the answer in its own done() (a failed check); what
    // counts is the result it finally took, as after a real exec().
    result = dialog->result();
    if (deleteOnClose)
        delete dialog;
    return result;
}

// ---------------------------------------------------------------------------
// GuiHost

int GuiHost::message(const Prompt& p)
{
    QMessageBox::StandardButtons standard;
    for (const ButtonInfo& b : kButtons)
        if (p.buttons & b.button)
            standard |= b.standard;
    QMessageBox box(boxIcon(p.icon), p.title, p.text, standard, p.parent);
    if (p.flags)
        box.setWindowFlags(p.flags);
    // Qt's own captions are replaced by the table's labels; button() is null for a button that is
    // not in the box.
    for (const ButtonInfo& b : kButtons)
        if (QAbstractButton* button = box.button(b.standard))
            button->setText(QString::fromUtf8(b.label));
    const int preferred = defaultAnswer(p);
    // defaultAnswer may return Ok though the prompt does not offer it, so the offer is checked
    // again.
    for (const ButtonInfo& b : kButtons)
        if (b.button == preferred && (p.buttons & b.button))
            box.setDefaultButton(b.standard);
    const int pressed = box.exec();
    for (const ButtonInfo& b : kButtons)
        if (pressed == b.standard)
            return b.button;
    // Closed without a button: what Escape would have chosen.
    for (Button b : {Cancel, No})
        if (p.buttons & b)
            return b;
    // A box with neither Cancel nor No, such as a lone Ok, answers with its preferred button when
    // closed.
    return preferred;
}

QStringList GuiHost::fileDialog(const FileRequest& r)
{
    QString start = r.dir;
    // With directory /work and name a.txt the dialog starts at /work/a.txt; without a directory
    // the name stands alone.
    if (!r.proposedName.isEmpty())
        start = r.dir.isEmpty() ? r.proposedName : QDir(r.dir).filePath(r.proposedName);
    if (r.detailView || !r.resolveSymlinks || !r.acceptLabel.isEmpty()) {
        // The convenience functions cannot set a view mode or relabel the
        // accept button, so such a request gets a dialog of its own.
        QFileDialog dialog(r.parent, r.caption, start, r.filter);
        // A directory request outranks save, and save outranks multi, here and in the plain calls
        // below.
        if (r.directory) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else if (r.save) {
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
        } else {
            dialog.setFileMode(r.multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        dialog.setOption(QFileDialog::DontResolveSymlinks, !r.resolveSymlinks);
        if (r.detailView)
            dialog.setViewMode(QFileDialog::Detail);
        if (!r.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, r.acceptLabel);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        QStringList chosen = dialog.selectedFiles();
        chosen.removeAll(QString());
        if (!r.multi || r.directory || r.save)
            chosen = chosen.mid(0, 1);
        return chosen;
    }
    if (r.directory) {
        // Cancelling yields an empty path, which must become an empty list and not a list holding
        // one empty string.
        const QString path = QFileDialog::getExistingDirectory(r.parent, r.caption, start, QFileDialog::ShowDirsOnly);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    if (r.save) {
        const QString path = QFileDialog::getSaveFileName(r.parent, r.caption, start, r.filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    if (r.multi)
        return QFileDialog::getOpenFileNames(r.parent, r.caption, start, r.filter);
    const QString path = QFileDialog::getOpenFileName(r.parent, r.caption, start, r.filter);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

int GuiHost::exec(QDialog* dialog)
{
    return dialog ? dialog->exec() : int(QDialog::Rejected);
}

QString GuiHost::getText(QWidget* parent, const QString& title, const QString& label,
                         const QString& text, bool* ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setOkButtonText(buttonLabel(Ok));
    dialog.setCancelButtonText(buttonLabel(Cancel));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // ok tells a cancelled input from an accepted empty text, since both return an empty string.
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

bool GuiHost::printDialog(QPrinter* printer, QWidget* parent)
{
    if (!printer)
        return false;
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// ConsoleHost

int ConsoleHost::message(const Prompt& p)
{
    const int answer = defaultAnswer(p);
    // All four values go into one arg() call, so a %1 or %2 inside the title or text is not taken
    // for a placeholder.
    logLine(QStringLiteral("[%1] %2: %3 -> %4")
                .arg(QString::fromLatin1(iconName(p.icon)), p.title, p.text, buttonLabel(answer)));
    return answer;
}

QStringList ConsoleHost::fileDialog(const FileRequest& r)
{
    logLine(QStringLiteral("[%1] %2 (%3) -> cancelled")
                .arg(r.directory ? QStringLiteral("folder") : r.save ? QStringLiteral("save file") : QStringLiteral("open file"), r.caption,
                     QDir(r.dir).filePath(r.proposedName)));
    return {};
}

int ConsoleHost::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    logLine(QStringLiteral("[dialog] %1 \"%2\" -> rejected")
                .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle()));
    // The dialog is not shown here but still goes through done(), so its finished handlers run and
    // a delete-on-close dialog is freed. The result it finally took is returned, which need not be
    // Rejected.
    return runWithoutLoop(dialog, false, [](QDialog*) { return int(QDialog::Rejected); });
}

QString ConsoleHost::getText(QWidget*, const QString& title, const QString& label,
                             const QString&, bool* ok)
{
    logLine(QStringLiteral("[input] %1: %2 -> cancelled").arg(title, label));
    if (ok)
        *ok = false;
    return {};
}

bool ConsoleHost::printDialog(QPrinter*, QWidget*)
{
    logLine(QStringLiteral("[print] -> cancelled"));
    return false;
}

} // namespace vp::ui

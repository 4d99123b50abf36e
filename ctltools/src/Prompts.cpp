#include "Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QPushButton>

namespace vptools {

namespace {

PromptFunction& installed()
{
    static PromptFunction f;
    return f;
}

PromptAnswer runBox(Prompt& p)
{
    QMessageBox box(p.icon, p.title, p.text, QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setModal(true);
    if (p.kind == PromptKind::Question) {
        box.addButton(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.addButton(QMessageBox::No)->setText(QStringLiteral("否"));
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    if (p.opened)
        p.opened(&box);
    const int pressed = box.exec();
    if (p.opened)
        p.opened(nullptr);
    PromptAnswer a;
    a.result = p.kind == PromptKind::Question && pressed != QMessageBox::Yes ? QMessageBox::No : pressed;
    return a;
}

} // namespace

PromptAnswer showRealPrompt(Prompt& p)
{
    PromptAnswer a;
    switch (p.kind) {
    case PromptKind::Message:
    case PromptKind::Question:
        return runBox(p);
    case PromptKind::OpenFile:
        a.path = QFileDialog::getOpenFileName(nullptr, p.title, p.directory, p.filter);
        return a;
    case PromptKind::Folder:
        a.path = QFileDialog::getExistingDirectory(nullptr, p.title, p.directory, QFileDialog::ShowDirsOnly);
        return a;
    case PromptKind::Dialog:
        a.result = p.dialog ? p.dialog->exec() : QDialog::Rejected;
        return a;
    }
    return a;
}

PromptAnswer prompt(Prompt& p)
{
    const PromptFunction f = installed();
    return f ? f(p) : showRealPrompt(p);
}

PromptFunction setPromptFunction(PromptFunction f)
{
    PromptFunction previous = std::move(installed());
    installed() = std::move(f);
    return previous;
}

void message(const QString& title, const QString& text, QMessageBox::Icon icon)
{
    Prompt p;
    p.icon = icon;
    p.title = title;
    p.text = text;
    prompt(p);
}

bool askYesNo(const QString& title, const QString& text)
{
    Prompt p;
    p.kind = PromptKind::Question;
    p.icon = QMessageBox::Question;
    p.title = title;
    p.text = text;
    return prompt(p).result == QMessageBox::Yes;
}

QString chooseFile(const QString& caption, const QString& directory, const QString& filter)
{
    Prompt p;
    p.kind = PromptKind::OpenFile;
    p.title = caption;
    p.directory = directory;
    p.filter = filter;
    return prompt(p).path;
}

QString chooseFolder(const QString& caption, const QString& directory)
{
    Prompt p;
    p.kind = PromptKind::Folder;
    p.title = caption;
    p.directory = directory;
    return prompt(p).path;
}

int execDialog(QDialog* dialog)
{
    Prompt p;
    p.kind = PromptKind::Dialog;
    p.dialog = dialog;
    p.title = dialog ? dialog->windowTitle() : QString();
    return prompt(p).result;
}

} // namespace vptools

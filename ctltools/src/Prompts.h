#pragma once
// Every modal prompt of the tool goes through prompt(): message boxes, the
// overwrite question, the file and folder dialogs and the tool's own
// dialogs. Without an installed function the real dialogs run; tests install
// one that answers and records them. GUI thread only.

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;

namespace vptools {

enum class PromptKind {
    Message,   // one OK button "确定"
    Question,  // "是" / "否"
    OpenFile,  // a file to read; `filter` in Qt's form
    Folder,    // a folder, directories only
    Dialog,    // one of the tool's dialogs, run modally
};

struct Prompt
{
    PromptKind kind = PromptKind::Message;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title;      // also the caption of a file or folder dialog
    QString text;
    QString directory;  // start folder of a file or folder dialog
    QString filter;
    QDialog* dialog = nullptr;
    // Told the message box while it is open (and null when it has closed),
    // for a page that closes its own message when a countdown runs out.
    std::function<void(QMessageBox*)> opened;
};

struct PromptAnswer
{
    // Message: QMessageBox::Ok; Question: QMessageBox::Yes or No (closing
    // the box counts as No); Dialog: the dialog's result.
    int result = 0;
    QString path;  // OpenFile, Folder: the chosen path, empty when cancelled
};

using PromptFunction = std::function<PromptAnswer(Prompt&)>;

PromptAnswer prompt(Prompt& p);
// Installs `f` (empty: the real dialogs again); returns the one it replaces.
PromptFunction setPromptFunction(PromptFunction f);
// The real dialogs, as the shipped tool shows them.
PromptAnswer showRealPrompt(Prompt& p);

// The tool's message convention: a parentless modal box with the title and
// text and one OK button "确定"; the Warning icon unless told otherwise.
void message(const QString& title, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning);
bool askYesNo(const QString& title, const QString& text);
QString chooseFile(const QString& caption, const QString& directory, const QString& filter);
QString chooseFolder(const QString& caption, const QString& directory);
int execDialog(QDialog* dialog);

} // namespace vptools

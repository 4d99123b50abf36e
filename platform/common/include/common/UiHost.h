#pragma once
// The one door through which the whole system talks to the user modally:
// message boxes, file dialogs, input and print dialogs and QDialog::exec().
// Nothing else calls QMessageBox::..., QFileDialog::..., QInputDialog,
// QPrintDialog::exec() or QDialog::exec() directly, so that tests (scripted
// host) and batch runs (console host) never block on a modal loop.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace vp::ui {

enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
enum class Icon { Info, Warning, Critical, Question };

struct Prompt {
    Icon icon = Icon::Info;
    QString title;
    QString text;
    int buttons = Ok;          // or-ed Button values
    int defaultButton = 0;     // 0: the box chooses (see defaultAnswer())
    QWidget* parent = nullptr;
    // Window flags that replace the box's own (for example a question that
    // must be answered: no close button). Empty: the box's own flags.
    Qt::WindowFlags flags = {};
};

// Filter in Qt's syntax: "Projects (*.vpk *.vlk);;All files (*)".
struct FileRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString dir;
    QString proposedName;   // joined to dir as the starting selection
    QString filter;
    bool save = false;
    bool multi = false;     // open several files (ignored when saving)
    bool directory = false; // choose a folder (only folders are shown); save and multi are ignored
    bool detailView = false;      // list the entries with their details instead of icons
    bool resolveSymlinks = true;  // false: a chosen symbolic link is answered as the link's own path
    QString acceptLabel;          // text of the accept button; empty: the dialog's own
};

class Host {
public:
    virtual ~Host();
    virtual int message(const Prompt&) = 0;                 // returns the Button pressed
    virtual QStringList fileDialog(const FileRequest&) = 0; // empty = cancelled
    virtual int exec(QDialog* dialog) = 0;                  // replaces dialog->exec()
    virtual QString getText(QWidget* parent, const QString& title, const QString& label,
                            const QString& text, bool* ok) = 0;
    virtual bool printDialog(QPrinter* printer, QWidget* parent) = 0; // true = print
};

// Real Qt dialogs; buttons read "确定", "取消", "是", "否".
class GuiHost : public Host {
public:
    int message(const Prompt&) override;
    QStringList fileDialog(const FileRequest&) override;
    int exec(QDialog* dialog) override;
    QString getText(QWidget* parent, const QString& title, const QString& label,
                    const QString& text, bool* ok) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;
};

// For batch runs: every prompt is written to stderr and answered at once
// with its default (default button, no file, dialog rejected, no text,
// no printing).
class ConsoleHost : public Host {
public:
    int message(const Prompt&) override;
    QStringList fileDialog(const FileRequest&) override;
    int exec(QDialog* dialog) override;
    QString getText(QWidget* parent, const QString& title, const QString& label,
                    const QString& text, bool* ok) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;
};

// The current host; a GuiHost until setHost() installs another.
// setHost does not take ownership; setHost(nullptr) goes back to the GuiHost.
Host& host();
void setHost(Host* h);

// Boxes with the system's own titles when `title` is empty: "提示", "警告",
// "请确认". question() answers "是" by default when offered.
int information(QWidget* parent, const QString& title, const QString& text);
int warning(QWidget* parent, const QString& title, const QString& text);
int question(QWidget* parent, const QString& title, const QString& text, int buttons = Yes | No);

// The button a box answers with when nobody chooses: the prompt's default
// button when it offers it, else the first offered of Ok, Yes, No, Cancel.
int defaultAnswer(const Prompt& prompt);

// Runs a dialog without a modal loop, for hosts that answer for the user:
// shows it when `show` is set, lets `answer` fill it in and return a result,
// then ends the run the way QDialog::exec() does: done(result) unless the
// dialog finished by itself meanwhile (its own result then counts), and
// deletion when it carries Qt::WA_DeleteOnClose. Returns the result.
int runWithoutLoop(QDialog* dialog, bool show, const std::function<int(QDialog*)>& answer);

// Logical screen DPI / 96; VP_SCREEN_SCALE (a positive number) pins it.
// 1.0 when there is no screen.
double screenScale();

// The mouse cursor in global coordinates.
QPoint cursorPos();
void setCursorPos(const QPoint& pos);

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};
// Toggle state of Caps, Num and Scroll Lock: read from the X server's
// keyboard indicators on X11, all off where no keyboard state is available.
LockKeys lockKeys();
// Tests pin the answer of lockKeys(); std::nullopt asks the system again.
void setLockKeysOverride(std::optional<LockKeys> keys);

} // namespace vp::ui

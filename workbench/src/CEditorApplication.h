#pragma once
// The workbench's application object. It holds the main window and gives
// the program three global keys: F1 (released) opens the user manual, F7
// triggers Force and Ctrl+F7 Write wherever the keyboard focus is. Lock-key
// indicators are refreshed whenever the application becomes active. A
// dialog that closes hands the activation back to the window under it
// (its parent's window, the modal dialog still open, else the main
// window), as a window manager does where there is one: without it the
// display leaves no window active and the next key, F11 among them,
// reaches nothing. While
// the busy flag is set (CAppGlobalFunc::SetUiBusy, CFrameLocker) user input
// is dropped before it reaches any widget.

#include <QApplication>

class CEditorMainWin;
class QEvent;

class CEditorApplication : public QApplication {
    Q_OBJECT
public:
    CEditorApplication(int& argc, char** argv);
    ~CEditorApplication() override;

    CEditorMainWin* GetMainWin() const { return m_mainWin; }
    void SetMainWin(CEditorMainWin* mainWin) { m_mainWin = mainWin; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The global key handling of notify: true when the event was taken
    // (it then does not reach the receiver), with *result the value notify
    // returns.
    static bool HandleGlobalKey(QEvent* event, CEditorMainWin* mainWin, bool* result);

    // Keyboard, mouse, wheel, touch, tablet, context-menu, shortcut and
    // drag-and-drop events: what a user does, as opposed to timers, paints
    // and window-system housekeeping.
    static bool IsUserInputEvent(const QEvent* event);
    // Whether notify drops the event: user input while the busy flag is set.
    static bool DropsEvent(const QEvent* event);
    // The window a closing dialog hands the activation to; null when it
    // keeps none (not a dialog, a pop-up, a spontaneous hide).
    static QWidget* WindowAfterClose(QWidget* closed, QWidget* mainWin);

public slots:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    CEditorMainWin* m_mainWin = nullptr;
};

/*
 * Sees each event on its way to its receiver and may discard it, handle it as a global key or pass
 * it on to Qt. The busy check comes first, so F1 and F7 are dropped as well while the flag is set.
 * Hide events take a longer path: after delivery another window may be activated. The main window
 * pointer is set from outside and can be null, so the code tests it before use.
 */
#include "CEditorApplication.h"

#include "CEditorMainWin.h"
#include "FrameHelpers.h"

#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>

CEditorApplication::CEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

CEditorApplication::~CEditorApplication() = default;

bool CEditorApplication::HandleGlobalKey(QEvent* event, CEditorMainWin* mainWin, bool* result)
{
    if (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_F1) {
        *result = OpenUserManual();
        return true;
    }
    if (event->type() != QEvent::KeyPress || key->key() != Qt::Key_F7)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    int id = 0;
    // No modifier must match exactly, while Ctrl is tested as one bit: Ctrl+Shift+F7 also gives
    // 51800, but Shift+F7 returns false and reaches the receiver.
    if (mods == Qt::NoModifier)
        id = 51900;
    else if (mods & Qt::ControlModifier)
        id = 51800;
    else
        return false;
    // A missing or disabled action still consumes the key, so F7 does not fall through to the
    // focused widget.
    if (mainWin) {
        const QMap<int, QAction*> actions = mainWin->GetActionMap();
        QAction* action = actions.value(id, nullptr);
        if (action && action->isEnabled())
            action->activate(QAction::Trigger);
    }
    *result = true;
    return true;
}

bool CEditorApplication::IsUserInputEvent(const QEvent* event)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool CEditorApplication::DropsEvent(const QEvent* event)
{
    return CAppGlobalFunc::IsUiBusy() && IsUserInputEvent(event);
}

bool CEditorApplication::notify(QObject* receiver, QEvent* event)
{
    // A device description being read serves the event loop line by line;
    // a click or key press would start another command in the middle of it.
    if (DropsEvent(event))
        return true;
    bool result = false;
    if (HandleGlobalKey(event, m_mainWin, &result))
        return result;
    if (event->type() != QEvent::Hide || event->spontaneous() || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);
    auto* closed = static_cast<QWidget*>(receiver);
    // Read before delivery, because the hide itself can take the activation away.
    const bool wasActive = closed->isActiveWindow();
    result = QApplication::notify(receiver, event);
    if (QWidget* next = wasActive || !activeWindow() ? WindowAfterClose(closed, m_mainWin) : nullptr)
        next->activateWindow();
    return result;
}

QWidget* CEditorApplication::WindowAfterClose(QWidget* closed, QWidget* mainWin)
{
    if (!closed || !closed->isWindow() || !qobject_cast<QDialog*>(closed) || QCoreApplication::closingDown())
        return nullptr;
    // An open modal dialog blocks input to the windows under it, so it goes before the parent's
    // window.
    QWidget* next = activeModalWidget();
    if (!next || next == closed)
        next = closed->parentWidget() ? closed->parentWidget()->window() : mainWin;
    if (!next || next == closed || !next->isVisible())
        next = mainWin;
    // A window that is already active gives null, which spares notify a needless activation.
    return next && next != closed && next->isVisible() && !next->isActiveWindow() ? next : nullptr;
}

void CEditorApplication::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Lock keys may have been switched while another program had the focus, and no key release
    // arrived here for that.
    if (state == Qt::ApplicationActive && m_mainWin)
        m_mainWin->UpdateLockKeyStates();
}

// Screen scale, cursor and lock keys: small facts of the desktop that the
// editors read through one place, so that they have fixed answers offscreen.

#include <common/UiHost.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#ifdef VP_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace vp::ui {

namespace {

bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Without a GUI application there is no cursor to ask; keep the last set one.
QPoint g_cursorWithoutGui;

std::optional<LockKeys> g_lockKeysOverride;

#ifdef VP_HAVE_X11
LockKeys x11LockKeys()
{
    LockKeys keys;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return keys;
    const auto lit = [display](const char* name) {
        const Atom atom = XInternAtom(display, name, True);
        int index = 0;
        Bool on = False;
        Bool real = False;
        if (atom == None
            || !XkbGetNamedIndicator(display, atom, &index, &on, nullptr, &real))
            return false;
        return on != False;
    };
    keys.caps = lit("Caps Lock");
    keys.num = lit("Num Lock");
    keys.scroll = lit("Scroll Lock");
    XCloseDisplay(display);
    return keys;
}
#endif

} // namespace

double screenScale()
{
    bool ok = false;
    const double pinned = qEnvironmentVariable("VP_SCREEN_SCALE").toDouble(&ok);
    if (ok && pinned > 0)
        return pinned;
    if (!haveGui())
        return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInch() <= 0)
        return 1.0;
    return screen->logicalDotsPerInch() / 96.0;
}

QPoint cursorPos()
{
    return haveGui() ? QCursor::pos() : g_cursorWithoutGui;
}

void setCursorPos(const QPoint& pos)
{
    if (haveGui())
        QCursor::setPos(pos);
    else
        g_cursorWithoutGui = pos;
}

LockKeys lockKeys()
{
    if (g_lockKeysOverride)
        return *g_lockKeysOverride;
#ifdef VP_HAVE_X11
    if (haveGui() && QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11LockKeys();
#endif
    return {};
}

void setLockKeysOverride(std::optional<LockKeys> keys)
{
    g_lockKeysOverride = keys;
}

} // namespace vp::ui

/*
 * Shows the messages of the display info manager as HTML and brings its dock to the front when a
 * message asks for it. The manager's signal drives doUpateDispInfo, which first decides on raising
 * and then changes the text by display mode. Keyboard focus in the watch view holds raising back,
 * so that typing there is not disturbed.
 */
#include "CComInfoWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/VpCodes.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>

namespace {

// The watch view (or its open line editor) holds the keyboard focus.
bool watchHasFocus()
{
    auto* watch = qobject_cast<QWidget*>(CAppGlobalFunc::GetWatchView());
    // An open line editor is a child of the watch view, hence the ancestor test.
    QWidget* focus = QApplication::focusWidget();
    return watch && focus && (focus == watch || watch->isAncestorOf(focus));
}

}  // namespace

CComInfoWin::CComInfoWin(QWidget* mainWin) : QTextEdit(mainWin)
{
    setObjectName(QStringLiteral("comInfoWin"));
    setReadOnly(true);
    setStyleSheet(QStringLiteral("border:1px solid #6D727A"));
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow, this,
            &CComInfoWin::doUpateDispInfo);
}

void CComInfoWin::doUpateDispInfo(CDisplayInfo& info)
{
    QWidget* dock = parentWidget();
    const bool watchFocus = watchHasFocus();
    // Runs before the mode is looked at, so a Clear message can raise the dock too. Watch focus
    // blocks this step only while online; offline the dock still comes up.
    if (dock && info.getRaise() && !(CAppGlobalFunc::GetOnlineProjectFlag() && watchFocus)) {
        dock->show();
        dock->raise();
    }
    const int mode = info.getDisplayMode();
    if (mode == vp::DisplayMode::Clear) {
        clear();
        return;
    }
    if (dock && !watchFocus && info.getRaise())
        dock->raise();
    if (mode == vp::DisplayMode::Replace) {
        clear();
        setHtml(info.getDispalyMsg());
    } else if (mode == vp::DisplayMode::Append || mode == vp::DisplayMode::ReplaceLast) {
        // Each message is a paragraph of its own after the content so far.
        append(info.getDispalyMsg());
    }
    // Moving the cursor to the end also scrolls the newest message into view.
    moveCursor(QTextCursor::End);
}

QMenu* CComInfoWin::MakeContextMenu(QWidget* parent)
{
    if (!CAppGlobalFunc::GetStation() || !CAppGlobalFunc::getProjectOrLibOpenState())
        return nullptr;
    auto* menu = new QMenu(parent);
    if (textCursor().hasSelection()) {
        QAction* copyAction = menu->addAction(QStringLiteral("拷贝"), this, &QTextEdit::copy);
        copyAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+c")));
    } else {
        // Read-only mode stops user edits only, so clear() still works.
        menu->addAction(QStringLiteral("清除"), this, &QTextEdit::clear);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("全选"), this, &QTextEdit::selectAll);
    return menu;
}

void CComInfoWin::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = MakeContextMenu(this)) {
        menu->exec(event->globalPos());
        delete menu;
    }
}

void CComInfoWin::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl. The base class is not called, so other keys, including
    // those for scrolling, do nothing here.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C)
        copy();
}

// The Window menu's entries of the open work windows: at most nine in the
// menu, numbered 1 to 9, the active window always among them, the rest
// behind "其他窗口(&M)...".

#include "CEditorMainWin.h"

#include "actions/CBaseAction.h"
#include "workwin/CWorkWin.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

const QString kOtherWindows = QStringLiteral("其他窗口(&M)...");
constexpr int kVisibleEntries = 9;

// Gives null when createInstance has nothing for the id, so callers have to test the result. QMenu
// takes no ownership of an action added to it; UpdateWinMenu deletes the entries itself.
QAction* makeEntry(int id, const QString& text, bool checkable)
{
    CBaseAction* action = CBaseAction::createInstance(id);
    if (!action)
        return nullptr;
    MenuItemInfo info;
    info.id = id;
    info.name = text;
    info.checkable = checkable ? 1 : 0;
    action->InitFromMenuItem(info);
    return action;
}

}  // namespace

// The cut is at the first blank, so the number may have more than one digit: "10 Axis 2" gives
// "Axis 2". A text without a blank comes back whole.
QString WinMenuEntryTitle(const QString& text)
{
    // Everything after the number: a title may hold blanks of its own.
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.mid(blank + 1);
}

void CEditorMainWin::AddWinMenuEntry(const QString& name)
{
    if (m_windowEntryMap.contains(name))
        return;
    // The library manager is not in m_workWinMap, so it is known by its name, which is also its
    // title. Any other name without a registered window gets no entry.
    if (name.compare(QStringLiteral("库管理器"), Qt::CaseInsensitive) == 0)
        UpdateWinMenu(name, name, true);
    else if (CWorkWin* win = m_workWinMap.value(name, nullptr))
        UpdateWinMenu(name, win->windowTitle(), true);
}

void CEditorMainWin::UpdateWinMenu(const QString& name, const QString& title, bool add)
{
    if (!m_windowMenu)
        return;
    if (add) {
        if (m_windowEntryMap.contains(name))
            return;
        // Nine keys mean nine windows and nothing hidden yet. The entry for the rest goes into the
        // map but not into m_windowEntryList, so the tenth window finds ten keys at the size test
        // below and stays out of the menu at first.
        if (m_windowEntryMap.size() == kVisibleEntries) {
            if (QAction* other = makeEntry(61700, kOtherWindows, false)) {
                m_windowMenu->addAction(other);
                m_windowEntryMap.insert(kOtherWindows, other);
            }
        }
        QAction* entry = makeEntry(61600, QStringLiteral("%1 %2").arg(m_windowEntryList.size() + 1).arg(title), true);
        if (!entry)
            return;
        if (m_windowEntryMap.size() < kVisibleEntries + 1)
            m_windowMenu->addAction(entry);
        m_windowEntryList.append(entry);
        m_windowEntryMap.insert(name, entry);
        entry->setChecked(true);
        MoveActiveWinMenuEntry();
        return;
    }

    QAction* entry = m_windowEntryMap.value(name, nullptr);
    const int position = entry ? m_windowEntryList.indexOf(entry) : -1;
    if (position < 0) {
        RenumberWinMenuEntries();
        return;
    }
    QAction* other = m_windowEntryMap.value(kOtherWindows, nullptr);
    m_windowEntryList.removeAt(position);
    m_windowEntryMap.remove(name);
    if (position >= kVisibleEntries) {
        // A hidden entry: the menu stays as it is.
        delete entry;
        if (m_windowEntryList.size() == kVisibleEntries && other) {
            m_windowMenu->removeAction(other);
            m_windowEntryMap.remove(kOtherWindows);
            delete other;
        }
        return;
    }
    m_windowMenu->removeAction(entry);
    delete entry;
    const int left = m_windowEntryList.size();
    // Closing number 3 of ten leaves nine in the list but eight in the menu. The former tenth, now
    // at index 8, moves up, and nothing is left to hide.
    if (left == kVisibleEntries && other) {
        m_windowMenu->removeAction(other);
        m_windowEntryMap.remove(kOtherWindows);
        delete other;
        m_windowMenu->addAction(m_windowEntryList.at(kVisibleEntries - 1));
    } else if (left > kVisibleEntries && other) {
        // addAction appends, so this entry is taken out and put back to stay below the one that
        // moves up.
        m_windowMenu->removeAction(other);
        m_windowMenu->addAction(m_windowEntryList.at(kVisibleEntries - 1));
        m_windowMenu->addAction(other);
    }
    RenumberWinMenuEntries();
}

void CEditorMainWin::RenumberWinMenuEntries()
{
    // Hidden entries keep the number they had and get the right one on reaching the first nine.
    // The title goes in with the last arg call, so a "%1" inside it is not replaced.
    for (int i = 0; i < m_windowEntryList.size() && i < kVisibleEntries; ++i) {
        QAction* entry = m_windowEntryList.at(i);
        entry->setText(QStringLiteral("%1 %2").arg(i + 1).arg(WinMenuEntryTitle(entry->text())));
    }
}

void CEditorMainWin::MoveActiveWinMenuEntry()
{
    if (m_windowEntryList.size() <= kVisibleEntries)
        return;
    QAction* entry = m_curWorkWin ? m_windowEntryMap.value(m_curWorkWin->GetWorkWinName(), nullptr) : nullptr;
    const int position = entry ? m_windowEntryList.indexOf(entry) : -1;
    if (position < 0) {
        RenumberWinMenuEntries();
        return;
    }
    if (position < kVisibleEntries)
        return;
    QAction* other = m_windowEntryMap.value(kOtherWindows, nullptr);
    if (other)
        m_windowMenu->removeAction(other);
    // The ninth entry must leave the menu before the move, while index 8 still names it. With the
    // active entry at index 11, move(11, 8) makes it the ninth and pushes the old ninth to index
    // 9, among the hidden ones.
    m_windowMenu->removeAction(m_windowEntryList.at(kVisibleEntries - 1));
    m_windowEntryList.move(position, kVisibleEntries - 1);
    m_windowMenu->addAction(entry);
    if (other)
        m_windowMenu->addAction(other);
    RenumberWinMenuEntries();
}

void CEditorMainWin::UpdateWinMenuEntryText(const QString& name, const QString& title)
{
    QAction* entry = m_windowEntryMap.value(name, nullptr);
    if (!entry)
        return;
    // The number stays and the title is replaced: "4 Pump" becomes "4 Valve".
    entry->setText(entry->text().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + title);
}

void CEditorMainWin::SetWinMenuEntryChecked(const QString& name, bool checked)
{
    if (QAction* entry = m_windowEntryMap.value(name, nullptr))
        entry->setChecked(checked);
}

void CEditorMainWin::clickViewWorkMenu(CBaseAction* entry)
{
    if (!entry)
        return;
    QMdiSubWindow* sub = nullptr;
    if (WinMenuEntryTitle(entry->text()).compare(QStringLiteral("库管理器"), Qt::CaseInsensitive) == 0) {
        sub = FindSubWindow(QStringLiteral("库管理器"), 26);
    } else {
        QString key;
        // The search goes by pointer, as two windows may show the same title. The kOtherWindows
        // entry has a key here but no sub-window under it, so it activates nothing.
        for (auto it = m_windowEntryMap.cbegin(); it != m_windowEntryMap.cend(); ++it)
            if (it.value() == entry) {
                key = it.key();
                break;
            }
        if (key.isEmpty())
            return;
        sub = m_subWinMap.value(key, nullptr);
    }
    if (sub)
        m_mdiArea->setActiveSubWindow(sub);
}

/*
 * Keeps one menu action per recently opened project and passes the chosen path to the main window.
 * The entries come from the list file at construction and are later rebuilt from the main window's
 * own list. Each action's icon text holds its path, which selection and EntryPaths read back.
 */
#include "QRecentMenu.h"

#include "CEditorMainWin.h"

#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QDir>

namespace {

constexpr int kMaxEntries = 10;

}  // namespace

QString RecentListPath()
{
    return QDir::toNativeSeparators(vp::paths::userFile(QStringLiteral("recent.list")));
}

QRecentMenu::QRecentMenu(QWidget* parent) : QMenu(parent)
{
    setTitle(QStringLiteral("最近工程列表"));
    loadRecentFile();
}

void QRecentMenu::addEntry(const QString& path)
{
    QAction* action = addAction(path);
    // Set explicitly because Qt otherwise derives the icon text from the text and strips "&",
    // which would spoil a path such as "D:\A&B".
    action->setIconText(path);
    connect(action, SIGNAL(triggered()), this, SLOT(doSelect()));
}

void QRecentMenu::loadRecentFile()
{
    // The list's reader stops at the first empty line.
    QStringList list;
    if (!CAppGlobalFunc::DealRecentProList(RecentListPath(), list, false))
        return;
    for (const QString& line : qAsConst(list))
        addEntry(QDir::toNativeSeparators(QDir(line).absolutePath()));
}

void QRecentMenu::onUpdateAction()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    // An entry may be the one whose choice led here: it goes once its
    // signal has returned.
    for (QAction* old : actions()) {
        // Removed at once so that old and new entries never mix; actions() returned a copy, so the
        // loop is not disturbed.
        removeAction(old);
        old->deleteLater();
    }
    const QStringList& list = w->GetRecentList();
    for (int i = 0; i < list.size() && i < kMaxEntries; ++i) {
        if (list.at(i).isEmpty())
            break;
        addEntry(QDir::toNativeSeparators(list.at(i)));
    }
}

void QRecentMenu::doSelect()
{
    CEditorMainWin* w = nullptr;
    if (!GetEditorMainWin(w))
        return;
    // sender() is null when the slot is called directly, and then nothing opens.
    if (auto* action = qobject_cast<QAction*>(sender()))
        w->OpenRecentProject(action->iconText());
}

QStringList QRecentMenu::EntryPaths() const
{
    QStringList paths;
    for (QAction* a : actions())
        paths << a->iconText();
    return paths;
}

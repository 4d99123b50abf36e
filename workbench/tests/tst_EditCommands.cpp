// The Edit menu and the zoom items over the fixture project: each command
// goes to the part of the window with the keyboard focus (project tree,
// watch list, current work window); zoom factors reach LD windows only.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "actions/CommandActions.h"
#include "projecttree/CProMgrTreeView.h"
#include "docks/DockWindows.h"

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using tctest::Bench;

namespace {

// The watch list's clipboard operations, called by name.
class WatchSpy : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void onCut() { calls << QStringLiteral("onCut"); }
    void onCopy() { calls << QStringLiteral("onCopy"); }
    void onPaste() { calls << QStringLiteral("onPaste"); }
    void onDelete() { calls << QStringLiteral("onDelete"); }
};

struct EditBench : Bench {
    WatchSpy watch;
    QLineEdit* editor = nullptr;

    EditBench()
    {
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetWatchView(&watch);
        win->show();
        QApplication::setActiveWindow(win.get());
        win->doNewWorkWin(QStringLiteral("FB2"), 20, 0);
        QApplication::processEvents();
        // The editor part of the window: a child that takes the focus.
        editor = new QLineEdit(win->GetCurWorkWin());
        editor->show();
    }
    ~EditBench() { CAppGlobalFunc::SetWatchView(nullptr); }

    void focus(const QString& where)
    {
        if (where == QLatin1String("tree")) {
            view->setCurrentIndex(at(QStringLiteral("FB1")));
            view->setFocus();
        } else if (where == QLatin1String("watch")) {
            win->GetWatchWin()->show();
            win->GetWatchWin()->setFocus();
        } else {
            editor->setFocus();
        }
        QApplication::processEvents();
    }
    void trigger(int id)
    {
        QAction* a = win->GetActionMap().value(id, nullptr);
        ASSERT_NE(a, nullptr) << id;
        a->setEnabled(true);
        a->trigger();
    }
};

}  // namespace

TEST(EditCommands, EachCommandGoesWhereTheFocusIs)
{
    struct Case {
        const char* focus;
        int id;
        const char* window;  // the work window's journal entry, or ""
        const char* watch;   // the watch list's call, or ""
        bool treeCopy;       // the tree asked to copy its item
    };
    const Case cases[] = {
        {"tree", 20400, "", "", true},
        {"tree", 20300, "cut", "", false},  // the tree cuts nothing: the window does
        {"tree", 20100, "undo", "", false},
        {"watch", 20300, "", "onCut", false},
        {"watch", 20400, "", "onCopy", false},
        {"watch", 20500, "", "onPaste", false},
        {"watch", 20600, "", "onDelete", false},
        {"watch", 20200, "redo", "", false},
        {"window", 20300, "cut", "", false},
        {"window", 20400, "copy", "", false},
        {"window", 20500, "paste", "", false},
        {"window", 20600, "del", "", false},
        {"window", 20100, "undo", "", false},
        {"window", 20200, "redo", "", false},
    };
    EditBench f;
    ASSERT_NE(f.win->GetCurWorkWin(), nullptr);
    for (const Case& c : cases) {
        f.focus(QLatin1String(c.focus));
        wbtest::journal().clear();
        f.watch.calls.clear();
        QSignalSpy treeCopy(f.view, &CProMgrTreeView::pouCopy);
        f.trigger(c.id);
        const QStringList windowCalls = wbtest::journal().filter(QStringLiteral("FB2:"));
        const QStringList edits = windowCalls.filter(QRegularExpression(QStringLiteral(":(cut|copy|paste|del|undo|redo)$")));
        EXPECT_EQ(edits, *c.window ? QStringList{QStringLiteral("FB2:") + QLatin1String(c.window)} : QStringList())
            << c.focus << " " << c.id;
        EXPECT_EQ(f.watch.calls, *c.watch ? QStringList{QLatin1String(c.watch)} : QStringList()) << c.focus << " " << c.id;
        EXPECT_EQ(treeCopy.count(), c.treeCopy ? 1 : 0) << c.focus << " " << c.id;
    }
}

TEST(EditCommands, InputAssistantReachesTheCurrentWindowOnlyFromItsEditor)
{
    EditBench f;
    f.focus(QStringLiteral("window"));
    wbtest::journal().clear();
    f.trigger(20900);
    EXPECT_EQ(wbtest::journal().count(QStringLiteral("FB2:F2Help")), 1);

    f.focus(QStringLiteral("tree"));
    wbtest::journal().clear();
    f.trigger(20900);
    EXPECT_EQ(wbtest::journal().count(QStringLiteral("FB2:F2Help")), 0);
}

TEST(EditCommands, ZoomReachesLdWindowsOnlyAndThePopupChecksTheStoredFactor)
{
    EditBench f;
    CGlobalFunc::SetZoomRatio(1.0f);

    // An LD window takes the factor.
    f.trigger(120200);
    EXPECT_FLOAT_EQ(CGlobalFunc::GetZoomRatio(), 0.5f);
    EXPECT_EQ(f.win->GetScaleId(), 120200);

    // 200 % over a CFC window checks the item but keeps the factor.
    f.win->doNewWorkWin(QStringLiteral("FB1"), 20, 1);
    QApplication::processEvents();
    ASSERT_TRUE(f.win->GetCurWorkWin()->inherits("CCfcWorkWin"));
    f.trigger(120400);
    EXPECT_FLOAT_EQ(CGlobalFunc::GetZoomRatio(), 0.5f);
    EXPECT_EQ(f.win->GetScaleId(), 120400);
    EXPECT_TRUE(f.win->GetActionMap().value(120400)->isChecked());
    EXPECT_FALSE(f.win->GetActionMap().value(120200)->isChecked());

    // The pop-up checks the item of the stored factor (0.5: "50%") and only
    // that one.
    QMenu* menu = f.win->GetScaleMenu();
    QStringList checkedWhileShown;
    QTimer::singleShot(0, menu, [&] {
        for (QAction* a : menu->actions())
            if (a->isChecked())
                checkedWhileShown << a->text();
        tctest::shoot(menu, "workbench_ZoomMenu");
        menu->close();
    });
    f.trigger(21000);
    EXPECT_EQ(checkedWhileShown, QStringList{QStringLiteral("50%")});

    // A factor no item has checks none.
    CGlobalFunc::SetZoomRatio(0.75f);
    checkedWhileShown.clear();
    QTimer::singleShot(0, menu, [&] {
        for (QAction* a : menu->actions())
            if (a->isChecked())
                checkedWhileShown << a->text();
        menu->close();
    });
    f.trigger(21000);
    EXPECT_TRUE(checkedWhileShown.isEmpty()) << checkedWhileShown.join(QLatin1Char(',')).toStdString();
    CGlobalFunc::SetZoomRatio(1.0f);
}

#include "tst_EditCommands.moc"

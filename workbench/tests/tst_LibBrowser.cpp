// The library browser: one tab per POU, the block picture's layout and
// pins, and the library manager window around it.

#include "WorkbenchTestSupport.h"
#include "workwin/CLibMgrWorkWin.h"
#include "workwin/CLibWorkWin.h"

#include <projdata/CPOU.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Members are destroyed in reverse order, so the window and its pages go before the builder that
// owns the POUs they were opened on. Keep b declared ahead of win.
struct Library {
    vp::test::ProjectBuilder b;
    CLibWorkWin win{nullptr, QStringLiteral("库管理器")};

    Library()
    {
        // The four POUs cover the block's shapes: no pins, pins from the three kinds of variable
        // section, a function with a result, and a name of 80 letters that is too wide for the
        // title.
        b.pou(QStringLiteral("FUNCTION_BLOCK Empty"), QString())
            .pou(QStringLiteral("FUNCTION_BLOCK Counter VAR_INPUT IN1 : BOOL; PV : INT; END_VAR "
                                "VAR_OUTPUT Q : BOOL; END_VAR VAR_IN_OUT Buf : INT; END_VAR"),
                 QString())
            .pou(QStringLiteral("FUNCTION Limit3 : INT VAR_INPUT MN : INT; IN : INT; MX : INT; END_VAR"), QString())
            .pou(QStringLiteral("FUNCTION_BLOCK ") + QString(80, QLatin1Char('W')), QString());
        win.resize(900, 700);
        win.show();
        QApplication::setActiveWindow(&win);
    }
    CLibMgrWorkWin* browser() const { return win.browser(); }
    // Opens the POU as a tab, then looks the tab up again by its title and goes from sub-window to
    // page to block. Returns null when the tab is missing or holds another kind of page, so
    // callers assert on the result first.
    CBrowseLibBlock* open(const QString& name, const QString& title)
    {
        browser()->OpenLibPOU(b.pouNamed(name), title);
        auto* sub = qobject_cast<QMdiSubWindow*>(browser()->FindSubWindowByTitle(title));
        auto* page = sub ? qobject_cast<CBrowseLibWin*>(sub->widget()) : nullptr;
        return page ? page->blockView()->block() : nullptr;
    }
    // Turns one side's pins into "name:type" strings, so a single comparison checks their number,
    // order, names and types.
    static QStringList names(const QList<CBrowseLibPin*>& pins)
    {
        QStringList list;
        for (const CBrowseLibPin* pin : pins)
            list << pin->GetName() + QLatin1Char(':') + pin->GetType();
        return list;
    }
};

}  // namespace

TEST(LibBrowser, BlocksShowTheirPinsOnBothSides)
{
    Library l;
    ASSERT_TRUE(l.b.ok()) << l.b.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(l.win.getWinType(), 26);
    EXPECT_EQ(l.win.getLibWidget(), l.browser());

    CBrowseLibBlock* empty = l.open(QStringLiteral("Empty"), QStringLiteral("Empty(FB)"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->LeftPins().isEmpty());
    EXPECT_TRUE(empty->RightPins().isEmpty());
    EXPECT_GE(empty->BodyRect().width(), 70);
    EXPECT_GE(empty->BodyRect().height(), 50);
    // No stubs: the body starts at x 3 and the block is exactly the body
    // and the instance band.
    EXPECT_EQ(empty->BodyRect().x(), 3);
    EXPECT_EQ(empty->boundingRect().width(), empty->BodyRect().width());

    CBrowseLibBlock* counter = l.open(QStringLiteral("Counter"), QStringLiteral("Counter(FB)"));
    ASSERT_NE(counter, nullptr);
    // Buf is a VAR_IN_OUT, so it appears on both sides, after the inputs on the left and after the
    // outputs on the right.
    EXPECT_EQ(Library::names(counter->LeftPins()),
              QStringList({QStringLiteral("IN1:BOOL"), QStringLiteral("PV:INT"), QStringLiteral("Buf:INT")}));
    EXPECT_EQ(Library::names(counter->RightPins()), QStringList({QStringLiteral("Q:BOOL"), QStringLiteral("Buf:INT")}));
    EXPECT_EQ(counter->LeftPins().first()->toolTip(), QStringLiteral("IN1:BOOL"));
    EXPECT_EQ(counter->LeftPins().first()->GetPinSide(), 0);
    EXPECT_EQ(counter->RightPins().first()->GetPinSide(), 1);
    // The margin of 3 seen on the empty block plus 16 for the pin stubs puts the body at 19.
    EXPECT_EQ(counter->BodyRect().x(), 3 + 16);
    vp::test::saveScreenshot(&l.win, QStringLiteral("workbench_workwin_library_fb"));

    CBrowseLibBlock* limit = l.open(QStringLiteral("Limit3"), QStringLiteral("Limit3(FUN)"));
    ASSERT_NE(limit, nullptr);
    // A function's result becomes a right pin that carries the function's own name and its return
    // type.
    EXPECT_EQ(Library::names(limit->RightPins()), QStringList{QStringLiteral("Limit3:INT")});
    EXPECT_EQ(limit->LeftPins().size(), 3);
    vp::test::saveScreenshot(&l.win, QStringLiteral("workbench_workwin_library_function"));

    // A long name is elided at 300 in the title font.
    const QString longName = QString(80, QLatin1Char('W'));
    CBrowseLibBlock* wide = l.open(longName, longName + QStringLiteral("(FB)"));
    ASSERT_NE(wide, nullptr);
    // 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(wide->ElidedTitle().endsWith(QChar(0x2026)));
    // The width has to be measured in the same font as the title, or the limit of 300 would be
    // compared with another text width.
    QFont titleFont(QStringLiteral("Consolas"), 12);
    titleFont.setWeight(QFont::Bold);
    EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(wide->ElidedTitle()), 300);
}

TEST(LibBrowser, ReopeningActivatesAndTheLastCloseFocusesTheArea)
{
    Library l;
    l.open(QStringLiteral("Counter"), QStringLiteral("Counter(FB)"));
    l.open(QStringLiteral("Limit3"), QStringLiteral("Limit3(FUN)"));
    EXPECT_EQ(l.browser()->GetSubWindowCount(), 2);
    // The title is matched without regard to case, and a tab that is already open needs no POU, so
    // null is enough to bring it to the front.
    l.browser()->OpenLibPOU(nullptr, QStringLiteral("counter(fb)"));
    EXPECT_EQ(l.browser()->GetSubWindowCount(), 2);
    EXPECT_EQ(l.browser()->mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Counter(FB)"));
    // Without a POU and not open: nothing.
    l.browser()->OpenLibPOU(nullptr, QStringLiteral("Other"));
    EXPECT_EQ(l.browser()->GetSubWindowCount(), 2);

    // subWindowList() returns its own list, so closing windows inside the loop does not disturb
    // the iteration.
    for (QMdiSubWindow* sub : l.browser()->mdiArea()->subWindowList()) {
        sub->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(l.browser()->GetSubWindowCount(), 0);
    EXPECT_TRUE(l.browser()->mdiArea()->hasFocus());

    // Its menu rule: the Edit commands off, the others untouched.
    QAction edit;
    QAction other;
    l.browser()->DisableEditActions(20400, &edit);
    l.browser()->DisableEditActions(30100, &other);
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_TRUE(other.isEnabled());
}

// The LD and CFC tool bars while a project runs in the simulator of the
// build tree: no button changes an open LD or CFC POU; after the
// simulation ends the buttons insert again.

#include "CEditorMainWin.h"
#include "CFCTestSupport.h"
#include "CToolBar.h"
#include "LDTestSupport.h"
#include "OnlineFixture.h"
#include "workwin/CCfcWorkWin.h"
#include "workwin/CLdWorkWin.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCView.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <serialize/ProjectFile.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

using wbtest::OnlineBench;

namespace {

// The state numbers this suite compares are 2 while the simulator runs the project and 0 once it
// has stopped.
COnlineContainer* online()
{
    return COnlineContainer::GetInstance();
}

// The lookup goes through the global function, so it finds POUs of the project the window has
// opened, not those of the builder that wrote the file.
CPOU* pouNamed(const QString& name)
{
    return CGlobalFunc::GetPOU(name);
}

// A project with the ST program Main in Task1, the LD program Rung and the
// CFC program Chart, written and opened.
void openProject(OnlineBench& b)
{
    // The editors' own POU classes, whatever a suite registered before.
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    const QString folder = b.path(QStringLiteral("Bars"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Bars.vpk");
    {
        // The builder lives only in this block: it is gone before the window opens the file, so
        // the POUs under test are the ones read back from disk.
        vp::test::ProjectBuilder p;
        p.project(QStringLiteral("Bars"), vp::ProjectType::Project);
        p.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"))
            .pou(QStringLiteral("PROGRAM Rung VAR a : BOOL; b : BOOL; y : BOOL; END_VAR"), QString(), vp::PouLang::LD)
            .pou(QStringLiteral("PROGRAM Chart VAR x : BOOL; q : BOOL; END_VAR"), QString(), vp::PouLang::CFC)
            .task(QStringLiteral("Task1"), 0, 10000, {QStringLiteral("Main"), QStringLiteral("Rung"),
                                                     QStringLiteral("Chart")});
        // Without a registered CSTPOU class for ST the cast gives null and the step is skipped;
        // the LD and CFC casts below are asserted, because their classes were registered above.
        if (auto* main = dynamic_cast<CSTPOU*>(p.pouNamed(QStringLiteral("Main"))))
            main->setSTCode(QStringLiteral("n := n + 1;"));
        auto* rung = qobject_cast<CLDPOU*>(p.pouNamed(QStringLiteral("Rung")));
        ASSERT_NE(rung, nullptr);
        // One rung with the contacts a and b in series driving the coil y; the last check of the
        // suite compares against this same notation.
        ASSERT_TRUE(ldtest::buildSyncedBody(rung, {QStringLiteral("a b => y")}));
        auto* chart = qobject_cast<CCFCPOU*>(p.pouNamed(QStringLiteral("Chart")));
        ASSERT_NE(chart, nullptr);
        CCFCInput* in = cfctest::addInput(chart, QStringLiteral("x"), 100, 100);
        CCFCOutput* out = cfctest::addOutput(chart, QStringLiteral("q"), 300, 100);
        // The line runs from the output pin of the input element x to the input pin of the output
        // element q, so the saved chart holds two elements and one connection.
        cfctest::link(chart, in->GetOutputPin(0), out->GetInputPin(0));
        ASSERT_TRUE(p.ok()) << p.errors().join(QLatin1Char('\n')).toStdString();
        const vp::ProjectFile::Result written = vp::ProjectFile::write(file, *p.station(), false);
        ASSERT_TRUE(written.ok()) << written.message.toStdString();
    }
    ASSERT_TRUE(b.win->OpenProjectFile(file));
}

// Gives the first bar of that language among all descendants of the window, or null when there is
// none; the caller asserts on the result before it uses ButtonMap.
CLanguageToolBar* bar(CEditorMainWin* win, int language)
{
    for (CLanguageToolBar* t : win->findChildren<CLanguageToolBar*>())
        if (t->Language() == language)
            return t;
    return nullptr;
}

void clickAt(QGraphicsView* view, const QPointF& scenePoint)
{
    // The scene point is turned into viewport coordinates, which is why the click is sent to the
    // viewport and not to the view itself. Pending events are handled before returning, so the
    // caller sees the effect of the click.
    const QPoint at = view->mapFromScene(scenePoint);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

}  // namespace

TEST(ToolBarsOnline, NoButtonChangesAPouWhileTheProjectRunsInTheSimulator)
{
    OnlineBench b;
    b.installSimulator();
    openProject(b);
    // An ASSERT inside openProject leaves only that helper, so the test has to ask for a fatal
    // failure itself and stop before it looks up POUs that were never loaded.
    if (HasFatalFailure())
        return;
    auto* rung = qobject_cast<CLDPOU*>(pouNamed(QStringLiteral("Rung")));
    auto* chart = qobject_cast<CCFCPOU*>(pouNamed(QStringLiteral("Chart")));
    ASSERT_TRUE(rung && chart);
    // The clicks below are given in scene points that must fall inside a visible viewport, hence a
    // fixed size and a shown window before any editor is opened.
    b.win->resize(1280, 800);
    b.win->show();
    QApplication::setActiveWindow(b.win.get());
    b.win->doNewWorkWin(QStringLiteral("Rung"), 20, vp::PouLang::LD);
    auto* ld = qobject_cast<CLdWorkWin*>(b.win->FindRegisteredWorkWin(QStringLiteral("Rung")));
    b.win->doNewWorkWin(QStringLiteral("Chart"), 20, vp::PouLang::CFC);
    auto* cfc = qobject_cast<CCfcWorkWin*>(b.win->FindRegisteredWorkWin(QStringLiteral("Chart")));
    ASSERT_TRUE(ld && cfc);
    CLanguageToolBar* ldBar = bar(b.win.get(), vp::PouLang::LD);
    CLanguageToolBar* cfcBar = bar(b.win.get(), vp::PouLang::CFC);
    ASSERT_TRUE(ldBar && cfcBar);

    // The same command is triggered once more at the end, where it has to bring the state back to
    // 0. On failure the output lines and the simulator's log are printed, as the state alone would
    // not tell the cause.
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                                              << OnlineBench::simulatorLog().toStdString();
    QApplication::processEvents();
    // The reference bytes are taken after going online, so anything the start itself does to the
    // POUs is not counted as a change made by a button.
    const QByteArray ldStart = ldtest::saveBytes(rung);
    const QByteArray cfcStart = cfctest::saveBytes(chart);
    const int cfcElements = chart->Elements().size();

    // Every button of the window's bar, the contact a (or the input) chosen
    // first, a click on the chart after each CFC button; as the frame leaves
    // the windows online (not edited), then edited all the same, when only
    // the scene's own guard is left.
    auto pressAll = [&](const char* state) {
        SCOPED_TRACE(state);
        for (CGraphicPouWorkWin* win : {static_cast<CGraphicPouWorkWin*>(ld), static_cast<CGraphicPouWorkWin*>(cfc)}) {
            // Each pass first brings its editor to the front; the assertion that it is the current
            // work window keeps the buttons from being tried against the wrong editor.
            b.win->doShowWorkWin(win->GetWorkWinName(), 20);
            QApplication::processEvents();
            ASSERT_EQ(b.win->GetCurWorkWin(), win);
            CLanguageToolBar* own = win == ld ? ldBar : cfcBar;
            for (auto it = own->ButtonMap.cbegin(); it != own->ButtonMap.cend(); ++it) {
                SCOPED_TRACE(it.key());
                if (win == ld) {
                    CLDView* view = ld->editor()->getLdView();
                    // The contact is looked up again for every button, so the click does not
                    // depend on an element pointer from before the previous press.
                    auto* a = qobject_cast<CLDOperandElement*>(ldtest::findElement(rung, 5, QStringLiteral("a")));
                    ASSERT_NE(a, nullptr);
                    clickAt(view, a->GetSymbolRect().center());
                } else {
                    CCFCElement* first = chart->Elements().first();
                    // The chart keeps a selection list and the element a flag of its own; both are
                    // set here, after the old selection is dropped, in place of a mouse click.
                    chart->RemoveAllSelect();
                    chart->AddSelectElement(first);
                    first->SetSelected(true);
                }
                it.value()->trigger();
                QApplication::processEvents();
                if (win == cfc) {
                    // The point (200, 300) lies below both elements, which were placed at y = 100,
                    // so the click meets empty chart. Cancelling the insert mode afterwards lets
                    // the next button start without a pending insertion.
                    clickAt(cfc->editor()->getCFCView(), QPointF(200, 300));
                    chart->CancelInsertMode();
                }
                // Both POUs are checked after each button, whichever editor is in front: a press
                // in one must not reach the other. The empty undo lists also rule out a change
                // that was made and then reverted through a recorded command.
                EXPECT_EQ(ldtest::bytesDiff(ldtest::saveBytes(rung), ldStart), "");
                EXPECT_EQ(chart->Elements().size(), cfcElements);
                EXPECT_TRUE(chart->GetUndoCmdList()->isEmpty());
                EXPECT_TRUE(rung->UndoList().isEmpty());
            }
        }
    };
    EXPECT_FALSE(ld->editor()->IsEdited());
    EXPECT_FALSE(cfc->editor()->IsEdited());
    pressAll("online");
    vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_toolbars_simulation"));
    ld->setEdited(true);
    cfc->setEdited(true);
    // A target scene must exist for the second pass to mean anything: the buttons then really
    // reach a scene, and it is the scene that refuses.
    EXPECT_NE(cfcBar->TargetScene(), nullptr);
    pressAll("online, edited");
    EXPECT_EQ(cfctest::saveBytes(chart).size(), cfcStart.size());

    // Offline again: a button inserts.
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 0);
    QApplication::processEvents();
    b.win->doShowWorkWin(QStringLiteral("Rung"), 20);
    QApplication::processEvents();
    ASSERT_TRUE(ld->editor()->IsEdited());
    auto* a = qobject_cast<CLDOperandElement*>(ldtest::findElement(rung, 5, QStringLiteral("a")));
    ASSERT_NE(a, nullptr);
    clickAt(ld->editor()->getLdView(), a->GetSymbolRect().center());
    ldBar->ButtonMap.value(80000)->trigger();
    EXPECT_EQ(ldtest::compact(rung).first(), QStringLiteral("a ??? b => y"));
}

// The LD and CFC tool bars on open POUs in the main window: every button
// inserts or changes its element in one undo step on the current window's
// scene; none acts on a read-only POU, a window not edited, a running
// project's POU or a window of another language.

#include "CEditorMainWin.h"
#include "CToolBar.h"
#include "LDTestSupport.h"
#include "CFCTestSupport.h"
#include "WorkbenchTestSupport.h"
#include "workwin/CCfcWorkWin.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/CSfcWorkWin.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>
#include <common/UiHost.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElemMimeData.h>
#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>
#include <testsupport/PouBytes.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

// An LD program, a CFC function block and an ST program over the main
// window.
struct Project : wbtest::Workbench {
    vp::test::ProjectBuilder b;

    Project()
    {
        // The editors' own POU classes, whatever a suite registered before.
        CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
        CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
        CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
        b.pou(QStringLiteral("PROGRAM Rung VAR a : BOOL; b : BOOL; y : BOOL; END_VAR"), QString(), vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION_BLOCK Chart VAR_INPUT x : BOOL; END_VAR VAR_OUTPUT q : INT; END_VAR"),
                 QString(), vp::PouLang::CFC)
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"))
            .pou(QStringLiteral("PROGRAM Seq VAR s : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("Seq"), QStringLiteral("Act1"), vp::PouType::Action, vp::PouLang::ST,
                   QStringLiteral("s := TRUE;"))
            .pou(QStringLiteral("FUNCTION_BLOCK SeqFb VAR_INPUT g : BOOL; END_VAR"), QString(), vp::PouLang::SFC);
        if (CSFCPOU* seq = this->seq())
            seq->InitializePOU();
        if (auto* main = dynamic_cast<CSTPOU*>(b.pouNamed(QStringLiteral("Main"))))
            main->setSTCode(QStringLiteral("n := n + 1;"));
        win->resize(1280, 800);
        QApplication::setActiveWindow(win.get());
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    ~Project()
    {
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        win->CloseAllWorkWins();
    }
    CLDPOU* rung() { return qobject_cast<CLDPOU*>(b.pouNamed(QStringLiteral("Rung"))); }
    CCFCPOU* chart() { return qobject_cast<CCFCPOU*>(b.pouNamed(QStringLiteral("Chart"))); }
    CLdWorkWin* openLd()
    {
        win->doNewWorkWin(QStringLiteral("Rung"), 20, vp::PouLang::LD);
        QApplication::processEvents();
        return qobject_cast<CLdWorkWin*>(win->GetCurWorkWin());
    }
    CCfcWorkWin* openCfc()
    {
        win->doNewWorkWin(QStringLiteral("Chart"), 20, vp::PouLang::CFC);
        QApplication::processEvents();
        return qobject_cast<CCfcWorkWin*>(win->GetCurWorkWin());
    }
    CSFCPOU* seq() { return qobject_cast<CSFCPOU*>(b.pouNamed(QStringLiteral("Seq"))); }
    CSfcWorkWin* openSfc()
    {
        win->doNewWorkWin(QStringLiteral("Seq"), 20, vp::PouLang::SFC);
        QApplication::processEvents();
        return qobject_cast<CSfcWorkWin*>(win->GetCurWorkWin());
    }
    CLanguageToolBar* bar(int language) const
    {
        for (CLanguageToolBar* t : win->findChildren<CLanguageToolBar*>())
            if (t->Language() == language)
                return t;
        return nullptr;
    }
};

// The undo steps of an LD POU: entries that do not join the step before.
int undoSteps(const CLDPOU* pou)
{
    int steps = 0;
    for (const CLDElement* e : pou->UndoList())
        steps += e->IsHistoryGrouped() ? 0 : 1;
    return steps;
}

// The chart as text: each element's id, class, place and text, a box's
// input count, negated inputs and EN/ENO, an output's mode. (The saved
// bytes also hold the next free element id, which an undo keeps.)
QString chartText(const CCFCPOU* pou)
{
    QStringList lines;
    for (const CCFCElement* e : pou->Elements()) {
        QString line = QStringLiteral("%1 %2 (%3,%4) %5")
                           .arg(e->GetID())
                           .arg(QLatin1String(e->metaObject()->className()))
                           .arg(e->GetPosition().x())
                           .arg(e->GetPosition().y())
                           .arg(e->GetElementText());
        if (const auto* box = qobject_cast<const CCFCBox*>(e)) {
            line += QStringLiteral(" in %1 eno %2 neg").arg(box->GetInputPinCount()).arg(box->IsShowENO());
            for (int i = 0; i < box->GetInputPinCount(); ++i)
                line += box->GetInputPin(i)->IsNegate() ? QStringLiteral(" 1") : QStringLiteral(" 0");
        }
        if (const auto* out = qobject_cast<const CCFCOutput*>(e))
            line += QStringLiteral(" mode %1").arg(out->GetOutputMode());
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void clickAt(QGraphicsView* view, const QPointF& scenePoint)
{
    const QPoint at = view->mapFromScene(scenePoint);
    vp::ui::setCursorPos(view->viewport()->mapToGlobal(at));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

// Elements of the LD rung by kind and text: 5 contact, 6 coil.
struct LdRow {
    int id;
    int kind;  // the element clicked first
    const char* text;
    const char* body;  // the rung afterwards (ldtest::compact; a new operand is "???")
};

const LdRow kLdRows[] = {
    {80000, 5, "a", "a ??? b => y"},
    {80400, 5, "a", "a /??? b => y"},
    {80100, 5, "a", "(a | ???) b => y"},
    {80500, 5, "a", "(a | /???) b => y"},
    {80200, 6, "y", "a b => [=> y ; => ???]"},
    {80600, 6, "y", "a b => [=> y ; => /???]"},
    {80700, 6, "y", "a b => [=> y ; => S:???]"},
    {80800, 6, "y", "a b => [=> y ; => R:???]"},
    {81000, 6, "y", "a b => [=> y ; => JMP:???]"},
    {81100, 6, "y", "a b => [=> y ; => RET]"},
    {80900, 5, "b", "a /b => y"},
    {81200, 6, "y", "a b => S:y"},
    {80300, 5, "a", "a <AND EN=??? IN0=??? IN1=??? | ENO=??? OUT=???> b => y"},
};

}  // namespace

TEST(LanguageToolBars, EveryLdButtonChangesTheRungInOneUndoStep)
{
    Project p;
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    CLDPOU* pou = p.rung();
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("a b => y")}));
    CLdWorkWin* ld = p.openLd();
    ASSERT_NE(ld, nullptr);
    CLanguageToolBar* bar = p.bar(vp::PouLang::LD);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    CLDView* view = ld->editor()->getLdView();
    EXPECT_EQ(bar->TargetScene(), view->getScene());
    EXPECT_EQ(bar->TargetPou(), pou);
    const QByteArray start = ldtest::saveBytes(pou);
    const QStringList startBody = ldtest::compact(pou);
    for (const LdRow& row : kLdRows) {
        SCOPED_TRACE(row.id);
        view->getScene()->Shape();
        CLDElement* e = ldtest::findElement(pou, row.kind, QString::fromLatin1(row.text));
        ASSERT_NE(e, nullptr);
        clickAt(view, qobject_cast<CLDOperandElement*>(e)->GetSymbolRect().center());
        ASSERT_EQ(pou->CurrentElement(), e);
        const int steps = undoSteps(pou);
        bar->ButtonMap.value(row.id)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(ldtest::compact(pou).first(), QString::fromLatin1(row.body));
        EXPECT_EQ(undoSteps(pou), steps + 1);
        if (row.id == 80300) {
            QApplication::processEvents();
            vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_ld_toolbar_box"));
            // A new box opens its type name for typing; the name is kept as
            // it is before the undo.
            ASSERT_NE(view->getScene()->GetLabelEdit(), nullptr);
            view->getScene()->Enter(QPoint(), true);
        }
        view->getScene()->OnUnDo();
        EXPECT_EQ(ldtest::bytesDiff(ldtest::saveBytes(pou), start), "");
        EXPECT_EQ(ldtest::compact(pou), startBody);
    }
}

TEST(LanguageToolBars, EveryCfcButtonChangesTheChartInOneUndoStep)
{
    Project p;
    CCFCPOU* pou = p.chart();
    ASSERT_NE(pou, nullptr);
    CCFCInput* in = cfctest::addInput(pou, QStringLiteral("x"), 100, 100);
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 240, 80);
    CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("q"), 420, 100);
    cfctest::link(pou, in->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(pou, add->GetOutputPin(1), out->GetInputPin(0));
    const int addId = add->GetID();
    const int outId = out->GetID();
    CCfcWorkWin* cfc = p.openCfc();
    ASSERT_NE(cfc, nullptr);
    CLanguageToolBar* bar = p.bar(vp::PouLang::CFC);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    CCFCView* view = cfc->editor()->getCFCView();
    EXPECT_EQ(bar->TargetScene(), view->getScene());
    EXPECT_EQ(bar->TargetPou(), pou);
    const QByteArray start = cfctest::saveBytes(pou);
    const QString startText = chartText(pou);
    const int elements = pou->Elements().size();
    auto box = [&] { return qobject_cast<CCFCBox*>(pou->Elements().value(addId)); };
    auto output = [&] { return qobject_cast<CCFCOutput*>(pou->Elements().value(outId)); };
    auto select = [&](CCFCElement* e) {
        pou->RemoveAllSelect();
        pou->AddSelectElement(e);
        e->SetSelected(true);
    };
    struct Row {
        int id;
        const char* made;  // the class of the element placed by a click, or null
        std::function<void()> prepare;
        std::function<bool()> changed;
    };
    const QPointF free(200, 300);
    const bool enoShown = box()->IsShowENO();
    const Row rows[] = {
        {90100, "CCFCInput", {}, {}},
        {90200, "CCFCOutput", {}, {}},
        {90300, "CCFCBox", {}, {}},
        {90400, "CCFCJump", {}, {}},
        {90500, "CCFCLabel", {}, {}},
        {90600, "CCFCReturn", {}, {}},
        {90700, "CCFCComment", {}, {}},
        {90800, nullptr, [&] { select(box()); }, [&] { return box()->GetInputPinCount() == 4; }},
        {90900, nullptr,
         [&] {
             pou->RemoveAllSelect();
             box()->GetInputPin(1)->SetSelected(true);
             pou->AddSelectElement(box()->GetInputPin(1));
         },
         [&] { return box()->GetInputPin(1)->IsNegate(); }},
        {91000, nullptr, [&] { select(output()); }, [&] { return output()->GetOutputMode() == 1; }},
        {91100, nullptr, [&] { select(box()); }, [&] { return box()->IsShowENO() != enoShown; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const int steps = pou->GetUndoCmdList()->size();
        if (row.prepare)
            row.prepare();
        vp::ui::setCursorPos(view->viewport()->mapToGlobal(view->mapFromScene(free)));
        bar->ButtonMap.value(row.id)->trigger();
        QApplication::processEvents();
        if (row.made) {
            ASSERT_NE(pou->GetInsertModel(), 0);
            clickAt(view, free);
            ASSERT_EQ(pou->Elements().size(), elements + 1);
            CCFCElement* made = pou->Elements().last();
            EXPECT_TRUE(made->inherits(row.made)) << made->metaObject()->className();
            if (row.id == 90300)
                vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_cfc_toolbar_box"));
        } else {
            EXPECT_TRUE(row.changed());
        }
        EXPECT_NE(cfctest::saveBytes(pou), start);
        EXPECT_EQ(pou->GetUndoCmdList()->size(), steps + 1);
        pou->Undo();
        pou->RemoveAllSelect();
        EXPECT_EQ(pou->Elements().size(), elements);
        EXPECT_EQ(chartText(pou), startText);
    }
}

TEST(LanguageToolBars, NoButtonActsWhereThePouMayNotChange)
{
    Project p;
    CLDPOU* rung = p.rung();
    ASSERT_TRUE(ldtest::buildSyncedBody(rung, {QStringLiteral("a b => y")}));
    CCFCPOU* chart = p.chart();
    CCFCInput* in = cfctest::addInput(chart, QStringLiteral("x"), 100, 100);
    CCFCBox* add = cfctest::addBox(chart, QStringLiteral("ADD"), 240, 80);
    CCFCOutput* out = cfctest::addOutput(chart, QStringLiteral("q"), 420, 100);
    cfctest::link(chart, in->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(chart, add->GetOutputPin(1), out->GetInputPin(0));
    CLanguageToolBar* ldBar = p.bar(vp::PouLang::LD);
    CLanguageToolBar* cfcBar = p.bar(vp::PouLang::CFC);
    ASSERT_TRUE(ldBar && cfcBar);
    const QByteArray ldStart = ldtest::saveBytes(rung);
    const QString cfcStart = chartText(chart);

    // Presses every button of both bars, with the LD contact a (or the
    // chart's box) chosen first and a click on the chart's free area after
    // each CFC button; nothing may change in either POU.
    auto pressAll = [&](CWorkWin* current, const char* state) {
        SCOPED_TRACE(state);
        for (CLanguageToolBar* bar : {ldBar, cfcBar}) {
            for (auto it = bar->ButtonMap.cbegin(); it != bar->ButtonMap.cend(); ++it) {
                SCOPED_TRACE(it.key());
                if (auto* ld = qobject_cast<CLdWorkWin*>(current)) {
                    CLDView* view = ld->editor()->getLdView();
                    view->getScene()->Shape();
                    auto* a = qobject_cast<CLDOperandElement*>(ldtest::findElement(rung, 5, QStringLiteral("a")));
                    ASSERT_NE(a, nullptr);
                    clickAt(view, a->GetSymbolRect().center());
                }
                if (auto* cfc = qobject_cast<CCfcWorkWin*>(current)) {
                    chart->RemoveAllSelect();
                    chart->AddSelectElement(add);
                    add->SetSelected(true);
                }
                it.value()->trigger();
                QApplication::processEvents();
                if (auto* cfc = qobject_cast<CCfcWorkWin*>(current)) {
                    clickAt(cfc->editor()->getCFCView(), QPointF(200, 300));
                    chart->CancelInsertMode();
                }
                EXPECT_EQ(ldtest::bytesDiff(ldtest::saveBytes(rung), ldStart), "");
                EXPECT_EQ(chartText(chart), cfcStart);
                EXPECT_TRUE(rung->UndoList().isEmpty());
                EXPECT_TRUE(chart->GetUndoCmdList()->isEmpty());
            }
        }
    };

    CLdWorkWin* ld = p.openLd();
    ASSERT_NE(ld, nullptr);
    CCfcWorkWin* cfc = p.openCfc();
    ASSERT_NE(cfc, nullptr);
    for (CGraphicPouWorkWin* win : {static_cast<CGraphicPouWorkWin*>(ld), static_cast<CGraphicPouWorkWin*>(cfc)}) {
        p.win->doShowWorkWin(win->GetWorkWinName(), 20);
        QApplication::processEvents();
        ASSERT_EQ(p.win->GetCurWorkWin(), win);
        CPOU* pou = win->getPou();
        // The other bar finds no target here.
        CLanguageToolBar* other = win == ld ? cfcBar : ldBar;
        EXPECT_EQ(other->TargetScene(), nullptr);
        // A read-only POU: the bar reaches the scene, which refuses.
        CLanguageToolBar* own = win == ld ? ldBar : cfcBar;
        pou->SetPOUReadOnlyOrRW(1);
        EXPECT_NE(own->TargetScene(), nullptr);
        pressAll(win, "read-only");
        pou->SetPOUReadOnlyOrRW(0);
        // A window not edited: no target at all.
        win->setEdited(false);
        EXPECT_EQ(ldBar->TargetScene(), nullptr);
        EXPECT_EQ(cfcBar->TargetScene(), nullptr);
        pressAll(win, "not edited");
        win->setEdited(true);
        // Online operation busy: the scene refuses even in an edited window.
        CAppGlobalFunc::SetOnLineIdleFlag(0);
        EXPECT_NE(own->TargetScene(), nullptr);
        pressAll(win, "online");
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_cfc_toolbar_refused"));

    // An ST window: neither bar has a target.
    p.win->doNewWorkWin(QStringLiteral("Main"), 20, vp::PouLang::ST);
    QApplication::processEvents();
    EXPECT_EQ(ldBar->TargetScene(), nullptr);
    EXPECT_EQ(cfcBar->TargetScene(), nullptr);
    pressAll(p.win->GetCurWorkWin(), "ST window");
}

TEST(LanguageToolBars, TheMainWindowRefusesADragOfLdElementsAndTakesOthers)
{
    Project p;
    CLDPOU* rung = p.rung();
    ASSERT_TRUE(ldtest::buildSyncedBody(rung, {QStringLiteral("a b => y")}));
    CLDElement* a = ldtest::findElement(rung, 5, QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    LDElemMimeData elements(rung, {a->GetID()});
    EXPECT_TRUE(elements.hasFormat(QStringLiteral("LDElemMimeData")));
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &elements, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(true);
    QApplication::sendEvent(p.win.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(p.path(QStringLiteral("Other.vpk")))});
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    other.setAccepted(false);
    QApplication::sendEvent(p.win.get(), &other);
    EXPECT_TRUE(other.isAccepted());
}

TEST(LanguageToolBars, EverySfcButtonChangesTheChartInOneUndoStep)
{
    Project p;
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    CSFCPOU* pou = p.seq();
    ASSERT_NE(pou, nullptr);
    CSfcWorkWin* sfc = p.openSfc();
    ASSERT_NE(sfc, nullptr);
    CLanguageToolBar* bar = p.bar(vp::PouLang::SFC);
    ASSERT_NE(bar, nullptr);
    CSFCView* view = sfc->editor()->getSFCView();
    EXPECT_EQ(bar->TargetScene(), view->getScene());
    EXPECT_EQ(bar->TargetPou(), pou);
    // A step after the initial step first: InitStep, Trans1, Step1, a
    // transition, the jump.
    clickAt(view, pou->GetElementMap().value(1)->GetRect().center());
    bar->ButtonMap.value(100200)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(pou->GetStepCount(), 2);
    qDeleteAll(*pou->GetUndoCmdList());
    pou->GetUndoCmdList()->clear();
    const QByteArray start = vp::test::saveBytes(pou);
    CSFCElement* step = nullptr;
    for (CSFCElement* e : pou->GetElementMap())
        if (qobject_cast<CSFCStep*>(e) && !e->inherits("CSFCInitStep"))
            step = e;
    ASSERT_NE(step, nullptr);
    CSFCElement* trans = pou->GetElementMap().value(2);
    struct Row {
        int id;
        CSFCElement* on;
        int steps;  // steps added
        int transitions;  // transitions added
    };
    const Row rows[] = {
        {100100, step, 1, 1},  {100200, step, 1, 1},  {100300, trans, 0, 1},
        {100400, trans, 0, 1}, {100500, step, 1, 0},  {100600, step, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        clickAt(view, row.on->GetRect().center());
        ASSERT_TRUE(pou->GetSelectedFlag());
        const int steps = pou->GetStepCount();
        const int transitions = pou->GetTransCount();
        const int undo = pou->GetUndoCmdList()->size();
        bar->ButtonMap.value(row.id)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(pou->GetStepCount(), steps + row.steps);
        EXPECT_EQ(pou->GetTransCount(), transitions + row.transitions);
        EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + 1);
        if (row.id == 100500)
            vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_sfc_toolbar_parallel"));
        pou->Undo();
        EXPECT_EQ(vp::test::saveBytes(pou), start);
    }
    // Read-only: no button acts.
    pou->SetPOUReadOnlyOrRW(1);
    clickAt(view, step->GetRect().center());
    const int steps = pou->GetStepCount();
    bar->ButtonMap.value(100200)->trigger();
    EXPECT_EQ(pou->GetStepCount(), steps);
    pou->SetPOUReadOnlyOrRW(0);
}

TEST(LanguageToolBars, ClosingTheChartClosesItsActionWindows)
{
    Project p;
    ASSERT_NE(p.openSfc(), nullptr);
    p.win->doNewWorkWin(QStringLiteral("Seq.Act1"), 27, vp::PouLang::ST);
    QApplication::processEvents();
    ASSERT_NE(p.win->FindSubWindowByName(QStringLiteral("Seq.Act1")), nullptr);
    ASSERT_NE(p.win->FindSubWindowByName(QStringLiteral("Seq")), nullptr);
    p.win->FindSubWindowByName(QStringLiteral("Seq"))->close();
    QApplication::processEvents();
    EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq")), nullptr);
    EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq.Act1")), nullptr) << "the action's window went too";
    // Closing all closes each window once.
    ASSERT_NE(p.openSfc(), nullptr);
    p.win->doNewWorkWin(QStringLiteral("Seq.Act1"), 27, vp::PouLang::ST);
    QApplication::processEvents();
    p.win->CloseAllWorkWins();
    QApplication::processEvents();
    EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq")), nullptr);
    EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq.Act1")), nullptr);
    // A block's chart forgets the instance it was shown through.
    p.win->doNewWorkWin(QStringLiteral("SeqFb"), 20, vp::PouLang::SFC);
    QApplication::processEvents();
    auto* fb = qobject_cast<CSFCPOU*>(p.b.pouNamed(QStringLiteral("SeqFb")));
    ASSERT_NE(fb, nullptr);
    ASSERT_NE(p.win->FindSubWindowByName(QStringLiteral("SeqFb")), nullptr);
    fb->SetFBInstanceName(QStringLiteral("inst"));
    p.win->FindSubWindowByName(QStringLiteral("SeqFb"))->close();
    QApplication::processEvents();
    EXPECT_TRUE(fb->GetFBInstanceName().isEmpty());
    EXPECT_EQ(fb->GetFBOnlineFather(), nullptr);
}

namespace {

// Counts the close requests a work window receives.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// The chart closes its children's windows by name only when it closes
// alone; closing all leaves each window to the main window, so the action's
// window is asked to close exactly once either way (closing it by name as
// well would close it a second time).
TEST(LanguageToolBars, ClosingAllDoesNotCloseTheChartsChildrenByName)
{
    Project p;
    struct Row {
        const char* how;
        bool all;
    };
    for (const Row& row : {Row{"the chart alone", false}, Row{"all", true}}) {
        ASSERT_NE(p.openSfc(), nullptr) << row.how;
        p.win->doNewWorkWin(QStringLiteral("Seq.Act1"), 27, vp::PouLang::ST);
        QApplication::processEvents();
        QMdiSubWindow* actionSub = p.win->FindSubWindowByName(QStringLiteral("Seq.Act1"));
        ASSERT_NE(actionSub, nullptr) << row.how;
        ASSERT_NE(actionSub->widget(), nullptr) << row.how;
        CloseCounter counter;
        actionSub->widget()->installEventFilter(&counter);
        // The chart sorts before its action: closing all reaches it first.
        ASSERT_LT(QStringLiteral("Seq"), QStringLiteral("Seq.Act1"));
        if (row.all)
            p.win->CloseAllWorkWins();
        else
            p.win->FindSubWindowByName(QStringLiteral("Seq"))->close();
        QApplication::processEvents();
        EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq")), nullptr) << row.how;
        EXPECT_EQ(p.win->FindSubWindowByName(QStringLiteral("Seq.Act1")), nullptr) << row.how;
        EXPECT_EQ(counter.closes, 1) << row.how;
        EXPECT_FALSE(p.win->IsClosingAllWorkWins()) << row.how;
    }
}

// The LD editor window online against the real SoftPlcHost on 127.0.0.1:
// the diagram registers the variables it shows, shows their values and the
// power flow, refuses writes to a read-only login and releases everything
// when the values are switched off.

#include "StOnlineFixture.h"

#include "LDTestSupport.h"

#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QTest>

namespace {

class LdEditorOnline : public sttest::StOnline {};

TEST_F(LdEditorOnline, TheEditorShowsValuesAndPowerFlowFromSoftPlcHost)
{
    builder.group(QStringLiteral("GV_Group"),
                  QStringLiteral("VAR_GLOBAL A : BOOL; B : BOOL; C : BOOL; Y : BOOL; Z : BOOL; END_VAR"));
    builder.pou(QStringLiteral("PROGRAM MAIN"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, {QStringLiteral("A (B | C) => Y"), QStringLiteral("C => Z")}, &why))
        << why.toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 1);
    main->SetPOUChanged(false);
    ASSERT_TRUE(main->CanBeOnLine());
    CAppGlobalFunc::SetOnLineIdleFlag(0);

    vp::test::ScriptedUiHost ui;
    auto win = std::make_unique<CLDEditorWin>(main, nullptr);
    win->resize(900, 600);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->setActived(true);
    win->showRTValueField(true);
    // The periodic refresh registers what the diagram shows.
    win->refreshRtValue();
    c->RebuildReadList();
    const QList<CBaseDB*> monitored = CAppGlobalFunc::GetOnlineMonitorList();
    for (const char* name : {"A", "B", "C", "Y", "Z"})
        EXPECT_TRUE(monitored.contains(var(QLatin1String(name)))) << name;

    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("A")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("B")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_TRUE(c->RefreshOnlineValues());
    win->refreshRtValue();
    main->CalcOnlineState(win->getLdView()->visibleRect());
    QApplication::processEvents();

    CLDElement* y = nullptr;
    CLDElement* a = nullptr;
    for (CLDElement* e : main->Elements()) {
        if (e->GetKind() == LDOutput && e->GetText() == QLatin1String("Y"))
            y = e;
        if (e->GetKind() == LDContact && e->GetText() == QLatin1String("A"))
            a = e;
    }
    ASSERT_TRUE(y && a);
    bool fill = false;
    QString text = y->GetText();
    main->GetTextAndColor(text, fill, y->TextInfo(), false, static_cast<CLDOperandElement*>(y)->GetOnlineVar());
    EXPECT_EQ(text, QStringLiteral("Y=TRUE  "));
    EXPECT_TRUE(fill);
    EXPECT_TRUE(y->IsPowerIn());
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_online_softplc")).isEmpty());
    const QImage shot = win->grab().toImage();
    int powered = 0;
    for (int yy = 0; yy < shot.height(); ++yy)
        for (int xx = 0; xx < shot.width(); ++xx)
            powered += (shot.pixel(xx, yy) & 0xFFFFFF) == (GetLDColor(12).rgb() & 0xFFFFFF);
    EXPECT_GT(powered, 0) << "power flow drawn";

    // A read-only login: a double click on a contact writes nothing.
    CAppGlobalFunc::setOnlineAccess(1);
    ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
    CLDView* view = win->getLdView();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->mapFromScene(static_cast<CLDOperandElement*>(a)->GetSymbolRect().center()));
    EXPECT_EQ(ui.pending(), 0);
    CAppGlobalFunc::setOnlineAccess(0);

    // Offline, values off: nothing of the diagram stays registered.
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    win->showRTValueField(false);
    for (const char* name : {"A", "B", "C", "Y", "Z"})
        EXPECT_EQ(var(QLatin1String(name))->GetOnlineRefNum(), 0) << name;
    EXPECT_EQ(static_cast<CLDOperandElement*>(y)->GetOnlineVar(), nullptr);
    win.reset();
    CAppGlobalFunc::SetOnLineIdleFlag(1);
}

}  // namespace

// An LD program compiled by the project compile, downloaded to the real
// SoftPlcHost on 127.0.0.1 through the online container over the real link,
// its inputs written online and its outputs read after stepped cycles.

#include "StOnlineFixture.h"

#include "LDTestSupport.h"

#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/Screenshot.h>

#include <QTest>

namespace {

// Y := A AND (B OR C); a latch set by SL and reset by RL in the rung after
// (reset wins); Z follows D unless J jumps over its rung. The latch rungs
// follow the label, so they run whether or not the jump is taken.
const char* const kGlobals =
    "VAR_GLOBAL A : BOOL; B : BOOL; C : BOOL; SL : BOOL; RL : BOOL; J : BOOL; D : BOOL;"
    " Y : BOOL; LATCH : BOOL; Z : BOOL; END_VAR";
const QStringList kRungs{
    QStringLiteral("A (B | C) => Y"),
    QStringLiteral("J => JMP:SKIP"),
    QStringLiteral("D => Z"),
    QStringLiteral("SKIP: SL => S:LATCH"),
    QStringLiteral("RL => R:LATCH"),
};

class LdOnline : public sttest::StOnline {};

TEST_F(LdOnline, RungsLatchAndJumpRunInSoftPlcHost)
{
    builder.group(QStringLiteral("GV_Group"), QString::fromUtf8(kGlobals));
    builder.pou(QStringLiteral("PROGRAM MAIN"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr) << "MAIN is not an LD POU";
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, kRungs, &why)) << why.toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    const QStringList inputs{QStringLiteral("A"),  QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("SL"),
                             QStringLiteral("RL"), QStringLiteral("J"), QStringLiteral("D")};
    const QStringList outputs{QStringLiteral("Y"), QStringLiteral("LATCH"), QStringLiteral("Z")};
    watch(inputs + outputs);
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(c->ReadListSize(), inputs.size() + outputs.size());

    // Each row is written while the program is stopped, then one cycle runs.
    struct Row {
        const char* what;
        const char* in;   // A B C SL RL J D
        const char* out;  // Y LATCH Z
    };
    const Row rows[] = {
        {"all off", "0000000", "000"},
        {"A alone", "1000000", "000"},
        {"A and B", "1100000", "100"},
        {"A and C", "1010000", "100"},
        {"B and C without A", "0110000", "000"},
        {"set", "0001000", "010"},
        {"set released: the latch holds", "0000000", "010"},
        {"reset", "0000100", "000"},
        {"set and reset: reset wins", "0001100", "000"},
        {"both released: stays reset", "0000000", "000"},
        {"D without the jump", "0000001", "001"},
        {"jump taken: Z keeps TRUE", "0000010", "001"},
        {"jump released: Z follows D", "0000000", "000"},
        {"jump taken: Z keeps FALSE, rungs after the label run", "1101011", "110"},
    };
    const auto text = [](char bit) { return bit == '1' ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < inputs.size(); ++i)
            ASSERT_TRUE(c->PrepareWriteValue(var(inputs.at(i)), text(row.in[i]))) << inputs.at(i).toStdString();
        ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
        ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
        for (int i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(value(inputs.at(i)), text(row.in[i])) << inputs.at(i).toStdString() << " as written";
        for (int i = 0; i < outputs.size(); ++i)
            EXPECT_EQ(value(outputs.at(i)), text(row.out[i])) << outputs.at(i).toStdString();
    }
}

}  // namespace

// The editor's side online: a view registers the variables of the networks
// it shows (again when it is resized), its registration reaches the
// container's read list, a coil's text shows its value on the power-flow
// colour, a forced contact's text the forced colour, and going offline
// releases every registration.
TEST_F(LdOnline, VisibleNetworksAreMonitoredAndShownUntilOffline)
{
    builder.group(QStringLiteral("GV_Group"),
                  QStringLiteral("VAR_GLOBAL A : BOOL; B : BOOL; Y : BOOL; Z : BOOL; END_VAR"));
    builder.pou(QStringLiteral("PROGRAM MAIN"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, {QStringLiteral("A => Y"), QStringLiteral("B => Z")}, &why))
        << why.toStdString();
    var(QStringLiteral("B"))->SetNeedForce(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 1);
    ASSERT_TRUE(main->CanBeOnLine()) << "the compile left MAIN unchanged";

    CLDElement* y = nullptr;
    CLDElement* b = nullptr;
    for (CLDElement* e : main->Elements()) {
        if (e->GetKind() == LDOutput && e->GetText() == QLatin1String("Y"))
            y = e;
        if (e->GetKind() == LDContact && e->GetText() == QLatin1String("B"))
            b = e;
    }
    ASSERT_TRUE(y && b);
    // Opened while online, a view registers what it shows, and the container
    // reads it from then on.
    CLDView view(main);
    view.resize(1000, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(c->ReadListSize(), 4) << "A, B, Y and Z";
    // Made so small that it shows the first network only: what the second
    // shows is released.
    const QRectF second = main->GetElement(main->Root()->GetChildID(1))->GetRect();
    view.resize(view.width(), int(second.top()) - 4 + view.height() - view.viewport()->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.visibleRect().bottom() < second.top(); }, 10000));
    const QList<CBaseDB*> firstMonitored = CAppGlobalFunc::GetOnlineMonitorList();
    EXPECT_TRUE(firstMonitored.contains(var(QStringLiteral("Y"))));
    EXPECT_FALSE(firstMonitored.contains(var(QStringLiteral("B")))) << "a network out of view registers nothing";
    EXPECT_EQ(c->ReadListSize(), 2) << "A and Y";
    // Grown again, it shows both networks.
    view.resize(1000, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->ReadListSize() == 4; }, 10000)) << c->ReadListSize();

    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("A")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_TRUE(c->PrepareForceValue(var(QStringLiteral("B")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->ForceVars(true)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_TRUE(c->RefreshOnlineValues());
    EXPECT_EQ(var(QStringLiteral("Y"))->GetOnlineValue(), QStringLiteral("TRUE"));

    bool fill = false;
    QString text = y->GetText();
    QColor colour = main->GetTextAndColor(text, fill, y->TextInfo(), false,
                                          static_cast<CLDOperandElement*>(y)->GetOnlineVar());
    EXPECT_EQ(text, QStringLiteral("Y=TRUE  "));
    EXPECT_TRUE(fill);
    EXPECT_EQ(colour, QColor(255, 255, 255));
    text = b->GetText();
    colour = main->GetTextAndColor(text, fill, b->TextInfo(), false,
                                   static_cast<CLDOperandElement*>(b)->GetOnlineVar());
    EXPECT_EQ(text, QStringLiteral("B=TRUE  "));
    EXPECT_EQ(colour, GetLDColor(11)) << "forced";
    // The periodic refresh paints what was read.
    view.refreshLDRtValue();
    EXPECT_TRUE(y->IsPowerIn());
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_view_online_forced")).isEmpty());

    // Offline: the view lets go of everything.
    c->GoOffline();
    view.SetOffLine(false);
    const QList<CBaseDB*> left = CAppGlobalFunc::GetOnlineMonitorList();
    for (const char* name : {"A", "B", "Y", "Z"}) {
        EXPECT_FALSE(left.contains(var(QLatin1String(name)))) << name;
        EXPECT_EQ(var(QLatin1String(name))->GetOnlineRefNum(), 0) << name;
    }
    EXPECT_EQ(static_cast<CLDOperandElement*>(y)->GetOnlineVar(), nullptr);
    EXPECT_TRUE(main->OnlineLists().monitorVars.isEmpty());
    EXPECT_TRUE(main->LastOnlineLists().monitorVars.isEmpty());
}

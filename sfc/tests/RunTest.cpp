// SFC programs compiled by the project compile and run on the virtual
// machine cycle by cycle (10 ms task): the evolution of the chart, the
// chart-control variables and the action qualifiers, read after each cycle.

#include "SFCRunSupport.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using sfctest::Chart;
using sfcrun::SfcProject;

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The value of each name after each cycle, as lines "k: name=value ...".
QString trace(SfcProject& p, int cycles, const QStringList& names,
              const std::function<void(int)>& before = nullptr)
{
    QStringList lines;
    for (int k = 1; k <= cycles; ++k) {
        if (before)
            before(k);
        if (!p.cycle())
            return QStringLiteral("cycle %1 failed: ").arg(k) + p.errors.join(QLatin1Char('\n'));
        QStringList values;
        for (const QString& n : names)
            values << QStringLiteral("%1=%2").arg(n).arg(p.value(QStringLiteral("SEQ.") + n));
        lines << QStringLiteral("%1: ").arg(k) + values.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

#define ASSERT_BUILT(p)                                                            \
    ASSERT_TRUE((p).compile()) << (p).errors.join(QLatin1Char('\n')).toStdString(); \
    ASSERT_TRUE((p).load()) << (p).errors.join(QLatin1Char('\n')).toStdString()

}  // namespace

// InitStep, Go, S1, TRUE, jump InitStep: the first cycle activates the
// initial step (its entry action once); a token passes one transition per cycle.
TEST(SfcRun, FirstCycleAndOneTransitionPerCycle)
{
    SfcProject p("PROGRAM SEQ VAR Go : BOOL; Entries : INT; END_VAR");
    Chart c(p.pou());
    CSFCInitStep* init = c.initStep(q("InitStep"));
    init->SetEntryAction(true);
    p.stAction(q("VP_%1_Entry").arg(init->GetID()), q("Entries := Entries + 1;"));
    c.root({init, c.trans(q("Go")), c.step(q("S1")), c.trans(q("TRUE")), c.jump(q("InitStep"))});
    ASSERT_BUILT(p);
    EXPECT_EQ(trace(p, 6, {q("InitStep.x"), q("S1.x"), q("Entries")},
                    [&](int k) {
                        if (k == 4)
                            p.set(q("SEQ.Go"), 1);
                        if (k == 5)
                            p.set(q("SEQ.Go"), 0);
                    }),
              q("1: InitStep.x=1 S1.x=0 Entries=1\n"
                "2: InitStep.x=1 S1.x=0 Entries=1\n"
                "3: InitStep.x=1 S1.x=0 Entries=1\n"
                "4: InitStep.x=0 S1.x=1 Entries=1\n"
                "5: InitStep.x=1 S1.x=0 Entries=2\n"
                "6: InitStep.x=1 S1.x=0 Entries=2"));
}

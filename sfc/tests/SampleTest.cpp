// The sample chart SEQ: InitStep; Start; parallel into Fill (N FillAct in
// ST, S LampAct in LD, a rung counting its runs) and Heat (minimum
// T#50ms); Level >= 5; Drain (R LampAct); NOT Start; jump to InitStep.
// Compiled by the project compile and run on the virtual machine.

#include "SFCRunSupport.h"

#include <samplebuild/SeqSample.h>

#include <plcvm/isa/SymbolFile.h>

#include <gtest/gtest.h>

#include <ostream>

// googletest finds this by the argument's namespace, and QString is in the global one; inside the
// unnamed namespace below, failed comparisons would not print as readable text.
inline void PrintTo(const QString& s, std::ostream* out)
{
    *out << s.toStdString();
}

namespace {

using sfcrun::SfcProject;

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

// Checks the sample twice: by a table of step flags and values over eleven cycles, then by the
// names and access marks in the symbol file of the same compile.
TEST(SfcSample, SeqFillsHeatsDrainsAndReturns)
{
    SfcProject p(samplebuild::kSeqDeclaration);
    CSFCPOU* seq = p.pou();
    QString why;
    ASSERT_TRUE(samplebuild::buildSeqSample(seq, &why)) << why.toStdString();
    ASSERT_TRUE(p.compile()) << p.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(p.load()) << p.errors.join(QLatin1Char('\n')).toStdString();
    QStringList lines;
    for (int k = 1; k <= 11; ++k) {
        // Written before the cycle runs, so cycle 3 already sees Start and its line shows Fill and
        // Heat active.
        if (k == 3)
            p.set(q("SEQ.Start"), 1);
        if (k == 10)
            p.set(q("SEQ.Start"), 0);
        ASSERT_TRUE(p.cycle()) << p.errors.join(QLatin1Char('\n')).toStdString();
        lines << q("%1: Init=%2 Fill=%3 Heat=%4 Heat.t=%5 Drain=%6 Level=%7 Lamps=%8")
                     .arg(k)
                     .arg(p.value(q("SEQ.InitStep.x")))
                     .arg(p.value(q("SEQ.Fill.x")))
                     .arg(p.value(q("SEQ.Heat.x")))
                     .arg(p.value(q("SEQ.Heat.t")))
                     .arg(p.value(q("SEQ.Drain.x")))
                     .arg(p.value(q("SEQ.Level")))
                     .arg(p.value(q("SEQ.Lamps")));
    }
    // Heat starts in cycle 3 with time 0 and gains 10 ms a cycle. Level reaches 5 in cycle 7, but
    // Heat has only 40 ms then; in cycle 8 the 50 ms are full and Drain takes over, with Level and
    // Lamps staying at 5. Drain lasts through cycle 9 because Start is still set, and its fall
    // before cycle 10 brings InitStep back.
    EXPECT_EQ(lines.join(QLatin1Char('\n')),
              q("1: Init=1 Fill=0 Heat=0 Heat.t=0 Drain=0 Level=0 Lamps=0\n"
                "2: Init=1 Fill=0 Heat=0 Heat.t=0 Drain=0 Level=0 Lamps=0\n"
                "3: Init=0 Fill=1 Heat=1 Heat.t=0 Drain=0 Level=1 Lamps=1\n"
                "4: Init=0 Fill=1 Heat=1 Heat.t=10 Drain=0 Level=2 Lamps=2\n"
                "5: Init=0 Fill=1 Heat=1 Heat.t=20 Drain=0 Level=3 Lamps=3\n"
                "6: Init=0 Fill=1 Heat=1 Heat.t=30 Drain=0 Level=4 Lamps=4\n"
                "7: Init=0 Fill=1 Heat=1 Heat.t=40 Drain=0 Level=5 Lamps=5\n"
                "8: Init=0 Fill=0 Heat=0 Heat.t=0 Drain=1 Level=5 Lamps=5\n"
                "9: Init=0 Fill=0 Heat=0 Heat.t=0 Drain=1 Level=5 Lamps=5\n"
                "10: Init=1 Fill=0 Heat=0 Heat.t=0 Drain=0 Level=5 Lamps=5\n"
                "11: Init=1 Fill=0 Heat=0 Heat.t=0 Drain=0 Level=5 Lamps=5"));

    // The step variables, the action-control instances and the transition
    // values are in the symbol file, as temporaries (access "n").
    plc::isa::SymbolFile sdb;
    std::string error;
    ASSERT_TRUE(plc::isa::readSymbolFile(linktest::bytesOf(p.cpl.LastSymbolFile()), sdb, &error)) << error;
    QStringList names;
    // Names outside the program are left out; each kept entry is the name, a space and the access
    // mark.
    for (const plc::isa::SdbVariable& v : sdb.variables)
        if (QString::fromStdString(v.name).startsWith(q("SEQ.")))
            names << QString::fromStdString(v.name) + QLatin1Char(' ') + QString::fromStdString(v.access);
    // The symbol file spells names in capitals, unlike the mixed case used with value() above.
    QStringList wanted{q("SEQ.FILL.X n"), q("SEQ.FILL.T n"), q("SEQ.HEAT.X n"), q("SEQ.HEAT.T n"),
                       q("SEQ.VP_SEQ_ACTIONCONTROL_FILLACT n"), q("SEQ.VP_SEQ_ACTIONCONTROL_FILLACT.Q n"),
                       q("SEQ.VP_SEQ_ACTIONCONTROL_LAMPACT n"), q("SEQ.VP_SEQ n"), q("SEQ.VP__TIME n")};
    // A transition's variable carries its element ID, so the name is taken from the chart: ID 7
    // gives "SEQ.VP_SEQ_VP_7 n".
    for (CSFCElement* e : seq->GetElementMap())
        if (e->inherits("CSFCTransition"))
            wanted << q("SEQ.VP_SEQ_VP_%1 n").arg(e->GetID());
    // Only presence is asked for; further SEQ entries in the file do not fail the test.
    for (const QString& w : qAsConst(wanted))
        EXPECT_TRUE(names.contains(w)) << w.toStdString();
}

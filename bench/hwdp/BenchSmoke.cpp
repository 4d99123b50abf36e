// The benchmarks' stations are what they claim: 124 slaves that compile
// without errors, and a module of 1,024 bit channels whose table shows them
// all. CI runs this once; no timing.
#include "DPBenchStation.h"

#include <core/Channels.h>
#include <core/QHWContainer.h>
#include <modules/DPModuleOption.h>
#include <modules/DPSubModule.h>
#include <ports/DPMaster.h>

#include <gtest/gtest.h>

#include <QStandardItemModel>

TEST(HwDpBenchSmoke, TheStationsAreWhatTheBenchmarksMeasure)
{
    std::shared_ptr<dpbench::Station> station = dpbench::makeStation();
    CDP_Master* master = dpbench::master(*station);
    ASSERT_EQ(master->ChildObjects().size(), dpbench::kSlaves);
    EXPECT_EQ(dpbench::compileMaster(*station), 0);
    EXPECT_EQ(dpbench::compileMaster(*station), 0);  // again: the name table is emptied each time
    EXPECT_EQ(master->getInputDataSize(), dpbench::kSlaves * 5);
    CMoudelOption* bits = dpbench::bitModule(*station);
    ASSERT_EQ(bits->channels().size(), 2 + 16 * dpbench::kBitSubModules);
    bits->refreshChannelTable();
    int rows = 0;
    for (int t = 0; t < bits->channelModel()->rowCount(); ++t)
        rows += bits->channelModel()->item(t)->rowCount();
    EXPECT_EQ(rows, 2 + 16 * dpbench::kBitSubModules);
    EXPECT_EQ(bits->channels().last()->address,
              QStringLiteral("%IX%1.7").arg(bits->subModules().last()->m_uiInputOffset + 1));
}

// The benchmarks' station is what they claim: 1,000 commands of 10
// channels that compile without errors into 8 device records of 24 + 125
// × 40 bytes, and a 125-command table whose first deletion renumbers the
// 1,240 channels behind it. CI runs this once; no timing.
#include "ModbusBenchStation.h"

#include <core/ModbusOrder.h>
#include <core/QHWContainer.h>
#include <modules/ModbusSlave.h>
#include <ports/ModbusCommandTable.h>
#include <ports/ModbusMaster.h>

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QtEndian>

TEST(HwModbusBenchSmoke, TheStationIsWhatTheBenchmarksMeasure)
{
    std::shared_ptr<mbbench::Station> station = mbbench::makeStation();
    CModbusTCP_Master* master = mbbench::master(*station);
    ASSERT_EQ(master->ChildObjects().size(), mbbench::kDevices);
    int channels = 0;
    for (CUnknown* child : master->ChildObjects()) {
        auto* d = qobject_cast<CModbusSlave_TCP*>(child);
        ASSERT_EQ(d->orders().size(), mbbench::kCommands);
        for (const CModbusOrder* o : d->orders())
            channels += o->channels.size();
    }
    EXPECT_EQ(channels, mbbench::kDevices * mbbench::kCommands * mbbench::kChannels);
    ASSERT_EQ(mbbench::compileMaster(*station), 0);
    ASSERT_EQ(mbbench::compileMaster(*station), 0);  // again: the name table is emptied each time
    for (CUnknown* child : master->ChildObjects()) {
        const QByteArray& rec = qobject_cast<CModule*>(child)->keptDownloadBytes();
        EXPECT_EQ(qFromLittleEndian<quint32>(rec.constData() + 47 + 2), quint32(24 + mbbench::kCommands * 40));
    }
    CSlaveConfigWidget* table = mbbench::table(*station);
    ASSERT_EQ(table->tableModel()->rowCount(), mbbench::kCommands);
    mbbench::deleteFirst(*station);
    const QList<CModbusOrder*>& orders = mbbench::tableDevice(*station)->orders();
    ASSERT_EQ(orders.size(), mbbench::kCommands - 1);
    EXPECT_EQ(orders.first()->channels.first()->channelNo, 1);
    EXPECT_EQ(orders.last()->channels.last()->channelNo, (mbbench::kCommands - 1) * mbbench::kChannels);
    EXPECT_EQ(table->getChannelModel()->item(0)->child(0, 0)->text(), QStringLiteral("1"));
    mbbench::addBack(*station);
    EXPECT_EQ(orders.size(), mbbench::kCommands);
    EXPECT_EQ(orders.last()->getCommandName(), QStringLiteral("Channel124"));
}

// A program that reads a channel variable compiles, and the variable sits at
// its channel's address; the find results and the LD editor know the label.
// The link runner's headers first: they use the name "emit".
#include <LinkRunner.h>
#include <StProject.h>

#include <testsupport/HwTestNodes.h>

#include <core/Channels.h>
#include <core/QHWContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>

#include <gtest/gtest.h>

using namespace vp::test;

TEST(ChannelCompile, AProgramReadingAChannelVariableCompilesAtItsAddress)
{
    registerTestNodes();
    StProject project;
    auto* hw = new QHWContainer(project.station());
    project.station()->SetBaseDpContainer(hw);
    CTstIo device;
    QDPChannel in(&device), out(&device);
    in.name = QStringLiteral("Dpio_7_1");
    in.typeId = 1;  // INT
    in.setIECAddress(1, 4, 0);
    out.name = QStringLiteral("DPIO_7_2");
    out.typeId = 12;
    out.setIECAddress(2, 2, 3);
    ASSERT_EQ(in.address, QStringLiteral("%IW4"));
    ASSERT_EQ(in.CreatePhysicalPoint(*hw->GetPhyVars()), 0);
    ASSERT_EQ(out.CreatePhysicalPoint(*hw->GetPhyVars()), 0);

    ASSERT_TRUE(project.addLibrary(QStringLiteral("Standard.vlk"))) << project.errors.join('\n').toStdString();
    project.addGlobals(QStringLiteral("VAR_GLOBAL COPY : INT; FLAG : BOOL; END_VAR"));
    ASSERT_TRUE(project.addPou(QStringLiteral("PROGRAM MAIN"),
                               QStringLiteral("COPY := dpio_7_1 + 1;\nDPIO_7_2 := COPY > 10;\nFLAG := DPIO_7_2;")));
    project.addTask(QStringLiteral("T1"), 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(project.compile()) << project.errors.join('\n').toStdString();

    // Placed where the channels' addresses say.
    vp::Layout::Location where;
    QString why;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("DPIO_7_1"), where, &why)) << why.toStdString();
    vp::Layout::Location direct;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("%IW4"), direct, &why)) << why.toStdString();
    EXPECT_EQ(where.dataOffset, direct.dataOffset);
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("DPIO_7_2"), where, &why)) << why.toStdString();
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("%QX2.3"), direct, &why)) << why.toStdString();
    EXPECT_EQ(where.dataOffset, direct.dataOffset);
    EXPECT_EQ(where.bit, 3);

    // Run once: the input word's value arrives in the program.
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("%IW4"), direct));
    run.put<qint16>(direct.dataOffset, 41);
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, 0)) << run.error;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("COPY"), where));
    EXPECT_EQ(run.at<qint16>(where.dataOffset), 42);
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("FLAG"), where));
    EXPECT_EQ(where.bit >= 0 ? (run.at<quint8>(where.dataOffset) >> where.bit) & 1 : run.at<quint8>(where.dataOffset), 1);
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("%QX2.3"), direct));
    EXPECT_EQ((run.at<quint8>(direct.dataOffset) >> 3) & 1, 1);  // the output channel was written

    // The channel labels in any case; a global variable is no channel.
    EXPECT_TRUE(CAppGlobalFunc::IsChanVar(QStringLiteral("dpio_7_1")));
    EXPECT_FALSE(CAppGlobalFunc::IsChanVar(QStringLiteral("COPY")));
    project.station()->SetBaseDpContainer(nullptr);
    delete hw;
}

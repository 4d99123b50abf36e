// Port and protocol tables with their limits (ProtocolInfo.ini) and the
// parameter pages of ports and protocols per controller (PortCfg.xml).

#include "CatalogRoot.h"

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>

#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

namespace {

// Flattens one record into a string that a single comparison can check: the port's own maximum, a
// slash, then protocol:maximum pairs. A maximum of 4 with 5→1 and 7→2 gives "4/5:1,7:2"; a record
// without protocols ends at the slash. The pointer is used unchecked, so the port must exist in
// the map it was taken from.
QString limits(const tagPortLimit* limit)
{
    QStringList protocols;
    for (auto it = limit->mapProtocolMax.cbegin(); it != limit->mapProtocolMax.cend(); ++it)
        protocols << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return QString::number(limit->nProtocolMax) + QLatin1Char('/') + protocols.join(QLatin1Char(','));
}

}  // namespace

TEST(ProtocolInfo, TablesLimitsAndDeviceCounts)
{
    CatalogRoot root;
    // Written before the first getInstance(), so the file is in place whenever the reader loads
    // it.
    root.write(QStringLiteral("Target/HardWare/ProtocolInfo.ini"),
               "[Port]\nPortID1=1\nPortName1=COM1\nPortID2=2\n"
               "[Protocol]\nProtocolID3=7\nProtocolName3=X\n"
               "[NX]\nPortID1=2\nPortID1_Protocol_MAX=4\nPortID1_Protocol1=5|1\nPortID1_Protocol2=7|2\n"
               "PortID2=3\nPortID2_Protocol1=9\nPortID10=9\nPortID10_Protocol1=3|3\n"
               "[NY]\nPortIDA=200\nPortIDA_Protocol_MAX=x\n"
               "[ControlInfo]\nsize=3\n"
               "1\\control=NX\n1\\Commun\\size=2\n1\\Commun\\1\\Name=Dev\n1\\Commun\\1\\MaxNum=2\n"
               "1\\Commun\\2\\Name=Dev\n1\\Commun\\2\\MaxNum=8\n"
               "2\\control=NY\n2\\Commun\\size=1\n2\\Commun\\1\\Name=Dev\n2\\Commun\\1\\MaxNum=abc\n"
               "3\\control=NX\n3\\Commun\\size=1\n3\\Commun\\1\\Name=Other\n3\\Commun\\1\\MaxNum=5\n");
    const CProtocolInfo* info = CProtocolInfo::getInstance();
    ASSERT_EQ(info, CProtocolInfo::getInstance());
    // A pair enters only with both values; the numbers run to the key count.
    EXPECT_EQ(info->GetNXPortInfo().mapPort, (QMap<int, QString>{{1, QStringLiteral("COM1")}}));
    // Two keys in [Protocol] mean that numbers 1 and 2 are tried. ProtocolID3 lies beyond them and
    // is not reached, although it has both its values.
    EXPECT_TRUE(info->GetProtocolInfo().mapProtocol.isEmpty());

    const QMap<QString, tagPortLimitMap>& commun = info->GetCommunInfo().mapCommun;
    EXPECT_EQ(commun.keys(), (QStringList{QStringLiteral("NX"), QStringLiteral("NY")}));
    // value() returns a copy of the whole limit map. Binding the reference to a member of that
    // temporary keeps the copy alive to the end of the test, and with it the records the pointers
    // in nx lead to.
    const QMap<int, tagPortLimit*>& nx = commun.value(QStringLiteral("NX")).mapPortLimit;
    // PortID10 is no port key, and its protocol keys belong to nobody.
    EXPECT_EQ(nx.keys(), (QList<int>{2, 3}));
    // In "5|1" the left number is the protocol and the right one its maximum.
    EXPECT_EQ(limits(nx.value(2)), QStringLiteral("4/5:1,7:2"));
    EXPECT_EQ(limits(nx.value(3)), QStringLiteral("0/9:9"));  // no '|': the value for both
    // The map key is the value 200, not the letter in PortIDA. The maximum "x" is no number and
    // reads as 0.
    EXPECT_EQ(limits(commun.value(QStringLiteral("NY")).mapPortLimit.value(200)), QStringLiteral("0/"));

    // The entry read last wins; names compare exactly.
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NX"), QStringLiteral("Dev")), 8);
    // The first and third [ControlInfo] entries both name NX: their devices add up, and the later
    // entry does not replace the earlier one.
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NX"), QStringLiteral("Other")), 5);
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NX"), QStringLiteral("dev")), 0);
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("nx"), QStringLiteral("Dev")), 0);
    // An unreadable maximum ("abc") gives the same 0 as an unknown device or controller, so
    // callers cannot tell these apart.
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NY"), QStringLiteral("Dev")), 0);
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NZ"), QStringLiteral("Dev")), 0);
}

TEST(ProtocolInfo, PortLimitMapsOwnTheirRecords)
{
    tagPortLimitMap a;
    auto* limit = new tagPortLimit;
    limit->nProtocolMax = 3;
    limit->mapProtocolMax.insert(5, 1);
    a.mapPortLimit.insert(1, limit);
    tagPortLimitMap b(a);
    // The copy must hold a record of its own. With a shared pointer, two maps would own one
    // record.
    ASSERT_NE(b.mapPortLimit.value(1), limit);
    EXPECT_EQ(limits(b.mapPortLimit.value(1)), QStringLiteral("3/5:1"));
    tagPortLimitMap c;
    c.mapPortLimit.insert(9, new tagPortLimit);
    // c already holds port 9. Assignment replaces the contents and does not merge them, so port 1
    // alone is left.
    c = a;
    EXPECT_EQ(c.mapPortLimit.keys(), QList<int>{1});
    // Self-assignment must keep the record: dropping the old contents before copying would lose
    // the source too.
    c = c;
    EXPECT_EQ(limits(c.mapPortLimit.value(1)), QStringLiteral("3/5:1"));
}

TEST(ProtocolInfo, NoFileGivesEmptyTables)
{
    CatalogRoot root;
    const CProtocolInfo* info = CProtocolInfo::getInstance();
    EXPECT_TRUE(info->GetNXPortInfo().mapPort.isEmpty());
    EXPECT_TRUE(info->GetProtocolInfo().mapProtocol.isEmpty());
    EXPECT_TRUE(info->GetCommunInfo().mapCommun.isEmpty());
    EXPECT_EQ(info->GetCommnuMaxNum(QStringLiteral("NX"), QStringLiteral("Dev")), 0);
}

TEST(PortConfiguration, RecordsOfTheMainController)
{
    CatalogRoot root;
    root.write(QStringLiteral("Target/HardWare/PortCfg.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <Controller CtrlName="nx1">
    <Module Name="COM1"><Item Name="Old" Type="combox" Id="1"/></Module>
  </Controller>
  <Controller CtrlName="NX1">
    <Module Name="com1"><Item Name="First" Type="combox" Id="1"/></Module>
    <Module Name="COM1">
      <Item Name="波特率" Type="combox" Id="p10089" defaultValue="2" MinValue="-10">
        <option Name="9600" Value="9600"/>
        <!-- a comment between the options -->
        <Other Name="x" Value="y"/>
        <OPTION Name="19200" Value="19200"/>
      </Item>
      <Item Name="NoType" Id="x"/>
      <Module Type="group"><Item Name="Nested" Type="QSpinBox" Id="n" MinValue="1" MaxValue="9"/></Module>
      <Module><Item Name="Hidden" Type="QSpinBox" Id="h"/></Module>
      <Other Type="x"/>
      <Item Name="Bad" Type="QSpinBox" Id="b" MinValue="ten" MaxValue="0x10"/>
    </Module>
    <Module Name=" Blank"><Item Name="B" Type="combox" Id="1"/></Module>
    <Module Name="Ethernet"><Item Name="Mode" Type="QRadioButton" Id="m"/></Module>
  </Controller>
  <Controller><Module Name="COM2"><Item Name="N" Type="x" Id="1"/></Module></Controller>
</root>
)");
    const CPortCfg* cfg = CPortCfg::getInstance();
    // Without a main controller nothing is found.
    EXPECT_EQ(cfg->getPortCfg(QStringLiteral("COM1")), nullptr);
    CAppGlobalFunc::SetMainControlName(QStringLiteral("nx1"));  // kept upper-cased by the project model
    // The lookup trims the name and ignores case. Three modules match under nx1 and NX1, and the
    // items checked below are those of the last one; "Old" and "First" are neither returned nor
    // merged in.
    const _StPortCfg* com1 = cfg->getPortCfg(QStringLiteral("  com1 "));
    ASSERT_NE(com1, nullptr);
    EXPECT_EQ(com1->strName, QStringLiteral("COM1"));
    QStringList items;
    for (const _StParamItem* item : com1->lstItem) {
        QStringList options;
        for (const auto& o : item->lstOption)
            options << o.first + QLatin1Char('=') + o.second;
        // The four-string arg() fills %1 to %4 in one pass; each chained call then fills the
        // lowest number left, so their order decides what lands in %5, %6 and %7.
        items << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(item->strName, item->strType, item->strId, item->strDefaultValue)
                     .arg(item->nMinValue)
                     .arg(item->nMaxValue)
                     .arg(options.join(QLatin1Char(',')));
    }
    // Type and id come back upper-cased, the name as written. "NoType" is dropped for want of a
    // type. The inner module with a Type is entered, the one without is not, so "Hidden" is
    // missing. Option tags match in any case. "ten", "0x10" and absent limits all read as 0.
    EXPECT_EQ(items, (QStringList{QString::fromUtf8("波特率|COMBOX|P10089|2|-10|0|9600=9600,19200=19200"),
                                  QStringLiteral("Nested|QSPINBOX|N||1|9|"), QStringLiteral("Bad|QSPINBOX|B||0|0|")}));
    // Names are not trimmed when read, so a name with a leading blank is
    // never found; other names are found in any case.
    EXPECT_EQ(cfg->getPortCfg(QStringLiteral(" Blank")), nullptr);
    EXPECT_EQ(cfg->getPortCfg(QStringLiteral("blank")), nullptr);
    EXPECT_NE(cfg->getPortCfg(QStringLiteral(" ethernet ")), nullptr);
    EXPECT_EQ(cfg->getPortCfg(QStringLiteral("COM2")), nullptr);
    // The same loaded object now answers differently: the main controller is looked up on each
    // call, not fixed when the file is read.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX2"));
    EXPECT_EQ(cfg->getPortCfg(QStringLiteral("COM1")), nullptr);
}

TEST(PortConfiguration, MissingOrDamagedFileFindsNothing)
{
    // Three cases: no file, XML that breaks off, and sound XML without controllers. The cast gives
    // the list one element type; a bare nullptr beside string literals would not compile.
    for (const char* content : {static_cast<const char*>(nullptr), "<root><Controller", "<other/>"}) {
        CatalogRoot root;
        if (content)
            root.write(QStringLiteral("Target/HardWare/PortCfg.xml"), content);
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX1"));
        EXPECT_EQ(CPortCfg::getInstance()->getPortCfg(QStringLiteral("COM1")), nullptr) << (content ? content : "none");
    }
}

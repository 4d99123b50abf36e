// Modbus device descriptions: the TCP and RTU slave files read into device
// records with their parameters and instructions.

#include "CatalogRoot.h"

#include <hwcatalog/QModbusInfo.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

namespace {

const QString kTcp = QStringLiteral("Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini");
const QString kRtu = QStringLiteral("Target/HardWare/ModbusRTU/ModbusSlave_RTU.ini");

const char kSlave[] =
    "[General1]\nName=Dev\nVersion=tcp\nStationType=0\n"
    "[OrderInfo]\nMaxOrderNumNX791C=9\n"
    "[Parameters]\n"
    "Param1=Name=@N@|Section=A|Section=B\n"
    "Param2=Section=A|Section=B\n"
    "Param3=Name=X||Other|Section=A\n"
    "param4=Name=Y|section=A|Section=Str\n"
    "[Order.1]\nName=@ORD@\nFuncNO=10\nParam1=Name=P|Section=Sym\n"
    "[order.3]\nName=Third\nFuncNO=zz\nParam1=Name=Q|Section=A\n"
    "[Parameter.A]\nId=-7\nType= UNSIGNED8 \nClass=Simple\nMin=1\nMax=9\nDefault=3\nReadOnly=\n"
    "[Parameter.B]\nId=2\nType=string\nClass=Simple\nMin=5\n"
    "[Parameter.Sym]\nId=3\nType=UNSIGNED8\nClass=symbolic\nSymbol1=@S1@\nValue1=0\nSymbol2=\nValue2=1\n"
    "Symbol3=Three\nsymbol_note=x\n"
    "[Parameter.Str]\nId=4\nType=PSTR\nClass=String\nLength=4\nDefault=ABCDEFG\n";

}  // namespace

TEST(ModbusInfo, SlaveDeviceWithParametersAndOrders)
{
    CatalogRoot root;
    root.write(QStringLiteral("config/String_Table_SYS_zh.ini"),
               vp::local8::encode(QString::fromUtf8("[General]\nN=名称\nORD=读保持寄存器\nS1=关\n")));
    root.write(kTcp, kSlave);
    QModbusInfo info;
    info.FillModbusInfoToMap();
    ASSERT_EQ(info.m_ModbusMap.keys(), QStringList{QStringLiteral("Dev")});
    const tagMODBUS_DEVICE_PARAM* d = info.m_ModbusMap.value(QStringLiteral("Dev"));
    EXPECT_EQ(d->Version, QStringLiteral("tcp"));
    EXPECT_EQ(d->StationType, 0);
    // Without MaxOrderNum both limits are 0.
    EXPECT_EQ(d->Slave.MaxOrderNum, 0);
    EXPECT_EQ(d->Slave.MaxOrderNumNX791C, 0);
    EXPECT_EQ(describeParams(d->Slave.Params, d->Slave.ParamCount),
              (QStringList{
                  QString::fromUtf8("名称:-1,UNSIGNED8,c0,r0,1..9/3;2,string,c0,r0,0..0/0"),
                  // the first part is always the name part
                  QStringLiteral(":2,string,c0,r0,0..0/0"),
                  // a part that is no section takes a section's place
                  QStringLiteral("X:0,,c0,r0,0..0/0"),
                  // "section=" counts but fills nothing; parameter keys ignore case
                  QStringLiteral("Y:0,,c0,r0,0..0/0;4,PSTR,c2,r0,'ABCD'/4"),
              }));
    // Orders 1 and 3 make two orders: the second is read from "Order.2", which
    // does not exist.
    ASSERT_EQ(d->Slave.OrderCount, 2);
    const tagMODBUS_ORDER_PARAM& first = d->Slave.Orders[0];
    EXPECT_EQ(fieldText(first.Name, 66), QString::fromUtf8("读保持寄存器"));
    EXPECT_EQ(first.FuncNO, 16);  // "10" is hexadecimal
    // "symbolic" in lower case is Symbolic here. Every key beginning with
    // "Symbol" counts a symbol ("symbol_note" too); an empty or missing symbol
    // stays zero-filled and the others are read.
    EXPECT_EQ(describeParams(first.Params, first.ParamCount),
              (QStringList{QString::fromUtf8("P:3,UNSIGNED8,c1,r0,[关=0 =0 Three=-1 =0]/1")}));
    EXPECT_EQ(QByteArray(first.Params[0].Sections[0].Symbolic.Symbols[1].Text), QByteArray());
    const tagMODBUS_ORDER_PARAM& second = d->Slave.Orders[1];
    EXPECT_EQ(fieldText(second.Name, 66), QString());
    EXPECT_EQ(second.FuncNO, 0);
    EXPECT_EQ(second.ParamCount, 0);
    EXPECT_EQ(second.Params, nullptr);
}

TEST(ModbusInfo, FilesDevicesAndFailures)
{
    struct Row {
        const char* name;
        const char* tcp;  // null: no file
        const char* rtu;
        int result;
        const char* devices;  // "name:version:station" joined by ','
    };
    const Row rows[] = {
        {"both files, one device", "[General1]\nName=Dev\nVersion=tcp\nStationType=0\n",
         "[General1]\nName=Dev\nVersion=rtu\nStationType=0\n", 1, "Dev:rtu:0"},
        {"two devices", "[General1]\nName=T\nVersion=1\nStationType=0\n",
         "[General1]\nName=R\nVersion=1\nStationType=0\n", 1, "R:1:0,T:1:0"},
        {"no TCP file", nullptr, "[General1]\nName=R\nVersion=1\nStationType=0\n", 0, "R:1:0"},
        {"no version", "[General1]\nName=T\nStationType=0\n", "[General1]\nName=R\nVersion=1\n", 0, "R:1:255"},
        {"no name", "[General1]\nVersion=1\n", nullptr, 0, ""},
        {"negative station type", "[General1]\nName=T\nVersion=1\nStationType=-3\n", nullptr, 0, "T:1:255"},
    };
    for (const Row& r : rows) {
        CatalogRoot root;
        if (r.tcp)
            root.write(kTcp, r.tcp);
        if (r.rtu)
            root.write(kRtu, r.rtu);
        QModbusInfo info;
        QStringList files = info.GetModbusFilePath();
        EXPECT_EQ(info.ReadModbusFilesToMap(files), r.result) << r.name;
        QStringList devices;
        for (const tagMODBUS_DEVICE_PARAM* d : info.m_ModbusMap)
            devices << QStringLiteral("%1:%2:%3").arg(d->Name, d->Version).arg(d->StationType);
        EXPECT_EQ(devices.join(QLatin1Char(',')), QString::fromLatin1(r.devices)) << r.name;
        // A device without a station type has neither part.
        for (const tagMODBUS_DEVICE_PARAM* d : info.m_ModbusMap) {
            if (d->StationType == 255) {
                EXPECT_TRUE(d->Slave.Params == nullptr && d->Master.Params == nullptr && d->Slave.Orders == nullptr);
            }
        }
    }
    QModbusInfo info;
    QStringList none;
    EXPECT_EQ(info.ReadModbusFilesToMap(none), 0);
}

TEST(ModbusInfo, MasterAndDroppedParameterLists)
{
    CatalogRoot root;
    root.write(kTcp, "[General1]\nName=M\nVersion=1\nStationType=1\n[SlaveInfo]\nMaxSlaveNum=-2\n"
                     "[OrderInfo]\nMaxOrderNum=8\n[Parameters]\nParam1=Name=A|Section=S\n[Parameter.S]\nId=1\n"
                     "Type=INT\nClass=Simple\n");
    root.write(kRtu, "[General1]\nName=S\nVersion=1\nStationType=0\n[OrderInfo]\nMaxOrderNum=8\n"
                     "MaxOrderNumNX791C=4\n[Parameters]\nParam1=Name=A|Section=S\nParam2=\n"
                     "[Order.1]\nName=O\nFuncNO=3\nParam1=Name=A|Section=S\nParam2=\n[Parameter.S]\nId=1\n"
                     "Type=INT\nClass=Simple\n");
    QModbusInfo info;
    info.FillModbusInfoToMap();
    const tagMODBUS_DEVICE_PARAM* master = info.m_ModbusMap.value(QStringLiteral("M"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Master.MaxSlaveNum, 0);
    EXPECT_EQ(describeParams(master->Master.Params, master->Master.ParamCount),
              QStringList{QStringLiteral("A:1,INT,c0,r0,-1..-1/-1")});
    EXPECT_EQ(master->Slave.OrderCount, 0);  // a master reads no orders
    const tagMODBUS_DEVICE_PARAM* slave = info.m_ModbusMap.value(QStringLiteral("S"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->Slave.MaxOrderNum, 8);
    EXPECT_EQ(slave->Slave.MaxOrderNumNX791C, 4);
    // An empty parameter line drops the whole list it belongs to.
    EXPECT_EQ(slave->Slave.ParamCount, 0);
    EXPECT_EQ(slave->Slave.Params, nullptr);
    ASSERT_EQ(slave->Slave.OrderCount, 1);
    EXPECT_EQ(slave->Slave.Orders[0].FuncNO, 3);
    EXPECT_EQ(slave->Slave.Orders[0].ParamCount, 0);
    EXPECT_EQ(slave->Slave.Orders[0].Params, nullptr);
    EXPECT_EQ(info.FillOrderInfoOfSlave(nullptr, QString()), 1);
}

TEST(ModbusInfo, RecordsTakenBeforeARefreshStayReadable)
{
    CatalogRoot root;
    root.write(kTcp, kSlave);
    QModbusInfo info;
    info.FillModbusInfoToMap();
    const tagMODBUS_DEVICE_PARAM* before = info.m_ModbusMap.value(QStringLiteral("Dev"));
    ASSERT_NE(before, nullptr);
    const tagCFG_PARAM* order = before->Slave.Orders[0].Params;

    // The file changes; a new refresh sees it, and the record a device took
    // before is still what it was (under the address sanitizer: no use after
    // free).
    root.write(kTcp, "[General1]\nName=Dev\nVersion=second\nStationType=0\n");
    info.FillModbusInfoToMap();
    const tagMODBUS_DEVICE_PARAM* after = info.m_ModbusMap.value(QStringLiteral("Dev"));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->Version, QStringLiteral("second"));
    EXPECT_EQ(before->Version, QStringLiteral("tcp"));
    EXPECT_EQ(before->Slave.OrderCount, 2);
    EXPECT_EQ(fieldText(order[0].Name, 66), QStringLiteral("P"));
    EXPECT_EQ(order[0].Sections[0].Symbolic.SymbolCount, 4u);

    // The explicit deletion frees a record at once.
    tagMODBUS_DEVICE_PARAM* gone = info.m_ModbusMap.value(QStringLiteral("Dev"));
    info.DeleteModbusParam(gone);
    EXPECT_EQ(gone, nullptr);
    EXPECT_TRUE(info.m_ModbusMap.isEmpty());
    tagMODBUS_DEVICE_PARAM* null = nullptr;
    info.DeleteModbusParam(null);
}

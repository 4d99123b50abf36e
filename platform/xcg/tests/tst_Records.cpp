/*
 * Pins the numbers behind the node kinds, the conversion kind chosen for a value type, the pointer
 * kept in a node's value and the append rules of the object buffer. The tests compile nothing and
 * share no state, so each one fails on its own.
 */
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace k = vp::xcg::kind;

TEST(XcgRecords, NodeKindNumbersAreThoseOfTheTreeFormat)
{
    struct Case {
        int kind;
        int number;
    };
    const Case cases[] = {
        {k::PouBegin, 0},  {k::LocalDecl, 1}, {k::If, 4},        {k::IfElse, 5},    {k::While, 7},
        {k::Repeat, 8},    {k::Exit, 10},     {k::Return, 12},   {k::Call, 13},     {k::Jump, 14},
        {k::Empty, 15},    {k::Assign, 16},   {k::Const, 20},    {k::MemRead, 35},  {k::ArgCell, 38},
        {k::BitAddr, 46},  {k::Mul, 48},      {k::Ror, 57},      {k::Eq, 58},       {k::Lt, 63},
        {k::Select, 64},   {k::Data, 65},     {k::ConvFrom12, 66}, {k::ConvFrom13, 67}, {k::PouEnd, 68},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, c.number);
}

TEST(XcgRecords, ConversionKindsAndGaps)
{
    // A value type without a conversion, such as None or Block, gives -1, a number that isBuilt
    // refuses just like the gaps in the numbering.
    EXPECT_EQ(k::convFrom(vp::xcg::vt::Int8), 24);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::Address), 30);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::Real64), k::ConvFrom11);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::Int64), k::ConvFrom12);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::UInt64), k::ConvFrom13);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::None), -1);
    EXPECT_EQ(k::convFrom(vp::xcg::vt::Block), -1);
    for (int gap : {6, 9, 11, 37, 47, 69, -1})
        EXPECT_FALSE(k::isBuilt(gap)) << gap;
    for (int built : {0, 5, 36, 38, 68})
        EXPECT_TRUE(k::isBuilt(built)) << built;
}

TEST(XcgRecords, PointerValuesRoundTrip)
{
    // What comes back is the symbol's own address, not a copy, so the symbol has to live as long
    // as the node refers to it.
    tagXcgTreeNode node{};
    tagXcgSymbol symbol{};
    symbol.name = "MOTOR";
    vp::xcg::setValuePointer(&node, &symbol);
    EXPECT_EQ(vp::xcg::valuePointer<tagXcgSymbol>(&node), &symbol);
    EXPECT_STREQ(vp::xcg::valuePointer<tagXcgSymbol>(&node)->name, "MOTOR");
}

TEST(XcgRecords, ObjectFileBuffer)
{
    CObjMemFile file;
    EXPECT_TRUE(file.isEmpty());
    file.append(QByteArray("PVMO"));
    const unsigned char more[] = {1, 2, 3};
    // Appends go to the end, and a null pointer adds nothing even with a length of 5: 4 + 3 bytes
    // remain.
    file.append(more, 3);
    file.append(nullptr, 5);
    EXPECT_EQ(file.bytes(), QByteArray("PVMO\x01\x02\x03"));
    file.clear();
    EXPECT_EQ(file.size(), 0);
}

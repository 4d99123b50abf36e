/*
 * Tests the record that describes a recognised text, together with the detail objects it holds for
 * a variable, a constant, an enumeration value or a direct address. A test creates the detail
 * through one of the New... methods, fills its fields directly and then asks the record for a
 * value or a type. No project is needed, since nothing here goes through the recognition of a POU.
 * The last test covers the separate table of short names for frequently used blocks.
 */
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "TestPrint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ElementText, FreshRecord)
{
    CElementTextInfo r;
    EXPECT_EQ(r.GetTextType(), 0);
    EXPECT_EQ(r.GetIECType(), -1);
    EXPECT_TRUE(r.IsTextAccept());
    EXPECT_FALSE(r.HasDetail());
    // A refused request must leave the caller's variable as it was, hence a start value that
    // differs from zero.
    qint64 v = 42;
    EXPECT_FALSE(r.GetIntergerConstValue(v));
    EXPECT_EQ(v, 42);
}

TEST(ElementText, InitReleasesAVariableChainWithSubscripts)
{
    CElementTextInfo r;
    r.NewVariableInfo();
    auto* member = new CTextInfoVariable;
    member->parent = r.GetVariableInfo();
    member->accessKind = AccessKind::Member;
    // Each pushed link becomes the record's current variable info, and the earlier links are
    // reached only through parent. The whole chain must therefore be linked before the push.
    r.PushVariableLink(member);
    auto* element = new CTextInfoVariable;
    element->parent = member;
    element->accessKind = AccessKind::ArrayElement;
    auto* sub = new CElementTextInfo;
    sub->NewVariableInfo();
    // The subscript is a complete record with its own variable info, so releasing the chain has to
    // go down into the subscripts as well.
    element->subscripts->append(sub);
    r.PushVariableLink(element);
    r.AddErrorString(QStringLiteral("e"));
    r.AddUndefineString(QStringLiteral("u"));
    r.SetText(QStringLiteral("a.b[i]"));
    ASSERT_EQ(r.GetVariableInfo(), element);

    r.InitElementTextInfo();  // LeakSanitizer checks that the chain is gone
    EXPECT_EQ(r.GetTextType(), TextType::Nothing);
    EXPECT_FALSE(r.HasDetail());
    EXPECT_TRUE(r.GetErrorStringList().isEmpty());
    EXPECT_TRUE(r.GetUndefineStringList().isEmpty());
    // The reset drops type, detail and both message lists but keeps the text.
    EXPECT_EQ(r.GetText(), QStringLiteral("a.b[i]"));
}

TEST(ElementText, ChangingToATypeWithoutDetailReleasesIt)
{
    CElementTextInfo r;
    r.NewConstInfo();
    r.SetTextType(TextType::Invalid);
    EXPECT_FALSE(r.HasDetail());
    r.NewEnumConstInfo();
    // Setting the type that belongs to the present detail keeps that detail, unlike the change to
    // Invalid above.
    r.SetTextType(TextType::EnumConst);
    EXPECT_NE(r.GetEnumConstInfo(), nullptr);
    EXPECT_EQ(r.GetConstInfo(), nullptr);
}

TEST(ElementText, IntegerAndRealValues)
{
    struct Case {
        int type;
        quint64 bits;
        bool isInt;
        qint64 intValue;
        bool isReal;
        double realValue;
    };
    // The type decides how the raw bits are read: 0xFF is -1 as SINT but 255 as BYTE. A ULINT with
    // all bits set does not fit qint64 and comes out as -1, while the real value keeps its size.
    // BOOL and TIME give no number at all.
    const Case cases[] = {
        {DT_SINT, 0xFF, true, -1, true, -1},
        {DT_BYTE, 0xFF, true, 255, true, 255},
        {DT_INT, 0x8000, true, -32768, true, -32768},
        {DT_UINT, 0x8000, true, 32768, true, 32768},
        {DT_DWORD, 0xFFFFFFFF, true, 4294967295LL, true, 4294967295.0},
        {DT_DINT, 0xFFFFFFFF, true, -1, true, -1},
        {DT_ULINT, ~0ULL, true, -1, true, 1.8446744073709552e19},
        {DT_LINT, ~0ULL, true, -1, true, -1},
        {DT_ZO, 1, true, 1, true, 1},
        {DT_BOOL, 1, false, 0, false, 0},
        {DT_TIME, 5, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        CElementTextInfo r;
        CTextInfoConst* k = r.NewConstInfo();
        k->type = quint8(c.type);
        k->value.u64 = c.bits;
        // Marker values that none of the cases produces, so a write after a refusal shows up.
        qint64 iv = 12345;
        double dv = 0.5;
        EXPECT_EQ(r.GetIntergerConstValue(iv), c.isInt) << c.type;
        EXPECT_EQ(r.GetFloatRealConstValue(dv), c.isReal) << c.type;
        if (c.isInt) {
            EXPECT_EQ(iv, c.intValue) << c.type;
        } else {
            EXPECT_EQ(iv, 12345);
        }
        if (c.isReal) {
            EXPECT_DOUBLE_EQ(dv, c.realValue) << c.type;
        }
    }
    CElementTextInfo real;
    real.NewConstInfo()->type = DT_REAL;
    // A REAL constant lives in the f32 member and is refused as an integer rather than rounded.
    // 1.5 has an exact binary form, so widening it to double loses nothing.
    real.GetConstInfo()->value.f32 = 1.5f;
    qint64 iv = 0;
    double dv = 0;
    EXPECT_FALSE(real.GetIntergerConstValue(iv));
    EXPECT_TRUE(real.GetFloatRealConstValue(dv));
    EXPECT_DOUBLE_EQ(dv, 1.5);

    CElementTextInfo e;
    CTextInfoEnumConst* en = e.NewEnumConstInfo();
    en->value = 3;
    // An enumeration value counts as an integer without any type being set on its detail.
    EXPECT_TRUE(e.GetIntergerConstValue(iv));
    EXPECT_EQ(iv, 3);
    EXPECT_EQ(e.GetIECType(), DT_ENUM);
}

TEST(ElementText, StringShowTypeCountsLocalBytes)
{
    CTextInfoInnerData d;
    d.SetData(QStringLiteral("abc"));
    EXPECT_EQ(d.GetDataCount(), 4);
    EXPECT_EQ(d.GetDataShowType(), QStringLiteral("STRING(3)"));
    d.SetData(QStringLiteral("中文"));
    // The count is in bytes of the local encoding plus the terminating zero: two Chinese
    // characters of two bytes each make 4 + 1 = 5. The shown length leaves the zero out.
    EXPECT_EQ(d.GetDataCount(), 5);
    EXPECT_EQ(d.GetDataShowType(), QStringLiteral("STRING(4)"));
    d.SetDataType(DT_WORD);
    // For a type other than a string the count is the size of the type, and there is no show text.
    EXPECT_EQ(d.GetDataCount(), 2);
    EXPECT_EQ(d.GetDataShowType(), QString());
    // The empty constant: its terminating zero only, shown as a type that
    // can be declared.
    d.SetDataType(DT_STRING);
    d.SetData(QString());
    EXPECT_EQ(d.GetDataCount(), 1);
    EXPECT_EQ(d.GetDataShowType(), QStringLiteral("STRING(1)"));
}

TEST(ElementText, DataTypeOfABitAddress)
{
    CElementTextInfo r;
    CTextInfoDirectAddress* a = r.NewDirectAddressInfo();
    a->type = DT_BIT;
    a->offset = 0;
    a->bit = 3;
    int id = 0;
    QString text;
    r.GetDataType(id, text);
    EXPECT_EQ(id, DT_BIT);
    // The id stays DT_BIT while the text names the type a user can declare.
    EXPECT_EQ(text, QStringLiteral("BOOL"));
    EXPECT_TRUE(r.IsDirectAddress());
}

TEST(ElementText, FrequentlyUsedBlocks)
{
    CFrequentlyUsedFBName names;
    const QMap<QString, QString>& map = *names.GetNamePairMap();
    EXPECT_EQ(map.size(), 51);
    for (const char* standard : {"TON", "TOF", "TP", "RS", "CTU", "RTC"})
        EXPECT_EQ(map.value(QLatin1String(standard)), QLatin1String(standard));
    // Several full names may share one short name, so the table cannot be read backwards.
    EXPECT_EQ(map.values().count(QStringLiteral("SEL")), 5);
    for (const QString& shortName : map) {
        EXPECT_GE(shortName.size(), 2);
        EXPECT_LE(shortName.size(), 4);
    }
    // The keys are case-sensitive, so a caller has to bring the name in the table's spelling.
    EXPECT_FALSE(map.contains(QStringLiteral("ton")));
    CFrequentlyUsedFBName copy = names;
    EXPECT_EQ(*copy.GetNamePairMap(), map);
}

}  // namespace

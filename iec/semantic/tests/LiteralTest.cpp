// Literals and direct addresses typed through the recogniser, their records
// queued with their items, and the values of constant texts.
#include "SemanticTestSupport.h"

#include <projdata/MonitorRecords.h>

namespace {

using semtest::LexedToken;
using semtest::Token;

using Literals = semtest::AnalyserTest;

TEST_F(Literals, TypesByLiteralClass)
{
    struct Case {
        const char* text;
        int kind;          // literal class the tokenizer gives
        unsigned int code;
        const char* itemText;  // "" when the item's text is not set
    };
    // Untyped numbers are typed by size: 16#FF is 255 and gets the 8-bit code 2002, while 1000
    // needs more than 8 bits and gets 2003, the code of WORD#16#FF. The item text of a typed bit
    // literal comes back in capitals, whatever the source used.
    const Case cases[] = {
        {"SINT#5", 1, 2005, ""},
        {"INT#-300", 1, 2007, ""},
        {"udint#70000", 1, 2010, ""},
        {"LINT#5", 1, 2011, ""},
        {"REAL#1.5", 2, 2014, ""},
        {"LREAL#1.5", 2, 2016, ""},
        {"16#FF", 3, 2002, "16#FF"},
        {"1", 3, 2002, "1"},  // 0 and 1 are typed BYTE so that BOOL comparisons take them
        {"1000", 3, 2003, "1000"},
        {"word#16#ff", 10, 2003, "WORD#16#FF"},
        {"TRUE", 5, 2000, ""},
        {"false", 5, 2000, ""},
        {"T#1s", 6, 2020, ""},
        {"D#2020-01-02", 7, 2021, ""},
        {"DT#2020-01-02-03:04:05", 8, 2019, ""},
        {"TOD#12:00:00", 9, 2018, ""},
    };
    for (const Case& c : cases) {
        LexedToken lexed(QString::fromLatin1(c.text));
        ASSERT_EQ(lexed.token().code, 257) << c.text;
        // The class is input to constantType, so it is asserted first; a tokenizer change then
        // fails here and not as a wrong type code below.
        ASSERT_EQ(lexed.token().kind, c.kind) << c.text;
        tagSemanticItem item;
        // A stale dimension count that the call must set back to 0, or the literal would pass for
        // an array.
        item.dimCount = 3;
        ASSERT_TRUE(access->constantType(lexed.token(), item)) << c.text;
        EXPECT_EQ(item.typeCode, c.code) << c.text;
        EXPECT_TRUE(item.isConst);
        EXPECT_EQ(item.dimCount, 0);
        if (*c.itemText) {
            EXPECT_EQ(item.text, QString::fromLatin1(c.itemText)) << c.text;
        }
        ASSERT_NE(item.constInfo, nullptr) << c.text;
        // The item and the queue hold the same pointer. elemTextInfoAndDel later uses it to pick
        // out the record.
        EXPECT_TRUE(access->pending().contains(item.constInfo));
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(Literals, StringLiteralsKeepTheirCase)
{
    LexedToken lexed(QStringLiteral("'Abc'"));
    tagSemanticItem item;
    ASSERT_TRUE(access->constantType(lexed.token(), item));
    EXPECT_EQ(item.typeCode, 2017u);
    // The length leaves out the quotes: 'Abc' is five characters in the source and becomes
    // STRING(3).
    EXPECT_EQ(item.typeName, QStringLiteral("STRING(3)"));
    ASSERT_NE(item.constInfo, nullptr);
    ASSERT_NE(item.constInfo->GetInnerDataInfo(), nullptr);
    EXPECT_EQ(item.constInfo->GetInnerDataInfo()->GetData(), QStringLiteral("Abc"));
}

TEST_F(Literals, RecogniserRefusalsAndMisfits)
{
    // Out of range: the recogniser's message as 2501 at the literal's line.
    Token big(257, QStringLiteral("SINT#300"), 4, 1);
    tagSemanticItem item;
    // SINT ends at 127, so 300 is refused although the token's class is right.
    EXPECT_FALSE(access->constantType(big.token, item));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().first()->GetErrorIndex(), 2501);
    EXPECT_TRUE(errors().first()->GetErrorContent().startsWith(QStringLiteral("行号4")));
    EXPECT_FALSE(access->noError());
    EXPECT_FALSE(access->hasError());
    // A refused literal must leave nothing queued, because no reduction would come to take its
    // record.
    EXPECT_TRUE(access->pending().isEmpty());

    // A real in an integer position: refused without a message, not queued.
    Token real(257, QStringLiteral("1.5"), 2, 1);
    EXPECT_FALSE(access->constantType(real.token, item));
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(access->pending().isEmpty());

    // Classes outside 1 to 10.
    for (int kind : {0, 11}) {
        Token odd(257, QStringLiteral("5"), 2, kind);
        EXPECT_FALSE(access->constantType(odd.token, item));
    }
    // The count is still 1, from SINT#300 alone. A false result therefore does not mean that a
    // message was reported.
    EXPECT_EQ(errors().size(), 1);
}

// The records travel with their items: whichever order the reductions take
// them in, each node gets its own literal's value.
TEST_F(Literals, RecordsAreTakenByItemInAnyOrder)
{
    LexedToken a(QStringLiteral("INT#7"));
    LexedToken b(QStringLiteral("REAL#2.5"));
    LexedToken c(QStringLiteral("16#10"));
    tagSemanticItem ia, ib, ic;
    ASSERT_TRUE(access->constantType(a.token(), ia));
    ASSERT_TRUE(access->constantType(b.token(), ib));
    ASSERT_TRUE(access->constantType(c.token(), ic));
    ASSERT_EQ(access->pending().size(), 3);

    CExpressionConst nb, na, nc;
    // The records were queued as a, b, c and are taken as b, c, a. Taking them from the front of
    // the queue would put INT#7 into the node meant for REAL#2.5.
    access->asgnConstValue(&nb, access->elemTextInfoAndDel(ib));
    access->asgnConstValue(&nc, access->elemTextInfoAndDel(ic));
    access->asgnConstValue(&na, access->elemTextInfoAndDel(ia));
    EXPECT_EQ(na.m_iecType, DT_INT);
    EXPECT_EQ(na.m_value.i16, 7);
    EXPECT_EQ(nb.m_iecType, DT_REAL);
    EXPECT_FLOAT_EQ(nb.m_value.f32, 2.5f);
    EXPECT_EQ(nc.m_iecType, DT_BYTE);
    EXPECT_EQ(nc.m_value.u8, 16);
    EXPECT_TRUE(access->pending().isEmpty());
    // Taken once only.
    EXPECT_EQ(access->elemTextInfoAndDel(ia), nullptr);
    EXPECT_EQ(access->elemTextInfoAndDel(tagSemanticItem()), nullptr);
}

TEST_F(Literals, ConstantValuesByType)
{
    struct Case {
        const char* text;
        int type;
        quint64 bits;  // the stored value, zero-extended from its width
    };
    // Negative values are not sign-extended past their own width: INT#-2 is 0xFFFE in 16 bits,
    // with the upper 48 bits zero. Reals are stored as their IEEE 754 bits, and a TIME as
    // milliseconds, so T#1s is 1000.
    const Case cases[] = {
        {"TRUE", DT_BOOL, 1},
        {"SINT#-2", DT_SINT, 0xFE},
        {"INT#-2", DT_INT, 0xFFFE},
        {"DINT#-2", DT_DINT, 0xFFFFFFFE},
        {"T#1s", DT_TIME, 1000},
        {"LINT#-2", DT_LINT, 0xFFFFFFFFFFFFFFFEull},
        {"LREAL#0.5", DT_LREAL, 0x3FE0000000000000ull},
        {"REAL#0.5", DT_REAL, 0x3F000000},
    };
    for (const Case& c : cases) {
        LexedToken lexed(QString::fromLatin1(c.text));
        tagSemanticItem item;
        ASSERT_TRUE(access->constantType(lexed.token(), item)) << c.text;
        CExpressionConst node;
        // If just the low byte were written, SINT#-2 would read back as 0xFFFFFFFFFFFFFFFE instead
        // of 0xFE, so the whole 64 bits have to be cleared or written.
        node.m_value.u64 = ~quint64(0);  // stale bits must not survive
        access->asgnConstValue(&node, access->elemTextInfoAndDel(item));
        EXPECT_EQ(node.m_iecType, c.type) << c.text;
        EXPECT_EQ(node.m_value.u64, c.bits) << c.text;
    }
    CExpressionConst untouched;
    access->asgnConstValue(&untouched, nullptr);
    // 37 is the type a newly built node holds; a null record must leave it as it is.
    EXPECT_EQ(untouched.m_iecType, 37);
    // Nothing is compared here: the call has to return when the node is null as well.
    access->asgnConstValue(nullptr, nullptr);
}

TEST_F(Literals, DirectAddresses)
{
    struct Case {
        const char* text;
        unsigned int code;
    };
    // The letter after the area gives the width and so the type code: X a bit, B a byte, W a word,
    // D a double word, L a long word.
    const Case cases[] = {{"%IX0.1", 2000}, {"%QB3", 2002}, {"%MW2", 2003}, {"%MD4", 2004}, {"%ML8", 2013}};
    for (const Case& c : cases) {
        LexedToken lexed(QString::fromLatin1(c.text));
        ASSERT_EQ(lexed.token().code, 258) << c.text;
        CElementTextInfo record;
        tagSemanticItem item;
        ASSERT_TRUE(access->directVarType(lexed.token(), item, &record)) << c.text;
        EXPECT_EQ(item.typeCode, c.code) << c.text;
        EXPECT_TRUE(item.isDirectAddress);
        // This holds for the input address %IX0.1 too, so isWritable does not tell inputs from
        // outputs.
        EXPECT_TRUE(item.isWritable) << c.text;
    }
    EXPECT_TRUE(errors().isEmpty());

    // Built by hand, so that the text reaches directVarType whatever the tokenizer would make of
    // it. Z is not one of the areas I, Q and M.
    Token bad(258, QStringLiteral("%ZW2"), 6);
    CElementTextInfo record;
    tagSemanticItem item;
    EXPECT_FALSE(access->directVarType(bad.token, item, &record));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().first()->GetErrorIndex(), 2501);
    EXPECT_EQ(errors().first()->GetElementPosition().GetValue1(), 6);
    EXPECT_FALSE(item.isDirectAddress);
    // With no record the answer for this address is still false, whereas identifierType returns
    // true for an undefined name when it gets none.
    EXPECT_FALSE(access->directVarType(bad.token, item, nullptr));
}

TEST_F(Literals, ValuesOfConstantTexts)
{
    struct Case {
        const char* text;
        bool integer;
        bool ok;
        int iv;
        double dv;
        bool is64;
        quint64 uv;
    };
    // The size of the value picks the output that is written: 300 goes to iv; 4294967295 is too
    // big for an int and goes to dv; 5000000000 is beyond 32 bits and goes to uv with is64 set.
    // The -1 and -1.0 entries are the starting values, meaning that output was not touched.
    const Case cases[] = {
        {"-5", true, true, -5, -1.0, false, 0},
        {"+7", true, true, 7, -1.0, false, 0},
        {"5", true, true, 5, -1.0, false, 0},
        {"300", true, true, 300, -1.0, false, 0},
        {"-300", true, true, -300, -1.0, false, 0},
        {"4294967295", true, true, -1, 4294967295.0, false, 0},
        {"5000000000", true, true, -1, -1.0, true, 5000000000ull},
        {"2.5", false, true, -1, 2.5, false, 0},
        {"-2.5", false, true, -1, -2.5, false, 0},
        {"(12)", true, true, 12, -1.0, false, 0},
        {"T#1s", true, false, -1, -1.0, false, 0},
        {"", true, false, -1, -1.0, false, 0},
    };
    for (const Case& c : cases) {
        int iv = -1;
        double dv = -1.0;
        quint64 uv = 0;
        // Starts as true so that a false result proves the call wrote it, even for the texts it
        // refuses.
        bool is64 = true;
        EXPECT_EQ(access->valueFromConstString(QString::fromLatin1(c.text), c.integer, iv, dv, uv, is64), c.ok)
            << c.text;
        EXPECT_EQ(iv, c.iv) << c.text;
        EXPECT_DOUBLE_EQ(dv, c.dv) << c.text;
        EXPECT_EQ(is64, c.is64) << c.text;
        // uv counts as a result only when is64 is set, so it is not compared otherwise.
        if (c.is64) {
            EXPECT_EQ(uv, c.uv) << c.text;
        }
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(Literals, CollectingDirectAddressesOfAnSTText)
{
    CStation* station = project->station();
    // The list belongs to the station, so entries from before would spoil the count and the
    // indexes below.
    station->ClearDirectAddressInfo();
    QByteArray text("x := %MW4 + i; y := %IX1.5; (* %QW8 *) z := 'p';");
    parse->CollectDirectVar(text.data());
    const QList<tagImmediateVar*>& cells = station->DirectAddressInfos();
    ASSERT_EQ(cells.size(), 2);  // the commented address and unbound names give none
    EXPECT_EQ(cells[0]->name, QStringLiteral("Main.%MW4"));
    EXPECT_EQ(cells[0]->size, 2);
    EXPECT_EQ(cells[0]->offset, 8);  // word 4 starts at byte 8
    EXPECT_EQ(cells[1]->name, QStringLiteral("Main.%IX1.5"));
    // Size 0 marks a single bit, and the offset is then counted in bits; for the word above it is
    // counted in bytes.
    EXPECT_EQ(cells[1]->size, 0);
    EXPECT_EQ(cells[1]->offset, 21);  // bit 5 of word 1: bit 16 + 5
    // Nothing is reported and no record outlives the call.
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(access->owned().isEmpty());
    // `cells` refers to the station's own list, so its entries must not be read after this call.
    station->ClearDirectAddressInfo();
}

}  // namespace

// Run-time functions called by name: the symbols, the alias table and its
// agreement with the native signature table of the virtual CPU.

#include <xcg/XcgApi.h>

#include <plcvm/isa/Natives.h>

#include <gtest/gtest.h>

using vp::xcg::InlineOp;
using vp::xcg::ResolveSystemCall;
using vp::xcg::SystemSymbol;
namespace v = vp::xcg::vt;

namespace {

struct AliasRow {
    const char* treeName;
    int callVt;
    InlineOp inlineOp;
    const char* emitted;  // null for inline operations
    int resultVt;         // value type of the symbol
};

// One row per line of the alias table (both spellings where the trees use two).
const AliasRow kAliases[] = {
    {"IsActiveBreakPoint", v::Int8, InlineOp::None, "IsActiveBreakPoint", v::Int8},
    {"DebugMonitor", v::Int8, InlineOp::None, "DebugMonitor", v::Int8},
    {"OperationCallStack", v::UInt8, InlineOp::None, "OperationCallStack", v::UInt8},
    {"Divide_By_0", v::UInt8, InlineOp::None, "DIVIDE_BY_0", v::UInt8},
    {"SYSSTRCMP", v::Int16, InlineOp::None, "STRCMP", v::Int16},
    {"sysStrCmp", v::Int16, InlineOp::None, "STRCMP", v::Int16},
    {"SYSSTRMEMCPY", v::None, InlineOp::StringCopy, nullptr, v::None},
    {"MEMCPY", v::None, InlineOp::BlockCopy, nullptr, v::Address},
    {"STRING_TO_REAL", v::Real64, InlineOp::None, "STRING_TO_REAL", v::Real64},
    {"string_to_real", v::Real32, InlineOp::None, "STRING_TO_REAL", v::Real64},
    {"STRING_TO_SIMPLE", v::UInt32, InlineOp::None, "STRING_TO_SIMPLE", v::UInt32},
    {"string_to_simple", v::UInt32, InlineOp::None, "STRING_TO_SIMPLE", v::UInt32},
    {"STRING_TO_SIMPLE_64", v::UInt64, InlineOp::None, "STRING_TO_SIMPLE_64", v::UInt64},
    {"string_to_simple_64", v::UInt64, InlineOp::None, "STRING_TO_SIMPLE_64", v::UInt64},
    {"REAL_TO_STRING", v::Address, InlineOp::None, "REAL_TO_STRING", v::Address},
    {"real_to_string", v::Address, InlineOp::None, "REAL_TO_STRING", v::Address},
    {"SIMPLE_TO_STRING", v::Address, InlineOp::None, "SIMPLE_TO_STRING", v::Address},
    {"simple_to_string", v::Address, InlineOp::None, "SIMPLE_TO_STRING", v::Address},
    {"SIMPLE_TO_STRING_64", v::Address, InlineOp::None, "SIMPLE_TO_STRING_64", v::Address},
    {"simple_to_string_64", v::Address, InlineOp::None, "SIMPLE_TO_STRING_64", v::Address},
    {"TRUNC", v::Int32, InlineOp::None, "real_trunc", v::Int32},
    {"SQRT", v::Real64, InlineOp::None, "SQRT", v::Real64},
    {"SQRT", v::Real32, InlineOp::None, "float_sqrt", v::Real64},
    {"LN", v::Real64, InlineOp::None, "LN", v::Real64},
    {"LN", v::Real32, InlineOp::None, "float_ln", v::Real64},
    {"LOG", v::Real64, InlineOp::None, "LOG", v::Real64},
    {"LOG", v::Real32, InlineOp::None, "float_log", v::Real64},
    {"EXP", v::Real64, InlineOp::None, "EXP", v::Real64},
    {"EXP", v::Real32, InlineOp::None, "float_exp", v::Real64},
    {"SIN", v::Real64, InlineOp::None, "SIN", v::Real64},
    {"SIN", v::Real32, InlineOp::None, "float_sin", v::Real64},
    {"COS", v::Real64, InlineOp::None, "COS", v::Real64},
    {"COS", v::Real32, InlineOp::None, "float_cos", v::Real64},
    {"TAN", v::Real64, InlineOp::None, "TAN", v::Real64},
    {"TAN", v::Real32, InlineOp::None, "float_tan", v::Real64},
    {"ASIN", v::Real64, InlineOp::None, "ASIN", v::Real64},
    {"ASIN", v::Real32, InlineOp::None, "float_asin", v::Real64},
    {"ACOS", v::Real64, InlineOp::None, "ACOS", v::Real64},
    {"ACOS", v::Real32, InlineOp::None, "float_acos", v::Real64},
    {"ATAN", v::Real64, InlineOp::None, "ATAN", v::Real64},
    {"ATAN", v::Real32, InlineOp::None, "float_atan", v::Real64},
    {"EXPT", v::Real64, InlineOp::None, "EXPT", v::Real64},
    {"EXPT", v::Real32, InlineOp::None, "float_expt", v::Real64},
    {"Get__TIME", v::UInt32, InlineOp::None, "Get_TIME", v::UInt32},
    {"OUTPUT_BIT", v::UInt32, InlineOp::None, "OUTPUT_BIT", v::UInt32},
};

}  // namespace

TEST(SystemSymbols, EveryAliasRow)
{
    for (const AliasRow& row : kAliases) {
        SCOPED_TRACE(std::string(row.treeName) + " typed " + std::to_string(row.callVt));
        const tagXcgSymbol* s = SystemSymbol(QString::fromLatin1(row.treeName));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ownerKind, vp::xcg::owner::RuntimeFunction);
        ASSERT_NE(s->type, nullptr);
        EXPECT_EQ(s->type->valueType, row.resultVt);

        const vp::xcg::SystemCallTarget t = ResolveSystemCall(QString::fromLatin1(row.treeName), row.callVt);
        EXPECT_EQ(t.inlineOp, row.inlineOp);
        if (!row.emitted) {
            EXPECT_TRUE(t.external.isEmpty());
            continue;
        }
        EXPECT_EQ(t.external, QString::fromLatin1(row.emitted));
        // The image names what the runtime binds: a row of the signature table, spelled alike.
        ASSERT_GE(t.nativeRow, 0) << row.emitted;
        EXPECT_EQ(plc::isa::nativeSignatures()[size_t(t.nativeRow)].name, row.emitted);
    }
}

TEST(SystemSymbols, TheTableHoldsExactlyTheAliasRows)
{
    QStringList expected;
    for (const AliasRow& row : kAliases)
        if (!expected.contains(QString::fromLatin1(row.treeName), Qt::CaseInsensitive))
            expected << QString::fromLatin1(row.treeName);
    EXPECT_EQ(vp::xcg::SystemSymbolNames(), expected);
    for (const QString& name : vp::xcg::SystemSymbolNames())
        EXPECT_EQ(QString::fromLatin1(SystemSymbol(name)->name), name);
}

TEST(SystemSymbols, LookupIgnoresCase)
{
    const tagXcgSymbol* copy = SystemSymbol(QStringLiteral("MEMCPY"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SystemSymbol(QStringLiteral("memcpy")), copy);
    EXPECT_EQ(SystemSymbol(QStringLiteral("MemCpy")), copy);
    EXPECT_EQ(SystemSymbol(QStringLiteral("sysstrcmp")), SystemSymbol(QStringLiteral("SYSSTRCMP")));
    EXPECT_EQ(SystemSymbol(QStringLiteral("get__time")), SystemSymbol(QStringLiteral("Get__TIME")));
    EXPECT_STREQ(SystemSymbol(QStringLiteral("divide_by_0"))->name, "Divide_By_0");

    EXPECT_EQ(SystemSymbol(QStringLiteral("Get_TIME")), nullptr);  // the runtime's name, not a tree name
    EXPECT_EQ(SystemSymbol(QStringLiteral("STRCMP")), nullptr);
    EXPECT_EQ(SystemSymbol(QStringLiteral("NoSuchFunction")), nullptr);
    EXPECT_EQ(SystemSymbol(QString()), nullptr);
}

TEST(SystemSymbols, OtherNamesPassUnchanged)
{
    // Library natives keep their own names; the linker judges unknown ones.
    const vp::xcg::SystemCallTarget ton = ResolveSystemCall(QStringLiteral("TON"), v::None);
    EXPECT_EQ(ton.inlineOp, InlineOp::None);
    EXPECT_EQ(ton.external, QStringLiteral("TON"));
    ASSERT_GE(ton.nativeRow, 0);
    EXPECT_EQ(plc::isa::nativeSignatures()[size_t(ton.nativeRow)].name, "TON");

    const vp::xcg::SystemCallTarget concat = ResolveSystemCall(QStringLiteral("concat"), v::Address);
    EXPECT_EQ(concat.external, QStringLiteral("concat"));
    ASSERT_GE(concat.nativeRow, 0);
    EXPECT_EQ(plc::isa::nativeSignatures()[size_t(concat.nativeRow)].name, "CONCAT");

    const vp::xcg::SystemCallTarget unknown = ResolveSystemCall(QStringLiteral("NoSuchFn"), v::Int32);
    EXPECT_EQ(unknown.external, QStringLiteral("NoSuchFn"));
    EXPECT_EQ(unknown.nativeRow, -1);
}

TEST(SystemSymbols, SymbolsOutliveTheArena)
{
    const tagXcgSymbol* before = SystemSymbol(QStringLiteral("TRUNC"));
    ASSERT_NE(XcgApplyMemory(1 << 20), nullptr);
    vp::xcg::Arena::reset();
    const tagXcgSymbol* after = SystemSymbol(QStringLiteral("TRUNC"));
    EXPECT_EQ(before, after);
    EXPECT_STREQ(after->name, "TRUNC");
    EXPECT_EQ(after->type->valueType, v::Int32);
}

// Frame layout: the numbers the code and the debugger both rely on.

#include "TreeBuilder.h"

#include <plcvm/isa/Pvmo.h>

#include <gtest/gtest.h>

using namespace xcgtest;
using vp::xcg::Arena;
namespace r = vp::xcg::result;

namespace {

class FrameTest : public testing::Test {
protected:
    void SetUp() override { Arena::reset(); }
    void TearDown() override { Arena::reset(); }
};

// One row of a layout. size counts for blocks only; the other rows leave it 0 and sizeOf() derives
// the size from vt.
struct Var {
    const char* name;
    int vt;            // value type; 14 = a block of `size` bytes
    quint32 size;
    qint32 expected;   // frame offset
};

// Turns a row into a symbol. The scope is set afterwards because one helper serves both lists and
// block() is called without one.
tagXcgSymbol* make(const Var& var, quint8 scope)
{
    tagXcgSymbol* s = var.vt == v::Block ? block(QString::fromLatin1(var.name), var.size)
                                         : symbol(QString::fromLatin1(var.name), var.vt);
    s->scope = scope;
    return s;
}

// The bytes a local occupies. It does not hold for parameters, where smaller values are widened to
// 4 bytes and a block is passed as a 4-byte address.
quint32 sizeOf(const Var& var)
{
    switch (var.vt) {
    case v::Block: return var.size;
    case v::Int16: case v::UInt16: return 2;
    case v::Int32: case v::UInt32: case v::Real32: case v::Address: return 4;
    case v::Real64: case v::Int64: case v::UInt64: return 8;
    // Reached in the tables by Bool, Bit and UInt8.
    default: return 1;
    }
}

// A frame with the results expected for it. The two tests feed the same rows through different
// entry points, so a changed layout rule has to show up in both.
struct Layout {
    const char* name;
    std::vector<Var> params;
    std::vector<Var> locals;
    quint32 paramBytes;
    quint32 localsSize;
};

// Parameters grow upwards from 0 without 8-byte alignment: IN2 is a Real64 at 4, S takes 4 bytes
// at 12 whatever its 81 bytes, IN4 is a Bool that still fills 24 to 27, and IN5 ends at 36.
const std::vector<Layout>& layouts()
{
    // Locals grow downwards, and the offset is the lowest byte: size is added to the depth reached
    // so far, then rounded up. C goes from 13 to 15 and on to 16, F from 28 to 109 and on to 112,
    // while I, a block of 2, stays at 122. The total leaves out the first 8 bytes and is rounded
    // to 4: J ends at 123, 123 - 8 = 115, giving 116. The largest case ends at 65544, exactly
    // 65536 of locals.
    static const std::vector<Layout> cases = {
        {"parameters: 4 bytes each, 8 for 64-bit values, blocks by address",
         {{"IN1", v::Int32, 0, 0},
          {"IN2", v::Real64, 0, 4},
          {"S", v::Block, 81, 12},
          {"IN3", v::Int64, 0, 16},
          {"IN4", v::Bool, 0, 24},
          {"IN5", v::UInt64, 0, 28}},
         {},
         36,
         0},
        {"locals from -8 downwards, aligned to min(size, 4)",
         {},
         {{"A", v::Int32, 0, -12},
          {"B", v::UInt8, 0, -13},
          {"C", v::Int16, 0, -16},
          {"D", v::Real64, 0, -24},
          {"E", v::Block, 3, -28},
          {"F", v::Block, 81, -112},
          {"G", v::Bool, 0, -113},
          {"H", v::UInt32, 0, -120},
          {"I", v::Block, 2, -122},
          {"J", v::Bit, 0, -123}},
         0,
         116},
        {"an odd tail is rounded up to 4",
         {{"IN", v::Int16, 0, 0}},
         {{"A", v::UInt8, 0, -9}},
         4,
         4},
        {"a function whose last local lies at -4090 (debugger: above 4096)",
         {},
         {{"BUF", v::Block, 4080, -4088}, {"N", v::Int16, 0, -4090}},
         0,
         4084},
        {"a function whose last local lies at -4088 (debugger: within 4096)",
         {},
         {{"N", v::Int32, 0, -12}, {"BUF", v::Block, 4076, -4088}},
         0,
         4080},
        {"64 KiB of locals is still allowed", {}, {{"BIG", v::Block, 65536, -65544}}, 0, 65536},
    };
    return cases;
}

}  // namespace

TEST_F(FrameTest, ParamLocalVarOffsetLaysOutTheFrame)
{
    for (const Layout& c : layouts()) {
        SCOPED_TRACE(c.name);
        // Starts the case with an empty arena; the symbols of the case before are invalid from
        // here on, which is why the vectors live inside the loop.
        Arena::reset();
        std::vector<tagXcgSymbol*> ps, ls;
        for (const Var& var : c.params)
            ps.push_back(make(var, vp::xcg::scope::Parameter));
        for (const Var& var : c.locals)
            ls.push_back(make(var, vp::xcg::scope::Local));
        // This entry takes both lists as parameter records and writes its results into the
        // symbols. It reports no totals, so paramBytes and localsSize are left to the next test.
        ASSERT_EQ(XcgSetParamLocalVarOffset(params(ps), params(ls)), r::Ok) << XcgLastError().toStdString();
        EXPECT_TRUE(XcgLastError().isEmpty());
        for (size_t i = 0; i < ps.size(); ++i)
            EXPECT_EQ(ps[i]->frameOffset, c.params[i].expected) << c.params[i].name;
        for (size_t i = 0; i < ls.size(); ++i)
            EXPECT_EQ(ls[i]->frameOffset, c.locals[i].expected) << c.locals[i].name;
    }
}

TEST_F(FrameTest, EntranceUsesTheSameLayout)
{
    // The debugger lays the frame out through XcgSetParamLocalVarOffset; the
    // object of the same function must hold the same offsets and sizes.
    for (const Layout& c : layouts()) {
        SCOPED_TRACE(c.name);
        Arena::reset();
        std::vector<tagXcgSymbol*> ps;
        for (const Var& var : c.params)
            ps.push_back(make(var, vp::xcg::scope::Parameter));
        // For a compile the locals are not a list but declarations in the tree, so their order
        // comes from the statements.
        std::vector<tagXcgTreeNode*> decls;
        for (const Var& var : c.locals)
            decls.push_back(decl(make(var, vp::xcg::scope::Local)));
        tagXcgTreeNode* root = pou(pouSymbol(QStringLiteral("FUN1"), 2), decls);

        CObjMemFile file;
        ASSERT_EQ(XcgEntrance(params(ps), root, &file, 3), r::Ok) << XcgLastError().toStdString();
        plc::isa::PvmoObject obj;
        std::string error;
        ASSERT_TRUE(plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(file.bytes().constData()),
                                       size_t(file.size()), obj, &error))
            << error;
        EXPECT_EQ(obj.frame.paramBytes, c.paramBytes);
        EXPECT_EQ(obj.frame.localsSize, c.localsSize);
        // The counts must match before the loops below index both vectors with the same i.
        ASSERT_EQ(obj.frame.params.size(), c.params.size());
        ASSERT_EQ(obj.frame.locals.size(), c.locals.size());
        for (size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(obj.frame.params[i].name, c.params[i].name);
            EXPECT_EQ(obj.frame.params[i].frameOffset, c.params[i].expected);
        }
        for (size_t i = 0; i < c.locals.size(); ++i) {
            EXPECT_EQ(obj.frame.locals[i].name, c.locals[i].name);
            EXPECT_EQ(obj.frame.locals[i].frameOffset, c.locals[i].expected);
            // The object keeps the true size, not the rounded one: the 3-byte block E is recorded
            // as 3 although it moves the depth from 24 to 28.
            EXPECT_EQ(obj.frame.locals[i].size, sizeOf(c.locals[i]));
        }
        // The entrance reads the tree only: the symbols keep their offsets.
        for (tagXcgSymbol* s : ps)
            EXPECT_EQ(s->frameOffset, -1);
    }
}

TEST_F(FrameTest, LocalsInOrderOfTheirFirstDeclaration)
{
    // A pre-order walk: the loop body's declaration comes before the later
    // top-level one; a symbol declared twice keeps its first slot.
    tagXcgSymbol* a = symbol(QStringLiteral("A"), v::Int32);
    tagXcgSymbol* b = symbol(QStringLiteral("B"), v::UInt8);
    tagXcgSymbol* c = symbol(QStringLiteral("C"), v::Int16);
    tagXcgTreeNode* loop = node(k::While, v::None, value(global("GO", v::Bool), v::Bool), decl(b));
    // A ends at 12, B at 13 and C at 15, rounded to 16, which makes 8 bytes. Were B placed after
    // C, C would lie at -14 and B at -15; a second slot for A would make the frame larger.
    tagXcgTreeNode* root = pou(pouSymbol(QStringLiteral("F"), 2), {decl(a), loop, decl(c), decl(a)});
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(nullptr, root, &file, 3), r::Ok) << XcgLastError().toStdString();
    plc::isa::PvmoObject obj;
    // The error text is optional and left out here.
    ASSERT_TRUE(plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(file.bytes().constData()), size_t(file.size()),
                                   obj));
    ASSERT_EQ(obj.frame.locals.size(), 3u);
    EXPECT_EQ(obj.frame.locals[0].name, "A");
    EXPECT_EQ(obj.frame.locals[0].frameOffset, -12);
    EXPECT_EQ(obj.frame.locals[1].name, "B");
    EXPECT_EQ(obj.frame.locals[1].frameOffset, -13);
    EXPECT_EQ(obj.frame.locals[2].name, "C");
    EXPECT_EQ(obj.frame.locals[2].frameOffset, -16);
    EXPECT_EQ(obj.frame.localsSize, 8u);
}

TEST_F(FrameTest, Above64KiBGives3302AndWritesNothing)
{
    tagXcgSymbol* in = symbol(QStringLiteral("IN"), v::Int32, 0, vp::xcg::scope::Parameter);
    tagXcgSymbol* big = block(QStringLiteral("BIG"), 65530);
    tagXcgSymbol* more = symbol(QStringLiteral("MORE"), v::Real64);
    // BIG goes from 8 to 65538, rounded to 65540, and MORE to 65548; less the first 8 bytes that
    // is 65540, 4 above the limit.
    EXPECT_EQ(XcgSetParamLocalVarOffset(params({in}), params({big, more})), r::FrameTooLarge);
    EXPECT_EQ(XcgLastError(), QStringLiteral("locals of 65540 bytes above 65536"));
    // Even the parameter, which would fit, keeps -1: offsets are written only once the whole frame
    // has been accepted, so a caller never finds a half-finished layout.
    EXPECT_EQ(in->frameOffset, -1);
    EXPECT_EQ(big->frameOffset, -1);
    EXPECT_EQ(more->frameOffset, -1);

    // Sizes far beyond the limit do not wrap around into a small frame.
    tagXcgSymbol* huge = block(QStringLiteral("HUGE"), 0xFFFFFFF0u);
    EXPECT_EQ(XcgSetParamLocalVarOffset(nullptr, params({huge, block(QStringLiteral("H2"), 0xFFFFFFF0u)})),
              r::FrameTooLarge);
}

TEST_F(FrameTest, RecordsWithoutSymbolOrTypeAreRefused)
{
    // The debugger reads each record's symbol back: a list it cannot lay out
    // must fail instead of leaving a null symbol for it to dereference.
    tagXcgSymbol* ok = symbol(QStringLiteral("OK"), v::Int32);
    tagXcgSymbol* untyped = symbol(QStringLiteral("UNTYPED"), v::Int32);
    untyped->type = nullptr;
    tagXcgSymbol* sizeless = symbol(QStringLiteral("SIZELESS"), v::None);

    tagXcgParameter* withNull = params({ok});
    // The added record is zeroed and so has no symbol. Records are counted from 1, which makes it
    // number 2 in the message.
    withNull->next = alloc<tagXcgParameter>();
    EXPECT_EQ(XcgSetParamLocalVarOffset(nullptr, withNull), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("local record 2 has no symbol"));
    EXPECT_EQ(XcgSetParamLocalVarOffset(params({untyped}), nullptr), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("parameter record 1 (UNTYPED) has no type"));
    // A type is present but has no size, a case distinct from the missing type above; the message
    // names the symbol and the value type instead of the record number.
    EXPECT_EQ(XcgSetParamLocalVarOffset(nullptr, params({ok, sizeless})), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("local SIZELESS of value type 0 has no size"));
    // OK stood first in two refused lists and was valid in itself, yet has no offset.
    EXPECT_EQ(ok->frameOffset, -1);

    tagXcgParameter* circle = params({ok, symbol(QStringLiteral("X"), v::Int32)});
    // Two records whose second leads back to the first: the third step meets a record already
    // seen, hence "record 3". Without that check the walk would not end.
    circle->next->next = circle;
    EXPECT_EQ(XcgSetParamLocalVarOffset(circle, nullptr), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("the parameter list runs in a circle at record 3"));

    // Two null lists are a valid, empty frame, and the success clears the message of the refusal
    // before it.
    EXPECT_EQ(XcgSetParamLocalVarOffset(nullptr, nullptr), r::Ok);
    EXPECT_TRUE(XcgLastError().isEmpty());
}

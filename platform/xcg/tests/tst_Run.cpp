// The back end judged by running its code: hand-built trees of the shapes
// the POU compilers build, compiled, linked and run on the virtual machine
// with the run-time library bound.

#include "RunHarness.h"

#include <plcvm/isa/Natives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace xcgtest;
namespace r = vp::xcg::result;

namespace {

using BackEndRun = BackEndTest;

// Bytes a value of this type takes in data memory. The default of 4 covers Int32, UInt32, Real32
// and Address, but also None and Block, for which the number means nothing; a new type of another
// width needs its own case, or the expression test copies and compares the wrong number of bytes.
int widthOf(int valueType)
{
    switch (valueType) {
    case v::Real64:
    case v::Int64:
    case v::UInt64: return 8;
    case v::Int16:
    case v::UInt16: return 2;
    case v::Int8:
    case v::UInt8:
    case v::Bool:
    case v::Bit: return 1;
    default: return 4;
    }
}

tagXcgTreeNode* bin(int kind, int valueType, tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    return node(kind, valueType, a, b);
}

// The cast keeps the 32-bit pattern of a negative number without extending its sign: c32(-1) hands
// over 0xFFFFFFFF.
tagXcgTreeNode* c32(qint32 v)
{
    return constant(v::Int32, quint32(v));
}

// Only builds the assignment node; the variable changes when the compiled code runs. Machine::set,
// in contrast, writes the value into the loaded machine at once.
tagXcgTreeNode* set(const tagXcgSymbol* s, int valueType, tagXcgTreeNode* value)
{
    return assign(valueType, gaddr(s), value);
}

// The variable is the left operand and the constant the right one, and the target is the same
// variable. This is the shape that is fused into one instruction, so swapping the operands would
// change what the tests cover.
tagXcgTreeNode* inc(const tagXcgSymbol* s, qint32 by = 1)
{
    return set(s, v::Int32, bin(k::Add, v::Int32, value(s, v::Int32), c32(by)));
}

// The body is chained here, so callers pass plain statements; each node belongs to one place in
// one tree.
tagXcgTreeNode* ifThen(tagXcgTreeNode* cond, std::initializer_list<tagXcgTreeNode*> body)
{
    return node(k::If, v::None, cond, chain(body));
}

// The last operand is taken as it is and not chained: pass another ifElse for an ELSIF, or the
// result of chain() for an ELSE with its statements.
tagXcgTreeNode* ifElse(tagXcgTreeNode* cond, std::initializer_list<tagXcgTreeNode*> then, tagXcgTreeNode* otherwise)
{
    return node(k::IfElse, v::None, cond, chain(then), otherwise);
}

// A program MAIN with one cyclic body.
void compileMain(Machine& m, const std::vector<tagXcgTreeNode*>& body)
{
    // A fatal assertion returns only from the function it stands in. After a failed compile the
    // test is marked as failed, but the caller still goes on with its next line.
    ASSERT_EQ(m.compile(nullptr, program(body)), r::Ok) << XcgLastError().toStdString();
}

// Call it after the last compile and before the first access to a variable's memory; the tests set
// their inputs only once the image is loaded.
void loadOrFail(Machine& m)
{
    std::string error;
    ASSERT_TRUE(m.load(&error)) << error;
}

}  // namespace

TEST_F(BackEndRun, TenCyclesOfAnIncrementCountTen)
{
    // One Machine serves all ten runs, and its globals keep their values between them. Y adds 2
    // with the constant as the left operand, so it ends at 20 while X ends at 10.
    Machine m;
    tagXcgSymbol* x = m.global("X", v::Int32);
    tagXcgSymbol* y = m.global("Y", v::Int32);
    // The same increment, once fused into one instruction and once through registers.
    compileMain(m, {inc(x), set(y, v::Int32, bin(k::Add, v::Int32, constant(v::Int32, 2), value(y, v::Int32)))});
    loadOrFail(m);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.get<qint32>("X"), 10);
    EXPECT_EQ(m.get<qint32>("Y"), 20);
}

// One expression per row, assigned to R of the row's type after the inputs
// were set; the bytes of R are compared.
TEST_F(BackEndRun, ExpressionsComputeAsTheRuntimeDoes)
{
    // The bits hold the raw pattern of the input in the low bytes, so one field serves integers
    // and floating point alike. An Int16 of -5 is given as 0xFFFB, a Real32 through f32.
    struct In {
        const char* name;
        int vt;
        quint64 bits;
    };
    // The tree is given as a function because it needs the symbols of its row, and these exist
    // only after the arena was reset and the globals were created.
    struct Case {
        const char* what;
        int vt;
        std::vector<In> inputs;
        std::function<tagXcgTreeNode*(const std::map<QString, tagXcgSymbol*>&)> expr;
        quint64 expected;
    };
    // Copies the pattern of the float instead of converting its value: 1.0f becomes 0x3F800000,
    // not 1. The upper 32 bits of the result are 0.
    auto f32 = [](float f) {
        quint32 b;
        std::memcpy(&b, &f, 4);
        return quint64(b);
    };
    auto f64 = [](double d) {
        quint64 b;
        std::memcpy(&b, &d, 8);
        return b;
    };
    using Syms = std::map<QString, tagXcgSymbol*>;
    // Looks the symbol up by its input name; a name missing from the row's inputs makes at() throw
    // instead of adding an empty entry.
    auto V = [](const Syms& s, const char* n, int t) { return value(s.at(QString::fromLatin1(n)), t); };
    // The narrow rows show that results are cut to the type's width and shifts work on the bare
    // pattern. 0x81 shifted left by 1 is 0x102, cut to 0x02, while the rotation brings the lost
    // bit back in and gives 0x03. An INT of -2 is 0xFFFE and shifts right to 0x7FFF; a shift that
    // kept the sign would give 0xFFFF.
    const std::vector<Case> cases = {
        {"INT promoted to DINT", v::Int32, {{"I", v::Int16, quint16(-5)}},
         [&](const Syms& s) { return node(k::convFrom(v::Int16), v::Int32, V(s, "I", v::Int16)); }, quint32(-5)},
        {"REAL to DINT rounds half away from zero", v::Int32, {{"F", v::Real32, f32(2.5f)}},
         [&](const Syms& s) { return node(k::convFrom(v::Real32), v::Int32, V(s, "F", v::Real32)); }, 3},
        {"negative REAL to DINT", v::Int32, {{"F", v::Real32, f32(-2.5f)}},
         [&](const Syms& s) { return node(k::convFrom(v::Real32), v::Int32, V(s, "F", v::Real32)); },
         quint32(-3)},
        {"REAL below a half", v::Int32, {{"F", v::Real32, f32(1.4f)}},
         [&](const Syms& s) { return node(k::convFrom(v::Real32), v::Int32, V(s, "F", v::Real32)); }, 1},
        {"smallest DINT divided by -1 wraps", v::Int32,
         {{"A", v::Int32, quint32(INT32_MIN)}, {"B", v::Int32, quint32(-1)}},
         [&](const Syms& s) { return bin(k::Div, v::Int32, V(s, "A", v::Int32), V(s, "B", v::Int32)); },
         quint32(INT32_MIN)},
        {"MOD by 0 gives 0", v::Int32, {{"A", v::Int32, 7}, {"B", v::Int32, 0}},
         [&](const Syms& s) { return bin(k::Mod, v::Int32, V(s, "A", v::Int32), V(s, "B", v::Int32)); }, 0},
        {"SHL of a BYTE drops the high bit", v::UInt8, {{"W", v::UInt8, 0x81}},
         [&](const Syms& s) { return bin(k::Shl, v::UInt8, V(s, "W", v::UInt8), c32(1)); }, 0x02},
        {"ROL of a BYTE carries it around", v::UInt8, {{"W", v::UInt8, 0x81}},
         [&](const Syms& s) { return bin(k::Rol, v::UInt8, V(s, "W", v::UInt8), c32(1)); }, 0x03},
        {"SHR of an INT shifts its 16-bit pattern", v::Int16, {{"I", v::Int16, quint16(-2)}},
         [&](const Syms& s) { return bin(k::Shr, v::Int16, V(s, "I", v::Int16), c32(1)); }, 0x7FFF},
        {"SINT wraps", v::Int8, {{"S", v::Int8, 127}},
         [&](const Syms& s) { return bin(k::Add, v::Int8, V(s, "S", v::Int8), constant(v::Int8, 1)); }, 0x80},
        {"UDINT below 0", v::UInt32, {{"U", v::UInt32, 0}},
         [&](const Syms& s) { return bin(k::Sub, v::UInt32, V(s, "U", v::UInt32), constant(v::UInt32, 1)); },
         0xFFFFFFFFu},
        {"LREAL product", v::Real64, {{"D", v::Real64, f64(1.5)}},
         [&](const Syms& s) { return bin(k::Mul, v::Real64, V(s, "D", v::Real64), real64(2.0)); }, f64(3.0)},
        {"REAL division by zero is infinite, no fault", v::Real32, {{"F", v::Real32, f32(1.0f)}},
         [&](const Syms& s) { return bin(k::Div, v::Real32, V(s, "F", v::Real32), real32(0.0f)); },
         f32(std::numeric_limits<float>::infinity())},
        {"NOT of a WORD", v::UInt16, {{"W", v::UInt16, 0x00FF}},
         [&](const Syms& s) { return node(k::BitNot, v::UInt16, V(s, "W", v::UInt16)); }, 0xFF00},
        {"DINT to REAL", v::Real32, {{"A", v::Int32, quint32(-7)}},
         [&](const Syms& s) { return node(k::convFrom(v::Int32), v::Real32, V(s, "A", v::Int32)); }, f32(-7.0f)},
        {"INT to BOOL", v::Bool, {{"I", v::Int16, 5}},
         [&](const Syms& s) { return node(k::convFrom(v::Int16), v::Bool, V(s, "I", v::Int16)); }, 1},
        {"LINT beyond 32 bits", v::Int64, {{"L", v::Int64, quint64(1) << 40}},
         [&](const Syms& s) { return bin(k::Add, v::Int64, V(s, "L", v::Int64), constant(v::Int64, 3)); },
         (quint64(1) << 40) + 3},
        {"MAX", v::Int32, {{"A", v::Int32, 4}, {"B", v::Int32, 9}},
         [&](const Syms& s) {
             // Select takes its second operand when the first is true and its third otherwise: 4 >
             // 9 is false, so B with 9 is the result.
             return node(k::Select, v::Int32, bin(k::Gt, v::Int32, V(s, "A", v::Int32), V(s, "B", v::Int32)),
                         V(s, "A", v::Int32), V(s, "B", v::Int32));
         },
         9},
        {"LIMIT(0, 15, 10)", v::Int32, {{"A", v::Int32, 15}},
         [&](const Syms& s) {
             // The lower bound is tested first. With A = 15 the outer compare 15 < 0 fails, the
             // inner 15 > 10 holds, and the result is 10; a value inside the range falls through
             // to A itself.
             return node(k::Select, v::Int32, bin(k::Lt, v::Int32, V(s, "A", v::Int32), c32(0)), c32(0),
                         node(k::Select, v::Int32, bin(k::Gt, v::Int32, V(s, "A", v::Int32), c32(10)), c32(10),
                              V(s, "A", v::Int32)));
         },
         10},
        {"MUX(1, a, b, c)", v::Int32, {{"K", v::Int32, 1}},
         [&](const Syms& s) {
             // Each choice but the last has its own compare, and the last one takes whatever is
             // left. K = 1 fails the compare with 0, meets the compare with 1 and gives 200.
             return node(k::Select, v::Int32, bin(k::Eq, v::Int32, V(s, "K", v::Int32), c32(0)), c32(100),
                         node(k::Select, v::Int32, bin(k::Eq, v::Int32, V(s, "K", v::Int32), c32(1)), c32(200),
                              c32(300)));
         },
         200},
        {"a divisor 0 takes the guard's result", v::Int32, {{"A", v::Int32, 7}, {"B", v::Int32, 0}},
         [&](const Syms& s) {
             // With B = 0 the first arm is taken and the result comes from the guard call instead
             // of the division. The guard returns a UInt8, which is widened so that both arms are
             // Int32.
             const tagXcgSymbol* guard = vp::xcg::SystemSymbol(QStringLiteral("Divide_By_0"));
             return node(k::Select, v::Int32, bin(k::Eq, v::Int32, V(s, "B", v::Int32), c32(0)),
                         node(k::convFrom(v::UInt8), v::Int32, call(v::UInt8, guard)),
                         bin(k::Div, v::Int32, V(s, "A", v::Int32), V(s, "B", v::Int32)));
         },
         0},
        {"pointer difference", v::Int32, {{"A", v::Int32, 0}, {"B", v::Int32, 0}},
         [&](const Syms& s) {
             // The values of A and B play no part here, only their addresses. The 4 rests on the
             // two globals lying next to each other in the order of the inputs, each 4 bytes wide.
             return bin(k::Sub, v::Int32, gaddr(s.at(QStringLiteral("B"))), gaddr(s.at(QStringLiteral("A"))));
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the row creates its symbols and nodes; nothing built for one row is
        // used in the next.
        vp::xcg::Arena::reset();
        Machine m;
        Syms syms;
        for (const In& in : c.inputs)
            syms[QString::fromLatin1(in.name)] = m.global(QString::fromLatin1(in.name), in.vt);
        // The result is always called R, so no input of a row may have that name.
        tagXcgSymbol* result = m.global(QStringLiteral("R"), c.vt);
        compileMain(m, {set(result, c.vt, c.expr(syms))});
        loadOrFail(m);
        // Writes the inputs straight into the loaded data memory, and only as many bytes as the
        // type has, so that a narrow input leaves its neighbours alone. The low bytes of the
        // pattern come first, which holds on a little-endian host: an Int16 of -5 is written as FB
        // FF.
        for (const In& in : c.inputs)
            std::memcpy(m.host(QString::fromLatin1(in.name)), &in.bits, size_t(widthOf(in.vt)));
        const auto run = m.run("MAIN");
        ASSERT_TRUE(run.ok()) << "fault " << run.code;
        const int width = widthOf(c.vt);
        // Starts at 0 because the copy fills only the low bytes for a type narrower than 8 bytes.
        quint64 got = 0;
        std::memcpy(&got, m.host(QStringLiteral("R")), size_t(width));
        // Width 8 is a case of its own because shifting a 64-bit value by 64 is undefined in C++.
        // For 1 byte the mask is (1 << 8) - 1 = 0xFF.
        const quint64 mask = width == 8 ? ~quint64(0) : (quint64(1) << (8 * width)) - 1;
        EXPECT_EQ(got, c.expected & mask);
    }
}

// IF/ELSIF/ELSE and CASE lists and ranges as the ST compile builds them:
// IfElse items chained through their third operand.
TEST_F(BackEndRun, SelectionsTakeTheirBranch)
{
    Machine m;
    tagXcgSymbol* s = m.global("S", v::Int32);
    tagXcgSymbol* a = m.global("A", v::Int32);
    tagXcgSymbol* b = m.global("B", v::Int32);
    // Builds a new compare on each call, so the two selections that test for 1 do not share a
    // node.
    auto is = [&](qint32 n) { return bin(k::Eq, v::Int32, value(s, v::Int32), c32(n)); };
    // IF S = 1 THEN A := 10 ELSIF S = 2 THEN A := 20 ELSE A := 30 END_IF
    tagXcgTreeNode* ifs = ifElse(is(1), {set(a, v::Int32, c32(10))},
                                 ifElse(is(2), {set(a, v::Int32, c32(20))}, chain({set(a, v::Int32, c32(30))})));
    // CASE S OF 1: B := 1; 3..5: B := 3; ELSE B := 9 END_CASE
    tagXcgTreeNode* range = bin(k::LogicAnd, v::Bool, bin(k::Ge, v::Int32, value(s, v::Int32), c32(3)),
                                bin(k::Le, v::Int32, value(s, v::Int32), c32(5)));
    // The range 3..5 includes both ends: it is a Ge with 3 and a Le with 5 under one LogicAnd.
    tagXcgTreeNode* cases = ifElse(is(1), {set(b, v::Int32, c32(1))},
                                   ifElse(range, {set(b, v::Int32, c32(3))}, chain({set(b, v::Int32, c32(9))})));
    compileMain(m, {ifs, cases});
    loadOrFail(m);
    // S = 2 has a branch in the IF but lies between the label 1 and the range 3..5 of the CASE, so
    // it gives A = 20 and B = 9. 5 and 6 are the values on either side of the upper end.
    const struct {
        qint32 s, a, b;
    } rows[] = {{1, 10, 1}, {2, 20, 9}, {3, 30, 3}, {5, 30, 3}, {6, 30, 9}, {-1, 30, 9}};
    // The rows share one Machine, so A and B still hold the values of the row before. Every branch
    // assigns its variable, ELSE included, so no row depends on what was left there.
    for (const auto& row : rows) {
        m.set<qint32>("S", row.s);
        ASSERT_TRUE(m.run("MAIN").ok());
        EXPECT_EQ(m.get<qint32>("A"), row.a) << row.s;
        EXPECT_EQ(m.get<qint32>("B"), row.b) << row.s;
    }
}

TEST_F(BackEndRun, LoopsRunTheirCount)
{
    Machine m;
    tagXcgSymbol* i = m.global("I", v::Int32);
    tagXcgSymbol* e = m.global("E", v::Int32);
    tagXcgSymbol* p = m.global("P", v::Int32);
    tagXcgSymbol* sum = m.global("SUM", v::Int32);
    tagXcgSymbol* w = m.global("W", v::Int32);
    tagXcgSymbol* rep = m.global("REP", v::Int32);
    tagXcgSymbol* jumps = m.global("JMP", v::Int32);
    tagXcgSymbol* ret = m.global("RET", v::Int32);
    tagXcgSymbol* stop = m.global("STOP", v::Bool);
    // FOR I := 10 TO E BY P DO SUM := SUM + I; END_FOR (a variable end: the
    // condition chooses LE or GE by the sign of the step).
    tagXcgTreeNode* cond = node(k::Select, v::Bool, bin(k::Gt, v::Int32, value(p, v::Int32), c32(0)),
                                bin(k::Le, v::Int32, value(i, v::Int32), value(e, v::Int32)),
                                bin(k::Ge, v::Int32, value(i, v::Int32), value(e, v::Int32)));
    tagXcgTreeNode* loop = node(k::While, v::None, cond,
                                chain({set(sum, v::Int32, bin(k::Add, v::Int32, value(sum, v::Int32), value(i, v::Int32))),
                                       set(i, v::Int32, bin(k::Add, v::Int32, value(p, v::Int32), value(i, v::Int32)))}));
    // WHILE W < 100 DO W := W + 1; IF W = 7 THEN EXIT; END_IF; END_WHILE
    tagXcgTreeNode* whileExit =
        node(k::While, v::None, bin(k::Lt, v::Int32, value(w, v::Int32), c32(100)),
             chain({inc(w), ifThen(bin(k::Eq, v::Int32, value(w, v::Int32), c32(7)), {node(k::Exit, v::None)})}));
    // REPEAT REP := REP + 2; UNTIL REP >= 9 END_REPEAT
    tagXcgTreeNode* repeat = node(k::Repeat, v::None, chain({inc(rep, 2)}),
                                  node(k::LogicNot, v::Bool, bin(k::Ge, v::Int32, value(rep, v::Int32), c32(9))));
    // A backward jump to a label: five rounds.
    tagXcgTreeNode* label = node(k::Empty, v::None);
    // A jump carries its target in partner, which points at the label node itself, not at a name.
    // That node also has to stand in the chain of the same body.
    tagXcgTreeNode* back = node(k::Jump, v::None);
    back->partner = label;
    // The label comes before the increment, so each jump counts again. The jump is taken while JMP
    // is 1 to 4, and at 5 control falls through.
    tagXcgTreeNode* jumpLoop =
        chain({label, inc(jumps), ifThen(bin(k::Lt, v::Int32, value(jumps, v::Int32), c32(5)), {back})});
    // IF STOP THEN RETURN; END_IF; RET := RET + 1;
    compileMain(m, {set(i, v::Int32, c32(10)), loop, whileExit, repeat, jumpLoop,
                    ifThen(value(stop, v::Bool), {node(k::Return, v::None)}), inc(ret)});
    loadOrFail(m);
    m.set<qint32>("E", 3);
    m.set<qint32>("P", -1);
    ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.get<qint32>("SUM"), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3);
    // I = 3 is still added, then the step gives 2, which fails I >= 3 and ends the loop.
    EXPECT_EQ(m.get<qint32>("I"), 2);
    // EXIT leaves the loop right after W became 7, long before the loop's own condition would fail
    // at 100.
    EXPECT_EQ(m.get<qint32>("W"), 7);
    // Repeat goes round while its condition is true, so the UNTIL condition is negated in the
    // tree. REP takes 2, 4, 6 and 8, and 10 is the first value that meets REP >= 9.
    EXPECT_EQ(m.get<qint32>("REP"), 10);
    EXPECT_EQ(m.get<qint32>("JMP"), 5);
    EXPECT_EQ(m.get<qint32>("RET"), 1);
    m.set<quint8>("STOP", 1);
    m.set<qint32>("P", 2);
    m.set<qint32>("E", 14);
    m.set<qint32>("SUM", 0);
    ASSERT_TRUE(m.run("MAIN").ok());
    // With P = 2 the Le compare is used, and the end value 14 is included; I = 16 ends the loop.
    EXPECT_EQ(m.get<qint32>("SUM"), 10 + 12 + 14);
    EXPECT_EQ(m.get<qint32>("RET"), 1) << "RETURN skipped the rest";
}

// A function block's state lives in its instance and survives the calls;
// its body reaches the instance through the instance cache.
TEST_F(BackEndRun, FunctionBlockStateSurvivesCycles)
{
    XcgContext context;
    // The compile asks for the size of an instance by the block's name. The 12 bytes are STEP at
    // 0, COUNT at 4 and Q at 8, the offsets the body below uses, and the size of INST has to agree
    // with them.
    context.instanceSize = [](const QString& fb) { return fb == QLatin1String("COUNTFB") ? 12u : 0u; };
    XcgSetCompileContext(context);
    Machine m;
    tagXcgSymbol* inst = m.globalBlock("INST", 12);
    // The body knows its instance only through this parameter, which holds an address. One
    // compiled body can therefore serve any number of instances.
    tagXcgSymbol* self = symbol(QStringLiteral("COUNTFB"), v::Address, 0, vp::xcg::scope::Parameter);
    // Gives the address of a member, not its value: the body assigns to it directly and wraps it
    // in MemRead to read it. Each call builds new nodes.
    auto member = [&](qint32 off) {
        return node(k::AddrAdd, v::Address, value(self, v::Address), c32(off));
    };
    // COUNT := COUNT + STEP; Q := COUNT >= 3;
    tagXcgTreeNode* fb = pou(pouSymbol(QStringLiteral("COUNTFB"), 1, 8),
                             {assign(v::Int32, member(4),
                                     bin(k::Add, v::Int32, node(k::MemRead, v::Int32, member(4)),
                                         node(k::MemRead, v::Int32, member(0)))),
                              assign(v::Bool, member(8),
                                     bin(k::Ge, v::Int32, node(k::MemRead, v::Int32, member(4)), c32(3)))});
    ASSERT_EQ(m.compile(params({self}), fb), r::Ok) << XcgLastError().toStdString();
    EXPECT_TRUE(m.object("COUNTFB").flags & plc::isa::PvmoFlagInstanceCache);
    // A second symbol with the same name, kind and number for the caller's side; the link brings
    // the call and the compiled block together by name.
    tagXcgSymbol* fbSym = pouSymbol(QStringLiteral("COUNTFB"), 1, 8);
    compileMain(m, {call(v::None, fbSym, {gaddr(inst)})});
    loadOrFail(m);
    m.set<qint32>("INST", 1);  // STEP
    // With STEP = 1 COUNT equals the number of the cycle. Q follows in the same cycle because it
    // is computed after the addition, so it turns 1 in the third.
    for (int cycle = 1; cycle <= 4; ++cycle) {
        ASSERT_TRUE(m.run("MAIN").ok());
        EXPECT_EQ(*reinterpret_cast<qint32*>(m.host("INST") + 4), cycle);
        EXPECT_EQ(m.host("INST")[8], cycle >= 3 ? 1 : 0);
    }
}

// A block the runtime implements is called by name with its instance; the
// instance layout is the runtime's.
TEST_F(BackEndRun, RuntimeTimerRunsOnTheTaskTime)
{
    Machine m;
    // The 24 bytes have to follow the layout the runtime expects. This test uses the input at 8,
    // PT at 12, Q at 16 and ET at 20 and leaves the rest to the runtime.
    tagXcgSymbol* ton = m.globalBlock("T1", 24);
    tagXcgSymbol* start = m.global("START", v::Bool);
    tagXcgSymbol* q = m.global("Q", v::Bool);
    tagXcgSymbol* et = m.global("ET", v::UInt32);
    tagXcgSymbol* tonSym = symbol(QStringLiteral("TON"), v::None, vp::xcg::owner::RuntimeFunction);
    auto at = [&](qint32 off) { return node(k::AddrAdd, v::Address, gaddr(ton), c32(off)); };
    // The order matters: the input goes into the instance before the call, and Q and ET are read
    // after it. Reading them first would show the state of the previous cycle.
    compileMain(m, {assign(v::Bool, at(8), value(start, v::Bool)), call(v::None, tonSym, {gaddr(ton)}),
                    set(q, v::Bool, node(k::MemRead, v::Bool, at(16))),
                    set(et, v::UInt32, node(k::MemRead, v::UInt32, at(20)))});
    loadOrFail(m);
    *reinterpret_cast<quint32*>(m.host("T1") + 12) = 100;  // PT
    m.set<quint8>("START", 1);
    // The timer starts in the first row, at 1000, so ET is 0 there and 50 at 1050. At 1100 it
    // reaches PT = 100 and Q turns on; at 1500 ET stays at 100. The rows build on each other and
    // have to run in this order.
    const struct {
        quint32 now, et;
        bool q;
    } rows[] = {{1000, 0, false}, {1050, 50, false}, {1100, 100, true}, {1500, 100, true}};
    for (const auto& row : rows) {
        ASSERT_TRUE(m.run("MAIN", {}, row.now).ok());
        EXPECT_EQ(m.get<quint8>("Q"), row.q ? 1 : 0) << row.now;
        EXPECT_EQ(m.get<quint32>("ET"), row.et) << row.now;
    }
}

// A STRING(10) function returns its result through the caller's buffer:
// RETURN copies it there (bounded by the capacity), also when the body
// just ends; the graphical form copies it itself before RETURN.
TEST_F(BackEndRun, StringFunctionResultsReachTheCaller)
{
    // Takes the target, the source and the largest number of characters. The terminator is not
    // counted, so a limit of 10 goes with a block of 11 bytes.
    const tagXcgSymbol* copy = vp::xcg::SystemSymbol(QStringLiteral("SYSSTRMEMCPY"));
    const struct {
        const char* what;
        const char* text;
        int form;  // 0 RETURN of the variable, 1 end of body, 2 copy and RETURN of the buffer
        const char* expected;
    } rows[] = {
        {"RETURN copies", "hello", 0, "hello"},
        {"the end of the body copies", "hello", 1, "hello"},
        {"the copy is bounded by the capacity", "hello world", 0, "hello worl"},
        {"a copy before RETURN", "abc", 2, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        vp::xcg::Arena::reset();
        Machine m;
        tagXcgSymbol* out = m.globalBlock("S", 81);
        tagXcgSymbol* src = m.globalBlock("SRC", 81);
        // The function has two symbols called GREET. This one is the parameter with the address of
        // the caller's buffer; the next one is the local variable on the function's own frame in
        // which the body builds its text.
        tagXcgSymbol* hidden = symbol(QStringLiteral("GREET"), v::Address, 0, vp::xcg::scope::Parameter);
        tagXcgSymbol* result = block(QStringLiteral("GREET"), 11);
        std::vector<tagXcgTreeNode*> body = {
            decl(result), call(v::None, copy, {laddr(result), gaddr(src), constant(v::Int32, 10)})};
        // Returning the variable as a Block is what asks for the copy into the caller's buffer.
        // Form 1 adds nothing here and relies on the same copy at the end of the body.
        if (row.form == 0)
            body.push_back(node(k::Return, v::Block, value(result, v::Block)));
        if (row.form == 2) {
            // Here the body fills the caller's buffer itself and returns its address, so the
            // RETURN has the type Address and no Block is left to copy.
            body.push_back(call(v::None, copy, {value(hidden, v::Address), laddr(result), constant(v::Int32, 10)}));
            body.push_back(node(k::Return, v::Address, value(hidden, v::Address)));
        }
        ASSERT_EQ(m.compile(params({hidden}), pou(pouSymbol(QStringLiteral("GREET"), 2, 12), body)), r::Ok)
            << XcgLastError().toStdString();
        // The buffer for the result lies on MAIN's frame, 11 bytes for 10 characters and the
        // terminator, and has to be declared before its address is passed on.
        tagXcgSymbol* temp = block(QStringLiteral("T1"), 11);
        // The inner call runs first and yields the address of the text, which is the source of the
        // outer copy. S takes up to 80 characters, so a shortened text was cut before it got here.
        compileMain(m, {decl(temp), call(v::None, copy,
                                         {gaddr(out), call(v::Address, pouSymbol(QStringLiteral("GREET"), 2, 12),
                                                           {laddr(temp)}),
                                          constant(v::Int32, 80)})});
        loadOrFail(m);
        std::strcpy(reinterpret_cast<char*>(m.host("SRC")), row.text);
        ASSERT_TRUE(m.run("MAIN").ok());
        EXPECT_EQ(m.text("S"), row.expected);
    }
}

// CONCAT returns a text of the runtime; called with a result buffer (the
// user-function form) the text is copied into the buffer.
TEST_F(BackEndRun, ConcatResultsAsValueAndIntoABuffer)
{
    Machine m;
    tagXcgSymbol* s1 = m.globalBlock("S1", 11);
    tagXcgSymbol* s2 = m.globalBlock("S2", 11);
    tagXcgSymbol* a = m.globalBlock("A", 5);
    const tagXcgSymbol* copy = vp::xcg::SystemSymbol(QStringLiteral("SYSSTRMEMCPY"));
    tagXcgSymbol* concat = symbol(QStringLiteral("CONCAT"), v::Address, vp::xcg::owner::RuntimeFunction);
    // The buffer is a block on the frame because CONCAT accepts no other kind; a global block in
    // its place makes the compile fail with MalformedTree.
    tagXcgSymbol* buffer = block(QStringLiteral("BUF"), 6);
    // The first call passes two texts and its result is copied to S1 before the second call runs.
    // The second adds the buffer as a third argument, and the text then read through the returned
    // address is the one bounded by it.
    compileMain(m, {decl(buffer),
                    call(v::None, copy, {gaddr(s1), call(v::Address, concat, {data("ab"), gaddr(a)}), c32(10)}),
                    call(v::None, copy,
                         {gaddr(s2), call(v::Address, concat, {data("wxyz"), gaddr(a), laddr(buffer)}), c32(10)})});
    loadOrFail(m);
    // The four characters and their terminator fill the 5 bytes of A exactly.
    std::strcpy(reinterpret_cast<char*>(m.host("A")), "cdef");
    ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.text("S1"), "abcdef");
    // The joined text would be wxyzcdef with 8 characters; 6 bytes hold 5 of them and the
    // terminator.
    EXPECT_EQ(m.text("S2"), "wxyzc") << "bounded by the 6-byte buffer";
}

// ARR : ARRAY[0..10] OF DINT; ARR[I] := 7 as the ST access builds it. A
// known extent turns an index outside the array into fault 257; the
// protected form clamps it.
TEST_F(BackEndRun, ArrayIndexOutsideTheExtentFaults)
{
    for (bool protect : {false, true}) {
        SCOPED_TRACE(protect ? "protected" : "unprotected");
        vp::xcg::Arena::reset();
        Machine m;
        // The extent comes from the type text: 0..10 are 11 elements of 4 bytes, which gives the
        // 44 bytes of the block. Text and size have to be changed together.
        tagXcgSymbol* arr = m.globalBlock("ARR", 44, "ARRAY[0..10] OF DINT");
        tagXcgSymbol* after = m.global("AFTER", v::Int32);
        tagXcgSymbol* i = m.global("I", v::Int32);
        // Used as it stands, the index reaches the access unchecked by the tree, and only the
        // known extent of ARR stops it. The protected form replaces it by nested Selects: -1
        // becomes 0, 5 stays 5, and 10 or more becomes 10.
        tagXcgTreeNode* index = value(i, v::Int32);
        if (protect)
            index = node(k::Select, v::Int32, bin(k::Lt, v::Int32, value(i, v::Int32), c32(0)), c32(0),
                         node(k::Select, v::Int32, bin(k::Lt, v::Int32, value(i, v::Int32), c32(10)),
                              value(i, v::Int32), c32(10)));
        // Subtracts the lower bound 0, multiplies by the factor 1 and then by the element size 4.
        // The steps without effect stay in the tree because the ST access builds them too; index
        // 10 gives offset 40, the last element.
        tagXcgTreeNode* offset =
            bin(k::Mul, v::Int32, bin(k::Mul, v::Int32, bin(k::Sub, v::Int32, index, c32(0)), c32(1)), c32(4));
        compileMain(m, {assign(v::Int32, node(k::AddrAdd, v::Address, gaddr(arr), offset), c32(7))});
        (void)after;
        loadOrFail(m);
        const struct {
            qint32 index;
            int element;  // written element, -1 for the fault
        } rows[] = {{0, 0}, {10, 10}, {11, protect ? 10 : -1}, {-1, protect ? 0 : -1}, {1000000, protect ? 10 : -1}};
        for (const auto& row : rows) {
            // Clears 48 bytes, 4 more than the array has, so the word right behind it starts at 0
            // as well. An index of 11 would land there, at offset 44.
            std::memset(m.host("ARR"), 0, 48);
            m.set<qint32>("I", row.index);
            const auto run = m.run("MAIN");
            if (row.element < 0) {
                // The run has to report the fault itself, since a value missing from the array
                // would not tell a refused write from a misplaced one. The later rows use the same
                // Machine after the fault.
                EXPECT_EQ(run.status, plc::vm::CallResult::Fault) << row.index;
                EXPECT_EQ(run.code, 257u) << row.index;
                EXPECT_EQ(m.get<qint32>("AFTER"), 0) << "nothing written beside the array";
                continue;
            }
            ASSERT_TRUE(run.ok()) << row.index << " fault " << run.code;
            EXPECT_EQ(reinterpret_cast<qint32*>(m.host("ARR"))[row.element], 7) << row.index;
        }
    }
}

TEST_F(BackEndRun, BitArraysBitMembersAndMarkerBits)
{
    Machine m;
    // 16 elements of one bit fit in 2 bytes; the bit number counts from the lowest bit of the
    // first byte.
    tagXcgSymbol* bits = m.globalBlock("BITS", 2, "ARRAY[0..15] OF BIT");
    tagXcgSymbol* st = m.globalBlock("PT", 2, "POINT");
    tagXcgSymbol* i = m.global("I", v::Int32);
    tagXcgSymbol* q = m.global("Q", v::Bool);
    tagXcgSymbol* mx = m.global("MX", v::Bool);
    const uint32_t sizes[6] = {0x100, 0x40, 0x40, 0x2000, 0x10000, 0x80};
    // Filled with the start of each area from the sizes. The marker bits below are addressed from
    // start[0], so the tree and the check of the memory use the same base.
    uint32_t start[8];
    plc::isa::ImageWriter::standardAreas(sizes, start);
    // BITS[I] := TRUE; PT.b3 := TRUE; Q := PT.b3; %MX1.5 := TRUE; MX := %MX1.5
    tagXcgTreeNode* mx15 = node(k::BitAddr, v::Address, constant(v::Address, start[0] + 2), constant(v::Int32, 5));
    // The marker is written through one BitAddr node and read through a second one built the same
    // way. Its address is start[0] + 2 with bit 5, so the 1 in %MX1.5 counts units of 2 bytes.
    compileMain(m, {assign(v::Bit, node(k::BitAddr, v::Address, gaddr(bits), bin(k::Sub, v::Int32, value(i, v::Int32), c32(0))),
                           constant(v::Bit, 1)),
                    assign(v::Bit, node(k::BitAddr, v::Address, gaddr(st), c32(3)), constant(v::Bit, 1)),
                    set(q, v::Bool, node(k::convFrom(v::Bit), v::Bool,
                                         node(k::MemRead, v::Bit, node(k::BitAddr, v::Address, gaddr(st), c32(3))))),
                    assign(v::Bool, mx15, constant(v::Bool, 1)),
                    set(mx, v::Bool,
                        node(k::MemRead, v::Bool,
                             node(k::BitAddr, v::Address, constant(v::Address, start[0] + 2), constant(v::Int32, 5))))});
    loadOrFail(m);
    m.set<qint32>("I", 9);
    ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.host("BITS")[1], 0x02);  // element 9: byte 1, bit 1
    // Bit 3 alone gives 1 << 3 = 0x08; the whole byte is compared, so a write that touched a
    // neighbouring bit would show.
    EXPECT_EQ(m.host("PT")[0], 0x08);
    EXPECT_EQ(m.get<quint8>("Q"), 1);
    // Looks at the marker byte itself, 1 << 5 = 0x20. MX alone would also be 1 if the write and
    // the read used the same wrong place.
    EXPECT_EQ(m.vm().memory().dataHost()[start[0] + 2], 0x20);
    EXPECT_EQ(m.get<quint8>("MX"), 1);
    // Element 16 is the first beyond 0..15 and would be bit 0 of a third byte. Bit accesses are
    // checked against the extent like whole elements and give the same fault code.
    m.set<qint32>("I", 16);
    const auto run = m.run("MAIN");
    EXPECT_EQ(run.status, plc::vm::CallResult::Fault);
    EXPECT_EQ(run.code, 257u);
}

// Assignments under the force guard keep a forced variable: a global's mark
// is read directly, a function block member's through the instance address
// (an instance on a frame has no mark and counts as not forced).
TEST_F(BackEndRun, ForcedVariablesKeepTheirValue)
{
    Machine m;
    tagXcgSymbol* x = m.global("X", v::Int32);
    tagXcgSymbol* inst = m.globalBlock("INST", 8);
    tagXcgSymbol* seen = m.global("SEEN", v::Int32);
    const uint32_t sizes[6] = {0x100, 0x40, 0x40, 0x2000, 0x10000, 0x80};
    uint32_t start[8];
    plc::isa::ImageWriter::standardAreas(sizes, start);
    // The mark of a variable lies at a fixed distance T behind the variable, so its address is the
    // variable's address plus T. The same T goes into the compile context, the tree of the block
    // and the marks set by hand below.
    const quint32 T = start[6];
    XcgContext context;
    context.forceOffset = T;
    context.instanceSize = [](const QString&) { return 8u; };
    XcgSetCompileContext(context);

    tagXcgSymbol* self = symbol(QStringLiteral("SETFB"), v::Address, 0, vp::xcg::scope::Parameter);
    // Serves for a member and for its mark alike: member(4) is the value, member(T + 4) the mark
    // that belongs to it.
    auto member = [&](quint32 off) { return node(k::AddrAdd, v::Address, value(self, v::Address), c32(qint32(off))); };
    // IF NOT <mark of member 4> THEN member4 := 9; END_IF
    tagXcgTreeNode* fb = pou(pouSymbol(QStringLiteral("SETFB"), 1, 8),
                             {ifThen(node(k::LogicNot, v::Bool, node(k::MemRead, v::Bool, member(T + 4))),
                                     {assign(v::Int32, member(4), c32(9))})});
    ASSERT_EQ(m.compile(params({self}), fb), r::Ok) << XcgLastError().toStdString();
    // An instance that lives on MAIN's frame and not in global data, where adding T to its address
    // leads to no mark.
    tagXcgSymbol* onFrame = block(QStringLiteral("LOCALFB"), 8);
    tagXcgSymbol* fbSym = pouSymbol(QStringLiteral("SETFB"), 1, 8);
    // The same block is called for both instances, so one body has to handle an address with a
    // mark and one without. SEEN copies the member out before MAIN ends, because the frame cannot
    // be looked at afterwards.
    compileMain(m, {ifThen(node(k::LogicNot, v::Bool, value(m.mark("X"), v::Bool)), {set(x, v::Int32, c32(5))}),
                    call(v::None, fbSym, {gaddr(inst)}), decl(onFrame), call(v::None, fbSym, {laddr(onFrame)}),
                    set(seen, v::Int32, node(k::MemRead, v::Int32, node(k::AddrAdd, v::Address, laddr(onFrame), c32(4))))});
    loadOrFail(m);
    m.setMarked("X", true);
    // Sets the mark of the member at offset 4 by hand; this is the address the block computes as
    // member(T + 4) for INST.
    m.vm().memory().dataHost()[m.dataOffset("INST") + 4 + T] = 1;
    ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.get<qint32>("X"), 0) << "forced";
    EXPECT_EQ(*reinterpret_cast<qint32*>(m.host("INST") + 4), 0) << "forced member";
    EXPECT_EQ(m.get<qint32>("SEEN"), 9) << "an instance on the frame is never forced";
    // With both marks cleared the same code now stores 5 and 9, which shows that the marks alone
    // held the values back in the first run.
    m.setMarked("X", false);
    m.vm().memory().dataHost()[m.dataOffset("INST") + 4 + T] = 0;
    ASSERT_TRUE(m.run("MAIN").ok());
    EXPECT_EQ(m.get<qint32>("X"), 5);
    EXPECT_EQ(*reinterpret_cast<qint32*>(m.host("INST") + 4), 9);
}

// A debug compile brackets POU calls with call-stack records and checks
// for a halt at every exit; the statement checks the ST compile inserts
// leave their line in the object.
TEST_F(BackEndRun, DebugCompileCallsTheDebugFunctions)
{
    XcgContext context;
    // Has to be set before the first compile, since the calls to the debug functions become part
    // of the code of both POUs.
    context.debug = true;
    XcgSetCompileContext(context);
    Machine m;
    tagXcgSymbol* x = m.global("X", v::Int32);
    tagXcgSymbol* inst = m.globalBlock("INST", 4);
    tagXcgSymbol* self = symbol(QStringLiteral("SUBFB"), v::Address, 0, vp::xcg::scope::Parameter);
    ASSERT_EQ(m.compile(params({self}), pou(pouSymbol(QStringLiteral("SUBFB"), 1, 12), {inc(x)})), r::Ok);
    const tagXcgSymbol* check = vp::xcg::SystemSymbol(QStringLiteral("IsActiveBreakPoint"));
    const tagXcgSymbol* monitor = vp::xcg::SystemSymbol(QStringLiteral("DebugMonitor"));
    // IF IsActiveBreakPoint(8, 3) THEN DebugMonitor(0, 0) END_IF; X := X + 1; SUBFB(INST);
    tagXcgTreeNode* stmtCheck =
        ifThen(node(k::convFrom(v::Int8), v::Bool,
                    call(v::Int8, check, {constant(v::Int16, 8), constant(v::Int16, 3)})),
               {call(v::None, monitor, {constant(v::UInt32, 0), constant(v::UInt32, 0)})});
    // MAIN is built with an explicit symbol so that its number 8 is known. That number comes back
    // as the first argument of MAIN's checks, and 12 does the same for SUBFB.
    ASSERT_EQ(m.compile(nullptr, pou(pouSymbol(QStringLiteral("MAIN"), 0, 8),
                                     {stmtCheck, inc(x), call(v::None, pouSymbol(QStringLiteral("SUBFB"), 1, 12),
                                                              {gaddr(inst)})})),
              r::Ok)
        << XcgLastError().toStdString();
    const plc::isa::PvmoObject& main = m.object("MAIN");
    EXPECT_TRUE(main.flags & plc::isa::PvmoFlagDebug);
    EXPECT_TRUE(main.flags & plc::isa::PvmoFlagExitChecks);
    std::vector<std::pair<int, int>> positions;  // kind, position
    for (const plc::isa::PvmoDebug& d : main.debug)
        positions.emplace_back(d.kind, d.position);
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{1, 3}, {3, 0}, {2, -1}}));
    loadOrFail(m);
    ASSERT_TRUE(m.run("MAIN").ok());
    // Can be read only after the load, when INST has its final address.
    const uint32_t instance = m.address("INST");
    // The push names the callee's frame (the caller's stack top) and its instance.
    const std::vector<std::string> expected = {
        "IsActiveBreakPoint(8,3)", "<push>", "IsActiveBreakPoint(12,-1)", "OperationCallStack(12,-1,0,0,1)",
        "IsActiveBreakPoint(8,-1)",
    };
    // The loop below indexes both lists, so a different length has to end the test here.
    ASSERT_EQ(m.debugCalls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The push contains an address on the stack that this test does not compute, so it is left
        // out here and checked in parts afterwards.
        if (i != 1) {
            EXPECT_EQ(m.debugCalls[i], expected[i]) << i;
        }
    }
    // A result of 0 means that the text starts with this prefix. The frame address that follows is
    // left open; the next check wants the instance and a final 0, where the pop has a 1.
    EXPECT_EQ(m.debugCalls[1].rfind("OperationCallStack(12,-1,", 0), 0u);
    EXPECT_NE(m.debugCalls[1].find("," + std::to_string(instance) + ",0)"), std::string::npos) << m.debugCalls[1];
    // Both POUs add 1 to X, MAIN before the call and SUBFB inside it.
    EXPECT_EQ(m.get<qint32>("X"), 2);

    // A halt at the statement and at the exits: DebugMonitor is called there.
    m.debugCalls.clear();
    // From here on the checks report a halt, so each one is followed by its call of DebugMonitor.
    m.breakpointActive = true;
    ASSERT_TRUE(m.run("MAIN").ok());
    size_t monitors = 0;
    for (const std::string& c : m.debugCalls)
        monitors += c.rfind("DebugMonitor", 0) == 0;
    EXPECT_EQ(monitors, 3u);
}

// The entrance: the object it writes, the compile context, the record of the
// last compile and the hook tests install.

#include "TreeBuilder.h"

#include <plcvm/isa/Encoding.h>
#include <plcvm/isa/Opcodes.h>
#include <plcvm/isa/Pvmo.h>

#include <gtest/gtest.h>

using namespace xcgtest;
using vp::xcg::Arena;
using vp::xcg::LastEntrance;
namespace r = vp::xcg::result;

namespace {

// Compile context, hook, arena and last record are process-wide, so a test that changes one of
// them would otherwise influence the next. The record alone is not cleared here; tests compare its
// sequence number relative to an earlier one.
class EntranceTest : public testing::Test {
protected:
    void SetUp() override
    {
        Arena::reset();
        XcgSetCompileContext(XcgContext{});
    }
    void TearDown() override
    {
        // A hook may capture locals of its test by reference. Were it still installed after a
        // failed ASSERT had left the test early, the next compile would call it with dead
        // references.
        vp::xcg::SetEntranceHook({});
        XcgSetCompileContext(XcgContext{});
        Arena::reset();
    }

    // Uses EXPECT because ASSERT needs a function returning void. After a parse failure the test
    // goes on with whatever obj holds, so look at the first failure reported, not at the field
    // mismatches after it.
    static plc::isa::PvmoObject read(const CObjMemFile& file)
    {
        plc::isa::PvmoObject obj;
        std::string error;
        EXPECT_TRUE(plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(file.bytes().constData()),
                                       size_t(file.size()), obj, &error))
            << error;
        return obj;
    }
};

// FUN1(IN : DINT; R : LREAL) with a local, calls, globals, a force mark and literals.
tagXcgTreeNode* sampleFunction(tagXcgParameter*& p, int mathVt = v::Real64)
{
    tagXcgSymbol* in = symbol(QStringLiteral("IN"), v::Int32, 0, vp::xcg::scope::Parameter);
    tagXcgSymbol* rIn = symbol(QStringLiteral("R"), v::Real64, 0, vp::xcg::scope::Parameter);
    p = params({in, rIn});
    // The function result is an ordinary local that bears the name of the function: it is
    // declared, assigned and finally read by Return, and it takes up frame space like any other.
    tagXcgSymbol* result = symbol(QStringLiteral("FUN1"), v::Int32);
    tagXcgSymbol* text = block(QStringLiteral("SIMPLE_TO_STRING"), 81);
    tagXcgSymbol* counter = global(QStringLiteral("COUNTER"), v::Int32);
    tagXcgSymbol* prgVar = symbol(QStringLiteral("PRG.SPEED"), v::Real64, vp::xcg::owner::ProgramVariable);
    tagXcgSymbol* mark = symbol(QStringLiteral("COUNTER"), v::Bool, vp::xcg::owner::ForceMark);
    tagXcgSymbol* s = global(QStringLiteral("MSG"), v::Block);
    tagXcgSymbol* helper = pouSymbol(QStringLiteral("HELPER"), 2, 12);
    const tagXcgSymbol* cmp = vp::xcg::SystemSymbol(QStringLiteral("sysStrCmp"));
    const tagXcgSymbol* copy = vp::xcg::SystemSymbol(QStringLiteral("MEMCPY"));
    const tagXcgSymbol* sqrt = vp::xcg::SystemSymbol(QStringLiteral("SQRT"));
    const tagXcgSymbol* toText = vp::xcg::SystemSymbol(QStringLiteral("SIMPLE_TO_STRING"));

    // The assignment runs only while the force mark of COUNTER is not set. It also puts the mark
    // into the object before the variable, since the condition is visited first.
    tagXcgTreeNode* guarded = node(k::If, v::None, node(k::LogicNot, v::Bool, value(mark, v::Bool)),
                                   assign(v::Int32, gaddr(counter), value(in, v::Int32)));
    // In the Real32 form the LREAL argument is converted down and the result back up, so the
    // assignment around it stays Real64 and the two variants differ only in this call.
    tagXcgTreeNode* sqrtCall =
        mathVt == v::Real32
            ? node(k::convFrom(v::Real32), v::Real64, call(v::Real32, sqrt, {node(k::convFrom(v::Real64), v::Real32, value(rIn, v::Real64))}))
            : call(v::Real64, sqrt, {value(rIn, v::Real64)});
    // "abc" appears in two calls and "x" in one, which lets a test see that equal literals are
    // stored once. HELPER has the widest argument list: 4 bytes for the DINT, 8 for the LREAL and
    // 4 for the address.
    return pou(pouSymbol(QStringLiteral("FUN1"), 2, 40),
               {decl(result), decl(text), guarded,
                assign(v::Real64, gaddr(prgVar), sqrtCall),
                call(v::Address, toText, {value(in, v::UInt32), constant(v::UInt16, 4), laddr(text)}),
                assign(v::Int32, laddr(result),
                       node(k::convFrom(v::Int16), v::Int32, call(v::Int16, cmp, {gaddr(s), data("abc")}))),
                call(v::None, copy, {gaddr(s), data("abc"), constant(v::UInt32, 4)}),
                assign(v::Int32, laddr(result), call(v::Int32, helper, {value(in, v::Int32), real64(2.0), data("x")})),
                node(k::Return, v::Int32, value(result, v::Int32))});
}

}  // namespace

TEST_F(EntranceTest, ObjectHoldsNameKindFrameAndNames)
{
    XcgContext context;
    // An arbitrary stamp different from zero, so that finding it in the object proves it came from
    // the context and is not a default.
    context.layoutStamp = 0xC0FFEE11;
    XcgSetCompileContext(context);

    tagXcgParameter* p = nullptr;
    tagXcgTreeNode* root = sampleFunction(p);
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(p, root, &file, 4), r::Ok) << XcgLastError().toStdString();

    const plc::isa::PvmoObject obj = read(file);
    EXPECT_EQ(obj.version, plc::isa::kPvmoVersion);
    EXPECT_EQ(obj.flags, 0);
    EXPECT_EQ(obj.isa, plc::isa::kIsaVersion);
    EXPECT_EQ(obj.layoutStamp, 0xC0FFEE11u);
    EXPECT_EQ(obj.pouType, 2);
    EXPECT_EQ(obj.pouCode, 40);
    EXPECT_EQ(obj.name, "FUN1");
    // The code starts with the frame set-up of the frame section; every
    // fixup names a symbol or literal of the object.
    ASSERT_GE(obj.code.size(), 16u);
    plc::isa::Insn enter;
    ASSERT_EQ(plc::isa::decode(obj.code.data(), obj.code.size(), 0, enter), plc::isa::DecodeStatus::Ok);
    EXPECT_EQ(enter.op, plc::isa::op::ENTER);
    // The operands of ENTER repeat the frame section: the register count in a, then the sizes of
    // locals, outgoing arguments and parameters. If the two disagreed, running code and a reader
    // of the frame section would see different layouts.
    EXPECT_EQ(enter.a, obj.frame.nregs);
    EXPECT_EQ(enter.w[0], obj.frame.localsSize);
    EXPECT_EQ(enter.w[1], obj.frame.outgoingBytes);
    EXPECT_EQ(enter.w[2], obj.frame.paramBytes);
    ASSERT_FALSE(obj.fixups.empty());
    for (const plc::isa::PvmoFixup& f : obj.fixups) {
        EXPECT_LT(f.offset, obj.code.size());
        // What reference means depends on the kind: for FixLit it is an index into the literals,
        // otherwise one into the symbols. FixDabs is left out of both range checks.
        if (f.kind == plc::isa::FixLit)
            EXPECT_LT(f.reference, obj.literals.size());
        else if (f.kind != plc::isa::FixDabs)
            EXPECT_LT(f.reference, obj.symbols.size());
    }
    // The one POU call leaves its return point.
    ASSERT_EQ(obj.debug.size(), 1u);
    EXPECT_EQ(obj.debug[0].kind, 3);

    using S = plc::isa::PvmoSymbol;
    // In order of first use: operands in slot order, a callee before its arguments.
    const std::vector<S> symbols = {
        {plc::isa::SymForceMark, v::Bool, "COUNTER"},
        {plc::isa::SymData, v::Int32, "COUNTER"},
        {plc::isa::SymData, v::Real64, "PRG.SPEED"},
        {plc::isa::SymExternal, v::Real64, "SQRT"},
        {plc::isa::SymExternal, v::Address, "SIMPLE_TO_STRING"},
        {plc::isa::SymExternal, v::Int16, "STRCMP"},
        {plc::isa::SymData, v::Block, "MSG"},
        {plc::isa::SymPou, v::None, "HELPER"},
    };
    // Symbols are told apart by kind as well as by name, so COUNTER is listed twice. A name used
    // again adds no entry: COUNTER, MSG and the rest stand where they were first needed.
    EXPECT_EQ(obj.symbols, symbols);  // MEMCPY is an instruction, not a name
    // The three data operands give two entries, and the stored bytes include a closing zero.
    ASSERT_EQ(obj.literals.size(), 2u);
    EXPECT_EQ(obj.literals[0], plc::isa::Bytes({'a', 'b', 'c', 0}));
    EXPECT_EQ(obj.literals[1], plc::isa::Bytes({'x', 0}));

    EXPECT_EQ(obj.frame.paramBytes, 12u);
    // Locals start 8 bytes below the frame base: FUN1 ends at 8 + 4 = 12, the text at 12 + 81 =
    // 93, rounded up to 96, and 96 - 8 = 88.
    EXPECT_EQ(obj.frame.localsSize, 88u);  // FUN1 at -12, the 81-byte text at -96
    // The largest single call counts, not the sum: 4 + 8 + 4 = 16, against 12 for the three
    // arguments of SIMPLE_TO_STRING.
    EXPECT_EQ(obj.frame.outgoingBytes, 16u);  // HELPER(DINT, LREAL, address)
    EXPECT_GT(obj.frame.nregs, 1);
    const std::vector<plc::isa::PvmoFrameVar> paramsExpected = {{"IN", 0, 4, v::Int32}, {"R", 4, 8, v::Real64}};
    EXPECT_EQ(obj.frame.params, paramsExpected);
    const std::vector<plc::isa::PvmoFrameVar> localsExpected = {{"FUN1", -12, 4, v::Int32},
                                                                {"SIMPLE_TO_STRING", -96, 81, v::Block}};
    EXPECT_EQ(obj.frame.locals, localsExpected);

    const vp::xcg::EntranceRecord& rec = LastEntrance();
    EXPECT_EQ(rec.result, 0);
    EXPECT_EQ(rec.pouName, QStringLiteral("FUN1"));
    EXPECT_EQ(rec.pouType, 2);
    EXPECT_EQ(rec.pouCode, 40);
    // Only system functions called by name are listed. HELPER is missing because it is a POU,
    // MEMCPY because it became an instruction.
    EXPECT_EQ(rec.externals, QStringList({"SQRT", "SIMPLE_TO_STRING", "STRCMP"}));
    EXPECT_EQ(rec.paramBytes, 12u);
    EXPECT_EQ(rec.localsSize, 88u);
    EXPECT_EQ(rec.outgoingBytes, 16u);
    EXPECT_EQ(rec.dump, vp::xcg::DumpTree(root));
    EXPECT_TRUE(rec.error.isEmpty());
}

TEST_F(EntranceTest, RealTypedMathCallsNameTheSinglePrecisionEntry)
{
    tagXcgParameter* p = nullptr;
    tagXcgTreeNode* root = sampleFunction(p, v::Real32);
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(p, root, &file, 4), r::Ok) << XcgLastError().toStdString();
    // The type of the call node picks the entry: Real64 gives SQRT, Real32 float_sqrt. The other
    // two names are unaffected.
    EXPECT_EQ(LastEntrance().externals, QStringList({"float_sqrt", "SIMPLE_TO_STRING", "STRCMP"}));
}

TEST_F(EntranceTest, DebugCompileReservesTheInsertedCalls)
{
    XcgContext context;
    context.debug = true;
    XcgSetCompileContext(context);
    EXPECT_TRUE(vp::xcg::CompileContext().debug);

    // A program without calls still ends with the exit check (two 4-byte arguments).
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(nullptr, program({}), &file, 1), r::Ok);
    plc::isa::PvmoObject obj = read(file);
    EXPECT_EQ(obj.flags, plc::isa::PvmoFlagDebug | plc::isa::PvmoFlagExitChecks);
    EXPECT_EQ(obj.frame.outgoingBytes, 8u);

    // A POU call is bracketed by the call-stack record (five arguments).
    tagXcgSymbol* fb = pouSymbol(QStringLiteral("FB1"), 1);
    // Five arguments of 4 bytes make 20, more than the 8 of the exit check and the 4 of the call
    // itself, so the inserted record decides the size. The debug context set above still applies,
    // as it holds until it is set again, and the object in file is replaced rather than appended
    // to.
    ASSERT_EQ(XcgEntrance(nullptr, program({call(v::None, fb, {gaddr(global("INST", v::Block))})}), &file, 1), r::Ok);
    EXPECT_EQ(read(file).frame.outgoingBytes, 20u);

    XcgSetCompileContext(XcgContext{});
    ASSERT_EQ(XcgEntrance(nullptr, program({call(v::None, fb, {gaddr(global("INST", v::Block))})}), &file, 1), r::Ok);
    // Without debug, what remains is the one address the call passes itself.
    EXPECT_EQ(read(file).frame.outgoingBytes, 4u);
}

TEST_F(EntranceTest, KindArgumentIsIgnored)
{
    QByteArray objects[4];
    for (quint8 kind = 1; kind <= 4; ++kind) {
        // The tree is built anew for each kind, so no compile can see anything an earlier one left
        // in the nodes. Comparing whole files also requires the output to be the same from run to
        // run.
        Arena::reset();
        tagXcgParameter* p = nullptr;
        CObjMemFile file;
        ASSERT_EQ(XcgEntrance(p, sampleFunction(p), &file, kind), r::Ok);
        objects[kind - 1] = file.bytes();
    }
    for (const QByteArray& o : objects)
        EXPECT_EQ(o, objects[0]);
}

TEST_F(EntranceTest, TheTreeIsOnlyRead)
{
    tagXcgParameter* p = nullptr;
    tagXcgTreeNode* root = sampleFunction(p);
    const QString before = vp::xcg::DumpTree(root);
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(p, root, &file, 4), r::Ok);
    EXPECT_EQ(vp::xcg::DumpTree(root), before);
    // The dump does not show frame offsets, so they are checked separately: they are still -1,
    // although the object has just been given 0 and 4 for these parameters.
    EXPECT_EQ(p->symbol->frameOffset, -1);
    EXPECT_EQ(p->next->symbol->frameOffset, -1);
}

TEST_F(EntranceTest, FailureIsRecordedWithItsPath)
{
    CObjMemFile file;
    tagXcgTreeNode* root = program({node(k::Exit, v::None)});
    EXPECT_EQ(XcgEntrance(nullptr, root, &file, 1), r::MalformedTree);
    // Taken by value, because the successful compile below replaces the record while its sequence
    // number is still needed.
    const vp::xcg::EntranceRecord rec = LastEntrance();
    EXPECT_EQ(rec.result, r::MalformedTree);
    EXPECT_EQ(rec.pouName, QStringLiteral("MAIN"));
    // Statements are counted from 1 with PouBegin included, which makes Exit the second. The
    // message gives the POU name, the reason and the node in dump notation.
    EXPECT_EQ(rec.error, QStringLiteral("MAIN: Exit outside a loop at stmt 2 Exit/0"));
    EXPECT_EQ(rec.error, XcgLastError());
    EXPECT_EQ(rec.dump, QStringLiteral("PouBegin/0 @MAIN\nExit/0\nPouEnd/0"));
    // A refused tree leaves no partial object behind.
    EXPECT_TRUE(file.isEmpty());

    // A success afterwards clears the error.
    ASSERT_EQ(XcgEntrance(nullptr, program({}), &file, 1), r::Ok);
    EXPECT_TRUE(XcgLastError().isEmpty());
    EXPECT_TRUE(LastEntrance().error.isEmpty());
    // A failed compile takes a sequence number too, so the next one is exactly one higher.
    EXPECT_EQ(LastEntrance().sequence, rec.sequence + 1);
}

TEST_F(EntranceTest, HookSeesTheLiveTreeOnEveryCall)
{
    int calls = 0;
    QString seenDump;
    const tagXcgTreeNode* seenRoot = nullptr;
    // The record is already filled in when the hook runs, and the tree can still be walked, so the
    // dump made here must equal the recorded one. The same body also has to cope with the null
    // root passed further down, for which both dumps are empty.
    vp::xcg::SetEntranceHook([&](const vp::xcg::EntranceRecord& rec, const tagXcgParameter* params,
                                 const tagXcgTreeNode* pouBegin) {
        ++calls;
        seenRoot = pouBegin;
        seenDump = vp::xcg::DumpTree(pouBegin);
        EXPECT_EQ(rec.dump, seenDump);
        EXPECT_EQ(params, nullptr);
    });
    tagXcgTreeNode* root = program({assign(v::Int32, gaddr(global("X", v::Int32)), constant(v::Int32, 1))});
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(nullptr, root, &file, 1), r::Ok);
    EXPECT_EQ(calls, 1);
    // The same pointer, hence the caller's own tree and not a copy.
    EXPECT_EQ(seenRoot, root);
    EXPECT_EQ(seenDump, QStringLiteral("PouBegin/0 @MAIN\nAssign/3(GlobalAddr/7 @X Const/3 1)\nPouEnd/0"));

    // A compile refused for its missing root still reaches the hook; a hook must therefore accept
    // a null tree.
    EXPECT_EQ(XcgEntrance(nullptr, nullptr, &file, 1), r::MalformedTree);
    EXPECT_EQ(calls, 2);

    vp::xcg::SetEntranceHook({});
    ASSERT_EQ(XcgEntrance(nullptr, root, &file, 1), r::Ok);
    EXPECT_EQ(calls, 2);
}

TEST_F(EntranceTest, ArenaResetLeavesNoStaleRecord)
{
    // The record keeps values only: after the arena that held the tree is
    // gone (and reused), it still reads the first compile; the next compile
    // replaces it.
    tagXcgTreeNode* first = pou(pouSymbol(QString::fromUtf8("主程序"), 0, 8), {});
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(nullptr, first, &file, 1), r::Ok);
    // Copied into a local, since the second compile below overwrites the record.
    const int sequence = LastEntrance().sequence;
    Arena::reset();
    // 256000 bytes of 0xA5 are written, so a record that still pointed into the old tree would now
    // read garbage instead of the name and dump expected below.
    for (int i = 0; i < 1000; ++i)  // overwrite whatever the arena hands out again
        std::memset(XcgApplyMemory(256), 0xA5, 256);

    EXPECT_EQ(LastEntrance().pouName, QString::fromUtf8("主程序"));
    EXPECT_EQ(LastEntrance().pouCode, 8);
    EXPECT_EQ(LastEntrance().dump, QString::fromUtf8("PouBegin/0 @主程序\nPouEnd/0"));

    Arena::reset();
    tagXcgTreeNode* second = pou(pouSymbol(QStringLiteral("SECOND"), 1, 12), {});
    ASSERT_EQ(XcgEntrance(params({symbol(QStringLiteral("THIS"), v::Address)}), second, &file, 2), r::Ok);
    EXPECT_EQ(LastEntrance().sequence, sequence + 1);
    EXPECT_EQ(LastEntrance().pouName, QStringLiteral("SECOND"));
    EXPECT_EQ(LastEntrance().pouType, 1);
    // The single parameter is an address and takes 4 bytes.
    EXPECT_EQ(LastEntrance().paramBytes, 4u);
    EXPECT_EQ(read(file).name, "SECOND");
}

TEST_F(EntranceTest, ProductionCompileRecordsNoDump)
{
    // The dump is for tests and for looking into a compile; without it the
    // entrance checks and writes exactly the same.
    struct Restore {
        bool was = vp::xcg::RecordsDump();
        ~Restore() { vp::xcg::SetRecordDump(was); }
    } restore;
    // Called once per compile, so that the two object files come from equal but separate trees and
    // neither compile can profit from the other.
    auto build = [] {
        return program({assign(v::Int32, gaddr(global("X", v::Int32)),
                               node(k::Add, v::Int32, value(global("X", v::Int32), v::Int32), constant(v::Int32, 2)))});
    };
    CObjMemFile withDump, withoutDump;
    vp::xcg::SetRecordDump(true);
    ASSERT_TRUE(vp::xcg::RecordsDump());
    tagXcgTreeNode* root = build();
    ASSERT_EQ(XcgEntrance(nullptr, root, &withDump, 1), r::Ok);
    EXPECT_EQ(LastEntrance().dump, vp::xcg::DumpTree(root));
    EXPECT_FALSE(LastEntrance().dump.isEmpty());

    vp::xcg::SetRecordDump(false);
    ASSERT_EQ(XcgEntrance(nullptr, build(), &withoutDump, 1), r::Ok);
    EXPECT_TRUE(LastEntrance().dump.isEmpty());
    EXPECT_EQ(LastEntrance().pouName, QStringLiteral("MAIN"));
    // Byte for byte the same: the switch affects the record only, never the object.
    EXPECT_EQ(withoutDump.bytes(), withDump.bytes());

    // Refusals are the same without it.
    EXPECT_EQ(XcgEntrance(nullptr, program({node(k::Exit, v::None)}), &withoutDump, 1), r::MalformedTree);
    // The path in the message, including "Exit/0", does not depend on the recorded dump, which is
    // empty here.
    EXPECT_EQ(LastEntrance().error, QStringLiteral("MAIN: Exit outside a loop at stmt 2 Exit/0"));
    EXPECT_TRUE(LastEntrance().dump.isEmpty());
}

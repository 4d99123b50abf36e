// Objects of the code generator linked into an image: what the link checks
// at every call site and every external name, the limits of one POU, and a
// golden listing of one small POU.

#include "RunHarness.h"

#include <plcvm/asm/Disassembler.h>
#include <plcvm/isa/Natives.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace xcgtest;
namespace r = vp::xcg::result;

namespace {

using BackEndLink = BackEndTest;

tagXcgTreeNode* c32(qint32 v)
{
    return constant(v::Int32, quint32(v));
}

tagXcgSymbol* runtime(const char* name)
{
    return symbol(QString::fromLatin1(name), v::None, vp::xcg::owner::RuntimeFunction);
}

std::string problemsText(const Machine& m)
{
    std::string all;
    for (const auto& p : m.problems)
        all += (p.error ? "error: " : "warning: ") + p.text + "\n";
    return all;
}

std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// The link refuses what the loader would refuse later or what would run
// wrongly, and names the POUs involved.
TEST_F(BackEndLink, CallSitesAndExternalNamesAreChecked)
{
    struct Case {
        const char* what;
        std::function<tagXcgTreeNode*()> statement;
        bool links;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"a POU called with its parameter bytes",
         [] { return call(v::Int32, pouSymbol(QStringLiteral("F"), 2, 12), {c32(1)}); }, true, ""},
        {"a POU called with other argument bytes",
         [] { return call(v::Int32, pouSymbol(QStringLiteral("F"), 2, 12), {c32(1), c32(2)}); }, false,
         "MAIN calls F with 8 argument bytes, but F takes 4"},
        {"a POU without code", [] { return call(v::None, pouSymbol(QStringLiteral("GONE"), 2, 16), {}); }, false,
         "MAIN calls GONE"},
        {"an external name no table knows", [] { return call(v::None, runtime("NoSuchFn"), {c32(1)}); }, false,
         "NoSuchFn"},
        {"fewer argument bytes than the runtime reads",
         [] { return call(v::Address, runtime("CONCAT"), {data("a")}); }, false, "CONCAT with 4 argument bytes"},
        {"more argument bytes are passed with a warning",
         [] { return call(v::UInt32, runtime("OUTPUT_BIT"), {c32(1), c32(2)}); }, true,
         "warning: POU MAIN passes OUTPUT_BIT 8 argument bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vp::xcg::Arena::reset();
        Machine m;
        tagXcgSymbol* a = symbol(QStringLiteral("A"), v::Int32, 0, vp::xcg::scope::Parameter);
        ASSERT_EQ(m.compile(params({a}), pou(pouSymbol(QStringLiteral("F"), 2, 12),
                                              {node(k::Return, v::Int32, value(a, v::Int32))})),
                  r::Ok);
        ASSERT_EQ(m.compile(nullptr, program({c.statement()})), r::Ok) << XcgLastError().toStdString();
        std::string error;
        EXPECT_EQ(m.load(&error), c.links) << error;
        EXPECT_NE(problemsText(m).find(c.mentions), std::string::npos) << problemsText(m);
    }
}

// The loader resolves at most 200 pairs: 199 distinct external names link,
// 200 do not.
TEST_F(BackEndLink, AtMost199ExternalNames)
{
    for (int count : {199, 200}) {
        SCOPED_TRACE(count);
        vp::xcg::Arena::reset();
        Machine m;
        std::vector<tagXcgTreeNode*> body;
        const auto& rows = plc::isa::nativeSignatures();
        for (size_t row = 0; row < rows.size() && int(body.size()) < count; ++row) {
            const plc::isa::NativeSignature& sig = rows[row];
            if (sig.table == plc::isa::NativeTable::Internal)
                continue;
            const QString name = QString::fromStdString(sig.name);
            const vp::xcg::SystemCallTarget t = vp::xcg::ResolveSystemCall(name, 0);
            if (t.inlineOp != vp::xcg::InlineOp::None || t.external != name)
                continue;
            tagXcgTreeNode* args = node(k::ArgCell, v::None);
            for (auto it = sig.args.rbegin(); it != sig.args.rend(); ++it) {
                const bool wide = plc::isa::argSlotSize(it->kind) == 8;
                tagXcgTreeNode* value = wide ? constant(v::Int64, 0) : c32(0);
                args = node(k::ArgCell, wide ? v::Int64 : v::Int32, value, args);
            }
            body.push_back(node(k::Call, v::None, args, gaddr(runtime(sig.name.c_str()))));
        }
        ASSERT_EQ(int(body.size()), count);
        ASSERT_EQ(m.compile(nullptr, program(body)), r::Ok) << XcgLastError().toStdString();
        std::string error;
        EXPECT_EQ(m.load(&error), count <= 199) << error;
        if (count > 199) {
            EXPECT_NE(problemsText(m).find("200 distinct external names"), std::string::npos) << problemsText(m);
        }
    }
}

// What one POU may not be: each result with its reason.
TEST_F(BackEndLink, LimitsOfOnePou)
{
    // 3301: more code than the target takes (64 KiB on target 2).
    {
        XcgContext context;
        context.target = 2;
        XcgSetCompileContext(context);
        Machine m;
        tagXcgSymbol* x = m.global("X", v::Int32);
        // A tree is linked into its POU; each compile gets its own.
        auto body = [&] {
            std::vector<tagXcgTreeNode*> statements;
            for (int i = 0; i < 6000; ++i)
                statements.push_back(
                    assign(v::Int32, gaddr(x), node(k::Add, v::Int32, value(x, v::Int32), c32(1))));
            return program(statements);
        };
        CObjMemFile file;
        EXPECT_EQ(XcgEntrance(nullptr, body(), &file, 0), r::CodeTooLarge);
        EXPECT_TRUE(XcgLastError().contains(QStringLiteral("above the limit of 64 KiB"))) << XcgLastError().toStdString();
        EXPECT_TRUE(file.isEmpty());
        context.target = 0;
        XcgSetCompileContext(context);
        EXPECT_EQ(XcgEntrance(nullptr, body(), &file, 0), r::Ok);
    }
    // 3366: an expression that keeps more values than a frame has registers
    // (calls keep the order of evaluation).
    {
        Machine m;
        tagXcgSymbol* x = m.global("X", v::Int32);
        tagXcgSymbol* f = pouSymbol(QStringLiteral("F"), 2, 12);
        tagXcgTreeNode* e = call(v::Int32, f, {});
        for (int i = 0; i < 300; ++i)
            e = node(k::Add, v::Int32, call(v::Int32, f, {}), e);
        CObjMemFile file;
        EXPECT_EQ(XcgEntrance(nullptr, program({assign(v::Int32, gaddr(x), e)}), &file, 0), r::TooComplex);
        EXPECT_TRUE(XcgLastError().contains(QStringLiteral("registers"))) << XcgLastError().toStdString();
        // The same depth without calls is evaluated deeper side first and fits.
        tagXcgTreeNode* g = value(x, v::Int32);
        for (int i = 0; i < 300; ++i)
            g = node(k::Add, v::Int32, value(x, v::Int32), g);
        EXPECT_EQ(XcgEntrance(nullptr, program({assign(v::Int32, gaddr(x), g)}), &file, 0), r::Ok)
            << XcgLastError().toStdString();
    }
    // 3302: a frame above 64 KiB.
    {
        CObjMemFile file;
        EXPECT_EQ(XcgEntrance(nullptr, program({decl(block(QStringLiteral("BIG"), 70000))}), &file, 0),
                  r::FrameTooLarge);
    }
    // 3300: a text function called with a result buffer that is no frame block.
    {
        Machine m;
        tagXcgSymbol* s = m.globalBlock("S", 11);
        CObjMemFile file;
        EXPECT_EQ(XcgEntrance(nullptr, program({call(v::Address, runtime("CONCAT"), {data("a"), data("b"), gaddr(s)})}),
                              &file, 0),
                  r::MalformedTree);
        EXPECT_TRUE(XcgLastError().contains(QStringLiteral("result buffer"))) << XcgLastError().toStdString();
    }
}

// The code of one small POU, byte for byte as plcdis lists it: a counter
// with a reset (the fused increment, a compare against a constant on a
// variable), an element of a global array (an indexed access with its
// extent) and a call of a runtime block.
TEST_F(BackEndLink, GoldenListingOfASmallPou)
{
    Machine m;
    tagXcgSymbol* x = m.global("X", v::Int32);
    tagXcgSymbol* i = m.global("I", v::Int32);
    tagXcgSymbol* y = m.global("Y", v::Int16);
    tagXcgSymbol* arr = m.globalBlock("ARR", 20, "ARRAY[1..10] OF INT");
    tagXcgSymbol* t1 = m.globalBlock("T1", 24);
    auto tree = [&] {
        tagXcgTreeNode* element =
            node(k::AddrAdd, v::Address, gaddr(arr),
                 node(k::Mul, v::Int32,
                      node(k::Mul, v::Int32, node(k::Sub, v::Int32, value(i, v::Int32), c32(1)), c32(1)), c32(2)));
        tagXcgTreeNode* body =
            node(k::IfElse, v::None, node(k::Gt, v::Int32, value(x, v::Int32), c32(10)),
                 chain({assign(v::Int32, gaddr(x), c32(0))}),
                 chain({assign(v::Int32, gaddr(x), node(k::Add, v::Int32, value(x, v::Int32), c32(1)))}));
        return program({body, assign(v::Int16, gaddr(y), node(k::MemRead, v::Int16, element)),
                        call(v::None, runtime("TON"), {gaddr(t1)})});
    };
    // The POU links and loads.
    ASSERT_EQ(m.compile(nullptr, tree()), r::Ok);
    std::string error;
    ASSERT_TRUE(m.load(&error)) << error;
    CObjMemFile file;
    ASSERT_EQ(XcgEntrance(nullptr, tree(), &file, 0), r::Ok);
    const plc::isa::Bytes bytes(file.bytes().begin(), file.bytes().end());
    const std::string listing = plc::pasm::disassembleObject(bytes);
    const std::string golden = std::string(VP_TEST_SOURCE_DIR) + "/data/main.dis";
    if (qEnvironmentVariableIsSet("VP_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << listing;
    }
    EXPECT_EQ(listing, slurp(golden));
}

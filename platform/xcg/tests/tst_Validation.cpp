// The tree check of the entrance: one malformed tree per rule, one valid tree
// per node family, the nesting limit and the frame limit.

#include "TreeBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xcgtest;
using vp::xcg::Arena;
namespace r = vp::xcg::result;

namespace {

class ValidationTest : public testing::Test {
protected:
    void SetUp() override
    {
        Arena::reset();
        XcgSetCompileContext(XcgContext{});
    }
    void TearDown() override { Arena::reset(); }

    static int compile(tagXcgTreeNode* root, tagXcgParameter* p = nullptr)
    {
        CObjMemFile file;
        return XcgEntrance(p, root, &file, 4);
    }
};

struct Case {
    const char* rule;
    std::function<tagXcgTreeNode*()> build;
    std::string message;  // part of XcgLastError()
};

tagXcgSymbol* X() { return global(QStringLiteral("X"), v::Int32); }
tagXcgTreeNode* setX(tagXcgTreeNode* val, int t = v::Int32) { return assign(t, gaddr(X()), val); }
tagXcgTreeNode* one() { return constant(v::Int32, 1); }
tagXcgTreeNode* cond() { return value(global(QStringLiteral("B"), v::Bool), v::Bool); }

std::vector<Case> malformedTrees()
{
    std::vector<Case> cases = {
        {"unknown kind", [] { return program({setX(node(69, v::Int32))}); }, "unknown node kind 69"},
        {"required operand missing", [] { return program({node(k::Assign, v::Int32, gaddr(X()))}); },
         "Assign without operand 1"},
        {"statement with an operand", [] { return program({node(k::Empty, v::None, one())}); },
         "Empty must not have an operand in slot 0"},
        {"If with a third operand",
         [] { return program({node(k::If, v::None, cond(), setX(one()), setX(one()))}); },
         "If must not have an operand in slot 2"},
        {"Const with an operand", [] { return program({setX(node(k::Const, v::Int32, one()))}); },
         "Const must not have an operand in slot 0"},
        {"value type above 14", [] { return program({setX(constant(15, 1))}); }, "value type 15 outside 0..14"},
        {"value type -1 where a value is needed", [] { return program({setX(node(k::Negate, -1, one()))}); },
         "value type -1 outside 0..14"},
        {"value type 0 where a value is needed", [] { return program({setX(constant(v::None, 1))}); },
         "Const typed 0 where a value is needed"},
        {"PouBegin without symbol",
         [] {
             tagXcgTreeNode* root = program({});
             vp::xcg::setValuePointer(root, nullptr);
             return root;
         },
         "PouBegin without symbol"},
        {"LocalDecl without symbol", [] { return program({decl(nullptr)}); }, "LocalDecl without symbol"},
        {"ParamAddr without symbol", [] { return program({assign(v::Int32, paddr(nullptr), one())}); },
         "ParamAddr without symbol"},
        {"GlobalAddr without symbol", [] { return program({assign(v::Int32, gaddr(nullptr), one())}); },
         "GlobalAddr without symbol"},
        {"LocalAddr without symbol", [] { return program({assign(v::Int32, laddr(nullptr), one())}); },
         "LocalAddr without symbol"},
        {"SymbolValue without symbol", [] { return program({setX(value(nullptr, v::Int32))}); },
         "SymbolValue without symbol"},
        {"Data without data block",
         [] { return program({assign(v::Address, gaddr(global("P", v::Address)), node(k::Data, v::Address))}); },
         "Data without data block"},
        {"Data block without NUL",
         [] {
             tagXcgTreeNode* d = data("abc");
             vp::xcg::valuePointer<tagXcgDataBlock>(d)->count = 3;
             return program({assign(v::Address, gaddr(global("P", v::Address)), d)});
         },
         "Data block without NUL-terminated bytes"},
        {"next without mirrored previous",
         [] {
             tagXcgTreeNode* second = setX(one());
             tagXcgTreeNode* root = program({setX(one()), second});
             second->prev = nullptr;
             return root;
         },
         "next and previous links do not mirror each other"},
        {"nested chain whose first statement has a previous link",
         [] {
             tagXcgTreeNode* body = setX(one());
             body->prev = setX(one());
             return program({node(k::If, v::None, cond(), body)});
         },
         "the first statement of a nested chain has a previous link"},
        {"PouBegin without partner",
         [] {
             tagXcgTreeNode* root = program({});
             root->partner = nullptr;
             return root;
         },
         "PouBegin and PouEnd are not each other's partners"},
        {"PouEnd pointing elsewhere",
         [] {
             tagXcgTreeNode* root = program({});
             root->next->partner = node(k::PouBegin, v::None);
             return root;
         },
         "PouBegin and PouEnd are not each other's partners"},
        {"BlockBegin whose BlockEnd does not point back",
         [] {
             tagXcgTreeNode* b = node(k::BlockBegin, v::None);
             tagXcgTreeNode* e = node(k::BlockEnd, v::None);
             b->partner = e;
             return program({b, e});
         },
         "BlockBegin and BlockEnd are not each other's partners"},
        {"BlockEnd outside the POU",
         [] {
             tagXcgTreeNode* b = node(k::BlockBegin, v::None);
             tagXcgTreeNode* e = node(k::BlockEnd, v::None);
             b->partner = e;
             e->partner = b;
             return program({b});
         },
         "BlockBegin whose partner is not part of this POU"},
        {"Jump to a non-Empty statement",
         [] {
             tagXcgTreeNode* target = setX(one());
             tagXcgTreeNode* jump = node(k::Jump, v::None);
             jump->partner = target;
             return program({jump, target});
         },
         "Jump whose target is not an Empty node of this POU"},
        {"Jump to an Empty of another tree",
         [] {
             tagXcgTreeNode* jump = node(k::Jump, v::None);
             jump->partner = node(k::Empty, v::None);
             return program({jump});
         },
         "Jump whose target is not an Empty node of this POU"},
        {"Jump without target", [] { return program({node(k::Jump, v::None)}); },
         "Jump whose target is not an Empty node of this POU"},
        {"Exit outside a loop",
         [] { return program({node(k::If, v::None, cond(), node(k::Exit, v::None))}); }, "Exit outside a loop"},
        {"callee not a GlobalAddr",
         [] {
             return program({node(k::Call, v::None, args({}), laddr(pouSymbol(QStringLiteral("F"), 2)))});
         },
         "the callee is not a GlobalAddr of a POU or run-time function"},
        {"callee a global variable", [] { return program({call(v::None, X(), {})}); },
         "the callee is not a GlobalAddr of a POU or run-time function"},
        {"argument list not ended by an ArgCell typed 0",
         [] {
             return program({node(k::Call, v::None, node(k::ArgCell, v::Int32, one()),
                                  gaddr(pouSymbol(QStringLiteral("F"), 2)))});
         },
         "argument list not ended by an ArgCell typed 0"},
        {"terminating ArgCell with an operand",
         [] {
             return program({node(k::Call, v::None, node(k::ArgCell, v::None, one()),
                                  gaddr(pouSymbol(QStringLiteral("F"), 2)))});
         },
         "ArgCell must not have an operand in slot 0"},
        {"Call without argument list",
         [] { return program({node(k::Call, v::None, nullptr, gaddr(pouSymbol(QStringLiteral("F"), 2)))}); },
         "Call without argument list"},
        {"Assign to an address not typed 7", [] { return program({assign(v::Int32, constant(v::Int32, 16), one())}); },
         "address operand typed 3 instead of 7"},
        {"MemRead of an address not typed 7",
         [] { return program({setX(node(k::MemRead, v::Int32, value(X(), v::Int32)))}); },
         "address operand typed 3 instead of 7"},
        {"GlobalAddr of a POU as a value",
         [] {
             return program({assign(v::Address, gaddr(global("P", v::Address)), gaddr(pouSymbol("FB1", 1)))});
         },
         "GlobalAddr of the POU or run-time function FB1 used other than as a callee"},
        {"GlobalAddr of a run-time function as a value",
         [] {
             return program({assign(v::Address, gaddr(global("P", v::Address)),
                                    gaddr(vp::xcg::SystemSymbol(QStringLiteral("MEMCPY"))))});
         },
         "used other than as a callee"},
        {"SymbolValue of a run-time function",
         [] { return program({setX(value(vp::xcg::SystemSymbol(QStringLiteral("TRUNC")), v::Int32))}); },
         "SymbolValue of the POU or run-time function TRUNC used other than as a callee"},
        {"shared subtree",
         [] {
             tagXcgTreeNode* c = one();
             return program({setX(node(k::Add, v::Int32, c, c))});
         },
         "node reached twice (a cycle or a shared subtree)"},
        {"operand cycle",
         [] {
             tagXcgTreeNode* n = node(k::Negate, v::Int32);
             n->child[0] = n;
             return program({setX(n)});
         },
         "node reached twice (a cycle or a shared subtree)"},
        {"integer operand of a REAL addition",
         [] {
             return program({assign(v::Real32, gaddr(global("R", v::Real32)),
                                    node(k::Add, v::Real32, real32(1.5f), one()))});
         },
         "operand typed 3 where 10 is needed"},
        {"REAL condition", [] { return program({node(k::If, v::None, real32(1.0f), setX(one()))}); },
         "operand typed 10 where an integer is needed"},
        {"conversion whose operand is not of its source type",
         [] { return program({setX(node(k::convFrom(v::Real32), v::Int32, real64(2.0)))}); },
         "operand typed 11 where 10 is needed"},
        {"ArgCell outside a Call", [] { return program({setX(node(k::ArgCell, v::Int32, one(), args({})))}); },
         "ArgCell outside a Call"},
        {"statement where a value is needed", [] { return program({setX(node(k::Empty, v::None))}); },
         "Empty where a value is needed"},
        {"value where a statement is needed", [] { return program({one()}); }, "Const where a statement is needed"},
        {"operand with statement links",
         [] {
             tagXcgTreeNode* c = one();
             c->next = setX(one());
             return program({setX(c)});
         },
         "an operand with statement links"},
        {"Call typed 0 as a value", [] { return program({setX(call(v::None, pouSymbol("F", 2), {}))}); },
         "Call typed 0 used as a value"},
        {"root not a PouBegin", [] { return chain({setX(one())}); }, "the root is not a PouBegin node"},
        {"PouBegin symbol not a POU symbol",
         [] { return pou(global(QStringLiteral("MAIN"), v::None), {}); },
         "the PouBegin symbol MAIN is not a POU symbol"},
        {"statements after PouEnd",
         [] {
             tagXcgTreeNode* root = program({});
             tagXcgTreeNode* extra = setX(one());
             root->next->next = extra;
             extra->prev = root->next;
             return root;
         },
         "statements after PouEnd"},
        {"PouEnd inside a nested chain",
         [] { return program({node(k::If, v::None, cond(), node(k::PouEnd, v::None))}); },
         "PouEnd that is not the partner of the PouBegin"},
        {"Return with a value in a program",
         [] { return program({node(k::Return, v::Int32, one())}); },
         "Return must not have an operand in slot 0"},
        {"LocalDecl of a symbol without type",
         [] {
             tagXcgSymbol* s = symbol(QStringLiteral("T"), v::Int32);
             s->type = nullptr;
             return program({decl(s)});
         },
         "local T has no type"},
    };
    for (int gap : {6, 9, 11, 37, 47})
        cases.push_back(Case{"never-built kind", [gap] { return program({node(gap, v::None)}); },
                             "unknown node kind " + std::to_string(gap)});
    return cases;
}

}  // namespace

TEST_F(ValidationTest, EveryRuleRefusesItsTreeWith3300)
{
    for (const Case& c : malformedTrees()) {
        SCOPED_TRACE(c.rule);
        Arena::reset();
        CObjMemFile file;
        file.append(QByteArray("stale object"));
        EXPECT_EQ(XcgEntrance(nullptr, c.build(), &file, 4), r::MalformedTree);
        EXPECT_TRUE(XcgLastError().contains(QString::fromStdString(c.message))) << XcgLastError().toStdString();
        EXPECT_TRUE(file.isEmpty()) << "a refused POU must leave no object behind";
    }
}

TEST_F(ValidationTest, ErrorNamesThePathOfTheNode)
{
    // stmt 3 is the While; its body's first statement is the Assign whose
    // Add holds a REAL operand.
    tagXcgTreeNode* bad = assign(v::Int32, gaddr(X()), node(k::Add, v::Int32, one(), real32(2.0f)));
    tagXcgTreeNode* root = program({setX(one()), node(k::While, v::None, cond(), bad)});
    EXPECT_EQ(compile(root), r::MalformedTree);
    EXPECT_EQ(XcgLastError(),
              QStringLiteral("MAIN: operand typed 10 where 3 is needed at stmt 3 While/0 > child 1 stmt 1 Assign/3 > "
                             "child 1 Add/3 > child 1 Const/10"));
}

TEST_F(ValidationTest, ArgumentErrorsNameTheArgument)
{
    tagXcgSymbol* f = pouSymbol(QStringLiteral("F"), 2);
    tagXcgTreeNode* root = program({call(v::None, f, {one(), node(k::Add, v::Real64, one(), one())})});
    EXPECT_EQ(compile(root), r::MalformedTree);
    EXPECT_TRUE(XcgLastError().endsWith(QStringLiteral("stmt 2 Call/0 > child 1 arg 2 ArgCell/11 > child 0 Add/11 > "
                                                       "child 0 Const/3")))
        << XcgLastError().toStdString();
}

// A POU call must pass as many arguments as the callee's parameter list
// holds (a hidden STRING result address included), when the compile can
// tell; an unknown callee (-1) is not checked.
TEST_F(ValidationTest, CallsPassTheCalleesParameterCount)
{
    tagXcgSymbol* f = pouSymbol(QStringLiteral("F"), 2);
    tagXcgSymbol* g = pouSymbol(QStringLiteral("G"), 2);
    XcgContext context;
    context.argumentCount = [f](const tagXcgSymbol* callee) { return callee == f ? 2 : -1; };
    XcgSetCompileContext(context);
    auto callWith = [](tagXcgSymbol* callee, int count) {
        switch (count) {
        case 0: return call(v::None, callee);
        case 1: return call(v::None, callee, {one()});
        case 2: return call(v::None, callee, {one(), one()});
        default: return call(v::None, callee, {one(), one(), one()});
        }
    };
    const struct {
        tagXcgSymbol* callee;
        int arguments;
        bool ok;
    } rows[] = {{f, 2, true}, {f, 1, false}, {f, 3, false}, {f, 0, false}, {g, 1, true}, {g, 3, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments);
        EXPECT_EQ(compile(program({callWith(row.callee, row.arguments)})), row.ok ? 0 : r::MalformedTree)
            << XcgLastError().toStdString();
        if (!row.ok) {
            EXPECT_TRUE(XcgLastError().contains(
                QStringLiteral("Call of F with %1 arguments, its parameter list has 2").arg(row.arguments)))
                << XcgLastError().toStdString();
        }
    }
}

TEST_F(ValidationTest, NullTreeAndNullFileAreRefused)
{
    CObjMemFile file;
    EXPECT_EQ(XcgEntrance(nullptr, nullptr, &file, 4), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("no PouBegin node"));
    EXPECT_EQ(XcgEntrance(nullptr, program({}), nullptr, 4), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("no object file"));
}

TEST_F(ValidationTest, ParameterRecordWithoutSymbolIsRefused)
{
    tagXcgParameter* p = params({symbol(QStringLiteral("IN"), v::Int32, 0, vp::xcg::scope::Parameter), nullptr});
    EXPECT_EQ(compile(pou(pouSymbol("F", 2), {}), p), r::MalformedTree);
    EXPECT_EQ(XcgLastError(), QStringLiteral("parameter record 2 has no symbol"));
}

// ---- Valid trees ----

namespace {

struct Family {
    const char* name;
    std::function<tagXcgTreeNode*(tagXcgParameter*& params)> build;
};

std::vector<Family> validFamilies()
{
    return {
        {"declarations and blocks",
         [](tagXcgParameter*& p) {
             tagXcgSymbol* in = symbol(QStringLiteral("IN"), v::Int32, 0, vp::xcg::scope::Parameter);
             p = params({in});
             tagXcgSymbol* t = symbol(QStringLiteral("T"), v::Int32);
             tagXcgSymbol* s = block(QStringLiteral("S"), 81);
             tagXcgSymbol* i = symbol(QStringLiteral("a"), v::UInt32);
             tagXcgTreeNode* b = node(k::BlockBegin, v::None);
             tagXcgTreeNode* e = node(k::BlockEnd, v::None);
             b->partner = e;
             e->partner = b;
             return pou(pouSymbol("F", 2),
                        {decl(t), decl(s), b, decl(i), assign(v::UInt32, laddr(i), constant(v::UInt32, 0)), e,
                         assign(v::Int32, laddr(t), value(in, v::Int32)),
                         node(k::Return, v::Int32, value(t, v::Int32))});
         }},
        {"branches",
         [](tagXcgParameter*&) {
             tagXcgTreeNode* elsif = node(k::IfElse, v::None, cond(), setX(constant(v::Int32, 2)),
                                          chain({setX(constant(v::Int32, 3)), setX(one())}));
             return program({node(k::If, v::None, cond()),  // empty THEN
                             node(k::IfElse, v::None, node(k::LogicNot, v::Bool, cond()), setX(one()), elsif)});
         }},
        {"loops and exits",
         [](tagXcgParameter*&) {
             tagXcgTreeNode* whileBody = chain({setX(one()), node(k::If, v::None, cond(), node(k::Exit, v::None))});
             tagXcgTreeNode* repeat = node(k::Repeat, v::None, node(k::Exit, v::None),
                                           node(k::Lt, v::Int32, value(X(), v::Int32), constant(v::Int32, 10)));
             return program({node(k::While, v::None, cond(), whileBody), repeat});
         }},
        {"labels and jumps",
         [](tagXcgParameter*&) {
             tagXcgTreeNode* top = node(k::Empty, v::None);
             tagXcgTreeNode* end = node(k::Empty, v::None);
             tagXcgTreeNode* forward = node(k::Jump, v::None);
             tagXcgTreeNode* backward = node(k::Jump, v::None);
             forward->partner = end;
             backward->partner = top;
             return program({top, node(k::If, v::None, cond(), forward), setX(one()), backward, end});
         }},
        {"calls",
         [](tagXcgParameter*&) {
             tagXcgSymbol* f = pouSymbol(QStringLiteral("FUN1"), 2);
             tagXcgSymbol* fb = pouSymbol(QStringLiteral("FB1"), 1);
             tagXcgSymbol* inst = global(QStringLiteral("INST"), v::Block);
             tagXcgSymbol* s = global(QStringLiteral("S"), v::Block);
             const tagXcgSymbol* strcpy = vp::xcg::SystemSymbol(QStringLiteral("SYSSTRMEMCPY"));
             const tagXcgSymbol* brk = vp::xcg::SystemSymbol(QStringLiteral("IsActiveBreakPoint"));
             const tagXcgSymbol* mon = vp::xcg::SystemSymbol(QStringLiteral("DebugMonitor"));
             const tagXcgSymbol* trunc = vp::xcg::SystemSymbol(QStringLiteral("TRUNC"));
             tagXcgTreeNode* check =
                 node(k::If, v::None,
                      node(k::ConvFrom1, v::Bool,
                           call(v::Int8, brk, {constant(v::UInt16, 4), constant(v::UInt16, 12)})),
                      call(v::Int8, mon, {node(k::convFrom(v::Int16), v::Address, constant(v::Int16, 0)),
                                          constant(v::UInt32, 0)}));
             return program({check, call(v::None, fb, {gaddr(inst)}),
                             setX(call(v::Int32, f, {one(), real64(1.5), constant(v::Int64, 7)})),
                             call(v::None, strcpy, {gaddr(s), data("abc"), constant(v::Int32, 80)}),
                             setX(call(v::Int32, trunc, {real32(2.5f)}))});
         }},
        {"addresses",
         [](tagXcgParameter*& p) {
             tagXcgSymbol* instance = symbol(QStringLiteral("THIS"), v::Address, 0, vp::xcg::scope::Parameter);
             p = params({instance});
             tagXcgSymbol* arr = global(QStringLiteral("ARR"), v::Block);
             tagXcgSymbol* bits = global(QStringLiteral("BITS"), v::Block);
             tagXcgSymbol* ptr = global(QStringLiteral("PTR"), v::Address);
             tagXcgTreeNode* member = node(k::AddrAdd, v::Address, value(instance, v::Address), constant(v::Int32, 8));
             tagXcgTreeNode* element =
                 node(k::AddrAdd, v::Address, gaddr(arr),
                      node(k::Mul, v::Int32, node(k::Sub, v::Int32, value(X(), v::Int32), one()),
                           constant(v::Int32, 2)));
             tagXcgTreeNode* forceGuard = node(
                 k::If, v::None,
                 node(k::LogicNot, v::Bool,
                      node(k::MemRead, v::Bool, node(k::AddrAdd, v::Address, gaddr(X()), constant(v::UInt32, 4096)))),
                 setX(one()));
             return pou(pouSymbol("FB1", 1),
                        {assign(v::Int16, member, node(k::MemRead, v::Int16, element)),
                         assign(v::Bit, node(k::BitAddr, v::Address, gaddr(bits), constant(v::Int32, 13)),
                                constant(v::Bit, 1)),
                         assign(v::Address, gaddr(ptr), node(k::AddrSub, v::Address, paddr(instance), one())),
                         assign(v::Address, gaddr(ptr), data("text")), forceGuard,
                         setX(node(k::Sub, v::Int32, value(ptr, v::Address), gaddr(arr)))});
         }},
        {"arithmetic, logic and selection",
         [](tagXcgParameter*&) {
             tagXcgSymbol* l = global(QStringLiteral("L"), v::Int64);
             tagXcgSymbol* r = global(QStringLiteral("R"), v::Real64);
             tagXcgSymbol* w = global(QStringLiteral("W"), v::UInt16);
             tagXcgSymbol* b = global(QStringLiteral("B"), v::Bool);
             auto lv = [&] { return value(l, v::Int64); };
             auto rv = [&] { return value(r, v::Real64); };
             auto wv = [&] { return value(w, v::UInt16); };
             return program({
                 assign(v::Int64, gaddr(l),
                        node(k::Add, v::Int64, node(k::Mul, v::Int64, lv(), lv()),
                             node(k::Div, v::Int64, node(k::Mod, v::Int64, lv(), lv()),
                                  node(k::Negate, v::Int64, lv())))),
                 assign(v::Real64, gaddr(r),
                        node(k::Select, v::Real64, node(k::Gt, v::Real64, rv(), real64(0.5)),
                             node(k::Sub, v::Real64, rv(), real64(1)), node(k::Negate, v::Real64, rv()))),
                 assign(v::UInt16, gaddr(w),
                        node(k::BitXor, v::UInt16,
                             node(k::BitAnd, v::UInt16, node(k::Shl, v::UInt16, wv(), one()),
                                  node(k::BitNot, v::UInt16, wv())),
                             node(k::BitOr, v::UInt16, node(k::Ror, v::UInt16, wv(), constant(v::Int32, 3)),
                                  node(k::Rol, v::UInt16, node(k::Shr, v::UInt16, wv(), one()), one())))),
                 assign(v::Bool, gaddr(b),
                        node(k::LogicXor, v::Bool,
                             node(k::LogicAnd, v::Bool, node(k::Eq, v::UInt16, wv(), constant(v::UInt16, 3)),
                                  node(k::Ne, v::Int64, lv(), constant(v::Int64, 0))),
                             node(k::LogicOr, v::Bool, node(k::Le, v::Real64, rv(), rv()),
                                  node(k::LogicNot, v::Bool,
                                       node(k::Ge, v::Int32, value(X(), v::Int32), one()))))),
             });
         }},
        {"conversions",
         [](tagXcgParameter*&) {
             tagXcgSymbol* r = global(QStringLiteral("R"), v::Real64);
             std::vector<tagXcgTreeNode*> statements;
             for (int source = v::Int8; source <= v::UInt64; ++source) {
                 tagXcgTreeNode* operand = source == v::Real32   ? real32(1.5f)
                                           : source == v::Real64 ? real64(1.5)
                                                                 : constant(source, 1);
                 statements.push_back(
                     assign(v::Real64, gaddr(r), node(k::convFrom(source), v::Real64, operand)));
             }
             return program(statements);
         }},
    };
}

}  // namespace

TEST_F(ValidationTest, OneValidTreePerNodeFamilyCompiles)
{
    for (const Family& f : validFamilies()) {
        SCOPED_TRACE(f.name);
        Arena::reset();
        tagXcgParameter* p = nullptr;
        tagXcgTreeNode* root = f.build(p);
        CObjMemFile file;
        EXPECT_EQ(XcgEntrance(p, root, &file, 4), r::Ok) << XcgLastError().toStdString();
        EXPECT_TRUE(XcgLastError().isEmpty());
        EXPECT_FALSE(file.isEmpty());
        EXPECT_TRUE(vp::xcg::LastEntrance().notes.isEmpty()) << vp::xcg::LastEntrance().notes.join('\n').toStdString();
    }
}

TEST_F(ValidationTest, MixedIntegerOperandsAreAcceptedWithANote)
{
    // A sloppy builder: an INT and a BOOL operand under a DINT addition.
    tagXcgTreeNode* root =
        program({setX(node(k::Add, v::Int32, constant(v::Int16, 2), node(k::Lt, v::Int32, one(), one())))});
    EXPECT_EQ(compile(root), r::Ok);
    const QStringList notes = vp::xcg::LastEntrance().notes;
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0], QStringLiteral("operand typed 2 taken as 3 at stmt 2 Assign/3 > child 1 Add/3 > child 0 Const/2"));
    EXPECT_TRUE(notes[1].startsWith(QStringLiteral("operand typed 8 taken as 3")));
}

TEST_F(ValidationTest, NestingLimit)
{
    // Assign at level 0, the Negates at 1..n, the Const at n + 1.
    auto nested = [](int negates) {
        tagXcgTreeNode* e = one();
        for (int i = 0; i < negates; ++i)
            e = node(k::Negate, v::Int32, e);
        return program({setX(e)});
    };
    EXPECT_EQ(compile(nested(999)), r::Ok) << XcgLastError().toStdString();
    EXPECT_EQ(compile(nested(1000)), r::TooComplex);
    EXPECT_TRUE(XcgLastError().startsWith(QStringLiteral("MAIN: nesting deeper than 1000 levels at stmt 2 Assign/3")));

    // Nested statement chains count the same way.
    auto ifs = [](int levels) {
        tagXcgTreeNode* s = setX(one());
        for (int i = 0; i < levels; ++i)
            s = node(k::If, v::None, cond(), s);
        return program({s});
    };
    EXPECT_EQ(compile(ifs(999)), r::Ok);  // the Assign at level 999, its operands at 1000
    EXPECT_EQ(compile(ifs(1000)), r::TooComplex);
}

TEST_F(ValidationTest, DeepTreeBeyondTheLimitDoesNotExhaustTheStack)
{
    tagXcgTreeNode* e = one();
    for (int i = 0; i < 200000; ++i)
        e = node(k::Negate, v::Int32, e);
    EXPECT_EQ(compile(program({setX(e)})), r::TooComplex);
    EXPECT_FALSE(vp::xcg::LastEntrance().dump.isEmpty());
}

TEST_F(ValidationTest, FrameAbove64KiBGives3302)
{
    auto withLocal = [](quint32 size, int callArgs) {
        std::vector<tagXcgTreeNode*> body = {decl(block(QStringLiteral("BUF"), size))};
        if (callArgs)
            body.push_back(callArgs == 2 ? call(v::None, pouSymbol("G", 2), {one(), one()})
                                         : call(v::None, pouSymbol("G", 2), {one()}));
        return pou(pouSymbol("F", 2), body);
    };
    EXPECT_EQ(compile(withLocal(65536, 0)), r::Ok);  // exactly 64 KiB of locals
    EXPECT_EQ(vp::xcg::LastEntrance().localsSize, 65536u);
    EXPECT_EQ(compile(withLocal(65537, 0)), r::FrameTooLarge);
    EXPECT_TRUE(XcgLastError().contains(QStringLiteral("frame of 65540 bytes")));
    // Locals and the outgoing argument block count together.
    EXPECT_EQ(compile(withLocal(65528, 2)), r::Ok);
    EXPECT_EQ(compile(withLocal(65532, 2)), r::FrameTooLarge);
    EXPECT_EQ(compile(withLocal(65532, 1)), r::Ok);
}

// ---- Visit marks ----

namespace {

// Makes the arena start a new chunk, so that what follows lies in another
// chunk than what came before.
void nextChunk()
{
    ASSERT_NE(XcgApplyMemory(1u << 20), nullptr);
}

}  // namespace

TEST_F(ValidationTest, SharedNodesAreFoundWhereverTheyLie)
{
    // The check marks nodes in a bitmap per arena chunk and keeps nodes of
    // other memory apart: a node seen twice is refused in every placement.
    struct Placement {
        const char* what;
        std::function<tagXcgTreeNode*(tagXcgTreeNode* shared)> build;
    };
    tagXcgTreeNode outside{};  // the test's own memory, not the arena
    const std::vector<Placement> placements = {
        {"same chunk", [](tagXcgTreeNode* c) { return program({setX(node(k::Add, v::Int32, c, c))}); }},
        {"operand in an older chunk",
         [](tagXcgTreeNode* c) {
             nextChunk();
             return program({setX(node(k::Add, v::Int32, c, one())), setX(node(k::Negate, v::Int32, c))});
         }},
        {"statement reached from two chains",
         [](tagXcgTreeNode*) {
             tagXcgTreeNode* s = setX(one());
             nextChunk();
             return program({node(k::If, v::None, cond(), s), node(k::While, v::None, cond(), s)});
         }},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        Arena::reset();
        EXPECT_EQ(compile(p.build(one())), r::MalformedTree);
        EXPECT_TRUE(XcgLastError().contains(QStringLiteral("node reached twice"))) << XcgLastError().toStdString();
    }

    // A node outside the arena is checked like any other, and marked apart.
    Arena::reset();
    outside.kind = k::Const;
    outside.valueType = v::Int32;
    outside.value = 5;
    EXPECT_EQ(compile(program({setX(&outside)})), r::Ok) << XcgLastError().toStdString();
    outside.parent = nullptr;
    EXPECT_EQ(compile(program({setX(node(k::Add, v::Int32, &outside, &outside))})), r::MalformedTree);
    EXPECT_TRUE(XcgLastError().contains(QStringLiteral("node reached twice"))) << XcgLastError().toStdString();
}

TEST_F(ValidationTest, PartnersInOtherChunksAreFound)
{
    // A jump target and a block end that were made in a later chunk than the
    // nodes naming them belong to the POU; one that is not linked into it
    // does not, wherever it lies.
    tagXcgTreeNode* jump = node(k::Jump, v::None);
    tagXcgTreeNode* begin = node(k::BlockBegin, v::None);
    nextChunk();
    tagXcgTreeNode* label = node(k::Empty, v::None);
    tagXcgTreeNode* end = node(k::BlockEnd, v::None);
    jump->partner = label;
    begin->partner = end;
    end->partner = begin;
    EXPECT_EQ(compile(program({begin, jump, setX(one()), label, end})), r::Ok) << XcgLastError().toStdString();

    Arena::reset();
    tagXcgTreeNode* lost = node(k::Jump, v::None);
    nextChunk();
    lost->partner = node(k::Empty, v::None);  // never linked into the tree
    EXPECT_EQ(compile(program({lost})), r::MalformedTree);
    EXPECT_TRUE(XcgLastError().startsWith(QStringLiteral("MAIN: Jump whose target is not an Empty node of this POU at "
                                                         "stmt 2 Jump/0")))
        << XcgLastError().toStdString();
}

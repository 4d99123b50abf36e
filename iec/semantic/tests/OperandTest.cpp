// Members, array elements, pointer targets, pins and variable nodes.
#include "SemanticTestSupport.h"

namespace {

using semtest::literalItem;
using semtest::Token;

// Each test gets its own fixture object, and with it a newly built project, analyser and error
// list, so a test can count errors or take the last one without seeing those of another test.
class Operands : public semtest::AnalyserTest {
protected:
    // Subscript items as the automaton leaves them for one array access.
    void subscripts(const QVector<tagSemanticItem>& items)
    {
        // The items go flat on one list and only the count tells how many of the last ones belong
        // to this access. Pushing items without a count, or a count that does not match, would
        // make the access take the wrong subscripts.
        access->subscriptCounts() << items.size();
        access->subscriptItems() << items;
    }
};

// The item is rewritten in place from the structure to its member. An elementary member such as x
// changes the code but keeps the structure's name, hence POINT in its row. An array member carries
// its element's code plus the full declaration and the number of dimensions, and a pointer member
// carries its target's code with the pointer flag set.
TEST_F(Operands, MembersOfStructures)
{
    struct Case {
        const char* member;
        unsigned int code;
        const char* typeName;
        const char* fullText;
        int dims;
        bool enumVar;
        bool pointer;
    };
    const Case cases[] = {
        {"x", 2007, "POINT", "", 0, false, false},
        {"flag", 12, "POINT", "", 0, false, false},
        {"tag", 2017, "STRING(12)", "", 0, false, false},
        {"hue", 2023, "COLOR", "", 0, true, false},
        {"codes", 2023, "COLOR", "ARRAY[1..5] OF COLOR", 1, true, false},
        {"next", 2022, "POINT", "", 0, false, true},
    };
    for (const Case& c : cases) {
        // A newly typed pt for each row is needed because the call below overwrites the item. With
        // a shared one, the row for flag would start from the INT left by x and fail as a scalar.
        tagSemanticItem item = typed(QStringLiteral("pt"), 4);
        ASSERT_EQ(item.typeCode, 2022u);
        ASSERT_TRUE(access->structSemItem(item, QString::fromLatin1(c.member))) << c.member;
        EXPECT_EQ(item.typeCode, c.code) << c.member;
        // The declarations spell the names Point and Color while the table has capitals, so the
        // actual text is raised before comparing.
        EXPECT_EQ(item.typeName.toUpper(), QString::fromLatin1(c.typeName)) << c.member;
        EXPECT_EQ(item.fullTypeText.toUpper(), QString::fromLatin1(c.fullText)) << c.member;
        EXPECT_EQ(item.dimCount, c.dims) << c.member;
        EXPECT_EQ(item.isEnumVar, c.enumVar) << c.member;
        EXPECT_EQ(item.isPointer, c.pointer) << c.member;
        EXPECT_FALSE(item.isElement);
        ASSERT_NE(access->memberDB(), nullptr);
        EXPECT_EQ(access->memberDB()->GetName(), QString::fromLatin1(c.member));
    }
    EXPECT_TRUE(pou->GetErrorList().isEmpty());
}

TEST_F(Operands, MembersOfInstancesAndPrograms)
{
    // One item runs through two lookups, as for fb1.pt.y. After the first it describes a Point,
    // and the second finds y there only because the owner variable has moved on to pt.
    tagSemanticItem item = typed(QStringLiteral("fb1"));
    ASSERT_TRUE(access->structSemItem(item, QStringLiteral("pt")));
    EXPECT_EQ(item.typeCode, 2022u);
    EXPECT_EQ(access->varDB(), access->memberDB());  // a structured member is the next owner
    ASSERT_TRUE(access->structSemItem(item, QStringLiteral("y")));
    EXPECT_EQ(item.typeCode, 2007u);

    // A program's variable: no structured operand pending.
    tagSemanticItem program;
    program.typeCode = BT_MULTI;  // as the automaton gives a program name
    program.text = QStringLiteral("PRG1");
    // With the owner cleared, the text PRG1 is what leads to the declaration of x, so this takes
    // another route than the instance above.
    access->varDB() = nullptr;
    ASSERT_TRUE(access->structSemItem(program, QStringLiteral("x")));
    EXPECT_EQ(program.typeCode, 2007u);
    EXPECT_EQ(access->memberDB()->GetName(), QStringLiteral("x"));
}

TEST_F(Operands, MemberErrors)
{
    // Two different failures: here the owner i has no members at all, so the message names i.
    // Further down the owner is a proper structure and the message names both the missing member
    // and pt.
    tagSemanticItem scalar = typed(QStringLiteral("i"), 3);
    EXPECT_FALSE(access->structSemItem(scalar, QStringLiteral("b")));
    EXPECT_EQ(lastIndex(), 2647);
    EXPECT_EQ(lastError(), QStringLiteral("行号3'i' 不是结构体变量或功能块实例"));
    // A failed check also drops the flag that says the text is free of errors, besides adding the
    // record.
    EXPECT_FALSE(access->noError());

    tagSemanticItem structure = typed(QStringLiteral("pt"), 5);
    EXPECT_FALSE(access->structSemItem(structure, QStringLiteral("b")));
    EXPECT_EQ(lastIndex(), 2658);
    EXPECT_EQ(lastError(), QStringLiteral("行号5'b' 不是 'pt' 的一个成员"));

    // A type that no longer exists was reported already.
    const int reported = pou->GetErrorList().size();
    tagSemanticItem gone;
    gone.typeCode = BT_NOTFOUND;
    EXPECT_FALSE(access->structSemItem(gone, QStringLiteral("v")));
    // The call still returns false, but the list must not grow, or one missing type would be
    // reported again at each member access.
    EXPECT_EQ(pou->GetErrorList().size(), reported);
}

TEST_F(Operands, ArrayAccessCounts)
{
    struct Case {
        const char* array;
        int subscripts;
        int index;
        const char* message;
    };
    // arr2 has two dimensions, so one subscript is too few and three are too many. Each case has
    // its own index and wording.
    const Case cases[] = {
        {"arr2", 1, 2651, "行号7数组变量 'arr2' 的下标个数少于数组所定义的维数"},
        {"arr2", 3, 2649, "行号7数组变量 'arr2' 的下标个数多于数组所定义的维数"},
    };
    for (const Case& c : cases) {
        tagSemanticItem item = typed(QString::fromLatin1(c.array), 7);
        QVector<tagSemanticItem> subs;
        // The values are 1, 2 and 3 in turn. The first two lie inside 1..3 and 1..4, which leaves
        // the number of subscripts as the only thing wrong.
        for (int k = 0; k < c.subscripts; ++k)
            subs << literalItem(BT_BYTE, QString::number(k + 1));
        subscripts(subs);
        EXPECT_FALSE(access->arraySemItem(item, var(QString::fromLatin1(c.array))));
        EXPECT_EQ(lastIndex(), c.index);
        EXPECT_EQ(lastError(), QString::fromUtf8(c.message));
        // Whatever the failed access left of its items is dropped here, so the next row starts
        // with just its own.
        access->subscriptItems().clear();
    }
    // A scalar, and no declaration at all.
    tagSemanticItem scalar = typed(QStringLiteral("i"), 2);
    subscripts({literalItem(BT_BYTE, "1")});
    // The declaration passed is a real array, yet the access fails: the item for i has no
    // dimensions, and that decides.
    EXPECT_FALSE(access->arraySemItem(scalar, var(QStringLiteral("a10"))));
    EXPECT_EQ(lastIndex(), 2648);
    EXPECT_EQ(lastError(), QStringLiteral("行号2'i' 不是数组变量"));
    subscripts({literalItem(BT_BYTE, "1")});
    EXPECT_FALSE(access->arraySemItem(scalar, nullptr));
    EXPECT_EQ(lastError(), QStringLiteral("行号2在'[<index>]'前需要数组变量"));
    // The count of an access is taken off even when the access fails. Four were pushed in this
    // test and none may remain, otherwise an enclosing access would read a stale one.
    EXPECT_TRUE(access->subscriptCounts().isEmpty());
}

TEST_F(Operands, ArraySubscripts)
{
    // a10[11] on ARRAY[1..10]: out of range with the literal's text.
    tagSemanticItem a = typed(QStringLiteral("a10"), 9);
    subscripts({literalItem(BT_BYTE, "11")});
    EXPECT_FALSE(access->arraySemItem(a, var(QStringLiteral("a10"))));
    EXPECT_EQ(lastIndex(), 2674);
    EXPECT_EQ(lastError(), QStringLiteral("行号9下标 '11' 超过对应数组定义的范围"));

    // A variable subscript is not range-checked; the item becomes the element.
    tagSemanticItem v = typed(QStringLiteral("i"));
    v.operandKind = OperandKind::Variable;
    a = typed(QStringLiteral("a10"), 9);
    // The copy is taken before the call, so the comparison below shows that becoming an element
    // changes nothing else that the item's equality looks at.
    const tagSemanticItem before = a;
    subscripts({v});
    ASSERT_TRUE(access->arraySemItem(a, var(QStringLiteral("a10"))));
    EXPECT_TRUE(a.isElement);
    tagSemanticItem expected = before;
    expected.isElement = true;
    EXPECT_EQ(a, expected);

    // A whole array as subscript.
    tagSemanticItem whole = typed(QStringLiteral("a0"));
    // The array is typed again because the successful access above has already turned this item
    // into an element.
    a = typed(QStringLiteral("a10"), 9);
    subscripts({whole});
    EXPECT_FALSE(access->arraySemItem(a, var(QStringLiteral("a10"))));
    EXPECT_EQ(lastIndex(), 2664);
    EXPECT_EQ(lastError(), QStringLiteral("行号9需要使用数组 'a0' 的具体成员"));

    // The subscripts lie in order: the last one is on top and stands for the last dimension.
    tagSemanticItem m = typed(QStringLiteral("arr2"), 4);
    // ARRAY[1..3, 1..4]: 5 is out of range in dimension 2.
    subscripts({literalItem(BT_BYTE, "3"), literalItem(BT_BYTE, "5")});
    // The 3 fits 1..3 and the 5 exceeds 4. This case alone does not settle the order, since 5
    // would fail against 1..3 as well.
    EXPECT_FALSE(access->arraySemItem(m, var(QStringLiteral("arr2"))));
    EXPECT_EQ(lastError(), QStringLiteral("行号4下标 '5' 超过对应数组定义的范围"));
    m = typed(QStringLiteral("arr2"), 4);
    // This pair settles the order: 3 fits 1..3 and 4 fits 1..4, whereas with the dimensions
    // swapped the 4 would be tested against 1..3 and refused.
    subscripts({literalItem(BT_BYTE, "3"), literalItem(BT_BYTE, "4")});
    EXPECT_TRUE(access->arraySemItem(m, var(QStringLiteral("arr2"))));
}

TEST_F(Operands, EnumerationConstantSubscripts)
{
    // Each constant is checked with its own value against the dimension it
    // stands for: Red (0) fits ARRAY[0..3], High (200) does not.
    Token red(256, QStringLiteral("Red"));
    CElementTextInfo record;
    tagSemanticItem constant;
    ASSERT_TRUE(access->identifierType(red.token, constant, &record, false));
    ASSERT_EQ(constant.typeCode, 2023u);
    tagSemanticItem a = typed(QStringLiteral("a0"), 8);
    subscripts({constant});
    EXPECT_TRUE(access->arraySemItem(a, var(QStringLiteral("a0"))));
    EXPECT_TRUE(pou->GetErrorList().isEmpty());

    Token high(256, QStringLiteral("High"));
    tagSemanticItem big;
    ASSERT_TRUE(access->identifierType(high.token, big, &record, false));
    a = typed(QStringLiteral("a0"), 8);
    // High is typed after Red on the same analyser, so the access has to see 200 and not a 0
    // remembered from the earlier constant. The message then quotes the constant's name, not its
    // number.
    subscripts({big});
    EXPECT_FALSE(access->arraySemItem(a, var(QStringLiteral("a0"))));
    EXPECT_EQ(lastError(), QStringLiteral("行号8下标 'High' 超过对应数组定义的范围"));
}

TEST_F(Operands, ArraysOfArraysAndOfPointers)
{
    // The type code and name come from the innermost element, STRING(20), but the dimension count
    // is that of the outer array alone: 1, not 2.
    tagSemanticItem nest = typed(QStringLiteral("nest"));
    EXPECT_EQ(nest.typeCode, 2017u);
    EXPECT_EQ(nest.typeName, QStringLiteral("STRING(20)"));
    EXPECT_EQ(nest.dimCount, 1);

    tagSemanticItem m2 = typed(QStringLiteral("m2"));
    EXPECT_EQ(m2.typeCode, 2016u);

    tagSemanticItem ap = typed(QStringLiteral("ap"));
    EXPECT_EQ(ap.typeCode, 2007u);
    EXPECT_FALSE(ap.isPointer);  // the array itself is no pointer

    // Calling the descent through nested arrays by itself gives the same code and name as typing
    // the identifier did.
    tagSemanticItem direct;
    access->nestProcess(var(QStringLiteral("nest")), direct);
    EXPECT_EQ(direct.typeCode, 2017u);
    EXPECT_EQ(direct.typeName, QStringLiteral("STRING(20)"));
}

TEST_F(Operands, PointerItems)
{
    // A pointer item describes its target and sets a flag, so p looks like an INT apart from
    // isPointer.
    tagSemanticItem p = typed(QStringLiteral("p"));
    EXPECT_EQ(p.typeCode, 2007u);
    EXPECT_TRUE(p.isPointer);
    tagSemanticItem pp = typed(QStringLiteral("pp"));
    EXPECT_EQ(pp.typeCode, 2022u);
    EXPECT_EQ(pp.typeName, QStringLiteral("POINT"));
    EXPECT_TRUE(pp.isPointer);

    tagSemanticItem target;
    // One POINTER TO is taken off the front and the rest is typed. What remains is an array, so
    // isPointer stays false although its elements are pointers.
    ASSERT_TRUE(access->pointerSemItem(QStringLiteral("POINTER TO ARRAY[0..3] OF POINTER TO INT"), target));
    EXPECT_EQ(target.typeCode, 2007u);
    EXPECT_EQ(target.dimCount, 1);
    EXPECT_EQ(target.fullTypeText, QStringLiteral("ARRAY[0..3] OF POINTER TO INT"));
    EXPECT_FALSE(target.isPointer);

    tagSemanticItem color;
    // The lower-case text shows that neither the keywords nor the type name depend on case.
    ASSERT_TRUE(access->pointerSemItem(QStringLiteral("pointer to color"), color));
    EXPECT_EQ(color.typeCode, 2023u);
    EXPECT_TRUE(color.isEnumVar);
    tagSemanticItem text;
    ASSERT_TRUE(access->pointerSemItem(QStringLiteral("POINTER TO STRING(10)"), text));
    EXPECT_EQ(text.typeCode, 2017u);
    EXPECT_EQ(text.typeName, QStringLiteral("STRING(10)"));

    tagSemanticItem untouched;
    untouched.text = QStringLiteral("keep");
    const tagSemanticItem before = untouched;
    // Text that does not start as a pointer type fails without touching the item, so the caller's
    // operand survives the attempt.
    EXPECT_FALSE(access->pointerSemItem(QStringLiteral("INT"), untouched));
    EXPECT_EQ(untouched, before);
}

TEST_F(Operands, PinsOfTheCalledInstance)
{
    auto* instance = var(QStringLiteral("fb1"));
    ASSERT_NE(instance, nullptr);
    // No call has been parsed here, so the instance whose pins are typed has to be set by hand.
    access->calleeDB() = instance;
    struct Case {
        const char* pin;
        unsigned int code;
        int pinClass;
        int dims;
        bool pointer;
    };
    // The pin class is 0 for VAR_INPUT, 1 for VAR_OUTPUT and 2 for VAR_IN_OUT. An array pin such
    // as list carries its element's code and one dimension.
    const Case cases[] = {
        {"IN", 2000, 0, 0, false},   {"Q", 2000, 1, 0, false},    {"io", 2007, 2, 0, false},
        {"pt", 2022, 0, 0, false},   {"list", 2023, 0, 1, false}, {"ref", 2022, 0, 0, true},
        {"name", 2017, 0, 0, false}, {"hue", 2023, 0, 0, false},
    };
    for (const Case& c : cases) {
        CBaseDB* pin = nullptr;
        ASSERT_TRUE(instance->Lookup(QString::fromLatin1(c.pin), pin)) << c.pin;
        Token t(256, QString::fromLatin1(c.pin));
        tagSemanticItem item;
        CElementTextInfo record;
        access->pinType(t.token, pin, item, &record);
        EXPECT_EQ(item.typeCode, c.code) << c.pin;
        EXPECT_EQ(item.pinClass, c.pinClass) << c.pin;
        EXPECT_EQ(item.dimCount, c.dims) << c.pin;
        EXPECT_EQ(item.isPointer, c.pointer) << c.pin;
        EXPECT_EQ(record.GetTextType(), TextType::Variable);
        ASSERT_NE(record.GetVariableInfo(), nullptr);
        // The record has to point at the very declaration that was looked up, not at an equal one.
        EXPECT_EQ(record.GetVariableInfo()->db, pin);
    }
    // A read-only pin.
    CBaseDB* in = nullptr;
    instance->Lookup(QStringLiteral("cnt"), in);
    in->SetAccess(true);
    Token t(256, QStringLiteral("cnt"));
    tagSemanticItem item;
    // No record is passed this time, so typing a pin must also work without one.
    access->pinType(t.token, in, item, nullptr);
    EXPECT_FALSE(item.isWritable);
    in->SetAccess(false);
}

TEST_F(Operands, VariableNodes)
{
    struct Case {
        const char* name;
        int iecType;
        bool pointer;
        const char* typeText;
        const char* elementType;
    };
    // For a pointer the node keeps the target's type, DT_INT for p, and shows the indirection in
    // the flag and the text. An array is the reverse: DT_ARRAY, with the element's type in a text
    // of its own.
    const Case cases[] = {
        {"i", DT_INT, false, "INT", ""},
        {"a10", DT_ARRAY, false, "ARRAY", "INT"},
        {"p", DT_INT, true, "POINTER", ""},
        {"pt", DT_STRUCT, false, "Point", ""},
        {"g", DT_INT, false, "INT", ""},
    };
    for (const Case& c : cases) {
        Token t(256, QString::fromLatin1(c.name), 5);
        CElementTextInfo record;
        tagSemanticItem item;
        ASSERT_TRUE(access->identifierType(t.token, item, &record, false));
        CExpressionVariable node;
        node.m_pBase = new CExpressionVariable;  // a stale base goes with the reset
        access->setExpressionVariable(&node, &record, item, t.token);
        EXPECT_EQ(node.m_iecType, c.iecType) << c.name;
        EXPECT_EQ(node.m_isPointer, c.pointer) << c.name;
        EXPECT_EQ(node.m_typeText, QString::fromLatin1(c.typeText)) << c.name;
        EXPECT_EQ(node.m_elementTypeText, QString::fromLatin1(c.elementType)) << c.name;
        EXPECT_EQ(node.m_scope, 1) << c.name;  // a program's variables live in its group
        EXPECT_EQ(node.m_access, 0);
        EXPECT_EQ(node.m_pBase, nullptr);
        EXPECT_EQ(node.m_pDB, var(QString::fromLatin1(c.name)));
        ASSERT_NE(node.m_token.text, nullptr);
        // The node needs its own copy of the text, because the Token frees its buffer at the end
        // of each round while a node may live longer.
        EXPECT_NE(node.m_token.text, t.token.text);
        EXPECT_EQ(node.m_token.line, 5);
    }
    Token t(256, QStringLiteral("i"));
    // There is nothing to compare here: the test passes if a null node and a null record do no
    // harm.
    access->setExpressionVariable(nullptr, nullptr, tagSemanticItem(), t.token);

    // A function block's own variable is local.
    CIECParse inBlock(semtest::stPou(*project, QStringLiteral("MyFB")));
    // The access object keeps a reference to inBlock, which is therefore declared first and
    // destroyed last.
    CIECParseTestAccess blockAccess(inBlock);
    Token cnt(256, QStringLiteral("cnt"));
    CElementTextInfo record;
    tagSemanticItem item;
    ASSERT_TRUE(blockAccess.identifierType(cnt.token, item, &record, false));
    CExpressionVariable node;
    blockAccess.setExpressionVariable(&node, &record, item, cnt.token);
    EXPECT_EQ(node.m_scope, 0);
    EXPECT_EQ(node.m_iecType, DT_INT);
}

}  // namespace

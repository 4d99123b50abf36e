// Expressions and operands through yyparse: grouping and node types of
// every operator level, pointer arithmetic, divisors of zero and nested
// divisions, signs folded into literals, variables, direct addresses, array
// elements, members and the result of a transition.
#include "ActionTestSupport.h"

namespace {

using acttest::Record;
using acttest::Row;
using acttest::Shape;
using acttest::typeError;

// The added helper cuts the assignment away from a printed tree, so most expected trees below show
// only the value. The target still matters in every text, because its type must accept the value
// or the parse records a message.
class Expressions : public acttest::ActionTest {
protected:
    // The tree of the value of "<target> := <expression>;".
    QString valueOf(const char* text)
    {
        const QString tree = shapeOf(text);
        // This holds only while the target prints as a single line, as a plain variable does. An
        // array element or a member as target prints its children on further lines, and those
        // would be left in front of the value.
        QStringList lines = tree.split(QLatin1Char('\n'));
        // The statement's line and its target's go; the value stays.
        lines = lines.mid(2);
        // The value was a child of the statement and is indented by two columns. Taking two off
        // every line puts its root at column zero and keeps the relative depth of everything below
        // it.
        for (QString& line : lines)
            line.remove(0, 2);
        // For a tree of two lines or fewer the list is empty by now and the result is an empty
        // string, so the comparison in the test fails and nothing is read out of range.
        return lines.join(QLatin1Char('\n'));
    }
};

TEST_F(Expressions, GroupingOfTheOperatorLevels)
{
    // AND binds tighter than OR, NOT tighter than a comparison, and operators of one level group
    // from the left. The order changes results: with i = 10, j = 4 and x = 3, i - j - x is 3 from
    // the left but would be 9 from the right. In i = j = b the inner comparison gives a BOOL,
    // which is what makes the comparison with b legal. The first number of a CExpressionBasic line
    // tells the operators apart, for example 19 for minus and 21 for division.
    const Shape shapes[] = {
        {"b := bl OR b AND q;",
         "CExpressionBasic 9 BOOL\n"
         "  CExpressionVariable 4 BOOL bl access 0\n"
         "  CExpressionBasic 11 BOOL\n"
         "    CExpressionVariable 4 BOOL b access 0\n"
         "    CExpressionVariable 4 BOOL q access 0"},
        {"b := i = j = b;",
         "CExpressionBasic 12 BOOL\n"
         "  CExpressionBasic 12 BOOL\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionVariable 4 INT j access 0\n"
         "  CExpressionVariable 4 BOOL b access 0"},
        {"b := NOT bl = b;",
         "CExpressionBasic 12 BOOL\n"
         "  CExpressionBasic 6 BOOL\n"
         "    CExpressionVariable 4 BOOL bl access 0\n"
         "  CExpressionVariable 4 BOOL b access 0"},
        {"i := i - j - x;",
         "CExpressionBasic 19 INT\n"
         "  CExpressionBasic 19 INT\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionVariable 4 INT j access 0\n"
         "  CExpressionVariable 4 INT x access 0"},
        {"i := i / j * x;",
         "CExpressionBasic 20 INT\n"
         "  CExpressionBasic 21 INT\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionVariable 4 INT j access 0\n"
         "  CExpressionVariable 4 INT x access 0"},
        {"b := i <= j XOR i > 2;",
         "CExpressionBasic 10 BOOL\n"
         "  CExpressionBasic 17 BOOL\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionVariable 4 INT j access 0\n"
         "  CExpressionBasic 14 BOOL\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionConst 0 BYTE 2"},
    };
    // The shared expectShapes is not used here, because these expected trees begin at the value
    // and not at the statement.
    for (const Shape& s : shapes)
        EXPECT_EQ(valueOf(s.text), QString::fromUtf8(s.tree)) << s.text;
}

// The order of operands counts: TIME times a number passes, a number times TIME is refused, and so
// is TIME divided by a number. Each operand is tested by itself, which is why i AND j gives the
// same record twice.
TEST_F(Expressions, OperandTypesAndResultTypes)
{
    // The result's type shows in what it may be assigned to and in the
    // operator node's type.
    const Row rows[] = {
        {"b := b AND 1;", {}},  // the literal 1 is a BOOL operand
        {"b := b AND i;", {{2502, typeError("不能将'INT'类型转换为'BOOL'类型"), 1}}},
        {"i := i AND j;",
         {{2502, typeError("不能将'INT'类型转换为'ANY_BIT'类型"), 1},
          {2502, typeError("不能将'INT'类型转换为'ANY_BIT'类型"), 1}}},
        {"b := pb AND b;", {{2688, "指针类型不能参与此类运算", 1}}},
        {"bt := lw AND bt;", {}},  // the item keeps the right operand's BYTE
        {"b := s1 = t1;", {{2502, typeError("不能把 'TIME' 类型转换成 'STRING(10)' 类型"), 1}}},
        {"b := p = p1;", {{2502, typeError(" 'POINTER TO INT' 类型不能参与 '=' 运算"), 1}}},
        {"b := PRG1 = 1;", {{2501, "标识符 'PRG1' 未定义", 1}}},
        // Beside a pointer a program's name gets the pointer's message too.
        {"b := PRG1 = p;", {{2501, "标识符 'PRG1' 未定义", 1}, {2502, typeError(" 'POINTER TO INT' 类型不能参与 '=' 运算"), 1}}},
        {"b := e = Green;", {}},
        {"t := t * 3;", {}},
        {"t := 3 * t;", {{2663, "'TIME'类型参与'*'运算方式有误", 1}}},
        {"t := t / 3;", {{2663, "乘除运算: 类型不匹配", 1}}},
        {"t := t + t1;", {}},
        {"t := t + 1;", {{2662, "加减运算: 类型不匹配", 1}}},
        {"i := x MOD r;", {{2687, "参数类型不匹配，'REAL' 类型不能参与取模运算", 1}}},
        {"b := NOT i;", {{2695, "'NOT'需要'ANY_BIT'类型的操作数", 1}}},
        {"b := NOT 1;", {}},
        {"w := NOT w;", {}},
        {"i := -s1;", {{2652, "常量 's1' 非法", 1}}},
        {"i := -p;", {{2688, "指针类型不能参与此类运算", 1}}},
        {"i := -a;", {{2664, "需要使用数组 'a' 的具体成员", 1}}},
        {"b := NOT ba;", {{2604, "表达式中不支持数组", 1}}},
        // MOD has the divisor's type.
        {"si := d MOD si;", {}},
    };
    expectRecords(rows);
    // The type printed here is the operator node's, which need not be the type the assignment was
    // checked with: lw AND bt prints LWORD although the row above lets it go into a BYTE. ULINT
    // and LWORD are equally wide, and the left operand gives the type, so swapping them changes
    // the node. With REAL and LINT the node is LINT although REAL stands on the left.
    const Shape shapes[] = {
        {"bt := lw AND bt;",
         "CExpressionBasic 11 LWORD\n"
         "  CExpressionVariable 4 LWORD lw access 0\n"
         "  CExpressionVariable 4 BYTE bt access 0"},
        {"ul := ul + lw;",
         "CExpressionBasic 18 ULINT\n"
         "  CExpressionVariable 4 ULINT ul access 0\n"
         "  CExpressionVariable 4 LWORD lw access 0"},
        {"lw := lw + ul;",
         "CExpressionBasic 18 LWORD\n"
         "  CExpressionVariable 4 LWORD lw access 0\n"
         "  CExpressionVariable 4 ULINT ul access 0"},
        {"li := r * li;",
         "CExpressionBasic 20 LINT\n"
         "  CExpressionVariable 4 REAL r access 0\n"
         "  CExpressionVariable 4 LINT li access 0"},
        {"t := t * 3;",
         "CExpressionBasic 20 TIME\n"
         "  CExpressionVariable 4 TIME t access 0\n"
         "  CExpressionConst 0 BYTE 3"},
    };
    for (const Shape& s : shapes)
        EXPECT_EQ(valueOf(s.text), QString::fromUtf8(s.tree)) << s.text;
}

TEST_F(Expressions, PointerArithmetic)
{
    // Addition takes the pointer on either side, subtraction of a number only with the pointer on
    // the left. Two pointers may be subtracted but not added. An offset of 1.5 is refused with the
    // general code 2662, not with the pointer code 2688.
    const Row rows[] = {
        {"p := p + 1;", {}},
        {"p := 1 + p;", {}},
        {"p := p - 1;", {}},
        {"d := p1 - p2;", {}},
        {"p := 1 - p;", {{2688, " 'POINTER' 类型参与 '-' 运算方式有误", 1}}},
        {"p := p1 + p2;", {{2688, "POINTER类型参与+运算方式有误", 1}}},
        {"p := p + 1.5;", {{2662, "加减运算: 类型不匹配", 1}}},
        {"i := p * 2;", {{2688, "指针类型不能参与此类运算", 1}}},
    };
    expectRecords(rows);
    // The sum's node is a bare POINTER, without the ->INT its operand shows, and it may still be
    // assigned to a pointer to INT.
    EXPECT_EQ(valueOf("p := p + 1;"),
              QStringLiteral("CExpressionBasic 18 POINTER\n"
                             "  CExpressionVariable 4 POINTER ->INT p access 0\n"
                             "  CExpressionConst 0 ZO 1"));
    // The difference of two pointers is an ordinary DINT and no longer a pointer.
    EXPECT_EQ(valueOf("d := p1 - p2;"),
              QStringLiteral("CExpressionBasic 19 DINT\n"
                             "  CExpressionVariable 4 POINTER ->INT p1 access 0\n"
                             "  CExpressionVariable 4 POINTER ->INT p2 access 0"));
}

TEST_F(Expressions, DivisorsOfZeroAndNestedDivisions)
{
    // Only a literal zero counts as a zero divisor, also in parentheses. The value of 1 - 1 is not
    // worked out, so that text passes. MOD 0.0 breaks two rules and gives both records, the type
    // first. For the limit of eight, a product adds up the divisions of both sides: 4 and 5 make 9
    // and are refused, 4 and 4 pass. A sum does not add them up, so 3 and 6 beside a plus pass.
    const Row rows[] = {
        {"i := x / 0;", {{2508, "除数不能为0", 1}}},
        {"r := r / 0.0;", {{2508, "除数不能为0", 1}}},
        {"i := x MOD 0;", {{2508, "除数不能为0", 1}}},
        {"i := x / (0);", {{2508, "除数不能为0", 1}}},
        {"i := x MOD 0.0;",
         {{2687, "参数类型不匹配，'LREAL' 类型不能参与取模运算", 1}, {2508, "除数不能为0", 1}}},
        {"i := x / (1 - 1);", {}},
        {"i := x * 0;", {}},
        // Eight "/" or MOD in a run pass, the ninth is reported once.
        {"i := i/i/i/i/i/i/i/i/i;", {}},
        {"i := i/i/i/i/i/i/i/i/i/i/i;", {{2699, "表达式中 '/' 或 'mod' 指令最多嵌套8次", 1}}},
        {"i := i/i MOD i/i/i/i/i/i * i/i/i;", {{2699, "表达式中 '/' 或 'mod' 指令最多嵌套8次", 1}}},
        {"i := (i/i/i/i/i) * (i/i/i/i/i/i);", {{2699, "表达式中 '/' 或 'mod' 指令最多嵌套8次", 1}}},
        {"i := (i/i/i/i/i) * (i/i/i/i/i);", {}},
        {"i := i/i/i/i + i/i/i/i/i/i/i;", {}},
    };
    expectRecords(rows);
}

TEST_F(Expressions, SignsAndLiterals)
{
    // A literal's type follows its folded value: 5 is a BYTE, -5 a SINT, and -(-5) a BYTE again.
    // Parentheses around a literal do not stop the folding. A plus sign, a sum in parentheses and
    // TRUE are not folded and keep an operator node above them.
    const Shape shapes[] = {
        // A sign folds into a literal; a second one takes it away again.
        {"i := -5;", "CExpressionConst 0 SINT -5"},
        {"i := -(5);", "CExpressionConst 0 SINT -5"},
        {"i := -(-5);", "CExpressionConst 0 BYTE 5"},
        {"i := +5;",
         "CExpressionBasic 8 BYTE\n"
         "  CExpressionConst 0 BYTE 5"},
        {"i := -(2 + 3);",
         "CExpressionBasic 7 BYTE\n"
         "  CExpressionBasic 18 BYTE\n"
         "    CExpressionConst 0 BYTE 2\n"
         "    CExpressionConst 0 BYTE 3"},
        {"b := -TRUE;",
         "CExpressionBasic 7 BOOL\n"
         "  CExpressionConst 0 BOOL TRUE"},
        {"i := -i;",
         "CExpressionBasic 7 INT\n"
         "  CExpressionVariable 4 INT i access 0"},
        {"lr := -1.5;", "CExpressionConst 0 LREAL -1.5"},
        {"s1 := 'abc';", "CExpressionInnerData 2 STRING 'abc'"},
        {"e := Green;", "CExpressionEnumConst 1 INT Green"},
    };
    for (const Shape& s : shapes)
        EXPECT_EQ(valueOf(s.text), QString::fromUtf8(s.tree)) << s.text;
    // The folded value is the node's.
    ASSERT_TRUE(parseText(QStringLiteral("i := -(-(-7));")));
    // An empty element list gives a null pointer here, and qobject_cast passes null on, so the
    // assertion below covers both a missing element and one of another class.
    const auto* list = qobject_cast<CStatementList*>(pou->elements.value(0));
    ASSERT_NE(list, nullptr);
    // The static_cast is unchecked and relies on the text being a single assignment. The outer
    // qobject_cast is the real test: if a sign had stayed in the tree, the right side would be an
    // operator node and the result null.
    const auto* constant = qobject_cast<CExpressionConst*>(static_cast<CStatementASGN*>(list->m_items.first())->m_pRight);
    ASSERT_NE(constant, nullptr);
    // Three signs turn 7 into -7, 7 and -7 again. The printed trees show only text, so this looks
    // at the stored number itself, in the 8-bit member that belongs to a SINT.
    EXPECT_EQ(constant->m_value.i8, -7);
}

TEST_F(Expressions, CallsInsideExpressions)
{
    // The number after "call" separates the user's function f, with 2, from the standard functions
    // and conversions, with 3. Arguments stand in the parameter list in the order written. The
    // call node carries the result type, and for ADR that is a POINTER without the type it points
    // to.
    const Shape shapes[] = {
        {"i := f(1);",
         "CExpressionCALL 5 INT call 2 f\n"
         "  CParameterList\n"
         "    CExpressionConst 0 ZO 1"},
        {"r := INT_TO_REAL(i);",
         "CExpressionCALL 5 REAL call 3 INT_TO_REAL\n"
         "  CParameterList\n"
         "    CExpressionVariable 4 INT i access 0"},
        {"p := ADR(i);",
         "CExpressionCALL 5 POINTER call 3 ADR\n"
         "  CParameterList\n"
         "    CExpressionVariable 4 INT i access 0"},
        {"i := MAX(i, j);",
         "CExpressionCALL 5 INT call 3 MAX\n"
         "  CParameterList\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionVariable 4 INT j access 0"},
    };
    for (const Shape& s : shapes)
        EXPECT_EQ(valueOf(s.text), QString::fromUtf8(s.tree)) << s.text;
    // The parentheses around the expected vector are needed, because EXPECT_EQ is a macro and
    // commas inside braces alone would split its arguments. The empty vector below has no comma
    // and goes without them.
    EXPECT_EQ(recordsOf("i := MAX(i);"), (std::vector<Record>{{2666, "在 'MAX' 中需要2个参数", 1}}));
    // A call as a later argument of a call.
    EXPECT_EQ(recordsOf("i := MIN(1, MAX(i, 2));"), std::vector<Record>{});
    // The inner MAX is valid, so the only record is about f, which declares a single parameter.
    EXPECT_EQ(recordsOf("i := f(1, MAX(i, 2));"),
              (std::vector<Record>{{2656, "在函数 'f' 中参数个数多于其所定义的参数个数", 1}}));
    // MIN and MAX take two operands, MUX's selector is an integer or bit
    // string (BOOL is neither).
    EXPECT_EQ(recordsOf("i := MIN(i, j, 3);"), (std::vector<Record>{{2666, "在 'MIN' 中需要2个参数", 1}}));
    EXPECT_EQ(recordsOf("i := MUX(b, i, j);"), (std::vector<Record>{{2667, "在 'MUX' 中参数类型不匹配", 1}}));
}

TEST_F(Expressions, ArrayElements)
{
    // A literal subscript is compared with the declared bounds while parsing: 10 passes and 11 is
    // refused. An enumeration variable may serve as a subscript, a BOOL or a REAL may not.
    // Standard functions may be called inside the brackets, the user's own functions may not.
    const Row rows[] = {
        {"a2[1] := 1;", {{2651, "数组变量 'a2' 的下标个数少于数组所定义的维数", 1}}},
        {"a2[1, 2, 3] := 1;", {{2649, "数组变量 'a2' 的下标个数多于数组所定义的维数", 1}}},
        {"i := a[r];", {{2605, "数组变量的下标必须为整型", 1}}},
        {"i := a[b];", {{2605, "数组变量的下标必须为整型", 1}}},
        {"i := a[e];", {}},
        // Refused as a subscript and again by the access's check.
        {"i := a[a];", {{2664, "需要使用数组 'a' 的具体成员", 1}, {2664, "需要使用数组 'a' 的具体成员", 1}}},
        {"i := a[11];", {{2674, "下标 '11' 超过对应数组定义的范围", 1}}},
        {"i := a[10];", {}},
        {"i := i[1];", {{2648, "'i' 不是数组变量", 1}}},
        {"i := a[f(x)];", {{2645, "数组下标表达式不支持自定义函数'f'调用", 1}}},
        {"i := a[ABS(x)];", {}},
        {"i := a2[1, 2];", {}},
        {"i := a2[1, MIN(i, 3)];", {}},
    };
    expectRecords(rows);
    // An element is a variable node without a name. Its first child is the array and its second
    // the list of subscripts, so both dimensions share one list.
    EXPECT_EQ(valueOf("i := a2[i, 2];"),
              QStringLiteral("CExpressionVariable 4 INT access 1\n"
                             "  CExpressionVariable 4 9 a2 access 0\n"
                             "  CArraySubscriptList -1 37\n"
                             "    CExpressionVariable 4 INT i access 0\n"
                             "    CExpressionConst 0 BYTE 2"));
    // A variable subscript marks the POU as one that indexes arrays.
    EXPECT_TRUE(pou->GetPOUHasArr());
    // Arrays of arrays and of bits, on the program Main.
    use(QStringLiteral("Main"));
    // An array of arrays needs one pair of brackets for each level. m2[1, 2] is refused because m2
    // itself has a single dimension, unlike a2 above. The elements of ab behave as BOOL values in
    // conditions, as operands and as targets, and also take the literal 0.
    const Row main[] = {
        {"m2[1][2] := 1.5;", {}},
        {"m2[1, 2] := 1.5;", {{2649, "数组变量 'm2' 的下标个数多于数组所定义的维数", 1}}},
        {"bl := ab[1];", {}},
        {"ab[2] := bl AND ab[3];", {}},
        {"IF ab[i] THEN ; END_IF", {}},
        {"ab[1] := TRUE;", {}},
        {"ab[1] := 0;", {}},
    };
    expectRecords(main);
    // Each pair of brackets wraps the access before it, so the last subscript is outermost in the
    // tree and the array's name lies deepest. Code that looks for the variable has to follow the
    // first child down.
    EXPECT_EQ(valueOf("s := nest[1][2];"),
              QStringLiteral("CExpressionVariable 4 STRING access 1\n"
                             "  CExpressionVariable 4 9 access 1\n"
                             "    CExpressionVariable 4 9 nest access 0\n"
                             "    CArraySubscriptList -1 37\n"
                             "      CExpressionConst 0 ZO 1\n"
                             "  CArraySubscriptList -1 37\n"
                             "    CExpressionConst 0 BYTE 2"));
}

TEST_F(Expressions, MembersAddressesAndTheTransitionResult)
{
    const Row rows[] = {
        {"i := i.x;", {{2647, "'i' 不是结构体变量或功能块实例", 1}}},
        {"pt.z := 1;", {{2658, "'z' 不是 'pt' 的一个成员", 1}}},
        {"pt.x := pt.y;", {}},
        {"b := fb1.OUT;", {}},
        {"i := PRG1.x;", {}},
        {"b := %IX0.0;", {}},
        {"w := %QW2;", {}},
        {"%QX0.1 := b;", {}},
    };
    expectRecords(rows);
    // The member's node carries the name y and has the structure variable below it as its base.
    EXPECT_EQ(valueOf("i := pt.y;"),
              QStringLiteral("CExpressionVariable 4 INT y access 2\n"
                             "  CExpressionVariable 4 11 pt access 0"));
    // A program's variable has no base.
    EXPECT_EQ(valueOf("i := PRG1.x;"), QStringLiteral("CExpressionVariable 4 INT x access 3"));
    // The letter after the area gives the type: X is a BOOL here, and W in the next check a WORD.
    EXPECT_EQ(valueOf("b := %IX0.0;"), QStringLiteral("CExpressionDirectAddress 3 BOOL %IX0.0"));
    EXPECT_EQ(valueOf("w := %QW2;"), QStringLiteral("CExpressionDirectAddress 3 WORD %QW2"));
    // TRANS is the result of a transition, so the text has to be parsed in one. From here on names
    // are looked up from S.T1, and the variable n of the program is written with its program, S.n.
    use(QStringLiteral("S.T1"));
    // The whole statement is compared, not just its value, because the target is the point: TRANS
    // becomes a BOOL variable whose name, VP_S_T1, joins the program's name and the transition's.
    // S.n has no base below it, like PRG1.x above.
    EXPECT_EQ(shapeOf("TRANS := S.n > 1;"),
              QStringLiteral("CStatementASGN 105 @1\n"
                             "  CExpressionVariable 4 BOOL VP_S_T1 access 0\n"
                             "  CExpressionBasic 14 BOOL\n"
                             "    CExpressionVariable 4 INT n access 3\n"
                             "    CExpressionConst 0 ZO 1"));
}

}  // namespace

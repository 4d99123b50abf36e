// Typing of calls: the operators ST writes as operators, the standard
// functions on both kinds of compile target, user functions, programs and
// instances, ADR and VAL, the IEC type of a standard call's node, and the
// search for user function calls in subscripts.
#include "SemanticTestSupport.h"

namespace {

using semtest::literalItem;
using semtest::variableItem;
using semtest::Record;
using semtest::TargetScope;

// Prefix of the texts expected with number 2502 in this file. The tests compare the wording of
// each record, so the prefix and the rest of the message have to match what the analyser writes.
const QString kType = QStringLiteral("类型错误：");

class Calls : public semtest::AnalyserTest {
protected:
    // Opens a call with positional arguments and closes it as the automaton does.
    bool call(const QString& name, const QVector<tagSemanticItem>& args, tagSemanticItem& result)
    {
        // Errors and the flag are reset for each call, so records() shows what the latest call
        // left. A test has to read them before it makes its next call.
        pou->ClearAllError();
        access->noError() = true;
        result = tagSemanticItem();
        result.line = 7;
        access->openCall(name, args);
        const bool ok = access->funSemItem(result, 7);
        EXPECT_TRUE(access->params().isEmpty()) << name.toStdString();  // every argument leaves the stack
        // The flag must agree with the outcome. A successful call keeps it true even when it
        // leaves a precision warning, while a failed call that recorded a real error must have
        // cleared it.
        EXPECT_EQ(access->noError(), ok || hasWarningOnly()) << name.toStdString();
        return ok;
    }
    // A variable of Main as the automaton hands it on.
    tagSemanticItem variable(const QString& name)
    {
        tagSemanticItem item = typed(name);
        item.operandKind = OperandKind::Variable;
        return item;
    }
    // An empty list also counts as warnings only, so a call that fails without recording anything
    // is expected to leave noError() true.
    bool hasWarningOnly() const
    {
        for (const CError* e : pou->GetErrorList())
            if (!e->IsWarning())
                return false;
        return true;
    }
    std::vector<Record> records() { return semtest::recordsOf(pou); }
};

TEST_F(Calls, OperatorsAreNotCalledAsFunctions)
{
    tagSemanticItem r;
    // The mixed spellings show that these names are recognised whatever their case. Two INT
    // arguments would suit ADD or GT, so the refusal comes from the name and not from the
    // operands, and "Move" gets the same record rather than one about its argument count.
    for (const char* name : {"add", "ADD", "Move", "GT", "ne"}) {
        EXPECT_FALSE(call(QString::fromLatin1(name), {variableItem(BT_INT, "a"), variableItem(BT_INT, "b")}, r)) << name;
        EXPECT_EQ(records(), (std::vector<Record>{{2645, "ST语言中不支持该操作", 7}})) << name;
    }
}

TEST_F(Calls, SelectionAndLimits)
{
    const TargetScope target(vp::CompileTarget::X86);
    tagSemanticItem r;
    const tagSemanticItem t = variableItem(BT_TIME, "t");
    const tagSemanticItem i = variableItem(BT_INT, "i");
    const tagSemanticItem d = variableItem(BT_DINT, "d");
    const tagSemanticItem re = variableItem(BT_REAL, "r");

    // TIME does not mix with a plain number, though two TIME inputs are accepted below and give
    // TIME. INT with REAL is accepted too and gives the wider REAL.
    EXPECT_FALSE(call("MAX", {t, literalItem(BT_BYTE, "5")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'MAX' 中参数类型不匹配", 7}}));
    EXPECT_TRUE(call("max", {i, re}, r));
    EXPECT_EQ(r.typeCode, BT_REAL);
    EXPECT_TRUE(call("MIN", {t, t}, r));
    EXPECT_EQ(r.typeCode, BT_TIME);
    // The message repeats the name as the caller wrote it, here in lower case, although the lookup
    // ignores case.
    EXPECT_FALSE(call("min", {i}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2666, "在 'min' 中需要2个参数", 7}}));

    // A literal selector gives exactly the input it selects.
    EXPECT_TRUE(call("MUX", {literalItem(BT_BYTE, "1"), i, d, re}, r));
    // Inputs are counted from 0 after the selector, so 1 picks d out of i, d, r. The whole item is
    // compared, and the REAL input does not widen the result because the choice is already known.
    EXPECT_EQ(r, d);
    // Two inputs allow the selectors 0 and 1, so the literal 3 selects nothing and is reported as
    // a type mismatch, with the same record as the REAL selector further down.
    EXPECT_FALSE(call("MUX", {literalItem(BT_BYTE, "3"), i, d}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'MUX' 中参数类型不匹配", 7}}));
    EXPECT_FALSE(call("MUX", {i}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2661, "在 'MUX' 中至少需要2个参数", 7}}));
    EXPECT_FALSE(call("MUX", {re, i, i}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'MUX' 中参数类型不匹配", 7}}));

    // The selector of SEL must be a BOOL, and the literal 2 cannot stand for one. With a BOOL
    // variable the choice is unknown, so INT and DINT give the wider DINT.
    EXPECT_FALSE(call("SEL", {literalItem(BT_BYTE, "2"), i, d}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'SEL' 中参数类型不匹配", 7}}));
    EXPECT_TRUE(call("SEL", {variableItem(BT_BOOL, "bl"), i, d}, r));
    EXPECT_EQ(r.typeCode, BT_DINT);
    EXPECT_FALSE(call("LIMIT", {variableItem(BT_TIME, "t1"), t, literalItem(BT_BYTE, "5")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'LIMIT' 中参数类型不匹配", 7}}));
    // The literals carry the code BT_BYTE but adapt to the variable between them, so the result is
    // INT. In the TIME case above the literal 5 has no such way out.
    EXPECT_TRUE(call("LIMIT", {literalItem(BT_BYTE, "0"), i, literalItem(BT_BYTE, "100")}, r));
    EXPECT_EQ(r.typeCode, BT_INT);
}

TEST_F(Calls, MuxOfManyArguments)
{
    // Every argument is typed, however many there are.
    QVector<tagSemanticItem> args{variableItem(BT_INT, "k")};
    // The single DINT sits at input 100. A ranking that stopped early would see nothing but INT
    // and give INT instead of DINT.
    for (int n = 0; n < 129; ++n)
        args << variableItem(n == 100 ? BT_DINT : BT_INT, QStringLiteral("in%1").arg(n));
    tagSemanticItem r;
    EXPECT_TRUE(call("MUX", args, r));
    EXPECT_EQ(r.typeCode, BT_DINT);
    EXPECT_EQ(records(), std::vector<Record>{});

    // The inputs run from in0 to in128, so 128 is the last valid selector and 129 is one past the
    // end.
    args[0] = literalItem(BT_BYTE, "128");
    EXPECT_TRUE(call("MUX", args, r));
    EXPECT_EQ(r.text, QStringLiteral("in128"));
    args[0] = literalItem(BT_BYTE, "129");
    EXPECT_FALSE(call("MUX", args, r));
}

TEST_F(Calls, ConversionsAndMathOnBothTargets)
{
    tagSemanticItem r;
    const tagSemanticItem d = variableItem(BT_DINT, "d");
    const tagSemanticItem i = variableItem(BT_INT, "i");
    {
        const TargetScope target(vp::CompileTarget::X86);
        // The argument is checked against the source type in the function's name. DINT does not
        // fit INT, which is an error, while DINT to REAL in the next call is a warning and the
        // call still succeeds with the type after "_TO_".
        EXPECT_FALSE(call("INT_TO_REAL", {d}, r));
        EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "不能将'DINT'类型转换为'INT'类型", 7}}));
        EXPECT_TRUE(call("REAL_TO_INT", {d}, r));
        EXPECT_EQ(r.typeCode, BT_INT);
        EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "类型'DINT'转换为类型'REAL'，精度可能丢失！", 7, true}}));
        EXPECT_TRUE(call("INT_TO_STRING", {i}, r));
        EXPECT_EQ(r.typeName, QStringLiteral("STRING(80)"));
        // TRUNC takes a REAL and gives a DINT.
        EXPECT_TRUE(call("TRUNC", {variableItem(BT_REAL, "r")}, r));
        EXPECT_EQ(r.typeCode, BT_DINT);
        EXPECT_EQ(records(), std::vector<Record>{});
        EXPECT_FALSE(call("TRUNC", {variableItem(BT_TIME, "t")}, r));
        EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "不能将'TIME'类型转换为'REAL'类型", 7}}));
        EXPECT_TRUE(call("SQRT", {i}, r));
        EXPECT_EQ(r.typeCode, BT_LREAL);
        EXPECT_TRUE(call("LREAL_TO_REAL", {variableItem(BT_LREAL, "lr")}, r));
    }
    {
        // Each target lives in its own block, so the X86 one has ended before this one begins.
        // Without LREAL, SQRT gives REAL and its argument is converted to REAL as well.
        const TargetScope target(vp::CompileTarget::PPCNoLReal, true, true, false);
        EXPECT_TRUE(call("SQRT", {i}, r));
        EXPECT_EQ(r.typeCode, BT_REAL);
        EXPECT_EQ(records(), std::vector<Record>{});
        // A REAL has 24 significant bits, so a DINT such as 16777217 cannot be held exactly and a
        // warning follows. An INT has 16 bits and fits, which is why the call with i leaves no
        // record.
        EXPECT_TRUE(call("SQRT", {d}, r));
        EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "类型'DINT'转换为类型'REAL'，精度可能丢失！", 7, true}}));
        // The same call passes on X86. Here the conversion itself is refused, with a record that
        // names the instruction and not the argument's type.
        EXPECT_FALSE(call("LREAL_TO_REAL", {variableItem(BT_LREAL, "lr")}, r));
        EXPECT_EQ(records(), (std::vector<Record>{{2507, "不支持指令LREAL_TO_REAL", 7}}));
    }
}

TEST_F(Calls, ArithmeticSizeAndShifts)
{
    const TargetScope target(vp::CompileTarget::X86);
    tagSemanticItem r;
    EXPECT_TRUE(call("ABS", {variableItem(BT_DINT, "d")}, r));
    EXPECT_EQ(r.typeCode, BT_DINT);
    EXPECT_FALSE(call("abs", {variableItem(BT_BOOL, "bl")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "在 'abs' 中参数类型不匹配", 7}}));
    EXPECT_TRUE(call("SIZEOF", {variableItem(BT_MULTI, "pt")}, r));
    EXPECT_EQ(r.typeCode, BT_WORD);
    // The shifted operand gives the result type and the literal count has no influence on it. A
    // REAL operand is refused because it is not a bit string.
    EXPECT_TRUE(call("SHL", {variableItem(BT_WORD, "w"), literalItem(BT_BYTE, "2")}, r));
    EXPECT_EQ(r.typeCode, BT_WORD);
    EXPECT_FALSE(call("SHR", {variableItem(BT_REAL, "r"), literalItem(BT_BYTE, "1")}, r));
    // EXPT gives LREAL on this target even though its base is a REAL, whereas ABS above keeps the
    // type of its argument.
    EXPECT_TRUE(call("EXPT", {variableItem(BT_REAL, "r"), literalItem(BT_BYTE, "2")}, r));
    EXPECT_EQ(r.typeCode, BT_LREAL);
}

TEST_F(Calls, UserFunctionsProgramsAndInstances)
{
    tagSemanticItem r;
    const tagSemanticItem i = variable(QStringLiteral("i"));
    const tagSemanticItem re = variable(QStringLiteral("r"));
    // Fun3 (x : INT; y : REAL; VAR_IN_OUT io : INT) : INT
    EXPECT_FALSE(call("Fun3", {i, re}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2655, "在函数 'Fun3' 中参数个数少于其所定义的参数个数", 7}}));
    EXPECT_FALSE(call("Fun3", {i, re, i, i}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2656, "在函数 'Fun3' 中参数个数多于其所定义的参数个数", 7}}));
    // The count and the first two types are right, so the call reaches the check of the VAR_IN_OUT
    // parameter. That one needs something that can be written to, and a literal cannot be.
    EXPECT_FALSE(call("Fun3", {i, re, literalItem(BT_BYTE, "5")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "函数'in_out'参数不能为只读数据", 7}}));
    // Arguments given by name are not counted: none of the three is there.
    EXPECT_FALSE(call("Fun3", {}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2655, "在函数 'Fun3' 中参数个数少于其所定义的参数个数", 7}}));
    EXPECT_TRUE(call("Fun3", {i, re, i}, r));
    EXPECT_EQ(r.typeCode, BT_INT);
    // The declared length of the return type is kept: STRING(30) here, against the STRING(80) that
    // INT_TO_STRING gives.
    EXPECT_TRUE(call("FunS", {i}, r));
    EXPECT_EQ(r.typeCode, BT_STRING);
    EXPECT_EQ(r.typeName, QStringLiteral("STRING(30)"));

    EXPECT_FALSE(call("fb1", {literalItem(BT_BYTE, "5")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2665, "PRG或功能块调用不需要参数", 7}}));
    EXPECT_TRUE(call("fb1", {}, r));
    EXPECT_FALSE(call("PRG1", {literalItem(BT_BYTE, "1")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2665, "PRG或功能块调用不需要参数", 7}}));
    EXPECT_FALSE(call("nosuch", {i}, r));
    EXPECT_EQ(records(),
              (std::vector<Record>{{2691, "标识符 'nosuch' 既不是函数名称也不是PRG或功能块实例名称", 7}}));
}

TEST_F(Calls, AddressAndValue)
{
    tagSemanticItem r;
    EXPECT_FALSE(call("ADR", {literalItem(BT_BYTE, "3")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2685, "表达式和常量不允许作为 'ADR' 的参数", 7}}));
    // The variable ab is a BIT, which has no address of its own that ADR could give, so being a
    // variable is not enough.
    EXPECT_FALSE(call("ADR", {variable(QStringLiteral("ab"))}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2667, "类型不匹配:'BIT'不能作为'ADR'操作的输入", 7}}));
    EXPECT_FALSE(call("ADR", {variable("i"), variable("i")}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2666, "在 'ADR' 中需要1个参数", 7}}));

    const tagSemanticItem i = variable(QStringLiteral("i"));
    EXPECT_TRUE(call("ADR", {i}, r));
    EXPECT_EQ(r.typeCode, BT_INT);
    // ADR keeps the type code of its argument and marks the result with isPointer. INT and a
    // pointer to INT therefore share the code BT_INT and differ in the flag.
    EXPECT_TRUE(r.isPointer);
    // The braces copy r into the argument vector before call() blanks the result, so the same item
    // can serve as both input and output.
    EXPECT_TRUE(call("VAL", {r}, r));
    EXPECT_EQ(r.typeCode, BT_INT);
    EXPECT_FALSE(call("VAL", {i}, r));
    EXPECT_EQ(records(), (std::vector<Record>{{2686, "取值操作函数 'VAL' 的参数必须为指针类型", 7}}));
}

// A parameter list of expression nodes of the given IEC types.
std::unique_ptr<CParameterList> listOf(const QVector<int>& types)
{
    auto list = std::make_unique<CParameterList>();
    for (int t : types) {
        auto* e = new CExpressionVariable;
        // The type is set directly on the node, so iecType() can be tested without declaring
        // variables or typing the arguments first.
        e->m_iecType = t;
        list->m_pItems->append(e);
    }
    return list;
}

TEST_F(Calls, TypeOfAStandardCallsNode)
{
    const TargetScope target(vp::CompileTarget::X86);
    auto ints = listOf({DT_INT, DT_INT});
    // iecType() gives a type and does not check the call: two arguments are accepted for SIZEOF,
    // ADR and SQRT alike. FunD is not a standard function and gives DT_NONE.
    EXPECT_EQ(access->iecType("SIZEOF", ints.get()), DT_WORD);
    EXPECT_EQ(access->iecType("ADR", ints.get()), DT_POINTER);
    EXPECT_EQ(access->iecType("FunD", ints.get()), DT_NONE);
    EXPECT_EQ(access->iecType("sqrt", ints.get()), DT_LREAL);
    EXPECT_EQ(access->iecType("INT_TO_REAL", ints.get()), DT_REAL);
    EXPECT_EQ(access->iecType("abs", listOf({DT_DINT}).get()), DT_DINT);
    // VAL of a pointer gives the type it points to.
    auto pointer = listOf({DT_POINTER});
    static_cast<CExpression*>(pointer->m_pItems->first())->m_typeText = QStringLiteral("POINTER TO INT");
    EXPECT_EQ(access->iecType("VAL", pointer.get()), DT_INT);
    // The selector takes part in the ranking.
    EXPECT_EQ(access->iecType("MUX", listOf({DT_DINT, DT_INT, DT_INT}).get()), DT_DINT);
    // The same pairing of TIME with a number that funSemItem refuses for MAX is simply ranked
    // here, and UDINT wins.
    EXPECT_EQ(access->iecType("MAX", listOf({DT_UDINT, DT_TIME}).get()), DT_UDINT);
    QVector<int> many(40, DT_INT);
    // The only LREAL is the last of 40 arguments, so the ranking has to run to the end of the
    // list. An empty list, tested next, has nothing to rank and gives DT_NONE.
    many.last() = DT_LREAL;
    EXPECT_EQ(access->iecType("MUX", listOf(many).get()), DT_LREAL);
    EXPECT_EQ(access->iecType("MAX", listOf({}).get()), DT_NONE);
    {
        // This target is set while the X86 one is still in scope and takes precedence until the
        // block ends.
        const TargetScope ppc(vp::CompileTarget::PPCNoLReal);
        EXPECT_EQ(access->iecType("SQRT", ints.get()), DT_REAL);
    }
}

TEST_F(Calls, UserFunctionCallsInsideExpressions)
{
    // ABS(FunD(x)) + 1, and ABS(x) alone
    auto* user = new CExpressionCALL;
    // In these trees call kind 2 marks a user function, which the search reports by name, and kind
    // 3 a standard function, which it looks through to reach the arguments.
    user->m_callKind = 2;
    user->m_name = QStringLiteral("FunD");
    auto* abs = new CExpressionCALL;
    abs->m_callKind = 3;
    abs->m_name = QStringLiteral("ABS");
    abs->m_pParams = new CParameterList;
    abs->m_pParams->m_pItems->append(user);
    CExpressionBasic sum;
    sum.m_kind = ExprKind::Add;
    // The constant on the left holds no call, so the search must go on to the right operand, then
    // into the parameters of ABS, before it finds FunD.
    sum.m_pLeft = new CExpressionConst;
    sum.m_pRight = abs;
    QString name;
    EXPECT_TRUE(access->userFunIn(&sum, name));
    EXPECT_EQ(name, QStringLiteral("FunD"));

    CExpressionCALL plain;
    plain.m_callKind = 3;
    plain.m_pParams = new CParameterList;
    plain.m_pParams->m_pItems->append(new CExpressionVariable);
    // The name still holds "FunD" from the first search. Clearing it lets the last check show that
    // an unsuccessful search writes nothing to it.
    name.clear();
    EXPECT_FALSE(access->userFunIn(&plain, name));
    EXPECT_TRUE(name.isEmpty());
}

}  // namespace

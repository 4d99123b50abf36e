// Arguments of user function calls against their formal parameters.
#include "SemanticTestSupport.h"

namespace {

using semtest::Token;

// Checks matchParam() with a formal parameter, an argument item and a flag that is true for
// passing by reference. The same pair is often tried both ways, since the two follow different
// rules.
class Arguments : public semtest::AnalyserTest {
protected:
    void TearDown() override
    {
        // The test owns what MakeVars() returned. The parameters go first, while everything the
        // base fixture set up still exists.
        qDeleteAll(parameters);
        AnalyserTest::TearDown();
    }
    // A formal parameter declared as name : type.
    CBaseDB* parameter(const QString& type)
    {
        int err = 0;
        CBaseDB* p = CAppGlobalFunc::MakeVars(QStringLiteral("prm"), type, err);
        // A failed declaration is reported but does not stop the test. The null goes into the list
        // all the same, which qDeleteAll() tolerates.
        EXPECT_NE(p, nullptr) << type.toStdString();
        parameters << p;
        return p;
    }
    // A variable argument as the automaton types it.
    tagSemanticItem variable(const QString& name)
    {
        tagSemanticItem item = typed(name);
        // Set by hand, because the item from typed() has not been through the reductions of a real
        // call.
        item.operandKind = OperandKind::Variable;
        return item;
    }

    QList<CBaseDB*> parameters;
};

TEST_F(Arguments, InOutParametersWantVariablesOfTheirType)
{
    CBaseDB* io = parameter(QStringLiteral("INT"));
    // A literal has no storage for the callee to write back to.
    EXPECT_FALSE(access->matchParam(io, semtest::literalItem(BT_BYTE, QStringLiteral("5")), true));
    EXPECT_TRUE(access->matchParam(io, variable(QStringLiteral("i")), true));
    EXPECT_FALSE(access->matchParam(io, variable(QStringLiteral("d")), true));
    // By reference nothing is converted: si is refused here but accepted for an INT by value in
    // the next test.
    EXPECT_FALSE(access->matchParam(io, variable(QStringLiteral("si")), true));

    CBaseDB* text = parameter(QStringLiteral("STRING(20)"));
    EXPECT_TRUE(access->matchParam(text, variable(QStringLiteral("s")), true));
    // The declared length is part of the type by reference, so two STRINGs of different length do
    // not match.
    EXPECT_FALSE(access->matchParam(text, variable(QStringLiteral("s30")), true));
    // By value any STRING fits.
    EXPECT_TRUE(access->matchParam(text, variable(QStringLiteral("s30")), false));

    // An enumeration constant is no variable.
    Token red(256, QStringLiteral("Red"));
    CElementTextInfo record;
    tagSemanticItem constant;
    ASSERT_TRUE(access->identifierType(red.token, constant, &record, false));
    // Marked as a variable on purpose: the refusal must then come from the constant itself and not
    // from the operand kind.
    constant.operandKind = OperandKind::Variable;
    EXPECT_FALSE(access->matchParam(parameter(QStringLiteral("Color")), constant, true));
}

TEST_F(Arguments, InputParametersByValue)
{
    CBaseDB* in = parameter(QStringLiteral("INT"));
    EXPECT_TRUE(access->matchParam(in, variable(QStringLiteral("si")), false));
    EXPECT_FALSE(access->matchParam(in, variable(QStringLiteral("d")), false));      // mismatch
    CBaseDB* real = parameter(QStringLiteral("REAL"));
    EXPECT_FALSE(access->matchParam(real, variable(QStringLiteral("d")), false));    // precision loss
    EXPECT_TRUE(access->matchParam(real, variable(QStringLiteral("i")), false));

    CBaseDB* flag = parameter(QStringLiteral("BOOL"));
    EXPECT_TRUE(access->matchParam(flag, semtest::literalItem(BT_BYTE, QStringLiteral("1")), false));
    // Both literals carry the type BT_BYTE, so the value decides: 1 fits a BOOL, 2 does not.
    EXPECT_FALSE(access->matchParam(flag, semtest::literalItem(BT_BYTE, QStringLiteral("2")), false));
    EXPECT_TRUE(access->matchParam(flag, variable(QStringLiteral("bl")), false));
    // What holds for the literal 1 does not extend to a variable of another type, whose value is
    // not known at compile time.
    EXPECT_FALSE(access->matchParam(flag, variable(QStringLiteral("b")), false));
}

TEST_F(Arguments, Pointers)
{
    CBaseDB* pointer = parameter(QStringLiteral("POINTER TO INT"));
    EXPECT_TRUE(access->matchParam(pointer, variable(QStringLiteral("p")), false));
    EXPECT_TRUE(access->matchParam(pointer, variable(QStringLiteral("pp")), false));  // targets not compared
    EXPECT_FALSE(access->matchParam(pointer, variable(QStringLiteral("i")), false));
    // Refused in both directions: no INT for a pointer, no pointer for an INT.
    EXPECT_FALSE(access->matchParam(parameter(QStringLiteral("INT")), variable(QStringLiteral("p")), false));
    // By reference the shown types must agree.
    EXPECT_TRUE(access->matchParam(pointer, variable(QStringLiteral("p")), true));
    EXPECT_FALSE(access->matchParam(pointer, variable(QStringLiteral("pp")), true));
}

TEST_F(Arguments, StructuresAndInstances)
{
    CBaseDB* point = parameter(QStringLiteral("Point"));
    EXPECT_TRUE(access->matchParam(point, variable(QStringLiteral("pt")), false));
    EXPECT_FALSE(access->matchParam(point, variable(QStringLiteral("ot")), false));
    EXPECT_FALSE(access->matchParam(point, variable(QStringLiteral("i")), false));
    EXPECT_FALSE(access->matchParam(parameter(QStringLiteral("INT")), variable(QStringLiteral("pt")), false));

    CBaseDB* block = parameter(QStringLiteral("MyFB"));
    // The instance has the right type, as the next check shows; passing it by value is what is
    // refused.
    EXPECT_FALSE(access->matchParam(block, variable(QStringLiteral("fb1")), false));
    EXPECT_TRUE(access->matchParam(block, variable(QStringLiteral("fb1")), true));
    EXPECT_FALSE(access->matchParam(block, variable(QStringLiteral("pt")), true));
}

TEST_F(Arguments, Arrays)
{
    CBaseDB* array = parameter(QStringLiteral("ARRAY[1..10] OF INT"));
    EXPECT_TRUE(access->matchParam(array, variable(QStringLiteral("a10")), false));
    EXPECT_FALSE(access->matchParam(array, variable(QStringLiteral("arr2")), false));  // dimensions
    EXPECT_FALSE(access->matchParam(array, variable(QStringLiteral("a0")), false));    // shown type
    EXPECT_FALSE(access->matchParam(array, variable(QStringLiteral("i")), false));     // a scalar
    EXPECT_FALSE(access->matchParam(parameter(QStringLiteral("INT")), variable(QStringLiteral("a10")), false));
    // An element of an array passes as a scalar.
    tagSemanticItem element = variable(QStringLiteral("a10"));
    // The item still describes the whole array, and this flag alone makes it count as one INT,
    // which widens to DINT. Without the flag the same variable was refused for a scalar just
    // above.
    element.isElement = true;
    EXPECT_TRUE(access->matchParam(parameter(QStringLiteral("DINT")), element, false));
    // A BIT array does not pass as a BOOL array.
    EXPECT_FALSE(access->matchParam(parameter(QStringLiteral("ARRAY[1..10] OF BOOL")),
                                    variable(QStringLiteral("ab")), false));
}

}  // namespace

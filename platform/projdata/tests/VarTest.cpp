// Variables and types: MakeVars over every type form, arrays, declaration
// text read and written back, type changes, addresses and name rules.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/DeclText.h>
#include <projdata/VarContainers.h>

#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vp::test::ProjectBuilder;

namespace {

// Fills a project with the user types and the block that most tests below build on. Their expected
// values depend on these texts: Point.y starts at 7, and that value is looked for through Line.a,
// through a copy of Line and through an array of Point. Changing a default, a member's order or an
// enumerator here changes results in several tests.
void typesProject(ProjectBuilder& b)
{
    // Green is given 5 in the middle of the list, so counting goes on from there: Red is 0, Green
    // 5 and Blue 6. The test of enumeration constants expects that 6.
    b.type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
        .type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT := 7; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Line : STRUCT a : Point; b : Point; c : Color; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Timer VAR_INPUT IN : BOOL; PT : TIME; END_VAR "
                            "VAR_OUTPUT Q : BOOL; END_VAR VAR Start : TIME; END_VAR"),
             QString());
}

// One row of the MakeVars table: the type text handed in, then what the built object must report.
// The class name and the type id are separate columns because they do not map one to one: Color
// and INT are both plain CBaseDB objects but have the ids 10 and 1.
struct MakeCase {
    const char* type;
    const char* className;
    int typeId;
    // The bare type name, without length, range or bounds: STRING(10) gives STRING here and an
    // array gives just ARRAY. The full text in normal form is in the next column.
    const char* typeName;     // GetType
    const char* displayType;  // GetDisplayType
};

}  // namespace

TEST(MakeVars, EveryTypeForm)
{
    ProjectBuilder b;
    typesProject(b);
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    // The rows also fix how a text is brought into normal form. Built-in names come back in upper
    // case and TIME_OF_DAY as TOD, while a user type keeps the spelling it was asked for, so
    // "line" stays "line". Blanks after the comma of the bounds disappear, and "string[12)" with
    // its mixed brackets is accepted and shown as STRING(12). A range changes only the display
    // text: INT(0..100) still has the id 1.
    const MakeCase table[] = {
        {"BOOL", "CBaseDB", 0, "BOOL", "BOOL"},
        {"int", "CBaseDB", 1, "INT", "INT"},
        {"BIT", "CBaseDB", 12, "BIT", "BIT"},
        {"TIME_OF_DAY", "CBaseDB", 19, "TOD", "TOD"},
        {"LWORD", "CBaseDB", 29, "LWORD", "LWORD"},
        {"INT(0..100)", "CBaseDB", 1, "INT", "INT(0..100)"},
        {"STRING", "CStringDB", 8, "STRING", "STRING"},
        {"STRING(10)", "CStringDB", 8, "STRING", "STRING(10)"},
        {"string[12)", "CStringDB", 8, "STRING", "STRING(12)"},
        {"ARRAY[1..10] OF INT", "CArrayDB", 9, "ARRAY", "ARRAY[1..10] OF INT"},
        {"array [0..2, -1..3] of real", "CArrayDB", 9, "ARRAY", "ARRAY[0..2,-1..3] OF REAL"},
        {"ARRAY[1..2] OF ARRAY[0..3] OF INT", "CArrayDB", 9, "ARRAY", "ARRAY[1..2] OF ARRAY[0..3] OF INT"},
        {"ARRAY[1..3] OF Point", "CArrayDB", 9, "ARRAY", "ARRAY[1..3] OF Point"},
        {"ARRAY[1..2] OF STRING(5)", "CArrayDB", 9, "ARRAY", "ARRAY[1..2] OF STRING(5)"},
        {"POINTER TO INT", "CPointerDB", 13, "POINTER", "POINTER TO INT"},
        {"POINTER TO Line", "CPointerDB", 13, "POINTER", "POINTER TO Line"},
        {"Color", "CBaseDB", 10, "Color", "Color"},
        {"Point", "CStructDB", 11, "Point", "Point"},
        {"line", "CStructDB", 11, "line", "line"},
        {"Timer", "CFunctionBlockDB", 24, "Timer", "Timer"},
    };
    for (const MakeCase& c : table) {
        SCOPED_TRACE(c.type);
        int err = -1;
        // The caller owns the object MakeVars returns, so each row holds it in a unique_ptr and
        // frees it before the next one.
        std::unique_ptr<CBaseDB> v(CAppGlobalFunc::MakeVars(QStringLiteral("v"), QString::fromLatin1(c.type), err));
        ASSERT_NE(v, nullptr) << err;
        EXPECT_EQ(err, vp::MakeVarError::Ok);
        // Qt's meta object names the class the object really has, not the CBaseDB of the pointer,
        // so this check tells a CStringDB from a CArrayDB without casting to either.
        EXPECT_STREQ(v->metaObject()->className(), c.className);
        EXPECT_EQ(v->GetTypeID(), c.typeId);
        EXPECT_EQ(v->GetType(), QString::fromLatin1(c.typeName));
        EXPECT_EQ(v->GetDisplayType(), QString::fromLatin1(c.displayType));
        EXPECT_TRUE(v->inherits("CBaseDB"));
    }
}

TEST(MakeVars, StructuredMembersAreBuiltFromTheType)
{
    ProjectBuilder b;
    typesProject(b);
    int err = 0;
    std::unique_ptr<CBaseDB> line(CAppGlobalFunc::MakeVars(QStringLiteral("L"), QStringLiteral("Line"), err));
    ASSERT_NE(line, nullptr);
    // Two member steps lead from Line over its Point member to the integer. The last name is asked
    // for as "Y" though it is declared as y, so GetPin must ignore letter case.
    CBaseDB* y = line->GetPin(QStringLiteral("a"))->GetPin(QStringLiteral("Y"));
    ASSERT_NE(y, nullptr);
    // The 7 is written only in the declaration of Point. Finding it here shows that defaults of a
    // nested type reach the members built inside the outer variable.
    EXPECT_EQ(y->GetInitValue(), QStringLiteral("7"));
    // The parent of a member is the structure variable directly around it: for y that is a, not
    // the variable L at the top.
    EXPECT_EQ(y->GetParentDB()->GetName(), QStringLiteral("a"));
    EXPECT_EQ(line->GetPin(QStringLiteral("c"))->GetTypeID(), vp::TypeId::Enum);

    std::unique_ptr<CBaseDB> timer(CAppGlobalFunc::MakeVars(QStringLiteral("t1"), QStringLiteral("TIMER"), err));
    auto* fb = qobject_cast<CFunctionBlockDB*>(timer.get());
    ASSERT_NE(fb, nullptr);
    // The pin class tells the section a member was declared in: 0 for VAR_INPUT, 1 for VAR_OUTPUT,
    // 3 for VAR, and -1 for a name the block does not have. The names are again found in any of
    // the letter cases tried.
    EXPECT_EQ(fb->GetPinClass(QStringLiteral("in")), 0);
    EXPECT_EQ(fb->GetPinClass(QStringLiteral("Q")), 1);
    EXPECT_EQ(fb->GetPinClass(QStringLiteral("Start")), 3);
    EXPECT_EQ(fb->GetPinClass(QStringLiteral("none")), -1);
    // Inputs are counted from zero in the order of declaration: IN has index 0 and PT index 1.
    EXPECT_EQ(fb->GetMemberofInput(1)->GetName(), QStringLiteral("PT"));
    EXPECT_TRUE(fb->IfHasFBMember());

    // A copy is deep and of the same class.
    std::unique_ptr<CBaseDB> copy(line->Copy());
    EXPECT_STREQ(copy->metaObject()->className(), "CStructDB");
    // Different pointers for the member a show that the copy built members of its own. With a
    // shared member, a change made through one variable would show in the other. The value check
    // that follows goes one level deeper, to y, and finds the same 7.
    EXPECT_NE(copy->GetPin(QStringLiteral("a")), line->GetPin(QStringLiteral("a")));
    EXPECT_EQ(copy->GetPin(QStringLiteral("a"))->GetPin(QStringLiteral("y"))->GetInitValue(), QStringLiteral("7"));
}

// Each text must give a null pointer together with the code for its kind of mistake. MakeVars
// reports failure through both, so the two are checked as a pair.
TEST(MakeVars, BadTypeTexts)
{
    ProjectBuilder b;
    typesProject(b);
    // Loop holds itself directly and Ring through the elements of an array. Both are added as
    // types first, so that the rows for them reach the recursion check and do not end as
    // UnknownType. Building either would need a member within a member without end.
    b.type(QStringLiteral("TYPE Loop : STRUCT next : Loop; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Ring : STRUCT items : ARRAY[1..2] OF Ring; END_STRUCT END_TYPE"));
    // Size limits hold for the total as well as for one dimension: 0..9999 by 0..9999 has only
    // 10000 entries per dimension, but 10000 * 10000 = 100000000 elements, and gives BadBounds.
    // Reversed bounds give the same code, for an array and for an INT range. A length that is a
    // number but out of range is BadLength, while one that is no number is Syntax. An unknown name
    // is reported as UnknownType also when it stands behind POINTER TO or OF.
    const QList<QPair<QString, int>> table = {
        {QString(), vp::MakeVarError::Syntax},
        {QStringLiteral("ARRAY[1..] OF INT"), vp::MakeVarError::Syntax},
        {QStringLiteral("ARRAY[1..3] INT"), vp::MakeVarError::Syntax},
        {QStringLiteral("ARRAY[5..1] OF INT"), vp::MakeVarError::BadBounds},
        {QStringLiteral("ARRAY[0..100000000] OF INT"), vp::MakeVarError::BadBounds},
        {QStringLiteral("ARRAY[0..9999, 0..9999] OF BOOL"), vp::MakeVarError::BadBounds},
        {QStringLiteral("STRING(0)"), vp::MakeVarError::BadLength},
        {QStringLiteral("STRING(70000)"), vp::MakeVarError::BadLength},
        {QStringLiteral("STRING(abc)"), vp::MakeVarError::Syntax},
        {QStringLiteral("INT(5..1)"), vp::MakeVarError::BadBounds},
        {QStringLiteral("REAL(1..2)"), vp::MakeVarError::Syntax},
        {QStringLiteral("Nothing"), vp::MakeVarError::UnknownType},
        {QStringLiteral("POINTER TO Nothing"), vp::MakeVarError::UnknownType},
        {QStringLiteral("ARRAY[1..2] OF Nothing"), vp::MakeVarError::UnknownType},
        {QStringLiteral("POINTER"), vp::MakeVarError::Syntax},
        {QStringLiteral("REF"), vp::MakeVarError::NotStorable},
        {QStringLiteral("INT extra"), vp::MakeVarError::Syntax},
        {QStringLiteral("Loop"), vp::MakeVarError::Recursive},
        {QStringLiteral("Ring"), vp::MakeVarError::Recursive},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.first.toStdString());
        int err = 0;
        // A raw pointer is enough here because null is the expected result. The check on it does
        // not end the test, so the delete frees an object that was returned against expectation;
        // deleting null does nothing.
        CBaseDB* v = CAppGlobalFunc::MakeVars(QStringLiteral("v"), row.first, err);
        EXPECT_EQ(v, nullptr);
        delete v;
        EXPECT_EQ(err, row.second);
    }
    int err = 0;
    // The type is a valid INT, so the code BadName can come only from the name, which consists of
    // a blank.
    EXPECT_EQ(CAppGlobalFunc::MakeVars(QStringLiteral(" "), QStringLiteral("INT"), err), nullptr);
    EXPECT_EQ(err, vp::MakeVarError::BadName);
    // A declaration is kept whatever its type, with the text it had.
    vp::VarRecord record;
    // makeDeclaration differs from MakeVars in what it does with a type that cannot be found.
    // MakeVars gives null; this gives an object with the id Gone whose display text is still
    // "GoneType", so the declaration can be shown and stored again unchanged.
    record.name = QStringLiteral("old");
    record.typeText = QStringLiteral("GoneType");
    std::unique_ptr<CBaseDB> kept(vp::makeDeclaration(record));
    EXPECT_EQ(kept->GetTypeID(), vp::TypeId::Gone);
    EXPECT_EQ(kept->GetDisplayType(), QStringLiteral("GoneType"));
}

// A BOOL of the bit-addressed id comes back with that id from its stored
// record; a plain BOOL and an older record (flag clear) stay plain.
TEST(Vars, ABitAddressedBoolKeepsItsIdThroughItsRecord)
{
    // Writes a record to bytes and reads it back, as storing and loading would. The inner block
    // ends the writing stream before a second stream reads the same bytes.
    const auto roundTrip = [](const vp::VarRecord& r) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            r.save(out);
        }
        QDataStream in(bytes);
        vp::VarRecord back;
        // An EXPECT and not an ASSERT, because the lambda returns a value: the ASSERT macros of
        // GoogleTest leave with a plain return and compile only in functions returning void.
        EXPECT_TRUE(back.load(in));
        return back;
    };
    // Type text and id are given separately here: the text says BOOL, the id says Bit. The text
    // alone would lead back to a plain BOOL, which is why the record has to carry bitBool as well.
    CBaseDB bit(QStringLiteral("D_Run_Local"), QStringLiteral("BOOL"), vp::TypeId::Bit);
    bit.SetAddress(QStringLiteral("%SX12.1"));
    const vp::VarRecord stored = roundTrip(bit.ToRecord());
    EXPECT_TRUE(stored.bitBool);
    // Compares the whole record with a fresh one from the same variable, so the address and the
    // other fields must survive the bytes too, not only the flag.
    EXPECT_EQ(stored, bit.ToRecord());
    std::unique_ptr<CBaseDB> again(vp::makeDeclaration(stored));
    EXPECT_EQ(again->GetTypeID(), vp::TypeId::Bit);
    // The variable reports 0 as its size, whereas the type table gives 1 for the same Bit id. Code
    // that adds up sizes must not mix the two sources.
    EXPECT_EQ(again->GetSize(), 0);

    // The counterpart: the same type text with the id Bool leaves the flag clear, and the variable
    // made from the stored record is a plain BOOL again.
    CBaseDB plain(QStringLiteral("b"), QStringLiteral("BOOL"), vp::TypeId::Bool);
    EXPECT_FALSE(plain.ToRecord().bitBool);
    std::unique_ptr<CBaseDB> plainAgain(vp::makeDeclaration(roundTrip(plain.ToRecord())));
    EXPECT_EQ(plainAgain->GetTypeID(), vp::TypeId::Bool);
    // The flag names a BOOL only: on another type it changes nothing.
    vp::VarRecord word = roundTrip(plain.ToRecord());
    word.typeText = QStringLiteral("WORD");
    word.bitBool = true;
    std::unique_ptr<CBaseDB> wordVar(vp::makeDeclaration(word));
    EXPECT_EQ(wordVar->GetTypeID(), vp::TypeId::Word);
}

TEST(Arrays, ElementsBoundsAndStrides)
{
    ProjectBuilder b;
    typesProject(b);
    // An array of two dimensions with different lower bounds, 1 and 0, so that a formula which
    // forgets to subtract the lower bound gives a wrong index. It holds 3 * 5 = 15 elements.
    CArrayDB a(QStringLiteral("A"), QStringLiteral("ARRAY[1..3, 0..4] OF Point"));
    EXPECT_EQ(a.GetDimension(), 2);
    // Dimensions are counted from 1, not from 0. Asking for dimension 3 of this array gives a
    // count of 0.
    EXPECT_EQ(a.GetDimNum(1), 3);
    EXPECT_EQ(a.GetDimNum(2), 5);
    EXPECT_EQ(a.GetDimNum(3), 0);
    EXPECT_EQ(a.GetDimensionStartPos(2), 0);
    EXPECT_EQ(a.GetDimensionEndPos(1), 3);
    // A dimension that does not exist reports -1 as its start. A real lower bound can be -1 too,
    // as in ARRAY[0..2, -1..3], so a caller has to compare the dimension with GetDimension first
    // and not read the result as an error mark.
    EXPECT_EQ(a.GetDimensionStartPos(3), -1);
    // How many elements one step in a dimension skips. The last dimension runs fastest: a step in
    // the second moves by 1, a step in the first passes a whole row of 5.
    EXPECT_EQ(a.GetPinOffsetOfDimension(1), 5);
    EXPECT_EQ(a.GetPinOffsetOfDimension(2), 1);
    EXPECT_EQ(a.GetMemberCount(), 15);
    // The bounds lie flat in one list, lower and upper of each dimension in turn: 1..3, then 0..4.
    EXPECT_EQ(a.GetBounds(), QVector<int>({1, 3, 0, 4}));
    EXPECT_EQ(a.GetMemberTypeID(), vp::TypeId::Struct);
    // The first argument is the dimension, the second the subscript. Both bounds belong to the
    // range, so 3 is allowed in 1..3, while 0 lies below it and 5 lies above 0..4. A dimension the
    // array does not have counts as overflow for the subscript asked.
    EXPECT_TRUE(a.IsSubscriptOverflow(1, 0));
    EXPECT_FALSE(a.IsSubscriptOverflow(1, 3));
    EXPECT_TRUE(a.IsSubscriptOverflow(2, 5));
    EXPECT_TRUE(a.IsSubscriptOverflow(3, 0));
    EXPECT_EQ(a.BuiltElementCount(), 0);  // nothing built before it is asked for

    CBaseDB* e = nullptr;
    // Asking for the element is what builds it. The subscripts are the declared ones, not offsets
    // from zero, and the element's name repeats them in brackets.
    ASSERT_TRUE(a.GetMember({2, 3}, e));
    EXPECT_EQ(e->GetName(), QStringLiteral("[2,3]"));
    EXPECT_STREQ(e->metaObject()->className(), "CStructDB");
    // Index of [2,3]: (2 - 1) * 5 + (3 - 0) * 1 = 8. GetChild(8) then returns the very object
    // GetMember gave, so both ways share one built element and do not make it twice.
    EXPECT_EQ(a.GetPinIndex(QStringLiteral("A[2,3]")), 8);
    EXPECT_EQ(a.GetChild(8), e);
    // 4 is above the upper bound 3 of the first dimension, so GetMember fails. The next check asks
    // GetChild for index 15, one past the last index 14, and gets null.
    EXPECT_FALSE(a.GetMember({4, 0}, e));
    EXPECT_EQ(a.GetChild(15), nullptr);
    // Still one element: the repeated access and the two failed ones built nothing. This has to be
    // read before the path lookup below, which goes to another element, [1,0].
    EXPECT_EQ(a.BuiltElementCount(), 1);
    CBaseDB* y = nullptr;
    // The path starts with the subscript because it is relative to the array passed in; the
    // array's own name is not part of it. The 7 shows that an element made on demand has the
    // defaults of Point as well.
    ASSERT_TRUE(vp::lookupMemberPath(&a, QStringLiteral("[1,0].y"), y));
    EXPECT_EQ(y->GetInitValue(), QStringLiteral("7"));

    // An array of arrays is not the same as one array of two dimensions: each child of the outer
    // array is a CArrayDB of its own, with its own indexes from 0.
    CArrayDB nested(QStringLiteral("N"), QStringLiteral("ARRAY[1..2] OF ARRAY[0..3] OF STRING(4)"));
    QString leaf;
    qint8 leafId = 0;
    // The leaf is found by going down through both array levels to the first type that is no
    // array. The text keeps the length, STRING(4), while the id is the one of any string.
    nested.GetLeafNodeTypeAndID(leaf, leafId);
    EXPECT_EQ(leaf, QStringLiteral("STRING(4)"));
    EXPECT_EQ(leafId, vp::TypeId::String);
    auto* inner = qobject_cast<CArrayDB*>(nested.GetChild(0));
    ASSERT_NE(inner, nullptr);
    auto* s = qobject_cast<CStringDB*>(inner->GetChild(3));
    ASSERT_NE(s, nullptr);
    // The capacity is one more than the declared length: 4 + 1 = 5. The letters therefore have the
    // indexes 0 to 4, each checked as SINT for the last one, and index 5 gives null.
    EXPECT_EQ(s->GetCapacity(), 5);
    EXPECT_EQ(s->GetLetter(4)->GetType(), QStringLiteral("SINT"));
    EXPECT_EQ(s->GetLetter(5), nullptr);
}

TEST(DataTypeInfo, TypeTable)
{
    // A size no type has. It makes visible whether a call wrote the variable or left it alone.
    int size = -7;
    EXPECT_TRUE(CDataTypeInfo::GetMemorySizeOfIECType(size, vp::TypeId::LReal));
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(CDataTypeInfo::GetMemorySizeOfIECType(size, vp::TypeId::Bit));
    EXPECT_EQ(size, 1);
    // Set again because the calls before wrote 8 and then 1. For a string the function returns
    // false and must leave the -7 in place: the size depends on the length, so the id alone has no
    // answer.
    size = -7;
    EXPECT_FALSE(CDataTypeInfo::GetMemorySizeOfIECType(size, vp::TypeId::String));
    EXPECT_EQ(size, -7);
    // This overload turns a name into an id, in any letter case tried here, but knows only the
    // bare names. A text with a length, such as STRING(10), is no name of the table and gives -1.
    EXPECT_EQ(CDataTypeInfo::GetIECType(QStringLiteral("int")), 1);
    EXPECT_EQ(CDataTypeInfo::GetIECType(QStringLiteral("STRING(10)")), -1);
    // The other overload turns an id into the name of the type that stands for it, and the way
    // back does not lead to the same id: Enum gives INT, whose id is 1. Do not use the pair to
    // carry an id through its name.
    EXPECT_EQ(CDataTypeInfo::GetIECType(vp::TypeId::Enum), QStringLiteral("INT"));
    EXPECT_EQ(CDataTypeInfo::GetIECType(vp::TypeId::Bit), QStringLiteral("BOOL"));
}

// GetTypeClass takes a type text and sorts it by its form or by the project type of that name, so
// the project must be set up first. An unknown name has a class of its own, Unknown.
TEST(TypeClass, ByName)
{
    ProjectBuilder b;
    typesProject(b);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("dint")), vp::TypeClass::Elementary);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("ARRAY[1..2] OF INT")), vp::TypeClass::Array);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("color")), vp::TypeClass::Enum);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("Point")), vp::TypeClass::Struct);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("Timer")), vp::TypeClass::FunctionBlock);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("POINTER TO INT")), vp::TypeClass::Pointer);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("STRING(3)")), vp::TypeClass::String);
    EXPECT_EQ(CAppGlobalFunc::GetTypeClass(QStringLiteral("Nothing")), vp::TypeClass::Unknown);
    int value = 0;
    QString type;
    // A bare constant name is looked up through the project's enumerations, in any letter case,
    // and the optional last argument receives the type that owns it. "blue" is the entry after
    // Green := 5, so its value is 6.
    EXPECT_TRUE(CAppGlobalFunc::IsEnumConst(QStringLiteral("blue"), value, &type));
    EXPECT_EQ(value, 6);
    EXPECT_EQ(type, QStringLiteral("Color"));
    // With a type and # in front, the constant is looked for in that type alone. Point is a
    // structure and has no constants, so Point#Red fails although Red exists in Color.
    EXPECT_TRUE(CAppGlobalFunc::IsEnumConst(QStringLiteral("Color#Red"), value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(CAppGlobalFunc::IsEnumConst(QStringLiteral("Point#Red"), value));
    EXPECT_TRUE(CAppGlobalFunc::CheckEnumInitValue(QStringLiteral("Color"), QStringLiteral("Green")));
    EXPECT_FALSE(CAppGlobalFunc::CheckEnumInitValue(QStringLiteral("Color"), QStringLiteral("Yellow")));
    // True when the second type holds the first: Line has members of type Point, but Point has
    // none of type Line. The order of the arguments matters, as the next check shows. A type also
    // counts as holding itself, with letter case and the bracketed suffix ignored, so "Point" and
    // "point[LIB]" match.
    EXPECT_TRUE(CAppGlobalFunc::IsTtoTRecursion(QStringLiteral("Point"), QStringLiteral("Line")));
    EXPECT_FALSE(CAppGlobalFunc::IsTtoTRecursion(QStringLiteral("Line"), QStringLiteral("Point")));
    EXPECT_TRUE(CAppGlobalFunc::IsTtoTRecursion(QStringLiteral("Point"), QStringLiteral("point[LIB]")));
}

// Read, write, read again: the second reading equals the first, and the
// second writing the first.
TEST(DeclText, ParseWriteParseRoundTrip)
{
    ProjectBuilder b;
    typesProject(b);
    // One block with each section the parser has to tell apart, and with the kinds of initial
    // value that are easiest to cut wrongly: a repeat count with brackets, a structure value with
    // commas and :=, a time literal, and a string in which $' stands for a quote character and so
    // does not end the text.
    const QString text = QStringLiteral(
        "FUNCTION_BLOCK Valve (* 阀门 *)\n"
        "VAR_INPUT Open, Close : BOOL; (* 命令 *) Limit : INT(0..100) := 50; END_VAR\n"
        "VAR_OUTPUT State : Color := Green; END_VAR\n"
        "VAR_IN_OUT Buffer : ARRAY[1..4] OF BYTE; END_VAR\n"
        "VAR RETAIN Count : UDINT; END_VAR\n"
        "VAR CONSTANT Max : INT := 16#FF; END_VAR\n"
        "VAR\n"
        "  Table : ARRAY[0..2] OF INT := 3(0);\n"
        "  Origin : Point := (x := 1, y := 2);\n"
        "  Name : STRING(20) := 'pump $'1$'';\n"
        "  Delay : TIME := T#5s;\n"
        "  Ptr : POINTER TO Point;\n"
        "  T1 : Timer;\n"
        "END_VAR\n");
    vp::DeclResult first;
    QString error;
    ASSERT_EQ(vp::DeclText::parse(text, first, &error), vp::DeclStatus::Ok) << error.toStdString();
    EXPECT_TRUE(first.hasHeader);
    EXPECT_EQ(first.pouName, QStringLiteral("Valve"));
    EXPECT_EQ(first.pouType, vp::PouType::FunctionBlock);
    EXPECT_EQ(first.comment, QStringLiteral("阀门"));
    // Open and Close count as two variables although they share one declaration. The indexes used
    // below follow from the order of the text: 0 to 2 are the inputs, 3 State, 4 Buffer, 5 Count,
    // 6 Max, 7 Table, 8 Origin, 9 Name, 10 Delay, 11 Ptr and 12 T1.
    ASSERT_EQ(first.vars.size(), 13);
    // The comment stands behind the semicolon, after a declaration of two names; the second of
    // them, Close, carries it too.
    EXPECT_EQ(first.vars[1].comment, QStringLiteral("命令"));
    EXPECT_EQ(first.vars[5].retain, vp::Retain::Retain);
    EXPECT_TRUE(first.vars[6].constant);
    // Initial values stay text and are not worked out: the repeat form is not turned into three
    // zeros, and the structure value keeps its blanks.
    EXPECT_EQ(first.vars[7].init, QStringLiteral("3(0)"));
    EXPECT_EQ(first.vars[8].init, QStringLiteral("(x := 1, y := 2)"));

    // apply fills only the variable container. Name, kind and comment of the block are separate
    // fields of the parse result and have to be set by hand before writePou can produce the
    // header.
    CPOU pou;
    pou.SetPOUName(QStringLiteral("Valve"));
    pou.SetPOUType(vp::PouType::FunctionBlock);
    pou.SetPOUDesc(first.comment);
    ASSERT_EQ(vp::DeclText::apply(first, *pou.GetLocalVarContainer(), nullptr, &error), vp::DeclStatus::Ok)
        << error.toStdString();
    // A comment typed in a table may hold comment brackets.
    pou.GetLocalVarContainer()->m_internals.last()->SetComment(QStringLiteral("a *) b (* c"));
    const QString written = vp::DeclText::writePou(pou);

    vp::DeclResult second;
    ASSERT_EQ(vp::DeclText::parse(written, second, &error), vp::DeclStatus::Ok) << written.toStdString();
    ASSERT_EQ(second.vars.size(), first.vars.size());
    // Comments stay out of this comparison because the one of T1 was changed after the first
    // reading; it is checked by itself after the loop.
    for (int i = 0; i < first.vars.size(); ++i) {
        SCOPED_TRACE(first.vars[i].name.toStdString());
        EXPECT_EQ(second.vars[i].name, first.vars[i].name);
        EXPECT_EQ(second.vars[i].kind, first.vars[i].kind);
        EXPECT_EQ(second.vars[i].init, first.vars[i].init);
        EXPECT_EQ(second.vars[i].retain, first.vars[i].retain);
        EXPECT_EQ(second.vars[i].constant, first.vars[i].constant);
        EXPECT_EQ(second.vars[i].address, first.vars[i].address);
    }
    // The comment that held "*)" is written so that it cannot end early.
    EXPECT_EQ(second.vars[12].comment, QStringLiteral("a * ) b ( * c"));

    // Writes the second reading once more and compares the whole text. This also shows that the
    // blanks put into "*)" and "(*" settle at once: "a * ) b ( * c" holds no comment bracket any
    // more and is written as it is.
    CPOU again;
    again.SetPOUName(QStringLiteral("Valve"));
    again.SetPOUType(vp::PouType::FunctionBlock);
    again.SetPOUDesc(second.comment);
    ASSERT_EQ(vp::DeclText::apply(second, *again.GetLocalVarContainer(), nullptr, &error), vp::DeclStatus::Ok);
    EXPECT_EQ(vp::DeclText::writePou(again), written);
}

TEST(DeclText, ProgramsKeepTheirVariablesInTheirGroup)
{
    ProjectBuilder b;
    // Two sections on purpose: the two variables of a program end up in different places, the
    // input in the program's local container and the plain VAR in the global group that bears the
    // program's name.
    b.pou(QStringLiteral("PROGRAM Main VAR_INPUT Mode : INT; END_VAR VAR x AT %IX0.1 : BOOL; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("Main"));
    ASSERT_NE(group, nullptr);
    // The Program flag marks this group as one that belongs to a program, so it can be told from a
    // group the project declares itself.
    EXPECT_EQ(group->GetGroupFlag(), vp::GroupFlag::Program);
    ASSERT_NE(group->FindVarByName(QStringLiteral("x")), nullptr);
    // The area comes from the address: %IX0.1 gives I.
    EXPECT_EQ(group->FindVarByName(QStringLiteral("x"))->GetRefID(), vp::Area::I);
    // Only Mode is among the local inputs. Code that wants the full set of a program's variables
    // has to look in both containers.
    EXPECT_EQ(b.pouNamed(QStringLiteral("Main"))->GetLocalVarContainer()->m_inputs.size(), 1);
    // writePou joins both places again: VAR_INPUT from the local container and VAR from the group,
    // in one text with one variable per row and four blanks of indent.
    EXPECT_EQ(vp::DeclText::writePou(*b.pouNamed(QStringLiteral("Main"))),
              QStringLiteral("PROGRAM Main\nVAR_INPUT\n    Mode : INT;\nEND_VAR\nVAR\n    x AT %IX0.1 : BOOL;\nEND_VAR\n"));
}

TEST(DeclText, ErrorsChangeNothing)
{
    ProjectBuilder b;
    typesProject(b);
    CLocalVarContainer locals;
    vp::DeclResult r;
    QString error;
    // The two codes tell two kinds of refusal apart. A missing semicolon is Syntax; VAR_CONFIG is
    // formed correctly but is a section that is not taken, so it is Semantic.
    EXPECT_EQ(vp::DeclText::parse(QStringLiteral("VAR a : INT END_VAR"), r, &error), vp::DeclStatus::Syntax);
    EXPECT_EQ(vp::DeclText::parse(QStringLiteral("VAR_CONFIG a : INT; END_VAR"), r, &error), vp::DeclStatus::Semantic);
    // Parsing looks at form only, so a type that does not exist passes. Types are looked up when
    // the result is applied to a container, and that is where b fails.
    ASSERT_EQ(vp::DeclText::parse(QStringLiteral("VAR a : INT; b : Nowhere; END_VAR"), r), vp::DeclStatus::Ok);
    EXPECT_EQ(vp::DeclText::apply(r, locals, nullptr, &error), vp::DeclStatus::Semantic);
    EXPECT_EQ(error, QStringLiteral("变量'b'的类型不存在"));
    // The variable a before it was valid and still was not added. apply takes the whole list or
    // nothing, so a caller may keep using the container after a failure without undoing anything.
    EXPECT_EQ(locals.Count(), 0);
    // The second way to fail in apply: a and A are the same name, since letter case does not
    // distinguish variables. Parsing does not notice this either, and again the container stays
    // empty.
    ASSERT_EQ(vp::DeclText::parse(QStringLiteral("VAR a : INT; A : BOOL; END_VAR"), r), vp::DeclStatus::Ok);
    EXPECT_EQ(vp::DeclText::apply(r, locals, nullptr, &error), vp::DeclStatus::Semantic);
    EXPECT_EQ(locals.Count(), 0);
}

// Literals of declarations take the ST body's syntax, underscores between
// digits included, and come back as written; a syntax error names its line.
TEST(DeclText, UnderscoredLiteralsAndErrorLines)
{
    ProjectBuilder b;
    const QString text = QStringLiteral(
        "FUNCTION_BLOCK Lits\n"
        "VAR\n"
        "  MX : DWORD := 16#FFFF_FFFF;\n"
        "  B8 : BYTE := 2#1000_0001;\n"
        "  O8 : BYTE := 8#7_7;\n"
        "  K : DINT := 1_000;\n"
        "  R : REAL := 1_000.5;\n"
        "  S : INT(0..1_000) := 5;\n"
        "END_VAR\n");
    vp::DeclResult r;
    QString error;
    ASSERT_EQ(vp::DeclText::parse(text, r, &error), vp::DeclStatus::Ok) << error.toStdString();
    // 0 means that there was no error; the rows of a text are counted from 1.
    EXPECT_EQ(r.errorLine, 0);
    ASSERT_EQ(r.vars.size(), 6);
    const char* inits[] = {"16#FFFF_FFFF", "2#1000_0001", "8#7_7", "1_000", "1_000.5", "5"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.vars[i].init, QString::fromLatin1(inits[i])) << r.vars[i].name.toStdString();
    // The underscore also stays inside the type text, in the bounds of the range.
    EXPECT_EQ(r.vars[5].type, QStringLiteral("INT(0..1_000)"));

    CPOU pou;
    pou.SetPOUName(QStringLiteral("Lits"));
    pou.SetPOUType(vp::PouType::FunctionBlock);
    ASSERT_EQ(vp::DeclText::apply(r, *pou.GetLocalVarContainer(), nullptr, &error), vp::DeclStatus::Ok)
        << error.toStdString();
    ASSERT_EQ(pou.GetLocalVarContainer()->m_internals.size(), 6);
    // Applying the result does not convert the literal either: the variable holds the text with
    // its underscore, not a number.
    EXPECT_EQ(pou.GetLocalVarContainer()->m_internals[0]->GetInitValue(), QStringLiteral("16#FFFF_FFFF"));

    // Texts with one mistake each and the row it must be reported in, counted from 1 and including
    // the header: in the first, PROGRAM P is row 1, VAR row 2 and the empty value row 3. The
    // second has no header, so VAR is row 1. Its literal 16#_FF fails because an underscore must
    // stand between digits, not right behind the #.
    const struct {
        const char* text;
        int line;
    } broken[] = {
        {"PROGRAM P\nVAR\n  X : INT := ;\nEND_VAR\n", 3},
        {"VAR\n  A : INT;\n  B : DWORD := 16#_FF;\nEND_VAR\n", 3},
        {"FUNCTION F : INT\nVAR_INPUT\n  A : INT;\n  B INT;\nEND_VAR\n", 4},
        {"PROGRAM P\n  X : INT;\n", 2},  // no VAR block: the header gets one, the error stays in the text
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vp::DeclText::parse(QString::fromLatin1(c.text), r, &error), vp::DeclStatus::Syntax);
        EXPECT_EQ(r.errorLine, c.line);
    }
    int status = 0, line = -1;
    // The semicolon is missing at the end of row 3, but the error is reported in row 4: only when
    // END_STRUCT appears where the semicolon should be does the parser know. The result is null,
    // so there is nothing to free.
    EXPECT_EQ(vp::DeclText::parseType(QStringLiteral("TYPE P :\nSTRUCT\n  x : INT\nEND_STRUCT\nEND_TYPE"), status,
                                      &error, &line),
              nullptr);
    EXPECT_EQ(status, vp::DeclStatus::Syntax);
    EXPECT_EQ(line, 4);
}

TEST(DeclText, TypesReadAndWriteBack)
{
    // The texts are written exactly as writeType lays them out, with four blanks of indent, the
    // word STRUCT or the bracket in a row of its own and a line break at the end. The comparison
    // is on the full text, so a change of layout in the writer has to be made here too.
    const QStringList texts = {
        QStringLiteral("TYPE Point :\nSTRUCT\n    x : INT := 1; (* 横 *)\n    tag : STRING(8);\nEND_STRUCT\nEND_TYPE\n"),
        QStringLiteral("TYPE Mode :\n(\n    Off (* 关 *),\n    On := 4,\n    Auto\n);\nEND_TYPE\n"),
    };
    for (const QString& text : texts) {
        int status = -1;
        std::unique_ptr<CBaseType> type(vp::DeclText::parseType(text, status));
        ASSERT_NE(type, nullptr) << text.toStdString();
        EXPECT_EQ(vp::DeclText::writeType(*type), text);
    }
    int status = 0;
    // A plain alias is read correctly but is no structure or enumeration, so it is refused as
    // Semantic. A repeated enumerator gives null as well, and a missing colon is Syntax.
    EXPECT_EQ(vp::DeclText::parseType(QStringLiteral("TYPE Alias : INT; END_TYPE"), status), nullptr);
    EXPECT_EQ(status, vp::DeclStatus::Semantic);
    EXPECT_EQ(vp::DeclText::parseType(QStringLiteral("TYPE X : (a, a); END_TYPE"), status), nullptr);
    EXPECT_EQ(vp::DeclText::parseType(QStringLiteral("TYPE X STRUCT"), status), nullptr);
    EXPECT_EQ(status, vp::DeclStatus::Syntax);
}

// A changed structure reaches the variables of it and of everything built on it.
TEST(TypeChange, DependantsAreMadeAgain)
{
    ProjectBuilder b;
    typesProject(b);
    // Three ways to depend on Point: Drive has it as a member, l reaches it through Line, and q is
    // declared with it directly. n and the program Other do not use it and are there to show that
    // they are left alone.
    b.pou(QStringLiteral("FUNCTION_BLOCK Drive VAR p : Point; END_VAR"), QString())
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL l : Line; d : Drive; n : INT; END_VAR"))
        .pou(QStringLiteral("PROGRAM Main VAR q : Point; END_VAR"), QString())
        .pou(QStringLiteral("PROGRAM Other VAR k : INT; END_VAR"), QString());
    ASSERT_TRUE(b.ok());
    CStation* st = b.station();
    // The flags are cleared after the project is built, so that a flag found set at the end comes
    // from the type change and not from the setup.
    for (CPOU* pou : st->POUs().InOrder())
        pou->SetPOUChanged(false);
    // The group is fetched before the change and asked again after it. Its variables may be
    // replaced by new objects, but the group itself stays, and so does the pointer to n, which the
    // test compares later.
    CGlobalVarContainer* g = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("G"));
    CBaseDB* n = g->FindVarByName(QStringLiteral("n"));

    auto* point = qobject_cast<CStructType*>(st->UserTypes().LookupUserType(QStringLiteral("Point")));
    // Adding the member changes only the type. Variables made earlier have their own members, so
    // they get z only through the UpdateTypeChange call that follows, which is given the name of
    // the changed type in upper case.
    point->AddMember(new CBaseDB(QStringLiteral("z"), QStringLiteral("INT"), vp::TypeId::Int));
    CAppGlobalFunc::UpdateTypeChange({QStringLiteral("POINT")});

    CBaseDB* z = nullptr;
    // Only POINT was named as changed, yet z is found below l.a, where Line lies between. The
    // update therefore has to follow the types built on Point, not just the variables declared
    // with it. Globals are looked up without their group, variables of a program with the
    // program's name in front.
    EXPECT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("l.a.z"), z));
    EXPECT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("d.p.z"), z));
    EXPECT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Main.q.z"), z));
    EXPECT_EQ(g->FindVarByName(QStringLiteral("n")), n);  // untouched variables stay the same objects
    EXPECT_TRUE(b.pouNamed(QStringLiteral("Main"))->IsPOUChanged());
    // Drive is flagged although its own text did not change: its member p now has another layout.
    EXPECT_TRUE(b.pouNamed(QStringLiteral("Drive"))->IsPOUChanged());
    EXPECT_FALSE(b.pouNamed(QStringLiteral("Other"))->IsPOUChanged());
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
}

// A function block that takes another name: every declaration of it
// follows (itself, an array's element, a pointer's target; in a program, a
// block, a global group, a structure; the instance an LD or a CFC box calls
// through), in any letter case; a name that only contains the old one, or
// a variable named like it, keeps its text; a library's group is the
// library's.
TEST(TypeRename, TheDeclarationsOfARenamedBlockFollowIt)
{
    ProjectBuilder b;
    // MyFbX and MyFb_2 begin with the old name and must not be touched, so the search has to
    // compare whole names. The variable called MyFb in StProg is an INT and shows that names of
    // variables are not taken for names of types.
    b.pou(QStringLiteral("FUNCTION_BLOCK MyFb VAR_INPUT go : BOOL; END_VAR"), QString())
        .pou(QStringLiteral("FUNCTION_BLOCK MyFbX VAR_INPUT go : BOOL; END_VAR"), QString())
        .pou(QStringLiteral("FUNCTION_BLOCK MyFb_2 VAR_INPUT go : BOOL; END_VAR"), QString())
        .type(QStringLiteral("TYPE Cell : STRUCT d : myfb; ds : ARRAY[0..1] OF MyFb; x : MyFbX; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR inner : MYFB; END_VAR"), QString())
        .pou(QStringLiteral("PROGRAM StProg VAR Fb1 : MyFb; many : ARRAY[1..3] OF MyFb; ptr : POINTER TO MyFb; "
                            "c : Cell; x : MyFbX; y : MyFb_2; MyFb : INT := 4; END_VAR"),
             QString())
        .pou(QStringLiteral("PROGRAM LdProg VAR LdFb : MyFb; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM CfcProg VAR CfcFb : myFB; END_VAR"), QString(), vp::PouLang::CFC)
        .group(QStringLiteral("Plant"), QStringLiteral("VAR_GLOBAL g : MyFb; gx : MyFbX; END_VAR"))
        .group(QStringLiteral("LibG"), QStringLiteral("VAR_GLOBAL lg : MyFb; END_VAR"), vp::GroupFlag::Library);
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CStation* st = b.station();
    // Cleared before the rename, so that the flags checked at the end show which POUs the rename
    // itself touched.
    for (CPOU* pou : st->POUs().InOrder())
        pou->SetPOUChanged(false);
    // As the tree renames the block: the model knows it by its new name.
    CPOU* block = b.pouNamed(QStringLiteral("MyFb"));
    // The name in the POU and its key in the table are two things, and both are changed before the
    // declarations are. Declarations made again have to find a block named MyBlock; if it were
    // still unknown, they could not become CFunctionBlockDB objects.
    block->SetPOUName(QStringLiteral("MyBlock"));
    st->POUs().Rename(QStringLiteral("MyFb"), QStringLiteral("MyBlock"));

    // The result names each type, group and POU with a changed declaration once, in upper case. It
    // is sorted first so that the check does not depend on the order in which the project is
    // walked. LIBG is missing from the expected list, since a library's group is not rewritten.
    QStringList changed =
        vp::decledit::renameTypeInProject(*st, QStringLiteral("MyFb"), QStringLiteral("MyBlock"));
    changed.sort();
    EXPECT_EQ(changed.join(QLatin1Char(' ')), QStringLiteral("CELL CFCPROG LDPROG OUTER PLANT STPROG"));

    // Gives the display type and the class of a variable as one text, so that a row can check both
    // at once. Cell is a type and Outer a block without an instance in this project, so neither
    // can be reached by the path of a running variable; they and the library group are looked up
    // in their own containers. The numbers in mid() are the lengths of the prefixes: 5 for "Cell."
    // and "LibG.", 6 for "Outer.".
    const auto declared = [st](const QString& path) {
        CBaseDB* var = nullptr;
        if (path.startsWith(QLatin1String("Cell.")))
            st->UserTypes().LookupStructValue(QStringLiteral("Cell"), path.mid(5), var);
        else if (path.startsWith(QLatin1String("Outer.")))
            st->POUs().Lookup(QStringLiteral("OUTER"))->GetLocalVarContainer()->Lookup(path.mid(6), var);
        else if (path.startsWith(QLatin1String("LibG.")))
            var = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("LibG"))->FindVarByName(path.mid(5));
        else
            CAppGlobalFunc::LookupMonitorVar(path, var);
        // A path that is not found gives "none", so the row fails with its path shown and the test
        // goes on to the next one.
        return var ? QStringLiteral("%1 %2").arg(var->GetDisplayType(), QLatin1String(var->metaObject()->className()))
                   : QStringLiteral("none");
    };
    // The class is checked besides the text because a changed text alone would not prove that the
    // block was found. The rows ending in .go go one step further: they need an instance with the
    // pins of the renamed block, also inside array elements and inside a structure's member.
    const struct {
        const char* path;
        const char* declared;
    } rows[] = {
        {"StProg.Fb1", "MyBlock CFunctionBlockDB"},
        {"StProg.Fb1.go", "BOOL CBaseDB"},
        {"StProg.many", "ARRAY[1..3] OF MyBlock CArrayDB"},
        {"StProg.many[2].go", "BOOL CBaseDB"},
        {"StProg.ptr", "POINTER TO MyBlock CPointerDB"},
        // A structure's members, and the instances made of the structure.
        {"Cell.d", "MyBlock CFunctionBlockDB"},
        {"Cell.ds", "ARRAY[0..1] OF MyBlock CArrayDB"},
        {"StProg.c.d.go", "BOOL CBaseDB"},
        {"StProg.c.ds[1].go", "BOOL CBaseDB"},
        {"Outer.inner", "MyBlock CFunctionBlockDB"},
        // The instances an LD and a CFC box call through.
        {"LdProg.LdFb", "MyBlock CFunctionBlockDB"},
        {"CfcProg.CfcFb", "MyBlock CFunctionBlockDB"},
        {"g", "MyBlock CFunctionBlockDB"},
        // Names that only contain the old one, and a variable named like it.
        {"Cell.x", "MyFbX CFunctionBlockDB"},
        {"StProg.x", "MyFbX CFunctionBlockDB"},
        {"StProg.y", "MyFb_2 CFunctionBlockDB"},
        {"gx", "MyFbX CFunctionBlockDB"},
        {"StProg.MyFb", "INT CBaseDB"},
        {"LibG.lg", "MyFb CFunctionBlockDB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(declared(QLatin1String(row.path)), QLatin1String(row.declared)) << row.path;
    CBaseDB* kept = nullptr;
    // The variable that is named like the old block must keep its value as well as its type, so
    // its declaration came through as a whole.
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("StProg.MyFb"), kept));
    EXPECT_EQ(kept->GetInitValue(), QStringLiteral("4"));
    for (const char* name : {"StProg", "LdProg", "CfcProg", "Outer"})
        EXPECT_TRUE(b.pouNamed(QLatin1String(name))->IsPOUChanged()) << name;
    // The renamed block itself is not flagged: its own name is new, but none of its declarations
    // names the old one.
    for (const char* name : {"MyFbX", "MyFb_2", "MyBlock"})
        EXPECT_FALSE(b.pouNamed(QLatin1String(name))->IsPOUChanged()) << name;
    // Nothing names the old block any more: a second pass changes nothing.
    EXPECT_TRUE(vp::decledit::renameTypeInProject(*st, QStringLiteral("MyFb"), QStringLiteral("MyBlock")).isEmpty());
}

// renameTypeIn on one declaration: the type text alone, each form of it.
TEST(TypeRename, OneDeclarationsTypeText)
{
    // The texts keep their form apart from the name: the blank after the comma in "[1..2, 0..3]"
    // is still there afterwards, while a display type made by MakeVars drops it. The name is
    // replaced in the text; the text is not built anew.
    const struct {
        const char* type;
        const char* after;  // "" when the declaration does not name the old type
    } rows[] = {
        {"Point", "Pos"},
        {"point", "Pos"},
        {"POINT", "Pos"},
        {"ARRAY[1..2] OF Point", "ARRAY[1..2] OF Pos"},
        {"ARRAY[1..2, 0..3] OF point", "ARRAY[1..2, 0..3] OF Pos"},
        {"POINTER TO Point", "POINTER TO Pos"},
        {"PointX", ""},
        {"Point_2", ""},
        {"ARRAY[1..2] OF PointX", ""},
        {"INT", ""},
        {"STRING(10)", ""},
    };
    for (const auto& row : rows) {
        vp::VarRecord record;
        record.name = QStringLiteral("v");
        record.typeText = QLatin1String(row.type);
        record.initValue = QStringLiteral("init");
        // The return value tells whether the declaration named the old type. A caller can use it
        // to decide if anything has to be made again.
        const bool named = vp::decledit::renameTypeIn(record, QStringLiteral("Point"), QStringLiteral("Pos"));
        // An empty expected text has a zero as its first character, which makes the comparison
        // false: such a row expects that nothing was renamed.
        EXPECT_EQ(named, *row.after != 0) << row.type;
        // Without a match the text must come back exactly as it was. The initial value is not
        // touched in either case.
        EXPECT_EQ(record.typeText, named ? QLatin1String(row.after) : QLatin1String(row.type)) << row.type;
        EXPECT_EQ(record.initValue, QStringLiteral("init")) << row.type;
    }
}

TEST(Addresses, IsAddrValid)
{
    // For a bit, offset counts bits and bit is the position within a byte: %MX1.13 is 1 * 16 + 13
    // = 29, and 29 % 8 = 5. For the other sizes offset counts bytes: %QW12 is 12 * 2 = 24 and %ML8
    // is 8 * 8 = 64. Without a size letter, %I2.7 is a bit: 2 * 16 + 7 = 39. Bit 16 is past the
    // word and is refused. %MD999999999 would be 3999999996 bytes, which still fits 32 bits, so
    // the limit on the number is lower than the field's range.
    const struct {
        const char* text;
        bool ok;
        quint8 area;
        quint8 size;
        quint32 offset;
        quint8 bit;
    } table[] = {
        // Bits count in 16-bit words, the other sizes in units of their size.
        {"%IX0.1", true, vp::Area::I, vp::AddrSize::Bit, 1, 1},    {"%qw12", true, vp::Area::Q, vp::AddrSize::Word, 24, 0},
        {"%MD4", true, vp::Area::M, vp::AddrSize::DWord, 16, 0},   {"%ML8", true, vp::Area::M, vp::AddrSize::LWord, 64, 0},
        {"%IB3", true, vp::Area::I, vp::AddrSize::Byte, 3, 0},     {"%I2.7", true, vp::Area::I, vp::AddrSize::Bit, 39, 7},
        {"%SX1.0", true, vp::Area::S, vp::AddrSize::Bit, 16, 0},   {"%IX0.8", true, vp::Area::I, vp::AddrSize::Bit, 8, 0},
        {"%MX1.13", true, vp::Area::M, vp::AddrSize::Bit, 29, 5},  {"%IX0.16", false, 0, 0, 0, 0},
        {"%IX0", false, 0, 0, 0, 0},                               {"%IW2.1", false, 0, 0, 0, 0},
        {"%ZW2", false, 0, 0, 0, 0},                               {"IW2", false, 0, 0, 0, 0},
        {"%IW", false, 0, 0, 0, 0},                                {"%IW-1", false, 0, 0, 0, 0},
        {"%IW1234567890", false, 0, 0, 0, 0},                      {"%MD999999999", false, 0, 0, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        // A new object for each row, so that an error text left by one address cannot make the
        // check of the next one pass.
        CDirectVarInfo info;
        EXPECT_EQ(CAppGlobalFunc::IsAddrValid(QString::fromLatin1(row.text), info), row.ok);
        if (row.ok) {
            EXPECT_EQ(info.area, row.area);
            EXPECT_EQ(info.sizeCode, row.size);
            EXPECT_EQ(info.offset, row.offset);
            EXPECT_EQ(info.bit, row.bit);
        } else {
            // A refused address must come with a message for the user. The zeros in such rows only
            // fill the table and are not compared.
            EXPECT_FALSE(info.error.isEmpty());
        }
    }
}

TEST(NameRules, ReservedNamesAndIdentifiers)
{
    // Device names of Windows are reserved in any letter case and also with an extension, so
    // con.txt counts as CON. COM and LPT are reserved with one digit from 1 on, which is why COM10
    // and LPT0 are free.
    for (const char* name : {"CON", "con.txt", "LPT1", "com9", "Nul"})
        EXPECT_TRUE(CAppGlobalFunc::IsWindowsReservedWord(QString::fromLatin1(name))) << name;
    for (const char* name : {"CONSOLE", "COM10", "LPT0", "Main"})
        EXPECT_FALSE(CAppGlobalFunc::IsWindowsReservedWord(QString::fromLatin1(name))) << name;
    // These checks run before a project is set up and so depend on the form of the name alone: no
    // digit at the start, no keyword such as IF, no device name such as AUX.
    EXPECT_TRUE(CAppGlobalFunc::IsValidPOUOrTaskName(QStringLiteral("Task_1")));
    EXPECT_FALSE(CAppGlobalFunc::IsValidPOUOrTaskName(QStringLiteral("1Task")));
    EXPECT_FALSE(CAppGlobalFunc::IsValidPOUOrTaskName(QStringLiteral("IF")));
    EXPECT_FALSE(CAppGlobalFunc::IsValidPOUOrTaskName(QStringLiteral("AUX")));
    EXPECT_TRUE(CAppGlobalFunc::isProjectNameValid(QStringLiteral("工程1"), false));
    // The last entry is 40 times the character U+5DE5, which is also the first one of the valid
    // name above. The character is thus allowed and only the length can be the reason for refusing
    // it.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("a:b"), QStringLiteral(".."),
                               QStringLiteral("PRN"), QString(40, QChar(0x5DE5))})
        EXPECT_FALSE(CAppGlobalFunc::isProjectNameValid(bad, false)) << bad.toStdString();

    ProjectBuilder b;
    typesProject(b);
    b.group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL Speed : INT; END_VAR"));
    CCheckIdentifierName check;
    // True means that the name may be used. A group may not share its name with another group,
    // whatever the letter case, nor with a function block.
    EXPECT_FALSE(check.CheckForGlobalGroup(QStringLiteral("g1")));
    EXPECT_FALSE(check.CheckForGlobalGroup(QStringLiteral("Timer")));
    EXPECT_TRUE(check.CheckForGlobalGroup(QStringLiteral("GV_Group")));
    EXPECT_FALSE(check.CheckForUTType(QStringLiteral("POINT")));
    EXPECT_TRUE(check.CheckForUTType(QStringLiteral("NewType1")));
    // The name of a global variable in any group is taken for a new one: Speed stands in G1. The
    // next check refuses a variable named like a type.
    EXPECT_FALSE(check.CheckForGlobalVar(QStringLiteral("speed")));
    EXPECT_FALSE(check.CheckForVar(QStringLiteral("color")));
    // A local name is checked against the block it is meant for: pt clashes with the input PT of
    // Timer, while pt2 is free there.
    EXPECT_FALSE(check.CheckForLocalVar(QStringLiteral("pt"), b.pouNamed(QStringLiteral("Timer"))));
    EXPECT_TRUE(check.CheckForLocalVar(QStringLiteral("pt2"), b.pouNamed(QStringLiteral("Timer"))));
    EXPECT_FALSE(check.CheckForVar(QStringLiteral("2x")));
}

TEST(NameRules, PouOrTaskNameRefusesEveryNameInUse)
{
    // Sets up one owner of a name for each kind the check has to know. The task is added after the
    // program MAIN that it lists.
    ProjectBuilder b;
    typesProject(b);
    b.group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL Speed : INT; END_VAR"))
        .pou(QStringLiteral("PROGRAM MAIN"), QString())
        .folder(QString::fromUtf8(vp::BlockRoot::Programs), QStringLiteral("Motors"))
        .task(QStringLiteral("T1"), 0, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    // POU, group, task, project type, folder node: any letter case.
    for (const char* taken : {"main", "g1", "t1", "POINT", "motors", "Timer"})
        EXPECT_FALSE(CAppGlobalFunc::IsValidPOUOrTaskName(QLatin1String(taken))) << taken;
    for (const char* free : {"NewPOU1", "Main2", "Speed2"})
        EXPECT_TRUE(CAppGlobalFunc::IsValidPOUOrTaskName(QLatin1String(free))) << free;
}

TEST(DirectAddresses, RunsCountUnitsOfTheirSize)
{
    // One run of addresses: where it starts, how many it takes and the first address after it.
    // Keeping next as a column shows that runs can be laid end to end.
    struct Row {
        const char* start;
        quint32 count;
        const char* next;
        const char* names;  // the run joined by blanks; empty: not asked
    };
    // Bits carry over after 16, not after 8: from %MX0.0, 8 bits lead to %MX0.8 and 16 to %MX1.0,
    // and 1600 bits are 1600 / 16 = 100 words. From %MX3.15 one step is 3 * 16 + 15 + 1 = 64,
    // which is %MX4.0. The other sizes just add the count to the number, so %MW10 and 3 give
    // %MW13. A count of 0 is allowed: next is the start itself and the list is empty. Results are
    // in upper case.
    const Row rows[] = {
        {"%mx0.0", 8, "%MX0.8", "%MX0.0 %MX0.1 %MX0.2 %MX0.3 %MX0.4 %MX0.5 %MX0.6 %MX0.7"},
        {"%MX0.0", 16, "%MX1.0", ""},
        {"%MX3.15", 1, "%MX4.0", "%MX3.15"},
        {"%MX0.0", 1600, "%MX100.0", ""},
        {"%MW10", 3, "%MW13", "%MW10 %MW11 %MW12"},
        {"%IB7", 0, "%IB7", ""},
        {"%QD0", 51, "%QD51", ""},
        {"%ML2", 2, "%ML4", "%ML2 %ML3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        QString next;
        QStringList names;
        ASSERT_TRUE(CAppGlobalFunc::DirectAddressRun(QLatin1String(row.start), row.count, next, &names));
        EXPECT_EQ(next, QLatin1String(row.next));
        EXPECT_EQ(names.size(), int(row.count));
        // An empty text in the table means that the single names are not compared; the number of
        // names was checked before for such rows too.
        if (*row.names) {
            EXPECT_EQ(names.join(QLatin1Char(' ')), QLatin1String(row.names));
        }
    }
    // %M0.0 is refused here because a run needs the size letter, although IsAddrValid takes the
    // like-formed %I2.7 as a bit. Code that accepts an address by the one function cannot assume
    // that the other takes it.
    for (const char* bad : {"", "MW10", "%M0.0", "%MW", "%MX1", "%MZ3", "12 "}) {
        // The preset text shows that a failing call empties next and does not leave an old address
        // in it. The list of names is optional and is left out here.
        QString next = QStringLiteral("x");
        EXPECT_FALSE(CAppGlobalFunc::DirectAddressRun(QLatin1String(bad), 3, next)) << bad;
        EXPECT_TRUE(next.isEmpty()) << bad;
    }
}

TEST(Search, DoInSearch)
{
    // The third argument asks for whole words, the fourth for matching letter case. An underscore
    // counts as part of a word, so Speed is no whole word in Motor_Speed.
    EXPECT_TRUE(CAppGlobalFunc::DoInSearch(QStringLiteral("Motor_Speed"), QStringLiteral("speed"), false, false));
    EXPECT_FALSE(CAppGlobalFunc::DoInSearch(QStringLiteral("Motor_Speed"), QStringLiteral("speed"), false, true));
    EXPECT_FALSE(CAppGlobalFunc::DoInSearch(QStringLiteral("Motor_Speed"), QStringLiteral("Speed"), true, true));
    EXPECT_TRUE(CAppGlobalFunc::DoInSearch(QStringLiteral("a := Speed + 1"), QStringLiteral("speed"), true, false));
    // The first hit, within Speeds, is not a whole word, so the search has to go on to the second
    // one and not give up. An empty search text finds nothing, rather than matching everywhere.
    EXPECT_TRUE(CAppGlobalFunc::DoInSearch(QStringLiteral("Speeds Speed"), QStringLiteral("Speed"), true, true));
    EXPECT_FALSE(CAppGlobalFunc::DoInSearch(QStringLiteral("x"), QString(), false, false));
}

TEST(Containers, InsertVarKeepsThePositionAndRefusesUsedNames)
{
    // Makes an INT variable of the given name that belongs to no container yet.
    auto make = [](const QString& name) {
        vp::VarRecord r;
        r.name = name;
        r.typeText = QStringLiteral("INT");
        return vp::makeDeclaration(r);
    };
    auto names = [](const QList<CBaseDB*>& vars) {
        QStringList out;
        for (const CBaseDB* v : vars)
            out << v->GetName();
        return out;
    };
    CGlobalVarContainer group(QStringLiteral("G"), vp::GroupFlag::Common);
    ASSERT_TRUE(group.InsertVar(make(QStringLiteral("a")), 0));
    // A position past the end puts the variable at the end. With a and c in the list, b at
    // position 1 then goes between them, which gives a, b, c.
    ASSERT_TRUE(group.InsertVar(make(QStringLiteral("c")), 99));
    ASSERT_TRUE(group.InsertVar(make(QStringLiteral("b")), 1));
    // Held in a unique_ptr because a refused variable stays with the caller. An accepted one goes
    // over to the container, so the calls above pass theirs on and do not delete it. The name is
    // refused because B and b are the same.
    std::unique_ptr<CBaseDB> again(make(QStringLiteral("B")));
    EXPECT_FALSE(group.InsertVar(again.get(), 0));
    EXPECT_EQ(names(group.GetVarList()), (QStringList{"a", "b", "c"}));
    // The variable was made without a kind; inserting it into a group is what marks it as Global.
    EXPECT_EQ(group.FindVarByName(QStringLiteral("B"))->GetTypeIndex(), vp::VarKind::Global);

    CLocalVarContainer locals;
    // -1 appends, 0 inserts in front, so w ends up before x. Position 5 in the still empty list of
    // outputs is past the end and appends as well. Positions count within one kind, not over the
    // whole container.
    ASSERT_TRUE(locals.InsertVar(make(QStringLiteral("x")), vp::VarKind::Input, -1));
    ASSERT_TRUE(locals.InsertVar(make(QStringLiteral("w")), vp::VarKind::Input, 0));
    ASSERT_TRUE(locals.InsertVar(make(QStringLiteral("o")), vp::VarKind::Output, 5));
    std::unique_ptr<CBaseDB> clash(make(QStringLiteral("O")));
    // The name is already used by an output and is refused for an internal variable too: names are
    // unique over the kinds of one container, not just within each list.
    EXPECT_FALSE(locals.InsertVar(clash.get(), vp::VarKind::Internal, 0));
    std::unique_ptr<CBaseDB> temp(make(QStringLiteral("t")));
    // The name t is free, so the refusal comes from the kind: this container does not take Temp
    // variables by this call.
    EXPECT_FALSE(locals.InsertVar(temp.get(), vp::VarKind::Temp, 0));
    EXPECT_EQ(names(locals.m_inputs), (QStringList{"w", "x"}));
    // The map of outputs is keyed by the name in upper case, though the variable is called o. A
    // lookup must convert the name first.
    EXPECT_EQ(locals.m_outputMap.value(QStringLiteral("O"))->GetTypeIndex(), vp::VarKind::Output);
}

// The find output gets one line per hit and the station's counter one count
// per hit; the global search leaves out what each POU's own search covers,
// so a project search reports every declaration once.
TEST(Search, HitsAreCountedAndEachDeclarationIsReportedOnce)
{
    ProjectBuilder b;
    b.type(QStringLiteral("TYPE Drive : STRUCT speed : INT; torque : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Mode : (SpeedMode, Hold); END_TYPE"))
        .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL lineSpeed : INT; other : BOOL; END_VAR"))
        .pou(QStringLiteral("PROGRAM Main VAR_INPUT speedIn : INT; END_VAR VAR speedMain : INT; END_VAR"), QString())
        .pou(QStringLiteral("FUNCTION_BLOCK Ramp VAR_INPUT speedSet : INT; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CStation* station = b.station();

    QStringList lines;
    // The connection lasts as long as this object. It is declared after lines and therefore
    // destroyed before it, so the shared display manager, which outlives the test, cannot call the
    // lambda once the list is gone.
    QObject guard;
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, &guard,
                     [&lines](CDisplayInfo& info) { lines << info.getDispalyMsg(); });

    // Each scope is searched alone, with the hits it must give. Main shows how the work is
    // divided: its input speedIn belongs to the global search, its internal speedMain to the
    // search of the program's own group. A hit listed under two scopes would be reported twice by
    // a search over the whole project.
    const struct {
        const char* scope;
        // A std::function, since each row has a lambda of its own type and some capture the
        // station or the builder.
        std::function<int()> search;
        QStringList expected;
    } cases[] = {
        {"global", [] { return CAppGlobalFunc::OnSearchVar(QStringLiteral("speed"), false, false); },
         {QStringLiteral("G1.lineSpeed"), QStringLiteral("Main.speedIn")}},
        {"program group",
         [station] { return station->GroupMap().value(QStringLiteral("MAIN"))->OnSearch(QStringLiteral("speed"), false, false); },
         {QStringLiteral("Main.speedMain")}},
        {"block table",
         [&b] { return b.pouNamed(QStringLiteral("Ramp"))->GetLocalVarContainer()->OnSearch(QStringLiteral("speed"), false, false); },
         {QStringLiteral("Ramp.speedSet")}},
        {"structure",
         [station] {
             return qobject_cast<CStructType*>(station->ProjectTypeMap().value(QStringLiteral("DRIVE")))
                 ->OnSearch(QStringLiteral("speed"), false, false);
         },
         {QStringLiteral("Drive.speed")}},
        {"enumeration",
         [station] {
             // The flags stand in another order than in DoInSearch: here the first asks for
             // matching letter case and the second for whole words. "Speed" is therefore found in
             // SpeedMode, which a whole-word search would miss, and the last row, with only the
             // second flag set, finds nothing.
             return qobject_cast<CEnumType*>(station->ProjectTypeMap().value(QStringLiteral("MODE")))
                 ->OnSearch(QStringLiteral("Speed"), true, false);
         },
         {QStringLiteral("Mode.SpeedMode")}},
        {"whole word finds nothing", [] { return CAppGlobalFunc::OnSearchVar(QStringLiteral("speed"), false, true); }, {}},
    };
    for (const auto& c : cases) {
        lines.clear();
        // FindHitCount returns a reference, so the counter can be set through it. It adds up over
        // searches and has to be cleared for each row, like the collected lines.
        station->FindHitCount() = 0;
        const int hits = c.search();
        // The same number is checked in three places: the lines sent to the find output, the value
        // returned by the search and the station's counter. The lines are compared in order as
        // well.
        EXPECT_EQ(lines, c.expected) << c.scope;
        EXPECT_EQ(hits, c.expected.size()) << c.scope;
        EXPECT_EQ(station->FindHitCount(), c.expected.size()) << c.scope;
    }
}

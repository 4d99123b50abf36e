// Type names, IEC type ids, base type codes and the type texts of messages.
#include "SemanticTestSupport.h"

namespace {

using TypeCodes = semtest::AnalyserTest;

// Letter case does not matter here: "bool", "Bool" and "BOOL" all give 0. Only the bare name of an
// elementary type is recognised, so STRING gives 8 but STRING(10) gives 37, as do the empty text
// and the structure name Point.
TEST_F(TypeCodes, IecTypeOfElementaryNames)
{
    // Since 0 is a real id (BOOL), a name without an id has to answer 37; a test for zero would
    // confuse the two.
    const std::pair<const char*, int> cases[] = {
        {"bool", 0},     {"Bool", 0},      {"BOOL", 0},      {"zo", 25},      {"BIT", 12},     {"INT", 1},
        {"byte", 2},     {"WORD", 3},      {"dint", 4},      {"DWORD", 5},    {"REAL", 6},     {"time", 7},
        {"STRING", 8},   {"SINT", 14},     {"usint", 15},    {"UINT", 16},    {"UDINT", 17},   {"DATE", 18},
        {"TOD", 19},     {"DT", 20},       {"LREAL", 22},    {"REF", 23},     {"POINTER", 13}, {"LINT", 27},
        {"ULINT", 28},   {"lword", 29},    {"STRING(10)", 37}, {"", 37},      {"Point", 37},   {"ENUM", 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access->iecType(QString::fromLatin1(c.first)), c.second) << c.first;
}

// Wrapping forms are peeled off until a base type is left. ARRAY[0..1] OF ARRAY[0..2] OF LREAL
// passes both array levels to LREAL, 2016, and POINTER TO ARRAY[1..3] OF DINT passes the pointer
// and the array to DINT, 2009. The length of a string is dropped, so STRING(20) and string both
// give 2017.
TEST_F(TypeCodes, BaseTypeOfEveryTypeForm)
{
    // BIT answers 0 like an unknown name, although it has an IEC id of its own (12). A 0 therefore
    // means that there is no base code, not that the name is unknown.
    const std::pair<const char*, int> cases[] = {
        {"array[1..10] of int", 2007},
        {"ARRAY[0..1] OF ARRAY[0..2] OF LREAL", 2016},
        {"ARRAY[1..2, 1..3] OF Color", 2023},
        {"STRING(20)", 2017},
        {"string", 2017},
        {"POINTER TO WORD", 2003},
        {"POINTER TO Point", 2022},
        {"POINTER TO ARRAY[1..3] OF DINT", 2009},
        {"Point", 2022},
        {"MyFB", 2022},
        {"Color", 2023},
        {"multi", 2022},
        {"bool", 2000},   {"BYTE", 2002},  {"WORD", 2003},  {"DWORD", 2004}, {"SINT", 2005}, {"USINT", 2006},
        {"INT", 2007},    {"UINT", 2008},  {"DINT", 2009},  {"UDINT", 2010}, {"LINT", 2011}, {"ULINT", 2012},
        {"LWORD", 2013},  {"REAL", 2014},  {"LREAL", 2016}, {"TOD", 2018},   {"DT", 2019},   {"TIME", 2020},
        {"DATE", 2021},
        {"BIT", 0},
        {"NoSuchType", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access->baseType(QString::fromLatin1(c.first)), c.second) << c.first;
}

// An id alone does not tell what an array (9), a structure (11) or a pointer (13) is made of, so
// these give 0; the base code of such a type has to come from its type text. The enumeration id 10
// does map, to 2023.
TEST_F(TypeCodes, BaseTypeOfIecTypeIds)
{
    const std::pair<int, int> cases[] = {
        {0, 2000},  {1, 2007},  {2, 2002},  {3, 2003},  {4, 2009},  {5, 2004},  {6, 2014},  {7, 2020},
        {8, 2017},  {9, 0},     {10, 2023}, {11, 0},    {12, 0},    {13, 0},    {14, 2005}, {15, 2006},
        {16, 2008}, {17, 2010}, {18, 2021}, {19, 2018}, {20, 2019}, {22, 2016}, {23, 0},    {24, 0},
        {25, 0},    {27, 2011}, {28, 2012}, {29, 2013}, {37, 0},
    };
    // The rows hold plain ints, and the cast turns each into the id type that this form of
    // baseType takes.
    for (const auto& c : cases)
        EXPECT_EQ(access->baseType(emDataType(c.first)), c.second) << c.first;
}

// For elementary types this undoes the mapping from ids to base codes: INT is 1 to 2007 and back
// to 1. It is no full inverse, because 2022 gives 24 while 24 gives 0. Codes without an id, among
// them the gaps 2001 and 2015, give 37.
TEST_F(TypeCodes, IecTypeOfBaseCodes)
{
    const std::pair<unsigned int, int> cases[] = {
        {2000, 0},  {2002, 2},  {2003, 3},  {2004, 5},  {2005, 14}, {2006, 15}, {2007, 1},  {2008, 16},
        {2009, 4},  {2010, 17}, {2011, 27}, {2012, 28}, {2013, 29}, {2014, 6},  {2016, 22}, {2017, 8},
        {2018, 19}, {2019, 20}, {2020, 7},  {2021, 18}, {2022, 24}, {2023, 10}, {2024, 37}, {2001, 37},
        {2015, 37}, {12, 37},   {0, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access->iecType(c.first), c.second) << c.first;
}

// Unlike iecType on a name, this lookup takes whole type texts: STRING(30) gives 8, not 37. It
// also separates Point (11) from MyFB (24), which share the base code 2022.
TEST_F(TypeCodes, IecTypeOfAnyTypeName)
{
    const std::pair<const char*, int> cases[] = {
        {"INT", 1},    {"lreal", 22},          {"ARRAY[1..3] OF INT", 9}, {"Color", 10}, {"Point", 11},
        {"MyFB", 24},  {"POINTER TO INT", 13}, {"STRING(30)", 8},         {"STRING", 8}, {"Nothing", 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access->iecTypeByTypeName(QString::fromLatin1(c.first)), c.second) << c.first;
}

// The destination is the type after "_TO_", in either letter case. TRUNC names no destination and
// counts as DINT; a function that converts nothing, such as ABS, gives DT_NONE.
TEST_F(TypeCodes, DestinationOfConversionNames)
{
    EXPECT_EQ(access->iecTypeByName(QStringLiteral("INT_TO_REAL")), DT_REAL);
    EXPECT_EQ(access->iecTypeByName(QStringLiteral("dint_to_lword")), DT_LWORD);
    EXPECT_EQ(access->iecTypeByName(QStringLiteral("TRUNC")), DT_DINT);
    EXPECT_EQ(access->iecTypeByName(QStringLiteral("trunc")), DT_DINT);
    EXPECT_EQ(access->iecTypeByName(QStringLiteral("ABS")), DT_NONE);
}

// The second argument is an output that is written for the names answering 2, the functions. A
// caller must look at the answer first, because after a 0 or 1 the string still holds its earlier
// value. A name that is not found gives 255, and so does the dotted "SEQ.ACT1".
TEST_F(TypeCodes, PouKinds)
{
    QString returnType = QStringLiteral("unchanged");
    EXPECT_EQ(access->pouType(QStringLiteral("FunS"), returnType), 2);
    EXPECT_EQ(returnType, QStringLiteral("STRING"));
    EXPECT_EQ(access->pouType(QStringLiteral("fund"), returnType), 2);
    EXPECT_EQ(returnType, QStringLiteral("DINT"));
    // The calls above left "DINT" in the string, so it gets a marker again to show that the next
    // two calls do not write to it.
    returnType = QStringLiteral("unchanged");
    EXPECT_EQ(access->pouType(QStringLiteral("Main"), returnType), 0);
    EXPECT_EQ(access->pouType(QStringLiteral("MyFB"), returnType), 1);
    EXPECT_EQ(returnType, QStringLiteral("unchanged"));
    EXPECT_EQ(access->pouType(QStringLiteral("SEQ.ACT1"), returnType), 255);
    EXPECT_EQ(access->pouType(QStringLiteral("NoPou"), returnType), 255);
}

// On success the target receives the text after "POINTER TO" in upper case. The pointed-to type
// must exist, so a well-formed text with an unknown name is refused like a text that is no
// pointer.
TEST_F(TypeCodes, PointerTypeTexts)
{
    QString target;
    ASSERT_TRUE(access->pointerType(QStringLiteral("POINTER TO WORD"), target));
    EXPECT_EQ(target, QStringLiteral("WORD"));
    // The text and the target may be one string.
    QString same = QStringLiteral("pointer to array[1..3] of int");
    // Writing the result early would destroy the input here, so pointerType has to be done with
    // the text before it assigns the target.
    ASSERT_TRUE(access->pointerType(same, same));
    EXPECT_EQ(same, QStringLiteral("ARRAY[1..3] OF INT"));
    // Both refusals below must leave this marker in place; a caller may rely on its target after a
    // false.
    target = QStringLiteral("kept");
    EXPECT_FALSE(access->pointerType(QStringLiteral("WORD"), target));
    EXPECT_FALSE(access->pointerType(QStringLiteral("POINTER TO NoSuchType"), target));
    EXPECT_EQ(target, QStringLiteral("kept"));
}

// The text is picked by the item's state. An array uses its full text, a string or named type its
// typeName, and other elementary types the name of their code. A pointer puts "POINTER TO " in
// front, but not for an element: with code 2007, one dimension and both flags set the result is
// plain "INT". An unknown code such as 2024 gives an empty text even with a typeName.
TEST_F(TypeCodes, TypeTextsOfItems)
{
    struct Case {
        unsigned int code;
        const char* typeName;
        const char* fullText;
        int dims;
        bool element;
        bool pointer;
        const char* shown;
    };
    const Case cases[] = {
        {2007, "", "", 0, false, true, "POINTER TO INT"},
        {2007, "", "ARRAY[1..3] OF INT", 1, false, true, "POINTER TO ARRAY[1..3] OF INT"},
        {2007, "", "INT", 1, true, false, "INT"},
        {2007, "", "INT", 1, true, true, "INT"},
        {2017, "STRING(80)", "", 0, false, false, "STRING(80)"},
        {2022, "Point", "", 0, false, false, "Point"},
        {2023, "COLOR", "", 0, false, true, "POINTER TO COLOR"},
        {2020, "", "", 0, false, false, "TIME"},
        {2013, "", "", 0, false, false, "LWORD"},
        {2024, "X", "", 0, false, false, ""},
        // A bit operand's type is named in messages.
        {12, "", "", 0, false, false, "BIT"},
        {0, "", "", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        // A new item for each row keeps fields of the previous row from leaking into the next.
        tagSemanticItem item;
        item.typeCode = c.code;
        item.typeName = QString::fromLatin1(c.typeName);
        item.fullTypeText = QString::fromLatin1(c.fullText);
        item.dimCount = c.dims;
        item.isElement = c.element;
        item.isPointer = c.pointer;
        EXPECT_EQ(access->typeInString(item), QString::fromLatin1(c.shown)) << c.shown;
    }
}

// Bit types are BIT, BOOL, BYTE, WORD, DWORD and LWORD, whose codes are not contiguous: 2005 to
// 2012 between them are integers, so a plain range test would be wrong.
TEST_F(TypeCodes, TypeGroups)
{
    for (unsigned int code : {12u, 2000u, 2002u, 2003u, 2004u, 2013u})
        EXPECT_TRUE(access->isAnyBitType(code)) << code;
    for (unsigned int code : {2005u, 2007u, 2012u, 2014u, 2017u, 0u})
        EXPECT_FALSE(access->isAnyBitType(code)) << code;
    for (unsigned int code : {2018u, 2019u, 2020u, 2021u})
        EXPECT_TRUE(access->isTimeType(code)) << code;
    // STRING (2017) and structured types (2022) lie directly outside the time codes 2018 to 2021
    // and pin both ends of that range.
    EXPECT_FALSE(access->isTimeType(2017));
    EXPECT_FALSE(access->isTimeType(2022));
    EXPECT_TRUE(access->isSameTimeType(2020, 2020));
    EXPECT_FALSE(access->isSameTimeType(2020, 2021));
    // Equal codes are not enough: INT with INT is false because neither is a time type.
    EXPECT_FALSE(access->isSameTimeType(2007, 2007));
}

}  // namespace

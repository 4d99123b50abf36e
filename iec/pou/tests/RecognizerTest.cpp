/*
 * Feeds short pieces of source text to the recogniser in the context of a chosen POU and checks
 * the kind of data found, the IEC type, the detail record and the error messages. A shared fixture
 * builds a sample project before each test and wraps one recognition in run(), which leaves its
 * results in found and record. Every run replaces both, so a test has to read them before it
 * starts the next one. Some tests go around run() and call the POU's own entry points, the token
 * constructor or the static check of initial values.
 */
#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include "TargetScope.h"
#include "TestPou.h"
#include "TestPrint.h"

#include <lexer/VPFlexLexer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Holds the project and the results of the latest run. gtest creates a new fixture object for each
// test, so nothing in these members carries over from one test to another.
class Recognizer : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use main without
    // checking it again.
    void SetUp() override
    {
        project = iectest::buildProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        main = iectest::iecPou(*project, QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
    }

    // Recognises text in a POU; found is preset to a marker.
    bool run(CIECPOU* pou, const QString& text)
    {
        // Without the preset, a run that leaves found alone could not be told from one that sets
        // it to null. Both happen: rejected texts keep the marker, while "arr[i,2]" succeeds with
        // null.
        found = marker();
        // A new record per run keeps messages from piling up across runs. It also destroys the
        // previous record, so detail pointers such as GetVariableInfo() have to be fetched again
        // after every run.
        record.reset(new CElementTextInfo);
        CRecognizeData r(text, pou, found, record.get());
        return r.RecognizeData();
    }
    QString firstError() const
    {
        // value(0) yields an empty string for an empty list, so this can be streamed into a
        // failure message even when no error was recorded.
        return record->GetErrorStringList().value(0);
    }
    // Finds the expected variable independently of the recogniser, so that a test can compare
    // pointers and not just names.
    CBaseDB* var(CIECPOU* pou, const QString& name)
    {
        CBaseDB* v = nullptr;
        // The local lookup comes first, the same precedence that LocalWinsOverGlobal expects of
        // the recogniser.
        if (!pou->LookupLocalVar(name, v))
            pou->LookupGlobalVar(name, v);
        return v;
    }
    // An address that is neither null nor a real object. It may only be compared, never
    // dereferenced.
    static CBaseDB* marker() { return reinterpret_cast<CBaseDB*>(quintptr(0x10)); }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CIECPOU* main = nullptr;
    CBaseDB* found = nullptr;
    std::unique_ptr<CElementTextInfo> record;
};

TEST_F(Recognizer, EmptyText)
{
    EXPECT_FALSE(run(main, QString()));
    EXPECT_EQ(record->GetTextType(), TextType::Nothing);
    EXPECT_EQ(record->GetErrorStringList(), QStringList{QStringLiteral("缺少数据")});
    // The output variable is left alone on failure, so a caller must go by the return value and
    // not by found.
    EXPECT_EQ(found, marker());
}

// For "fb1.Q" the record keeps both ends of the access: container is the instance fb1, while db
// and found are the member Q. The IEC type is that of the member.
TEST_F(Recognizer, MemberOfAnInstance)
{
    ASSERT_TRUE(run(main, QStringLiteral("fb1.Q"))) << firstError().toStdString();
    const CTextInfoVariable* link = record->GetVariableInfo();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->accessKind, AccessKind::Member);
    EXPECT_EQ(link->container, var(main, QStringLiteral("fb1")));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), QStringLiteral("Q"));
    EXPECT_EQ(link->db, found);
    EXPECT_EQ(link->GetFatherVarName(), QStringLiteral("fb1"));
    EXPECT_EQ(record->GetIECType(), DT_BOOL);
}

// A variable reached through its program's name counts as global, and its father name is the whole
// "P1.v", whereas "fb1.Q" gives only the part before the dot.
TEST_F(Recognizer, ProgramVariableByQualifiedName)
{
    ASSERT_TRUE(run(main, QStringLiteral("P1.v"))) << firstError().toStdString();
    const CTextInfoVariable* link = record->GetVariableInfo();
    EXPECT_EQ(link->accessKind, AccessKind::ProgramVar);
    EXPECT_EQ(link->programName, QStringLiteral("P1"));
    EXPECT_EQ(link->isGlobal, 1u);
    EXPECT_EQ(link->GetFatherVarName(), QStringLiteral("P1.v"));

    // The program name alone is no data: without a variable after it, "P1" is reported as an
    // undefined identifier.
    EXPECT_FALSE(run(main, QStringLiteral("P1")));
    EXPECT_EQ(record->GetTextType(), TextType::Undefined);
    EXPECT_EQ(firstError(), QStringLiteral("标识符'P1'未定义"));
}

// The same text gives different results depending on the POU it is read in: "P1.t" is invalid in
// Main but accepted in P1 itself and in P1's action ACT.
TEST_F(Recognizer, TemporaryOfAnotherProgram)
{
    EXPECT_FALSE(run(main, QStringLiteral("P1.t")));
    EXPECT_EQ(record->GetTextType(), TextType::Invalid);
    EXPECT_EQ(record->GetErrorStringList(), QStringList{QStringLiteral("无效数据'P1.t'")});
    EXPECT_TRUE(run(iectest::iecPou(*project, QStringLiteral("P1")), QStringLiteral("P1.t")));
    CIECPOU* action = iectest::iecPou(*project, QStringLiteral("P1.ACT"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(run(action, QStringLiteral("P1.t"))) << record->GetErrorStringList().join(QLatin1Char('|')).toStdString();
}

// Constant subscripts lead to one definite element, so found must be the very object that
// GetMember({1, 2}) returns.
TEST_F(Recognizer, ArrayElements)
{
    ASSERT_TRUE(run(main, QStringLiteral("arr[1,2]"))) << firstError().toStdString();
    auto* arr = qobject_cast<CArrayDB*>(var(main, QStringLiteral("arr")));
    ASSERT_NE(arr, nullptr);
    CBaseDB* element = nullptr;
    ASSERT_TRUE(arr->GetMember({1, 2}, element));
    EXPECT_EQ(found, element);
    const CTextInfoVariable* link = record->GetVariableInfo();
    EXPECT_EQ(link->accessKind, AccessKind::ArrayElement);
    EXPECT_EQ(link->container, arr);
    EXPECT_EQ(link->subscripts->size(), 2);
    EXPECT_EQ(link->elementType, QStringLiteral("INT"));

    // With a variable subscript the element is not known in advance. The run still succeeds, but
    // found becomes null and db points to the array's first child, so success does not promise a
    // usable found.
    ASSERT_TRUE(run(main, QStringLiteral("arr[i,2]"))) << firstError().toStdString();
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(record->GetVariableInfo()->db, arr->GetChild(0));
    EXPECT_EQ(record->GetVariableInfo()->subscripts->at(0)->GetTextType(), TextType::Variable);
}

// Each row is one text, a message that must be among those recorded, and the resulting text type.
// Most end as Invalid; a reserved word and an unknown bare name keep types of their own.
TEST_F(Recognizer, RejectedTextsAndTheirMessages)
{
    struct Case {
        const char* text;
        const char* message;
        int textType;
    };
    const Case cases[] = {
        {"arr[1,]", " ','后缺少数组下标", TextType::Invalid},
        {"a1[1 2]", " '1'后缺少','", TextType::Invalid},
        {"a1[1.5]", "只有整型数据可以作为数组下标'1.5'", TextType::Invalid},
        {"a1[1", "缺少与'['匹配的']'", TextType::Invalid},
        {"a1[5]", "下标:'5'超过对应数组定义范围", TextType::Invalid},
        {"a1[1]x", "非预期的字符（串）'x'", TextType::Invalid},
        {"arr[1]", "数组变量'arr'引用维数与定义不符", TextType::Invalid},
        {"5 6", "常量'5'后面不能出现其他信息", TextType::Invalid},
        {"IF", "程序保留字不能作为数据输入", TextType::ReservedWord},
        {"nothere", "标识符'nothere'未定义", TextType::Undefined},
        {"pt.z", " 'z'不是类型'Point'的成员", TextType::Invalid},
        {"i.x", "只有结构体和功能块变量后面可以接 '.'", TextType::Invalid},
        {"i[1]", "只有数组变量后面可以接 '['", TextType::Invalid},
        {"Red x", "非预期的字符（串）'x'", TextType::Invalid},
        {"i (* c *)", "无效数据'i (* c *)'", TextType::Invalid},
        {"i\nj", "无效数据'i\nj'", TextType::Invalid},
        // The address message is replaced: '%' makes the whole text invalid.
        {"%MW10 x", "无效数据'%MW10 x'", TextType::Invalid},
        {"a1[nothere]", "标识符'nothere'未定义", TextType::Invalid},
        {"INT#32768", "常量超出数据类型所能表示范围", TextType::Invalid},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_FALSE(run(main, text)) << c.text;
        // Only membership is checked, so a text may record further messages beside the expected
        // one.
        EXPECT_TRUE(record->GetErrorStringList().contains(QString::fromUtf8(c.message)))
            << c.text << ": " << record->GetErrorStringList().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(record->GetTextType(), c.textType) << c.text;
        // An Invalid record must carry no detail. The condition leaves the other types out,
        // because a reserved word does keep its detail, as the checks after the loop show.
        EXPECT_FALSE(record->HasDetail() && record->GetTextType() == TextType::Invalid) << c.text;
        EXPECT_EQ(found, marker()) << c.text;
    }
    // The record now belongs to the last row of the table, so each text whose detail matters is
    // run again.
    run(main, QStringLiteral("a1[nothere]"));
    // The unknown name is collected even though it sits inside a subscript and the text as a whole
    // is Invalid, not Undefined.
    EXPECT_EQ(record->GetUndefineStringList(), QStringList{QStringLiteral("nothere")});
    run(main, QStringLiteral("IF"));
    ASSERT_NE(record->GetReservedWordInfo(), nullptr);
    EXPECT_EQ(record->GetReservedWordInfo()->wordClass, 0u);
    run(main, QStringLiteral("int_to_real"));
    ASSERT_NE(record->GetReservedWordInfo(), nullptr);
    EXPECT_EQ(record->GetReservedWordInfo()->wordClass, 4u);
}

TEST_F(Recognizer, AcceptedConstantsAddressesAndNames)
{
    // A named local, so the target setting lasts until the end of the test and covers the runs
    // after the loop too.
    iectest::TargetScope target(0);
    struct Case {
        const char* text;
        int textType;
        int iecType;
    };
    // Untyped numbers take a type that fits their value: -5 becomes SINT, while 256 is one more
    // than 8 bits can hold and becomes WORD. Blanks around a constant are accepted, and so is a
    // sign both before and after the type prefix.
    const Case cases[] = {
        {"-5", TextType::Const, DT_SINT},
        {"16#FF", TextType::Const, DT_BYTE},
        {"  256 ", TextType::Const, DT_WORD},
        {"t#5s", TextType::Const, DT_TIME},
        {"TIME#1h", TextType::Const, DT_TIME},
        {"-REAL#-1.5", TextType::Const, DT_REAL},
        {"'abc'", TextType::StringConst, DT_STRING},
        {"%IX0.3", TextType::DirectAddress, DT_BIT},
        {"%MW10", TextType::DirectAddress, DT_WORD},
        {"Red", TextType::EnumConst, DT_ENUM},
        {"pt.x", TextType::Variable, DT_INT},
        {"a1[c]", TextType::Variable, DT_INT},
        {"fb1.m.y", TextType::Variable, DT_INT},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(run(main, QString::fromUtf8(c.text))) << c.text << ": " << firstError().toStdString();
        EXPECT_EQ(record->GetTextType(), c.textType) << c.text;
        EXPECT_EQ(record->GetIECType(), c.iecType) << c.text;
    }
    run(main, QStringLiteral("%IX0.3"));
    EXPECT_EQ(record->GetDirectAddressInfo()->offset, 0);
    EXPECT_EQ(record->GetDirectAddressInfo()->bit, 3);
    run(main, QStringLiteral("Red"));
    // Upper-casing keeps the check independent of how the type name is spelled in the record.
    EXPECT_EQ(record->GetEnumConstInfo()->typeName.toUpper(), QStringLiteral("COLOR"));
    EXPECT_EQ(record->GetEnumConstInfo()->value, 0);
}

// isGlobal tells where the name was found: FbLd has its own "shared", which gives 0, while "g" is
// found only in the global variables and gives 1.
TEST_F(Recognizer, LocalWinsOverGlobal)
{
    CIECPOU* fb = iectest::iecPou(*project, QStringLiteral("FbLd"));
    ASSERT_NE(fb, nullptr);
    ASSERT_TRUE(run(fb, QStringLiteral("shared")));
    EXPECT_EQ(record->GetVariableInfo()->isGlobal, 0u);
    EXPECT_EQ(record->GetIECType(), DT_BOOL);
    ASSERT_TRUE(run(fb, QStringLiteral("g")));
    EXPECT_EQ(record->GetVariableInfo()->isGlobal, 1u);
}

// Inside a transition the word "trans" stands for its result variable. Both the variable and the
// recorded text take the generated name, here VP_SEQ_T1 for the POU SEQ.T1.
TEST_F(Recognizer, TransitionResultName)
{
    CIECPOU* transition = iectest::iecPou(*project, QStringLiteral("SEQ.T1"));
    ASSERT_NE(transition, nullptr);
    CElementTextInfo r;
    CBaseDB* db = nullptr;
    transition->RecognizeData(QStringLiteral("trans"), &r, db);
    EXPECT_EQ(r.GetTextType(), TextType::Variable);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetName(), QStringLiteral("VP_SEQ_T1"));
    EXPECT_EQ(r.GetText(), QStringLiteral("VP_SEQ_T1"));
}

TEST_F(Recognizer, OverOneLexerToken)
{
    tagLexicalToken token{};
    // Four bytes hold "arr" and its terminating zero. The test allocates the text and frees it
    // itself.
    token.text = static_cast<char*>(std::malloc(4));
    std::memcpy(token.text, "arr", 4);
    token.code = 256;
    token.line = 3;
    CElementTextInfo r;
    CBaseDB* db = nullptr;
    {
        // The inner block ends the recogniser's life before the token text is freed. The record is
        // read only after that, so it must hold its own copy of the text.
        CRecognizeData rec(&token, main, db, &r);
        EXPECT_TRUE(rec.RecognizeData());
    }
    std::free(token.text);
    EXPECT_EQ(r.GetText(), QStringLiteral("arr"));
    EXPECT_EQ(db, var(main, QStringLiteral("arr")));
}

// The return value is false for both texts, yet the record is filled in: "i" is still classified
// as a variable. False therefore does not mean that the text was not recognised.
TEST_F(Recognizer, FormulaEntryWithoutRecipes)
{
    CElementTextInfo r;
    CBaseDB* db = nullptr;
    EXPECT_FALSE(main->IsformulaRecognizeData(QStringLiteral("i"), &r, db));
    EXPECT_EQ(r.GetTextType(), TextType::Variable);
    EXPECT_FALSE(main->IsformulaRecognizeData(QStringLiteral("a:b"), &r, db));
    EXPECT_EQ(r.GetTextType(), TextType::Undefined);
}

}  // namespace

namespace {

TEST_F(Recognizer, InitialValues)
{
    iectest::TargetScope target(0);
    struct Case {
        const char* value;
        const char* type;
        bool ok;
    };
    // A value must be a constant that fits the declared type: 256 exceeds the 255 of a BYTE, and
    // 16#FFFF is 65535, above the 32767 of an INT. A variable name, an empty value, an empty type
    // and a plain number for a structure are refused, and so is the STRING literal.
    const Case cases[] = {
        {"16#FF", "BYTE", true},  {"256", "BYTE", false},  {"T#1s", "TIME", true},   {"t#1s", "TIME", true},
        {"Red", "Color", true},   {"Red", "INT", false},   {"1", "BOOL", true},      {"2", "BOOL", false},
        {"16#FFFF", "INT", false}, {"1.5", "REAL", true},  {"1.5", "DINT", false},   {"5", "", false},
        {"", "INT", false},       {"5", "-1", false},      {"i", "INT", false},      {"'abc'", "STRING", false},
        {"LINT#-5", "LINT", true}, {"D#1970-01-01", "DATE", true}, {"5", "Point", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecognizeData::IsInitValueRight(QString::fromUtf8(c.value), QString::fromUtf8(c.type)), c.ok)
            << c.value << " for " << c.type;
}

}  // namespace

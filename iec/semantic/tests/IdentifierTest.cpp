// What identifiers are and the items they get, with the error records of
// the undefined ones.
#include "SemanticTestSupport.h"

namespace {

using semtest::Token;

// Adds one-token typing to the shared fixture: type() hands a token built by hand to
// identifierType, so no source text has to be parsed first.
class Identifiers : public semtest::AnalyserTest {
protected:
    // Each call replaces the record, so after it `record` speaks of the latest name alone; read it
    // before typing another. The line number passed here is the one that turns up in the error
    // texts.
    bool type(const QString& name, tagSemanticItem& item, bool pin = false, int line = 1)
    {
        Token t(vp::lex::Identifier, name, line);
        record.reset(new CElementTextInfo);
        return access->identifierType(t.token, item, record.get(), pin);
    }

    std::unique_ptr<CElementTextInfo> record;
};

TEST_F(Identifiers, VariablesOfEveryForm)
{
    struct Case {
        const char* name;
        unsigned int code;
        const char* typeName;
        const char* fullText;
        int dims, dim1, dim2;
        bool enumVar, pointer, writable;
    };
    // An array carries the type code of its elements: arr2 is 3 by 4 INTs, so it gives 2007 like
    // plain i, with dims 2, dim1 3 and dim2 4. For ac the elements are COLOR, so the enumeration
    // name and flag are set along with the array text. A one-dimensional array leaves dim2 at 0.
    const Case cases[] = {
        {"b", 2002, "", "", 0, 0, 0, false, false, true},
        {"i", 2007, "", "", 0, 0, 0, false, false, true},
        {"g", 2007, "", "", 0, 0, 0, false, false, true},
        {"k", 2007, "", "", 0, 0, 0, false, false, false},
        {"s", 2017, "STRING(20)", "", 0, 0, 0, false, false, true},
        {"c", 2023, "COLOR", "", 0, 0, 0, true, false, true},
        {"pt", 2022, "POINT", "", 0, 0, 0, false, false, true},
        {"fb1", 2022, "MYFB", "", 0, 0, 0, false, false, true},
        {"p", 2007, "", "", 0, 0, 0, false, true, true},
        {"a10", 2007, "", "ARRAY[1..10] OF INT", 1, 10, 0, false, false, true},
        {"arr2", 2007, "", "ARRAY[1..3,1..4] OF INT", 2, 3, 4, false, false, true},
        {"ac", 2023, "COLOR", "ARRAY[1..5] OF COLOR", 1, 5, 0, true, false, true},
    };
    for (const Case& c : cases) {
        tagSemanticItem item;
        ASSERT_TRUE(type(QString::fromLatin1(c.name), item)) << c.name;
        EXPECT_EQ(item.typeCode, c.code) << c.name;
        EXPECT_EQ(item.typeName, QString::fromLatin1(c.typeName)) << c.name;
        // Blanks are dropped on both sides but only the actual text is upper-cased, so expected
        // texts in the table must be written in capitals.
        EXPECT_EQ(item.fullTypeText.toUpper().remove(' '), QString::fromLatin1(c.fullText).remove(' ')) << c.name;
        EXPECT_EQ(item.dimCount, c.dims) << c.name;
        EXPECT_EQ(item.dim1Size, c.dim1) << c.name;
        EXPECT_EQ(item.dim2Size, c.dim2) << c.name;
        EXPECT_EQ(item.isEnumVar, c.enumVar) << c.name;
        EXPECT_EQ(item.isPointer, c.pointer) << c.name;
        EXPECT_EQ(item.isWritable, c.writable) << c.name;
        EXPECT_EQ(item.text, QString::fromLatin1(c.name));
    }
    // Errors pile up in the POU across the loop, so this one check covers every name in the table.
    EXPECT_TRUE(pou->GetErrorList().isEmpty());
    EXPECT_TRUE(access->noError());
}

TEST_F(Identifiers, ThreeDimensionsKeepTheElementCounts)
{
    tagSemanticItem item;
    // 11 and 12 are markers, not sizes of arr3. They must come back unchanged: three dimensions
    // set dimCount but write neither size, unlike arr2 above, which fills both.
    item.dim1Size = 11;
    item.dim2Size = 12;
    ASSERT_TRUE(type(QStringLiteral("arr3"), item));
    EXPECT_EQ(item.dimCount, 3);
    EXPECT_EQ(item.dim1Size, 11);
    EXPECT_EQ(item.dim2Size, 12);
}

TEST_F(Identifiers, StructuredVariablesBecomeTheNextOwner)
{
    tagSemanticItem item;
    ASSERT_TRUE(type(QStringLiteral("pt"), item));
    EXPECT_EQ(access->varDB(), var(QStringLiteral("pt")));
    // Typing a scalar has to reset varDB. If pt stayed there, a member name that follows could be
    // looked up in the wrong variable.
    ASSERT_TRUE(type(QStringLiteral("i"), item));
    EXPECT_EQ(access->varDB(), nullptr);
}

TEST_F(Identifiers, EnumerationConstants)
{
    tagSemanticItem item;
    ASSERT_TRUE(type(QStringLiteral("Green"), item));
    EXPECT_EQ(item.typeCode, 2023u);
    EXPECT_EQ(item.typeName, QStringLiteral("COLOR"));
    // The constant Green and the variable c share code 2023 and type name COLOR; isEnumVar is what
    // tells them apart.
    EXPECT_FALSE(item.isEnumVar);
    EXPECT_EQ(access->enumTypeName(), QStringLiteral("COLOR"));
    EXPECT_EQ(access->enumValue(), 1);
    ASSERT_TRUE(type(QStringLiteral("High"), item));
    // The value is kept in the parser, not in the item, and the next constant overwrites it:
    // Green's 1 has become 200. Whoever needs it must read it before another constant is typed.
    EXPECT_EQ(access->enumValue(), 200);
}

TEST_F(Identifiers, ProgramAndFunctionNames)
{
    tagSemanticItem item;
    ASSERT_TRUE(type(QStringLiteral("PRG1"), item));
    EXPECT_TRUE(item.isProgramName);
    EXPECT_EQ(record->GetTextType(), TextType::PrgPOUName);
    // The text type alone marks the name here; no detail is attached to the record, so code that
    // handles program names cannot count on one.
    EXPECT_FALSE(record->HasDetail());

    tagSemanticItem fun;
    ASSERT_TRUE(type(QStringLiteral("FunD"), fun));
    EXPECT_TRUE(fun.isProgramName);  // a POU name like a program's
    EXPECT_FALSE(fun.isFunctionName);

    // A function block's name is no operand.
    tagSemanticItem block;
    EXPECT_FALSE(type(QStringLiteral("MyFB"), block, false, 6));
    ASSERT_EQ(pou->GetErrorList().size(), 1);
    // The message quotes the name as the token spells it, 'MyFB', whereas the item of a variable
    // of this type holds 'MYFB'.
    EXPECT_EQ(pou->GetErrorList().first()->GetErrorContent(), QStringLiteral("行号6标识符 'MyFB' 未定义"));
}

TEST_F(Identifiers, UndefinedNamesOnAnSTPou)
{
    tagSemanticItem item;
    EXPECT_FALSE(type(QStringLiteral("q"), item, false, 3));
    ASSERT_EQ(pou->GetErrorList().size(), 1);
    const CError* e = pou->GetErrorList().first();
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("行号3标识符 'q' 未定义"));
    EXPECT_EQ(e->GetErrorIndex(), 2501);
    EXPECT_FALSE(e->IsWarning());
    EXPECT_EQ(e->GetElementPosition().GetModuleType(), vp::ModuleType::STText);
    EXPECT_EQ(e->GetElementPosition().GetModuleName(), QStringLiteral("Main"));
    EXPECT_EQ(e->GetElementPosition().GetValue1(), 3);
    EXPECT_FALSE(access->noError());
    // noError and hasError are separate states, not opposites: an undefined name clears the first
    // and leaves the second unset.
    EXPECT_FALSE(access->hasError());
}

TEST_F(Identifiers, UndefinedNamesOnAnSFCPou)
{
    auto* sfc = semtest::stPou(*project, QStringLiteral("SEQ"));
    // The fixture's parser reports on Main, so this POU needs one of its own. Errors go to the
    // list of the POU given here, and their position bears its name.
    CIECParse other(sfc);
    Token t(256, QStringLiteral("q"), 2);
    CElementTextInfo info;
    tagSemanticItem item;
    EXPECT_FALSE(CIECParseTestAccess(other).identifierType(t.token, item, &info, false));
    ASSERT_EQ(sfc->GetErrorList().size(), 1);
    const CError* e = sfc->GetErrorList().first();
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("行号2标识符 'q' 未定义"));
    EXPECT_EQ(e->GetErrorIndex(), 2501);
    // The same error 2501 is placed under ILText for this POU, where Main's is placed under
    // STText.
    EXPECT_EQ(e->GetElementPosition().GetModuleType(), vp::ModuleType::ILText);
    EXPECT_EQ(e->GetElementPosition().GetModuleName(), QStringLiteral("SEQ"));
    EXPECT_EQ(e->GetElementPosition().GetValue1(), 2);
}

TEST_F(Identifiers, ReservedWordsOnlyAsCallNames)
{
    tagSemanticItem item;
    EXPECT_FALSE(type(QStringLiteral("ABS"), item, false, 4));
    ASSERT_EQ(pou->GetErrorList().size(), 1);
    EXPECT_EQ(pou->GetErrorList().first()->GetErrorContent(), QStringLiteral("行号4标识符 'ABS' 未定义"));
    // callName is parser state set by hand here. With it on, ABS is accepted, though the same word
    // was refused just before; the error count below stays at 1, so neither accepted name adds a
    // report.
    access->callName() = true;
    EXPECT_TRUE(type(QStringLiteral("ABS"), item));
    EXPECT_TRUE(type(QStringLiteral("INT_TO_REAL"), item));
    EXPECT_EQ(pou->GetErrorList().size(), 1);
}

TEST_F(Identifiers, FormalParametersOfTheCalledInstance)
{
    tagSemanticItem item;
    // The called instance must be set before a parameter is typed with pin true, since cnt and Q
    // are found through fb1. They differ in pinClass: 0 for cnt, 1 for Q.
    access->calleeDB() = var(QStringLiteral("fb1"));
    ASSERT_TRUE(type(QStringLiteral("cnt"), item, true));
    EXPECT_EQ(item.typeCode, 2007u);
    EXPECT_EQ(item.pinClass, 0);
    EXPECT_EQ(record->GetTextType(), TextType::Variable);
    ASSERT_TRUE(type(QStringLiteral("Q"), item, true));
    EXPECT_EQ(item.pinClass, 1);
    EXPECT_TRUE(pou->GetErrorList().isEmpty());

    tagSemanticItem outside;
    // The test leaves calleeDB on fb1, so the pin flag makes the difference: with it false, the
    // same cnt is an undefined name.
    EXPECT_FALSE(type(QStringLiteral("cnt"), outside, false, 9));
    ASSERT_EQ(pou->GetErrorList().size(), 1);
    EXPECT_EQ(pou->GetErrorList().first()->GetErrorContent(), QStringLiteral("行号9标识符 'cnt' 未定义"));
}

TEST_F(Identifiers, VariablesOfADeletedType)
{
    // The type goes; the variable stays as a declaration of no type.
    CStation* station = project->station();
    station->UserTypes().Remove(QStringLiteral("Doomed"), true);
    station->RebindAllVariables();
    CBaseDB* gone = var(QStringLiteral("gone"));
    // These two asserts guard the set-up. Without a variable that outlived its type, the checks
    // below would exercise the plain undefined-name case instead.
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(gone->GetTypeID(), vp::TypeId::Gone);

    tagSemanticItem item;
    EXPECT_FALSE(type(QStringLiteral("gone"), item, false, 5));
    // The item is filled in although the call fails: it gets code 2024, and the error is 2668
    // rather than the 2501 of an unknown name.
    EXPECT_EQ(item.typeCode, 2024u);
    EXPECT_EQ(item.dimCount, 0);
    ASSERT_EQ(pou->GetErrorList().size(), 1);
    const CError* e = pou->GetErrorList().first();
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("行号5变量 'gone' 所属的类型不存在"));
    EXPECT_EQ(e->GetErrorIndex(), 2668);
    // A member access on it is refused without a second report.
    EXPECT_FALSE(access->structSemItem(item, QStringLiteral("v")));
    EXPECT_EQ(pou->GetErrorList().size(), 1);
}

TEST_F(Identifiers, RecordlessLookupOnlyPreparesTheItem)
{
    Token t(256, QStringLiteral("q"));
    tagSemanticItem item;
    // Leftovers of an earlier use, which the call must clear so that an item can be used again.
    item.typeName = QStringLiteral("old");
    item.dimCount = 2;
    item.isPointer = true;
    // This q is refused with an error when a record is passed. With none, the answer is true, so
    // it says nothing about whether the name exists.
    EXPECT_TRUE(access->identifierType(t.token, item, nullptr, false));
    EXPECT_EQ(item.text, QStringLiteral("q"));
    EXPECT_TRUE(item.typeName.isEmpty());
    EXPECT_EQ(item.dimCount, 0);
    EXPECT_FALSE(item.isPointer);
    EXPECT_TRUE(pou->GetErrorList().isEmpty());
}

}  // namespace

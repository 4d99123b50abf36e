// What recognition leaves behind for the elements, row by row: the variable
// object of an array access (the element itself for constant subscripts, the
// array's element prototype for computed ones, the array for the whole
// array), the instance object of a block box reached through a structure or
// an array, and the STRING temporaries the boxes declare.
#include "LDBoxTestSupport.h"

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <ladder/LDHelpers.h>
#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

struct ElementRecognition : ::testing::Test {
    vp::test::ProjectBuilder project;
    CLDPOU* p1 = nullptr;
    CArrayDB* arr = nullptr;
    void SetUp() override
    {
        project.type(QStringLiteral("TYPE Holder : STRUCT FB1 : Fb; END_STRUCT END_TYPE"))
            .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT IN1 : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
                 QString(), vp::PouLang::LD)
            .pou(QStringLiteral("PROGRAM P1 VAR S : Holder; ARR : ARRAY[0..3] OF BOOL; FBS : ARRAY[0..2] OF Fb; "
                                "I : INT; T1 : Fb; END_VAR"),
                 QString(), vp::PouLang::LD);
        ASSERT_TRUE(project.ok()) << project.errors().join('\n').toStdString();
        p1 = ldtest::ldPou(project, QStringLiteral("P1"));
        ASSERT_NE(p1, nullptr);
        CElementTextInfo info;
        QString error;
        ASSERT_TRUE(RecognizeElementText(QStringLiteral("ARR"), p1, &info, error)) << error.toStdString();
        ASSERT_NE(info.GetVariableInfo(), nullptr);
        arr = qobject_cast<CArrayDB*>(info.GetVariableInfo()->db);
        ASSERT_NE(arr, nullptr);
    }
};

}  // namespace

// The variable object an array access is recognised as: a contact on it is
// monitored, checked and compiled against that object.
TEST_F(ElementRecognition, ArrayAccessesGiveTheirElementOrItsPrototype)
{
    CBaseDB* element2 = nullptr;
    ASSERT_TRUE(arr->GetMember({2}, element2) && element2);
    struct Row {
        const char* text;
        int accessKind;
        CBaseDB* object;
    };
    const Row rows[] = {
        {"ARR", AccessKind::Root, arr},               // the whole array stays the array
        {"ARR[2]", AccessKind::ArrayElement, element2},  // a constant subscript names the element
        {"ARR[I]", AccessKind::ArrayElement, arr->GetChild(0)},  // a computed one the element prototype
    };
    for (const Row& r : rows) {
        CElementTextInfo info;
        QString error;
        ASSERT_TRUE(RecognizeElementText(QLatin1String(r.text), p1, &info, error)) << r.text << error.toStdString();
        const CTextInfoVariable* v = info.GetVariableInfo();
        ASSERT_NE(v, nullptr) << r.text;
        EXPECT_EQ(v->accessKind, r.accessKind) << r.text;
        EXPECT_EQ(v->db, r.object) << r.text;
        EXPECT_NE(v->db, nullptr) << r.text;
    }
    // Outside the bounds there is no element: refused with the recogniser's
    // first error, and the record is left empty.
    CElementTextInfo info;
    QString error;
    EXPECT_FALSE(RecognizeElementText(QStringLiteral("ARR[4]"), p1, &info, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(info.GetVariableInfo(), nullptr);
}

// A block box's instance object is the declaration of the instance its text
// names, wherever that instance lives; its pins are the members of it.
TEST_F(ElementRecognition, ABoxInstanceIsTheNamedInstanceWhereverItLives)
{
    CBaseDB* fbs1 = nullptr;
    CElementTextInfo whole;
    QString error;
    ASSERT_TRUE(RecognizeElementText(QStringLiteral("FBS"), p1, &whole, error));
    auto* fbs = qobject_cast<CArrayDB*>(whole.GetVariableInfo()->db);
    ASSERT_NE(fbs, nullptr);
    ASSERT_TRUE(fbs->GetMember({1}, fbs1) && fbs1);

    struct Row {
        const char* instance;
        const char* name;  // of the instance object
        CBaseDB* object;   // when known up front
    };
    const Row rows[] = {
        {"T1", "T1", nullptr},
        {"S.FB1", "FB1", nullptr},
        {"FBS[1]", nullptr, fbs1},
    };
    for (const Row& r : rows) {
        QString body = QStringLiteral("<Fb:%1 ~EN IN1 | ~ENO Q> => ARR[1]").arg(QLatin1String(r.instance));
        ASSERT_TRUE(ldtest::buildSyncedBody(p1, {body}, &error)) << r.instance << error.toStdString();
        CLDBox* box = nullptr;
        for (CLDElement* e : p1->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e))
                if (!b->IsDetached() && b->GetInstanceName() == QLatin1String(r.instance))
                    box = b;
        ASSERT_NE(box, nullptr) << r.instance;
        // The instance name committed in the editor, which recognises it.
        QString old, kks, comment;
        bool operand = false;
        uchar part = 5;
        ASSERT_TRUE(p1->WriteText(old, QLatin1String(r.instance), box->GetID(), part, 0xFF, operand, kks, comment));
        CBaseDB* instance = box->GetInstanceVar();
        ASSERT_NE(instance, nullptr) << r.instance << error.toStdString();
        if (r.object)
            EXPECT_EQ(instance, r.object) << r.instance;
        if (r.name)
            EXPECT_EQ(instance->GetName(), QLatin1String(r.name)) << r.instance;
        EXPECT_EQ(instance->GetTypeID(), DT_FB) << r.instance;
        CBaseDB* q = box->LookupInstanceMember(QLatin1String(r.instance), QStringLiteral("Q"), p1);
        ASSERT_NE(q, nullptr) << r.instance;
        EXPECT_EQ(q->GetName(), QStringLiteral("Q")) << r.instance;
        EXPECT_EQ(box->LookupInstanceMember(QLatin1String(r.instance), QStringLiteral("NONE"), p1), nullptr);
        EXPECT_EQ(box->LookupInstanceMember(QString(), QStringLiteral("Q"), p1), nullptr);
    }
}

// A STRING temporary takes its length from the text between the first
// parentheses; a text that lacks one of them loses nothing of the number.
TEST_F(ElementRecognition, StringTemporariesTakeTheirLengthFromTheTypeText)
{
    struct Row {
        const char* typeText;
        int length;
    };
    const Row rows[] = {
        {"STRING(80)", 80},
        {"STRING(20)", 20},
        {"STRING(20", 20},
        {"STRING20)", 20},
        {"STRING(120)", 120},
    };
    int id = 40;
    for (const Row& r : rows) {
        ++id;
        ASSERT_TRUE(DeclareIntermediateVar(DT_STRING, id, false, p1, QLatin1String(r.typeText))) << r.typeText;
        CBaseDB* var = nullptr;
        ASSERT_TRUE(p1->LookupTempVarOfBox(MakeTempVarName(QStringLiteral("P1"), id), var) && var) << r.typeText;
        EXPECT_EQ(var->GetType(), QStringLiteral("STRING")) << r.typeText;
        auto* s = qobject_cast<CStringDB*>(var);
        ASSERT_NE(s, nullptr) << r.typeText;
        EXPECT_EQ(s->GetLength(), r.length) << r.typeText;
    }
    p1->ClearTempVars();
}

// What the check says of a contact's or coil's own operand: a text never
// typed ("???"), an emptied one, a non-BOOL variable and a BOOL constant.
TEST(LdOperandChecks, ContactsAndCoilsSayWhatIsWrongWithTheirOperand)
{
    struct Row {
        const char* rung;
        int kind;            // the element whose text is changed
        const char* from;    // its text in the rung
        const char* to;      // the text it is given before the check
        int index;           // 0: the check passes
        const char* detail;  // the record's end; "" for any recognition error
    };
    const Row rows[] = {
        {"A => Y", LDContact, "A", "", 2502, "输入数据无效"},
        {"A => Y", LDOutput, "Y", "", 2502, "没有输出"},
        {"A => Y", LDContact, "A", "???", 2501, ""},
        {"A => Y", LDOutput, "Y", "???", 2501, ""},
        {"A => Y", LDContact, "A", "N", 2502, "只有'BIT'和'BOOL'类型数据可以作为输入"},
        {"A => Y", LDContact, "A", "TRUE", 0, ""},
        {"A => Y", LDOutput, "Y", "BT", 0, ""},
    };
    for (const Row& r : rows) {
        std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
        ASSERT_TRUE(project->ok());
        CLDPOU* pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        CLDElement* e = ldtest::findElement(pou, r.kind, QLatin1String(r.from));
        ASSERT_NE(e, nullptr) << r.from;
        e->SetText(QString::fromUtf8(r.to));
        const QString what = QStringLiteral("%1 -> '%2'").arg(QLatin1String(r.from), QString::fromUtf8(r.to));
        EXPECT_EQ(pou->CheckPOUErrors(), r.index == 0) << what.toStdString();
        const QStringList records = ldtest::recordTexts(pou);
        if (r.index == 0) {
            EXPECT_TRUE(records.isEmpty()) << what.toStdString() << records.join('|').toStdString();
            continue;
        }
        ASSERT_EQ(records.size(), 1) << what.toStdString() << records.join('|').toStdString();
        const QString record = records.first();
        EXPECT_TRUE(record.startsWith(QStringLiteral("%1 0001节 ").arg(r.index))) << record.toStdString();
        const QString detail = QString::fromUtf8(r.detail);
        if (!detail.isEmpty())
            EXPECT_TRUE(record.endsWith(QStringLiteral("：") + detail)) << record.toStdString();
        else
            EXPECT_FALSE(record.endsWith(QStringLiteral("："))) << "a detail follows: " << record.toStdString();
    }
}

// With comments shown, a contact shows the comment of a variable only: a
// constant, an enumeration value, a direct address or a text has none to
// show, whatever comment text it holds.
TEST(LdOperandComments, OnlyVariablesShowAComment)
{
    ldtest::PinnedScreenScale scale;
    auto* options = new COptionsInfo;
    options->InitOptionsValue();
    options->SetIECShowComment(true);
    CGlobalFunc::SetOptionsInfo(options);
    vp::test::ProjectBuilder project;
    project.type(QStringLiteral("TYPE Colour : (Red, Green); END_TYPE"))
        .pou(QStringLiteral("PROGRAM P1 VAR A : BOOL; Y : BOOL; END_VAR"), QString(), vp::PouLang::LD);
    ASSERT_TRUE(project.ok()) << project.errors().join('\n').toStdString();
    CLDPOU* p1 = ldtest::ldPou(project, QStringLiteral("P1"));
    struct Row {
        const char* operand;
        bool shown;
    };
    const Row rows[] = {{"A", true}, {"TRUE", false}, {"Red", false}, {"%IX0.0", false}, {"'abc'", false}};
    for (const Row& r : rows) {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(p1, {QStringLiteral("B => Y")}, &error)) << error.toStdString();
        auto* contact = qobject_cast<CLDContact*>(ldtest::findElement(p1, LDContact, QStringLiteral("B")));
        ASSERT_NE(contact, nullptr);
        // The operand and then a comment committed in the editor.
        for (const auto& [part, text] : {std::pair<uchar, QString>{5, QLatin1String(r.operand)},
                                         {6, QStringLiteral("注释")}}) {
            QString old, kks, comment;
            bool operand = false;
            uchar p = part;
            ASSERT_TRUE(p1->WriteText(old, text, contact->GetID(), p, 0xFF, operand, kks, comment));
        }
        ASSERT_EQ(contact->GetCommentText(), QStringLiteral("注释"));
        ASSERT_TRUE(p1->CalcElementSize());
        ASSERT_TRUE(p1->CalcElementPosition(5, 5));
        EXPECT_EQ(!contact->GetCommentRect().isEmpty(), r.shown) << r.operand;
        p1->Root()->RemoveChild(contact->GetNetworkID());
        p1->CalcRelation();
    }
    CGlobalFunc::SetOptionsInfo(nullptr);
}

// The check's records that stand where a prompt would stop a console
// compile: a coil whose operand is a variable without a declared object, a
// function whose result cannot be held in a temporary, and a jump list
// holding an entry that is no jump. Each fails the check with its record,
// blocks the compile and asks nothing through the UI host.

#include "LDTestSupport.h"

#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <testsupport/ScriptedUiHost.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A jump that also enters an empty entry into the POU's jump list, as an
// element registering itself wrongly would.
class NullRegisteringJump : public CLDJump {
public:
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override
    {
        const bool ok = CLDJump::CheckErrors(errors, warnings, pass, pou);
        pou->JumpList().append(nullptr);
        return ok;
    }
};

// The first element of a kind in the POU's store.
CLDElement* firstOfKind(CLDPOU* pou, int kind)
{
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == kind)
            return e;
    return nullptr;
}

struct Case {
    const char* what;
    // The POU's declaration and its body.
    QString declaration;
    QStringList body;
    // Runs on the built POU before the check.
    std::function<void(CLDPOU*)> prepare;
    // "index content" of each record; empty: the check passes.
    QStringList records;
    // Where the single record points: element kind (-1 none), network ordinal.
    int elementKind;
    int network;
};

QStringList recordsOf(const CLDPOU* pou)
{
    QStringList out;
    for (const CError* e : const_cast<CLDPOU*>(pou)->GetErrorList())
        out << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
    return out;
}

}  // namespace

TEST(CheckRecords, StandInsteadOfPromptsAndBlockTheCompile)
{
    const QString typeText = CError::GetErrorTypeStringByIndex(2502);
    const QList<Case> cases = {
        // An array whose declared type text does not read has no dimensions;
        // its element "Z[]" is a variable text that denotes no object.
        {"coil on an element of an array without dimensions",
         QStringLiteral("PROGRAM P VAR A : BOOL; END_VAR"),
         {"A => Z[]"},
         [](CLDPOU* pou) {
             ASSERT_TRUE(pou->GetLocalVarContainer()->AddVar(
                 new CArrayDB(QStringLiteral("Z"), QStringLiteral("ARRAY OF BOOL")), vp::VarKind::Internal));
         },
         {QStringLiteral("2502 0001节 ") + typeText + QStringLiteral("关联的变量出现了异常")},
         LDOutput,
         1},
        {"function returning a structure", QStringLiteral("FUNCTION F2 : Pt VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {QStringLiteral("2502 函数的返回值类型出现了异常")}, -1, 0},
        {"function returning a block instance", QStringLiteral("FUNCTION F2 : Fb VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {QStringLiteral("2502 函数的返回值类型出现了异常")}, -1, 0},
        {"function returning an array", QStringLiteral("FUNCTION F2 : ARRAY[1..2] OF INT VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {QStringLiteral("2502 函数的返回值类型出现了异常")}, -1, 0},
        {"function returning a type nobody declared",
         QStringLiteral("FUNCTION F2 : NoSuch VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {QStringLiteral("2502 函数的返回值类型出现了异常")}, -1, 0},
        // Results a temporary holds stay clean.
        {"function returning BOOL", QStringLiteral("FUNCTION F2 : BOOL VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => F2", "X1 => RET"}, nullptr, {}, -1, 0},
        {"function returning STRING", QStringLiteral("FUNCTION F2 : STRING VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {}, -1, 0},
        {"function returning an enumeration", QStringLiteral("FUNCTION F2 : Color VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {}, -1, 0},
        {"function returning a pointer", QStringLiteral("FUNCTION F2 : POINTER TO INT VAR_INPUT X1 : BOOL; END_VAR"),
         {"X1 => RET"}, nullptr, {}, -1, 0},
        {"jump list with an empty entry", QStringLiteral("PROGRAM P VAR A : BOOL; B : BOOL; Y : BOOL; END_VAR"),
         {"A => Y", "L1: B => Y"},
         [](CLDPOU* pou) {
             CLDElement* assign = firstOfKind(pou, LDAssign);
             ASSERT_NE(assign, nullptr);
             auto* jump = new NullRegisteringJump;
             jump->SetID(pou->GetNewID());
             jump->SetText(QStringLiteral("L1"));
             pou->SetElement(jump);
             assign->AddChild(jump->GetID(), false);
             pou->CalcRelation();
         },
         {QStringLiteral("3300 逻辑有误--jump")},
         -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vp::test::ScriptedUiHost ui;
        vp::xcg::Arena::reset();
        auto project = ldtest::buildProject();
        project->type(QStringLiteral("TYPE Pt : STRUCT b : BOOL; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Color : (RED, GREEN); END_TYPE"))
            .pou(c.declaration, QString(), vp::PouLang::LD);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        vp::NewXcgSymbolGeneration();
        CPOU* made = project->station()->POUs().InOrder().last();
        auto* pou = qobject_cast<CLDPOU*>(made);
        ASSERT_NE(pou, nullptr);
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, c.body, &error)) << error.toStdString();
        if (c.prepare)
            c.prepare(pou);
        if (HasFatalFailure())
            return;

        const bool clean = c.records.isEmpty();
        EXPECT_EQ(pou->CheckPOUErrors(), clean);
        EXPECT_EQ(pou->IsCheckPassed(), clean);
        EXPECT_EQ(recordsOf(pou).join('\n').toStdString(), c.records.join('\n').toStdString());
        if (!clean) {
            const CError* e = pou->GetErrorList().first();
            EXPECT_FALSE(e->IsWarning());
            const CElementPosition& at = e->GetElementPosition();
            EXPECT_EQ(at.GetModuleName(), pou->GetPOUName());
            short network = 0, element = 0;
            at.GetLDNetworkIDAndElementID(network, element);
            if (c.elementKind >= 0) {
                const CLDElement* target = pou->GetElement(element);
                ASSERT_NE(target, nullptr);
                EXPECT_EQ(target->GetKind(), c.elementKind);
                EXPECT_EQ(target->GetNetworkID(), network);
                EXPECT_EQ(pou->Root()->GetChildID(c.network - 1), network);
            } else {
                EXPECT_EQ(element, 0);
                EXPECT_EQ(network, 0);
            }
        }
        // A failed check blocks the compile before the code generator runs.
        const int sequence = vp::xcg::LastEntrance().sequence;
        EXPECT_EQ(pou->CompilePOU(), clean) << XcgLastError().toStdString();
        if (!clean)
            EXPECT_EQ(vp::xcg::LastEntrance().sequence, sequence);
        EXPECT_TRUE(ui.records().isEmpty());
        for (CPOU* p : project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
    }
}

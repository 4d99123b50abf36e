// Services of the POU base that the editors use beside the code trees: the
// operator catalogue and type promotion, the online registration lists,
// the declaration checks, the XML export frame and the print title block.
#include <iec/CIECPOU.h>
#include <iec/COperatorManager.h>
#include <iec/CPOUDetail.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "TargetScope.h"
#include "TestPou.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VarContainers.h>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using iectest::TargetScope;

// Each test gets its own project, so a test may rename members, add types or switch a block's
// language without another test seeing it. State behind CAppGlobalFunc and CDisplayInfoMgr lies
// outside the project, and a test that changes it has to put it back itself.
class PouServices : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use project and
    // main without checking them again.
    void SetUp() override
    {
        project = iectest::buildProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        main = iectest::iecPou(*project, QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
    }
    // The local lookup comes first, so a local variable hides a global one of the same name. The
    // result starts as null, which is why callers assert on it before they use it.
    CBaseDB* var(CPOU* pou, const char* name)
    {
        CBaseDB* v = nullptr;
        if (!pou->LookupLocalVar(QLatin1String(name), v))
            pou->LookupGlobalVar(QLatin1String(name), v);
        return v;
    }
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CIECPOU* main = nullptr;
};

// Names are matched whatever their case: "and", "Limit" and "int_to_real" are all recognised as
// they stand.
TEST(OperatorCatalogue, FamiliesAndConversionNames)
{
    EXPECT_TRUE(CIECPOU::IsLogicOperators(QStringLiteral("and")));
    EXPECT_FALSE(CIECPOU::IsLogicOperators(QStringLiteral("NAND")));
    EXPECT_TRUE(CIECPOU::IsSelectionOperators(QStringLiteral("Limit")));
    EXPECT_TRUE(CIECPOU::IsBasicMathOperators(QStringLiteral("expt")));
    EXPECT_TRUE(CIECPOU::IsTypeConversionOperator(QStringLiteral("int_to_real")));
    EXPECT_TRUE(CIECPOU::IsTypeConversionOperator(QStringLiteral("TRUNC")));
    // The name has the shape of a conversion, but source and target are the same type, so it does
    // not count as one.
    EXPECT_FALSE(CIECPOU::IsTypeConversionOperator(QStringLiteral("INT_TO_INT")));
    QString source, target;
    CIECPOU::GetTypeConversionOperatorType(QStringLiteral("int_to_real"), source, target);
    EXPECT_EQ(source + QLatin1Char('>') + target, QStringLiteral("INT>REAL"));
    // TRUNC carries no types in its name, so its pair is fixed: REAL as source and DINT as target.
    // Joining both parts with '>' lets one comparison check the two output strings and their
    // order.
    CIECPOU::GetTypeConversionOperatorType(QStringLiteral("Trunc"), source, target);
    EXPECT_EQ(source + QLatin1Char('>') + target, QStringLiteral("REAL>DINT"));
}

// Checks pin counts and pin names together. The name is trimmed and matched without regard to
// case, as " mux " and "shl" show, and conversions such as REAL_TO_INT are answered as well as the
// named operators.
TEST(OperatorCatalogue, Pins)
{
    const struct {
        const char* name;
        int inputs;
        const char* pins;  // joined by blanks, then "OUT"
    } rows[] = {
        {" mux ", 3, "K IN0 IN1"}, {"LIMIT", 3, "MIN IN MAX"}, {"shl", 2, "IN N"},  {"REAL_TO_INT", 1, "IN"},
        {"ADR", 1, "IN"},          {"sizeof", 1, "IN"},        {"EXPT", 2, "IN0 IN1"},
    };
    for (const auto& row : rows) {
        // Lists are appended to.
        QStringList ins{QStringLiteral("x")}, outs{QStringLiteral("y")};
        // Both counts start at -1, a value no row expects, so a call that returned true without
        // setting them would fail the comparison.
        int inputs = -1, outputs = -1;
        ASSERT_TRUE(COperatorManager::GetOperatorInOutPinInfo(QLatin1String(row.name), inputs, outputs, &ins, &outs))
            << row.name;
        EXPECT_EQ(inputs, row.inputs) << row.name;
        EXPECT_EQ(outputs, 1);
        // mid(1) drops the seeded "x". For " mux " the list is x, K, IN0, IN1, which leaves "K IN0
        // IN1" and agrees with the count of 3.
        EXPECT_EQ(ins.mid(1).join(QLatin1Char(' ')), QLatin1String(row.pins)) << row.name;
        EXPECT_EQ(outs, (QStringList{QStringLiteral("y"), QStringLiteral("OUT")}));
    }
    // For an unknown operator the counts are still written: both go from 5 to 0. The input list
    // keeps its one seeded entry, and a null output list is accepted.
    int inputs = 5, outputs = 5;
    QStringList untouched{QStringLiteral("x")};
    EXPECT_FALSE(COperatorManager::GetOperatorInOutPinInfo(QStringLiteral("FOO"), inputs, outputs, &untouched, nullptr));
    EXPECT_EQ(inputs + outputs, 0);
    EXPECT_EQ(untouched.size(), 1);
    // Being extensible is a property of the single operator: MUL can take further inputs and XOR
    // cannot. An empty name gives false.
    EXPECT_TRUE(COperatorManager::CanOperatorAddInput(QStringLiteral("mul")));
    EXPECT_FALSE(COperatorManager::CanOperatorAddInput(QStringLiteral("XOR")));
    EXPECT_FALSE(COperatorManager::CanOperatorAddInput(QString()));
}

TEST(OperatorCatalogue, PromotionByTarget)
{
    // One row is a target setting, a promotion function with its operands, and the expected type
    // id, where -1 means there is no promoted type. The function is a plain pointer, so only
    // lambdas without captures can be stored here.
    struct Row {
        quint8 target;
        bool lreal;
        int (*promote)(int, int);
        int a, b;
        int expected;
    };
    // The four wrappers give functions of different arity one signature. Those for arithmetic and
    // negation ignore the second operand, and the one for the top real type ignores both, so their
    // rows carry 0 in the unused places.
    auto arith = [](int a, int) { return CIECPOU::GetIECDataTypePromoted(a); };
    auto negate = [](int a, int) { return CIECPOU::GetNEGIECDataTypePromoted(a); };
    auto mod = [](int a, int b) { return CIECPOU::GetMODIECDataTypePromoted(a, b); };
    auto top = [](int, int) { return CIECPOU::GetTopRealType(); };
    // The same operand promotes differently by target: SINT becomes DINT on target 0 but INT on
    // target 2, where WORD and REAL stay as they are. MOD looks at both operands, so USINT with
    // SINT gives UDINT on target 0 and UINT on target 2, while a REAL operand gives -1. Negating
    // UDINT gives the signed DINT, and BOOL cannot be negated.
    const Row rows[] = {
        {0, true, arith, DT_SINT, 0, DT_DINT},  {2, true, arith, DT_SINT, 0, DT_INT},
        {2, true, arith, DT_WORD, 0, DT_WORD},  {2, true, arith, DT_REAL, 0, DT_REAL},
        {5, true, arith, DT_INT, 0, DT_DINT},   {3, false, arith, DT_INT, 0, -1},
        {0, true, mod, DT_UINT, DT_LINT, DT_LWORD}, {0, true, mod, DT_INT, DT_UDINT, DT_DINT},
        {2, true, mod, DT_USINT, DT_SINT, DT_UINT}, {0, true, mod, DT_USINT, DT_SINT, DT_UDINT},
        {0, true, mod, DT_REAL, DT_INT, -1},        {0, true, negate, DT_UDINT, 0, DT_DINT},
        {0, true, negate, DT_BOOL, 0, -1},          {2, true, negate, DT_SINT, 0, DT_INT},
        {0, true, top, 0, 0, DT_LREAL},             {2, true, top, 0, 0, DT_REAL},
        {5, false, top, 0, 0, -1},
    };
    for (const Row& row : rows) {
        // The promotion functions take no target argument, so the setting has to be in place
        // before the call. The scope object lives for one pass of the loop, which ends it before
        // the next row sets its own target.
        TargetScope scope(row.target, true, true, row.lreal);
        // The target is cast to int for the message because a quint8 would be printed as a
        // character.
        EXPECT_EQ(row.promote(row.a, row.b), row.expected) << int(row.target) << " " << row.a << " " << row.b;
    }
}

// Follows the reference count of a variable through registration and release. A reset does not
// drop what was just registered; it takes a second one, so a variable that is still shown is not
// dropped from monitoring between two cycles.
TEST_F(PouServices, OnlineRegistrationsAreCounted)
{
    CBaseDB* i = var(main, "i");
    ASSERT_NE(i, nullptr);
    // Two registrations, then two cycles released: back to 0.
    main->AddOnLineVarToList(i);
    main->AddOnLineVarToList(i);
    // Registering the same variable again raises its count instead of being ignored, so both
    // registrations have to be released.
    EXPECT_EQ(i->GetOnlineRefNum(), 2);
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineMonitorList().contains(i));
    main->ResetOnlineRefVar();
    // The first reset leaves the count at 2. The second takes off both registrations at once, and
    // only at 0 does the variable leave the global monitor list.
    EXPECT_EQ(i->GetOnlineRefNum(), 2);
    main->ResetOnlineRefVar();
    EXPECT_EQ(i->GetOnlineRefNum(), 0);
    EXPECT_FALSE(CAppGlobalFunc::GetOnlineMonitorList().contains(i));
    // Structured variables are not registered themselves.
    CBaseDB* pt = var(main, "pt");
    main->AddOnLineVarToList(pt);
    EXPECT_EQ(pt->GetOnlineRefNum(), 0);
    EXPECT_TRUE(main->OnlineLists().monitorVars.isEmpty());
    // The count stops at 0: one decrease too many does not make it negative, which would swallow a
    // later registration.
    CIECPOU::DecreaseVarOnlineRefNum(i);
    EXPECT_EQ(i->GetOnlineRefNum(), 0);
    // A hidden window releases what it showed and stops collecting.
    main->AddOnlineVars2FunLocalVarList(i);
    // The call above raised the count to 1. The first clearing already switches collecting off but
    // still holds that reference, and the second one brings it to 0, the same two steps as with
    // the reset.
    main->ClearInvisibleOnlineVar();
    EXPECT_FALSE(main->IsRecollectOnlineVars());
    EXPECT_EQ(i->GetOnlineRefNum(), 1);
    main->ClearInvisibleOnlineVar();
    EXPECT_EQ(i->GetOnlineRefNum(), 0);
}

// Covers three kinds of monitored text: an array element with a constant index, one with an
// address as index, and a bare bit address. Records and cells are looked up at the station, which
// all POUs of the project share.
TEST_F(PouServices, ArrayMonitorRecords)
{
    CStation* station = project->station();
    // Array monitoring works on text that has been recognised, so RecognizeData fills the record
    // first. The lambda hands out a new object and every caller puts it into a unique_ptr; the
    // variable found on the way is not needed.
    auto recordOf = [this](const QString& text) {
        auto* r = new CElementTextInfo;
        CBaseDB* found = nullptr;
        main->RecognizeData(text, r, found);
        return r;
    };
    // "a1[1]" and "A1[1] " name one record of the station.
    std::unique_ptr<CElementTextInfo> first(recordOf(QStringLiteral("a1[1]")));
    main->AddArrayMonitorInfo(QStringLiteral("a1[1]"), nullptr, first.get());
    main->AddArrayMonitorInfo(QStringLiteral("A1[1] "), nullptr, first.get());
    // The key is the trimmed, upper-case text behind the POU's name. The prefix keeps an element
    // a1[1] of another POU from sharing this record.
    EXPECT_EQ(station->MonitorArrayKeys(), QStringList{QStringLiteral("MAIN.A1[1]")});
    CArrayMonitorInfo* record = nullptr;
    ASSERT_TRUE(main->LookupArrayMonitorInfo(QStringLiteral("a1[1]"), record));
    // The second spelling found the existing record and raised its count to 2 instead of making
    // another.
    EXPECT_EQ(record->GetOnlineRefNum(), 2);
    EXPECT_EQ(record->GetArrayMonitorInfoType(), ArrayMonitorElement);
    ASSERT_EQ(record->GetArrayMonitorInfoList()->size(), 1);
    // The record of the element holds one sub-record per subscript. Here that is a constant index
    // with the value 1, the number as written in the brackets.
    const CArrayMonitorInfo* index = record->GetArrayMonitorInfoList()->first();
    EXPECT_EQ(index->GetArrayMonitorInfoType(), ArrayMonitorConstIndex);
    EXPECT_EQ(index->GetConstIndexValue(), 1);
    // A WORD address as subscript: a station record of 2 bytes at its byte
    // (word 4 lies at byte 8).
    std::unique_ptr<CElementTextInfo> byAddress(recordOf(QStringLiteral("a1[%MW4]")));
    main->AddArrayMonitorInfo(QStringLiteral("a1[%MW4]"), nullptr, byAddress.get());
    // Adding the element also registered the address used as its subscript, since its value
    // decides which element is shown. %MW4 gives offset 4 * 2 = 8.
    CBaseDB* cell = station->LookupOnLineDirectVar(QStringLiteral("%MW4"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetSize(), 2);
    EXPECT_EQ(cell->GetOffset(), 8);
    // A BIT address monitored by itself (a chart's condition): a cell of
    // size 0 whose offset counts bits, the recognised byte times 8 plus the
    // bit (%MX2.5 is recognised at byte 4, bit 5: bit 37); one cell per text.
    std::unique_ptr<CElementTextInfo> byBit(recordOf(QStringLiteral("%MX2.5")));
    const CTextInfoDirectAddress* recognised = byBit->GetDirectAddressInfo();
    ASSERT_NE(recognised, nullptr);
    // These two asserts fix the input of the sum below. If recognition changed, the test would
    // stop here instead of blaming the offset of the cell.
    ASSERT_EQ(recognised->offset, 4);
    ASSERT_EQ(recognised->bit, 5);
    CBaseDB* bit = main->DirectOnLineVar(byBit.get());
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->GetSize(), 0);
    EXPECT_EQ(bit->GetOffset(), 4 * 8 + 5);
    EXPECT_EQ(bit->GetTypeID(), 12);
    EXPECT_EQ(bit->GetRefID(), vp::Area::M);
    EXPECT_EQ(station->LookupOnLineDirectVar(QStringLiteral("%MX2.5")), bit);
    // A second call for the same text returns the same pointer, so repeated monitoring does not
    // pile up cells.
    EXPECT_EQ(main->DirectOnLineVar(byBit.get()), bit);
    // Two cycles later nothing holds the records any more.
    main->ResetOnlineRefVar();
    main->ResetOnlineRefVar();
    // Three outcomes pass: the record is not found, the lookup gives null, or a record is left
    // with a count of 0. The order of the conditions matters, because the record may only be read
    // after a successful lookup.
    EXPECT_FALSE(main->LookupArrayMonitorInfo(QStringLiteral("a1[1]"), record) && record &&
                 record->GetOnlineRefNum() > 0);
}

// Checks single declarations through CreateOneLocalVarError and then the whole variable list
// through CheckLocalVar. Several rules can apply to one variable, but a single error is returned,
// so their order is part of the behaviour.
TEST_F(PouServices, LocalVariableChecksOfAFunction)
{
    CIECPOU* fun = iectest::iecPou(*project, QStringLiteral("Fun4"));
    CLocalVarContainer* vars = fun->GetLocalVarContainer();
    // An input named like the function that is also an instance: the
    // returned record is the name's (2588), not the instance's (3030).
    auto* clash = new CFunctionBlockDB;
    // Filling the members by type turns the object into a real instance of MyFB, which is needed
    // for the instance rule to compete with the name rule.
    ASSERT_TRUE(clash->FillMemByType(QStringLiteral("MyFB")));
    clash->SetName(QStringLiteral("fun4"));
    // The returned error is a new object that belongs to the caller, hence the unique_ptr. Null
    // means the declaration is accepted.
    std::unique_ptr<CError> error(fun->CreateOneLocalVarError(clash, 1, LocalVarInput));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetErrorIndex(), 2588);
    // The variable is called "fun4" and the function "Fun4": the names clash regardless of case,
    // and the message uses the function's spelling.
    EXPECT_EQ(error->GetErrorContent(), QStringLiteral("局部变量'Fun4'与它所在的函数重名"));
    // The variable was only examined, never added to a container, so the test has to delete it.
    delete clash;
    // An internal instance: 3030; an in-out instance: nothing.
    auto* instance = new CFunctionBlockDB;
    ASSERT_TRUE(instance->FillMemByType(QStringLiteral("MyFB")));
    instance->SetName(QStringLiteral("inst"));
    error.reset(fun->CreateOneLocalVarError(instance, 1, LocalVarInternal));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetErrorIndex(), 3030);
    EXPECT_EQ(error->GetErrorContent(), QStringLiteral("POU'Fun4'中的中间变量'inst'不能为功能块"));
    EXPECT_EQ(fun->CreateOneLocalVarError(instance, 1, LocalVarInOut), nullptr);
    delete instance;
    // Unresolved types in key order: the third internal gives row 3.
    for (const char* name : {"zz", "aa"}) {
        auto* gone = new CBaseDB(QLatin1String(name), QStringLiteral("Missing"), vp::TypeId::Gone);
        // Added as zz, then aa, to show that the report follows the sorted keys and not the order
        // of insertion.
        ASSERT_TRUE(vars->AddVar(gone, vp::VarKind::Internal));
    }
    QList<CError*> errors;
    EXPECT_FALSE(fun->CheckLocalVar(&errors));
    QStringList rows;
    for (const CError* e : errors)
        rows << QStringLiteral("%1 %2 %3").arg(e->GetErrorIndex()).arg(e->GetElementPosition().GetSubName()).arg(
            e->GetElementPosition().GetValue1());
    // Each row is the error number, the variable's name and its position counted from 1 among the
    // internals. aa sorts first and gets 1, an internal the function already has takes 2, and zz
    // gets 3.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("3053 aa 1"), QStringLiteral("3053 zz 3")}));
    qDeleteAll(errors);
    // Programs and function blocks are not checked.
    EXPECT_TRUE(main->CheckLocalVar(&errors));
}

// Temporaries get a normalised initial value when they are added, are kept under a trimmed
// upper-case key, and are also listed by name in the order they were added.
TEST_F(PouServices, BoxTemporaries)
{
    // The column initial is what the caller sets and kept is what remains after adding: "5" on a
    // DINT is overwritten with "0", while "TRUE" on a BOOL stays. A REAL is reset like an integer,
    // but to "0.0".
    struct Row {
        const char* name;
        const char* type;
        int id;
        const char* initial;
        const char* kept;
    } rows[] = {
        {"n", "DINT", DT_DINT, "5", "0"},       // integers always start at 0
        {"on", "BOOL", DT_BOOL, "TRUE", "TRUE"}, // a BOOL keeps a value it has
        {"off", "BOOL", DT_BOOL, "", "false"},
        {"r", "REAL", DT_REAL, "1.5", "0.0"},
        {"c", "Color", DT_ENUM, "", "Red"},      // an enumeration its first value
    };
    for (const Row& row : rows) {
        auto* temp = new CBaseDB(QLatin1String(row.name), QLatin1String(row.type), qint8(row.id));
        temp->SetInitValue(QLatin1String(row.initial));
        ASSERT_TRUE(main->AddBoxVarToPOUTempVarMap(temp)) << row.name;
        EXPECT_EQ(temp->GetInitValue(), QLatin1String(row.kept)) << row.name;
    }
    // A second temporary of a name changes nothing.
    CBaseDB twin(QStringLiteral(" N "), QStringLiteral("INT"), DT_INT);
    EXPECT_FALSE(main->AddBoxVarToPOUTempVarMap(&twin));
    EXPECT_EQ(main->GetPOUTempVarMap().value(QStringLiteral("N"))->GetType(), QStringLiteral("DINT"));
    // The order list follows insertion, so OFF stands before C. The map alone could not give this
    // sequence.
    EXPECT_EQ(main->GetTempVarOrderString(),
              (QStringList{QStringLiteral("N"), QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("R"),
                           QStringLiteral("C")}));
    // An action's temporaries are its program's.
    CIECPOU* action = iectest::iecPou(*project, QStringLiteral("P1.ACT"));
    ASSERT_NE(action, nullptr);
    // The temporary is added through the action but read back from the program, so action and
    // program must not use one name for different temporaries.
    ASSERT_TRUE(action->AddBoxVarToPOUTempVarMap(new CBaseDB(QStringLiteral("k"), QStringLiteral("INT"), DT_INT)));
    CPOU* program = project->pouNamed(QStringLiteral("P1"));
    EXPECT_TRUE(program->GetPOUTempVarMap().contains(QStringLiteral("K")));
    EXPECT_TRUE(program->GetTempVarOrderString().contains(QStringLiteral("K")));
    // Deleting through the action takes the name out of both the program's map and its order list.
    // A name left in the list would point to no temporary.
    action->DeleteBoxVarFromTempVarMap(QStringLiteral("k"));
    EXPECT_FALSE(program->GetPOUTempVarMap().contains(QStringLiteral("K")));
    EXPECT_FALSE(program->GetTempVarOrderString().contains(QStringLiteral("K")));
}

// A structured variable holds its own copy of the members of its type, and the check compares that
// copy with the current definition. The test lets the two drift apart from either side, by
// renaming members of the variable or by changing the type, and expects error 3053 for the
// variable.
TEST_F(PouServices, StructuredVariablesAgainstTheirTypes)
{
    project->pou(QStringLiteral("FUNCTION_BLOCK Nest VAR_INPUT on : BOOL; END_VAR "
                                "VAR grid : ARRAY[0..1] OF ARRAY[0..1] OF Point; inner : FbLd; END_VAR"),
                 QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    CIECPOU* nest = iectest::iecPou(*project, QStringLiteral("Nest"));
    ASSERT_NE(nest, nullptr);
    QStringList shown;
    // The slot writes to a local list while the manager is a global object, so the connection has
    // to be cut before the test ends. Messages that carry no error are passed over.
    const auto connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                             [&shown](CDisplayInfo& info) {
                                                 if (const CError* e = info.getCError())
                                                     shown << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
                                             });
    // Renames the first member of one Point element in the variable only. The type keeps its
    // member names, which is exactly what makes the variable stale. A failed ASSERT leaves just
    // this lambda, not the test.
    auto rename = [](CBaseDB* structured, int element, const QString& name) {
        auto* point = qobject_cast<CStructDB*>(qobject_cast<CArrayDB*>(structured)->GetChild(element));
        ASSERT_NE(point, nullptr);
        point->GetMember(0)->SetName(name);
    };
    auto* grid = qobject_cast<CArrayDB*>(var(nest, "grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(nest->CheckComplexVarValidforFBorFUN());
    for (const CError* e : nest->GetErrorList())
        ADD_FAILURE() << e->GetErrorContent().toStdString();
    // An array of arrays is judged by its first element: the second may be stale.
    rename(grid->GetChild(1), 0, QStringLiteral("other"));
    EXPECT_TRUE(nest->CheckComplexVarValidforFBorFUN());
    // grid[0][1] lies inside the first element of the outer array. That inner array holds
    // structures and is checked in full, so its second Point counts, unlike anything below
    // grid[1].
    rename(grid->GetChild(0), 1, QStringLiteral("other"));
    EXPECT_FALSE(nest->CheckComplexVarValidforFBorFUN());
    // The error is raised once and names the variable as a whole, not the array element or the
    // member that differs.
    ASSERT_EQ(nest->GetErrorList().size(), 1);
    const CError* stale = nest->GetErrorList().first();
    EXPECT_EQ(stale->GetErrorIndex(), 3053);
    EXPECT_EQ(stale->GetErrorContent(), QStringLiteral("变量 'grid' 需要更新或重新定义"));
    EXPECT_EQ(stale->GetElementPosition().GetValue1(), 1);  // the first internal
    // Gives the member its real name back and empties the error list, so the next failure can only
    // come from the change made next.
    rename(grid->GetChild(0), 1, QStringLiteral("x"));
    nest->ClearAllError();

    // An instance of a block that is not written in ST counts the block's temporaries.
    CPOU* block = project->pouNamed(QStringLiteral("FbLd"));
    ASSERT_NE(block, nullptr);
    // The instance inner was created before this temporary existed, so it now has one member fewer
    // than the LD block defines.
    iectest::addTemp(block, QStringLiteral("extra"), QStringLiteral("INT"), vp::TypeId::Int);
    EXPECT_FALSE(nest->CheckComplexVarValidforFBorFUN());
    nest->ClearAllError();
    // The temporary is still there, but for an ST block it is not counted, so the same instance
    // matches again.
    block->SetPOULanguage(vp::PouLang::ST);
    EXPECT_TRUE(nest->CheckComplexVarValidforFBorFUN());
    block->SetPOULanguage(vp::PouLang::LD);
    // take removes the entry and returns the pointer, so the map holds no dangling entry after the
    // delete.
    delete block->GetPOUTempVarMap().take(QStringLiteral("EXTRA"));

    // A block of a library has no type record of the project: its POU is
    // the definition.
    struct OneLibrary : CBaseLibContainer {
        CPOU block;
        // Stands in for an installed library with one block. The name is compared trimmed and
        // without regard to case, and on a miss the output arguments stay untouched. The pointer
        // handed out refers to a member, so it is valid only as long as this object.
        bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& found) override
        {
            if (name.trimmed().compare(block.GetPOUName(), Qt::CaseInsensitive) != 0)
                return false;
            libFile = QStringLiteral("Lib.vlk");
            found = &block;
            return true;
        }
    } library;
    library.block.SetPOUName(QStringLiteral("LibFb"));
    library.block.SetPOUType(vp::PouType::FunctionBlock);
    library.block.GetLocalVarContainer()->AddVar(new CBaseDB(QStringLiteral("go"), QStringLiteral("BOOL"), DT_BOOL),
                                                 vp::VarKind::Input);
    // The container must be set before UsesLib is declared, otherwise LibFb would not resolve to a
    // function block instance, which the assert below relies on.
    project->station()->SetBaseLibContainer(&library);
    project->pou(QStringLiteral("FUNCTION_BLOCK UsesLib VAR lf : LibFb; END_VAR"), QString(), vp::PouLang::LD);
    CIECPOU* usesLib = iectest::iecPou(*project, QStringLiteral("UsesLib"));
    ASSERT_NE(usesLib, nullptr);
    ASSERT_NE(qobject_cast<CFunctionBlockDB*>(var(usesLib, "lf")), nullptr);
    EXPECT_TRUE(usesLib->CheckComplexVarValidforFBorFUN());
    // The library is a local object and is destroyed before the project of the fixture, so the
    // station must not keep its address.
    project->station()->SetBaseLibContainer(nullptr);

    // A structure whose type gained a member is stale; what the POU's list
    // held before is shown with it.
    CIECPOU* fb = iectest::iecPou(*project, QStringLiteral("MyFB"));
    CBaseType* point = project->station()->UserTypes().LookupUserType(QStringLiteral("Point"));
    ASSERT_NE(point, nullptr);
    auto* earlier = new CError;
    earlier->SetErrorContent(QStringLiteral("earlier"));
    earlier->SetErrorIndex(2501);
    fb->GetErrorList().append(earlier);
    // The failed checks above have also sent messages; clearing leaves only those of the next
    // call.
    shown.clear();
    // This time the type changes and the variable stays: Point gains z while m in MyFB was built
    // without it.
    ASSERT_TRUE(qobject_cast<CStructType*>(point)->AddMember(new CBaseDB(QStringLiteral("z"), QStringLiteral("INT"), DT_INT)));
    EXPECT_FALSE(fb->CheckComplexVarValidforFBorFUN());
    // The whole list is sent in its order, so the earlier entry comes first and the new error
    // follows.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2501 earlier"), QStringLiteral("3053 变量 'm' 需要更新或重新定义")}));
    QObject::disconnect(connection);
}

// The check walks the elements of an array only when they are structured:
// an array of an elementary type or of strings builds no element objects
// (a large buffer would otherwise leave one object per element for the
// session); an array of structures is checked element by element.
TEST_F(PouServices, ArraysAreWalkedOnlyWhenTheirElementsAreStructured)
{
    // One array for each kind of element: elementary, string, structure and enumeration. The size
    // of 100000 for buf is what makes needless element objects costly.
    project->pou(QStringLiteral("FUNCTION_BLOCK Buffers VAR buf : ARRAY[0..99999] OF BYTE; "
                                "texts : ARRAY[1..50] OF STRING(8); pts : ARRAY[0..2] OF Point; "
                                "modes : ARRAY[0..3] OF Color; END_VAR"),
                 QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    CIECPOU* buffers = iectest::iecPou(*project, QStringLiteral("Buffers"));
    ASSERT_NE(buffers, nullptr);
    struct Row {
        const char* name;
        int built;  // element objects after the check
    };
    // For pts and modes the count equals the length of the array, 3 and 4. Enumerations thus
    // belong to the element kinds that are walked, although they have no members to compare.
    const Row rows[] = {{"buf", 0}, {"texts", 0}, {"pts", 3}, {"modes", 4}};
    EXPECT_TRUE(buffers->CheckComplexVarValidforFBorFUN());
    for (const Row& row : rows) {
        auto* array = qobject_cast<CArrayDB*>(var(buffers, row.name));
        ASSERT_NE(array, nullptr) << row.name;
        // Reads how many element objects the check above has left behind, so the check must run
        // before this loop and nothing else should touch the elements in between.
        EXPECT_EQ(array->BuiltElementCount(), row.built) << row.name;
    }
    // The last structure of the array is stale: found.
    auto* pts = qobject_cast<CArrayDB*>(var(buffers, "pts"));
    auto* last = qobject_cast<CStructDB*>(pts->GetChild(2));
    ASSERT_NE(last, nullptr);
    // The stale member sits in element 2, the last one. A check that stopped at the first element,
    // as it does for an array of arrays, would miss it.
    last->GetMember(1)->SetName(QStringLiteral("other"));
    EXPECT_FALSE(buffers->CheckComplexVarValidforFBorFUN());
    ASSERT_EQ(buffers->GetErrorList().size(), 1);
    EXPECT_EQ(buffers->GetErrorList().first()->GetErrorContent(), QStringLiteral("变量 'pts' 需要更新或重新定义"));
    buffers->ClearAllError();
}

// Two separate rules on names: a POU must not be called like an external block of the target, and
// a function block must not declare certain types inside itself.
TEST_F(PouServices, NamesOfExternalBlocksAndDeclarableTypes)
{
    CTrgCfgInfo target;
    target.m_externalBlocks << QStringLiteral("PID_X") << QStringLiteral("MAIN");
    CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
    // The configuration is global and target is a local variable, so the previous pointer is saved
    // and put back before target goes out of scope.
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    QList<CError*> errors;
    // The list holds "MAIN" and the POU is "Main", so the comparison ignores case. The message
    // quotes the POU's own spelling.
    EXPECT_FALSE(main->CheckPOUNameForExternLib(&errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first()->GetErrorIndex(), 3202);
    EXPECT_EQ(errors.first()->GetErrorContent(), QStringLiteral("POU 'Main'名称与系统外部算法块重名，请重命名！"));
    // The element kind: the module type of the POU's language (LD: 1).
    EXPECT_EQ(int(errors.first()->GetElementPosition().GetModuleType()), 1);
    // Without a list to report to, the check returns true although the clash still exists. A
    // caller that needs the answer has to pass a list.
    EXPECT_TRUE(main->CheckPOUNameForExternLib(nullptr));
    qDeleteAll(errors);
    CAppGlobalFunc::SetTrgCfgInfo(previous);

    CIECPOU* fb = iectest::iecPou(*project, QStringLiteral("MyFB"));
    // A block that contained itself would have no finite size, so its own name is refused in any
    // case. Other function blocks and unknown names pass; an empty name and a program do not.
    EXPECT_FALSE(fb->TypeCanBeDefined(QStringLiteral("myfb")));   // itself
    EXPECT_FALSE(fb->TypeCanBeDefined(QStringLiteral("P1")));     // a program
    EXPECT_TRUE(fb->TypeCanBeDefined(QStringLiteral("Nothing")));  // no POU of that name
    EXPECT_FALSE(fb->TypeCanBeDefined(QString()));
    EXPECT_TRUE(fb->TypeCanBeDefined(QStringLiteral("FbLd")));
    // The rule against programs applies where the asking POU is a function block. Main is not one,
    // so the same name P1 passes here.
    EXPECT_TRUE(main->TypeCanBeDefined(QStringLiteral("P1")));    // not a function block
}

TEST_F(PouServices, ExportFileNamesAndFailures)
{
    // An extension is replaced and a missing one is added. Only a dot after the last separator
    // counts, for both slash and backslash: in "d.x/Main" the dot belongs to the directory, so
    // ".xml" is appended instead of cutting the path at "d".
    const std::pair<const char*, const char*> names[] = {
        {"C:/out/Main", "C:/out/Main.xml"},
        {"C:/out/Main.txt", "C:/out/Main.xml"},
        {"d.x/Main", "d.x/Main.xml"},
        {"C:\\x.y\\Main", "C:\\x.y\\Main.xml"},
    };
    for (const auto& n : names)
        EXPECT_EQ(CIECPOU::XMLExportFileName(QLatin1String(n.first)), QLatin1String(n.second));
    // A POU class without a body writer fails and leaves no file; an older
    // file of that name stays as it was.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Main.xml"));
    // The name is passed without an extension, so the file to look for afterwards is Main.xml.
    EXPECT_FALSE(main->ExportXMLPOUContent(dir.filePath(QStringLiteral("Main")), 0));
    EXPECT_FALSE(QFile::exists(target));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old content has to survive the failure, so the target must not be truncated before the
    // export has succeeded.
    EXPECT_FALSE(main->ExportXMLPOUContent(target, 0));
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("old"));
    // The directory listing also proves that the failed exports left no other file, such as a
    // partly written one, next to the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Main.xml")});
    EXPECT_FALSE(main->ExportXMLPOUContent(QString(), 0));
}

// Parses the return type out of a declaration header. A comment is skipped if it is closed, text
// after the type is ignored, and a refused header leaves the previous type in place.
TEST_F(PouServices, ReturnTypesOfImportedFunctions)
{
    CIECPOU* fun = iectest::iecPou(*project, QStringLiteral("Fun4"));
    QStringList shown;  // what reached the output windows
    const auto connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                             [&shown](CDisplayInfo& info) { shown << info.getDispalyMsg(); });
    // This message is expected only for a STRING without a length, which is stored as STRING(80).
    // STRING(20) is taken as written and reports nothing.
    const QString defaulted = QStringLiteral("导入的函数POU'Fun4'返回值为STRING类型，未指定大小，默认为80。");
    struct Row {
        const char* header;
        const char* type;  // null: refused, the type kept
        bool told;         // the STRING default is reported
    };
    // Some headers are close to a limit: the name GETVAR ends in the letters VAR without starting
    // a variable section, and POINTER TO INT is a type of several words. Refused are an unclosed
    // comment, a type name that is not known, a header without a type, and an empty text.
    const Row rows[] = {
        {"FUNCTION F : INT (* result *)", "INT", false},
        {"FUNCTION GETVAR : INT", "INT", false},
        {"FUNCTION F : INT", "INT", false},
        {"FUNCTION F : DINT\r\nVAR_INPUT a : INT; END_VAR", "DINT", false},
        {"FUNCTION F : STRING", "STRING(80)", true},
        {"FUNCTION F : STRING(20)", "STRING(20)", false},
        {"FUNCTION F : POINTER TO INT", "POINTER TO INT", false},
        {"FUNCTION F : INT (* open", nullptr, false},
        {"FUNCTION F : MYSTRUCT", nullptr, false},
        {"FUNCTION F", nullptr, false},
        {"", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        // The marker is set anew for every row. It tells a refused header, which must leave
        // "kept", from one that stored an empty or earlier type.
        fun->SetReturnTypeString(QStringLiteral("kept"));
        shown.clear();
        const bool ok = fun->XMLParseFunRetType(QString::fromLatin1(row.header));
        EXPECT_EQ(ok, row.type != nullptr);
        EXPECT_EQ(fun->GetReturnTypeString(), row.type ? QLatin1String(row.type) : QLatin1String("kept"));
        // Also checks the silent case: refused headers send no message to the output either.
        EXPECT_EQ(shown, row.told ? QStringList{defaulted} : QStringList());
    }
    QObject::disconnect(connection);
}

// The header lines of an exported POU: the flags by language, the second
// name and description only for programs, function blocks and functions,
// and the compiled and template marks only with option 1.
TEST_F(PouServices, ExportHeaderLinesByKindLanguageAndOption)
{
    // Actions and transitions are named with their program in front, joined by a dot.
    CIECPOU* action = iectest::iecPou(*project, QStringLiteral("P1.ACT"));
    CIECPOU* transition = iectest::iecPou(*project, QStringLiteral("SEQ.T1"));
    CIECPOU* sfc = iectest::iecPou(*project, QStringLiteral("SEQ"));
    CIECPOU* program = iectest::iecPou(*project, QStringLiteral("P1"));
    ASSERT_TRUE(action && transition && sfc && program);
    struct Row {
        CIECPOU* pou;
        uint option;
        const char* flags;
        bool names;  // secondName and description
        bool marks;  // Compiled and Template
    };
    // SEQ appears with both options, so the two rows differ in nothing but the option and show
    // that it alone adds the marks. P1 and its action have the same flags, which shows that the
    // names depend on the kind of POU.
    const Row rows[] = {
        {program, 0, "2048", true, false}, {action, 0, "2048", false, false}, {transition, 0, "2048", false, false},
        {sfc, 0, "4096", true, false},     {sfc, 1, "4096", true, true},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.pou->GetPOUName()).arg(row.option).toStdString());
        // All rows write to the same path, so Truncate is needed: a shorter header must not keep
        // the tail of the previous one. Closing before the file is opened for reading writes out
        // what is still buffered.
        QFile file(dir.filePath(QStringLiteral("header.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(row.pou->WriteXMLPOUBlockHeader(&file, row.option));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        // The file is opened without the Text flag, so the line ends are compared exactly as
        // written, with carriage return and line feed.
        EXPECT_TRUE(text.contains(QStringLiteral("\t<flags>%1</flags>\r\n").arg(QLatin1String(row.flags))));
        EXPECT_EQ(text.contains(QStringLiteral("<secondName>")), row.names);
        EXPECT_EQ(text.contains(QStringLiteral("<description>")), row.names);
        // With option 1 the two marks must be the last lines of the header, in this order. For the
        // other rows this only says the text does not end so, which is why the tag is searched for
        // once more below.
        EXPECT_EQ(text.endsWith(QStringLiteral("\t<Compiled>0</Compiled>\r\n\t<Template>1</Template>\r\n")),
                  row.marks);
        EXPECT_EQ(text.contains(QStringLiteral("<Compiled>")), row.marks);
    }
}

// A cell has two texts: type 0 is the fixed caption and type 1 the text entered by the user. Only
// the latter is saved.
TEST(POUDetail, CellsAndTheirStream)
{
    CPOUDetail detail;
    // A new object already has its captions but no region yet, so the region is a null rectangle.
    // An id outside the known cells gives an empty string.
    EXPECT_EQ(detail.GetPOUDetailWholeRegion(), QRectF());
    EXPECT_EQ(detail.GetNodeContentByIDAndType(POUDetailReview, 0), QStringLiteral("审核"));
    EXPECT_EQ(detail.GetNodeContentByIDAndType(emPOUDetailNodeID(8), 0), QString());
    detail.SetNode(QStringLiteral("张三"), QRect(1, 1, 5, 5), 1, POUDetailDesign);
    // Setting the caption leaves the entered text alone, but the rectangle belongs to the cell as
    // a whole: the second call replaces the first one's.
    detail.SetNode(QStringLiteral("other"), QRect(2, 2, 6, 6), 0, POUDetailDesign);
    EXPECT_EQ(detail.GetNodeContentByIDAndType(POUDetailDesign, 1), QStringLiteral("张三"));
    EXPECT_EQ(detail.GetNodeByID(POUDetailDesign)->rect, QRect(2, 2, 6, 6));
    // The rectangle stored in the node is not what this query returns, and the point (3, 3) hits
    // no cell although it lies inside the stored rectangle from (2, 2) with a size of 6 by 6.
    EXPECT_EQ(detail.GetRectByNodeID(POUDetailDesign), QRect());
    EXPECT_FALSE(detail.CheckEditStateAndSetCurrentNode(QPoint(3, 3)));
    detail.SetNode(QStringLiteral("V2"), QRect(), 1, POUDetailRevision);
    // Changes only a caption, so this cell adds nothing to the stream: two texts are expected
    // back, not three.
    detail.SetNode(QStringLiteral("fixed"), QRect(), 0, POUDetailMaker);

    // The count, then the edited texts; read back as many.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        detail.save(out);
    }
    QDataStream in(bytes);
    CPOUDetail loaded;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.LoadedTexts(), (QStringList{QStringLiteral("张三"), QStringLiteral("V2")}));
    // Loading must consume exactly what was saved, because data that follows in the same stream
    // would otherwise be read from the wrong place.
    EXPECT_TRUE(in.atEnd());
    // A count the stream cannot hold is refused.
    QByteArray broken;
    {
        QDataStream out(&broken, QIODevice::WriteOnly);
        // The count announces 13 texts but only one follows. It is written as qint32 so that it
        // has a fixed width in the stream, and loading must fail instead of returning a partial
        // list.
        out << qint32(13) << QStringLiteral("only one");
    }
    QDataStream brokenIn(broken);
    CPOUDetail refused;
    EXPECT_FALSE(refused.load(brokenIn));
}

}  // namespace

/*
 * Checks which memory cells a recognised expression hands over to the station. Each test sends a
 * text through RecognizeData into a record, gives that record to CollectDirectAddressInfo of the
 * POU DA, and reads the cells back from the station as short strings. The tests for the string and
 * the array set area, offset and size of their variables by hand first. The station's cell list is
 * shared state, so it is emptied before each collection.
 */
#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>

#include "TestPou.h"
#include "TestPrint.h"

#include <projdata/CStation.h>
#include <projdata/MonitorRecords.h>

#include <gtest/gtest.h>

namespace {

class DirectAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = iectest::buildProject();
        project->pou(QStringLiteral("PROGRAM DA VAR sAt AT %MB20 : STRING(3); arrAt AT %MW30 : ARRAY[0..3] OF INT; "
                                    "iAt AT %MW40 : INT; j : INT; fbAt AT %MB50 : MyFB; END_VAR"),
                     QString(), vp::PouLang::LD);
        // A fatal failure in SetUp keeps the test body from running, so the tests use da without
        // checking it again.
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        da = iectest::iecPou(*project, QStringLiteral("DA"));
        ASSERT_NE(da, nullptr);
        // Cells of plain address texts are expected under this show name, as in P1.%MW10, while
        // cells of variables carry the POU's own name, as in DA.sAt.
        da->SetPOUShowName(QStringLiteral("P1"));
        station()->ClearDirectAddressInfo();
    }
    CStation* station() { return project->station(); }
    CBaseDB* var(const QString& name)
    {
        CBaseDB* v = nullptr;
        da->LookupGlobalVar(name, v);
        return v;
    }
    // "name area size offset" of every cell handed over, in order.
    QStringList collect(const QString& text)
    {
        station()->ClearDirectAddressInfo();
        CElementTextInfo record;
        CBaseDB* found = nullptr;
        da->RecognizeData(text, &record, found);
        // EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a list.
        EXPECT_TRUE(record.IsTextAccept()) << text.toStdString();
        da->CollectDirectAddressInfo(record);
        QStringList cells;
        for (const tagImmediateVar* c : station()->DirectAddressInfos())
            cells << QStringLiteral("%1 %2 %3 %4").arg(c->name).arg(c->area).arg(c->size).arg(c->offset);
        return cells;
    }
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CIECPOU* da = nullptr;
};

TEST_F(DirectAddress, AddressTexts)
{
    // The offset is the number in the text, in bytes and not multiplied by the size: %QD4 gives
    // size 4 at offset 4. A bit address counts in bits and has size 0: %IX3.5 gives 3 * 8 + 5 =
    // 29. An unbound variable and a constant give no cell.
    EXPECT_EQ(collect(QStringLiteral("%MW10")), QStringList{QStringLiteral("P1.%MW10 0 2 10")});
    EXPECT_EQ(collect(QStringLiteral("%IX3.5")), QStringList{QStringLiteral("P1.%IX3.5 1 0 29")});
    EXPECT_EQ(collect(QStringLiteral("%QD4")), QStringList{QStringLiteral("P1.%QD4 2 4 4")});
    EXPECT_EQ(collect(QStringLiteral("%ML8")), QStringList{QStringLiteral("P1.%ML8 0 8 8")});
    EXPECT_TRUE(collect(QStringLiteral("j")).isEmpty());
    EXPECT_TRUE(collect(QStringLiteral("5")).isEmpty());
}

TEST_F(DirectAddress, BoundString)
{
    CStringDB* s = qobject_cast<CStringDB*>(var(QStringLiteral("sAt")));
    ASSERT_NE(s, nullptr);
    s->SetRefID(vp::Area::M);
    s->SetOffset(20);
    ASSERT_NE(s->GetLetter(0), nullptr);
    s->GetLetter(0)->SetSize(1);
    // STRING(3) takes four cells, 20 to 23: three characters and the terminating zero. Only letter
    // 0 was given a size, yet each cell has size 1.
    EXPECT_EQ(collect(QStringLiteral("sAt")),
              (QStringList{QStringLiteral("DA.sAt 0 1 20"), QStringLiteral("DA.sAt 0 1 21"),
                           QStringLiteral("DA.sAt 0 1 22"), QStringLiteral("DA.sAt 0 1 23")}));
}

TEST_F(DirectAddress, ArrayElements)
{
    auto* arr = qobject_cast<CArrayDB*>(var(QStringLiteral("arrAt")));
    ASSERT_NE(arr, nullptr);
    for (int i = 0; i < 4; ++i) {
        // The four INT elements lie at offsets 30, 32, 34 and 36.
        arr->GetChild(i)->SetRefID(vp::Area::M);
        arr->GetChild(i)->SetOffset(30 + 2 * i);
        arr->GetChild(i)->SetSize(2);
    }
    CBaseDB* i = var(QStringLiteral("iAt"));
    i->SetRefID(vp::Area::M);
    i->SetOffset(40);
    i->SetSize(2);
    // With a variable subscript any element may be meant, so the cell of iAt comes first and all
    // four elements follow, five cells in all.
    const QStringList variable = collect(QStringLiteral("arrAt[iAt]"));
    ASSERT_EQ(variable.size(), 5) << variable.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(variable.first(), QStringLiteral("DA.iAt 0 2 40"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(variable[k + 1], QStringLiteral("DA.%1 0 2 %2").arg(arr->GetChild(k)->GetName()).arg(30 + 2 * k));
    // A constant subscript picks one element: 30 + 2 * 2 = 34.
    const QStringList constant = collect(QStringLiteral("arrAt[2]"));
    ASSERT_EQ(constant.size(), 1);
    EXPECT_TRUE(constant.first().endsWith(QStringLiteral(" 0 2 34"))) << constant.first().toStdString();
    // A subscript that is not bound registers nothing of its own.
    EXPECT_EQ(collect(QStringLiteral("arrAt[j]")).size(), 4);
}

TEST_F(DirectAddress, BoundInstanceRegistersItsMembers)
{
    const QStringList cells = collect(QStringLiteral("fbAt"));
    QStringList names;
    // Only the name, the part before the first space, is compared, as this test sets no addresses
    // on the members.
    for (const QString& c : cells)
        names << c.section(QLatin1Char(' '), 0, 0);
    // Inputs, in-outs, outputs, internals; the structure member m is taken apart.
    EXPECT_EQ(names, (QStringList{QStringLiteral("DA.fbAt.IN"), QStringLiteral("DA.fbAt.io"),
                                  QStringLiteral("DA.fbAt.Q"), QStringLiteral("m.x"), QStringLiteral("m.y")}));
}

}  // namespace

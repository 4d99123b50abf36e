// Boxes after the POU they call is renamed: the workbench reports a rename
// as an update of the old name with the new one (mode 0), when the project
// knows the POU by its new name only.
#include "CFCTestSupport.h"

#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <gtest/gtest.h>

namespace {

QString pinsOf(const CCFCBox* box)
{
    QStringList in, out;
    for (const CCFCInputPin* p : box->InputPins())
        in << p->GetPinName() + (p->IsLinked() ? QStringLiteral("*") : QString());
    for (const CCFCOutputPin* p : box->OutputPins())
        out << p->GetPinName() + (p->HasLine() ? QStringLiteral("*") : QString());
    return in.join(QLatin1Char(' ')) + QStringLiteral(" | ") + out.join(QLatin1Char(' '));
}

using BoxRename = cfctest::ChartTest;

}  // namespace

TEST_F(BoxRename, ARenamedPouRenamesItsBoxesWithTheirPinsAndLines)
{
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 100, QStringLiteral("F1"));
    CCFCBox* fn = cfctest::addBox(pou, QStringLiteral("FnAdd"), 200, 300);
    // Typed with the new name before any POU had it: EN and ENO alone.
    CCFCBox* waiting = cfctest::addBox(pou, QStringLiteral("FbRenamed"), 200, 500);
    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 100, 120);
    CCFCInput* n = cfctest::addInput(pou, QStringLiteral("N"), 100, 320);
    CCFCOutput* m = cfctest::addOutput(pou, QStringLiteral("M"), 400, 320);
    ASSERT_TRUE(fb && fn && waiting && a && n && m);
    ASSERT_EQ(waiting->GetBoxKind(), CCFCBox::Unknown);
    cfctest::link(pou, a->GetOutputPin(0), fb->GetInputPinByName(QStringLiteral("X1")));
    cfctest::link(pou, n->GetOutputPin(0), fn->GetInputPinByName(QStringLiteral("P")));
    cfctest::link(pou, fn->GetOutputPin(1), m->GetInputPin(0));

    const struct {
        const char* oldName;
        const char* newName;
        CCFCBox* box;
        int kind;
        const char* pins;
    } rows[] = {
        {"FbIo", "FbRenamed", fb, CCFCBox::FunctionBlock, "EN X1* Z | ENO Y1 Z"},
        {"FnAdd", "FnRenamed", fn, CCFCBox::Function, "EN P* Q | ENO FnRenamed*"},
    };
    CStation* station = project->station();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.oldName);
        CPOU* renamed = nullptr;
        ASSERT_TRUE(station->POUs().Lookup(QLatin1String(row.oldName), renamed));
        renamed->SetPOUName(QLatin1String(row.newName));
        station->POUs().Rename(QLatin1String(row.oldName), QLatin1String(row.newName));
        CPOU::UpdatePouBox(QLatin1String(row.oldName), QLatin1String(row.newName), QString(), 0);
        EXPECT_EQ(row.box->GetElementText(), QLatin1String(row.newName));
        EXPECT_EQ(row.box->GetBoxKind(), row.kind);
        EXPECT_EQ(pinsOf(row.box), QLatin1String(row.pins));
    }
    // The waiting box took the interface of the POU that got its name.
    EXPECT_EQ(waiting->GetBoxKind(), CCFCBox::FunctionBlock);
    EXPECT_EQ(pinsOf(waiting), QStringLiteral("EN X1 Z | ENO Y1 Z"));
    EXPECT_TRUE(pou->IsPOUChanged());
}

TEST_F(BoxRename, AnImportThatOverwroteNothingRenamesNoBox)
{
    // A box without a type name must not become the new POU's call.
    CCFCBox* untyped = cfctest::addBox(pou, QString(), 200, 100);
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 300, QStringLiteral("F1"));
    ASSERT_TRUE(untyped && fb);
    CPOU::UpdatePouBox(QString(), QStringLiteral("FbIo"), QString(), 0);
    EXPECT_EQ(untyped->GetElementText(), QString());
    EXPECT_EQ(untyped->GetBoxKind(), CCFCBox::Unknown);
    EXPECT_EQ(pinsOf(fb), QStringLiteral("EN X1 Z | ENO Y1 Z"));
}

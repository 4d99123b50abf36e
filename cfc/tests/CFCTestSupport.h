#pragma once
// The project the chart tests work in and small builders of charts.

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <projdata/CBaseDB.h>
#include <testsupport/PouBytes.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace cfctest {

// A project "Demo": the CFC program "Main" (A, B: BOOL; N, M: INT; T1: TON;
// F1: FbIo), the CFC function block "FbIo" (an input, an output, an in-out)
// the CFC function block "Outer" (T1: TON) and the CFC function "FnAdd".
std::unique_ptr<vp::test::ProjectBuilder> buildProject();
CCFCPOU* cfcPou(vp::test::ProjectBuilder& project, const QString& name);
// Fills `instance` as an instance "O1" of the function block `type` and
// answers its member that `path` names part by part ({"T1", "Q"}); null
// when the type or a part is missing.
CBaseDB* instanceMember(CFunctionBlockDB& instance, const QString& type, const QStringList& path);

// Binds the chart of the function block `type` to an instance as the user
// does with the project's debug mode off: a program "Plant" that a task
// runs declares "O1 : type"; its box of the block is clicked and "查看"
// chosen. The instance the block's chart now shows (its online father),
// null when the binding failed.
CBaseDB* bindThroughView(vp::test::ProjectBuilder& project, const QString& type);

// Elements made as the editor makes them, at a grid position, in the map.
CCFCInput* addInput(CCFCPOU* pou, const QString& text, int x, int y);
CCFCOutput* addOutput(CCFCPOU* pou, const QString& text, int x, int y);
CCFCBox* addBox(CCFCPOU* pou, const QString& type, int x, int y, const QString& instance = QString());
CCFCJump* addJump(CCFCPOU* pou, const QString& label, int x, int y);
CCFCReturn* addReturn(CCFCPOU* pou, int x, int y);
CCFCLabel* addLabel(CCFCPOU* pou, const QString& text, int x, int y);
CCFCComment* addComment(CCFCPOU* pou, const QString& text, int x, int y);
// A routed line between two pins, attached to both.
CCFCLine* link(CCFCPOU* pou, CCFCPin* from, CCFCPin* to);

// The sample chart: inputs, outputs, ADD, TON, an instance of FbIo, a jump,
// a label, a return, a comment and a feedback line.
void buildSample(CCFCPOU* pou);

// "(x,y) (x,y) ..." of a polyline.
QString pointsText(const QVector<QPoint>& points);

// Checks every line of the chart as routed: it runs from its output point to
// its input point in axis-parallel segments, and unless it is drawn straight
// or its ends lie within a grid width of each other, no segment (its two end
// pixels excluded) passes through an element by the strict test. One text
// per fault, empty when there is none; `routed` and `total` count the lines
// checked for obstacles and all lines.
QStringList routingFaults(const CCFCPOU* pou, int* routed = nullptr, int* total = nullptr);

// The POU's record (base part and chart).
using vp::test::loadBytes;
using vp::test::saveBytes;

// Options with the comment and alias rows hidden (the options own them).
void useQuietOptions();

// A test with the project and its program "Main"; options with the
// comment and alias rows hidden unless a test turns them on.
class ChartTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* pou = nullptr;
};

}  // namespace cfctest

#pragma once
// The project the chart tests work in, builders of chart trees and the full
// chart used by the stream and screenshot tests.

#include "SFCChart.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <projdata/ProjectStream.h>
#include <testsupport/PouBytes.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace sfctest {

// A project "Demo": the SFC programs "Main" (Start, Stop, Done, Motor: BOOL;
// Count: INT; Limit: TIME) and "Tank" (the same without Limit), the SFC
// function block "Seq" and the SFC function "SeqFun". No chart is made (as
// the project builder makes a POU).
std::unique_ptr<vp::test::ProjectBuilder> buildProject();
CSFCPOU* sfcPou(vp::test::ProjectBuilder& project, const QString& name);


// The full chart (in a POU without chart, "Tank"): steps with times and comments, inline and POU
// conditions, both branch kinds, a labelled parallel block, jumps to steps
// and to the label, all eleven qualifiers, entry, exit, step and named
// actions in ST, LD and CFC, constant actions, and an action row that names
// the BOOL variable Motor. Child show names are set.
void buildFullChart(CSFCPOU* pou);

// "kind(...)" of the tree: kinds, labels, element classes, ids and names,
// points and rectangles, in tree order.
QString describeTree(const CSFCFlow* flow);

// The chart drawn as the editor's scene shows it (the root flow is the
// scene's item while the image is made); afterwards the POU has no scene.
QImage render(CSFCPOU* pou, const QRect& area);

// The POU's record (base part and body).
using vp::test::loadBytes;
using vp::test::saveBytes;

// Options with known colours, a printer of 96 dpi and the view font pinned
// ("DejaVu Sans", 10 pt); restored by TearDown.
void pinEnvironment();
void releaseEnvironment();

// Leaves a field of a shown window as a user does: the window becomes the
// active one, the focus goes into the field and then on to another widget of
// the window (the field reports the end of its editing by itself).
void leaveField(QWidget* field, QWidget* next);

// A test with the project and its program "Main" (initial chart made, font
// and page set up as the view sets them up).
class SfcTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CSFCPOU* pou = nullptr;
};

}  // namespace sfctest

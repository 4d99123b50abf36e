#pragma once
// The chart the CFC routing benchmark lays out: 500 ADD boxes in a grid of
// 25 columns and 20 rows, each fed by an input element and by another box
// (mostly the one to its left, some from further right, which makes the
// router go around boxes, and every 25th box by its own output, a feedback
// line); about 1,000 lines.

#include <cfc/CCFCPOU.h>

#include <testsupport/ProjectBuilder.h>

#include <memory>

namespace cfcbench {

constexpr int kBoxes = 500;

struct BenchChart {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* pou = nullptr;
    int lines = 0;
    int feedbackLines = 0;
    int backwardLines = 0;
};

// The test project of the chart tests with the chart in its program "Main";
// pou is null when an element could not be placed.
BenchChart buildBenchChart(int boxes = kBoxes);

}  // namespace cfcbench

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

// The chart the check-plus-compile benchmark compiles: 100 chains of five
// operator boxes, ADD -> MUL -> LIMIT -> SEL -> MUX, each box fed by the one
// before it and by input elements (variables and literals), each box's
// result written by an output element to a variable of its own, the last
// one's also to a second: 500 boxes, 900 inputs, 600 outputs, 2,000
// elements. The program "Chains" of its own project holds it.
constexpr int kChains = 100;
constexpr int kChainElements = 20;

struct CompileChart {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* pou = nullptr;
    int boxes = 0;
};

// pou is null when the project or an element could not be made.
CompileChart buildCompileChart(int chains = kChains);

// The charts the execution-order benchmark sorts, 2,000 elements each, in
// the test project's program "Main": chains (400 of input -> three ADD
// boxes -> output), feedback loops (500 of input -> A -> B -> A with an
// output after B) and a lattice (one input feeding the first of 49 rows of
// 40 boxes, every box feeding two boxes of the next row, 39 outputs after
// the last row). Orders are numbered in reverse creation order first, so
// the sort has everything to do.
enum class OrderShape { Chains, FeedbackLoops, Lattice };
constexpr int kOrderElements = 2000;

struct OrderChart {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* pou = nullptr;
    int boxes = 0;
    int lines = 0;
};

// pou is null when an element could not be placed.
OrderChart buildOrderChart(OrderShape shape);
// Every executed element's order back to the reverse creation order.
void scrambleOrders(CCFCPOU* pou);

// One check and compile of the chart from scratch, as after an edit: the
// code generator's arena and symbols of the last compile dropped, the POU
// marked not compiled, its findings cleared. True when both pass.
void forgetCompile(CCFCPOU* pou);
bool checkAndCompile(CCFCPOU* pou);

}  // namespace cfcbench

#pragma once
// The ST POU the parser benchmark reads: a project that declares what the
// text uses, and a generated body of a given number of lines that mixes
// assignments with arithmetic and comparisons, IF, CASE and FOR, calls of
// function blocks and functions, array elements and members.

#include <QByteArray>

#include <memory>

class CIEC2STPOU;

namespace vp::test {
class ProjectBuilder;
}

namespace iecbench {

// The project with the program "Bench" whose body the text is; the station
// is current while the builder lives. Empty errors() when it was built.
// Its ST POUs are of the test class, or with registeredClass of the class
// registered for ST.
std::unique_ptr<vp::test::ProjectBuilder> buildBenchProject(bool registeredClass = false);
CIEC2STPOU* benchPou(vp::test::ProjectBuilder& project);

// The body: `blocks` blocks of kBlockLines lines, in the local 8-bit code
// page, without an error or warning for the program "Bench".
constexpr int kBlockLines = 25;
QByteArray benchText(int blocks);
// The bodies of the function "Scale" and the function block "BCounter".
QString scaleText();
QString counterText();

// How many statements the body of that many blocks has at its top level.
int topLevelStatements(int blocks);

}  // namespace iecbench

#pragma once
// Builds LD bodies from compact text and the project the tests compile in.
//
// One line per network:   [LABEL:] [input] => output {, output}
//   input   a series of terms separated by blanks; a term is a contact
//           NAME or /NAME (negated), or a parallel node (seq | seq ...)
//   output  NAME, /NAME, S:NAME, R:NAME, I:NAME (immediate), JMP:LABEL,
//           /JMP:LABEL, RET, /RET, or a branch point [row ; row ...]
//           whose rows are again  [input] => outputs, or an assignment
//           element MOV([!]SRC -> [!]Y1 [!]Y2 ...)
//   a box   <TYPE[:INSTANCE] pin ... [| pin ...]> in the input side, a pin
//           [~][!]NAME[=OPERAND] (~ hidden, ! negated); an operand <...>
//           nests a box through an assignment element. Pins not named
//           keep an empty operand.

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include <testsupport/ProjectBuilder.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class CLibContainer;

namespace ldtest {

// Appends networks to the POU (the first line fills the POU's first,
// empty network). False with a message when the text does not parse.
bool buildBody(CLDPOU* pou, const QStringList& lines, QString* error = nullptr);
// Checks and compiles the POU: the statements between PouBegin and PouEnd
// of the code generator's dump; what went wrong in problems.
QString compileDump(CLDPOU* pou, QString* problems);
// "index content" of the POU's check records.
QStringList recordTexts(const CLDPOU* pou);
// The body as text again (networks, labels, the rung structure): what a
// round trip must keep.
QString describe(CLDPOU* pou);
// A project "Demo" with the LD POUs the tests use (see the .cpp).
std::unique_ptr<vp::test::ProjectBuilder> buildProject();
CLDPOU* ldPou(vp::test::ProjectBuilder& project, const QString& name);
// Frees the project first (the station is process-wide, one project at a
// time), builds a new one and gives its program "Main".
CLDPOU* renewProject(std::unique_ptr<vp::test::ProjectBuilder>& project);
// The POU's body stream (after the POU record).
QByteArray saveBytes(const CLDPOU* pou);

// Pins the screen scale at 1 while alive (sizes then follow the font only).
class PinnedScreenScale {
public:
    PinnedScreenScale() : m_saved(qgetenv("VP_SCREEN_SCALE")) { qputenv("VP_SCREEN_SCALE", "1"); }
    ~PinnedScreenScale()
    {
        if (m_saved.isNull())
            qunsetenv("VP_SCREEN_SCALE");
        else
            qputenv("VP_SCREEN_SCALE", m_saved);
    }
    PinnedScreenScale(const PinnedScreenScale&) = delete;
    PinnedScreenScale& operator=(const PinnedScreenScale&) = delete;

private:
    QByteArray m_saved;
};

// A project with the standard library loaded (TON, CTU ...) and the POUs
// the box tests call: the function block FbIO (inputs IN1, IN2, output Q,
// in-out X), the function F (inputs A, B), the program SubPrg (input P1,
// output P2), the function block NoOut (one input), the function FS
// returning the structure MyS, the enumeration Color and the LD program Main.
class BoxProject {
public:
    BoxProject();
    ~BoxProject();
    BoxProject(const BoxProject&) = delete;
    BoxProject& operator=(const BoxProject&) = delete;
    bool ok() const { return m_ok; }
    QString errors() const { return m_errors; }
    CLDPOU* main() const;
    vp::test::ProjectBuilder& builder() { return *m_builder; }

private:
    std::unique_ptr<vp::test::ProjectBuilder> m_builder;
    std::unique_ptr<CLibContainer> m_libs;
    bool m_ok = false;
    QString m_errors;
};

}  // namespace ldtest

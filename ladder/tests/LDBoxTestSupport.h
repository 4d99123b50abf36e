#pragma once
// What the tests of boxes share beyond the rung builder: a project with the
// shipped standard library, the compile-and-dump of a POU, the check
// records as text and a pinned screen scale.

#include "LDTestSupport.h"

#include <QByteArray>

#include <memory>

class CLibContainer;

namespace ldtest {

// Checks and compiles the POU: the statements between PouBegin and PouEnd
// of the code generator's dump; what went wrong in problems.
QString compileDump(CLDPOU* pou, QString* problems);
// "index content" of the POU's check records.
QStringList recordTexts(const CLDPOU* pou);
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
// returning the structure MyS, the enumeration Color and the LD program Main
// (variables of every elementary kind the code tests compare).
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

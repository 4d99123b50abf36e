#pragma once
// What the tools that write a project for the sample or a road share: a
// project file completed in place, POUs of any language entered from their
// declaration text, and CFC elements placed as the editor places them.

#include <QString>
#include <QStringList>

#include <functional>

class CCFCElement;
class CCFCPOU;
class CPOU;
class CStation;

namespace samplebuild {

// The editors' POU classes of ST, LD, CFC and SFC, registered for reading
// and making POUs.
void registerPouClasses();

// Completes the project file in place: reads it into a station of its own
// (current while this runs) with the libraries loaded, lets add enter what
// it adds, puts the programs of task1 into the task Task1 after the ones it
// runs, checks every POU and writes the file back. False with the reason.
bool completeProject(const QString& path, const QStringList& libraries, const QStringList& task1,
                     const std::function<bool(CStation*, QString* why)>& add, QString* why);

// The whole of a tool that completes the project file its one argument
// names (registerPouClasses, then completeProject): exit code 0 when
// written, 1 with the reason on stderr after the tool's name.
int completeProjectMain(int argc, char** argv, const QString& tool, const QStringList& libraries,
                        const QStringList& task1, const std::function<bool(CStation*, QString* why)>& add);

// A new POU of the language (a class registered with CPOUFactory) from its
// declaration ("PROGRAM p VAR ... END_VAR"), entered into the station with
// its variables and its node below the program root; null with the reason.
CPOU* addProgram(CStation* station, const QString& declaration, quint8 language, QString* why);

// Enters the element at x, y into the chart (an executable one takes the
// next place in the execution order) and lays it out; a refused element is
// deleted and false answered.
bool placeCfc(CCFCPOU* pou, CCFCElement* element, int x, int y);

}  // namespace samplebuild

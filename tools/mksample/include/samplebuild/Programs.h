#pragma once
// A POU of any language entered into a project from its declaration text,
// as the sample's tools add their programs.

#include <QString>

class CPOU;
class CStation;

namespace samplebuild {

// A new POU of the language (a class registered with CPOUFactory) from its
// declaration ("PROGRAM p VAR ... END_VAR"), entered into the station with
// its variables and its node below the program root; null with the reason.
CPOU* addProgram(CStation* station, const QString& declaration, quint8 language, QString* why);

}  // namespace samplebuild

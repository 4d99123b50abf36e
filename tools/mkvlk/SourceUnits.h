#pragma once
// Splits IEC 61131-3 source text into its top-level units: TYPE ...
// END_TYPE, VAR_GLOBAL ... END_VAR, PROGRAM / FUNCTION_BLOCK / FUNCTION ...
// END_<kind>. Comments ((* *), //) and string literals never end a unit. A
// POU unit is cut into its declaration (header and VAR blocks) and its body.

#include <QList>
#include <QString>

namespace mkvlk {

struct SourceUnit {
    enum Kind { Type, Globals, Pou };
    Kind kind = Pou;
    QString declaration;  // TYPE: the whole block; VAR_GLOBAL: the block; POU: header and VAR blocks
    QString body;         // POU only: the statements, without the closing END_<kind>
    int line = 1;         // first line of the unit
    int bodyLine = 1;     // first line of the body
};

struct SourceProblem {
    int line = 1;
    QString text;
};

// False with the problems when text outside a unit is no comment or
// blank, or a unit is not closed.
bool splitUnits(const QString& text, QList<SourceUnit>& units, QList<SourceProblem>& problems);

}  // namespace mkvlk

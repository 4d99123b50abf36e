#pragma once
// LD bodies from compact text, and the compact text of a body again: what
// writes the sample project's rungs, and what the LD tests build and compare
// bodies with.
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
//           nests a box through an assignment element (its EN and ENO
//           hidden unless named). Pins not named keep an empty operand.

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include <QString>
#include <QStringList>

namespace rungtext {

// Appends networks to the POU (the first line fills the POU's first,
// empty network). False with a message when the text does not parse.
bool buildBody(CLDPOU* pou, const QStringList& lines, QString* error = nullptr);
// buildBody, then the relations and the display texts (the saved address
// texts among them) derived from the declarations, as the workbench's
// synchronisation and every undo derive them.
bool buildSyncedBody(CLDPOU* pou, const QStringList& lines, QString* error = nullptr);
// The nth attached element of the kind with that text; null when none.
CLDElement* findElement(const CLDPOU* pou, int kind, const QString& text, int nth = 0);
// The body as text again (networks, labels, the rung structure): what a
// round trip must keep.
QString describe(CLDPOU* pou);
// The attached body again in the builder's own text, one line per network
// (an empty network is an empty line): what buildBody would take back.
QStringList compact(CLDPOU* pou);
// Empty when the attached body is in its normal form (one assign node per
// network, its condition first, no series node directly in a series node,
// no parallel node in a parallel node, no node with fewer than two
// children); otherwise what breaks it.
QString normalFormError(CLDPOU* pou);

}  // namespace rungtext

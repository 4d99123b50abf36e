#pragma once
// Jumps from a row of a result window (syntax check, find results) to the
// element the row is about: the POU or item is opened through the project
// tree dock, the element is selected by the POU or by the variable views,
// hardware pages by the main window's hardware window. Every jump stops
// quietly when something it needs is missing.

#include <QString>

class CElementPosition;
class CError;
class CPOU;
class CStation;
class QObject;
class QWidget;

namespace vp::dock {

// The POU (or SFC action "POU.ACTION") a position's module name names:
// upper-cased, looked up in the station; a dotted name asks the POU before
// the dot for its action. parent receives that POU for an action (null
// otherwise). Null when there is none.
CPOU* ResolveModulePou(CStation* station, const QString& moduleName, CPOU** parent = nullptr);

// LD, ST, IL and CFC element: opens the POU (for an action first its SFC
// POU, whose read-only state the action takes) and selects the element.
// The error, when given, is marked too (CPOU::LocateVarError).
bool GoToPouElement(CElementPosition* position, const CError* error = nullptr);
// SFC element: only a POU of language 3, its own name (no actions); the
// error is marked as for the other languages.
bool GoToSfcElement(CElementPosition* position, const CError* error = nullptr);
// Local variable row of a POU: the POU's window by its language, its
// variable view locates the row.
bool GoToLocalVar(CElementPosition* position);
// Global variable row: a group of that name (type 5), or the variable
// table of the POU of that name (type 20).
bool GoToGlobalVar(CElementPosition* position);
// Hardware node: the node of the position's low 16 bits, the page of its
// high 16 bits.
bool GoToHardware(CElementPosition* position, const CError* error = nullptr);

// The variable table's row of a position: the whole row, or the cell the
// position names (sub name the variable, value 2 the column).
bool LocateVarRow(QWidget* view, CElementPosition* position, bool wholeRow);

// Where a hardware page is opened and an error is shown on it. The main
// window's hardware work windows answer "doShowHWWin(CUnknown*,int)" and
// "LocateError(CError*)"; while a window lacks them the jump ends there.
bool ShowHardwarePage(QObject* mainWin, QObject* node, int page);
bool LocateHardwareError(QWidget* workWin, const CError* error);

}  // namespace vp::dock

#pragma once
// The sample chart SEQ in the SFC program "SEQ" (declared with Start : BOOL,
// Level : INT, Lamps : INT, On : BOOL := TRUE): InitStep; Start; parallel
// into Fill (N FillAct in ST "Level := Level + 1;", S LampAct in LD, a rung
// counting its runs in Lamps) and Heat (minimum T#50ms); Level >= 5; Drain
// (R LampAct); NOT Start; jump to InitStep.

#include <QString>

class CSFCPOU;

namespace samplebuild {

inline constexpr const char* kSeqDeclaration =
    "PROGRAM SEQ VAR Start : BOOL; Level : INT; Lamps : INT; On : BOOL := TRUE; END_VAR";

// Draws the chart and adds its two actions; false with the reason.
bool buildSeqSample(CSFCPOU* seq, QString* why);

}  // namespace samplebuild

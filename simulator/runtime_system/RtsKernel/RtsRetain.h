// Retain data and the runtime status: the retain memory (area 3 of the
// program, saved with a trailer that names the program), the power-on state
// file DEFAULT.STS and the retain task.
#pragma once

#include <cstdint>

constexpr uint32_t RTS_RETAIN_MARKER = 0xAAAABBBBu;

// Accepted unless the trailer after ulLength bytes names another program or
// carries the marker with a broken mirror (refused and logged).
bool CtrlRetainCheckTrailer(const uint8_t* pbyData, uint32_t ulLength);
// Writes marker, identity and its mirror after the data (not for retain data
// that live in the data area).
void CtrlRetainWriteTrailer();
void CtrlRetainMakeTrailer(uint8_t* pbyTrailer, uint32_t ulIdentity);
// True when the 12 bytes carry the marker; then *pulIdentity is the stored
// identity and *pbMirrored tells whether its reversed copy matches.
bool CtrlRetainTrailerMarked(const uint8_t* pbyTrailer, uint32_t* pulIdentity, bool* pbMirrored);
bool CtrlRetainSave();
bool CtrlRetainRestore();

#pragma once
// The CFC readers under the fuzzer, each against the CFC program "Main" of
// the chart tests' project, its sample chart put back before every input:
//
// - FuzzCfcBody: the input is the chart part of a CFC POU record (what
//   follows the POU base record in the project stream), read behind Main's
//   base record; a chart that reads has its lines routed, is saved (which
//   lays it out and routes it at zoom 1), checked and, when clean, compiled.
// - FuzzCfcClipboard: the input is "CFC_Clipboard_V4" data on the system
//   clipboard, pasted as the editor pastes it, undone and redone, routed,
//   saved and checked.
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzCfcBody(const uint8_t* data, size_t size);
int FuzzCfcClipboard(const uint8_t* data, size_t size);

namespace cfcfuzz {

QList<QByteArray> bodySeeds();
QList<QByteArray> clipboardSeeds();

} // namespace cfcfuzz

#pragma once
// The SFC readers under the fuzzer, each against the SFC program "SEQ" (the
// sample's variables and those the full chart names; the standard and SFC
// libraries loaded), one of its sample charts put back before every input:
// the sample chart SEQ with its ST and LD actions, the full chart of the
// stream tests (every element, branch, qualifier and child language), the
// initial chart.
//
// - FuzzSfcBody: the input is the body of an SFC POU record (what follows
//   the POU base record in the project stream: options, chart, children,
//   constant actions), read behind SEQ's base record. A body that reads is
//   laid out and saved; the saved record must read back to the same bytes
//   (else the target aborts: a project that opens and saves would not open
//   again); then it is checked and, when clean, compiled.
// - FuzzSfcClipboard: the first byte chooses the sample (bits 0-1), the
//   selected element (bits 2-5) and the paste (bits 6-7: paste, paste
//   after, paste right, paste); the rest is "SFC_Clipboard_V4" data on the
//   system clipboard. The paste entries' queries run first, as every menu
//   refresh runs them; a paste that went in is undone and redone, and the
//   chart is then treated as a body that read.
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzSfcBody(const uint8_t* data, size_t size);
int FuzzSfcClipboard(const uint8_t* data, size_t size);

namespace sfcfuzz {

QList<QByteArray> bodySeeds();
QList<QByteArray> clipboardSeeds();

} // namespace sfcfuzz

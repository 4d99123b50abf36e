#pragma once
// The LD readers under the fuzzer, each against the LD program "Main" of the
// LD tests' project (its declarations, the globals), with its body put back
// before every input:
//
// - FuzzLdBody: the input is the body part of an LD POU record (what
//   follows the POU base record in the project stream), read behind Main's
//   base record; a body that reads is laid out, saved, checked and, when
//   clean, compiled.
// - FuzzLdClipboard: the first byte chooses where and how to paste (element
//   and direction), the rest is "LD_Clipboard_V4" data; what reads is pasted
//   as the editor pastes it, undone and redone, laid out, saved and checked.
// - FuzzLdXml: the input is a POU exchange file read by the LD body import
//   (file mode); with its first byte odd, the same bytes parsed as a document
//   go to the element mode (an SFC action's body).
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzLdBody(const uint8_t* data, size_t size);
int FuzzLdClipboard(const uint8_t* data, size_t size);
int FuzzLdXml(const uint8_t* data, size_t size);

namespace ldfuzz {

// Seed inputs of the three targets, from the sample bodies.
QList<QByteArray> bodySeeds();
QList<QByteArray> clipboardSeeds();
QList<QByteArray> xmlSeeds();

} // namespace ldfuzz

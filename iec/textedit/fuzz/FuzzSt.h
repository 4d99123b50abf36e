#pragma once
// The ST readers under the fuzzer, against a project of ST POUs (a
// structure type, a function block with an instance, functions with INT and
// STRING results, a program "Main" that uses them):
//
// - FuzzStCheck: the input (GBK, the local 8-bit code) becomes the text of
//   Main, which is checked and, when clean, compiled through the code
//   generator.
// - FuzzStXml: the input is a POU exchange file read by the ST body import;
//   what it gives Main is checked and compiled as above.
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzStCheck(const uint8_t* data, size_t size);
int FuzzStXml(const uint8_t* data, size_t size);

namespace stfuzz {

QList<QByteArray> checkSeeds();
QList<QByteArray> xmlSeeds();

} // namespace stfuzz

#pragma once
// The runner's test-case script reader under the fuzzer: the input is a
// script file, read by the scanner and parser against a project that has
// every variable a script names (its type chosen by the name), so that the
// sections, paths and value checks past the first name are reached too.
// Answers 0; a fault is a sanitizer report. What the reader prints goes
// nowhere.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzProbeScript(const uint8_t* data, size_t size);

namespace probefuzz {

// The scripts of the shipped cases and the runner's fixtures.
QList<QByteArray> seeds();

}  // namespace probefuzz

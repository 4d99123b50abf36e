#pragma once
// The workbench's readers of project files and POU exchange files under the
// fuzzer (the LD, CFC and ST POU classes registered):
//
// - FuzzProjectFile: the first byte chooses what the rest is:
//   below 0x40 the payload of a project (bit 0 set: of a library), its
//   sections read into a fresh station; 0x40-0x7F a whole project file
//   whose stored length and CRC the target puts right before the file is
//   opened (header, inflation and sections); from 0x80 on the body of one
//   section (the byte picks which) behind a good HEAD section. A model that
//   reads is written again (every save operation runs), dumped and freed.
// - FuzzPouExchange: the input is a POU exchange file imported by the POU
//   import command of the main window over the project tree fixture (the
//   header phase and, for LD and ST, the body); what it made is deleted
//   again and the folder tree put back, so that every input finds the same
//   project.
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzProjectFile(const uint8_t* data, size_t size);
int FuzzPouExchange(const uint8_t* data, size_t size);

namespace wbfuzz {

QList<QByteArray> projectSeeds();
QList<QByteArray> exchangeSeeds();

} // namespace wbfuzz

#pragma once
// The hardware catalog's readers under the fuzzer, against a copy of the
// shipped catalog in an installation folder of their own. Each input
// replaces one file of the copy, the reader reads it and answers what the
// hardware configuration asks it; then the file is put back, so that every
// input meets the shipped catalog otherwise.
//
// - FuzzGsdFile: the input is a GSD file of the import folder, probed
//   (SearchDeviceInfo) and parsed through the catalog container (the three
//   passes, the modules' configurations), then parsed again (a re-parse
//   retires the first record).
// - FuzzCatalogIni: the first byte chooses one of the catalog's INI files
//   (the string table, the device tree, the common file, the device
//   information rows, the protocols and ports, the channel layouts, the two
//   Modbus slave files, a module description), the rest is its content.
// - FuzzCatalogXml: the first byte chooses the library tree of a series,
//   the port configuration or the diagnosis configuration, the rest is its
//   content.
//
// Each answers 0; a fault is a sanitizer report.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzGsdFile(const uint8_t* data, size_t size);
int FuzzCatalogIni(const uint8_t* data, size_t size);
int FuzzCatalogXml(const uint8_t* data, size_t size);

namespace catfuzz {

// Seeds: the shipped GSD files and the outside GSD file of the tests; each
// shipped INI (XML) file behind its selector byte.
QList<QByteArray> gsdSeeds();
QList<QByteArray> iniSeeds();
QList<QByteArray> xmlSeeds();

} // namespace catfuzz

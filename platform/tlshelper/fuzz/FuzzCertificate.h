#pragma once
// The certificate readers under the fuzzer. The first byte chooses:
// - 0: the rest is a DER certificate, read for its facts (ReadCertInfo);
// - 1: the rest is a PKCS#12 bundle opened with the password "fuzz"
//   (ParseP12); what opens is read back and bundled again (ExportP12);
// - 2: the rest is a 16-bit length (little-endian), that many bytes of a
//   certificate and a key (PEM or DER) behind them, bundled (ExportP12).
// Every input is read or refused with nothing written; a refused file
// leaves no file behind. Answers 0; a fault is a sanitizer report or an
// abort for a broken promise of the reader.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

int FuzzCertificate(const uint8_t* data, size_t size);

namespace tlsfuzz {

// Seeds: a certificate made here (DER), its bundle, and the pair.
QList<QByteArray> certificateSeeds();

} // namespace tlsfuzz

#pragma once
// What the POU targets share: a POU of a fixture project whose record is put
// back before every input (so that each input finds the same POU), its base
// record for inputs that are a body only, and the check and compile every
// target runs on a body it read.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

class CPOU;

namespace vpfuzz {

class PouSamples {
public:
    // base: the POU's base record, the part of its record before its body.
    PouSamples(CPOU* pou, const QByteArray& base);

    CPOU* pou() const { return m_pou; }
    // The POU's record as it stands is a sample.
    void keep();
    // The POU with sample n (modulo their count); aborts when it does not
    // read back, a fault of the fixture rather than of an input.
    CPOU* restore(int n) const;
    // The input read as the POU's body behind its base record.
    bool loadBody(const uint8_t* data, size_t size) const;
    // The samples without the base record: seeds of a body target.
    QList<QByteArray> bodySeeds() const;

private:
    CPOU* m_pou;
    QByteArray m_base;
    QList<QByteArray> m_samples;
};

// What a compile does with a POU: check, and compile when clean, in a fresh
// code-generator arena; afterwards the symbol maps of the current station's
// POUs are cleared and the arena reset.
void checkAndCompile(CPOU* pou);

} // namespace vpfuzz

/*
 * Keeps saved records of one POU and loads them, or a base record with foreign body bytes behind
 * it, back into that same object. keep() has to run before restore(), which aborts when there are
 * no samples.
 */
#include "FuzzPou.h"

#include "FuzzQt.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <testsupport/PouBytes.h>
#include <xcg/XcgApi.h>

#include <cstdlib>

namespace vpfuzz {

PouSamples::PouSamples(CPOU* pou, const QByteArray& base) : m_pou(pou), m_base(base)
{
    if (!pou)
        std::abort();
}

void PouSamples::keep()
{
    m_samples << vp::test::saveBytes(m_pou);
}

CPOU* PouSamples::restore(int n) const
{
    // n wraps over the samples: with 3 of them, n = 7 loads sample 1.
    if (m_samples.isEmpty() || !vp::test::loadBytes(m_pou, m_samples.at(n % m_samples.size())))
        std::abort();
    return m_pou;
}

bool PouSamples::loadBody(const uint8_t* data, size_t size) const
{
    return vp::test::loadBytes(m_pou, m_base + bytesOf(data, size));
}

QList<QByteArray> PouSamples::bodySeeds() const
{
    QList<QByteArray> seeds;
    for (const QByteArray& record : m_samples)
        seeds << record.mid(m_base.size());
    return seeds;
}

void checkAndCompile(CPOU* pou)
{
    vp::xcg::Arena::reset();
    vp::NewXcgSymbolGeneration();
    if (pou->CheckPOUErrors())
        pou->CompilePOU();
    // There may be no current station, so the POU's own maps are cleared separately below.
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (CPOU* p : station->POUs().InOrder())
            p->ClearXcgSymbolMaps();
    pou->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
}

} // namespace vpfuzz

#pragma once
// What the rung import and the box import of the LD XML exchange file
// share: the nesting count (rung forms and box forms nest into each other,
// and a hand-made file could nest them deeper than any network holds, so
// every level is counted and refused beyond the limit before it recurses)
// and the warning record positioned at an element.

#include <ladder/CLDPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

namespace ldimport {

// Counts one nesting level while alive; beyond the limit it marks the
// import as stopped by nesting (tooDeep), and the caller returns at once.
class NestingLevel {
public:
    NestingLevel(int& depth, bool& stopped) : m_depth(depth)
    {
        ++m_depth;
        if (tooDeep())
            stopped = true;
    }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return m_depth > CLDPOU::kMaxImportNesting; }

private:
    int& m_depth;
};

// A warning of the import in the check window, at the element of the network.
inline void warnAt(CLDPOU* pou, const QString& text, int elementID, int networkID)
{
    CError error;
    error.SetErrorContent(text);
    error.SetErrorPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(elementID),
                           qint16(networkID), 0, -1);
    error.SetWarning(true);
    CAppGlobalFunc::OutputInformation(&error);
}

}  // namespace ldimport

/*
 * Saves the current configuration pointer, installs a pointer to its own CTrgCfgInfo and puts the
 * saved pointer back on destruction. Scopes may nest, but they must end in reverse order of
 * creation.
 */
#pragma once
// Makes a target configuration current for the life of the object.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

namespace iectest {

class TargetScope {
public:
    explicit TargetScope(quint8 compileTarget, bool support64 = true, bool supportString = true,
                         bool supportLReal = true)
        : m_previous(CAppGlobalFunc::GetTrgCfgInfo())
    {
        m_trg.Target().compileTarget = compileTarget;
        m_trg.m_support64Bit = support64;
        m_trg.m_supportString = supportString;
        m_trg.m_supportLReal = supportLReal;
        CAppGlobalFunc::SetTrgCfgInfo(&m_trg);
    }
    ~TargetScope() { CAppGlobalFunc::SetTrgCfgInfo(m_previous); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    CTrgCfgInfo m_trg;
    // Not owned; the destructor reinstalls this pointer, so its object must outlive the scope.
    CTrgCfgInfo* m_previous;
};

}  // namespace iectest

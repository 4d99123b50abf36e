/*
 * Answers questions about what the target supports by reading the configuration that target()
 * picks at each call, so results follow the open document and nothing is cached here.
 */
#include <sharedinfo/CCFGInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

namespace {

// The open document's target, else a fresh configuration's defaults.
const CTrgCfgInfo& target()
{
    static const CTrgCfgInfo defaults;
    const CTrgCfgInfo* info = CAppGlobalFunc::GetTrgCfgInfo();
    return info ? *info : defaults;
}

}  // namespace

bool CCFGInfo::GetSupportLReal()
{
    return target().m_supportLReal;
}

quint16 CCFGInfo::GetSupportForce()
{
    return target().m_supportForce;
}

bool CCFGInfo::GetSupportDirectForce()
{
    return target().m_supportDirectForce;
}

int CCFGInfo::GetBoxENFlag(const QString& boxType)
{
    const int flag = target().GetBoxENFlag(boxType);
    // Flags 1 to 3 pass through; 4 or -1 becomes 0.
    return flag >= 1 && flag <= 3 ? flag : 0;
}

#pragma once
// The display switches of the options, read at every layout and paint
// (all off without options).

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

namespace ldoptions {

inline bool get(bool (COptionsInfo::*getter)() const)
{
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    return options && (options->*getter)();
}

inline bool showAddress() { return get(&COptionsInfo::IsLDDisAddress); }
inline bool showKKS() { return get(&COptionsInfo::GetIECShowByName); }
inline bool showComment() { return get(&COptionsInfo::GetIECShowComment); }
inline bool showFBKKS() { return get(&COptionsInfo::GetIECFBShowByName); }

}  // namespace ldoptions

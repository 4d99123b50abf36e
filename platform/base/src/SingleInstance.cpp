#include <base/SingleInstance.h>

namespace vp {

bool singleInstanceHint()
{
    return false;
}

}  // namespace vp

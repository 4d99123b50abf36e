#include <projdata/Layout.h>

namespace vp {

Layout::Layout() = default;
Layout::~Layout() = default;

}  // namespace vp

#pragma once
// The workbench used to leave a named system marker so that a second copy
// could notice the first. A second copy starts normally here, so the hint
// is always false; the call site stays where start-up expects it.

namespace vp {

bool singleInstanceHint();

}  // namespace vp

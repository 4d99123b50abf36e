// The sanitizer defaults of the test programs: the runner is started by
// CTest and must end with its own exit code, not a report of leaks inside
// system libraries.
#include "../../tools/testmain/SanitizerDefaults.inc"

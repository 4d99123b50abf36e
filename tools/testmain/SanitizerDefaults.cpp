// Defaults for the sanitizer runtimes, compiled into every test executable so
// that a plain `ctest` (or running a test binary by hand) behaves like CI.
// An ASAN_OPTIONS/UBSAN_OPTIONS set in the environment still wins.

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:"
           "detect_stack_use_after_return=0:check_initialization_order=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks inside system libraries that tests cannot free (font caches, the
// X/offscreen platform plugins, glib type registry) are not ours.
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libxcb\n"
           "leak:libX11.so\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libQt5XcbQpa.so\n"
           "leak:libqoffscreen.so\n"
           // The offscreen platform never deletes the screen it registers.
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

}

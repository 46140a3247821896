// Under the sanitizers every report stops the test, also when the build lets undefined
// behaviour recover (as it does when the fuzz targets share the build).
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// fontconfig keeps its configuration for the life of the process and loses track of a few
// blocks of it; that is the library's own, not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Under the sanitizers every report stops the test, also when the build lets undefined
// behaviour recover (as it does when the fuzz targets share the build).
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// The application library's one exported symbol: the `norv` executable opens the library
// unless it was only asked for --help or --version, and runs the application through it.
#include "app/norv_app.h"

extern "C" __attribute__((visibility("default"))) int norv_run(int argc, char** argv)
{
    return norv::runNorvApp(argc, argv);
}

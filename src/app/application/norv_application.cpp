// The application library's one exported symbol: the `norv` executable opens the library
// unless it was only asked for --help or --version, and runs the application through it.
#include "app/canvas_module.h"
#include "app/norv_app.h"

namespace norv {
// The digest of the canvas module built with this library (written by the build).
extern const char* const kBuiltCanvasModuleDigest;
} // namespace norv

extern "C" __attribute__((visibility("default"))) int norv_run(int argc, char** argv)
{
    // The application opens only its own module, found beside the launcher or in its
    // installed library folder, never the one of the folder it was built in.
    norv::CanvasModule::allowBuildFolder(false);
    norv::CanvasModule::setExpectedDigest(QByteArray(norv::kBuiltCanvasModuleDigest));
    return norv::runNorvApp(argc, argv);
}

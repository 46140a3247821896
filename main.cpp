// Norv's executable: answers --help and --version itself, with nothing of the application
// loaded (no display, no Qt), and otherwise opens the application library and runs it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"

namespace {

constexpr const char* kApplicationFile = "libnorv_application.so";

// The folder of this executable, with a trailing slash; empty when it cannot be told.
std::string executableFolder()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// The application library: beside this executable (the build folder), else in the library
// folder of an installed one, else where this build put it.
std::string applicationLibrary()
{
    const std::string folder = executableFolder();
    if (!folder.empty()) {
        for (const std::string& candidate :
             {folder + kApplicationFile, folder + NORV_APPLICATION_INSTALLED + "/" + kApplicationFile}) {
            if (access(candidate.c_str(), R_OK) == 0)
                return candidate;
        }
    }
    return NORV_APPLICATION_BUILT;
}

} // namespace

int main(int argc, char** argv)
{
    const norv::CommandLine line = norv::parseCommandLine(argc, argv);
    if (line.action == norv::CommandLine::Action::help || line.action == norv::CommandLine::Action::version) {
        const std::string text = line.action == norv::CommandLine::Action::help ? norv::usageText() : norv::versionText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::string library = applicationLibrary();
    void* application = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!application) {
        std::fprintf(stderr, "norv: the application cannot be loaded: %s\n", dlerror());
        return 1;
    }
    using Run = int (*)(int, char**);
    const auto run = reinterpret_cast<Run>(dlsym(application, "norv_run"));
    if (!run) {
        std::fprintf(stderr, "norv: %s is not Norv's application library\n", library.c_str());
        return 1;
    }
    return run(argc, argv);
}

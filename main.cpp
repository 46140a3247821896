// Norv's executable: answers --help and --version and refuses unknown options itself, with
// nothing of the application loaded (no display, no Qt), and otherwise opens the application
// library and runs it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/command_line.h"
#include "app/library_file.h"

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

// The application library: beside this executable (a build folder, or a copy of one), else in
// the library folder of an installed one. Nowhere else: a copy that lacks it says so rather
// than running the library of the folder it was built in.
std::string applicationLibrary()
{
    const std::string folder = executableFolder();
    if (folder.empty())
        return {}; // never a path relative to the working folder
    const std::string beside = folder + kApplicationFile;
    if (access(beside.c_str(), F_OK) == 0)
        return beside;
    const std::string installed = folder + NORV_APPLICATION_INSTALLED + "/" + kApplicationFile;
    return access(installed.c_str(), F_OK) == 0 ? installed : beside;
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
    if (line.action == norv::CommandLine::Action::unknownOption) {
        const std::string text = norv::unknownOptionText(line.unknown);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    // Checked before anything of it is mapped (a file cut short would kill the process as it
    // runs), and mapped as checked (app/library_file.h).
    const std::string library = applicationLibrary();
    if (library.empty()) {
        std::fprintf(stderr, "norv: the application cannot be loaded: the folder of this program cannot be told\n");
        return 1;
    }
    std::variant<norv::CheckedLibrary, norv::LibraryFileError> checked = norv::CheckedLibrary::open(library);
    std::variant<void*, norv::LibraryFileError> loaded = norv::LibraryFileError{};
    if (auto* file = std::get_if<norv::CheckedLibrary>(&checked))
        loaded = file->load(RTLD_LAZY | RTLD_LOCAL);
    else
        loaded = std::get<norv::LibraryFileError>(checked);
    if (const auto* refused = std::get_if<norv::LibraryFileError>(&loaded)) {
        std::fprintf(stderr, "norv: the application cannot be loaded: %s: %s\n", library.c_str(), refused->detail.c_str());
        return 1;
    }
    void* application = std::get<void*>(loaded);
    using Run = int (*)(int, char**);
    const auto run = reinterpret_cast<Run>(dlsym(application, "norv_run"));
    if (!run) {
        std::fprintf(stderr, "norv: %s is not Norv's application library\n", library.c_str());
        return 1;
    }
    return run(argc, argv);
}

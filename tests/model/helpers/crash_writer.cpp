// Installs the crash handler and then fails the way it is told:
//   norv_crash_writer <support folder> <preferences file> <mode>
// Modes: runtime-error, int, segv, overflow, abort, enable-late (crash reports turned on only
// after install, then an uncaught exception), exit (no failure). The test reads what is left
// in "<support folder>/crashes" and how the process ended.
#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <sys/resource.h>

#include "model/crash_reporter.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace {

volatile bool keepRecursing = true;

// Deep enough to run off any stack; the volatile array keeps each frame real.
int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!keepRecursing)
        return 0;
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char** argv)
{
    // The crashes are deliberate: leave no core files behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    auto defaults = norv::UserDefaults::openFile(QString::fromLocal8Bit(argv[2]));
    const char* mode = argv[3];
    const bool installed = norv::CrashHandler::install(*defaults, folder);
    std::printf("installed=%d\n", installed ? 1 : 0);
    std::fflush(stdout);

    if (std::strcmp(mode, "runtime-error") == 0)
        throw std::runtime_error("disk \"full\"");
    if (std::strcmp(mode, "int") == 0)
        throw 42;
    if (std::strcmp(mode, "segv") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (std::strcmp(mode, "overflow") == 0)
        return recurse(0);
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    if (std::strcmp(mode, "enable-late") == 0) {
        defaults->set(norv::PrefKey::crashReportsEnabled, true);
        throw std::logic_error("too late");
    }
    return 0;
}

#pragma once
// What the capture tools share: the real application started on one file with private
// preferences in the dark (or a given) appearance, a step once the document has loaded, and captures
// of the X server's framebuffer (what a user sees, never a widget grab).
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace norv::tools {

// Whether the X display named by DISPLAY has a window manager (one that names itself on the root).
inline bool displayHasWindowManager()
{
    FILE* pipe = ::popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
    if (!pipe)
        return false;
    std::string out;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe))
        out += chunk;
    ::pclose(pipe);
    return out.find("window id") != std::string::npos;
}

// A window manager for the capture's display while it lives. A bare Xvfb has none, and without
// one nothing frames the window, places its dialogs or answers its moves and resizes as a
// desktop does, so captures would show a window no user sees. Starts openbox when the display
// has no manager and openbox is installed; leaves a display that has one alone.
class WindowManager {
public:
    WindowManager()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || displayHasWindowManager())
            return;
        // A display that has only just started may turn the first client away: one more try.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (start())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::fprintf(stderr, "capture: no window manager on the display and openbox could not start\n");
    }
    ~WindowManager()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    // Starts openbox and waits until it manages the display; false when it could not.
    bool start()
    {
        char program[] = "openbox";
        char* args[] = {program, nullptr};
        if (::posix_spawnp(&pid_, "openbox", nullptr, nullptr, args, environ) != 0) {
            pid_ = 0;
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (displayHasWindowManager())
                return true;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    pid_t pid_ = 0;
};

// The X screen, cut to `frame` unless it is empty, written to `path` by ImageMagick's import.
inline bool captureScreen(const char* tool, const QString& path, const QRect& frame = {})
{
    QStringList arguments{QStringLiteral("-window"), QStringLiteral("root")};
    if (!frame.isEmpty())
        arguments << QStringLiteral("-crop")
                  << QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
                  << QStringLiteral("+repage");
    arguments << path;
    const int code = QProcess::execute(QStringLiteral("import"), arguments);
    if (code != 0)
        std::fprintf(stderr, "%s: import failed for %s\n", tool, qPrintable(path));
    return code == 0;
}

// Runs the application on `file` in `appearance` ("dark", "light" or "system") and calls
// `loaded` once its status says the document has loaded (exits with 1 after 60 s without).
// Returns the application's exit status.
inline int runOnLoadedDocument(const char* tool, char* program, const QString& file,
                               std::function<void(NorvApp&)> loaded,
                               const QString& appearance = QStringLiteral("dark"))
{
    const WindowManager windowManager;
    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<UserDefaults> defaults;
    LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())};
    options.services = [&] {
        defaults = UserDefaults::openFile(scratch->filePath(QStringLiteral("prefs.json")));
        defaults->set(PrefKey::appearance, appearance);
        NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch->filePath(QStringLiteral("support"));
        return services;
    };
    options.started = [&](NorvApp& app) {
        auto* poll = new QTimer(&app);
        poll->setInterval(50);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, waited] {
            if (waited->elapsed() > 60000) {
                std::fprintf(stderr, "%s: the document did not load within 60 s\n", tool);
                QApplication::exit(1);
                return;
            }
            if (!app.model().status().startsWith(QLatin1String("Loaded ")))
                return;
            poll->stop();
            loaded(app);
        });
        poll->start();
    };
    char* args[] = {program, nullptr};
    return runNorvApp(1, args, options);
}

} // namespace norv::tools

// The canvas module: opened after the window's first paint, the window usable while it
// loads, a module that cannot be opened said so in the canvas area with the rest of the
// application still working, and the executable itself free of the web engine.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/canvas_module.h"
#include "app/canvas_unavailable_view.h"
#include "app/command_line.h"
#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/preferences.h"
#include "ui/canvas/canvas_area.h"
#include "ui/inspector/palette_list.h"
#include "ui/inspector/palette_row.h"
#include "ui/main/content_view.h"
#include "ui/main/document_commands.h"
#include "ui/main/main_window.h"
#include "fake_app_services.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kTwoColours = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                           R"(<rect fill="#336699" width="24" height="12"/>)"
                                           R"(<rect fill="#ffcc00" y="12" width="24" height="12"/></svg>)");

// What a process has mapped of the libraries the first frame must not need.
QStringList mappedEngineLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        for (const char* forbidden : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libnorv_canvas_module", "_dri.so",
                                      "libGLX_mesa", "libgallium", "libLLVM"}) {
            if (path.contains(QLatin1String(forbidden)) && !found.contains(path))
                found << path;
        }
    }
    return found;
}

// A session bus address that notes the first client to reach it and lets it fail: the
// process is pointed at it before anything of D-Bus starts.
class WatchedBusAddress {
public:
    explicit WatchedBusAddress(const std::filesystem::path& socketPath)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        bound_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 4) == 0;
        if (!bound_)
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + socketPath.c_str());
        thread_ = std::thread([this] {
            while (true) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0 || stopping_)
                    return;
                reached_ = true;
                ::close(client);
            }
        });
    }
    ~WatchedBusAddress()
    {
        stopping_ = true;
        if (listener_ >= 0)
            ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    bool bound() const { return bound_; }
    bool reached() const { return reached_; }

private:
    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> reached_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Opening the module, held until the test lets it go; it then fails with `outcome`.
class HeldOpening {
public:
    CanvasModule::Opener opener()
    {
        return [this]() -> std::variant<CanvasModule::EngineFactory, CanvasModuleError> {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return outcome_.has_value(); });
            return *outcome_;
        };
    }
    void release(const CanvasModuleError& outcome)
    {
        std::lock_guard lock(mutex_);
        if (!outcome_)
            outcome_ = outcome;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::optional<CanvasModuleError> outcome_;
};

class CanvasModuleStart : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    FakePanels* panels = nullptr;
    HeldOpening held;
    std::unique_ptr<NorvApp> app;

    void TearDown() override
    {
        held.release(CanvasModuleError(CanvasModuleError::Kind::missing, QStringLiteral("(test over)")));
        app.reset();
        CanvasModule::setShared(nullptr);
        QApplication::setPalette(QPalette());
    }

    // The application on the real canvas path (its page from the process's canvas module).
    NorvApp& makeApp(std::shared_ptr<CanvasModule> module)
    {
        CanvasModule::setShared(std::move(module));
        NorvAppServices services = fakeAppServices(*defaults, dir.path());
        services.makeCanvas = nullptr; // the live canvas, from the module
        panels = static_cast<FakePanels*>(services.panels.get());
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        return *app;
    }

    QString writeFile(const QString& name, const QString& text)
    {
        const QString path = qpath(dir.path() / name.toStdString());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // The command `key` ("palette.invertAll") as its menu in the menu bar holds it.
    QAction* menuAction(const QString& menu, const QString& key)
    {
        for (QAction* top : app->mainWindow().menuBar()->actions()) {
            if (top->menu() && top->text().remove(u'&') == menu) {
                for (QAction* action : top->menu()->actions()) {
                    if (action->objectName() == key)
                        return action;
                }
            }
        }
        return nullptr;
    }

    CanvasArea* area() const { return app->mainWindow().content()->canvasArea(); }
};

TEST_F(CanvasModuleStart, TheWindowWorksWhileTheCanvasModuleIsStillLoading)
{
    auto module = std::make_shared<CanvasModule>(held.opener());
    NorvApp& norv = makeApp(module);
    const QString path = writeFile(QStringLiteral("two.svg"), kTwoColours);
    norv.showMainWindow();
    norv.commands().openExternal({QUrl::fromLocalFile(path)});
    // The window's first paint sets the module loading; it stays there while held.
    ASSERT_TRUE(waitUntil([&] { return module->state() == CanvasModule::State::loading; }));
    ASSERT_TRUE(waitUntil([&] { return norv.model().entries().size() == 2; })) << "the palette never filled";

    // The palette shows the document's colours from our own reading of it.
    auto* palette = norv.mainWindow().findChild<PaletteList*>();
    ASSERT_NE(palette, nullptr);
    for (const PaletteEntry& entry : norv.model().entries()) {
        ASSERT_NE(palette->rowFor(entry.id), nullptr) << entry.source.toStdString();
        EXPECT_TRUE(palette->rowFor(entry.id)->isVisibleTo(&norv.mainWindow()));
    }
    // A palette command from the menu bar retargets every row; another resets them.
    QAction* invert = menuAction(QStringLiteral("Palette"), QStringLiteral("palette.invertAll"));
    ASSERT_NE(invert, nullptr);
    ASSERT_TRUE(invert->isEnabled());
    invert->trigger();
    ASSERT_TRUE(waitUntil([&] { return norv.model().mappedCount() == 2; }));
    const PaletteEntry& blue = norv.model().entries().front().source == QLatin1String("#336699")
                                   ? norv.model().entries().front()
                                   : norv.model().entries().back();
    EXPECT_EQ(palette->rowFor(blue.id)->targetField()->text().toLower(), QStringLiteral("#cc9966"));
    QAction* undo = menuAction(QStringLiteral("Palette"), QStringLiteral("palette.resetAll"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(waitUntil([&] { return norv.model().mappedCount() == 0; }));
    // Nothing of the canvas has come meanwhile.
    EXPECT_EQ(module->state(), CanvasModule::State::loading);
    EXPECT_EQ(norv.livePage(), nullptr);
    EXPECT_EQ(area()->canvasView(), nullptr);
}

TEST_F(CanvasModuleStart, AModuleThatCannotBeOpenedSaysSoInTheCanvasAreaAndTheRestStillWorks)
{
    const QString broken = writeFile(QStringLiteral("libbroken.so"), QStringLiteral("not a shared object"));
    struct Case {
        QString path;
        QString says;
    };
    const Case cases[] = {
        {qpath(dir.path() / "nowhere" / "libnorv_canvas_module.so"), QStringLiteral("The canvas module is missing: ")},
        {broken, QStringLiteral("The canvas module does not load: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        NorvApp& norv = makeApp(CanvasModule::fromFile(c.path));
        const QString path = writeFile(QStringLiteral("two.svg"), kTwoColours);
        norv.showMainWindow();
        norv.commands().openExternal({QUrl::fromLocalFile(path)});
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<CanvasUnavailableView*>(area()->canvasView()) != nullptr; }));
        auto* view = qobject_cast<CanvasUnavailableView*>(area()->canvasView());
        EXPECT_TRUE(view->isVisibleTo(area()));
        EXPECT_TRUE(view->reason().startsWith(c.says)) << view->reason().toStdString();
        const QStringList shown = [&] {
            QStringList texts;
            for (QLabel* label : view->findChildren<QLabel*>())
                texts << label->text();
            return texts;
        }();
        EXPECT_TRUE(shown.contains(CanvasUnavailableView::kTitle));
        EXPECT_TRUE(shown.contains(view->reason()));
        // The model's wait for its canvas ends with the reason (not a load that never ends).
        ASSERT_TRUE(waitUntil([&] { return norv.model().status().startsWith(QLatin1String("Load failed: ")); }));
        EXPECT_TRUE(norv.model().status().contains(c.says));

        // The palette and Save work: a recoloured document is written to its file.
        ASSERT_TRUE(waitUntil([&] { return norv.model().entries().size() == 2; }));
        menuAction(QStringLiteral("Palette"), QStringLiteral("palette.invertAll"))->trigger();
        ASSERT_TRUE(waitUntil([&] { return norv.model().mappedCount() == 2; }));
        ASSERT_TRUE(norv.commands().save());
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(saved.readAll()).toLower();
        EXPECT_TRUE(written.contains(QLatin1String("#cc9966"))) << written.toStdString();
        EXPECT_FALSE(written.contains(QLatin1String("#336699")));

        // Images librsvg draws still come; one only the web engine draws fails with the reason.
        ExportEnvironment& exports = norv.model().exportEnvironment();
        std::optional<std::optional<QImage>> native;
        exports.rasterizeOnce(kTwoColours, QSize(48, 48), [&](std::optional<QImage> image, QString) { native = image; });
        ASSERT_TRUE(waitUntil([&] { return native.has_value(); }));
        ASSERT_TRUE(native->has_value());
        EXPECT_EQ((*native)->size(), QSize(48, 48));
        EXPECT_EQ((*native)->pixelColor(24, 6).name(), QStringLiteral("#336699"));
        // (morphology is the web engine's to draw)
        const QString webOnly = QStringLiteral(
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><filter id="f"><feMorphology radius="1"/></filter>)svg"
            R"svg(<rect filter="url(#f)" width="24" height="24"/></svg>)svg");
        std::optional<QString> webError;
        exports.rasterizeOnce(webOnly, QSize(48, 48), [&](std::optional<QImage> image, QString error) {
            webError = image ? QStringLiteral("(drawn)") : error;
        });
        ASSERT_TRUE(waitUntil([&] { return webError.has_value(); }));
        EXPECT_TRUE(webError->startsWith(c.says)) << webError->toStdString();

        app.reset();
    }
}

TEST(CanvasModuleFile, AFileThatIsNotTheModuleIsRefusedWithItsReason)
{
    TempDir dir;
    const QString garbage = qpath(dir.path() / "garbage.so");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x7f'));
    }
    // A real shared object without the entry point: a library this process has loaded.
    QString otherLibrary;
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("libQt6Core.so")) {
            otherLibrary = QString::fromUtf8(line.mid(line.indexOf('/')));
            break;
        }
    }
    ASSERT_FALSE(otherLibrary.isEmpty());
    struct Case {
        QString path;
        CanvasModuleError::Kind kind;
    };
    const Case cases[] = {
        {qpath(dir.path() / "missing.so"), CanvasModuleError::Kind::missing},
        {garbage, CanvasModuleError::Kind::unloadable},
        {otherLibrary, CanvasModuleError::Kind::incompatible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto module = CanvasModule::fromFile(c.path);
        QObject context;
        int calls = 0;
        const CanvasModuleError* reported = nullptr;
        module->whenReady(&context, [&](CanvasEngine* engine, const CanvasModuleError* failure) {
            ++calls;
            EXPECT_EQ(engine, nullptr);
            reported = failure;
        });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        ASSERT_NE(reported, nullptr);
        EXPECT_EQ(reported->kind(), c.kind);
        EXPECT_EQ(module->state(), CanvasModule::State::failed);
        // Whoever asks later hears the same at once.
        int later = 0;
        module->whenReady(&context, [&](CanvasEngine* engine, const CanvasModuleError* failure) {
            later += (engine == nullptr && failure && failure->kind() == c.kind) ? 1 : 0;
        });
        EXPECT_EQ(later, 1);
    }
}

TEST(CanvasModuleFile, TheBuiltModuleRefusesACallerOfAnotherInterfaceOrVersion)
{
    QLibrary library(CanvasModule::defaultPath());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Entry = CanvasEngine* (*)(int, const char*, int);
    const auto entry = reinterpret_cast<Entry>(library.resolve(kCanvasModuleEntry));
    ASSERT_NE(entry, nullptr);
    const int software = static_cast<int>(SceneGraphChoice::software);
    EXPECT_EQ(entry(kCanvasModuleInterface + 1, NORV_TEST_VERSION, software), nullptr);
    EXPECT_EQ(entry(kCanvasModuleInterface, "0.0.0-other", software), nullptr);
    EXPECT_EQ(entry(kCanvasModuleInterface, nullptr, software), nullptr);
    // Its own interface and version give an engine (Qt Quick told to draw in software, as here).
    std::unique_ptr<CanvasEngine> engine(entry(kCanvasModuleInterface, NORV_TEST_VERSION, software));
    ASSERT_NE(engine, nullptr);
    QWidget parent;
    EXPECT_EQ(engine->makeSurfaceHolder(&parent), nullptr);
}

TEST(FirstPaint, NothingOfTheWebEngineQtQuickOrOpenGLIsMappedAndNoBusReachedUntilTheWindowHasPainted)
{
    TempDir dir;
    // (Reaching the session bus and the desktop portal on it costs round trips, or starting a
    // bus where there is none.)
    WatchedBusAddress bus(dir.path() / "bus");
    ASSERT_TRUE(bus.bound());
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "Norv.json"));
    ASSERT_TRUE(mappedEngineLibraries().isEmpty()) << mappedEngineLibraries().join(u' ').toStdString();
    CanvasModule::setShared(nullptr);
    NorvAppServices services = fakeAppServices(*defaults, dir.path());
    services.makeCanvas = nullptr; // the live canvas, from the module
    NorvApp norv(*qApp, std::move(services));
    const QString path = qpath(dir.path() / "icon.svg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoColours.toUtf8());
    }
    // Handed over before the window shows, as a launch's file is.
    norv.delegate().open({QUrl::fromLocalFile(path)});

    // What is mapped while the canvas area paints for the first time.
    struct FirstPaintWatch : QObject {
        const WatchedBusAddress& bus;
        explicit FirstPaintWatch(const WatchedBusAddress& watched) : bus(watched) {}
        std::optional<QStringList> mapped;
        bool busReached = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !mapped) {
                mapped = mappedEngineLibraries();
                busReached = bus.reached();
            }
            return false;
        }
    } watch(bus);
    // The area paints through its checkerboard, which covers it.
    norv.mainWindow().content()->canvasArea()->installEventFilter(&watch);
    norv.mainWindow().content()->canvasArea()->background()->installEventFilter(&watch);
    norv.showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return watch.mapped.has_value(); }));
    EXPECT_TRUE(watch.mapped->isEmpty()) << watch.mapped->join(u' ').toStdString();
    EXPECT_FALSE(watch.busReached);
    // The desktop's colour scheme is asked for afterwards.
    EXPECT_TRUE(waitUntil([&] { return bus.reached(); }));

    // Then the module comes, and with it the page that draws the document.
    ASSERT_TRUE(waitUntil([&] { return norv.livePage() != nullptr; }));
    EXPECT_EQ(norv.canvasModule().state(), CanvasModule::State::ready);
    EXPECT_EQ(norv.mainWindow().content()->canvasArea()->canvasView(), norv.livePage()->view());
    const QStringList after = mappedEngineLibraries();
    EXPECT_TRUE(after.filter(QStringLiteral("libQt6WebEngineCore")).size() == 1) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("libnorv_canvas_module")).size() == 1) << after.join(u' ').toStdString();
    ASSERT_TRUE(waitUntil([&] { return norv.model().status().startsWith(QLatin1String("Loaded ")); }))
        << norv.model().status().toStdString();
    CanvasModule::setShared(nullptr);
}

TEST(FirstPaint, FollowingTheDesktopAsksItsPortalBeforeTheWindowPaints)
{
    TempDir dir;
    // Its answer decides the first paint's colours, so it is not put off as it is above.
    WatchedBusAddress bus(dir.path() / "bus");
    ASSERT_TRUE(bus.bound());
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "Norv.json"));
    defaults->set(PrefKey::appearance, QStringLiteral("system"));
    NorvApp norv(*qApp, fakeAppServices(*defaults, dir.path()));
    EXPECT_TRUE(bus.reached());
}

// ---- The executable ------------------------------------------------------------------------

// Runs the built `norv` with `arguments` and without any display; its exit code and output.
struct Ran {
    int exitCode = -1;
    QString out, err;
};
Ran runNorv(const QStringList& arguments, const QStringList& extraEnvironment = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& pair : extraEnvironment)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NORV_EXECUTABLE), arguments);
    Ran ran;
    // A last-resort bound: a run that waits for a display never ends by itself.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return ran;
    }
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(process.readAllStandardError());
    return ran;
}

// The libraries the loader brings in with `binary` (its DT_NEEDED closure, as ldd lists it).
QString libraryClosure(const QString& binary)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {binary});
    if (!ldd.waitForFinished(120000) || ldd.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

TEST(Executable, NeitherTheLauncherNorTheApplicationLinksTheWebEngineOpenGLOrLibrariesOpenedOnFirstUse)
{
    const QString launcher = libraryClosure(QStringLiteral(NORV_EXECUTABLE));
    ASSERT_TRUE(launcher.contains(QLatin1String("libc.so"))) << launcher.toStdString();
    EXPECT_FALSE(launcher.contains(QLatin1String("libQt6"))) << launcher.toStdString();
    const QString application = libraryClosure(QStringLiteral(NORV_APPLICATION_LIBRARY));
    ASSERT_TRUE(application.contains(QLatin1String("libQt6Widgets"))) << application.toStdString();
    // The SVG renderer, the AV1 codecs and the network stack are opened when first used.
    for (const char* forbidden : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libQt6WebChannel", "libQt6OpenGL",
                                  "libGLX_mesa", "_dri.so", "libgallium", "libLLVM", "librsvg", "libcairo.",
                                  "libavif", "libaom", "librav1e", "libcurl", "libssh2", "libgnutls"})
        EXPECT_FALSE(application.contains(QLatin1String(forbidden))) << forbidden;
}

TEST(Executable, HelpAndVersionPrintAndExitWithoutADisplayOrTheCanvasModule)
{
    struct Case {
        QStringList arguments;
        std::string printed;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, versionText()},
        {{QStringLiteral("--help")}, usageText()},
        {{QStringLiteral("-h")}, usageText()},
        {{QStringLiteral("some.svg"), QStringLiteral("--version")}, versionText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The loader names every library it opens.
        const Ran ran = runNorv(c.arguments, {QStringLiteral("LD_DEBUG=files")});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.right(2000).toStdString();
        EXPECT_EQ(ran.out.toStdString(), c.printed);
        EXPECT_TRUE(ran.err.contains(QLatin1String("libc.so"))) << "the loader's trace is missing";
        // Nothing of the application is loaded to answer: not Qt, not its own libraries.
        for (const char* forbidden : {"libnorv_", "libQt6"})
            EXPECT_FALSE(ran.err.contains(QLatin1String(forbidden))) << forbidden;
    }
}

TEST(Executable, AnUnknownOptionIsRefusedWithHowToOpenAFileOfThatName)
{
    const Ran ran = runNorv({QStringLiteral("--frobnicate")}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_TRUE(ran.err.endsWith(QString::fromStdString(unknownOptionText("--frobnicate")))) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QLatin1String("norv -- --frobnicate")));
    EXPECT_TRUE(ran.out.isEmpty());
}

} // namespace

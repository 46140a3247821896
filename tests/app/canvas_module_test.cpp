// The canvas module: opened after the window's first paint, the window usable while it
// loads, a module that cannot be opened said so in the canvas area with the rest of the
// application still working, and the executable itself free of the web engine.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <elf.h>
#include <link.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "app/canvas_module.h"
#include "app/canvas_unavailable_view.h"
#include "app/command_line.h"
#include "app/library_file.h"
#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/preferences.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/canvas_busy.h"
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
    // Copies of the real module cut short, as an interrupted copy or update leaves them: they
    // were mapped before, and the process died of SIGBUS.
    QFile built(CanvasModule::defaultPath());
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    auto cut = [&](qsizetype length) {
        const QString path = qpath(dir.path() / ("cut-" + std::to_string(length) + ".so"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(length));
        return path;
    };
    struct Case {
        QString path;
        QString says;
    };
    const Case cases[] = {
        {qpath(dir.path() / "nowhere" / "libnorv_canvas_module.so"), QStringLiteral("The canvas module is missing: ")},
        {broken, QStringLiteral("The canvas module does not load: ")},
        {cut(4096), QStringLiteral("The canvas module is damaged: it ends at 4096 bytes")},
        {cut(200 * 1024), QStringLiteral("The canvas module is damaged: it ends at 204800 bytes")},
        {cut(whole.size() / 2), QStringLiteral("The canvas module is damaged: it ends at ")},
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

// A first document that does not parse shows its note where the checkerboard would be: the
// window's first paint over it still sets the module loading, so the model's load reaches a
// canvas and ends (here with the module's failure) instead of waiting, "Drawing…", for ever.
TEST_F(CanvasModuleStart, AFirstDocumentThatDoesNotParseStillStartsTheCanvasAndItsWaitEnds)
{
    for (const bool paintedEmptyFirst : {false, true}) {
        SCOPED_TRACE(paintedEmptyFirst ? "opened from the empty state" : "opened before the window painted");
        HeldOpening opening;
        auto module = std::make_shared<CanvasModule>(opening.opener());
        NorvApp& norv = makeApp(module);
        const QString path = writeFile(QStringLiteral("broken.svg"), QStringLiteral("<<oops ") + kTwoColours);
        norv.showMainWindow();
        if (paintedEmptyFirst) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&norv.mainWindow()));
            drainEvents();
        }
        norv.commands().openExternal({QUrl::fromLocalFile(path)});
        ASSERT_TRUE(waitUntil([&] { return norv.model().parseError().has_value(); }));
        EXPECT_TRUE(waitUntil([&] { return module->state() == CanvasModule::State::loading; }))
            << "the canvas never started under the note";
        opening.release(CanvasModuleError(CanvasModuleError::Kind::missing, QStringLiteral("(held)")));
        EXPECT_TRUE(waitUntil([&] { return !norv.model().canvasBusy(); })) << "the canvas stays busy";
        auto* sign = area()->findChild<CanvasBusyIndicator*>();
        ASSERT_NE(sign, nullptr);
        EXPECT_FALSE(sign->isVisibleTo(area()));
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

// ---- A damaged module file -----------------------------------------------------------------

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

QByteArray builtModuleBytes()
{
    QFile file(CanvasModule::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Ehdr elfHeader(const QByteArray& bytes)
{
    Ehdr header{};
    std::memcpy(&header, bytes.constData(), sizeof header);
    return header;
}

// The program headers of `bytes`, and where each sits in the file.
std::vector<std::pair<qsizetype, Phdr>> programHeaders(const QByteArray& bytes)
{
    const Ehdr header = elfHeader(bytes);
    std::vector<std::pair<qsizetype, Phdr>> out;
    for (int i = 0; i < header.e_phnum; ++i) {
        const qsizetype at = qsizetype(header.e_phoff) + i * qsizetype(sizeof(Phdr));
        Phdr segment{};
        std::memcpy(&segment, bytes.constData() + at, sizeof segment);
        out.emplace_back(at, segment);
    }
    return out;
}

template <typename T>
void put(QByteArray& bytes, qsizetype at, const T& value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Opens the module in `path` as the application does; the error it settles with.
std::optional<CanvasModuleError> openFailure(const QString& path, const QByteArray& digest)
{
    auto module = CanvasModule::fromFile(path, digest);
    QObject context;
    std::optional<CanvasModuleError> failure;
    bool settled = false;
    module->whenReady(&context, [&](CanvasEngine* engine, const CanvasModuleError* error) {
        settled = true;
        EXPECT_EQ(engine, nullptr) << "a damaged module was opened";
        if (error)
            failure = *error;
    });
    EXPECT_TRUE(waitUntil([&] { return settled; }));
    return failure;
}

// Whether this process has mapped a file whose name contains `name`.
bool mapped(const QString& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(name);
}

TEST(CanvasModuleFile, ACopyCutShortOrCorruptIsRefusedWithItsReasonBeforeAnythingOfItIsMapped)
{
    const QByteArray whole = builtModuleBytes();
    ASSERT_GT(whole.size(), 300 * 1024);
    const Ehdr header = elfHeader(whole);
    const auto segments = programHeaders(whole);
    const QByteArray digest = CanvasModule::digestOf(std::string_view(whole.constData(), std::size_t(whole.size())));
    ASSERT_FALSE(digest.isEmpty());
    qsizetype loadedEnd = 0;
    std::optional<Phdr> code;
    for (const auto& [at, segment] : segments) {
        if (segment.p_type == PT_LOAD)
            loadedEnd = std::max(loadedEnd, qsizetype(segment.p_offset + segment.p_filesz));
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
            code = segment;
    }
    ASSERT_TRUE(code.has_value());
    auto firstOf = [&](Elf64_Word type) {
        for (const auto& [at, segment] : segments)
            if (segment.p_type == type)
                return at;
        return qsizetype(-1);
    };
    ASSERT_GE(firstOf(PT_LOAD), 0);
    ASSERT_GE(firstOf(PT_DYNAMIC), 0);
    using Kind = CanvasModuleError::Kind;
    struct Case {
        const char* damage;
        std::function<QByteArray()> bytes;
        Kind kind;
        const char* says;
        bool needsDigest = false; // only the digest of the built module tells it
    };
    const auto cut = [&](qsizetype length) { return [&whole, length] { return whole.left(length); }; };
    const Case cases[] = {
        {"empty", cut(0), Kind::damaged, "it ends at 0 bytes, inside its own header"},
        {"cut inside the ELF header", cut(40), Kind::damaged, "it ends at 40 bytes, inside its own header"},
        {"cut to 4 KB", cut(4096), Kind::damaged, "it ends at 4096 bytes"},
        {"cut to 200 KB", cut(200 * 1024), Kind::damaged, "it ends at 204800 bytes"},
        {"cut to half", cut(whole.size() / 2), Kind::damaged, "it ends at "},
        {"cut where its loaded segments end", cut(loadedEnd), Kind::damaged, "it ends at "},
        {"cut where its section headers start", cut(qsizetype(header.e_shoff)), Kind::damaged, "before its section headers"},
        {"cut one byte short", cut(whole.size() - 1), Kind::damaged, "before the end of its section headers"},
        {"program headers placed past the end",
         [&] {
             QByteArray b = whole;
             Ehdr h = header;
             h.e_phoff = Elf64_Off(whole.size());
             put(b, 0, h);
             return b;
         },
         Kind::damaged, "before the end of its program headers"},
        {"a loaded segment placed past the end",
         [&] {
             QByteArray b = whole;
             Phdr p = programHeaders(whole)[0].second;
             for (const auto& [at, segment] : programHeaders(whole))
                 if (segment.p_type == PT_LOAD) {
                     p = segment;
                     p.p_offset += Elf64_Off(whole.size());
                     put(b, at, p);
                     break;
                 }
             return b;
         },
         Kind::damaged, "before the end of its segment"},
        {"the dynamic section placed past the end",
         [&] {
             QByteArray b = whole;
             for (const auto& [at, segment] : programHeaders(whole))
                 if (segment.p_type == PT_DYNAMIC) {
                     Phdr p = segment;
                     p.p_offset = Elf64_Off(whole.size());
                     put(b, at, p);
                 }
             return b;
         },
         Kind::damaged, "before the end of its segment"},
        {"the dynamic section zeroed",
         [&] {
             QByteArray b = whole;
             for (const auto& [at, segment] : programHeaders(whole))
                 if (segment.p_type == PT_DYNAMIC)
                     std::memset(b.data() + segment.p_offset, 0, segment.p_filesz);
             return b;
         },
         Kind::damaged, "its dynamic section has no string table"},
        {"built for another machine",
         [&] {
             QByteArray b = whole;
             Ehdr h = header;
             h.e_machine = h.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
             put(b, 0, h);
             return b;
         },
         Kind::damaged, "another kind of machine"},
        {"no ELF header",
         [&] {
             QByteArray b = whole;
             b[1] = 'X';
             return b;
         },
         Kind::unloadable, "it is not a shared library"},
        // Whole in its structure: only the built module's digest tells these.
        {"a byte of its code changed",
         [&] {
             QByteArray b = whole;
             const qsizetype at = qsizetype(code->p_offset + code->p_filesz / 2);
             b[at] = char(b[at] ^ 0x5a);
             return b;
         },
         Kind::damaged, "its bytes differ from the module this Norv was built with", true},
        {"zeros from the middle on, at its full length (a copy made in place and stopped)",
         [&] {
             QByteArray b = whole;
             std::memset(b.data() + b.size() / 2, 0, std::size_t(b.size() - b.size() / 2));
             return b;
         },
         Kind::damaged, "", true},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const QString name = QStringLiteral("damaged-%1.so").arg(++n);
        const QString path = qpath(dir.path() / name.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = c.bytes();
            ASSERT_NE(bytes, whole);
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        // Without the digest (a program of the build tree), the file's structure alone; with
        // it (the application), its code too.
        for (const QByteArray& expected : {QByteArray(), digest}) {
            if (c.needsDigest && expected.isEmpty())
                continue;
            const std::optional<CanvasModuleError> failure = openFailure(path, expected);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind(), c.kind);
            const QString text = failure->description();
            EXPECT_TRUE(text.startsWith(c.kind == Kind::damaged ? QStringLiteral("The canvas module is damaged: ")
                                                                : QStringLiteral("The canvas module does not load: ")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
        }
        EXPECT_FALSE(mapped(name)) << "a refused module was mapped";
    }
}

TEST(CanvasModuleFile, NoChangeToTheLoadedBytesOfTheModuleGetsPastItsDigest)
{
    // Seeded: cuts anywhere and overwrites anywhere in what the loader maps, judged by the
    // bytes themselves (any change there must be refused).
    const QByteArray whole = builtModuleBytes();
    const std::string_view view(whole.constData(), std::size_t(whole.size()));
    const QByteArray digest = CanvasModule::digestOf(view);
    std::vector<FileRange> loaded = loadedRanges(view);
    ASSERT_FALSE(loaded.empty());
    QRandomGenerator random(62);
    TempDir dir;
    for (int i = 0; i < 24; ++i) {
        QByteArray bytes = whole;
        if (i % 3 == 0) {
            bytes.truncate(qsizetype(random.bounded(quint64(whole.size()))));
        } else {
            const FileRange& range = loaded[random.bounded(quint32(loaded.size()))];
            const qsizetype at = qsizetype(range.offset + random.bounded(quint64(range.size)));
            const qsizetype length = std::min<qsizetype>(1 + random.bounded(16), whole.size() - at);
            for (qsizetype k = 0; k < length; ++k)
                bytes[at + k] = char(random.bounded(256));
        }
        // The judge: does any byte the loader maps differ, or is the file shorter than them?
        // (Where the ELF header places the section headers, which only a strip rewrites, is
        // no byte the loader reads.)
        const auto sectionHeaderField = [](qsizetype at) {
            return (at >= qsizetype(offsetof(Ehdr, e_shoff)) && at < qsizetype(offsetof(Ehdr, e_shoff) + 8)) ||
                   (at >= qsizetype(offsetof(Ehdr, e_shentsize)) && at < qsizetype(sizeof(Ehdr)));
        };
        bool changed = false;
        for (const FileRange& range : loaded) {
            if (qsizetype(range.offset + range.size) > bytes.size()) {
                changed = true;
                continue;
            }
            for (qsizetype at = qsizetype(range.offset); at < qsizetype(range.offset + range.size) && !changed; ++at)
                changed = bytes[at] != whole[at] && !sectionHeaderField(at);
        }
        if (!changed)
            continue; // the random bytes happened to be the same, or only in those fields
        SCOPED_TRACE(i);
        const QString path = qpath(dir.path() / ("generated-" + std::to_string(i) + ".so"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const std::optional<CanvasModuleError> failure = openFailure(path, digest);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->kind() == CanvasModuleError::Kind::damaged ||
                    failure->kind() == CanvasModuleError::Kind::unloadable)
            << failure->description().toStdString();
    }
}

TEST(CanvasModuleFile, TheBuiltModuleIsWholeAndItsDigestIsThatOfItsLoadedBytesAloneAndSurvivesAStrip)
{
    const QByteArray whole = builtModuleBytes();
    const std::string_view view(whole.constData(), std::size_t(whole.size()));
    EXPECT_EQ(elfDamage(view), std::nullopt);
    const QByteArray digest = CanvasModule::digestOf(view);
    EXPECT_EQ(digest.size(), 64);
    // Bytes past the loaded segments (symbols, debugging sections, what a strip removes) are
    // not part of it.
    QByteArray tail = whole;
    qsizetype loadedEnd = 0;
    for (const FileRange& range : loadedRanges(view))
        loadedEnd = std::max(loadedEnd, qsizetype(range.offset + range.size));
    ASSERT_LT(loadedEnd, whole.size());
    tail[whole.size() - 1] = char(tail[whole.size() - 1] ^ 1);
    EXPECT_EQ(CanvasModule::digestOf(std::string_view(tail.constData(), std::size_t(tail.size()))), digest);
    // A stripped copy (`cmake --install --strip`, a distribution's packaging) is the same
    // module: its loaded bytes are those of the built one but for the ELF header's section
    // header fields.
    TempDir dir;
    const QString stripped = qpath(dir.path() / "stripped.so");
    ASSERT_TRUE(QFile::copy(CanvasModule::defaultPath(), stripped));
    QProcess strip;
    strip.start(QStringLiteral("strip"), {QStringLiteral("--strip-all"), stripped});
    if (!strip.waitForStarted())
        GTEST_SKIP() << "no strip here";
    ASSERT_TRUE(strip.waitForFinished(120000));
    ASSERT_EQ(strip.exitCode(), 0) << strip.readAllStandardError().toStdString();
    QFile file(stripped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray strippedBytes = file.readAll();
    ASSERT_LT(strippedBytes.size(), whole.size());
    EXPECT_NE(std::memcmp(strippedBytes.constData(), whole.constData(), sizeof(Ehdr)), 0);
    EXPECT_EQ(CanvasModule::digestOf(std::string_view(strippedBytes.constData(), std::size_t(strippedBytes.size()))), digest);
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
    // With a display, and without any: the refusal needs none (Qt's own options around it
    // are no reason to reach for one either).
    struct Case {
        QStringList arguments;
        QStringList environment;
    };
    const Case cases[] = {
        {{QStringLiteral("--frobnicate")}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}},
        {{QStringLiteral("--frobnicate")}, {}},
        {{QStringLiteral("--frobnicate")}, {QStringLiteral("QT_QPA_PLATFORM=xcb")}},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--frobnicate"), QStringLiteral("a.svg")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.arguments + c.environment).join(u' ').toStdString());
        // The loader names every library it opens.
        const Ran ran = runNorv(c.arguments, c.environment + QStringList{QStringLiteral("LD_DEBUG=files")});
        EXPECT_EQ(ran.exitCode, 2);
        // (The loader's trace goes on after it, to the exit.)
        EXPECT_TRUE(ran.err.contains(QString::fromStdString(unknownOptionText("--frobnicate")))) << ran.err.right(2000).toStdString();
        EXPECT_TRUE(ran.err.contains(QLatin1String("norv -- --frobnicate")));
        EXPECT_TRUE(ran.out.isEmpty());
        EXPECT_FALSE(ran.err.contains(QLatin1String("libQt6"))) << "refused only after Qt was loaded";
    }
}

// A copy of the built launcher and application library in a folder of its own, as a copied
// or installed build has them, started on a file without any display; what it says on its
// error stream once it has opened (or refused) its canvas module.
class CopiedBuild {
public:
    CopiedBuild()
    {
        // Its runtime folder too: Qt takes one only when it is the user's alone.
        QFile::setPermissions(folder(QString()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* file : {NORV_EXECUTABLE, NORV_APPLICATION_LIBRARY})
            EXPECT_TRUE(QFile::copy(QString::fromUtf8(file), folder(QFileInfo(QString::fromUtf8(file)).fileName())));
        QFile::setPermissions(folder(QStringLiteral("norv")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile svg(folder(QStringLiteral("two.svg")));
        EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(kTwoColours.toUtf8());
    }
    QString folder(const QString& name) const { return qpath(dir_.path() / name.toStdString()); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
    }

    struct Outcome {
        QString line;         // the first line that settled the canvas module ("" when none came)
        bool runningThen = false;
        int exitCode = -1;    // of a process that ended by itself
        QString err;
    };
    // Runs it until the module is settled (then stops it) or it ends by itself.
    Outcome run(const QStringList& environment = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "NORV_CANVAS_MODULE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("NORV_STARTUP_TRACE"), QStringLiteral("1"));
        // A runtime folder of its own: no running Norv takes the file over.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder(QString()));
        env.insert(QStringLiteral("HOME"), folder(QString()));
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.start(folder(QStringLiteral("norv")), {folder(QStringLiteral("two.svg"))});
        Outcome outcome;
        QByteArray err;
        // A last-resort bound only: the line comes, or the process ends.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 180000) {
            process.waitForReadyRead(200);
            err += process.readAllStandardError();
            for (const QByteArray& line : err.split('\n')) {
                if (line.contains("[Norv] The canvas module") || line.contains("canvas engine made")) {
                    outcome.line = QString::fromUtf8(line);
                    break;
                }
            }
            if (!outcome.line.isEmpty() || process.state() == QProcess::NotRunning)
                break;
        }
        outcome.runningThen = process.state() == QProcess::Running;
        if (outcome.runningThen) {
            process.terminate();
            if (!process.waitForFinished(30000))
                process.kill();
            process.waitForFinished();
        } else {
            outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        }
        outcome.err = QString::fromUtf8(err + process.readAllStandardError());
        return outcome;
    }

private:
    TempDir dir_;
};

TEST(Executable, ACopiedBuildOpensOnlyTheCanvasModuleBesideItAndStaysUpWhenItIsDamaged)
{
    const QByteArray whole = builtModuleBytes();
    ASSERT_FALSE(whole.isEmpty());
    QByteArray changedCode = whole;
    for (const auto& [at, segment] : programHeaders(whole))
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
            changedCode[qsizetype(segment.p_offset + segment.p_filesz / 3)] ^= char(0x21);
    struct Case {
        const char* what;
        std::optional<QByteArray> module; // beside the launcher; nothing: none there
        QString says;
    };
    const Case cases[] = {
        // Not the module of the folder it was built in.
        {"no module beside it", std::nullopt, QStringLiteral("The canvas module is missing: not found at %1 or ")},
        {"cut to 4 KB", whole.left(4096), QStringLiteral("The canvas module is damaged: it ends at 4096 bytes")},
        {"cut to 200 KB", whole.left(200 * 1024), QStringLiteral("The canvas module is damaged: it ends at 204800 bytes")},
        {"cut to half", whole.left(whole.size() / 2), QStringLiteral("The canvas module is damaged: it ends at ")},
        {"a byte of its code changed", changedCode,
         QStringLiteral("The canvas module is damaged: its bytes differ from the module this Norv was built with")},
        {"its own module", whole, QStringLiteral("canvas engine made")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopiedBuild copy;
        const QString module = copy.folder(QStringLiteral("libnorv_canvas_module.so"));
        if (c.module)
            copy.writeFile(QStringLiteral("libnorv_canvas_module.so"), *c.module);
        const CopiedBuild::Outcome outcome = copy.run();
        EXPECT_TRUE(outcome.runningThen) << "exit " << outcome.exitCode << ": " << outcome.err.right(3000).toStdString();
        EXPECT_TRUE(outcome.line.contains(c.says.contains(u'%') ? c.says.arg(module) : c.says))
            << outcome.line.toStdString() << "\n" << outcome.err.right(3000).toStdString();
        if (!c.module) {
            // Both places a module is looked for are named: beside the launcher, and the
            // library folder an installed launcher has it in.
            const QRegularExpression installed(QStringLiteral(" or (/\\S+)/norv/libnorv_canvas_module\\.so$"));
            const QRegularExpressionMatch found = installed.match(outcome.line.trimmed());
            EXPECT_TRUE(found.hasMatch()) << outcome.line.toStdString();
            QDir prefix(copy.folder(QString()));
            prefix.cdUp();
            EXPECT_TRUE(found.captured(1).startsWith(prefix.absolutePath() + u'/')) << found.captured(1).toStdString();
        }
        if (c.module && *c.module != whole)
            EXPECT_TRUE(outcome.line.contains(module)) << outcome.line.toStdString();
    }
}

TEST(Executable, TheCanvasModuleOverrideIsTakenAsItIsWithoutAFallback)
{
    CopiedBuild copy;
    copy.writeFile(QStringLiteral("libnorv_canvas_module.so"), builtModuleBytes());
    const QString elsewhere = copy.folder(QStringLiteral("nowhere/libnorv_canvas_module.so"));
    const CopiedBuild::Outcome outcome = copy.run({QStringLiteral("NORV_CANVAS_MODULE=") + elsewhere});
    EXPECT_TRUE(outcome.runningThen) << "exit " << outcome.exitCode << ": " << outcome.err.right(3000).toStdString();
    EXPECT_TRUE(outcome.line.contains(QStringLiteral("The canvas module is missing: not found at ") + elsewhere +
                                      QStringLiteral(" (NORV_CANVAS_MODULE)")))
        << outcome.line.toStdString();
}

TEST(Executable, AnApplicationLibraryCutShortIsRefusedByTheLauncher)
{
    QFile library(QStringLiteral(NORV_APPLICATION_LIBRARY));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QByteArray whole = library.readAll();
    for (const qsizetype length : {qsizetype(4096), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(length);
        CopiedBuild copy;
        copy.writeFile(QStringLiteral("libnorv_application.so"), whole.left(length));
        const CopiedBuild::Outcome outcome = copy.run();
        EXPECT_FALSE(outcome.runningThen);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("norv: the application cannot be loaded: ") +
                                           copy.folder(QStringLiteral("libnorv_application.so")) + QStringLiteral(": it ends at ")))
            << outcome.err.toStdString();
    }
    // None beside it: not the build folder's either.
    CopiedBuild copy;
    QFile::remove(copy.folder(QStringLiteral("libnorv_application.so")));
    const CopiedBuild::Outcome outcome = copy.run();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(copy.folder(QStringLiteral("libnorv_application.so")))) << outcome.err.toStdString();
}

} // namespace

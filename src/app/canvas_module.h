#pragma once
// The live canvas, the web engine's off-screen renderer and everything else that links Qt
// WebEngine or Qt Quick live in a module of their own (libnorv_canvas_module.so), opened
// once the main window has painted: the window, its first frame and the command line start
// without the web engine, Qt Quick or OpenGL. The application knows the module only through
// the interfaces of app/canvas_engine.h; the module's one entry point makes a CanvasEngine.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "app/canvas_engine.h"
#include "base/error_text.h"

namespace norv {

class LibraryBytes;

// Why the module could not be opened.
class CanvasModuleError final : public std::exception, public DescribedError {
public:
    enum class Kind {
        missing,      // no module file where the application looks for it
        unloadable,   // the file is there but does not load (not a library, a library it needs is missing)
        damaged,      // a library cut short or corrupt, or not the bytes this build made: never mapped
        incompatible, // it loads but is of another build (no entry point, another interface)
    };
    CanvasModuleError(Kind kind, QString detail);

    Kind kind() const { return kind_; }
    // One line for the canvas area and the error of every export or raster that needed it.
    QString description() const;
    std::string userText() const override { return description().toStdString(); }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    QString detail_;
    std::string what_;
};

// Opens the module, once per process, and hands its engine to whoever waits for it.
class CanvasModule final : public QObject {
    Q_OBJECT
public:
    // Makes the engine, with the scene graph chosen. GUI thread.
    using EngineFactory = std::function<std::unique_ptr<CanvasEngine>(SceneGraphChoice sceneGraph)>;
    // Opens what makes the engine, or says why it cannot; on the loading thread.
    using Opener = std::function<std::variant<EngineFactory, CanvasModuleError>()>;

    explicit CanvasModule(Opener open);
    ~CanvasModule() override;

    // The module in its file: `path`, else defaultPath(). The file is checked before anything
    // of it is mapped, and the loader maps the bytes checked (app/library_file.h); with an
    // `expectedDigest` (of digestOf()), a file whose loaded bytes differ from it is refused
    // as damaged, else the digest the program set with setExpectedDigest() is used.
    static std::shared_ptr<CanvasModule> fromFile(QString path = {}, QByteArray expectedDigest = {});
    // An engine linked into the program (tests and benchmarks that drive the page directly).
    static std::shared_ptr<CanvasModule> linked(EngineFactory make);
    // Where fromFile() looks when it is given no path, in this order, with no other fallback:
    //   1. $NORV_CANVAS_MODULE, when set: that file;
    //   2. the executable's folder;
    //   3. the library folder of an installed executable (../lib/norv from bin/);
    //   4. only in programs of the build tree that allow it (tests, benchmarks, tools): the
    //      module this build made. The application turns it off (allowBuildFolder(false)): a
    //      copied build without its module says the module is missing instead of loading
    //      the one of the folder it was built in.
    static QString defaultPath();
    // Every place defaultPath() looks, in its order: what a missing module's message names.
    static QStringList searchPlaces();
    static void allowBuildFolder(bool allow);

    // The digest of a module's loaded bytes (its PT_LOAD segments, which stripping leaves as
    // they are, but for the ELF header's section header fields, which count as zero), as
    // lower-case hex; empty for bytes that are no shared library.
    static QByteArray digestOf(std::string_view bytes);
    static QByteArray digestOf(const LibraryBytes& bytes);
    // The digest the module this program was built with has: fromFile() refuses any other.
    // Empty: no digest check (only the file's structure). Before the module is opened.
    static void setExpectedDigest(QByteArray digest);

    // The process's module (the web engine starts once per process): the file's unless a
    // program set another. setShared() before anything asked for it.
    static std::shared_ptr<CanvasModule> shared();
    static void setShared(std::shared_ptr<CanvasModule> module);

    enum class State { idle, loading, ready, failed };
    State state() const { return state_; }
    // The engine once ready.
    CanvasEngine* engine() const { return engine_.get(); }
    // Why it failed, once failed.
    const std::optional<CanvasModuleError>& failure() const { return failure_; }

    // Starts opening it on a thread of its own; once (later calls do nothing). GUI thread.
    void load();
    // Opens it on this thread and makes the engine before returning (a start that needs it
    // before the window shows). GUI thread.
    void loadNow();
    // The application is going: waits for a load on its thread to end and drops what it
    // opened (the module's libraries run their initialisers on that thread, and those need
    // the application object). GUI thread, before the application object goes.
    void abandonLoading();
    // Runs `then` on the GUI thread with the engine once ready, or with nullptr and the
    // failure (at once when it has settled); starts loading when nobody has. Dropped when
    // `context` goes first. GUI thread.
    void whenReady(QObject* context, std::function<void(CanvasEngine* engine, const CanvasModuleError* failure)> then);

signals:
    // The module settled: ready() with its engine, or failed() with its error.
    void ready();
    void failed();

private:
    void settle(std::variant<EngineFactory, CanvasModuleError> opened);

    Opener open_;
    std::thread loader_; // joined when the module object goes
    State state_ = State::idle;
    bool abandoned_ = false;
    std::unique_ptr<CanvasEngine> engine_;
    std::optional<CanvasModuleError> failure_;
    std::vector<std::pair<QPointer<QObject>, std::function<void(CanvasEngine*, const CanvasModuleError*)>>> waiting_;
};

} // namespace norv

#include "app/canvas_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QThread>

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/canvas_module_digest.h"
#include "app/library_file.h"
#include "base/startup_trace.h"

// The context the web engine shares its OpenGL textures with (set by the application
// object when it shares OpenGL contexts).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace norv {

namespace {

// The web engine reads the context it shares OpenGL with as it starts, and needs one. A
// start that draws in software (the module opened after the window) shares no OpenGL: it
// gets a context that is never made, so nothing of OpenGL loads and the engine draws in
// software too. Where the application object made a real one (the window drew through
// OpenGL from the start), that one stays. GUI thread.
void readyOpenGLSharing()
{
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext); // for the life of the process
}

using EntryPoint = CanvasEngine* (*)(int interface, const char* version, int sceneGraph);

std::mutex sharedMutex;
std::shared_ptr<CanvasModule> sharedModule;

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path executableFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::mutex settingsMutex;
QByteArray expectedDigest;
bool buildFolderAllowed = true;

// Where a missing module was looked for, for its message: "not found at A or B".
QString notFoundAt(const QStringList& places)
{
    if (places.isEmpty())
        return QStringLiteral("the folder of the norv program cannot be told");
    QString text = QStringLiteral("not found at ") + places.front();
    for (qsizetype i = 1; i < places.size(); ++i)
        text += QStringLiteral(" or ") + places[i];
    if (places.size() == 1 && places.front() == qEnvironmentVariable("NORV_CANVAS_MODULE"))
        text += QStringLiteral(" (NORV_CANVAS_MODULE)");
    return text;
}

// Opens the module's file and finds its entry point (any thread). Nothing of the file is
// mapped before it has been checked, with its digest when one is expected, and what the
// loader maps is what was checked (app/library_file.h).
std::variant<CanvasModule::EngineFactory, CanvasModuleError> openFile(const QString& path, const QByteArray& digest,
                                                                      const QStringList& places)
{
    traceStartup("canvas module opening");
    using Kind = CanvasModuleError::Kind;
    if (path.isEmpty())
        return CanvasModuleError(Kind::missing, notFoundAt(places));
    CheckedLibrary::Options options;
    if (!digest.isEmpty())
        options.verify = [&digest](const LibraryBytes& bytes) -> std::optional<std::string> {
            if (CanvasModule::digestOf(bytes) == digest)
                return std::nullopt;
            return "its bytes differ from the module this Norv was built with";
        };
    std::variant<CheckedLibrary, LibraryFileError> checked = CheckedLibrary::open(path.toStdString(), options);
    traceStartup("canvas module checked");
    std::variant<void*, LibraryFileError> loaded = LibraryFileError{};
    if (auto* library = std::get_if<CheckedLibrary>(&checked))
        // Bound at once: the relocations are this thread's work, not the first call's. Never
        // unloaded: the engine, its pages and their callbacks live as long as the process.
        loaded = library->load(RTLD_NOW | RTLD_LOCAL);
    else
        loaded = std::get<LibraryFileError>(checked);
    if (const auto* refused = std::get_if<LibraryFileError>(&loaded)) {
        const QString why = QString::fromStdString(refused->detail);
        switch (refused->kind) {
        case LibraryFileError::Kind::missing:
            return CanvasModuleError(Kind::missing, notFoundAt(places));
        case LibraryFileError::Kind::unloadable:
            return CanvasModuleError(Kind::unloadable, why);
        case LibraryFileError::Kind::notLibrary:
        case LibraryFileError::Kind::unreadable:
            return CanvasModuleError(Kind::unloadable, QStringLiteral("%1 (%2)").arg(why, path));
        case LibraryFileError::Kind::damaged:
        case LibraryFileError::Kind::changed:
            return CanvasModuleError(Kind::damaged, QStringLiteral("%1 (%2)").arg(why, path));
        }
    }
    void* library = std::get<void*>(loaded);
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, kCanvasModuleEntry));
    if (!entry)
        return CanvasModuleError(Kind::incompatible, path);
    traceStartup("canvas module opened");
    return CanvasModule::EngineFactory([entry](SceneGraphChoice sceneGraph) {
        return std::unique_ptr<CanvasEngine>(entry(kCanvasModuleInterface, NORV_VERSION, static_cast<int>(sceneGraph)));
    });
}

} // namespace

CanvasModuleError::CanvasModuleError(Kind kind, QString detail)
    : kind_(kind), detail_(std::move(detail)), what_(description().toStdString())
{
}

QString CanvasModuleError::description() const
{
    switch (kind_) {
    case Kind::missing:
        return QStringLiteral("The canvas module is missing: %1").arg(detail_);
    case Kind::unloadable:
        return QStringLiteral("The canvas module does not load: %1").arg(detail_);
    case Kind::damaged:
        return QStringLiteral("The canvas module is damaged: %1").arg(detail_);
    case Kind::incompatible:
        return QStringLiteral("The canvas module belongs to another build of Norv: %1").arg(detail_);
    }
    return detail_;
}

CanvasModule::CanvasModule(Opener open) : open_(std::move(open)) {}

CanvasModule::~CanvasModule()
{
    if (loader_.joinable())
        loader_.join();
}

QString CanvasModule::defaultPath()
{
    const QString chosen = qEnvironmentVariable("NORV_CANVAS_MODULE");
    if (!chosen.isEmpty())
        return chosen;
    const std::filesystem::path folder = executableFolder();
    if (!folder.empty()) {
        const std::filesystem::path beside = folder / kCanvasModuleFile;
        const std::filesystem::path installed = (folder / NORV_CANVAS_MODULE_INSTALLED / kCanvasModuleFile).lexically_normal();
        std::error_code error;
        if (std::filesystem::exists(beside, error))
            return QString::fromStdString(beside.string());
        if (std::filesystem::exists(installed, error))
            return QString::fromStdString(installed.string());
        std::lock_guard lock(settingsMutex);
        // Not found: the place it belongs beside the executable is the one reported missing.
        if (!buildFolderAllowed)
            return QString::fromStdString(beside.string());
    }
    std::lock_guard lock(settingsMutex);
    // Never a path relative to the working folder: with no folder known, nothing is found.
    return buildFolderAllowed ? QStringLiteral(NORV_CANVAS_MODULE_BUILT) : QString();
}

QStringList CanvasModule::searchPlaces()
{
    const QString chosen = qEnvironmentVariable("NORV_CANVAS_MODULE");
    if (!chosen.isEmpty())
        return {chosen};
    QStringList places;
    if (const std::filesystem::path folder = executableFolder(); !folder.empty()) {
        places << QString::fromStdString((folder / kCanvasModuleFile).string())
               << QString::fromStdString((folder / NORV_CANVAS_MODULE_INSTALLED / kCanvasModuleFile).lexically_normal().string());
    }
    std::lock_guard lock(settingsMutex);
    if (buildFolderAllowed)
        places << QStringLiteral(NORV_CANVAS_MODULE_BUILT);
    return places;
}

void CanvasModule::allowBuildFolder(bool allow)
{
    std::lock_guard lock(settingsMutex);
    buildFolderAllowed = allow;
}

QByteArray CanvasModule::digestOf(std::string_view bytes)
{
    return canvasModuleDigest(bytes);
}

QByteArray CanvasModule::digestOf(const LibraryBytes& bytes)
{
    return canvasModuleDigest(bytes);
}

void CanvasModule::setExpectedDigest(QByteArray digest)
{
    std::lock_guard lock(settingsMutex);
    expectedDigest = std::move(digest);
}

std::shared_ptr<CanvasModule> CanvasModule::fromFile(QString path, QByteArray digest)
{
    QStringList places{path};
    if (path.isEmpty()) {
        path = defaultPath();
        places = searchPlaces();
    }
    if (digest.isEmpty()) {
        std::lock_guard lock(settingsMutex);
        digest = expectedDigest;
    }
    return std::make_shared<CanvasModule>([path, digest, places] { return openFile(path, digest, places); });
}

std::shared_ptr<CanvasModule> CanvasModule::linked(EngineFactory make)
{
    return std::make_shared<CanvasModule>([make] { return std::variant<EngineFactory, CanvasModuleError>(make); });
}

std::shared_ptr<CanvasModule> CanvasModule::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedModule)
        sharedModule = fromFile();
    // It settles on the GUI thread, whichever thread first asked for it.
    if (QCoreApplication* app = QCoreApplication::instance(); app && sharedModule->thread() != app->thread() &&
                                                              sharedModule->thread() == QThread::currentThread())
        sharedModule->moveToThread(app->thread());
    return sharedModule;
}

void CanvasModule::setShared(std::shared_ptr<CanvasModule> module)
{
    std::lock_guard lock(sharedMutex);
    sharedModule = std::move(module);
}

void CanvasModule::load()
{
    if (state_ != State::idle)
        return;
    state_ = State::loading;
    readyOpenGLSharing();
    // The file is mapped and relocated on a thread of its own, so the window stays
    // responsive meanwhile; the engine is made on the GUI thread.
    // (The destructor joins the thread; a result posted to a module that went is dropped.)
    loader_ = std::thread([this, open = open_] {
        auto opened = std::make_shared<std::variant<EngineFactory, CanvasModuleError>>(open());
        QMetaObject::invokeMethod(
            this, [this, opened] { settle(std::move(*opened)); }, Qt::QueuedConnection);
    });
}

void CanvasModule::loadNow()
{
    if (state_ == State::ready || state_ == State::failed)
        return;
    if (state_ == State::loading) {
        // Opened already on the loading thread: its result is on its way.
        loader_.join();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (state_ != State::loading)
            return;
    }
    state_ = State::loading;
    readyOpenGLSharing();
    settle(open_());
}

void CanvasModule::abandonLoading()
{
    if (state_ != State::loading)
        return;
    if (loader_.joinable())
        loader_.join();
    abandoned_ = true;
}

void CanvasModule::settle(std::variant<EngineFactory, CanvasModuleError> opened)
{
    if (state_ != State::loading || abandoned_)
        return;
    if (auto* failure = std::get_if<CanvasModuleError>(&opened)) {
        failure_ = *failure;
    } else {
        engine_ = std::get<EngineFactory>(opened)(chooseSceneGraph());
        if (!engine_)
            failure_ = CanvasModuleError(CanvasModuleError::Kind::incompatible,
                                         QStringLiteral("it is not of Norv %1 (interface %2)")
                                             .arg(QStringLiteral(NORV_VERSION))
                                             .arg(kCanvasModuleInterface));
    }
    state_ = engine_ ? State::ready : State::failed;
    traceStartup(engine_ ? "canvas engine made" : "canvas module failed");
    if (failure_)
        qWarning().noquote() << "[Norv]" << failure_->description();
    for (auto& [context, then] : std::exchange(waiting_, {})) {
        if (context)
            then(engine_.get(), failure_ ? &*failure_ : nullptr);
    }
    if (engine_)
        emit ready();
    else
        emit failed();
}

void CanvasModule::whenReady(QObject* context,
                             std::function<void(CanvasEngine* engine, const CanvasModuleError* failure)> then)
{
    if (state_ == State::ready || state_ == State::failed) {
        then(engine_.get(), failure_ ? &*failure_ : nullptr);
        return;
    }
    waiting_.emplace_back(context, std::move(then));
    load();
}

} // namespace norv

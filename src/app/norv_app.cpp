#include "app/norv_app.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <utility>

#include "app/appearance.h"
#include "app/canvas_module.h"
#include "app/canvas_unavailable_view.h"
#include "base/startup_trace.h"
#include "app/command_line.h"
#include "app/launch_files.h"
#include "ui/main/screen_placement.h"
#include "app/file_manager.h"
#include "app/live_canvas.h"
#include "app/first_frame.h"
#include "app/routed_raster.h"
#include "app/single_instance.h"
#include "app/windows.h"
#include "ui/main/norv_style.h"
#include "ui/main/plain_text_policy.h"
#include "ui/assistant/ai_settings_view.h"
#include "ui/assistant/ai_sheet.h"
#include "base/raster_memory.h"
#include "base/usable_cpus.h"
#include "app/run_renderer.h"
#include "app/scene_graph.h"
#include "model/app_model.h"
#include "model/crash_reporter.h"
#include "model/preferences.h"
#include "model/recent_files.h"
#include "model/support_folder.h"
#include "model/user_defaults.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/handle_overlay.h"
#include "ui/commands/command_table.h"
#include "ui/export/code_platform.h"
#include "ui/settings/settings_view.h"
#include "ui/main/content_view.h"
#include "ui/main/dialog_folders.h"
#include "ui/main/document_commands.h"
#include "ui/main/file_panels.h"
#include "ui/main/main_window.h"
#include "ui/main/prompt_dialogs.h"
#include "ui/batch_grid/batch_grid_view.h"
#include "ui/toolbar/top_toolbar.h"

// The icon and other files compiled into the (static) application library.
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace norv {

namespace {

// The model as the shell builds it: the document commands may give the document its file.
class ShellModel final : public AppModel {
public:
    using AppModel::AppModel;
    using AppModel::setSourceURL;
};

} // namespace

NorvApp::NorvApp(QApplication& app, NorvAppServices services) : QObject(nullptr), app_(app)
{
    defaults_ = services.defaults ? services.defaults : &UserDefaults::standard();
    DefaultPreferences::registerDefaults(*defaults_);
    supportFolder_ = services.supportFolder ? *services.supportFolder : defaultSupportFolder();
    CrashHandler::install(*defaults_, supportFolder_);
    useNorvStyle();
    installPlainTextPolicy(app_);

    appearance_ = std::make_unique<AppearanceController>(app_);
    refreshAppearance();
    // Following the desktop, the portal's answer decides the first paint: it is asked now.
    // Otherwise reaching the session bus and the portal (round trips; without a bus, starting
    // one) waits until the window has painted.
    if (!preferredColorScheme(defaults_->string(PrefKey::appearance).value_or(QString())))
        watchDesktopOnce();

    auto parentWindow = [this]() -> QWidget* {
        if (QWidget* active = QApplication::activeWindow())
            return active;
        return mainWindow_.get();
    };
    const bool realPanels = !services.panels;
    panels_ = services.panels ? std::move(services.panels) : std::make_unique<QtFilePanels>(parentWindow);
    clipboard_ = services.clipboard ? std::move(services.clipboard) : std::make_unique<QtClipboard>();
    prompts_ = services.prompts ? std::move(services.prompts) : std::make_shared<DialogDocumentPrompts>(parentWindow);

    canvasModule_ = CanvasModule::shared();
    traceStartup("appearance and services made");
    // The model's canvas: the live web-view page, made after the window's first paint (the
    // web engine starts then, not before); until then the model's calls to it wait.
    AppModelEnvironment environment;
    if (services.makeCanvas) {
        environment.makeCanvas = services.makeCanvas;
    } else {
        environment.makeCanvas = [this](const QRect&) -> std::unique_ptr<CanvasService> {
            auto canvas = std::make_unique<DeferredCanvas>();
            deferredCanvas_ = canvas.get();
            return canvas;
        };
    }
    environment.makeThumbnailCanvas = services.makeThumbnailCanvas
                                          ? services.makeThumbnailCanvas
                                          : (services.makeCanvas ? CanvasFactory() : routedThumbnailCanvasFactory());
    environment.defaults = defaults_;
    environment.supportFolder = services.supportFolder;
    const CanvasFactory thumbnailCanvas = environment.makeThumbnailCanvas;
    auto model = std::make_unique<ShellModel>(std::move(environment));
    ShellModel* shell = model.get();
    model_ = std::move(model);
    traceStartup("model made");
    model_->setPrompts(prompts_);
    // The SVG export saves what the page holds (its live attribute patches included).
    auto exportEnvironment = makeStandardExportEnvironment();
    exportEnvironment->revealInFileManager = revealInFileManager;
    exportEnvironment->readCanvasSVG = [this](ExportEnvironment::TextDone done) {
        // Until a page holds the document (and when none can), it holds no patches of its
        // own: the text of record is what it would give.
        if (livePage_)
            livePage_->readMarkup(std::move(done));
        else if (const std::optional<QString> text = model_->loadedSVG())
            done(*text, QString());
        else
            done(std::nullopt, QStringLiteral("there is no document"));
    };
    model_->setExportEnvironment(std::move(exportEnvironment));
    // Code generation asks through real dialogs unless the panels are a test's.
    if (realPanels)
        model_->codegen().setServices(std::make_shared<DesktopCodegenServices>());
    commands_ = std::make_unique<DocumentCommands>(*model_, *panels_, *clipboard_,
                                                   [shell](const std::optional<QUrl>& url) { shell->setSourceURL(url); });
    model_->setSaveHandler([this] { return commands_->save(); });
    // File dialogs start beside the open document.
    DialogFolders::setDocumentSource([this] { return model_->sourceURL(); });
    setAISettingsPageFactory([this] { return makeAISettingsTab(*model_); });

    updateChecker_ = std::make_unique<UpdateChecker>(
        *defaults_, services.updates ? std::move(*services.updates) : UpdateChecker::platformServices());
    CommandServices commandServices;
    commandServices.openWindow = [this](const QString& id) { openWindow(id); };
    commandServices.openPanel = [this] { commands_->openPanel(); };
    commandServices.pasteFromClipboard = [this] { commands_->pasteFromClipboard(); };
    commandServices.save = [this] { commands_->save(); };
    commandServices.saveAs = [this] { commands_->saveAs(); };
    commandServices.runQuickExport = [this] { model_->runQuickExport(); };
    commandServices.quit = [this] { mainWindow_->close(); };
    commandServices.checkForUpdates = [this] { updateChecker_->checkInteractively(); };
    commandTable_ = std::make_unique<CommandTable>(*model_, std::move(commandServices));

    mainWindow_ = std::make_unique<MainWindow>(*model_, *commands_);
    traceStartup("main window made");
    ToolbarHooks toolbarHooks;
    toolbarHooks.openWindow = [this](const QString& id) { openWindow(id); };
    toolbarHooks.runCommand = [this](CommandID id) {
        if (QAction* action = commandTable_->action(id))
            action->trigger();
    };
    mainWindow_->content()->setToolbar(new TopToolbar(*model_, *commands_, model_->quickExportPrefs(), std::move(toolbarHooks)));
    installBatchGrid(*mainWindow_->content()->canvasArea(), [this, thumbnailCanvas] {
        return new BatchGridView(*model_, [thumbnailCanvas](const QString& svg, QSizeF points, auto done) {
            SVGThumbnail::render(thumbnailCanvas, svg, points, std::move(done));
        });
    });
    CanvasArea* area = mainWindow_->content()->canvasArea();
    if (deferredCanvas_) {
        // The module opens and the page starts after the window's first paint; a model that
        // needs the page before the window shows (no window to paint) gets it at once.
        // The area paints itself only where its opaque layers leave it uncovered.
        area->installEventFilter(this);
        for (QWidget* layer : area->paintedLayers())
            layer->installEventFilter(this);
        deferredCanvas_->onFirstWait = [this] {
            if (!mainWindow_ || !mainWindow_->isVisible())
                QTimer::singleShot(0, this, &NorvApp::startLiveCanvas);
        };
    }
    traceStartup("panels made");
    buildMenus();
    connect(mainWindow_.get(), &MainWindow::appeared, this, &NorvApp::mainWindowAppearedHandler);
    // Closing the main window ends the application, its other windows with it.
    connect(mainWindow_.get(), &MainWindow::closeRequested, this, [this](bool* accept) {
        *accept = confirmClose();
        if (!*accept)
            return;
        for (const auto& window : std::as_const(windows_)) {
            if (window)
                window->close();
        }
    });
}

NorvApp::~NorvApp()
{
    DialogFolders::setDocumentSource({});
    for (const auto& window : std::as_const(windows_))
        delete window.data();
    // Views first (they read the model), then the model, then the page it drove.
    mainWindow_.reset();
    commandTable_.reset();
    commands_.reset();
    model_.reset();
    livePage_.reset();
}

bool NorvApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !livePageWanted_ && mainWindow_ &&
        (watched == mainWindow_->content()->canvasArea() ||
         mainWindow_->content()->canvasArea()->paintedLayers().contains(qobject_cast<QWidget*>(watched)))) {
        // Painted now, on screen once this turn of the event loop has flushed the window.
        QTimer::singleShot(0, this, &NorvApp::canvasAreaPainted);
    }
    return QObject::eventFilter(watched, event);
}

void NorvApp::setFirstFrame(std::shared_ptr<FirstFrame> frame)
{
    if (!frame || !deferredCanvas_ || livePageWanted_)
        return;
    CanvasArea* area = mainWindow_->content()->canvasArea();
    auto* view = new FirstFrameView(std::move(frame), appearance_->effectiveScheme() == ColorScheme::dark);
    firstFrameView_ = view;
    // Centred where the page will centre the drawing: between the side panels.
    ContentView* content = mainWindow_->content();
    view->setCoveredEdges(content->coveredLeading(), content->coveredTrailing());
    connect(content, &ContentView::canvasCoveredEdgesChanged, view, &FirstFrameView::setCoveredEdges);
    area->setFirstFrame(view);
    connect(view, &FirstFrameView::painted, this, [this](bool withPicture) {
        if (withPicture)
            mainWindow_->content()->canvasArea()->setFirstFrameShowsDrawing(true);
        if (livePageWanted_)
            return;
        if (withPicture)
            traceStartup("first frame painted");
        QTimer::singleShot(0, this, &NorvApp::canvasAreaPainted);
    });
}

FirstFrameView* NorvApp::firstFrameView() const
{
    return static_cast<FirstFrameView*>(firstFrameView_.data());
}

void NorvApp::watchDesktopOnce()
{
    if (desktopWatched_)
        return;
    desktopWatched_ = true;
    appearance_->watchDesktop();
}

void NorvApp::setWindowIconAfterFirstPaint(const QString& path)
{
    if (deferredCanvas_ && !livePageWanted_)
        windowIconPath_ = path;
    else
        QGuiApplication::setWindowIcon(QIcon(path));
}

void NorvApp::canvasAreaPainted()
{
    watchDesktopOnce();
    if (livePageWanted_ || !deferredCanvas_)
        return;
    // With a first frame on its way, the module and the page wait until the frame is on
    // screen (or is not coming), at most a moment after the window's first paint: until
    // then the processor is the first frame's. A frame drawn but not painted yet waits for
    // its paint, which its view has asked for: a paint of the area that came first (the
    // busy sign's, say) is no sign that it is not coming.
    if (FirstFrameView* view = firstFrameView(); view && !view->paintedPicture()) {
        const FirstFrame& frame = view->frame();
        if (!frame.settled() || frame.image()) {
            constexpr int kFirstFrameWaitMs = 800;
            if (!firstFrameWaitStarted_) {
                firstFrameWaitStarted_ = true;
                QTimer::singleShot(kFirstFrameWaitMs, this, &NorvApp::startLiveCanvas);
            }
            return;
        }
        dropFirstFrame();
    }
    startLiveCanvas();
}

void NorvApp::dropFirstFrame()
{
    if (!firstFrameView_)
        return;
    mainWindow_->content()->canvasArea()->setFirstFrame(nullptr);
    firstFrameView_ = nullptr;
    // The view was covered while the engine's frames came: it draws its scene again now, so
    // what shows in the first frame's place is the engine's latest frame.
    if (livePage_)
        livePage_->redraw();
}

void NorvApp::openCanvasModuleBeforeShowing()
{
    if (!deferredCanvas_)
        return;
    canvasModule_->loadNow();
    CanvasEngine* engine = canvasModule_->engine();
    if (!engine || surfaceHolder_)
        return;
    surfaceHolder_ = engine->makeSurfaceHolder(mainWindow_->content()->canvasArea());
}

void NorvApp::startLiveCanvas()
{
    if (livePageWanted_ || !deferredCanvas_)
        return;
    livePageWanted_ = true;
    // The module is mapped and relocated on a thread of its own while the window takes
    // input; the page is made once it is there.
    canvasModule_->whenReady(this, [this](CanvasEngine* engine, const CanvasModuleError* failure) {
        if (engine)
            makeLivePage(*engine);
        else
            canvasUnavailable(*failure);
    });
    // The window and its first frame are on screen (or the window is not shown yet); the
    // module loads meanwhile.
    if (!windowIconPath_.isEmpty())
        QGuiApplication::setWindowIcon(QIcon(std::exchange(windowIconPath_, QString())));
}

void NorvApp::makeLivePage(CanvasEngine& engine)
{
    livePage_ = engine.makeLivePage(appearance_->effectiveScheme() == ColorScheme::dark);
    // The window's appearance can change later: the page is told at every change.
    connect(appearance_.get(), &AppearanceController::schemeChanged, this, [this](ColorScheme scheme) {
        if (livePage_)
            livePage_->setDarkAppearance(scheme == ColorScheme::dark);
    });
    CanvasArea* area = mainWindow_->content()->canvasArea();
    area->setCanvasView(livePage_->view());
    auto* overlay = new HandleOverlay(*model_, livePage_->makeHandlePage(), area);
    area->setHandleOverlay(overlay);
    // The page centres the drawing between the side panels: opening or closing one moves it.
    connect(mainWindow_->content(), &ContentView::canvasCoveredEdgesChanged, overlay, [overlay] {
        if (!overlay->gestureRunning())
            overlay->scheduleFetch();
    });
    livePage_->setZoomHandlers(
        [area = QPointer<CanvasArea>(area)](double delta) {
            if (area)
                area->handleMagnify(delta);
        },
        [area = QPointer<CanvasArea>(area)](const QString& key) {
            if (area)
                area->handleZoomKey(key);
        });
    ContentView* content = mainWindow_->content();
    livePage_->setCoveredEdges(content->coveredLeading(), content->coveredTrailing());
    connect(content, &ContentView::canvasCoveredEdgesChanged, this, [this](int leading, int trailing) {
        if (livePage_)
            livePage_->setCoveredEdges(leading, trailing);
    });
    // The first frame stays until the page has drawn the document in its place.
    deferredCanvas_->setOnLoaded([this] { replaceFirstFrameOnceDrawn(); });
    deferredCanvas_->attach(livePage_->makeService());
    delete surfaceHolder_.data();
}

void NorvApp::canvasUnavailable(const CanvasModuleError& failure)
{
    // The first frame cannot follow the zoom or the edits: the message takes its place.
    dropFirstFrame();
    mainWindow_->content()->canvasArea()->setCanvasView(new CanvasUnavailableView(failure.description()));
    deferredCanvas_->attach(std::make_unique<UnavailableCanvas>(failure.description()));
}

void NorvApp::replaceFirstFrameOnceDrawn()
{
    FirstFrameView* view = firstFrameView();
    if (!view || !livePage_)
        return;
    // The page has the drawing; the view shows it once the engine's next frame has reached
    // it. Until then the first frame stays: it goes when the view's own picture holds the
    // drawing where the first frame shows it (or, at the latest, after a while).
    const std::optional<QImage> picture = view->frame().image();
    if (!picture || !livePage_->shownPicture()) {
        dropFirstFrame();
        return;
    }
    auto poll = std::make_shared<QTimer>();
    poll->setInterval(16);
    const QPoint origin = view->pictureOrigin();
    constexpr int kDrawnWaitMs = 3000;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    connect(poll.get(), &QTimer::timeout, this, [this, poll, origin, picture, waited] {
        if (!firstFrameView() || !livePage_) {
            poll->stop();
            return;
        }
        if (waited->elapsed() < kDrawnWaitMs) {
            const std::optional<QImage> shown = livePage_->shownPicture();
            if (!shown || !FirstFrameView::showsPicture(*shown, origin, *picture))
                return;
        }
        poll->stop();
        traceStartup("canvas drew the first frame's view");
        // The grab drew the view's picture; the window takes it on this turn.
        livePage_->redraw();
        QTimer::singleShot(0, this, &NorvApp::dropFirstFrame);
    });
    poll->start();
}

void NorvApp::refreshAppearance()
{
    appearance_->apply(defaults_->string(PrefKey::appearance).value_or(QString()));
}

void NorvApp::showMainWindow()
{
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void NorvApp::mainWindowAppearedHandler()
{
    traceStartup("window appeared");
    // The last run's unsaved work is kept for its offer before any file of this launch opens
    // (opening one would otherwise delete it unasked).
    const bool firstAppearance = !recoveryChecked_;
    recoveryChecked_ = true;
    if (firstAppearance)
        model_->holdRecoveryOffer();
    // From now on every open goes straight to the model; whatever came earlier goes first.
    delegate_.attach([this](const QList<QUrl>& urls) { commands_->openExternal(urls); });
    emit mainWindowAppeared();
    // After this appearance has finished and the files of the launch are read: offer the
    // unsaved work of the last run, saying which document restoring would replace.
    if (firstAppearance)
        QTimer::singleShot(0, this, &NorvApp::offerRecoveryOnceFilesAreRead);
    else
        QTimer::singleShot(0, this, &NorvApp::recoveryCheckDone);
}

void NorvApp::offerRecoveryOnceFilesAreRead()
{
    if (model_->isReadingDocument()) {
        // A large file is still on its way: the offer waits for it, so the file named at
        // launch is never opened under the restored work nor the other way round.
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = connect(model_.get(), &AppModel::documentReadsSettled, this, [this, waiting] {
            disconnect(*waiting);
            offerRecoveryOnceFilesAreRead();
        });
        return;
    }
    model_->checkAndOfferRecovery();
    emit recoveryCheckDone();
}

void NorvApp::openFromOtherInstance(const QList<QUrl>& urls)
{
    delegate_.open(urls);
    if (mainWindow_->isVisible()) {
        mainWindow_->setWindowState((mainWindow_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

QWidget* NorvApp::window(const QString& id) const
{
    if (id == kMainWindowID)
        return mainWindow_.get();
    return windows_.value(id).data();
}

QWidget* NorvApp::openWindow(const QString& id)
{
    if (id == kMainWindowID) {
        showMainWindow();
        return mainWindow_.get();
    }
    const auto description = windowDescription(id);
    if (!description)
        return nullptr;
    QPointer<AuxiliaryWindow>& window = windows_[id];
    if (!window) {
        // A window of the main one: the window manager keeps it in front of it.
        window = new AuxiliaryWindow(*description, mainWindow_.get());
        if (id == kAssistantWindowID)
            window->setContent(new AISheet(*model_));
        if (id == kExportWindowID)
            installExportContent(*window, *model_, &model_->quickExportPrefs());
        if (id == kSettingsWindowID) {
            window->setContent(makeSettingsView());
            window->resize(window->content()->sizeHint());
        }
        // First over the main window, on its screen; later where the user left it, as long
        // as that is still on the screen.
        placeOver(window, mainWindow_.get());
        keepOnScreenWhenShown(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool NorvApp::confirmClose()
{
    // The model's question: one at a time, and Save over a batch saves the batch.
    const bool dirty = model_->isDirty() && model_->loadedSVG();
    if (!model_->confirmClosingDocument())
        return false;
    if (dirty)
        model_->markCleanAndClearRecovery();
    return true;
}

QWidget* NorvApp::makeSettingsView()
{
    SettingsEnvironment environment;
    environment.updateHost = [defaults = defaults_] { return ReleaseEndpoints::host(ReleaseEndpoints::base(*defaults)); };
    environment.supportFolder = supportFolder_;
    auto* view = new SettingsView(*defaults_, std::move(environment));
    connect(view, &SettingsView::appearanceChanged, this, &NorvApp::refreshAppearance);
    if (aiSettingsPage_)
        view->setAIPage(aiSettingsPage_());
    return view;
}

void NorvApp::setAISettingsPageFactory(SettingsPageFactory factory)
{
    aiSettingsPage_ = std::move(factory);
    if (QWidget* settings = window(kSettingsWindowID)) {
        auto* view = qobject_cast<SettingsView*>(static_cast<AuxiliaryWindow*>(settings)->content());
        if (view && aiSettingsPage_)
            view->setAIPage(aiSettingsPage_());
    }
}

void NorvApp::buildMenus()
{
    commandTable_->fillMenuBar(mainWindow_->menuBar());
}

// ---- Process start ---------------------------------------------------------------------------

int runNorvApp(int argc, char** argv, const LaunchOptions& options)
{
    traceStartup("main");
    // --help and --version print and exit, and an unknown option is refused, before anything
    // else starts (no display needed).
    const CommandLine asked = options.files ? CommandLine{} : parseCommandLine(argc, argv);
    if (asked.action == CommandLine::Action::help || asked.action == CommandLine::Action::version) {
        const std::string text = asked.action == CommandLine::Action::help ? usageText() : versionText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (asked.action == CommandLine::Action::unknownOption) {
        const std::string text = unknownOptionText(asked.unknown);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }

    QCoreApplication::setOrganizationName(QStringLiteral("Norv"));
    QCoreApplication::setApplicationName(QStringLiteral("Norv"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NORV_VERSION));
    NorvAppServices services = options.services ? options.services() : NorvAppServices{};

    // The web engine reads its switches once, when the canvas module starts it: a dark
    // appearance asks pages for their dark colours (the canvas's checkerboard has them).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.isEmpty())
        flags = "--disable-background-networking --disable-component-update";
    UserDefaults& preferences = services.defaults ? *services.defaults : UserDefaults::standard();
    DefaultPreferences::registerDefaults(preferences);
    if (preferredColorScheme(preferences.string(PrefKey::appearance).value_or(QString())) == ColorScheme::dark)
        flags += " --force-dark-mode";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    keepRasterBuffersForReuse();
    // Where the web view may draw through OpenGL, the window is made for it from the start
    // and the module opens before it shows (its view added to a shown window would have the
    // window made again); the application object shares OpenGL contexts with the engine.
    // Elsewhere nothing of OpenGL, Qt Quick or the web engine loads before the first paint.
    const bool moduleBeforeWindow = !drawsInSoftwareUnprobed(GraphicsEnvironment::current());
    if (moduleBeforeWindow)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // One file to open: its first frame is drawn while the application object is made.
    std::shared_ptr<FirstFrame> firstFrame;
    const auto oneFile = [](const QList<QUrl>& urls) {
        return urls.size() == 1 && QFileInfo(urls.front().toLocalFile()).isFile() ? urls.front().toLocalFile() : QString();
    };
    if (options.files) {
        if (const QString path = oneFile(*options.files); !path.isEmpty())
            firstFrame = FirstFrame::start(path);
    } else if (asked.action == CommandLine::Action::open) {
        if (const QString path = oneFile(urlsFromArguments(asked.files, QDir::currentPath())); !path.isEmpty())
            firstFrame = FirstFrame::start(path);
    }

    QApplication app(argc, argv);
    traceStartup("application made");
    // Qt's shared pool counts the processors of the affinity mask, not the control group's
    // quota.
    QThreadPool::globalInstance()->setMaxThreadCount(usableCpuCount());
    // The application object took its own options (-platform, -style, …) out of argv;
    // what is left is ours.
    const CommandLine line = options.files ? CommandLine{} : parseCommandLine(argc, argv);
    if (line.action == CommandLine::Action::unknownOption) {
        const std::string text = unknownOptionText(line.unknown);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    initAppResources();
    QGuiApplication::setDesktopFileName(QStringLiteral("norv"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Norv"));

    rememberDesktopPalette();
    const QList<QUrl> urls = options.files ? *options.files : urlsFromArguments(line.files, QDir::currentPath());

    std::unique_ptr<SingleInstance> instance;
    if (options.singleInstance) {
        instance = std::make_unique<SingleInstance>(SingleInstance::defaultServerName());
        // Another Norv is running: it opens the files and comes to the front. One that is
        // alive but slow is waited for; a second copy is never started beside it. When the
        // socket is taken between the hand-off and the listen (two launches at once), the
        // files go to the one that won.
        for (int attempt = 0; attempt < 2 && !instance->isListening(); ++attempt) {
            switch (instance->handOff(urls)) {
            case HandOffResult::taken:
                return 0;
            case HandOffResult::unanswered:
                qWarning().noquote() << "[Norv] another Norv is running but does not answer; try again later";
                return 1;
            case HandOffResult::nobody:
                instance->listen();
                break;
            }
        }
    }

    int result = 0;
    {
        const bool testCanvas = static_cast<bool>(services.makeCanvas);
        NorvApp norv(app, std::move(services));
        // The frame is of the one file this launch opens, in the canvas this window shows.
        if (firstFrame && !testCanvas && oneFile(urls) == firstFrame->path())
            norv.setFirstFrame(firstFrame);
        norv.setWindowIconAfterFirstPaint(QStringLiteral(":/norv/norv.svg"));
        if (instance)
            QObject::connect(instance.get(), &SingleInstance::openRequested, &norv, &NorvApp::openFromOtherInstance);
        if (!urls.isEmpty())
            norv.delegate().open(urls);
        if (moduleBeforeWindow)
            norv.openCanvasModuleBeforeShowing();
        traceStartup("app made");
        norv.showMainWindow();
        traceStartup("window shown");
        if (options.started)
            options.started(norv);
        result = app.exec();
    }
    // A canvas module still being opened runs its libraries' initialisers on its thread, and
    // those need the application object: a quit during the start waits for them.
    CanvasModule::shared()->abandonLoading();
    // Web pages released by late callbacks (thumbnails) go now, while the application object
    // they need still exists.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return result;
}

} // namespace norv

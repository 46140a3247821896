#pragma once
// The application entry: the one AppModel for the life of the process, the appearance, the
// main window with its menu bar, the export, assistant and settings windows, the queue of
// files handed over from outside, and the start-up offer to recover an unsaved session.
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "app/update_check.h"
#include "model/canvas_service.h"
#include "ui/main/file_panels.h"

class QApplication;

namespace norv {

class AppModel;
class AppearanceController;
class AuxiliaryWindow;
class CanvasEngine;
class CanvasModule;
class CanvasModuleError;
class CommandTable;
class DocumentCommands;
class DeferredCanvas;
class DocumentPrompts;
class FirstFrame;
class FirstFrameView;
class LivePage;
class MainWindow;
class SingleInstance;
class UserDefaults;

// The services the application runs on; tests replace what they need, the rest are real.
struct NorvAppServices {
    CanvasFactory makeCanvas;                    // empty: the live web-view canvas
    UserDefaults* defaults = nullptr;            // nullptr: the user's own preferences
    std::optional<QString> supportFolder;        // nullopt: ~/.local/share/Norv
    std::unique_ptr<FilePanels> panels;          // nullptr: the platform's file dialogs
    std::unique_ptr<ClipboardSource> clipboard;  // nullptr: the system clipboard
    std::shared_ptr<DocumentPrompts> prompts;    // nullptr: modal message boxes
    CanvasFactory makeThumbnailCanvas;           // empty: off-screen live canvases
    std::optional<UpdateChecker::Services> updates; // nullopt: message boxes and the browser
};

class NorvApp : public QObject {
    Q_OBJECT
public:
    // Registers the default preferences, applies the appearance and builds the model and the
    // main window (not shown yet).
    NorvApp(QApplication& app, NorvAppServices services = {});
    ~NorvApp() override;

    AppModel& model() { return *model_; }
    DocumentCommands& commands() { return *commands_; }
    MainWindow& mainWindow() { return *mainWindow_; }
    NorvAppDelegate& delegate() { return delegate_; }
    AppearanceController& appearance() { return *appearance_; }
    // Every menu command as one action each (the toolbar and help overlay show the same).
    CommandTable& commandTable() { return *commandTable_; }
    UpdateChecker& updateChecker() { return *updateChecker_; }
    // The live canvas's page, when the model runs on it (not with a test's canvas) and it
    // has started (after the window's first paint, from the canvas module).
    LivePage* livePage() const { return livePage_.get(); }
    // The module the live canvas and the web engine's renderers come from (the process's).
    CanvasModule& canvasModule() const { return *canvasModule_; }

    // Opens the canvas module now, before the window shows, and readies the window for a
    // view drawn through the graphics card: a start where Qt Quick may draw through OpenGL
    // (adding that view to a shown window would make the window again).
    void openCanvasModuleBeforeShowing();

    // Shows this drawing of the document a start opens in the canvas area until the live
    // canvas has drawn it; the page starts once it is on screen. Before the window shows.
    void setFirstFrame(std::shared_ptr<FirstFrame> frame);
    // Gives the application its window icon once the main window and its first frame have
    // painted (made from an SVG, it loads the icon engine plugin); at once where the window
    // has no live canvas to wait for.
    void setWindowIconAfterFirstPaint(const QString& path);
    // The first frame while it shows.
    FirstFrameView* firstFrameView() const;

    // Shows the main window; its appearance routes queued files to the model and then, on
    // the next turn of the event loop, offers to recover an unsaved session.
    void showMainWindow();

    // Shows the window with that id ("main", "export", "ai-assistant", "settings"), making
    // it on first use; nullptr for an unknown id.
    QWidget* openWindow(const QString& id);
    // The window with that id if it was made.
    QWidget* window(const QString& id) const;

    // Makes the assistant's page of the settings window; until one is set (or when it returns
    // nullptr) the page shows a placeholder. A settings window already made gets it at once.
    using SettingsPageFactory = std::function<QWidget*()>;
    void setAISettingsPageFactory(SettingsPageFactory factory);

    // Applies "norv.appearance" again (after the settings changed it).
    void refreshAppearance();

    // Files from a second launch: queued or opened like any other, and the window comes to
    // the front.
    void openFromOtherInstance(const QList<QUrl>& urls);

signals:
    // The main window appeared and replayed its queue (each time it is shown).
    void mainWindowAppeared();
    // The recovery offer step ran (whether or not it offered anything).
    void recoveryCheckDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mainWindowAppearedHandler();
    // The start-up offer of the last run's unsaved work, once no file of the launch is
    // still being read.
    void offerRecoveryOnceFilesAreRead();
    // The canvas area (or the first frame) was painted: starts the page when it may.
    void canvasAreaPainted();
    // Asks the desktop for its colour scheme and follows it, the first time only.
    void watchDesktopOnce();
    // Makes the live canvas's page (once the module is open) and hands it the model's
    // waiting calls.
    void startLiveCanvas();
    void makeLivePage(CanvasEngine& engine);
    // The module cannot be opened: the canvas area says why, the model's calls fail.
    void canvasUnavailable(const CanvasModuleError& failure);
    void replaceFirstFrameOnceDrawn();
    void dropFirstFrame();
    void buildMenus();
    QWidget* makeSettingsView();
    bool confirmClose();

    QApplication& app_;
    UserDefaults* defaults_;
    std::unique_ptr<AppearanceController> appearance_;
    std::unique_ptr<FilePanels> panels_;
    std::unique_ptr<ClipboardSource> clipboard_;
    std::shared_ptr<DocumentPrompts> prompts_;
    std::shared_ptr<CanvasModule> canvasModule_;
    // Declared before the model: the page goes after it.
    std::unique_ptr<LivePage> livePage_;
    bool livePageWanted_ = false;
    std::unique_ptr<AppModel> model_;
    DeferredCanvas* deferredCanvas_ = nullptr; // the model's canvas (owned by the model)
    QPointer<QWidget> firstFrameView_; // a FirstFrameView
    bool firstFrameWaitStarted_ = false;
    bool desktopWatched_ = false;
    bool recoveryChecked_ = false;
    QString windowIconPath_;
    QPointer<QWidget> surfaceHolder_; // keeps the window made for the web view until it comes
    std::unique_ptr<DocumentCommands> commands_;
    std::unique_ptr<CommandTable> commandTable_;
    std::unique_ptr<UpdateChecker> updateChecker_;
    std::unique_ptr<MainWindow> mainWindow_;
    QHash<QString, QPointer<AuxiliaryWindow>> windows_;
    NorvAppDelegate delegate_;
    QString supportFolder_;
    SettingsPageFactory aiSettingsPage_;
};

// How the process starts: `main` only calls this.
struct LaunchOptions {
    // Hand the files to an already running Norv, or become the one others hand theirs to.
    bool singleInstance = true;
    // The files to open in place of the command line's.
    std::optional<QList<QUrl>> files;
    // The services to run on (the real ones when empty).
    std::function<NorvAppServices()> services;
    // Called once the main window is shown (tools that drive the application hook in here).
    std::function<void(NorvApp&)> started;
};

// Sets up the process (web engine, application object, style), hands the files of the
// command line to a running instance or opens them here, and runs the event loop.
int runNorvApp(int argc, char** argv, const LaunchOptions& options = {});

} // namespace norv

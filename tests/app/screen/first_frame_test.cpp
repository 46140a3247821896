// The first frames of a start with a file, as the X server shows them: a watcher on its own
// X connection reads the canvas from the framebuffer every few milliseconds from the
// launch on, and no frame may show the drawing larger than it settles (the page's own
// size before the model's zoom is laid on it); the drawing librsvg gives the first frame is
// on screen before the web engine starts, and the live canvas takes its place without a
// visible jump or a frame without it.
//
// Runs under its own X server (see tests/app/CMakeLists.txt); one application per process.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/canvas_module.h"
#include "app/first_frame.h"
#include "export/raster_worker.h"
#include "model/app_model.h"
#include "screen_test_support.h"
#include "ui/canvas/canvas_area.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace norv;
using namespace norv::test;

namespace {

// A wide drawing in one body colour: at the page's own size it would fill the canvas's
// width; at the model's zoom (100 %) it is 240 × 120 pixels.
const char* kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120" viewBox="0 0 240 120">)"
                    R"(<rect width="240" height="120" rx="12" fill="#d62a8f"/></svg>)";

bool isBody(unsigned long pixel)
{
    const int r = int((pixel >> 16) & 0xff), g = int((pixel >> 8) & 0xff), b = int(pixel & 0xff);
    return qAbs(r - 0xd6) <= 10 && qAbs(g - 0x2a) <= 10 && qAbs(b - 0x8f) <= 10;
}

// Where the body colour shows in one frame, read at a time since the watch began.
struct Frame {
    double ms = 0;
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1; // every second pixel's coordinates
};

// Reads the whole X screen on its own connection until stopped, counting the body colour's
// pixels in each frame.
class ScreenWatcher {
public:
    ScreenWatcher()
    {
        thread_ = std::thread([this] { run(); });
    }
    ~ScreenWatcher() { stop(); }

    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    std::vector<int> counts() const
    {
        std::lock_guard lock(mutex_);
        std::vector<int> out;
        for (const Frame& f : frames_)
            out.push_back(f.count);
        return out;
    }
    std::vector<Frame> frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    // Where the bounds of the body are taken (screen coordinates): a box around the drawing,
    // clear of the inspector's swatches of the same colour.
    void setRegion(int left, int top, int right, int bottom)
    {
        std::lock_guard lock(mutex_);
        region_ = {left, top, right, bottom};
    }
    // Milliseconds since the watch began.
    double now() const { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count(); }

private:
    void run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, root, &attributes);
        while (!stop_) {
            XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                      AllPlanes, ZPixmap);
            if (image) {
                Frame frame;
                frame.ms = now();
                frame.left = image->width;
                frame.top = image->height;
                std::array<int, 4> region;
                {
                    std::lock_guard lock(mutex_);
                    region = region_;
                }
                for (int y = 0; y < image->height; y += 2)
                    for (int x = 0; x < image->width; x += 2)
                        if (isBody(XGetPixel(image, x, y))) {
                            ++frame.count;
                            if (x < region[0] || x > region[2] || y < region[1] || y > region[3])
                                continue;
                            frame.left = std::min(frame.left, x);
                            frame.right = std::max(frame.right, x);
                            frame.top = std::min(frame.top, y);
                            frame.bottom = std::max(frame.bottom, y);
                        }
                XDestroyImage(image);
                std::lock_guard lock(mutex_);
                frames_.push_back(frame);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        XCloseDisplay(display);
    }

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
    std::array<int, 4> region_{0, 0, 1 << 20, 1 << 20};
};

} // namespace

TEST(FirstFrame, TheDrawingFirstAppearsAtItsFinalZoom)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    ASSERT_TRUE(XInitThreads());
    ScreenLaunch launch(QStringLiteral("dark"));
    ASSERT_TRUE(launch.scratch.isValid());
    launch.options.files = {QUrl::fromLocalFile(launch.writeFile(QStringLiteral("wide.svg"), kIcon))};
    LaunchOptions& options = launch.options;
    // Watching from before the application object exists.
    ScreenWatcher watcher;
    bool loaded = false;
    std::size_t framesBeforeExit = 0;
    options.started = [&](NorvApp& app) {
        whenLoaded(app, 50, [&] {
            loaded = true;
            // The settled drawing stays on screen a while for the last frames.
            QTimer::singleShot(1500, &app, [&] {
                framesBeforeExit = watcher.counts().size();
                QApplication::exit(0);
            });
        });
    };
    ASSERT_EQ(launch.run(), 0) << "the document never loaded";
    watcher.stop();
    ASSERT_TRUE(loaded);

    std::vector<int> counts = watcher.counts();
    // The frames after the window went away show nothing.
    counts.resize(std::min(counts.size(), framesBeforeExit));
    ASSERT_GE(counts.size(), 20u) << "too few frames read from the screen";
    // Every second pixel both ways: a 240 × 120 body less its rounded corners.
    const int settled = counts.back();
    // (the inspector's swatches of the colour add a few hundred more).
    EXPECT_GE(settled, 120 * 60 * 9 / 10);
    int largest = 0;
    std::size_t largestAt = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > largest) {
            largest = counts[i];
            largestAt = i;
        }
    }
    EXPECT_LE(largest, settled + settled / 20)
        << "frame " << largestAt << " of " << counts.size() << " showed " << largest
        << " body pixels (settled: " << settled << "): the drawing flashed at the wrong size";
}

TEST(FirstFrame, TheFirstFrameAndTheLiveCanvasShowTheDrawingInOnePlace)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    ASSERT_TRUE(XInitThreads());
    ScreenLaunch launch(QStringLiteral("dark"));
    ASSERT_TRUE(launch.scratch.isValid());
    launch.options.files = {QUrl::fromLocalFile(launch.writeFile(QStringLiteral("wide.svg"), kIcon))};
    ScreenWatcher watcher;
    std::atomic<double> canvasStarted{-1}, frameDropped{-1};
    double exitAt = -1;
    bool hadFirstFrame = false;
    launch.options.started = [&](NorvApp& app) {
        hadFirstFrame = app.firstFrameView() != nullptr;
        // When the web engine's page is made, and when the first frame gives way to it.
        auto* poll = new QTimer(&app);
        poll->setInterval(2);
        QObject::connect(poll, &QTimer::timeout, &app, [&] {
            const QRect area = onScreen(app.mainWindow().content()->canvasArea());
            const QPoint centre = area.center();
            watcher.setRegion(centre.x() - 200, centre.y() - 120, centre.x() + 200, centre.y() + 120);
            if (canvasStarted < 0 && app.livePage())
                canvasStarted = watcher.now();
            if (frameDropped < 0 && !app.firstFrameView())
                frameDropped = watcher.now();
        });
        poll->start();
        whenLoaded(app, 50, [&] {
            QTimer::singleShot(1500, &app, [&] {
                exitAt = watcher.now();
                QApplication::exit(0);
            });
        });
    };
    ASSERT_EQ(launch.run(), 0) << "the document never loaded";
    watcher.stop();
    ASSERT_TRUE(hadFirstFrame) << "the start drew no first frame";
    ASSERT_GE(canvasStarted.load(), 0);
    ASSERT_GE(frameDropped.load(), 0);

    std::vector<Frame> frames = watcher.frames();
    std::erase_if(frames, [&](const Frame& f) { return f.ms >= exitAt; });
    ASSERT_GE(frames.size(), 20u) << "too few frames read from the screen";
    if (std::getenv("NORV_FRAME_LOG")) {
        std::printf("canvas started %.0f, first frame dropped %.0f\n", canvasStarted.load(), frameDropped.load());
        for (const Frame& f : frames)
            std::printf("%.0f %d [%d %d %d %d]\n", f.ms, f.count, f.left, f.top, f.right, f.bottom);
    }
    const Frame& settled = frames.back();
    ASSERT_GE(settled.count, 120 * 60 * 9 / 10) << "the live canvas does not show the drawing";
    const auto first = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.count > 0; });
    ASSERT_NE(first, frames.end());
    EXPECT_LT(first->ms, canvasStarted.load()) << "the drawing was first on screen after the web engine started";
    // From its first frame on, the drawing never leaves the screen and never moves: the
    // first frame and the live canvas place it alike (to a pixel of the edges' shading).
    bool sawSwap = false;
    for (auto it = first; it != frames.end(); ++it) {
        sawSwap = sawSwap || it->ms > frameDropped.load();
        EXPECT_GT(it->count, settled.count * 9 / 10) << "frame at " << it->ms << " ms shows the drawing only in part";
        EXPECT_LE(std::abs(it->left - settled.left), 2) << "frame at " << it->ms << " ms";
        EXPECT_LE(std::abs(it->top - settled.top), 2) << "frame at " << it->ms << " ms";
        EXPECT_LE(std::abs(it->right - settled.right), 2) << "frame at " << it->ms << " ms";
        EXPECT_LE(std::abs(it->bottom - settled.bottom), 2) << "frame at " << it->ms << " ms";
    }
    EXPECT_TRUE(sawSwap) << "no frame was read after the live canvas took over";
}

// A first frame drawn after the window's first paint, with a paint of the canvas area between
// its drawing and its own paint (under load, the busy sign's turn is such a paint): the
// frame is still painted, not dropped for the live canvas that comes seconds later.
TEST(FirstFrame, AFrameDrawnAfterAPaintOfTheAreaIsStillPainted)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    ScreenLaunch launch(QStringLiteral("dark"));
    ASSERT_TRUE(launch.scratch.isValid());
    // Raster workers that start only once the test opens a gate (or after half a minute):
    // the frame is drawn when the test says, after the window's first paint however slow
    // that is.
    const QString worker = QString::fromStdString(RasterWorkerPool::defaultProgram().string());
    const QString gate = launch.scratch.filePath(QStringLiteral("gate"));
    const QString slow = launch.scratch.filePath(QStringLiteral("gated-raster"));
    {
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ni=0\nwhile [ ! -e '%1' ] && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done\n"
                                    "exec '%2' \"$@\"\n")
                         .arg(gate, worker)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("NORV_RASTER_WORKER", slow.toLocal8Bit());
    launch.options.files = {QUrl::fromLocalFile(launch.writeFile(QStringLiteral("wide.svg"), kIcon))};
    bool staged = false, pictureShown = false;
    launch.options.started = [&](NorvApp& app) {
        FirstFrameView* view = app.firstFrameView();
        if (!view)
            return;
        auto firstPaint = std::make_shared<bool>(true);
        QObject::connect(view, &FirstFrameView::painted, &app, [&, firstPaint, view](bool withPicture) {
            pictureShown = pictureShown || withPicture;
            if (!std::exchange(*firstPaint, false) || withPicture)
                return;
            QTimer::singleShot(50, &app, [&, frame = QPointer<FirstFrameView>(view)] {
                if (!frame || frame->frame().settled())
                    return;
                // The area painted, then the frame drawn before the application's next turn.
                app.mainWindow().content()->canvasArea()->background()->repaint();
                QFile(gate).open(QIODevice::WriteOnly);
                QElapsedTimer waited;
                waited.start();
                while (!frame->frame().settled() && waited.elapsed() < 30000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                staged = frame->frame().image().has_value();
            });
        });
        // Ends once the frame was painted with its picture or has given way (or after a minute).
        auto* poll = new QTimer(&app);
        poll->setInterval(20);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, waited] {
            if (!pictureShown && app.firstFrameView() && waited->elapsed() < 60000)
                return;
            poll->stop();
            QTimer::singleShot(200, &app, [] { QApplication::exit(0); });
        });
        poll->start();
    };
    ASSERT_EQ(launch.run(), 0);
    ASSERT_TRUE(staged) << "the frame was not drawn";
    EXPECT_TRUE(pictureShown) << "the first frame gave way to the live canvas before it was painted";
}

// A quit while the canvas module is still being opened (on its own thread, where the
// module's libraries run their initialisers, which need the application object): the
// application object stays until the opening has ended, and nothing of it is made after.
TEST(StartAndQuit, AQuitWhileTheCanvasModuleOpensKeepsTheApplicationUntilItHasOpened)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    std::mutex mutex;
    std::condition_variable released;
    bool quit = false;
    std::atomic<int> sawApplication{-1};
    CanvasModule::setShared(std::make_shared<CanvasModule>(
        [&]() -> std::variant<CanvasModule::EngineFactory, CanvasModuleError> {
            {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return quit; });
            }
            // Past the quit, with time for the application's teardown.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sawApplication = QCoreApplication::instance() != nullptr ? 1 : 0;
            return CanvasModuleError(CanvasModuleError::Kind::missing, QStringLiteral("(test)"));
        }));
    ScreenLaunch launch(QStringLiteral("dark"));
    ASSERT_TRUE(launch.scratch.isValid());
    launch.options.files = {QUrl::fromLocalFile(launch.writeFile(QStringLiteral("wide.svg"), kIcon))};
    bool quitWhileOpening = false;
    launch.options.started = [&](NorvApp& app) {
        auto* poll = new QTimer(&app);
        poll->setInterval(10);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, waited] {
            quitWhileOpening = CanvasModule::shared()->state() == CanvasModule::State::loading;
            if (!quitWhileOpening && waited->elapsed() < 60000)
                return;
            poll->stop();
            {
                std::lock_guard lock(mutex);
                quit = true;
            }
            released.notify_all();
            QApplication::exit(0);
        });
        poll->start();
    };
    EXPECT_EQ(launch.run(), 0);
    const int saw = sawApplication.load();
    CanvasModule::setShared(nullptr);
    ASSERT_TRUE(quitWhileOpening) << "the module never started opening";
    EXPECT_EQ(saw, 1) << "the application object went while the module was still being opened";
}

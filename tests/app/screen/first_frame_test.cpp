// The first frames of a start with a file, as the X server shows them: a watcher on its own
// X connection reads the canvas from the framebuffer every few milliseconds from the
// launch on, and no frame may show the drawing larger than it settles (the page's own
// size before the model's zoom is laid on it).
//
// Runs under its own X server (see tests/app/CMakeLists.txt); one application per process.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/app_model.h"
#include "screen_test_support.h"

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
        return counts_;
    }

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
                int count = 0;
                for (int y = 0; y < image->height; y += 2)
                    for (int x = 0; x < image->width; x += 2)
                        count += isBody(XGetPixel(image, x, y)) ? 1 : 0;
                XDestroyImage(image);
                std::lock_guard lock(mutex_);
                counts_.push_back(count);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        XCloseDisplay(display);
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<int> counts_;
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

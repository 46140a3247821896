// The real application window on a real X display (Xvfb with software OpenGL), judged from
// what the X server shows: the framebuffer is read with ImageMagick's `import`, never with
// the widgets' own painting, which draws them even when the display does not.
//
// Run under its own X server (see tests/app/CMakeLists.txt); one application per process,
// since the web engine starts once.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/norv_app.h"
#include "model/app_model.h"
#include "screen_test_support.h"
#include "ui/main/document_commands.h"
#include "ui/canvas/zoom_hud.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/main/status_bar.h"
#include "ui/main/toast_view.h"

using namespace norv;
using namespace norv::test;

namespace {

// Small and in the centre, so the swatch colours appear in the inspector only.
const char* kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
                    R"(<rect width="64" height="64" fill="#12ab34"/><circle cx="32" cy="32" r="20" fill="#d62a8f"/>)"
                    R"(</svg>)";

// Text in the light appearance: dark pixels, which the light checkerboard never has.
bool isInk(QColor c)
{
    return c.lightness() < 110;
}

// Counts the native window being torn down under a widget: a window remade while the user
// waits (its whole surface made again, then exposed and painted again).
class SurfaceTeardowns : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// How the web view's Qt Quick scene is drawn (its window is one of the application's).
QSGRendererInterface::GraphicsApi webViewSceneGraph()
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->rendererInterface())
            return quick->rendererInterface()->graphicsApi();
    }
    return QSGRendererInterface::Unknown;
}

// The scene graph the test's variant asks for (each variant keeps its captures apart).
QString sceneGraphAsked()
{
    return qEnvironmentVariable("QT_QUICK_BACKEND", qEnvironmentVariable("QSG_RHI_BACKEND", QStringLiteral("default")));
}

struct Findings {
    bool loaded = false;
    int statusInk = 0;
    int toolbarInk = 0;
    int hudInk = 0;
    int toastInk = 0;
    int greenSwatch = 0;
    int pinkSwatch = 0;
    int windowTeardowns = 0;
    QSGRendererInterface::GraphicsApi sceneGraph = QSGRendererInterface::Unknown;
    QString savedCapture;
    QString statusAtDeadline;

    bool complete() const
    {
        return statusInk >= 20 && toolbarInk >= 20 && hudInk >= 10 && toastInk >= 20 && greenSwatch >= 40 &&
               pinkSwatch >= 40;
    }
};

} // namespace

TEST(WindowOnScreen, PanelsToolbarStatusBarZoomRowAndToastAreDrawnByTheDisplay)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    // Opened once the window has been on screen a moment, as a drop or a second launch opens it.
    ScreenLaunch launch(QStringLiteral("light"));
    ASSERT_TRUE(launch.scratch.isValid());
    const QString iconPath = launch.writeFile(QStringLiteral("icon.svg"), kIcon);
    LaunchOptions& options = launch.options;
    Findings found;
    SurfaceTeardowns teardowns;
    options.started = [&](NorvApp& app) {
        app.mainWindow().installEventFilter(&teardowns);
        QTimer::singleShot(1000, &app, [&app, iconPath] { app.commands().openExternal({QUrl::fromLocalFile(iconPath)}); });
        auto* poll = new QTimer(&app);
        poll->setInterval(250);
        auto deadline = std::make_shared<QElapsedTimer>();
        deadline->start();
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, deadline] {
            AppModel& model = app.model();
            if (!found.loaded) {
                if (!model.status().startsWith(QLatin1String("Loaded "))) {
                    if (deadline->elapsed() <= 60000)
                        return;
                    // What the window and the display showed instead, for whoever looks into it.
                    found.statusAtDeadline = model.status();
                    const QString keep = QFileInfo(QStringLiteral("window-on-screen-%1-not-loaded.png").arg(sceneGraphAsked()))
                                             .absoluteFilePath();
                    if (captureScreen().save(keep))
                        found.savedCapture = keep;
                    poll->stop();
                    return QApplication::exit(1);
                }
                found.loaded = true;
            }
            ContentView* content = app.mainWindow().content();
            if (!model.toast())
                model.setToast(QStringLiteral("Saved icon.svg"));
            const QImage screen = captureScreen();
            found.statusInk = countPixels(screen, onScreen(content->statusBar()), isInk);
            found.toolbarInk = countPixels(screen, onScreen(content->toolbar()), isInk);
            found.hudInk = countPixels(screen, onScreen(content->zoomHUD()), isInk);
            found.toastInk = content->toast()->isVisible() ? countPixels(screen, onScreen(content->toast()), isInk) : 0;
            const QRect inspector = onScreen(content->inspector());
            found.greenSwatch = countPixels(screen, inspector, [](QColor c) { return near(c, QColor(0x12, 0xab, 0x34)); });
            found.pinkSwatch = countPixels(screen, inspector, [](QColor c) { return near(c, QColor(0xd6, 0x2a, 0x8f)); });
            if (found.complete() || deadline->elapsed() > 40000) {
                poll->stop();
                found.windowTeardowns = teardowns.count;
                found.sceneGraph = webViewSceneGraph();
                // Kept for whoever looks into a failure.
                const QString keep =
                    QFileInfo(QStringLiteral("window-on-screen-%1.png").arg(sceneGraphAsked())).absoluteFilePath();
                if (screen.save(keep))
                    found.savedCapture = keep;
                QApplication::exit(0);
            }
        });
        poll->start();
    };
    ASSERT_EQ(launch.run(), 0) << "the document never loaded; status \"" << found.statusAtDeadline.toStdString()
                               << "\", screen capture: " << found.savedCapture.toStdString();

    SCOPED_TRACE(("screen capture: " + found.savedCapture).toStdString());
    EXPECT_TRUE(found.loaded);
    EXPECT_GE(found.statusInk, 20) << "status bar text not on screen";
    EXPECT_GE(found.toolbarInk, 20) << "toolbar not on screen";
    EXPECT_GE(found.hudInk, 10) << "zoom row not on screen";
    EXPECT_GE(found.toastInk, 20) << "toast not on screen";
    EXPECT_GE(found.greenSwatch, 40) << "palette swatch #12ab34 not on screen";
    EXPECT_GE(found.pinkSwatch, 40) << "palette swatch #d62a8f not on screen";
    // The window is made once, in the way the canvas needs: showing the first document must
    // not make it again (under software OpenGL that stalls the window for a noticeable time).
    EXPECT_EQ(found.windowTeardowns, 0) << "the main window's native surface was made again for the first document";
    // How the web view was drawn: the application's own choice for a software rasteriser,
    // or the path the environment forced.
    const QString expected = qEnvironmentVariable("NORV_EXPECT_SCENE_GRAPH");
    if (expected == QLatin1String("software")) {
        EXPECT_EQ(found.sceneGraph, QSGRendererInterface::Software);
    } else if (expected == QLatin1String("opengl")) {
        EXPECT_EQ(found.sceneGraph, QSGRendererInterface::OpenGL);
    }
}

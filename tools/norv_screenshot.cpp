// Runs the real application on one file with private preferences and support folder, waits
// until the canvas has painted the document, then either writes a PNG of the main window or
// stays up for a start-up measurement. The picture is what the display shows (the window's
// pixels read back from the X server), never the widgets painted again off screen: those
// would show panels the display does not.
//
//   norv_screenshot FILE OUTPUT.png [light|dark|system] [ZOOM]
//   norv_screenshot --startup FILE
//
// --startup (dark appearance) prints "loaded-ms N" when the model has the document, then,
// once it has settled, "open-rect X Y W H" (the part of the canvas no panel or overlay
// covers, in screen pixels) and "settled", and keeps running until it is ended (at most
// 60 s): whoever started it judges the start from the X screen itself.
//
// FILE "-" opens nothing: the picture shows the empty window.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/canvas_module.h"
#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/zoom_hud.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"

namespace {

// True once the image holds more than one colour: the page has delivered a frame.
bool hasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QImage small = image.scaled(64, 64).convertToFormat(QImage::Format_ARGB32);
    const QRgb first = small.pixel(0, 0);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            if (small.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// The window's pixels as the display shows them.
QImage shownOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return {};
    return screen->grabWindow(window->winId()).toImage();
}

// The part of the display a widget covers.
QImage shownOnScreen(QWidget* window, QWidget* part)
{
    const QImage whole = shownOnScreen(window);
    return whole.copy(QRect(part->mapTo(window, QPoint(0, 0)), part->size()));
}

// The canvas between the side panels and above the zoom row and the drag-out chip, in
// screen pixels: where only the page (checkerboard and drawing) shows.
QRect openCanvasRect(norv::NorvApp& app)
{
    norv::ContentView* content = app.mainWindow().content();
    auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QRect canvas = global(content->canvasArea());
    int left = canvas.left(), right = canvas.right();
    if (content->leadingPanel()->isVisible())
        left = global(content->leadingPanel()).right() + 1;
    if (content->inspector()->isVisible())
        right = global(content->inspector()).left() - 1;
    int bottom = canvas.bottom();
    const std::initializer_list<const QWidget*> overlays{content->zoomHUD(), content->canvasArea()->dragOutChip()};
    for (const QWidget* overlay : overlays) {
        if (overlay && overlay->isVisible())
            bottom = qMin(bottom, global(overlay).top() - 4);
    }
    return QRect(QPoint(left + 4, canvas.top() + norv::ContentView::kPanelTop), QPoint(right - 4, bottom));
}

int usage()
{
    std::fprintf(stderr, "usage: norv_screenshot FILE OUTPUT.png [light|dark|system] [ZOOM]\n"
                         "       norv_screenshot --startup FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc < 3)
        return usage();
    const bool startup = QByteArray(argv[1]) == "--startup";
    const QString file = QString::fromLocal8Bit(startup ? argv[2] : argv[1]);
    const QString output = startup ? QString() : QString::fromLocal8Bit(argv[2]);
    const QString appearance = (!startup && argc > 3) ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("dark");
    const double zoom = (!startup && argc > 4) ? QByteArray(argv[4]).toDouble() : 1;

    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<norv::UserDefaults> defaults;
    int status = 1;

    norv::LaunchOptions options;
    options.singleInstance = false;
    const bool empty = file == QLatin1String("-");
    options.files = empty ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())};
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch->filePath(QStringLiteral("prefs.json")));
        defaults->set(norv::PrefKey::appearance, appearance);
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch->filePath(QStringLiteral("support"));
        return services;
    };
    options.started = [&](norv::NorvApp& app) {
        if (empty) {
            QTimer::singleShot(1500, &app, [&] {
                status = shownOnScreen(&app.mainWindow()).save(output, "PNG") ? 0 : 1;
                QApplication::exit(status);
            });
            return;
        }
        auto* poll = new QTimer(&app);
        poll->setInterval(16);
        auto loadedAt = std::make_shared<qint64>(-1);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, loadedAt] {
            if (sinceStart.elapsed() > 60000) {
                std::fprintf(stderr, "norv_screenshot: the document did not render within 60 s (%s)\n",
                             qPrintable(app.model().status()));
                QApplication::exit(1);
                return;
            }
            // The model reports "Loaded …" once the page holds the document and its transform,
            // "Load failed: …" once the page shows why it does not draw it.
            if (*loadedAt < 0) {
                const QString status = app.model().status();
                if (!status.startsWith(QLatin1String("Loaded ")) && !status.startsWith(QLatin1String("Load failed: ")))
                    return;
                *loadedAt = sinceStart.elapsed();
            }
            // A measured start is judged from outside: no reading back of the window here.
            QWidget* view = app.livePage() ? app.livePage()->view() : nullptr;
            if (!startup && (!view || !hasContent(shownOnScreen(&app.mainWindow(), view))))
                return;
            poll->stop();
            if (startup) {
                std::printf("loaded-ms %lld\n", static_cast<long long>(*loadedAt));
                std::fflush(stdout);
                QTimer::singleShot(1000, &app, [&] {
                    const QRect open = openCanvasRect(app);
                    std::printf("open-rect %d %d %d %d\nsettled\n", open.x(), open.y(), open.width(), open.height());
                    std::fflush(stdout);
                    status = 0;
                    QTimer::singleShot(60000, &app, [] { QApplication::exit(0); });
                });
                return;
            }
            // Let the floating panels and the page settle for a few frames, then take the picture.
            if (zoom > 0 && zoom != 1)
                app.model().setZoom(zoom);
            QTimer::singleShot(600, &app, [&] {
                const QImage image = shownOnScreen(&app.mainWindow());
                status = image.save(output, "PNG") ? 0 : 1;
                if (status != 0)
                    std::fprintf(stderr, "norv_screenshot: cannot write %s\n", qPrintable(output));
                QApplication::exit(status);
            });
        });
        poll->start();
    };
    const int result = norv::runNorvApp(argc > 0 ? 1 : 0, argv, options);
    return result != 0 ? result : status;
}

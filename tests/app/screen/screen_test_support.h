#pragma once
// What the tests of the real window on an X server share: the application launched with
// private preferences in a scratch folder, an icon written there, and the X screen read
// back through ImageMagick's `import` (the framebuffer, never the widgets' own painting).
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/norv_app.h"
#include "event_wait.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace norv::test {

// The whole X screen as the server shows it (null when `import` fails).
inline QImage captureScreen()
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"),
                                            QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(norv::test::kLastResortMs) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Pixels of `image` inside `rect` (screen coordinates) that satisfy `match`.
inline int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& match)
{
    const QRect inside = rect.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += match(QColor(image.pixel(x, y))) ? 1 : 0;
    return count;
}

inline bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

inline QRect onScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Calls `then` once the application's document has loaded, checking every `intervalMs`;
// exits the application with status 1 when it has not loaded within the last-resort wait.
inline void whenLoaded(NorvApp& app, int intervalMs, std::function<void()> then)
{
    auto* poll = new QTimer(&app);
    poll->setInterval(intervalMs);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, waited, then = std::move(then)] {
        if (!app.model().status().startsWith(QLatin1String("Loaded ")))
            return waited->elapsed() > norv::test::kLastResortMs ? QApplication::exit(1) : void();
        poll->stop();
        then();
    });
    poll->start();
}

// A launch on private preferences in a scratch folder: `appearance` stored before the
// application reads it, `files` opened at start.
struct ScreenLaunch {
    QTemporaryDir scratch;
    std::unique_ptr<UserDefaults> defaults;
    LaunchOptions options;

    explicit ScreenLaunch(const QString& appearance, QList<QUrl> files = {})
    {
        options.singleInstance = false;
        options.files = std::move(files);
        options.services = [this, appearance] {
            defaults = UserDefaults::openFile(scratch.filePath(QStringLiteral("prefs.json")));
            defaults->set(PrefKey::appearance, appearance);
            NorvAppServices services;
            services.defaults = defaults.get();
            services.supportFolder = scratch.filePath(QStringLiteral("support"));
            return services;
        };
    }

    // Writes `text` into the scratch folder; its path.
    QString writeFile(const QString& name, const char* text) const
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }

    // Runs the application until it exits; its status.
    int run()
    {
        char name[] = "norv";
        char* argv[] = {name, nullptr};
        return runNorvApp(1, argv, options);
    }
};

} // namespace norv::test

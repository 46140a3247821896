#pragma once
// Headless Qt tests on one off-screen screen of a chosen size (the platform's own is 800 × 600,
// smaller than the main window's default size).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace norv::test {

// Chooses the off-screen platform with one `width` × `height` screen at 96 dpi whose top-left
// corner is at (`x`, `y`), unless the caller chose another platform; the configuration is
// written into `folder`. Call before the application object exists. (The platform's screens
// have no panels: a screen placed below a panel's height stands for the room the panel leaves.)
inline void useOffscreenScreen(const QString& folder, int width, int height, int x = 0, int y = 0)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString config = folder + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": %3, "y": %4, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .arg(x)
                   .arg(y)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}

} // namespace norv::test

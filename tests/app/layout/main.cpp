// The layout check runs off-screen on one 1440 × 900 screen (the size the README captures
// use), under the application's style, with animations at their end states.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    const QString config = scratch.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "layout", "x": 0, "y": 0, "width": 1440, "height": 900,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

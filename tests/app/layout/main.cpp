// The layout check runs off-screen on one screen, under the application's style, with
// animations at their end states. The screen is 1440 × 900 (the size the README captures
// use) unless NORV_LAYOUT_SCREEN names another as WIDTHxHEIGHT+X+Y: the room a laptop's
// screen leaves beside a desktop panel, say.
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "offscreen_screen.h"
#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    int width = 1440, height = 900, x = 0, y = 0;
    const QRegularExpressionMatch screen = QRegularExpression(QStringLiteral(R"(^(\d+)x(\d+)\+(\d+)\+(\d+)$)"))
                                               .match(qEnvironmentVariable("NORV_LAYOUT_SCREEN"));
    if (screen.hasMatch()) {
        width = screen.captured(1).toInt();
        height = screen.captured(2).toInt();
        x = screen.captured(3).toInt();
        y = screen.captured(4).toInt();
    }
    norv::test::useOffscreenScreen(scratch.path(), width, height, x, y);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

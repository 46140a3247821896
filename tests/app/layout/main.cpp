// The layout check runs off-screen on one 1440 × 900 screen (the size the README captures
// use), under the application's style, with animations at their end states.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "offscreen_screen.h"
#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    norv::test::useOffscreenScreen(scratch.path(), 1440, 900);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

// The widget tests run under one QApplication (offscreen unless the caller chose otherwise),
// on a screen large enough for the main window's default size.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "offscreen_screen.h"
#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    norv::test::useOffscreenScreen(scratch.path(), 1920, 1200);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // End states at once: the tests look at where things are, not how they move.
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

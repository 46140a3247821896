// The model lives on a GUI thread: every test runs inside one QGuiApplication.
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Keep every standard location (preferences, support folder) away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Norv"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

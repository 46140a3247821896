// The assistant front-end tests run under one QApplication (offscreen unless the caller chose
// otherwise), with every standard location kept away from the user's own.
#include <QApplication>
#include <QStandardPaths>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norv"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

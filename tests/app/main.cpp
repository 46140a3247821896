// The widget tests run under one QApplication (offscreen unless the caller chose otherwise).
#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "ui/main/animation.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // End states at once: the tests look at where things are, not how they move.
    norv::setAnimationsEnabled(false);
    return RUN_ALL_TESTS();
}

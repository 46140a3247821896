// The canvas tests need a QApplication (and the page scheme registered before it).
#include "canvas/svg_canvas.h"
#include "web_engine_env.h"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>

namespace norv {
int releasePageAtExit();
}

int main(int argc, char** argv)
{
    norv::test::prepareHeadlessWebEngine();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--release-page-at-exit") == 0)
        return norv::releasePageAtExit();
    return RUN_ALL_TESTS();
}

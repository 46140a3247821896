// Pages let go at exit: an owner still waiting for its later turn when the program ends
// is torn down while the application object (and so the web engine) still exists.
#include "canvas/page_release.h"
#include "canvas/svg_canvas.h"
#include "canvas_test_support.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

namespace norv {

// Run in a child process by the test below: a loaded page is handed over for release and
// the program ends at once, before the event loop turns again.
int releasePageAtExit()
{
    auto page = std::make_shared<SVGCanvas>(QRect(0, 0, 64, 64));
    test::await(page->load(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>")));
    QObject::connect(page.get(), &QObject::destroyed, [] {
        std::puts(QCoreApplication::instance() ? "released while the application exists"
                                               : "released after the application went");
        std::fflush(stdout);
    });
    releasePageLater(std::move(page));
    return 0;
}

namespace {

TEST(PageRelease, GoesOnALaterTurnNotInsideTheCall)
{
    auto page = std::make_shared<SVGCanvas>(QRect(0, 0, 64, 64));
    bool gone = false;
    QObject::connect(page.get(), &QObject::destroyed, [&] { gone = true; });
    releasePageLater(std::move(page));
    EXPECT_FALSE(gone);
    EXPECT_TRUE(test::spinUntil([&] { return gone; }));
}

TEST(PageRelease, AnOwnerWaitingAtExitGoesBeforeTheApplication)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--release-page-at-exit")});
    ASSERT_TRUE(child.waitForFinished(norv::test::kLastResortMs));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("released while the application exists"))) << output.toStdString();
}

} // namespace
} // namespace norv

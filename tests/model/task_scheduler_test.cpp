#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "event_wait.h"
#include "model/task_scheduler.h"

namespace norv {
namespace {

// Runs the event loop until `done` or the time is up.
template <class Done>
void spinUntil(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        test::processEventsOrSleep();
}

TEST(QtTaskSchedulerTest, RunsOnceAfterTheDelayUnlessCancelled)
{
    QtTaskScheduler scheduler;
    int ran = 0;
    int cancelledRan = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAfter = -1;
    auto kept = scheduler.schedule(std::chrono::milliseconds(30), [&] {
        ++ran;
        ranAfter = clock.elapsed();
    });
    auto dropped = scheduler.schedule(std::chrono::milliseconds(10), [&] { ++cancelledRan; });
    dropped->cancel();
    spinUntil([&] { return ran > 0; }, 60000);
    spinUntil([] { return false; }, 50); // give a second run the chance to show up
    EXPECT_EQ(ran, 1);
    EXPECT_GE(ranAfter, 25);
    EXPECT_EQ(cancelledRan, 0);
    kept->cancel(); // harmless once it ran
    dropped->cancel();
}

} // namespace
} // namespace norv

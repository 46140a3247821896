// Background jobs of an object on the GUI thread: a job counts as running until what it
// posted home has run there, so "no background work" means its results are in.
#include "model/owned_worker.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace norv {
namespace {

// Set when the thread it belongs to ends.
struct AtThreadEnd {
    std::atomic<bool>* ended;
    ~AtThreadEnd() { ended->store(true); }
};

TEST(OwnedWorker, AJobRunsUntilWhatItPostedHasRunOnTheOwnersThread)
{
    OwnedWorker worker;
    QObject receiver;
    bool delivered = false;
    std::atomic<bool> ended{false};
    worker.start([&](std::stop_token) {
        thread_local AtThreadEnd atEnd{&ended};
        postTo(QPointer<QObject>(&receiver), [&delivered](QObject&) { delivered = true; });
    });
    // Its thread is over, and the GUI thread has not taken a turn since: the result waits in
    // its queue. The job is not finished yet (a wait for "no work" that stopped here took
    // the state before the result for the state after it).
    while (!ended.load())
        std::this_thread::yield();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(worker.running(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(worker.running(), 0);
}

} // namespace
} // namespace norv

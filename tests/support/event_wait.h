#pragma once
// Waiting in Qt tests for work that finishes through the event loop.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace norv::test {

// Runs what the event loop has, then sleeps until the next event or `tickMs`, whichever comes
// first. processEvents() with a time limit returns as soon as the queue is empty, so a loop
// of it spins a core that the awaited work (a worker, a web page's processes) needs, and it
// spins the longer the busier the machine: the tick wakes a wait for a state another thread
// sets without an event.
inline void processEventsOrSleep(int tickMs = 2)
{
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(tickMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the condition holds or the time is up; true when it holds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        processEventsOrSleep();
    }
    return true;
}

// Runs the event loop for `ms` milliseconds (lets queued work and timers run).
inline void runEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        processEventsOrSleep(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 10))));
}

} // namespace norv::test

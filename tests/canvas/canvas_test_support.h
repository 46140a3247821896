#pragma once
// Waiting for canvas futures in tests: the GUI event loop keeps running meanwhile.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>

#include <stdexcept>

namespace norv::test {

// Runs the event loop until the future is finished; throws when it takes too long.
template <class T>
QFuture<T> waitFor(QFuture<T> future, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            throw std::runtime_error("canvas call did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return future;
}

// The result of a finished future (rethrows its error).
template <class T>
T await(QFuture<T> future, int timeoutMs = 30000)
{
    return waitFor(std::move(future), timeoutMs).result();
}

inline void await(QFuture<void> future, int timeoutMs = 30000)
{
    waitFor(std::move(future), timeoutMs).waitForFinished();
}

// Runs the event loop for a while (lets queued callbacks and the engine settle).
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace norv::test

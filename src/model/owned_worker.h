#pragma once
// Background work owned by an object on the GUI thread. Each job runs on a std::jthread of
// its own; when the owner goes, every job is asked to stop and joined, so no work outlives
// the object that started it. Results come home with postTo(), which drops them once the
// receiver is gone.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace norv {

class OwnedWorker {
public:
    OwnedWorker() = default;
    // Asks every job to stop and waits for all of them.
    ~OwnedWorker();
    OwnedWorker(const OwnedWorker&) = delete;
    OwnedWorker& operator=(const OwnedWorker&) = delete;

    // Runs work on a new thread with a token that is stopped by stopAll() or when the worker
    // goes; jobs already running go on. Joins jobs that have finished. Owner's thread only.
    void start(std::function<void(std::stop_token)> work);
    // Asks every running job to stop; does not wait. Owner's thread only.
    void stopAll();
    // Number of jobs not yet finished: a job counts until what it posted to the owner's
    // thread (postTo, postToGUI) has run there, not only until its thread ends. Owner's
    // thread only.
    int running() const;

private:
    struct Job {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };
    void reap();

    std::list<Job> jobs_;
};

// Runs work(receiver) on the GUI thread's next turn, unless receiver is gone by then. Any
// thread. The call is queued on the application object, so a receiver deleted meanwhile is
// never touched.
template <class T, class Work>
void postTo(QPointer<T> receiver, Work work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [receiver = std::move(receiver), work = std::move(work)]() mutable {
            if (receiver)
                work(*receiver);
        },
        Qt::QueuedConnection);
}

// Runs work on the GUI thread's next turn, whatever happened to the objects it names (for
// endings that must release resources either way). Any thread.
inline void postToGUI(std::function<void()> work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace norv

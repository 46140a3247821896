#pragma once
// Delayed work on the GUI thread, behind an interface so tests run timers without sleeping.
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace norv {

// A pending piece of work; destroying the handle does not cancel it, cancel() does.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    // Drops the work if it has not run yet; harmless afterwards.
    virtual void cancel() = 0;
};

class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;
    // Runs `work` on the GUI thread after `delay`, unless cancelled first.
    virtual std::shared_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> work) = 0;
};

// The real scheduler: a single-shot QTimer per task.
class QtTaskScheduler final : public TaskScheduler {
public:
    std::shared_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override;
};

} // namespace norv

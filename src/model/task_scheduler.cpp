/*
 * Runs delayed work on single-shot timers that delete themselves, handing out handles that only
 * watch them.
 */
#include "model/task_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace norv {

namespace {

class TimerTask final : public ScheduledTask {
public:
    explicit TimerTask(QTimer* timer) : timer_(timer) {}
    ~TimerTask() override = default;

    void cancel() override
    {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    // Becomes null once the timer is deleted, so cancelling late or twice touches no dead object.
    QPointer<QTimer> timer_;
};

} // namespace

std::shared_ptr<ScheduledTask> QtTaskScheduler::schedule(std::chrono::milliseconds delay,
                                                         std::function<void()> work)
{
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
        // Deletion waits for the event loop, so the closure holding work outlives the call.
        timer->deleteLater();
        work();
    });
    timer->start(delay);
    return std::make_shared<TimerTask>(timer);
}

} // namespace norv

/*
 * Runs one piece of work on a thread and brings its progress and ending back through calls queued
 * to the task's own thread. The lambdas hold a plain task pointer, which stays valid for the
 * worker because the destructor joins it before the object goes away.
 */
#include "export/app/batch_export_task.h"

#include <QMetaObject>
#include <QPointer>

namespace norv {

BatchExportTask::BatchExportTask(QObject* parent) : QObject(parent) {}

BatchExportTask::~BatchExportTask()
{
    stop_.request_stop();
    if (worker_.joinable())
        worker_.join();
}

void BatchExportTask::start(Work work)
{
    if (running_ || worker_.joinable())
        return;
    running_ = true;
    QPointer<BatchExportTask> self(this);
    const std::stop_token stop = stop_.get_token();
    worker_ = std::thread([self, stop, work = std::move(work)] {
        // self is only handed to queued calls: they are dropped once the task is gone.
        BatchExportTask* task = self.data();
        const Progress progress = [task](int index, int total) {
            QMetaObject::invokeMethod(
                task, [task, index, total] { emit task->progressed(index, total); }, Qt::QueuedConnection);
        };
        std::function<void()> ending = work(stop, progress);
        QMetaObject::invokeMethod(
            task,
            [task, ending = std::move(ending)] {
                // The worker queues this as its last act, so the join is brief. The ending must
                // not delete the task, since finished() is emitted through it afterwards.
                if (task->worker_.joinable())
                    task->worker_.join();
                task->running_ = false;
                if (ending)
                    ending();
                emit task->finished();
            },
            Qt::QueuedConnection);
    });
}

void BatchExportTask::cancel()
{
    stop_.request_stop();
}

bool BatchExportTask::isCancelled() const
{
    return stop_.stop_requested();
}

} // namespace norv

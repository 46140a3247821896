#pragma once
// Keeps the long part of a batch run off the GUI thread: the work runs on a worker of its
// own, its progress and its outcome come back to the GUI thread as queued calls, and a
// cancel (or dropping the task) asks the worker to stop at its next check.
#include <QObject>

#include <functional>
#include <stop_token>
#include <thread>

namespace norv {

class BatchExportTask final : public QObject {
    Q_OBJECT
public:
    // Reports progress from the worker; the report reaches progressed() on the GUI thread.
    using Progress = std::function<void(int index, int total)>;
    // The worker's work; returns what to do on the GUI thread once it is over (may be empty).
    using Work = std::function<std::function<void()>(std::stop_token, const Progress&)>;

    explicit BatchExportTask(QObject* parent = nullptr);
    // Asks the worker to stop and waits for it; a finished run's GUI part is then dropped.
    ~BatchExportTask() override;

    // Starts the work on a worker; GUI thread; a task runs once.
    void start(Work work);
    // Asks the worker to stop; its GUI part still runs when it returns.
    void cancel();
    bool isCancelled() const;
    bool isRunning() const { return running_; }

signals:
    void progressed(int index, int total);
    // After the work's GUI part has run.
    void finished();

private:
    std::stop_source stop_;
    std::thread worker_;
    bool running_ = false;
};

} // namespace norv

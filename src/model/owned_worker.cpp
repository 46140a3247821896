#include "model/owned_worker.h"

namespace norv {

OwnedWorker::~OwnedWorker()
{
    stopAll();
    jobs_.clear(); // each jthread joins as it goes
}

void OwnedWorker::start(std::function<void(std::stop_token)> work)
{
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    jobs_.push_back(Job{finished, std::jthread([finished, work = std::move(work)](std::stop_token stop) mutable {
                            // What the work holds is released here too, off the owner's thread.
                            std::function<void(std::stop_token)> job = std::move(work);
                            job(std::move(stop));
                            job = nullptr;
                            // Finished once what it posted to the owner's thread has run there:
                            // this comes after it in the same queue.
                            if (QCoreApplication* app = QCoreApplication::instance())
                                QMetaObject::invokeMethod(app, [finished] { finished->store(true); }, Qt::QueuedConnection);
                            else
                                finished->store(true);
                        })});
}

void OwnedWorker::stopAll()
{
    for (Job& job : jobs_)
        job.thread.request_stop();
}

int OwnedWorker::running() const
{
    int count = 0;
    for (const Job& job : jobs_)
        if (!job.finished->load())
            ++count;
    return count;
}

void OwnedWorker::reap()
{
    jobs_.remove_if([](const Job& job) { return job.finished->load(); });
}

} // namespace norv

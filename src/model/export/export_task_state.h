#pragma once
// The model's one export task, shared by the preset and batch export actions.
#include "model/export/export_environment.h"
#include "model/owned_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace norv {

// One export run. The worker and the GUI thread share it; only the GUI thread touches the
// renderer's lifetime and the model.
struct ExportTaskState {
    std::stop_source stop;
    std::atomic<bool> ended{false};
    std::unique_ptr<ExportRunRenderer> renderer;
    // The further renderers of a batch run that renders several files at once.
    std::vector<std::unique_ptr<ExportRunRenderer>> moreRenderers;

    // Makes the further renderers of a batch run over `files` files: as many as the
    // environment's pages allow, never more than the files (each page is made at its first
    // document); none when the environment makes no renderers. GUI thread.
    void addBatchRenderers(const ExportEnvironment& environment, std::size_t files)
    {
        if (!environment.makeRenderer)
            return;
        const std::size_t pages = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, environment.batchPages)), files);
        for (std::size_t k = 1; k < pages; ++k)
            moreRenderers.push_back(environment.makeRenderer());
    }

    // Closes every renderer of the run. GUI thread, once the worker is done with them.
    void closeRenderers()
    {
        if (renderer)
            renderer->close();
        renderer.reset();
        for (auto& more : moreRenderers)
            if (more)
                more->close();
        moreRenderers.clear();
    }
};

// Which progress updates go to the sheet: the first, then at most one every 25 ms. A run
// of thousands of small files a second would otherwise queue one for the GUI thread (and
// wake it) per file. Used by the one thread that takes a run's outcomes.
class ProgressPacing {
public:
    // Whether the update for item `index` (0 for the first) goes out.
    bool due(std::int64_t index)
    {
        const auto now = std::chrono::steady_clock::now();
        if (index > 0 && now - last_ < std::chrono::milliseconds(25))
            return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::time_point last_{};
};

// How far the window has shown a run's progress. A run that keeps no more than a few items
// ahead of it stops near where the sheet stood when its Cancel was pressed, however busy the
// window's thread is; otherwise the workers could finish every file before the window heard
// of the third, and Cancel would stop nothing.
class ShownProgress {
public:
    // The window has shown item `index`. GUI thread.
    void shown(std::int64_t index)
    {
        {
            const std::lock_guard lock(mutex_);
            shown_ = std::max(shown_, index);
        }
        changed_.notify_all();
    }

    // Waits until the window has shown item `index` (at once below 0) or stop is requested.
    void waitUntilShown(std::int64_t index, std::stop_token stop)
    {
        if (index < 0)
            return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [&] { return shown_ >= index; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::int64_t shown_ = -1;
};

} // namespace norv

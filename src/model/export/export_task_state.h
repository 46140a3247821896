#pragma once
// The model's one export task, shared by the preset and batch export actions.
#include "model/export/export_environment.h"
#include "model/owned_worker.h"

#include <atomic>
#include <memory>
#include <stop_token>

namespace norv {

// One export run. The worker and the GUI thread share it; only the GUI thread touches the
// renderer's lifetime and the model.
struct ExportTaskState {
    std::stop_source stop;
    std::atomic<bool> ended{false};
    std::unique_ptr<ExportRunRenderer> renderer;
};

} // namespace norv

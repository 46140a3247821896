#pragma once
// Start-up timestamps for finding where a launch spends its time: with NORV_STARTUP_TRACE
// set, each step writes "norv-trace MS CPU STEP" to stderr, MS being milliseconds since the
// process started and CPU the milliseconds of processor time all its threads have spent by
// then; without it, a step costs one test of a flag.
#include <string_view>

namespace norv {

// Writes one step's time since process start when tracing is on.
void traceStartup(std::string_view step);

} // namespace norv

#pragma once
// Independent work items spread over a few threads of the calling code's own.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "base/usable_cpus.h"

namespace norv {

// Runs work(i) for every i below count on up to min(usable processors, 8) threads (the caller's among
// them) and returns when all are done. When items throw, every item still runs and the
// exception of the lowest failing index is rethrown, so a failure is the one a loop in
// order would report first.
template <typename Work>
void parallelFor(std::size_t count, Work&& work)
{
    const std::size_t threads =
        std::min<std::size_t>(count, std::clamp<std::size_t>(std::size_t(usableCpuCount()), 1, 8));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(count);
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> pool;
        pool.reserve(threads > 0 ? threads - 1 : 0);
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(drain);
        drain();
    }
    for (const auto& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace norv

#include "model/export/page_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace norv::PagePool {

bool run(const std::vector<std::string>& keys, int pages, std::stop_token stop, const Work& work, const Take& take)
{
    const auto n = static_cast<int>(keys.size());
    const auto pageCount = static_cast<std::size_t>(std::max(1, pages));
    std::mutex mutex;
    std::condition_variable settled;
    std::vector<std::optional<std::exception_ptr>> done(static_cast<std::size_t>(n));
    std::vector<int> onPage(pageCount, -1); // the item each page works on, -1 when free
    std::vector<std::jthread> threads(pageCount);
    int next = 0;  // the next item to start
    int taken = 0; // items taken, in list order
    bool stopped = false;

    // A free page for item i, or -1 while none is free or an item with its key runs.
    const auto pageFor = [&](int i) {
        int free = -1;
        for (std::size_t k = 0; k < onPage.size(); ++k) {
            if (onPage[k] < 0) {
                if (free < 0)
                    free = static_cast<int>(k);
            } else if (keys[static_cast<std::size_t>(onPage[k])] == keys[static_cast<std::size_t>(i)]) {
                return -1;
            }
        }
        return free;
    };
    const auto busy = [&] { return std::any_of(onPage.begin(), onPage.end(), [](int item) { return item >= 0; }); };

    std::unique_lock lock(mutex);
    for (;;) {
        while (taken < n && done[static_cast<std::size_t>(taken)]) {
            const int item = taken++;
            const std::exception_ptr error = *done[static_cast<std::size_t>(item)];
            lock.unlock();
            take(item, error);
            lock.lock();
        }
        if (taken == n || (stopped && !busy()))
            break;
        const int page = (!stopped && next < n) ? pageFor(next) : -1;
        if (page < 0) {
            settled.wait(lock);
            continue;
        }
        if (stop.stop_requested()) {
            stopped = true;
            continue;
        }
        const int item = next++;
        onPage[static_cast<std::size_t>(page)] = item;
        // The page's previous thread has reported and is about to end; it is joined here.
        std::jthread& thread = threads[static_cast<std::size_t>(page)];
        lock.unlock();
        if (thread.joinable())
            thread.join();
        thread = std::jthread([&, item, page] {
            std::exception_ptr error;
            try {
                work(item, page);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard guard(mutex);
            done[static_cast<std::size_t>(item)] = error;
            onPage[static_cast<std::size_t>(page)] = -1;
            settled.notify_all();
        });
        lock.lock();
    }
    lock.unlock();
    for (std::jthread& thread : threads)
        if (thread.joinable())
            thread.join();
    return stopped;
}

} // namespace norv::PagePool

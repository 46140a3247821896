#include "model/export/page_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace norv::PagePool {
namespace {

bool shareKey(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::any_of(a.begin(), a.end(), [&](const std::string& key) {
        return std::find(b.begin(), b.end(), key) != b.end();
    });
}

} // namespace

bool run(const std::vector<std::string>& keys, int pages, std::stop_token stop, const Work& work, const Take& take,
         const Starting& starting)
{
    std::vector<std::vector<std::string>> each;
    each.reserve(keys.size());
    for (const std::string& key : keys)
        each.push_back({key});
    return run(each, pages, stop, work, take, starting);
}

bool run(const std::vector<std::vector<std::string>>& keys, int pages, std::stop_token stop, const Work& work,
         const Take& take, const Starting& starting)
{
    const auto n = static_cast<int>(keys.size());
    const auto pageCount = static_cast<std::size_t>(std::max(1, std::min(pages, std::max(1, n))));
    std::mutex mutex;
    std::condition_variable settled; // an item finished (the coordinator waits)
    // An item was given to the page, or the run ends: one for each page, so that giving an
    // item wakes only the page that takes it.
    std::vector<std::condition_variable> assigned(pageCount);
    std::vector<std::optional<std::exception_ptr>> done(static_cast<std::size_t>(n));
    std::vector<int> onPage(pageCount, -1); // the item each page works on, -1 when free
    int next = 0;  // the next item to start
    int taken = 0; // items taken, in list order
    bool stopped = false;
    bool ending = false;

    // A free page for item i, or -1 while none is free or an item with its key runs.
    const auto pageFor = [&](int i) {
        int free = -1;
        for (std::size_t k = 0; k < onPage.size(); ++k) {
            if (onPage[k] < 0) {
                if (free < 0)
                    free = static_cast<int>(k);
            } else if (shareKey(keys[static_cast<std::size_t>(onPage[k])], keys[static_cast<std::size_t>(i)])) {
                return -1;
            }
        }
        return free;
    };
    const auto busy = [&] { return std::any_of(onPage.begin(), onPage.end(), [](int item) { return item >= 0; }); };

    // One thread per page for the whole run: each waits for the item given to its page, so
    // a run of many small items does not pay for a thread per item.
    std::vector<int> given(pageCount, -1); // set by the coordinator, cleared by the page
    std::vector<std::jthread> threads;
    threads.reserve(pageCount);
    for (std::size_t k = 0; k < pageCount; ++k)
        threads.emplace_back([&, k] {
            std::unique_lock lock(mutex);
            for (;;) {
                assigned[k].wait(lock, [&] { return ending || given[k] >= 0; });
                if (given[k] < 0)
                    return;
                const int item = std::exchange(given[k], -1);
                lock.unlock();
                std::exception_ptr error;
                try {
                    work(item, static_cast<int>(k));
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                done[static_cast<std::size_t>(item)] = error;
                onPage[k] = -1;
                settled.notify_all();
            }
        });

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
        if (starting) {
            lock.unlock();
            starting(item);
            lock.lock();
        }
        given[static_cast<std::size_t>(page)] = item;
        assigned[static_cast<std::size_t>(page)].notify_one();
    }
    ending = true;
    for (std::condition_variable& page : assigned)
        page.notify_one();
    lock.unlock();
    for (std::jthread& thread : threads)
        thread.join();
    return stopped;
}

} // namespace norv::PagePool

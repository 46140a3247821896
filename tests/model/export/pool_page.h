#pragma once
// Fake pages of a batch run on several pages at once: each holds the text it was last given
// and writes it into each job's file after a pause that differs per text (so files finish
// out of order); texts holding "unloadable" fail to load, jobs whose path holds one of the
// failing parts fail to write. The pages of one run share a script that counts how many
// render at once.
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/export/batch_export.h"

namespace norv::test {

struct PoolScript {
    std::atomic<int> working{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> rendered{0};
    std::set<std::string> failingParts;
    std::function<void(int renders)> onRender; // with the number of renders so far
    std::mutex mutex;
    std::set<std::string> started; // texts loaded (or created with)
};

class PoolPage final : public BatchRendererHost, public ExportRenderer {
public:
    explicit PoolPage(PoolScript& script) : script_(script) {}
    std::string current;

    void create(const std::string& svg, std::stop_token stop) override { load(svg, stop); }
    void load(const std::string& svg, std::stop_token) override
    {
        {
            std::lock_guard lock(script_.mutex);
            script_.started.insert(svg);
        }
        if (svg.find("unloadable") != std::string::npos)
            throw std::runtime_error("page said no");
        current = svg;
    }
    ExportRenderer& renderer() override { return *this; }
    void close() override {}

    void render(const ExportJob& job, std::stop_token stop) override
    {
        const int now = ++script_.working;
        int most = script_.mostAtOnce.load();
        while (now > most && !script_.mostAtOnce.compare_exchange_weak(most, now)) {
        }
        const int renders = ++script_.rendered;
        if (script_.onRender)
            script_.onRender(renders);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * (std::hash<std::string>{}(current) % 5)));
        --script_.working;
        if (stop.stop_requested())
            throw ExportError::cancelled();
        for (const std::string& part : script_.failingParts)
            if (job.outputURL.string().find(part) != std::string::npos)
                throw ExportError::writeFailed(job.outputURL, "disk full");
        std::ofstream(job.outputURL, std::ios::binary) << current;
    }

private:
    PoolScript& script_;
};

// `count` pages of one run sharing one script: the first makes the run's page, the others
// are passed as its further hosts.
struct FakePool {
    PoolScript script;
    std::vector<std::unique_ptr<PoolPage>> pages;

    explicit FakePool(int count)
    {
        for (int k = 0; k < count; ++k)
            pages.push_back(std::make_unique<PoolPage>(script));
    }
    PoolPage& first() { return *pages.front(); }
    std::vector<BatchRendererHost*> more() const
    {
        std::vector<BatchRendererHost*> hosts;
        for (std::size_t k = 1; k < pages.size(); ++k)
            hosts.push_back(pages[k].get());
        return hosts;
    }
    // Asks stop as the render with that number begins.
    void stopAt(int renders, std::stop_source& stop)
    {
        script.onRender = [renders, &stop](int n) {
            if (n == renders)
                stop.request_stop();
        };
    }
};

} // namespace norv::test

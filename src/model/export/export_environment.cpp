// The model's export environment: what the application hands over, else one where every
// panel counts as cancelled and nothing can be drawn.
#include "model/export/export_environment.h"

#include "model/app_model.h"

#include <stdexcept>
#include <string>

namespace norv {

std::string SlowFileMemory::key(const QString& path, qsizetype textLength)
{
    // The length is digits only, so the first colon ends it and colons in the path cannot make two
    // different files share a key: 120 and "/a/b.svg" give "120:/a/b.svg".
    return std::to_string(textLength) + ':' + path.toStdString();
}

bool SlowFileMemory::contains(const std::string& key) const
{
    // Reading locks too, since note() may be changing the set on another thread.
    std::lock_guard lock(mutex_);
    return keys_.count(key) > 0;
}

void SlowFileMemory::note(const std::string& key, bool slow)
{
    std::lock_guard lock(mutex_);
    if (!slow) {
        keys_.erase(key);
        return;
    }
    // A key already held does not grow the set, so noting it again at the limit forgets nothing.
    if (keys_.size() >= kMost && !keys_.count(key))
        keys_.clear();
    keys_.insert(key);
}

bool SlowFileMemory::empty() const
{
    std::lock_guard lock(mutex_);
    return keys_.empty();
}

namespace {

class UnavailableRunRenderer final : public ExportRunRenderer {
public:
    void load(const QString&, std::stop_token) override { throw std::runtime_error("No renderer is available"); }
    void render(const ExportJob&, std::stop_token) override { throw std::runtime_error("No renderer is available"); }
    void close() override {}
};

} // namespace

std::unique_ptr<ExportRunRenderer> makeUnavailableRunRenderer()
{
    return std::make_unique<UnavailableRunRenderer>();
}

void AppModel::setExportEnvironment(std::shared_ptr<ExportEnvironment> environment)
{
    exportEnvironment_ = std::move(environment);
}

ExportEnvironment& AppModel::exportEnvironment()
{
    // The fallback is made at first use and kept, so later calls see the same object until
    // setExportEnvironment() replaces it.
    if (!exportEnvironment_)
        exportEnvironment_ = std::make_shared<ExportEnvironment>();
    return *exportEnvironment_;
}

} // namespace norv

// The model's export environment: what the application hands over, else one where every
// panel counts as cancelled and nothing can be drawn.
#include "model/export/export_environment.h"

#include "model/app_model.h"

#include <stdexcept>

namespace norv {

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
    if (!exportEnvironment_)
        exportEnvironment_ = std::make_shared<ExportEnvironment>();
    return *exportEnvironment_;
}

} // namespace norv

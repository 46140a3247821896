#pragma once
// Helpers shared by the model tests that run the real web engine.
#include "canvas_test_support.h" // spinUntil
#include "app/canvas_module/web_canvas.h"
#include "app/run_renderer.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/user_defaults.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <optional>

namespace norv::test {

inline QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Export panels that always choose `folder` and allow replacing files.
class FixedFolderPrompts final : public ExportPrompts {
public:
    QUrl folder;
    std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder; }
    bool confirmReplace(const QString&, const QString&) override { return true; }
};

// A model over the real canvas, its preferences and support folder inside `folder`.
class LiveModel {
public:
    explicit LiveModel(const std::filesystem::path& folder)
        : defaults_(UserDefaults::openFile(qpath(folder / "Norv.json")))
    {
        AppModelEnvironment environment;
        environment.makeCanvas = liveCanvasFactory(&page_);
        environment.defaults = defaults_.get();
        environment.supportFolder = qpath(folder / "support");
        model_ = std::make_unique<AppModel>(std::move(environment));
    }
    AppModel& operator*() { return *model_; }
    AppModel* operator->() { return model_.get(); }

private:
    std::unique_ptr<UserDefaults> defaults_;
    std::shared_ptr<SVGCanvas> page_;
    std::unique_ptr<AppModel> model_;
};

// The standard export environment, its panels always choosing `folder` and allowing
// replaced files.
inline std::shared_ptr<ExportEnvironment> exportEnvironmentInto(const std::filesystem::path& folder)
{
    auto prompts = std::make_shared<FixedFolderPrompts>();
    prompts->folder = QUrl::fromLocalFile(qpath(folder));
    auto environment = makeStandardExportEnvironment();
    environment->prompts = prompts;
    return environment;
}

} // namespace norv::test

// The export runs' renderers (librsvg in worker processes, the off-screen web page) and the
// application's export environment built around them.
#include "app/run_renderer.h"

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/canvas_module.h"
#include "app/routed_raster.h"
#include "base/usable_cpus.h"
#include "model/export/routed_run_renderer.h"
#include "ui/main/export_prompt_dialogs.h"

namespace norv {

namespace {

// The module's engine, asked for on the GUI thread and waited for on this worker. Throws
// the module's error when it cannot be opened, ExportError::cancelled when stop is
// requested meanwhile.
CanvasEngine& awaitEngine(const std::shared_ptr<CanvasModule>& module, std::stop_token stop)
{
    struct Handoff {
        std::mutex mutex;
        std::condition_variable_any settledCondition;
        bool settled = false;
        CanvasEngine* engine = nullptr;
        std::optional<CanvasModuleError> failure;
    };
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        module.get(),
        [module, handoff] {
            module->whenReady(module.get(), [handoff](CanvasEngine* engine, const CanvasModuleError* failure) {
                std::lock_guard lock(handoff->mutex);
                handoff->engine = engine;
                if (failure)
                    handoff->failure = *failure;
                handoff->settled = true;
                handoff->settledCondition.notify_all();
            });
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handoff->mutex);
    if (!handoff->settledCondition.wait(lock, stop, [&] { return handoff->settled; }))
        throw ExportError::cancelled();
    if (!handoff->engine)
        throw *handoff->failure;
    return *handoff->engine;
}

// The module's page renderer, made at the first load once the module is open.
class ModuleRunRenderer final : public ExportRunRenderer {
public:
    explicit ModuleRunRenderer(std::shared_ptr<CanvasModule> module) : module_(std::move(module)) {}

    void load(const QString& svg, std::stop_token stop) override { page(stop).load(svg, stop); }

    void willDraw(int width, int height) override
    {
        if (page_)
            page_->willDraw(width, height);
    }

    void render(const ExportJob& job, std::stop_token stop) override
    {
        if (!page_)
            throw ExportError::renderFailed(job, std::string("no document was loaded"));
        page_->render(job, std::move(stop));
    }

    void close() override
    {
        if (page_)
            page_->close();
    }

    // The page draws tiles (when the module cannot be opened, a tile fails as a load does).
    bool drawsTiles() const override { return true; }

    std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                          std::stop_token stop) override
    {
        return page(stop).renderTile(documents, stop);
    }

private:
    ExportRunRenderer& page(std::stop_token stop)
    {
        if (!page_)
            page_ = awaitEngine(module_, stop).makeRunRenderer();
        return *page_;
    }

    std::shared_ptr<CanvasModule> module_;
    std::unique_ptr<ExportRunRenderer> page_;
};

} // namespace

int batchPageCount()
{
    // Each page draws in an engine process of its own while the GUI thread only relays and
    // workers encode and write: all but two cores keep the pages busy and leave room for
    // the relaying and the encoding (at most six: each page costs its process's memory).
    return std::clamp(usableCpuCount() - 2, 1, 6);
}

int batchRendererCount()
{
    return std::clamp(usableCpuCount(), 1, 8);
}

std::unique_ptr<ExportRunRenderer> makeOffscreenRunRenderer(std::shared_ptr<CanvasModule> module)
{
    return std::make_unique<ModuleRunRenderer>(module ? std::move(module) : CanvasModule::shared());
}

void rasterizeOnWebPage(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done)
{
    const std::shared_ptr<CanvasModule> module = CanvasModule::shared();
    module->whenReady(module.get(), [svg, pixels, done](CanvasEngine* engine, const CanvasModuleError* failure) {
        if (engine)
            engine->rasterize(svg, pixels, done);
        else
            done(std::nullopt, failure->description());
    });
}

std::shared_ptr<ExportEnvironment> makeStandardExportEnvironment()
{
    auto environment = std::make_shared<ExportEnvironment>();
    // Dialogs need a widget application; without one every panel counts as cancelled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        environment->prompts = std::make_shared<DialogExportPrompts>();
    environment->makeRenderer = routedRunRendererFactory([] { return makeOffscreenRunRenderer(); });
    environment->batchPages = batchRendererCount();
    environment->rasterizeOnce = [](const QString& svg, QSize pixels, ExportEnvironment::RasterDone done) {
        rasterizeRouted(svg, pixels, std::move(done));
    };
    return environment;
}

} // namespace norv

#pragma once
// The batch runs' renderer host over the off-screen renderer: the page lives on the GUI
// thread, the run's worker posts the page work there and waits for it, giving up when the
// run is asked to stop. The GUI thread never waits for the worker.
#include <QObject>

#include <memory>

#include "canvas/offscreen_renderer.h"
#include "export/app/batch_export.h"

namespace norv {

class OffscreenBatchRendererHost final : public BatchRendererHost {
public:
    // guiContext: an object living on the GUI thread (the application will do).
    explicit OffscreenBatchRendererHost(QObject* guiContext);
    // Hands a renderer not yet closed back to the GUI thread to be closed and released there.
    ~OffscreenBatchRendererHost() override;

    // Worker thread only (they wait for the GUI thread).
    void create(const std::string& svg, std::stop_token stop) override;
    void load(const std::string& svg, std::stop_token stop) override;
    ExportRenderer& renderer() override;
    void close() override;

private:
    void release();

    QObject* guiContext_;
    std::shared_ptr<OffscreenSVGRenderer> renderer_;
};

} // namespace norv

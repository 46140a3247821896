#pragma once
// What the model's export actions need from outside the model: the folder panel and the
// replace alert, and the renderer that draws one export run. The application hands over
// modal Qt dialogs and the off-screen web page (src/app/run_renderer.h); tests answer and
// render with fakes.
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "export/batch_exporter.h"
#include "export/file_lane.h"

namespace norv {

class ExportPrompts {
public:
    virtual ~ExportPrompts() = default;

    // A modal panel choosing one folder (folders may be created) with that title and
    // confirm button; nothing when cancelled.
    virtual std::optional<QUrl> chooseExportFolder(const QString& title, const QString& confirmLabel) = 0;

    // A modal warning with "Replace" and "Cancel"; true only for "Replace".
    virtual bool confirmReplace(const QString& message, const QString& informativeText) = 0;

    // A modal save panel for one file of that extension ("png", "svg") proposing the name;
    // nothing when cancelled.
    virtual std::optional<QUrl> chooseSaveFile(const QString& suggestedName, const QString& extension)
    {
        (void)suggestedName;
        (void)extension;
        return std::nullopt;
    }
};

// Files that earlier batch runs could not hand to a renderer's file lane (drawn on the page,
// or job by job), remembered across runs so that a later run of them starts them first and
// their slow drawing overlaps the rest. A key names a file by its path and text length: a
// stale key only changes the order files start in. Any thread.
class SlowFileMemory {
public:
    // The key of a file with that path and text length.
    static std::string key(const QString& path, qsizetype textLength);
    // Whether a file was slow when last seen.
    bool contains(const std::string& key) const;
    // Notes whether a file was slow; past `kMost` keys all is forgotten (runs learn it again).
    void note(const std::string& key, bool slow);
    // True when nothing is remembered (a run then skips every look-up).
    bool empty() const;

    static constexpr std::size_t kMost = 4096;

private:
    mutable std::mutex mutex_;
    std::unordered_set<std::string> keys_;
};

// The renderer of one export run, driven from the export worker. It is made on the GUI
// thread, loaded and asked for files from the worker, and closed on the GUI thread.
class ExportRunRenderer : public ExportRenderer {
public:
    // Shows svg: the first call makes the page, later calls load into the same page.
    // Worker thread; blocks until the page has it. Throws the page's error, or
    // ExportError::cancelled when stop is requested meanwhile.
    virtual void load(const QString& svg, std::stop_token stop) = 0;
    // The size the next loaded document's first raster job is drawn at, when the caller
    // knows it: a renderer may draw it with the load. Worker thread.
    virtual void willDraw(int width, int height)
    {
        (void)width;
        (void)height;
    }

    // Ends the renderer at the end of the run. GUI thread.
    virtual void close() = 0;

    // Whether renderTile draws several documents in one page pass.
    virtual bool drawsTiles() const { return false; }
    // Whole files carried to the end by the renderer itself, for those it accepts; nullptr
    // when it has no such way. Worker thread; no load or render while files are pending.
    virtual FileLane* fileLane() { return nullptr; }
    // Draws several documents in one pass and hands each its own renderer, or nothing for
    // a document to load and render alone (every one, by default). Worker thread; makes
    // the page first when there is none. Throws the page's failures, or
    // ExportError::cancelled when stop is requested meanwhile.
    virtual std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                                  std::stop_token stop)
    {
        (void)stop;
        return std::vector<std::optional<TiledRendering>>(documents.size());
    }
    // What the renderers of this kind remember of slow files across runs; nullptr: nothing.
    virtual SlowFileMemory* slowFiles() { return nullptr; }
};

struct ExportEnvironment {
    std::shared_ptr<ExportPrompts> prompts;  // nullptr: every panel counts as cancelled
    std::function<std::unique_ptr<ExportRunRenderer>()> makeRenderer;
    // How many renderers (pages) a batch run may use at once; each is made with
    // makeRenderer. 1: one file after another.
    int batchPages = 1;

    // One raster of svg at exactly that pixel size, for the single-image export: done gets
    // the image, or nothing and the error's description. GUI thread, asynchronous.
    using RasterDone = std::function<void(std::optional<QImage> image, QString error)>;
    std::function<void(const QString& svg, QSize pixels, RasterDone done)> rasterizeOnce;
    // The document markup the canvas page holds: done gets it, or nothing and the error's
    // description. nullptr: the canvas text cannot be read.
    using TextDone = std::function<void(std::optional<QString> text, QString error)>;
    std::function<void(TextDone done)> readCanvasSVG;
    // Shows the folder in the desktop's file manager; nullptr: nothing is shown.
    std::function<void(const QUrl& folder)> revealInFileManager;

};

// The renderer of a run whose environment has none: every load fails, so the run ends with
// an error instead of drawing nothing.
std::unique_ptr<ExportRunRenderer> makeUnavailableRunRenderer();

} // namespace norv

#pragma once
// Renders SVG text without touching the interactive canvas: a canvas page of its own,
// hosted in a window that is never shown on screen, draws every export job, thumbnail and
// drag-out image. One renderer serves one export run and is closed at the end of it.
// Between documents the new drawing is swapped into the loaded page (no navigation, the
// canvas's own XML-rules insertion and size guard); the page is loaded afresh only when
// the previous load or swap failed or the page's renderer died.
//
// Exports look the same whatever the application's appearance: the page, and the pictures
// it decodes, see the light colour scheme even when the engine runs in forced dark mode
// (the engine's own media emulation, asked through the page's developer tools), a drawing
// with only a width and height scales like one with a view box, and a PDF page is exactly
// the size asked, holding the drawing filling the page as the PNG of the same size does.
//
// Threads: the renderer, its page and its window belong to the GUI thread; create,
// loadSVG, rasterImage and close run there. render(job) is the export runner's call and
// runs on a worker: it posts the page work (raster, resize, PDF) to the GUI thread and
// waits for it, then encodes and writes the file on the worker. The GUI thread never
// waits for a worker.
#include "canvas/canvas_error.h"
#include "canvas/svg_canvas.h"
#include "export/batch_exporter.h"
#include "export/bitmap.h"
#include "export/run_file_writer.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QPromise>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <stop_token>

class QWebEnginePage;
class QWidget;

namespace norv {

class SVGCanvas;

namespace detail {
struct OffscreenShared;
} // namespace detail

class OffscreenSVGRenderer final : public QObject, public ExportRenderer {
    Q_OBJECT
public:
    // Errors of the renderer itself (domain "OffscreenSVGRenderer").
    static inline const QString kDomain = QStringLiteral("OffscreenSVGRenderer");
    static constexpr int kClosed = 1;         // the renderer was closed before the work finished
    static constexpr int kGUIThreadWait = 2;  // render(job) was called on the GUI thread

    // The page's frame and the hidden window's size before any PDF job resizes them.
    static constexpr int kInitialSide = 512;

    // Builds the page and its hidden window and loads the SVG text; GUI thread. Finishes
    // with the renderer, or fails with the page's load error (CanvasError), in which case
    // the window is hidden and everything made is released. settleNanoseconds is the
    // pause between resizing the page and taking a PDF (0: none).
    static QFuture<std::shared_ptr<OffscreenSVGRenderer>> create(const QString& svg,
                                                                std::uint64_t settleNanoseconds = 0);
    ~OffscreenSVGRenderer() override;

    // Replaces the document in the same page (swapped in, or a fresh page when the last
    // one failed or died); drops the raster cache first. GUI thread.
    QFuture<void> loadSVG(const QString& svg);

    // Whether each written file is synced on its own (the default) or left for one sync at
    // the end of the run (the run then calls syncRunFiles). Set before rendering jobs.
    void setFileSync(FileSync sync) { fileSync_ = sync; }

    // The loaded document at exactly width × height pixels with its transparency. Served
    // by resampling the cached raster when that is at least as large on both sides (the
    // cached image itself for the same size); otherwise drawn fresh by the page and
    // cached. A failure leaves the cache as it was. GUI thread.
    QFuture<QImage> rasterImage(int width, int height);

    // Writes one export job's file: png, jpg and avif from rasterImage, pdf from the page
    // printed with the drawing at the job's size in points and cut to exactly that size. Call from a worker, never
    // the GUI thread. Throws ExportError: unsupportedFormat for webp (nothing written),
    // cancelled when stop is requested while it waits for the page, and writeFailed at the
    // job's output location carrying any other failure (page raster or PDF, a closed
    // renderer, an out-of-range size, the writer's ImageWriterError).
    void render(const ExportJob& job, std::stop_token stop) override;

    // The page rasters a plan's jobs need, in the order render() asks the page for them
    // (jobs served from the cache need none); nothing when a job needs the loaded page
    // itself (a PDF) or is not drawn (webp).
    static std::optional<std::vector<QSize>> pageRasterSizes(const ExportPlan& plan);

    // Several documents' page rasters drawn in one page pass (SVGCanvas::rasterTile) and
    // cut into one TiledRendering per document, in order, which writes its plan's files as
    // render() would after loadSVG: the same rasters, cache, errors and writers. Nothing
    // for a document left to load and render alone: one whose plan pageRasterSizes cannot
    // serve, with a raster side over kTileSide, or that does not fit in the tile. Call from
    // a worker; throws what render() throws for the page's own failures (none of them is a
    // document's). The loaded document and the cache stay as they were.
    std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                          std::stop_token stop);
    // An empty drawing: what a page made only to draw tiles holds.
    static constexpr std::string_view kBlankDocument = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"/>)";
    // The tile's sides in pixels, and the largest text drawn in one.
    static constexpr int kTileSide = 2048;
    static constexpr std::size_t kTileTextBytes = 256 * 1024;

    // Hides the window and ends the renderer: jobs waiting for the page fail at once, later
    // calls fail. GUI thread; callers close once at the end of their run, then drop it.
    void close();
    bool isClosed() const;

    // The page, and the hidden window holding its view.
    SVGCanvas& canvas() { return *canvas_; }
    QWidget* window() const { return window_.get(); }
    // How many rasters the page has drawn, and the size the cache holds (diagnostics for
    // tests and benchmarks).
    std::uint64_t pageRasterCount() const { return pageRasters_; }
    std::optional<QSize> cachedRasterSize() const;
    // How many documents went into the page by a navigation (page loads) and by a swap.
    std::uint64_t pageLoadCount() const { return pageLoads_; }
    std::uint64_t swapCount() const { return swaps_; }

    // A bitmap image as the export writers take it: 8-bit RGBA, straight alpha.
    static Bitmap toBitmap(const QImage& image);

private:
    struct Primary {
        QImage image;
        int width = 0;
        int height = 0;
    };

    explicit OffscreenSVGRenderer(std::uint64_t settleNanoseconds);
    // The tile on the page, after a fresh page when the last one is in doubt. GUI thread.
    QFuture<SVGCanvas::TileRaster> rasterTile(int width, int height, const std::vector<SVGCanvas::TileCell>& cells);
    // Hands the request (run on the GUI thread with this renderer) to the page and waits
    // for its value; worker thread. Throws the request's failure, the closed error, or
    // ExportError::cancelled when stop is requested meanwhile.
    template <class Request>
    auto awaitPage(Request request, std::stop_token stop);
    // The PDF of the page with the drawing laid out at this size in points in its
    // bottom-left corner, printed a little larger, after the settle pause.
    QFuture<QByteArray> pdfAt(const QSize& points);
    CanvasError closedError() const;
    // Loads the text as a new page, then prepares the drawing.
    QFuture<void> navigate(const QString& svg);
    // Once the canvas has put a document in (a load or a swap), prepares its drawing;
    // settles with the first failure.
    QFuture<void> place(QFuture<void> inserted);
    // Runs the drawing's preparation in the page; in an engine whose pages see the dark
    // scheme, settles once the page sees the light one (preferLight).
    QFuture<void> adopt();
    // Has the page's developer tools ask the engine to show the page the light scheme (its
    // media emulation, which the pictures the page decodes follow too), again until the
    // page sees it or the deadline passes (then it stays as it is, with a warning); settles
    // the promise.
    void preferLight(std::shared_ptr<QPromise<void>> promise, QDeadlineTimer deadline);
    // Runs the statement in the page's isolated world and hands its answer, as a number,
    // to `next`; a failed script or a page that goes settles the promise with the error.
    void answerThen(const std::string& statement, std::shared_ptr<QPromise<void>> promise,
                    std::function<void(int)> next);
    // Lays the drawing out for printing (the page leaves it out otherwise) and settles once
    // the fonts it uses have loaded, or after a bounded wait.
    QFuture<void> showForPrint();
    // Runs the script (it answers the fonts' status) and again the status after a pause
    // while the fonts are loading, until the deadline; then settles the promise.
    void pollFonts(std::string_view script, std::shared_ptr<QPromise<void>> promise, QDeadlineTimer deadline);
    // Evaluates a statement in the page's isolated world; fails with the page's error.
    QFuture<QVariant> runScript(const std::string& statement);
    void onPageGone();

    std::unique_ptr<QWidget> window_;   // declared first: the page goes before its window
    std::unique_ptr<SVGCanvas> canvas_;
    std::unique_ptr<QWebEnginePage> devTools_; // made when the engine shows pages the dark scheme
    std::uint64_t settleNanoseconds_ = 0;
    std::optional<Primary> primary_;
    std::uint64_t loadGeneration_ = 0;
    std::uint64_t pageRasters_ = 0;
    std::uint64_t pageLoads_ = 0;
    std::uint64_t swaps_ = 0;
    std::uint64_t scriptSeq_ = 0;
    bool shownForPrint_ = false;  // the drawing is laid out for printing
    std::optional<QSize> printSize_; // the size in points the print style lays the drawing out at
    // Set when a load or swap failed or the page's renderer died: the next document gets a
    // fresh page.
    bool needsFreshPage_ = false;
    FileSync fileSync_ = FileSync::eachFile;
    std::map<std::uint64_t, std::shared_ptr<QPromise<QVariant>>> pendingScripts_;
    std::shared_ptr<detail::OffscreenShared> shared_;
};

} // namespace norv

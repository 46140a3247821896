#pragma once
// The live canvas: a web view showing the canvas page around an SVG text, driven by
// short scripts. Every page call is asynchronous (a QFuture finished on the GUI thread)
// and can fail with a CanvasError. GUI thread only.
//
// An opened SVG is untrusted: the page's own scripting is off, the bridge lives in an
// isolated script world, every request but the page itself and data: URLs is blocked,
// and no navigation but the canvas's own loads is allowed.
#include "canvas/canvas_error.h"
#include "base/color_blind_mode.h"
#include "document/display_budget.h"
#include "geometry/handle_bounds_payload.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

class QTimer;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

namespace norv {

class SVGCanvas;

// The phases of a magnification (pinch) gesture.
enum class MagnifyGestureState { began, changed, ended, cancelled };

namespace bridge {
class RasterAssembly;
} // namespace bridge

namespace detail {
class CanvasPage;
class CanvasSchemeHandler;
class CanvasRequestGuard;
} // namespace detail

// The canvas's web view: Ctrl key equivalents become zoom keys, and a touchpad pinch or
// Ctrl+wheel reaches the canvas instead of zooming the page itself, so the drawing is
// zoomed only through SVGCanvas::setTransform and stays sharp.
class NorvWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit NorvWebView(QWidget* parent = nullptr);

    // Called with "0", "+", "=" or "-" for Ctrl with that key.
    std::function<void(const QString&)> onZoomKey;
    // Called for the steps of a pinch with its total magnification so far.
    std::function<void(MagnifyGestureState, double)> onPinch;
    // Called instead of the page zooming itself on Ctrl+wheel, with the relative change
    // the page would have made (10 % a notch).
    std::function<void(double)> onWheelZoom;
    // Called each time the view's scene takes a new frame from the engine to draw.
    std::function<void()> onSceneFrame;
    // How many frames the view's scene has taken so far.
    std::uint64_t sceneFrames() const { return sceneFrames_; }

    // A Ctrl key equivalent: true when consumed (Ctrl+R always, the zoom keys after
    // onZoomKey); anything else is left to the page.
    bool performKeyEquivalent(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The zoom key a Ctrl key equivalent stands for, empty text for one that is only
    // swallowed (Ctrl+R), nothing for keys left to the page.
    static std::optional<QString> keyEquivalent(const QKeyEvent& event);
    void watch(QObject* child);
    double pinchTotal_ = 0;
    bool pinchStarted_ = false;
    std::uint64_t sceneFrames_ = 0;
};

// The object the page posts to under the name "norvPick" (isolated world only).
class NorvMessageRouter : public QObject {
    Q_OBJECT
public:
    explicit NorvMessageRouter(SVGCanvas* canvas);

    // A click on the drawing: {fill, stroke, name, occurrence}.
    Q_INVOKABLE void pick(const QJsonValue& body);
    // The outcome of raster `id`: the byte length of its pixels (held by the page until
    // taken), or the error text when !ok.
    Q_INVOKABLE void rasterResult(double id, bool ok, const QString& value, double pageMilliseconds);
    // The page has drawn the frames asked for by drawn request `id` (and every one before).
    Q_INVOKABLE void drawn(double id);

private:
    QPointer<SVGCanvas> canvas_;
};

class SVGCanvas : public QObject {
    Q_OBJECT
public:
    using GestureState = MagnifyGestureState;

    // Time spent on the last raster: in the page (draw and read back), taking its pixels
    // from the page (the report included), and putting them into the image.
    struct RasterTiming {
        double pageMilliseconds = 0;
        double transferMilliseconds = 0;
        double decodeMilliseconds = 0;
    };

    // The URL scheme the canvas serves its page from ("norv-canvas").
    static QString urlScheme();
    // Registers that scheme; call once in main() before the QApplication exists.
    static void registerUrlScheme();

    // A canvas whose web view has the given frame; the checkerboard is off.
    explicit SVGCanvas(const QRect& frame = QRect(0, 0, 1024, 1024), QObject* parent = nullptr);
    ~SVGCanvas() override;

    // Starts the page's engine side now, loading the canvas page with no document in it: its
    // renderer, the view's drawing surface and the page itself exist before the window first
    // shows, so the first load puts its document straight into that page instead of waiting
    // for a navigation. Idempotent.
    void startPage();

    // The view to show; owned by the canvas unless a parent widget took it.
    NorvWebView* webView() const { return view_; }
    QWebEnginePage* page() const;

    // The raw paint value of a clicked element (fill, else stroke), as written.
    std::function<void(const QString&)> onColorPicked;
    // The name (lower case) and 1-based occurrence of a clicked element.
    std::function<void(const QString&, int)> onElementPicked;
    // A relative magnification change from a pinch or from the page's own zoom.
    std::function<void(double)> onMagnify;
    // The Ctrl zoom keys of the web view ("0", "+", "=", "-").
    std::function<void(const QString&)> onZoomKey() const;
    void setOnZoomKey(std::function<void(const QString&)> callback);

    // What a document may expand to before the canvas refuses to hand it to the page.
    const DisplayLimits& displayLimits() const { return displayLimits_; }
    void setDisplayLimits(const DisplayLimits& limits) { displayLimits_ = limits; }

    // Read at every load: pages built while true carry the checkerboard.
    bool showsCheckerboard() const { return showsCheckerboard_; }
    void setShowsCheckerboard(bool on) { showsCheckerboard_ = on; }
    // The appearance the page draws its checkerboard and notes in: applied to the page now
    // and to every page loaded later. Until set, the engine's own preferred scheme decides.
    void setDarkAppearance(bool dark);
    // When on, a drawing put into a page stays hidden until the next setTransform lays it
    // out (at most a moment), so it is never seen at the page's own size first. For the
    // window's canvas, whose owner always sets the transform after a load.
    void setHoldsDrawingUntilTransform(bool on) { holdsDrawing_ = on; }
    // How much of the view's left and right edges the window's panels cover; the page's
    // notes stay in the rest. Applied now and to every page loaded later.
    void setCoveredEdges(int leading, int trailing);
    std::optional<bool> darkAppearance() const { return darkAppearance_; }

    // Replaces the page with a fresh one and puts this SVG text into it, read with XML
    // rules; finishes when the drawing is in place. Fails (kCannotDisplay, the page then
    // shows the reason) for text that is not a well-formed SVG document and for one more
    // than a page can draw (displayLimits(): "too large to display: … elements"); large
    // texts are measured off the GUI thread. Loads that overlap settle together with the
    // last one's outcome.
    QFuture<void> load(const QString& svg);
    // How a drawing is shown: its zoom and pan, colour-vision filter and hidden colours.
    struct View {
        double zoom = 1;
        QSizeF pan;
        ColorBlindMode mode = ColorBlindMode::normal;
        QStringList hiddenColors;
    };
    // Loads as load() does, and the drawing goes into the page with its view laid on in the
    // same step: its first frame already shows it so (a held drawing shows at once). A
    // transform, mode or hidden colours set while the load is under way go in instead.
    QFuture<void> loadShowing(const QString& svg, const View& view);
    // Puts this SVG text into the page already loaded, in place of its drawing, read and
    // refused exactly as load does; the view state (zoom, pan, filter, outlines) starts
    // afresh. Loads the page first when none is ready.
    QFuture<void> replaceDocument(const QString& svg);
    // Another text of the drawing on show (recoloured, say): it goes into the page already
    // loaded in place of the old drawing with `view` laid on in the same step, so the old
    // drawing stays on show until the new one is drawn. Loads as loadShowing() does when no
    // page is ready.
    QFuture<void> replaceShowing(const QString& svg, const View& view);
    // Finishes once the page has drawn a frame with what it was given so far (a large
    // drawing is laid out and painted after its insertion has reported); at once without a
    // page, and when the page is replaced or stops running meanwhile. A hidden page draws no
    // frames: it finishes at once when the view is not shown, else once it is shown again.
    QFuture<void> whenDrawn();
    // The document svg's markup as the page holds it (patches included, view-only
    // changes left out), or empty text when there is no drawing.
    QFuture<QString> currentSVG();
    // Outlines every element painted with that colour; none clears. Returns the count.
    QFuture<int> highlight(const std::optional<QString>& color);
    // Clears the outline, then outlines the addressed element; no name only clears.
    QFuture<void> selectOccurrence(const std::optional<QString>& name, int occurrence);
    // Sets (or, for none or empty text, removes) one attribute of the addressed element
    // without reloading; false when there is no such element.
    QFuture<bool> setAttributeByOccurrence(const QString& name, int occurrence, const QString& attr,
                                           const std::optional<QString>& value);
    // Shows what it hid before, then hides every element painted with a listed colour.
    QFuture<int> setHiddenColors(const QStringList& colors);
    // Lays the drawing out at zoom × its base size and translates it by pan.
    QFuture<void> setTransform(double zoom, const QSizeF& pan);
    QFuture<void> setColorBlindMode(ColorBlindMode mode);
    // The addressed element's geometry; nothing when it is not there or not measurable.
    QFuture<std::optional<HandleBoundsPayload>> bounds(const QString& name, int occurrence);
    // The rectangles of the other shapes (for snapping); empty when unreadable.
    QFuture<QList<QRectF>> siblingBounds(const QString& excludeName, int excludeOccurrence);
    // The drawing rasterised to exactly width × height pixels with true alpha: 8-bit RGBA,
    // straight alpha, sRGB, the page's pixels as they are (no image codec on the way).
    QFuture<QImage> rasterPNG(int width, int height);
    // One document of a tile, drawn at (x, y) at width × height pixels.
    struct TileCell {
        QString svg;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Why a cell of a tile was not drawn: the page refuses the document (atLoad, the error
    // load() gives it) or could not draw it (the error rasterPNG gives).
    struct TileProblem {
        bool atLoad = false;
        CanvasError error;
    };
    // A whole tile's pixels (as rasterPNG gives them) and, per cell, nothing when it was
    // drawn or why not.
    struct TileRaster {
        QImage image;
        std::vector<std::optional<TileProblem>> problems;
    };
    // Several documents rasterised into one width × height image in one page pass, each in
    // its cell exactly as rasterPNG draws it alone once load() has taken it (checked
    // against the same display limits), without touching the loaded document. Each is
    // drawn as an image of its own: none of its scripts runs, nothing is fetched, its ids
    // and styles reach no other cell, and it stays in its cell. One document that
    // cannot be drawn fails only its cell; the tile fails for the page's own failures.
    QFuture<TileRaster> rasterTile(int width, int height, const std::vector<TileCell>& cells);
    // A PDF of the view's current frame, one page of exactly its size in points.
    QFuture<QByteArray> pdf();
    // Sets the view's frame to (0, 0) and this size.
    void resize(const QSize& size);

    // The image scaled to width × height with high quality; the image itself when a
    // size is not above 0 or already matches.
    static QImage resample(const QImage& image, int width, int height);

    // The magnification gesture's action: reports the change since its previous event.
    void handleMagnifyGesture(GestureState state, double magnification);

    RasterTiming lastRasterTiming() const { return lastRasterTiming_; }

private:
    friend class NorvMessageRouter;
    friend class detail::CanvasPage;
    using Outcome = std::variant<QVariant, CanvasError>;
    using EvalDone = std::function<void(Outcome)>;

    struct PendingLoad {
        std::uint64_t seq;
        std::shared_ptr<QPromise<void>> promise;
    };
    struct PendingRaster {
        std::shared_ptr<QPromise<QImage>> promise;
        QElapsedTimer started;
        int width = 0;
        int height = 0;
        // Set once the page has drawn it: its pixels are being taken from the page.
        std::shared_ptr<bridge::RasterAssembly> assembly;
        double pageMilliseconds = 0;
        double copyMilliseconds = 0;
        // A tile's: its cells' problems as the page reported them (see rasterTile).
        std::shared_ptr<std::vector<std::optional<TileProblem>>> tileProblems;
    };

    // A document made ready for the page: the guarded insertion script, or why it is refused.
    // A large one goes in pieces (guarded scripts handing the page its text) before the script.
    struct PreparedDocument {
        QString script;
        std::optional<CanvasError> refusal;
        std::vector<QString> pieces;
    };
    // Measures the text against the limits and builds its insertion script (and pieces) for
    // load seq; any thread. Nothing when stopped.
    static std::optional<PreparedDocument> prepare(const QString& svg, const DisplayLimits& limits, std::uint64_t seq,
                                                   std::stop_token stop = {});
    // Prepares the document of load seq, on a worker when the text is large, and inserts
    // it once the page is ready.
    void prepareFor(std::uint64_t seq, const QString& svg);
    void onPrepared(std::uint64_t seq, PreparedDocument doc);
    // Runs the prepared document's insertion (or shows its refusal) and settles the loads
    // up to seq with the outcome, unless a newer load overtook it meanwhile.
    void insertPrepared(std::uint64_t seq);
    // Hands the page the prepared document's pieces from `next` on, one a turn, then inserts it.
    void feedPieces(std::uint64_t seq, std::shared_ptr<PreparedDocument> doc, std::size_t next);
    // Lays on the view the drawing takes and runs the insertion script; settles the loads.
    void insertWhole(std::uint64_t seq, PreparedDocument doc);
    void settleThrough(std::uint64_t seq, const std::optional<CanvasError>& error);
    // load() and replaceDocument() without touching the view the next drawing takes.
    QFuture<void> startLoad(const QString& svg);
    QFuture<void> replaceInPage(const QString& svg);

    template <class T, class Convert>
    QFuture<T> call(const std::string& statement, Convert convert);
    void evaluate(const std::string& statement, EvalDone done);
    // Evaluates a script already wrapped by bridge::guarded.
    void runGuarded(const QString& script, EvalDone done);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    // Gives a freshly loaded page the appearance, covered edges and hold the owner set.
    void applyPageSettings();
    // Starts a raster (or a tile, with the vector its cells' problems go to) by the relay
    // script, whose id is the next raster number.
    QFuture<QImage> startRaster(const std::string& relay, int width, int height,
                                std::shared_ptr<std::vector<std::optional<TileProblem>>> tileProblems);
    void onRasterResult(std::uint64_t id, bool ok, const QString& value, double pageMilliseconds);
    // Takes the next piece of raster id's pixels from the page, and settles the raster once
    // it has them all or a piece fails.
    void takeRasterPiece(std::uint64_t id);
    void onPick(const QJsonValue& body);
    void onRendererGone();
    bool isOwnLoad(const QUrl& url) const;
    void failAllPending(const CanvasError& error);
    static CanvasError rendererGoneError();

    QPointer<NorvWebView> view_;
    QWebEngineProfile* profile_ = nullptr;
    detail::CanvasPage* page_ = nullptr;
    detail::CanvasSchemeHandler* schemeHandler_ = nullptr;
    detail::CanvasRequestGuard* requestGuard_ = nullptr;
    QWebChannel* channel_ = nullptr;
    NorvMessageRouter* router_ = nullptr;

    bool showsCheckerboard_ = false;
    std::optional<bool> darkAppearance_;
    bool holdsDrawing_ = false;
    // The view the next inserted drawing takes, while the load that asked for it is the newest.
    std::optional<View> showing_;
    std::pair<int, int> coveredEdges_{0, 0};
    bool pageStarted_ = false;
    // The page startPage() loaded with no document (0: none, or a document went in since),
    // and whether it carries the checkerboard.
    std::uint64_t pristineSeq_ = 0;
    bool pristineChecker_ = false;
    double lastRecognizerMagnification_ = 0;
    std::uint64_t loadSeq_ = 0;
    std::uint64_t evalSeq_ = 0;
    std::uint64_t rasterSeq_ = 0;
    std::vector<PendingLoad> loadContinuations_;
    // The document waiting to go into the page of load loadSeq_.
    std::optional<PreparedDocument> prepared_;
    // A navigation is under way; and the newest one finished, so documents can be swapped in.
    bool navigationPending_ = false;
    bool pageReady_ = false;
    DisplayLimits displayLimits_;
    // Workers measuring large documents; stopped and joined when superseded or when the
    // canvas goes.
    struct Preparer {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };
    std::vector<Preparer> preparers_;
    std::map<std::uint64_t, EvalDone> pendingEvals_;
    // Set when the renderer process dies: every page call fails at once until the next load.
    bool rendererGone_ = false;
    std::map<std::uint64_t, PendingRaster> pendingRasters_;
    // Waits for drawn frames by request id; finished in id order, each once the page has
    // drawn it and the view has shown a frame since it was asked for.
    struct PendingDrawn {
        std::shared_ptr<QPromise<void>> promise;
        std::uint64_t sceneFramesAsked = 0;
        bool drawn = false;
    };
    std::map<std::uint64_t, PendingDrawn> pendingDrawn_;
    std::uint64_t drawnSeq_ = 0;
    // Bounds the wait for the view's frame once the page has drawn (it may have shown it before).
    QTimer* shownWait_ = nullptr;
    void onDrawn(std::uint64_t id);
    void finishDrawnThrough(std::uint64_t id);
    // Finishes the waits at the front that the page has drawn and the view has shown.
    void finishShown(bool waitedEnough);
    RasterTiming lastRasterTiming_;
};

} // namespace norv

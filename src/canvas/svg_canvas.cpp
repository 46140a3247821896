/*
 * Shows one SVG document at a time in a web engine page and turns the page's asynchronous answers
 * into futures. A load takes a rising number, is measured against the display limits, and is
 * inserted by script once both an empty or reusable page and the measured text are ready;
 * whichever comes second triggers the insertion. Script calls, frame waits and rasters have
 * numbers of their own, so an answer that comes late finds its entry gone and is dropped. The view
 * turns keys, wheel and pinch into callbacks, and the router brings the page's messages back to
 * the canvas. The URL scheme has to be registered before the application object is made, or loads
 * fail.
 */
#include "canvas/svg_canvas.h"

#include "canvas/canvas_bridge_script.h"
#include "canvas/canvas_page_script.h"
#include "canvas/html_wrap.h"
#include "base/startup_trace.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QKeyEvent>
#include <QMarginsF>
#include <QNativeGestureEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace norv {

namespace {

const QString kScheme = QString::fromLatin1(bridge::kCanvasScheme);
// How long a drawn frame may take to reach the view before its wait ends anyway.
constexpr int kShownWaitMs = 1000;
const QString kPageHost = QStringLiteral("page");

// Load 7 becomes host "page" with path "/7"; pageSeq() reads the number back. The two must change
// together, since the scheme handler, the navigation check and the load signals all go through
// pageSeq().
QUrl pageUrl(std::uint64_t seq)
{
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(kPageHost);
    url.setPath(QLatin1Char('/') + QString::number(seq));
    return url;
}

// The load number of one of the canvas's page URLs, or 0.
std::uint64_t pageSeq(const QUrl& url)
{
    // A query or fragment disqualifies the URL, so a jump to an anchor inside page 7 does not
    // count as load 7.
    if (url.scheme() != kScheme || url.host() != kPageHost || url.hasQuery() || url.hasFragment())
        return 0;
    const QString path = url.path();
    // A slash alone carries no number.
    if (path.size() < 2 || path.front() != QLatin1Char('/'))
        return 0;
    bool ok = false;
    const qulonglong seq = path.mid(1).toULongLong(&ok);
    // Text that is not a number, or one too large for 64 bits, clears ok. A path of "/0" gives 0
    // as well, so 0 can stand for "not a load": numbers are taken by incrementing first.
    return ok ? seq : 0;
}

bool schemeRegistered()
{
    // For an unknown name Qt hands back a default scheme, whose name is empty.
    return !QWebEngineUrlScheme::schemeByName(kScheme.toLatin1()).name().isEmpty();
}

// The promise is shared because QPromise can only be moved, while callbacks held in a
// std::function must be copyable. If the last holder goes before finish(), the future ends
// cancelled instead of hanging.
template <class T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// The exception alone does not finish the future: finish() does, and it may run the caller's
// continuations on the spot. Callers therefore take the promise out of their maps before they fail
// it.
template <class T>
void fail(const std::shared_ptr<QPromise<T>>& promise, const CanvasError& error)
{
    promise->setException(std::make_exception_ptr(error));
    promise->finish();
}

// The channel library and the bridge glue, run in the isolated world of every page.
QString isolatedWorldSource()
{
    // The order matters: the channel library comes first because the glue after it builds on what
    // the library defines.
    QString source;
    QFile lib(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (lib.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(lib.readAll());
    // The newline keeps a last line that lacks one, such as a // comment, from swallowing the
    // start of the next part.
    source += QLatin1Char('\n');
    const std::string_view channel = canvasChannelScript();
    source += QString::fromUtf8(channel.data(), static_cast<qsizetype>(channel.size()));
    source += QLatin1Char('\n');
    const std::string_view page = canvasPageScript();
    source += QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
    return source;
}

} // namespace

namespace detail {

// Serves the canvas's pages by load number; every other URL of the scheme fails.
// (setHtml cannot carry pages above 2 MB.)
class CanvasSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit CanvasSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

    // Has to be called before the page is told to load this number, or the request finds nothing
    // to serve.
    void setPage(std::uint64_t seq, QByteArray html) { pages_[seq] = std::move(html); }
    // Forgets the pages of loads up to seq.
    void dropThrough(std::uint64_t seq) { pages_.erase(pages_.begin(), pages_.upper_bound(seq)); }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // A foreign URL gives number 0, which is never a key here, so it takes the same path as a
        // load already dropped.
        const auto it = pages_.find(pageSeq(job->requestUrl()));
        if (it == pages_.end() || job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The buffer is a child of the job and lives as long as the reply needs it. It shares the
        // bytes rather than pointing into the map, so dropThrough() may erase the entry meanwhile.
        auto* buffer = new QBuffer(job);
        buffer->setData(it->second);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }

private:
    // Kept in number order, which dropThrough() relies on: with pages 3, 4 and 5, dropping through
    // 4 erases up to the first key above 4 and leaves 5.
    std::map<std::uint64_t, QByteArray> pages_;
};

// Blocks every request but the canvas's own scheme and inline data: an opened SVG
// fetches nothing.
class CanvasRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit CanvasRequestGuard(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!bridge::isCanvasRequestAllowed(info.requestUrl()))
            info.block(true);
    }
};

// Refuses every navigation but the canvas's own loads (a link in the SVG goes nowhere)
// and keeps the page's console to itself.
class CanvasPage : public QWebEnginePage {
public:
    CanvasPage(QWebEngineProfile* profile, SVGCanvas* canvas) : QWebEnginePage(profile, canvas), canvas_(canvas) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // QWebEnginePage::load() arrives as a typed navigation, whereas links, forms, reloads and
        // history moves have other types. The number must already be known to isOwnLoad() at this
        // point, so the canvas records a load before it starts the navigation.
        return isMainFrame && type == NavigationTypeTyped && canvas_ && canvas_->isOwnLoad(url);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

public:
    // The page changes only through SVGCanvas::load: browser actions that would stop,
    // reload, leave or save it do nothing (a stopped load would never settle).
    void triggerAction(WebAction action, bool checked = false) override
    {
        switch (action) {
        case Back:
        case Forward:
        case Stop:
        case Reload:
        case ReloadAndBypassCache:
        case OpenLinkInThisWindow:
        case OpenLinkInNewWindow:
        case OpenLinkInNewTab:
        case OpenLinkInNewBackgroundTab:
        case DownloadLinkToDisk:
        case DownloadImageToDisk:
        case DownloadMediaToDisk:
        case SavePage:
        case ViewSource:
        case InspectElement:
            return;
        // Actions not listed above, such as copying, still reach the engine.
        default:
            QWebEnginePage::triggerAction(action, checked);
        }
    }

private:
    // Turns null when the canvas goes, after which each navigation is refused.
    QPointer<SVGCanvas> canvas_;
};

} // namespace detail

// --- NorvWebView ---------------------------------------------------------------------

NorvWebView::NorvWebView(QWidget* parent) : QWebEngineView(parent) {}

// Has three answers: no value means the key is not ours, an empty string means swallow it without
// acting, and any other string is the zoom key to pass on. Both callers depend on telling the
// first two apart.
std::optional<QString> NorvWebView::keyEquivalent(const QKeyEvent& event)
{
    // Only the Control bit is tested, so Ctrl+Shift with the "=" key, which many layouts report as
    // plus, still zooms. Qt maps this modifier to Command on macOS.
    if (!(event.modifiers() & Qt::ControlModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_R: return QString(); // the user never reloads the canvas page
    case Qt::Key_0: return QStringLiteral("0");
    case Qt::Key_Plus: return QStringLiteral("+");
    case Qt::Key_Equal: return QStringLiteral("=");
    case Qt::Key_Minus: return QStringLiteral("-");
    default: return std::nullopt;
    }
}

// True means the key is used up, even when no zoom callback is set; otherwise the engine would
// handle the key and zoom the page itself.
bool NorvWebView::performKeyEquivalent(const QKeyEvent& event)
{
    const std::optional<QString> key = keyEquivalent(event);
    if (!key)
        return false;
    if (!key->isEmpty() && onZoomKey)
        onZoomKey(*key);
    return true;
}

bool NorvWebView::event(QEvent* event)
{
    // The page's input goes to a child widget made by the engine; watch each child.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        watch(static_cast<QChildEvent*>(event)->child());
    return QWebEngineView::event(event);
}

// The same child can come through here twice, once when added and once when polished; the filter
// still sits on it only once, so one key press does not zoom twice.
void NorvWebView::watch(QObject* child)
{
    if (child && child->isWidgetType()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

// Returning true keeps the event from the engine's child widget. The cases that break go on to the
// base class and, unless that stops them, to the child.
bool NorvWebView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claim the zoom keys before any shortcut sees them, so they arrive here as key
        // presses. Ctrl+R is left to the application's shortcuts; if none takes it, the key
        // press is swallowed below so the page is never reloaded.
        if (const auto key = keyEquivalent(*static_cast<QKeyEvent*>(event)); key && !key->isEmpty()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Takes both the zoom keys claimed above and a Ctrl+R that no shortcut used.
        if (performKeyEquivalent(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            // Clears what a gesture that never sent its end may have left behind.
            pinchTotal_ = 0;
            pinchStarted_ = false;
            break;
        case Qt::ZoomNativeGesture:
            // Qt reports steps; the gesture action wants the total since the start.
            pinchTotal_ += gesture->value();
            // Steps of 0.05 and 0.03 go out as began with 0.05, then changed with 0.08. The first
            // step both starts the gesture and carries a value, so a pinch without any zoom step
            // reports nothing.
            if (onPinch)
                onPinch(pinchStarted_ ? MagnifyGestureState::changed : MagnifyGestureState::began, pinchTotal_);
            pinchStarted_ = true;
            return true; // the page never zooms itself
        case Qt::EndNativeGesture:
            // An end is passed on only if a zoom step came before it, which keeps began and ended
            // in pairs.
            if (onPinch && pinchStarted_)
                onPinch(MagnifyGestureState::ended, pinchTotal_);
            pinchTotal_ = 0;
            pinchStarted_ = false;
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A plain wheel turn is left to the page.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            break;
        // Qt counts 120 units to a wheel notch, and finer wheels send parts of one. One notch up
        // gives 1.1 - 1 = 0.1 and one down gives 1 / 1.1 - 1, about -0.091. Applied as factors,
        // 1.1 and 0.909 cancel out, so going up and back down returns to the same zoom.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0 && onWheelZoom)
            onWheelZoom(std::pow(1.1, notches) - 1);
        // Swallowed even when the turn is purely sideways and changes nothing, so the engine's own
        // Ctrl+wheel zoom never sees it.
        return true;
    }
    case QEvent::Timer:
        // The scene widget the engine draws through renders a new frame on its update timer.
        if (watched->inherits("QQuickWidget")) {
            // Counted whether or not anyone listens: whenDrawn() notes the count and finishShown()
            // later compares against it.
            ++sceneFrames_;
            if (onSceneFrame)
                onSceneFrame();
        }
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

// --- NorvMessageRouter ---------------------------------------------------------------

NorvMessageRouter::NorvMessageRouter(SVGCanvas* canvas) : canvas_(canvas) {}

// Reached from the page through the channel object registered as norvPick, as are the two methods
// below.
void NorvMessageRouter::pick(const QJsonValue& body)
{
    if (canvas_)
        canvas_->onPick(body);
}

// JavaScript numbers arrive as doubles. Raster numbers start at 1, so the test drops zero,
// negatives, NaN and infinities before the conversion to an integer.
void NorvMessageRouter::rasterResult(double id, bool ok, const QString& value, double pageMilliseconds)
{
    if (canvas_ && id >= 1 && std::isfinite(id))
        canvas_->onRasterResult(static_cast<std::uint64_t>(id), ok, value, pageMilliseconds);
}

// Applies the same test as rasterResult(), since the number comes from the page too.
void NorvMessageRouter::drawn(double id)
{
    if (canvas_ && id >= 1 && std::isfinite(id))
        canvas_->onDrawn(static_cast<std::uint64_t>(id));
}

// --- SVGCanvas -----------------------------------------------------------------------

QString SVGCanvas::urlScheme()
{
    return kScheme;
}

// Qt takes new schemes only before the application object exists, so this belongs at the very
// start of the program. A second call changes nothing.
void SVGCanvas::registerUrlScheme()
{
    if (schemeRegistered())
        return;
    QWebEngineUrlScheme scheme(kScheme.toLatin1());
    // Host syntax gives a URL a host and a path but no port or user part, which is the shape
    // pageUrl() builds.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // As a local scheme its pages cannot be loaded by network content, and they fall under the two
    // LocalContentCanAccess settings made in the constructor.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The order counts: the page needs its profile with handler and guard in place, and the bridge
// script and channel must be on the page before anything is loaded into it. No page is loaded
// here; startPage() or the first load does that.
SVGCanvas::SVGCanvas(const QRect& frame, QObject* parent) : QObject(parent)
{
    traceStartup("canvas making");
    // Off the record: the canvas keeps nothing on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    schemeHandler_ = new detail::CanvasSchemeHandler(this);
    // Without registration the handler is left out, and startLoad() then answers with
    // kSchemeNotRegistered.
    if (schemeRegistered())
        profile_->installUrlSchemeHandler(kScheme.toLatin1(), schemeHandler_);
    requestGuard_ = new detail::CanvasRequestGuard(this);
    profile_->setUrlRequestInterceptor(requestGuard_);

    traceStartup("profile made");
    page_ = new detail::CanvasPage(profile_, this);
    traceStartup("page made");
    QWebEngineSettings* s = page_->settings();
    // The SVG's own scripts never run; the bridge runs in the isolated world regardless.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    // A failed load is reported through onLoadingChanged(); an error page from the engine would
    // take the canvas page's place.
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Where the page paints nothing, whatever lies behind it shows through.
    page_->setBackgroundColor(Qt::transparent);

    QWebEngineScript script;
    script.setName(QStringLiteral("norv-canvas-bridge"));
    // Runs before any of the page's own content, so the bridge is there by the time a document is
    // inserted.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // runGuarded() runs its scripts in this same world. Were the two to differ, those scripts
    // would not find what the bridge defines here.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(isolatedWorldSource());
    // Scripts are injected when a page is created, so one added after a load would miss the page
    // already there.
    page_->scripts().insert(script);

    channel_ = new QWebChannel(this);
    router_ = new NorvMessageRouter(this);
    // The channel owns the router, so the registered object lasts as long as the channel does.
    router_->setParent(channel_);
    channel_->registerObject(QStringLiteral("norvPick"), router_);
    // Has to name the world of the bridge script: the channel's transport object is visible only
    // there.
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

    connect(page_, &QWebEnginePage::loadingChanged, this, &SVGCanvas::onLoadingChanged);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] { onRendererGone(); });

    traceStartup("channel made");
    // Made without a parent, so it can be placed in any window. The destructor deletes it if it
    // still exists by then.
    view_ = new NorvWebView();
    view_->setPage(page_);
    // No browser menu (back, reload, view source) on the canvas.
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setGeometry(frame);
    traceStartup("view made");
    view_->onPinch = [this](MagnifyGestureState state, double total) { handleMagnifyGesture(state, total); };
    shownWait_ = new QTimer(this);
    // Bounds the wait for a frame that may never come, as with an unchanged picture; finishShown()
    // starts it and finishDrawnThrough() stops it.
    shownWait_->setSingleShot(true);
    shownWait_->setInterval(kShownWaitMs);
    connect(shownWait_, &QTimer::timeout, this, [this] { finishShown(true); });
    // Runs for each frame of the scene, so it does nothing while no one is waiting.
    view_->onSceneFrame = [this] {
        if (!pendingDrawn_.empty())
            finishShown(false);
    };
    view_->onWheelZoom = [this](double change) {
        if (onMagnify)
            onMagnify(change);
    };
}

SVGCanvas::~SVGCanvas()
{
    // First: a measuring worker may post to this canvas until it is joined.
    preparers_.clear();
    // Unfinished promises go with these maps: their futures end cancelled.
    loadContinuations_.clear();
    // The callbacks are dropped without being called. The promises they hold go with them, which
    // cancels the futures of calls under way.
    pendingEvals_.clear();
    pendingRasters_.clear();
    if (view_) {
        // Deleting the view can still deliver events; without these resets they would call back
        // into a canvas already half taken down.
        view_->onPinch = nullptr;
        view_->onSceneFrame = nullptr;
        view_->onWheelZoom = nullptr;
        delete view_.data();
    }
    // The page has to go before its profile. Left to QObject's clean-up of children, the profile,
    // which was added first, would be deleted first.
    delete page_;
    page_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

// Loads an empty page ahead of time, so that the first document can be inserted without waiting
// for a navigation. Does nothing on a second call or once any load has taken a number.
void SVGCanvas::startPage()
{
    if (pageStarted_ || loadSeq_ > 0)
        return;
    pageStarted_ = true;
    if (!schemeRegistered()) {
        // Any call that needs the engine side makes it at once, with the view's drawing
        // surface (a child the web view creates).
        page_->runJavaScript(QString(), QWebEngineScript::ApplicationWorld);
        return;
    }
    rendererGone_ = false;
    pageReady_ = false;
    navigationPending_ = true;
    const std::uint64_t seq = ++loadSeq_;
    // Marks this load's page as empty and unused; startLoad() clears the mark when it takes the
    // page.
    pristineSeq_ = seq;
    // The checkerboard is written into the page's HTML, so the empty page fits only a load with
    // the same setting. The dark appearance needs no such note, because a script can change it
    // later.
    pristineChecker_ = showsCheckerboard_;
    const std::string page = HTMLWrap::page(showsCheckerboard_, darkAppearance_);
    schemeHandler_->setPage(seq, QByteArray(page.data(), static_cast<qsizetype>(page.size())));
    page_->load(pageUrl(seq));
}

// Without a page ready to take it, the value is only stored: it goes into the HTML of the next
// page, and applyPageSettings() sends it once a page under way has loaded.
void SVGCanvas::setDarkAppearance(bool dark)
{
    darkAppearance_ = dark;
    if (pageReady_ && !navigationPending_ && !rendererGone_)
        evaluate(bridge::pageSchemeScript(dark), [](Outcome) {});
}

void SVGCanvas::setCoveredEdges(int leading, int trailing)
{
    if (coveredEdges_ == std::pair(leading, trailing))
        return;
    coveredEdges_ = {leading, trailing};
    // Otherwise the stored edges wait for applyPageSettings().
    if (pageReady_ && !navigationPending_ && !rendererGone_)
        evaluate(bridge::coveredEdgesScript(leading, trailing), [](Outcome) {});
}

// Script state is lost with each navigation, so this runs for every page that finishes loading and
// must come before insertPrepared().
void SVGCanvas::applyPageSettings()
{
    // Queued ahead of the document's insertion, so its first frame has them.
    if (darkAppearance_)
        evaluate(bridge::pageSchemeScript(*darkAppearance_), [](Outcome) {});
    // A new page starts without covered edges, so the pair (0, 0) needs no script.
    if (coveredEdges_ != std::pair(0, 0))
        evaluate(bridge::coveredEdgesScript(coveredEdges_.first, coveredEdges_.second), [](Outcome) {});
    if (holdsDrawing_)
        evaluate("window.__norvHoldUntilTransform = true", [](Outcome) {});
}

QWebEnginePage* SVGCanvas::page() const
{
    return page_;
}

std::function<void(const QString&)> SVGCanvas::onZoomKey() const
{
    return view_ ? view_->onZoomKey : std::function<void(const QString&)>();
}

// The callback is kept by the view alone, so once the view is gone it is dropped.
void SVGCanvas::setOnZoomKey(std::function<void(const QString&)> callback)
{
    if (view_)
        view_->onZoomKey = std::move(callback);
}

// Decides which navigations CanvasPage lets through. Settled loads are no longer listed, so an old
// page URL cannot be visited again.
bool SVGCanvas::isOwnLoad(const QUrl& url) const
{
    const std::uint64_t seq = pageSeq(url);
    if (seq == 0)
        return false;
    // The empty page startPage() asked for has no caller waiting on it.
    if (seq == pristineSeq_ && seq == loadSeq_)
        return true;
    // Covers an empty page that startLoad() took over while it was still loading: its mark is
    // cleared by then, but a caller is listed under its number.
    for (const PendingLoad& load : loadContinuations_)
        if (load.seq == seq)
            return true;
    return false;
}

// Reads only its arguments, which is why it can run on a worker thread. Gives no value when
// stopped, a refusal when the document exceeds the limits, one whole script for a small text, or a
// list of piece scripts plus the script that joins them.
std::optional<SVGCanvas::PreparedDocument> SVGCanvas::prepare(const QString& svg, const DisplayLimits& limits,
                                                             std::uint64_t seq, std::stop_token stop)
{
    const QByteArray utf8 = svg.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const DisplayBudget budget = measureDisplayBudget(text, limits, stop);
    // Either the measurement noticed the stop itself, or it came just after; the result is of no
    // use in both cases.
    if (budget.stopped || stop.stop_requested())
        return std::nullopt;
    if (!budget.fits())
        return PreparedDocument{QString(), CanvasError(CanvasError::kDomain, CanvasError::kCannotDisplay,
                                                       QString::fromStdString(budget.description())),
                                {}};
    auto toQString = [](const std::string& script) {
        return QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size()));
    };
    // Texts up to this size go over in a single script and leave pieces empty, which
    // insertPrepared() takes as the sign to skip the feed.
    if (text.size() <= bridge::kDocumentPieceBytes)
        return PreparedDocument{toQString(bridge::guarded(bridge::insertDocumentScript(text))), std::nullopt, {}};
    PreparedDocument doc;
    for (std::string_view piece : bridge::documentPieces(text)) {
        if (stop.stop_requested())
            return std::nullopt;
        // The load number goes into each piece script and into the joining one, which ties the
        // pieces of one document together.
        doc.pieces.push_back(toQString(bridge::guarded(bridge::documentPieceScript(seq, piece))));
    }
    // The number of pieces is fixed in the script here, so feedPieces() may clear the list before
    // running it.
    doc.script = toQString(bridge::guarded(bridge::insertPiecesScript(seq, doc.pieces.size())));
    return doc;
}

// Gets the document ready for load seq, whose number must already be the current one: for a small
// text onPrepared() runs before this returns, and it drops other numbers.
void SVGCanvas::prepareFor(std::uint64_t seq, const QString& svg)
{
    prepared_.reset();
    // A newer document makes every measurement under way pointless.
    for (Preparer& p : preparers_)
        p.thread.request_stop();
    // Erasing a preparer joins its thread. Only those whose work is done are erased, so the join
    // is short; joining a running one would block the window until it notices its stop.
    std::erase_if(preparers_, [](const Preparer& p) { return p.finished->load(); });
    // Small texts cost less to measure here than a thread costs to start.
    constexpr qsizetype kMeasureOnWorkerAbove = 256 * 1024;
    // The size counts UTF-16 units, so the bound is 262144 of them, whatever their length in
    // UTF-8.
    if (svg.size() <= kMeasureOnWorkerAbove) {
        if (std::optional<PreparedDocument> doc = prepare(svg, displayLimits_, seq))
            onPrepared(seq, std::move(*doc));
        return;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The canvas joins its workers before it goes, so `this` outlives the thread; a queued
    // call to a canvas already gone is dropped with it.
    std::jthread thread([this, seq, svg, limits = displayLimits_, finished](std::stop_token stop) {
        std::optional<PreparedDocument> doc = prepare(svg, limits, seq, stop);
        // A stop that comes just after this test lets the call through; onPrepared() then drops it
        // by its number.
        if (doc && !stop.stop_requested())
            QMetaObject::invokeMethod(
                this, [this, seq, doc = std::move(*doc)]() mutable { onPrepared(seq, std::move(doc)); },
                Qt::QueuedConnection);
        // Set as the last step, stopped or not, so that the next prepareFor() can join this thread
        // with hardly any wait.
        finished->store(true);
    });
    preparers_.push_back({std::move(finished), std::move(thread)});
}

// One of two places where a load's halves meet. If the page is not ready yet, the document stays
// in prepared_ and onLoadingChanged() inserts it.
void SVGCanvas::onPrepared(std::uint64_t seq, PreparedDocument doc)
{
    if (seq != loadSeq_)
        return; // a newer load or swap replaced this document
    prepared_ = std::move(doc);
    if (pageReady_ && !navigationPending_ && !rendererGone_)
        insertPrepared(seq);
}

// Clears any view kept from an earlier loadShowing(), which insertWhole() would otherwise lay on
// this document too.
QFuture<void> SVGCanvas::load(const QString& svg)
{
    showing_.reset();
    return startLoad(svg);
}

QFuture<void> SVGCanvas::loadShowing(const QString& svg, const View& view)
{
    showing_ = view;
    return startLoad(svg);
}

// Takes one of three ways: into an empty page that is ready, into an empty page still loading, or
// through a new navigation. Whichever it is, the returned future ends when the document is
// inserted, not when the page has loaded.
QFuture<void> SVGCanvas::startLoad(const QString& svg)
{
    // The empty page startPage() loaded is as good as a fresh one: the document goes into it
    // (once it has finished loading, when it is still on its way).
    const bool pristine = pristineSeq_ != 0 && pristineSeq_ == loadSeq_ && pristineChecker_ == showsCheckerboard_ &&
                          !rendererGone_ && (pageReady_ || navigationPending_);
    // An empty page can be used once only; from here on it counts as holding a document.
    pristineSeq_ = 0;
    if (pristine && pageReady_ && !navigationPending_)
        return replaceInPage(svg);
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    // The empty page is still on its way, so the document joins that navigation under its number
    // instead of starting another.
    if (pristine) {
        loadContinuations_.push_back({loadSeq_, promise});
        prepareFor(loadSeq_, svg);
        return future;
    }
    // Refused before any state changes, so a document already shown and its pending calls are left
    // alone.
    if (!schemeRegistered()) {
        fail(promise, CanvasError(CanvasError::kDomain, CanvasError::kSchemeNotRegistered,
                                  QStringLiteral("The canvas page scheme was not registered at start-up")));
        return future;
    }
    // The old page draws no more frames, nor reports back on rasters, once it is gone.
    finishDrawnThrough(drawnSeq_);
    // Emptied before the promises fail, because a caller's continuation may ask for a new raster
    // at once and would change the map during the loop.
    auto rasters = std::exchange(pendingRasters_, {});
    for (auto& [id, raster] : rasters)
        fail(raster.promise, CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                                         QStringLiteral("The canvas page was replaced before the raster finished")));

    rendererGone_ = false;
    // With these two flags set, new documents are held back from insertion and whenDrawn() ends at
    // once, until the new page reports that it has loaded.
    pageReady_ = false;
    navigationPending_ = true;
    const std::uint64_t seq = ++loadSeq_;
    const std::string page = HTMLWrap::page(showsCheckerboard_, darkAppearance_);
    schemeHandler_->setPage(seq, QByteArray(page.data(), static_cast<qsizetype>(page.size())));
    // Registered before the navigation starts, so no outcome can miss it.
    loadContinuations_.push_back({seq, promise});
    // The page loads while the document is measured; the insertion waits for both.
    page_->load(pageUrl(seq));
    prepareFor(seq, svg);
    return future;
}

// Swaps the document inside the present page, without a navigation. If no page is ready, it
// becomes a full load.
QFuture<void> SVGCanvas::replaceDocument(const QString& svg)
{
    showing_.reset();
    return replaceInPage(svg);
}

QFuture<void> SVGCanvas::replaceShowing(const QString& svg, const View& view)
{
    showing_ = view;
    return replaceInPage(svg);
}

// Ends once the picture as it now stands has reached the screen. It also ends normally, without an
// error, when the page is replaced, dies or cannot run the script, so a finished future does not
// prove that a frame was seen.
QFuture<void> SVGCanvas::whenDrawn()
{
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    // A page not on screen draws no frames to wait for.
    if (!pageReady_ || navigationPending_ || rendererGone_ || !view_ || !view_->isVisible()) {
        promise->finish();
        return future;
    }
    const std::uint64_t id = ++drawnSeq_;
    // The frame count is noted at the moment of asking: only a frame after it can show the present
    // picture.
    pendingDrawn_.emplace(id, PendingDrawn{promise, view_->sceneFrames(), false});
    QPointer<SVGCanvas> self(this);
    // The script's own answer matters only if it is an error. The report of a drawn frame comes
    // separately, through the router, to onDrawn().
    evaluate(bridge::drawnRelayScript(id), [self, id](Outcome outcome) {
        if (self && std::holds_alternative<CanvasError>(outcome))
            self->finishDrawnThrough(id);
    });
    return future;
}

// A frame shows everything asked for before it, so a report for 5 also marks 3 and 4 as drawn.
void SVGCanvas::onDrawn(std::uint64_t id)
{
    for (auto& [waiting, wait] : pendingDrawn_)
        wait.drawn = wait.drawn || waiting <= id;
    finishShown(false);
}

// Each wait leaves the map before its promise finishes, and the loop starts again from the front,
// because a continuation may call whenDrawn() and add an entry. Passing drawnSeq_ ends all the
// waits made so far.
void SVGCanvas::finishDrawnThrough(std::uint64_t id)
{
    while (!pendingDrawn_.empty() && pendingDrawn_.begin()->first <= id) {
        auto node = pendingDrawn_.extract(pendingDrawn_.begin());
        node.mapped().promise->finish();
    }
    if (pendingDrawn_.empty() && shownWait_)
        shownWait_->stop();
}

// Ends the waits at the front of the queue that are both reported drawn and followed by a frame.
// With waitedEnough, the report alone will do.
void SVGCanvas::finishShown(bool waitedEnough)
{
    // The page reports a frame drawn once its content is laid out and painted; the engine
    // rasterises and composites it after that, and a large drawing takes a while there. It
    // is on the screen once the view has taken a frame since the wait was asked for (nothing
    // else changes the view meanwhile); a frame that came before the report ends the wait at
    // once, and an unchanged picture brings none: the wait then ends after a bound.
    const std::uint64_t frames = view_ ? view_->sceneFrames() : 0;
    std::uint64_t through = 0;
    for (const auto& [id, wait] : pendingDrawn_) {
        // Say 12 frames have come, wait 4 was asked for at 10 and wait 5 at 12, both reported.
        // Wait 4 passes because 12 is above 10; wait 5 stops the loop because it has seen no later
        // frame. So through is 4.
        if (!wait.drawn || (!waitedEnough && frames <= wait.sceneFramesAsked))
            break;
        through = id;
    }
    if (through)
        finishDrawnThrough(through);
    // A wait that is drawn but not yet shown gets the time bound. A timer already running is not
    // restarted, or repeated reports could put its end off again and again.
    if (!pendingDrawn_.empty() && pendingDrawn_.begin()->second.drawn && !shownWait_->isActive())
        shownWait_->start();
}

// Takes a new load number without navigating, so no load signal will come for it: insertion starts
// from onPrepared().
QFuture<void> SVGCanvas::replaceInPage(const QString& svg)
{
    // startLoad() comes back here only when the page is ready, the opposite of this test, so the
    // two cannot call each other without end.
    if (!pageReady_ || navigationPending_ || rendererGone_)
        return startLoad(svg);
    pristineSeq_ = 0;
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    const std::uint64_t seq = ++loadSeq_;
    loadContinuations_.push_back({seq, promise});
    prepareFor(seq, svg);
    return future;
}

void SVGCanvas::insertPrepared(std::uint64_t seq)
{
    // Takes the document out, so that it can be inserted only once.
    std::optional<PreparedDocument> doc = std::exchange(prepared_, std::nullopt);
    if (!doc) {
        settleThrough(seq, CanvasError(CanvasError::kDomain, CanvasError::kCannotDisplay,
                                       QStringLiteral("cannot display: the document went missing")));
        return;
    }
    QPointer<SVGCanvas> self(this);
    // The problem is first shown in the page, and the load fails once that script has ended, even
    // if the script itself failed.
    if (doc->refusal) {
        const std::string statement = bridge::showProblemScript(doc->refusal->message.toStdString());
        evaluate(statement, [self, seq, refusal = *doc->refusal](Outcome) {
            if (self && seq == self->loadSeq_)
                self->settleThrough(seq, refusal);
        });
        return;
    }
    if (!doc->pieces.empty()) {
        // Shared, because the timer callback of each turn has to keep the document alive until the
        // next one.
        feedPieces(seq, std::make_shared<PreparedDocument>(std::move(*doc)), 0);
        return;
    }
    insertWhole(seq, std::move(*doc));
}

// Sends piece next, then schedules itself for the one after. With three pieces, calls 0 to 2 send
// them and call 3 runs the insertion.
void SVGCanvas::feedPieces(std::uint64_t seq, std::shared_ptr<PreparedDocument> doc, std::size_t next)
{
    // One piece a turn of the event loop: the window keeps drawing and answering meanwhile.
    // A newer load, a new page or a dead renderer ends the feed (and settles this load).
    if (seq != loadSeq_ || !pageReady_ || navigationPending_ || rendererGone_)
        return;
    // The page runs scripts in the order they were queued, so the insertion comes after all the
    // pieces without waiting for their answers.
    if (next == doc->pieces.size()) {
        doc->pieces.clear();
        insertWhole(seq, std::move(*doc));
        return;
    }
    QPointer<SVGCanvas> self(this);
    // The text is moved out of the list as it is sent, so a large document's scripts are released
    // bit by bit. The list keeps its length, which the end test above needs.
    runGuarded(std::exchange(doc->pieces[next], QString()), [self, seq](Outcome outcome) {
        if (!self || seq != self->loadSeq_)
            return;
        if (auto* error = std::get_if<CanvasError>(&outcome))
            self->settleThrough(seq, *error); // the insertion then finds its pieces missing
    });
    QTimer::singleShot(0, this, [self, seq, doc, next] {
        if (self)
            self->feedPieces(seq, doc, next + 1);
    });
}

// Runs the script that puts the document on the page, and settles the load by its answer.
void SVGCanvas::insertWhole(std::uint64_t seq, PreparedDocument doc)
{
    QPointer<SVGCanvas> self(this);
    traceStartup("document inserting");
    // The view goes just ahead of the document: the insertion lays it on in its own step.
    if (showing_) {
        std::vector<std::string> hidden;
        for (const QString& color : showing_->hiddenColors)
            hidden.push_back(color.toStdString());
        evaluate(bridge::nextViewScript(showing_->zoom, showing_->pan.width(), showing_->pan.height(), showing_->mode,
                                        hidden),
                 [](Outcome) {});
    }
    runGuarded(doc.script, [self, seq](Outcome outcome) {
        traceStartup("document inserted");
        if (!self || seq != self->loadSeq_)
            return; // a newer load settles this one
        if (auto* error = std::get_if<CanvasError>(&outcome)) {
            self->settleThrough(seq, *error);
            return;
        }
        // The script ran, but the page may still have turned the document down: an empty text
        // means it is shown, anything else is the reason it is not.
        const QString reason = bridge::toText(std::get<QVariant>(outcome));
        if (reason.isEmpty())
            self->settleThrough(seq, std::nullopt);
        else
            self->settleThrough(seq, CanvasError(CanvasError::kDomain, CanvasError::kCannotDisplay, reason));
    });
}

// The newest outcome speaks for the loads it replaced: when load 5 settles, a waiting load 4 gets
// the same result.
void SVGCanvas::settleThrough(std::uint64_t seq, const std::optional<CanvasError>& error)
{
    std::vector<PendingLoad> settled;
    std::vector<PendingLoad> still;
    for (PendingLoad& load : loadContinuations_)
        (load.seq <= seq ? settled : still).push_back(std::move(load));
    // The list is put right before any promise ends, since a continuation may start load 6 and add
    // to it; that one is then left waiting.
    loadContinuations_ = std::move(still);
    for (PendingLoad& load : settled) {
        if (error)
            fail(load.promise, *error);
        else
            load.promise->finish();
    }
}

// Handles both ends of a navigation. URLs other than the canvas's own pages give number 0 and are
// ignored.
void SVGCanvas::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const std::uint64_t seq = pageSeq(info.url());
    if (seq == 0)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        traceStartup("page load started");
        return;
    }
    traceStartup("page load ended");
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        // An older page that finished while a newer load waits is replaced anyway; the
        // newest one's document settles every load before it.
        if (seq != loadSeq_)
            return;
        // The page has been delivered, so its HTML and that of older loads can go.
        schemeHandler_->dropThrough(seq);
        navigationPending_ = false;
        pageReady_ = true;
        applyPageSettings();
        // If the document is still being measured, onPrepared() does the insertion when it is
        // done.
        if (prepared_)
            insertPrepared(seq);
        return;
    }
    std::vector<std::uint64_t> waiting;
    for (const PendingLoad& load : loadContinuations_)
        waiting.push_back(load.seq);
    const bridge::LoadSettlement settlement = bridge::settleLoads(waiting, seq, bridge::NavigationOutcome::failed);
    if (settlement.failed.empty())
        return;
    schemeHandler_->dropThrough(seq);
    // When an older page fails, the newer navigation and its prepared document are left as they
    // are.
    if (seq == loadSeq_) {
        navigationPending_ = false;
        prepared_.reset();
    }
    settleThrough(seq, CanvasError(CanvasError::kNavigationDomain, info.errorCode(),
                                   info.errorString().isEmpty() ? QStringLiteral("The canvas page failed to load")
                                                                : info.errorString()));
}

CanvasError SVGCanvas::rendererGoneError()
{
    return CanvasError(CanvasError::kDomain, CanvasError::kRendererGone,
                       QStringLiteral("The canvas page stopped running; it runs again when a document is loaded"));
}

void SVGCanvas::onRendererGone()
{
    // Calls to a dead renderer would never answer, so they fail until a load restarts it.
    rendererGone_ = true;
    pageReady_ = false;
    navigationPending_ = false;
    prepared_.reset();
    // Comes after the flags are set: a callback that tries the page again then fails at once
    // instead of waiting for an answer that will not come.
    failAllPending(rendererGoneError());
}

// Frame waits end normally; loads, script calls and rasters fail.
void SVGCanvas::failAllPending(const CanvasError& error)
{
    finishDrawnThrough(drawnSeq_);
    // All three collections are emptied before any callback runs. The script callbacks look up
    // loads and rasters by number and now find none, so no promise is settled twice.
    auto loads = std::exchange(loadContinuations_, {});
    auto evals = std::exchange(pendingEvals_, {});
    auto rasters = std::exchange(pendingRasters_, {});
    for (auto& load : loads)
        fail(load.promise, error);
    for (auto& [id, done] : evals)
        done(error);
    for (auto& [id, raster] : rasters)
        fail(raster.promise, error);
}

// Wraps a bare statement for runGuarded(). Scripts from prepare() are wrapped already and go to
// runGuarded() directly.
void SVGCanvas::evaluate(const std::string& statement, EvalDone done)
{
    runGuarded(QString::fromStdString(bridge::guarded(statement)), std::move(done));
}

// Expects a script wrapped by bridge::guarded(). With a dead renderer, done runs before this
// returns; otherwise it runs later, and not at all if the canvas goes first.
void SVGCanvas::runGuarded(const QString& script, EvalDone done)
{
    if (rendererGone_) {
        done(rendererGoneError());
        return;
    }
    const std::uint64_t id = ++evalSeq_;
    // Stored by number rather than held by the engine's callback, so that failAllPending() can
    // answer it when the renderer dies.
    pendingEvals_.emplace(id, std::move(done));
    QPointer<SVGCanvas> self(this);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, id](const QVariant& answer) {
        if (!self)
            return;
        // Taken out before it is called, as the callback may start further scripts. An entry
        // already failed is missing here, and its late answer is dropped.
        auto node = self->pendingEvals_.extract(id);
        if (node.empty())
            return;
        node.mapped()(bridge::unwrapGuarded(answer));
    });
}

// Turns one statement into a future: a script error becomes the future's exception, and convert
// makes the result from the page's answer. The promise lives in the callback, so clearing
// pendingEvals_ cancels the future.
template <class T, class Convert>
QFuture<T> SVGCanvas::call(const std::string& statement, Convert convert)
{
    auto promise = startedPromise<T>();
    QFuture<T> future = promise->future();
    evaluate(statement, [promise, convert](Outcome outcome) {
        if (auto* error = std::get_if<CanvasError>(&outcome)) {
            fail(promise, *error);
            return;
        }
        if constexpr (!std::is_void_v<T>)
            promise->addResult(convert(std::get<QVariant>(outcome)));
        promise->finish();
    });
    return future;
}

namespace {
std::string utf8(const QString& text)
{
    return text.toStdString();
}
// Keeps "no value" apart from an empty string, because the scripts receive the difference.
std::optional<std::string> utf8(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}
// Fills the convert argument for void calls, where call() compiles the conversion out and only
// waits for the script to end.
struct Ignore {
    void operator()(const QVariant&) const {}
};
} // namespace

QFuture<QString> SVGCanvas::currentSVG()
{
    return call<QString>(bridge::currentSVGScript(), [](const QVariant& v) { return bridge::toText(v); });
}

QFuture<int> SVGCanvas::highlight(const std::optional<QString>& color)
{
    return call<int>(bridge::highlightScript(utf8(color)), [](const QVariant& v) { return bridge::toInteger(v); });
}

QFuture<void> SVGCanvas::selectOccurrence(const std::optional<QString>& name, int occurrence)
{
    return call<void>(bridge::selectOccurrenceScript(utf8(name), occurrence), Ignore{});
}

QFuture<bool> SVGCanvas::setAttributeByOccurrence(const QString& name, int occurrence, const QString& attr,
                                                  const std::optional<QString>& value)
{
    return call<bool>(bridge::setAttributeScript(utf8(name), occurrence, utf8(attr), utf8(value)),
                      [](const QVariant& v) { return bridge::toBoolean(v); });
}

QFuture<int> SVGCanvas::setHiddenColors(const QStringList& colors)
{
    // A document still waiting for insertion is laid out from showing_. Without this update, the
    // insertion would bring back the colors from before the call.
    if (showing_)
        showing_->hiddenColors = colors;
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(colors.size()));
    for (const QString& c : colors)
        list.push_back(utf8(c));
    return call<int>(bridge::hiddenColorsScript(list), [](const QVariant& v) { return bridge::toInteger(v); });
}

QFuture<void> SVGCanvas::setTransform(double zoom, const QSizeF& pan)
{
    // Kept up to date for a pending insertion, as in setHiddenColors().
    if (showing_) {
        showing_->zoom = zoom;
        showing_->pan = pan;
    }
    return call<void>(bridge::transformScript(zoom, pan.width(), pan.height()), Ignore{});
}

QFuture<void> SVGCanvas::setColorBlindMode(ColorBlindMode mode)
{
    // The mode, too, is part of the view that a pending insertion lays on.
    if (showing_)
        showing_->mode = mode;
    return call<void>(bridge::colorBlindModeScript(mode), Ignore{});
}

QFuture<std::optional<HandleBoundsPayload>> SVGCanvas::bounds(const QString& name, int occurrence)
{
    return call<std::optional<HandleBoundsPayload>>(bridge::boundsScript(utf8(name), occurrence),
                                                    [](const QVariant& v) { return bridge::toBounds(v); });
}

QFuture<QList<QRectF>> SVGCanvas::siblingBounds(const QString& excludeName, int excludeOccurrence)
{
    return call<QList<QRectF>>(bridge::siblingBoundsScript(utf8(excludeName), excludeOccurrence),
                               [](const QVariant& v) { return bridge::toSiblingRects(v); });
}

QFuture<QImage> SVGCanvas::rasterPNG(int width, int height)
{
    // The script has to carry the number startRaster() is about to take, hence the + 1. Nothing
    // may advance rasterSeq_ between building the script and that call.
    return startRaster(bridge::rasterRelayScript(rasterSeq_ + 1, width, height), width, height, nullptr);
}

// Registers the wait for a raster and runs its script. The pixels come in steps: onRasterResult()
// hears that they are ready, then takeRasterPiece() fetches them range by range. For tiles,
// tileProblems is filled in along the way.
QFuture<QImage> SVGCanvas::startRaster(const std::string& relay, int width, int height,
                                       std::shared_ptr<std::vector<std::optional<TileProblem>>> tileProblems)
{
    auto promise = startedPromise<QImage>();
    QFuture<QImage> future = promise->future();
    // An empty size is refused before a number is taken, so the + 1 of the callers stays right for
    // the next raster.
    if (width < 1 || height < 1) {
        fail(promise, CanvasError::noRasterImageError());
        return future;
    }
    const std::uint64_t id = ++rasterSeq_;
    PendingRaster raster{promise, {}, width, height, nullptr, 0, 0, std::move(tileProblems)};
    raster.started.start();
    // Entered before the script is sent, so that the page's report finds it.
    pendingRasters_.emplace(id, std::move(raster));
    QPointer<SVGCanvas> self(this);
    // Success here means only that the script was accepted, so the wait goes on; an error ends it,
    // unless something else has ended it already.
    evaluate(relay, [self, id](Outcome outcome) {
        auto* error = std::get_if<CanvasError>(&outcome);
        if (!self || !error)
            return;
        auto node = self->pendingRasters_.extract(id);
        if (!node.empty())
            fail(node.mapped().promise, *error);
    });
    return future;
}

// Draws several documents into one image and reports problems cell by cell. One refused cell does
// not fail the tile; the future fails only when the raster as a whole does.
QFuture<SVGCanvas::TileRaster> SVGCanvas::rasterTile(int width, int height, const std::vector<TileCell>& cells)
{
    // The page draws only what it would take: a document beyond the display limits is
    // refused here, as load() refuses it.
    auto problems = std::make_shared<std::vector<std::optional<TileProblem>>>(cells.size());
    std::vector<QByteArray> texts;
    // Maps the cells sent back to their places in the tile. If cell 1 of three is too large, sent
    // holds 0 and 2, and the page's problem number 1 belongs to cell 2.
    std::vector<std::size_t> sent;
    texts.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        QByteArray text = cells[i].svg.toUtf8();
        const DisplayBudget budget =
            measureDisplayBudget(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                 displayLimits_);
        if (!budget.fits()) {
            (*problems)[i] = TileProblem{true, CanvasError(CanvasError::kDomain, CanvasError::kCannotDisplay,
                                                           QString::fromStdString(budget.description()))};
            continue;
        }
        // Pushed together with sent, so texts[k] is always the text of cells[sent[k]].
        texts.push_back(std::move(text));
        sent.push_back(i);
    }
    std::vector<bridge::TileScriptCell> scriptCells;
    scriptCells.reserve(sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k) {
        const TileCell& cell = cells[sent[k]];
        // The script cells only point into texts, so texts must stay unchanged until the relay
        // script has been built.
        scriptCells.push_back({std::string_view(texts[k].constData(), static_cast<std::size_t>(texts[k].size())),
                               cell.x, cell.y, cell.width, cell.height});
    }
    // Shared with the pending raster: onRasterResult() fills it before the image is delivered, and
    // the continuation below reads it afterwards.
    auto sentProblems = std::make_shared<std::vector<std::optional<TileProblem>>>(sent.size());
    QFuture<QImage> pixels = startRaster(bridge::tileRelayScript(rasterSeq_ + 1, width, height, scriptCells), width,
                                         height, sentProblems);
    // Runs only when the raster succeeds; a failure passes straight to the returned future. It
    // captures no canvas, so it can run after the canvas has gone.
    return pixels.then([problems, sentProblems, sent](QImage image) {
        for (std::size_t k = 0; k < sent.size(); ++k)
            (*problems)[sent[k]] = std::move((*sentProblems)[k]);
        return TileRaster{std::move(image), std::move(*problems)};
    });
}

// Handles the page's word that a raster is finished or has failed. The value is the error text on
// failure, the byte count for a plain raster, or a report with the byte count and problems for a
// tile.
void SVGCanvas::onRasterResult(std::uint64_t id, bool ok, const QString& value, double pageMilliseconds)
{
    const auto found = pendingRasters_.find(id);
    if (found == pendingRasters_.end()) {
        // Nobody waits for it (any more): the page need not hold it.
        if (ok)
            evaluate(bridge::dropRasterScript(id), [](Outcome) {});
        return;
    }
    if (found->second.assembly)
        return; // its pixels are being taken already
    PendingRaster& raster = found->second;
    if (!ok) {
        auto node = pendingRasters_.extract(found);
        fail(node.mapped().promise, CanvasError::scriptError(value));
        return;
    }
    raster.pageMilliseconds = pageMilliseconds;
    raster.assembly = std::make_shared<bridge::RasterAssembly>(raster.width, raster.height);
    // The page's count must match exactly what the asked size needs; otherwise the pieces would
    // not fill the image.
    bool reported = value == QString::number(raster.assembly->total());
    if (raster.tileProblems) {
        const std::optional<bridge::TileReport> report = bridge::readTileReport(value, raster.tileProblems->size());
        reported = report && report->bytes == raster.assembly->total();
        // Skipped as a whole when the report could not be read or the count is wrong, since the
        // raster then fails below.
        for (std::size_t i = 0; reported && i < report->problems.size(); ++i)
            if (const auto& problem = report->problems[i])
                (*raster.tileProblems)[i] = TileProblem{
                    problem->atLoad, problem->atLoad
                                         ? CanvasError(CanvasError::kDomain, CanvasError::kCannotDisplay, problem->text)
                                         : CanvasError::scriptError(problem->text)};
    }
    // The page still holds the pixels at this point, so it is told to let go of them before the
    // raster fails.
    if (raster.assembly->failed() || !reported) {
        evaluate(bridge::dropRasterScript(id), [](Outcome) {});
        auto node = pendingRasters_.extract(found);
        fail(node.mapped().promise, CanvasError::noRasterImageError());
        return;
    }
    takeRasterPiece(id);
}

// Fetches one range of bytes and calls itself for the next until the image is complete. Each step
// waits for the page's answer, so other work can run between them.
void SVGCanvas::takeRasterPiece(std::uint64_t id)
{
    const auto found = pendingRasters_.find(id);
    if (found == pendingRasters_.end())
        return;
    const auto [start, end] = found->second.assembly->nextRange();
    QPointer<SVGCanvas> self(this);
    evaluate(bridge::takeRasterScript(id, start, end), [self, id](Outcome outcome) {
        if (!self)
            return;
        // A raster failed meanwhile (the page was replaced or died) is settled already.
        const auto found = self->pendingRasters_.find(id);
        if (found == self->pendingRasters_.end())
            return;
        PendingRaster& raster = found->second;
        QElapsedTimer copyTimer;
        copyTimer.start();
        const auto* error = std::get_if<CanvasError>(&outcome);
        // An answer that the assembly does not accept ends the raster just as a script error does.
        const bool appended = !error && raster.assembly->append(std::get<QVariant>(outcome));
        const double copyMilliseconds = static_cast<double>(copyTimer.nsecsElapsed()) / 1e6;
        if (!appended) {
            self->evaluate(bridge::dropRasterScript(id), [](Outcome) {});
            auto node = self->pendingRasters_.extract(found);
            fail(node.mapped().promise, error ? *error : CanvasError::noRasterImageError());
            return;
        }
        raster.copyMilliseconds += copyMilliseconds;
        if (!raster.assembly->complete()) {
            self->takeRasterPiece(id);
            return;
        }
        auto node = self->pendingRasters_.extract(found);
        PendingRaster& done = node.mapped();
        const double roundTrip = static_cast<double>(done.started.nsecsElapsed()) / 1e6;
        // The middle value is what remains for transport: a round trip of 50 ms with 30 ms in the
        // page and 5 ms of copying leaves 15 ms. The page's time comes from its own clock, so the
        // rest could fall below zero and is held at 0. Set before the promise finishes, so a
        // continuation can read it.
        self->lastRasterTiming_ = {done.pageMilliseconds,
                                   std::max(0.0, roundTrip - done.pageMilliseconds - done.copyMilliseconds),
                                   done.copyMilliseconds};
        done.promise->addResult(done.assembly->image());
        done.promise->finish();
    });
}

void SVGCanvas::onPick(const QJsonValue& body)
{
    // A click can carry a color, an element or both; the color is reported first.
    const bridge::PickRoute route = bridge::routePick(bridge::parsePickMessage(body));
    // Deferred to the next turn of the event loop, never from inside the engine's call;
    // the callbacks are read then, so a later assignment applies to later clicks.
    QPointer<SVGCanvas> self(this);
    QTimer::singleShot(0, this, [self, route] {
        if (self && route.color && self->onColorPicked)
            self->onColorPicked(*route.color);
        // Tested again because the color callback may have deleted the canvas.
        if (self && route.element && self->onElementPicked)
            self->onElementPicked(route.element->first, route.element->second);
    });
}

QFuture<QByteArray> SVGCanvas::pdf()
{
    auto promise = startedPromise<QByteArray>();
    QFuture<QByteArray> future = promise->future();
    if (rendererGone_) {
        fail(promise, rendererGoneError());
        return future;
    }
    const QSize size = view_ ? view_->size() : QSize();
    // One pixel of the view becomes one point on paper: a view of 800 by 600 gives a page of 800
    // by 600 points. ExactMatch keeps Qt from choosing a standard paper size close to it.
    const QPageSize pageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch);
    const QPageLayout layout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    page_->printToPdf(
        [promise](const QByteArray& data) {
            // The engine reports a failed print as empty data.
            if (data.isEmpty()) {
                fail(promise, CanvasError(CanvasError::kDomain, CanvasError::kPDFFailed,
                                          QStringLiteral("The canvas page could not be printed to PDF")));
                return;
            }
            promise->addResult(data);
            promise->finish();
        },
        layout);
    return future;
}

// Puts the view back at the top left of its parent as well as changing its size.
void SVGCanvas::resize(const QSize& size)
{
    if (view_)
        view_->setGeometry(QRect(QPoint(0, 0), size));
}

// Scales to exactly the given size without keeping proportions. When that is impossible or
// needless, the image comes back as it was, so a caller who depends on the size has to check it.
QImage SVGCanvas::resample(const QImage& image, int width, int height)
{
    if (width <= 0 || height <= 0 || image.isNull() || (image.width() == width && image.height() == height))
        return image;
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (scaled.isNull() || scaled.width() != width || scaled.height() != height)
        return image;
    // Only labels the image as sRGB; the pixel values stay as they are. A color space carried over
    // from the source is kept.
    if (!scaled.colorSpace().isValid())
        scaled.setColorSpace(QColorSpace::SRgb);
    return scaled;
}

// Turns the running total of a pinch back into steps, which is what onMagnify takes from the wheel
// as well.
void SVGCanvas::handleMagnifyGesture(GestureState state, double magnification)
{
    switch (state) {
    case GestureState::began:
        lastRecognizerMagnification_ = 0;
        // The first event already carries a total, so it goes on to be reported as a step from 0.
        [[fallthrough]];
    case GestureState::changed: {
        // Totals of 0.1 and then 0.25 are reported as 0.1 and 0.15.
        const double delta = magnification - lastRecognizerMagnification_;
        lastRecognizerMagnification_ = magnification;
        if (onMagnify)
            onMagnify(delta);
        break;
    }
    default:
        // The end of a pinch reports no step; it only clears the total for the next one.
        lastRecognizerMagnification_ = 0;
        break;
    }
}

} // namespace norv

#include "canvas/offscreen_renderer.h"

#include "canvas/canvas_bridge_script.h"
#include "canvas/page_release.h"
#include "canvas/svg_canvas.h"
#include "export/image_writer.h"
#include "export/pdf_page_box.h"
#include "export/render_job.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace norv {

namespace detail {

// One piece of page work a worker waits for: settled once, by the GUI thread (with the
// page's answer) or by close() (with the closed error), whichever comes first.
struct OffscreenHandoff {
    std::mutex mutex;
    std::condition_variable_any settledCondition;
    bool settled = false;
    std::variant<std::monostate, QImage, QByteArray, SVGCanvas::TileRaster> value;
    std::exception_ptr error;

    template <class T>
    void succeed(T result)
    {
        {
            std::lock_guard lock(mutex);
            if (settled)
                return;
            value = std::move(result);
            settled = true;
        }
        settledCondition.notify_all();
    }

    void fail(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(mutex);
            if (settled)
                return;
            error = std::move(failure);
            settled = true;
        }
        settledCondition.notify_all();
    }
};

// What workers and the GUI thread share: whether the renderer is closed and the work
// workers are waiting for, so close() can release them.
struct OffscreenShared {
    std::mutex mutex;
    bool closed = false;
    std::vector<std::shared_ptr<OffscreenHandoff>> waiting;
};

} // namespace detail

namespace {

using detail::OffscreenHandoff;

template <class T>
QFuture<T> failedFuture(const CanvasError& error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return future;
}

// Settles the handoff with the future's outcome, on the context's (GUI) thread.
template <class T>
void settleFrom(QFuture<T> future, QObject* context, const std::shared_ptr<OffscreenHandoff>& handoff)
{
    future
        .then(context,
              [handoff](QFuture<T> done) {
                  try {
                      handoff->succeed(done.result());
                  } catch (...) {
                      handoff->fail(std::current_exception());
                  }
              })
        .onCanceled(context, [handoff] {
            handoff->fail(std::make_exception_ptr(
                CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                            QStringLiteral("The off-screen page went away before the work finished"))));
        });
}

// The future `next()` gives once `first` has finished well; first's failure otherwise.
template <class T, class Next>
QFuture<T> after(QFuture<void> first, QObject* context, Next next)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    const auto settle = [promise](QFuture<T> done) {
        try {
            promise->addResult(done.result());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    first
        .then(context,
              [promise, next, settle, context](QFuture<void> done) {
                  try {
                      done.waitForFinished();
                  } catch (...) {
                      promise->setException(std::current_exception());
                      promise->finish();
                      return;
                  }
                  next().then(context, settle).onCanceled(context, [promise] {
                      promise->setException(std::make_exception_ptr(
                          CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                                      QStringLiteral("The off-screen page went away before the work finished"))));
                      promise->finish();
                  });
              })
        .onCanceled(context, [promise] {
            promise->setException(std::make_exception_ptr(
                CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                            QStringLiteral("The off-screen page went away before the work finished"))));
            promise->finish();
        });
    return future;
}

bool onGUIThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// What the page does with each document the canvas has put in, before anything is drawn
// from it, in the page's isolated world: make the drawing render as an export should:
// - a print style that puts the drawing at the size a PDF asks for in the page's
//   bottom-left corner (the page is printed a little larger, then cut to that size);
// - the drawing left out of the screen's layout until a PDF needs it: nobody sees this
//   page and rasters are drawn from the document's text, so laying the drawing out and
//   painting it for each document would be wasted work;
// - a view box from the root's absolute width and height when it has none, so the drawing
//   scales to the asked size like the same document with a view box.
// It answers 2 when the engine shows pages the dark scheme, else 1 (0: no drawing).
constexpr std::string_view kAdoptScript = R"JS((function () {
  var wrap = document.getElementById('wrap');
  if (!wrap) throw new Error('the page has no drawing area');
  if (!document.getElementById('norv-export-print')) {
    var print = document.createElement('style');
    print.id = 'norv-export-print';
    print.textContent = '@media screen{#stage:not(.norv-print){display:none}}' +
      '@page{margin:0}@media print{html,body{width:100%;height:100%;overflow:hidden}' +
      '#stage,#wrap{width:100%;height:100%;align-items:flex-end!important;justify-content:flex-start!important}' +
      '#wrap>svg{width:var(--norv-print-w,100%)!important;height:var(--norv-print-h,100%)!important;' +
      'max-width:none!important;max-height:none!important}}';
    document.head.appendChild(print);
  }
  var stage = document.getElementById('stage');
  if (stage) stage.classList.remove('norv-print');
  var svg = wrap.querySelector('svg');
  if (!svg) return 0;
  window.__norvViewBoxFromSize(svg);
  return window.matchMedia('(prefers-color-scheme: dark)').matches ? 2 : 1;
})())JS";

// Lays the drawing out for a PDF (the fonts it uses start loading) and answers whether its
// fonts are still loading ('loading') or not.
constexpr std::string_view kShowForPrintScript = R"JS((function () {
  var stage = document.getElementById('stage');
  if (stage) stage.classList.add('norv-print');
  void document.body.getBoundingClientRect();
  return document.fonts.status;
})())JS";

constexpr std::string_view kFontStatusScript = "document.fonts.status";

// The size in points a PDF lays the drawing out at.
std::string printSizeScript(const QSize& points)
{
    return "(function () { var s = document.documentElement.style;"
           " s.setProperty('--norv-print-w', '" + std::to_string(points.width()) + "pt');"
           " s.setProperty('--norv-print-h', '" + std::to_string(points.height()) + "pt'); return 1; })()";
}

// How much larger than asked, in points, a PDF page is printed: more than the engine's page
// grid (1/300 inch) rounds off, so the drawing is whole on the page before it is cut.
constexpr int kPrintOversize = 1;

// How long a PDF waits for the drawing's fonts; one that has not come by then is printed
// with the fallback font, as a browser would show it.
constexpr int kFontWaitMilliseconds = 5000;
constexpr int kFontPollMilliseconds = 5;

// The engine's own media emulation, sent by the page's developer-tools front end: the page
// (and every picture it decodes, the drawing's raster among them) sees the light scheme
// whatever the engine's default. Answers 0 while the front end is not up yet.
constexpr std::string_view kPreferLightScript = R"JS((function () {
  if (typeof DevToolsHost === 'undefined' || !DevToolsHost.sendMessageToEmbedder) return 0;
  var command = JSON.stringify({id: 1, method: 'Emulation.setEmulatedMedia',
    params: {features: [{name: 'prefers-color-scheme', value: 'light'}]}});
  DevToolsHost.sendMessageToEmbedder(JSON.stringify({id: 1, method: 'dispatchProtocolMessage', params: [command]}));
  return 1;
})())JS";

constexpr std::string_view kSchemeScript = "window.matchMedia('(prefers-color-scheme: dark)').matches ? 2 : 1";

// How long a page waits for the light scheme before it renders in the engine's own.
constexpr int kLightWaitMilliseconds = 15000;
constexpr int kLightPollMilliseconds = 10;

// The developer-tools front end of an off-screen page: only its channel to the engine is
// used, so what its own scripts print is dropped.
class QuietDevToolsPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

int clampedMilliseconds(std::uint64_t nanoseconds)
{
    const std::uint64_t ms = nanoseconds / 1000000 + (nanoseconds % 1000000 != 0 ? 1 : 0);
    return static_cast<int>(std::min<std::uint64_t>(ms, INT_MAX));
}

} // namespace

Bitmap OffscreenSVGRenderer::toBitmap(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Bitmap bitmap(rgba.width(), rgba.height());
    const std::size_t rowBytes = bitmap.rowBytes();
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bitmap.pixel(0, y), rgba.constScanLine(y), rowBytes);
    return bitmap;
}

OffscreenSVGRenderer::OffscreenSVGRenderer(std::uint64_t settleNanoseconds)
    : settleNanoseconds_(settleNanoseconds), shared_(std::make_shared<detail::OffscreenShared>())
{
    const QRect frame(0, 0, kInitialSide, kInitialSide);
    canvas_ = std::make_unique<SVGCanvas>(frame);

    // A frameless tool window that takes no focus and no input, "shown" only to the
    // engine (so the page lays out and draws as a visible one) and never on screen.
    window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                                     Qt::WindowTransparentForInput);
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(QStringLiteral("Norv off-screen renderer"));
    window_->setGeometry(QRect(-4000, -4000, kInitialSide, kInitialSide));
    canvas_->webView()->setParent(window_.get());
    canvas_->webView()->setGeometry(frame);
    window_->show();
    connect(canvas_->page(), &QWebEnginePage::renderProcessTerminated, this, [this] { onPageGone(); });
}

OffscreenSVGRenderer::~OffscreenSVGRenderer()
{
    close();
    // A page that goes answers its pending scripts, and those answers look up this
    // renderer's members: the page goes first (its developer tools before it), while every
    // member still stands.
    devTools_.reset();
    canvas_.reset();
}

QFuture<std::shared_ptr<OffscreenSVGRenderer>> OffscreenSVGRenderer::create(const QString& svg,
                                                                           std::uint64_t settleNanoseconds)
{
    std::shared_ptr<OffscreenSVGRenderer> renderer(new OffscreenSVGRenderer(settleNanoseconds));
    auto promise = std::make_shared<QPromise<std::shared_ptr<OffscreenSVGRenderer>>>();
    QFuture<std::shared_ptr<OffscreenSVGRenderer>> future = promise->future();
    promise->start();
    QObject* context = renderer.get();
    const auto failWith = [promise](std::shared_ptr<OffscreenSVGRenderer> made, std::exception_ptr error) {
        made->close();
        releasePageLater(std::move(made));
        promise->setException(std::move(error));
        promise->finish();
    };
    renderer->navigate(svg)
        .then(context,
              [renderer, promise, failWith](QFuture<void> loaded) mutable {
                  try {
                      loaded.waitForFinished();
                  } catch (...) {
                      failWith(std::move(renderer), std::current_exception());
                      return;
                  }
                  promise->addResult(std::move(renderer));
                  promise->finish();
              })
        .onCanceled(context, [renderer, failWith]() mutable {
            failWith(std::move(renderer),
                     std::make_exception_ptr(CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                                                         QStringLiteral("The off-screen page stopped loading"))));
        });
    return future;
}

QFuture<void> OffscreenSVGRenderer::loadSVG(const QString& svg)
{
    primary_.reset();
    ++loadGeneration_;
    if (isClosed())
        return failedFuture<void>(closedError());
    const bool fresh = needsFreshPage_;
    if (fresh)
        ++pageLoads_;
    else
        ++swaps_;
    return place(fresh ? canvas_->load(svg) : canvas_->replaceDocument(svg));
}

QFuture<void> OffscreenSVGRenderer::navigate(const QString& svg)
{
    ++pageLoads_;
    return place(canvas_->load(svg));
}

QFuture<void> OffscreenSVGRenderer::place(QFuture<void> inserted)
{
    needsFreshPage_ = true; // until the page has taken the drawing
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const auto failWith = [promise](std::exception_ptr error) {
        promise->setException(std::move(error));
        promise->finish();
    };
    QPointer<OffscreenSVGRenderer> self(this);
    inserted
        .then(this,
              [self, promise, failWith](QFuture<void> loaded) {
                  try {
                      loaded.waitForFinished();
                  } catch (const CanvasError& error) {
                      // A document the page refuses leaves the page as good as before.
                      if (self && error.code == CanvasError::kCannotDisplay)
                          self->needsFreshPage_ = false;
                      failWith(std::current_exception());
                      return;
                  } catch (...) {
                      failWith(std::current_exception());
                      return;
                  }
                  if (!self) {
                      failWith(std::make_exception_ptr(
                          CanvasError(kDomain, kClosed, QStringLiteral("The off-screen renderer was closed"))));
                      return;
                  }
                  self->adopt()
                      .then(self.data(),
                            [self, promise, failWith](QFuture<void> adopted) {
                                try {
                                    adopted.waitForFinished();
                                } catch (...) {
                                    failWith(std::current_exception());
                                    return;
                                }
                                if (self)
                                    self->needsFreshPage_ = false;
                                promise->finish();
                            })
                      .onCanceled(self.data(), [failWith] {
                          failWith(std::make_exception_ptr(CanvasError(
                              CanvasError::kDomain, CanvasError::kPageReplaced,
                              QStringLiteral("The off-screen page went away before the drawing was ready"))));
                      });
              })
        .onCanceled(this, [failWith] {
            failWith(std::make_exception_ptr(CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                                                         QStringLiteral("The off-screen page stopped loading"))));
        });
    return future;
}

QFuture<void> OffscreenSVGRenderer::adopt()
{
    shownForPrint_ = false;
    printSize_.reset();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QPointer<OffscreenSVGRenderer> self(this);
    answerThen(std::string(kAdoptScript), promise, [self, promise](int answer) {
        if (!self || answer != 2) {
            promise->finish();
            return;
        }
        self->preferLight(promise, QDeadlineTimer(kLightWaitMilliseconds));
    });
    return future;
}

void OffscreenSVGRenderer::preferLight(std::shared_ptr<QPromise<void>> promise, QDeadlineTimer deadline)
{
    if (!devTools_) {
        devTools_ = std::make_unique<QuietDevToolsPage>(canvas_->page()->profile());
        canvas_->page()->setDevToolsPage(devTools_.get());
    }
    // Asked again on every turn until the page answers light: the front end takes the
    // command only once it is up, and the engine applies it a moment later.
    devTools_->runJavaScript(
        QString::fromLatin1(kPreferLightScript.data(), static_cast<qsizetype>(kPreferLightScript.size())),
        QWebEngineScript::MainWorld, [](const QVariant&) {});
    QPointer<OffscreenSVGRenderer> self(this);
    answerThen(std::string(kSchemeScript), promise, [self, promise, deadline](int scheme) {
        if (!self || scheme != 2) {
            promise->finish();
            return;
        }
        if (deadline.hasExpired()) {
            qWarning().noquote() << "[Norv] the off-screen page could not be shown the light scheme; "
                                    "exports follow the engine's";
            promise->finish();
            return;
        }
        QTimer::singleShot(kLightPollMilliseconds, self.data(),
                           [self, promise, deadline] { self->preferLight(promise, deadline); });
    });
}

void OffscreenSVGRenderer::answerThen(const std::string& statement, std::shared_ptr<QPromise<void>> promise,
                                      std::function<void(int)> next)
{
    runScript(statement)
        .then(this,
              [promise, next = std::move(next)](QFuture<QVariant> answered) {
                  int answer = 0;
                  try {
                      answer = answered.result().toInt();
                  } catch (...) {
                      promise->setException(std::current_exception());
                      promise->finish();
                      return;
                  }
                  next(answer);
              })
        .onCanceled(this, [promise] {
            promise->setException(std::make_exception_ptr(
                CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                            QStringLiteral("The off-screen page went away before the drawing was ready"))));
            promise->finish();
        });
}

QFuture<void> OffscreenSVGRenderer::showForPrint()
{
    shownForPrint_ = true;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    pollFonts(kShowForPrintScript, promise, QDeadlineTimer(kFontWaitMilliseconds));
    return future;
}

void OffscreenSVGRenderer::pollFonts(std::string_view script, std::shared_ptr<QPromise<void>> promise,
                                     QDeadlineTimer deadline)
{
    QPointer<OffscreenSVGRenderer> self(this);
    runScript(std::string(script))
        .then(this,
              [self, promise, deadline](QFuture<QVariant> answered) {
                  QVariant status;
                  try {
                      status = answered.result();
                  } catch (...) {
                      promise->setException(std::current_exception());
                      promise->finish();
                      return;
                  }
                  if (!self || status.toString() != QLatin1String("loading") || deadline.hasExpired()) {
                      promise->finish();
                      return;
                  }
                  // A renderer that goes meanwhile drops the timer and with it the promise:
                  // the PDF waiting on it fails.
                  QTimer::singleShot(kFontPollMilliseconds, self.data(), [self, promise, deadline] {
                      self->pollFonts(kFontStatusScript, promise, deadline);
                  });
              })
        .onCanceled(this, [promise] {
            promise->setException(std::make_exception_ptr(
                CanvasError(CanvasError::kDomain, CanvasError::kPageReplaced,
                            QStringLiteral("The off-screen page went away before the PDF was made"))));
            promise->finish();
        });
}

QFuture<QVariant> OffscreenSVGRenderer::runScript(const std::string& statement)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    QFuture<QVariant> future = promise->future();
    promise->start();
    const std::uint64_t id = ++scriptSeq_;
    pendingScripts_.emplace(id, promise);
    QPointer<OffscreenSVGRenderer> self(this);
    canvas_->page()->runJavaScript(QString::fromStdString(bridge::guarded(statement)),
                                   QWebEngineScript::ApplicationWorld, [self, id](const QVariant& answer) {
                                       if (!self)
                                           return;
                                       auto node = self->pendingScripts_.extract(id);
                                       if (node.empty())
                                           return;
                                       const auto& done = node.mapped();
                                       auto outcome = bridge::unwrapGuarded(answer);
                                       if (auto* error = std::get_if<CanvasError>(&outcome)) {
                                           // The page is in doubt: the next document gets a fresh one.
                                           self->needsFreshPage_ = true;
                                           done->setException(std::make_exception_ptr(*error));
                                       } else {
                                           done->addResult(std::get<QVariant>(outcome));
                                       }
                                       done->finish();
                                   });
    return future;
}

void OffscreenSVGRenderer::onPageGone()
{
    // A dead page answers nothing: what waits on it fails now, and the next document
    // gets a fresh page.
    needsFreshPage_ = true;
    primary_.reset();
    auto pending = std::exchange(pendingScripts_, {});
    for (auto& [id, promise] : pending) {
        promise->setException(std::make_exception_ptr(
            CanvasError(CanvasError::kDomain, CanvasError::kRendererGone,
                        QStringLiteral("The off-screen page stopped running"))));
        promise->finish();
    }
}

QFuture<QImage> OffscreenSVGRenderer::rasterImage(int width, int height)
{
    if (isClosed())
        return failedFuture<QImage>(closedError());
    if (primary_ && primary_->width >= width && primary_->height >= height)
        return QtFuture::makeReadyFuture(SVGCanvas::resample(primary_->image, width, height));
    ++pageRasters_;
    const std::uint64_t generation = loadGeneration_;
    return canvas_->rasterPNG(width, height).then(this, [this, width, height, generation](QImage image) {
        // A raster of a document since replaced never enters the cache.
        if (generation == loadGeneration_)
            primary_ = Primary{image, width, height};
        return image;
    });
}

std::optional<QSize> OffscreenSVGRenderer::cachedRasterSize() const
{
    if (!primary_)
        return std::nullopt;
    return QSize(primary_->width, primary_->height);
}

QFuture<QByteArray> OffscreenSVGRenderer::pdfAt(const QSize& points)
{
    if (!shownForPrint_)
        return after<QByteArray>(showForPrint(), this, [this, points] { return pdfAt(points); });
    if (printSize_ != points) {
        printSize_ = points;
        return after<QByteArray>(runScript(printSizeScript(points)).then([](QVariant) {}), this,
                                 [this, points] { return pdfAt(points); });
    }
    // The page stays at this size afterwards; the raster cache does not depend on it.
    const QSize page = points + QSize(kPrintOversize, kPrintOversize);
    canvas_->resize(page);
    window_->resize(page);
    if (settleNanoseconds_ == 0)
        return canvas_->pdf();
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    QTimer::singleShot(clampedMilliseconds(settleNanoseconds_), Qt::PreciseTimer, this, [this, promise] {
        if (isClosed()) {
            promise->setException(std::make_exception_ptr(closedError()));
            promise->finish();
            return;
        }
        canvas_->pdf()
            .then(this,
                  [promise](QFuture<QByteArray> done) {
                      try {
                          promise->addResult(done.result());
                      } catch (...) {
                          promise->setException(std::current_exception());
                      }
                      promise->finish();
                  })
            .onCanceled(this, [promise] {
                promise->setException(std::make_exception_ptr(
                    CanvasError(CanvasError::kDomain, CanvasError::kPDFFailed,
                                QStringLiteral("The off-screen page went away before the PDF was made"))));
                promise->finish();
            });
    });
    return future;
}

template <class Request>
auto OffscreenSVGRenderer::awaitPage(Request request, std::stop_token stop)
{
    // Everything below is used without touching the renderer again once its page work is
    // handed over: a renderer closed meanwhile only fails the wait.
    const std::shared_ptr<detail::OffscreenShared> shared = shared_;
    auto handoff = std::make_shared<OffscreenHandoff>();
    {
        std::lock_guard lock(shared->mutex);
        if (shared->closed)
            throw closedError();
        shared->waiting.push_back(handoff);
    }
    QPointer<OffscreenSVGRenderer> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, handoff, request] {
            if (!self || self->isClosed()) {
                handoff->fail(std::make_exception_ptr(
                    CanvasError(kDomain, kClosed, QStringLiteral("The off-screen renderer was closed"))));
                return;
            }
            settleFrom(request(*self), self.data(), handoff);
        },
        Qt::QueuedConnection);

    std::unique_lock lock(handoff->mutex);
    const bool settled = handoff->settledCondition.wait(lock, stop, [&] { return handoff->settled; });
    lock.unlock();
    {
        std::lock_guard sharedLock(shared->mutex);
        std::erase(shared->waiting, handoff);
    }
    if (!settled)
        throw ExportError::cancelled();
    if (handoff->error)
        std::rethrow_exception(handoff->error);
    return handoff->value;
}

namespace {

// Encodes and writes a raster job's file from the drawing at the job's size.
void writeRaster(const ExportJob& job, const QImage& image, FileSync sync)
{
    writeRasterJob(job, OffscreenSVGRenderer::toBitmap(image), sync);
}

// Whether the cached raster serves a width × height image (resampled, or itself).
template <class Cached>
bool cacheServes(const std::optional<Cached>& cached, int width, int height)
{
    return cached && cached->width >= width && cached->height >= height;
}

// One document's jobs served from the page rasters a tile drew for it, in the order the
// jobs ask for them, with the cache an off-screen renderer keeps after loading it.
class TileServedRenderer final : public ExportRenderer {
public:
    struct Raster {
        QImage image;
        std::exception_ptr error;
    };

    TileServedRenderer(std::vector<Raster> rasters, FileSync sync) : rasters_(std::move(rasters)), sync_(sync) {}

    void render(const ExportJob& job, std::stop_token stop) override
    {
        guardRenderJob(job, stop, [&](int width, int height) {
            if (job.format == RasterFormat::pdf)
                throw std::logic_error("a PDF needs the document loaded in the page");
            writeRaster(job, image(width, height), sync_);
        });
    }

private:
    struct Cached {
        QImage image;
        int width = 0;
        int height = 0;
    };

    QImage image(int width, int height)
    {
        if (cacheServes(cached_, width, height))
            return SVGCanvas::resample(cached_->image, width, height);
        if (next_ >= rasters_.size())
            throw std::logic_error("the tile drew fewer rasters than the document's jobs ask for");
        const Raster& raster = rasters_[next_++];
        if (raster.error)
            std::rethrow_exception(raster.error);
        cached_ = Cached{raster.image, width, height};
        return raster.image;
    }

    std::vector<Raster> rasters_;
    std::size_t next_ = 0;
    std::optional<Cached> cached_;
    FileSync sync_;
};

} // namespace

void OffscreenSVGRenderer::render(const ExportJob& job, std::stop_token stop)
{
    guardRenderJob(job, stop, [&](int width, int height) {
        if (onGUIThread())
            throw CanvasError(kDomain, kGUIThreadWait,
                              QStringLiteral("Export jobs must be rendered from a worker, not the GUI thread"));
        if (job.format == RasterFormat::pdf) {
            auto value = awaitPage([width, height](OffscreenSVGRenderer& r) { return r.pdfAt(QSize(width, height)); },
                                   stop);
            const QByteArray& printed = std::get<QByteArray>(value);
            std::string pdf(printed.constData(), static_cast<std::size_t>(printed.size()));
            if (!cutPDFPageTo(pdf, width, height))
                throw CanvasError(CanvasError::kDomain, CanvasError::kPDFFailed,
                                  QStringLiteral("The printed page could not be cut to the size asked"));
            // The engine lays the drawing out a fraction of a point larger than the page.
            if (!fitPDFDrawingToPage(pdf, width, height))
                qWarning().noquote() << "[Norv] the printed drawing could not be fitted to its page exactly";
            writeExportFile(job.outputURL, pdf, fileSync_);
            return;
        }
        auto value =
            awaitPage([width, height](OffscreenSVGRenderer& r) { return r.rasterImage(width, height); }, stop);
        writeRaster(job, std::get<QImage>(value), fileSync_);
    });
}

std::optional<std::vector<QSize>> OffscreenSVGRenderer::pageRasterSizes(const ExportPlan& plan)
{
    struct Cached {
        int width = 0;
        int height = 0;
    };
    std::optional<Cached> cached;
    std::vector<QSize> sizes;
    for (const ExportJob* job : BatchExporter::order(plan)) {
        if (job->format == RasterFormat::pdf || job->format == RasterFormat::webp)
            return std::nullopt;
        if (job->pixelWidth < 1 || job->pixelHeight < 1 || job->pixelWidth > kMaxExportPixelSide ||
            job->pixelHeight > kMaxExportPixelSide)
            return std::nullopt;
        const int width = static_cast<int>(job->pixelWidth), height = static_cast<int>(job->pixelHeight);
        if (cacheServes(cached, width, height))
            continue;
        sizes.emplace_back(width, height);
        cached = Cached{width, height};
    }
    return sizes;
}

QFuture<SVGCanvas::TileRaster> OffscreenSVGRenderer::rasterTile(int width, int height,
                                                                const std::vector<SVGCanvas::TileCell>& cells)
{
    if (isClosed())
        return failedFuture<SVGCanvas::TileRaster>(closedError());
    if (!needsFreshPage_)
        return canvas_->rasterTile(width, height, cells);
    return after<SVGCanvas::TileRaster>(
        loadSVG(QString::fromLatin1(kBlankDocument.data(), static_cast<qsizetype>(kBlankDocument.size()))), this,
        [this, width, height, cells] { return canvas_->rasterTile(width, height, cells); });
}

std::vector<std::optional<TiledRendering>> OffscreenSVGRenderer::renderTile(const std::vector<TileDocument>& documents,
                                                                           std::stop_token stop)
{
    if (stop.stop_requested())
        throw ExportError::cancelled();
    if (onGUIThread())
        throw CanvasError(kDomain, kGUIThreadWait,
                          QStringLiteral("Export jobs must be rendered from a worker, not the GUI thread"));
    std::vector<std::optional<TiledRendering>> out(documents.size());
    // Cells laid out in rows of the tile's width, each row as high as its highest cell.
    std::vector<SVGCanvas::TileCell> cells;
    std::vector<std::pair<std::size_t, std::size_t>> cellsOf(documents.size()); // [first, end) per document
    int x = 0, y = 0, rowHeight = 0, usedWidth = 0;
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const TileDocument& document = documents[d];
        if (!document.svg || !document.plan || document.svg->size() > kTileTextBytes)
            continue;
        const std::optional<std::vector<QSize>> sizes = pageRasterSizes(*document.plan);
        if (!sizes || sizes->empty())
            continue;
        std::vector<SVGCanvas::TileCell> placed;
        int px = x, py = y, pRow = rowHeight, pWidth = usedWidth;
        bool fits = true;
        const QString text = QString::fromStdString(*document.svg);
        for (const QSize& size : *sizes) {
            if (size.width() > kTileSide || size.height() > kTileSide) {
                fits = false;
                break;
            }
            if (px + size.width() > kTileSide) {
                px = 0;
                py += pRow;
                pRow = 0;
            }
            if (py + size.height() > kTileSide) {
                fits = false;
                break;
            }
            placed.push_back({text, px, py, size.width(), size.height()});
            px += size.width();
            pRow = std::max(pRow, size.height());
            pWidth = std::max(pWidth, px);
        }
        if (!fits)
            continue;
        x = px, y = py, rowHeight = pRow, usedWidth = pWidth;
        cellsOf[d] = {cells.size(), cells.size() + placed.size()};
        cells.insert(cells.end(), std::make_move_iterator(placed.begin()), std::make_move_iterator(placed.end()));
    }
    if (cells.empty())
        return out;

    const int width = usedWidth, height = y + rowHeight;
    auto value = awaitPage(
        [width, height, cells](OffscreenSVGRenderer& r) { return r.rasterTile(width, height, cells); }, stop);
    const SVGCanvas::TileRaster& tile = std::get<SVGCanvas::TileRaster>(value);
    if (tile.image.width() != width || tile.image.height() != height || tile.problems.size() != cells.size())
        throw CanvasError::noRasterImageError();
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const auto [first, end] = cellsOf[d];
        if (first == end)
            continue;
        TiledRendering rendering;
        std::vector<TileServedRenderer::Raster> rasters;
        for (std::size_t c = first; c < end && !rendering.loadError; ++c) {
            const SVGCanvas::TileCell& cell = cells[c];
            if (const auto& problem = tile.problems[c]) {
                if (problem->atLoad)
                    rendering.loadError = std::make_exception_ptr(problem->error);
                else
                    rasters.push_back({QImage(), std::make_exception_ptr(problem->error)});
                continue;
            }
            QImage image = tile.image.copy(cell.x, cell.y, cell.width, cell.height);
            image.setColorSpace(tile.image.colorSpace());
            rasters.push_back({std::move(image), nullptr});
        }
        if (!rendering.loadError)
            rendering.renderer = std::make_shared<TileServedRenderer>(std::move(rasters), fileSync_);
        out[d] = std::move(rendering);
    }
    return out;
}

void OffscreenSVGRenderer::close()
{
    std::vector<std::shared_ptr<OffscreenHandoff>> waiting;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        waiting = std::exchange(shared_->waiting, {});
    }
    for (const auto& handoff : waiting)
        handoff->fail(std::make_exception_ptr(closedError()));
    if (window_)
        window_->hide();
}

bool OffscreenSVGRenderer::isClosed() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->closed;
}

CanvasError OffscreenSVGRenderer::closedError() const
{
    return CanvasError(kDomain, kClosed, QStringLiteral("The off-screen renderer was closed before the job finished"));
}

} // namespace norv

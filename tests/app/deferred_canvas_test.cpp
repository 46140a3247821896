// The model's canvas before and after its page exists: every call reaches the live page as
// the call it is. A recoloured drawing swapped in on show must stay a swap (a fresh load
// empties the view until the new drawing is drawn), and the wait for the drawn frame must
// wait for the page (the "Drawing…" sign holds on it).
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "app/live_canvas.h"
#include "event_wait.h"
#include "model/app_model.h"
#include "model/user_defaults.h"

using namespace norv;

namespace {

// A page that records each call and reports only when told to.
class RecordingCanvas final : public CanvasService {
public:
    QStringList* calls;
    std::deque<std::function<void()>>* pending;

    RecordingCanvas(QStringList* calls, std::deque<std::function<void()>>* pending) : calls(calls), pending(pending) {}

    void setShowsCheckerboard(bool) override {}
    bool showsCheckerboard() const override { return false; }
    void load(const QString& svg, Done done) override { record(QStringLiteral("load ") + svg, done); }
    void loadShowing(const QString& svg, const CanvasView&, Done done) override
    {
        record(QStringLiteral("loadShowing ") + svg, done);
    }
    void replaceShowing(const QString& svg, const CanvasView& view, Done done) override
    {
        record(QStringLiteral("replaceShowing %1 at %2").arg(svg).arg(view.zoom), done);
    }
    void whenDrawn(Done done) override { record(QStringLiteral("whenDrawn"), done); }
    void setColorBlindMode(ColorBlindMode, Done done) override { record(QStringLiteral("mode"), done); }
    void setTransform(double, QSizeF, Done done) override { record(QStringLiteral("transform"), done); }
    void setHiddenColors(const QStringList&, CountDone done) override
    {
        calls->append(QStringLiteral("hide"));
        pending->push_back([done] { done(0); });
    }
    void highlight(const std::optional<QString>&, CountDone done) override
    {
        calls->append(QStringLiteral("highlight"));
        pending->push_back([done] { done(0); });
    }
    void selectOccurrence(const std::optional<QString>&, qint64, Done done) override
    {
        record(QStringLiteral("select"), done);
    }
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone done) override
    {
        calls->append(QStringLiteral("attr"));
        pending->push_back([done] { done(true); });
    }

private:
    void record(const QString& call, const Done& done)
    {
        calls->append(call);
        pending->push_back([done] { done(std::nullopt); });
    }
};

} // namespace

TEST(DeferredCanvas, ASwapOnShowAndTheDrawnWaitReachTheLivePageAsThemselves)
{
    // Asked before the page exists (they wait for it) and after.
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "asked before the page was attached" : "asked after");
        QStringList calls;
        std::deque<std::function<void()>> pending;
        DeferredCanvas canvas;
        auto attach = [&] { canvas.attach(std::make_unique<RecordingCanvas>(&calls, &pending)); };
        if (!early)
            attach();
        QStringList reports;
        CanvasView view;
        view.zoom = 2;
        canvas.replaceShowing(QStringLiteral("<svg/>"), view, [&](std::optional<QString> error) {
            reports << (error ? *error : QStringLiteral("swapped"));
        });
        canvas.whenDrawn([&](std::optional<QString> error) { reports << (error ? *error : QStringLiteral("drawn")); });
        EXPECT_TRUE(reports.isEmpty()) << "reported before the page did: " << reports.join(u',').toStdString();
        if (early)
            attach();
        EXPECT_EQ(calls.join(u'|').toStdString(), "replaceShowing <svg/> at 2|whenDrawn");
        EXPECT_TRUE(reports.isEmpty()) << "reported before the page did: " << reports.join(u',').toStdString();
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
        EXPECT_EQ(reports.join(u'|').toStdString(), "swapped|drawn");
    }
}

// A recolour through the model, as the window's canvas carries it: the page swaps the
// drawing on show, and the canvas stays busy (the sign up) until the page has drawn it.
TEST(DeferredCanvas, TheCanvasStaysBusyThroughARecolourUntilThePageHasDrawnIt)
{
    for (const qsizetype largeText : {qsizetype(512 * 1024), qsizetype(1)}) {
        SCOPED_TRACE(largeText == 1 ? "remapped off the GUI thread" : "remapped on the GUI thread");
        QTemporaryDir scratch;
        auto defaults = UserDefaults::openFile(scratch.filePath(QStringLiteral("prefs.json")));
        QStringList calls;
        std::deque<std::function<void()>> pending;
        AppModelEnvironment environment;
        environment.defaults = defaults.get();
        environment.supportFolder = scratch.filePath(QStringLiteral("support"));
        environment.largeTextChars = largeText;
        environment.makeCanvas = [&](const QRect&) -> std::unique_ptr<CanvasService> {
            auto canvas = std::make_unique<DeferredCanvas>();
            canvas->attach(std::make_unique<RecordingCanvas>(&calls, &pending));
            return canvas;
        };
        AppModel model(std::move(environment));
        auto deliver = [&] {
            while (!pending.empty()) {
                auto next = std::move(pending.front());
                pending.pop_front();
                next();
            }
        };
        model.ingest(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 1">)"
                                    R"(<rect width="1" height="1" fill="#dd2e44"/><rect x="1" width="1" height="1" fill="#3b88c3"/></svg>)"),
                     QStringLiteral("icon"));
        ASSERT_TRUE(test::waitUntil([&] {
            deliver();
            return model.entries().size() == 2 && !model.canvasBusy() && !model.isDocumentWorkPending();
        }));
        calls.clear();

        model.setTarget(model.entries().front().id, QStringLiteral("#00aa00"));
        // Everything the page is asked, answered as it comes, except the wait for the drawn frame.
        std::function<void()> drawn;
        ASSERT_TRUE(test::waitUntil([&] {
            while (!pending.empty()) {
                auto next = std::move(pending.front());
                pending.pop_front();
                if (calls.size() && calls.back() == QStringLiteral("whenDrawn") && !drawn) {
                    drawn = std::move(next);
                    continue;
                }
                next();
            }
            return static_cast<bool>(drawn);
        })) << calls.join(u'|').toStdString();
        EXPECT_TRUE(calls.filter(QStringLiteral("loadShowing")).isEmpty())
            << "the recolour loaded a page anew: " << calls.join(u'|').toStdString();
        EXPECT_EQ(calls.filter(QStringLiteral("replaceShowing")).size(), 1) << calls.join(u'|').toStdString();
        EXPECT_TRUE(calls.filter(QStringLiteral("replaceShowing")).value(0).contains(QStringLiteral("#00aa00")));
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        EXPECT_TRUE(model.canvasBusy()) << "the canvas went idle before the page had drawn the new drawing";
        // Reported and let go, as a page lets its callbacks go.
        std::exchange(drawn, nullptr)();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                deliver();
                return !model.canvasBusy();
            },
            5000))
            << calls.join(u'|').toStdString();
    }
}

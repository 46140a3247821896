#pragma once
// Fakes for the model's neighbours: a canvas that records page calls and answers when told,
// a scheduler whose clock the test advances, and a fixture that builds a model over a
// temporary preferences file and support folder.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "model/app_model.h"
#include "model/canvas_service.h"
#include "model/task_scheduler.h"
#include "model/user_defaults.h"
#include "test_data.h"

namespace norv::test {

class FakeCanvas final : public CanvasService {
public:
    explicit FakeCanvas(QRect frame) : frame(frame) {}

    QRect frame;
    bool checkerboard = false;
    QStringList calls;           // one line per page call, in call order
    std::optional<QString> loadError; // the next loads fail with this description
    std::deque<std::function<void()>> pending; // completions not yet delivered
    std::vector<CanvasView> loadViews;         // the view each loadShowing handed in

    void setShowsCheckerboard(bool on) override { checkerboard = on; }
    bool showsCheckerboard() const override { return checkerboard; }

    void load(const QString& svg, Done done) override
    {
        calls << QStringLiteral("load ") + svg;
        pending.push_back([done, error = loadError] { done(error); });
    }
    // Recorded, then served as any page that cannot take both in one step.
    void loadShowing(const QString& svg, const CanvasView& view, Done done) override
    {
        loadViews.push_back(view);
        CanvasService::loadShowing(svg, view, std::move(done));
    }
    void setColorBlindMode(ColorBlindMode mode, Done done) override
    {
        calls << QStringLiteral("mode %1").arg(static_cast<int>(mode));
        pending.push_back([done] { done(std::nullopt); });
    }
    void setTransform(double zoom, QSizeF pan, Done done) override
    {
        calls << QStringLiteral("transform %1 %2 %3").arg(zoom).arg(pan.width()).arg(pan.height());
        pending.push_back([done] { done(QStringLiteral("page gone")); }); // failures are ignored
    }
    void setHiddenColors(const QStringList& colors, CountDone done) override
    {
        calls << QStringLiteral("hide ") + colors.join(u',');
        pending.push_back([done] { done(0); });
    }
    void highlight(const std::optional<QString>& color, CountDone done) override
    {
        calls << QStringLiteral("highlight ") + color.value_or(QString());
        pending.push_back([done] { done(0); });
    }
    void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) override
    {
        calls << QStringLiteral("select %1 %2").arg(name.value_or(QString())).arg(occurrence);
        pending.push_back([done] { done(std::nullopt); });
    }
    void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                  const std::optional<QString>& value, FlagDone done) override
    {
        calls << QStringLiteral("attr %1 %2 %3 %4").arg(name).arg(occurrence).arg(attribute, value.value_or(QString()));
        pending.push_back([done] { done(true); });
    }

    // Delivers every completion, including those queued by completions.
    void finishAll()
    {
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
};

class FakeScheduler final : public TaskScheduler {
public:
    struct Task final : ScheduledTask {
        qint64 due = 0;
        std::function<void()> work;
        bool cancelled = false;
        bool ran = false;
        void cancel() override { cancelled = true; }
    };

    qint64 nowMs = 0;
    std::vector<std::shared_ptr<Task>> tasks;

    std::shared_ptr<ScheduledTask> schedule(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        auto task = std::make_shared<Task>();
        task->due = nowMs + delay.count();
        task->work = std::move(work);
        tasks.push_back(task);
        return task;
    }

    // Moves the clock forward, running due tasks in order of their due times.
    void advance(qint64 ms)
    {
        const qint64 end = nowMs + ms;
        for (;;) {
            std::shared_ptr<Task> next;
            for (const auto& task : tasks)
                if (!task->cancelled && !task->ran && task->due <= end && (!next || task->due < next->due))
                    next = task;
            if (!next)
                break;
            nowMs = next->due;
            next->ran = true;
            next->work();
        }
        nowMs = end;
    }

    int pendingCount() const
    {
        return static_cast<int>(std::count_if(tasks.begin(), tasks.end(),
                                              [](const auto& t) { return !t->cancelled && !t->ran; }));
    }
};

// Runs queued GUI-thread work (the model's transform pushes).
inline void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The model with the setters of its own operations opened up, so tests can put it in any state.
class TestModel : public AppModel {
public:
    using AppModel::AppModel;
    using AppModel::setBatchExportReport;
    using AppModel::setBatchMode;
    using AppModel::setBatchSession;
    using AppModel::setDirty;
    using AppModel::setEntries;
    using AppModel::setLoadedSVG;
    using AppModel::setStatus;
    using AppModel::setRecents;
    using AppModel::setSourceURL;
    using AppModel::setThemes;
};

// A model over a fresh preferences file and support folder; `defaults` may be prepared
// before `makeModel()` to simulate what an earlier run stored.
class ModelFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    QString supportFolder = qpath(dir.path() / "support" / "Norv");
    QDateTime clock = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    FakeCanvas* canvas = nullptr;
    int canvasesMade = 0;
    std::unique_ptr<TestModel> model;

    // The fixture's fakes, folders and clock, with a fake page for the model's canvas.
    AppModelEnvironment fakeEnvironment()
    {
        AppModelEnvironment environment;
        environment.makeCanvas = [this](const QRect& frame) {
            ++canvasesMade;
            auto fake = std::make_unique<FakeCanvas>(frame);
            canvas = fake.get();
            return fake;
        };
        environment.defaults = defaults.get();
        environment.supportFolder = supportFolder;
        environment.scheduler = scheduler;
        environment.now = [this] { return clock; };
        return environment;
    }

    TestModel& makeModel()
    {
        model = std::make_unique<TestModel>(fakeEnvironment());
        return *model;
    }

    // Preferences as a later run would read them from disk.
    std::unique_ptr<UserDefaults> reopenDefaults() const
    {
        return UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    }

    QString recoveryFile() const { return supportFolder + QStringLiteral("/session-recovery.json"); }
};

} // namespace norv::test

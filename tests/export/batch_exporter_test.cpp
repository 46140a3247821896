/*
 * Checks how BatchExporter runs a plan: job order, progress reports, stop requests, error mapping,
 * folders and the checks made before anything is written. Most tests build a plan with job(), run
 * it with a FakeRenderer, and then compare the jobs the renderer received, the reports a Recorder
 * kept and the files in a temporary folder. Run errors arrive as ExportError, except that a folder
 * which cannot be created gives a plain filesystem_error. The last test runs on a second thread
 * and uses promises to fix the order of events.
 */
#include "export/batch_exporter.h"
#include "export/export_planner.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <limits>
#include <thread>

using namespace norv;
namespace fs = std::filesystem;

namespace {

// Writes a small file per job and can fail or request a stop at a chosen job.
class FakeRenderer : public ExportRenderer {
public:
    std::vector<ExportJob> rendered;
    // Counts calls to render, not places in the plan, which differ when the exporter reorders the
    // jobs.
    std::optional<std::size_t> failAt;
    // Has to be set along with failAt. If it returned instead of throwing, the file would be
    // written as usual.
    std::function<void()> failure; // throws
    std::optional<std::size_t> stopAt;
    std::stop_source* stopSource = nullptr;

    void render(const ExportJob& job, std::stop_token) override
    {
        const std::size_t index = rendered.size();
        rendered.push_back(job);
        // An empty optional never equals an index, so a renderer with nothing set goes straight on
        // to writing. A stop request does not end this call: the job still writes its file.
        if (stopAt == index && stopSource)
            stopSource->request_stop();
        if (failAt == index)
            failure();
        // An ofstream does not create folders, so a file on disk also shows that its folder was
        // there before render was called.
        std::ofstream(job.outputURL) << rawValue(job.format) << ' ' << job.pixelWidth << 'x' << job.pixelHeight;
    }
};

ExportJob job(const fs::path& url, std::int64_t w, std::int64_t h, RasterFormat f = RasterFormat::png)
{
    return ExportJob{"a", f, ExportScale::x1(), w, h, "#FFFFFF", 0.92, url};
}

struct Recorder {
    std::vector<ExportProgress> reports;
    BatchExporter::ProgressCallback callback()
    {
        // The callback holds a pointer to this Recorder, which must stay in place until the run is
        // over.
        return [this](const ExportProgress& p) { reports.push_back(p); };
    }
};

// Counts files and folders at every depth, but not the given folder itself. The iterator does not
// follow links to folders, and it throws if the folder does not exist.
std::size_t entriesUnder(const fs::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(BatchExporter, RendersSmallestAreaFirstAndKeepsPlanOrderOnTies)
{
    test::TempDir tmp;
    const fs::path d = tmp.path();
    const ExportPlan plan{{job(d / "big.png", 96, 96), job(d / "small.png", 24, 24), job(d / "mid.png", 48, 48),
                           job(d / "mid.jpg", 48, 48, RasterFormat::jpg), job(d / "tall.png", 8, 288),
                           job(d / "wide.png", 288, 8)},
                          d};
    FakeRenderer renderer;
    BatchExporter::run(plan, renderer, {});
    std::vector<std::string> order;
    for (const auto& j : renderer.rendered)
        order.push_back(j.outputURL.filename().string());
    // 48 × 48, 8 × 288 and 288 × 8 all cover 2304 pixels: they keep their plan order.
    EXPECT_EQ(order, (std::vector<std::string>{"small.png", "mid.png", "mid.jpg", "tall.png", "wide.png", "big.png"}));
}

TEST(BatchExporter, ReportsBeforeEachJobAndAtTheEnd)
{
    test::TempDir tmp;
    const fs::path d = tmp.path();
    const ExportPlan plan{{job(d / "c.png", 30, 30), job(d / "a.png", 10, 10), job(d / "b.png", 20, 20)}, d};
    FakeRenderer renderer;
    Recorder rec;
    BatchExporter::run(plan, renderer, rec.callback());
    // The first report comes twice, once as the run opens and once before the first job. Both name
    // the job that will run first, jobs[1] with 100 pixels, and not the first in the plan. Three
    // jobs therefore give five reports.
    const std::vector<ExportProgress> expected = {
        {0, 3, plan.jobs[1]}, {0, 3, plan.jobs[1]}, {1, 3, plan.jobs[2]}, {2, 3, plan.jobs[0]}, {3, 3, std::nullopt},
    };
    EXPECT_EQ(rec.reports, expected);
    for (const auto& j : plan.jobs)
        EXPECT_TRUE(fs::exists(j.outputURL));
}

TEST(BatchExporter, EmptyPlanReportsTwiceAndSucceeds)
{
    FakeRenderer renderer;
    Recorder rec;
    BatchExporter::run(ExportPlan{{}, "/nonexistent/never-created"}, renderer, rec.callback());
    ASSERT_EQ(rec.reports.size(), 2u);
    for (const auto& r : rec.reports) {
        EXPECT_EQ(r, (ExportProgress{0, 0, std::nullopt}));
        // 0 of 0 has to give 0, not the NaN of a plain division.
        EXPECT_EQ(r.fraction(), 0.0);
    }
    EXPECT_FALSE(fs::exists("/nonexistent/never-created"));
}

TEST(BatchExporter, CancelledBeforeTheRunCreatesNothing)
{
    test::TempDir tmp;
    const fs::path d = tmp.path() / "out";
    const ExportPlan plan{{job(d / "sub" / "a.png", 10, 10), job(d / "b.png", 20, 20)}, d};
    std::stop_source stop;
    stop.request_stop();
    FakeRenderer renderer;
    Recorder rec;
    try {
        BatchExporter::run(plan, renderer, rec.callback(), stop.get_token());
        ADD_FAILURE() << "not cancelled";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.kind(), ExportError::Kind::cancelled);
    }
    // Only the opening report gets out: the stop is noticed after it, but before the first job is
    // reported and before the destination is made.
    EXPECT_EQ(rec.reports, (std::vector<ExportProgress>{{0, 2, plan.jobs[0]}}));
    EXPECT_TRUE(renderer.rendered.empty());
    EXPECT_FALSE(fs::exists(d));
}

TEST(BatchExporter, CancellationDuringAJobStopsBeforeTheNext)
{
    test::TempDir tmp;
    const fs::path d = tmp.path();
    const ExportPlan plan{{job(d / "a.png", 10, 10), job(d / "b.png", 20, 20), job(d / "c.png", 30, 30)}, d};
    std::stop_source stop;
    FakeRenderer renderer;
    renderer.stopAt = 1;
    renderer.stopSource = &stop;
    Recorder rec;
    try {
        BatchExporter::run(plan, renderer, rec.callback(), stop.get_token());
        ADD_FAILURE() << "not cancelled";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.kind(), ExportError::Kind::cancelled);
    }
    EXPECT_EQ(renderer.rendered.size(), 2u); // the job in progress finishes, the next never starts
    EXPECT_TRUE(fs::exists(d / "b.png"));
    EXPECT_FALSE(fs::exists(d / "c.png"));
    // This is the report made before b.png. No later one counts that job as completed, though its
    // file was written.
    EXPECT_EQ(rec.reports.back(), (ExportProgress{1, 3, plan.jobs[1]}));
}

TEST(BatchExporter, RendererFailuresAreMapped)
{
    struct Case {
        const char* what;
        std::function<void()> failure;
        ExportError::Kind kind;
        std::function<void(const ExportError&, const ExportJob&)> check;
    };
    // Not the path of any job, so the writeFailed row shows that the renderer's own error arrives
    // and is not replaced by one about the job.
    const fs::path someFile = "/tmp/elsewhere.png";
    // An ExportError keeps its kind, while the other two throws become renderFailed. The file
    // error stays available through underlying(), and the int, which has no text of its own, is
    // described as "unknown error".
    const Case cases[] = {
        {"plain file error", [] { throw fs::filesystem_error("open", "/x", std::make_error_code(std::errc::io_error)); },
         ExportError::Kind::renderFailed,
         [](const ExportError& e, const ExportJob& second) {
             EXPECT_EQ(e.job(), second);
             EXPECT_THROW(std::rethrow_exception(e.underlying()), fs::filesystem_error);
             EXPECT_NE(e.underlyingDescription().find("open"), std::string::npos);
         }},
        {"non-standard throw", [] { throw 42; }, ExportError::Kind::renderFailed,
         [](const ExportError& e, const ExportJob&) { EXPECT_EQ(e.underlyingDescription(), "unknown error"); }},
        {"writeFailed", [&] { throw ExportError::writeFailed(someFile, "disk full"); }, ExportError::Kind::writeFailed,
         [&](const ExportError& e, const ExportJob&) {
             EXPECT_EQ(e.url(), someFile);
             EXPECT_EQ(e.underlyingDescription(), "disk full");
         }},
        {"unsupportedFormat", [] { throw ExportError::unsupportedFormat(RasterFormat::webp); },
         ExportError::Kind::unsupportedFormat,
         [](const ExportError& e, const ExportJob&) { EXPECT_EQ(e.format(), RasterFormat::webp); }},
        {"renderer cancelled", [] { throw ExportError::cancelled(); }, ExportError::Kind::cancelled,
         [](const ExportError&, const ExportJob&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        const fs::path d = tmp.path();
        const ExportPlan plan{{job(d / "a.png", 10, 10), job(d / "b.png", 20, 20), job(d / "c.png", 30, 30)}, d};
        FakeRenderer renderer;
        // Areas rise in plan order here, so call 1 is jobs[1], the job handed to check.
        renderer.failAt = 1;
        renderer.failure = c.failure;
        Recorder rec;
        try {
            BatchExporter::run(plan, renderer, rec.callback());
            ADD_FAILURE() << "did not fail";
        } catch (const ExportError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            c.check(e, plan.jobs[1]);
        }
        EXPECT_EQ(renderer.rendered.size(), 2u);
        EXPECT_TRUE(fs::exists(d / "a.png")); // earlier output stays
        EXPECT_EQ(rec.reports.size(), 3u);    // no final report
        EXPECT_EQ(rec.reports.back().completed, 1);
    }
}

TEST(BatchExporter, CreatesMissingFoldersAndUsesExistingOnes)
{
    test::TempDir tmp;
    const fs::path d = tmp.path() / "missing" / "dest";
    fs::create_directories(tmp.path() / "keep");
    std::ofstream(tmp.path() / "keep" / "old.txt") << "x";
    const ExportPlan plan{{job(d / "mipmap-xxhdpi" / "ic_launcher.png", 144, 144), job(d / "flat.png", 48, 48)}, d};
    FakeRenderer renderer;
    BatchExporter::run(plan, renderer, {});
    EXPECT_TRUE(fs::is_regular_file(d / "mipmap-xxhdpi" / "ic_launcher.png"));
    EXPECT_TRUE(fs::is_regular_file(d / "flat.png"));

    // This destination already exists and holds a file: the run must neither fail on it nor empty
    // it.
    const ExportPlan again{{job(tmp.path() / "keep" / "new.png", 4, 4)}, tmp.path() / "keep"};
    BatchExporter::run(again, renderer, {});
    EXPECT_TRUE(fs::exists(tmp.path() / "keep" / "old.txt"));
}

TEST(BatchExporter, FolderThatCannotBeCreatedThrowsTheFileSystemError)
{
    test::TempDir tmp;
    const fs::path d = tmp.path();
    std::ofstream(d / "png") << "a regular file in the way";
    const ExportPlan plan{{job(d / "a.png", 4, 4), job(d / "png" / "b.png", 8, 8)}, d};
    FakeRenderer renderer;
    // Making folders is outside the mapping applied to renderer errors, so the plain
    // filesystem_error comes through.
    EXPECT_THROW(BatchExporter::run(plan, renderer, {}), fs::filesystem_error);
    // a.png with 16 pixels ran before b.png with 64: folders are made as their jobs come up, not
    // all at the start.
    EXPECT_EQ(renderer.rendered.size(), 1u);
}

TEST(BatchExporter, HostileJobsFailBeforeAnythingIsWritten)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // make may also change the disk: the symlink rows create their link inside dest before the run
    // starts.
    struct Case { const char* what; std::function<ExportJob(const fs::path& dest, const fs::path& outside)> make; ExportError::Kind kind; };
    // "a/../../escaped.png" drops a, then dest, and would land beside dest. The NUL row passes the
    // length 11, or the string would end after "/a". In the saturated row the product of the two
    // sides does not fit in 64 bits, so a plain multiplication could not be compared with the area
    // limit.
    const Case cases[] = {
        {"parent escape", [](auto& d, auto&) { return job(d / ".." / "escaped.png", 4, 4); }, ExportError::Kind::writeFailed},
        {"deep parent escape", [](auto& d, auto&) { return job(d / "a" / ".." / ".." / "escaped.png", 4, 4); }, ExportError::Kind::writeFailed},
        {"absolute elsewhere", [](auto&, auto& o) { return job(o / "escaped.png", 4, 4); }, ExportError::Kind::writeFailed},
        {"destination itself", [](auto& d, auto&) { return job(d, 4, 4); }, ExportError::Kind::writeFailed},
        {"empty file name", [](auto& d, auto&) { return job(d.string() + "/", 4, 4); }, ExportError::Kind::writeFailed},
        {"dot", [](auto& d, auto&) { return job(d / "sub" / ".", 4, 4); }, ExportError::Kind::writeFailed},
        {"NUL", [](auto& d, auto&) { return job(fs::path(d.string() + std::string("/a\0/../../x", 11)), 4, 4); }, ExportError::Kind::writeFailed},
        {"symlinked folder", [](auto& d, auto& o) { fs::create_directory_symlink(o, d / "link"); return job(d / "link" / "x.png", 4, 4); }, ExportError::Kind::writeFailed},
        {"symlinked file", [](auto& d, auto& o) { fs::create_symlink(o / "victim.txt", d / "x.png"); return job(d / "x.png", 4, 4); }, ExportError::Kind::writeFailed},
        {"too wide", [](auto& d, auto&) { return job(d / "x.png", kMaxExportPixelSide + 1, 1); }, ExportError::Kind::renderFailed},
        {"too tall", [](auto& d, auto&) { return job(d / "x.png", 1, kMaxExportPixelSide + 1); }, ExportError::Kind::renderFailed},
        {"too many pixels", [](auto& d, auto&) { return job(d / "x.png", 9000, 9000); }, ExportError::Kind::renderFailed},
        {"saturated", [](auto& d, auto&) { return job(d / "x.png", kMax, kMax); }, ExportError::Kind::renderFailed},
        {"negative", [](auto& d, auto&) { return job(d / "x.png", -5, 10); }, ExportError::Kind::renderFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        const fs::path dest = tmp.path() / "dest";
        const fs::path outside = tmp.path() / "outside";
        fs::create_directories(dest);
        fs::create_directories(outside);
        std::ofstream(outside / "victim.txt") << "keep me";
        // A valid job stands ahead of the hostile one. If jobs were checked only as their turn
        // came, fine.png could be written before the refusal.
        const ExportPlan plan{{job(dest / "fine.png", 4, 4), c.make(dest, outside)}, dest};
        FakeRenderer renderer;
        Recorder rec;
        try {
            BatchExporter::run(plan, renderer, rec.callback());
            ADD_FAILURE() << "ran";
        } catch (const ExportError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.description();
            EXPECT_FALSE(e.description().empty());
        }
        EXPECT_TRUE(renderer.rendered.empty());
        // Not even the opening report is sent, unlike in a cancelled run, so the check of the jobs
        // comes before it.
        EXPECT_TRUE(rec.reports.empty());
        EXPECT_EQ(test::readFile(outside / "victim.txt"), "keep me");
        EXPECT_EQ(entriesUnder(outside), 1u);
        EXPECT_FALSE(fs::exists(tmp.path() / "escaped.png"));
        EXPECT_FALSE(fs::exists(dest / "fine.png"));
    }
}

TEST(BatchExporter, LimitsThemselvesAreAllowed)
{
    // A false result means no objection. The division rounds down, so the area is at most the
    // limit.
    EXPECT_FALSE(BatchExporter::checkJob(job("/d/a.png", kMaxExportPixelSide, kMaxExportPixelArea / kMaxExportPixelSide), "/d"));
    EXPECT_FALSE(BatchExporter::checkJob(job("/d/a.png", 0, 0), "/d"));
    EXPECT_FALSE(BatchExporter::checkJob(job("/d/sub/a.png", 1, 1), "/d/"));
    // The destination may itself contain "..", as long as the job stays below it.
    EXPECT_FALSE(BatchExporter::checkJob(job("/x/../d/a.png", 1, 1), "/x/../d"));
}

TEST(BatchExporter, PlansFromHostilePresetsOrNamesNeverLeaveTheDestination)
{
    struct Case { const char* what; std::string basename; std::function<void(ExportPreset&)> change; };
    // The two rows that plant a folder also switch to perScale. A factor of 1e6 on a 24 by 24 size
    // asks for 24 million pixels a side.
    const Case cases[] = {
        {"base name climbs", "../../escaped", [](ExportPreset&) {}},
        {"absolute base name", "/tmp/escaped", [](ExportPreset& p) { p.nameTemplate.pattern = "{basename}"; }},
        {"template climbs", "a", [](ExportPreset& p) { p.nameTemplate.pattern = "../{basename}.{ext}"; }},
        {"label climbs", "a", [](ExportPreset& p) { p.scales = {{1, "../../x", std::nullopt}}; }},
        {"label is ..", "a", [](ExportPreset& p) { p.scales = {{1, "..", std::nullopt}}; p.nameTemplate.pattern = "{scaleLabel}"; }},
        {"folder is ..", "a", [](ExportPreset& p) { p.scales = {{1, "1x", ".."}}; p.outputStructure = OutputStructure::perScale; }},
        {"absolute folder", "a", [](ExportPreset& p) { p.scales = {{1, "1x", "/tmp"}}; p.outputStructure = OutputStructure::perScale; }},
        {"empty name", "", [](ExportPreset& p) { p.nameTemplate.pattern = "{basename}"; }},
        {"huge factor", "a", [](ExportPreset& p) { p.scales = {{1e6, "big", std::nullopt}}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        // Three folders deep and not created, so "../../escaped" would land in tmp/a, still under
        // tmp, where the count at the end would find it.
        const fs::path dest = tmp.path() / "a" / "b" / "dest";
        ExportPreset preset = ExportPreset::builtinWeb();
        c.change(preset);
        // Called outside EXPECT_THROW: planning accepts these inputs, and the refusal has to come
        // from run.
        const ExportPlan plan = ExportPlanner::plan(c.basename, {24, 24}, preset, dest);
        FakeRenderer renderer;
        EXPECT_THROW(BatchExporter::run(plan, renderer, {}), ExportError);
        EXPECT_TRUE(renderer.rendered.empty());
        EXPECT_EQ(entriesUnder(tmp.path()), 0u); // not even the destination was made
    }
}

TEST(BatchExporter, RunsOnAWorkerAndStopsWhenAskedFromAnotherThread)
{
    // A renderer that waits for the test thread, as the real one waits for the GUI thread.
    struct GatedRenderer : ExportRenderer {
        std::promise<void> firstStarted;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Needs no atomic: the worker writes it, and the test reads it only after receiving the
        // outcome.
        int calls = 0;
        void render(const ExportJob&, std::stop_token) override
        {
            // Only the first call signals and waits. A promise can be set just once, so a second
            // set_value would throw, where a second call should simply be counted.
            if (++calls == 1) {
                firstStarted.set_value();
                released.wait();
            }
        }
    } renderer;

    test::TempDir tmp;
    const fs::path d = tmp.path();
    const ExportPlan plan{{job(d / "a.png", 1, 1), job(d / "b.png", 2, 2)}, d};
    std::atomic<int> reports{0};
    // Carries the exception to the test thread; one that left the worker's function would end the
    // program.
    std::promise<std::exception_ptr> outcome;
    // jthread passes in the token that its request_stop acts on. The worker is declared after
    // everything it refers to, so it is joined before any of that is destroyed.
    std::jthread worker([&](std::stop_token stop) {
        try {
            BatchExporter::run(plan, renderer, [&](const ExportProgress&) { ++reports; }, stop);
            outcome.set_value(nullptr);
        } catch (...) {
            outcome.set_value(std::current_exception());
        }
    });
    // The order of these three steps matters. A stop before the first job starts would end the run
    // with no call, and a release before the stop could let the second job begin.
    renderer.firstStarted.get_future().wait();
    worker.request_stop();
    renderer.release.set_value();
    const std::exception_ptr error = outcome.get_future().get();
    // A null pointer means the run ended normally, and rethrow_exception must not be given one.
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& e) {
        EXPECT_EQ(e.kind(), ExportError::Kind::cancelled);
    }
    EXPECT_EQ(renderer.calls, 1);
    // The opening report and the one before a.png.
    EXPECT_EQ(reports.load(), 2);
}

// Hostile inputs through every entry point that reads outside data: each must end in a
// clean error or a correct result within a time and memory bound. Every case runs in a
// child process of its own (so a crash, a hang or a memory blow-up is one failed row, and
// its peak memory is its own); the suite prints a table of outcomes, times and peaks.
#include "hostile_inputs.h"

#include "../assistant/engine/fake_transport.h"
#include "../assistant/engine/loopback_server.h"
#include "assistant/engine/chat_client.h"
#include "assistant/engine/dispatcher.h"
#include "assistant/engine/json_value.h"
#include "base/error_text.h"
#include "codegen/codegen_engine.h"
#include "codegen/dtcg_importer.h"
#include "document/palette_scanner.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "export/export_preset.h"
#include "export/native_export_renderer.h"
#include "geometry/shape_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norv::hostile {
namespace {

namespace fs = std::filesystem;

// Generous bounds: a case far beyond them is stuck or unbounded, not merely slow. Time is
// the case's own CPU time, which a slow machine does not stretch and a busy one stretches
// only so far: sharing cores and caches with a full test run made one case take 2.8 times
// its CPU time alone, and the heaviest (24 s alone) pass a minute. The wall-clock bound
// only stops a case that waits on nothing, far beyond any working case.
constexpr int kCPULimitSeconds = 150;
constexpr int kStuckLimitSeconds = 400;
constexpr long kMemoryLimitMiB = 3072;

// This process's CPU time and that of the helper processes it has waited for (the native
// rasteriser's workers, which carry bounds of their own).
double cpuSeconds()
{
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

// What an entry point made of an input: a result, a clean error, or a wrong result.
struct Outcome {
    enum class Kind { result, error, wrong } kind = Kind::result;
    std::string text;
};

Outcome result(std::string text) { return {Outcome::Kind::result, std::move(text)}; }
Outcome wrong(std::string text) { return {Outcome::Kind::wrong, std::move(text)}; }

bool finiteShape(const DrawableShape& s)
{
    auto ok = [](double v) { return std::isfinite(v); };
    for (const auto& c : s.commands)
        for (double v : c.v)
            if (!ok(v))
                return false;
    return ok(s.strokeWidth) && ok(s.fillOpacity) && ok(s.strokeOpacity);
}

// A scratch folder with a sibling that must stay empty: writes that escape land there.
struct Sandbox {
    fs::path root = fs::temp_directory_path() / ("norv-hostile-" + std::to_string(::getpid()));
    fs::path destination = root / "dest";
    fs::path outside = root / "outside";
    Sandbox()
    {
        fs::remove_all(root);
        fs::create_directories(destination);
        fs::create_directories(outside);
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Every regular file under root that is not under destination.
    std::vector<std::string> strays() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) {
                const auto rel = e.path().lexically_relative(destination);
                if (rel.empty() || *rel.begin() == "..")
                    out.push_back(e.path().string());
            }
        return out;
    }
};

using Entry = std::function<Outcome(const std::string& input)>;

// ---- entry points over SVG text -------------------------------------------------------

Outcome parseEntry(const std::string& text)
{
    SVGDocument doc = SVGParser().parse(text);
    std::size_t elements = 0;
    doc.root->walkElements([&](SVGElement&) { ++elements; });
    return result(std::to_string(elements) + " elements");
}

Outcome sourceTreeEntry(const std::string& text)
{
    const SVGTreeResult tree = SVGTreeBuilder().build(text);
    return result(std::string(tree.root ? "tree" : "no root") + ", " + std::to_string(tree.errors.size()) + " errors");
}

Outcome paletteEntry(const std::string& text)
{
    return result(std::to_string(SVGPaletteScanner::scan(text).size()) + " colours");
}

Outcome tierAEntry(const std::string& text)
{
    SVGProcessing processing;
    processing.optimize = true;
    const std::string out = processSVG(text, processing);
    if (out.find("root:") != std::string::npos)
        return wrong("an external entity was read");
    if (out.find("evil.test") != std::string::npos || out.find("pwned") != std::string::npos)
        return wrong("a declared default was written as an attribute");
    return result(std::to_string(out.size()) + " bytes");
}

Outcome exportPlanEntry(const std::string& text)
{
    const SVGDocument doc = SVGParser().parse(text);
    const auto box = doc.resolvedViewBox();
    const ExportSize size{box ? box->width : 24, box ? box->height : 24};
    std::size_t jobs = 0, refused = 0;
    for (const ExportPreset& preset : ExportPreset::builtins()) {
        const ExportPlan plan = ExportPlanner::plan("icon", size, preset, "/tmp/norv-dest", [](std::string_view) {});
        for (const ExportJob& job : plan.jobs) {
            ++jobs;
            const bool tooBig = job.pixelWidth < 1 || job.pixelHeight < 1 || job.pixelWidth > kMaxExportPixelSide
                || job.pixelHeight > kMaxExportPixelSide;
            const bool refusedJob = BatchExporter::checkJob(job, plan.destination).has_value();
            refused += refusedJob;
            if (tooBig && !refusedJob)
                return wrong("a " + std::to_string(job.pixelWidth) + " px job would be rendered");
        }
    }
    return result(std::to_string(jobs) + " jobs, " + std::to_string(refused) + " refused");
}

Outcome walkerEntry(const std::string& text)
{
    const SVGDocument doc = SVGParser().parse(text);
    const auto walked = ShapeWalker::shapesWithWarnings(doc);
    for (const auto& shape : walked.shapes)
        if (!finiteShape(shape))
            return wrong("a shape carries a number that is not finite");
    return result(std::to_string(walked.shapes.size()) + " shapes");
}

// The native rasteriser (librsvg in its worker process, given the document as it is, not
// routed): an icon-sized PNG and one at the export's longest side, each whole or not
// written at all.
Outcome nativeRasterEntry(const std::string& text)
{
    Sandbox sandbox;
    NativeExportRenderer renderer(std::make_shared<RasterWorkerPool>());
    std::vector<ExportJob> jobs(2);
    jobs[0].pixelWidth = jobs[0].pixelHeight = 256;
    jobs[1].pixelWidth = kMaxExportPixelSide;
    jobs[1].pixelHeight = 64;
    jobs[0].outputURL = sandbox.destination / "icon.png";
    jobs[1].outputURL = sandbox.destination / "wide.png";
    std::string outcome;
    int written = 0;
    try {
        renderer.load(text);
        for (const ExportJob& job : jobs) {
            renderer.render(job, {});
            ++written;
        }
        outcome = std::to_string(written) + " PNG files drawn";
    } catch (const DescribedError& e) {
        outcome = "error: " + e.userText();
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(sandbox.destination)) {
        if (e.path().filename().string().rfind(".norv-", 0) == 0)
            return wrong("a temporary was left: " + e.path().string());
        ++files;
    }
    if (files != static_cast<std::size_t>(written))
        return wrong(std::to_string(files) + " files for " + std::to_string(written) + " written");
    return written == 2 ? result(outcome) : Outcome{Outcome::Kind::error, outcome};
}

const std::vector<CodegenTargetKind>& allTargets()
{
    static const std::vector<CodegenTargetKind> kinds = {
        CodegenTargetKind::cssVarSVG,   CodegenTargetKind::reactTSX,     CodegenTargetKind::reactNative,
        CodegenTargetKind::vueSFC,      CodegenTargetKind::flutter,      CodegenTargetKind::swiftUIAsset,
        CodegenTargetKind::swiftUIPath, CodegenTargetKind::sfSymbol,     CodegenTargetKind::compose,
        CodegenTargetKind::androidVD,   CodegenTargetKind::dtcgTokens,
    };
    return kinds;
}

Outcome codegenEntry(const std::string& text)
{
    auto doc = std::make_shared<SVGDocument>(SVGParser().parse(text));
    const auto outputs = CodegenEngine().preview({{"icon", doc}}, allTargets(), {}, std::nullopt, false).outputs;
    std::size_t bytes = 0;
    for (const auto& o : outputs) {
        bytes += o.contents.size();
        static const std::regex nonFinite(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))", std::regex::icase);
        // Markup targets (SVG, JSX, Vue) carry the source's attribute text as written; the
        // drawing targets' numbers come from the walker and must all be finite.
        const auto& path = o.relativePath;
        const bool drawn = path.ends_with(".kt") || path.ends_with(".swift") || path.ends_with(".dart")
            || path.ends_with(".xml");
        if (drawn && std::regex_search(o.contents, nonFinite))
            return wrong(o.relativePath + " holds a number that is not finite");
        if (o.contents.find("root:") != std::string::npos)
            return wrong("an external entity was read");
    }
    return result(std::to_string(outputs.size()) + " files, " + std::to_string(bytes) + " bytes");
}

Outcome dispatcherEntry(const std::string& text)
{
    std::optional<SVGDocument> start;
    try {
        start = SVGParser().parse(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h4v4z" fill="#ff0000"/></svg>)");
    } catch (...) {
    }
    AIToolDispatcher dispatcher(std::move(start), {{"#ff0000", std::nullopt, std::nullopt, 1}}, false);
    std::string arguments;
    try {
        arguments = AIJSON::object({{"svg_text", AIJSON::string(text)}}).jsonString();
    } catch (const AIJSONError&) {
        arguments = "{\"svg_text\":\"\"}";
    }
    const auto results = dispatcher.dispatch({{"c1", AIToolName::applyFullSVG, arguments},
                                              {"c2", AIToolName::recolorPalette, R"({"mappings":[{"source_hex":"#ff0000","target_hex":"#00ff00"}]})"}});
    std::string out;
    for (const auto& r : results)
        out += (r.ok ? "ok" : r.summary.substr(0, 40)) + std::string("; ");
    return result(out);
}

// ---- entry points over JSON text -------------------------------------------------------

Outcome dtcgEntry(const std::string& text)
{
    const auto tokens = DTCGImporter::parse(text);
    return result(std::to_string(tokens.size()) + " tokens");
}

Outcome jsonEntry(const std::string& text)
{
    const AIJSON value = AIJSON::decode(text);
    try {
        return result(std::to_string(value.jsonString().size()) + " bytes written back");
    } catch (const AIJSONError& e) {
        return {Outcome::Kind::error, e.description()};
    }
}

// Token names, a catalog name and a base name that look like paths: generated files stay
// inside the destination, or the run refuses.
Outcome codegenNamesEntry(const std::string& text)
{
    Sandbox sandbox;
    CodegenTokenMap tokens;
    try {
        tokens = DTCGImporter::parse(text);
    } catch (const DTCGImporter::ImportError&) {
    }
    tokens["#123456"] = "../../outside/x";
    CodegenOptions options;
    options.colorMode = CodegenColorMode::tokenBound;
    options.tokenMap = tokens;
    options.assetCatalogName = "../outside/Catalog";
    options.cssVarPrefix = "../../";
    auto doc = std::make_shared<SVGDocument>(SVGParser().parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h4v4z" fill="#123456"/></svg>)"));
    std::string outcome;
    try {
        const auto report = CodegenEngine().run({{"../outside/icon", doc}, {"/abs/icon", doc}}, allTargets(), options,
                                                sandbox.destination, std::nullopt, false);
        outcome = std::to_string(report.filesWritten) + " files written";
    } catch (const DescribedError& e) {
        outcome = "error: " + e.userText();
    } catch (const fs::filesystem_error& e) {
        outcome = std::string("error: ") + e.what();
    }
    if (const auto strays = sandbox.strays(); !strays.empty())
        return wrong("wrote outside the destination: " + strays.front());
    return result(outcome.substr(0, 60));
}

// Presets whose names, labels, folders and template try to leave the destination or ask
// for huge images: every such preset reports a problem, and no planned job that would
// leave the destination or exceed the pixel bounds passes the runner's check.
Outcome presetEscapesEntry(const std::string&)
{
    std::vector<ExportPreset> presets;
    auto add = [&](std::function<void(ExportPreset&)> change) {
        ExportPreset p = ExportPreset::builtinWeb();
        p.isBuiltin = false;
        p.name = "Hostile";
        change(p);
        presets.push_back(p);
    };
    add([](ExportPreset& p) { p.nameTemplate.pattern = "../../outside/{basename}.{ext}"; });
    add([](ExportPreset& p) { p.nameTemplate.pattern = "/tmp/{basename}"; });
    add([](ExportPreset& p) { p.nameTemplate.pattern = "{scaleLabel}"; p.scales[0].label = ""; });
    add([](ExportPreset& p) { p.scales[0].label = "../../x"; });
    add([](ExportPreset& p) {
        p.outputStructure = OutputStructure::perScale;
        p.scales[0].folderName = "..";
    });
    add([](ExportPreset& p) { p.scales[0].factor = 1e300; });
    add([](ExportPreset& p) { p.baseSize = BaseSize::fixed(std::int64_t{1} << 62); });
    add([](ExportPreset& p) { p.scales.assign(100'000, ExportScale::x1()); });
    std::size_t jobs = 0;
    for (const auto& p : presets) {
        if (p.problems().empty())
            return wrong("a hostile preset reports no problem: " + p.nameTemplate.pattern);
        const ExportPlan plan = ExportPlanner::plan("icon", {24, 24}, p, "/tmp/norv-dest/out", [](std::string_view) {});
        for (const auto& job : plan.jobs) {
            ++jobs;
            const auto rel = job.outputURL.lexically_normal().lexically_relative(plan.destination);
            const bool escapes = rel.empty() || *rel.begin() == ".." || job.outputURL.filename().empty();
            const bool huge = job.pixelWidth > kMaxExportPixelSide || job.pixelHeight > kMaxExportPixelSide;
            if ((escapes || huge) && !BatchExporter::checkJob(job, plan.destination))
                return wrong("job " + job.outputURL.string() + " passes the runner's check");
        }
    }
    return result(std::to_string(presets.size()) + " presets refused, " + std::to_string(jobs) + " jobs checked");
}

// ---- the assistant's streamed replies ----------------------------------------------------

AIProvider testProvider()
{
    return AIProvider{AIProviderID{}, "P", AIProviderKind::openAICompat, "https://api.example.test/v1", "m", "ai.a"};
}

// A rate-limited reply asking for a wait of 1e9 seconds: the wait is capped and the stream
// goes on.
Outcome retryAfterEntry(const std::string& text)
{
    auto transport = std::make_shared<test::FakeTransport>(true);
    transport->queueStatus(429, text);
    transport->queueStream({{R"(data: {"choices":[{"delta":{"content":"ok"}}]})", "data: [DONE]"}, nullptr});
    std::vector<std::chrono::nanoseconds> waits;
    OpenAICompatClient client(testProvider(), "k", transport, [&waits](std::chrono::nanoseconds d, std::stop_token) {
        waits.push_back(d);
        return true;
    });
    auto stream = client.stream({AIMessage{AIRole::user, "hi"}}, {});
    const auto events = test::collectEvents(stream);
    if (waits.size() != 1 || waits[0] > std::chrono::hours(24) || waits[0] < std::chrono::nanoseconds(0))
        return wrong("the wait was not bounded to a day");
    if (events.empty() || !std::holds_alternative<AIStreamEvents::Finished>(events.back()))
        return wrong("the stream did not finish");
    return result("waited " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waits[0]).count()) + " s");
}

// A streamed reply of 100 MB from a server on this machine: refused like a whole reply
// over its cap, having held no more than the cap.
Outcome hugeStreamEntry(const std::string&)
{
    const std::string line = R"(data: {"choices":[{"delta":{"content":")" + std::string(1024 * 1024, 'x') + "\"}}]}\n\n";
    test::LoopbackServer server([&line](const test::ReceivedRequest&, test::Connection& c) {
        c.startChunked(200);
        for (int i = 0; i < 100; ++i)
            c.chunk(line);
        c.chunk("data: [DONE]\n\n");
        c.endChunks();
    });
    AIProvider provider = testProvider();
    provider.endpoint = server.url("/v1");
    OpenAICompatClient client(provider, "k", std::make_shared<CurlHTTPTransport>());
    auto stream = client.stream({AIMessage{AIRole::user, "hi"}}, {});
    std::size_t received = 0;
    std::string ending = "finished";
    try {
        while (auto e = stream.next())
            if (auto* d = std::get_if<AIStreamEvents::ContentDelta>(&*e))
                received += d->text.size();
    } catch (const DescribedError& e) {
        ending = "error: " + e.userText();
    }
    if (received > CurlHTTPTransport::kMaxBodyBytes || ending == "finished")
        return wrong(std::to_string(received >> 20) + " MiB accepted");
    return {Outcome::Kind::error, std::to_string(received >> 20) + " MiB, then " + ending};
}

// ---- the table -------------------------------------------------------------------------

struct Case {
    std::string input;
    std::string entry;
    Entry run;
    // Why this case is known to fail today, or empty.
    std::string expectedFailure;
};

struct Row {
    std::string input, entry, verdict, outcome;
    double seconds = 0;
    long peakMiB = 0;
};

// Runs one case in a child process: its outcome, CPU time and peak resident memory.
Row runIsolated(const Case& c)
{
    Row row{c.input, c.entry, "", "", 0, 0};
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A hard ceiling keeps a runaway case from taking the machine down with it.
        rlimit limit{static_cast<rlim_t>(kMemoryLimitMiB + 1024) << 20, static_cast<rlim_t>(kMemoryLimitMiB + 1024) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        std::string report;
        try {
            const std::string input = c.input == "-" ? std::string() : make(c.input);
            // The CPU bound starts after the input is made: SIGXCPU at the limit (no core
            // file), SIGKILL a little later.
            const double start = cpuSeconds();
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const auto cpuLimit = static_cast<rlim_t>(start) + 1 + kCPULimitSeconds;
            const rlimit cpu{cpuLimit, cpuLimit + 5};
            ::setrlimit(RLIMIT_CPU, &cpu);
            Outcome outcome;
            try {
                outcome = c.run(input);
            } catch (const DescribedError& e) {
                outcome = {Outcome::Kind::error, e.userText()};
            }
            const double seconds = cpuSeconds() - start;
            const char* kind = outcome.kind == Outcome::Kind::result ? "result" : outcome.kind == Outcome::Kind::error ? "error" : "WRONG";
            std::string text = outcome.text.substr(0, 70);
            for (char& ch : text)
                if (ch == '\n' || ch == '\t' || ch == '|')
                    ch = ' ';
            report = std::string(kind) + "\t" + std::to_string(seconds) + "\t" + text;
        } catch (const std::bad_alloc&) {
            report = "OOM\t0\tout of memory";
        } catch (const std::exception& e) {
            report = std::string("THREW\t0\t") + e.what();
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStuckLimitSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    row.peakMiB = usage.ru_maxrss / 1024;
    if (timedOut) {
        row.verdict = "STUCK";
        row.outcome = "killed after " + std::to_string(kStuckLimitSeconds) + " s without a result";
    } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL) &&
               static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) >= kCPULimitSeconds) {
        row.verdict = "TIMEOUT";
        row.seconds = kCPULimitSeconds;
        row.outcome = "stopped after " + std::to_string(kCPULimitSeconds) + " s of CPU";
    } else if (!WIFEXITED(status) || report.empty()) {
        row.verdict = "CRASH";
        row.outcome = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "no report";
    } else {
        const auto t1 = report.find('\t'), t2 = report.find('\t', t1 + 1);
        row.verdict = report.substr(0, t1);
        row.seconds = std::stod(report.substr(t1 + 1, t2 - t1 - 1));
        row.outcome = report.substr(t2 + 1);
        if (row.peakMiB > kMemoryLimitMiB)
            row.verdict = "MEMORY";
    }
    return row;
}

bool passed(const Row& row) { return row.verdict == "result" || row.verdict == "error"; }

std::vector<Case> cases()
{
    std::vector<Case> out;
    const std::vector<std::pair<std::string, Entry>> svgEntries = {
        {"parse", parseEntry},         {"source tree", sourceTreeEntry}, {"palette scan", paletteEntry},
        {"Tier A", tierAEntry},        {"export plan", exportPlanEntry}, {"shape walker", walkerEntry},
        {"code generation", codegenEntry}, {"assistant tools", dispatcherEntry}, {"native raster", nativeRasterEntry},
    };
    // Known faults still being mended elsewhere, by input and entry point, with the reason
    // (a case listed here is reported as xfail or xpass and does not fail the suite).
    const std::map<std::pair<std::string, std::string>, std::string> known = {};
    for (const auto& input : svgInputs())
        for (const auto& [entry, run] : svgEntries) {
            auto it = known.find({input.name, entry});
            out.push_back({input.name, entry, run, it == known.end() ? "" : it->second});
        }
    for (const auto& input : jsonInputs()) {
        if (input.name == "retry_after 1e9")
            continue;
        out.push_back({input.name, "token import", dtcgEntry, ""});
        out.push_back({input.name, "JSON value", jsonEntry, ""});
    }
    out.push_back({"path-like token names", "code generation names", codegenNamesEntry, ""});
    out.push_back({"-", "preset path escapes", presetEscapesEntry, ""});
    out.push_back({"retry_after 1e9", "assistant stream", retryAfterEntry, ""});
    out.push_back({"-", "100 MB streamed reply", hugeStreamEntry, ""});
    return out;
}

// One test per entry point, so the runner spreads them over the cores; each prints its
// rows of the table.
class HostileEntry : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileEntry, EveryInputEndsCleanlyWithinBounds)
{
    const char* only = std::getenv("NORV_HOSTILE_ONLY"); // a substring of input or entry
    std::vector<std::string> failures;
    int ran = 0;
    for (const Case& c : cases()) {
        if (c.entry != GetParam())
            continue;
        ++ran;
        if (only && (c.input + " " + c.entry).find(only) == std::string::npos)
            continue;
        Row row = runIsolated(c);
        const bool ok = passed(row);
        if (!c.expectedFailure.empty())
            row.verdict = ok ? "xpass " + row.verdict : "xfail " + row.verdict;
        else if (!ok)
            failures.push_back(c.input + " / " + c.entry + ": " + row.verdict + " " + row.outcome);
        std::printf("| %s | %s | %s | %s | %.2f | %ld |\n", row.input.c_str(), row.entry.c_str(), row.verdict.c_str(),
                    row.outcome.c_str(), row.seconds, row.peakMiB);
        std::fflush(stdout);
    }
    EXPECT_GT(ran, 0) << "no case reaches " << GetParam();
    for (const auto& f : failures)
        ADD_FAILURE() << f;
}

std::vector<std::string> entryPoints()
{
    std::vector<std::string> out;
    for (const Case& c : cases())
        if (std::find(out.begin(), out.end(), c.entry) == out.end())
            out.push_back(c.entry);
    return out;
}

INSTANTIATE_TEST_SUITE_P(HostileInputs, HostileEntry, ::testing::ValuesIn(entryPoints()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char ch : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) {
                                     name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
                                     upper = false;
                                 } else {
                                     upper = true;
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace norv::hostile

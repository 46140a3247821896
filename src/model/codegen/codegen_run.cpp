#include "model/codegen/codegen_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/error_text.h"
#include "base/parallel_for.h"
#include "document/canon_hex.h"
#include "document/color_math.h"
#include "document/svg_parser.h"

namespace norv::CodegenRun {

namespace {

std::optional<std::shared_ptr<SVGDocument>> parsed(const std::string& text)
{
    try {
        return std::make_shared<SVGDocument>(SVGParser().parse(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text with the mappings (and the optimizer) applied; the text itself when it does not
// parse, so that the parse after it counts it as skipped.
std::string processed(const std::string& text, const SVGProcessing& processing)
{
    try {
        return processSVG(text, processing);
    } catch (const std::exception&) {
        return text;
    }
}

std::string folderName(const std::filesystem::path& folder)
{
    std::filesystem::path normal = folder.lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    return normal.filename().string();
}

// One set of jobs: the plain one (folderName empty) or a theme variant's.
struct JobSet {
    std::vector<CodegenJob> jobs;
    CodegenTokenMap tokenMap;
    std::string folderName;
};

// " · removed: clip path ×1 (not supported by Jetpack Compose, Android Vector Drawable; in
// star) and 2 more losses": the first loss of the run named, the rest counted.
std::string lossSuffix(const std::vector<CodegenWarning>& losses)
{
    const std::vector<std::string> lines = describeWarnings(losses);
    if (lines.empty())
        return {};
    std::string text = " \xC2\xB7 " + lines.front();
    if (lines.size() == 2)
        text += " and 1 more loss";
    else if (lines.size() > 2)
        text += " and " + std::to_string(lines.size() - 1) + " more losses";
    return text;
}

std::string conflictToast(const CodegenError& error)
{
    const auto& paths = error.paths();
    std::string listed;
    for (std::size_t i = 0; i < paths.size() && i < 3; ++i)
        listed += (i ? ", " : "") + paths[i];
    return "Codegen refused: " + std::to_string(paths.size()) + " hand-written file(s) at destination (" + listed +
           "). Remove them or pick another folder.";
}

} // namespace

RemapTable themeRemapTable(const std::vector<PaletteEntry>& entries, const QStringList& themeColors)
{
    RemapTable table;
    if (themeColors.isEmpty())
        return table;
    std::vector<std::string> candidates;
    candidates.reserve(static_cast<std::size_t>(themeColors.size()));
    for (const QString& color : themeColors)
        candidates.push_back(color.toStdString());
    for (const PaletteEntry& entry : entries) {
        const auto nearest = ColorMath::nearest(entry.source.toStdString(), candidates);
        if (!nearest)
            continue;
        for (const QString& color : PaletteLogic::entryColors(entry))
            if (const auto key = CanonHex::canonical(color.toStdString()))
                table[*key] = *nearest;
    }
    return table;
}

Plan plan(const Request& request, std::stop_token stop)
{
    Plan result;
    // Each source is processed and parsed on its own, on several cores; jobs keep the
    // sources' order.
    const std::size_t count = request.sources.size();
    std::vector<std::string> texts(count);
    std::vector<std::optional<std::shared_ptr<SVGDocument>>> documents(count);
    parallelFor(count, [&](std::size_t i) {
        if (stop.stop_requested())
            return;
        texts[i] = processed(request.sources[i].svg, request.processing);
        documents[i] = parsed(texts[i]);
    });
    if (stop.stop_requested()) {
        result.stopped = true;
        return result;
    }
    std::vector<CodegenJob>& jobs = result.jobs;
    for (std::size_t i = 0; i < count; ++i) {
        if (documents[i])
            jobs.push_back({request.sources[i].basename, std::move(*documents[i])});
        else
            ++result.skipped;
    }
    if (jobs.empty()) {
        result.failure = "Codegen failed: no files parsed (" + std::to_string(result.skipped) + " skipped)";
        return result;
    }

    std::vector<JobSet> sets;
    if (request.themes.empty()) {
        sets.push_back({jobs, request.tokenMap, {}});
    } else {
        // A variant recolours the palette's own colours, not the user's targets: the theme
        // goes onto the source text (optimized as asked), as the image exports of the variant
        // do. A theme that changes nothing leaves the text as the user mapped it.
        std::vector<std::string> unmapped;
        for (const Source& source : request.sources)
            unmapped.push_back(processed(
                source.svg, SVGProcessing{{}, request.processing.optimize, request.processing.decimalPrecision}));
        for (const ThemeSet& theme : request.themes) {
            JobSet set{{}, theme.tokenMap, theme.folderName};
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::string themed =
                    theme.table.empty() ? texts[i] : processed(unmapped[i], SVGProcessing{theme.table, false, 3});
                if (auto document = parsed(themed))
                    set.jobs.push_back({request.sources[i].basename, std::move(*document)});
            }
            if (!set.jobs.empty())
                sets.push_back(std::move(set));
        }
    }

    const CodegenEngine engine;
    for (const JobSet& set : sets) {
        if (stop.stop_requested()) {
            result.stopped = true;
            return result;
        }
        try {
            auto generated = engine.preview(set.jobs, request.preset.targets, request.preset.options(set.tokenMap),
                                            request.preset, true);
            for (auto& refusal : generated.failures)
                result.refused.push_back(std::move(refusal));
            // Theme variants recolour the same drawings: their losses are the first set's.
            if (result.sets.empty())
                result.losses = std::move(generated.warnings);
            const bool inFolder = !set.folderName.empty();
            result.sets.push_back({inFolder ? request.destination / set.folderName : request.destination,
                                   inFolder ? set.folderName + "/" : std::string(), std::move(generated.outputs)});
        } catch (const CodegenError& error) {
            result.failure = "Codegen failed: " + error.userText();
            return result;
        } catch (...) {
            result.failure = "Codegen failed: " + errorText(std::current_exception());
            return result;
        }
    }
    return result;
}

void sortByPath(std::vector<CodegenOutput>& outputs)
{
    // UTF-8 byte order is code point order.
    std::stable_sort(outputs.begin(), outputs.end(), [](const CodegenOutput& a, const CodegenOutput& b) {
        return std::lexicographical_compare(a.relativePath.begin(), a.relativePath.end(), b.relativePath.begin(),
                                            b.relativePath.end(), [](char x, char y) {
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    });
}

Preview preview(const Request& request, std::stop_token stop)
{
    Preview result;
    Plan planned = plan(request, stop);
    for (const CodegenError& refusal : planned.refused)
        result.problems.push_back("Preview failed: " + refusal.userText());
    result.losses = std::move(planned.losses);
    const bool compare = !request.destination.empty();
    if (compare)
        result.comparison.emplace();
    for (PlannedSet& set : planned.sets) {
        if (compare) {
            // What keeps the run from writing anything (a hand-written file, a name the file
            // system cannot hold) is said as the run would say it.
            try {
                CodegenEngine::check(set.outputs, set.folder);
            } catch (const CodegenError& error) {
                result.problems.push_back(error.kind() == CodegenError::Kind::overwriteConflict
                                              ? conflictToast(error)
                                              : "Codegen failed: " + error.userText());
            }
            // What lies in the destination beyond these files is no concern of the run.
            const CodegenEngine::DiffReport diff = CodegenEngine::diff(set.folder, set.outputs);
            for (const auto& [from, to] : {std::pair{&diff.added, &result.comparison->added},
                                           std::pair{&diff.changed, &result.comparison->changed},
                                           std::pair{&diff.unchanged, &result.comparison->unchanged}})
                for (const std::string& path : *from)
                    to->push_back(set.prefix + path);
        }
        for (CodegenOutput& output : set.outputs) {
            output.relativePath = set.prefix + output.relativePath;
            result.files.push_back(std::move(output));
        }
    }
    sortByPath(result.files);
    if (result.comparison)
        for (auto* list : {&result.comparison->added, &result.comparison->changed, &result.comparison->unchanged})
            std::sort(list->begin(), list->end());
    return result;
}

Outcome run(const Request& request, std::stop_token stop)
{
    Outcome outcome;
    const Plan planned = plan(request, stop);
    outcome.skipped = planned.skipped;
    if (planned.stopped)
        return outcome;
    if (!planned.failure.empty()) {
        outcome.toast = planned.failure;
        return outcome;
    }
    // An icon past the walker's limits fails the run, as it always did.
    if (!planned.refused.empty()) {
        outcome.toast = "Codegen failed: " + planned.refused.front().userText();
        return outcome;
    }
    outcome.losses = planned.losses;

    int unchanged = 0;
    try {
        // Every set is checked before the first is written: a run that cannot finish (a
        // hand-written file, a name the file system cannot hold) writes nothing.
        for (const PlannedSet& set : planned.sets)
            CodegenEngine::check(set.outputs, set.folder);
        for (const PlannedSet& set : planned.sets) {
            if (stop.stop_requested())
                return outcome;
            // Files that already hold these bytes are left alone by the write; they are
            // counted apart so the toast says what changed.
            const int same = static_cast<int>(CodegenEngine::diff(set.folder, set.outputs).unchanged.size());
            CodegenEngine::write(set.outputs, set.folder);
            outcome.filesWritten += static_cast<int>(set.outputs.size()) - same;
            unchanged += same;
        }
    } catch (const CodegenError& error) {
        outcome.toast = error.kind() == CodegenError::Kind::overwriteConflict ? conflictToast(error)
                                                                               : "Codegen failed: " + error.userText();
        return outcome;
    } catch (...) {
        outcome.toast = "Codegen failed: " + errorText(std::current_exception());
        return outcome;
    }
    outcome.sets = static_cast<int>(planned.sets.size());
    outcome.succeeded = true;
    outcome.toast = "Generated " + std::to_string(outcome.filesWritten) + " files \xE2\x86\x92 " +
                    folderName(request.destination);
    if (unchanged > 0)
        outcome.toast += " \xC2\xB7 " + std::to_string(unchanged) + " unchanged";
    if (outcome.skipped > 0)
        outcome.toast += " \xC2\xB7 " + std::to_string(outcome.skipped) + " skipped";
    if (outcome.sets >= 2)
        outcome.toast += " \xC2\xB7 " + std::to_string(outcome.sets) + " themes";
    outcome.toast += lossSuffix(outcome.losses);
    return outcome;
}

} // namespace norv::CodegenRun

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

struct JobSet {
    std::vector<CodegenJob> jobs;
    CodegenTokenMap tokenMap;
    std::filesystem::path folder;
};

// " · “flag”: elliptical or skewed gradients are drawn circular or unskewed (Android Vector
// Drawable) and 3 more losses": the first loss of the run named, the rest counted.
std::string lossSuffix(const std::vector<CodegenWarning>& losses)
{
    if (losses.empty())
        return {};
    std::string text = " \xC2\xB7 " + losses.front().description();
    if (losses.size() == 2)
        text += " and 1 more loss";
    else if (losses.size() > 2)
        text += " and " + std::to_string(losses.size() - 1) + " more losses";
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

Outcome run(const Request& request, std::stop_token stop)
{
    Outcome outcome;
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
    if (stop.stop_requested())
        return outcome;
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < count; ++i) {
        if (documents[i])
            jobs.push_back({request.sources[i].basename, std::move(*documents[i])});
        else
            ++outcome.skipped;
    }
    if (jobs.empty()) {
        outcome.toast = "Codegen failed: no files parsed (" + std::to_string(outcome.skipped) + " skipped)";
        return outcome;
    }

    std::vector<JobSet> sets;
    if (request.themes.empty()) {
        sets.push_back({jobs, request.tokenMap, request.destination});
    } else {
        // A variant recolours the palette's own colours, not the user's targets: the theme
        // goes onto the source text (optimized as asked), as the image exports of the variant
        // do. A theme that changes nothing leaves the text as the user mapped it.
        std::vector<std::string> unmapped;
        for (const Source& source : request.sources)
            unmapped.push_back(processed(
                source.svg, SVGProcessing{{}, request.processing.optimize, request.processing.decimalPrecision}));
        for (const ThemeSet& theme : request.themes) {
            JobSet set{{}, theme.tokenMap, request.destination / theme.folderName};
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
    int unchanged = 0;
    try {
        // Every set is generated and checked before the first is written: a run that cannot
        // finish (a hand-written file, a name the file system cannot hold) writes nothing.
        std::vector<std::vector<CodegenOutput>> planned;
        for (const JobSet& set : sets) {
            if (stop.stop_requested())
                return outcome;
            auto preview = engine.preview(set.jobs, request.preset.targets, request.preset.options(set.tokenMap),
                                          request.preset, true);
            // An icon past the walker's limits fails the run, as it always did.
            if (!preview.failures.empty())
                throw preview.failures.front();
            // Theme variants recolour the same drawings: their losses are the first set's.
            if (planned.empty())
                outcome.losses = std::move(preview.warnings);
            CodegenEngine::check(preview.outputs, set.folder);
            planned.push_back(std::move(preview.outputs));
        }
        for (std::size_t i = 0; i < sets.size(); ++i) {
            if (stop.stop_requested())
                return outcome;
            const auto& outputs = planned[i];
            // Files that already hold these bytes are left alone by the write; they are
            // counted apart so the toast says what changed.
            const int same = static_cast<int>(CodegenEngine::diff(sets[i].folder, outputs).unchanged.size());
            CodegenEngine::write(outputs, sets[i].folder);
            outcome.filesWritten += static_cast<int>(outputs.size()) - same;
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
    outcome.sets = static_cast<int>(sets.size());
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

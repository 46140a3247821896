#include "model/codegen/codegen_run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "base/error_text.h"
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

// The warnings of every job summed per kind, when the preset has a drawing target.
std::vector<ShapeWalker::WalkWarning> walkWarnings(const CodegenPreset& preset, const std::vector<CodegenJob>& jobs)
{
    if (std::none_of(preset.targets.begin(), preset.targets.end(), drawsWalkedShapes))
        return {};
    std::array<std::size_t, 3> counts{};
    for (const CodegenJob& job : jobs) {
        try {
            for (const auto& warning : ShapeWalker::shapesWithWarnings(*job.document).warnings)
                counts[static_cast<std::size_t>(warning.kind)] += warning.elements;
        } catch (const std::exception&) {
            // A drawing past the walker's limits already failed the run with its own message.
        }
    }
    std::vector<ShapeWalker::WalkWarning> warnings;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] > 0)
            warnings.push_back({static_cast<ShapeWalker::WalkWarning::Kind>(k), counts[k]});
    return warnings;
}

// " · 2 clip paths are not drawn (Jetpack Compose, Android Vector Drawable)".
std::string warningSuffix(const CodegenPreset& preset, const std::vector<ShapeWalker::WalkWarning>& warnings)
{
    if (warnings.empty())
        return {};
    std::string text = " \xC2\xB7 ";
    for (std::size_t i = 0; i < warnings.size(); ++i)
        text += (i ? ", " : "") + warnings[i].description();
    text += " (";
    bool first = true;
    for (CodegenTargetKind kind : preset.targets) {
        if (!drawsWalkedShapes(kind))
            continue;
        text += (first ? "" : ", ") + std::string(displayName(kind));
        first = false;
    }
    return text + ")";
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

bool drawsWalkedShapes(CodegenTargetKind kind)
{
    switch (kind) {
    case CodegenTargetKind::reactNative:
    case CodegenTargetKind::vueSFC:
    case CodegenTargetKind::flutter:
    case CodegenTargetKind::swiftUIPath:
    case CodegenTargetKind::sfSymbol:
    case CodegenTargetKind::compose:
    case CodegenTargetKind::androidVD:
        return true;
    default:
        return false;
    }
}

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
    std::vector<std::string> texts;
    std::vector<CodegenJob> jobs;
    for (const Source& source : request.sources) {
        if (stop.stop_requested())
            return outcome;
        texts.push_back(processed(source.svg, request.processing));
        if (auto document = parsed(texts.back()))
            jobs.push_back({source.basename, std::move(*document)});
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
        for (const ThemeSet& theme : request.themes) {
            JobSet set{{}, theme.tokenMap, request.destination / theme.folderName};
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::string themed = theme.table.empty()
                                               ? texts[i]
                                               : processed(texts[i], SVGProcessing{theme.table, false, 3});
                if (auto document = parsed(themed))
                    set.jobs.push_back({request.sources[i].basename, std::move(*document)});
            }
            if (!set.jobs.empty())
                sets.push_back(std::move(set));
        }
    }

    const CodegenEngine engine;
    for (const JobSet& set : sets) {
        if (stop.stop_requested())
            return outcome;
        try {
            const CodegenReport report = engine.run(set.jobs, request.preset.targets,
                                                    request.preset.options(set.tokenMap), set.folder,
                                                    request.preset, true);
            outcome.filesWritten += report.filesWritten;
        } catch (const CodegenError& error) {
            outcome.toast = error.kind() == CodegenError::Kind::overwriteConflict
                                ? conflictToast(error)
                                : "Codegen failed: " + error.userText();
            return outcome;
        } catch (...) {
            outcome.toast = "Codegen failed: " + errorText(std::current_exception());
            return outcome;
        }
    }
    outcome.sets = static_cast<int>(sets.size());
    outcome.succeeded = true;
    outcome.warnings = walkWarnings(request.preset, jobs);
    outcome.toast = "Generated " + std::to_string(outcome.filesWritten) + " files \xE2\x86\x92 " +
                    folderName(request.destination);
    if (outcome.skipped > 0)
        outcome.toast += " \xC2\xB7 " + std::to_string(outcome.skipped) + " skipped";
    if (outcome.sets >= 2)
        outcome.toast += " \xC2\xB7 " + std::to_string(outcome.sets) + " themes";
    outcome.toast += warningSuffix(request.preset, outcome.warnings);
    return outcome;
}

} // namespace norv::CodegenRun

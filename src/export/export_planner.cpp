/*
 * Turns a preset into a flat list of jobs by crossing its scales with its usable formats. The base
 * size is resolved once, each scale fixes the pixel size, and each format then adds a file name
 * and a path under the destination. Odd sizes and paths are passed on as they come out, so a plan
 * has to go through the exporter's checks before files are written.
 */
#include "export/export_planner.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace norv {

namespace {

// base / part with std::filesystem's rules on POSIX (an absolute part replaces base, a
// separator is added only when base does not end in one), on plain text: one path parse
// per job instead of one per append.
void appendPart(std::string& base, std::string_view part)
{
    // "/out" and "png" give "/out/png", as do "/out/" and "png". A part "/x" discards the
    // destination, which checkJob then sees in the finished path.
    if (!part.empty() && part.front() == '/') {
        base.assign(part);
        return;
    }
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    base.append(part);
}

} // namespace

std::int64_t ExportPlanner::pixelCount(double product)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Comparisons with NaN are false, so it would slip past both range tests to the cast, which is
    // undefined for it.
    if (std::isnan(product))
        return kMax;
    const double c = std::ceil(product);
    if (c >= 9223372036854775807.0) // 2^63: the first double beyond int64
        return kMax;
    // This literal rounds to -2^63, which fits int64; hence < here but >= above.
    if (c < -9223372036854775807.0)
        return kMin;
    return static_cast<std::int64_t>(c);
}

std::optional<std::string> ExportPlanner::subdirectory(OutputStructure structure, RasterFormat format,
                                                       const ExportScale& scale)
{
    switch (structure) {
    case OutputStructure::flat:
        return std::nullopt;
    case OutputStructure::perFormat:
        return std::string(fileExtension(format));
    case OutputStructure::perScale:
        if (scale.folderName && !scale.folderName->empty())
            return *scale.folderName;
        return "@" + scale.label;
    }
    return std::nullopt;
}

ExportPlan ExportPlanner::plan(std::string_view basename, ExportSize viewBox, const ExportPreset& preset,
                               const std::filesystem::path& destination, const LogSink& log)
{
    ExportPlan out;
    out.destination = destination;

    const ExportSize base = preset.baseSize.resolve(viewBox);

    std::vector<RasterFormat> formats;
    formats.reserve(preset.formats.size());
    for (RasterFormat f : preset.formats) {
        // Filtered before the scales are visited, so the line appears once per entry and not once
        // per scale.
        if (f == RasterFormat::webp) {
            const std::string line = "[ExportPlanner] skipping webp jobs for preset '" + preset.name +
                                     "' — encoder not yet available (QZX-27)";
            if (log)
                log(line);
            else
                std::fprintf(stderr, "%s\n", line.c_str());
            continue;
        }
        formats.push_back(f);
    }

    out.jobs.reserve(formats.size() * preset.scales.size());
    for (const ExportScale& scale : preset.scales) {
        // Computed per scale, so its formats share one size: a 24x16 base at factor 1.5 gives
        // 36x24.
        const std::int64_t w = pixelCount(base.width * scale.factor);
        const std::int64_t h = pixelCount(base.height * scale.factor);
        for (RasterFormat f : formats) {
            // The name template receives the longer side, 36 for a 36x24 image.
            std::string fileName = preset.nameTemplate.render(basename, f, scale, std::max(w, h));
            const std::optional<std::string> sub = subdirectory(preset.outputStructure, f, scale);
            std::string url = destination.native();
            if (sub && !sub->empty())
                appendPart(url, *sub);
            appendPart(url, fileName);
            out.jobs.push_back(ExportJob{std::string(basename), f, scale, w, h, preset.jpgBackgroundHex,
                                         preset.jpgQuality, std::filesystem::path(std::move(url))});
        }
    }
    return out;
}

} // namespace norv

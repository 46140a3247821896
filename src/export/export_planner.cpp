#include "export/export_planner.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace norv {

std::int64_t ExportPlanner::pixelCount(double product)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (std::isnan(product))
        return kMax;
    const double c = std::ceil(product);
    if (c >= 9223372036854775807.0) // 2^63: the first double beyond int64
        return kMax;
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
        const std::int64_t w = pixelCount(base.width * scale.factor);
        const std::int64_t h = pixelCount(base.height * scale.factor);
        for (RasterFormat f : formats) {
            std::string fileName = preset.nameTemplate.render(basename, f, scale, std::max(w, h));
            const std::optional<std::string> sub = subdirectory(preset.outputStructure, f, scale);
            std::filesystem::path url = (sub && !sub->empty()) ? destination / *sub : destination;
            url /= fileName;
            out.jobs.push_back(ExportJob{std::string(basename), f, scale, w, h, preset.jpgBackgroundHex,
                                         preset.jpgQuality, std::move(url)});
        }
    }
    return out;
}

} // namespace norv

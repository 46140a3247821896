#pragma once
// Expands one preset for one document into the list of files to write. Pure and
// synchronous: reads no files, creates no folders, renders nothing.
#include "export/export_preset.h"
#include "export/export_types.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

class ExportPlanner {
public:
    // Receives each diagnostic line; an empty sink writes the line to stderr.
    using LogSink = std::function<void(std::string_view line)>;

    // The jobs of preset for a document of viewBox size: scale by scale, and within a scale
    // the preset's formats in order (webp entries dropped, one log line each). Pixel sizes
    // are the ceilings of base size × factor; products that are not finite or lie beyond
    // 64-bit integers saturate, so the runner's bounds reject them. Never fails; the plan
    // is not checked here (BatchExporter::checkJob does that before anything is written).
    static ExportPlan plan(std::string_view basename, ExportSize viewBox, const ExportPreset& preset,
                           const std::filesystem::path& destination, const LogSink& log = {});

    // The subfolder of one job under a layout: none for flat, the extension for perFormat,
    // the folder name (or "@" + label when it is absent or empty) for perScale.
    static std::optional<std::string> subdirectory(OutputStructure structure, RasterFormat format,
                                                   const ExportScale& scale);

    // The ceiling of a pixel product as a 64-bit integer, saturating out-of-range values
    // and mapping NaN to the largest value.
    static std::int64_t pixelCount(double product);
};

} // namespace norv

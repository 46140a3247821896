// Any bytes as a stored preset: reading gives a preset or ExportDecodeError; a preset
// with no problems writes and reads back equal, and every file name it plans for a
// document is a safe single path component under the destination.
#include "fuzz_support.h"
#include "export/export_json.h"
#include "export/export_planner.h"
#include "export/export_preset.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded())
        return 0;
    ExportPreset preset;
    try {
        preset = exportPresetFromJSON(j);
    } catch (const ExportDecodeError& e) {
        NORV_REQUIRE(!e.description().empty());
        return 0;
    }
    if (!preset.problems().empty())
        return 0;
    NORV_REQUIRE(exportPresetFromJSON(toJSON(preset)) == preset);

    const std::filesystem::path destination = "/dest";
    const ExportPlan plan = ExportPlanner::plan("icon", {24, 24}, preset, destination, [](std::string_view) {});
    NORV_REQUIRE(plan.jobs.size() <= ExportPreset::kMaxJobs);
    for (const auto& job : plan.jobs) {
        const auto relative = job.outputURL.lexically_normal().lexically_relative(destination);
        NORV_REQUIRE(!relative.empty() && *relative.begin() != "..");
        NORV_REQUIRE(isSafePathComponent(job.outputURL.filename().string()));
    }
    return 0;
}

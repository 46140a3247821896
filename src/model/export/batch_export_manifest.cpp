// No Qt header may come before the manifest writer here.
#include "export/manifest_writer.h"

#include "model/export/batch_export_manifest.h"

namespace norv::BatchPresetExport {

void writeManifests(const ExportPreset& preset, const ExportPlan& plan, std::string_view baseName)
{
    PostExportManifest::emit(preset, plan, baseName);
}

std::vector<std::filesystem::path> manifestFiles(const ExportPreset& preset, const ExportPlan& plan)
{
    return PostExportManifest::files(preset, plan);
}

} // namespace norv::BatchPresetExport

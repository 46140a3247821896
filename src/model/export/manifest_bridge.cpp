// Kept free of Qt headers: the manifest writer's entry point is called "emit".
#include "model/export/manifest_bridge.h"

#include "export/manifest_writer.h"

namespace norv {

void writeExportManifests(const ExportPreset& preset, const ExportPlan& plan, std::string_view basename)
{
    PostExportManifest::emit(preset, plan, basename);
}

} // namespace norv

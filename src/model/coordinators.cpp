#include "model/coordinators.h"

#include "model/app_model.h"

namespace norv {

CodegenCoordinator::CodegenCoordinator(QObject* parent) : QObject(parent) {}

void CodegenCoordinator::setPresets(std::vector<CodegenPreset> presets)
{
    presets_ = std::move(presets);
    emit presetsChanged();
}

void CodegenCoordinator::setSelectedPresetID(std::optional<Uuid> id)
{
    if (selectedPresetID_ == id)
        return;
    selectedPresetID_ = id;
    emit selectedPresetIDChanged();
}

void CodegenCoordinator::setLastUsedPreset(std::optional<CodegenPreset> preset)
{
    if (lastUsedPreset_ == preset)
        return;
    lastUsedPreset_ = std::move(preset);
    emit lastUsedPresetChanged();
}

void CodegenCoordinator::setDestination(std::optional<QUrl> destination)
{
    if (destination_ == destination)
        return;
    destination_ = std::move(destination);
    emit destinationChanged();
}

} // namespace norv

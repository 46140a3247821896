#include "model/coordinators.h"

#include "model/app_model.h"

#include <algorithm>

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

std::optional<QString> CodegenCoordinator::sanitizedTokenName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    QString kept;
    for (QChar c : name->trimmed()) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            kept += c;
    }
    kept = kept.toLower();
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

void CodegenCoordinator::setTokenName(const QString& entryID, const std::optional<QString>& name)
{
    if (!app)
        return;
    std::vector<PaletteEntry> entries = app->entries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const PaletteEntry& e) { return e.id == entryID; });
    if (it == entries.end())
        return;
    const std::optional<QString> token = sanitizedTokenName(name);
    it->tokenName = token;
    const QStringList colors = it->clusterMembers.isEmpty() ? QStringList{it->source} : it->clusterMembers;
    for (const QString& color : colors) {
        if (token)
            persistedTokens.insert(color.toLower(), *token);
        else
            persistedTokens.remove(color.toLower());
    }
    app->setEntries(std::move(entries));
    app->persist();
}

} // namespace norv

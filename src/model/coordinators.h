#pragma once
// Minimal stand-in for the code generation coordinator: only the state and back-link the
// application model reads and forwards. The generator builds its full coordinator on top.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace norv {

class AppModel;

// A code generation preset as far as the model is concerned: it only passes presets through.
struct CodegenPreset {
    QUuid id;
    QString name;

    bool operator==(const CodegenPreset&) const = default;
};

class CodegenCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<norv::CodegenPreset> presets READ presets WRITE setPresets NOTIFY presetsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY selectedPresetIDChanged)
    Q_PROPERTY(std::optional<norv::CodegenPreset> lastUsedPreset READ lastUsedPreset WRITE setLastUsedPreset NOTIFY lastUsedPresetChanged)
    Q_PROPERTY(std::optional<QUrl> destination READ destination WRITE setDestination NOTIFY destinationChanged)

public:
    // No presets (there are no built-in code generation presets yet), nothing selected,
    // no destination, no token names, no model link.
    explicit CodegenCoordinator(QObject* parent = nullptr);

    // Weak link back to the model.
    QPointer<AppModel> app;

    // Design-token name by colour key (lower-cased "#rrggbb").
    QMap<QString, QString> persistedTokens;

    const std::vector<CodegenPreset>& presets() const { return presets_; }
    void setPresets(std::vector<CodegenPreset> presets);
    const std::optional<QUuid>& selectedPresetID() const { return selectedPresetID_; }
    void setSelectedPresetID(std::optional<QUuid> id);
    const std::optional<CodegenPreset>& lastUsedPreset() const { return lastUsedPreset_; }
    void setLastUsedPreset(std::optional<CodegenPreset> preset);
    const std::optional<QUrl>& destination() const { return destination_; }
    void setDestination(std::optional<QUrl> destination);

signals:
    void presetsChanged();
    void selectedPresetIDChanged();
    void lastUsedPresetChanged();
    void destinationChanged();

private:
    std::vector<CodegenPreset> presets_;
    std::optional<QUuid> selectedPresetID_;
    std::optional<CodegenPreset> lastUsedPreset_;
    std::optional<QUrl> destination_;
};

} // namespace norv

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

#include "base/uuid.h"
// The engine's target interface has a member named "emit", which Qt's keyword macro would
// rewrite; the macro is lifted for this one header only.
#pragma push_macro("emit")
#undef emit
#include "codegen/codegen_model.h"
#pragma pop_macro("emit")

namespace norv {

class AppModel;

class CodegenCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<norv::CodegenPreset> presets READ presets WRITE setPresets NOTIFY presetsChanged)
    Q_PROPERTY(std::optional<norv::Uuid> selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY selectedPresetIDChanged)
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
    const std::optional<Uuid>& selectedPresetID() const { return selectedPresetID_; }
    void setSelectedPresetID(std::optional<Uuid> id);
    const std::optional<CodegenPreset>& lastUsedPreset() const { return lastUsedPreset_; }
    void setLastUsedPreset(std::optional<CodegenPreset> preset);
    const std::optional<QUrl>& destination() const { return destination_; }
    void setDestination(std::optional<QUrl> destination);

    // Names a palette entry as a design token: the name is trimmed, reduced to letters,
    // digits, "_" and "-", lower-cased (empty means none), stored on the entry and under each
    // of its colours, and the state is saved. An unknown entry id changes nothing.
    void setTokenName(const QString& entryID, const std::optional<QString>& name);
    // The sanitised form of a token name as setTokenName stores it.
    static std::optional<QString> sanitizedTokenName(const std::optional<QString>& name);

signals:
    void presetsChanged();
    void selectedPresetIDChanged();
    void lastUsedPresetChanged();
    void destinationChanged();

private:
    std::vector<CodegenPreset> presets_;
    std::optional<Uuid> selectedPresetID_;
    std::optional<CodegenPreset> lastUsedPreset_;
    std::optional<QUrl> destination_;
};

} // namespace norv

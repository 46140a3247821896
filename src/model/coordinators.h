#pragma once
// Minimal stand-ins for the code generation and assistant coordinators: only the state and
// back-links the application model reads and forwards. The generator and the assistant build
// their full coordinators on top of these.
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

class AICoordinator : public QObject {
    Q_OBJECT
public:
    explicit AICoordinator(QObject* parent = nullptr) : QObject(parent) {}

    // Weak link back to the model, through which a finished run reaches it.
    QPointer<AppModel> app;
};

} // namespace norv

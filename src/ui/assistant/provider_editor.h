#pragma once
// The form that describes a new assistant provider: its state (AIProviderEditorState) and the
// fields that edit it (AIProviderEditorFields). The set-up card and the settings tab each own
// one state, show the fields, enable their save button with canSave() and hand the built
// provider, with the key, to the coordinator.
#include <QString>
#include <QWidget>

#include <optional>

#include "assistant/engine/providers.h"
#include "model/ai_coordinator.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace norv {

class AIProviderEditorState : public QObject {
    Q_OBJECT
public:
    inline static const QString kInitialPresetID = QStringLiteral("openai-compatible");

    // The generic preset with every field empty; nothing of the preset applied yet.
    explicit AIProviderEditorState(QObject* parent = nullptr);

    const QString& selectedPresetID() const { return selectedPresetID_; }
    const QString& name() const { return name_; }
    const QString& endpoint() const { return endpoint_; }
    const QString& modelID() const { return modelID_; }
    // The typed key; never stored by the form itself.
    const QString& apiKey() const { return apiKey_; }
    void setSelectedPresetID(const QString& id);
    void setName(const QString& name);
    void setEndpoint(const QString& endpoint);
    void setModelID(const QString& modelID);
    void setApiKey(const QString& apiKey);

    // The preset with the selected id, else the generic one.
    const AIProviderPreset& preset() const;
    // Name and model filled (blanks trimmed); for a provider that needs them, endpoint and key
    // too, and an endpoint that would not carry the key in clear to another computer.
    bool canSave() const;
    // Why the endpoint cannot be saved, when it cannot; shown under the fields.
    std::optional<QString> endpointProblem() const;
    // Fills an empty name and endpoint from the preset and replaces the model id (the on-device
    // preset's model, else empty); the key is never touched.
    void applyPresetToEmptyFields();
    // Back to the generic preset with its values.
    void resetToInitialPreset();
    // A new provider (fresh id and Keychain account) from the trimmed fields; no key in it.
    AIProvider buildProvider() const;

signals:
    void changed();

private:
    void assign(QString& field, const QString& value);

    QString selectedPresetID_ = kInitialPresetID;
    QString name_;
    QString endpoint_;
    QString modelID_;
    QString apiKey_;
};

class AIProviderEditorFields : public QWidget {
    Q_OBJECT
public:
    // The fields over the state, which must outlive them; they call nothing but the state.
    explicit AIProviderEditorFields(AIProviderEditorState& state, QWidget* parent = nullptr);

    QComboBox* presetPicker() const { return preset_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* endpointField() const { return endpoint_; }
    QComboBox* modelPicker() const { return modelPicker_; }
    QLineEdit* modelField() const { return modelField_; }
    QLineEdit* apiKeyField() const { return apiKey_; }
    QLabel* endpointProblemLabel() const { return problem_; }

private:
    void refresh();

    AIProviderEditorState& state_;
    QComboBox* preset_;
    QLineEdit* name_;
    QLabel* endpointLabel_;
    QLineEdit* endpoint_;
    QLabel* modelLabel_;
    QComboBox* modelPicker_;
    QLineEdit* modelField_;
    QLabel* apiKeyLabel_;
    QLineEdit* apiKey_;
    QLabel* problem_;
    bool refreshing_ = false;
};

} // namespace norv

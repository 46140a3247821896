/*
 * Holds the draft of a new assistant provider and the form that edits it. Typing goes from a field
 * into a setter of the state, which signals real differences; the form answers by rewriting its
 * widgets from the state, so the state decides what is shown. The finished draft leaves as a
 * provider value built from trimmed text, without the key, which the caller takes separately.
 */
#include "ui/assistant/provider_editor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/ai_coordinator.h"

namespace norv {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// ---- State -----------------------------------------------------------------------------

AIProviderEditorState::AIProviderEditorState(QObject* parent) : QObject(parent) {}

// The setters all end here, so changed() is emitted once for each real difference and not when
// equal text is written again. A step that sets several fields, such as resetToInitialPreset(),
// can emit several times, and listeners then see the states in between.
void AIProviderEditorState::assign(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void AIProviderEditorState::setSelectedPresetID(const QString& id) { assign(selectedPresetID_, id); }
void AIProviderEditorState::setName(const QString& name) { assign(name_, name); }
void AIProviderEditorState::setEndpoint(const QString& endpoint) { assign(endpoint_, endpoint); }
void AIProviderEditorState::setModelID(const QString& modelID) { assign(modelID_, modelID); }
void AIProviderEditorState::setApiKey(const QString& apiKey) { assign(apiKey_, apiKey); }

// An unknown id falls back to the first preset, so the order of that list matters and it must not
// be empty.
const AIProviderPreset& AIProviderEditorState::preset() const
{
    if (const AIProviderPreset* found = AIProviderPresets::find(selectedPresetID_.toStdString()))
        return *found;
    return AIProviderPresets::all().front();
}

std::optional<QString> AIProviderEditorState::endpointProblem() const
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    return ::norv::endpointProblem(preset().kind, endpoint_);
}

bool AIProviderEditorState::canSave() const
{
    if (trimmedBlanks(name_).isEmpty() || trimmedBlanks(modelID_).isEmpty())
        return false;
    // A local provider needs neither endpoint nor key, so a name and a model are enough.
    if (providerKindIsLocal(preset().kind))
        return true;
    return !trimmedBlanks(endpoint_).isEmpty() && !trimmedBlanks(apiKey_).isEmpty() && !endpointProblem();
}

// Empty means no characters at all here: a name of one blank counts as filled. Text put in by an
// earlier preset counts too, so a second switch keeps the name and endpoint but still replaces the
// model id.
void AIProviderEditorState::applyPresetToEmptyFields()
{
    const AIProviderPreset& p = preset();
    if (name_.isEmpty())
        setName(fromStd(p.displayName));
    if (endpoint_.isEmpty())
        setEndpoint(fromStd(p.endpoint));
    const bool onDevice = providerKindIsLocal(p.kind) && !p.suggestedModels.empty();
    setModelID(onDevice ? fromStd(p.suggestedModels.front()) : QString());
}

// The fields are cleared before the preset is applied, since applying it fills only empty ones.
// Unlike a change of preset, this also drops the typed key.
void AIProviderEditorState::resetToInitialPreset()
{
    setSelectedPresetID(kInitialPresetID);
    setName(QString());
    setEndpoint(QString());
    setModelID(QString());
    setApiKey(QString());
    applyPresetToEmptyFields();
}

// Two calls give two different providers even from equal fields, so call it once for each save.
// canSave() is not tested here; that is up to the caller.
AIProvider AIProviderEditorState::buildProvider() const
{
    return AIProvider{AIProviderID::random(),
                      trimmedBlanks(name_).toStdString(),
                      preset().kind,
                      trimmedBlanks(endpoint_).toStdString(),
                      trimmedBlanks(modelID_).toStdString(),
                      AIProvider::makeKeychainAccount()};
}

// ---- Fields ----------------------------------------------------------------------------

AIProviderEditorFields::AIProviderEditorFields(AIProviderEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);

    preset_ = new QComboBox(this);
    preset_->setObjectName(QStringLiteral("presetPicker"));
    // The shown text is the display name while the item data is the id, and lookups in both
    // directions go by the id.
    for (const AIProviderPreset& p : AIProviderPresets::all())
        preset_->addItem(fromStd(p.displayName), fromStd(p.id));
    form->addRow(QStringLiteral("Preset"), preset_);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setPlaceholderText(QStringLiteral("e.g. Anthropic"));
    form->addRow(QStringLiteral("Name"), name_);

    endpointLabel_ = new QLabel(QStringLiteral("Endpoint"), this);
    endpoint_ = new QLineEdit(this);
    endpoint_->setObjectName(QStringLiteral("endpointField"));
    endpoint_->setPlaceholderText(QStringLiteral("https://api.example.com/v1"));
    endpoint_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    form->addRow(endpointLabel_, endpoint_);

    modelLabel_ = new QLabel(QStringLiteral("Model"), this);
    // The picker and the free field share one form row; refresh() shows one of them, depending on
    // whether the preset suggests models.
    auto* modelBox = new QWidget(this);
    auto* modelLayout = new QVBoxLayout(modelBox);
    modelLayout->setContentsMargins(0, 0, 0, 0);
    modelPicker_ = new QComboBox(modelBox);
    modelPicker_->setObjectName(QStringLiteral("modelPicker"));
    modelField_ = new QLineEdit(modelBox);
    modelField_->setObjectName(QStringLiteral("modelField"));
    modelField_->setPlaceholderText(QStringLiteral("model id"));
    modelLayout->addWidget(modelPicker_);
    modelLayout->addWidget(modelField_);
    form->addRow(modelLabel_, modelBox);

    apiKeyLabel_ = new QLabel(QStringLiteral("API key"), this);
    apiKey_ = new QLineEdit(this);
    apiKey_->setObjectName(QStringLiteral("apiKeyField"));
    apiKey_->setEchoMode(QLineEdit::Password);
    apiKey_->setPlaceholderText(QStringLiteral("sk-\u2026"));
    form->addRow(apiKeyLabel_, apiKey_);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("endpointProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #ff6b5e; font-size: 11px;"));
    column->addWidget(problem_);

    // A pick by the user applies the preset; filling the picker from the state does not.
    connect(preset_, &QComboBox::activated, this, [this](int index) {
        const QString id = preset_->itemData(index).toString();
        // Picking the current preset again also fires this signal. Without the test, applying the
        // preset once more would replace the model id already entered.
        if (id == state_.selectedPresetID())
            return;
        state_.setSelectedPresetID(id);
        state_.applyPresetToEmptyFields();
    });
    // textEdited fires for the user's edits but not for setText(), so what refresh() writes does
    // not come back as input.
    connect(name_, &QLineEdit::textEdited, &state_, &AIProviderEditorState::setName);
    connect(endpoint_, &QLineEdit::textEdited, &state_, &AIProviderEditorState::setEndpoint);
    connect(modelField_, &QLineEdit::textEdited, &state_, &AIProviderEditorState::setModelID);
    connect(apiKey_, &QLineEdit::textEdited, &state_, &AIProviderEditorState::setApiKey);
    // The prompt row carries an empty id, so choosing it clears the model and canSave() turns
    // false.
    connect(modelPicker_, &QComboBox::activated, this, [this](int index) {
        state_.setModelID(modelPicker_->itemData(index).toString());
    });
    connect(&state_, &AIProviderEditorState::changed, this, &AIProviderEditorFields::refresh);
    refresh();
}

void AIProviderEditorFields::refresh()
{
    // Stops a nested call from rewriting the widgets while an outer one is still at work.
    if (refreshing_)
        return;
    refreshing_ = true;
    const AIProviderPreset& p = state_.preset();
    const bool onDevice = providerKindIsLocal(p.kind);

    const int presetIndex = preset_->findData(QString::fromStdString(p.id));
    if (preset_->currentIndex() != presetIndex)
        preset_->setCurrentIndex(presetIndex);
    // setText() moves the cursor to the end. While the user types in the middle of a field, the
    // state already equals its text, so the field is left alone.
    auto setText = [](QLineEdit* field, const QString& text) {
        if (field->text() != text)
            field->setText(text);
    };
    setText(name_, state_.name());
    setText(endpoint_, state_.endpoint());
    setText(modelField_, state_.modelID());
    setText(apiKey_, state_.apiKey());

    endpointLabel_->setVisible(!onDevice);
    endpoint_->setVisible(!onDevice);
    apiKeyLabel_->setVisible(!onDevice);
    apiKey_->setVisible(!onDevice);

    const bool suggestions = !p.suggestedModels.empty();
    modelPicker_->setVisible(suggestions);
    modelField_->setVisible(!suggestions);
    if (suggestions) {
        modelPicker_->clear();
        if (!onDevice)
            modelPicker_->addItem(QStringLiteral("Pick a model\u2026"), QString());
        for (const std::string& model : p.suggestedModels)
            modelPicker_->addItem(QString::fromStdString(model), QString::fromStdString(model));
        // An empty model id finds the prompt row. An id not among the suggestions gives -1, which
        // leaves the picker with no choice shown.
        const int index = modelPicker_->findData(state_.modelID());
        modelPicker_->setCurrentIndex(index);
    }

    // A local provider's endpoint field is hidden, so no complaint about it may appear.
    const auto problem = onDevice ? std::nullopt : state_.endpointProblem();
    problem_->setText(problem.value_or(QString()));
    problem_->setVisible(problem.has_value());
    refreshing_ = false;
}

} // namespace norv

#pragma once
// The AI tab of the settings window: choose the active provider, edit or delete each
// provider in place, add one, and take back the data-notice acknowledgement. Every change
// goes through the coordinator. A stored API key is never read into a field: leaving the key
// blank keeps it.
#include <QWidget>

#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norv {

class AICoordinator;
class AIProviderEditorFields;
class AIProviderEditorState;
class AppModel;
struct AIProvider;

// One provider with its inline editor.
class AIProviderRow : public QWidget {
    Q_OBJECT
public:
    AIProviderRow(const AIProvider& provider, AICoordinator& ai, QWidget* parent = nullptr);

    // The provider as the coordinator now lists it (header and label follow; fields do not).
    void setProvider(const AIProvider& provider);
    // Saves the trimmed fields; a blank key keeps the stored one. Refused (with the reason
    // under the fields) for an endpoint that would carry the key in clear.
    void saveChanges();
    void setExpanded(bool expanded);
    bool expanded() const;

    QLabel* header() const { return header_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* endpointField() const { return endpoint_; }
    QLineEdit* modelField() const { return model_; }
    QLineEdit* apiKeyField() const { return apiKey_; }
    QLabel* problemLabel() const { return problem_; }
    QLabel* keyStateLabel() const { return keyState_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshLabels();
    // Delete's caption and the problem text in a red that reads on the window's colour.
    void applyDestructiveColors();

    AICoordinator& ai_;
    std::string id_;
    QLabel* header_;
    QToolButton* disclosure_;
    QLabel* kind_;
    QLabel* modelLabel_;
    QWidget* editor_;
    QLineEdit* name_;
    QLineEdit* endpoint_;
    QLineEdit* model_;
    QLineEdit* apiKey_;
    QLabel* keyState_;
    QLabel* problem_;
    QPushButton* save_;
    QPushButton* delete_;
};

class AISettingsView : public QWidget {
    Q_OBJECT
public:
    explicit AISettingsView(AppModel& model, QWidget* parent = nullptr);

    QComboBox* activePicker() const { return active_; }
    QLabel* emptyLabel() const { return empty_; }
    AIProviderEditorState& addEditor() const { return *addEditor_; }
    AIProviderEditorFields* addFields() const { return addFields_; }
    QPushButton* addButton() const { return add_; }
    QCheckBox* privacyToggle() const { return privacy_; }
    // The rows on screen, in list order.
    std::vector<AIProviderRow*> rows() const;

    // Builds the provider from the add form, hands it with the trimmed key to the
    // coordinator and resets the form.
    void add();

private:
    void refreshProviders();

    AICoordinator& ai_;
    QComboBox* active_;
    QLabel* empty_;
    QVBoxLayout* rowsLayout_;
    std::map<std::string, AIProviderRow*> rows_;
    AIProviderEditorState* addEditor_;
    AIProviderEditorFields* addFields_;
    QPushButton* add_;
    QCheckBox* privacy_;
    bool refreshing_ = false;
};

// The AI tab for the settings window, ready to be placed in it.
QWidget* makeAISettingsTab(AppModel& model, QWidget* parent = nullptr);

} // namespace norv

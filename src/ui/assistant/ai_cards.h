#pragma once
// The two cards that stand in for the conversation until the assistant may be used: the
// provider set-up card (no usable provider yet) and the data notice (not yet acknowledged).
// Each hands its one action to the coordinator and leaves when the coordinator's flag changes.
#include <QWidget>

class QLabel;
class QPushButton;

namespace norv {

class AICoordinator;
class AIProviderEditorFields;
class AIProviderEditorState;

class AIInlineConfigCard : public QWidget {
    Q_OBJECT
public:
    explicit AIInlineConfigCard(AICoordinator& ai, QWidget* parent = nullptr);

    AIProviderEditorState& editor() const { return *editor_; }
    AIProviderEditorFields* fields() const { return fields_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* anthropicWarning() const { return warning_; }
    // What is sent and where the key is kept.
    static QString explanationText();

    // Builds the provider, trims the key of blanks and hands both to the coordinator.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AICoordinator& ai_;
    AIProviderEditorState* editor_;
    AIProviderEditorFields* fields_;
    QWidget* warning_row_;
    QLabel* warning_;
    QPushButton* save_;
};

class AIPrivacyCard : public QWidget {
    Q_OBJECT
public:
    explicit AIPrivacyCard(AICoordinator& ai, QWidget* parent = nullptr);

    QPushButton* continueButton() const { return continue_; }
    // The four lines of the notice, in order.
    static QStringList bulletTexts();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* bullet(const QString& text);

    AICoordinator& ai_;
    QPushButton* continue_;
};

} // namespace norv

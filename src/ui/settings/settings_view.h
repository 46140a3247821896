#pragma once
// The settings window's content: a sidebar of categories (General, AI, Privacy) and the
// selected category's page. Every control is bound to one preference key and stores a change
// the moment the user makes it; there is no Save or Cancel, and showing the window writes
// nothing. The AI page is made by the assistant front end through a factory set from outside.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace norv {

class ElidedLabel;
class UserDefaults;

enum class SettingsCategory { general, ai, privacy };
inline constexpr std::array<SettingsCategory, 3> kAllSettingsCategories{SettingsCategory::general, SettingsCategory::ai,
                                                                        SettingsCategory::privacy};
// "general", "ai", "privacy".
QString rawValue(SettingsCategory category);
// "General", "AI", "Privacy".
QString title(SettingsCategory category);
// Exact raw values only.
std::optional<SettingsCategory> settingsCategoryFromRaw(QStringView raw);

// What the settings window needs from the application.
struct SettingsEnvironment {
    // Asks for a folder ("Choose" confirms); nullopt when cancelled. Empty: the platform's
    // folder dialog.
    std::function<std::optional<QString>(QWidget* parent)> chooseFolder;
    // The host the update check asks now (named in the Privacy page).
    std::function<QString()> updateHost;
    // The support folder, named in the Privacy page's texts.
    QString supportFolder;
};

// The three export-format check boxes over the comma-joined "norv.exportFormats" string.
class ExportFormatPicker : public QWidget {
    Q_OBJECT
public:
    explicit ExportFormatPicker(QWidget* parent = nullptr);

    // Shows the set the text decodes to (writes nothing).
    void setRaw(const QString& raw);
    QString raw() const { return raw_; }
    QCheckBox* box(int index) const { return boxes_[index]; }

signals:
    // The user switched a box: the whole set, re-encoded in its normal form.
    void rawEdited(const QString& raw);

private:
    QString raw_;
    std::array<QCheckBox*, 3> boxes_{};
};

// Category General: appearance, optimizer defaults, export defaults.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    GeneralSettingsView(UserDefaults& defaults, SettingsEnvironment environment, QWidget* parent = nullptr);

    // Reads every control's key again (writes nothing).
    void reload();
    // Runs the folder chooser and stores the chosen folder's path; a cancel changes nothing.
    void chooseDestination();

    QAbstractButton* appearanceButton(int index) const;
    QSpinBox* precision() const { return precision_; }
    QCheckBox* alwaysOptimize() const { return alwaysOptimize_; }
    ExportFormatPicker* formats() const { return formats_; }
    QString destinationText() const;
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* clearButton() const { return clear_; }

signals:
    // The user picked another appearance (already stored).
    void appearanceChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void styleSegments();

    UserDefaults& defaults_;
    SettingsEnvironment environment_;
    QWidget* segments_ = nullptr;
    QButtonGroup* appearance_ = nullptr;
    QSpinBox* precision_ = nullptr;
    QCheckBox* alwaysOptimize_ = nullptr;
    ExportFormatPicker* formats_ = nullptr;
    ElidedLabel* destination_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* clear_ = nullptr;
};

// Category Privacy: the usage and crash-record switches and what the update check sends.
class PrivacySettingsView : public QWidget {
    Q_OBJECT
public:
    PrivacySettingsView(UserDefaults& defaults, const SettingsEnvironment& environment, QWidget* parent = nullptr);

    void reload();
    QCheckBox* telemetry() const { return telemetry_; }
    QCheckBox* crashReports() const { return crashReports_; }
    QString updatesCaption() const;

private:
    UserDefaults& defaults_;
    QCheckBox* telemetry_ = nullptr;
    QCheckBox* crashReports_ = nullptr;
    QLabel* updates_ = nullptr;
    std::function<QString()> updateHost_;
};

class SettingsView : public QWidget {
    Q_OBJECT
public:
    // Starts on General; the AI page shows a placeholder until setAIPage gives it one.
    SettingsView(UserDefaults& defaults, SettingsEnvironment environment, QWidget* parent = nullptr);

    // Puts the assistant's settings page in the AI category (the view takes it over).
    void setAIPage(QWidget* page);
    QWidget* aiPage() const { return aiPage_; }

    SettingsCategory selection() const { return selection_; }
    void select(SettingsCategory category);
    // The detail's title (the selected category's).
    QString detailTitle() const;

    GeneralSettingsView* general() const { return general_; }
    PrivacySettingsView* privacy() const { return privacy_; }
    QListWidget* sidebar() const { return sidebar_; }

    // Shows every stored value again (after a change made elsewhere).
    void reload();

    QSize sizeHint() const override { return {820, 520}; }
    QSize minimumSizeHint() const override { return {760, 480}; }
    // The height kept for a window manager's title bar before its decorations are known.
    static constexpr int kAssumedTitleBar = 32;

signals:
    void appearanceChanged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshIcons();

    SettingsCategory selection_ = SettingsCategory::general;
    QListWidget* sidebar_ = nullptr;
    QLabel* detailTitle_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    GeneralSettingsView* general_ = nullptr;
    PrivacySettingsView* privacy_ = nullptr;
    QWidget* aiPage_ = nullptr;
    bool placed_ = false;
};

} // namespace norv

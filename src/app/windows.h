#pragma once
// The application's windows besides the main one: "export", "ai-assistant" and the settings
// window. Each exists once; closing hides it, and opening it again shows the same window.
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace norv {

inline const QString kExportWindowID = QStringLiteral("export");
inline const QString kAssistantWindowID = QStringLiteral("ai-assistant");
inline const QString kSettingsWindowID = QStringLiteral("settings");

// What a window id stands for.
struct WindowDescription {
    QString id;
    QString title;
    QSize defaultSize;
    QSize minimumSize; // the content's own minimum
};

// The description of "export", "ai-assistant" or "settings"; none for any other id (the main
// window is made by the application itself).
std::optional<WindowDescription> windowDescription(const QString& id);

class AppModel;
class ExportWindow;
class QuickExportPrefs;

class AuxiliaryWindow : public QWidget {
    Q_OBJECT
public:
    explicit AuxiliaryWindow(const WindowDescription& description, QWidget* parent = nullptr);

    QString id() const { return description_.id; }
    // Replaces the window's content (the stand-in first).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

private:
    WindowDescription description_;
    QWidget* content_ = nullptr;
};

// Puts the export window's own content into the window "export" and gives it back.
ExportWindow* installExportContent(AuxiliaryWindow& window, AppModel& model, QuickExportPrefs* quickExport);

} // namespace norv

#pragma once
// The colour appearance of the windows: the stored preference mapped to a colour scheme,
// the light and dark Fusion palettes, and the desktop's own scheme for "Follow system".
#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <optional>

class QApplication;
class QWidget;

namespace norv {

enum class ColorScheme { light, dark };

// "system" → none (follow the desktop), "light" → light; anything else, "dark", "Light" and
// the empty text included, → dark. Exact, case-sensitive matching.
std::optional<ColorScheme> preferredColorScheme(QStringView stored);

// The Fusion palette of a scheme.
QPalette norvPalette(ColorScheme scheme);

// The scheme a palette reads as (dark when its window colour is dark).
ColorScheme schemeOfPalette(const QPalette& palette);

// The freedesktop portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything
// else states no preference.
std::optional<ColorScheme> schemeFromPortalValue(uint value);

// Keeps the desktop's own palette for "Follow system"; call once right after the application
// object exists, before any style or palette of ours is set.
void rememberDesktopPalette();

// Applies the appearance preference to every window of the application and keeps following
// the desktop while it is "system".
class AppearanceController : public QObject {
    Q_OBJECT
public:
    // Uses the remembered desktop palette (else the application's palette as it is now).
    explicit AppearanceController(QApplication& app, QObject* parent = nullptr);

    // Applies a stored preference value; call again whenever the preference changes.
    void apply(const QString& stored);

    // The scheme in effect now.
    ColorScheme effectiveScheme() const { return effective_; }
    // The desktop's scheme as far as it is known.
    ColorScheme systemScheme() const;

    // Asks the desktop portal for its colour scheme (asynchronously) and follows its
    // changes; without a session bus nothing happens.
    void watchDesktop();

signals:
    void schemeChanged(norv::ColorScheme scheme);

private:
    void setPortalScheme(std::optional<ColorScheme> scheme);
    void reapply();
    Q_SLOT void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

    QApplication& app_;
    QPalette desktopPalette_;
    std::optional<ColorScheme> portalScheme_;
    QString stored_;
    ColorScheme effective_ = ColorScheme::dark;
};

} // namespace norv

/*
 * Decides between the light and dark scheme and installs the matching application palette. A
 * stored choice that names a scheme wins; for "system" the desktop portal's value is used, or
 * failing that the lightness of the desktop's own palette. apply() and setPortalScheme() each
 * change one input and end in reapply(), which sets the palette and signals a change.
 * rememberDesktopPalette() has to run before a Norv palette is installed, and before the
 * controller is built, because the constructor reads what it kept.
 */
#include "app/appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QWidget>

#include "ui/main/glass.h"

namespace norv {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on the method.
uint unwrapPortalValue(QVariant value)
{
    // Peels at most three layers; a value that is not wrapped passes straight through.
    for (int i = 0; i < 3 && value.canConvert<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint result = value.toUInt(&ok);
    // A value that does not convert to a number becomes 0, which schemeFromPortalValue() takes as
    // no preference.
    return ok ? result : 0;
}

// Inactive gets the active colour, so a window keeps its look when it loses focus.
void setColors(QPalette& p, QPalette::ColorRole role, const QColor& active, const QColor& disabled)
{
    p.setColor(QPalette::Active, role, active);
    p.setColor(QPalette::Inactive, role, active);
    p.setColor(QPalette::Disabled, role, disabled);
}

std::optional<QPalette>& rememberedDesktopPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

void rememberDesktopPalette()
{
    // Only the first call stores anything, so a later one cannot replace the desktop's palette
    // with one set by reapply().
    if (!rememberedDesktopPalette())
        rememberedDesktopPalette() = QGuiApplication::palette();
}

// Empty means follow the system. Any string other than "system" and "light", an empty one
// included, gives dark.
std::optional<ColorScheme> preferredColorScheme(QStringView stored)
{
    if (stored == u"system")
        return std::nullopt;
    if (stored == u"light")
        return ColorScheme::light;
    return ColorScheme::dark;
}

// Both branches set the same roles. A role added to only one of them would keep QPalette's
// starting colour in the other scheme.
QPalette norvPalette(ColorScheme scheme)
{
    QPalette p;
    if (scheme == ColorScheme::dark) {
        const QColor text(0xe9, 0xe9, 0xec);
        const QColor dimText(0x74, 0x74, 0x7a);
        setColors(p, QPalette::Window, QColor(0x1f, 0x1f, 0x22), QColor(0x1f, 0x1f, 0x22));
        setColors(p, QPalette::WindowText, text, dimText);
        setColors(p, QPalette::Base, QColor(0x18, 0x18, 0x1b), QColor(0x1c, 0x1c, 0x1f));
        setColors(p, QPalette::AlternateBase, QColor(0x24, 0x24, 0x28), QColor(0x24, 0x24, 0x28));
        setColors(p, QPalette::Text, text, dimText);
        setColors(p, QPalette::Button, QColor(0x33, 0x33, 0x38), QColor(0x2a, 0x2a, 0x2e));
        setColors(p, QPalette::ButtonText, text, dimText);
        setColors(p, QPalette::BrightText, QColor(0xff, 0x6b, 0x6b), QColor(0xff, 0x6b, 0x6b));
        setColors(p, QPalette::Light, QColor(0x4a, 0x4a, 0x50), QColor(0x3a, 0x3a, 0x40));
        setColors(p, QPalette::Midlight, QColor(0x3c, 0x3c, 0x42), QColor(0x34, 0x34, 0x3a));
        setColors(p, QPalette::Mid, QColor(0x2c, 0x2c, 0x31), QColor(0x2a, 0x2a, 0x2e));
        setColors(p, QPalette::Dark, QColor(0x14, 0x14, 0x16), QColor(0x14, 0x14, 0x16));
        setColors(p, QPalette::Shadow, QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0x00));
        // A disabled selection turns grey instead of the accent blue, here and in the light
        // branch.
        setColors(p, QPalette::Highlight, QColor(0x0a, 0x84, 0xff), QColor(0x3a, 0x3a, 0x40));
        setColors(p, QPalette::HighlightedText, QColor(0xff, 0xff, 0xff), dimText);
        setColors(p, QPalette::ToolTipBase, QColor(0x2c, 0x2c, 0x31), QColor(0x2c, 0x2c, 0x31));
        setColors(p, QPalette::ToolTipText, text, dimText);
        setColors(p, QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x93), dimText);
        setColors(p, QPalette::Link, QColor(0x4c, 0xa8, 0xff), dimText);
        setColors(p, QPalette::LinkVisited, QColor(0xb1, 0x8c, 0xff), dimText);
    } else {
        const QColor text(0x1d, 0x1d, 0x1f);
        const QColor dimText(0xa1, 0xa1, 0xa6);
        setColors(p, QPalette::Window, QColor(0xec, 0xec, 0xee), QColor(0xec, 0xec, 0xee));
        setColors(p, QPalette::WindowText, text, dimText);
        setColors(p, QPalette::Base, QColor(0xff, 0xff, 0xff), QColor(0xf4, 0xf4, 0xf6));
        setColors(p, QPalette::AlternateBase, QColor(0xf4, 0xf4, 0xf6), QColor(0xf4, 0xf4, 0xf6));
        setColors(p, QPalette::Text, text, dimText);
        setColors(p, QPalette::Button, QColor(0xfb, 0xfb, 0xfc), QColor(0xf0, 0xf0, 0xf2));
        setColors(p, QPalette::ButtonText, text, dimText);
        setColors(p, QPalette::BrightText, QColor(0xd7, 0x26, 0x26), QColor(0xd7, 0x26, 0x26));
        setColors(p, QPalette::Light, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff));
        setColors(p, QPalette::Midlight, QColor(0xf2, 0xf2, 0xf4), QColor(0xf2, 0xf2, 0xf4));
        setColors(p, QPalette::Mid, QColor(0xc8, 0xc8, 0xcd), QColor(0xd2, 0xd2, 0xd6));
        setColors(p, QPalette::Dark, QColor(0xa0, 0xa0, 0xa6), QColor(0xb0, 0xb0, 0xb5));
        setColors(p, QPalette::Shadow, QColor(0x6e, 0x6e, 0x73), QColor(0x8e, 0x8e, 0x93));
        setColors(p, QPalette::Highlight, QColor(0x00, 0x7a, 0xff), QColor(0xd6, 0xd6, 0xda));
        setColors(p, QPalette::HighlightedText, QColor(0xff, 0xff, 0xff), dimText);
        setColors(p, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff));
        setColors(p, QPalette::ToolTipText, text, dimText);
        setColors(p, QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93), dimText);
        setColors(p, QPalette::Link, QColor(0x00, 0x66, 0xd6), dimText);
        setColors(p, QPalette::LinkVisited, QColor(0x6e, 0x3c, 0xc8), dimText);
    }
    return p;
}

// Lightness runs from 0 to 255 and is split in the middle: a window of (0x1f, 0x1f, 0x22) comes to
// about 32, so dark, and (0xec, 0xec, 0xee) to about 237, so light.
ColorScheme schemeOfPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

std::optional<ColorScheme> schemeFromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    // Includes 0; the empty result makes systemScheme() fall back to the desktop palette.
    default:
        return std::nullopt;
    }
}

// The desktop palette is taken here because after the first reapply() the application's palette is
// Norv's own and says nothing about the desktop.
AppearanceController::AppearanceController(QApplication& app, QObject* parent)
    : QObject(parent), app_(app), desktopPalette_(rememberedDesktopPalette().value_or(QGuiApplication::palette()))
{
}

ColorScheme AppearanceController::systemScheme() const
{
    return portalScheme_.value_or(schemeOfPalette(desktopPalette_));
}

void AppearanceController::apply(const QString& stored)
{
    stored_ = stored;
    reapply();
}

void AppearanceController::reapply()
{
    const ColorScheme scheme = preferredColorScheme(stored_).value_or(systemScheme());
    // Compared before effective_ is overwritten. A first call that lands on its initial value
    // installs the palette but emits nothing.
    const bool changed = scheme != effective_;
    effective_ = scheme;
    app_.setPalette(norvPalette(scheme));
    if (changed) {
        // Runs after setPalette() and before the signal, so listeners find the new palette already
        // in place.
        restyleForPalette();
        emit schemeChanged(scheme);
    }
}

void AppearanceController::setPortalScheme(std::optional<ColorScheme> scheme)
{
    if (scheme == portalScheme_)
        return;
    portalScheme_ = scheme;
    // Needed even with a fixed choice stored, but harmless to it: with "light" stored and the
    // portal turning dark, the scheme stays light and no signal goes out.
    reapply();
}

void AppearanceController::watchDesktop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the desktop palette goes on deciding for "system".
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change between the two is not missed. The slot is
    // looked up by this string at run time: renaming portalSettingChanged() or changing its
    // parameters still compiles but stops the updates.
    bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    // Never block start-up on the portal: the answer arrives when it arrives.
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface,
                                                       QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    // The call gives up after 2000 ms. The controller owns the watcher, so it goes too if the
    // controller is destroyed first.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QVariant> reply = *call;
        // An error, a timeout included, leaves the scheme as it was.
        if (!reply.isError())
            setPortalScheme(schemeFromPortalValue(unwrapPortalValue(reply.value())));
        // Deferred because the watcher is still emitting the signal that runs this lambda.
        call->deleteLater();
    });
}

// The signal also carries other settings, so group and key are both checked. A value of 0 clears
// the portal's scheme and hands the decision back to the desktop palette.
void AppearanceController::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey)
        setPortalScheme(schemeFromPortalValue(unwrapPortalValue(value.variant())));
}

} // namespace norv

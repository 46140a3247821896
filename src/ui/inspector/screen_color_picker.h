#pragma once
// Picking one colour anywhere on the screen. On Linux desktops this goes through the
// desktop portal (org.freedesktop.portal.Screenshot, PickColor) over the session bus; where
// no portal answers, the picker says so instead of failing silently.
#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace norv {

class ScreenColorPicker {
public:
    // The outcome of one pick: a colour, nothing (the user cancelled), or unavailable.
    struct Result {
        std::optional<QColor> color;
        bool unavailable = false;
    };
    using Done = std::function<void(const Result&)>;

    virtual ~ScreenColorPicker() = default;
    // Starts one pick; `done` runs once, on the GUI thread.
    virtual void pickColor(Done done) = 0;
};

// The message shown when the desktop offers no screen colour picker.
QString screenPickerUnavailableMessage();

// The desktop portal's picker (a new request per pick).
std::shared_ptr<ScreenColorPicker> makePortalColorPicker();

} // namespace norv

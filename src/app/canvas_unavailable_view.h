#pragma once
// What the canvas area shows in place of the live canvas when the canvas module cannot be
// opened: why, and what still works. Takes no input.
#include <QString>
#include <QWidget>

namespace norv {

class CanvasUnavailableView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("The canvas could not start");
    static inline const QString kStillWorks =
        QStringLiteral("The palette, the source, Save and image exports still work.");

    // `reason`: the module's error, shown as plain text.
    explicit CanvasUnavailableView(const QString& reason, QWidget* parent = nullptr);

    QString reason() const { return reason_; }

private:
    QString reason_;
};

} // namespace norv

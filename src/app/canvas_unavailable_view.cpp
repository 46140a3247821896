#include "app/canvas_unavailable_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norv {

CanvasUnavailableView::CanvasUnavailableView(const QString& reason, QWidget* parent)
    : QWidget(parent), reason_(reason)
{
    setObjectName(QStringLiteral("CanvasUnavailable"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto addLine = [&](const QString& text, bool title) {
        auto* label = new QLabel(text, this);
        // A path in the reason is the file system's, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        if (title) {
            QFont font = label->font();
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 1.2);
            label->setFont(font);
        } else {
            label->setForegroundRole(QPalette::PlaceholderText);
        }
        layout->addWidget(label);
        return label;
    };
    addLine(kTitle, true)->setObjectName(QStringLiteral("CanvasUnavailableTitle"));
    addLine(reason, false)->setObjectName(QStringLiteral("CanvasUnavailableReason"));
    addLine(kStillWorks, false);
    layout->addStretch(1);
}

} // namespace norv

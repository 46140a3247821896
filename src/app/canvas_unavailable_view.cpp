#include "app/canvas_unavailable_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace norv {

namespace {
constexpr int kColumnWidth = 360;
}

CanvasUnavailableView::CanvasUnavailableView(const QString& reason, QWidget* parent)
    : QWidget(parent), reason_(reason)
{
    setObjectName(QStringLiteral("CanvasUnavailable"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(48, 48, 48, 48);
    // The side panels float over the canvas area's edges: a narrow column, wrapped, stays in
    // the open part between them at the window's smaller sizes.
    auto* column = new QWidget(this);
    column->setMaximumWidth(kColumnWidth);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto addLine = [&](const QString& text, bool title) {
        auto* label = new QLabel(text, column);
        // A path in the reason is the file system's, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
        if (title) {
            QFont font = label->font();
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 1.2);
            label->setFont(font);
        } else {
            label->setForegroundRole(QPalette::PlaceholderText);
        }
        return label;
    };
    addLine(kTitle, true)->setObjectName(QStringLiteral("CanvasUnavailableTitle"));
    addLine(reason, false)->setObjectName(QStringLiteral("CanvasUnavailableReason"));
    addLine(kStillWorks, false);
}

} // namespace norv

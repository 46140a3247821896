/*
 * Draws a dimmed layer with a centred card that lists each shortcut beside its description. The
 * rows are laid out once in the constructor, in two passes, because the key column's width is
 * known only after every key label has been measured. The close button, a press outside the card
 * and Escape all just clear the model's help flag; the overlay never hides itself here. Showing it
 * takes the keyboard focus, and a palette change redraws the close symbol.
 */
#include "ui/help/help_overlay.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"
#include "ui/themes/pixel_font.h"

namespace norv {

namespace {

} // namespace

HelpOverlay::HelpOverlay(AppModel& model, std::vector<HelpRow> rows, QWidget* parent)
    : QWidget(parent), model_(model), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("HelpOverlay"));
    // Lets the overlay hold the focus that showEvent asks for; Escape reaches keyPressEvent only
    // while it does.
    setFocusPolicy(Qt::StrongFocus);
    auto* centre = new QVBoxLayout(this);
    centre->setAlignment(Qt::AlignCenter);

    card_ = new GlassPanel(GlassPanel::Shape::roundedRect, Material::regular, this);
    card_->setObjectName(QStringLiteral("HelpCard"));
    card_->setCornerRadius(16);
    card_->setStrokeOpacity(0.08);
    card_->setShadow(0.5, 28, 14);
    card_->setFixedWidth(kCardWidth);
    centre->addWidget(card_, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Keyboard"), card_);
    title->setFont(pixelFont(font(), 15, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    close_ = new QToolButton(card_);
    close_->setObjectName(QStringLiteral("HelpClose"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(18, 18));
    close_->setToolTip(QStringLiteral("Close"));
    connect(close_, &QToolButton::clicked, this, [this] { model_.setShowHelp(false); });
    header->addWidget(close_);
    column->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    QFont mono = pixelFont(font(), 11);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    std::vector<QLabel*> keyLabels;
    // The least width of the key column; wider pills raise it in the loop below.
    int keyColumn = 110;
    for (int i = 0; i < int(rows_.size()); ++i) {
        auto* keys = new QLabel(rows_[std::size_t(i)].keys, card_);
        keys->setObjectName(QStringLiteral("HelpKeys"));
        keys->setFont(mono);
        // White over the dark card, black over the light one: the pill shows in both.
        setPaletteStyleSheet(keys, [](const QPalette& inherited) {
            return QStringLiteral("QLabel { background: %1; border-radius: 5px; padding: 2px 6px; }")
                .arg(cssColor(InspectorLogic::panelTint(inherited, 20)));
        });
        // Applies the style sheet now, so that the size hint measured next includes the pill's
        // padding and the final font.
        keys->ensurePolished();
        // Key texts spelled out with Ctrl and Shift are longer than symbol glyphs: the column
        // grows to the widest pill rather than cutting one off.
        keyColumn = std::max(keyColumn, keys->sizeHint().width());
        keyLabels.push_back(keys);
        auto* description = new QLabel(rows_[std::size_t(i)].description, card_);
        description->setObjectName(QStringLiteral("HelpDescription"));
        description->setFont(pixelFont(font(), 12));
        description->setForegroundRole(QPalette::PlaceholderText);
        // Lets the layout squeeze a long description instead of demanding its full width from the
        // fixed-width card.
        description->setMinimumWidth(10);
        grid->addWidget(description, i, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    grid->setColumnMinimumWidth(0, keyColumn);
    // Second pass: the cells need the final column width, which the first pass has only now
    // settled.
    for (int i = 0; i < int(keyLabels.size()); ++i) {
        // The cell takes the full column width while the stretch after the label keeps the pill as
        // narrow as its text. With a column of 110 and a pill of 60, the other 50 pixels stay
        // empty on the right.
        auto* keysCell = new QWidget(card_);
        keysCell->setFixedWidth(keyColumn);
        auto* keysRow = new QHBoxLayout(keysCell);
        keysRow->setContentsMargins(0, 0, 0, 0);
        keysRow->addWidget(keyLabels[std::size_t(i)]);
        keysRow->addStretch(1);
        grid->addWidget(keysCell, i, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    column->addLayout(grid);
    // Has to come after close_ is created, since it sets that button's icon.
    refreshSymbols();
}

QWidget* HelpOverlay::card() const
{
    // Defined here because turning a GlassPanel pointer into a QWidget pointer needs the full
    // class, which the header only declares.
    return card_;
}

void HelpOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Alpha runs to 255, so 115 / 255 gives about 0.45.
    p.fillRect(rect(), QColor(0, 0, 0, 115)); // black at 0.45
}

void HelpOverlay::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the card reach the dim layer.
    if (!card_->geometry().contains(event->position().toPoint()))
        model_.setShowHelp(false);
    // Accepted wherever the press landed, so it does not travel on to the parent widget under the
    // overlay.
    event->accept();
}

void HelpOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        model_.setShowHelp(false);
        // Returning here consumes Escape. Other keys go to the base class, which ignores them and
        // so lets the parent see them.
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on each showing, as the focus may have moved elsewhere while the overlay was hidden.
    setFocus(Qt::OtherFocusReason);
}

void HelpOverlay::changeEvent(QEvent* event)
{
    // The icon is made with colours read from the palette at that moment, so it does not follow a
    // new palette by itself.
    if (event->type() == QEvent::PaletteChange)
        refreshSymbols();
    QWidget::changeEvent(event);
}

void HelpOverlay::refreshSymbols()
{
    close_->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColor(palette()),
                               tertiaryTextColor(palette()), 18));
}

} // namespace norv

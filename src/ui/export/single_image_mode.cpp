/*
 * Builds the single-image settings column and the preview beside it, both working on one shared
 * ExportSheetState. The settings widget writes each choice into that state and then calls
 * changed_; the preview only reads it. Neither widget knows the other, so the changed_ callback is
 * where the column's refresh() and the preview's repaint have to be triggered. Typing in the
 * custom scale field stores just the text; the scale follows when Return commits it.
 */
#include "ui/export/single_image_mode.h"

#include <QColorDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "model/app_model.h"
#include "ui/export/export_style.h"
#include "ui/export/single_image_logic.h"
#include "ui/main/glass.h"
#include "ui/main/plain_text_policy.h"

namespace norv {

namespace {

const QString kSVGNote = QStringLiteral(
    "Serializes the current SVG with all palette mappings applied. Visibility toggles are kept off in the output.");

void paintWellColor(QPushButton* well, const QColor& color)
{
    QPixmap swatch(28, 14);
    swatch.fill(color);
    well->setIcon(QIcon(swatch));
    // The icon size has to match the swatch, or the style's default icon size would decide how
    // large it is drawn.
    well->setIconSize(swatch.size());
}

} // namespace

// The state and the model are held by reference and must outlive the widget. changed is called
// without a check, so it must not be empty.
SingleImageSettings::SingleImageSettings(ExportSheetState& state, AppModel& model, std::function<void()> changed,
                                         QWidget* parent)
    : QWidget(parent), state_(state), model_(model), changed_(std::move(changed))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    format_ = new SegmentedPicker({QStringLiteral("PNG"), QStringLiteral("Remapped SVG")}, this);
    format_->setAccessibleName(QStringLiteral("Format"));
    connect(format_, &SegmentedPicker::chosen, this, [this](int index) {
        // Index 0 is PNG and 1 is SVG, following the order of the labels above; refresh() maps
        // them back the same way.
        state_.settings.format = index == 0 ? ExportFormat::png : ExportFormat::svg;
        changed_();
    });
    column->addWidget(format_);

    svgNote_ = noteLabel(kSVGNote, 11, this);
    svgNote_->setMaximumWidth(260);
    column->addWidget(svgNote_);

    // Scale and background share this container, so refresh() hides both with one call when the
    // format is SVG.
    raster_ = new QWidget(this);
    auto* rasterColumn = new QVBoxLayout(raster_);
    rasterColumn->setContentsMargins(0, 0, 0, 0);
    rasterColumn->setSpacing(14);

    auto* scale = new QWidget(raster_);
    auto* scaleColumn = new QVBoxLayout(scale);
    scaleColumn->setContentsMargins(0, 0, 0, 0);
    scaleColumn->setSpacing(6);
    scaleColumn->addWidget(sectionCaption(QStringLiteral("Scale"), scale));
    auto* scaleRow = new QHBoxLayout;
    scaleRow->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        // The factor is copied so that each button's handler keeps its own. The button goes into
        // slot i, and scaleButton() looks it up as factor - 1, which holds while the factors are
        // 1, 2 and 3 in that order.
        const int factor = kScaleButtonFactors[i];
        auto* button = new QPushButton(scaleButtonLabel(factor), scale);
        button->setAutoDefault(false);
        makeCompact(button);
        connect(button, &QPushButton::clicked, this, [this, factor] {
            state_.settings.scale = factor;
            changed_();
        });
        scaleButtons_[i] = button;
        scaleRow->addWidget(button, 1);
    }
    customScale_ = new QLineEdit(scale);
    customScale_->setPlaceholderText(QStringLiteral("Custom"));
    customScale_->setFixedWidth(60);
    customScale_->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so text written by refresh() is
    // not echoed into the state.
    connect(customScale_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.customScale = text; });
    connect(customScale_, &QLineEdit::returnPressed, this, &SingleImageSettings::commitCustomScaleText);
    scaleRow->addWidget(customScale_);
    scaleRow->addWidget(secondaryLabel(QStringLiteral("\u00d7"), 13, scale));
    scaleColumn->addLayout(scaleRow);
    output_ = monoLine(QString(), scale);
    scaleColumn->addWidget(output_);
    rasterColumn->addWidget(scale);

    auto* background = new QWidget(raster_);
    auto* backgroundColumn = new QVBoxLayout(background);
    backgroundColumn->setContentsMargins(0, 0, 0, 0);
    backgroundColumn->setSpacing(6);
    backgroundColumn->addWidget(sectionCaption(QStringLiteral("Background"), background));
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setSpacing(6);
    for (ExportBackground choice : kAllExportBackgrounds) {
        auto* button = new QPushButton(label(choice), background);
        button->setAutoDefault(false);
        makeCompact(button, 10);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            state_.settings.background = choice;
            changed_();
        });
        // The enum value is the slot, and backgroundButton() reads it back the same way, so the
        // values must fit the array.
        backgroundButtons_[static_cast<int>(choice)] = button;
        backgroundRow->addWidget(button, 1);
    }
    backgroundColumn->addLayout(backgroundRow);
    colorWell_ = new QPushButton(background);
    colorWell_->setAccessibleName(QStringLiteral("Color"));
    colorWell_->setFixedWidth(44);
    colorWell_->setAutoDefault(false);
    connect(colorWell_, &QPushButton::clicked, this, &SingleImageSettings::chooseCustomColor);
    backgroundColumn->addWidget(colorWell_);
    rasterColumn->addWidget(background);

    column->addWidget(raster_);
    column->addStretch(1);
    customScale_->setText(state_.customScale);
    refresh();
}

bool SingleImageSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the custom scale field commits the scale instead of starting the export.
    if (watched == customScale_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Accepting a ShortcutOverride tells Qt that the field wants the key itself. It then
            // arrives as a normal key press and fires returnPressed, instead of triggering a
            // shortcut bound to Return.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton* SingleImageSettings::scaleButton(int factor) const
{
    // Factor 2 is in slot 1; a factor without a button gives nullptr.
    return factor >= 1 && factor <= 3 ? scaleButtons_[factor - 1] : nullptr;
}

QPushButton* SingleImageSettings::backgroundButton(ExportBackground background) const
{
    return backgroundButtons_[static_cast<int>(background)];
}

void SingleImageSettings::commitCustomScaleText()
{
    // The text is stored even when it is refused, so the user can correct it. "20000" is above the
    // 16384 maximum: it stays in the field, the old scale remains and changed_ is not called.
    state_.customScale = customScale_->text();
    if (commitCustomScale(state_.settings, state_.customScale))
        changed_();
}

void SingleImageSettings::chooseCustomColor()
{
    const QColor chosen = QColorDialog::getColor(state_.settings.customBackground, window(), QStringLiteral("Color"));
    // A cancelled dialog returns an invalid colour, and the previous one is kept.
    if (!chosen.isValid())
        return;
    QColor opaque = chosen;
    // A custom background is always opaque; a see-through one is a separate choice,
    // ExportBackground::transparent.
    opaque.setAlpha(255);
    state_.settings.customBackground = opaque;
    changed_();
}

void SingleImageSettings::refresh()
{
    const bool png = state_.settings.format == ExportFormat::png;
    format_->setCurrent(png ? 0 : 1);
    svgNote_->setVisible(!png);
    raster_->setVisible(png);
    // A scale such as 1.5 gives no value here, which equals none of the factors, so all three
    // buttons lose their tint.
    const std::optional<int> chosenScale = chosenScaleButton(state_.settings.scale);
    for (int i = 0; i < 3; ++i)
        setTinted(scaleButtons_[i], chosenScale == kScaleButtonFactors[i]);
    // setText moves the cursor to the end and drops the selection and undo history, so it is
    // skipped when the text already matches.
    if (customScale_->text() != state_.customScale)
        customScale_->setText(state_.customScale);
    const auto line = outputSizeLine(model_.intrinsicSize(), state_.settings.scale);
    output_->setVisible(line.has_value());
    output_->setText(line.value_or(QString()));
    for (ExportBackground choice : kAllExportBackgrounds)
        setTinted(backgroundButton(choice), state_.settings.background == choice);
    colorWell_->setVisible(state_.settings.background == ExportBackground::custom);
    // Painted even while the well is hidden, so the swatch is right as soon as the custom
    // background is chosen.
    paintWellColor(colorWell_, state_.settings.customBackground);
}

SingleImagePreview::SingleImagePreview(const ExportSheetState& state, AppModel& model, QWidget* parent)
    : QWidget(parent), state_(state), model_(model)
{
    setMinimumSize(160, 120);
}

QString SingleImagePreview::filenameText() const
{
    // The empty name for SVG also switches off the tooltip, which needs a name to show.
    if (state_.settings.format != ExportFormat::png)
        return {};
    return proposedPNGName(model_.sourceBasename(), state_.settings.scale);
}

namespace {

QFont filenameFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    return font;
}

// The chip's padding and its distance from the preview's edges.
constexpr int kChipPadding = 6;
constexpr int kChipInset = 8;

} // namespace

QString SingleImagePreview::shownFilename() const
{
    const QString name = filenameText();
    // The chip's inset and padding are taken off on both sides: at the minimum width of 160 this
    // leaves 160 - 16 - 12 = 132 pixels. A layout can still force a smaller width, hence the clamp
    // to 0 below.
    const int room = width() - 2 * kChipInset - 2 * kChipPadding;
    return QFontMetrics(filenameFont()).elidedText(name, Qt::ElideMiddle, std::max(room, 0));
}

bool SingleImagePreview::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString name = filenameText();
        // The tooltip appears only when the painted name was cut, as otherwise it would repeat
        // what is already readable.
        if (!name.isEmpty() && shownFilename() != name) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(name), this);
            return true;
        }
        QToolTip::hideText();
        // An ignored tooltip event is passed on by Qt to the parent widget, which may have a tip
        // of its own.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void SingleImagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The checkerboard at half strength, in the appearance's own shades.
    const bool dark = isDarkPalette(palette());
    const QColor base = dark ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor::fromRgbF(0.94f, 0.94f, 0.94f);
    const QColor square = dark ? QColor::fromRgbF(0.18f, 0.18f, 0.18f) : QColor::fromRgbF(0.88f, 0.88f, 0.88f);
    painter.setOpacity(0.5);
    painter.fillRect(rect(), base);
    constexpr int side = 22;
    // Only squares with an odd column plus row are drawn over the base fill: the one at x 22, y 0
    // has 1 + 0 and is painted, the one at x 22, y 22 has 1 + 1 and is left.
    for (int y = 0; y < height(); y += side)
        for (int x = 0; x < width(); x += side)
            if (((x / side) + (y / side)) % 2 == 1)
                painter.fillRect(x, y, side, side, square);
    // Back to full strength before the background fill, or a white or black background would let
    // the checkerboard through.
    painter.setOpacity(1);

    if (state_.settings.format == ExportFormat::svg) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        painter.setFont(font);
        // White would vanish on the light checkerboard: there the text takes the window's text colour.
        QColor ink = dark ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        ink.setAlphaF(dark ? 0.6 : 0.75);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("<svg>\u2026</svg>"));
        // The background fill and the file name chip belong to PNG, so the SVG preview ends here.
        return;
    }
    // A transparent background has alpha 0, so this fill leaves the checkerboard visible.
    painter.fillRect(rect(), backgroundFill(state_.settings));

    // Must be the font shownFilename() measures with, or the shortened name would not fit the
    // chip.
    const QFont font = filenameFont();
    painter.setFont(font);
    // A long file name is cut in its middle to the preview's width, never past its edge.
    const QString name = shownFilename();
    const QFontMetrics metrics(font);
    const QRect text(0, 0, metrics.horizontalAdvance(name) + 2 * kChipPadding, metrics.height() + 6);
    // Sits the chip in the lower left corner. With a height of 120 and a chip 19 high, its top is
    // at 120 - 8 - 19 = 93.
    QRect chip = text.translated(kChipInset, height() - kChipInset - text.height());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(chip, 4, 4);
    painter.fillPath(path, QColor(0, 0, 0, 140));
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter, name);
}

} // namespace norv

/*
 * Builds the empty work area and keeps it in step with the model and the palette. The constructor
 * lays out a drop frame above a strip of recent files, then fills in the parts that change through
 * refreshSymbols and refreshRecents. Button clicks go to DocumentCommands, while a click on a
 * recent tile loads its URL straight through the model. Later the model's recentsChanged signal
 * rebuilds the strip and a palette change redraws the symbols. The drag state comes from outside
 * through setDragOver and is handed on to the frame, which reads it when it paints.
 */
#include "ui/empty_state/empty_state_view.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/app_model.h"
#include "model/recent_files.h"
#include "ui/empty_state/empty_state_logic.h"
#include "ui/main/document_commands.h"
#include "ui/main/elided_label.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"
#include "ui/themes/pixel_font.h"

namespace norv {

namespace {

// Side margin of both the frame row and the recent row, so that the two line up.
constexpr int kInset = 80;
constexpr QSize kFrameMax{720, 360};
constexpr int kTile = 76;

// The dashed rounded frame; its brightness follows the drag state of the view.
class DropFrame : public QWidget {
public:
    explicit DropFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("DropFrame"));
        setMaximumSize(kFrameMax);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // A plain field: setting it repaints nothing, so whoever writes it has to call update() as
    // well.
    bool dragOver = false;

    QSize sizeHint() const override { return kFrameMax; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // White over the dark appearance, as on the canvas; black over the light one.
        QColor stroke = isDarkPalette(palette()) ? QColor(Qt::white) : QColor(Qt::black);
        stroke.setAlphaF(dropFrameStrokeOpacity(dragOver));
        // The dash pattern below comes to 6 and 4 pen widths, which at 1.5 pixels are dashes of 9
        // pixels with gaps of 6.
        QPen pen(stroke, 1.5);
        // Qt counts dashes in pen widths.
        pen.setDashPattern({9 / 1.5, 6 / 1.5});
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The stroke is centred on its path, so half the pen width, 0.75, is taken off each side;
        // otherwise the outer half would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 28, 28);
    }
};

// The grey tile behind a recent file's thumbnail.
class ThumbnailTile : public QWidget {
public:
    ThumbnailTile(const std::optional<QImage>& image, QWidget* parent) : QWidget(parent), image_(image)
    {
        setFixedSize(kTile, kTile);
        // Clicks have to fall through to the tool button this tile lies on, which does the
        // loading.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Without a picture the grey square alone stands for the file.
        if (!image_ || image_->isNull())
            return;
        // Leaves 76 - 2 * 6 = 64 pixels each way. A 200 by 100 image is fitted into that as 64 by
        // 32.
        const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
        QSizeF size = image_->size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        // Drawn pixel for pixel, scaled beforehand: a painter's own shrinking would lose
        // lines a pixel thin.
        const qreal ratio = devicePixelRatioF();
        // Size in device pixels: 64 by 32 becomes 96 by 48 at a ratio of 1.5. The scaled copy is
        // kept between paints and made anew only when this size or the ratio changes; image_ is
        // set once, so it needs no check of its own.
        const QSize pixels = (size * ratio).toSize();
        if (shown_.size() != pixels || shown_.devicePixelRatio() != ratio)
            shown_ = SVGThumbnail::shownAt(*image_, pixels, ratio);
        const QPointF corner = box.center() - QPointF(size.width() / 2, size.height() / 2);
        // Centring can land between pixels, which would blur the copy. At ratio 1 a 64 by 33
        // picture would start at y = 38 - 16.5 = 21.5, so the corner is rounded in device pixels,
        // here to 22, and divided back.
        p.drawImage(QPointF(std::round(corner.x() * ratio), std::round(corner.y() * ratio)) / ratio, shown_);
    }

private:
    std::optional<QImage> image_;
    // The scaled copy that is really drawn; null until the first paint with a picture.
    QImage shown_;
};

} // namespace

EmptyStateView::EmptyStateView(AppModel& model, DocumentCommands& commands, QWidget* parent)
    : QWidget(parent), model_(model), commands_(commands)
{
    setObjectName(QStringLiteral("EmptyStateView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addStretch(1);

    auto* frameRow = new QHBoxLayout;
    frameRow->setContentsMargins(kInset, 0, kInset, 0);
    auto* frame = new DropFrame(this);
    // The header knows the frame only as a QWidget, since its class is local here. setDragOver
    // casts it back, so this must remain a DropFrame.
    frame_ = frame;
    frameRow->addWidget(frame_);
    // The factor of 100 against 1 for the stretches above and below lets the frame take the height
    // first. Once it reaches its maximum of 360, the stretches share what is left and keep the
    // content centred.
    column->addLayout(frameRow, 100);

    auto* content = new QVBoxLayout(frame_);
    content->setContentsMargins(40, 40, 40, 40);
    content->setSpacing(14);
    content->addStretch(1);
    symbol_ = new QLabel(frame_);
    symbol_->setAlignment(Qt::AlignCenter);
    auto* shadow = new QGraphicsDropShadowEffect(symbol_);
    shadow->setColor(QColor(0, 0, 0, 102));
    shadow->setBlurRadius(12);
    // With no offset the shadow is an even halo around the symbol.
    shadow->setOffset(0, 0);
    symbol_->setGraphicsEffect(shadow);
    content->addWidget(symbol_);

    auto* title = new QLabel(EmptyStateText::kTitle, frame_);
    title->setObjectName(QStringLiteral("EmptyTitle"));
    title->setFont(pixelFont(font(), 20, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    content->addWidget(title);

    auto* ways = new QLabel(EmptyStateText::kWays, frame_);
    ways->setFont(pixelFont(font(), 12));
    ways->setAlignment(Qt::AlignCenter);
    ways->setForegroundRole(QPalette::PlaceholderText);
    content->addWidget(ways);

    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(4);
    hintRow->addStretch(1);
    hintIcon_ = new QLabel(frame_);
    hintRow->addWidget(hintIcon_);
    auto* hint = new QLabel(EmptyStateText::kDragHint, frame_);
    hint->setFont(pixelFont(font(), 11));
    // The factor 0.7 is repeated in refreshSymbols for the icon beside this text; change both
    // together or they no longer match.
    setTextColor(hint, [](const QPalette& inherited) {
        QColor color = secondaryTextColor(inherited);
        color.setAlphaF(color.alphaF() * 0.7);
        return color;
    });
    hintRow->addWidget(hint);
    hintRow->addStretch(1);
    content->addLayout(hintRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    for (const EmptyStateButton& spec : emptyStateButtons()) {
        auto* button = new QPushButton(spec.title, frame_);
        // button() finds the buttons by this name, so the prefix has to be the same in both
        // places.
        button->setObjectName(QStringLiteral("Empty.") + spec.id);
        button->setMinimumHeight(32);
        button->setIconSize(QSize(16, 16));
        button->setToolTip(spec.help);
        button->setCursor(Qt::PointingHandCursor);
        // The ids come from emptyStateButtons(). The last branch takes whatever is left, so a
        // further button needs a branch of its own before it.
        if (spec.id == QLatin1String("open"))
            connect(button, &QPushButton::clicked, &commands_, &DocumentCommands::openPanel);
        else if (spec.id == QLatin1String("paste"))
            connect(button, &QPushButton::clicked, &commands_, &DocumentCommands::pasteFromClipboard);
        else
            connect(button, &QPushButton::clicked, &commands_, &DocumentCommands::loadSampleIcon);
        // Kept with the symbol name because the icon depends on the palette; refreshSymbols sets
        // it, now and after each palette change.
        buttons_.append({button, spec.symbol});
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    content->addSpacing(6);
    content->addLayout(buttons);
    content->addStretch(1);

    recentRow_ = new QWidget(this);
    recentRow_->setObjectName(QStringLiteral("RecentRow"));
    // The margins lie inside this width: 720 + 2 * 80 = 880 leaves the strip 720, as wide as the
    // frame at its largest.
    recentRow_->setMaximumWidth(kFrameMax.width() + 2 * kInset);
    auto* recentColumn = new QVBoxLayout(recentRow_);
    recentColumn->setContentsMargins(kInset, 0, kInset, 0);
    recentColumn->setSpacing(8);
    auto* heading = new QLabel(EmptyStateText::kRecent, recentRow_);
    heading->setFont(pixelFont(font(), 11, QFont::DemiBold));
    heading->setForegroundRole(QPalette::PlaceholderText);
    heading->setContentsMargins(4, 0, 0, 0);
    recentColumn->addWidget(heading);
    recentScroll_ = new QScrollArea(recentRow_);
    recentScroll_->setFixedHeight(110);
    recentScroll_->setFrameShape(QFrame::NoFrame);
    recentScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll_->setWidgetResizable(true);
    recentScroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    tiles_ = new QWidget;
    tileRow_ = new QHBoxLayout(tiles_);
    tileRow_->setContentsMargins(0, 0, 0, 0);
    tileRow_->setSpacing(10);
    recentScroll_->setWidget(tiles_);
    // The scroll area turns its widget's background fill on; the strip lies on the work area.
    tiles_->setAutoFillBackground(false);
    recentColumn->addWidget(recentScroll_);
    auto* recentCentre = new QHBoxLayout;
    recentCentre->addWidget(recentRow_);
    column->addLayout(recentCentre);
    column->addStretch(1);

    // The signal reports later changes only, so both refreshes also run once here. They come last
    // because they use the labels, buttons and layouts made above.
    connect(&model_, &AppModel::recentsChanged, this, &EmptyStateView::refreshRecents);
    refreshSymbols();
    refreshRecents();
}

// Returns nullptr for an id that has no button.
QPushButton* EmptyStateView::button(const QString& id) const
{
    return findChild<QPushButton*>(QStringLiteral("Empty.") + id);
}

QList<QToolButton*> EmptyStateView::recentTileButtons() const
{
    return tiles_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void EmptyStateView::setDragOver(bool on)
{
    // Repeated calls with the same state stop here and cause no repaint.
    if (dragOver_ == on)
        return;
    dragOver_ = on;
    static_cast<DropFrame*>(frame_)->dragOver = on;
    frame_->update();
}

// Rebuilds the whole strip rather than comparing old and new lists.
void EmptyStateView::refreshRecents()
{
    // Empties the row down to the closing stretch, an item without a widget; that is why the
    // stretch is added again at the end.
    while (QLayoutItem* item = tileRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<RecentTile> tiles = recentTiles(model_.recents());
    // The heading lies inside this row, so an empty list hides it too.
    recentRow_->setVisible(!tiles.empty());
    // recentTiles makes exactly one tile per recent file in the same order, so index i means the
    // same file in both lists. Filtering or sorting there would put thumbnails on the wrong names.
    const auto& recents = model_.recents();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const RecentTile& tile = tiles[i];
        auto* button = new QToolButton(tiles_);
        button->setObjectName(QStringLiteral("RecentTile"));
        button->setAutoRaise(true);
        button->setToolTip(tile.url.toLocalFile());
        button->setCursor(Qt::PointingHandCursor);
        auto* stack = new QVBoxLayout(button);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addWidget(new ThumbnailTile(recents[i].thumbnail, button), 0, Qt::AlignHCenter);
        auto* name = new ElidedLabel(button);
        name->setText(tile.name);
        name->setFont(pixelFont(font(), 10));
        name->setFixedWidth(kTile);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(name, 0, Qt::AlignHCenter);
        // A tool button takes its size hint from its own text and icon, not from the layout inside
        // it, so the size is worked out here. With a name 13 pixels high it is 80 by 76 + 6 + 13 +
        // 4 = 99, which fits the strip's fixed height of 110.
        button->setFixedSize(kTile + 4, kTile + 6 + name->sizeHint().height() + 4);
        // Copied for the click handler, which runs long after the local tile list is gone.
        const QUrl url = tile.url;
        connect(button, &QToolButton::clicked, this, [this, url] { model_.load(url); });
        tileRow_->addWidget(button);
    }
    // Takes up the spare width, so that a few tiles stay at the left instead of spreading out.
    tileRow_->addStretch(1);
}

// The colours are drawn into the pixmaps and do not follow the palette by themselves, so each
// symbol is made again from the present one.
void EmptyStateView::refreshSymbols()
{
    QColor symbolColor = isDarkPalette(palette()) ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    symbolColor.setAlphaF(0.75);
    symbol_->setPixmap(symbolPixmap(QStringLiteral("doc.richtext.fill"), symbolColor, 56, devicePixelRatioF()));
    QColor hint = secondaryTextColor(palette());
    hint.setAlphaF(hint.alphaF() * 0.7);
    hintIcon_->setPixmap(symbolPixmap(QStringLiteral("arrow.down.doc"), hint, 13, devicePixelRatioF()));
    for (const auto& [button, name] : std::as_const(buttons_))
        button->setIcon(symbolIcon(name, palette().color(QPalette::ButtonText), tertiaryTextColor(palette()), 16));
}

void EmptyStateView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshSymbols();
    QWidget::changeEvent(event);
}

} // namespace norv

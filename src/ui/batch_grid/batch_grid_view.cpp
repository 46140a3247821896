/*
 * Shows the batch as a strip: a clickable header over one sideways row of cells. Rows are read
 * live from the app model, so the list model stores none and only tells the view when to repaint
 * or start over. Thumbnails are made on demand: painting a cell that lacks one queues its id, a
 * later call hands a limited number to the renderer, and each result is cached and its cell
 * repainted. A header click only emits a signal; the canvas area flips the expanded state and the
 * grid follows.
 */
#include "ui/batch_grid/batch_grid_view.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

#include "model/app_model.h"
#include "model/recent_files.h"
#include "ui/batch_grid/batch_grid_logic.h"
#include "ui/canvas/canvas_area.h"
#include "ui/main/glass.h"
#include "ui/main/plain_text_policy.h"
#include "ui/main/symbols.h"
#include "ui/themes/pixel_font.h"

namespace norv {

namespace {

enum Role { idRole = Qt::UserRole + 1, nameRole };

QColor badgeColor(BadgeColor color)
{
    switch (color) {
    case BadgeColor::green: return QColor(0x30, 0xd1, 0x58);
    case BadgeColor::red: return QColor(0xff, 0x45, 0x3a);
    case BadgeColor::yellow: return QColor(0xff, 0xd6, 0x0a);
    }
    return Qt::gray;
}

} // namespace

// The batch files as rows: id and file name; everything else is read from the model and
// the grid's cache while painting.
class BatchListModel : public QAbstractListModel {
public:
    explicit BatchListModel(AppModel& model, QObject* parent) : QAbstractListModel(parent), model_(model) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat, so a valid parent has no children.
        return parent.isValid() ? 0 : int(model_.batchSession().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto& files = model_.batchSession();
        // The batch can shrink before the view hears of it, so an index from the view may point
        // past the end.
        if (!index.isValid() || index.row() >= int(files.size()))
            return {};
        const BatchFile& file = files[std::size_t(index.row())];
        if (role == idRole)
            return file.id;
        if (role == nameRole || role == Qt::DisplayRole)
            return batchCellName(file.url);
        return {};
    }
    // The app model has already changed when this runs, so nothing stands between the two calls.
    // The view drops its old indexes and reads the rows again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void touchAll()
    {
        // With no rows the last index would be row -1, which is invalid.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    }

private:
    AppModel& model_;
};

// Paints a cell from the grid's caches and the app model, and asks the grid for a thumbnail that
// is not there yet. It is a child of the grid and so is deleted along with it.
class BatchCellDelegate : public QStyledItemDelegate {
public:
    BatchCellDelegate(BatchGridView& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(grid_.cellSize_, grid_.cellSize_);
    }

    // Painting and the tooltip test share this rectangle, so the tip appears exactly over the
    // badge. A cell of 100 by 100 at the origin puts it at (81, 81), 5 short of both edges.
    static QRectF badgeRect(const QRectF& cell) { return QRectF(cell.right() - 5 - 14, cell.bottom() - 5 - 14, 14, 14); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString id = index.data(idRole).toString();
        const QRectF cell = QRectF(option.rect);
        // The view uses one painter for its cells, so each must leave the pen, brush and clip as
        // it found them.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QPalette& palette = grid_.palette();

        QColor tile = palette.color(QPalette::Window);
        tile.setAlphaF(0.4);
        QPainterPath shape;
        shape.addRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->fillPath(shape, tile);

        const auto thumb = grid_.thumbs_.constFind(id);
        if (thumb != grid_.thumbs_.constEnd()) {
            // Sizes here are logical. A 400 by 200 image at ratio 2 counts as 200 by 100; fitted
            // into a box of 96 by 96 it becomes 96 by 48, which on a screen of ratio 2 is 192 by
            // 96 pixels. As 192 * 2 is below 400, the averaged copy is used below.
            QSizeF size = thumb->size() / thumb->devicePixelRatio();
            size.scale(grid_.thumbSize_, Qt::KeepAspectRatio);
            const qreal ratio = p->device()->devicePixelRatioF();
            const QSize pixels = (size * ratio).toSize();
            const QPointF corner = cell.center() - QPointF(size.width() / 2, size.height() / 2);
            // The corner is rounded to a whole device pixel, so that the image is not blurred by a
            // fractional offset: 10.3 at ratio 2 becomes 20.6, then 21, then 10.5.
            const QRectF target(QPointF(std::round(corner.x() * ratio), std::round(corner.y() * ratio)) / ratio, size);
            QPainterPath clip;
            clip.addRoundedRect(target, 7, 7);
            p->save();
            p->setClipPath(clip);
            // A painter shrinking by more than half samples the image and can lose a line a
            // pixel thin: such a thumbnail is scaled beforehand, by averaging.
            if (pixels.width() * 2 < thumb->width() || pixels.height() * 2 < thumb->height()) {
                // The scaled copy is kept for each id and made again when its pixel size or ratio
                // changes, as on a move to another screen. A first lookup inserts a null image,
                // whose size cannot match, so it gets filled at once.
                QImage& shown = grid_.shown_[id];
                if (shown.size() != pixels || shown.devicePixelRatio() != ratio)
                    shown = SVGThumbnail::shownAt(*thumb, pixels, ratio);
                p->drawImage(target.topLeft(), shown);
            } else {
                p->drawImage(target, *thumb);
            }
            p->restore();
        } else {
            // Still rendering: a small ring in place of the spinner.
            QPen pen(secondaryTextColor(palette), 2);
            pen.setCapStyle(Qt::RoundCap);
            p->setPen(pen);
            // Angles count in sixteenths of a degree: three quarters of a circle, counterclockwise
            // from the top.
            p->drawArc(QRectF(cell.center() - QPointF(6, 6), QSizeF(12, 12)), 90 * 16, 270 * 16);
            // This only queues the id; no rendering starts inside the paint.
            const_cast<BatchGridView&>(grid_).requestThumbnail(id);
        }

        // The selection is taken from the app model, as the view's own selection is switched off.
        const bool selected = grid_.model_.selectedBatchFileID() == id;
        if (selected) {
            p->setPen(QPen(palette.color(QPalette::Highlight), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(cell.adjusted(1, 1, -1, -1), 8, 8);
        } else {
            p->setPen(QPen(QColor(255, 255, 255, 15), 0.5));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(cell.adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
        }

        // The name at the bottom-left corner, on a dark rounded label.
        const QFont font = pixelFont(grid_.font(), 9, QFont::Medium);
        const QFontMetricsF metrics(font);
        // The 16 covers a margin of 4 and a padding of 4 on both sides. In a cell 100 wide the
        // text gets at most 84 and its label 92, running from 4 to 96.
        const QString name = metrics.elidedText(index.data(nameRole).toString(), Qt::ElideMiddle, cell.width() - 16);
        const QSizeF label(metrics.horizontalAdvance(name) + 8, metrics.height() + 4);
        const QRectF labelRect(cell.left() + 4, cell.bottom() - 4 - label.height(), label.width(), label.height());
        QPainterPath labelShape;
        labelShape.addRoundedRect(labelRect, 4, 4);
        p->fillPath(labelShape, QColor(0, 0, 0, 140));
        p->setFont(font);
        p->setPen(Qt::white);
        p->drawText(labelRect, Qt::AlignCenter, name);

        // Drawn after the name, so the badge stays on top where a long label reaches it. A file
        // without a report entry gets none.
        if (const auto status = statusFor(id, grid_.model_.batchExportReport())) {
            const StatusBadge badge = statusBadge(*status);
            p->drawPixmap(badgeRect(cell).topLeft(),
                          symbolPixmap(badge.symbol, badgeColor(badge.color), 14, p->device()->devicePixelRatioF()));
        }
        p->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && badgeRect(QRectF(option.rect)).contains(event->pos())) {
            // An invalid index has row -1, for which the grid returns an empty text.
            const QString tip = grid_.badgeTooltip(index.row());
            if (!tip.isEmpty()) {
                QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }

private:
    BatchGridView& grid_;
};

// The app model must outlive the grid, because the list model keeps a reference to it. The
// renderer may be empty; cells then get the placeholder. The shared flag tells late rendering
// results whether the grid still exists.
BatchGridView::BatchGridView(AppModel& model, ThumbnailRenderer render, QSizeF thumbSize, int cellSize, QWidget* parent)
    : QWidget(parent), model_(model), render_(std::move(render)), thumbSize_(thumbSize), cellSize_(cellSize),
      alive_(std::make_shared<bool>(true))
{
    setObjectName(QStringLiteral("BatchGridView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("BatchHeader"));
    header_->setCursor(Qt::PointingHandCursor);
    // A plain widget has no click signal, so eventFilter() turns a mouse release on the header
    // into one.
    header_->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(10, 5, 10, 5);
    headerRow->setSpacing(6);
    chevron_ = new QLabel(header_);
    title_ = new QLabel(header_);
    title_->setFont(pixelFont(font(), 12, QFont::Medium));
    okIcon_ = new QLabel(header_);
    ok_ = new QLabel(header_);
    failedIcon_ = new QLabel(header_);
    failed_ = new QLabel(header_);
    for (QLabel* label : {ok_, failed_})
        label->setFont(pixelFont(font(), 10));
    for (QWidget* part : {static_cast<QWidget*>(chevron_), static_cast<QWidget*>(title_)})
        headerRow->addWidget(part);
    headerRow->addStretch(1);
    for (QLabel* part : {okIcon_, ok_, failedIcon_, failed_})
        headerRow->addWidget(part);
    column->addWidget(header_);

    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    divider_->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.25);"));
    column->addWidget(divider_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("BatchRow"));
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(false);
    list_->setUniformItemSizes(true);
    list_->setSpacing(4); // 8 between cells
    // The bar is hidden but still holds the scroll position, which the wheel handling in
    // eventFilter() moves.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setContentsMargins(6, 2, 6, 2);
    // sizeHint() counts the same cell size plus 16, so the two must change together.
    list_->setFixedHeight(cellSize_ + 16);
    // A vertical wheel scrolls the row sideways.
    list_->viewport()->installEventFilter(this);
    listModel_ = new BatchListModel(model_, this);
    list_->setModel(listModel_);
    list_->setItemDelegate(new BatchCellDelegate(*this));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_.selectBatchFile(index.data(idRole).toString());
    });
    column->addWidget(list_);

    connect(&model_, &AppModel::batchSessionChanged, this, &BatchGridView::batchChanged);
    connect(&model_, &AppModel::selectedBatchFileIDChanged, listModel_, &BatchListModel::touchAll);
    connect(&model_, &AppModel::batchExportReportChanged, this, [this] {
        listModel_->touchAll();
        refreshHeader();
    });
    // Needed for a batch that is already open: isInView() looks ids up in this list, and without
    // it no thumbnail of that batch would start.
    for (const BatchFile& file : model_.batchSession())
        ids_ << file.id;
    // The header's symbols are drawn in the palette's colours, again after a switch.
    drawWithPalette(this, [this] { refreshHeader(); });
    setExpanded(true);
}

BatchGridView::~BatchGridView()
{
    *alive_ = false;
}

// The header stays visible when folded. The hidden list also makes isInView() false, so waiting
// thumbnails are dropped from the queue instead of rendered, and are asked for again once their
// cells are painted.
void BatchGridView::setExpanded(bool expanded)
{
    expanded_ = expanded;
    divider_->setVisible(expanded);
    list_->setVisible(expanded);
    refreshHeader();
    updateGeometry();
}

void BatchGridView::setBottomInset(int inset)
{
    if (bottomInset_ == inset)
        return;
    bottomInset_ = inset;
    layout()->setContentsMargins(0, 0, 0, inset);
    updateGeometry();
}

QSize BatchGridView::sizeHint() const
{
    const int headerHeight = header_->sizeHint().height();
    // With a header of 26, cells of 100 and an inset of 10, this gives 153 expanded (the 1 is the
    // divider) and 36 folded.
    return QSize(400, headerHeight + (expanded_ ? 1 + cellSize_ + 16 : 0) + bottomInset_);
}

// Empty while the file is still waiting or rendering; after a failed rendering it returns the
// placeholder image.
std::optional<QImage> BatchGridView::thumbnail(const QString& fileID) const
{
    const auto it = thumbs_.constFind(fileID);
    return it == thumbs_.constEnd() ? std::nullopt : std::optional(*it);
}

QString BatchGridView::badgeTooltip(int index) const
{
    const auto& files = model_.batchSession();
    if (index < 0 || index >= int(files.size()))
        return {};
    const auto status = statusFor(files[std::size_t(index)].id, model_.batchExportReport());
    return status ? statusBadge(*status).tooltip : QString();
}

void BatchGridView::refreshHeader()
{
    const QColor secondary = secondaryTextColor(palette());
    chevron_->setPixmap(symbolPixmap(expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                     secondary, 12, devicePixelRatioF()));
    title_->setText(batchHeaderTitle(qsizetype(model_.batchSession().size())));
    const OutcomeCounts counts = outcomeCounts(model_.batchExportReport());
    const auto label = [this](QLabel* icon, QLabel* target, qsizetype count, const QString& symbol,
                              const QColor& color) {
        icon->setVisible(count > 0);
        target->setVisible(count > 0);
        icon->setPixmap(symbolPixmap(symbol, color, 11, devicePixelRatioF()));
        target->setText(QString::number(count));
        target->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    };
    label(okIcon_, ok_, counts.ok, QStringLiteral("checkmark.circle.fill"), badgeColor(BadgeColor::green));
    label(failedIcon_, failed_, counts.failed, QStringLiteral("xmark.circle.fill"), badgeColor(BadgeColor::red));
}

// With the same ids in the same order the cells are only repainted, and the caches and the queue
// stay. Otherwise waiting requests are forgotten, and cells in view ask again when painted.
// running_ is not reset, because renderings under way still report back and lower it.
void BatchGridView::batchChanged()
{
    QStringList ids;
    for (const BatchFile& file : model_.batchSession())
        ids << file.id;
    if (ids != ids_) {
        ids_ = ids;
        pruneThumbnails(thumbs_, ids_);
        pruneThumbnails(shown_, ids_);
        queue_.clear();
        queued_.clear();
        listModel_->reset();
    } else {
        listModel_->touchAll();
    }
    refreshHeader();
}

// The position in ids_ serves as the row, so ids_ must keep the order of the batch.
bool BatchGridView::isInView(const QString& fileID) const
{
    const qsizetype row = ids_.indexOf(fileID);
    if (row < 0 || !list_->isVisible())
        return false;
    return list_->visualRect(listModel_->index(int(row))).intersects(list_->viewport()->rect());
}

void BatchGridView::requestThumbnail(const QString& fileID)
{
    // queued_ holds ids that wait as well as those being rendered, so repainting a cell does not
    // ask twice.
    if (thumbs_.contains(fileID) || queued_.contains(fileID))
        return;
    queued_.insert(fileID);
    queue_.push_back(fileID);
    // Started after this paint, so that every cell of the frame queues first.
    QMetaObject::invokeMethod(this, &BatchGridView::startQueued, Qt::QueuedConnection);
}

// Starts waiting renderings until the limit is reached or the queue is empty. Each finished one
// calls this again, so the queue keeps moving without a timer.
void BatchGridView::startQueued()
{
    while (running_ < kMaxRenderingAtOnce && !queue_.empty()) {
        // Copied, because pop_front() destroys the entry.
        const QString id = queue_.front();
        queue_.pop_front();
        // A cell scrolled away before its turn asks again when it is painted.
        if (!isInView(id)) {
            // Without this the id would still count as waiting, and the cell's next request would
            // be ignored.
            queued_.remove(id);
            continue;
        }
        const auto file = std::find_if(model_.batchSession().begin(), model_.batchSession().end(),
                                       [&](const BatchFile& f) { return f.id == id; });
        if (file == model_.batchSession().end()) {
            queued_.remove(id);
            continue;
        }
        // Counted before the renderer is called, since finish may run at once, as it does below
        // without a renderer.
        ++running_;
        // The callback holds its own share of the flag and tests it before touching the grid,
        // which may be gone by then. It must arrive on the grid's thread, as it changes caches and
        // widgets without a lock.
        auto finish = [this, id, alive = alive_](std::optional<QImage> image) {
            if (!*alive)
                return;
            --running_;
            queued_.remove(id);
            // A failed rendering leaves the placeholder for good; a file that left the batch
            // meanwhile keeps nothing.
            shown_.remove(id);
            if (ids_.contains(id))
                thumbs_.insert(id, image && !image->isNull() ? *image : SVGThumbnail::placeholder(thumbSize_));
            // Looked up only now, because the row may have moved or vanished during the rendering.
            const qsizetype row = ids_.indexOf(id);
            if (row >= 0)
                list_->update(listModel_->index(int(row)));
            startQueued();
        };
        if (render_)
            render_(file->sourceSVG, thumbSize_, std::move(finish));
        else
            finish(std::nullopt);
    }
}

void BatchGridView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The list above has a transparent background, so this fill shows through between the cells.
    p.fillRect(rect(), materialFill(palette(), Material::ultraThin));
}

bool BatchGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the header toggles; dragging off it before letting go cancels
        // the click.
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint()))
            emit toggleRequested();
        return true;
    }
    // The header gets this filter before the list is created, hence the test of list_.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Exact pixel distances are used as they are. A wheel without them moves 60 pixels for a
        // usual notch of 120.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 2 : wheel->pixelDelta();
        // Sideways movement wins; vertical movement counts only when there is none. A positive
        // step scrolls towards the start, and the bar keeps the value within its range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        list_->horizontalScrollBar()->setValue(list_->horizontalScrollBar()->value() - step);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The factory keeps a reference to the area, and make must return a grid, not null. The area owns
// the expanded state: a new grid copies it first, and a click goes to the area, whose signal then
// sets the grid, so the two cannot drift apart.
void installBatchGrid(CanvasArea& area, std::function<BatchGridView*()> make)
{
    area.setBatchStripFactory([&area, make = std::move(make)]() -> QWidget* {
        BatchGridView* grid = make();
        grid->setExpanded(area.batchStripExpanded());
        QObject::connect(grid, &BatchGridView::toggleRequested, &area,
                         [&area] { area.setBatchStripExpanded(!area.batchStripExpanded()); });
        QObject::connect(&area, &CanvasArea::batchStripExpandedChanged, grid, &BatchGridView::setExpanded);
        return grid;
    });
}

} // namespace norv

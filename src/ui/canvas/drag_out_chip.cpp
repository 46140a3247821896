/*
 * Runs a drag as the meeting of two independent events: the pointer has moved far enough, and the
 * PNG is finished. A press calls prepare(), which hands the document to the renderer; a move sets
 * dragWanted_, and the renderer's callback fills png_. Both then call maybeStartDrag(), so
 * whichever comes second starts the drag, provided the button is still held. A generation counter
 * drops images that belong to an earlier press.
 */
#include "ui/canvas/drag_out_chip.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>

#include <cmath>

#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/user_defaults.h"
#include "ui/main/symbols.h"

namespace norv {

// For example, 400 × 300 is doubled to 800 × 600, while 4096 × 1024 is halved to 2048 × 512.
QSize dragOutPixelSize(const std::optional<QRectF>& viewBox, const std::optional<QSizeF>& intrinsicSize)
{
    QSizeF size(512, 512);
    if (viewBox)
        size = viewBox->size();
    else if (intrinsicSize)
        size = *intrinsicSize;
    const double longest = size.width() <= size.height() ? size.height() : size.width();
    // A longest side of 1 or less takes the factor 2 directly, which also keeps zero out of the
    // division; an empty size then ends as 1 × 1.
    const double scale = longest <= 1 ? 2 : std::min(2048.0 / longest, 2.0);
    const auto side = [scale](double points) { return std::max(1, int(std::lround(points * scale))); };
    return QSize(side(size.width()), side(size.height()));
}

QString dragOutFileName(const std::optional<QString>& sourceBasename)
{
    // An empty base name counts as none, since it would otherwise give a file called just ".png".
    return (sourceBasename && !sourceBasename->isEmpty() ? *sourceBasename : QStringLiteral("norv-snapshot"))
           + QStringLiteral(".png");
}

DragOutChip::DragOutChip(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::capsule, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("DragOutChip"));
    setStrokeOpacity(0.1);
    setToolTip(QStringLiteral("Drag to copy a PNG snapshot of the canvas into another app"));
    setCursor(Qt::OpenHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    symbol_ = new QLabel(this);
    row->addWidget(symbol_);
    auto* label = new QLabel(QStringLiteral("Drag PNG"), this);
    hint_ = new QLabel(QStringLiteral("\u2192 drop into a file manager, Figma\u2026"), this);
    hint_->setObjectName(QStringLiteral("DragOutHint"));
    hint_->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* text : {label, hint_}) {
        QFont font = text->font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        text->setFont(font);
        row->addWidget(text);
    }
    // QDrag takes ownership of the data. exec() returns only when the drag has ended, and offers
    // nothing but a copy, so a target cannot ask for a move.
    startDrag = [this](QMimeData* data) {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(symbolPixmap(QStringLiteral("cursorarrow.and.square.on.square.dashed"),
                                     palette().color(QPalette::WindowText), 24, devicePixelRatioF()));
        drag->exec(Qt::CopyAction);
    };
    refresh();
}

DragOutChip::~DragOutChip() = default;

bool DragOutChip::hintSeen() const
{
    return model_.defaults().boolean(kDragOutHintSeenKey).value_or(false);
}

void DragOutChip::setCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    refresh();
}

// Derives the chip's look from the hint setting, the compact flag and the hover state, so whoever
// changes one of these calls it afterwards. The size is adjusted after the hint and the symbol are
// set, because both affect it.
void DragOutChip::refresh()
{
    hint_->setVisible(!hintSeen() && !compact_);
    setStrokeOpacity(hovering_ ? 0.25 : 0.1);
    symbol_->setPixmap(symbolPixmap(QStringLiteral("cursorarrow.and.square.on.square.dashed"),
                                    palette().color(QPalette::WindowText), 13, devicePixelRatioF()));
    adjustSize();
    update();
}

void DragOutChip::changeEvent(QEvent* event)
{
    // The symbol is a pixmap already coloured with the palette's text colour, so it has to be made
    // again for a new palette.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    GlassPanel::changeEvent(event);
}

void DragOutChip::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    refresh();
    GlassPanel::enterEvent(event);
}

void DragOutChip::leaveEvent(QEvent* event)
{
    hovering_ = false;
    refresh();
    GlassPanel::leaveEvent(event);
}

void DragOutChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return GlassPanel::mousePressEvent(event);
    // The flags are set before prepare(): a renderer that fails at once clears pressed_, and
    // setting it afterwards would undo that.
    pressed_ = true;
    dragWanted_ = false;
    pressPos_ = event->position().toPoint();
    // Rendering starts with the press, so the image is usually ready when the drag begins.
    prepare();
    event->accept();
}

void DragOutChip::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || dragWanted_)
        return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragWanted_ = true;
    // Starting a drag retires the hint for good, even when the drag is then cancelled.
    model_.defaults().set(kDragOutHintSeenKey, true);
    refresh();
    maybeStartDrag();
}

void DragOutChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the flags are cleared. A drag that has started and a render that has failed both
    // clear pressed_ themselves, so neither is taken for a click here. Clearing it on release also
    // keeps a late image from starting a drag.
    const bool wasClick = pressed_ && !dragWanted_;
    pressed_ = false;
    dragWanted_ = false;
    if (wasClick && event->button() == Qt::LeftButton)
        model_.setToast(QStringLiteral("Drag the chip out of the window \u2014 it drops a PNG of the canvas"));
}

void DragOutChip::prepare()
{
    // Counted up before the early returns, so that even a press without a document makes an image
    // still being rendered obsolete.
    const std::uint64_t generation = ++generation_;
    png_.reset();
    if (!model_.loadedSVG())
        return;
    // The text and size are fixed now: later edits do not change this drag.
    const QString mapped = model_.applyMappings(*model_.loadedSVG());
    const QSize pixels = dragOutPixelSize(model_.viewBox(), model_.intrinsicSize());
    fileName_ = dragOutFileName(model_.sourceBasename());
    ExportEnvironment& environment = model_.exportEnvironment();
    if (!environment.rasterizeOnce) {
        model_.setToast(QStringLiteral("Drag-out failed: no renderer"));
        return;
    }
    QPointer<DragOutChip> self(this);
    environment.rasterizeOnce(mapped, pixels, [self, generation](std::optional<QImage> image, QString error) {
        // The answer may come after the chip is destroyed or after another press; in both cases it
        // is dropped, its error message included.
        if (!self || generation != self->generation_)
            return;
        QByteArray png;
        if (image) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image->save(&buffer, "PNG"))
                png.clear();
        }
        // An empty array stands for both failures, no image and no encoding; the renderer's own
        // message is preferred when there is one.
        if (png.isEmpty()) {
            self->model_.setToast(QStringLiteral("Drag-out failed: ")
                                  + (error.isEmpty() ? QStringLiteral("PNG encode failed") : error));
            self->pressed_ = false;
            return;
        }
        self->png_ = std::move(png);
        self->maybeStartDrag();
    });
}

// QSaveFile puts the bytes under the final name only on commit, so a failed write leaves no
// partial file there. The caller owns the returned data.
QMimeData* DragOutChip::makeMimeData(const QByteArray& png, const QDir& folder, const QString& fileName, QString* error)
{
    QSaveFile file(folder.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setUrls({QUrl::fromLocalFile(folder.filePath(fileName))});
    return data;
}

// folder_ outlives the drag, because a target may read the file after the drop. The folder and its
// file are deleted when the next drag replaces it or the chip is destroyed.
void DragOutChip::maybeStartDrag()
{
    if (!dragWanted_ || !png_ || !pressed_)
        return;
    // A fresh folder per drag: the file a drop target copies is never rewritten under it.
    folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/norv-drag-XXXXXX"));
    QString error;
    QMimeData* data = folder_->isValid() ? makeMimeData(*png_, QDir(folder_->path()), fileName_, &error) : nullptr;
    // Cleared before startDrag, whose exec() handles events while it runs: a further move must not
    // start a second drag. A failure below likewise needs a new press.
    pressed_ = false;
    dragWanted_ = false;
    png_.reset();
    // An invalid folder never reaches makeMimeData(), so `error` is still empty and the folder's
    // own message is used.
    if (!data) {
        model_.setToast(QStringLiteral("Drag-out failed: ") + (error.isEmpty() ? folder_->errorString() : error));
        return;
    }
    // Emitted first, because the default startDrag returns only after the drag is over.
    emit dragStarted();
    startDrag(data);
}

} // namespace norv

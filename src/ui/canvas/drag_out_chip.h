#pragma once
// The "Drag PNG" chip in the canvas's bottom-right corner: dragging it out of the window
// drops a PNG of the document, with the palette mappings applied, into another application
// or the file manager. The image is rendered off screen when the press begins, written to a
// temporary file, and the drag carries both the PNG data and that file. A hint beside the
// label shows until the chip has been dragged once.
#include <QDir>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "ui/main/glass.h"

class QLabel;
class QMimeData;

namespace norv {

class AppModel;

inline const QString kDragOutHintSeenKey = QStringLiteral("norv.dragOutHintSeen");

// The image's pixel size: the view box's size, else the intrinsic size, else 512 × 512,
// scaled by 2 but never past 2048 on the longer side; each side rounded, at least 1.
QSize dragOutPixelSize(const std::optional<QRectF>& viewBox, const std::optional<QSizeF>& intrinsicSize);
// "<base name>.png", or "norv-snapshot.png" without a source file.
QString dragOutFileName(const std::optional<QString>& sourceBasename);

class DragOutChip : public GlassPanel {
    Q_OBJECT
public:
    explicit DragOutChip(AppModel& model, QWidget* parent = nullptr);
    ~DragOutChip() override;

    bool hintSeen() const;
    bool hovering() const { return hovering_; }
    // A compact chip leaves the hint out (the canvas has no room for it) and is sized again.
    void setCompact(bool compact);
    bool compact() const { return compact_; }
    QLabel* hintLabel() const { return hint_; }

    // The data a drag carries for a rendered PNG: the bytes as "image/png" and the file
    // written into `folder` under `fileName` as a URL. None when the file cannot be written.
    static QMimeData* makeMimeData(const QByteArray& png, const QDir& folder, const QString& fileName,
                                   QString* error = nullptr);

    // Starts the drag when the PNG is ready (tests replace it; the default runs QDrag).
    std::function<void(QMimeData*)> startDrag;

signals:
    // A drag was handed to the desktop (diagnostics for tests).
    void dragStarted();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void prepare();
    void maybeStartDrag();
    void refresh();

    AppModel& model_;
    QLabel* symbol_;
    QLabel* hint_;
    bool hovering_ = false;
    bool compact_ = false;
    bool pressed_ = false;
    bool dragWanted_ = false;
    QPoint pressPos_;
    std::uint64_t generation_ = 0;
    std::optional<QByteArray> png_;
    QString fileName_;
    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace norv

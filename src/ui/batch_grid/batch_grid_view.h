#pragma once
// The batch strip under the canvas: a header ("Files (n)" with the last export's ok and
// failed counts) that folds the strip, over one row of thumbnail cells, one per batch file.
// A click shows the file on the canvas. The row is a list view, so a batch of thousands of
// files costs only the cells in view; thumbnails are rendered by the off-screen renderer for
// cells that come into view, a few at a time, and cached per file id.
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSizeF>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;

namespace norv {

class AppModel;
class BatchListModel;
class CanvasArea;

class BatchGridView : public QWidget {
    Q_OBJECT
public:
    // Renders SVG text to an image of `points` size at twice the pixels and reports once, on
    // the GUI thread; none when it cannot be rendered.
    using ThumbnailRenderer =
        std::function<void(const QString& svg, QSizeF points, std::function<void(std::optional<QImage>)> done)>;

    static constexpr int kMaxRenderingAtOnce = 4;

    // An empty renderer gives every file the placeholder tile.
    BatchGridView(AppModel& model, ThumbnailRenderer render, QSizeF thumbSize = {100, 100}, int cellSize = 120,
                  QWidget* parent = nullptr);
    ~BatchGridView() override;

    void setExpanded(bool expanded);
    // Room kept free below the row (the window's status bar is drawn over it).
    void setBottomInset(int inset);
    bool isExpanded() const { return expanded_; }

    QSize sizeHint() const override;

    // The parts and state, for tests.
    QWidget* header() const { return header_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* okLabel() const { return ok_; }
    QLabel* failedLabel() const { return failed_; }
    QListView* row() const { return list_; }
    std::optional<QImage> thumbnail(const QString& fileID) const;
    int thumbnailCount() const { return int(thumbs_.size()); }
    int renderingCount() const { return running_; }
    // The badge tooltip for the cell at row `index` (empty without a badge).
    QString badgeTooltip(int index) const;

signals:
    // The header was clicked: the owner flips the expanded flag.
    void toggleRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class BatchCellDelegate;
    void refreshHeader();
    void batchChanged();
    void requestThumbnail(const QString& fileID);
    void startQueued();
    bool isInView(const QString& fileID) const;

    AppModel& model_;
    ThumbnailRenderer render_;
    QSizeF thumbSize_;
    int cellSize_;
    bool expanded_ = true;
    int bottomInset_ = 0;
    QWidget* header_;
    QLabel* chevron_;
    QLabel* title_;
    QLabel* okIcon_;
    QLabel* ok_;
    QLabel* failedIcon_;
    QLabel* failed_;
    QWidget* divider_;
    QListView* list_ = nullptr;
    BatchListModel* listModel_;
    QHash<QString, QImage> thumbs_;
    // Each thumbnail at the pixels its cell shows it at (made when painted).
    mutable QHash<QString, QImage> shown_;
    QStringList ids_;
    QSet<QString> queued_;
    std::deque<QString> queue_;
    int running_ = 0;
    std::shared_ptr<bool> alive_;
};

// Makes the canvas area's strip a grid made by `make` when a batch first holds files, its
// folding tied to the area's flag.
void installBatchGrid(CanvasArea& area, std::function<BatchGridView*()> make);

} // namespace norv

#pragma once
// The on-canvas handles of the element selected in the tree: a move area over its bounds,
// its handle dots, a rotation handle above it, snapping guides and a readout during a drag.
// Laid exactly over the canvas view, so its coordinates are the page's viewport pixels.
// During a gesture only the page is patched; the model changes once, when it ends.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/handle_gestures.h"

namespace norv {

class AppModel;

// Where the overlay measures elements: the canvas page. Every request answers once, later,
// on the GUI thread; a failure answers with nothing (or an empty list).
class HandlePage {
public:
    using BoundsDone = std::function<void(std::optional<HandleBoundsPayload>)>;
    using SiblingsDone = std::function<void(std::vector<HandleRect>)>;
    virtual ~HandlePage() = default;
    // The geometry of the element (name, 1-based occurrence).
    virtual void bounds(const QString& name, int occurrence, BoundsDone done) = 0;
    // The rectangles of the other shapes, in the page's order.
    virtual void siblingBounds(const QString& excludeName, int excludeOccurrence, SiblingsDone done) = 0;
};

class HandleOverlay : public QWidget {
    Q_OBJECT
public:
    HandleOverlay(AppModel& model, std::unique_ptr<HandlePage> page, QWidget* parent = nullptr);
    ~HandleOverlay() override;

    static constexpr double kRotationOffsetPx = 24;
    static constexpr double kMoveAreaMinimum = 8;
    static constexpr int kDotSize = 10;
    static constexpr int kDotHitSize = 18;
    static constexpr int kFetchDelayMs = 16;
    static constexpr double kMoveAreaMinimumDistance = 3;

    // Asks the page for the selected element's geometry after a short wait; a burst of
    // calls leads to one pair of requests for the selection current at the last call.
    void scheduleFetch();

    const std::optional<HandleBoundsPayload>& bounds() const { return bounds_; }
    const std::vector<HandleRect>& siblings() const { return siblings_; }
    const QString& liveReadout() const { return liveReadout_; }
    std::optional<double> guideX() const { return guideX_; }
    std::optional<double> guideY() const { return guideY_; }
    bool gestureRunning() const { return dragSession_.has_value() || rotationSession_.has_value(); }

    // What a press at a point would grab, topmost first: the rotation handle, a dot, the
    // move area (HandleID center), or nothing.
    std::optional<HandleID> hitTest(QPointF point) const;
    // Where a handle dot is drawn, in view coordinates.
    std::vector<std::pair<HandlePosition, QPointF>> dotPositions() const;
    std::optional<QPointF> rotationHandlePosition() const;
    std::optional<QRectF> moveArea() const;

    // The modifier state read at every gesture step; default: the application's.
    std::function<Qt::KeyboardModifiers()> currentModifiers;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hit {
        HandleID handle;
        bool isMoveArea = false;
    };
    std::optional<Hit> hitItem(QPointF point) const;
    void runFetch();
    void updateHitArea();
    void updateHoverCursor(QPointF point);
    bool shiftHeld() const;
    void dragChanged(QPointF location);
    void dragEnded(QPointF location);
    void rotationChanged(QPointF location);
    void rotationEnded(QPointF location);
    void pushLivePreview(const HandleChanges& changes, const std::string& name, int occurrence);
    void resetGesture();

    AppModel& model_;
    std::unique_ptr<HandlePage> page_;
    QTimer fetchTimer_;
    quint64 fetchGeneration_ = 0;
    std::optional<HandleBoundsPayload> bounds_;
    std::vector<HandleRect> siblings_;

    // The press that may become a gesture.
    struct Press {
        HandleID handle;
        QPointF start;
        bool started = false;
    };
    std::optional<Press> press_;
    std::optional<HandleDragSession> dragSession_;
    std::optional<HandleRotationSession> rotationSession_;
    QString liveReadout_;
    QPointF readoutAnchor_;
    std::optional<double> guideX_;
    std::optional<double> guideY_;
};

} // namespace norv

/*
 * Draws handles over the selected element and turns mouse gestures on them into attribute edits.
 * Changes of selection, view or document lead through a short delay to runFetch(), whose answers
 * fill bounds_ and siblings_; the dots, the hit areas and the widget's mask all derive from
 * bounds_. A press sets press_, and the first change opens a drag or rotation session that fixes
 * the starting state. Moves are previewed directly in the canvas, and the release makes a single
 * model edit. resetGesture() then drops the session and has the element measured again.
 */
#include "ui/canvas/handle_overlay.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "model/app_model.h"

namespace norv {

namespace {

QPointF toQt(HandlePoint p)
{
    return {p.x, p.y};
}

HandlePoint fromQt(QPointF p)
{
    return {p.x(), p.y()};
}

Qt::CursorShape cursorShape(HandleID id)
{
    switch (handleCursor(id)) {
    case HandleCursorShape::resizeUpDown: return Qt::SizeVerCursor;
    case HandleCursorShape::resizeLeftRight: return Qt::SizeHorCursor;
    case HandleCursorShape::openHand: return Qt::OpenHandCursor;
    case HandleCursorShape::crosshair: return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

QRectF squareAround(QPointF centre, double side)
{
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// An absent attribute gives nullopt and so stays distinct from one with an empty text.
std::optional<std::string> transformOf(const HandleBoundsPayload& payload)
{
    auto it = payload.attrs.find("transform");
    if (it == payload.attrs.end())
        return std::nullopt;
    return it->second;
}

} // namespace

HandleOverlay::HandleOverlay(AppModel& model, std::unique_ptr<HandlePage> page, QWidget* parent)
    : QWidget(parent), model_(model), page_(std::move(page))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Asks for the keys held at this moment rather than those known from the last event. It is a
    // replaceable function, which shiftHeld() calls anew for each step.
    currentModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };

    fetchTimer_.setSingleShot(true);
    fetchTimer_.setInterval(kFetchDelayMs);
    connect(&fetchTimer_, &QTimer::timeout, this, &HandleOverlay::runFetch);

    connect(&model_, &AppModel::treeSelectedIDChanged, this, &HandleOverlay::scheduleFetch);
    connect(&model_, &AppModel::zoomChanged, this, &HandleOverlay::scheduleFetch);
    connect(&model_, &AppModel::panChanged, this, &HandleOverlay::scheduleFetch);
    connect(&model_, &AppModel::loadedSVGChanged, this, &HandleOverlay::scheduleFetch);
    // The status line changes when the page has taken (or refused) a new document: the
    // element is measured again there, not in the page the document replaced.
    connect(&model_, &AppModel::statusChanged, this, [this] {
        // Status changes during a gesture are passed over; resetGesture() fetches once it is
        // finished.
        if (!gestureRunning())
            scheduleFetch();
    });
    updateHitArea();
}

HandleOverlay::~HandleOverlay() = default;

// Restarts the delay on each call, so a burst of pan or zoom changes ends in one measurement.
// Until the answer arrives the old bounds stay in use, but without a selected node they are
// dropped at once and the handles vanish without delay.
void HandleOverlay::scheduleFetch()
{
    fetchTimer_.stop();
    ++fetchGeneration_; // answers of an earlier fetch are dropped
    if (!model_.treeSelectedNode()) {
        bounds_.reset();
        siblings_.clear();
        updateHitArea();
        update();
        return;
    }
    fetchTimer_.start();
}

void HandleOverlay::runFetch()
{
    auto node = model_.treeSelectedNode();
    if (!node || !page_)
        return;
    const QString name = QString::fromStdString(node->name());
    // The node counts in 64 bits and the page takes an int: a larger number is capped, where a
    // plain cast could wrap to a negative one.
    const int occurrence = static_cast<int>(std::min<std::int64_t>(node->occurrence, INT32_MAX));
    // Both answers carry the generation they were asked under. If scheduleFetch() has run since,
    // they describe an outdated selection or view and must not overwrite newer bounds.
    const quint64 generation = fetchGeneration_;
    QPointer<HandleOverlay> self(this);
    page_->bounds(name, occurrence, [self, generation](std::optional<HandleBoundsPayload> payload) {
        if (!self || self->fetchGeneration_ != generation)
            return;
        self->bounds_ = std::move(payload);
        self->updateHitArea();
        self->update();
    });
    page_->siblingBounds(name, occurrence, [self, generation](std::vector<HandleRect> rects) {
        if (!self || self->fetchGeneration_ != generation)
            return;
        // No repaint is needed, as the siblings are not drawn; they are only read when a drag
        // session starts.
        self->siblings_ = std::move(rects);
    });
}

// The rectangle is widened about its centre when it is smaller than the minimum, so a thin line
// can still be grabbed. An element with a transform has no move area.
std::optional<QRectF> HandleOverlay::moveArea() const
{
    if (!bounds_ || bounds_->hasTransform)
        return std::nullopt;
    const auto& r = bounds_->rect;
    const double w = std::max(r.width, kMoveAreaMinimum), h = std::max(r.height, kMoveAreaMinimum);
    return QRectF(r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h);
}

// The handle layout is in document coordinates and needs the matrix to reach the screen. The
// bounds' rect is used without it in moveArea() and rotationHandlePosition(), so the two must not
// be mixed.
std::vector<std::pair<HandlePosition, QPointF>> HandleOverlay::dotPositions() const
{
    std::vector<std::pair<HandlePosition, QPointF>> dots;
    if (!bounds_ || bounds_->hasTransform)
        return dots;
    const HandleCTM ctm = HandleCTM::from(bounds_->ctm);
    for (const auto& position : HandleAdapter::layout(*bounds_))
        dots.emplace_back(position, toQt(ctm.docToScreen(position.docPoint)));
    return dots;
}

// The test is on the transform's text and not on hasTransform, so an element that has lost its
// dots and move area to a transform can still be turned. The handle sits above the middle of the
// top edge: for x 100 and width 40, at x 120.
std::optional<QPointF> HandleOverlay::rotationHandlePosition() const
{
    if (!bounds_ || !RotationTransform::isRotateOnly(transformOf(*bounds_)))
        return std::nullopt;
    const auto& r = bounds_->rect;
    return QPointF(r.x + r.width / 2, r.y - kRotationOffsetPx);
}

// Searches from the top down, against the order of painting: the rotation handle is drawn last and
// tested first, then the dots from last to first. Where handles overlap, the visible one is hit.
// The move area comes last, or it would cover the dots on its edge.
std::optional<HandleOverlay::Hit> HandleOverlay::hitItem(QPointF point) const
{
    if (!model_.treeSelectedID())
        return std::nullopt;
    if (auto rotation = rotationHandlePosition(); rotation && squareAround(*rotation, kDotHitSize).contains(point))
        return Hit{HandleID(HandleID::Kind::rotate), false};
    const auto dots = dotPositions();
    for (auto it = dots.rbegin(); it != dots.rend(); ++it)
        if (squareAround(it->second, kDotHitSize).contains(point))
            return Hit{it->first.id, false};
    if (auto area = moveArea(); area && area->contains(point))
        return Hit{HandleID(HandleID::Kind::center), true};
    return std::nullopt;
}

std::optional<HandleID> HandleOverlay::hitTest(QPointF point) const
{
    auto hit = hitItem(point);
    return hit ? std::optional<HandleID>(hit->handle) : std::nullopt;
}

// Must run after each change of bounds_, press_ or a session, since the mask is not derived anew
// on its own.
void HandleOverlay::updateHitArea()
{
    // Outside its handles the overlay lets clicks through to the canvas; during a gesture it
    // keeps the whole area so the guides and the readout can be drawn anywhere.
    if (gestureRunning() || press_) {
        clearMask();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return;
    }
    // A mask clips painting as well as the mouse, so the region has to hold whatever is drawn
    // outside a gesture. toAlignedRect() rounds outwards, which keeps fractional edges inside it.
    QRegion region;
    if (model_.treeSelectedID()) {
        if (auto area = moveArea())
            region += area->toAlignedRect();
        for (const auto& [position, at] : dotPositions())
            region += squareAround(at, kDotHitSize).toAlignedRect();
        if (auto rotation = rotationHandlePosition())
            region += squareAround(*rotation, kDotHitSize).toAlignedRect();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    if (region.isEmpty())
        setMask(QRegion(-1, -1, 1, 1)); // nothing drawn, nothing hit
    else
        setMask(region);
}

bool HandleOverlay::shiftHeld() const
{
    // An unset function counts as Shift not held.
    return currentModifiers && (currentModifiers() & Qt::ShiftModifier);
}

void HandleOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);

    // The shadow is a dark shape one pixel larger on each side, so it has to be painted before the
    // white dot that covers its middle.
    auto drawDot = [&](QPointF at, HandleVisual visual) {
        const QRectF dot = squareAround(at, kDotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 64)); // shadow, radius 1, no offset
        if (visual == HandleVisual::circle)
            painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
        else
            painter.drawRect(dot.adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::white);
        if (visual == HandleVisual::circle)
            painter.drawEllipse(dot);
        else
            painter.drawRect(dot);
    };
    for (const auto& [position, at] : dotPositions())
        drawDot(at, position.visual);
    if (auto rotation = rotationHandlePosition())
        drawDot(*rotation, HandleVisual::circle);

    QPen guidePen(accent, 1);
    guidePen.setDashPattern({3, 3});
    painter.setPen(guidePen);
    // The guides run far past the widget's edges so that they cross the whole view; the painter
    // clips the rest.
    if (guideX_)
        painter.drawLine(QPointF(*guideX_, -10000), QPointF(*guideX_, 10000));
    if (guideY_)
        painter.drawLine(QPointF(-10000, *guideY_), QPointF(10000, *guideY_));

    if (gestureRunning() && !liveReadout_.isEmpty()) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(10);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // The padding is 6 at each side and 3 above and below. With a text 40 wide and the pointer
        // at x 200, the bubble is 52 wide, centred on 218, and spans 192 to 244.
        const QSizeF size(metrics.horizontalAdvance(liveReadout_) + 12, metrics.height() + 6);
        const QRectF bubble(readoutAnchor_.x() + 18 - size.width() / 2, readoutAnchor_.y() - 14 - size.height() / 2,
                            size.width(), size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 179));
        painter.drawRoundedRect(bubble, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(bubble, Qt::AlignCenter, liveReadout_);
    }
}

void HandleOverlay::updateHoverCursor(QPointF point)
{
    if (auto hit = hitTest(point))
        setCursor(cursorShape(*hit));
    else
        unsetCursor();
}

void HandleOverlay::mousePressEvent(QMouseEvent* event)
{
    // Ignored events go on to the parent widget, so the canvas can handle presses that are not
    // meant for a handle.
    if (event->button() != Qt::LeftButton || gestureRunning()) {
        event->ignore();
        return;
    }
    auto hit = hitItem(event->position());
    if (!hit) {
        event->ignore();
        return;
    }
    // Set before the calls that follow: updateHitArea() lifts the mask because of it, and the
    // first change reads the handle and the starting point from it.
    press_ = Press{hit->handle, event->position(), false};
    updateHitArea();
    // Dots and the rotation handle start at once; the move area after a short movement.
    if (!hit->isMoveArea) {
        press_->started = true;
        if (hit->handle.kind() == HandleID::Kind::rotate)
            rotationChanged(event->position());
        else
            dragChanged(event->position());
    }
    event->accept();
}

void HandleOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!press_) {
        updateHoverCursor(event->position());
        event->ignore();
        return;
    }
    if (!press_->started) {
        const QPointF moved = event->position() - press_->start;
        // Short movements are swallowed, so a plain click on the element does not nudge it. Once
        // the distance is passed, the offset still counts from the press, and the element catches
        // up with the pointer.
        if (std::hypot(moved.x(), moved.y()) < kMoveAreaMinimumDistance)
            return;
        press_->started = true;
    }
    if (press_->handle.kind() == HandleID::Kind::rotate)
        rotationChanged(event->position());
    else
        dragChanged(event->position());
    event->accept();
}

void HandleOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!press_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Press press = *press_;
    if (press.started) {
        if (press.handle.kind() == HandleID::Kind::rotate)
            rotationEnded(event->position());
        else
            dragEnded(event->position());
    }
    // Cleared only now, because dragEnded() and rotationEnded() read the starting point from it,
    // and before updateHitArea(), which would otherwise keep the whole area for the overlay.
    press_.reset();
    updateHitArea();
    updateHoverCursor(event->position());
    event->accept();
}

// The first call opens the session with the bounds and siblings known then, so later measurements
// do not shift its base. If the node or its bounds are missing, nothing starts and the next move
// tries again.
void HandleOverlay::dragChanged(QPointF location)
{
    const bool shift = shiftHeld();
    if (!dragSession_) {
        auto node = model_.treeSelectedNode();
        if (!node || !bounds_)
            return;
        // A copy is handed over, which leaves siblings_ intact for the next drag.
        std::vector<HandleRect> siblings = siblings_;
        dragSession_ = startDragSession(press_->handle, *bounds_, node->name(), static_cast<int>(node->occurrence), std::move(siblings));
        updateHitArea();
    }
    // The offset is taken from the press and not from the last move, so rounding does not add up:
    // from (100, 50) to (130, 45) it is (30, -5).
    const QPointF moved = location - press_->start;
    HandleDragStep step = dragStep(*dragSession_, {moved.x(), moved.y()}, shift);
    guideX_ = step.guideX;
    guideY_ = step.guideY;
    // Addressed by the name and occurrence kept in the session, so the preview stays on the
    // element the drag began with.
    pushLivePreview(step.changes, dragSession_->nodeName, dragSession_->nodeOccurrence);
    liveReadout_ = QString::fromStdString(step.readout);
    readoutAnchor_ = location;
    update();
}

// Works the step out once more from the release position, which may differ from the last move. The
// previews went to the canvas alone; this one call brings the result into the model under a single
// undo label. A step without changes makes no edit, but the gesture is still reset.
void HandleOverlay::dragEnded(QPointF location)
{
    if (!dragSession_)
        return;
    const QPointF moved = location - press_->start;
    HandleDragStep step = dragStep(*dragSession_, {moved.x(), moved.y()}, shiftHeld());
    if (!step.changes.empty()) {
        AppModel::AttributeChanges changes;
        for (const auto& [name, value] : step.changes)
            changes.emplace_back(QString::fromStdString(name),
                                 value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt);
        model_.setSelectedAttributes(changes, QString::fromStdString(handleUndoLabel(dragSession_->kind, dragSession_->handle)));
    }
    resetGesture();
}

void HandleOverlay::rotationChanged(QPointF location)
{
    if (!rotationSession_) {
        auto node = model_.treeSelectedNode();
        if (!node || !bounds_)
            return;
        const auto& r = bounds_->rect;
        // The pivot is the centre of the bounds, and the press point is the reference from which
        // the turn is measured; both stay fixed for the whole gesture.
        rotationSession_ = startRotationSession(*bounds_, {r.x + r.width / 2, r.y + r.height / 2}, fromQt(press_->start), node->name(),
                                                static_cast<int>(node->occurrence));
        updateHitArea();
    }
    const double degrees = rotationDegrees(*rotationSession_, fromQt(location), !shiftHeld());
    pushLivePreview({{"transform", rotationTransformText(*rotationSession_, degrees)}}, rotationSession_->nodeName,
                    rotationSession_->nodeOccurrence);
    liveReadout_ = QString::fromStdString(fmtAngle(degrees)) + QStringLiteral("\u00b0");
    readoutAnchor_ = location;
    update();
}

void HandleOverlay::rotationEnded(QPointF location)
{
    if (!rotationSession_)
        return;
    const double degrees = rotationDegrees(*rotationSession_, fromQt(location), !shiftHeld());
    // Preview and final edit build their text with the same function from the same session, so the
    // released element looks as it did under the pointer.
    const QString transform = QString::fromStdString(rotationTransformText(*rotationSession_, degrees));
    model_.setSelectedAttributes({{QStringLiteral("transform"), transform}}, QStringLiteral("Rotate"));
    resetGesture();
}

// Sends the changes to the canvas one at a time, each from the answer to the one before, and
// returns without waiting. With two changes, the first call sends one, its answer sends the other,
// and the last answer finds `next` at 2 and stops.
void HandleOverlay::pushLivePreview(const HandleChanges& changes, const std::string& name, int occurrence)
{
    if (changes.empty())
        return;
    // One page call after the other; a failed call does not stop the rest.
    struct Chain {
        std::vector<std::pair<QString, std::optional<QString>>> changes;
        QString name;
        int occurrence = 0;
        std::size_t next = 0;
    };
    // Shared, because the answers may arrive after this function has returned.
    auto chain = std::make_shared<Chain>();
    chain->name = QString::fromStdString(name);
    chain->occurrence = occurrence;
    for (const auto& [attr, value] : changes)
        chain->changes.emplace_back(QString::fromStdString(attr), value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt);
    QPointer<HandleOverlay> self(this);
    // The function holds only a weak pointer to itself, as a strong one would be a cycle that is
    // never freed. The pending callback holds the strong one, `keep`, so the chain lives until its
    // last answer and then goes.
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, chain, weakStep = std::weak_ptr<std::function<void()>>(step)]() {
        if (!self || chain->next >= chain->changes.size())
            return;
        // `next` is advanced before the call, so an answer that comes at once already continues
        // with the following change.
        const auto& [attr, value] = chain->changes[chain->next++];
        auto keep = weakStep.lock();
        self->model_.canvas().setAttributeByOccurrence(chain->name, chain->occurrence, attr, value,
                                                       [keep](std::optional<bool>) {
                                                           if (keep)
                                                               (*keep)();
                                                       });
    };
    (*step)();
}

// Ends both kinds of session but leaves press_ to the release handler. The sessions go first,
// since the repaint shows a readout only while a gesture runs. The fetch is needed because an edit
// can have moved the element away from the bounds held here.
void HandleOverlay::resetGesture()
{
    dragSession_.reset();
    rotationSession_.reset();
    liveReadout_.clear();
    guideX_.reset();
    guideY_.reset();
    update();
    scheduleFetch();
}

void HandleOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleFetch();
}

// The mask is brought up to date at once from the known bounds, while a new measurement waits
// until no gesture is running.
void HandleOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateHitArea();
    // The page centres the drawing in the view: a new size moves every element.
    if (!gestureRunning())
        scheduleFetch();
}

} // namespace norv

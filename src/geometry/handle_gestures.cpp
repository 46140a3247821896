/*
 * Turns pointer movement into attribute changes for handle drags and into angles for rotations. A
 * gesture begins by building a session that freezes the start attributes, matrix and start point.
 * Each later step computes its result from that session and the total movement so far, so rounding
 * does not build up from step to step. In a drag step the movement is snapped in view pixels,
 * converted to document units, given to the element's adapter, and the readout is made from the
 * merged attributes. Sessions are read and not modified after the start.
 */
#include "geometry/handle_gestures.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace norv {

namespace {
// The candidate closest to `target` strictly within the threshold; earlier wins ties.
std::optional<double> nearestGuide(double target, const std::vector<HandleRect>& siblings, bool horizontal)
{
    // `best` starts at the threshold and shrinks with each hit, so one comparison both limits the
    // distance and finds the nearest. A sibling with x 100 and width 50 offers 100, 125 and 150; a
    // target of 122 takes 125, at distance 3.
    double best = kHandleSnapThresholdPx;
    std::optional<double> guide;
    for (const auto& r : siblings) {
        double lo = horizontal ? r.x : r.y;
        double size = horizontal ? r.width : r.height;
        for (double candidate : {lo, lo + size / 2, lo + size}) {
            double distance = std::fabs(candidate - target);
            if (distance < best) {
                best = distance;
                guide = candidate;
            }
        }
    }
    return guide;
}
} // namespace

SnappedTranslation snapTranslation(HandleDelta translation, HandlePoint startScreen, const std::vector<HandleRect>& siblings)
{
    SnappedTranslation out{translation, std::nullopt, std::nullopt};
    if (siblings.empty())
        return out;
    out.guideX = nearestGuide(startScreen.x + translation.dx, siblings, true);
    out.guideY = nearestGuide(startScreen.y + translation.dy, siblings, false);
    // The movement is recomputed from the start point, so the dragged point lands exactly on the
    // guide; an axis without a guide keeps its movement.
    if (out.guideX)
        out.translation.dx = *out.guideX - startScreen.x;
    if (out.guideY)
        out.translation.dy = *out.guideY - startScreen.y;
    return out;
}

HandleDragSession startDragSession(HandleID handle, const HandleBoundsPayload& payload, std::string nodeName, int nodeOccurrence,
                                   std::vector<HandleRect> siblings)
{
    HandleDragSession session;
    session.handle = handle;
    session.startAttrs = payload.attrs;
    session.ctm = HandleCTM::from(payload.ctm);
    session.kind = payload.kind;
    session.nodeName = std::move(nodeName);
    session.nodeOccurrence = nodeOccurrence;
    session.siblings = std::move(siblings);
    // The centre is only a fallback, replaced below when the layout holds the dragged handle.
    session.handleStartScreen = {payload.rect.x + payload.rect.width / 2, payload.rect.y + payload.rect.height / 2};
    for (const auto& position : HandleAdapter::layout(payload)) {
        if (position.id == handle) {
            session.handleStartScreen = session.ctm.docToScreen(position.docPoint);
            break;
        }
    }
    return session;
}

HandleDragStep dragStep(const HandleDragSession& session, HandleDelta viewTranslation, bool shiftHeld)
{
    HandleDragStep step;
    HandleDelta translation = viewTranslation;
    if (!shiftHeld) {
        auto snapped = snapTranslation(viewTranslation, session.handleStartScreen, session.siblings);
        translation = snapped.translation;
        step.guideX = snapped.guideX;
        step.guideY = snapped.guideY;
    }
    // Snapping has to come before this conversion, because the threshold and the sibling bounds
    // are in view pixels.
    HandleDelta docDelta = session.ctm.screenDeltaToDoc(translation);
    // Shift switches off guide snapping above and also reaches the adapter, inverted, as its last
    // argument.
    step.changes = HandleAdapter::applyDrag(session.kind, session.handle, session.startAttrs, docDelta, !shiftHeld);
    step.readout = handleReadout(session.kind, mergedAttrs(session.startAttrs, step.changes));
    return step;
}

HandleAttrs mergedAttrs(const HandleAttrs& start, const HandleChanges& updates)
{
    HandleAttrs merged = start;
    for (const auto& [name, value] : updates) {
        if (value)
            merged[name] = *value;
        else
            merged.erase(name);
    }
    return merged;
}

std::string handleUndoLabel(std::string_view kind, HandleID handle)
{
    using K = HandleID::Kind;
    switch (handle.kind()) {
    case K::vertex: return "Move vertex";
    case K::pathAnchor: return "Move anchor";
    case K::pathControl: return "Move control";
    case K::lineStart:
    case K::lineEnd: return "Move endpoint";
    case K::rectRadius: return "Corner radius";
    case K::center: return "Move " + std::string(kind);
    default: return "Resize " + std::string(kind);
    }
}

HandleRotationSession startRotationSession(const HandleBoundsPayload& payload, HandlePoint screenCenter, HandlePoint startLocation,
                                           std::string nodeName, int nodeOccurrence)
{
    HandleRotationSession session;
    session.screenCenter = screenCenter;
    session.nodeName = std::move(nodeName);
    session.nodeOccurrence = nodeOccurrence;
    std::optional<std::string> transform;
    if (auto it = payload.attrs.find("transform"); it != payload.attrs.end())
        transform = it->second;
    // The parsed centre is already in document units, so it is used without the matrix.
    if (auto parsed = RotationTransform::parse(transform)) {
        session.docCenter = {parsed->cx, parsed->cy};
        session.existingDegrees = parsed->degrees;
    } else {
        session.docCenter = HandleCTM::from(payload.ctm).screenToDoc(screenCenter);
    }
    session.startAngleRad = std::atan2(startLocation.y - screenCenter.y, startLocation.x - screenCenter.x);
    return session;
}

double rotationDegrees(const HandleRotationSession& session, HandlePoint location, bool snap)
{
    double a = std::atan2(location.y - session.screenCenter.y, location.x - session.screenCenter.x);
    // Pointer travel since the start is added to the stored angle: 30 existing degrees and a
    // quarter turn from 0 to π/2 give 120.
    double degrees = session.existingDegrees + (a - session.startAngleRad) * 180 / std::numbers::pi;
    if (std::isfinite(degrees)) {
        degrees = std::fmod(degrees, 360.0); // keeps the loops below short for any stored angle
        while (degrees > 180)
            degrees -= 360;
        while (degrees <= -180)
            degrees += 360;
    }
    // Rounds to the nearest multiple of 5: 47 / 5 is 9.4, which rounds to 9 and gives 45.
    if (snap)
        degrees = std::round(degrees / 5) * 5;
    return degrees;
}

std::string rotationTransformText(const HandleRotationSession& session, double degrees)
{
    return RotationTransform::serialize(degrees, session.docCenter.x, session.docCenter.y);
}

std::string fmtAngle(double degrees)
{
    if (std::isfinite(degrees) && std::round(degrees) == degrees)
        return fmtCoord(degrees);
    // Values with a fraction are small enough that 400 characters leave ample room.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace norv

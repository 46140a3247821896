#pragma once
// The arithmetic of the handle gestures: snapping a drag to the other shapes, turning a
// drag into attribute changes through the element's adapter, rotation angles, readouts and
// undo labels. Pure; the overlay widget feeds it pointer positions and sends the results.
#include "geometry/shape_adapters.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

using HandleRect = HandleBoundsPayload::ViewportRect;

// Snapping distance in view pixels: a candidate strictly closer than this snaps.
inline constexpr double kHandleSnapThresholdPx = 5;

struct SnappedTranslation {
    HandleDelta translation;
    std::optional<double> guideX; // view x of the vertical guide
    std::optional<double> guideY; // view y of the horizontal guide
};

// Moves the dragged point (start + translation) onto the nearest edge or centre line of a
// sibling per axis when one lies within the threshold; the earlier candidate wins a tie.
SnappedTranslation snapTranslation(HandleDelta translation, HandlePoint startScreen, const std::vector<HandleRect>& siblings);

// Everything a handle or move-area drag fixes when it starts.
struct HandleDragSession {
    HandleID handle;
    HandleAttrs startAttrs;
    HandleCTM ctm;
    std::string kind;
    std::string nodeName;
    int nodeOccurrence = 0;
    HandlePoint handleStartScreen;
    std::vector<HandleRect> siblings;
};

// The session of a drag of `handle` on a measured element: its start point is the handle's
// view position, or the centre of the element's bounds for the move area of kinds without
// a visible centre handle.
HandleDragSession startDragSession(HandleID handle, const HandleBoundsPayload& payload, std::string nodeName, int nodeOccurrence,
                                   std::vector<HandleRect> siblings);

// One step of a drag: the view translation since the start, with Shift held or not.
struct HandleDragStep {
    HandleChanges changes;
    std::optional<double> guideX, guideY;
    std::string readout;
};
HandleDragStep dragStep(const HandleDragSession& session, HandleDelta viewTranslation, bool shiftHeld);

// The attributes after applying changes: a value sets (also empty text), nothing removes.
HandleAttrs mergedAttrs(const HandleAttrs& start, const HandleChanges& updates);

// The undo label of a drag of `handle` on an element kind ("Resize rect", "Move circle" …).
std::string handleUndoLabel(std::string_view kind, HandleID handle);

// Everything a rotation fixes when it starts.
struct HandleRotationSession {
    HandlePoint screenCenter;
    HandlePoint docCenter;
    double startAngleRad = 0;
    double existingDegrees = 0;
    std::string nodeName;
    int nodeOccurrence = 0;
};

// The session of a rotation that starts at `startLocation` about the bounds' centre: an
// existing pure rotation keeps its centre and angle, otherwise the centre maps back from view.
HandleRotationSession startRotationSession(const HandleBoundsPayload& payload, HandlePoint screenCenter, HandlePoint startLocation,
                                           std::string nodeName, int nodeOccurrence);

// The angle in degrees at `location`, in (−180, 180]; with snap in 5-degree steps.
double rotationDegrees(const HandleRotationSession& session, HandlePoint location, bool snap);
// The transform text that rotates by `degrees` about the session's centre.
std::string rotationTransformText(const HandleRotationSession& session, double degrees);

// Readout of an angle: a plain integer when whole, else one decimal ("-7.3").
std::string fmtAngle(double degrees);

} // namespace norv

#pragma once
// The geometry under the on-canvas handles: how an element's own coordinates map to the
// canvas view, the identity of each handle, the reading and writing of attribute numbers,
// point lists and rotation transforms, handle cursors and the live readout text.
// Pure and synchronous: malformed input gives the stated defaults, never an error.
#include "geometry/handle_bounds_payload.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Attribute name to text, as the page reports an element's attributes.
using HandleAttrs = std::map<std::string, std::string>;
// Attribute changes of a drag: a value sets the attribute, nothing removes it.
using HandleChanges = std::map<std::string, std::optional<std::string>>;

// A point in document (element user) or view (viewport pixel) coordinates.
struct HandlePoint {
    double x = 0, y = 0;
    bool operator==(const HandlePoint&) const = default;
};

// A movement: dx along x, dy along y.
struct HandleDelta {
    double dx = 0, dy = 0;
    bool operator==(const HandleDelta&) const = default;
};

// The element's matrix from document to view coordinates, in SVG order.
struct HandleCTM {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static HandleCTM from(const HandleBoundsPayload::Matrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
    // The view point of a document point.
    HandlePoint docToScreen(HandlePoint p) const;
    // The document point of a view point; the origin when the matrix is singular.
    HandlePoint screenToDoc(HandlePoint p) const;
    // The document movement of a view translation (linear part only); none when singular.
    HandleDelta screenDeltaToDoc(HandleDelta t) const;
};

// The identity of one handle. Build it through the named constructors so that the payload
// of kinds without one is always zero and equality compares only what matters.
class HandleID {
public:
    enum class Kind { nw, n, ne, e, se, s, sw, w, center, rectRadius, lineStart, lineEnd, vertex, pathAnchor, pathControl, rotate };

    constexpr HandleID(Kind kind = Kind::center) : kind_(kind) {}
    static constexpr HandleID vertex(int index) { return HandleID(Kind::vertex, index, 0); }
    static constexpr HandleID pathAnchor(int command) { return HandleID(Kind::pathAnchor, command, 0); }
    static constexpr HandleID pathControl(int command, int control) { return HandleID(Kind::pathControl, command, control); }

    constexpr Kind kind() const { return kind_; }
    // Point index of a vertex, command index of a path anchor or control; else 0.
    constexpr int index() const { return index_; }
    // Control number of a path control (0 first, 1 second of a cubic); else 0.
    constexpr int control() const { return control_; }

    bool operator==(const HandleID&) const = default;
    auto operator<=>(const HandleID&) const = default;

private:
    constexpr HandleID(Kind kind, int index, int control) : kind_(kind), index_(kind == Kind::vertex || kind == Kind::pathAnchor || kind == Kind::pathControl ? index : 0), control_(kind == Kind::pathControl ? control : 0) {}
    Kind kind_;
    int index_ = 0;
    int control_ = 0;
};

struct HandleIDHash {
    std::size_t operator()(const HandleID& id) const noexcept;
};

// The drawn shape of a handle.
enum class HandleVisual { square, circle };

// One handle to draw, at a document point.
struct HandlePosition {
    HandleID id;
    HandlePoint docPoint;
    HandleVisual visual = HandleVisual::square;
    bool operator==(const HandlePosition&) const = default;
};

// The standard pointer shape shown over a handle.
enum class HandleCursorShape { resizeUpDown, resizeLeftRight, openHand, crosshair };
HandleCursorShape handleCursor(HandleID id);

// The whole attribute text as a C-locale number, else `fallback` (absent, blank-led,
// with a unit or percent sign, or not a finite number).
double attrDouble(const HandleAttrs& attrs, std::string_view name, double fallback = 0);
// The whole text as a C-locale number, or nothing.
std::optional<double> parseHandleNumber(std::string_view text);

// Attribute text of a number: a plain integer when whole (−0 as "0"), else like "%g"
// (six significant digits), always with a '.' whatever the process locale.
std::string fmtCoord(double value);

// The points of a `points` text: numbers split at spaces, commas, tabs and line breaks,
// non-numbers skipped, paired in order, an odd last number dropped.
std::vector<HandlePoint> parsePoints(std::string_view text);
// `points` text: "x,y" pairs joined by one space, numbers by fmtCoord.
std::string serializePoints(const std::vector<HandlePoint>& points);

// Live readout of an element's size or shape while a handle is dragged; empty for kinds
// without handles.
std::string handleReadout(std::string_view kind, const HandleAttrs& attrs);

namespace RotationTransform {
// A rotation read from a transform attribute; cx and cy 0 when it names no centre.
struct Parsed {
    double degrees = 0, cx = 0, cy = 0;
    bool operator==(const Parsed&) const = default;
};
// The rotation of a transform that is exactly "rotate(a)" or "rotate(a cx cy)" (after
// trimming blanks and tabs), or nothing.
std::optional<Parsed> parse(const std::optional<std::string>& transform);
// True when the transform is absent, blank, or a pure rotation.
bool isRotateOnly(const std::optional<std::string>& transform);
// "rotate(deg cx cy)" with every number by fmtCoord.
std::string serialize(double degrees, double cx, double cy);
} // namespace RotationTransform

} // namespace norv

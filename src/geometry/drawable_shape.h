#pragma once
// The flat model the drawing targets read: one painted outline per shape, in root user
// space, with paint and stroke settings already resolved.
#include "geometry/affine.h"
#include "geometry/path_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

enum class FillRule : unsigned char { nonZero, evenOdd };
enum class LineCap : unsigned char { butt, round, square };
enum class LineJoin : unsigned char { miter, round, bevel };

// Raw values are the case names ("nonZero", "evenOdd", "butt", ...), compared exactly.
std::string_view rawValue(FillRule value);
std::string_view rawValue(LineCap value);
std::string_view rawValue(LineJoin value);
std::optional<FillRule> fillRuleFromRaw(std::string_view raw);
std::optional<LineCap> lineCapFromRaw(std::string_view raw);
std::optional<LineJoin> lineJoinFromRaw(std::string_view raw);

struct GradientStop {
    double offset = 0;            // fraction, neither clamped nor sorted
    std::string hex = "#000000";  // canonical "#rrggbb"
    double opacity = 1;           // not clamped
    bool operator==(const GradientStop&) const = default;
};

// Gradients on drawn shapes are in root user space: bounding-box units and the element's
// transforms are folded into gradientTransform, which may then scale unevenly (an
// elliptical radial gradient); GradientResolver::toShapeSpace gives the exact mapping.
// How a gradient goes on past its ends: its end colours, or its stops again mirrored or
// repeated. Drawn shapes carry pad only: the walk writes the stops out over the shape.
enum class GradientSpread : unsigned char { pad, reflect, repeat };

struct LinearGradient {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    std::vector<GradientStop> stops;
    bool inUserSpace = false; // false: fractions of the painted shape's bounding box
    Affine2D gradientTransform;
    GradientSpread spread = GradientSpread::pad;
    bool operator==(const LinearGradient&) const = default;
};

struct RadialGradient {
    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5;
    std::vector<GradientStop> stops;
    bool inUserSpace = false;
    Affine2D gradientTransform;
    GradientSpread spread = GradientSpread::pad;
    bool operator==(const RadialGradient&) const = default;
};

// A fill or stroke paint; gradients are carried by value.
struct Paint {
    enum class Kind : unsigned char { hex, linearGradient, radialGradient, none, currentColor };

    Kind kind = Kind::none;
    std::string hex;       // set for hex only
    LinearGradient linear; // set for linearGradient only
    RadialGradient radial; // set for radialGradient only

    static Paint solid(std::string canonicalHex) { return {Kind::hex, std::move(canonicalHex), {}, {}}; }
    static Paint linearGradient(LinearGradient g) { return {Kind::linearGradient, {}, std::move(g), {}}; }
    static Paint radialGradient(RadialGradient g) { return {Kind::radialGradient, {}, {}, std::move(g)}; }
    static Paint none() { return {}; }
    static Paint currentColor() { return {Kind::currentColor, {}, {}, {}}; }

    // Same case and equal payload of that case.
    bool operator==(const Paint& other) const;
};

struct DrawableShape {
    std::vector<PathCommand> commands; // root user space; never empty
    Paint fill;
    Paint stroke;
    // In root user units like `commands`: the written width times the transform's scale
    // (under a non-uniform scale, the geometric mean of its two scales).
    double strokeWidth = 0;
    double fillOpacity = 1;            // includes every ancestor's opacity
    double strokeOpacity = 1;
    FillRule fillRule = FillRule::nonZero;
    LineCap strokeLineCap = LineCap::butt;
    LineJoin strokeLineJoin = LineJoin::miter;
    double strokeMiterLimit = 4;
    // Text as written; its plain numbers are rescaled like strokeWidth when a transform scales.
    std::optional<std::string> strokeDashArray;
    // How far into the dash pattern each subpath starts: text as written, a number with or
    // without a unit, its plain number rescaled like strokeDashArray's.
    std::optional<std::string> strokeDashOffset;
    // The outline reached root space through a non-uniform scale or a skew, which draws a
    // stroke wider one way than the other: strokeWidth is then an average.
    bool unevenStrokeScale = false;
    // The outline is one closed rectangle with its sides along its own axes (before the
    // transform took it to root space), which a browser dashes otherwise at its start (see
    // DashPattern::dashed). Read only where the stroke is dashed.
    bool rectangle = false;
    // For a rectangle that its transform turned, skewed or scaled unevenly: that transform's
    // linear part over the geometric mean of its scales, which maps its own axes (in root
    // units) onto root space. Its dashes fall along its own sides there, as a browser dashes
    // it before the transform; no renderer given the outline in root space would. Identity
    // for any other outline.
    Affine2D rectangleAxes{};
    bool operator==(const DrawableShape&) const = default;
};

} // namespace norv

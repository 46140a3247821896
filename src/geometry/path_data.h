#pragma once
// Path data in absolute coordinates: the five commands every drawing target writes,
// the reader of SVG path syntax, the compact writer, arc conversion and bounds.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

// One absolute path command: move, line, cubic, quadratic or close.
struct PathCommand {
    enum class Kind : unsigned char { moveTo, lineTo, curveTo, quadTo, close };

    Kind kind = Kind::close;
    // Payload in declaration order: moveTo/lineTo x y; curveTo c1x c1y c2x c2y x y;
    // quadTo cx cy x y; unused slots stay 0.
    std::array<double, 6> v{};

    static PathCommand moveTo(double x, double y) { return {Kind::moveTo, {x, y, 0, 0, 0, 0}}; }
    static PathCommand lineTo(double x, double y) { return {Kind::lineTo, {x, y, 0, 0, 0, 0}}; }
    static PathCommand curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
    {
        return {Kind::curveTo, {c1x, c1y, c2x, c2y, x, y}};
    }
    static PathCommand quadTo(double cx, double cy, double x, double y)
    {
        return {Kind::quadTo, {cx, cy, x, y, 0, 0}};
    }
    static PathCommand close() { return {Kind::close, {}}; }

    // Number of payload values of this kind (0, 2, 4 or 6); points are consecutive pairs.
    int valueCount() const;
    // The end point; absent for close.
    std::optional<std::pair<double, double>> endpoint() const;
    // Same kind and every payload value equal (exact double comparison).
    bool operator==(const PathCommand& other) const;
};

// The command letter, the payload as a compact list; for test failure output.
std::string describe(const PathCommand& command);

namespace PathParser {
// Reads SVG path data into absolute commands; stops quietly at the first error, keeping what
// came before it (what a browser draws).
std::vector<PathCommand> parse(std::string_view text);
// The same, stopping once more than `limit` commands are read: a caller that refuses more
// than `limit` learns so without reading the rest.
std::vector<PathCommand> parse(std::string_view text, std::size_t limit);
}

namespace PathSerializer {
// Writes commands as compact absolute path text ("M0,0 L10.500,20 Z").
std::string serialize(const std::vector<PathCommand>& commands);
// One number as path and generated code write it: whole as integer, else "%.3f".
std::string formatNumber(double value);
}

namespace ArcToBezier {
// An elliptical arc from (x1, y1) to (x2, y2) as cubic curves, a single line or nothing.
std::vector<PathCommand> arcToCubic(double x1, double y1, double x2, double y2, double rx,
                                    double ry, double phiDegrees, bool largeArc, bool sweep);
}

// The box of a command list's control polygon.
struct PathBoundingBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    bool operator==(const PathBoundingBox&) const = default;

    // The box of every point and control point; all zero when nothing contributes.
    static PathBoundingBox of(const std::vector<PathCommand>& commands);
};

} // namespace norv

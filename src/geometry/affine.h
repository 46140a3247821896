#pragma once
// 2 × 3 affine matrices and the reader of SVG transform lists.
#include "geometry/path_data.h"

#include <string_view>
#include <utility>
#include <vector>

namespace norv {

// The matrix [a c e; b d f]: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Affine2D {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static constexpr Affine2D identity() { return {}; }
    // True only for exactly (1, 0, 0, 1, 0, 0).
    bool isIdentity() const { return *this == Affine2D{}; }
    // self × other: applies other first, then self.
    Affine2D concat(const Affine2D& other) const;
    // The mapped point.
    std::pair<double, double> apply(double x, double y) const;
    // Every point and control point mapped; close kept; order and kinds kept.
    std::vector<PathCommand> apply(const std::vector<PathCommand>& commands) const;

    static Affine2D translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Affine2D scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Rotation about (cx, cy); positive turns +x towards +y.
    static Affine2D rotate(double degrees, double cx = 0, double cy = 0);
    static Affine2D skewX(double degrees);
    static Affine2D skewY(double degrees);

    bool operator==(const Affine2D&) const = default;
};

namespace TransformParser {
// The product of a transform list ("translate(10) scale(2)"); stops quietly at unreadable text.
// Always finite: a list with a number out of range, or whose product overflows, is the identity.
Affine2D parse(std::string_view text);
}

} // namespace norv

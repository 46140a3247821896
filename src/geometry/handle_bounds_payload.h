#pragma once
// The geometry of one drawn element as the canvas page measures it, and the rectangles
// of the other shapes used for snapping. Read from the page's JSON text.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

struct HandleBoundsPayload {
    // A rectangle in the page's viewport pixels, origin at the top left of the view.
    struct ViewportRect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const ViewportRect&) const = default;
    };
    // Affine matrix in SVG order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
        bool operator==(const Matrix&) const = default;
    };

    std::string kind; // tag name, lower case
    ViewportRect rect;
    Matrix ctm; // element user units to viewport pixels
    std::map<std::string, std::string> attrs;
    bool hasTransform = false;

    bool operator==(const HandleBoundsPayload&) const = default;

    // The payload of a JSON object holding all five keys with values of their types
    // (extra keys ignored); nothing when any is missing, null or of another type.
    static std::optional<HandleBoundsPayload> fromJSON(std::string_view json);
    // The same shape as JSON text, numbers written locale-free.
    std::string toJSON() const;
};

// The sibling rectangles of a JSON array of {x, y, width, height} objects; nothing when
// the text is not such an array or any item is unreadable.
std::optional<std::vector<HandleBoundsPayload::ViewportRect>> parseSiblingRects(std::string_view json);

} // namespace norv

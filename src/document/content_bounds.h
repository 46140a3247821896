#pragma once
// Where an element's content lies: the box around the geometry of the element and of
// everything it draws, in its own coordinates (before its own transform), for the
// optimizer to judge what a rounding of that transform moves.
#include "document/transform_rounding.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norv {

class SVGElement;

struct PlaneBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    // The four corners.
    std::vector<PlanePoint> corners() const;
};

// Boxes of the elements of one tree, each worked out once, on demand; the tree must not
// change while it is in use.
class ContentBounds {
public:
    explicit ContentBounds(const SVGElement& root);

    // What the element draws, itself and its descendants (each through its transform, a
    // `use` through its reference), in its own coordinates: an empty box when it draws no
    // geometry, none when some of it cannot be bounded (text, lengths in units or per
    // cent, unreadable values).
    struct Result {
        bool known = false;
        std::optional<PlaneBox> box; // none: nothing drawn
    };
    Result of(const SVGElement& element);

private:
    Result compute(const SVGElement& element);
    // The element an id names (the first that has it), or nullptr.
    const SVGElement* element(const std::string& id);
    void index();

    const SVGElement* root_;
    bool indexed_ = false; // ids_ is read from the tree when first needed
    std::unordered_map<std::string, const SVGElement*> ids_;
    std::unordered_map<const SVGElement*, Result> done_;
    std::vector<const SVGElement*> open_; // being worked out: a reference back to one is a loop
};

} // namespace norv

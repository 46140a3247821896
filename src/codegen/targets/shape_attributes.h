#pragma once
// The drawing settings of a shape that the web drawing targets write beside fill and
// stroke when they differ from SVG's defaults, so the component draws what the source draws.
#include "geometry/drawable_shape.h"

#include <string>
#include <vector>

namespace norv::WebSupport {

enum class AttributeCase : unsigned char {
    svg,   // fill-opacity (Vue templates, plain SVG)
    react, // fillOpacity (React Native props)
};

// name="value" pieces for opacities, fill rule, caps, joins, miter limit and dashes, in
// that order; nothing for a setting at its default. Stroke settings only with a stroke.
std::vector<std::string> drawingAttributes(const DrawableShape& shape, bool hasStroke, AttributeCase nameCase);

} // namespace norv::WebSupport

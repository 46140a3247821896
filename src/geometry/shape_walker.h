#pragma once
// The one way drawing targets see a document: every painted outline in painting order,
// in root user space, with inheritance, styles, transforms, use and gradients resolved.
#include "geometry/css_stylesheet.h"
#include "geometry/drawable_shape.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norv {

class SVGElement;
struct SVGDocument;

namespace ShapeWalker {

// The gradients of one document by id.
struct GradientRegistry {
    std::map<std::string, LinearGradient> linear;
    std::map<std::string, RadialGradient> radial;
};

// The computed style handed from an element to its children; defaults are the root's start.
struct InheritedStyle {
    Paint fill = Paint::solid("#000000");
    Paint stroke = Paint::none();
    double strokeWidth = 1;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    double groupOpacity = 1; // product of the opacity values on the way down
    FillRule fillRule = FillRule::nonZero;
    LineCap strokeLineCap = LineCap::butt;
    LineJoin strokeLineJoin = LineJoin::miter;
    double strokeMiterLimit = 4;
    std::optional<std::string> strokeDashArray;
};

using Referenceables = std::unordered_map<std::string, const SVGElement*>;

// Limits on one walk's work: hostile documents can make use chains expand exponentially.
inline constexpr std::size_t kMaxVisitedElements = 1'000'000;
inline constexpr std::size_t kMaxOutputCommands = 2'000'000;

// Every drawable shape of the document, in painting order.
std::vector<DrawableShape> shapes(const SVGDocument& document);
// Every linear and radial gradient with an id, stops, transform and geometry resolved.
GradientRegistry collectGradients(const SVGElement& root);
// Every element with an id, the later of two equal ids winning.
Referenceables collectReferenceables(const SVGElement& root);
// Walks one element (and what it draws) into `into`, within the work limits above.
void walk(const SVGElement& element, const InheritedStyle& inherited,
          const Affine2D& inheritedTransform, const GradientRegistry& gradients,
          const Referenceables& referenceables, const CSSStylesheet& stylesheet,
          std::vector<DrawableShape>& into, int useDepth);
// The trimmed value of a property in a style attribute text, or absent.
std::optional<std::string> styleProp(const std::string* style, std::string_view name);
// Attribute, else style attribute, else style-sheet declaration.
std::optional<std::string> pickString(const SVGElement& element, std::string_view name,
                                      const std::map<std::string, std::string>& css);
// pickString read as a number (trimmed); absent when it is not one.
std::optional<double> pickNumber(const SVGElement& element, std::string_view name,
                                 const std::map<std::string, std::string>& css);
// The paint of a style value, else an attribute value, else the inherited paint.
Paint resolvePaint(const std::string* attrValue, const std::string* styleValue,
                   const Paint& inherited, const GradientRegistry& gradients);

} // namespace ShapeWalker
} // namespace norv

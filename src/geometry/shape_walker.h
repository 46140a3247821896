#pragma once
// The one way drawing targets see a document: every painted outline in painting order,
// in root user space, with what a browser resolves resolved: the cascade of presentation
// attributes, style sheets and style attributes with inheritance, currentColor, lengths with
// units, transforms, use, gradients and paint order; elements of other namespaces skipped.
#include "base/error_text.h"
#include "geometry/css_color.h"
#include "geometry/css_stylesheet.h"
#include "geometry/drawable_shape.h"

#include <exception>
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
    std::optional<std::string> strokeDashArray;  // plain lengths in user units
    std::optional<std::string> strokeDashOffset; // a plain length in user units
    bool visible = true; // false under visibility hidden or collapse; a child may show again
    std::optional<CSSColor> color; // what currentColor paints; none: the host's colour
    double fillAlpha = 1;          // the alpha of the fill's colour (rgba, #rrggbbaa)
    double strokeAlpha = 1;
    bool strokeFirst = false;      // paint-order puts the stroke under the fill
    int layer = -1; // the nearest element above with an opacity below 1 (the walk's count), or none
};

// A drawing effect on the way to some shapes that they cannot carry, so the shapes draw
// without it, or elements of another namespace that a browser does not draw either:
// reported per document rather than dropped in silence.
struct WalkWarning {
    // translucentGroup: an element with an opacity below 1 whose paints overlap, which a
    // browser draws as one layer and the shapes draw one by one.
    enum class Kind : unsigned char { clipPath, mask, filter, foreignElement, translucentGroup };
    Kind kind = Kind::clipPath;
    std::size_t elements = 0; // how many drawn elements carry it
    std::string element;      // a foreign element's name as written

    // One line for a run's outcome, e.g. "2 clip paths are not drawn".
    std::string description() const;
    bool operator==(const WalkWarning&) const = default;
};

// The shapes of a document and what they leave out, one warning per kind, in kind order.
struct WalkResult {
    std::vector<DrawableShape> shapes;
    std::vector<WalkWarning> warnings;
};

using Referenceables = std::unordered_map<std::string, const SVGElement*>;

// Limits on one walk's work: hostile documents can make use chains expand exponentially.
// A walk that would pass one stops with WalkError; where uses multiply the work, that is
// known by counting before anything is expanded (a kilobyte use bomb is refused at once).
inline constexpr std::size_t kMaxVisitedElements = 1'000'000;
inline constexpr std::size_t kMaxShapes = 100'000;
inline constexpr std::size_t kMaxOutputCommands = 1'000'000; // path commands and gradient stops

// A document whose walk would pass one of the limits above.
struct WalkError : std::exception, DescribedError {
    enum class Kind : unsigned char { tooManyElements, tooManyShapes, tooManyCommands };
    Kind kind;

    explicit WalkError(Kind kind);
    // e.g. "the drawing is too complex: it has more than 100000 shapes".
    std::string description() const { return text_; }
    std::string userText() const override { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    static std::string describe(Kind kind);
    std::string text_;
};

// Every drawable shape of the document, in painting order; throws WalkError past a limit.
// Every number of every shape is finite (a shape whose outline overflows is left out).
// Elements hidden by display
// none or visibility hidden draw nothing. Each shape's stroke width (and dash lengths) are
// in root units like its outline; gradients in bounding-box units or under a transform are
// carried in root user space with the mapping folded into their gradient transform.
std::vector<DrawableShape> shapes(const SVGDocument& document);
// The same shapes, with the clip paths, masks and filters they leave out.
WalkResult shapesWithWarnings(const SVGDocument& document);
// Every linear and radial gradient with an id, stops, transform and geometry resolved;
// throws WalkError when they hold more stops in all than kMaxOutputCommands.
GradientRegistry collectGradients(const SVGElement& root);
// Every element with an id, the later of two equal ids winning.
Referenceables collectReferenceables(const SVGElement& root);
// Walks one element (and what it draws) into `into`, within the work limits above.
void walk(const SVGElement& element, const InheritedStyle& inherited,
          const Affine2D& inheritedTransform, const GradientRegistry& gradients,
          const Referenceables& referenceables, const CSSStylesheet& stylesheet,
          std::vector<DrawableShape>& into, int useDepth);
// The same, counting into `warnings` (when given) the effects the shapes leave out.
void walk(const SVGElement& element, const InheritedStyle& inherited,
          const Affine2D& inheritedTransform, const GradientRegistry& gradients,
          const Referenceables& referenceables, const CSSStylesheet& stylesheet,
          std::vector<DrawableShape>& into, int useDepth, std::vector<WalkWarning>* warnings);
// The trimmed value of a property in a style attribute text, or absent.
std::optional<std::string> styleProp(const std::string* style, std::string_view name);

} // namespace ShapeWalker
} // namespace norv

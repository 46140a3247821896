#pragma once
// What the web targets (CSS-variable SVG, React, React Native, Vue) share: component and
// token names that are valid and distinct in JavaScript, string literals, and the icon's
// drawable shapes with every number finite.
#include "codegen/codegen_model.h"
#include "geometry/drawable_shape.h"
#include "geometry/gradient_resolver.h"
#include "document/svg_document.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

// A job's shapes as the drawing targets take them, or why the walker refused the drawing.
struct JobShapeWalk {
    std::vector<DrawableShape> shapes;
    std::optional<std::string> failure;
};

} // namespace norv

namespace norv::WebSupport {

// The walk jobShapes gives, done now; a refused drawing is kept as its failure, not thrown.
std::shared_ptr<const JobShapeWalk> walkJobShapes(const CodegenJob& job);
// The same, with what the walk of the document as written leaves out (walkedShapeLosses) in
// `losses`: one walk when nothing in the document uses var(), since both walks are then alike.
std::shared_ptr<const JobShapeWalk> walkJobShapes(const CodegenJob& job, std::vector<CodegenLoss>& losses);

using WordSet = std::set<std::string, std::less<>>;

// One component identifier per job, in job order: the Pascal-case name of its base name
// (numerals as digits, emoji by their names), "_" added while it is an ECMAScript reserved
// word or one of `clashes` (names the generated file itself declares or imports), then made
// distinct ignoring case, since each also names a file (names Windows reserves for devices,
// such as Con or Nul, get "_" too).
std::vector<std::string> componentIdentifiers(const std::vector<CodegenJob>& jobs, const WordSet& clashes);

// Names the module scope of a generated file must not declare: the ECMAScript global
// objects (Object, Array, Symbol, Promise…) that compiled code and bundler helpers use.
const WordSet& ecmaGlobals();

// Names every object inherits from Object.prototype ("toString", "__proto__"…): a prop
// named so is read from the prototype when the caller leaves it out, never its default.
const WordSet& objectPrototypeMembers();

// What a target cannot call a token prop, as fixed rules so that escaping always ends.
struct TokenClashes {
    WordSet words;              // names the file declares and props the framework takes
    bool handlerPrefix = false; // "on" and an upper-case letter: an event listener prop
    bool dollarPrefix = false;  // a leading "$" (props the framework reserves)
};

// The outputs of a run that writes one component a job: `folder`/<id><extension> each,
// written by `file` (what it drops goes in `lost`, reported as removals in `warnings`), then,
// when the options ask for one, `folder`/index.ts with `exportLine` of each id.
std::vector<CodegenOutput> componentFiles(const std::vector<CodegenJob>& jobs, const std::vector<std::string>& ids,
                                          const CodegenOptions& options, CodegenTargetKind target,
                                          std::vector<CodegenWarning>& warnings, std::string_view folder,
                                          std::string_view extension,
                                          const std::function<std::string(std::size_t job, std::vector<CodegenLoss>* lost)>& file,
                                          const std::function<std::string(const std::string& id)>& exportLine);

// The identifier of every token name of the map for a run: the token itself when it is an
// ECMAScript identifier outside the reserved words, Object.prototype's members and
// `clashes`, else escaped: a reserved "$" start gives the camel-case form, a listener name
// and a clashing word get "_" appended. Distinct tokens always get distinct identifiers.
std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap, const TokenClashes& clashes);

// A double-quoted JavaScript string literal of the text ("\\", "\"", control characters,
// U+2028 and U+2029 escaped); valid as a JSX attribute expression inside braces too.
std::string jsString(std::string_view text);

// jsString() with "<", ">", "&", "{" and "}" as escapes too: a literal of the icon's own
// text that holds no markup and no template delimiters of any page or template language.
std::string markupString(std::string_view text);

// The JSX value text of an attribute: a string literal when it needs no escape, else
// markupString() as an expression in braces.
std::string jsxValue(std::string_view value);

// Whether the text starts with the lower-case ASCII prefix, ASCII letters compared without case.
bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix);

// Whether a link would run script when followed (javascript:, vbscript:, data:text/html),
// with spaces and control characters anywhere in it ignored.
bool isScriptURL(std::string_view value);

// A CSS custom property name: the prefix (given "--" when it lacks it) and the token, each
// character that may not stand in a CSS identifier replaced by "-".
std::string cssCustomProperty(std::string_view prefix, std::string_view token);

// The custom property name part of every token of the map: the token with each character
// that may not stand in a CSS identifier replaced by "-"; distinct tokens always get
// distinct names (a token that needs no change keeps its own).
std::map<std::string, std::string> cssTokenNames(const CodegenTokenMap& tokenMap);

// The map from a gradient paint's own coordinates into the shape's when the resolved end
// points (or centre and radius) would not draw it exactly: a radial gradient under a map
// that is no similarity (elliptical), a linear one whose stripes the map skews. nullopt
// when the resolved form is exact, and for paints that are no gradient.
std::optional<Affine2D> gradientMatrix(const Paint& paint, const DrawableShape& shape);
// "matrix(a b c d e f)" for a gradientTransform.
std::string matrixText(const Affine2D& m);

// A gradient paint as a component's defs write it in user space: its own coordinates under
// gradientMatrix() where the resolved form would not be exact, else resolved to the shape.
struct UserSpaceGradient {
    ResolvedLinear linear{}; // a linear gradient's end points
    ResolvedRadial radial{}; // a radial gradient's centre, radius and focus
    // Closes the attribute before it and the start tag: the units, then the matrix when
    // there is one.
    std::string tagEnd;
    bool underMatrix = false;

    // One of its coordinates as written: exactly under a matrix (the gradient's own
    // coordinates may lie far off, where a rounded number moves it visibly).
    std::string written(double value) const;
};
UserSpaceGradient userSpaceGradient(const Paint& paint, const DrawableShape& shape);

// A number for generated code: CodegenFormat::number, with non-finite values as "0".
std::string number(double value);
// The shortest text that reads back as the same double; non-finite values as "0".
std::string exactNumber(double value);

// The shapes of a job's document (none without one), its custom properties resolved, every
// number finite: the engine's walk when the job carries one; a drawing past the walker's
// limits fails with CodegenError parseFailed naming the icon.
std::shared_ptr<const JobShapeWalk> jobShapes(const CodegenJob& job);

// Whether some shape strokes through a non-uniform scale or a skew (drawn with one width).
bool drawsUnevenStroke(const std::vector<DrawableShape>& shapes);

// The document's view box, else 0 0 24 24; a view box with a non-finite number counts as none.
SVGViewBox viewBoxOr24(const SVGDocument& document);

// The elements whose colours are coverage, not paint, under the colour mode: the content of
// masks and the gradients (with their stops) that only masks use. A tint there would change
// what the mask lets through, so the single tint leaves those colours as written; a token
// names its colour wherever it is written, as a remap of the source changes it in a mask
// too, so in token-bound mode there are none.
std::set<const SVGElement*> coverageElements(const SVGElement& root, CodegenColorMode mode);

// SVG paints a shape without a fill black, and a stop without a colour black. Where the
// colour mode binds colours (single tint, or a token for black) that black is written out
// so it binds like any other: fill="#000000" on a root that sets no fill, stop-color on
// paint stops without one; outside the token-bound mode a mask that would inherit the root's
// fill gets a black of its own, which stays as written (coverage).
void writeImplicitBlack(SVGDocument& document, const CodegenOptions& options);

// The stops of a gradient paint, or null for any other paint.
const std::vector<GradientStop>* gradientStops(const Paint& paint);

// The identifier (from `tokenIds`) a stop's colour is bound to in token-bound colour mode,
// or nullopt: another mode, or a colour no token names.
std::optional<std::string> stopToken(const GradientStop& stop, const CodegenOptions& options,
                                     const std::map<std::string, std::string>& tokenIds);

// The tokens the shapes' flat colours and gradient stops are bound to (in token-bound
// colour mode; none otherwise), as (identifier from `tokenIds`, colour that first used it), in order of first use.
std::vector<std::pair<std::string, std::string>> usedTokens(const std::vector<DrawableShape>& shapes,
                                                            const CodegenOptions& options,
                                                            const std::map<std::string, std::string>& tokenIds);

} // namespace norv::WebSupport

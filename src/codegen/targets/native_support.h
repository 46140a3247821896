#pragma once
// Names and escapes shared by the native targets (Android, Compose, Flutter, SwiftUI) and
// the token files they refer to.
#include "codegen/codegen_model.h"
#include "codegen/identifier.h"
#include "geometry/drawable_shape.h"
#include "geometry/gradient_resolver.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv::NativeSupport {

// Word sets a name must stay out of (reserved words, names the generated file imports).
using WordSets = std::initializer_list<const std::set<std::string, std::less<>>*>;

// How a target's language takes a name: its characters, and whether a leading "_" must go
// (in Dart it makes a name private to its file).
struct NameRules {
    Identifier::Charset charset = Identifier::Charset::unicode;
    bool noLeadingUnderscore = false;
};

// The type name of every job's base name, in job order: Pascal case under `rules`, "Icon"
// in front when the name has no word (or, with noLeadingUnderscore, would start with a
// digit), "_" appended while it is in `reserved` and when Windows reserves it for a device
// (it names a file), shortened to fit (Identifier::fitted); distinct even under case folding.
std::vector<std::string> typeNames(const std::vector<CodegenJob>& jobs, NameRules rules, WordSets reserved);

// The property name of every token name of the map: camel case under `rules`, `prefix` in
// front when the name has no word (or, with noLeadingUnderscore, would start with a digit),
// "_" appended while it is in `reserved`; distinct tokens stay distinct.
std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap, NameRules rules,
                                                    std::string_view prefix, WordSets reserved);

// Android resource name of every token name of the map: "icon_" and the name's ASCII
// snake-case words, so only [a-z0-9_] and never a leading digit; distinct names stay distinct.
std::map<std::string, std::string> androidTokenResourceNames(const CodegenTokenMap& tokenMap);

// Android resource name for an icon's drawable: ASCII snake case, "ic_" in front when the
// name would start with a digit or "_".
std::string androidResourceName(std::string_view basename);

// The text with &, <, >, " and ' written as XML entities; control characters other than
// tab and line breaks are dropped.
std::string xmlEscaped(std::string_view text);

// An opacity as an 8-bit alpha, 0...255 (clamped; NaN is opaque).
int alphaByte(double opacity);

// The text with its first character (a whole UTF-8 sequence) in lower case.
std::string lowerFirst(std::string_view text);

// The text as a JSON string literal (quotes included); invalid UTF-8 is replaced.
std::string jsonString(std::string_view text);

// The shortest text that reads back as the same double ("0.1", "-2.5e-07", "3"), for numbers
// that must survive printing exactly; "0" for negative zero and the non-finite values.
std::string exactNumber(double value);

// --- What an icon's output loses --------------------------------------------------------

// Path commands one icon's dashes may take in all before a target gives up on them: as many
// as the shape walker lets a whole drawing have.
inline constexpr std::size_t kMaxDashCommands = 1'000'000;

// The losses of one icon through one target, each kind once.
class Losses {
public:
    Losses(CodegenTargetKind target, std::string icon) : target_(target), icon_(std::move(icon)) {}
    void note(CodegenWarning::Kind kind) { kinds_.insert(kind); }
    // One warning per kind noted, in kind order.
    void appendTo(std::vector<CodegenWarning>& warnings) const;

    // The dash commands the icon may still take (dashedStroke() spends them).
    std::size_t dashCommandsLeft = kMaxDashCommands;

private:
    CodegenTargetKind target_;
    std::string icon_;
    std::set<CodegenWarning::Kind> kinds_;
};

// What a drawing target's paints can hold beyond flat colours and circular, unskewed gradients.
struct GradientPowers {
    bool matrix = false; // elliptical and skewed gradients
    bool focus = false;  // a radial gradient's focal point
};

// Notes what the shape loses through a target with those powers: gradients it cannot hold
// and a stroke under an uneven scale (drawn with one width by every target).
void noteShapeLosses(const DrawableShape& shape, GradientPowers powers, Losses& losses);

// A gradient paint that its resolved end points (or centre and radius) would not draw
// exactly, as its own geometry under its matrix into the shape's space
// (WebSupport::gradientMatrix), the matrix's scale moved into the geometry: the numbers of
// both then print to three decimals without losing the gradient (a tiny matrix over a large
// radius would not). nullopt for a paint the resolved form draws exactly, or no gradient.
struct GradientUnderMatrix {
    ResolvedLinear linear{}; // a linear gradient's end points
    ResolvedRadial radial{}; // a radial gradient's centre, radius and focus
    Affine2D matrix;
};
std::optional<GradientUnderMatrix> gradientUnderMatrix(const Paint& paint, const DrawableShape& shape);

// Whether the shape's fill, and its stroke, leave a mark.
bool fills(const DrawableShape& shape);
bool strokes(const DrawableShape& shape);

// How far into its dash pattern the shape's stroke starts, in root units (0 when it says
// nothing); nullopt for an offset with a unit or a percentage, which no target places.
std::optional<double> dashOffset(const DrawableShape& shape);

// The outline to stroke for a target without dash patterns of its own: the dashes as
// geometry, starting at the shape's dash offset, when the shape's stroke has a pattern, else
// nullopt (stroke the commands). A pattern that cannot be drawn (units in its lengths or its
// offset, more dashes than the icon has left) is noted as lost and stroked solid.
std::optional<std::vector<PathCommand>> dashedStroke(const DrawableShape& shape, Losses& losses);

// The dashes of the shape's stroke as geometry (DashPattern::dashed), along a rectangle's own
// sides when its transform turned or skewed it (DrawableShape::rectangleAxes), as a browser
// places them. nullopt past maxCommands or for numbers too large to measure.
std::optional<std::vector<PathCommand>> placedDashes(const DrawableShape& shape, const std::vector<double>& pattern,
                                                     double offset, std::size_t maxCommands);

// The shapes for a target whose renderer dashes a stroke itself (a dash array, a stroke
// style): a dashed rectangle turned or skewed out of its own axes, which the renderer would
// dash as no rectangle and along its sides' lengths in root space, split into its fill and
// its dashes as geometry stroked solid. nullopt when no shape is such, so the shapes serve as
// they are.
std::optional<std::vector<DrawableShape>> withTurnedRectanglesDashed(const std::vector<DrawableShape>& shapes);

} // namespace norv::NativeSupport

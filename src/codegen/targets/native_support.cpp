// Names and escapes shared by the native targets.
#include "codegen/targets/native_support.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/web_support.h"
#include "geometry/dash_pattern.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <vector>

namespace norv::NativeSupport {

namespace {

// The distinct token names of the map, sorted, so every file of a run agrees on them.
std::vector<std::string> distinctTokenNames(const CodegenTokenMap& tokenMap)
{
    // Several colours may share one token name; the set keeps it once.
    std::set<std::string> distinct;
    for (const auto& [hex, name] : tokenMap)
        distinct.insert(name);
    return {distinct.begin(), distinct.end()};
}

// values must be at least as long as keys, as it is indexed by the position in keys.
std::map<std::string, std::string> zipped(const std::vector<std::string>& keys, const std::vector<std::string>& values)
{
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        out[keys[i]] = values[i];
    return out;
}

// The cased name with `prefix` in front where the language would not take it as it is.
std::string withPrefixWhereNeeded(std::string name, std::string_view prefix, NameRules rules)
{
    // Underscores go first, since removing them can bare a digit: "_2x" becomes "2x" and, with
    // prefix "Icon", "Icon2x".
    if (rules.noLeadingUnderscore) {
        while (!name.empty() && name[0] == '_')
            name.erase(0, 1);
        if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
            name.insert(0, prefix);
    } else if (name.find_first_not_of('_') == std::string::npos) {
        // Reached by an empty name as well as one of underscores alone, as find_first_not_of gives
        // npos for both.
        name.insert(0, prefix);
    }
    return name;
}

} // namespace

// Making the names distinct comes last, because the steps before it (casing, replacing,
// shortening) can turn two different basenames into the same name.
std::vector<std::string> typeNames(const std::vector<CodegenJob>& jobs, NameRules rules, WordSets reserved)
{
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const auto& job : jobs)
        names.push_back(Identifier::fitted(Identifier::deviceSafe(Identifier::sanitizedAll(
            withPrefixWhereNeeded(Identifier::codePascalCase(job.basename, rules.charset), "Icon", rules), reserved))));
    return Identifier::uniquedIgnoringCase(names);
}

// The keys are the token names as the map spells them, the values their identifiers. The names go
// in sorted and without repeats, so the result does not depend on which colours use them.
std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap, NameRules rules,
                                                    std::string_view prefix, WordSets reserved)
{
    const std::vector<std::string> names = distinctTokenNames(tokenMap);
    std::vector<std::string> ids;
    ids.reserve(names.size());
    for (const auto& n : names)
        ids.push_back(Identifier::sanitizedAll(
            withPrefixWhereNeeded(Identifier::codeCamelCase(n, rules.charset), prefix, rules), reserved));
    return zipped(names, Identifier::uniqued(ids));
}

std::map<std::string, std::string> androidTokenResourceNames(const CodegenTokenMap& tokenMap)
{
    const std::vector<std::string> names = distinctTokenNames(tokenMap);
    std::vector<std::string> snake;
    snake.reserve(names.size());
    for (const auto& n : names) {
        // A dot in a token name separates words ("brand.primary"), it is not an extension.
        std::string spaced = n;
        for (char& c : spaced)
            if (c == '.')
                c = ' ';
        // The fixed "icon_" in front means a token name that begins with a digit or comes out
        // empty still gives a name that starts with a letter.
        snake.push_back("icon_" + Identifier::codeSnakeCase(spaced, Identifier::Charset::ascii));
    }
    return zipped(names, Identifier::uniqued(snake));
}

std::string androidResourceName(std::string_view basename)
{
    std::string name = Identifier::codeSnakeCase(basename, Identifier::Charset::ascii);
    // "24px" becomes "ic_24px", and an empty name becomes "ic_".
    if (name.empty() || name[0] == '_' || (name[0] >= '0' && name[0] <= '9'))
        name = "ic_" + name;
    // Leaves at most one underscore at the end: a name of "_" is "ic__" after the prefix and "ic_"
    // here.
    while (name.size() > 1 && name.back() == '_' && name[name.size() - 2] == '_')
        name.pop_back();
    return name;
}

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // XML 1.0 does not allow these control characters even as references, so they are
            // dropped. The cast matters: where char is signed, UTF-8 bytes would compare as
            // negative and be dropped too.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            out += c;
        }
    }
    return out;
}

// The negated tests also decide NaN, which fails the first comparison and gives 255. Values
// outside 0 to 1 are clamped, and 0.5 gives 127.5, rounded to 128.
int alphaByte(double opacity)
{
    if (!(opacity < 1))
        return 255;
    if (!(opacity > 0))
        return 0;
    return static_cast<int>(std::lround(opacity * 255));
}

std::string lowerFirst(std::string_view text)
{
    if (text.empty())
        return {};
    // The lead byte tells how many bytes the first UTF-8 character has, so unicodeLower gets it
    // whole. The min below covers text cut off in the middle of that character.
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0)
        len = 4;
    else if (lead >= 0xE0)
        len = 3;
    else if (lead >= 0xC0)
        len = 2;
    len = std::min(len, text.size());
    return unicodeLower(text.substr(0, len)) + std::string(text.substr(len));
}

// The result includes its quotes. Text that is not ASCII stays as it is, and invalid UTF-8 is
// replaced, where the library's default handler would throw.
std::string jsonString(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Losses::appendTo(std::vector<CodegenWarning>& warnings) const
{
    for (const auto kind : kinds_)
        warnings.push_back({target_, icon_, kind, {}});
}

// Moves the matrix's overall scale into the gradient's coordinates without changing where points
// land: (m / k) applied to (p * k) equals m applied to p. The translation is added after that
// product, so e and f stay undivided. A matrix that scales both axes by 4 has determinant 16 and k
// = 4: its linear part becomes the identity, and an x1 of 0.5 becomes 2.
std::optional<GradientUnderMatrix> gradientUnderMatrix(const Paint& paint, const DrawableShape& shape)
{
    const auto matrix = WebSupport::gradientMatrix(paint, shape);
    if (!matrix)
        return std::nullopt;
    const Affine2D& m = *matrix;
    const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    // A flat or non-finite matrix has no usable scale; k = 1 then leaves matrix and coordinates as
    // they are and avoids dividing by zero.
    const double k = scale > 0 && std::isfinite(scale) ? scale : 1;
    GradientUnderMatrix out;
    out.matrix = {m.a / k, m.b / k, m.c / k, m.d / k, m.e, m.f};
    const auto& l = paint.linear;
    out.linear = {l.x1 * k, l.y1 * k, l.x2 * k, l.y2 * k};
    const auto& r = paint.radial;
    out.radial = {r.cx * k, r.cy * k, r.r * k, r.fx * k, r.fy * k};
    return out;
}

std::string exactNumber(double value)
{
    return WebSupport::exactNumber(value);
}

bool fills(const DrawableShape& shape)
{
    return shape.fill.kind != Paint::Kind::none && shape.fillOpacity > 0;
}

bool strokes(const DrawableShape& shape)
{
    return shape.stroke.kind != Paint::Kind::none && shape.strokeOpacity > 0 && shape.strokeWidth > 0;
}

// Only paints that show are looked at, so a gradient on an invisible fill or stroke gives no
// warning.
void noteShapeLosses(const DrawableShape& shape, GradientPowers powers, Losses& losses)
{
    const auto note = [&](const Paint& paint) {
        if (!powers.matrix && WebSupport::gradientMatrix(paint, shape))
            losses.note(CodegenWarning::Kind::skewedGradient);
        // A focus at the centre is a plain radial gradient, which loses nothing.
        if (!powers.focus && paint.kind == Paint::Kind::radialGradient &&
            (paint.radial.fx != paint.radial.cx || paint.radial.fy != paint.radial.cy))
            losses.note(CodegenWarning::Kind::radialFocus);
    };
    if (fills(shape))
        note(shape.fill);
    if (strokes(shape)) {
        note(shape.stroke);
        if (shape.unevenStrokeScale)
            losses.note(CodegenWarning::Kind::unevenStroke);
    }
}

// No offset at all means 0, while nullopt means there is one that could not be read as a number.
// Callers must keep the two apart.
std::optional<double> dashOffset(const DrawableShape& shape)
{
    return shape.strokeDashOffset ? DashPattern::offset(*shape.strokeDashOffset) : 0.0;
}

// Gives the outline of the placed dashes, or nullopt where the stroke has none to place. The bound
// in losses.dashCommandsLeft is shared by the shapes that pass the same losses, so the order of
// calls decides which shapes get their dashes.
std::optional<std::vector<PathCommand>> dashedStroke(const DrawableShape& shape, Losses& losses)
{
    if (!shape.strokeDashArray || !strokes(shape))
        return std::nullopt;
    const auto pattern = DashPattern::parse(*shape.strokeDashArray);
    if (!pattern) {
        // Plain numbers that make no pattern (negative, all zero) are solid in SVG too; a
        // length with a unit or a percentage is a pattern this outline cannot place.
        if (!DashPattern::isPlainNumbers(*shape.strokeDashArray))
            losses.note(CodegenWarning::Kind::strokeDashes);
        return std::nullopt;
    }
    const auto offset = dashOffset(shape);
    if (!offset) {
        // An offset with a unit or a percentage: dashes out of place would be no truer.
        losses.note(CodegenWarning::Kind::strokeDashes);
        return std::nullopt;
    }
    auto dashes = placedDashes(shape, *pattern, *offset, losses.dashCommandsLeft);
    if (!dashes) {
        losses.note(CodegenWarning::Kind::strokeDashes);
        // The icon's dashes are past its bound: the rest are drawn solid without trying.
        losses.dashCommandsLeft = 0;
        return std::nullopt;
    }
    // The count is unsigned, so this relies on placedDashes keeping to the bound it was given.
    losses.dashCommandsLeft -= dashes->size();
    return dashes;
}

// Dashes a turned rectangle in its own axes: turns the commands back, places the dashes there,
// then turns the result forward. For a quarter turn with a = 0, b = 1, c = -1, d = 0 the
// determinant is 1 and back is 0, -1, 1, 0. back carries no translation, so rectangleAxes must
// have none either.
std::optional<std::vector<PathCommand>> placedDashes(const DrawableShape& shape, const std::vector<double>& pattern,
                                                     double offset, std::size_t maxCommands)
{
    const Affine2D& m = shape.rectangleAxes;
    // The determinant is ±1 (but for rounding): the inverse is the adjugate over it.
    const double det = m.a * m.d - m.b * m.c;
    // isnormal turns away zero, infinite and NaN determinants, for which no usable inverse exists;
    // such shapes are dashed where they stand.
    if (m.isIdentity() || !std::isnormal(det))
        return DashPattern::dashed(shape.commands, pattern, offset, maxCommands, shape.rectangle);
    const Affine2D back{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    auto dashes = DashPattern::dashed(back.apply(shape.commands), pattern, offset, maxCommands, shape.rectangle);
    if (dashes)
        *dashes = m.apply(*dashes);
    return dashes;
}

// nullopt means no shape needs this, so the caller can go on with its own list. Otherwise the list
// comes back in the same order, with each rectangle dashed here split into a fill and a stroke.
std::optional<std::vector<DrawableShape>> withTurnedRectanglesDashed(const std::vector<DrawableShape>& shapes)
{
    const auto turned = [](const DrawableShape& s) {
        return s.rectangle && !s.rectangleAxes.isIdentity() && s.strokeDashArray && strokes(s);
    };
    if (std::none_of(shapes.begin(), shapes.end(), turned))
        return std::nullopt;
    std::vector<DrawableShape> out;
    std::size_t left = kMaxDashCommands;
    for (const DrawableShape& s : shapes) {
        // Each step runs only if the one before gave a value, so a failure anywhere ends in empty
        // dashes and the shape is kept whole.
        const auto pattern = turned(s) ? DashPattern::parse(*s.strokeDashArray) : std::nullopt;
        const auto offset = pattern ? dashOffset(s) : std::nullopt;
        auto dashes = offset ? placedDashes(s, *pattern, *offset, left) : std::nullopt;
        if (!dashes) {
            // Not such a rectangle, or its dashes past the icon's bound: the renderer dashes it.
            out.push_back(s);
            continue;
        }
        // left is untouched when a rectangle does not fit, so a later one with fewer dashes may
        // still be placed.
        left -= dashes->size();
        // The dash fields are cleared before fill is copied, so neither part is dashed a second
        // time. The copy is taken before stroke gets the dashes as its commands, so fill keeps the
        // rectangle's outline.
        DrawableShape stroke = s;
        stroke.strokeDashArray.reset();
        stroke.strokeDashOffset.reset();
        stroke.rectangle = false;
        stroke.rectangleAxes = {};
        DrawableShape fill = stroke;
        fill.stroke = Paint::none();
        stroke.fill = Paint::none();
        stroke.commands = std::move(*dashes);
        // The fill goes in first so that the stroke is painted over it.
        if (fill.fill.kind != Paint::Kind::none)
            out.push_back(std::move(fill));
        if (!stroke.commands.empty())
            out.push_back(std::move(stroke));
    }
    return out;
}

} // namespace norv::NativeSupport

/*
 * Maps points and offsets between document and screen space, reads and writes the attribute text
 * that handles edit, and picks a handle's cursor and readout label. Numbers in plain attributes,
 * point lists and rotate() text are all read through parseHandleNumber, so the same finite-only
 * rule holds for each. Coordinates go back to text through fmtCoord. The functions share no
 * mutable state, and unreadable input yields a fallback, a shorter list or nullopt.
 */
#include "geometry/handle_geometry.h"
#include "base/text_trim.h"

#include "geometry/path_data.h"
#include "document/svg_document.h"

#include <charconv>
#include <cmath>
#include <functional>

namespace norv {

namespace {
constexpr double kSingular = 1e-9;

bool isPointSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

bool isRegexSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One `-?[0-9.]+` token at `i`; returns its end, or npos when there is none.
std::size_t scanRotateNumber(std::string_view s, std::size_t i)
{
    std::size_t k = i;
    if (k < s.size() && s[k] == '-')
        ++k;
    std::size_t digits = k;
    while (k < s.size() && ((s[k] >= '0' && s[k] <= '9') || s[k] == '.'))
        ++k;
    // A lone minus is no token. The scan goes by characters only, so "." passes here and its value
    // is left to rotateNumber; a plus sign or an exponent ends the token.
    return k == digits ? std::string_view::npos : k;
}

double rotateNumber(std::string_view token)
{
    return parseHandleNumber(token).value_or(0);
}
} // namespace

HandlePoint HandleCTM::docToScreen(HandlePoint p) const
{
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

// Inverse of docToScreen by Cramer's rule. With a = d = 2, b = c = 0, e = 10 and f = 20, the
// screen point (14, 26) has det 4 and gives (2, 3).
HandlePoint HandleCTM::screenToDoc(HandlePoint p) const
{
    double det = a * d - b * c;
    // Guards the division: a flattened matrix has no inverse, so the origin is returned instead of
    // infinities.
    if (std::fabs(det) <= kSingular)
        return {0, 0};
    return {(d * p.x - c * p.y + c * f - d * e) / det, (-b * p.x + a * p.y + b * e - a * f) / det};
}

// An offset has no position, so e and f take no part: at scale 2 a drag of (4, 6) is (2, 3)
// wherever the element lies. A singular matrix gives no movement.
HandleDelta HandleCTM::screenDeltaToDoc(HandleDelta t) const
{
    double det = a * d - b * c;
    if (std::fabs(det) <= kSingular)
        return {0, 0};
    return {(d * t.dx - c * t.dy) / det, (a * t.dy - b * t.dx) / det};
}

std::size_t HandleIDHash::operator()(const HandleID& id) const noexcept
{
    // Multiplying by 31 between fields makes their order count, so swapping index and control
    // normally changes the hash. The arithmetic is unsigned, so overflow just wraps.
    std::size_t h = std::hash<int>()(static_cast<int>(id.kind()));
    h = h * 31 + std::hash<int>()(id.index());
    return h * 31 + std::hash<int>()(id.control());
}

HandleCursorShape handleCursor(HandleID id)
{
    using K = HandleID::Kind;
    switch (id.kind()) {
    case K::n:
    case K::s:
        return HandleCursorShape::resizeUpDown;
    case K::e:
    case K::w:
        return HandleCursorShape::resizeLeftRight;
    case K::center:
    case K::rotate:
        return HandleCursorShape::openHand;
    default:
        return HandleCursorShape::crosshair;
    }
}

std::optional<double> parseHandleNumber(std::string_view text)
{
    // Non-finite values are refused: written back they would corrupt the attribute.
    auto value = parseCNumber(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// A value that is present but unreadable gets the same fallback as a missing one.
double attrDouble(const HandleAttrs& attrs, std::string_view name, double fallback)
{
    auto it = attrs.find(std::string(name));
    if (it == attrs.end())
        return fallback;
    return parseHandleNumber(it->second).value_or(fallback);
}

std::string fmtCoord(double value)
{
    // Large enough for the longest fixed form: the greatest double has 309 digits before the
    // point, plus a sign.
    char buffer[400];
    if (value == 0)
        return "0"; // also −0
    // Whole numbers keep every digit; the six-digit form below would turn 1234567 into
    // 1.23457e+06.
    if (std::isfinite(value) && std::round(value) == value) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    // Six significant digits, not six decimals: 12.345678 becomes 12.3457. to_chars ignores the
    // locale, so the decimal mark is a point.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::vector<HandlePoint> parsePoints(std::string_view text)
{
    std::vector<double> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isPointSeparator(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !isPointSeparator(text[i]))
            ++i;
        // An unreadable token is dropped before pairing, so the numbers after it move up one
        // place.
        if (i > start)
            if (auto v = parseHandleNumber(text.substr(start, i - start)))
                numbers.push_back(*v);
    }
    std::vector<HandlePoint> points;
    points.reserve(numbers.size() / 2);
    // Writing the bound as k + 1 avoids an unsigned underflow on an empty list and drops an
    // unpaired last number: "1,2 3,4 5" gives two points.
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
        points.push_back({numbers[k], numbers[k + 1]});
    return points;
}

std::string serializePoints(const std::vector<HandlePoint>& points)
{
    std::string out;
    for (const auto& p : points) {
        if (!out.empty())
            out += ' ';
        out += fmtCoord(p.x);
        out += ',';
        out += fmtCoord(p.y);
    }
    return out;
}

namespace RotationTransform {

// Accepts exactly one rotate() with an angle alone or an angle and a centre. The longer form is
// tried first, and the centre is stored only once the whole text has matched.
std::optional<Parsed> parse(const std::optional<std::string>& transform)
{
    if (!transform)
        return std::nullopt;
    std::string_view s = trimSpaceSeparatorsAndTabs(*transform);
    constexpr std::string_view head = "rotate(";
    if (s.empty() || !s.starts_with(head))
        return std::nullopt;
    std::size_t i = head.size();
    while (i < s.size() && isRegexSpace(s[i]))
        ++i;
    std::size_t end1 = scanRotateNumber(s, i);
    if (end1 == std::string_view::npos)
        return std::nullopt;
    Parsed parsed;
    parsed.degrees = rotateNumber(s.substr(i, end1 - i));

    auto closesAt = [&](std::size_t k) {
        while (k < s.size() && isRegexSpace(s[k]))
            ++k;
        // The bracket must be the last character, which refuses "rotate(45) scale(2)".
        return k + 1 == s.size() && s[k] == ')';
    };
    // At least one separator is required, so "rotate(45-10-20)" does not match.
    auto separatorsFrom = [&](std::size_t k) {
        std::size_t start = k;
        while (k < s.size() && (isRegexSpace(s[k]) || s[k] == ','))
            ++k;
        return k == start ? std::string_view::npos : k;
    };

    // With a centre: separators, number, separators, number.
    std::size_t k = separatorsFrom(end1);
    if (k != std::string_view::npos) {
        std::size_t end2 = scanRotateNumber(s, k);
        if (end2 != std::string_view::npos) {
            std::size_t m = separatorsFrom(end2);
            if (m != std::string_view::npos) {
                std::size_t end3 = scanRotateNumber(s, m);
                if (end3 != std::string_view::npos && closesAt(end3)) {
                    parsed.cx = rotateNumber(s.substr(k, end2 - k));
                    parsed.cy = rotateNumber(s.substr(m, end3 - m));
                    return parsed;
                }
            }
        }
    }
    // Retries from the end of the angle, which lets "rotate(45 )" through after the space was
    // taken for a separator. "rotate(45 10)" fails here because a digit follows, and "rotate(45,)"
    // because closesAt skips no commas.
    if (closesAt(end1))
        return parsed;
    return std::nullopt;
}

// A missing or blank transform counts as rotate-only, though parse gives nullopt for it, so the
// two must not be swapped.
bool isRotateOnly(const std::optional<std::string>& transform)
{
    if (!transform || trimSpaceSeparatorsAndTabs(*transform).empty())
        return true;
    return parse(transform).has_value();
}

std::string serialize(double degrees, double cx, double cy)
{
    return "rotate(" + fmtCoord(degrees) + " " + fmtCoord(cx) + " " + fmtCoord(cy) + ")";
}

} // namespace RotationTransform

} // namespace norv

namespace norv {

// Missing or unreadable attributes show as 0, and a kind not handled here gives an empty string.
std::string handleReadout(std::string_view kind, const HandleAttrs& attrs)
{
    auto num = [&](std::string_view name) { return fmtCoord(attrDouble(attrs, name, 0)); };
    if (kind == "rect")
        return num("width") + " \u00d7 " + num("height");
    if (kind == "circle")
        return "r = " + num("r");
    if (kind == "ellipse")
        return "rx " + num("rx") + " \u00b7 ry " + num("ry");
    if (kind == "line")
        return "(" + num("x1") + "," + num("y1") + ") \u2192 (" + num("x2") + "," + num("y2") + ")";
    if (kind == "polygon" || kind == "polyline") {
        auto it = attrs.find("points");
        // Counts complete pairs as parsePoints reads them, so the label agrees with the points
        // that can be edited: "0,0 10,0 10,10" gives 3.
        std::size_t count = it == attrs.end() ? 0 : parsePoints(it->second).size();
        return std::to_string(count) + " vertices";
    }
    if (kind == "path") {
        auto it = attrs.find("d");
        std::size_t count = it == attrs.end() ? 0 : PathParser::parse(it->second).size();
        return std::to_string(count) + " commands";
    }
    return {};
}

} // namespace norv

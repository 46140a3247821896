// Stroke dashes as geometry.
#include "geometry/dash_pattern.h"

#include <optional>

#include "document/svg_document.h"
#include "geometry/path_segments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace norv::DashPattern {

using PathSegments::Point;
using PathSegments::Segment;

namespace {

// The numbers of a list separated by commas and white space; nullopt at the first entry
// that is not a plain number.
std::optional<std::vector<double>> numbers(std::string_view text)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(", \t\r\n", i);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(", \t\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        double v = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, v);
        if (ec != std::errc() || ptr != text.data() + end)
            return std::nullopt;
        out.push_back(v);
        i = end;
    }
    return out;
}

} // namespace

std::optional<std::vector<double>> parse(std::string_view text)
{
    auto lengths = numbers(text);
    if (!lengths || lengths->empty())
        return std::nullopt;
    double sum = 0;
    for (double v : *lengths) {
        if (!std::isfinite(v) || v < 0)
            return std::nullopt;
        sum += v;
    }
    if (!(sum > 0) || !std::isfinite(sum))
        return std::nullopt;
    if (lengths->size() % 2 == 1)
        lengths->insert(lengths->end(), lengths->begin(), lengths->end());
    return lengths;
}

bool isPlainNumbers(std::string_view text)
{
    return numbers(text).has_value();
}

std::optional<Length> length(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return std::nullopt;
    text = text.substr(start, text.find_last_not_of(" \t\r\n") + 1 - start);
    std::size_t end = text.size();
    if (text.back() == '%') {
        --end;
    } else {
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        while (end > 0 && letter(text[end - 1]))
            --end;
    }
    const auto v = parseCNumber(text.substr(0, end));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return Length{*v, text.substr(end)};
}

std::optional<double> offset(std::string_view text)
{
    const auto l = length(text);
    if (!l)
        return std::nullopt;
    // Of a unit's length, only a zero is known without the viewport or the font.
    if (l->unit.empty() || l->value == 0)
        return l->value;
    return std::nullopt;
}

double wrappedOffset(const std::vector<double>& pattern, double offset)
{
    double total = 0;
    for (double v : pattern)
        total += v;
    double into = std::fmod(offset, total);
    if (into < 0)
        into += total;
    // A tiny negative offset wraps to the length itself, which is the start again.
    return into < total ? into : 0;
}

namespace {

// Where a subpath's dashing starts: the entry of the pattern, how much of it is left and
// whether it is a dash.
struct Phase {
    std::size_t index = 0;
    double left = 0;
    bool on = true;
};

Phase startingPhase(const std::vector<double>& pattern, double offset)
{
    double into = wrappedOffset(pattern, offset);
    Phase phase{0, pattern[0], true};
    // Whole entries the offset passes, at most one round of the pattern (rounding cannot
    // ask for more); an offset that ends exactly on an entry's end starts the next one whole
    // (a dot there still draws).
    for (std::size_t k = 0; k < pattern.size() && into > 0 && into >= phase.left; ++k) {
        into -= phase.left;
        phase.index = (phase.index + 1) % pattern.size();
        phase.left = pattern[phase.index];
        phase.on = !phase.on;
    }
    phase.left = std::max(phase.left - into, 0.0);
    return phase;
}

// Whether a browser draws the join at the start of a dashed rectangle that starts in a dash:
// its dasher takes the rectangle as an open outline, and adds the start corner when the
// outline's length and the first dash's (`firstLeft`, what is left of it) end, counted from
// the pattern's own start, in a dash or at the start of a gap.
bool joinsAtRectangleStart(const std::vector<double>& pattern, double firstLeft, double length)
{
    double total = 0;
    for (double v : pattern)
        total += v;
    // A length measured through a turn is off by rounding: within a billionth of the
    // pattern, an end is where the exact length would put it.
    const double tolerance = total * 1e-9;
    double end = std::fmod(length + firstLeft, total);
    if (end > total - tolerance)
        end = 0;
    std::size_t k = 0;
    while (end > pattern[k] + tolerance) {
        end -= pattern[k];
        if (++k == pattern.size()) {
            k = pattern.size() - 1; // rounding left a hair past the end: the last entry
            break;
        }
    }
    return (k % 2 == 0) == (end > tolerance);
}

} // namespace

std::optional<std::vector<PathCommand>> dashed(const std::vector<PathCommand>& commands,
                                               const std::vector<double>& pattern, double offset,
                                               std::size_t maxCommands, bool rectangle)
{
    const Phase start = startingPhase(pattern, offset);
    std::vector<PathCommand> out;
    auto emit = [&](const PathCommand& c) {
        out.push_back(c);
        return out.size() <= maxCommands;
    };
    auto emitPiece = [&](const Segment& piece) {
        return emit(piece.cubic ? PathCommand::curveTo(piece.c1.x, piece.c1.y, piece.c2.x, piece.c2.y, piece.p1.x,
                                                       piece.p1.y)
                                : PathCommand::lineTo(piece.p1.x, piece.p1.y));
    };
    for (const auto& subpath : PathSegments::subpaths(commands)) {
        std::size_t index = start.index;
        double left = start.left; // of the current dash or gap
        bool on = start.on;
        bool penDown = false; // a dash is open and continues into the next segment
        // Where this subpath's first dash lies in `out`, when it starts at the subpath's
        // start: on a closed subpath the last dash runs on into it, round the corner.
        const std::size_t subpathBegin = out.size();
        const bool startsInDash = on && left > 0;
        std::optional<std::size_t> firstDashEnd;
        double perimeter = 0;
        for (const Segment& segment : subpath.segments) {
            const PathSegments::LengthTable table(segment);
            const double length = table.length();
            if (std::isnan(length))
                return std::nullopt; // numbers too large to measure the outline by
            perimeter += length;
            double at = 0;
            for (;;) {
                if (on && left == 0 && !penDown) {
                    // A dash of no length: its caps alone draw.
                    const Point p = segment.at(table.parameterAt(at));
                    if (!emit(PathCommand::moveTo(p.x, p.y)) || !emit(PathCommand::lineTo(p.x, p.y)))
                        return std::nullopt;
                }
                const double step = std::min(left, length - at);
                if (on && step > 0) {
                    const Segment piece = segment.part(table.parameterAt(at), table.parameterAt(at + step));
                    if (!penDown && !emit(PathCommand::moveTo(piece.p0.x, piece.p0.y)))
                        return std::nullopt;
                    if (!emitPiece(piece))
                        return std::nullopt;
                    penDown = true;
                }
                at += step;
                left -= step;
                if (left > 0)
                    break; // the segment ends inside this dash or gap
                index = (index + 1) % pattern.size();
                left = pattern[index];
                on = !on;
                if (penDown && !firstDashEnd)
                    firstDashEnd = out.size();
                penDown = false;
                if (at >= length && left > 0)
                    break;
            }
        }
        const bool roundTheStart = subpath.closed && penDown && startsInDash && out.size() > subpathBegin;
        if (roundTheStart && !firstDashEnd) {
            // One dash all round: the closed outline itself, joined at its start.
            if (!emit(PathCommand::close()))
                return std::nullopt;
        } else if (roundTheStart && !rectangle) {
            if (*firstDashEnd > subpathBegin + 1) {
                // The last dash ends where the first begins: one dash, joined at the corner.
                std::vector<PathCommand> first(out.begin() + static_cast<std::ptrdiff_t>(subpathBegin) + 1,
                                               out.begin() + static_cast<std::ptrdiff_t>(*firstDashEnd));
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(subpathBegin),
                          out.begin() + static_cast<std::ptrdiff_t>(*firstDashEnd));
                out.insert(out.end(), first.begin(), first.end());
            }
        } else if (rectangle && subpath.closed && startsInDash && out.size() > subpathBegin &&
                   !subpath.segments.empty() && joinsAtRectangleStart(pattern, start.left, perimeter)) {
            // A rectangle's last dash and first stay apart, each ending square at its start,
            // but a browser may join the first to the closing side all the same (whether the
            // last dash ends before the start or runs on into it). A hair of that side (a
            // thousandth of the pattern, within what three decimals keep) carries the join;
            // its own width is nothing.
            const Segment& closing = subpath.segments.back();
            const double dx = closing.p1.x - closing.p0.x, dy = closing.p1.y - closing.p0.y;
            const double side = std::hypot(dx, dy);
            double total = 0;
            for (double v : pattern)
                total += v;
            const double hair = std::min(total / 1000, side / 2);
            if (side > 0 && hair > 0) {
                const Point corner = closing.p1;
                out[subpathBegin] = PathCommand::moveTo(corner.x - dx / side * hair, corner.y - dy / side * hair);
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(subpathBegin) + 1,
                           PathCommand::lineTo(corner.x, corner.y));
                if (out.size() > maxCommands)
                    return std::nullopt;
            }
        }
    }
    return out;
}

} // namespace norv::DashPattern

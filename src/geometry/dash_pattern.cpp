// Stroke dashes as geometry.
#include "geometry/dash_pattern.h"

#include "geometry/path_segments.h"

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

std::optional<std::vector<PathCommand>> dashed(const std::vector<PathCommand>& commands,
                                               const std::vector<double>& pattern, std::size_t maxCommands)
{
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
        std::size_t index = 0;
        double left = pattern[0]; // of the current dash or gap
        bool on = true;
        bool penDown = false; // a dash is open and continues into the next segment
        for (const Segment& segment : subpath.segments) {
            const PathSegments::LengthTable table(segment);
            const double length = table.length();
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
                penDown = false;
                if (at >= length && left > 0)
                    break;
            }
        }
    }
    return out;
}

} // namespace norv::DashPattern

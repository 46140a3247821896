/*
 * Reads a transform list into functions and numbers, multiplies it into one matrix, and shortens
 * its numbers as far as a set of points allows. TransformList::parse records where each number
 * stands in the text as well as its value; roundTransformList measures how strongly each number
 * moves the points, hands out decimals until the worst case fits the tolerance, then splices the
 * new numbers into the old text. Every step works on views or offsets into the caller's text, so
 * that text must outlive a parsed list.
 */
#include "document/transform_rounding.h"

#include "document/passes/cleanup_numeric_values.h"
#include "document/path_rounding.h"
#include "document/svg_document.h"

#include <algorithm>
#include <cmath>

namespace norv {

// The right operand acts on a point first. With this as translate(10 0) and o as scale(2), a is 2
// and e is 10, so (1, 0) goes to (12, 0); swapped, it would go to (22, 0).
PlaneMatrix PlaneMatrix::times(const PlaneMatrix& o) const
{
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
            b * o.e + d * o.f + f};
}

PlanePoint PlaneMatrix::apply(PlanePoint p) const
{
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

std::optional<PlaneMatrix> PlaneMatrix::inverse() const
{
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    // The linear part is inverted first because the translation is that inverse applied to (e, f),
    // negated. For scale 2 with e = 10, m.a is 0.5 and m.e is -5, which takes 12 back to 1.
    PlaneMatrix m{d / det, -b / det, -c / det, a / det, 0, 0};
    m.e = -(m.a * e + m.c * f);
    m.f = -(m.b * e + m.d * f);
    // A tiny but nonzero determinant passes the first test and can still overflow these divisions,
    // so the results are tested too.
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.e) || !std::isfinite(m.f))
        return std::nullopt;
    return m;
}

double PlaneMatrix::stretch() const
{
    // s is the sum of the squared singular values and det is, up to sign, their product, so the
    // larger square is a root of a quadratic. For scale(3 2), s is 13 and det is 6: the inner root
    // is 5, (13 + 5) / 2 is 9, and the stretch is 3. The max keeps floating-point error from
    // putting a negative number under the root when both values are equal.
    const double s = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// How many numbers each function takes: the two counts it accepts.
std::optional<std::pair<std::size_t, std::size_t>> argumentCounts(std::string_view name)
{
    if (name == "matrix")
        return std::pair<std::size_t, std::size_t>{6, 6};
    if (name == "translate" || name == "scale")
        return std::pair<std::size_t, std::size_t>{1, 2};
    // The two counts are alternatives, not a range: rotate(45) and rotate(45 10 10) pass,
    // rotate(45 10) does not.
    if (name == "rotate")
        return std::pair<std::size_t, std::size_t>{1, 3};
    if (name == "skewX" || name == "skewY")
        return std::pair<std::size_t, std::size_t>{1, 1};
    return std::nullopt;
}

// The end of the number at i (sign, digits, point, exponent), or i when none starts there.
std::size_t numberEnd(std::string_view s, std::size_t i)
{
    std::size_t q = i;
    if (q < s.size() && (s[q] == '-' || s[q] == '+'))
        ++q;
    bool digits = false;
    while (q < s.size() && isDigit(s[q]))
        ++q, digits = true;
    if (q < s.size() && s[q] == '.') {
        ++q;
        while (q < s.size() && isDigit(s[q]))
            ++q, digits = true;
    }
    if (!digits)
        return i;
    // The exponent is taken only when a digit follows it, so "2em" ends after the 2 while "2e-3"
    // is read whole.
    if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        std::size_t e = q + 1;
        if (e < s.size() && (s[e] == '-' || s[e] == '+'))
            ++e;
        if (e < s.size() && isDigit(s[e])) {
            while (e < s.size() && isDigit(s[e]))
                ++e;
            q = e;
        }
    }
    return q;
}

constexpr double kDegrees = 3.14159265358979323846 / 180;

// Indexes v without checking it, so the count must be one that argumentCounts accepts for this
// name. A single scale factor serves both axes, and a missing second translate number is 0.
PlaneMatrix functionMatrix(std::string_view name, std::span<const double> v)
{
    if (name == "matrix")
        return {v[0], v[1], v[2], v[3], v[4], v[5]};
    if (name == "translate")
        return {1, 0, 0, 1, v[0], v.size() > 1 ? v[1] : 0};
    if (name == "scale")
        return {v[0], 0, 0, v.size() > 1 ? v[1] : v[0], 0, 0};
    if (name == "skewX")
        return {1, 0, std::tan(v[0] * kDegrees), 1, 0, 0};
    if (name == "skewY")
        return {1, std::tan(v[0] * kDegrees), 0, 1, 0, 0};
    // rotate(angle [cx cy]): about (cx, cy).
    const double cos = std::cos(v[0] * kDegrees), sin = std::sin(v[0] * kDegrees);
    // More than one number here means three, so v[2] exists.
    const double cx = v.size() > 1 ? v[1] : 0, cy = v.size() > 1 ? v[2] : 0;
    // This is translate(cx cy), the rotation and translate(-cx -cy) multiplied out, which leaves
    // the centre in place. For rotate(90 10 0), e is 10 and f is -10, and (10, 0) maps to itself.
    return {cos, sin, -sin, cos, cx - cos * cx + sin * cy, cy - sin * cx - cos * cy};
}

} // namespace

// Stops at the first thing that is not a number and keeps what came before: "0 0 24px 5" gives 0,
// 0 and 24. Separators are optional, so "1-2" gives 1 and -2.
std::vector<double> readNumberList(std::string_view text)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const std::size_t end = numberEnd(text, i);
        const std::optional<double> v = end > i ? parseCNumber(text.substr(i, end - i)) : std::nullopt;
        if (!v)
            break;
        out.push_back(*v);
        i = end;
    }
    return out;
}

std::optional<TransformList> TransformList::parse(std::string_view s)
{
    TransformList list;
    std::size_t i = 0;
    auto skip = [&](bool commas) {
        while (i < s.size() && (isSeparator(s[i]) && (commas || s[i] != ',')))
            ++i;
    };
    while (true) {
        skip(true);
        if (i == s.size())
            break;
        const std::size_t nameStart = i;
        while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z')))
            ++i;
        // A view into s, kept in the list for functionMatrix. Where no letter stands it is empty,
        // which argumentCounts rejects.
        const std::string_view name = s.substr(nameStart, i - nameStart);
        const auto counts = argumentCounts(name);
        if (!counts)
            return std::nullopt;
        skip(false);
        if (i == s.size() || s[i] != '(')
            return std::nullopt;
        ++i;
        Function function{name, list.numbers_.size(), 0};
        while (true) {
            // Commas are left in place here so that a stray one fails: in "translate(1,)" the
            // comma is consumed below and the bracket after it does not read as a number.
            skip(false);
            if (i < s.size() && s[i] == ')') {
                ++i;
                break;
            }
            if (function.count > 0) { // one comma may stand between two numbers
                if (i < s.size() && s[i] == ',')
                    ++i;
                skip(false);
            }
            const std::size_t end = numberEnd(s, i);
            const std::optional<double> value = end > i ? parseCNumber(s.substr(i, end - i)) : std::nullopt;
            if (!value || !std::isfinite(*value))
                return std::nullopt;
            list.numbers_.push_back({i, end, *value});
            ++function.count;
            i = end;
        }
        if (function.count != counts->first && function.count != counts->second)
            return std::nullopt;
        list.functions_.push_back(function);
    }
    return list;
}

// Multiplies from left to right, so the last function in the list acts on a point first. An empty
// list gives the identity.
PlaneMatrix TransformList::matrix(std::span<const double> values) const
{
    PlaneMatrix m;
    for (const Function& f : functions_)
        m = m.times(functionMatrix(f.name, values.subspan(f.first, f.count)));
    return m;
}

PlaneMatrix TransformList::matrix() const
{
    std::vector<double> values;
    values.reserve(numbers_.size());
    for (const Number& n : numbers_)
        values.push_back(n.value);
    return matrix(values);
}

std::optional<std::string> roundTransformList(std::string_view text, std::span<const PlanePoint> points,
                                              double tolerance, int fewest)
{
    const std::optional<TransformList> list = TransformList::parse(text);
    if (!list)
        return std::nullopt;
    const auto& numbers = list->numbers();
    const std::size_t count = numbers.size();
    fewest = std::clamp(fewest, 0, 8);
    std::vector<double> values(count);
    for (std::size_t k = 0; k < count; ++k)
        values[k] = numbers[k].value;
    const PlaneMatrix exact = list->matrix(values);

    // How fast each point moves, across and down, per unit of each number: slopes[k][i].
    std::vector<std::vector<PlanePoint>> slopes(count, std::vector<PlanePoint>(points.size()));
    // Numbers that `fewest` decimals already write exactly never move anything.
    std::vector<bool> moves(count);
    for (std::size_t k = 0; k < count; ++k) {
        // The step grows with the value, so that adding it to a large number is not lost to
        // floating-point precision; for values up to 1 in size it is 1e-6.
        const double step = 1e-6 * std::max(1.0, std::fabs(values[k]));
        values[k] += step;
        const PlaneMatrix moved = list->matrix(values);
        // Restored from the source, not by subtracting the step, which could leave a rounding
        // error behind.
        values[k] = numbers[k].value;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PlanePoint a = exact.apply(points[i]), b = moved.apply(points[i]);
            // Signs are dropped because roundings can fall either way; worst() adds the sizes as
            // if all errors pulled together.
            slopes[k][i] = {std::fabs(b.x - a.x) / step, std::fabs(b.y - a.y) / step};
        }
        const double scale = std::pow(10.0, fewest);
        // With fewest at 2, 0.5 comes back unchanged and does not count, while 0.123 becomes 0.12
        // and does.
        moves[k] = roundHalfAway(values[k] * scale) / scale != values[k];
    }
    // The most a number rounded to `decimals` can be off: half a step of its last decimal.
    auto halfStep = [](int decimals) { return 0.5 * std::pow(10.0, -decimals); };
    std::vector<int> decimals(count, fewest);
    // The most any point can move with every number off by as much as its decimals allow,
    // and the most each number alone moves one.
    auto worst = [&](std::vector<double>& alone) {
        double most = 0;
        std::fill(alone.begin(), alone.end(), 0.0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            double x = 0, y = 0;
            for (std::size_t k = 0; k < count; ++k) {
                if (!moves[k] || decimals[k] > 8)
                    continue;
                const double h = halfStep(decimals[k]);
                x += h * slopes[k][i].x;
                y += h * slopes[k][i].y;
                alone[k] = std::max(alone[k], h * std::hypot(slopes[k][i].x, slopes[k][i].y));
            }
            most = std::max(most, std::hypot(x, y));
        }
        return most;
    };
    // One more decimal at a time for the number that can move a point most. The choice
    // hangs on the list's form and the worst each decimal allows, not on the digits left, so
    // rounding the result again keeps what this wrote.
    std::vector<double> alone(count);
    // worst() also refills alone, which the body reads, so it must run before each choice. For one
    // number with slope 1000 and a tolerance of 0.01, four decimals can move the point 0.05 and
    // five only 0.005, so it stops at five. The loop ends because a number raised past 8 drops out
    // of the sum.
    while (!(worst(alone) <= tolerance)) {
        const auto raise = static_cast<std::size_t>(std::max_element(alone.begin(), alone.end()) - alone.begin());
        if (alone[raise] == 0)
            break; // nothing left to raise (a slope beyond floating point)
        ++decimals[raise]; // past 8: written as it stands
    }
    std::vector<std::string> written(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view asWritten = text.substr(numbers[k].begin, numbers[k].end - numbers[k].begin);
        written[k] = decimals[k] > 8 ? std::string(asWritten) : CleanupNumericValuesPass::formatNumber(values[k], decimals[k]);
        // Formatting may spell a number longer than the source did; the source spelling is exact
        // and shorter, so it wins.
        if (written[k].size() > asWritten.size())
            written[k] = asWritten;
    }

    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Whatever stands between two numbers, including brackets and function names, is copied
        // unchanged.
        const std::string_view gap = text.substr(at, numbers[k].begin - at);
        const char first = written[k][0];
        // Touching the number before, a digit or a second point would join it.
        if (k > 0 && gap.empty() &&
            (isDigit(first) || (first == '.' && written[k - 1].find('.') == std::string::npos)))
            out += ' ';
        out += gap;
        out += written[k];
        at = numbers[k].end;
    }
    out += text.substr(at);
    return out;
}

} // namespace norv

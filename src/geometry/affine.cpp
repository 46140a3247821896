// Affine matrices and transform lists.
#include "geometry/affine.h"

#include "document/svg_document.h"

#include <cmath>
#include <numbers>
#include <string>

namespace norv {

// Each column of the result is a column of o put through this matrix; only the last one, the
// translation, also gains e and f. translate(10, 0) concat scale(2, 2) gives a = 2 and e = 10, so
// (3, 0) becomes 6 and then 16.
Affine2D Affine2D::concat(const Affine2D& o) const
{
    return {a * o.a + c * o.b,     b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d,     a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

std::pair<double, double> Affine2D::apply(double x, double y) const
{
    return {a * x + c * y + e, b * x + d * y + f};
}

std::vector<PathCommand> Affine2D::apply(const std::vector<PathCommand>& commands) const
{
    std::vector<PathCommand> out;
    out.reserve(commands.size());
    // cmd is a copy, so the caller's commands stay untouched. Its values are read as x, y pairs,
    // which maps control points exactly like end points; a command without values is copied
    // through.
    for (PathCommand cmd : commands) {
        const int n = cmd.valueCount();
        for (int i = 0; i + 1 < n; i += 2) {
            auto [x, y] = apply(cmd.v[i], cmd.v[i + 1]);
            cmd.v[i] = x;
            cmd.v[i + 1] = y;
        }
        out.push_back(cmd);
    }
    return out;
}

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180; }
} // namespace

Affine2D Affine2D::rotate(double degrees, double cx, double cy)
{
    const double k = std::cos(radians(degrees));
    const double s = std::sin(radians(degrees));
    if (cx == 0 && cy == 0)
        return {k, s, -s, k, 0, 0};
    // The translation moves the centre to the origin, rotates and moves it back, which leaves the
    // centre fixed. For 90 degrees about (10, 0), k is about 0 and s is 1, so e = 10 and f = -10,
    // and (10, 0) maps to itself.
    return {k, s, -s, k, cx - cx * k + cy * s, cy - cx * s - cy * k};
}

Affine2D Affine2D::skewX(double degrees) { return {1, 0, std::tan(radians(degrees)), 1, 0, 0}; }
Affine2D Affine2D::skewY(double degrees) { return {1, std::tan(radians(degrees)), 0, 1, 0, 0}; }

namespace TransformParser {

namespace {

bool isSeparator(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ',';
}
bool isLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// Expects the name in lower case. Missing arguments get defaults: translate takes 0 for y, scale
// repeats x, and rotate needs all three values before it uses a centre. An unknown name or a
// matrix with fewer than six values gives the identity, so it leaves the product unchanged.
Affine2D buildMatrix(const std::string& name, const std::vector<double>& args)
{
    const std::size_t n = args.size();
    if (name == "matrix")
        return n >= 6 ? Affine2D{args[0], args[1], args[2], args[3], args[4], args[5]}
                      : Affine2D{};
    if (name == "translate")
        return n == 0 ? Affine2D{} : Affine2D::translate(args[0], n >= 2 ? args[1] : 0);
    if (name == "scale")
        return n == 0 ? Affine2D{} : Affine2D::scale(args[0], n >= 2 ? args[1] : args[0]);
    if (name == "rotate") {
        if (n == 0)
            return Affine2D::rotate(0);
        if (n < 3)
            return Affine2D::rotate(args[0]);
        return Affine2D::rotate(args[0], args[1], args[2]);
    }
    if (name == "skewx")
        return Affine2D::skewX(n == 0 ? 0 : args[0]);
    if (name == "skewy")
        return Affine2D::skewY(n == 0 ? 0 : args[0]);
    return Affine2D{};
}

bool isFinite(const Affine2D& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

// Each function is multiplied on the right of the product, so the last one written acts on a point
// first. Text that does not read as a name and "(" ends the list, and what was read before it
// still counts.
Affine2D parse(std::string_view text)
{
    Affine2D product;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size())
            return product;
        std::string name;
        while (i < text.size() && isLetter(text[i])) {
            char ch = text[i++];
            name += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        if (name.empty())
            return product;
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '(')
            return product;
        ++i;
        std::size_t close = text.find(')', i);
        std::string_view args = text.substr(i, close == std::string_view::npos ? text.npos : close - i);
        // Without a ")" the rest of the text is taken as arguments and the loop ends after this
        // function.
        i = close == std::string_view::npos ? text.size() : close + 1;
        const std::vector<double> values = parseNumberList(args);
        // A number too large for a double (or a product that overflows) makes the whole
        // list invalid, as a renderer ignores such an attribute: no infinity or NaN
        // reaches the drawing.
        for (double v : values)
            if (!std::isfinite(v))
                return Affine2D{};
        product = product.concat(buildMatrix(name, values));
        // Finite arguments can still overflow here: two scale(1e200) in a row pass the range of a
        // double.
        if (!isFinite(product))
            return Affine2D{};
    }
}

} // namespace TransformParser

} // namespace norv

/*
 * Turns the text of a CSS colour into a canonical hex string and an alpha. parseCSSColor trims and
 * lowers the text, then tries the hex forms, transparent, the colour functions and the keyword
 * table in that order; the helpers rely on that lowering. For a function, arguments splits the
 * text between the brackets, argument reads each part, and function converts the values to
 * channels from 0 to 255, which hexOf clamps and writes. A failure at any step comes back as
 * nullopt, so no partly read colour reaches the caller.
 */
#include "geometry/css_color.h"
#include "geometry/css_text.h"

#include "geometry/color_keywords.h"

#include "document/svg_document.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace norv {

namespace {

using CSSText::isSpace;
using CSSText::lowered;
using CSSText::trimmed;

// Knows lower case digits only, so the caller must lower the text first; -1 marks any other
// character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string hexOf(double r, double g, double b)
{
    static const char* digits = "0123456789abcdef";
    std::string out = "#";
    for (double v : {r, g, b}) {
        // Clamping before rounding keeps the byte within 0 to 255, so both digit lookups stay
        // inside the table. 300 becomes 255 and prints as "ff".
        const int byte = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// One argument: a number, or a percentage as a number with `percent` set.
struct Argument {
    double value = 0;
    bool percent = false;
    bool none = false;
};

std::optional<Argument> argument(std::string_view text)
{
    text = trimmed(text);
    Argument a;
    if (lowered(text) == "none") {
        a.none = true;
        return a;
    }
    if (!text.empty() && text.back() == '%') {
        a.percent = true;
        text.remove_suffix(1);
    }
    // Angles of a hue: degrees and the other units a browser reads.
    double scale = 1;
    const std::string low = lowered(text);
    // "grad" has to be tried before "rad", since it ends with it too. "100grad" loses four
    // characters and gives 100 * 0.9 = 90 degrees; with "rad" first, "100g" would be left.
    for (const auto& [unit, factor] : {std::pair{"deg", 1.0}, {"grad", 0.9}, {"rad", 180 / 3.14159265358979323846},
                                       {"turn", 360.0}})
        if (!a.percent && low.ends_with(unit)) {
            text.remove_suffix(std::string_view(unit).size());
            scale = factor;
            break;
        }
    const auto v = parseCNumber(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    a.value = *v * scale;
    return a;
}

// The arguments of a colour function: commas between all, or spaces with an optional "/"
// before the alpha.
std::optional<std::vector<Argument>> arguments(std::string_view inner, bool& slashAlpha)
{
    std::vector<std::string_view> parts;
    const bool commas = inner.find(',') != std::string_view::npos;
    slashAlpha = false;
    std::size_t i = 0;
    // The bound includes the end of the text, so a trailing comma yields one more, empty part and
    // the value is refused. In the space form empty parts only come from runs of spaces and are
    // skipped.
    while (i <= inner.size()) {
        std::size_t end = i;
        while (end < inner.size() && (commas ? inner[end] != ',' : !isSpace(inner[end]) && inner[end] != '/'))
            ++end;
        const std::string_view part = trimmed(inner.substr(i, end - i));
        if (commas) {
            if (part.empty())
                return std::nullopt;
            parts.push_back(part);
        } else if (!part.empty()) {
            parts.push_back(part);
        }
        if (end < inner.size() && inner[end] == '/') {
            // A slash must follow exactly three parts and may appear once: "255 0 0 / 50%" passes
            // with four parts in the end, "255 0 / 0 1" does not.
            if (commas || slashAlpha || parts.size() != 3)
                return std::nullopt;
            slashAlpha = true;
        }
        i = end + 1;
    }
    if (slashAlpha && parts.size() != 4)
        return std::nullopt;
    std::vector<Argument> out;
    for (std::string_view p : parts) {
        auto a = argument(p);
        if (!a)
            return std::nullopt;
        out.push_back(*a);
    }
    return out;
}

// A percentage is divided by 100 before the clamp, so "50%" and "0.5" both give 0.5.
double alphaOf(const Argument& a) { return a.none ? 0 : std::clamp(a.percent ? a.value / 100 : a.value, 0.0, 1.0); }

std::optional<CSSColor> function(const std::string& name, std::string_view inner)
{
    bool slash = false;
    const auto args = arguments(inner, slash);
    if (!args || args->size() < 3 || args->size() > 4)
        return std::nullopt;
    const auto& a = *args;
    CSSColor out;
    if (a.size() == 4)
        out.alpha = alphaOf(a[3]);
    if (name == "rgb" || name == "rgba") {
        double channel[3];
        for (int k = 0; k < 3; ++k)
            channel[k] = a[static_cast<std::size_t>(k)].none ? 0
                         : a[static_cast<std::size_t>(k)].percent ? a[static_cast<std::size_t>(k)].value * 2.55
                                                                   : a[static_cast<std::size_t>(k)].value;
        out.hex = hexOf(channel[0], channel[1], channel[2]);
        return out;
    }
    // hsl: hue in degrees, saturation and lightness in percent.
    const double h = std::fmod(std::fmod(a[0].none ? 0 : a[0].value, 360) + 360, 360) / 360;
    const double s = std::clamp((a[1].none ? 0 : a[1].value) / 100, 0.0, 1.0);
    const double l = std::clamp((a[2].none ? 0 : a[2].value) / 100, 0.0, 1.0);
    // One channel from its place t on the hue circle, with red a third of a turn ahead and blue a
    // third behind. For hsl(120, 100%, 50%), q is 1 and p is 0; green has t = 1/3 and gets q, the
    // other two get p, so the result is #00ff00.
    const auto hue = [&](double t) {
        const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    out.hex = hexOf(hue(h + 1.0 / 3) * 255, hue(h) * 255, hue(h - 1.0 / 3) * 255);
    return out;
}

} // namespace

std::optional<CSSColor> parseCSSColor(std::string_view text)
{
    const std::string s = lowered(trimmed(text));
    if (s.empty())
        return std::nullopt;
    if (s.front() == '#') {
        std::vector<int> d;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const int v = hexValue(s[i]);
            if (v < 0)
                return std::nullopt;
            d.push_back(v);
        }
        if (d.size() == 3 || d.size() == 4) {
            // A short digit stands for itself doubled: f is 15 * 17 = 255. A fourth digit is the
            // alpha, so 8 gives 136 / 255.
            CSSColor c{hexOf(d[0] * 17, d[1] * 17, d[2] * 17), d.size() == 4 ? d[3] * 17 / 255.0 : 1};
            return c;
        }
        if (d.size() == 6 || d.size() == 8) {
            CSSColor c{hexOf(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]),
                       d.size() == 8 ? (d[6] * 16 + d[7]) / 255.0 : 1};
            return c;
        }
        return std::nullopt;
    }
    if (s == "transparent")
        return CSSColor{"#000000", 0};
    if (const std::size_t open = s.find('('); open != std::string::npos) {
        const std::string name = std::string(trimmed(std::string_view(s).substr(0, open)));
        if (s.back() != ')' || (name != "rgb" && name != "rgba" && name != "hsl" && name != "hsla"))
            return std::nullopt;
        // The last character is known to be ")" and comes after the "(", so this length cannot go
        // below zero; "rgb()" passes an empty text, which fails for want of arguments.
        return function(name, std::string_view(s).substr(open + 1, s.size() - open - 2));
    }
    if (auto hex = svgColorKeyword(s))
        return CSSColor{*hex, 1};
    return std::nullopt;
}

} // namespace norv

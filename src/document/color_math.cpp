/*
 * Colour arithmetic on RGB channels from 0 to 1: hex text in and out, WCAG contrast, hue and
 * simple adjustments, and distances in Lab. parseHex() is the way in from text, and
 * clusterByDeltaE() and nearest() send its result through toLab() and compare with deltaE().
 * Contrast takes a separate path through luminance(), with a linearisation of its own. Nothing
 * here keeps state.
 */
#include "color_math.h"

#include "base/text_trim.h"

#include <algorithm>
#include <cmath>

namespace norv::ColorMath {

std::string_view rawValue(WCAGLevel level)
{
    switch (level) {
    case WCAGLevel::fail: return "Fail";
    case WCAGLevel::aaLarge: return "AA Large";
    case WCAGLevel::aa: return "AA";
    case WCAGLevel::aaa: return "AAA";
    }
    return "Fail";
}

// The lowest contrast ratio of each level; wcagLevel() repeats these numbers, so change both
// together.
double threshold(WCAGLevel level)
{
    switch (level) {
    case WCAGLevel::fail: return 0;
    case WCAGLevel::aaLarge: return 3;
    case WCAGLevel::aa: return 4.5;
    case WCAGLevel::aaa: return 7;
    }
    return 0;
}

// Matches the exact labels of rawValue(), case and spaces included.
std::optional<WCAGLevel> wcagLevelFromRawValue(std::string_view label)
{
    for (WCAGLevel level : {WCAGLevel::fail, WCAGLevel::aaLarge, WCAGLevel::aa, WCAGLevel::aaa})
        if (rawValue(level) == label)
            return level;
    return std::nullopt;
}

namespace {

double linearWCAG(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Differs from linearWCAG() only in its cut-off. No 8-bit channel falls between the two, as 10/255
// is about 0.0392 and 11/255 about 0.0431.
double linearSRGB(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The straight part near zero avoids the cube root's steep start; at 0 it gives 16/116, which
// makes L of black 0.
double labF(double t)
{
    return t > 0.008856 ? std::pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0;
}

int toByte(double c)
{
    double v = std::round(c * 255); // halves away from zero
    // std::clamp passes NaN through, and casting it to int is undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

} // namespace

std::optional<RGB> parseHex(std::string_view text)
{
    std::string_view s = trimSpaceSeparatorsAndTabs(text);
    if (!s.empty() && s.front() == '#')
        s.remove_prefix(1);
    int d[8] = {};
    // Must come before the loop, which writes one entry of d for each character.
    if (s.size() > 8)
        return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((d[i] = hexDigitValue(s[i])) < 0)
            return std::nullopt;
    int six[6];
    // Short forms double each digit, and a fourth or an eighth digit's alpha is dropped: "#f80"
    // gives 255, 136, 0, each then divided by 255.
    switch (s.size()) {
    case 3:
    case 4:
        for (int i = 0; i < 3; ++i)
            six[2 * i] = six[2 * i + 1] = d[i];
        break;
    case 6:
    case 8:
        std::copy(d, d + 6, six);
        break;
    default:
        return std::nullopt;
    }
    auto channel = [&](int k) { return (six[2 * k] * 16 + six[2 * k + 1]) / 255.0; };
    return RGB{channel(0), channel(1), channel(2)};
}

std::string toHex(const RGB& rgb)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (double c : {rgb.r, rgb.g, rgb.b}) {
        int v = toByte(c);
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

double luminance(const RGB& c)
{
    return 0.2126 * linearWCAG(c.r) + 0.7152 * linearWCAG(c.g) + 0.0722 * linearWCAG(c.b);
}

double hue(const RGB& c)
{
    double mx = std::max({c.r, c.g, c.b});
    double mn = std::min({c.r, c.g, c.b});
    double delta = mx - mn;
    // Greys have no hue; returning 0 also avoids dividing by zero.
    if (delta == 0)
        return 0;
    double h;
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / delta, 6.0); // keeps the dividend's sign
    else if (mx == c.g)
        h = (c.b - c.r) / delta + 2;
    else
        h = (c.r - c.g) / delta + 4;
    h *= 60;
    // A red leaning to blue comes out negative: {1, 0, 0.5} gives -30, returned as 330.
    return h < 0 ? h + 360 : h;
}

RGB invert(const RGB& c)
{
    return {1 - c.r, 1 - c.g, 1 - c.b};
}

// Weights the channels as they stand, without linearising, so pure red becomes 0.2126 in each
// channel, "#363636".
RGB desaturate(const RGB& c)
{
    double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return {y, y, y};
}

Lab toLab(const RGB& c)
{
    double r = linearSRGB(c.r), g = linearSRGB(c.g), b = linearSRGB(c.b);
    // x and z are divided by the white point's values; y needs no division because its white is 1.
    // White thus lands at about L 100 with a and b near 0.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    double z = (0.0193339 * r + 0.119192 * g + 0.9503041 * b) / 1.08883;
    double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The order of the two colours does not matter. Black and white give 1.05 / 0.05 = 21, and equal
// colours 1.
double contrastRatio(const RGB& a, const RGB& b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

WCAGLevel wcagLevel(double ratio)
{
    if (ratio >= 7)
        return WCAGLevel::aaa;
    if (ratio >= 4.5)
        return WCAGLevel::aa;
    if (ratio >= 3)
        return WCAGLevel::aaLarge;
    return WCAGLevel::fail;
}

double deltaE(const Lab& a, const Lab& b)
{
    double dl = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

// Greedy and dependent on order: a colour joins the first bucket within the limit, not the
// closest, and centres never move. With a limit of 5, greys of L 50, 54 and 58 give two groups, as
// 58 is measured against 50. Each text maps to the one that opened its bucket; unreadable text
// maps to itself.
std::unordered_map<std::string, std::string> clusterByDeltaE(const std::vector<std::string>& hexes,
                                                             double limit)
{
    struct Bucket {
        Lab center;
        std::string key;
    };
    std::unordered_map<std::string, std::string> out;
    std::vector<Bucket> buckets;
    for (const std::string& text : hexes) {
        auto rgb = parseHex(text);
        if (!rgb) {
            out[text] = text;
            continue;
        }
        Lab lab = toLab(*rgb);
        auto near = std::find_if(buckets.begin(), buckets.end(),
                                 [&](const Bucket& b) { return deltaE(b.center, lab) <= limit; });
        if (near != buckets.end()) {
            out[text] = near->key;
        } else {
            buckets.push_back({lab, text});
            out[text] = text;
        }
    }
    return out;
}

std::optional<std::string> nearest(std::string_view query, const std::vector<std::string>& candidates)
{
    auto q = parseHex(query);
    if (!q)
        return std::nullopt;
    Lab ql = toLab(*q);
    std::optional<std::string> best;
    double bestDistance = 0;
    for (const std::string& c : candidates) {
        auto rgb = parseHex(c);
        if (!rgb)
            continue;
        double d = deltaE(ql, toLab(*rgb));
        // The strict comparison keeps the earlier candidate on a tie. Unreadable candidates are
        // passed over, so the result is nullopt when none can be read.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace norv::ColorMath

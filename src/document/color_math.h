#pragma once
// Stateless colour arithmetic on hex text and plain numbers: sRGB conversion, WCAG
// luminance and contrast, hue, inversion, desaturation, CIELAB and CIE76 distance,
// greedy grouping of similar colours and the nearest colour of a list.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norv::ColorMath {

// Gamma-encoded sRGB channels, nominally 0...1; nothing clamps them.
struct RGB {
    double r = 0, g = 0, b = 0;
    bool operator==(const RGB&) const = default;
};

// CIELAB relative to the D65 white point.
struct Lab {
    double L = 0, a = 0, b = 0;
};

enum class WCAGLevel { fail, aaLarge, aa, aaa };

// "Fail", "AA Large", "AA" or "AAA".
std::string_view rawValue(WCAGLevel level);
// The minimum contrast ratio of the level: 0, 3, 4.5 or 7.
double threshold(WCAGLevel level);
// The level with exactly that label (case-sensitive), or nullopt.
std::optional<WCAGLevel> wcagLevelFromRawValue(std::string_view label);

// "#abc", "abcd", "#aabbcc" or "aabbccdd" (blanks and tabs around allowed, alpha
// dropped) as channels k/255; nullopt for anything else.
std::optional<RGB> parseHex(std::string_view hex);
// Lower-case "#rrggbb", each channel rounded half away from zero and clamped.
std::string toHex(const RGB& rgb);
// WCAG relative luminance, 0...1.
double luminance(const RGB& rgb);
// Hue in degrees, 0 <= h < 360; 0 for greys.
double hue(const RGB& rgb);
// Each channel becomes 1 - c.
RGB invert(const RGB& rgb);
// A grey of the encoded channels' Rec. 709 weighted sum.
RGB desaturate(const RGB& rgb);
// CIELAB (D65) of an sRGB colour.
Lab toLab(const RGB& rgb);
// WCAG contrast ratio, 1...21; the order of the arguments does not matter.
double contrastRatio(const RGB& a, const RGB& b);
// The highest level whose threshold the ratio reaches (bounds inclusive).
WCAGLevel wcagLevel(double ratio);
// CIE76 colour difference: Euclidean distance in Lab.
double deltaE(const Lab& a, const Lab& b);
// Greedy single-pass grouping in input order: each text maps to the first group founder
// within the threshold (inclusive), else founds its own group. Unparsable texts map to
// themselves. Keys and values are the texts exactly as passed.
std::unordered_map<std::string, std::string> clusterByDeltaE(const std::vector<std::string>& hexes,
                                                             double threshold);
// The candidate (exactly as passed) with the smallest deltaE to the query; the earlier
// one wins a tie; unparsable candidates are skipped; nullopt when none is comparable.
std::optional<std::string> nearest(std::string_view query, const std::vector<std::string>& candidates);

} // namespace norv::ColorMath

template <>
struct std::hash<norv::ColorMath::RGB> {
    std::size_t operator()(const norv::ColorMath::RGB& c) const noexcept
    {
        std::size_t h = std::hash<double>{}(c.r);
        h = h * 1000003u ^ std::hash<double>{}(c.g);
        h = h * 1000003u ^ std::hash<double>{}(c.b);
        return h;
    }
};

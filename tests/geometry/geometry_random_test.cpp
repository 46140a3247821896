// Random texts from the readers' own alphabets: nothing crashes, every command is finite,
// and path output reads back to the same commands.
#include "geometry/affine.h"
#include "geometry/css_stylesheet.h"
#include "geometry/path_data.h"
#include "geometry/shape_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace norv {
namespace {

// The alphabet must not be empty, since size() - 1 would wrap around. A character listed twice is
// drawn twice as often, as 0 and 1 are in the path test.
std::string randomText(std::mt19937& rng, std::string_view alphabet, std::size_t maxLength)
{
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out(length(rng), ' ');
    for (char& c : out)
        c = alphabet[pick(rng)];
    return out;
}

// The fixed part allows for rounding in the written text, the relative part for large values: at
// 1e12 the allowance is 1.0005.
bool close(double a, double b) { return std::fabs(a - b) <= 0.0005 + 1e-12 * std::fabs(a); }

TEST(GeometryRandom, PathTextRoundTrips)
{
    // A fixed seed gives a build the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(rng, "MmLlHhVvCcSsQqTtAaZz0123456789.-+eE ,\t10", 80);
        const auto first = PathParser::parse(text);
        const auto second = PathParser::parse(PathSerializer::serialize(first));
        // Equal sizes must be certain before the loop indexes both lists.
        ASSERT_EQ(first.size(), second.size()) << text;
        for (std::size_t i = 0; i < first.size(); ++i) {
            ASSERT_EQ(first[i].kind, second[i].kind) << text;
            for (int k = 0; k < first[i].valueCount(); ++k) {
                ASSERT_TRUE(std::isfinite(first[i].v[k])) << text;
                ASSERT_TRUE(close(first[i].v[k], second[i].v[k])) << text;
            }
        }
    }
}

TEST(GeometryRandom, OtherReadersNeverFail)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 20000; ++round) {
        const std::string t = randomText(rng, "translatescalerotatematrixskewXY()0123456789.-e ,\t", 60);
        (void)TransformParser::parse(t);
        const std::string css = randomText(rng, ".#{}:;/* abcfilred,\n", 60);
        // Whatever the junk, a rule that is kept has at least one selector and one declaration.
        for (const auto& rule : CSSStylesheet::parse(css).rules) {
            ASSERT_FALSE(rule.selectors.empty()) << css;
            ASSERT_FALSE(rule.declarations.empty()) << css;
        }
        const std::string points = randomText(rng, "0123456789.-e ,\t\n", 40);
        // A point takes two numbers of at least one character each, so 40 characters give at most
        // 20 points. The + 1 keeps the unsigned bound simple for empty text: 0 <= 1.
        ASSERT_LE(ShapeSynthesizer::parsePointsList(points).size() * 2, points.size() + 1);
    }
}

} // namespace
} // namespace norv

#include "../pass_test_support.h"

#include "document/passes/cleanup_attrs.h"
#include "document/passes/cleanup_numeric_values.h"
#include "document/path_rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <clocale>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>
#include <random>
#include <string>

using namespace norv;
using norv::test::runPass;

namespace {

TEST(CleanupAttrs, CollapsesEveryValue)
{
    SVGDocument doc = SVGParser().parse("<svg><path d=\"M0 0\" style=\"x\"/></svg>");
    SVGElement& path = *doc.root->childElements()[0];
    struct Case {
        const char* before;
        const char* after;
    };
    // Set by hand: the XML reader already turns literal tabs and line breaks in
    // attribute values into spaces.
    for (Case c : {Case{"  a\t\nb ", "a b"}, Case{"   ", ""}, Case{"abc", "abc"}, Case{"\r\na  b\r", "a b"},
                   Case{"a\u00a0 b", "a\u00a0 b"}, Case{"", ""}}) {
        path.setAttr("d", c.before);
        path.setAttr("style", c.before);
        CleanupAttrsPass().run(doc);
        EXPECT_EQ(path.attr("d"), c.after) << "[" << c.before << "]";
        EXPECT_EQ(path.attr("style"), c.after) << "[" << c.before << "]";
    }
}

// Conditions are kept as written: the lists they hold decide what is drawn.
TEST(CleanupAttrs, LeavesConditionsAsWritten)
{
    const std::string text =
        R"(<svg><g requiredExtensions="  http://a.test/x   http://a.test/y " requiredFeatures=" " )"
        R"(systemLanguage=" en,  fr "><path d="M0  0"/></g></svg>)";
    EXPECT_EQ(runPass(CleanupAttrsPass(), text),
              R"(<svg><g requiredExtensions="  http://a.test/x   http://a.test/y " requiredFeatures=" " )"
              R"(systemLanguage=" en,  fr "><path d="M0 0"/></g></svg>)");
}

// Long values are checked many bytes at a time: a second space, a tab or a line break is
// caught at every offset, and a clean value stays as it is.
TEST(CleanupAttrs, FindsWhitespaceToCollapseAtEveryOffset)
{
    SVGDocument doc = SVGParser().parse("<svg><path d=\"M0 0\"/></svg>");
    SVGElement& path = *doc.root->childElements()[0];
    const std::string clean = "M1 2L3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20z"; // single spaces
    path.setAttr("d", clean);
    CleanupAttrsPass().run(doc);
    EXPECT_EQ(path.attr("d"), clean);
    for (std::size_t at = 0; at < clean.size(); ++at) {
        if (clean[at] != ' ')
            continue;
        for (const char* messy : {"  ", "\t", "\n", "\r", " \n"}) {
            path.setAttr("d", clean.substr(0, at) + messy + clean.substr(at + 1));
            CleanupAttrsPass().run(doc);
            EXPECT_EQ(path.attr("d"), clean) << "at " << at;
        }
    }
}

struct NumberCase {
    int precision;
    const char* before;
    const char* after;
};

class RoundNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(RoundNumbers, Text)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(CleanupNumericValuesPass::roundNumbers(c.before, c.precision), c.after)
        << "precision " << c.precision << ": [" << c.before << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RoundNumbers,
    testing::Values(
        NumberCase{3, "M10.0001,20.5 L-0.50,1e2", "M10,20.5 L-.5,100"},
        NumberCase{3, "0 0 24.000 24.000", "0 0 24 24"}, NumberCase{3, "100.00%", "100%"},
        NumberCase{3, "007", "7"}, NumberCase{3, "+5", "5"}, NumberCase{3, "5.", "5"},
        NumberCase{3, ".5e1", "5"}, NumberCase{3, "0.5.5", ".5.5"}, NumberCase{3, "1-2", "1-2"},
        NumberCase{3, "1,234", "1,234"}, NumberCase{3, "0.0005", ".001"}, NumberCase{3, "-0.0005", "-.001"},
        NumberCase{3, "-0.0001", "-0"}, NumberCase{3, "0.0001", "0"}, NumberCase{3, "-0", "0"},
        NumberCase{3, "0.000", "0"}, NumberCase{2, "1.005", "1"}, NumberCase{2, "2.675", "2.68"},
        NumberCase{0, "2.5", "3"}, NumberCase{0, "-2.5", "-3"}, NumberCase{0, "12.4", "12"},
        NumberCase{0, "-0.4", "-0"}, NumberCase{8, "0.123456789", ".12345679"},
        NumberCase{3, "2e)", "2e)"}, NumberCase{3, "3em", "3em"}, NumberCase{3, "2e-x", "2e-x"},
        NumberCase{3, "--5", "--5"}, NumberCase{3, ".", "."}, NumberCase{3, "-", "-"},
        NumberCase{3, "1e21", "1000000000000000000000"}, NumberCase{3, "1E-2", ".01"},
        NumberCase{3, "rotate(45.00049 12 12)", "rotate(45 12 12)"}, NumberCase{3, "", ""},
        NumberCase{9, "0.123456789", ".12345679"}, NumberCase{-1, "2.5", "3"},
        // Beyond double range: kept as written, never an error.
        NumberCase{3, "1e400", "1e400"}, NumberCase{3, "1e-400", "0"}, NumberCase{8, "1e305", "1e305"},
        // A non-ASCII numeric character glues to the number, which then cannot parse.
        NumberCase{3, "1.23456\u00b2", "1.23456\u00b2"}, NumberCase{3, "\u0663.5", "\u0663.5"},
        NumberCase{3, "\u00e91.5", "\u00e91.5"},
        // A rounded number never runs into the next one.
        NumberCase{3, "1.0001.5", "1 .5"}, NumberCase{0, "1.5.5", "2 1"}, NumberCase{3, "1e5.5", "100000 .5"},
        NumberCase{0, "0.4.4", "0 0"}, NumberCase{3, "1.25.5", "1.25.5"}),
    [](const auto& info) { return std::to_string(info.index); });

class RoundPathNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(RoundPathNumbers, Text)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(CleanupNumericValuesPass::roundPathNumbers(c.before, c.precision), c.after)
        << "precision " << c.precision << ": [" << c.before << "]";
}

// Arc flags written without separators ("01.5") are two flags and a number; read as one
// number they would become "1.5" and break the path.
INSTANTIATE_TEST_SUITE_P(
    ArcFlags, RoundPathNumbers,
    testing::Values(NumberCase{3, "M0 0a1 1 0 01.5.5", "M0 0a1 1 0 01.5.5"},
                    NumberCase{3, "M0 0a5 5 0 0110 10", "M0 0a5 5 0 0110 10"},
                    NumberCase{3, "M0 0A1.00001 1 0 1 1 2.0004 3", "M0 0A1 1 0 1 1 2 3"},
                    // The two arcs meet at a sharp corner: the point between them keeps its digits.
                    NumberCase{3, "M0 0a1 1 0 010.12345.5 1 1 0 11.5.5", "M0 0a1 1 0 01.12345.5 1 1 0 11.5.5"},
                    NumberCase{3, "M0 0a1 1 0 010.12345.5 1 1 0 00.5.5", "M0 0a1 1 0 01.123.5 1 1 0 00.5.5"},
                    NumberCase{0, "M0 0a10 10 0 0130.4 50", "M0 0a10 10 0 0130 50"},
                    NumberCase{3, "M0 0l1.00001.5 2 2a1 1 0 1 0 3 3", "M0 0l1 .5 2 2a1 1 0 1 0 3 3"},
                    NumberCase{3, "M1.5.5c.1.1.2.2.3.3", "M1.5.5c.1.1.2.2.3.3"},
                    NumberCase{3, "m0 0 10.0004 0", "m0 0 10 0"}),
    [](const auto& info) { return std::to_string(info.index); });

// Rounding that does not drift: each relative step is taken from the rounded previous
// point, so a path that returns to its start meets it exactly; shapes that hang on their
// last digits keep them.
INSTANTIATE_TEST_SUITE_P(
    NoDrift, RoundPathNumbers,
    testing::Values(NumberCase{3, "m0 0l.3334 0 .3334 0 .3334 0-1.0002 0z", "m0 0l.333 0 .334 0 .333 0-1 0z"},
                    NumberCase{3, "M0 0h.3334v.3334h.3334", "M0 0h.333v.333h.334"},
                    NumberCase{3, "M1.0004 1l1 0z m.3334 0", "M1 1l1 0z m.334 0"},
                    NumberCase{3, "M0 0c.3334 0 .6668 0 1.0002 0s.3334 0 .3334 0", "M0 0c.333 0 .667 0 1 0s.334 0 .334 0"},
                    // Radius within 0.0005 of half the chord: one more decimal keeps the arc.
                    NumberCase{3, "M2 12A10.00049 10.00049 0 0 1 22 12", "M2 12A10.0005 10.0005 0 0 1 22 12"},
                    // A segment shorter than the rounding step keeps its direction; the next point goes
                    // back onto its rounded place.
                    NumberCase{3, "M0 0l10 0 .0004 .0003 10 0", "M0 0l10 0 .0004 .0003 9.9996 -.0003"},
                    // Renderers stop at a syntax error; what follows is copied.
                    NumberCase{3, "M0 0L1.23456 2.34567 L3", "M0 0L1.235 2.346 L3"},
                    NumberCase{3, "L1.23456 2", "L1.23456 2"}),
    [](const auto& info) { return std::to_string(info.index); });

// Absolute end points of simple path data (commands M L H V C Z, either case), for
// checking where rounded paths go.
std::vector<std::pair<double, double>> endPoints(const std::string& d)
{
    std::vector<std::pair<double, double>> out;
    std::istringstream in(d);
    in.imbue(std::locale::classic());
    double x = 0, y = 0, sx = 0, sy = 0;
    char cmd = 0;
    while (true) {
        in >> std::ws;
        int c = in.peek();
        if (c == EOF)
            break;
        if (std::isalpha(c)) {
            cmd = static_cast<char>(in.get());
            if (cmd == 'z' || cmd == 'Z') {
                x = sx, y = sy;
                out.emplace_back(x, y);
                continue;
            }
        }
        const bool rel = std::islower(cmd);
        double v[6] = {};
        const int n = std::toupper(cmd) == 'C' ? 6 : (std::toupper(cmd) == 'H' || std::toupper(cmd) == 'V') ? 1 : 2;
        for (int i = 0; i < n; ++i) {
            in >> std::ws;
            if (in.peek() == ',')
                in.get();
            in >> v[i];
        }
        if (!in)
            break;
        switch (std::toupper(cmd)) {
        case 'H': x = rel ? x + v[0] : v[0]; break;
        case 'V': y = rel ? y + v[0] : v[0]; break;
        default: x = rel ? x + v[n - 2] : v[n - 2]; y = rel ? y + v[n - 1] : v[n - 1];
        }
        if (std::toupper(cmd) == 'M')
            sx = x, sy = y, cmd = rel ? 'l' : 'L';
        out.emplace_back(x, y);
    }
    return out;
}

// Long relative paths: every point of the rounded path stays within half a rounding step
// of its source point, where rounding each step alone would pile up errors.
TEST(RoundPathNumbers, PointsStayWithinHalfAStep)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-3, 3);
    for (int precision : {0, 1, 3}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::ostringstream d;
            d.imbue(std::locale::classic());
            d.precision(9);
            d << "M" << step(random) << " " << step(random);
            for (int k = 0; k < 200; ++k) {
                const char* cmds[] = {"l", "h", "v", "c", "L"};
                const char* c = cmds[k % 5];
                d << c;
                int n = c[0] == 'c' ? 6 : (c[0] == 'h' || c[0] == 'v') ? 1 : 2;
                for (int i = 0; i < n; ++i)
                    d << " " << step(random) + (c[0] == 'L' ? 10 : 0);
                if (k % 37 == 36)
                    d << "z";
            }
            const std::string source = d.str();
            const std::string rounded = CleanupNumericValuesPass::roundPathNumbers(source, precision);
            auto a = endPoints(source), b = endPoints(rounded);
            ASSERT_EQ(a.size(), b.size()) << rounded;
            const double half = 0.5 * std::pow(10.0, -precision) + 1e-9;
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_LE(std::fabs(a[i].first - b[i].first), half) << "point " << i << " at precision " << precision;
                ASSERT_LE(std::fabs(a[i].second - b[i].second), half) << "point " << i << " at precision " << precision;
            }
        }
    }
}

// Path data whose numbers are all in their shortest form is passed through untouched
// without being parsed: the quick check must judge each number exactly as the token rule
// does, wherever the number stands (after a command, a separator, or glued to another).
TEST(RoundPathNumbers, QuickCheckJudgesEachNumberLikeTheTokenRule)
{
    std::mt19937 rng(2024);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int clean = 0, unclean = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string token;
        if (pick(3) == 0)
            token += "-+"[pick(2)];
        const int whole = pick(20) == 0 ? 17 : pick(4);
        for (int i = 0; i < whole; ++i)
            token += static_cast<char>('0' + (i == 0 && pick(2) ? 0 : pick(10)));
        if (pick(2)) {
            token += '.';
            const int frac = pick(6);
            for (int i = 0; i < frac; ++i)
                token += static_cast<char>('0' + pick(10));
        }
        if (pick(8) == 0)
            token += "eE"[pick(2)] + std::string(pick(2) ? "-" : "") + std::to_string(pick(10));
        if (!parseCNumber(token))
            continue;
        for (int precision : {0, 1, 3, 8}) {
            const bool shortest = isShortestNumber(token, precision);
            (shortest ? clean : unclean)++;
            std::vector<std::string> paths{"M" + token + " 2", "M1 2L3-4 " + token + ",5z"};
            // Glued to the number before it, only a minus sign starts a number of its own.
            if (token[0] == '-')
                paths.push_back("M2" + token + "h1");
            for (const std::string& d : paths) {
                ASSERT_EQ(pathDataIsRounded(d, precision), shortest) << "[" << d << "] at " << precision;
                if (shortest) {
                    EXPECT_EQ(roundPathData(d, precision), d);
                }
            }
        }
    }
    EXPECT_GT(clean, 1000);
    EXPECT_GT(unclean, 1000);
    // Text that holds no number to judge.
    for (const char* d : {"", "M", "M-", "M.", "M-.e5", "z", "M e1"})
        EXPECT_TRUE(pathDataIsRounded(d, 3)) << d;
}

// Path data reads its numbers eight bytes at a time where it can: every number, however
// many digits stand before and after its point (runs of eight or more, exponents and signs
// included), is read as the double the general conversion gives.
TEST(RoundPathNumbers, NumbersReadLikeTheGeneralConversion)
{
    std::mt19937_64 random(44);
    for (int k = 0; k < 100000; ++k) {
        std::string token = k % 3 == 0 ? "-" : k % 7 == 0 ? "+" : "";
        const int whole = static_cast<int>(random() % 10), fraction = static_cast<int>(random() % 13);
        if (whole + fraction == 0)
            continue;
        for (int i = 0; i < whole; ++i)
            token += static_cast<char>('0' + random() % 10);
        if (fraction > 0 || random() % 4 == 0)
            token += '.';
        for (int i = 0; i < fraction; ++i)
            token += static_cast<char>('0' + random() % 10);
        if (random() % 10 == 0)
            token += "e-" + std::to_string(random() % 4);
        const std::optional<double> value = parseCNumber(token);
        ASSERT_TRUE(value) << token;
        if (std::fabs(*value) >= 1e6)
            continue;
        const std::string expected = CleanupNumericValuesPass::formatNumber(std::round(*value * 1e8) / 1e8, 8);
        ASSERT_EQ(roundPathData("M" + token + " 0", 8), "M" + expected + " 0") << token;
    }
}

TEST(CleanupNumericValues, RoundsOnlyTheNumericAttributes)
{
    const char* in =
        R"~(<svg viewBox="0 0 24.000 24.000" width="24.0004"><path d="M1.23456 0a1 1 0 01.5.5" font-size="1.23456" style="stroke-width:1.23456" opacity="0.50" transform="translate(1.00001)"/><stop offset="50.0%" stroke-dasharray="1.23456"/><polyline points="1.2345,2.3456"/><X x="1.0001"/></svg>)~";
    const char* out =
        R"~(<svg viewBox="0 0 24 24" width="24"><path d="M1.235 0a1 1 0 01.5.5" transform="translate(1)" style="stroke-width:1.23456" font-size="1.23456" opacity=".5"/><stop offset="50%" stroke-dasharray="1.23456"/><polyline points="1.235,2.346"/><X x="1"/></svg>)~";
    EXPECT_EQ(runPass(CleanupNumericValuesPass(3), in), out);
}

// Decimals follow the drawing's scale: three are enough for a drawing ten units or more
// across, one more for each tenfold shrink (tiny view boxes, large scales, bounding-box
// fractions), and a length that is not zero never becomes zero.
TEST(CleanupNumericValues, PrecisionFollowsTheDrawingsScale)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {R"~(<svg viewBox="0 0 24 24"><path d="M1.23456 .1"/></svg>)~", R"~(<svg viewBox="0 0 24 24"><path d="M1.235 .1"/></svg>)~"},
        {R"~(<svg viewBox="0 0 .24 .24"><path d="M.123456 .1"/></svg>)~",
         R"~(<svg viewBox="0 0 .24 .24"><path d="M.12346 .1"/></svg>)~"},
        {R"~(<svg width="2.4" height="1"><rect x=".123456"/></svg>)~", R"~(<svg width="2.4" height="1"><rect x=".1235"/></svg>)~"},
        {R"~(<svg viewBox="0 0 24 24"><g transform="scale(100)"><rect x=".123456"/></g><rect x=".123456"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><g transform="scale(100)"><rect x=".12346"/></g><rect x=".123"/></svg>)~"},
        {R"~(<svg viewBox="0 0 24 24"><rect width=".0004" height="1.23456" x=".0004"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><rect width=".0004" height="1.235" x="0"/></svg>)~"},
        {R"~(<svg viewBox="0 0 24 24"><linearGradient x1=".123456"><stop offset=".123456"/></linearGradient><linearGradient gradientUnits="userSpaceOnUse" x1=".123456"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><linearGradient x1=".1235"><stop offset=".1235"/></linearGradient><linearGradient x1=".123" gradientUnits="userSpaceOnUse"/></svg>)~"},
        {R"~(<svg viewBox="0 0 24 24"><clipPath clipPathUnits="objectBoundingBox"><path d="M.123456 0"/></clipPath></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><clipPath clipPathUnits="objectBoundingBox"><path d="M.1235 0"/></clipPath></svg>)~"},
        // Dashes run along the outline: its size keeps a decimal more, wherever the dash
        // array is set (an ancestor, a style attribute, a sheet), and not for "none" or 0.
        {R"~(<svg viewBox="0 0 24 24"><circle r="5.636542" stroke-dasharray="2 1"/><g style="stroke-dasharray:.5"><path d="M1.23456 0"/></g><circle r="5.636542" style="stroke-dasharray:none"/><circle r="5.636542" stroke-dasharray="0"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><circle r="5.6365" stroke-dasharray="2 1"/><g style="stroke-dasharray:.5"><path d="M1.2346 0"/></g><circle r="5.637" style="stroke-dasharray:none"/><circle r="5.637" stroke-dasharray="0"/></svg>)~"},
        {R"~(<svg viewBox="0 0 24 24"><style>.a{stroke-dasharray:2}</style><circle class="a" r="5.636542"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><style>.a{stroke-dasharray:2}</style><circle class="a" r="5.6365"/></svg>)~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runPass(CleanupNumericValuesPass(3), c.before), c.after) << c.before;
}

// A low precision shortens only what does not show: a drawing keeps the decimals its size
// needs (three for ten units across, one fewer for each tenfold growth), opacities keep
// three, and no value comes out longer than it was written.
TEST(CleanupNumericValues, LowPrecisionKeepsWhatShows)
{
    struct Case {
        int precision;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {1, R"~(<svg viewBox="0 0 24 24"><path d="M1.23456 .1" opacity=".12345"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><path d="M1.235 .1" opacity=".123"/></svg>)~"},
        {2, R"~(<svg viewBox="0 0 100 100"><rect x="1.23456" fill-opacity=".12345"/></svg>)~",
         R"~(<svg viewBox="0 0 100 100"><rect x="1.23" fill-opacity=".123"/></svg>)~"},
        {1, R"~(<svg viewBox="0 0 1000 1000"><rect x="1.23456"/><g transform="scale(10)"><rect x="1.23456"/></g></svg>)~",
         R"~(<svg viewBox="0 0 1000 1000"><rect x="1.2"/><g transform="scale(10)"><rect x="1.23"/></g></svg>)~"},
        {0, R"~(<svg viewBox="0 0 1000 1000"><rect x="1.23456"/></svg>)~", R"~(<svg viewBox="0 0 1000 1000"><rect x="1.2"/></svg>)~"},
        {5, R"~(<svg viewBox="0 0 1000 1000"><rect x="1.23456789"/></svg>)~",
         R"~(<svg viewBox="0 0 1000 1000"><rect x="1.23457"/></svg>)~"},
        // Rounded, these would be longer than as written.
        {3, R"~(<svg viewBox="0 0 24 24"><rect width="1e-5"/><path d="M0 0l10 0 .0004 .0003 10 0"/></svg>)~",
         R"~(<svg viewBox="0 0 24 24"><rect width="1e-5"/><path d="M0 0l10 0 .0004 .0003 10 0"/></svg>)~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runPass(CleanupNumericValuesPass(c.precision), c.before), c.after) << c.precision << " " << c.before;
}

TEST(CleanupNumericValues, PrecisionIsClamped)
{
    EXPECT_EQ(CleanupNumericValuesPass(9).precision(), 8);
    EXPECT_EQ(CleanupNumericValuesPass(-1).precision(), 0);
    EXPECT_EQ(CleanupNumericValuesPass(3).precision(), 3);
    EXPECT_EQ(runPass(CleanupNumericValuesPass(-1), R"(<svg viewBox="0 0 24000 24000" x="2.5"/>)"),
              R"(<svg viewBox="0 0 24000 24000" x="3"/>)");
    EXPECT_EQ(runPass(CleanupNumericValuesPass(12), R"(<svg x="0.123456789"/>)"), R"(<svg x=".12345679"/>)");
}

TEST(CleanupNumericValues, NamesAreExact)
{
    int count = 0;
    for (const char* n : {"x", "y", "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2", "y2", "width", "height", "viewBox",
                          "stroke-width", "stroke-dashoffset", "stroke-miterlimit", "opacity", "fill-opacity",
                          "stroke-opacity", "offset", "d", "points", "transform"})
        count += CleanupNumericValuesPass::isNumericAttr(n);
    EXPECT_EQ(count, 24);
    for (const char* n : {"X", "viewbox", "style", "stroke-dasharray", "font-size", "D", "dx"})
        EXPECT_FALSE(CleanupNumericValuesPass::isNumericAttr(n)) << n;
}

TEST(CleanupNumericValues, IgnoresCommaLocale)
{
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    EXPECT_EQ(CleanupNumericValuesPass::formatNumber(1234567.125, 2), "1234567.13");
    EXPECT_EQ(CleanupNumericValuesPass::roundNumbers("M0.25,1.5 2.675", 2), "M.25,1.5 2.68");
    std::setlocale(LC_ALL, saved.c_str());
}

// A single number token always comes out as formatNumber of its value, whichever way
// the scanner gets there (clean numbers skip the parse and print).
TEST(CleanupNumericValues, SingleTokensMatchFormatNumber)
{
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20000; ++round) {
        std::string token;
        if (pick(3) == 0)
            token += "-+"[pick(2)];
        int whole = pick(20) == 0 ? 17 : pick(6);
        for (int i = 0; i < whole; ++i)
            token += static_cast<char>('0' + (i == 0 && pick(2) ? 0 : pick(10)));
        if (pick(2)) {
            token += '.';
            int frac = pick(10);
            for (int i = 0; i < frac; ++i)
                token += static_cast<char>('0' + pick(10));
        }
        if (pick(8) == 0)
            token += "e" + std::to_string(pick(10) - 5);
        auto value = parseCNumber(token);
        if (!value)
            continue;
        for (int precision : {0, 1, 3, 8})
            EXPECT_EQ(CleanupNumericValuesPass::roundNumbers(token, precision),
                      CleanupNumericValuesPass::formatNumber(*value, precision))
                << token << " at " << precision;
    }
}

TEST(CleanupNumericValues, FormatNumber)
{
    struct Case {
        double x;
        int n;
        const char* text;
    };
    for (Case c : {Case{0.0, 3, "0"}, Case{-0.0, 3, "0"}, Case{0.5, 3, ".5"}, Case{-0.25, 3, "-.25"},
                   Case{10, 0, "10"}, Case{-1e-9, 8, "-0"}, Case{1e-9, 8, "0"}, Case{123.456, 1, "123.5"},
                   Case{1e20, 8, "100000000000000000000"}})
        EXPECT_EQ(CleanupNumericValuesPass::formatNumber(c.x, c.n), c.text) << c.x << " at " << c.n;
}

// Numbers are read and written by short integer routes where they can be; both must give
// exactly what the general conversions give: the double the text means, and the text
// that double prints at n decimals, halves away from zero.
TEST(CleanupNumericValues, NumbersReadAndWriteLikeTheGeneralConversions)
{
    std::mt19937_64 random(11);
    auto reference = [](double x, int n) {
        if (x == 0)
            return std::string("0");
        const double scale = std::pow(10.0, n);
        char buf[400];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::round(x * scale) / scale, std::chars_format::fixed, n);
        std::string t(buf, end);
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0')
                t.pop_back();
            if (t.back() == '.')
                t.pop_back();
        }
        if (t.starts_with("0."))
            t.erase(0, 1);
        else if (t.starts_with("-0."))
            t.erase(1, 1);
        return t;
    };
    for (int k = 0; k < 200000; ++k) {
        // Decimal texts of 1 to 17 digits with the point anywhere, some with a sign.
        std::string text = (k % 3 == 0) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 17);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double expected = 0;
        const char* first = text.data() + (text[0] == '-');
        std::from_chars(first, text.data() + text.size(), expected);
        if (text[0] == '-')
            expected = -expected;
        const std::optional<double> read = parseCNumber(text);
        ASSERT_TRUE(read) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << text;
        const int n = static_cast<int>(random() % 9);
        ASSERT_EQ(CleanupNumericValuesPass::formatNumber(expected, n), reference(expected, n)) << text << " at " << n;
    }
}

} // namespace

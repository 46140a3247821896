// Tier A on every real icon: the output parses again, a second run changes nothing,
// and an independent renderer (librsvg) draws the same picture before and after, at
// small, medium and large sizes.
#include "pass_test_support.h"
#include "render_compare.h"
#include "test_data.h"

#include "document/svg_pipeline.h"
#include "editor_document_generator.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

using namespace norv;
namespace fs = std::filesystem;

namespace {

std::string optimize(std::string_view svg, int precision = 3)
{
    SVGDocument doc = SVGParser().parse(svg);
    SVGPipeline::tierA(precision).run(doc);
    return SVGSerializer::serialize(doc);
}

TEST(TierAIcons, OutputParsesAndASecondRunChangesNothing)
{
    auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    for (const fs::path& icon : icons) {
        std::string once;
        try {
            once = optimize(norv::test::readFile(icon));
        } catch (const SVGParseError& e) {
            ADD_FAILURE() << icon << ": " << e.description();
            continue;
        }
        std::string twice;
        ASSERT_NO_THROW(twice = optimize(once)) << icon;
        EXPECT_EQ(twice, once) << icon;
        // No clean-up lengthens a value, so no icon grows past its plain compact form.
        const std::string plain = SVGSerializer::serialize(SVGParser().parse(norv::test::readFile(icon)));
        EXPECT_LE(once.size(), plain.size()) << icon;
    }
}

// Tier A without its numeric rounding: what the output would be if no number changed.
std::string optimizeKeepingNumbers(std::string_view svg)
{
    SVGDocument doc = SVGParser().parse(svg);
    SVGPipeline tierA = SVGPipeline::tierA(3); // the precision is unused without the rounding
    std::erase_if(tierA.passes, [](const SVGPassPtr& p) { return p->id() == "cleanupNumericValues"; });
    tierA.run(doc);
    return SVGSerializer::serialize(doc);
}

const std::vector<int> kAllSizes = {64, 256, 1024};

std::string renderDifference(std::string_view before, std::string_view after,
                             const std::vector<int>& sizes = kAllSizes, std::string* counts = nullptr)
{
    return norv::test::drawingDifference(before, after, sizes, counts);
}

// Every icon at 64 and 256 px, and at 1024 px when rounding changed any of its numbers:
// an edge moved by rounding shows most at the largest size, while what the other passes
// change shows at every size alike. Renders run on a few threads.
TEST(TierAIcons, RendersTheSameBeforeAndAfter)
{
    auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    for (const std::string& f : norv::test::iconFailures(icons, [&](std::size_t i, int) {
             const std::string before = norv::test::readFile(icons[i]);
             try {
                 const std::string after = optimize(before);
                 const bool rounded = after != optimizeKeepingNumbers(before);
                 return renderDifference(before, after, rounded ? kAllSizes : std::vector<int>{64, 256});
             } catch (const SVGParseError& e) {
                 return e.description();
             }
         }))
        ADD_FAILURE() << f;
}

// Icons as a vector editor saves them (style attributes, editor namespaces and ids, nested
// defs, large group matrices): every one at every size.
TEST(TierAIcons, EditorMadeIconsRenderTheSame)
{
    auto icons = norv::test::editorIcons();
    if (icons.empty())
        GTEST_SKIP() << "no editor-made icons";
    for (const std::string& f : norv::test::iconFailures(icons, [&](std::size_t i, int) {
             const std::string before = norv::test::readFile(icons[i]);
             try {
                 return renderDifference(before, optimize(before));
             } catch (const SVGParseError& e) {
                 return e.description();
             }
         }))
        ADD_FAILURE() << f;
}

// Documents composed as vector editors write them (far-off layers with their content placed
// back, nested group transforms, gradients and patterns in transformed groups, nested defs,
// editor ids and namespaces, style attributes and class sheets), drawn before and after at
// every size. A fixed series; tools/tier_a_hunt.cpp runs longer ones and shrinks what it
// finds into the fixtures below.
TEST(TierAIcons, EditorWrittenDocumentsRenderTheSame)
{
    constexpr std::uint64_t kSeed = 67, kDocuments = 240;
    std::mutex mutex;
    std::vector<std::string> failures;
    norv::test::parallelFor(kDocuments, [&](std::size_t i, int) {
        const std::string svg = norv::test::generateEditorDocument(kSeed, i).write();
        const std::string after = optimize(svg);
        if (const std::string message = renderDifference(svg, after); !message.empty()) {
            std::lock_guard lock(mutex);
            failures.push_back("document " + std::to_string(i) + ":" + message + "\n" + svg + "\n" + after);
        }
    });
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

// The precisions the settings offer below the default keep every icon's picture at 64 and
// 256 px. Each distinct output is drawn once; the source once per size.
TEST(TierAIcons, RendersTheSameAtLowerPrecisions)
{
    auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    std::mutex mutex;
    std::vector<std::string> failures;
    norv::test::parallelFor(icons.size(), [&](std::size_t i, int) {
        const std::string before = norv::test::readFile(icons[i]);
        std::vector<std::string> outputs;
        try {
            outputs.push_back(optimizeKeepingNumbers(before));
            outputs.push_back(optimize(before, 3));
        } catch (const SVGParseError& e) {
            return; // reported by the default-precision test
        }
        std::string message;
        for (int size : {64, 256}) {
            std::optional<norv::test::Pixels> source;
            for (int precision : {1, 2}) {
                const std::string after = optimize(before, precision);
                if (std::find(outputs.begin(), outputs.end(), after) != outputs.end())
                    continue; // drawn like the source already (the default's own test)
                if (!source)
                    source = norv::test::renderWithRsvg(before, size);
                auto drawn = norv::test::renderWithRsvg(after, size);
                if (!source || !drawn) {
                    message += " rendering failed at " + std::to_string(size) + ";";
                    continue;
                }
                if (std::size_t off = norv::test::pixelsOff(*source, *drawn); off > norv::test::kVisiblePixels)
                    message += " precision " + std::to_string(precision) + ": " + std::to_string(off) + " pixels off at " +
                               std::to_string(size) + ";";
            }
        }
        if (!message.empty()) {
            std::lock_guard lock(mutex);
            failures.push_back(icons[i].string() + ":" + message);
        }
    });
    std::sort(failures.begin(), failures.end());
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << icons.size() << " icons change";
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

struct Fixture {
    const char* name;
    const char* svg;
};

void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

#define NORV_ICON24 R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
#define NORV_ICON72 R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 72 72">)"

// Small drawings that an unguarded pass draws differently, each the smallest case of a
// fault found in real icons (or of a construct they hold).
const Fixture kFixtures[] = {
    {"style element in defs", NORV_ICON24 R"~(<defs><style>.a{fill:#0a0}</style></defs><rect class="a" width="24" height="24"/></svg>)~"},
    {"gradient used from CSS",
     NORV_ICON24 R"~(<defs><style>.a{fill:url(#g)}</style><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs><rect class="a" width="24" height="24"/></svg>)~"},
    {"quoted url reference",
     NORV_ICON24 R"~(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs><rect fill="url('#g')" width="24" height="24"/></svg>)~"},
    {"translucent colours",
     NORV_ICON24 R"~(<rect fill="blue" width="24" height="24"/><rect fill="rgba(255,0,0,0.5)" width="12" height="24"/><rect fill="#ff000080" x="12" width="12" height="12"/><rect style="fill:rgba(0,255,0,.25)" x="12" y="12" width="12" height="12"/></svg>)~"},
    {"invalid rgb inherits", NORV_ICON24 R"~(<g fill="red"><rect fill="rgb(a,b,c)" width="24" height="24"/></g></svg>)~"},
    {"compact arc flags", NORV_ICON24 R"~(<path d="M4 12a8 8 0 0116 0z" fill="#000"/><path d="M4 14a8 8 0 0016.0001 0z" fill="#00f"/></svg>)~"},
    {"numbers that would merge", NORV_ICON24 R"~(<path d="M2 2l20.0001.5 0 20z" fill="#000"/></svg>)~"},
    {"scale factor", NORV_ICON24 R"~(<g transform="translate(.5 .5)scale(.15055)"><rect width="140" height="100" fill="#000"/></g></svg>)~"},
    // A radius within 0.0005 of half the chord: rounded, the arc flips from a real arc
    // to a scaled-up half circle and its curve moves a hundred times the rounding step.
    {"arc near a half circle", NORV_ICON24 R"~(<path d="M2 12A10.00049 10.00049 0 0 1 22 12z"/></svg>)~"},
    // Relative steps rounded one by one miss the start by 0.001: a stub at the close
    // whose miter join sticks out.
    {"relative path closing on its start",
     NORV_ICON24 R"~(<path d="M4 20l4.0004-8.0004 4.0004-8.0004 4.0004 8.0004 4.0004 8.0004-16.0016 0z" fill="none" stroke="#000" stroke-width="2" stroke-miterlimit="10"/></svg>)~"},
    // A control point written where relative steps ended: rounded apart, the curve
    // starts in another direction and the join turns.
    {"control point on the current point",
     NORV_ICON24 R"~(<path d="M2 4l2.0004 2.0004 2.0004 2.0004 2.0004 2.0004C8.0012 10.0012 14 10.0012 20 10.0012" fill="none" stroke="#000" stroke-width="3"/></svg>)~"},
    {"tiny view box",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 .24 .24"><path d="M.02 .02h.1004l.0996 .1996-.2 .0004z"/></svg>)~"},
    {"large scale", NORV_ICON24 R"~(<g transform="scale(100)"><path d="M.02 .02h.1004l.0996 .1996-.2 .0004z"/></g></svg>)~"},
    {"width that would round to zero",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 .0024 .0024"><rect width=".0004" height=".0024"/><rect x=".0012" width=".0006" height=".0024"/></svg>)~"},
    {"gradient in bounding-box units",
     NORV_ICON24 R"~(<defs><linearGradient id="g" x1=".12345" x2=".12395"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs><rect fill="url(#g)" width="24" height="24"/></svg>)~"},
    {"filter on an empty group",
     NORV_ICON24 R"~(<defs><filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="24" height="24"><feFlood flood-color="red"/></filter></defs><g filter="url(#f)"/></svg>)~"},
    {"editor prefix bound to xlink",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><defs><path id="p" d="M2 2h20v20z"/></defs><use x:href="#p"/></svg>)~"},
    {"stylesheet instruction",
     "<?xml-stylesheet type=\"text/css\" href=\"data:text/css,rect%7Bfill:red%7D\"?>\n" NORV_ICON24 R"~(<rect width="20" height="20"/></svg>)~"},
    {"editor element hiding its content",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" viewBox="0 0 24 24"><inkscape:clipboard><rect width="20" height="20" fill="red"/></inkscape:clipboard><circle cx="12" cy="12" r="4"/></svg>)~"},
    // The radius is 0.00005 longer than half the chord: the arc's centre sits 0.04 off the
    // chord. The arc's start takes its x from the moveto through "V", so a radius and
    // chord judged one by one turn it into a half circle.
    {"near half circle after a vertical line",
     NORV_ICON72 R"~(<path fill="none" stroke="#000" stroke-width="2" d="M19.5124,26.2944V36.766a16.5724,16.5724,0,0,0,33.1447,0V26.2944Z"/></svg>)~"},
    // The curve's first control point is its start, whose x comes from "h50" through "v":
    // rounded apart they make a short arm that turns the start tangent round.
    {"control point on an anchor reached through h and v",
     NORV_ICON72 R"~(<path fill="none" stroke="#000" stroke-width="3" d="M11.0074,34.2178v9.4286h50v-9.4286C61.0074,34.2178,38.0074,36.313,11.0074,34.2178z"/></svg>)~"},
    // A layer moved far off and its content placed back: the scale's fifth digit moves the
    // content near y = 1040 by 0.05 units, a pixel at 256 px.
    {"scale of far content",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><g transform="matrix(1.093343,0,0,1.0933518,-0.5,-1128.5694)"><path d="M2 1033h10v12H2z"/></g></svg>)~"},
    // Scales of 14 and 10 with translations in the thousands: "10.002" moves edges by 0.8 px
    // at 1024 px.
    {"large scale and translation",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128"><g transform="matrix(14.004991,0,0,10.001571,-4702.9384,-2104.564)"><path d="M336 211h8v12h-8z"/></g></svg>)~"},
    // Paint servers and clips drawn in the coordinates of the shape using them, magnified
    // by its group: their numbers need the digits of that group's content.
    {"gradient used in a scaled group",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1=".02049" x2=".13"><stop offset=".5" stop-color="red"/><stop offset=".5" stop-color="blue"/></linearGradient></defs><g transform="scale(100)"><rect width=".16" height=".16" fill="url(#g)"/></g></svg>)~"},
    {"pattern used in a scaled group",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><defs><pattern id="p" patternUnits="userSpaceOnUse" width=".0205" height=".16"><rect width=".01049" height=".16"/></pattern></defs><g transform="scale(100)"><rect width=".16" height=".16" fill="url(#p)"/></g></svg>)~"},
    {"clip path used in a scaled group",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><defs><clipPath id="c"><rect x=".02049" y=".02049" width=".11951" height=".11951"/></clipPath></defs><g transform="scale(100)"><rect width=".16" height=".16" clip-path="url(#c)"/></g></svg>)~"},
    {"gradient in nested defs",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 16 16"><defs><linearGradient id="a"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient><defs><linearGradient id="b" xlink:href="#a"/></defs></defs><rect width="16" height="16" fill="url(#b)"/></svg>)~"},
    // A dash pattern runs round the circle from its start: a radius rounded by 0.0005 moves
    // the last dashes by 0.003 units, 0.13 px at 1024 px.
    {"dashed circle",
     NORV_ICON24 R"~(<circle cx="12" cy="12" r="5.636542" fill="none" stroke="#3a5" stroke-dasharray="4.5 2.25"/></svg>)~"},
    // A stroke half as wide as the icon: its edges reach out 4 units from every corner, so
    // a control arm of half a unit turned by its rounding swings them by a pixel at 1024 px,
    // at corners of 64 to 116 degrees too. Set as an attribute and by a class of a sheet.
    {"thick stroke at wide corners",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><path d="m24.693533 1039.917685c-1.838262-.080402-5.514787-.241207-7.35305-.321609-.217292-.501358-.651876-1.504074-.869167-2.005432 2.353945-.101201 7.061834-.303604 9.415778-.404805-.29839.682961-.895171 2.048884-1.193561 2.731846z" stroke="#74a" stroke-width="8"/></g></svg>)~"},
    {"thick stroke set by a sheet",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style>.s{stroke:#74a;stroke-width:8}</style><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><path d="m24.693533 1039.917685c-1.838262-.080402-5.514787-.241207-7.35305-.321609-.217292-.501358-.651876-1.504074-.869167-2.005432 2.353945-.101201 7.061834-.303604 9.415778-.404805-.29839.682961-.895171 2.048884-1.193561 2.731846z" class="s"/></g></svg>)~"},
    // The same stroke reaching the path through the "use" that draws it.
    {"thick stroke through a use",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 16 16"><defs><path id="p" d="m24.693533 1039.917685c-1.838262-.080402-5.514787-.241207-7.35305-.321609-.217292-.501358-.651876-1.504074-.869167-2.005432 2.353945-.101201 7.061834-.303604 9.415778-.404805-.29839.682961-.895171 2.048884-1.193561 2.731846z"/></defs><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><use xlink:href="#p" stroke="#74a" stroke-width="8"/></g></svg>)~"},
    // Three nested transforms, the inner two turning a layer far from the origin back into
    // view: a rotation's error grows with the distance of what it turns, carried through
    // the scales of the groups around it.
    {"nested turns of far content",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1-1 17 17"><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><g transform="rotate(30 9.239 9.282)"><g transform="matrix(1.0468784-.4886376.4886376 1.0468784-4.4544556 4.3688597)"><path d="m96.458 899.112c-.838.229-2.515.688-3.354.917-.322-1.376-.965-4.127-1.286-5.503 .335-.87 1.006-2.609 1.341-3.478 .652.281 1.957.844 2.609 1.126c.172 1.735.517 5.204.69 6.939zm-3.028-4.691 1.481-.129l.268 3.08-1.481.129z" style="stroke:#33aa55;opacity:0.35;"/></g></g></g></svg>)~"},
    // The same hair drawn through a "use" under the turned groups: the path in definitions,
    // or in a symbol stroked by the "use" that draws it.
    {"nested turns of far content through a use",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-1-1 17 17"><defs><path id="p" d="m96.458 899.112c-.838.229-2.515.688-3.354.917-.322-1.376-.965-4.127-1.286-5.503 .335-.87 1.006-2.609 1.341-3.478 .652.281 1.957.844 2.609 1.126c.172 1.735.517 5.204.69 6.939zm-3.028-4.691 1.481-.129l.268 3.08-1.481.129z" style="stroke:#33aa55;opacity:0.35;"/></defs><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><g transform="rotate(30 9.239 9.282)"><g transform="matrix(1.0468784-.4886376.4886376 1.0468784-4.4544556 4.3688597)"><use xlink:href="#p"/></g></g></g></svg>)~"},
    {"nested turns of far content through a symbol",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-1-1 17 17"><symbol id="s" style="overflow:visible"><path d="m96.458 899.112c-.838.229-2.515.688-3.354.917-.322-1.376-.965-4.127-1.286-5.503 .335-.87 1.006-2.609 1.341-3.478 .652.281 1.957.844 2.609 1.126c.172 1.735.517 5.204.69 6.939zm-3.028-4.691 1.481-.129l.268 3.08-1.481.129z"/></symbol><g transform="matrix(1.093343 0 0 1.0933518-12.3-1128.5694)"><g transform="rotate(30 9.239 9.282)"><g transform="matrix(1.0468784-.4886376.4886376 1.0468784-4.4544556 4.3688597)"><use xlink:href="#s" style="stroke:#33aa55;opacity:0.35;"/></g></g></g></svg>)~"},
    // A pattern whose tile spans a whole number of pixels at every size only as the group's
    // scale places it (1.845 × 1.0840412 = 2.00006 units): librsvg draws the tile on a
    // surface of whole pixels, and a rounded scale that makes it 1.99998 takes a pixel off.
    {"pattern tile of whole pixels in a scaled group",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><pattern id="p" patternUnits="userSpaceOnUse" width="1.845" height="2"><rect width="1" height="2"/></pattern><g transform="matrix(1.0840412 0 0 1.0840412-.823357-.6466558)"><rect width="9" height="5" style="fill:url(#p);"/></g></svg>)~"},
    // Many decimals in a mid-sized view box, the case lower precisions round away.
    {"curves and arcs at two decimals",
     NORV_ICON72 R"~(<path d="M8.0467 36.0422c0-15.4512 12.5253-27.9766 27.9766-27.9766s27.9766 12.5254 27.9766 27.9766-12.5254 27.9766-27.9766 27.9766A27.9766 27.9766 0 0 1 8.0467 36.0422z" fill="#3b88c3"/><path d="M24.3 30.12l7.47 7.47 16.44-16.44 3.58 3.58-20.02 20.02-11.05-11.05z" fill="#fff"/></svg>)~"},
};

// Every fixture at each precision the settings offer below the default, and at the
// default: the precision bounds the digits only where they do not show.
class TierAFixtures : public testing::TestWithParam<std::tuple<Fixture, int>> {};

TEST_P(TierAFixtures, RenderTheSame)
{
    const auto& [fixture, precision] = GetParam();
    const std::string svg = fixture.svg;
    const std::string after = optimize(svg, precision);
    std::string counts;
    EXPECT_EQ(renderDifference(svg, after, kAllSizes, &counts), "")
        << "precision " << precision << "\n" << svg << "\n" << after;
    RecordProperty("pixels_off", counts);
}

INSTANTIATE_TEST_SUITE_P(Lossless, TierAFixtures, testing::Combine(testing::ValuesIn(kFixtures), testing::Values(1, 2, 3)),
                         [](const auto& info) {
                             return std::to_string(info.index / 3) + "_precision" + std::to_string(std::get<1>(info.param));
                         });

// Stroked paths with miter joins amplify every rounding error: a corner's tip swings with
// the square of its sharpness, and an arc near a half circle can flip. Seeded random paths
// of relative commands (short steps, near-half-circle arcs and closes among them) must
// still render the same at 256 px (the cases found at 1024 px are in the fixtures above).
std::string randomStrokedPath(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto num = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.5f", v); // locale-proof: only "." in the C++ test's own locale
        std::string t = buf;
        for (char& c : t)
            if (c == ',')
                c = '.';
        return t;
    };
    std::string d = "M" + num(uniform(4, 20)) + " " + num(uniform(4, 20));
    for (int k = 0; k < 40; ++k) {
        switch ("lllhvcsqaz"[pick(10)]) {
        case 'l': d += "l" + num(uniform(-3, 3)) + " " + num(uniform(-3, 3)); break;
        case 'h': d += "h" + num(pick(2) ? uniform(-3, 3) : uniform(-.002, .002)); break;
        case 'v': d += "v" + num(pick(2) ? uniform(-3, 3) : uniform(-.002, .002)); break;
        case 'c':
            d += "c";
            for (int i = 0; i < 6; ++i)
                d += num(uniform(-3, 3)) + " ";
            break;
        case 's':
        case 'q':
            d += pick(2) ? "s" : "q";
            for (int i = 0; i < 4; ++i)
                d += num(uniform(-3, 3)) + " ";
            break;
        case 'a': {
            const double dx = uniform(-4, 4), dy = uniform(-4, 4);
            const double factors[] = {1.00003, 0.99997, 1.5, 1.0};
            const double r = std::hypot(dx, dy) / 2 * factors[pick(4)];
            d += "a" + num(r) + " " + num(r) + " 0 " + std::to_string(pick(2)) + " " + std::to_string(pick(2)) + " " +
                 num(dx) + " " + num(dy);
            break;
        }
        default: d += "z";
        }
    }
    return NORV_ICON24 "<path d=\"" + d +
           "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\" stroke-linejoin=\"miter\" stroke-miterlimit=\"10\"/></svg>";
}

TEST(TierAIcons, RandomStrokedPathsRenderTheSame)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    norv::test::parallelFor(16, [&](std::size_t i, int) {
        const std::string svg = randomStrokedPath(static_cast<unsigned>(i) + 1);
        const std::string after = optimize(svg);
        const std::string message = renderDifference(svg, after, {256});
        if (!message.empty()) {
            std::lock_guard lock(mutex);
            failures.push_back(message + "\n" + svg + "\n" + after);
        }
    });
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

} // namespace

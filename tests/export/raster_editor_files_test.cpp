/*
 * Tests the replacement of clips by masks on small icons put together as strings. Helpers build a
 * root, a clip path and a group that refers to it, and each test joins them into a document. The
 * first test runs ownClipMasks on the parsed tree and ownClipsAsMasks on the text, so the two must
 * agree on every row of its table. The second parses the rewritten text again and examines the
 * mask and the group in it.
 */
#include "export/route/raster_editor_files.h"

#include "document/svg_document.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norv {
namespace {

// rootAttributes lands directly behind the closing quote of viewBox, so a non-empty value has to
// begin with a space.
std::string icon(const std::string& body, const char* rootAttributes = "")
{
    return std::string(R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24")~") + rootAttributes + ">" + body +
           "</svg>";
}

// A thin closed arch from x 3 to 21. Its outer control points lie at y 6, but the curve peaks at
// (16 + 3*6 + 3*6 + 16) / 8 = 8.5.
constexpr const char* kBand = "M3 16C3 6 21 6 21 16L20.7 16C20.7 6.39 3.3 6.39 3.3 16Z";

// The id is fixed to c, which url(#c) in the groups relies on. Both attribute strings follow a
// closing quote and need a leading space. Passing another d makes the clip differ from the shape.
std::string clipPath(const char* attributes = "", const char* pathAttributes = "", const char* d = kBand)
{
    return std::string(R"~(<clipPath id="c")~") + attributes + R"~(><path d=")~" + d + "\"" + pathAttributes +
           "/></clipPath>";
}

// The path inside is drawn with kBand whatever the attributes, so a mismatch of outlines has to
// come from clipPath().
std::string clippedGroup(const char* attributes = R"~( clip-path="url(#c)")~")
{
    return std::string("<g") + attributes + R"~(><path d=")~" + kBand + R"~(" fill="#333"/></g>)~";
}

// Which clips librsvg may be handed as masks: only a clip path that is the shape's own
// outline, drawn plainly, whose mask nothing else in the document can change.
TEST(OwnClipMasks, OnlyAClipByTheShapesOwnOutlineDrawnPlainlyIsMasked)
{
    const struct {
        const char* name;
        std::string svg;
        bool masked;
    } cases[] = {
        {"a group clipped by the outline of the path it holds", icon(clipPath() + clippedGroup()), true},
        {"the path clipped by its own outline",
         icon(clipPath() + R"~(<path d=")~" + kBand + R"~(" fill="#333" clip-path="url(#c)"/>)~"), true},
        {"an editor's names on the clip path's path", icon(clipPath("", R"~( id="p" inkscape:connector-curvature="0")~") + clippedGroup(), R"~( xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")~"), true},
        {"the clip given in a style", icon(clipPath() + clippedGroup(R"~( style="clip-path:url(#c)")~")), false},
        {"the group masked too",
         icon(clipPath() + R"~(<mask id="m"><rect width="24" height="24" fill="#fff"/></mask>)~" +
              clippedGroup(R"~( clip-path="url(#c)" mask="url(#m)")~")),
         false},
        {"a clip path turned", icon(clipPath(R"~( transform="rotate(3)")~") + clippedGroup()), false},
        {"a clip path in the box's units", icon(clipPath(R"~( clipPathUnits="objectBoundingBox")~") + clippedGroup()), false},
        {"a clip path of another outline", icon(clipPath("", "", "M3 16C3 6 21 6 21 16Z") + clippedGroup()), false},
        {"a clip path's path hidden", icon(clipPath("", R"~( visibility="hidden")~") + clippedGroup()), false},
        {"a clip path drawn crisply", icon(clipPath() + clippedGroup(), R"~( shape-rendering="crispEdges")~"), false},
        {"a style sheet in the document", icon("<style>path{fill:red}</style>" + clipPath() + clippedGroup()), false},
        {"an id given twice", icon(clipPath() + R"~(<rect id="c" width="1" height="1"/>)~" + clippedGroup()), false},
        {"a clip to nothing", icon(clippedGroup()), false},
    };
    for (const auto& c : cases) {
        const SVGDocument document = SVGParser().parse(c.svg);
        EXPECT_EQ(ownClipMasks(*document.root).size(), c.masked ? 1u : 0u) << c.name;
        // An empty result stands for a document with nothing to rewrite.
        EXPECT_EQ(ownClipsAsMasks(c.svg).empty(), !c.masked) << c.name;
    }
}

// The mask written holds the clip's outline filled white by the clip's rule (given on the
// clip path or inherited by it), in a region round the outline with room to spare; the group
// is masked by it instead of clipped, and nothing else changes.
TEST(OwnClipMasks, TheMaskHoldsTheOutlineFilledWhiteByTheClipsRule)
{
    // The rule sits on defs, so it reaches the clip's path only by inheritance through the clip
    // path.
    const std::string svg = icon(R"~(<defs clip-rule="evenodd">)~" + clipPath() + "</defs>" + clippedGroup() +
                                 R"~(<rect id="norv-outline-c" width="2" height="2"/>)~");
    const SVGDocument written = SVGParser().parse(ownClipsAsMasks(svg));
    const SVGElement* mask = nullptr;
    const SVGElement* group = nullptr;
    int clipPaths = 0;
    // The pointers kept here lead into the tree held by written, which has to outlive them.
    written.root->walkElements([&](SVGElement& e) {
        if (e.name == "mask")
            mask = &e;
        if (e.name == "g")
            group = &e;
        clipPaths += e.name == "clipPath" ? 1 : 0;
    });
    // Fatal checks, because the lines below dereference both pointers.
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(clipPaths, 1);
    // (Another element has the id the mask would take.)
    EXPECT_EQ(mask->attr("id"), "norv-outline-c-2");
    EXPECT_EQ(group->attr("mask"), "url(#norv-outline-c-2)");
    EXPECT_FALSE(group->hasAttr("clip-path"));
    // With user-space units the region can be compared with the outline's own coordinates; as box
    // fractions the numbers below would mean something else.
    EXPECT_EQ(mask->attr("maskUnits"), "userSpaceOnUse");
    const double x = std::stod(*mask->attr("x")), y = std::stod(*mask->attr("y"));
    const double width = std::stod(*mask->attr("width")), height = std::stod(*mask->attr("height"));
    // The bounds take in the control points, so y must lie below 6 although the curve itself stops
    // at 8.5.
    EXPECT_TRUE(x < 3 && y < 6 && x + width > 21 && y + height > 16) << x << " " << y << " " << width << " " << height;
    const std::vector<SVGElementPtr> fill = mask->childElements();
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0]->attr("d"), kBand);
    EXPECT_EQ(fill[0]->attr("fill"), "#ffffff");
    EXPECT_EQ(fill[0]->attr("fill-rule"), "evenodd");
}

} // namespace
} // namespace norv

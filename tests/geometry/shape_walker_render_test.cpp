// The walker's shapes, drawn back as plain SVG, must draw what the source draws: every
// shared icon, rendered by an independent renderer (librsvg), compared pixel by pixel.
#include "geometry/shape_walker.h"

#include "render_compare.h"
#include "test_data.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <sstream>

namespace norv {
namespace {

namespace fs = std::filesystem;

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale, so rounding in the text adds no difference to the pictures. The buffer is
// ample for that form; a failed conversion gives an empty string.
std::string num(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// Spaces go only between the values of one command, as the next letter ends the last number: a
// move to 1,2 and a line to 3,4 give "M1 2L3 4".
std::string pathText(const std::vector<PathCommand>& commands)
{
    std::string d;
    for (const PathCommand& c : commands) {
        // Indexed by the numeric value of the kind, so the letters must stay in the order of its
        // enumerators. A reordering there would still compile and write the wrong commands.
        static constexpr char letters[] = {'M', 'L', 'C', 'Q', 'Z'};
        d += letters[static_cast<int>(c.kind)];
        for (int i = 0; i < c.valueCount(); ++i)
            d += (i ? " " : "") + num(c.v[static_cast<std::size_t>(i)]);
    }
    return d;
}

// Makes text fit for a double-quoted attribute: a quote would end the value early, and a bare
// ampersand or less-than sign is not allowed in it. Single quotes and greater-than signs may stay.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return out;
}

// Plain SVG of the shapes, in the source root's viewport.
std::string drawBack(const SVGElement& sourceRoot, const std::vector<DrawableShape>& shapes)
{
    // Gradients turn up only while the paths are being written, so definitions and paths collect
    // in separate streams and are joined at the end, definitions first.
    std::ostringstream defs, body;
    // One counter serves both gradient kinds, so their ids (g1, g2 and so on) cannot collide.
    int gradients = 0;
    auto stops = [&](const std::vector<GradientStop>& list) {
        for (const GradientStop& s : list)
            defs << "<stop offset=\"" << num(s.offset) << "\" stop-color=\"" << s.hex << "\" stop-opacity=\""
                 << num(s.opacity) << "\"/>";
    };
    auto matrix = [](const Affine2D& m) {
        return "matrix(" + num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) + " " + num(m.e) + " " +
               num(m.f) + ")";
    };
    // Returns the attribute's value, and for a gradient also writes its definition into defs. Each
    // call makes a new definition, so two shapes painted with equal gradients get two ids. It must
    // not write to body, because it is called in the middle of a path tag.
    auto paint = [&](const Paint& p) -> std::string {
        switch (p.kind) {
        case Paint::Kind::hex: return p.hex;
        case Paint::Kind::none: return "none";
        case Paint::Kind::currentColor: return "currentColor";
        case Paint::Kind::linearGradient: {
            const LinearGradient& g = p.linear;
            std::string id = "g" + std::to_string(++gradients);
            defs << "<linearGradient id=\"" << id << "\" gradientUnits=\""
                 << (g.inUserSpace ? "userSpaceOnUse" : "objectBoundingBox") << "\" gradientTransform=\""
                 << matrix(g.gradientTransform) << "\" x1=\"" << num(g.x1) << "\" y1=\"" << num(g.y1) << "\" x2=\""
                 << num(g.x2) << "\" y2=\"" << num(g.y2) << "\">";
            stops(g.stops);
            defs << "</linearGradient>";
            return "url(#" + id + ")";
        }
        case Paint::Kind::radialGradient: {
            const RadialGradient& g = p.radial;
            std::string id = "g" + std::to_string(++gradients);
            defs << "<radialGradient id=\"" << id << "\" gradientUnits=\""
                 << (g.inUserSpace ? "userSpaceOnUse" : "objectBoundingBox") << "\" gradientTransform=\""
                 << matrix(g.gradientTransform) << "\" cx=\"" << num(g.cx) << "\" cy=\"" << num(g.cy) << "\" r=\""
                 << num(g.r) << "\" fx=\"" << num(g.fx) << "\" fy=\"" << num(g.fy) << "\">";
            stops(g.stops);
            defs << "</radialGradient>";
            return "url(#" + id + ")";
        }
        }
        return "none";
    };
    // Shapes keep the order of the list, since later ones paint over earlier ones. The paths get
    // no transform: their commands must already be in root units. Paints, widths, opacities, caps
    // and joins are written even at their defaults, so a wrong value from the walker shows in the
    // picture.
    for (const DrawableShape& s : shapes) {
        body << "<path d=\"" << pathText(s.commands) << "\" fill=\"" << paint(s.fill) << "\" fill-opacity=\""
             << num(s.fillOpacity) << "\" fill-rule=\"" << (s.fillRule == FillRule::evenOdd ? "evenodd" : "nonzero")
             << "\" stroke=\"" << paint(s.stroke) << "\" stroke-width=\"" << num(s.strokeWidth)
             << "\" stroke-opacity=\"" << num(s.strokeOpacity) << "\" stroke-linecap=\"" << rawValue(s.strokeLineCap)
             << "\" stroke-linejoin=\"" << rawValue(s.strokeLineJoin) << "\" stroke-miterlimit=\""
             << num(s.strokeMiterLimit) << "\"";
        // No dash array means a solid line, so the attribute is left out rather than written
        // empty.
        if (s.strokeDashArray)
            body << " stroke-dasharray=\"" << escaped(*s.strokeDashArray) << "\"";
        if (s.strokeDashOffset)
            body << " stroke-dashoffset=\"" << escaped(*s.strokeDashOffset) << "\"";
        body << "/>";
    }
    std::string root = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    // These attributes decide how user units map to pixels, so both pictures need the same ones.
    // One that the source lacks stays absent, and the renderer then applies the same default to
    // both.
    for (const char* name : {"viewBox", "width", "height", "preserveAspectRatio"})
        if (const std::string* v = sourceRoot.findAttr(name))
            root += std::string(" ") + name + "=\"" + escaped(*v) + "\"";
    return root + "><defs>" + defs.str() + "</defs>" + body.str() + "</svg>";
}

// "" when the drawn-back shapes render like the source at every size, else what differs.
std::string renderDifference(const std::string& source, const std::string& drawn, const std::vector<int>& sizes)
{
    // A failure at one size does not stop the others. Each entry starts with a space, so callers
    // can append the result straight after a colon, and an empty string means that nothing
    // differed.
    std::ostringstream msg;
    for (int size : sizes) {
        auto a = test::renderWithRsvg(source, size);
        auto b = test::renderWithRsvg(drawn, size);
        // Pixels are counted only when both renderings exist. A difference of exactly
        // kVisiblePixels still passes.
        if (!a || !b)
            msg << " rendering failed at " << size << ";";
        else if (std::size_t off = test::pixelsOff(*a, *b); off > test::kVisiblePixels)
            msg << " " << off << " pixels off at " << size << ";";
    }
    return msg.str();
}

// Every icon at 64 and 256 px must draw the same, except those whose shapes leave a clip
// path, mask or filter out: they are listed as warned, with whether they draw differently.
TEST(ShapeWalkerRender, SharedIconsDrawnBackMatchTheirSource)
{
    auto icons = test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    // Guards the two lists that the workers share. They only collect text; the failures are
    // reported after the loop, from the test's own thread.
    std::mutex mutex;
    std::vector<std::string> failures, warned;
    const fs::path base = test::sharedDir() / "data" / "icons";
    test::parallelFor(icons.size(), [&](std::size_t i, int) {
        const std::string source = test::readFile(icons[i]);
        const SVGDocument doc = SVGParser().parse(source);
        const ShapeWalker::WalkResult walked = ShapeWalker::shapesWithWarnings(doc);
        // Relative to the icon directory, which keeps report lines short and gives the check on
        // the Belarus flag below its prefix.
        const std::string name = icons[i].lexically_relative(base).string();
        // At 64 px alone where the first run judged both sizes: the sanitizers see the walk,
        // not the drawing.
        const std::string message = renderDifference(source, drawBack(*doc.root, walked.shapes),
                                                     test::judgedInFirstRun() ? std::vector{64} : std::vector{64, 256});
        // An icon with warnings is only listed, however it draws; one without warnings fails on
        // any message. The line is put together before the lock is taken, so that workers wait
        // only for the push.
        if (!walked.warnings.empty()) {
            std::string line = name + ":";
            for (const auto& w : walked.warnings)
                line += " " + w.description() + ";";
            std::lock_guard lock(mutex);
            warned.push_back(line + (message.empty() ? "" : " draws differently:" + message));
        } else if (!message.empty()) {
            std::lock_guard lock(mutex);
            failures.push_back(name + ":" + message);
        }
    });
    // Workers finish in varying order; sorting makes the report the same from run to run.
    std::sort(failures.begin(), failures.end());
    std::sort(warned.begin(), warned.end());
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    std::cout << "[ shapes  ] " << warned.size() << " icons warned:\n";
    for (const std::string& w : warned)
        std::cout << "              " << w << "\n";
    // The flag of Belarus draws its ornament through a clip path.
    EXPECT_TRUE(std::any_of(warned.begin(), warned.end(), [](const std::string& w) {
        // Both parts matter: a warning alone would not show that the comparison notices a missing
        // clip path. The searched words must match those appended to the warned lines above.
        return w.starts_with("flag-icons/by.svg") && w.find("draws differently") != std::string::npos;
    }));
}

// The body is the markup inside a root with a 24 by 24 viewBox, so its coordinates are chosen for
// that box.
struct Fixture {
    const char* name;
    const char* body;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Fixture.
// It makes a failure show the fixture's name instead of a raw dump of the struct.
void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

// Small drawings of what the walker got wrong, each drawn back and compared.
const Fixture kFixtures[] = {
    {"stroke under a scale", R"~(<g transform="scale(4)"><path d="M1 1h4v4" fill="none" stroke="#000" stroke-width=".5"/></g>)~"},
    {"stroke under a rotation and scale",
     R"~(<g transform="rotate(30 12 12)scale(.5)"><rect x="8" y="8" width="24" height="24" fill="none" stroke="#000" stroke-width="4"/></g>)~"},
    {"dashes under a scale",
     R"~(<g transform="scale(2)"><path d="M1 6h10" stroke="#000" stroke-dasharray="2 1"/></g>)~"},
    {"dash offset under a scale",
     R"~(<g transform="scale(2)" stroke-dashoffset="1.5"><path d="M1 6h10" stroke="#000" stroke-dasharray="2 1"/></g>)~"},
    {"elliptical radial gradient",
     R"~(<defs><radialGradient id="r" gradientUnits="userSpaceOnUse" cx="12" cy="12" r="10" gradientTransform="translate(12 12)scale(1 .3)translate(-12 -12)"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#00f"/></radialGradient></defs><rect width="24" height="24" fill="url(#r)"/>)~"},
    {"radial gradient on a wide box",
     R"~(<defs><radialGradient id="r"><stop offset="0" stop-color="#fff"/><stop offset=".9" stop-color="#f00"/></radialGradient></defs><rect y="6" width="24" height="12" fill="url(#r)"/>)~"},
    {"gradient under a transform",
     R"~(<defs><linearGradient id="l" gradientUnits="userSpaceOnUse" x2="12"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient></defs><g transform="translate(12 0)"><rect width="12" height="24" fill="url(#l)"/></g>)~"},
    {"gradient on a curved outline",
     R"~(<defs><linearGradient id="l"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient></defs><path d="M2 12C2 -4 22 -4 22 12z" fill="url(#l)"/>)~"},
    {"display none", R"~(<rect width="24" height="24" fill="#0a0"/><rect display="none" width="12" height="12"/><g style="display:none"><circle cx="12" cy="12" r="6"/></g>)~"},
    {"visibility hidden", R"~(<g visibility="hidden"><rect width="12" height="12"/><rect x="12" width="12" height="12" visibility="visible" fill="#f00"/></g>)~"},
    {"colour keywords", R"~(<rect width="12" height="24" fill="gold"/><rect x="12" width="12" height="24" fill="MediumSeaGreen"/>)~"},
    {"dashed circle", R"~(<circle cx="12" cy="12" r="9" fill="none" stroke="#000" stroke-width="2" stroke-dasharray="20 6"/>)~"},
    {"dashed ellipse", R"~(<ellipse cx="12" cy="12" rx="10" ry="6" fill="none" stroke="#000" stroke-width="2" stroke-dasharray="9 4"/>)~"},
};

// Empty, as it only ties the parameter type to the suite name that TEST_P and the instantiation
// below share.
class ShapeWalkerFixtures : public testing::TestWithParam<Fixture> {};

TEST_P(ShapeWalkerFixtures, DrawBackLikeTheSource)
{
    const std::string source =
        std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + GetParam().body + "</svg>";
    const SVGDocument doc = SVGParser().parse(source);
    // The plain call, without warnings, is enough here: no fixture uses a clip path, mask or
    // filter, so each must match its source.
    const std::string drawn = drawBack(*doc.root, ShapeWalker::shapes(doc));
    // Comparing with an empty string prints the differences on failure, followed by both documents
    // for rendering by hand.
    EXPECT_EQ(renderDifference(source, drawn, {64, 256}), "") << source << "\n" << drawn;
}

// Tests are named by index, because fixture names contain spaces, which GoogleTest does not accept
// in test names. A fixture inserted in the middle therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Walker, ShapeWalkerFixtures, testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace norv

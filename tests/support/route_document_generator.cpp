#include "route_document_generator.h"

#include "generated_tree.h"

#include "export/route/raster_allow_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

namespace norv::test {

namespace {

// Locale-free, short: three decimals at most for ordinary numbers.
std::string num(double v)
{
    if (std::abs(v) < 1e-9)
        return "0";
    v = std::round(v * 1000) / 1000;
    char buffer[48];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, done.ptr);
}

std::vector<std::string_view> wordsOf(std::string_view list)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t end = std::min(list.find(' ', i), list.size());
        if (end > i)
            out.push_back(list.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

bool hasWord(std::string_view list, std::string_view word)
{
    const auto w = wordsOf(list);
    return std::find(w.begin(), w.end(), word) != w.end();
}

// ---- values -----------------------------------------------------------------------------

// The value forms the list's rows take, at the values where engines turn. Each row keeps
// the candidates the list admits for it (asked of the list itself, once).
const std::vector<std::string>& valuePool()
{
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> p = {
            // numbers and lengths
            "0", "1", "0.5", "2", "3", "-1", "-3", "1e-5", "0.00001", "100000", "1e5", "0.30000000000000004",
            "1.0000001", "0.9999999", "4", "12", "24", "+2", "1.5", "3px", "2mm", "1pt", "0.1in", "50%", "100%",
            "-50%", "150%", "0.5em", "1e-5px", "0px",
            // number lists
            "1 2", "0 3", "1e-5 1e-5", "2 0", "0.05", "0.2 0.05", "0 1", "0 0.5 1", "1 0 0", "2 0.5",
            "1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0", "0.33 0.33 0.33 0 0 0.33 0.33 0.33 0 0 0.33 0.33 0.33 0 0 0 0 0 1 0",
            "1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 2 0", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "30", "-45",
            "180", "0 0 24 24", "0 0 12 12", "-12 -12 24 24", "0 0 1e-5 1e-5", "0 0 48 24", "4 4 8 8",
            // colours
            "#c33", "#3366cc", "#808080", "#7f7f7f", "#bbbbbb", "#333", "#36c8", "#3366cc80", "gray", "Gray",
            "rgb(128,128,128)", "rgb(20%,40%,60%)", "rgba(0,0,0,0.5)", "hsl(0,0%,40%)", "hsla(200,50%,50%,0.5)",
            "currentColor", "transparent", "white", "black", "none",
            // filter functions
            "blur(1px)", "blur(0)", "brightness(0.5)", "brightness(1.8)", "brightness(0)", "opacity(0.5)",
            "drop-shadow(1px 1px #333)", "drop-shadow(1px 2px 2px gray)", "brightness(0.7) blur(1px)",
            // transforms
            "rotate(20)", "rotate(30 12 12)", "scale(2)", "scale(1 -1)", "scale(0)", "scale(1e-5)", "skewX(30)",
            "skewY(-20)", "translate(3 -2)", "matrix(0 0 0 0 0 0)", "matrix(1 1 1 1 0 0)", "matrix(1 0.5 0 1 0 0)",
            "translate(12 12) rotate(45) translate(-12 -12)",
            // path data
            "M4 4H20V20H4Z", "M4 12H20", "M4 4L20 20M20 4L4 20", "M4 4L12 4L12 4L20 20", "M12 12L12 12",
            "M4 20C4 4 20 4 20 19.9", "M4 4Q12 20 20 4T20 20", "M4 12A8 8 0 1 1 20 12", "M2 2h20v20h-20zM6 6h12v12H6z",
            "M4 4L20 4M4 12L20 12M4 20L20 20", "M4 4l16 0 0 16z m2 2 l4 0", "M0 0L1e5 1e5", "M4 4L20 20L4 20.00001",
            // points
            "4 4 20 4 20 20", "4 4 20 20 4 20 20 4", "12 12 12 12", "0 0 24 0 24 24 0 24",
            // aspect ratios
            "none", "xMidYMid", "xMinYMin", "xMaxYMax meet", "xMidYMid slice", "xMinYMax slice",
            // marker orientation and units
            "auto", "auto-start-reverse", "45deg", "-90", "strokeWidth", "userSpaceOnUse", "objectBoundingBox",
            // references: the ids the structures define
            "url(#g1)", "url(#g1) #c33", "url(#g1) none", "url(#c1)", "url(#m1)", "url(#f1)", "url(#k1)", "#s1",
            "#g1",
            // text
            "sans-serif", "serif", "10", "10px", "bold", "700", "italic"};
        return p;
    }();
    return pool;
}

struct Row {
    std::string name;
    std::vector<std::string> values; // the candidates the list admits here
};

enum class Where { attribute, css };

// The list's rows admitted on `element`: its properties (as attributes or in CSS) and its
// other attributes, each with the candidates the list takes. Asked of the list once per
// element name.
const std::vector<Row>& rowsOn(std::string_view element, Where where)
{
    static std::mutex lock;
    static std::map<std::pair<std::string, Where>, std::vector<Row>> made;
    const std::lock_guard guard(lock);
    const auto key = std::make_pair(std::string(element), where);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    std::vector<Row> rows;
    const AllowListRows list = allowListRows();
    const AdmittedEntries none;
    const auto candidates = [&](const ListedRow& row, auto admits) {
        std::vector<std::string> values;
        for (const std::string_view k : wordsOf(row.keywords))
            values.emplace_back(k);
        for (const std::string& v : valuePool())
            if (std::find(values.begin(), values.end(), v) == values.end() && admits(v))
                values.push_back(v);
        return values;
    };
    for (const ListedRow& row : where == Where::css ? list.cssProperties : list.presentationAttributes) {
        if (!row.on.empty() && !hasWord(row.on, element))
            continue;
        const Written w = where == Where::css ? Written::css : Written::attribute;
        std::vector<std::string> values = candidates(row, [&](const std::string& v) {
            return !admitProperty(row.name, v, w, element, none).has_value();
        });
        if (!values.empty())
            rows.push_back({std::string(row.name), std::move(values)});
    }
    if (where == Where::attribute)
        for (const ListedRow& row : list.attributes) {
            if (!hasWord(row.on, element))
                continue;
            std::vector<std::string> values = candidates(row, [&](const std::string& v) {
                return !admitAttribute(element, row.name, v, none).has_value();
            });
            if (!values.empty())
                rows.push_back({std::string(row.name), std::move(values)});
        }
    return made.emplace(key, std::move(rows)).first->second;
}

// ---- the document -------------------------------------------------------------------------

struct Box {
    double x = 0, y = 0, w = 24, h = 24;
};

class Composer {
public:
    explicit Composer(std::uint64_t seed) : r_(seed) {}

    GenNode document()
    {
        GenNode root{"svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"xmlns:xlink", "http://www.w3.org/1999/xlink"}}};
        Box box;
        switch (r_.below(10)) {
        case 0: // only a width
            root.attributes.push_back({"width", "24"});
            if (r_.chance(0.5))
                root.attributes.push_back({"viewBox", "0 0 24 24"});
            break;
        case 1: // only a height
            root.attributes.push_back({"height", "24"});
            if (r_.chance(0.5))
                root.attributes.push_back({"viewBox", "0 0 24 24"});
            break;
        case 2: // no size
            root.attributes.push_back({"viewBox", "0 0 24 24"});
            break;
        case 3: // a view box of another shape, placed by the aspect ratio
            root.attributes.push_back({"viewBox", "0 0 48 24"});
            root.attributes.push_back({"width", "24"});
            root.attributes.push_back({"height", "24"});
            root.attributes.push_back({"preserveAspectRatio", r_.pick(std::array<const char*, 4>{
                                                                  "none", "xMinYMid", "xMidYMid slice", "xMaxYMax meet"})});
            box.w = 48;
            break;
        case 4: // a view box away from the origin
            root.attributes.push_back({"viewBox", "-12 -12 24 24"});
            root.attributes.push_back({"width", "24"});
            root.attributes.push_back({"height", "24"});
            box = {-12, -12, 24, 24};
            break;
        default:
            root.attributes.push_back({"viewBox", "0 0 24 24"});
            root.attributes.push_back({"width", "24"});
            root.attributes.push_back({"height", "24"});
        }
        GenNode defs{"defs"};
        defs_ = &defs;
        const std::size_t pieces = 1 + r_.below(3);
        std::vector<GenNode> body;
        for (std::size_t i = 0; i < pieces; ++i)
            body.push_back(r_.chance(0.45) ? designed(box) : piece(0, box));
        if (editor_) {
            // As a vector editor saves a file: its namespaces, a named view and metadata.
            root.attributes.push_back({"xmlns:inkscape", "http://www.inkscape.org/namespaces/inkscape"});
            root.attributes.push_back({"xmlns:sodipodi", "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"});
            root.attributes.push_back({"inkscape:version", "1.2 (dc2aedaf03, 2022-05-15)"});
            root.children.push_back({"sodipodi:namedview", {{"id", "base"}, {"pagecolor", "#ffffff"}, {"inkscape:zoom", "22.6"}},
                                     {{"inkscape:grid", {{"type", "xygrid"}, {"id", "grid1"}}}}});
            root.children.push_back({"metadata", {}, {{"rdf:RDF", {{"xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"}}}}});
        }
        if (!style_.empty())
            root.children.push_back(GenNode{"style", {}, {}, style_});
        if (!defs.children.empty()) {
            if (r_.chance(0.05))
                defs.attributes.push_back({"display", "none"});
            root.children.push_back(std::move(defs));
        }
        for (GenNode& n : body)
            root.children.push_back(std::move(n));
        return root;
    }

private:
    Rng r_;
    GenNode* defs_ = nullptr;
    std::string style_;
    int ids_ = 0;
    bool editor_ = false;

    // ---- what designers and their tools write ------------------------------------------

    // A transform written as people and tools write it: commas, no spaces, packed signs,
    // one-argument forms, exponents.
    std::string transformSyntax(const Box& b)
    {
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        switch (r_.below(8)) {
        case 0: return "translate(" + num(r_.between(-3, 3)) + "," + num(r_.between(-3, 3)) + ")";
        case 1: return "translate(-1-1)rotate(" + num(r_.between(-40, 40)) + "," + num(cx) + "," + num(cy) + ")";
        case 2: return "scale(" + num(r_.between(0.5, 1.5)) + ")translate(" + num(r_.between(-2, 2)) + ")";
        case 3: return "matrix(" + num(r_.between(0.8, 1.2)) + ",0,0," + num(r_.between(0.8, 1.2)) + "," + num(r_.between(-2, 2)) + "," + num(r_.between(-2, 2)) + ")";
        case 4: return "rotate(90," + num(cx) + "," + num(cy) + ")";
        case 5: return "  translate( 1e0 , 2E-1 )  scale( 1 , -1 ) translate(0 -" + num(b.y * 2 + b.h) + ")";
        case 6: return "rotate(" + num(r_.pick(std::array<double, 4>{180, -90, 270, 45})) + " " + num(cx) + " " + num(cy) + ")";
        default: return "skewX(" + num(r_.between(-15, 15)) + ")translate(" + num(r_.between(-1, 1)) + ")";
        }
    }

    // Path data as tools pack it: relative commands, implicit repeats, numbers run together.
    std::string packedPath(const Box& b)
    {
        const auto x = [&] { return num(b.x + b.w * r_.between(0.15, 0.5)); };
        const auto d = [&] { return num(b.w * r_.between(-0.3, 0.3)); };
        switch (r_.below(6)) {
        case 0: return "m" + x() + "," + x() + "h" + num(b.w * 0.4) + "v" + num(b.h * 0.4) + "h-" + num(b.w * 0.4) + "z";
        case 1: return "M" + x() + " " + x() + "l" + d() + " " + d() + " " + d() + " " + d() + "z";
        case 2: return "M2.5.5h3l-.5 1.5-1-.25z";
        case 3: return "m" + x() + " " + x() + "c1-1 2-1 3 0s2 1 3 0" + "l-1.5-1.5";
        case 4: return "M" + x() + " " + x() + "q2-3 4 0t4 0 4 0";
        default: return "m" + x() + " " + x() + "a3 2 0 1 0 5 0 3 2 0 0 1-5 0z";
        }
    }

    // A dash array whose boundaries land at a rectangle's corners or a line's end, or one
    // of many dashes.
    void designedDashes(GenNode& n, double side)
    {
        switch (r_.below(5)) {
        case 0: n.attributes.push_back({"stroke-dasharray", num(side / 4) + " " + num(side / 4)}); break;
        case 1: n.attributes.push_back({"stroke-dasharray", num(side / 2) + "," + num(side / 2)}); n.attributes.push_back({"stroke-dashoffset", num(side / 4)}); break;
        case 2: n.attributes.push_back({"stroke-dasharray", "1 2 3"}); break;
        case 3: n.attributes.push_back({"stroke-dasharray", "0.5 1.5 2 1 3 0.25"}); n.attributes.push_back({"stroke-dashoffset", "-1"}); break;
        default: n.attributes.push_back({"stroke-dasharray", num(side / 3) + " " + num(side / 6)}); n.attributes.push_back({"stroke-linecap", "round"});
        }
    }

    GenNode designed(const Box& b)
    {
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        switch (r_.below(16)) {
        case 0: { // cascades beyond one class: type, descendant, several classes, ids, order
            const std::string a = newId("a"), c = newId("b"), id = newId("i");
            style_ += "g ." + a + "{fill:" + color() + "}." + a + "." + c + "{fill:" + color() + ";stroke:" + color() + "}";
            style_ += "#" + id + "{stroke-width:" + num(r_.between(0.5, 2)) + "}rect{fill-opacity:" + num(r_.between(0.5, 1)) + "}";
            if (r_.chance(0.4))
                style_ += "." + c + "{fill:" + color() + " !important}";
            GenNode n = shape(b);
            n.attributes.push_back({"class", r_.chance(0.5) ? a + " " + c : a});
            n.attributes.push_back({"id", id});
            return GenNode{"g", {}, {std::move(n)}};
        }
        case 1: { // a use of a shape, a group or a path (no symbol)
            const std::string id = newId("u");
            GenNode shown = r_.chance(0.5) ? shape(b) : GenNode{"g", {}, {shape(b), shape(b)}};
            shown.attributes.push_back({"id", id});
            GenNode use{"use", {{r_.chance(0.5) ? "href" : "xlink:href", "#" + id}}};
            use.attributes.push_back({"x", num(r_.between(-4, 4))});
            use.attributes.push_back({"y", num(r_.between(-4, 4))});
            if (r_.chance(0.3))
                use.attributes.push_back({"transform", transformSyntax(b)});
            if (r_.chance(0.3))
                use.attributes.push_back({"fill", color()});
            if (r_.chance(0.5))
                defs_->children.push_back(std::move(shown));
            else
                return GenNode{"g", {}, {std::move(shown), std::move(use)}};
            return use;
        }
        case 2: { // colour chains: currentColor through groups, set and overridden
            GenNode n = shape(b);
            for (auto& a : n.attributes)
                if (a.first == "fill" || a.first == "stroke")
                    a.second = "currentColor";
            if (r_.chance(0.4))
                n.attributes.push_back({"style", r_.chance(0.5) ? "color:" + color() : "color:currentColor"});
            GenNode inner{"g", {{"color", color()}}, {std::move(n)}};
            if (r_.chance(0.3)) {
                const std::string k = newId("k");
                style_ += "." + k + "{color:" + color() + "}";
                inner.attributes.push_back({"class", k});
            }
            return GenNode{"g", {{"style", "color:" + color()}}, {std::move(inner)}};
        }
        case 3: { // units
            const auto unit = [&](double v) {
                switch (r_.below(5)) {
                case 0: return num(v * 0.2645833) + "mm";
                case 1: return num(v * 0.75) + "pt";
                case 2: return num(v / b.w * 100) + "%";
                case 3: return num(v / 10) + "em";
                default: return num(v) + "px";
                }
            };
            GenNode n{"rect", {{"x", unit(b.x + b.w * 0.2)}, {"y", unit(b.y + b.h * 0.2)}, {"width", unit(b.w * 0.5)}, {"height", unit(b.h * 0.4)}, {"font-size", "10"}}};
            paint(n, r_.chance(0.5));
            for (auto& a : n.attributes)
                if (a.first == "stroke-width")
                    a.second = unit(1.5);
            return n;
        }
        case 4: { // transform syntax variants, on a group and on the shape
            GenNode n = shape(b);
            n.attributes.push_back({"transform", transformSyntax(b)});
            return GenNode{"g", {{"transform", transformSyntax(b)}}, {std::move(n)}};
        }
        case 5: { // a designed backdrop under a blending layer
            GenNode back{"rect", {{"x", num(b.x)}, {"y", num(b.y)}, {"width", num(b.w)}, {"height", num(b.h * r_.between(0.5, 1))}, {"fill", color()}}};
            GenNode top = shape(b);
            top.attributes.push_back({"style", std::string("mix-blend-mode:") + r_.pick(std::array<const char*, 6>{"multiply", "screen", "overlay", "darken", "color-dodge", "difference"})});
            GenNode layer{"g", {}, {std::move(top)}};
            switch (r_.below(4)) {
            case 0: layer.attributes.push_back({"opacity", "0.8"}); break;
            case 1: layer.attributes.push_back({"style", "isolation:isolate"}); break;
            case 2: layer.attributes.push_back({"transform", transformSyntax(b)}); break;
            default: break;
            }
            return GenNode{"g", {}, {std::move(back), std::move(layer)}};
        }
        case 6: { // gradient and pattern templates through href, stops beyond three, with alpha
            const std::string t = newId("t"), g = newId("g");
            const bool radial = r_.chance(0.4);
            GenNode base{"linearGradient", {{"id", t}}};
            const std::size_t stops = 2 + r_.below(5);
            for (std::size_t i = 0; i < stops; ++i) {
                GenNode stop{"stop", {{"offset", num(static_cast<double>(i) / (stops - 1))}, {"stop-color", r_.chance(0.3) ? std::string("rgba(200,40,40,0.4)") : color()}}};
                if (r_.chance(0.3))
                    stop.attributes.push_back({"stop-opacity", num(r_.between(0, 1))});
                base.children.push_back(std::move(stop));
            }
            GenNode used{radial ? "radialGradient" : "linearGradient", {{"id", g}, {"xlink:href", "#" + t}}};
            if (r_.chance(0.5)) {
                used.attributes.push_back({"gradientUnits", "userSpaceOnUse"});
                if (!radial) {
                    used.attributes.push_back({"x1", num(b.x)});
                    used.attributes.push_back({"y1", num(cy)});
                    used.attributes.push_back({"x2", num(b.x + b.w)});
                    used.attributes.push_back({"y2", num(r_.chance(0.5) ? cy : b.y + b.h)});
                } else {
                    used.attributes.push_back({"cx", num(cx)});
                    used.attributes.push_back({"cy", num(cy)});
                    used.attributes.push_back({"r", num(b.w / 2)});
                }
            }
            if (r_.chance(0.3))
                used.attributes.push_back({"gradientTransform", transformSyntax(b)});
            defs_->children.push_back(std::move(base));
            defs_->children.push_back(std::move(used));
            if (r_.chance(0.3)) {
                const std::string p = newId("p"), q = newId("q");
                defs_->children.push_back({"pattern", {{"id", p}, {"width", "12"}, {"height", "12"}, {"patternUnits", "userSpaceOnUse"}},
                                           {{"rect", {{"width", "8"}, {"height", "8"}, {"fill", "url(#" + g + ")"}}}}});
                defs_->children.push_back({"pattern", {{"id", q}, {"href", "#" + p}, {"patternTransform", "translate(1 2)"}}});
                return GenNode{"rect", {{"x", num(b.x)}, {"y", num(b.y)}, {"width", num(b.w)}, {"height", num(b.h)}, {"fill", "url(#" + q + ")"}}};
            }
            GenNode n = shape(b);
            for (auto& a : n.attributes)
                if (a.first == "fill")
                    a.second = "url(#" + g + ")";
            return n;
        }
        case 7: { // path data relative and packed
            GenNode n{"path", {{"d", packedPath(b)}}};
            paint(n, r_.chance(0.5));
            return n;
        }
        case 8: { // rounded rectangles and ellipses by ry
            GenNode n{"rect", {{"x", num(b.x + 2)}, {"y", num(b.y + 2)}, {"width", num(b.w * 0.6)}, {"height", num(b.h * 0.5)}, {"ry", num(r_.between(0.5, 6))}}};
            if (r_.chance(0.4))
                n.attributes.push_back({"rx", num(r_.between(0.5, 4))});
            if (r_.chance(0.3))
                n = GenNode{"ellipse", {{"cx", num(cx)}, {"cy", num(cy)}, {"ry", num(b.h * 0.3)}}};
            paint(n, r_.chance(0.5));
            return n;
        }
        case 9: { // dashes: boundaries at ends and corners, arrays beyond four
            const double side = std::round(b.w * 0.5);
            GenNode n = r_.chance(0.5)
                            ? GenNode{"rect", {{"x", num(b.x + 4)}, {"y", num(b.y + 4)}, {"width", num(side)}, {"height", num(side)}, {"fill", "none"}}}
                            : GenNode{"path", {{"d", "M" + num(b.x + 3) + " " + num(cy) + "h" + num(side) + (r_.chance(0.5) ? "v" + num(side / 2) : "")}, {"fill", "none"}}};
            n.attributes.push_back({"stroke", color()});
            n.attributes.push_back({"stroke-width", num(r_.between(1, 3))});
            designedDashes(n, side);
            return n;
        }
        case 10: { // viewports nested in viewports
            GenNode inner{"svg", {{"x", "2"}, {"y", "2"}, {"width", "8"}, {"height", "8"}, {"viewBox", "0 0 4 4"}}, {shape({0, 0, 4, 4})}};
            return GenNode{"svg", {{"x", num(b.x + 2)}, {"y", num(b.y + 2)}, {"width", num(b.w * 0.7)}, {"height", num(b.h * 0.7)}, {"viewBox", "0 0 16 16"}},
                           {std::move(inner), shape({0, 0, 16, 16})}};
        }
        case 11: { // far or huge coordinates: guides, a background past the drawing
            switch (r_.below(3)) {
            case 0: return GenNode{"path", {{"d", "M-5000 " + num(cy) + "H5000M" + num(cx) + " -5000V5000"}, {"stroke", color()}, {"stroke-width", "0.5"}}};
            case 1: return GenNode{"rect", {{"x", "-100000"}, {"y", num(b.y + 4)}, {"width", "200000"}, {"height", "4"}, {"fill", color()}}};
            default: return GenNode{"line", {{"x1", num(b.x)}, {"y1", num(b.y)}, {"x2", "30000"}, {"y2", "30000"}, {"stroke", color()}}};
            }
        }
        case 12: { // an editor's file: layers, style attributes holding every paint
            editor_ = true;
            GenNode n = shape(b);
            std::string style;
            for (const auto& a : n.attributes)
                if (a.first == "fill" || a.first == "stroke" || a.first == "stroke-width")
                    style += (style.empty() ? "" : ";") + a.first + ":" + a.second;
            n.attributes.erase(std::remove_if(n.attributes.begin(), n.attributes.end(), [](const auto& a) {
                                   return a.first == "fill" || a.first == "stroke" || a.first == "stroke-width";
                               }),
                               n.attributes.end());
            n.attributes.push_back({"style", style + ";fill-opacity:1;stroke-linecap:butt;stroke-linejoin:miter;stroke-opacity:1;stroke-dasharray:none"});
            n.attributes.push_back({"inkscape:label", "shape"});
            n.attributes.push_back({"sodipodi:nodetypes", "cccc"});
            return GenNode{"g", {{"inkscape:groupmode", "layer"}, {"inkscape:label", "Layer 1"}, {"transform", "translate(0,0)"}}, {std::move(n)}};
        }
        case 13: { // a chain of filter primitives through named results
            const std::string id = newId("f");
            GenNode f{"filter", {{"id", id}, {"x", "-0.3"}, {"y", "-0.3"}, {"width", "1.6"}, {"height", "1.6"}}};
            f.children.push_back({"feGaussianBlur", {{"in", "SourceAlpha"}, {"stdDeviation", num(r_.between(0.3, 1))}, {"result", "blur"}}});
            f.children.push_back({"feOffset", {{"in", "blur"}, {"dx", num(r_.between(-1, 1))}, {"dy", "1"}, {"result", "shifted"}}});
            f.children.push_back({"feFlood", {{"flood-color", color()}, {"flood-opacity", "0.5"}, {"result", "colour"}}});
            f.children.push_back({"feComposite", {{"in", "colour"}, {"in2", "shifted"}, {"operator", "in"}, {"result", "shadow"}}});
            if (r_.chance(0.5))
                f.children.push_back({"feColorMatrix", {{"in", "shadow"}, {"type", "saturate"}, {"values", "0.5"}, {"result", "shadow"}}});
            f.children.push_back({"feMerge", {}, {{"feMergeNode", {{"in", "shadow"}}}, {"feMergeNode", {{"in", "SourceGraphic"}}}}});
            defs_->children.push_back(std::move(f));
            GenNode n{"rect", {{"x", num(b.x + 5)}, {"y", num(b.y + 5)}, {"width", num(b.w * 0.5)}, {"height", num(b.h * 0.5)}, {"filter", "url(#" + id + ")"}}};
            paint(n, false);
            return n;
        }
        case 14: { // visibility inside resources
            const std::string m = newId("k"), c = newId("c");
            GenNode hidden = shape(b);
            hidden.attributes.push_back({"visibility", "hidden"});
            GenNode shown = shape(b);
            shown.attributes.push_back({"visibility", "visible"});
            for (auto& a : shown.attributes)
                if (a.first == "fill" && a.second != "none")
                    a.second = "#fff";
            const bool masked = r_.chance(0.5);
            defs_->children.push_back({masked ? "mask" : "clipPath", {{"id", masked ? m : c}},
                                       {GenNode{"g", {{"visibility", "hidden"}}, {std::move(shown)}}, std::move(hidden)}});
            GenNode n{"rect", {{"x", num(b.x + 2)}, {"y", num(b.y + 2)}, {"width", num(b.w - 4)}, {"height", num(b.h - 4)}, {"fill", color()}}};
            n.attributes.push_back({masked ? "mask" : "clip-path", "url(#" + (masked ? m : c) + ")"});
            return n;
        }
        default: { // a symbol shown through a chain of uses
            const std::string s = newId("s"), u = newId("u");
            defs_->children.push_back({"symbol", {{"id", s}, {"viewBox", "0 0 24 24"}}, {shape({0, 0, 24, 24})}});
            defs_->children.push_back({"use", {{"id", u}, {"href", "#" + s}, {"width", "12"}, {"height", "12"}}});
            return GenNode{"use", {{"href", "#" + u}, {"x", num(b.x + 2)}, {"y", num(b.y + 2)}}};
        }
        }
    }

    std::string newId(const char* stem) { return stem + std::to_string(++ids_); }

    // A coordinate of a box for content inside it, on its edge or past it.
    double coord(double from, double size, int placement)
    {
        switch (placement) {
        case 0: return from + size * r_.between(0.15, 0.85);
        case 1: return from + (r_.chance(0.5) ? 0 : size);
        default: return from + size * (r_.chance(0.5) ? r_.between(-0.4, -0.05) : r_.between(1.05, 1.4));
        }
    }

    // A number where engines may turn, or an ordinary one.
    std::string turning(double ordinary)
    {
        if (!r_.chance(0.15))
            return num(ordinary);
        return r_.pick(std::array<const char*, 7>{"0", "1e-5", "100000", "-2", "0.30000000000000004", "0.9999999", "1e-5"});
    }

    std::string color()
    {
        return r_.pick(std::array<const char*, 12>{"#cc3333", "#3366cc", "#33aa55", "#808080", "#7f7f7f", "#bbbbbb",
                                                   "#333333", "gray", "#e0a030", "rgba(20,40,160,0.6)", "#36c8",
                                                   "currentColor"});
    }

    std::string transform(const Box& b)
    {
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        switch (r_.below(14)) {
        case 0: return "translate(" + num(r_.between(-6, 6)) + " " + num(r_.between(-6, 6)) + ")";
        case 1: return "translate(" + num(cx) + " " + num(cy) + ") scale(" + num(r_.between(0.3, 1.6)) + ") translate(" + num(-cx) + " " + num(-cy) + ")";
        case 2: return "translate(" + num(cx) + " " + num(cy) + ") scale(" + num(r_.between(0.3, 1.6)) + " " + num(r_.between(0.3, 1.6)) + ") translate(" + num(-cx) + " " + num(-cy) + ")";
        case 3: return "rotate(" + num(r_.between(-180, 180)) + " " + num(cx) + " " + num(cy) + ")";
        case 4: return "rotate(" + num(r_.pick(std::array<double, 5>{20, 30, 45, 90, -15})) + ")";
        case 5: return "skewX(" + num(r_.between(-40, 40)) + ")";
        case 6: return "skewY(" + num(r_.between(-40, 40)) + ")";
        case 7: return "matrix(0 0 0 0 0 0)";
        case 8: return "scale(" + r_.pick(std::array<std::string, 4>{"0", "1e-5", "-1 1", "1 0"}) + ")";
        case 9: return "matrix(1 1 1 1 0 0)";
        case 10: return "translate(" + num(cx) + " " + num(cy) + ") scale(-1 1) translate(" + num(-cx) + " " + num(-cy) + ")";
        case 11: return "rotate(30 " + num(cx) + " " + num(cy) + ") skewX(20)";
        case 12: return "matrix(" + num(r_.between(0.5, 1.5)) + " " + num(r_.between(-0.5, 0.5)) + " " + num(r_.between(-0.5, 0.5)) + " " + num(r_.between(0.5, 1.5)) + " 0 0)";
        default: return "translate(" + num(cx) + " " + num(cy) + ") scale(100000) translate(" + num(-cx) + " " + num(-cy) + ")";
        }
    }

    void maybeTransform(GenNode& n, const Box& b, double p)
    {
        if (r_.chance(p))
            n.attributes.push_back({"transform", transform(b)});
    }

    // One of the list's rows admitted on the element, with a value it admits; written as an
    // attribute or as a declaration of its style attribute.
    void sprinkle(GenNode& n)
    {
        const std::size_t count = r_.below(3);
        for (std::size_t i = 0; i < count; ++i) {
            const bool css = r_.chance(0.3);
            const std::vector<Row>& rows = rowsOn(n.name, css ? Where::css : Where::attribute);
            if (rows.empty())
                continue;
            const Row& row = r_.pick(rows);
            // References and geometry are the structures' own.
            if (row.name == "id" || row.name == "href" || row.name == "xlink:href" || row.name == "class")
                continue;
            const std::string& value = r_.pick(row.values);
            if (css) {
                auto style = std::find_if(n.attributes.begin(), n.attributes.end(), [](const auto& a) { return a.first == "style"; });
                const std::string declaration = row.name + ":" + value;
                if (style == n.attributes.end())
                    n.attributes.push_back({"style", declaration});
                else
                    style->second += ";" + declaration;
            } else {
                auto same = std::find_if(n.attributes.begin(), n.attributes.end(), [&](const auto& a) { return a.first == row.name; });
                if (same == n.attributes.end())
                    n.attributes.push_back({row.name, value});
                else
                    same->second = value;
            }
        }
    }

    void paint(GenNode& n, bool stroked)
    {
        n.attributes.push_back({"fill", r_.chance(0.15) ? "none" : color()});
        if (stroked || r_.chance(0.35)) {
            n.attributes.push_back({"stroke", color()});
            n.attributes.push_back({"stroke-width", turning(r_.between(0.5, 4))});
            if (r_.chance(0.4))
                n.attributes.push_back({"stroke-linecap", r_.pick(std::array<const char*, 3>{"butt", "round", "square"})});
            if (r_.chance(0.3))
                n.attributes.push_back({"stroke-linejoin", r_.pick(std::array<const char*, 3>{"miter", "round", "bevel"})});
            if (r_.chance(0.15))
                n.attributes.push_back({"stroke-dasharray", r_.pick(std::array<const char*, 4>{"1e-5 2", "2 1", "0.5,3", "4"})});
            if (r_.chance(0.1))
                n.attributes.push_back({"stroke-miterlimit", r_.pick(std::array<const char*, 3>{"1.4142135", "1.4142136", "1"})});
        }
    }

    std::string pathData(const Box& b, int placement)
    {
        const auto x = [&] { return num(coord(b.x, b.w, placement)); };
        const auto y = [&] { return num(coord(b.y, b.h, placement)); };
        switch (r_.below(10)) {
        case 0: return "M" + x() + " " + y() + "L" + x() + " " + y() + "L" + x() + " " + y() + "Z";
        case 1: return "M" + x() + " " + y() + "C" + x() + " " + y() + " " + x() + " " + y() + " " + x() + " " + y();
        case 2: { // a curve whose end control point lies a tenth from its end
            const std::string ex = x(), ey = y();
            return "M" + x() + " " + y() + "C" + x() + " " + y() + " " + ex + " " + num(std::stod(ey) + 0.1) + " " + ex + " " + ey;
        }
        case 3: return "M" + x() + " " + y() + "L" + x() + " " + y() + "M" + x() + " " + y() + "L" + x() + " " + y();
        case 4: { // a zero-length segment between two others
            const std::string px = x(), py = y();
            return "M" + x() + " " + y() + "L" + px + " " + py + "L" + px + " " + py + "L" + x() + " " + y();
        }
        case 5: return "M" + x() + " " + y() + "A" + num(b.w / 3) + " " + num(b.h / 4) + " " + num(r_.between(0, 90)) + " " + std::to_string(r_.below(2)) + " " + std::to_string(r_.below(2)) + " " + x() + " " + y();
        case 6: return "M" + x() + " " + y() + "Q" + x() + " " + y() + " " + x() + " " + y() + "T" + x() + " " + y();
        case 7: { // one closed subpath ending where the next begins
            const std::string sx = x(), sy = y();
            return "M" + sx + " " + sy + "L" + x() + " " + y() + "L" + x() + " " + y() + "ZM" + sx + " " + sy + "L" + x() + " " + y();
        }
        case 8: return "M" + x() + " " + y() + "L" + x() + " " + y();
        default: return "M" + x() + " " + y() + "H" + x() + "V" + y() + "H" + x() + "Z";
        }
    }

    GenNode shape(const Box& b, bool stroked = false)
    {
        const int placement = static_cast<int>(r_.below(3));
        GenNode n;
        const auto x = [&] { return num(coord(b.x, b.w, placement)); };
        const auto y = [&] { return num(coord(b.y, b.h, placement)); };
        switch (r_.below(7)) {
        case 0: {
            n.name = "rect";
            const double x0 = coord(b.x, b.w, placement), y0 = coord(b.y, b.h, placement);
            n.attributes = {{"x", num(std::min(x0, b.x + b.w * 0.5))}, {"y", num(std::min(y0, b.y + b.h * 0.5))},
                            {"width", turning(b.w * r_.between(0.3, placement == 2 ? 1.6 : 0.7))},
                            {"height", turning(b.h * r_.between(0.3, placement == 2 ? 1.6 : 0.7))}};
            if (r_.chance(0.2))
                n.attributes.push_back({"rx", turning(b.w * 0.1)});
            break;
        }
        case 1:
            n.name = "circle";
            n.attributes = {{"cx", x()}, {"cy", y()}, {"r", turning(std::min(b.w, b.h) * r_.between(0.15, 0.5))}};
            break;
        case 2:
            n.name = "ellipse";
            n.attributes = {{"cx", x()}, {"cy", y()}, {"rx", turning(b.w * r_.between(0.1, 0.5))}, {"ry", num(b.h * r_.between(0.1, 0.5))}};
            break;
        case 3:
            n.name = "line";
            n.attributes = {{"x1", x()}, {"y1", y()}, {"x2", x()}, {"y2", y()}};
            stroked = true;
            break;
        case 4:
            n.name = r_.chance(0.5) ? "polyline" : "polygon";
            n.attributes = {{"points", x() + " " + y() + " " + x() + " " + y() + " " + x() + " " + y()}};
            break;
        default:
            n.name = "path";
            n.attributes = {{"d", pathData(b, placement)}};
        }
        paint(n, stroked);
        maybeTransform(n, b, 0.25);
        sprinkle(n);
        return n;
    }

    // What a structure holds: a shape, or (above the depth limit) another structure.
    GenNode content(int depth, const Box& b)
    {
        if (depth < 2 && r_.chance(0.3))
            return piece(depth + 1, b);
        return shape(b);
    }

    // The element a paint server, clip, mask or filter is put on, with a transform on it or
    // on a group above it.
    GenNode target(const Box& b, const std::string& property, const std::string& value, bool stroked = false)
    {
        GenNode n = shape(b, stroked);
        n.attributes.erase(std::remove_if(n.attributes.begin(), n.attributes.end(),
                                          [&](const auto& a) { return a.first == property; }),
                           n.attributes.end());
        if (property == "fill" && r_.chance(0.5)) {
            // Often a plain shape that fills its box, as an icon's tile would.
            n = GenNode{"rect", {{"x", num(b.x + b.w * 0.1)}, {"y", num(b.y + b.h * 0.1)}, {"width", num(b.w * 0.8)}, {"height", num(b.h * 0.8)}}};
            maybeTransform(n, b, 0.6);
        }
        if (r_.chance(0.2) && property != "fill" && property != "stroke") {
            GenNode g{"g", {}, {std::move(n)}};
            if (r_.chance(0.5))
                g.children.push_back(shape(b));
            n = std::move(g);
        }
        n.attributes.push_back({property, value});
        if (r_.chance(0.4)) {
            GenNode g{"g"};
            g.attributes.push_back({"transform", transform(b)});
            sprinkle(g);
            g.children.push_back(std::move(n));
            return g;
        }
        return n;
    }

    std::string units() { return r_.chance(0.5) ? "userSpaceOnUse" : "objectBoundingBox"; }

    GenNode piece(int depth, const Box& b)
    {
        switch (r_.below(depth == 0 ? 12 : 10)) {
        case 0: return symbolUse(depth, b);
        case 1: return nestedSvg(depth, b);
        case 2: return clip(depth, b);
        case 3: return mask(depth, b);
        case 4: return pattern(depth, b);
        case 5: return marker(depth, b);
        case 6: return gradient(b);
        case 7: return filter(b);
        case 8: {
            GenNode g{"g"};
            maybeTransform(g, b, 0.7);
            sprinkle(g);
            g.children.push_back(content(depth, b));
            if (r_.chance(0.5))
                g.children.push_back(shape(b));
            return g;
        }
        case 9: return shape(b);
        case 10: return switchOf(b);
        default: return styled(b);
        }
    }

    GenNode symbolUse(int depth, const Box& b)
    {
        const std::string id = newId("s");
        const double w = r_.pick(std::array<double, 4>{24, 12, 24, 48}), h = r_.pick(std::array<double, 3>{24, 12, 24});
        GenNode symbol{"symbol", {{"id", id}, {"viewBox", "0 0 " + num(w) + " " + num(h)}}};
        if (r_.chance(0.3))
            symbol.attributes.push_back({"preserveAspectRatio", r_.pick(std::array<const char*, 4>{"none", "xMinYMin", "xMidYMid slice", "xMaxYMax meet"})});
        if (r_.chance(0.3))
            symbol.attributes.push_back({"overflow", r_.chance(0.5) ? "visible" : "hidden"});
        sprinkle(symbol);
        symbol.children.push_back(content(depth, {0, 0, w, h}));
        if (r_.chance(0.3))
            symbol.children.push_back(shape({0, 0, w, h}, true));
        defs_->children.push_back(std::move(symbol));
        GenNode use{"use", {{r_.chance(0.5) ? "href" : "xlink:href", "#" + id}}};
        if (r_.chance(0.5)) {
            use.attributes.push_back({"x", num(b.x + b.w * r_.between(-0.2, 0.4))});
            use.attributes.push_back({"y", num(b.y + b.h * r_.between(-0.2, 0.4))});
        }
        switch (r_.below(5)) {
        case 0: break; // no size
        case 1: use.attributes.push_back({"width", num(b.w * r_.between(0.3, 1.2))}); break;
        case 2: use.attributes.push_back({"height", num(b.h * r_.between(0.3, 1.2))}); break;
        case 3: use.attributes.push_back({"width", turning(b.w * 0.5)}); use.attributes.push_back({"height", turning(b.h * 0.8)}); break;
        default: use.attributes.push_back({"width", "50%"}); use.attributes.push_back({"height", "100%"});
        }
        maybeTransform(use, b, 0.4);
        sprinkle(use);
        return use;
    }

    GenNode nestedSvg(int depth, const Box& b)
    {
        GenNode svg{"svg"};
        const double w = b.w * r_.between(0.3, 1.0), h = b.h * r_.between(0.3, 1.0);
        if (r_.chance(0.7)) {
            svg.attributes.push_back({"x", num(b.x + b.w * r_.between(-0.1, 0.5))});
            svg.attributes.push_back({"y", num(b.y + b.h * r_.between(-0.1, 0.5))});
        }
        if (r_.chance(0.8))
            svg.attributes.push_back({"width", turning(w)});
        if (r_.chance(0.8))
            svg.attributes.push_back({"height", turning(h)});
        Box inner{0, 0, w, h};
        if (r_.chance(0.7)) {
            const double vw = r_.pick(std::array<double, 3>{12, 24, 6}), vh = r_.pick(std::array<double, 3>{12, 24, 6});
            svg.attributes.push_back({"viewBox", "0 0 " + num(vw) + " " + num(vh)});
            inner = {0, 0, vw, vh};
            if (r_.chance(0.4))
                svg.attributes.push_back({"preserveAspectRatio", r_.pick(std::array<const char*, 4>{"none", "xMinYMax", "xMidYMid slice", "xMaxYMin meet"})});
        }
        if (r_.chance(0.4))
            svg.attributes.push_back({"overflow", r_.chance(0.5) ? "visible" : "hidden"});
        sprinkle(svg);
        svg.children.push_back(content(depth, inner));
        return svg;
    }

    GenNode clip(int depth, const Box& b)
    {
        const std::string id = newId("c");
        const std::string u = units();
        GenNode c{"clipPath", {{"id", id}}};
        if (u == "objectBoundingBox" || r_.chance(0.5))
            c.attributes.push_back({"clipPathUnits", u});
        const Box inside = u == "objectBoundingBox" ? Box{0, 0, 1, 1} : b;
        maybeTransform(c, inside, 0.25);
        const std::size_t children = 1 + r_.below(3);
        for (std::size_t i = 0; i < children; ++i) {
            GenNode s = shape(inside);
            if (r_.chance(0.5))
                s.attributes.push_back({"clip-rule", r_.chance(0.5) ? "evenodd" : "nonzero"});
            c.children.push_back(std::move(s));
        }
        if (r_.chance(0.05))
            c.attributes.push_back({"display", "none"});
        sprinkle(c);
        defs_->children.push_back(std::move(c));
        (void)depth;
        return target(b, "clip-path", "url(#" + id + ")");
    }

    GenNode mask(int depth, const Box& b)
    {
        const std::string id = newId("k");
        GenNode m{"mask", {{"id", id}}};
        const std::string u = units(), cu = units();
        if (r_.chance(0.6))
            m.attributes.push_back({"maskUnits", u});
        if (r_.chance(0.6))
            m.attributes.push_back({"maskContentUnits", cu});
        if (r_.chance(0.4)) {
            const bool bbox = !(r_.chance(0.5) && u == "userSpaceOnUse");
            m.attributes.push_back({"x", bbox ? "-0.1" : num(b.x)});
            m.attributes.push_back({"y", bbox ? "0.1" : num(b.y)});
            m.attributes.push_back({"width", bbox ? turning(1.2) : num(b.w * 0.8)});
            m.attributes.push_back({"height", bbox ? "0.7" : num(b.h)});
        }
        const Box inside = cu == "objectBoundingBox" && hasAttribute(m, "maskContentUnits") ? Box{0, 0, 1, 1} : b;
        const std::size_t children = 1 + r_.below(2);
        for (std::size_t i = 0; i < children; ++i) {
            GenNode s = i == 0 && depth < 2 && r_.chance(0.2) ? piece(depth + 1, inside) : shape(inside);
            for (auto& a : s.attributes)
                if (a.first == "fill" && a.second != "none" && r_.chance(0.5))
                    a.second = r_.pick(std::array<const char*, 4>{"white", "#808080", "#fff", "rgba(255,255,255,0.5)"});
            m.children.push_back(std::move(s));
        }
        sprinkle(m);
        defs_->children.push_back(std::move(m));
        return target(b, "mask", "url(#" + id + ")");
    }

    static bool hasAttribute(const GenNode& n, std::string_view name)
    {
        return std::any_of(n.attributes.begin(), n.attributes.end(), [&](const auto& a) { return a.first == name; });
    }

    GenNode pattern(int depth, const Box& b)
    {
        const std::string id = newId("p");
        GenNode p{"pattern", {{"id", id}}};
        const std::string u = units();
        p.attributes.push_back({"patternUnits", u});
        const bool bbox = u == "objectBoundingBox";
        const double tw = bbox ? r_.pick(std::array<double, 4>{0.25, 0.5, 1, 0.3333333}) : r_.pick(std::array<double, 4>{4, 6, 8, 5.999999});
        p.attributes.push_back({"x", bbox ? "0" : num(r_.between(-2, 2))});
        p.attributes.push_back({"y", "0"});
        p.attributes.push_back({"width", num(tw)});
        p.attributes.push_back({"height", num(tw)});
        Box inside{0, 0, bbox ? 4 : tw, bbox ? 4 : tw};
        if (r_.chance(0.5)) {
            const double v = r_.pick(std::array<double, 3>{4, 10, 3});
            p.attributes.push_back({"viewBox", "0 0 " + num(v) + " " + num(v)});
            inside = {0, 0, v, v};
            if (r_.chance(0.3))
                p.attributes.push_back({"preserveAspectRatio", r_.pick(std::array<const char*, 3>{"none", "xMinYMin", "xMidYMid meet"})});
        } else if (bbox) {
            if (r_.chance(0.5)) {
                p.attributes.push_back({"patternContentUnits", "objectBoundingBox"});
                inside = {0, 0, tw, tw};
            } else {
                inside = {0, 0, 4, 4};
            }
        } else if (r_.chance(0.3)) {
            p.attributes.push_back({"patternContentUnits", "userSpaceOnUse"});
        }
        if (r_.chance(0.4))
            p.attributes.push_back({"patternTransform", transform(inside)});
        sprinkle(p);
        p.children.push_back(depth < 2 && r_.chance(0.2) ? piece(depth + 1, inside) : shape(inside));
        defs_->children.push_back(std::move(p));
        return target(b, "fill", "url(#" + id + ")");
    }

    GenNode marker(int depth, const Box& b)
    {
        const std::string id = newId("m");
        GenNode m{"marker", {{"id", id}}};
        const double w = r_.pick(std::array<double, 4>{3, 4, 6, 0});
        m.attributes.push_back({"markerWidth", num(w)});
        m.attributes.push_back({"markerHeight", num(r_.chance(0.7) ? w : 2)});
        m.attributes.push_back({"refX", num(r_.between(-1, 4))});
        m.attributes.push_back({"refY", num(r_.between(-1, 4))});
        if (r_.chance(0.7))
            m.attributes.push_back({"orient", r_.pick(std::array<const char*, 5>{"auto", "auto-start-reverse", "45", "0", "-90deg"})});
        if (r_.chance(0.4))
            m.attributes.push_back({"markerUnits", r_.chance(0.5) ? "userSpaceOnUse" : "strokeWidth"});
        Box inside{0, 0, std::max(w, 1.0), std::max(w, 1.0)};
        if (r_.chance(0.5)) {
            m.attributes.push_back({"viewBox", "0 0 10 10"});
            inside = {0, 0, 10, 10};
            if (r_.chance(0.4))
                m.attributes.push_back({"preserveAspectRatio", r_.pick(std::array<const char*, 3>{"none", "xMidYMid slice", "xMinYMin meet"})});
        }
        if (r_.chance(0.4))
            m.attributes.push_back({"overflow", r_.chance(0.5) ? "visible" : "hidden"});
        sprinkle(m);
        m.children.push_back(depth < 2 && r_.chance(0.15) ? marker(depth + 1, inside) : shape(inside));
        defs_->children.push_back(std::move(m));
        GenNode path{"path", {{"d", pathData(b, 0)}, {"fill", "none"}, {"stroke", color()}, {"stroke-width", num(r_.between(0.5, 2))}}};
        const auto ref = "url(#" + id + ")";
        switch (r_.below(4)) {
        case 0: path.attributes.push_back({"marker-start", ref}); break;
        case 1: path.attributes.push_back({"marker-mid", ref}); break;
        case 2: path.attributes.push_back({"marker-end", ref}); break;
        default: path.attributes.push_back({"style", "marker:" + ref});
        }
        maybeTransform(path, b, 0.3);
        sprinkle(path);
        return path;
    }

    GenNode gradient(const Box& b)
    {
        const std::string id = newId("g");
        const bool radial = r_.chance(0.5);
        GenNode g{radial ? "radialGradient" : "linearGradient", {{"id", id}}};
        const std::string u = units();
        if (u == "userSpaceOnUse" || r_.chance(0.3))
            g.attributes.push_back({"gradientUnits", u});
        const bool bbox = u == "objectBoundingBox";
        const auto at = [&](double from, double size) { return bbox ? num(r_.between(-0.2, 1.2)) : num(from + size * r_.between(-0.2, 1.2)); };
        if (radial) {
            const std::string rr = bbox ? num(r_.between(0.1, 0.7)) : num(b.w * r_.between(0.1, 0.7));
            g.attributes.push_back({"cx", at(b.x, b.w)});
            g.attributes.push_back({"cy", at(b.y, b.h)});
            g.attributes.push_back({"r", r_.chance(0.1) ? "0" : rr});
            if (r_.chance(0.3)) {
                g.attributes.push_back({"fx", at(b.x, b.w)});
                g.attributes.push_back({"fy", at(b.y, b.h)});
            }
            if (r_.chance(0.2))
                g.attributes.push_back({"fr", r_.chance(0.5) ? rr : "0"});
        } else {
            g.attributes.push_back({"x1", at(b.x, b.w)});
            g.attributes.push_back({"y1", at(b.y, b.h)});
            g.attributes.push_back({"x2", at(b.x, b.w)});
            g.attributes.push_back({"y2", at(b.y, b.h)});
        }
        if (r_.chance(0.3))
            g.attributes.push_back({"gradientTransform", transform(bbox ? Box{0, 0, 1, 1} : b)});
        if (r_.chance(0.3))
            g.attributes.push_back({"spreadMethod", r_.pick(std::array<const char*, 3>{"pad", "reflect", "repeat"})});
        const std::size_t stops = 1 + r_.below(3);
        for (std::size_t i = 0; i < stops; ++i) {
            GenNode s{"stop", {{"offset", r_.chance(0.2) ? r_.pick(std::array<const char*, 4>{"50%", "-0.2", "1.5", "0.5"}) : num(static_cast<double>(i) / std::max<std::size_t>(1, stops - 1))}, {"stop-color", color()}}};
            if (r_.chance(0.2))
                s.attributes.push_back({"stop-opacity", r_.pick(std::array<const char*, 3>{"0.5", "0", "1.5"})});
            g.children.push_back(std::move(s));
        }
        if (r_.chance(0.05))
            g.attributes.push_back({"display", "none"});
        sprinkle(g);
        defs_->children.push_back(std::move(g));
        const bool stroke = r_.chance(0.25);
        GenNode t = target(b, stroke ? "stroke" : "fill", "url(#" + id + ")", stroke);
        return t;
    }

    GenNode primitive(const Box& b, bool bbox)
    {
        switch (r_.below(10)) {
        case 0: return {"feFlood", {{"flood-color", color()}, {"flood-opacity", r_.pick(std::array<const char*, 3>{"0.5", "1", "0"})}}};
        case 1: return {"feOffset", {{"dx", num(r_.between(-3, 3))}, {"dy", num(r_.between(-3, 3))}}};
        case 2: return {"feGaussianBlur", {{"stdDeviation", r_.pick(std::array<const char*, 5>{"1", "0.5", "2 0", "0", "3"})}}};
        case 3: return {"feColorMatrix", {{"type", "saturate"}, {"values", r_.pick(std::array<const char*, 3>{"0", "0.5", "2"})}}};
        case 4: {
            GenNode t{"feComponentTransfer"};
            t.children.push_back({"feFuncA", {{"type", "linear"}, {"slope", r_.pick(std::array<const char*, 3>{"2", "0.5", "1.5"})}, {"intercept", r_.pick(std::array<const char*, 2>{"0", "0.3"})}}});
            if (r_.chance(0.5))
                t.children.push_back({"feFuncR", {{"type", r_.pick(std::array<const char*, 3>{"table", "discrete", "gamma"})}, {"tableValues", "0 1 0.5"}, {"amplitude", "2"}, {"exponent", "0.5"}}});
            return t;
        }
        case 5: return {"feComposite", {{"in2", "SourceAlpha"}, {"operator", r_.pick(std::array<const char*, 4>{"in", "out", "xor", "arithmetic"})}, {"k1", "0.5"}, {"k2", "1"}, {"k3", "0.5"}, {"k4", "0"}}};
        case 6: return {"feBlend", {{"in2", "SourceAlpha"}, {"mode", r_.pick(std::array<const char*, 4>{"multiply", "screen", "darken", "hue"})}}};
        case 7: return {"feTurbulence", {{"baseFrequency", r_.pick(std::array<const char*, 3>{"0.2", "0.05 0.3", "1e-5"})}, {"numOctaves", "2"}, {"seed", "3"}}};
        case 8: {
            GenNode l{"feDiffuseLighting", {{"surfaceScale", "2"}, {"diffuseConstant", "1"}, {"lighting-color", "white"}}};
            l.children.push_back({"feDistantLight", {{"azimuth", "45"}, {"elevation", "30"}}});
            return l;
        }
        default: {
            GenNode m{"feMerge"};
            m.children.push_back({"feMergeNode", {{"in", "SourceGraphic"}}});
            m.children.push_back({"feMergeNode", {{"in", "SourceAlpha"}}});
            (void)b;
            (void)bbox;
            return m;
        }
        }
    }

    GenNode filter(const Box& b)
    {
        const std::string id = newId("f");
        GenNode f{"filter", {{"id", id}}};
        const std::string u = units();
        if (u == "userSpaceOnUse" || r_.chance(0.3))
            f.attributes.push_back({"filterUnits", u});
        if (r_.chance(0.5)) {
            const bool bbox = u == "objectBoundingBox";
            f.attributes.push_back({"x", bbox ? "-0.2" : num(b.x - 2)});
            f.attributes.push_back({"y", bbox ? "-0.2" : num(b.y - 2)});
            f.attributes.push_back({"width", bbox ? "1.4" : num(b.w + 4)});
            f.attributes.push_back({"height", bbox ? turning(1.4) : num(b.h + 4)});
        }
        if (r_.chance(0.3))
            f.attributes.push_back({"color-interpolation-filters", r_.chance(0.5) ? "sRGB" : "linearRGB"});
        const std::size_t count = 1 + r_.below(2);
        for (std::size_t i = 0; i < count; ++i)
            f.children.push_back(primitive(b, u == "objectBoundingBox"));
        if (count > 1 && r_.chance(0.5))
            f.children.back().children.empty() ? void(f.children.push_back({"feMerge", {}, {{"feMergeNode", {{"in", "SourceGraphic"}}}, {"feMergeNode"}}})) : void();
        sprinkle(f);
        defs_->children.push_back(std::move(f));
        return target(b, "filter", "url(#" + id + ")");
    }

    GenNode switchOf(const Box& b)
    {
        GenNode s{"switch"};
        if (r_.chance(0.5))
            s.children.push_back({"x:thing", {{"xmlns:x", "urn:example:other"}}});
        s.children.push_back(shape(b));
        s.children.push_back(shape(b));
        maybeTransform(s, b, 0.3);
        return s;
    }

    // A class rule or a style attribute from the list's CSS rows.
    GenNode styled(const Box& b)
    {
        GenNode n = shape(b);
        const std::vector<Row>& rows = rowsOn(n.name, Where::css);
        if (rows.empty())
            return n;
        std::string declarations;
        for (std::size_t i = 0, count = 1 + r_.below(2); i < count; ++i) {
            const Row& row = r_.pick(rows);
            declarations += (declarations.empty() ? "" : ";") + row.name + ":" + r_.pick(row.values);
        }
        if (r_.chance(0.4)) {
            // CSS brightness() on greys and other filter functions, where colour spaces part.
            declarations += std::string(declarations.empty() ? "" : ";") + "filter:" +
                            r_.pick(std::array<const char*, 5>{"brightness(0.5)", "brightness(1.6)", "blur(1px)",
                                                               "drop-shadow(1px 1px #333)", "opacity(0.5)"});
            for (auto& a : n.attributes)
                if (a.first == "fill" && r_.chance(0.6))
                    a.second = r_.pick(std::array<const char*, 3>{"#808080", "#bbbbbb", "#444444"});
        }
        if (r_.chance(0.5)) {
            const std::string cls = newId("r");
            style_ += "." + cls + "{" + declarations + "}";
            n.attributes.push_back({"class", cls});
        } else {
            n.attributes.push_back({"style", declarations});
        }
        return n;
    }
};

void writeNode(const GenNode& n, std::string& out)
{
    out += '<';
    out += n.name;
    for (const auto& [name, value] : n.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        for (const char c : value) {
            if (c == '"')
                out += "&quot;";
            else if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else
                out += c;
        }
        out += '"';
    }
    if (n.children.empty() && n.text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const char c : n.text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    for (const GenNode& child : n.children)
        writeNode(child, out);
    out += "</";
    out += n.name;
    out += '>';
}

// The length of the number starting at `at` in path data, a point list or a transform (a
// sign, digits with one decimal point, an exponent), or 0 when none starts there.
std::size_t numberLength(std::string_view text, std::size_t at)
{
    const auto digit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    std::size_t k = at;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        ++k;
    const std::size_t mantissa = k;
    while (digit(k))
        ++k;
    if (k < text.size() && text[k] == '.' && (digit(k + 1) || k > mantissa))
        for (++k; digit(k);)
            ++k;
    if (k == mantissa || (k == mantissa + 1 && text[mantissa] == '.'))
        return 0;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        std::size_t e = k + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+'))
            ++e;
        if (digit(e)) {
            while (digit(e))
                ++e;
            k = e;
        }
    }
    return k - at;
}

// The numbers of a value rounded to whole ones; the same text when nothing changes.
std::string rounded(const std::string& value)
{
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < value.size() && std::isdigit(static_cast<unsigned char>(value[i + 1])));
        const bool afterName = i > 0 && (std::isalpha(static_cast<unsigned char>(value[i - 1])) || value[i - 1] == '#');
        if (!starts || afterName) {
            out += c;
            ++i;
            continue;
        }
        const std::size_t end = i + numberLength(value, i);
        if (value.find_first_of("eE", i) < end) {
            out += value.substr(i, end - i);
            i = end;
            continue;
        }
        double v = 0;
        std::from_chars(value.data() + i, value.data() + end, v);
        // A number run together with the last one (".5.5") stays apart from it rounded.
        if (!out.empty() && (std::isdigit(static_cast<unsigned char>(out.back())) || out.back() == '.'))
            out += ' ';
        out += num(std::round(v));
        i = end;
    }
    return out;
}

// A number as a minifier or an exporter may write it: without its leading zero (".5",
// "-.25"), or in exponent form ("1.2e1", "5E-2") when it is not a flag's 0 or 1.
std::string packedNumber(std::string_view number, Rng& r)
{
    // From the digits as written, so the value stays the same to the last digit.
    const bool negative = number.front() == '-';
    std::string digits(number.substr(number.front() == '-' || number.front() == '+' ? 1 : 0));
    if (digits.find_first_of("eE") != std::string::npos)
        return (negative ? "-" : "") + digits;
    const std::size_t point = std::min(digits.find('.'), digits.size());
    std::string all = digits.substr(0, point) + (point < digits.size() ? digits.substr(point + 1) : "");
    const std::size_t lead = all.find_first_not_of('0');
    const long exponent = static_cast<long>(point) - 1 - static_cast<long>(lead);
    if (lead != std::string::npos && (exponent >= 1 || exponent <= -2) && r.chance(0.3)) {
        all = all.substr(lead);
        while (all.size() > 1 && all.back() == '0')
            all.pop_back();
        return (negative ? "-" : "") + all.substr(0, 1) + (all.size() > 1 ? "." + all.substr(1) : "") +
               (r.chance(0.3) ? "E" : "e") + std::to_string(exponent);
    }
    if (digits.rfind("0.", 0) == 0 && r.chance(0.8))
        digits.erase(0, 1);
    return (negative ? "-" : "") + digits;
}

// The numbers of path data, a point list, a transform or a view box written as tools pack
// them: `runTogether`, as minifiers do (no separator where the next number's sign or second
// decimal point ends the last one: "19.25.8", "-100-100", ".5.5"), else spread out as
// editors do (commas between pairs, spaces and line breaks around commands).
std::string packedNumbers(std::string_view value, bool runTogether, Rng& r)
{
    std::string out, last;
    std::size_t i = 0;
    bool separated = false; // a separator stands between the last number and what follows
    while (i < value.size()) {
        const char c = value[i];
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            separated = true;
            ++i;
            continue;
        }
        const std::size_t length = numberLength(value, i);
        if (length == 0) {
            // A command letter, a function name or a parenthesis: what stood around it goes.
            if (!runTogether && separated && !out.empty())
                out += ' ';
            if (!runTogether && std::isalpha(static_cast<unsigned char>(c)) && !out.empty() && out.back() != ' ' &&
                out.back() != '(' && !std::isalpha(static_cast<unsigned char>(out.back())))
                out += ' ';
            out += c;
            if (!runTogether && c == ')' && i + 1 < value.size())
                out += ' ';
            last.clear();
            separated = false;
            ++i;
            continue;
        }
        const std::string number = packedNumber(value.substr(i, length), r);
        if (!last.empty()) {
            const bool ends = number.front() == '-' ||
                              (number.front() == '.' && last.find_first_of(".eE") != std::string::npos);
            if (runTogether)
                out += ends ? "" : r.chance(0.5) ? "," : " ";
            else
                out += r.chance(0.1) ? "\n\t" : r.chance(0.5) ? "," : " ";
        } else if (!runTogether && !out.empty() && std::isalpha(static_cast<unsigned char>(out.back())) &&
                   out.back() != 'e' && r.chance(0.7)) {
            out += ' ';
        }
        out += number;
        last = number;
        separated = false;
        i += length;
    }
    return out;
}

// Packs the numbers of every attribute that holds path data, points, transforms or a view
// box, as one tool would write the whole file.
void packDocument(GenNode& n, bool runTogether, Rng& r)
{
    static constexpr std::array<std::string_view, 6> kNumbered{"d", "points", "transform", "gradientTransform",
                                                               "patternTransform", "viewBox"};
    for (auto& [name, value] : n.attributes)
        if (std::find(kNumbered.begin(), kNumbered.end(), name) != kNumbered.end())
            value = packedNumbers(value, runTogether, r);
    for (GenNode& child : n.children)
        packDocument(child, runTogether, r);
}

} // namespace

std::string GenNode::write() const
{
    std::string out;
    writeNode(*this, out);
    return out;
}

std::size_t GenNode::weight() const
{
    std::size_t total = 1 + attributes.size();
    for (const GenNode& c : children)
        total += c.weight();
    return total;
}

GenNode generateRouteDocument(std::uint64_t seed, std::uint64_t index)
{
    Rng mix(seed * 0x100000001b3ull + index);
    Composer composer(mix.next());
    GenNode document = composer.document();
    // Numbers packed by their own random numbers, so the composition stays as it was.
    Rng packing(mix.next());
    if (packing.chance(0.3))
        packDocument(document, packing.chance(0.6), packing);
    return document;
}

std::vector<GenNode> reductionsOf(const GenNode& document)
{
    std::vector<GenNode> out;
    std::vector<std::vector<std::size_t>> all = elementPaths(document);
    // Elements dropped, the outermost first.
    for (const auto& path : all) {
        GenNode copy = document;
        std::vector<std::size_t> parentPath(path.begin(), path.end() - 1);
        GenNode& parent = nodeAt(copy, parentPath);
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(path.back()));
        out.push_back(std::move(copy));
    }
    // Elements replaced by their children.
    for (const auto& path : all) {
        GenNode copy = document;
        std::vector<std::size_t> parentPath(path.begin(), path.end() - 1);
        GenNode& parent = nodeAt(copy, parentPath);
        GenNode taken = std::move(parent.children[path.back()]);
        if (taken.children.empty())
            continue;
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(path.back()));
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(path.back()),
                               std::make_move_iterator(taken.children.begin()), std::make_move_iterator(taken.children.end()));
        out.push_back(std::move(copy));
    }
    all.insert(all.begin(), std::vector<std::size_t>{});
    // Attributes dropped (never the root's namespace), then numbers rounded.
    for (const auto& path : all) {
        const GenNode& n = nodeAt(document, path);
        for (std::size_t a = 0; a < n.attributes.size(); ++a) {
            if (n.attributes[a].first.rfind("xmlns", 0) == 0)
                continue;
            GenNode copy = document;
            GenNode& m = nodeAt(copy, path);
            m.attributes.erase(m.attributes.begin() + static_cast<std::ptrdiff_t>(a));
            out.push_back(std::move(copy));
        }
    }
    for (const auto& path : all) {
        const GenNode& n = nodeAt(document, path);
        for (std::size_t a = 0; a < n.attributes.size(); ++a) {
            const std::string simpler = rounded(n.attributes[a].second);
            if (simpler == n.attributes[a].second)
                continue;
            GenNode copy = document;
            nodeAt(copy, path).attributes[a].second = simpler;
            out.push_back(std::move(copy));
        }
    }
    return out;
}

GenNode shrinkDocument(GenNode document,
                       const std::function<std::vector<bool>(const std::vector<GenNode>&)>& stillFails,
                       std::size_t chunk)
{
    return shrinkByReductions<GenNode>(std::move(document), reductionsOf, stillFails, chunk);
}

} // namespace norv::test

/*
 * Generates SVG documents from a seed, written in the manner of several editors, and shrinks a
 * failing one to a smaller one. generateEditorDocument() hands a seed to a Composer, which picks a
 * flavour and builds a node tree; shapes are placed in root units and written through the inverse
 * of their groups' transforms. Along the way they add gradients to the defs and rules to the
 * sheet, so both join the root after the body is composed. Random choices come from one sequence,
 * so an added or removed draw changes what follows it. editorReductions() lists one-step cuts and
 * shrinkEditorDocument() repeats them while the caller's check still fails.
 */
#include "editor_document_generator.h"
#include "node_paths.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace norv::test {

namespace {

// Indexed by the value of EditorFamily, so the names must stand in the order of the enum. A
// missing name would still compile and leave an empty one at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(EditorFamily::count)> kFamilyNames = {
    "metadata",   "styleAttributes", "attributeConflicts", "classSheets", "important",      "currentColor",
    "compactNumbers", "nestedTransforms", "farContent",     "gradients",   "patterns",       "nestedDefs",
    "hiddenLayers", "leftovers",     "foreignElements",    "paintFallbacks", "units",        "paintOrder",
    "colorForms", "clones"};

constexpr std::string_view kSVG = "http://www.w3.org/2000/svg";
// An element bound to this namespace is not SVG, so a reader must not draw it even when its local
// name is path or rect.
constexpr std::string_view kForeign = "http://example.com/editor-data";

// splitmix64: a fixed sequence from a seed, the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        // The state moves on by an odd constant, so it runs through all 64-bit values before it
        // repeats; the lines below only scramble a copy of it.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Zero gives 0 without drawing a number, so the sequence does not advance in that case.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1. Hence
    // chance(0) is never true and chance(1) always is, and either one still uses up a number.
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    double between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& from) { return from[below(N)]; }
    // The vector must not be empty: below(0) answers 0, which would then index a missing element.
    template <class T>
    const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }

private:
    std::uint64_t state_;
};

// ---- numbers --------------------------------------------------------------------------------

// How a document writes its numbers: compact lists leave out every separator the grammar
// lets them (before a sign, before a second decimal point) and drop leading zeros.
struct NumberStyle {
    bool compact = false;
    // compose() sets this only together with compact.
    bool exponents = false; // now and then 1.5e1 for 15
    bool commas = false;    // Inkscape's "x,y" pairs
};

// Locale-free, at most `decimals` decimals, no negative zero.
std::string plain(double v, int decimals)
{
    // Rounding happens before the text is made, and to_chars then writes the shortest text that
    // reads back as the same value. With three decimals 2.4996 gives 2.5, without trailing zeros.
    const double scale = std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
    // Negative zero equals zero, so -0.0004 with three decimals, which rounds to -0, comes out as
    // a bare 0.
    if (v == 0)
        return "0";
    char buffer[48];
    // Without a format argument to_chars takes the shorter of fixed and scientific notation, so a
    // very small value such as 0.0001 comes out as 1e-04.
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, done.ptr);
}

class NumberWriter {
public:
    // The generator is held by reference: writing a number in a style with exponents advances the
    // composer's own sequence.
    NumberWriter(Rng& r, NumberStyle style) : r_(r), style_(style) {}

    std::string one(double v, int decimals = 3)
    {
        // The rounded text is decided first and only respelled afterwards. Each respelling keeps
        // the value to the requested decimals.
        std::string text = plain(v, decimals);
        if (style_.exponents && r_.chance(0.15) && std::abs(v) >= 10 && text.find('.') == std::string::npos &&
            text.back() == '0') {
            // 150 as 15e1, 1000 as 1e3
            int exponent = 0;
            while (text.size() > 1 && text.back() == '0')
                text.pop_back(), ++exponent;
            text += (r_.chance(0.5) ? "e" : "E") + std::to_string(exponent);
        } else if (style_.exponents && r_.chance(0.1) && std::abs(v) < 1 && v != 0 && decimals >= 2) {
            // Two decimals fewer after multiplying by 100 keep the same precision: 0.123 with
            // three decimals becomes 12.3e-2.
            text = plain(v * 100, decimals - 2) + "e-2";
        }
        if (style_.compact) {
            // Only the zero before the point goes: 0.5 becomes .5 and -0.5 becomes -.5, which the
            // SVG number grammar accepts.
            if (text.rfind("0.", 0) == 0)
                text.erase(0, 1);
            else if (text.rfind("-0.", 0) == 0)
                text.erase(1, 1);
        }
        return text;
    }

    // Numbers joined as the style joins them.
    std::string list(const std::vector<double>& values, int decimals = 3)
    {
        std::string out;
        std::string previous;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string text = one(values[i], decimals);
            if (i > 0) {
                const bool signStarts = text.front() == '-';
                // A point starts a new number only if the previous one cannot take it in, because
                // it already has a point or an exponent. After 1.5 the value .25 may follow
                // directly as 1.5.25, but after 10 it needs a space or it would read as 10.25.
                const bool pointStarts = text.front() == '.' && (previous.find('.') != std::string::npos ||
                                                                 previous.find_first_of("eE") != std::string::npos);
                // Commas go before odd positions, so 1 2 3 4 is written as 1,2 3,4. A compact list
                // drops the separator where a sign or point already parts the numbers: 1.5, 0.25
                // and -3 give 1.5.25-3.
                if (!(style_.compact && (signStarts || pointStarts)))
                    out += style_.commas && (i % 2 == 1) ? "," : " ";
            }
            out += text;
            previous = text;
        }
        return out;
    }

    const NumberStyle& style() const { return style_; }

private:
    Rng& r_;
    NumberStyle style_;
};

// ---- geometry ---------------------------------------------------------------------------------

// [a c e; b d f], as an SVG matrix.
struct Mat {
    // The defaults are the identity, so a Mat made without values leaves points where they are.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // The product applies o first and this matrix second, which is the order SVG gives to nested
    // groups and to functions in a transform list.
    Mat operator*(const Mat& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                b * o.e + d * o.f + f};
    }
    std::pair<double, double> apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    double det() const { return a * d - b * c; }
    // Divides by the determinant, so the matrix must not be singular. The transforms composed
    // below are shifts, turns, flips, skews and scales well away from zero, which have inverses.
    Mat inverse() const
    {
        const double k = det();
        return {d / k, -b / k, -c / k, a / k, (c * f - d * e) / k, (b * e - a * f) / k};
    }
    // A quarter turn does not count, although it maps rectangles to rectangles, since its b and c
    // are not zero.
    bool axisAligned() const { return std::abs(b) < 1e-12 && std::abs(c) < 1e-12; }
    // Axis-aligned with equal scales: circles stay circles.
    bool uniform() const { return axisAligned() && std::abs(std::abs(a) - std::abs(d)) < 1e-9; }
};

struct Box {
    double x = 0, y = 0, w = 16, h = 16;
};

// One path command with absolute numbers.
struct Cmd {
    char kind; // M L C Q A Z
    // Coordinates come in x, y pairs with the end point last, which pathText() relies on for
    // relative numbers and the current point. Empty for Z.
    std::vector<double> v;
};

// ---- the document -------------------------------------------------------------------------------

enum class Flavour { inkscape, illustrator, symbolic, breeze };

// A rule of the class sheet being composed.
struct Rule {
    std::string selector;
    // Held without the closing semicolon, which sheetText() adds.
    std::vector<std::string> declarations;
};

// What a shape's selectors can name: its element name, id, classes and its ancestors'.
struct Target {
    std::string element;
    std::string id;
    std::vector<std::string> classes;
    std::vector<std::string> ancestorIds;     // nearest first
    std::vector<std::string> ancestorClasses; // of any ancestor
    bool inGroup = false;
};

// Selector specificity (ids, classes, types).
using Specificity = std::array<int, 3>;

// Strongly different colours, so that a wrong one shows.
constexpr std::array<std::string_view, 12> kColours = {"#cc3333", "#3366cc", "#33aa55", "#e0a030", "#7744aa",
                                                      "#232629", "#3daee9", "#555761", "#f27935", "#68b723",
                                                      "#ffffff", "#0d52bf"};
// Colours written where the cascade must not take them.
constexpr std::array<std::string_view, 3> kDecoys = {"#ff00ff", "#00ff00", "#ffff00"};

// Declarations meant to leave these shapes as they are: text properties on elements without text,
// or properties at their initial value such as isolation:auto. They test that a reader passes over
// them.
constexpr std::array<std::string_view, 22> kLeftovers = {
    "enable-background:accumulate", "block-progression:tb", "text-indent:0pt", "font-size:xx-small",
    "writing-mode:lr-tb", "marker:none", "overflow:visible", "color-interpolation-filters:linearRGB",
    "-inkscape-font-specification:Sans", "font-variation-settings:normal", "line-height:125%",
    "letter-spacing:0px", "text-transform:none", "isolation:auto", "mix-blend-mode:normal",
    "solid-color:#000000", "solid-opacity:1", "vector-effect:none", "-inkscape-stroke:none",
    "shape-rendering:auto", "text-decoration:none", "font-family:Sans"};

// Builds one document; the members are scratch state for that single compose() call, so a second
// document needs a new Composer. Nodes are returned by value, while gradients, patterns and sheet
// rules are side products collected in defs_ and rules_.
class Composer {
public:
    Composer(std::uint64_t seed, const EditorOptions& options) : r_(seed), o_(options) {}

    EditorDocument compose()
    {
        // The flavour comes first because nearly everything after it, from number style to ids and
        // class names, depends on it.
        flavour_ = r_.pick(std::array<Flavour, 4>{Flavour::inkscape, Flavour::illustrator, Flavour::symbolic,
                                                  Flavour::breeze});
        NumberStyle style;
        // Exponents appear only in compact documents and comma pairs only in others, so the two
        // styles do not mix.
        style.compact = has(EditorFamily::compactNumbers) && r_.chance(0.7);
        style.exponents = style.compact && r_.chance(0.5);
        style.commas = !style.compact && flavour_ == Flavour::inkscape && r_.chance(0.7);
        numbers_ = NumberStyle(style);
        // The doubled 16 makes it half of the draws.
        size_ = r_.pick(std::array<double, 4>{16, 16, 24, 48});
        view_ = {0, 0, size_, size_};
        if (r_.chance(0.15)) // a view box away from the origin
            view_.x = view_.y = style.compact ? -0.5 : -size_ / 2;
        // Exactly -0.5 can be tested because it was assigned as that literal, and no size gives it
        // by halving. A 16 unit icon then has the box -0.5 -0.5 17 17, shown at a width of 16. A
        // style that is not compact gets -8 -8 16 16 instead.
        if (view_.x == -0.5)
            view_.w = view_.h = size_ + 1;

        EditorDocument doc;
        doc.prolog = prolog();
        EditorNode root = rootElement();
        EditorNode defs{"defs", {}};
        if (metadata())
            defs.attributes.push_back({"id", id("defs")});
        // Points at a local variable, which gradient(), pattern() and foreignElement() add to. It
        // must not be used after defs has been moved into the root further down, so the body has
        // to be complete by then.
        defs_ = &defs;
        // Kept apart from the root because the sheet and the defs are written ahead of the shapes,
        // yet are known only once the shapes exist.
        std::vector<EditorNode> body;
        if (metadata()) {
            body.push_back(namedView());
            body.push_back(metadataBlock());
        }
        // Layers, each with its shapes.
        const int layers = 1 + static_cast<int>(r_.below(2));
        // Between minShapes and maxShapes, both included. maxShapes must not be below minShapes,
        // which generateEditorDocument() ensures. Groups may add a sibling shape beyond this
        // number.
        int shapesLeft = o_.minShapes + static_cast<int>(r_.below(static_cast<std::size_t>(o_.maxShapes - o_.minShapes + 1)));
        for (int l = 0; l < layers; ++l) {
            // The last layer takes what is left and an earlier one takes half, at least one: five
            // shapes in two layers give 2 and 3. With a single shape the first layer uses it up
            // and the loop ends without a second layer.
            const int count = l + 1 == layers ? shapesLeft : std::max(1, shapesLeft / 2);
            shapesLeft -= count;
            body.push_back(layer(l, count));
            if (shapesLeft <= 0)
                break;
        }
        if (has(EditorFamily::hiddenLayers) && r_.chance(0.4))
            body.push_back(hiddenLayer());
        if (has(EditorFamily::foreignElements) && r_.chance(0.5))
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(r_.below(body.size() + 1)), foreignElement());

        if (!rules_.empty()) {
            EditorNode sheet{"style", {}};
            if (flavour_ != Flavour::symbolic)
                sheet.attributes.push_back({"type", "text/css"});
            if (flavour_ == Flavour::breeze)
                sheet.attributes.push_back({"id", "current-color-scheme"});
            // The text is made now because the shapes, the hidden layer and the clones have had
            // their chance to add rules.
            sheet.text = sheetText();
            // Illustrator writes the sheet first; Inkscape inside defs.
            if (flavour_ == Flavour::inkscape && r_.chance(0.5))
                defs.children.insert(defs.children.begin(), std::move(sheet));
            else
                root.children.push_back(std::move(sheet));
        }
        // Empty defs are written only for the inkscape flavour with metadata; otherwise they are
        // left out.
        if (!defs.children.empty() || (metadata() && flavour_ == Flavour::inkscape))
            root.children.push_back(std::move(defs));
        for (EditorNode& n : body)
            root.children.push_back(std::move(n));
        doc.root = std::move(root);
        const bool external = flavour_ == Flavour::illustrator && metadata();
        // The doctype is added to the prolog after the XML declaration and comments, since it must
        // stand between the declaration and the root element. The internal subset in brackets
        // appears only when there are defaults to declare.
        if (external || !doctypeDefaults_.empty())
            doc.prolog += std::string("<!DOCTYPE svg") +
                          (external ? " PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"" : "") +
                          (doctypeDefaults_.empty() ? "" : " [\n" + doctypeDefaults_ + "]") + ">\n";
        return doc;
    }

private:
    Rng r_;
    EditorOptions o_;
    Flavour flavour_ = Flavour::inkscape;
    NumberStyle numbers_;
    double size_ = 16;
    // The visible area in root units, the space in which placement() puts shapes.
    Box view_;
    EditorNode* defs_ = nullptr;
    // In sheet order, which matters: between rules of equal specificity the later one wins.
    std::vector<Rule> rules_;
    // One running number per stem, used for ids and for class names.
    std::map<std::string, int> counters_;
    std::string doctypeDefaults_;
    std::string reservedForeign_; // an element name the doctype makes foreign, used by no other shape
    std::string rootColour_;
    bool svgPrefix_ = false; // the root binds svg: to the SVG namespace
    // Only grows, so ids made from it do not repeat within a document.
    int nextId_ = 3800;

    bool has(EditorFamily f) const { return o_.families.has(f); }
    bool metadata() const { return has(EditorFamily::metadata); }
    NumberWriter numbers() { return NumberWriter(r_, numbers_); }

    // The illustrator flavour counts per stem, giving path_1_ and path_2_. The others share one
    // number that rises by 1 to 40 at each call, so the number alone already tells ids apart.
    std::string id(const std::string& stem)
    {
        if (flavour_ == Flavour::illustrator)
            return stem + "_" + std::to_string(++counters_[stem]) + "_";
        return stem + std::to_string(nextId_ += 1 + static_cast<int>(r_.below(40)));
    }

    std::string prolog()
    {
        switch (flavour_) {
        case Flavour::inkscape:
            return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                   "<!-- Created with Inkscape (http://www.inkscape.org/) -->\n\n";
        case Flavour::illustrator:
            return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<!-- Generator: Adobe Illustrator 19.0.0, SVG Export Plug-In . SVG Version: 6.00 Build 0)  -->\n";
        case Flavour::symbolic:
            // An empty prolog is valid: a document without an XML declaration is read as UTF-8.
            return "";
        case Flavour::breeze:
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        }
        return {};
    }

    std::string colour()
    {
        const std::string hex(r_.pick(kColours));
        if (!has(EditorFamily::colorForms) || r_.chance(0.5))
            return flavour_ == Flavour::illustrator ? upper(hex) : hex;
        // Two hex digits per channel: #cc3333 becomes rgb(204,51,51).
        const int red = std::stoi(hex.substr(1, 2), nullptr, 16), green = std::stoi(hex.substr(3, 2), nullptr, 16),
                  blue = std::stoi(hex.substr(5, 2), nullptr, 16);
        // The first two forms respell the colour picked above. The named and three-digit forms are
        // picks of their own and have nothing to do with it.
        switch (r_.below(4)) {
        case 0: return upper(hex);
        case 1: return "rgb(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + ")";
        case 2: return r_.pick(std::array<const char*, 6>{"red", "navy", "teal", "orange", "purple", "Gray"});
        default: return r_.pick(std::array<const char*, 4>{"#c33", "#36C", "#3a5", "#fff"});
        }
    }

    static std::string upper(std::string s)
    {
        // Touches only the letters a to f, so it suits hex colours and not general text.
        for (char& c : s)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    std::string length(double v)
    {
        if (has(EditorFamily::units) && r_.chance(0.3)) {
            // The divisor is the number of CSS pixels in a millimetre, so a length of 1 is written
            // as 0.26458mm and still renders as 1.
            if (r_.chance(0.25))
                return plain(v / 3.7795275591, 5) + "mm";
            return plain(v, 5) + "px";
        }
        // Only a length without a unit goes through the number style; the two forms above stay
        // plainly written.
        return numbers().one(v, flavour_ == Flavour::inkscape ? 7 : 3);
    }

    EditorNode rootElement()
    {
        EditorNode root{"svg", {}};
        auto& a = root.attributes;
        // These prefixes must be bound here if they are used below, since an unbound prefix makes
        // the XML ill-formed under namespaces. svgPrefix_ records the binding so that
        // foreignElement() knows whether it may write svg:rect.
        if (metadata() || flavour_ == Flavour::inkscape) {
            a.push_back({"xmlns:dc", "http://purl.org/dc/elements/1.1/"});
            a.push_back({"xmlns:cc", "http://creativecommons.org/ns#"});
            a.push_back({"xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"});
            a.push_back({"xmlns:svg", std::string(kSVG)});
            svgPrefix_ = true;
        }
        a.push_back({"xmlns", std::string(kSVG)});
        // Chained gradients and clones refer through xlink:href, so the prefix is declared
        // whenever either family is on, whatever the flavour.
        if (flavour_ != Flavour::symbolic || has(EditorFamily::gradients) || has(EditorFamily::clones) || r_.chance(0.3))
            a.push_back({"xmlns:xlink", "http://www.w3.org/1999/xlink"});
        if (metadata()) {
            a.push_back({"xmlns:sodipodi", "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"});
            a.push_back({"xmlns:inkscape", "http://www.inkscape.org/namespaces/inkscape"});
        }
        const bool px = has(EditorFamily::units) && (flavour_ == Flavour::illustrator || r_.chance(0.2));
        const std::string w = plain(size_, 3) + (px ? "px" : ""), h = w;
        // The view box may be left out only at the origin and only in the inkscape flavour.
        // Without one a user unit is a pixel starting at 0,0, so 0 0 16 16 on a 16 pixel icon says
        // nothing new.
        const bool viewBox = view_.x != 0 || flavour_ != Flavour::inkscape || r_.chance(0.6);
        if (flavour_ == Flavour::illustrator) {
            a.push_back({"version", "1.1"});
            a.push_back({"id", "Layer_1"});
            a.push_back({"x", has(EditorFamily::units) ? "0px" : "0"});
            a.push_back({"y", has(EditorFamily::units) ? "0px" : "0"});
        }
        a.push_back({"width", w});
        a.push_back({"height", h});
        if (viewBox)
            a.push_back({"viewBox", numbers().list({view_.x, view_.y, view_.w, view_.h})});
        if (flavour_ == Flavour::illustrator && has(EditorFamily::leftovers)) {
            if (r_.chance(0.5))
                a.push_back({"enable-background", "new 0 0 " + plain(size_, 3) + " " + plain(size_, 3)});
            else
                a.push_back({"style", "enable-background:new 0 0 " + plain(size_, 3) + " " + plain(size_, 3) + ";"});
            a.push_back({"xml:space", "preserve"});
        }
        if (metadata() && flavour_ != Flavour::illustrator) {
            // Takes the current number without advancing it; ids made later carry higher ones.
            a.push_back({"id", "svg" + std::to_string(nextId_)});
            a.push_back({"version", "1.1"});
            a.push_back({"inkscape:version", "0.92.4 (5da689c313, 2019-01-14)"});
            a.push_back({"sodipodi:docname", "icon.svg"});
        }
        if (has(EditorFamily::currentColor) && r_.chance(0.25)) {
            // A currentColor paint that finds no nearer color resolves to this value.
            rootColour_ = colour();
            a.push_back({"color", rootColour_});
        }
        return root;
    }

    // Uses the sodipodi and inkscape prefixes, so it may only be called when metadata is on, as
    // rootElement() binds them under that condition.
    EditorNode namedView()
    {
        EditorNode v{"sodipodi:namedview",
                     {{"id", "base"}, {"pagecolor", "#ffffff"}, {"bordercolor", "#666666"}, {"borderopacity", "1.0"},
                      {"inkscape:pageopacity", "0.0"}, {"inkscape:pageshadow", "2"}, {"inkscape:zoom", "22.627417"},
                      {"inkscape:cx", plain(size_ / 2, 3)}, {"inkscape:cy", plain(size_ / 2, 3)},
                      {"inkscape:document-units", "px"}, {"inkscape:current-layer", "layer1"},
                      {"showgrid", "true"}, {"inkscape:window-width", "1600"}, {"inkscape:window-height", "876"},
                      {"inkscape:window-maximized", "1"}}};
        v.children.push_back({"inkscape:grid", {{"type", "xygrid"}, {"id", id("grid")}, {"empspacing", "5"}}});
        if (has(EditorFamily::foreignElements) && r_.chance(0.5))
            v.children.push_back({"sodipodi:guide", {{"position", "8,8"}, {"orientation", "0,1"}, {"id", id("guide")}}});
        return v;
    }

    EditorNode metadataBlock()
    {
        EditorNode work{"cc:Work", {{"rdf:about", ""}}};
        work.children.push_back({"dc:format", {}, {}, "image/svg+xml"});
        work.children.push_back({"dc:type", {{"rdf:resource", "http://purl.org/dc/dcmitype/StillImage"}}});
        // An empty text makes writeNode() write the title as a self-closed element.
        work.children.push_back({"dc:title", {}, {}, r_.chance(0.5) ? "" : "icon"});
        EditorNode rdf{"rdf:RDF", {}};
        rdf.children.push_back(std::move(work));
        EditorNode m{"metadata", {{"id", id("metadata")}}};
        m.children.push_back(std::move(rdf));
        return m;
    }

    // ---- transforms

    // A transform of one or two functions; `m` becomes its matrix.
    std::string transform(Mat& m, const Box& around)
    {
        // The text and the matrix are built side by side, case by case, and must describe the same
        // mapping: the caller places shapes with the inverse of m, so a mismatch would move them
        // off their intended box.
        auto n = numbers();
        const double cx = around.x + around.w / 2, cy = around.y + around.h / 2;
        std::string text;
        const std::size_t functions = 1 + (r_.chance(0.3) ? 1 : 0);
        // The caller's matrix is overwritten, not added to.
        m = {};
        for (std::size_t i = 0; i < functions; ++i) {
            Mat step;
            std::string written;
            switch (r_.below(8)) {
            case 0:
            case 1: {
                // The shift grows with the icon, at most 3 units at size 16 and 9 at size 48.
                const double tx = r_.between(-3, 3) * size_ / 16, ty = r_.between(-3, 3) * size_ / 16;
                step = {1, 0, 0, 1, tx, ty};
                written = "translate(" + n.list({tx, ty}) + ")";
                break;
            }
            case 2: { // a scale about the centre, written as a matrix
                const double s = r_.between(0.7, 1.3);
                // The offset keeps the centre still. With s = 0.8 and cx = 8 it is 1.6, and 0.8 *
                // 8 + 1.6 is 8 again.
                step = {s, 0, 0, s, cx - s * cx, cy - s * cy};
                // Seven decimals instead of three, since the factors get multiplied by
                // coordinates, which may be large in far content.
                written = "matrix(" + n.list({step.a, step.b, step.c, step.d, step.e, step.f}, 7) + ")";
                break;
            }
            case 3: { // a flip
                const bool x = r_.chance(0.5);
                step = x ? Mat{-1, 0, 0, 1, 2 * cx, 0} : Mat{1, 0, 0, -1, 0, 2 * cy};
                // The vertical flip is written as two functions: y becomes -(y - 2 * cy), which is
                // 2 * cy - y, the same as the matrix set above.
                written = x ? "matrix(" + n.list({-1, 0, 0, 1, 2 * cx, 0}) + ")"
                            : "scale(" + n.list({1, -1}) + ") translate(" + n.list({0, -2 * cy}) + ")";
                if (!x)
                    step = Mat{1, 0, 0, -1, 0, 0} * Mat{1, 0, 0, 1, 0, -2 * cy};
                break;
            }
            case 4: {
                const double deg = r_.pick(std::array<double, 5>{90, -90, 45, 30, -15});
                const double rad = deg * 3.14159265358979323846 / 180, k = std::cos(rad), s = std::sin(rad);
                // Read from the right: move the centre to the origin, turn, move back. This is
                // what rotate with three arguments means in SVG.
                step = Mat{1, 0, 0, 1, cx, cy} * Mat{k, s, -s, k, 0, 0} * Mat{1, 0, 0, 1, -cx, -cy};
                written = "rotate(" + n.list({deg, cx, cy}) + ")";
                break;
            }
            case 5: { // an uneven scale, as editors write a stretched group
                const double sx = r_.between(0.8, 1.25), sy = r_.between(0.8, 1.25);
                step = {sx, 0, 0, sy, cx - sx * cx, cy - sy * cy};
                written = "matrix(" + n.list({sx, 0, 0, sy, step.e, step.f}, 7) + ")";
                break;
            }
            case 6: { // a small skew about the centre
                const double deg = r_.between(-15, 15), t = std::tan(deg * 3.14159265358979323846 / 180);
                // The skew moves x by t * y and the shift takes t * cy off again, so points at the
                // height of the centre stay where they are.
                step = Mat{1, 0, 0, 1, -t * cy, 0} * Mat{1, 0, t, 1, 0, 0};
                written = "translate(" + n.list({-t * cy, 0}) + ") skewX(" + n.one(deg) + ")";
                break;
            }
            default: { // Inkscape's way: a full matrix of a turn and a scale
                const double s = r_.between(0.8, 1.2), rad = r_.between(-0.6, 0.6);
                const double k = s * std::cos(rad), q = s * std::sin(rad);
                step = Mat{1, 0, 0, 1, cx, cy} * Mat{k, q, -q, k, 0, 0} * Mat{1, 0, 0, 1, -cx, -cy};
                written = "matrix(" + n.list({step.a, step.b, step.c, step.d, step.e, step.f}, 7) + ")";
                break;
            }
            }
            // Multiplied in the order the text is written, so the last function applies to the
            // shape first, as in SVG.
            m = m * step;
            text += (text.empty() ? "" : " ") + written;
        }
        return text;
    }

    // ---- layers

    EditorNode layerGroup(int index)
    {
        EditorNode g{"g", {}};
        if (flavour_ == Flavour::inkscape && metadata()) {
            g.attributes.push_back({"inkscape:label", "Layer " + std::to_string(index + 1)});
            g.attributes.push_back({"inkscape:groupmode", "layer"});
            g.attributes.push_back({"id", "layer" + std::to_string(index + 1)});
        } else if (flavour_ == Flavour::illustrator) {
            // The first layer gets a longer form of id, because Layer_1 is already the id of the
            // root in this flavour.
            g.attributes.push_back({"id", index == 0 ? "Layer_1_1_" : "Layer_" + std::to_string(index + 1)});
        } else if (metadata()) {
            g.attributes.push_back({"id", id("g")});
        }
        return g;
    }

    EditorNode layer(int index, int shapes)
    {
        EditorNode g = layerGroup(index);
        Mat m;
        if (has(EditorFamily::farContent) && r_.chance(0.5)) {
            auto n = numbers();
            if (r_.chance(0.6)) {
                // The content sits far below the view and the layer lifts it back. At size 16 dy
                // is -1036.3622, so a shape meant for y = 8 is written at y = 1044.3622.
                const double dy = -(1052.3622 - size_);
                m = {1, 0, 0, 1, 0, dy};
                g.attributes.push_back({"transform", "translate(" + n.list({0, dy}, 7) + ")"});
            } else {
                // The two scales differ slightly, by more than uniform() allows, so a circle in
                // such a layer is written as an ellipse.
                m = {1.093343, 0, 0, 1.0933518, -12.3, -1128.5694};
                g.attributes.push_back({"transform", "matrix(" + n.list({m.a, m.b, m.c, m.d, m.e, m.f}, 7) + ")"});
            }
        }
        Target where;
        // Shapes can then be selected through the id of their layer.
        if (const std::string* i = g.attribute("id"))
            where.ancestorIds.push_back(*i);
        where.inGroup = true;
        for (int s = 0; s < shapes; ++s)
            g.children.push_back(shapeWithGroups(m, where, 0));
        if (has(EditorFamily::clones) && r_.chance(0.4))
            clone(g);
        return g;
    }

    // A clone of one of the layer's own shapes, moved a little, with a paint of its own that
    // the shape takes where it sets none.
    void clone(EditorNode& layer)
    {
        std::vector<const EditorNode*> shapes;
        // Only the layer's direct children with an id qualify; shapes inside nested groups are not
        // cloned.
        for (const EditorNode& c : layer.children)
            if (c.name != "g" && c.attribute("id"))
                shapes.push_back(&c);
        if (shapes.empty())
            return;
        // Copied as a string, because the pointers gathered above go stale once the new element is
        // added to the same layer.
        const std::string target = *r_.pick(shapes)->attribute("id");
        auto n = numbers();
        const double dx = r_.between(-1, 1) * size_ / 8, dy = r_.between(-1, 1) * size_ / 8;
        EditorNode use{"use", {{"xlink:href", "#" + target}}};
        if (metadata())
            use.attributes.push_back({"id", id("use")});
        // Both spellings move the clone by the same amount, as x and y on a use element act as a
        // translation.
        if (r_.chance(0.5)) {
            use.attributes.push_back({"x", n.one(dx)});
            use.attributes.push_back({"y", n.one(dy)});
        } else {
            use.attributes.push_back({"transform", "translate(" + n.list({dx, dy}) + ")"});
        }
        if (r_.chance(0.6)) {
            const std::string c = colour();
            if (has(EditorFamily::styleAttributes) && r_.chance(0.5))
                use.attributes.push_back({"style", "fill:" + c + ";stroke:" + colour()});
            else
                use.attributes.push_back({"fill", c});
        }
        if (metadata())
            use.attributes.push_back({"inkscape:label", "clone"});
        layer.children.push_back(std::move(use));
    }

    EditorNode hiddenLayer()
    {
        // Index 7 gives layer 8, clear of the ids of the one or two visible layers.
        EditorNode g = layerGroup(7);
        if (r_.chance(0.6)) {
            g.attributes.push_back({"style", "display:none"});
            // Passing the greatest depth stops shapeWithGroups() from opening groups, so a bare
            // shape comes back.
            g.children.push_back(shapeWithGroups({}, {}, o_.maxGroupDepth));
        } else {
            // Hidden, with one child shown again.
            g.attributes.push_back({"style", "visibility:hidden"});
            // Unlike display:none, hidden visibility can be undone by a descendant, so a reader
            // that drops the whole group would lose the second shape.
            g.children.push_back(shapeWithGroups({}, {}, o_.maxGroupDepth));
            EditorNode shown = shapeWithGroups({}, {}, o_.maxGroupDepth);
            appendStyle(shown, "visibility:visible");
            g.children.push_back(std::move(shown));
        }
        return g;
    }

    // A shape, in zero or more groups of its own with transforms and inherited paint.
    EditorNode shapeWithGroups(const Mat& outer, Target where, int depth)
    {
        // Each group raises the depth by one, so the recursion ends at maxGroupDepth at the
        // latest.
        if (depth < o_.maxGroupDepth && r_.chance(has(EditorFamily::nestedTransforms) ? 0.5 : 0.2)) {
            EditorNode g{"g", {}};
            if (metadata() || flavour_ == Flavour::illustrator)
                g.attributes.push_back({"id", id("g")});
            Mat m = outer;
            if (has(EditorFamily::nestedTransforms) && r_.chance(0.75)) {
                Mat own;
                // The box from placement() serves only as the centre for the transform; the shape
                // inside gets a box of its own.
                g.attributes.push_back({"transform", transform(own, placement())});
                // The group's own transform applies before the outer ones, so m maps the group's
                // contents to root units.
                m = outer * own;
            }
            // Inserted at the front to keep the nearest ancestor first, where selectorFor() looks.
            if (const std::string* i = g.attribute("id"))
                where.ancestorIds.insert(where.ancestorIds.begin(), *i);
            if (has(EditorFamily::classSheets) && r_.chance(0.2)) {
                const std::string cls = "grp" + std::to_string(++counters_["grp"]);
                g.attributes.push_back({"class", cls});
                where.ancestorClasses.push_back(cls);
            }
            if (has(EditorFamily::nestedDefs) && has(EditorFamily::gradients) && r_.chance(0.2))
                g.children.push_back({"defs", {{"id", id("defs")}}});
            where.inGroup = true;
            // A translucent group, drawn by a browser as one layer.
            if (r_.chance(0.12)) {
                // Opacity is not inherited: it fades the finished group as a whole, so overlapping
                // children do not show through one another.
                const std::string o = plain(r_.pick(std::array<double, 3>{0.5, 0.7, 0.35}), 2);
                if (has(EditorFamily::styleAttributes) && r_.chance(0.6))
                    appendStyle(g, "opacity:" + o);
                else
                    g.attributes.push_back({"opacity", o});
            }
            // Paint on the group for the shape to inherit.
            groupPaint_ = &g;
            // During this call paints() may place properties on g. A nested group sets the pointer
            // to itself and clears it afterwards, so only the nearest group takes a shape's paint.
            EditorNode inner = shapeWithGroups(m, where, depth + 1);
            groupPaint_ = nullptr;
            g.children.push_back(std::move(inner));
            // The second child is composed with the pointer cleared, so it adds no paint to this
            // group, though it can inherit what the first one left there.
            if (r_.chance(0.2) && depth + 1 < o_.maxGroupDepth)
                g.children.push_back(shapeWithGroups(m, where, depth + 1));
            return g;
        }
        return shape(outer, where);
    }

    // The group whose first child is being composed, or null. It points at a local variable of
    // shapeWithGroups() and must be cleared before that call returns.
    EditorNode* groupPaint_ = nullptr;

    // Where a shape lands in the view box: a box of a third to four fifths of it.
    Box placement()
    {
        const double w = view_.w * r_.between(0.3, 0.8), h = view_.h * r_.between(0.3, 0.8);
        // Keeps a margin of 5 percent on each side. A box 0.8 of the view wide starts between 0.05
        // and 0.15, so it ends at 0.95 at most.
        return {view_.x + r_.between(0.05, 0.95 - w / view_.w) * view_.w,
                view_.y + r_.between(0.05, 0.95 - h / view_.h) * view_.h, w, h};
    }

    // ---- shapes

    EditorNode shape(const Mat& m, Target where)
    {
        const Box box = placement();
        // Turns root units into the shape's own units, so that the groups' transforms bring the
        // written shape back to box.
        const Mat back = m.inverse();
        // Repeats are weights: path stands three times.
        std::vector<std::string> kinds = {"path", "path", "rect", "circle", "ellipse", "polygon", "path"};
        if (r_.chance(0.1))
            kinds.push_back("polyline");
        if (!reservedForeign_.empty())
            kinds.erase(std::remove(kinds.begin(), kinds.end(), reservedForeign_), kinds.end());
        std::string kind = r_.pick(kinds);
        // Under a turn or a skew, an upright box in root units is not upright in the shape's
        // units, so only a path can draw it.
        if ((kind == "rect" || kind == "ellipse") && !back.axisAligned())
            kind = "path";
        // A circle needs equal scales in x and y. With uneven ones it becomes an ellipse, and
        // under a turn or skew a path.
        if (kind == "circle" && !back.uniform())
            kind = back.axisAligned() ? "ellipse" : "path";
        EditorNode e{kind, {}};
        // The factor for lengths such as the stroke width. In a group that doubles sizes the
        // inverse has determinant 0.25, so this is 0.5 and a line of 1 root unit is written as
        // 0.5.
        const double scale = std::sqrt(std::abs(back.det()));
        const bool open = kind == "polyline";
        geometry(e, box, back);
        if (metadata() || flavour_ == Flavour::illustrator || r_.chance(0.3))
            e.attributes.insert(e.attributes.begin(), {"id", id(kind)});
        where.element = kind;
        // The id is recorded before the paints are written, because a sheet rule may select the
        // shape by it.
        if (const std::string* i = e.attribute("id"))
            where.id = *i;
        paints(e, where, scale, box, back, open);
        if (metadata() && kind == "path" && r_.chance(0.5)) {
            e.attributes.push_back({"inkscape:connector-curvature", "0"});
            if (r_.chance(0.4))
                e.attributes.push_back({"sodipodi:nodetypes", "cccc"});
        }
        if (has(EditorFamily::leftovers) && r_.chance(0.5))
            for (std::size_t i = 0, n = 1 + r_.below(5); i < n; ++i)
                appendStyle(e, std::string(r_.pick(kLeftovers)));
        if (has(EditorFamily::hiddenLayers) && r_.chance(0.08)) {
            // Hidden by its attribute, shown again by its style.
            e.attributes.push_back({"display", "none"});
            // A style attribute outranks the presentation attribute, so the shape is drawn after
            // all.
            appendStyle(e, "display:inline");
        }
        return e;
    }

    // The outline of `box` (root units) written in the shape's own units (through `back`).
    void geometry(EditorNode& e, const Box& box, const Mat& back)
    {
        auto n = numbers();
        const int decimals = flavour_ == Flavour::inkscape ? 6 : 3;
        if (e.name == "rect") {
            // Two opposite corners are enough, as the transform has no turn or skew here. A flip
            // can swap them, hence the absolute differences and the minimum below.
            auto [x0, y0] = back.apply(box.x, box.y);
            auto [x1, y1] = back.apply(box.x + box.w, box.y + box.h);
            const double w = std::abs(x1 - x0), h = std::abs(y1 - y0);
            e.attributes.push_back({"width", n.one(w, decimals)});
            e.attributes.push_back({"height", n.one(h, decimals)});
            e.attributes.push_back({"x", n.one(std::min(x0, x1), decimals)});
            e.attributes.push_back({"y", n.one(std::min(y0, y1), decimals)});
            if (r_.chance(0.4)) {
                const double rx = std::min(w, h) * r_.between(0.05, 0.3);
                e.attributes.push_back({"rx", n.one(rx, decimals)});
                // With ry left out SVG takes it equal to rx, so both spellings draw the same
                // corners.
                if (r_.chance(0.5))
                    e.attributes.push_back({"ry", n.one(rx, decimals)});
            }
            return;
        }
        if (e.name == "circle" || e.name == "ellipse") {
            auto [cx, cy] = back.apply(box.x + box.w / 2, box.y + box.h / 2);
            // Absolute factors, since a flip has a negative scale but a radius cannot be negative.
            const double rx = box.w / 2 * std::abs(back.a), ry = box.h / 2 * std::abs(back.d);
            e.attributes.push_back({"cx", n.one(cx, decimals)});
            e.attributes.push_back({"cy", n.one(cy, decimals)});
            if (e.name == "circle") {
                // The smaller radius keeps the circle inside a box that is not square.
                e.attributes.push_back({"r", n.one(std::min(rx, ry), decimals)});
            } else {
                e.attributes.push_back({"rx", n.one(rx, decimals)});
                e.attributes.push_back({"ry", n.one(ry, decimals)});
            }
            return;
        }
        // Points around the box, in root units.
        std::vector<std::pair<double, double>> points;
        // Three to six corners.
        const std::size_t corners = 3 + r_.below(4);
        for (std::size_t i = 0; i < corners; ++i) {
            // Each corner gets its own slice of the full turn and stays within 0.1 to 0.9 of it.
            // The angles therefore rise strictly and the outline goes round once without crossing
            // itself.
            const double t = (static_cast<double>(i) + r_.between(0.1, 0.9)) / static_cast<double>(corners) * 6.283185307179586;
            points.push_back({box.x + box.w / 2 + box.w / 2 * std::cos(t), box.y + box.h / 2 + box.h / 2 * std::sin(t)});
        }
        // From here on the points are in the shape's own units.
        for (auto& p : points)
            p = back.apply(p.first, p.second);
        if (e.name == "polygon" || e.name == "polyline") {
            std::vector<double> flat;
            for (const auto& [x, y] : points)
                flat.push_back(x), flat.push_back(y);
            e.attributes.push_back({"points", n.list(flat, decimals)});
            return;
        }
        std::vector<Cmd> cmds;
        cmds.push_back({'M', {points[0].first, points[0].second}});
        const bool curved = r_.chance(0.5);
        // Runs one past the last point so that a curved outline gets a segment back to the first.
        // With straight sides that step adds nothing, as Z draws the closing line.
        for (std::size_t i = 1; i <= points.size(); ++i) {
            const auto& p = points[i % points.size()];
            const auto& q = points[i - 1];
            if (curved) {
                // Controls a third of the way, pushed outwards a little.
                const double mx = (p.first + q.first) / 2, my = (p.second + q.second) / 2;
                cmds.push_back({'C', {q.first + (mx - q.first) * 0.5, q.second + (my - q.second) * 0.5,
                                      p.first + (mx - p.first) * 0.5, p.second + (my - p.second) * 0.5, p.first,
                                      p.second}});
            } else if (i < points.size()) {
                cmds.push_back({'L', {p.first, p.second}});
            }
        }
        cmds.push_back({'Z', {}});
        // A hole, for even-odd fills.
        if (r_.chance(0.25)) {
            holed_ = true;
            // The middle 30 percent of the box, from 0.35 to 0.65 in each direction.
            const Box inner{box.x + box.w * 0.35, box.y + box.h * 0.35, box.w * 0.3, box.h * 0.3};
            const std::array<std::pair<double, double>, 4> c = {
                std::pair{inner.x, inner.y}, {inner.x + inner.w, inner.y}, {inner.x + inner.w, inner.y + inner.h},
                {inner.x, inner.y + inner.h}};
            // The corners run in the same direction round as the outline. Where the two overlap, a
            // nonzero rule fills the inner square and only evenodd leaves it open, so the
            // fill-rule written by paints() can be seen.
            for (std::size_t i = 0; i < c.size(); ++i) {
                auto [x, y] = back.apply(c[i].first, c[i].second);
                cmds.push_back({i == 0 ? 'M' : 'L', {x, y}});
            }
            cmds.push_back({'Z', {}});
        }
        e.attributes.push_back({"d", pathText(cmds, decimals)});
    }

    // Passes from geometry() to paints() for the same shape; paints() clears it so that the next
    // shape starts without it.
    bool holed_ = false;

    std::string pathText(const std::vector<Cmd>& cmds, int decimals)
    {
        auto n = numbers();
        // Chosen once per path, so a path is written wholly relative or wholly absolute.
        const bool relative = flavour_ == Flavour::inkscape ? r_.chance(0.8) : r_.chance(0.4);
        std::string out;
        // The current point and the start of the current subpath, in absolute numbers.
        double cx = 0, cy = 0, sx = 0, sy = 0;
        char last = 0;
        for (const Cmd& c : cmds) {
            if (c.kind == 'Z') {
                out += relative ? "z" : "Z";
                // After closing, the current point is the start of the subpath, and a relative m
                // that follows counts from there.
                cx = sx, cy = sy;
                // Z matches no later command, so the M of a hole keeps its letter.
                last = 'Z';
                continue;
            }
            std::vector<double> v = c.v;
            if (relative)
                for (std::size_t i = 0; i < v.size(); i += 2)
                    v[i] -= cx, v[i + 1] -= cy;
            char letter = relative ? static_cast<char>(c.kind - 'A' + 'a') : c.kind;
            // A repeated command letter may be left out (an M's followers are lines).
            const bool implicit = last == c.kind || (last == 'M' && c.kind == 'L');
            // Three times in ten a letter that could be dropped is written all the same.
            if (!implicit || r_.chance(0.3)) {
                if (!out.empty() && !numbers_.compact)
                    out += ' ';
                out += letter;
                if (!numbers_.compact)
                    out += ' ';
            } else {
                // Formatted only to see its first character. With the letter gone the numbers need
                // a separator, unless a compact path goes on with a minus sign, as in 1 2-3 4.
                const std::string next = n.one(v[0], decimals);
                if (!(numbers_.compact && next.front() == '-'))
                    out += ' ';
            }
            out += n.list(v, decimals);
            // Taken from c.v, which stays absolute, and not from v, which may have been made
            // relative.
            cx = c.v[c.v.size() - 2], cy = c.v.back();
            if (c.kind == 'M')
                sx = cx, sy = cy;
            last = c.kind;
        }
        return out;
    }

    // ---- paints

    // A value of a property written where the family set allows: the attribute, the style
    // attribute, a rule of the sheet; with values that must lose written elsewhere.
    void write(EditorNode& e, const Target& where, const std::string& property, const std::string& value)
    {
        // Site 0 is the attribute, 1 the style attribute, 2 the sheet, and repeats are weights.
        // With both families on the chances are 1, 3 and 2 in 6; with neither, the value is
        // written as an attribute.
        std::vector<int> sites = {0};
        if (has(EditorFamily::styleAttributes))
            sites.insert(sites.end(), {1, 1, 1});
        if (has(EditorFamily::classSheets))
            sites.insert(sites.end(), {2, 2});
        const int site = r_.pick(sites);
        const bool conflicts = has(EditorFamily::attributeConflicts) && r_.chance(0.4);
        const bool important = has(EditorFamily::important) && r_.chance(0.25);
        // Picked whether or not it is used, so for colour properties a number is drawn each time.
        const std::string decoy = decoyFor(property, value);
        switch (site) {
        case 0:
            e.attributes.push_back({property, value});
            if (important && has(EditorFamily::classSheets)) {
                // A class rule without importance still wins over the attribute: make it lose
                // by writing the value itself with !important.
                const std::string cls = newClass(e);
                e.attributes.back().second = decoy;
                rules_.push_back({"." + cls, {property + ":" + value + " !important"}});
            }
            break;
        case 1:
            if (important && has(EditorFamily::classSheets) && r_.chance(0.5)) {
                // The sheet's !important beats the style attribute's plain value.
                const std::string cls = newClass(e);
                appendStyle(e, property + ":" + decoy);
                rules_.push_back({"." + cls, {property + ":" + value + " !important"}});
            } else {
                // An important declaration in the style attribute beats an important one in the
                // sheet, so the decoy added next loses. Without importance here that decoy would
                // win.
                appendStyle(e, property + ":" + value + (important ? " !important" : ""));
                if (important && has(EditorFamily::classSheets)) {
                    const std::string cls = newClass(e);
                    rules_.push_back({"." + cls, {property + ":" + decoy + " !important"}});
                }
            }
            // A presentation attribute ranks below the style attribute and the sheet, so this
            // decoy loses in either branch above.
            if (conflicts)
                e.attributes.push_back({property, decoy});
            break;
        default: {
            Target t = where;
            const std::string cls = newClass(e);
            t.classes.push_back(cls);
            // A second class makes the two-class selector possible in selectorFor().
            if (r_.chance(0.4)) {
                const std::string second = newClass(e);
                t.classes.push_back(second);
            }
            auto [selector, specificity] = selectorFor(t);
            rules_.push_back({selector, {property + ":" + value + (important ? " !important" : "")}});
            if (conflicts) {
                e.attributes.push_back({property, decoy});
                // And a rule that loses: lower specificity anywhere, or equal and earlier.
                auto [weak, weakSpecificity] = weakerSelectorFor(t, specificity);
                if (!weak.empty()) {
                    Rule loser{weak, {property + ":" + decoy}};
                    // The winner was just pushed and is the last rule, so inserting before it puts
                    // the loser earlier. With equal specificity that order alone decides; a weaker
                    // rule may also come after.
                    if (weakSpecificity == specificity)
                        rules_.insert(rules_.end() - 1, std::move(loser));
                    else
                        rules_.push_back(std::move(loser));
                }
            }
            break;
        }
        }
    }

    std::string decoyFor(const std::string& property, const std::string& value)
    {
        if (property == "fill" || property == "stroke" || property == "color" || property == "stop-color")
            return std::string(r_.pick(kDecoys));
        if (property == "stroke-width") {
            // atof stops at the unit, so 1.5px gives 1.5 and a decoy of 5.25. Thin lines get at
            // least 2, so that a wrong width shows.
            const double v = std::atof(value.c_str());
            return plain(std::max(v * 3.5, 2.0), 3);
        }
        // The decoy differs from the value: 1 gets 0.2 and other opacities get 1.
        if (property == "fill-opacity" || property == "stroke-opacity" || property == "opacity")
            return value == "1" ? "0.2" : "1";
        if (property == "fill-rule")
            return value == "evenodd" ? "nonzero" : "evenodd";
        if (property == "stroke-linejoin")
            return value == "round" ? "miter" : "round";
        if (property == "stroke-linecap")
            return value == "round" ? "butt" : "round";
        if (property == "display")
            return "none";
        // A property not listed, such as stroke-dasharray, gets its own value back, so a conflict
        // on it changes nothing.
        return value;
    }

    std::string newClass(EditorNode& e)
    {
        // A running number makes each class new to the document, so a rule written for it cannot
        // match another element by accident. Breeze names share one counter across the four words.
        const std::string cls = flavour_ == Flavour::illustrator ? "st" + std::to_string(counters_["st"]++)
                                : flavour_ == Flavour::breeze    ? "ColorScheme-" + std::string(r_.pick(std::array<const char*, 4>{"Text", "Highlight", "NegativeText", "Background"})) + std::to_string(counters_["cs"]++)
                                                                 : "c" + std::to_string(counters_["c"]++);
        std::string* classes = nullptr;
        for (auto& [k, v] : e.attributes)
            if (k == "class")
                classes = &v;
        // An element may hold one class attribute only, so further names join the existing one,
        // parted by a space.
        if (classes)
            *classes += " " + cls;
        else
            e.attributes.push_back({"class", cls});
        return cls;
    }

    // A selector for the target through its newest class, and its specificity.
    std::pair<std::string, Specificity> selectorFor(const Target& t)
    {
        // The target must have at least one class; write() adds one before calling.
        const std::string& cls = t.classes.back();
        // Each option pairs a selector that matches the target with its specificity counted by
        // hand, so a changed selector needs its numbers changed too.
        std::vector<std::pair<std::string, Specificity>> options = {{"." + cls, {0, 1, 0}},
                                                                   {t.element + "." + cls, {0, 1, 1}}};
        if (t.classes.size() > 1)
            options.push_back({"." + t.classes[t.classes.size() - 2] + "." + cls, {0, 2, 0}});
        // One id outranks any number of classes, so this form wins over the class selectors.
        if (!t.id.empty())
            options.push_back({"#" + t.id, {1, 0, 0}});
        if (!t.ancestorIds.empty())
            options.push_back({"#" + t.ancestorIds.front() + " ." + cls, {1, 1, 0}});
        // Added only for a shape known to lie inside a group, as the g selector would otherwise
        // match nothing.
        if (t.inGroup) {
            options.push_back({"g ." + cls, {0, 1, 1}});
            options.push_back({"svg " + t.element + "." + cls, {0, 1, 2}});
        }
        if (!t.ancestorClasses.empty())
            options.push_back({"." + t.ancestorClasses.front() + " > ." + cls + ", .unused" + cls, {0, 2, 0}});
        // In a selector list only the part that matches counts, so this weighs as one class,
        // although its first half names a class that nothing carries.
        options.push_back({".other" + cls + ", ." + cls, {0, 1, 0}});
        return r_.pick(options);
    }

    // A selector matching the target with a specificity at most `than` (empty when none).
    std::pair<std::string, Specificity> weakerSelectorFor(const Target& t, const Specificity& than)
    {
        std::vector<std::pair<std::string, Specificity>> options = {{"*", {0, 0, 0}}, {t.element, {0, 0, 1}}};
        if (t.inGroup)
            options.push_back({"g " + t.element, {0, 0, 2}});
        // Includes the class the winning rule may use itself; such a tie is settled by the order
        // in write().
        for (const std::string& c : t.classes)
            options.push_back({"." + c, {0, 1, 0}});
        std::vector<std::pair<std::string, Specificity>> fit;
        // Arrays compare from the left: ids first, then classes, then types. So {0, 0, 2} fits
        // under {0, 1, 0}.
        for (auto& o : options)
            if (o.second <= than)
                fit.push_back(o);
        if (fit.empty())
            return {};
        return r_.pick(fit);
    }

    void paints(EditorNode& e, const Target& where, double scale, const Box& box, const Mat& back, bool open)
    {
        holed_ = holed_ && e.name == "path";
        const bool line = open;
        // The fill.
        std::string fill;
        bool gradientFill = false;
        // One roll picks the fill by thresholds, and a family that is off leaves its share to the
        // next. With all on the shares are 12 percent none, 23 gradient, 5 pattern, 20
        // currentColor and 40 colour; without gradients, patterns get 28.
        const double roll = r_.between(0, 1);
        if (line || roll < 0.12)
            fill = "none";
        else if (has(EditorFamily::gradients) && roll < 0.35)
            fill = "url(#" + gradient(box, back) + ")", gradientFill = true;
        else if (has(EditorFamily::patterns) && roll < 0.4)
            fill = "url(#" + pattern(back) + ")";
        else if (has(EditorFamily::currentColor) && roll < 0.6)
            fill = "currentColor";
        else
            fill = colour();
        // A gradient gets a fallback that should stay unseen, since its target exists. Other fills
        // move behind a reference to an id this generator does not create, so the fallback is what
        // must show. Pattern fills are left as they are.
        if (has(EditorFamily::paintFallbacks) && r_.chance(0.2)) {
            if (gradientFill)
                fill += " " + colour();
            else if (fill != "none" && fill.rfind("url(", 0) != 0)
                fill = "url(#gpa:" + std::string(r_.pick(std::array<const char*, 3>{"foreground", "success", "error"})) +
                       ") " + (fill == "currentColor" ? colour() : fill);
        }
        // The stroke.
        std::string stroke = "none";
        // A shape without a fill always gets a stroke, or nothing of it would be seen.
        if (line || fill == "none" || r_.chance(0.4))
            stroke = has(EditorFamily::currentColor) && r_.chance(0.2) ? "currentColor" : colour();
        if (has(EditorFamily::gradients) && stroke != "none" && r_.chance(0.15))
            stroke = "url(#" + gradient(box, back) + ")";
        // Grows with the icon: the pick of 1 gives 1 at size 16 and 3 at size 48.
        const double width = size_ / 16 * r_.pick(std::array<double, 4>{0.5, 1, 1.5, 2.5});

        // What the shape inherits from a group, written there.
        EditorNode* group = groupPaint_ && r_.chance(0.3) ? groupPaint_ : nullptr;
        // Describes the group itself with no ancestors, so selectors built for it use its class,
        // element or id.
        Target groupTarget;
        groupTarget.element = "g";
        if (group)
            if (const std::string* i = group->attribute("id"))
                groupTarget.id = *i;
        // Decides anew for each property, so a shape may take its fill from the group and keep its
        // stroke to itself.
        auto site = [&](std::string_view) -> std::pair<EditorNode*, const Target*> {
            if (group && r_.chance(0.5))
                return {group, &groupTarget};
            return {&e, &where};
        };
        {
            auto [n, t] = site("fill");
            write(*n, *t, "fill", fill);
        }
        // none is the initial value of stroke, so only the inkscape flavour writes it out.
        if (stroke != "none" || flavour_ == Flavour::inkscape) {
            auto [n, t] = site("stroke");
            write(*n, *t, "stroke", stroke);
        }
        if (stroke != "none") {
            auto [n, t] = site("stroke-width");
            // The width is chosen in root units and scaled into the shape's units, which undoes
            // the groups' scaling.
            write(*n, *t, "stroke-width", length(width * scale));
            if (r_.chance(0.5))
                write(e, where, "stroke-linejoin", r_.chance(0.5) ? "round" : "miter");
            if (r_.chance(0.5))
                write(e, where, "stroke-linecap", r_.chance(0.5) ? "round" : "butt");
            // Dashes twice as long as the line is wide with gaps of one width, in the same units
            // as the stroke width.
            if (r_.chance(0.15))
                write(e, where, "stroke-dasharray", numbers().list({2 * width * scale, width * scale}, 3));
        }
        if (holed_ && r_.chance(0.6))
            write(e, where, "fill-rule", "evenodd");
        holed_ = false;
        if (r_.chance(0.2))
            write(e, where, "opacity", plain(r_.pick(std::array<double, 3>{0.5, 0.8, 0.35}), 2));
        if (r_.chance(0.2))
            write(e, where, "fill-opacity", plain(r_.pick(std::array<double, 3>{0.5, 0.8, 1}), 2));
        if (flavour_ == Flavour::inkscape && has(EditorFamily::styleAttributes) && r_.chance(0.5))
            appendStyle(e, "fill-opacity:1;stroke-opacity:1");
        // Needs both paints, because their order shows only where a stroke overlaps its own fill.
        if (has(EditorFamily::paintOrder) && stroke != "none" && fill != "none" && r_.chance(0.3))
            appendStyle(e, r_.chance(0.5) ? "paint-order:stroke markers fill" : "paint-order:stroke");
        if (has(EditorFamily::currentColor) && (fill == "currentColor" || stroke == "currentColor" ||
                                                fill.find("currentColor") != std::string::npos))
            currentColour(e, where);
        else if (flavour_ == Flavour::inkscape && has(EditorFamily::styleAttributes) && r_.chance(0.3))
            appendStyle(e, "color:#000000"); // Inkscape's leftover
    }

    // Sets `color` for a currentColor paint: on a class (KDE), on the element, its group, the
    // root (already), or nowhere (the host's colour).
    void currentColour(EditorNode& e, const Target& where)
    {
        // Two in five go to a class rule, one to the shape itself, one to the group and one to
        // nobody. The first falls through to the second without class sheets, and the group case
        // to the last when there is no group.
        switch (r_.below(5)) {
        case 0:
        case 1:
            if (has(EditorFamily::classSheets)) {
                EditorNode& n = groupPaint_ && r_.chance(0.3) ? *groupPaint_ : e;
                const std::string cls = newClass(n);
                rules_.push_back({"." + cls, {"color:" + colour()}});
                // A decoy attribute next to a class rule, which outranks it.
                if (has(EditorFamily::attributeConflicts) && r_.chance(0.4))
                    n.attributes.push_back({"color", std::string(r_.pick(kDecoys))});
                break;
            }
            [[fallthrough]];
        case 2:
            write(e, where, "color", colour());
            break;
        case 3:
            if (groupPaint_) {
                groupPaint_->attributes.push_back({"color", colour()});
                break;
            }
            [[fallthrough]];
        default:
            break; // the root's colour or the host's
        }
    }

    std::string gradient(const Box& box, const Mat& back)
    {
        auto n = numbers();
        EditorNode* into = defs_;
        // Stops in one gradient, geometry in another that refers to it (Inkscape).
        const bool chained = flavour_ == Flavour::inkscape || r_.chance(0.3);
        const bool radial = r_.chance(0.35);
        // Created as a linear gradient even when a radial one will use it, since an href takes
        // over stops from either kind. The unchained case renames it below.
        EditorNode stops{"linearGradient", {{"id", id("linearGradient")}}};
        if (metadata() && chained)
            stops.attributes.push_back({"inkscape:collect", "always"});
        const std::size_t count = 2 + r_.below(3);
        for (std::size_t i = 0; i < count; ++i) {
            // Two to four stops spread evenly from 0 to 1; with three the offsets are 0, 0.5 and
            // 1. Dividing by count - 1 works because there are at least two.
            const double offset = static_cast<double>(i) / static_cast<double>(count - 1);
            EditorNode stop{"stop", {}};
            const std::string c = colour();
            const std::string opacity = r_.chance(0.3) ? plain(r_.between(0.2, 1), 3) : "1";
            // As a percentage the offset keeps one decimal, so a third is 33.3% or 0.333333.
            const std::string off = r_.chance(0.2) ? plain(offset * 100, 1) + "%" : plain(offset, 6);
            if (has(EditorFamily::styleAttributes) && r_.chance(0.7)) {
                stop.attributes.push_back({"style", "stop-color:" + c + ";stop-opacity:" + opacity});
                // The style attribute outranks this one, so the decoy must not show.
                if (has(EditorFamily::attributeConflicts) && r_.chance(0.3))
                    stop.attributes.push_back({"stop-color", std::string(r_.pick(kDecoys))});
            } else {
                stop.attributes.push_back({"stop-color", c});
                if (opacity != "1")
                    stop.attributes.push_back({"stop-opacity", opacity});
            }
            stop.attributes.push_back({"offset", off});
            if (metadata())
                stop.attributes.push_back({"id", id("stop")});
            stops.children.push_back(std::move(stop));
        }
        EditorNode g{radial ? "radialGradient" : "linearGradient", {}};
        if (!chained) {
            // The stops node itself becomes the gradient, with its id and children. From here on
            // stops is used only in the chained case.
            g = std::move(stops);
            g.name = radial ? "radialGradient" : "linearGradient";
        }
        // Geometry in user space of the shape (through `back`), or in its bounding box.
        Mat own;
        std::string gradientTransform;
        if (r_.chance(0.4)) {
            const double s = r_.between(0.6, 1.4), rad = r_.between(-1, 1);
            // A turn and an even scale, which is always at least 0.6, so the matrix can be
            // inverted.
            own = {s * std::cos(rad), s * std::sin(rad), -s * std::sin(rad), s * std::cos(rad), r_.between(-2, 2),
                   r_.between(-2, 2)};
            gradientTransform = "matrix(" + n.list({own.a, own.b, own.c, own.d, own.e, own.f}, 7) + ")";
        }
        // A reader applies gradientTransform to the coordinates, so they are written through its
        // inverse and land on the box again in the shape's units.
        const Mat toGradient = own.inverse() * back;
        const bool userSpace = chained || r_.chance(0.5);
        if (userSpace) {
            g.attributes.push_back({"gradientUnits", "userSpaceOnUse"});
            if (radial) {
                auto [cx, cy] = toGradient.apply(box.x + box.w / 2, box.y + box.h / 2);
                auto [ex, ey] = toGradient.apply(box.x + box.w, box.y + box.h / 2);
                // The distance from the centre to the middle of the right side, measured after the
                // mapping, so the radius already has the gradient's scale.
                const double r = std::hypot(ex - cx, ey - cy) * r_.between(0.6, 1.2);
                g.attributes.push_back({"cx", n.one(cx, 6)});
                g.attributes.push_back({"cy", n.one(cy, 6)});
                g.attributes.push_back({"r", n.one(r, 6)});
                if (r_.chance(0.5)) {
                    // The focus lies about 0.36 of the radius from the centre (the root of 0.3² +
                    // 0.2²), hence inside the circle.
                    g.attributes.push_back({"fx", n.one(cx + r * 0.3, 6)});
                    g.attributes.push_back({"fy", n.one(cy - r * 0.2, 6)});
                }
            } else {
                // Starts in the left 30 percent of the top edge and ends in the right 30 percent
                // of the bottom edge, so the two points cannot coincide.
                auto [x1, y1] = toGradient.apply(box.x + box.w * r_.between(0, 0.3), box.y);
                auto [x2, y2] = toGradient.apply(box.x + box.w * r_.between(0.7, 1), box.y + box.h);
                g.attributes.push_back({"x1", n.one(x1, 6)});
                g.attributes.push_back({"y1", n.one(y1, 6)});
                g.attributes.push_back({"x2", n.one(x2, 6)});
                g.attributes.push_back({"y2", n.one(y2, 6)});
            }
        } else if (radial) {
            g.attributes.push_back({"cx", "0.5"});
            g.attributes.push_back({"cy", r_.chance(0.5) ? "0.5" : "0.3"});
            g.attributes.push_back({"r", r_.chance(0.5) ? "0.5" : "70%"});
        } else {
            g.attributes.push_back({"x1", "0"});
            g.attributes.push_back({"y1", "0"});
            // 0 gives a vertical gradient, 1 a diagonal one across the bounding box.
            g.attributes.push_back({"x2", r_.chance(0.5) ? "0" : "1"});
            g.attributes.push_back({"y2", "1"});
        }
        if (!gradientTransform.empty())
            g.attributes.push_back({"gradientTransform", gradientTransform});
        if (r_.chance(0.3))
            g.attributes.push_back({"spreadMethod", r_.chance(0.5) ? "pad" : "reflect"});
        std::string result;
        if (chained) {
            // Copied before stops is moved into the defs.
            const std::string base = *stops.attribute("id");
            g.attributes.insert(g.attributes.begin(), {"id", id(radial ? "radialGradient" : "linearGradient")});
            g.attributes.push_back({"xlink:href", "#" + base});
            // The paint must name the gradient with the geometry; the other one holds only the
            // stops.
            result = *g.attribute("id");
            // The stops' gradient sometimes after its user: order does not matter to a reader.
            if (r_.chance(0.5)) {
                into->children.push_back(std::move(stops));
                into->children.push_back(std::move(g));
            } else {
                into->children.push_back(std::move(g));
                into->children.push_back(std::move(stops));
            }
        } else {
            result = *g.attribute("id");
            into->children.push_back(std::move(g));
        }
        if (has(EditorFamily::nestedDefs) && r_.chance(0.2)) {
            // Moved into defs within the defs.
            EditorNode inner{"defs", {}};
            // Wraps the element added last, which in a chained pair can be either of the two. The
            // reference by id still has to find it one level deeper.
            inner.children.push_back(std::move(into->children.back()));
            into->children.pop_back();
            into->children.push_back(std::move(inner));
        }
        return result;
    }

    std::string pattern(const Mat& back)
    {
        auto n = numbers();
        // An eighth of the icon in root units, scaled to the shape's units: 2 at size 16 without a
        // transform.
        const double cell = size_ / 8 * std::sqrt(std::abs(back.det()));
        const std::string pid = id("pattern");
        EditorNode p{"pattern",
                     {{"id", pid}, {"patternUnits", "userSpaceOnUse"}, {"width", n.one(cell)}, {"height", n.one(cell)}}};
        if (r_.chance(0.4))
            p.attributes.push_back({"patternTransform", "rotate(45)"});
        // The stripe fills half the width of the tile, and the rest stays transparent.
        p.children.push_back(
            {"rect", {{"width", n.one(cell / 2)}, {"height", n.one(cell)}, {"style", "fill:" + colour() + ";stroke:none"}}});
        defs_->children.push_back(std::move(p));
        return pid;
    }

    // An element of another namespace: never drawn, whatever it looks like.
    EditorNode foreignElement()
    {
        auto n = numbers();
        const Box b = placement();
        switch (r_.below(4)) {
        case 0: // a drawable name under a default namespace of its own
            // The xmlns on the element itself overrides the root's default, so this path is not an
            // SVG path.
            return {"path",
                    {{"xmlns", std::string(kForeign)},
                     {"d", "M" + n.list({b.x, b.y}) + "H" + n.one(b.x + b.w) + "V" + n.one(b.y + b.h) + "H" + n.one(b.x) + "Z"},
                     {"fill", std::string(kDecoys[0])}}};
        case 1: { // a prefixed group holding SVG shapes: none draws
            EditorNode g{"x:group", {{"xmlns:x", std::string(kForeign)}}};
            // The child has no prefix and is SVG by namespace, yet it is not drawn, because a
            // reader does not descend into an unknown parent.
            g.children.push_back({"rect",
                                  {{"x", n.one(b.x)}, {"y", n.one(b.y)}, {"width", n.one(b.w)}, {"height", n.one(b.h)},
                                   {"fill", std::string(kDecoys[1])}}});
            return g;
        }
        case 2: { // foreign only by the doctype's default for its name
            reservedForeign_ = "polyline";
            doctypeDefaults_ += "  <!ATTLIST polyline xmlns CDATA \"" + std::string(kForeign) + "\">\n";
            return {"polyline",
                    {{"points", n.list({b.x, b.y, b.x + b.w, b.y, b.x + b.w, b.y + b.h})},
                     {"fill", std::string(kDecoys[2])}}};
        }
        default: // editor data, and an SVG element written with the svg prefix, which draws
            if (metadata() && r_.chance(0.5)) {
                // Goes into the defs, which must therefore not have been moved into the root yet.
                defs_->children.push_back(
                    {"inkscape:path-effect", {{"effect", "spiro"}, {"id", id("path-effect")}, {"is_visible", "true"}}});
            }
            // Unlike the foreign ones this rect is real SVG in either spelling and counts in the
            // picture. The prefix is used only when the root has bound it.
            return {svgPrefix_ ? "svg:rect" : "rect",
                    {{"x", n.one(b.x)}, {"y", n.one(b.y)}, {"width", n.one(b.w)}, {"height", n.one(b.h)},
                     {"style", "fill:" + colour() + ";opacity:0.6"}}};
        }
    }

    void appendStyle(EditorNode& e, const std::string& declaration)
    {
        // An element can carry one style attribute only, as a repeated attribute is not
        // well-formed XML; a declaration therefore joins the existing text. The later of two equal
        // declarations wins.
        for (auto& [k, v] : e.attributes)
            if (k == "style") {
                if (!v.empty() && v.back() != ';')
                    v += ';';
                v += declaration;
                return;
            }
        e.attributes.push_back({"style", declaration});
    }

    std::string sheetText()
    {
        std::string out = "\n";
        // Rules go out in the order of rules_, which write() has arranged so that losing rules of
        // equal weight come first.
        for (const Rule& rule : rules_) {
            out += "  " + rule.selector + (flavour_ == Flavour::illustrator ? "{" : " { ");
            for (std::size_t i = 0; i < rule.declarations.size(); ++i)
                out += rule.declarations[i] + ";";
            out += flavour_ == Flavour::illustrator ? "}\n" : " }\n";
        }
        return out + "  ";
    }
};

// ---- writing and shrinking ----------------------------------------------------------------------

void escaped(std::string_view text, bool attribute, std::string& out)
{
    // The ampersand and the opening bracket must be escaped anywhere, the quote only in
    // attributes, which are written in double quotes. A closing bracket may stay, so child
    // selectors in the sheet remain readable.
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (attribute && c == '"')
            out += "&quot;";
        else
            out += c;
    }
}

void writeNode(const EditorNode& n, std::string& out, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "<" + n.name;
    for (const auto& [k, v] : n.attributes) {
        out += "\n" + indent + "   " + k + "=\"";
        escaped(v, true, out);
        out += '"';
    }
    // Only a node with neither children nor text closes itself.
    if (n.children.empty() && n.text.empty()) {
        out += " />\n";
        return;
    }
    out += '>';
    // Text comes before the children, so a node with both has its text first, whatever order was
    // meant.
    escaped(n.text, false, out);
    if (!n.children.empty()) {
        out += '\n';
        for (const EditorNode& c : n.children)
            writeNode(c, out, depth + 1);
        // Indented only after children; a node with just text closes on the same line, so no space
        // is added to its text.
        out += indent;
    }
    out += "</" + n.name + ">\n";
}


// Pieces of a text parted at `separator`, each ending with it (but the last).
std::vector<std::string> pieces(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // The pieces joined again give the text exactly: a:1;b:2 parts into a:1; and b:2. A separator
    // at the end adds no empty piece, and an empty text gives none.
    while (from < text.size()) {
        const std::size_t end = text.find(separator, from);
        const std::size_t to = end == std::string::npos ? text.size() : end + 1;
        out.push_back(text.substr(from, to - from));
        from = to;
    }
    return out;
}

// The numbers of a value rounded to whole ones; the same text when nothing changes. Names
// (ids, colour digits, function names) keep their digits; exponents keep their number.
std::string rounded(const std::string& value)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isNameChar = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '#' || c == '_' || c == ':';
    };
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        // A sign is not part of the number but copied as it is, so -1.6 becomes -2 by rounding
        // 1.6.
        const bool starts = isDigit(c) || (c == '.' && i + 1 < value.size() && isDigit(value[i + 1]));
        // A digit straight after a name character belongs to the name, which keeps ids such as
        // path3817 and colours such as #33aa55 whole.
        if (!starts || (i > 0 && isNameChar(value[i - 1]))) {
            // A name runs on through its digits.
            if (isNameChar(c))
                while (i < value.size() && (isNameChar(value[i]) || isDigit(value[i]) || value[i] == '-'))
                    out += value[i++];
            else
                out += value[i++];
            continue;
        }
        std::size_t end = i;
        bool point = false;
        // A second point ends the number, as in compact lists: 1.5.25 is read as 1.5 and .25 and
        // comes out as 2 0, with a space put between the two.
        while (end < value.size() && (isDigit(value[end]) || (value[end] == '.' && !point))) {
            point = point || value[end] == '.';
            ++end;
        }
        if (end < value.size() && (value[end] == 'e' || value[end] == 'E')) {
            // The digits before an exponent are copied unrounded, and the next pass copies the e
            // and its digits as a name, so 15e1 stays 15e1.
            out += value.substr(i, end - i);
            i = end;
            continue;
        }
        double v = 0;
        std::from_chars(value.data() + i, value.data() + end, v);
        // A number glued to the one before it keeps a separator once it loses its point.
        if (!out.empty() && isDigit(out.back()))
            out += ' ';
        out += plain(std::round(v), 0);
        i = end;
    }
    return out;
}

} // namespace

std::string_view editorFamilyName(EditorFamily family)
{
    const auto i = static_cast<std::size_t>(family);
    // A value past the table, such as count itself, gives "unknown".
    return i < kFamilyNames.size() ? kFamilyNames[i] : "unknown";
}

// The pointer leads into the node's own list and goes stale when attributes are added or removed.
// A missing key gives null, so callers test it unless they have just set it.
const std::string* EditorNode::attribute(std::string_view key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key)
            return &v;
    return nullptr;
}

// Writes the element and what is below it; the prolog belongs to EditorDocument and is not
// included.
std::string EditorNode::write() const
{
    std::string out;
    writeNode(*this, out, 0);
    // writeNode() ends each element with a line break, and the one after the root is dropped.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Counts elements and attributes but not text. A root with two attributes and one child with four
// weighs 3 + 5 = 8.
std::size_t EditorNode::weight() const
{
    std::size_t total = 1 + attributes.size();
    for (const EditorNode& c : children)
        total += c.weight();
    return total;
}

EditorDocument generateEditorDocument(std::uint64_t seed, std::uint64_t index, const EditorOptions& options)
{
    // Seed and index are spread by odd factors before mixing, so neighbouring indexes get
    // unrelated documents. The unsigned arithmetic wraps, and the same pair gives the same start
    // each time.
    Rng mix(seed * 0x100000001b3ull + index * 0x9e3779b97f4a7c15ull + 0x5eed);
    EditorOptions o = options;
    // At least one shape, and a maximum no lower than the minimum; compose() subtracts the two and
    // converts the result to unsigned.
    o.minShapes = std::max(1, o.minShapes);
    o.maxShapes = std::max(o.minShapes, o.maxShapes);
    return Composer(mix.next(), o).compose();
}

// Each candidate is a full copy with one change. The order is from large cuts to small ones,
// because shrinkEditorDocument() takes the first candidate that still fails.
std::vector<EditorDocument> editorReductions(const EditorDocument& document)
{
    std::vector<EditorDocument> out;
    std::vector<std::vector<std::size_t>> all;
    std::vector<std::size_t> at;
    nodePaths(document.root, at, all);
    // Elements dropped, the outermost first.
    for (const auto& path : all) {
        EditorDocument copy = document;
        // The path without its last index leads to the parent, and the last index is the place
        // among its children. The root's empty path has no last index and must not be in the list
        // yet.
        EditorNode& parent = nodeAt(copy.root, {path.begin(), path.end() - 1});
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(path.back()));
        out.push_back(std::move(copy));
    }
    // Elements replaced by their children.
    for (const auto& path : all) {
        // The cast only satisfies nodeAt(), which is called here on a mutable node; the document
        // is read and not changed. An element without children is passed over, since replacing it
        // would just drop it again.
        if (nodeAt(const_cast<EditorNode&>(document.root), path).children.empty())
            continue;
        EditorDocument copy = document;
        EditorNode& parent = nodeAt(copy.root, {path.begin(), path.end() - 1});
        // Taken out before the erase destroys its place; the children then go in at that same
        // place and keep their order.
        EditorNode taken = std::move(parent.children[path.back()]);
        const auto where = parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(path.back()));
        parent.children.insert(where, std::make_move_iterator(taken.children.begin()),
                               std::make_move_iterator(taken.children.end()));
        out.push_back(std::move(copy));
    }
    if (!document.prolog.empty()) {
        EditorDocument copy = document;
        copy.prolog.clear();
        out.push_back(std::move(copy));
    }
    // The root joins the list only now: it cannot be dropped or replaced, but its attributes can
    // be reduced like any others.
    all.insert(all.begin(), std::vector<std::size_t>{});
    // Attributes dropped (never a namespace declaration the names rely on), declarations
    // and rules dropped one at a time.
    for (const auto& path : all) {
        const EditorNode& n = nodeAt(const_cast<EditorNode&>(document.root), path);
        for (std::size_t a = 0; a < n.attributes.size(); ++a) {
            // Without its declaration a prefix would be unbound, or the elements would leave the
            // SVG namespace, and the document would fail for another reason.
            if (n.attributes[a].first.rfind("xmlns", 0) == 0)
                continue;
            EditorDocument copy = document;
            EditorNode& m = nodeAt(copy.root, path);
            m.attributes.erase(m.attributes.begin() + static_cast<std::ptrdiff_t>(a));
            out.push_back(std::move(copy));
        }
    }
    for (const auto& path : all) {
        const EditorNode& n = nodeAt(const_cast<EditorNode&>(document.root), path);
        for (std::size_t a = 0; a < n.attributes.size(); ++a) {
            if (n.attributes[a].first != "style")
                continue;
            const std::vector<std::string> parts = pieces(n.attributes[a].second, ';');
            // A single declaration needs no candidate of its own, since dropping the whole
            // attribute above covers it.
            if (parts.size() < 2)
                continue;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                EditorDocument copy = document;
                std::string kept;
                for (std::size_t q = 0; q < parts.size(); ++q)
                    if (q != p)
                        kept += parts[q];
                nodeAt(copy.root, path).attributes[a].second = kept;
                out.push_back(std::move(copy));
            }
        }
        if (n.name == "style" || n.name.ends_with(":style")) {
            // Parted at the closing brace, so each piece is one rule. The blank end of the sheet
            // is a piece as well, so even a sheet with one rule has two pieces and the rule can be
            // dropped.
            const std::vector<std::string> rules = pieces(n.text, '}');
            for (std::size_t p = 0; rules.size() > 1 && p < rules.size(); ++p) {
                EditorDocument copy = document;
                std::string kept;
                for (std::size_t q = 0; q < rules.size(); ++q)
                    if (q != p)
                        kept += rules[q];
                nodeAt(copy.root, path).text = kept;
                out.push_back(std::move(copy));
            }
        }
    }
    for (const auto& path : all) {
        const EditorNode& n = nodeAt(const_cast<EditorNode&>(document.root), path);
        for (std::size_t a = 0; a < n.attributes.size(); ++a) {
            const std::string& name = n.attributes[a].first;
            // These values are names or references, and rounding digits in them could break links
            // between elements.
            if (name == "id" || name == "class" || name.rfind("xmlns", 0) == 0 || name.find("href") != std::string::npos)
                continue;
            const std::string simpler = rounded(n.attributes[a].second);
            // An unchanged copy must not become a candidate: shrinkEditorDocument() would accept
            // it as still failing and never finish.
            if (simpler == n.attributes[a].second)
                continue;
            EditorDocument copy = document;
            nodeAt(copy.root, path).attributes[a].second = simpler;
            out.push_back(std::move(copy));
        }
    }
    return out;
}

// Expects a document that fails already; if no cut keeps failing it comes back unchanged. The
// result is the smallest by single steps only, as two cuts that must happen together are not
// tried.
EditorDocument shrinkEditorDocument(
    EditorDocument document, const std::function<std::vector<bool>(const std::vector<EditorDocument>&)>& stillFails,
    std::size_t chunk)
{
    // A chunk of 0 would never move the loop below forward.
    chunk = std::max<std::size_t>(1, chunk);
    while (true) {
        const std::vector<EditorDocument> candidates = editorReductions(document);
        bool cut = false;
        // Ten candidates with a chunk of 4 are checked as 4, 4 and 2, and the batches after the
        // first success are not run.
        for (std::size_t from = 0; from < candidates.size() && !cut; from += chunk) {
            const std::vector<EditorDocument> some(
                candidates.begin() + static_cast<std::ptrdiff_t>(from),
                candidates.begin() + static_cast<std::ptrdiff_t>(std::min(candidates.size(), from + chunk)));
            // The caller must answer with one value per candidate in the same order, because the
            // position of the first true picks the document.
            const std::vector<bool> fails = stillFails(some);
            const auto first = std::find(fails.begin(), fails.end(), true);
            if (first != fails.end()) {
                // The search starts again from the smaller document, whose own reductions replace
                // the old list.
                document = some[static_cast<std::size_t>(first - fails.begin())];
                cut = true;
            }
        }
        if (!cut)
            return document;
    }
}

} // namespace norv::test

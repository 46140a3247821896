// The palette judged by the browser: each document's colours as the engine reads them (its
// own parse of every style attribute and sheet rule, and the computed paint of every
// element) against what the palette scanner lists, and a remap of every colour checked the
// same way: afterwards no element paints an old colour. Over fixed cases, the editor-made
// icons and generated editor-written documents.
#include "canvas_test_support.h"

#include "document/palette_scanner.h"
#include "document/svg_processing.h"
#include "editor_document_generator.h"
#include "test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

using namespace norv;
using namespace norv::test;

namespace {

// Reads the document with the engine's XML parser into a host of its own on the page and
// answers {declared: {colour: [fill, stroke, stop, other]}, painted: [[colour, where]]}:
// `declared` counts each place that writes a colour where it paints, by the engine's own
// reading of attributes, style attributes (the declaration that takes effect) and sheet
// rules (a paint server's fallback colour counts as the paint); `painted` lists the computed colours of every element that are neither the
// property's initial value nor the host's colour (which currentColor reaches from outside). The colour rule is the palette's (#rgb, #rrggbb, #rrggbbaa, 22 names,
// rgb()), applied to what the engine reports.
const char* const kJudge = R"JS((function (text) {
  var SVGNS = 'http://www.w3.org/2000/svg', XHTML = 'http://www.w3.org/1999/xhtml';
  var NAMED = {black:'#000000',white:'#ffffff',red:'#ff0000',green:'#008000',blue:'#0000ff',yellow:'#ffff00',
    cyan:'#00ffff',magenta:'#ff00ff',gray:'#808080',grey:'#808080',silver:'#c0c0c0',maroon:'#800000',olive:'#808000',
    lime:'#00ff00',aqua:'#00ffff',teal:'#008080',navy:'#000080',fuchsia:'#ff00ff',purple:'#800080',orange:'#ffa500',
    pink:'#ffc0cb',brown:'#a52a2a'};
  function canon(v) {
    if (v === null || v === undefined) return null;
    var s = String(v).trim().toLowerCase();
    // A paint server's fallback colour paints when the reference does not.
    var url = /^url\((?:"[^"]*"|'[^']*'|[^)]*)\)\s*/.exec(s);
    if (url) s = s.slice(url[0].length);
    var m = /^#([0-9a-f]*)$/.exec(s);
    if (m) {
      var h = m[1];
      if (h.length === 3) return '#' + h[0] + h[0] + h[1] + h[1] + h[2] + h[2];
      if (h.length === 6) return '#' + h;
      if (h.length === 8) return '#' + h.slice(0, 6);
      return null;
    }
    if (NAMED.hasOwnProperty(s)) return NAMED[s];
    m = /^rgba?\(\s*([-0-9.e+]+%?)[\s,]+([-0-9.e+]+%?)[\s,]+([-0-9.e+]+%?)/.exec(s);
    if (!m) return null;
    var out = '#';
    for (var i = 1; i <= 3; i++) {
      var p = m[i], c = p.endsWith('%') ? Math.round(parseFloat(p) * 2.55) : Math.trunc(parseFloat(p));
      c = Math.max(0, Math.min(255, isNaN(c) ? 0 : c));
      out += (c < 16 ? '0' : '') + c.toString(16);
    }
    return out;
  }
  var doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  if (doc.getElementsByTagNameNS(XHTML, 'parsererror').length) return JSON.stringify({error: 'not well-formed'});
  var root = doc.documentElement;
  function intoSVG(el) {
    var out = document.createElementNS(SVGNS, el.localName);
    for (var i = 0; i < el.attributes.length; i++) out.setAttributeNS(el.attributes[i].namespaceURI, el.attributes[i].name, el.attributes[i].value);
    for (var n = el.firstChild; n; n = n.nextSibling)
      out.appendChild(n.nodeType === 1 && n.namespaceURI === null ? intoSVG(n) : document.importNode(n, true));
    return out;
  }
  var svg = root.namespaceURI === null ? intoSVG(root) : document.importNode(root, true);
  var host = document.createElement('div');
  host.setAttribute('style', 'position:absolute;left:0;top:0;width:64px;height:64px;color:#010203');
  document.body.appendChild(host);
  host.appendChild(svg);
  try {
    var elements = [svg].concat(Array.prototype.slice.call(svg.querySelectorAll('*'))).filter(function (e) { return e.namespaceURI === SVGNS; });
    var PAINTS = ['fill', 'stroke', 'stop-color', 'flood-color', 'lighting-color'];
    var ROLE = {'fill': 0, 'stroke': 1, 'stop-color': 2, 'flood-color': 3, 'lighting-color': 3, 'color': 3};
    var FLOODS = ['feFlood', 'feDropShadow'], LIGHTS = ['feDiffuseLighting', 'feSpecularLighting'];
    var rules = [];
    function take(list) {
      for (var i = 0; list && i < list.length; i++) {
        if (list[i].style) rules.push(list[i]);
        if (list[i].cssRules) take(list[i].cssRules);
      }
    }
    var styles = svg.getElementsByTagName('style');
    for (var s = 0; s < styles.length; s++) if (styles[s].sheet) take(styles[s].sheet.cssRules);
    rules = rules.filter(function (r) { return r.type === 1 || r.type === 8; }); // style rules, keyframes

    var has = function (names) { return elements.some(function (e) { return names.indexOf(e.localName) >= 0; }); };
    var floods = has(FLOODS), lights = has(LIGHTS), current = false;
    function isCurrent(v) { return v !== null && String(v).trim().toLowerCase() === 'currentcolor'; }
    elements.forEach(function (e) {
      PAINTS.forEach(function (p) { current = current || isCurrent(e.getAttribute(p)) || isCurrent(e.style.getPropertyValue(p)); });
    });
    rules.forEach(function (r) { PAINTS.forEach(function (p) { current = current || isCurrent(r.style.getPropertyValue(p)); }); });

    var declared = {};
    function count(prop, value) {
      var c = canon(value);
      if (c === null) return;
      if (!declared[c]) declared[c] = [0, 0, 0, 0];
      declared[c][ROLE[prop]]++;
    }
    var ALL = PAINTS.concat(['color']);
    elements.forEach(function (e) {
      ALL.forEach(function (p) {
        if (p === 'flood-color' && FLOODS.indexOf(e.localName) < 0) return;
        if (p === 'lighting-color' && LIGHTS.indexOf(e.localName) < 0) return;
        if (p === 'color' && !current) return;
        count(p, e.getAttribute(p));
        // An editor's stop-color in the style of a shape paints nothing.
        if (p !== 'stop-color' || e.localName === 'stop') count(p, e.style.getPropertyValue(p));
      });
    });
    rules.forEach(function (r) {
      ALL.forEach(function (p) {
        if ((p === 'flood-color' && !floods) || (p === 'lighting-color' && !lights) || (p === 'color' && !current)) return;
        count(p, r.style.getPropertyValue(p));
      });
    });

    var painted = [], seen = {};
    var INITIAL = {'fill': '#000000', 'stroke': null, 'stop-color': '#000000', 'flood-color': '#000000', 'lighting-color': '#ffffff'};
    elements.forEach(function (e) {
      var cs = getComputedStyle(e);
      PAINTS.forEach(function (p) {
        if (p === 'stop-color' && e.localName !== 'stop') return;
        if (p === 'flood-color' && FLOODS.indexOf(e.localName) < 0) return;
        if (p === 'lighting-color' && LIGHTS.indexOf(e.localName) < 0) return;
        var c = canon(cs.getPropertyValue(p));
        if (c === null || c === INITIAL[p] || c === '#010203') return; // the host's colour, behind currentColor
        var key = c + ' ' + p;
        if (seen[key]) return;
        seen[key] = true;
        painted.push([c, p + ' of ' + e.localName + (e.id ? '#' + e.id : '')]);
      });
    });
    return JSON.stringify({declared: declared, painted: painted});
  } finally {
    host.remove();
  }
}))JS";

using Counts = std::array<std::int64_t, 4>; // fill, stroke, stop, other

struct Reading {
    std::string error;
    std::map<std::string, Counts> declared;
    std::vector<std::pair<std::string, std::string>> painted; // colour, where
};

std::map<std::string, Counts> scanned(const std::string& svg)
{
    std::map<std::string, Counts> out;
    for (const PaletteRaw& raw : SVGPaletteScanner::scan(svg))
        out[raw.color] = {raw.fill, raw.stroke, raw.stop, raw.other};
    return out;
}

std::string describe(const std::map<std::string, Counts>& palette)
{
    std::string out;
    for (const auto& [colour, c] : palette)
        out += colour + " f" + std::to_string(c[0]) + " s" + std::to_string(c[1]) + " g" + std::to_string(c[2]) + " o" +
               std::to_string(c[3]) + "; ";
    return out.empty() ? "(none)" : out;
}

// ---- CSS spelled every way --------------------------------------------------------------
// A generated document's sheets and style attributes written again in the spellings CSS
// allows and editors or people use: CDATA (whole, or split from text between rules),
// grouping rules and keyframes around rules, comments between rules and around values,
// strings and data URLs holding ";" and "}", "! IMPORTANT", names in capitals, empty
// declarations; and filter primitives and color attributes added. Deterministic per seed.

class Mix {
public:
    explicit Mix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    std::uint64_t state_;
};

std::string unescaped(std::string text)
{
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), c);
    }
    return text;
}

std::string escapedText(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
    return out;
}

const char* const kOtherColours[] = {"#ff8800", "#00ff88", "teal", "rgb(20, 40, 60)", "#ABC"};

// One declaration list spelled anew.
std::string respelled(std::string_view list, Mix& mix)
{
    std::string out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string piece(list.substr(start, end - start));
        start = end + 1;
        const std::size_t colon = piece.find(':');
        if (colon == std::string::npos) {
            if (!piece.empty())
                out += piece + ";";
            continue;
        }
        std::string name = piece.substr(0, colon), value = piece.substr(colon + 1);
        bool important = false;
        if (const std::size_t bang = value.find('!'); bang != std::string::npos) {
            important = true;
            value.erase(bang);
        }
        if (mix.chance(0.2))
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (mix.chance(0.15))
            out += mix.chance(0.5) ? "content:\"a;b}\";" : "background:url(data:image/png;base64,AA==);";
        if (mix.chance(0.1))
            out += ";";
        out += name + (mix.chance(0.3) ? " : " : ":");
        if (mix.chance(0.15))
            out += "/* c */ ";
        out += value;
        if (mix.chance(0.15))
            out += " /**/";
        if (important)
            out += mix.chance(0.5) ? " ! IMPORTANT" : "!important";
        out += ";";
    }
    return out;
}

std::string respelledSheet(const std::string& sheet, Mix& mix)
{
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = sheet.find('{', at), close = open == std::string::npos ? open : sheet.find('}', open);
        if (close == std::string::npos)
            break;
        std::string rule = sheet.substr(at, open - at) + "{" + respelled(sheet.substr(open + 1, close - open - 1), mix) + "}";
        switch (mix.below(6)) {
        case 0: rule = "@media (min-width: 1px) {" + rule + "}"; break;
        case 1: rule = "@supports (fill: red) { " + rule + " }"; break;
        case 2: rule = "/* .z{fill:#123456} */" + rule; break;
        default: break;
        }
        out += rule + "\n";
        at = close + 1;
    }
    if (mix.chance(0.3))
        out += std::string("@keyframes k { from { fill: ") + kOtherColours[mix.below(5)] + " } to { stroke: " + kOtherColours[mix.below(5)] + " } }\n";
    return out;
}

std::string spelledLikeAnyCSS(const std::string& text, std::uint64_t seed)
{
    Mix mix(seed);
    std::string out;
    std::size_t at = 0;
    // Sheets.
    for (;;) {
        const std::size_t open = text.find("<style", at);
        if (open == std::string::npos)
            break;
        const std::size_t body = text.find('>', open), close = text.find("</style>", open);
        if (body == std::string::npos || close == std::string::npos || text[body - 1] == '/') {
            out += text.substr(at, open + 6 - at);
            at = open + 6;
            continue;
        }
        const std::string sheet = respelledSheet(unescaped(text.substr(body + 1, close - body - 1)), mix);
        out += text.substr(at, body + 1 - at);
        const std::size_t cut = sheet.find('\n', sheet.size() / 2);
        switch (mix.below(3)) {
        case 0: out += escapedText(sheet); break;
        case 1: out += "<![CDATA[" + sheet + "]]>"; break;
        default:
            out += escapedText(sheet.substr(0, cut)) + "<![CDATA[" + sheet.substr(cut == std::string::npos ? sheet.size() : cut) + "]]>";
            break;
        }
        at = close;
    }
    out += text.substr(at);
    // Style attributes.
    std::string styled;
    at = 0;
    for (;;) {
        const std::size_t open = out.find(" style=\"", at);
        if (open == std::string::npos)
            break;
        const std::size_t value = open + 8, close = out.find('"', value);
        styled += out.substr(at, value - at);
        const std::string list = respelled(unescaped(out.substr(value, close - value)), mix);
        for (char c : list)
            styled += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
        at = close;
    }
    styled += out.substr(at);
    // Filter primitives and color.
    if (mix.chance(0.4)) {
        const std::size_t end = styled.rfind("</svg>");
        if (end != std::string::npos)
            styled.insert(end, std::string("<filter id=\"judge-f\"><feFlood flood-color=\"") + kOtherColours[mix.below(5)] +
                                   "\"/><feDiffuseLighting style=\"lighting-color:" + kOtherColours[mix.below(5)] +
                                   "\"><feDistantLight/></feDiffuseLighting></filter><g color=\"" + kOtherColours[mix.below(5)] +
                                   "\" flood-color=\"#010101\"/>\n");
    }
    return styled;
}

class PaletteBrowser : public ::testing::Test {
protected:
    // One page for the suite (starting one costs seconds), closed after it.
    static void SetUpTestSuite()
    {
        canvas_ = std::make_unique<SVGCanvas>();
        await(canvas_->load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)")));
    }
    static void TearDownTestSuite() { canvas_.reset(); }
    static SVGCanvas& page() { return *canvas_; }
    static inline std::unique_ptr<SVGCanvas> canvas_;

    static Reading read(const std::string& svg)
    {
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(svg)}).toJson(QJsonDocument::Compact));
        const QString call = QString::fromUtf8(kJudge) + QStringLiteral("(") + literal.mid(1, literal.size() - 2) + QStringLiteral(")");
        const QJsonObject answer = QJsonDocument::fromJson(pageEval(page(), call).toString().toUtf8()).object();
        Reading reading;
        reading.error = answer.value(QStringLiteral("error")).toString().toStdString();
        const QJsonObject declared = answer.value(QStringLiteral("declared")).toObject();
        for (auto it = declared.begin(); it != declared.end(); ++it) {
            const QJsonArray a = it.value().toArray();
            reading.declared[it.key().toStdString()] = {a[0].toInteger(), a[1].toInteger(), a[2].toInteger(), a[3].toInteger()};
        }
        for (const QJsonValue& p : answer.value(QStringLiteral("painted")).toArray())
            reading.painted.emplace_back(p.toArray()[0].toString().toStdString(), p.toArray()[1].toString().toStdString());
        return reading;
    }

    // What the browser disagrees with, empty when nothing: the palette's counts against its
    // reading, its computed paints against the palette, and the same after every colour is
    // remapped to one the document does not hold (no old colour may paint any more).
    static std::string disagreement(const std::string& svg)
    {
        const Reading reading = read(svg);
        if (!reading.error.empty())
            return {};
        const auto palette = scanned(svg);
        if (palette != reading.declared)
            return "palette " + describe(palette) + "\n browser " + describe(reading.declared);
        for (const auto& [colour, where] : reading.painted)
            if (!palette.count(colour))
                return "the browser paints " + colour + " (" + where + "), the palette does not list it";

        SVGProcessing remap;
        int n = 0;
        std::map<std::string, std::string> targetOf;
        for (const auto& [colour, counts] : palette) {
            std::string target;
            do {
                char text[8];
                std::snprintf(text, sizeof text, "#0%02x%03x", 0xa5, ++n);
                target = text;
            } while (palette.count(target));
            remap.colorTable[colour] = target;
            targetOf[colour] = target;
        }
        if (remap.colorTable.empty())
            return {};
        std::string mapped;
        try {
            mapped = processSVG(svg, remap);
        } catch (const std::exception& e) {
            return std::string("the remap failed: ") + e.what();
        }
        std::map<std::string, Counts> expected;
        for (const auto& [colour, counts] : palette)
            for (int k = 0; k < 4; ++k)
                expected[targetOf[colour]][k] += counts[k];
        if (scanned(mapped) != expected)
            return "after the remap the palette is " + describe(scanned(mapped)) + ", not " + describe(expected);
        for (const auto& [colour, where] : read(mapped).painted)
            if (palette.count(colour) && !expected.count(colour))
                return "after the remap the browser still paints " + colour + " (" + where + ")";
        return {};
    }
};

} // namespace

// Cases the judge found or that show a rule, kept.
TEST_F(PaletteBrowser, AgreesOnFixedCases)
{
    const char* const cases[] = {
        // The two rects of a designer's file: one colour in a style attribute, one in an attribute.
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect style="fill:#ff0000" width="10" height="10"/><rect x="10" fill="#0000ff" width="10" height="10"/></svg>)",
        // Sheets with several selectors, CDATA, priorities, grouping rules and keyframes.
        R"(<svg xmlns="http://www.w3.org/2000/svg"><style><![CDATA[.a, #b > rect { fill: #197CF1 } .c{stroke:rgb(10,20,30) !important}
           @media (min-width: 1px) { .d { fill: teal } } @keyframes k { from { fill: #123 } to { fill: #456 } }]]></style>
           <g id="b"><rect class="a c d" width="4" height="4"/></g></svg>)",
        // An editor's color on every shape, and color behind currentColor.
        R"(<svg xmlns="http://www.w3.org/2000/svg"><path style="color:#bebebe;fill:#333333;stroke:none" d="M0 0h4v4z"/></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg"><style>svg{color:#555761}</style><g style="color:#bebebe"><path fill="currentColor" d="M0 0h4v4z"/></g></svg>)",
        // The declaration that takes effect, and an attribute and a style on one element.
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#00f" style="fill:red;fill:#0f0 !important;fill:#ff0" width="4" height="4"/></svg>)",
        // Filter primitives, stops, and an element of an editor's namespace.
        R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"><filter id="f"><feFlood flood-color="#ff8800"/>
           <feDiffuseLighting style="lighting-color:#00ff88"/></filter><linearGradient id="g"><stop style="stop-color:#197cf1;stop-opacity:1"/></linearGradient>
           <inkscape:grid color="#0099e5"/><rect fill="url(#g)" filter="url(#f)" width="4" height="4"/></svg>)x",
        // Found: symbolic icons paint with a paint server's fallback colour.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><path fill='url(#gpa:foreground) #555761' d="M0 0h4v4z"/></svg>)x",
        // Found: a namespace a doctype gives an element by default makes it foreign.
        "<!DOCTYPE svg [<!ATTLIST polyline xmlns CDATA \"http://example.com/editor-data\">]>\n"
        R"(<svg xmlns="http://www.w3.org/2000/svg"><polyline fill="#ffff00"/><rect fill="#00f"/></svg>)",
        // Found: stroke:currentColor with no color in the document paints the page's colour.
        R"(<svg xmlns="http://www.w3.org/2000/svg"><polygon style="stroke:currentColor;"/></svg>)",
    };
    for (const char* svg : cases)
        EXPECT_EQ(disagreement(svg), "") << svg;
}

TEST_F(PaletteBrowser, AgreesOnEveryEditorMadeIcon)
{
    const auto folder = sharedDir() / "data" / "editor-icons" / "elementary";
    std::vector<std::filesystem::path> icons;
    if (std::filesystem::is_directory(folder))
        for (const auto& item : std::filesystem::directory_iterator(folder))
            if (item.path().extension() == ".svg")
                icons.push_back(item.path());
    if (icons.empty())
        GTEST_SKIP() << "no editor-made icons under " << folder;
    std::sort(icons.begin(), icons.end());
    int failures = 0;
    for (const auto& icon : icons) {
        const std::string why = disagreement(readFile(icon));
        EXPECT_EQ(why, "") << icon.filename();
        if (!why.empty() && ++failures > 5)
            break;
    }
}

// Generated editor-written documents; NORV_PALETTE_JUDGE_SEED and NORV_PALETTE_JUDGE_COUNT
// run another series or a longer one. A find is shrunk and printed for a fixed case.
TEST_F(PaletteBrowser, AgreesOnGeneratedEditorDocuments)
{
    const std::uint64_t seed = qEnvironmentVariableIsSet("NORV_PALETTE_JUDGE_SEED")
                                   ? qEnvironmentVariable("NORV_PALETTE_JUDGE_SEED").toULongLong()
                                   : 67;
    const int count = qEnvironmentVariableIsSet("NORV_PALETTE_JUDGE_COUNT")
                          ? qEnvironmentVariableIntValue("NORV_PALETTE_JUDGE_COUNT")
                          : 150;
    for (int i = 0; i < count; ++i) {
        const EditorDocument document = generateEditorDocument(seed, static_cast<std::uint64_t>(i));
        // Every other document with its CSS spelled anew.
        const std::uint64_t spelling = i % 2 ? seed * 1000003u + static_cast<std::uint64_t>(i) : 0;
        auto text = [spelling](const EditorDocument& d) { return spelling ? spelledLikeAnyCSS(d.write(), spelling) : d.write(); };
        if (qEnvironmentVariableIsSet("NORV_PALETTE_JUDGE_SHOW"))
            std::printf("%s\n", text(document).c_str());
        const std::string why = disagreement(text(document));
        if (why.empty())
            continue;
        const EditorDocument shrunk = shrinkEditorDocument(document, [&](const std::vector<EditorDocument>& candidates) {
            std::vector<bool> fails;
            for (const EditorDocument& candidate : candidates)
                fails.push_back(!disagreement(text(candidate)).empty());
            return fails;
        });
        ADD_FAILURE() << "seed " << seed << " document " << i << ": " << why << "\nshrunk:\n"
                      << text(shrunk) << "\nbecause: " << disagreement(text(shrunk));
        return;
    }
}

// Hostile documents through every code target: whatever the input, each output holds SVG
// presentation content only, checked by a reader of its own that resolves namespaces by URI.
#include "codegen/codegen_engine.h"
#include "codegen/svg_sanitizer.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include "render_compare.h"
#include "script_attacks.h"
#include "test_data.h"
#include "web_toolchain_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace norv {

void PrintTo(const CodegenLoss& loss, std::ostream* os)
{
    *os << loss.what << " \xC3\x97" << loss.count << " (" << static_cast<int>(loss.reason) << ")";
}

namespace {

constexpr std::string_view kSVG = "http://www.w3.org/2000/svg";
constexpr std::string_view kXLink = "http://www.w3.org/1999/xlink";

std::string compactLower(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x20)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// CSS text as a style engine reads it for fetching: comments gone, escapes decoded ("\\75 "
// is "u"), letters in lower case, white space gone. Deliberately cruder than a tokenizer:
// whatever could read as a fetch here is counted as one.
std::string cssAsRead(std::string_view css)
{
    std::string decoded;
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const auto end = css.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            continue;
        }
        if (css[i] != '\\' || i + 1 >= css.size()) {
            decoded += css[i];
            continue;
        }
        std::size_t j = i + 1;
        unsigned long code = 0;
        while (j < css.size() && j < i + 7 && std::isxdigit(static_cast<unsigned char>(css[j])))
            code = code * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(css[j]))
                                                              ? css[j++] - '0'
                                                              : std::tolower(static_cast<unsigned char>(css[j++])) - 'a' + 10);
        if (j == i + 1) {
            decoded += css[j];
            i = j;
            continue;
        }
        if (j < css.size() && (css[j] == ' ' || css[j] == '\t' || css[j] == '\n'))
            ++j;
        decoded += code < 0x80 ? static_cast<char>(code) : '?';
        i = j - 1;
    }
    return compactLower(decoded);
}

// Whether CSS text, read as a style engine reads it, can request anything but a fragment of
// the document itself.
bool cssFetches(std::string_view css)
{
    const std::string c = cssAsRead(css);
    for (const char* fetching : {"@import", "image-set(", "image(", "src(", "evil.test"})
        if (c.find(fetching) != std::string::npos)
            return true;
    return std::regex_search(c, std::regex(R"(url\(['"]?[^#'"])"));
}

// The allow-list reader of one SVG output: the namespaces its names resolve to, each element
// and attribute against the schema, each value against script, fetches and foreign links.
struct AllowListReader {
    std::vector<std::string> faults;

    static bool allowedAttribute(const std::string& element, const std::string& name)
    {
        return SVGSanitizer::allowsAttribute(element, name);
    }

    void value(const std::string& where, const std::string& name, const std::string& v)
    {
        // Text in a value runs nothing by itself (handlers are caught by their names); links
        // and fetches are what count.
        const std::string c = compactLower(v);
        for (const char* bad : {"javascript:", "vbscript:", "data:text/html", "evil.test", "@import"})
            if (c.find(bad) != std::string::npos)
                faults.push_back(where + " " + name + "=" + v);
        if (cssFetches(v))
            faults.push_back(where + " " + name + " fetches: " + v);
        if ((name == "href" || name == "xlink:href") && c.rfind("#", 0) != 0 && c.rfind("data:image/png", 0) != 0)
            faults.push_back(where + " " + name + " links out: " + v);
    }

    void element(const SVGElement& e, std::map<std::string, std::string> ns, bool root)
    {
        for (const auto& a : e.attributes) {
            if (a.name == "xmlns")
                ns[""] = a.value;
            else if (a.name.rfind("xmlns:", 0) == 0)
                ns[a.name.substr(6)] = a.value;
        }
        const auto colon = e.name.find(':');
        const std::string prefix = colon == std::string::npos ? "" : e.name.substr(0, colon);
        const std::string local = colon == std::string::npos ? e.name : e.name.substr(colon + 1);
        if (ns[prefix] != kSVG)
            faults.push_back("element " + e.name + " in namespace " + ns[prefix]);
        if (!SVGSanitizer::allowsElement(local))
            faults.push_back("element " + e.name);
        // What runs, loads or navigates, whatever the allow-list says.
        for (const char* live : {"script", "foreignObject", "handler", "a", "iframe", "cursor", "font-face-uri"})
            if (local == live)
                faults.push_back("live element " + e.name);
        if (const auto animated = e.attr("attributeName")) {
            const std::string name = compactLower(*animated);
            if (name.find("href") != std::string::npos || name.rfind("on", 0) == 0 || name == "style")
                faults.push_back(local + " animates " + *animated);
        }
        for (const auto& a : e.attributes) {
            const auto c = a.name.find(':');
            std::string name = a.name;
            if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0) {
                if (!root || (a.value != kSVG && a.value != kXLink))
                    faults.push_back(local + " declares " + a.name + "=" + a.value);
                continue;
            }
            if (c != std::string::npos) {
                const std::string p = a.name.substr(0, c);
                const std::string uri = p == "xml" ? "http://www.w3.org/XML/1998/namespace" : ns[p];
                name = (uri == kXLink ? "xlink:" : uri == "http://www.w3.org/XML/1998/namespace" ? "xml:" : "?:") +
                       a.name.substr(c + 1);
            }
            if (compactLower(name).rfind("on", 0) == 0)
                faults.push_back(local + " keeps the handler " + a.name);
            const bool allowed = name == "xlink:href" ? allowedAttribute(local, "href") : allowedAttribute(local, name);
            if (!allowed)
                faults.push_back(local + " keeps " + a.name);
            value(local, name, a.value);
        }
        // A style sheet is the text of its text children joined, whatever stands between them.
        std::string sheet;
        for (const auto& child : e.children) {
            if (child.element)
                element(*child.element, ns, false);
            else if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                sheet += child.text;
            else if (child.kind == SVGNode::Kind::pi)
                faults.push_back("processing instruction in " + local);
        }
        if (local == "style")
            value(local, "style sheet", sheet);
    }

    void read(const std::string& svg)
    {
        SVGDocument doc;
        try {
            doc = SVGParser().parse(svg);
        } catch (const SVGParseError& e) {
            faults.push_back("does not parse: " + e.description());
            return;
        }
        if (doc.doctype)
            faults.push_back("doctype kept");
        for (const auto& n : doc.prolog)
            if (n.kind == SVGNode::Kind::pi)
                faults.push_back("processing instruction kept");
        if (doc.root)
            element(*doc.root, {{"", ""}}, true);
    }
};

// The JSX element names of a React or React Native component, each of the allow-list.
std::vector<std::string> jsxFaults(const std::string& tsx)
{
    std::vector<std::string> faults;
    const auto body = tsx.find(") => ");
    const std::regex tag(R"(<([A-Za-z][\w:.-]*))");
    for (std::sregex_iterator it(tsx.begin() + static_cast<long>(body == std::string::npos ? 0 : body), tsx.end(), tag), end;
         it != end; ++it)
    {
        // React Native's components are the same names capitalised.
        std::string name = (*it)[1].str();
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (!SVGSanitizer::allowsElement(name))
            faults.push_back("JSX element " + (*it)[1].str());
    }
    return faults;
}

TEST(CodeOutputSanitizer, EveryTargetsOutputOfAHostileDocumentHoldsOnlyTheAllowList)
{
    const CodegenTokenMap tokens{{"#ff0000", "brand"}};
    for (const auto& attack : test::scriptAttacks()) {
        const std::string& label = attack.label;
        const auto document = std::make_shared<SVGDocument>(SVGParser().parse(attack.svg));
        for (auto mode : {CodegenColorMode::frozen, CodegenColorMode::tokenBound, CodegenColorMode::singleTint}) {
            const CodegenOptions options{mode, tokens, "--icon-", IdentifierStyle::automatic, true, "Icons.xcassets"};
            const auto outputs =
                CodegenEngine().preview({CodegenJob{"icon", document}},
                                        {allCodegenTargetKinds().begin(), allCodegenTargetKinds().end()}, options,
                                        std::nullopt, false).outputs;
            ASSERT_FALSE(outputs.empty());
            for (const auto& out : outputs) {
                const std::string where = std::string(label) + " → " + out.relativePath;
                const std::string c = compactLower(out.contents);
                const std::string& path = out.relativePath;
                // Files that carry the icon's text hold the payloads' words as escaped text:
                // their readers below and the page tests judge them.
                const bool carriesText = path.ends_with(".svg") || path.ends_with(".tsx") || path.ends_with(".vue");
                for (const char* bad : {"pwned", "evil.test", "javascript:", "vbscript:", "data:text/html",
                                        "foreignobject", "iframe", "<object", "<embed", "<form", "onload", "onclick",
                                        "q:href"})
                    if (!carriesText || std::string_view(bad) != "pwned") {
                        EXPECT_EQ(c.find(bad), std::string::npos) << where << " holds " << bad << ":\n" << out.contents;
                    }
                if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
                    AllowListReader reader;
                    reader.read(out.contents);
                    for (const auto& f : reader.faults)
                        ADD_FAILURE() << where << ": " << f << "\n" << out.contents;
                } else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tsx") == 0) {
                    for (const auto& f : jsxFaults(out.contents))
                        ADD_FAILURE() << where << ": " << f << "\n" << out.contents;
                }
            }
        }
    }
}

std::string sanitizedText(const std::string& svg)
{
    return SVGSerializer::serialize(SVGSanitizer::sanitized(SVGParser().parse(svg)), SVGSerializerOptions::defaults());
}

TEST(CodeOutputSanitizer, PresentationContentSurvives)
{
    // (input, a piece the output keeps)
    const std::pair<const char*, const char*> cases[] = {
        // Links resolved by URI: a prefix bound to XLink writes as xlink:href.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:q="http://www.w3.org/1999/xlink"><use q:href="#a"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><use xlink:href="#a"/></svg>)~"},
        // Prefixes bound only by the doctype's defaults, as an XML reader binds them.
        {R"~(<!DOCTYPE svg [<!ATTLIST svg xmlns CDATA #FIXED "http://www.w3.org/2000/svg"><!ATTLIST use xmlns:q CDATA "http://www.w3.org/1999/xlink">]><svg><path id="a" d="M0 0h1v1z"/><use q:href="#a"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><path id="a" d="M0 0h1v1z"/><use xlink:href="#a"/></svg>)~"},
        // Elements under an SVG-bound prefix lose the prefix.
        {R"~(<s:svg xmlns:s="http://www.w3.org/2000/svg"><s:rect width="2" height="1"/></s:svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect width="2" height="1"/></svg>)~"},
        // A link goes, its drawing stays.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><a href="https://example.org/"><path d="M0 0h1v1z"/></a></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z"/></svg>)~"},
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><linearGradient id="g" xlink:href="#h" xmlns:xlink="http://www.w3.org/1999/xlink"><stop offset="1" stop-color="#fff"/></linearGradient><path d="M0 0h1v1z" fill="url(#g)" style="fill: url(#g); stroke-dashoffset: 2; --tone: #fff" clip-rule="evenodd"/></svg>)~",
         R"~(<linearGradient id="g" xlink:href="#h"><stop offset="1" stop-color="#fff"/></linearGradient><path d="M0 0h1v1z" fill="url(#g)" style="fill: url(#g); stroke-dashoffset: 2; --tone: #fff" clip-rule="evenodd"/>)~"},
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><image width="1" height="1" href="data:image/png;base64,iVBORw0KGgo="/></svg>)~",
         R"~(<image width="1" height="1" href="data:image/png;base64,iVBORw0KGgo="/>)~"},
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><style>.a{fill:#f00}</style><text x="1" xml:space="preserve"> a <tspan>b</tspan></text></svg>)~",
         R"~(<style>.a{fill:#f00}</style><text x="1" xml:space="preserve"> a <tspan>b</tspan></text>)~"},
        // A remote picture is dropped deliberately: generated code fetches nothing.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><image href="https://example.org/a.png" width="1" height="1"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg"><image width="1" height="1"/></svg>)~"},
        // Every filter primitive with its attributes, results named and read.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><filter id="f" x="0" y="0" width="1" height="1"><feDropShadow dx="1" dy="2" stdDeviation="1" flood-color="#000" flood-opacity=".3" result="s"/><feBlend in="SourceGraphic" in2="s" mode="multiply"/><feMorphology operator="dilate" radius="1"/><feTurbulence baseFrequency=".05" numOctaves="2" seed="3" type="fractalNoise"/><feDisplacementMap in="SourceGraphic" scale="4" xChannelSelector="R" yChannelSelector="G"/><feSpecularLighting surfaceScale="2" specularConstant="1" specularExponent="20" lighting-color="#fff"><fePointLight x="1" y="2" z="3"/></feSpecularLighting><feConvolveMatrix order="3" kernelMatrix="0 1 0 1 -4 1 0 1 0" edgeMode="none"/><feTile/><feMerge><feMergeNode in="s"/></feMerge></filter></svg>)~",
         R"~(<filter id="f" width="1" height="1" x="0" y="0"><feDropShadow dx="1" dy="2" flood-color="#000" flood-opacity=".3" result="s" stdDeviation="1"/><feBlend in="SourceGraphic" in2="s" mode="multiply"/><feMorphology operator="dilate" radius="1"/><feTurbulence baseFrequency=".05" numOctaves="2" seed="3" type="fractalNoise"/><feDisplacementMap in="SourceGraphic" scale="4" xChannelSelector="R" yChannelSelector="G"/><feSpecularLighting lighting-color="#fff" specularConstant="1" specularExponent="20" surfaceScale="2"><fePointLight x="1" y="2" z="3"/></feSpecularLighting><feConvolveMatrix edgeMode="none" kernelMatrix="0 1 0 1 -4 1 0 1 0" order="3"/><feTile/><feMerge><feMergeNode in="s"/></feMerge></filter>)~"},
        // What assistive technology reads, in the lower case an HTML parser gives its names.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-labelledby="t" lang="de" xml:lang="de" tabindex="0" data-Icon="x" data-icon="y" Aria-Hidden="false"><title id="t">Stern</title><desc>Ein <b>Stern</b></desc></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" aria-hidden="false" aria-labelledby="t" data-icon="x" lang="de" role="img" tabindex="0" xml:lang="de"><title id="t">Stern</title><desc>Ein </desc></svg>)~"},
        // A sheet is kept as its reader joins it, what split it gone.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><style>.a{fi<!-- x -->ll:<![CDATA[red]]>}<g/> .b<?p?>{}</style></svg>)~",
         R"~(<style>.a{fill:red} .b{}</style>)~"},
        // Animation of what the drawing shows; CDATA as plain text.
        {R"~(<svg xmlns="http://www.w3.org/2000/svg"><style><![CDATA[a > b {fill:red}]]></style><path d="M0 0h1v1z"><animateTransform attributeName="transform" type="rotate" from="0" to="360" dur="1s" repeatCount="indefinite"/><set attributeName="fill" to="red" begin="1s"/></path></svg>)~",
         R"~(<style>a &gt; b {fill:red}</style><path d="M0 0h1v1z"><animateTransform attributeName="transform" dur="1s" from="0" repeatCount="indefinite" to="360" type="rotate"/><set attributeName="fill" begin="1s" to="red"/></path>)~"},
    };
    for (const auto& [in, kept] : cases) {
        const std::string out = sanitizedText(in);
        EXPECT_NE(out.find(kept), std::string::npos) << in << "\n gave \n" << out;
    }
}

// The sanitised text, read again as its reader reads it (parsed, each sheet joined), passes
// the same checks whole: nothing in what is emitted is judged otherwise than it was.
TEST(CodeOutputSanitizer, WhatIsEmittedReadsBackAsItWasJudged)
{
    for (const auto& attack : test::scriptAttacks()) {
        const std::string once = sanitizedText(attack.svg);
        std::vector<CodegenLoss> removed;
        const std::string twice = SVGSerializer::serialize(SVGSanitizer::sanitized(SVGParser().parse(once), &removed),
                                                           SVGSerializerOptions::defaults());
        EXPECT_EQ(twice, once) << attack.label;
        EXPECT_TRUE(removed.empty()) << attack.label << ": " << ::testing::PrintToString(removed) << "\n" << once;
    }
}

// What the sanitiser removes, named and counted by why: the user's warning lines.
TEST(CodeOutputSanitizer, EveryRemovalIsNamed)
{
    const std::string svg =
        R"~(<?xml version="1.0"?><!-- Generator: a tool --><svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="i" onload="x()" inkscape:label="a" inkscape:groupmode="b"><script>x()</script><?x y?>)~"
        R"~(<a href="#x"><path d="M0 0h1v1z" onclick="y()" style="fill:red;background:url(http://evil.test/)"/></a><set attributeName="href" to="#y"/><font/><!-- note --></svg>)~";
    std::vector<CodegenLoss> removed;
    (void)SVGSanitizer::sanitized(SVGParser().parse(svg), &removed);
    using R = CodegenLoss::Reason;
    const std::vector<CodegenLoss> expected{
        {"comment", 2, R::notDrawn},  {"inkscape:*", 2, R::notDrawn}, {"onload", 1, R::unsafe},
        {"script", 1, R::unsafe},     {"processing instruction", 1, R::notDrawn}, {"link", 1, R::unsafe},
        {"onclick", 1, R::unsafe},    {"background", 1, R::unsafe},  {"set", 1, R::unsafe},
        {"font", 1, R::notDrawn}};
    auto sorted = [](std::vector<CodegenLoss> v) {
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.what < b.what; });
        return v;
    };
    EXPECT_EQ(sorted(removed), sorted(expected));
}

struct KeptCase {
    const char* piece; // inside an svg root that binds xlink
    const char* kept;  // the piece as the copy writes it
    const char* loss;  // what the warnings name, nullptr for nothing
};

void expectKept(const KeptCase& c)
{
    const std::string svg = std::string(R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)~") +
                            c.piece + "</svg>";
    std::vector<CodegenLoss> removed;
    const std::string out = SVGSerializer::serialize(SVGSanitizer::sanitized(SVGParser().parse(svg), &removed),
                                                     SVGSerializerOptions::defaults());
    EXPECT_NE(out.find(c.kept), std::string::npos) << c.piece << "\n gave \n" << out;
    if (c.loss)
        EXPECT_TRUE(std::any_of(removed.begin(), removed.end(), [&](const CodegenLoss& l) { return l.what == c.loss; }))
            << c.piece << ": " << c.loss << " is not named in " << ::testing::PrintToString(removed);
    else
        EXPECT_TRUE(removed.empty()) << c.piece << ": " << ::testing::PrintToString(removed);
}

// A link or url() is a fragment of the icon only as the page's URL parser reads it: leading
// and trailing C0 controls and spaces stripped, tabs and line breaks removed anywhere, and
// nothing else; DEL, C1 controls and the other white space of Unicode stay and make the
// value a path of the page's folder. A link is written as the parser reads it; in CSS, where
// a browser tells a fragment by the text as written, "#" must come first.
TEST(CodeOutputSanitizer, LinksAndURLsAreFragmentsOnlyAsTheURLParserReadsThem)
{
    const KeptCase cases[] = {
        {R"~(<use href="&#x7f;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="&#xa0;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="&#x3000;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="&#xfeff;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="&#x85;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="&#x2028;#x"/>)~", "<use/>", "href"},
        {R"~(<use href="x#x"/>)~", "<use/>", "href"},
        {R"~(<use href="%7F#x"/>)~", "<use/>", "href"},
        {R"~(<use xlink:href="&#x7f;#x"/>)~", "<use/>", "xlink:href"},
        {R"~(<use href=" &#9;#x &#10;"/>)~", R"~(<use href="#x"/>)~", nullptr},
        {R"~(<use href="#&#9;x&#13;&#10;"/>)~", R"~(<use href="#x"/>)~", nullptr},
        {R"~(<use href="#x&#x7f;"/>)~", "<use href=\"#x\x7f\"/>", nullptr},
        {R"~(<image href="&#x7f;data:image/png;base64,iVBORw0KGgo=" width="1" height="1"/>)~",
         R"~(<image width="1" height="1"/>)~", "href"},
        {R"~(<image href=" data:image/png;base64,iVBORw0KGgo=&#10;" width="1" height="1"/>)~",
         R"~(<image width="1" height="1" href="data:image/png;base64,iVBORw0KGgo="/>)~", nullptr},
        {R"~(<path d="M0 0h2v2z" filter="url(&quot;&#x7f;#f&quot;)"/>)~", R"~(<path d="M0 0h2v2z"/>)~", "filter"},
        {R"~(<path d="M0 0h2v2z" fill="url('&#xa0;#g')"/>)~", R"~(<path d="M0 0h2v2z"/>)~", "fill"},
        {R"~(<path d="M0 0h2v2z" fill="url(' #g')"/>)~", R"~(<path d="M0 0h2v2z"/>)~", "fill"},
        {R"~(<path d="M0 0h2v2z" mask="url(&#x7f;#m)"/>)~", R"~(<path d="M0 0h2v2z"/>)~", "mask"},
        {R"~(<path d="M0 0h2v2z" fill="url( #g )"/>)~", R"~(<path d="M0 0h2v2z" fill="url( #g )"/>)~", nullptr},
        {R"~(<path d="M0 0h2v2z" style="fill:url(&quot;&#x7f;#g&quot;);stroke:red"/>)~",
         R"~(<path d="M0 0h2v2z" style="stroke:red"/>)~", "fill"},
        {R"~(<style>path{fill:url("&#x7f;#g")}</style>)~", "<style/>", "style sheet"},
    };
    for (const auto& c : cases)
        expectKept(c);
}

// A fragment is kept where it names an element (paint, clip, mask, filter, marker, use,
// text paths, templates, motion paths), never where a browser fetches it: an image,
// feImage, a background, cursor, list marker, border image, mask image, content, a font's
// source, or a custom property a var() could carry to any of them.
TEST(CodeOutputSanitizer, FragmentsStayOnlyWhereTheyReference)
{
    const KeptCase cases[] = {
        {R"~(<image href="#x" width="1" height="1"/>)~", R"~(<image width="1" height="1"/>)~", "href"},
        {R"~(<image xlink:href="#x" width="1" height="1"/>)~", R"~(<image width="1" height="1"/>)~", "xlink:href"},
        {R"~(<filter id="f"><feImage href="#x"/></filter>)~", "<feImage/>", "href"},
        {R"~(<text><textPath href="#x">a</textPath></text>)~", R"~(<textPath href="#x">a</textPath>)~", nullptr},
        {R"~(<linearGradient id="h" href="#g"/><pattern id="p" xlink:href="#q"/>)~",
         R"~(<linearGradient id="h" href="#g"/><pattern id="p" xlink:href="#q"/>)~", nullptr},
        {R"~(<path d="M0 0h1v1z" fill="url(#g)" stroke="url('#g')" clip-path="url(#c)" mask="url(#m)" filter="url(#f)" marker-end="url(#k)"/>)~",
         R"~(<path d="M0 0h1v1z" fill="url(#g)" stroke="url('#g')" clip-path="url(#c)" filter="url(#f)" marker-end="url(#k)" mask="url(#m)"/>)~",
         nullptr},
        {R"~(<path d="M0 0h3v3z" cursor="url(#x), auto"/>)~", R"~(<path d="M0 0h3v3z"/>)~", "cursor"},
        {R"~(<path d="M0 0h4v4z" style="cursor:url(#x),auto;fill:red"/>)~", R"~(<path d="M0 0h4v4z" style="fill:red"/>)~",
         "cursor"},
        {R"~(<path d="M0 0h5v5z" style="--p:url(#g);fill:var(--p)"/>)~", R"~(<path d="M0 0h5v5z" style="fill:var(--p)"/>)~",
         "--p"},
        {R"~(<style>@font-face{font-family:f;src:url(#x)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{background:url(#g)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{list-style-image:url(#g)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{border-image:url(#g) 1}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{mask-image:url(#m)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{-webkit-mask:url(#m)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg::after{content:url(#g)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{cursor:url(#c),auto}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>svg{--p:url(#g)} path{fill:var(--p)}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>@namespace url(#x); path{fill:red}</style>)~", "<style/>", "style sheet"},
        {R"~(<style>path{fill:url(#g);stroke:url('#g');clip-path:url(#c);mask:url(#m);filter:url(#f);marker-end:url(#k)} @media (min-width:1px){g{marker:url(#k)}}</style>)~",
         R"~(<style>path{fill:url(#g);stroke:url('#g');clip-path:url(#c);mask:url(#m);filter:url(#f);marker-end:url(#k)} @media (min-width:1px){g{marker:url(#k)}}</style>)~",
         nullptr},
        {R"~(<rect width="1" height="1"><set attributeName="cursor" to="url(#x)"/></rect>)~",
         R"~(<set attributeName="cursor"/>)~", "to"},
        {R"~(<rect width="1" height="1"><animate attributeName="fill" values="url(#g);url(#h)" dur="1s"/></rect>)~",
         R"~(<animate attributeName="fill" dur="1s" values="url(#g);url(#h)"/>)~", nullptr},
    };
    for (const auto& c : cases)
        expectKept(c);
}

// An HTML parser folds attribute names to lower case and keeps the first of names that then
// coincide: the copy keeps the first and names the others.
TEST(CodeOutputSanitizer, OfNamesEqualButForCaseTheFirstIsKeptAndTheOthersNamed)
{
    const KeptCase cases[] = {
        {R"~(<g aria-label="first" ARIA-LABEL="second"/>)~", R"~(<g aria-label="first"/>)~", "ARIA-LABEL"},
        {R"~(<g ARIA-LABEL="first" aria-label="second"/>)~", R"~(<g aria-label="first"/>)~", "aria-label"},
        {R"~(<g data-x="1" DATA-X="2" Data-x="3"/>)~", R"~(<g data-x="1"/>)~", "DATA-X"},
        {R"~(<g Data-X="1" data-x="2"/>)~", R"~(<g data-x="1"/>)~", "data-x"},
    };
    for (const auto& c : cases)
        expectKept(c);
    // Every web target carries the first and names the other.
    const auto document = std::make_shared<SVGDocument>(SVGParser().parse(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" aria-label="first" ARIA-LABEL="second"><path d="M0 0h1v1z"/></svg>)~"));
    for (auto kind : {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative,
                      CodegenTargetKind::vueSFC}) {
        const auto preview = CodegenEngine().preview({CodegenJob{"icon", document}}, {kind}, CodegenOptions{},
                                                     std::nullopt, false);
        ASSERT_FALSE(preview.outputs.empty());
        const std::string& text = preview.outputs.front().contents;
        EXPECT_NE(text.find("aria-label=\"first\""), std::string::npos) << rawValue(kind) << ":\n" << text;
        EXPECT_EQ(text.find("second"), std::string::npos) << rawValue(kind) << ":\n" << text;
        EXPECT_TRUE(std::any_of(preview.warnings.begin(), preview.warnings.end(),
                                [](const CodegenWarning& w) { return w.loss().find("ARIA-LABEL") != std::string::npos; }))
            << rawValue(kind);
    }
}

// What a page reads of the web targets' outputs: the CSS-variable SVG file itself and the
// markup React, React Native and Vue components render to. An HTML5 parser (parse5, as the
// page has it) and an XML parser must read the same tree from each, and the XML reading
// must hold the allow-list only.
TEST(CodeOutputSanitizer, AnHTMLParserReadsWebOutputsOfEveryAttackAsAnXMLParserDoes)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    // Under the sanitizers the targets write every attack and their text files are read
    // here; the frameworks' renders and the page parser, in node, read the same text in the
    // first run.
    const bool outsideJudges = !test::judgedInFirstRun();
    const auto& attacks = test::scriptAttacks();
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < attacks.size(); ++i)
        jobs.push_back({"attack " + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(attacks[i].svg))});
    // Every mode's outputs in a folder of its own, judged together: the frameworks render
    // every mode's components in one toolchain run, and the page parser reads every file in
    // as few runs as its command lines allow (node's start and the frameworks' loading
    // dominate a run over one mode's files).
    struct FileOrigin {
        std::string label;
        CodegenColorMode mode;
        fs::path bundle;
    };
    std::map<fs::path, FileOrigin> labels; // which attack and mode each page file comes from
    test::ToolchainScratch scratch(*toolchain);
    std::vector<test::RenderRun> renders;
    for (auto mode : allCodegenColorModes()) {
        const CodegenOptions options{mode, {{"#ff0000", "brand"}, {"#000000", "ink"}}, "--icon-",
                                     IdentifierStyle::automatic, false, "Icons.xcassets"};
        const auto outputs = CodegenEngine().preview(jobs,
                                                     {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                                      CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC},
                                                     options, std::nullopt, false).outputs;
        ASSERT_EQ(outputs.size(), 4 * jobs.size());
        const fs::path bundle = scratch.path() / std::string(rawValue(mode));
        CodegenEngine::write(outputs, bundle);
        for (const char* framework : {"react", "react-native", "vue"})
            renders.push_back({framework, bundle, bundle / (std::string("rendered-") + framework)});
        // Outputs are in job order per target.
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            const fs::path path(outputs[k].relativePath);
            const std::string& label = attacks[k % jobs.size()].label;
            const std::string where = label + " → " + outputs[k].relativePath + " (" + std::string(rawValue(mode)) + ")";
            // Nothing in the generated text that the two parsers read otherwise: no comment
            // but the marker, no CDATA section, no processing instruction.
            std::string rest = outputs[k].contents;
            if (const auto marker = rest.find("<!-- @generated by Norv"); marker != std::string::npos)
                rest.erase(marker, 4);
            for (const char* piece : {"<!--", "<![CDATA[", "<?"})
                EXPECT_EQ(rest.find(piece), std::string::npos) << where << " holds " << piece << ":\n" << outputs[k].contents;
            if (path.parent_path() == "svg")
                labels[bundle / path] = {label, mode, bundle};
            else if (outsideJudges)
                labels[bundle / ("rendered-" + path.parent_path().string()) / (path.stem().string() + ".svg")] = {
                    label, mode, bundle};
        }
    }
    std::map<fs::path, test::TreeLines> html;
    if (outsideJudges) {
        const auto r = test::renderComponentsOfRuns(*toolchain, renders);
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        std::vector<fs::path> files;
        for (const auto& [file, from] : labels)
            files.push_back(file);
        html = test::htmlTrees(*toolchain, files, why);
        ASSERT_EQ(html.size(), files.size()) << why;
    }
    for (const auto& [file, from] : labels) {
        const std::string where = from.label + " → " + fs::relative(file, from.bundle).string() + " (" +
                                  std::string(rawValue(from.mode)) + ")";
        const std::string text = test::readFile(file);
        const auto xml = test::xmlTree(text);
        ASSERT_TRUE(xml) << where << " is not well-formed XML:\n" << text;
        if (outsideJudges) {
            const auto& page = html.at(file);
            std::string differences;
            for (std::size_t i = 0; i < std::max(xml->size(), page.size()); ++i) {
                const std::string a = i < xml->size() ? (*xml)[i] : "(end)";
                const std::string b = i < page.size() ? page[i] : "(end)";
                if (a != b) {
                    differences = "first difference at line " + std::to_string(i) + ": XML reads \"" + a +
                                  "\", HTML5 reads \"" + b + "\"";
                    break;
                }
            }
            EXPECT_TRUE(differences.empty()) << where << ": " << differences << "\n" << text;
        }
        AllowListReader reader;
        reader.read(text);
        for (const auto& f : reader.faults)
            ADD_FAILURE() << where << ": " << f << "\n" << text;
    }
}

} // namespace
} // namespace norv

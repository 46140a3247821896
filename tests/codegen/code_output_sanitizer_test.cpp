// Hostile documents through every code target: whatever the input, each output holds SVG
// presentation content only, checked by a reader of its own that resolves namespaces by URI.
#include "codegen/codegen_engine.h"
#include "codegen/svg_sanitizer.h"
#include "document/svg_parser.h"
#include "document/svg_schema.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

namespace norv {
namespace {

constexpr std::string_view kSVG = "http://www.w3.org/2000/svg";
constexpr std::string_view kXLink = "http://www.w3.org/1999/xlink";

// Every payload names "pwned" or the host "evil.test", so a leak shows wherever it lands.
const std::pair<const char*, const char*> kHostile[] = {
    {"iframe srcdoc in foreignObject",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><foreignObject width="9" height="9"><iframe xmlns="http://www.w3.org/1999/xhtml" srcdoc="&lt;script&gt;pwned()&lt;/script&gt;"/></foreignObject><path d="M0 0h1v1z"/></svg>)~"},
    {"iframe javascript src",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><foreignObject><body xmlns="http://www.w3.org/1999/xhtml"><iframe src="javascript:pwned()"/></body></foreignObject></svg>)~"},
    {"object, embed and form",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><foreignObject><div xmlns="http://www.w3.org/1999/xhtml"><object data="http://evil.test/x"/><embed src="http://evil.test/y"/><form action="javascript:pwned()"><button>go</button></form></div></foreignObject></svg>)~"},
    {"xlink under another prefix",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:q="http://www.w3.org/1999/xlink"><a q:href="javascript:pwned()"><path d="M0 0h1v1z"/></a><use q:href="java&#9;script:pwned()"/></svg>)~"},
    {"animated link attributes",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><a href="#ok"><set attributeName="href" to="javascript:pwned()"/><animate attributeName="href" values="javascript:pwned()" dur="1s"/><path d="M0 0h1v1z"/></a></svg>)~"},
    {"script under an SVG-bound prefix",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:s="http://www.w3.org/2000/svg"><s:script>pwned()</s:script><s:path d="M0 0h1v1z" s:onload="pwned()" ONLOAD="pwned()"/></svg>)~"},
    {"XHTML by default namespace",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><g><script xmlns="http://www.w3.org/1999/xhtml">pwned()</script><div xmlns="http://www.w3.org/1999/xhtml"><img src="http://evil.test/a.png"/></div></g></svg>)~"},
    {"remote image, use and paint",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image href="http://evil.test/i.png" width="9" height="9"/><image xlink:href="//evil.test/j.png"/><use href="http://evil.test/s.svg#a"/><path d="M0 0h1v1z" fill="url(http://evil.test/p.svg#g)" filter="url('https://evil.test/f.svg#f')"/></svg>)~"},
    {"style sheets that fetch or run",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><style>@import url(http://evil.test/a.css); path{fill:red}</style><style><![CDATA[path{background:url(javascript:pwned())}]]></style><path d="M0 0h1v1z" style="fill:red;background-image:url(http://evil.test/b.png);behavior:url(pwned.htc);cursor:url(evil.test)"/></svg>)~"},
    {"data documents",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><a href="data:text/html,&lt;script&gt;pwned()&lt;/script&gt;"><path d="M0 0h1v1z"/></a><image href="data:image/svg+xml;base64,PHN2Zz5wd25lZDwvc3ZnPg==" width="1" height="1"/><filter id="f"><feImage href="vbscript:pwned"/></filter></svg>)~"},
    {"processing instruction and doctype",
     R"~(<?xml-stylesheet href="http://evil.test/s.css"?><!DOCTYPE svg [<!ENTITY e "kept">]><svg xmlns="http://www.w3.org/2000/svg"><!-- note --><path d="M0 0h1v1z" class="&e;x"/></svg>)~"},
    {"handlers, fonts and links on the root",
     R"~(<svg xmlns="http://www.w3.org/2000/svg" onload="pwned()" data-x="pwned" xml:base="http://evil.test/"><font-face><font-face-src><font-face-uri href="http://evil.test/f.svg"/></font-face-src></font-face><handler type="application/ecmascript">pwned()</handler><path d="M0 0h1v1z" tabindex="0" aria-label="pwned"/></svg>)~"},
    {"root in another namespace",
     R"~(<html xmlns="http://www.w3.org/1999/xhtml"><script>pwned()</script><svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z"/></svg></html>)~"},
    {"paint tokens and text",
     R"~(<svg xmlns="http://www.w3.org/2000/svg"><title>javascript:pwned()</title><text x="1" y="1" onclick="pwned()">a<tspan fill="#f00" style="fill:#f00;-moz-binding:url(http://evil.test/x.xml#b)">b</tspan></text><path d="M0 0h1v1z" fill="#f00"/></svg>)~"},
};

std::string compactLower(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x20)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The allow-list reader of one SVG output: the namespaces its names resolve to, each element
// and attribute against the schema, each value against script, fetches and foreign links.
struct AllowListReader {
    std::vector<std::string> faults;

    static bool allowedAttribute(const std::string& element, const std::string& name)
    {
        const auto own = SVGSchema::attrs(element);
        const auto& extra = SVGSanitizer::presentationAttrs();
        return std::find(own.begin(), own.end(), name) != own.end() ||
               std::find(extra.begin(), extra.end(), name) != extra.end();
    }

    void value(const std::string& where, const std::string& name, const std::string& v)
    {
        const std::string c = compactLower(v);
        for (const char* bad : {"javascript:", "vbscript:", "data:text/html", "pwned", "evil.test", "@import"})
            if (c.find(bad) != std::string::npos)
                faults.push_back(where + " " + name + "=" + v);
        if (std::regex_search(c, std::regex(R"(url\(['"]?[^#'"])")))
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
        const auto& known = SVGSchema::elements();
        if (std::find(known.begin(), known.end(), local) == known.end())
            faults.push_back("element " + e.name);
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
            const bool allowed = name == "xlink:href" ? allowedAttribute(local, "href") : allowedAttribute(local, name);
            if (!allowed)
                faults.push_back(local + " keeps " + a.name);
            value(local, name, a.value);
        }
        for (const auto& child : e.children) {
            if (child.element)
                element(*child.element, ns, false);
            else if (local == "style")
                value(local, "text", child.text);
            else if (child.kind == SVGNode::Kind::pi)
                faults.push_back("processing instruction in " + local);
        }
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

// The JSX element names of a React or React Native component, each of the schema.
std::vector<std::string> jsxFaults(const std::string& tsx)
{
    std::vector<std::string> faults;
    const auto body = tsx.find("=> (");
    const std::regex tag(R"(<([A-Za-z][\w:.-]*))");
    const auto& known = SVGSchema::elements();
    for (std::sregex_iterator it(tsx.begin() + static_cast<long>(body == std::string::npos ? 0 : body), tsx.end(), tag), end;
         it != end; ++it)
    {
        // React Native's components are the same names capitalised.
        std::string name = (*it)[1].str();
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (std::find(known.begin(), known.end(), name) == known.end())
            faults.push_back("JSX element " + (*it)[1].str());
    }
    return faults;
}

TEST(CodeOutputSanitizer, EveryTargetsOutputOfAHostileDocumentHoldsOnlyTheAllowList)
{
    const CodegenTokenMap tokens{{"#ff0000", "brand"}};
    for (const auto& [label, svg] : kHostile) {
        const auto document = std::make_shared<SVGDocument>(SVGParser().parse(svg));
        for (auto mode : {CodegenColorMode::frozen, CodegenColorMode::tokenBound, CodegenColorMode::singleTint}) {
            const CodegenOptions options{mode, tokens, "--icon-", IdentifierStyle::automatic, true, "Icons.xcassets"};
            const auto outputs =
                CodegenEngine().preview({CodegenJob{"icon", document}},
                                        {allCodegenTargetKinds().begin(), allCodegenTargetKinds().end()}, options,
                                        std::nullopt, false);
            ASSERT_FALSE(outputs.empty());
            for (const auto& out : outputs) {
                const std::string where = std::string(label) + " → " + out.relativePath;
                const std::string c = compactLower(out.contents);
                for (const char* bad : {"pwned", "evil.test", "javascript:", "vbscript:", "data:text/html",
                                        "foreignobject", "iframe", "<object", "<embed", "<form", "<set", "<animate",
                                        "onload", "onclick", "q:href"})
                    EXPECT_EQ(c.find(bad), std::string::npos) << where << " holds " << bad << ":\n" << out.contents;
                const std::string& path = out.relativePath;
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
    };
    for (const auto& [in, kept] : cases) {
        const std::string out = sanitizedText(in);
        EXPECT_NE(out.find(kept), std::string::npos) << in << "\n gave \n" << out;
    }
}

} // namespace
} // namespace norv

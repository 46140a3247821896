// Target cssVarSVG: the document itself, re-serialized, with colours bound to CSS custom
// properties (token-bound) or to the text colour (single tint).
#include "codegen/targets/css_var_svg_target.h"

#include "codegen/codegen_engine.h"
#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "codegen/targets/web_support.h"
#include "document/canon_hex.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

namespace norv {

namespace {

using WebSupport::isScriptURL;
using WebSupport::startsWithNoCase;

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool startsWithUrl(std::string_view value)
{
    return value.size() >= 4 && unicodeLower(value.substr(0, 4)) == "url(";
}

// The distinct CSS names of the run's tokens, kept while the same map comes again.
const std::map<std::string, std::string>& tokenNames(const CodegenTokenMap& tokenMap)
{
    thread_local CodegenTokenMap cachedMap;
    thread_local std::map<std::string, std::string> cachedNames;
    if (cachedNames.empty() || cachedMap != tokenMap) {
        cachedMap = tokenMap;
        cachedNames = WebSupport::cssTokenNames(tokenMap);
    }
    return cachedNames;
}

std::string tokenVar(const CodegenOptions& options, const std::string& token, const std::string& hex)
{
    const auto& names = tokenNames(options.tokenMap);
    const auto it = names.find(token);
    return "var(" + WebSupport::cssCustomProperty(options.cssVarPrefix, it == names.end() ? token : it->second) +
           ", " + hex + ")";
}

bool isScriptElement(const std::string& name)
{
    const auto colon = name.find(':');
    return unicodeLower(colon == std::string::npos ? name : name.substr(colon + 1)) == "script";
}

// Elements whose white space is content (text layout, style sheets, descriptions).
bool keepsWhiteSpace(const std::string& name)
{
    static const char* names[] = {"text", "tspan", "textPath", "a", "title", "desc", "style", "foreignObject"};
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A deep copy of one node (elements are shared references otherwise). Script never
// reaches a page through a generated icon: script elements, event handler attributes and
// script links are left out. White space between elements is dropped, since the indented
// writer puts every element on a line of its own anyway.
SVGNode copyNode(const SVGNode& node);

SVGElementPtr copyElement(const SVGElement& element)
{
    std::vector<SVGAttribute> attributes;
    attributes.reserve(element.attributes.size());
    for (const auto& a : element.attributes) {
        if (startsWithNoCase(a.name, "on"))
            continue;
        if ((a.name == "href" || a.name == "xlink:href") && isScriptURL(a.value))
            continue;
        attributes.push_back(a);
    }
    auto out = SVGElement::make(element.name, std::move(attributes));
    out->children.reserve(element.children.size());
    const bool keepBlank = keepsWhiteSpace(element.name);
    for (const auto& child : element.children) {
        if (child.kind == SVGNode::Kind::element && child.element && isScriptElement(child.element->name))
            continue;
        if (child.kind == SVGNode::Kind::text && !keepBlank && isBlank(child.text))
            continue;
        out->children.push_back(copyNode(child));
    }
    return out;
}

SVGNode copyNode(const SVGNode& node)
{
    if (node.kind == SVGNode::Kind::element && node.element)
        return SVGNode::makeElement(copyElement(*node.element));
    return node;
}

SVGDocument copyDocument(const SVGDocument& document)
{
    SVGDocument copy;
    copy.xmlDeclaration = document.xmlDeclaration;
    copy.doctype = document.doctype;
    for (const auto& n : document.prolog)
        copy.prolog.push_back(copyNode(n));
    if (document.root)
        copy.root = copyElement(*document.root);
    for (const auto& n : document.epilog)
        copy.epilog.push_back(copyNode(n));
    return copy;
}

} // namespace

std::optional<std::string> CSSVarSVGTarget::rewriteValue(std::string_view value, const CodegenOptions& options)
{
    if (startsWithUrl(value))
        return std::nullopt;
    auto resolved = CodegenColorBinding::resolve(value, options);
    if (!resolved)
        return std::nullopt;
    switch (options.colorMode) {
    case CodegenColorMode::frozen:
        return std::nullopt;
    case CodegenColorMode::tokenBound:
        if (!resolved->token)
            return std::nullopt;
        return tokenVar(options, *resolved->token, resolved->hex);
    case CodegenColorMode::singleTint:
        return std::string("currentColor");
    }
    return std::nullopt;
}

std::string CSSVarSVGTarget::rewriteStyle(std::string_view style, const CodegenOptions& options)
{
    std::string out;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        const std::size_t end = style.find(';', start);
        const std::string_view piece = style.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!first)
            out += ';';
        first = false;
        std::string replaced(piece);
        if (const auto colon = piece.find(':'); colon != std::string_view::npos) {
            const std::string property = unicodeLower(trimBlanks(piece.substr(0, colon)));
            bool isPaint = false;
            for (auto name : paintAttrs)
                isPaint = isPaint || property == name;
            if (isPaint) {
                const std::string_view raw = piece.substr(colon + 1);
                std::size_t lead = 0;
                while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t'))
                    ++lead;
                if (auto value = rewriteValue(trimBlanks(raw), options))
                    replaced = std::string(piece.substr(0, colon)) + ":" + std::string(raw.substr(0, lead)) + *value;
            }
        }
        out += replaced;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

SVGDocument CSSVarSVGTarget::rewrite(const SVGDocument& document, const CodegenOptions& options)
{
    SVGDocument copy = copyDocument(document);
    if (!copy.root)
        return copy;
    copy.root->walkElements([&](SVGElement& element) {
        for (auto name : paintAttrs) {
            const std::string* value = element.findAttr(name);
            if (!value || startsWithUrl(unicodeLower(*value)))
                continue;
            auto resolved = CodegenColorBinding::resolve(*value, options);
            if (!resolved)
                continue;
            switch (options.colorMode) {
            case CodegenColorMode::frozen:
                break;
            case CodegenColorMode::tokenBound:
                if (resolved->token)
                    element.setAttr(name, tokenVar(options, *resolved->token, resolved->hex));
                break;
            case CodegenColorMode::singleTint:
                element.setAttr(name, std::string("currentColor"));
                break;
            }
        }
        if (const std::string* style = element.findAttr("style"); style && !style->empty()) {
            std::string rewritten = rewriteStyle(*style, options);
            if (rewritten != *style)
                element.setAttr("style", std::move(rewritten));
        }
    });
    return copy;
}

std::vector<CodegenOutput> CSSVarSVGTarget::emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const
{
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const auto& job : jobs)
        names.push_back(Identifier::deviceSafe(Identifier::codeKebabCase(job.basename)));
    names = Identifier::uniquedIgnoringCase(names);

    std::vector<CodegenOutput> outputs;
    outputs.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].document)
            continue;
        SVGDocument copy = rewrite(*jobs[i].document, options);
        copy.prolog.insert(copy.prolog.begin(), SVGNode::makeComment(" @generated by Norv \xE2\x80\x94 do not edit "));
        outputs.push_back({"svg/" + names[i] + ".svg",
                           SVGSerializer::serialize(copy, SVGSerializerOptions::prettyPrinted()), true});
    }
    return outputs;
}

} // namespace norv

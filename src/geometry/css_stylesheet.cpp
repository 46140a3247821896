// Style sheet reading and matching.
#include "geometry/css_stylesheet.h"

#include "document/svg_document.h"

namespace norv {

namespace {

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void skipWhitespaceAndComments(std::string_view s, std::size_t& i)
{
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
        if (s.substr(i, 2) != "/*")
            return;
        const std::size_t end = s.find("*/", i + 2);
        i = end == std::string_view::npos ? s.size() : end + 2;
    }
}

std::vector<CSSStylesheet::Rule::Selector> parseSelectors(std::string_view text)
{
    using Selector = CSSStylesheet::Rule::Selector;
    std::vector<Selector> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string_view piece = trim(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty())
            continue;
        if (piece[0] == '.') {
            out.push_back(Selector::klass(std::string(piece.substr(1))));
        } else if (piece[0] == '#') {
            out.push_back(Selector::id(std::string(piece.substr(1))));
        } else {
            std::size_t n = 0;
            while (n < piece.size() && isWordChar(piece[n]))
                ++n;
            if (n > 0)
                out.push_back(Selector::tag(lowered(piece.substr(0, n))));
        }
    }
    return out;
}

std::map<std::string, std::string> parseDeclarations(std::string_view body)
{
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t semi = body.find(';', start);
        if (semi == std::string_view::npos)
            semi = body.size();
        std::string_view piece = body.substr(start, semi - start);
        start = semi + 1;
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string property = lowered(trim(piece.substr(0, colon)));
        std::string_view value = trim(piece.substr(colon + 1));
        if (property.empty() || value.empty())
            continue;
        out[std::move(property)] = std::string(value);
    }
    return out;
}

} // namespace

CSSStylesheet CSSStylesheet::parse(std::string_view text)
{
    CSSStylesheet sheet;
    std::size_t i = 0;
    for (;;) {
        skipWhitespaceAndComments(text, i);
        const std::size_t open = text.find('{', i);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        Rule rule;
        rule.selectors = parseSelectors(text.substr(i, open - i));
        rule.declarations = parseDeclarations(text.substr(open + 1, close - open - 1));
        i = close + 1;
        if (!rule.selectors.empty() && !rule.declarations.empty())
            sheet.rules.push_back(std::move(rule));
    }
    return sheet;
}

CSSStylesheet CSSStylesheet::gather(const SVGElement& root)
{
    std::string buffer;
    // Pre-order with an explicit stack: trees built in code are not depth-capped.
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (e->name == "style")
            for (const SVGNode& n : e->children)
                if (n.kind == SVGNode::Kind::text || n.kind == SVGNode::Kind::cdata)
                    buffer += n.text;
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    if (buffer.empty())
        return empty();
    return parse(buffer);
}

std::map<std::string, std::string> CSSStylesheet::declarations(const SVGElement& element) const
{
    std::map<std::string, std::string> out;
    if (rules.empty())
        return out;
    std::vector<std::string_view> classes;
    if (const std::string* cls = element.findAttr("class"))
        forEachClass(*cls, [&](std::string_view name) { classes.push_back(name); });
    const std::string* id = element.findAttr("id");
    const std::string tag = lowered(element.name);
    for (const Rule& rule : rules) {
        bool applies = false;
        for (const Rule::Selector& sel : rule.selectors) {
            switch (sel.kind) {
            case Rule::Selector::Kind::tag: applies = sel.text == tag; break;
            case Rule::Selector::Kind::id: applies = id && *id == sel.text; break;
            case Rule::Selector::Kind::klass:
                for (std::string_view c : classes)
                    applies = applies || c == sel.text;
                break;
            }
            if (applies)
                break;
        }
        if (applies)
            for (const auto& [property, value] : rule.declarations)
                out[property] = value;
    }
    return out;
}

} // namespace norv

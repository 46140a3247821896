/*
 * Finds the byte offsets at which an icon's own ids and class names begin in attribute values and
 * style sheets, and puts a prefix in at those offsets. definedIds and sheetClasses gather the two
 * sets that a References holds. inAttribute picks a reader by attribute name, while inSheet scans
 * CSS once from left to right; both collect cuts, which prefixedAt then uses to build the new
 * text. Cuts are offsets, so they must be applied to the very text they were found in.
 */
#include "codegen/targets/id_references.h"

#include "codegen/codegen_format.h"
#include "codegen/targets/web_support.h"
#include "geometry/css_stylesheet.h"

#include <algorithm>

namespace norv::IdReferences {

namespace {

using WebSupport::startsWithNoCase;


// Bytes from 0x80 up count, so a UTF-8 name is never split inside a character.
bool isIdChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':' || u >= 0x80;
}

} // namespace

std::set<std::string> definedIds(const SVGElement& root)
{
    std::set<std::string> ids;
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (const std::string* id = e->findAttr("id"); id && !id->empty())
            ids.insert(*id);
        for (const auto& child : e->children)
            if (const SVGElement* c = child.asElement())
                stack.push_back(c);
    }
    return ids;
}

std::set<std::string> sheetClasses(const SVGElement& root)
{
    std::set<std::string> classes;
    // Takes itself as an argument because a lambda cannot name itself; the recursion reaches
    // classes inside nested negations too.
    const auto add = [&](const CSSStylesheet::Compound& compound, const auto& self) -> void {
        for (const auto& name : compound.classes)
            classes.insert(asciiLowered(name));
        for (const auto& negation : compound.negations)
            self(negation, self);
    };
    for (const auto& rule : CSSStylesheet::gather(root).rules)
        for (const auto& selector : rule.selectors)
            for (const auto& compound : selector.compounds)
                add(compound, add);
    return classes;
}

bool isIdList(std::string_view name)
{
    return name == "aria-labelledby" || name == "aria-describedby" || name == "aria-controls" ||
           name == "aria-owns" || name == "aria-flowto" || name == "aria-details" || name == "aria-errormessage" ||
           name == "aria-activedescendant";
}

std::vector<std::size_t> References::inAttribute(std::string_view name, std::string_view value) const
{
    std::vector<std::size_t> cuts;
    if (!any())
        return cuts;
    // The id attribute is cut at 0 without a lookup in ids_.
    if (name == "id") {
        if (!value.empty())
            cuts.push_back(0);
    } else if (name == "href" || name == "xlink:href") {
        link(value, cuts);
    } else if (isIdList(name)) {
        list(value, cuts);
    } else if (name == "begin" || name == "end") {
        timing(value, cuts);
    } else if (name == "class") {
        // The pointer subtraction gives an offset only because each word is a view into value, not
        // a copy.
        for (const std::string_view word : xmlSpaceWords(value))
            if (classes_.count(asciiLowered(word)))
                cuts.push_back(static_cast<std::size_t>(word.data() - value.data()));
    } else {
        urls(value, cuts);
    }
    // prefixedAt needs ascending cuts.
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

std::vector<std::size_t> References::inSheet(std::string_view text) const
{
    std::vector<std::size_t> cuts;
    if (!any())
        return cuts;
    // Blocks open as declaration blocks unless an at-rule that holds rules opened them.
    std::vector<bool> blocks;
    // Start of the text before the next "{"; it tells an at-rule's prelude from a selector.
    std::size_t prelude = 0;
    // A class selector's name starts as a CSS identifier does (no digit, nor "-" and a digit).
    const auto identStart = [&](std::size_t at) {
        const auto start = [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '\\' ||
                   static_cast<unsigned char>(ch) >= 0x80;
        };
        return at < text.size() && (start(text[at]) || (text[at] == '-' && at + 1 < text.size() &&
                                                         (start(text[at + 1]) || text[at + 1] == '-')));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool selectors = blocks.empty() || !blocks.back();
        if (c == '\\' && selectors) {
            ++i; // an escaped character starts nothing
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // Lands on the closing "/", which the loop's ++i then steps over. An unclosed comment
            // puts i past the end and stops the scan.
            i = std::min(text.find("*/", i + 2), text.size()) + 1;
        } else if (selectors && (c == '"' || c == '\'')) {
            // A string (an attribute selector's value) names no class.
            for (++i; i < text.size() && text[i] != c; ++i)
                i += text[i] == '\\';
        } else if (c == '.' && selectors && identStart(i + 1) && !classes_.empty() &&
                   trimXmlSpace(text.substr(prelude, i - prelude)).substr(0, 1) != "@") {
            // The name is not looked up in classes_. The "@" test above keeps out dotted at-rule
            // names, as in "@layer a.b".
            cuts.push_back(i + 1);
        } else if (c == '{') {
            // In "@media print { .a { fill: url(#g) } }" the first brace pushes false and the
            // second true, so .a is read as a selector and url(#g) as a value.
            const std::string head = unicodeLower(trimXmlSpace(text.substr(prelude, i - prelude)));
            blocks.push_back(!(head.rfind("@media", 0) == 0 || head.rfind("@supports", 0) == 0 ||
                               head.rfind("@container", 0) == 0 || head.rfind("@layer", 0) == 0));
            prelude = i + 1;
        } else if (c == '}') {
            if (!blocks.empty())
                blocks.pop_back();
            prelude = i + 1;
        } else if (c == ';' && (blocks.empty() || !blocks.back())) {
            // Ends a statement such as "@import ...;". Without this the next rule's prelude would
            // still begin with "@" and its classes would be passed over.
            prelude = i + 1;
        } else if (c == '#' && (blocks.empty() || !blocks.back())) {
            // "." and ":" end the name here, so "#a.b:hover" looks up "a".
            known(text, i + 1, cuts, [](char ch) { return isIdChar(ch) && ch != '.' && ch != ':'; });
        } else if (!blocks.empty() && blocks.back() && startsWithNoCase(text.substr(i), "url(")) {
            url(text, i, cuts);
        }
    }
    return cuts;
}

void References::urls(std::string_view value, std::vector<std::size_t>& cuts) const
{
    // Adding 4 to at, rather than taking it from size(), keeps values shorter than four bytes from
    // wrapping the unsigned size.
    for (std::size_t at = 0; at + 4 <= value.size(); ++at)
        if (startsWithNoCase(value.substr(at), "url("))
            url(value, at, cuts);
}

void References::url(std::string_view value, std::size_t at, std::vector<std::size_t>& cuts) const
{
    std::size_t i = at + 4;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '"' || value[i] == '\''))
        ++i;
    // The "#" must come first, so "url(other.svg#a)" gives no cut.
    if (i < value.size() && value[i] == '#')
        known(value, i + 1, cuts, [](char c) { return c != ')' && c != '"' && c != '\'' && c != ' '; });
}

void References::link(std::string_view value, std::vector<std::size_t>& cuts) const
{
    if (!value.empty() && value.front() == '#' && ids_.count(std::string(value.substr(1))))
        cuts.push_back(1);
}

void References::list(std::string_view value, std::vector<std::size_t>& cuts) const
{
    for (const std::string_view id : xmlSpaceWords(value))
        if (ids_.count(std::string(id)))
            cuts.push_back(static_cast<std::size_t>(id.data() - value.data()));
}

void References::timing(std::string_view value, std::vector<std::size_t>& cuts) const
{
    // For "b.click; 2s" the first entry has its dot at 1 and "b" is looked up; the second has no
    // dot and is passed over. The dot < end test stops an entry from using a later entry's dot.
    for (std::size_t i = 0; i <= value.size();) {
        std::size_t start = i;
        while (start < value.size() && (value[start] == ' ' || value[start] == '\t'))
            ++start;
        const std::size_t end = std::min(value.find(';', start), value.size());
        const std::size_t dot = value.find('.', start);
        if (dot != std::string_view::npos && dot < end && ids_.count(std::string(value.substr(start, dot - start))))
            cuts.push_back(start);
        i = end + 1;
    }
}

// Takes the longest run that part accepts and needs all of it to be a known id: with only "a"
// defined, "#ab" gives no cut.
template <typename Part>
void References::known(std::string_view value, std::size_t start, std::vector<std::size_t>& cuts, Part part) const
{
    std::size_t end = start;
    while (end < value.size() && part(value[end]))
        ++end;
    if (end > start && ids_.count(std::string(value.substr(start, end - start))))
        cuts.push_back(start);
}

// Cuts must ascend and lie within the text, or cut - from would wrap. With "url(#a) url(#b)", cuts
// 5 and 13 and prefix "i-", the result is "url(#i-a) url(#i-b)".
std::string prefixedAt(std::string_view text, const std::vector<std::size_t>& cuts, std::string_view prefix)
{
    std::string out;
    out.reserve(text.size() + cuts.size() * prefix.size());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        out.append(text.substr(from, cut - from));
        out.append(prefix);
        from = cut;
    }
    out.append(text.substr(from));
    return out;
}

} // namespace norv::IdReferences

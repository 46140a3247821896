/*
 * Reads link and url() values as a page's URL parser and CSS tokenizer would, so that references
 * to elements can be told from fetches. cssURLs() goes over the text once, left to right, with a
 * stack of open blocks and the name of the current declaration, and pairs each url() with the
 * property whose value holds it. That name comes out lower-cased and can be handed to
 * cssReferences(), just as an element's name goes to linkReferences(). The functions keep no state
 * between calls.
 */
#include "codegen/url_references.h"

#include "codegen/codegen_format.h"

#include <algorithm>
#include <array>

namespace norv::URLReferences {

namespace {

bool isCSSSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trimCSSSpace(std::string_view s)
{
    while (!s.empty() && isCSSSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isCSSSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name is never split; without the cast
// they would be negative where char is signed.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Past the string that opens at `at` (its quote): the closing quote, a line break (which
// ends it unclosed) or the end.
std::size_t stringEnd(std::string_view css, std::size_t at)
{
    const char quote = css[at];
    std::size_t i = at + 1;
    for (; i < css.size(); ++i) {
        // Steps over the escaped character too, so \" does not close the string. A backslash at
        // the very end carries i past the size, and the loop ends.
        if (css[i] == '\\') {
            ++i;
        } else if (css[i] == quote) {
            return i + 1;
        } else if (css[i] == '\n' || css[i] == '\r' || css[i] == '\f') {
            // The line break is not consumed; the caller reads on from it as ordinary text.
            return i;
        }
    }
    return css.size();
}

// At-rules whose blocks hold rules; every other block holds declarations.
bool holdsRules(std::string_view prelude)
{
    static constexpr std::array<std::string_view, 8> names{"@media", "@supports", "@container", "@layer",
                                                           "@document", "@-moz-document", "@scope",
                                                           "@starting-style"};
    const std::string head = asciiLowered(prelude);
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) {
        // The name must end where the match ends: "@media(width>9px)" holds rules, "@layers" does
        // not.
        return head.rfind(n, 0) == 0 && (head.size() == n.size() || !isNameChar(head[n.size()]));
    });
}

} // namespace

std::string urlParserInput(std::string_view value)
{
    // The unsigned cast keeps UTF-8 bytes from comparing as negative and being stripped as
    // controls.
    while (!value.empty() && static_cast<unsigned char>(value.front()) <= 0x20)
        value.remove_prefix(1);
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20)
        value.remove_suffix(1);
    std::string out;
    out.reserve(value.size());
    // Breaks go from the middle as well: "java\nscript:x" becomes "javascript:x".
    for (char c : value)
        if (c != '\t' && c != '\n' && c != '\r')
            out += c;
    return out;
}

bool linkReferences(std::string_view element)
{
    return element == "use" || element == "textPath" || element == "mpath" || element == "linearGradient" ||
           element == "radialGradient" || element == "pattern" || element == "filter";
}

bool cssReferences(std::string_view property)
{
    const std::string p = asciiLowered(property);
    return p == "fill" || p == "stroke" || p == "clip-path" || p == "mask" || p == "filter" || p == "marker" ||
           p == "marker-start" || p == "marker-mid" || p == "marker-end";
}

std::vector<CSSURL> cssURLs(std::string_view css, CSSText text, std::string_view property)
{
    std::vector<CSSURL> found;
    // Open blocks, innermost last: whether each holds declarations.
    std::vector<bool> blocks;
    // With no block open, a value or a style attribute already is declarations, while a sheet is
    // at its selectors.
    const auto inDeclarations = [&] { return blocks.empty() ? text != CSSText::sheet : blocks.back(); };
    std::string pending; // what stood since the last ";", "{" or "}", comments left out
    std::string current = text == CSSText::value ? asciiLowered(property) : std::string();
    bool named = text == CSSText::value;
    // Starts a new declaration or rule. A value's given property survives this at the top level,
    // since nothing in the text names it.
    const auto restart = [&] {
        pending.clear();
        if (text != CSSText::value || !blocks.empty()) {
            current.clear();
            named = false;
        }
    };
    for (std::size_t i = 0; i < css.size();) {
        const char c = css[i];
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
            // A comment separates words, so it leaves a space instead of joining its neighbours.
            pending += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::size_t end = stringEnd(css, i);
            pending.append(css.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '\\') {
            pending.append(css.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '{') {
            // The prelude just read decides the block's kind, so this must come before restart()
            // clears it.
            blocks.push_back(!holdsRules(trimCSSSpace(pending)));
            restart();
            ++i;
            continue;
        }
        if (c == '}') {
            if (!blocks.empty())
                blocks.pop_back();
            restart();
            ++i;
            continue;
        }
        if (c == ';' && (text != CSSText::value || !blocks.empty())) {
            restart();
            ++i;
            continue;
        }
        // Only the first ":" names the property. In "a:hover{fill:url(#g)}" the one in the
        // selector is ignored because a sheet's top level holds no declarations; the one after
        // "fill" gives "#g" the property "fill".
        if (c == ':' && !named && inDeclarations()) {
            current = asciiLowered(trimCSSSpace(pending));
            named = true;
            pending += c;
            ++i;
            continue;
        }
        if (!isNameChar(c)) {
            pending += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < css.size() && isNameChar(css[end]))
            ++end;
        const std::string_view name = css.substr(i, end - i);
        pending.append(name);
        i = end;
        if (i >= css.size() || css[i] != '(' || asciiLowered(name) != "url")
            continue;
        // url( : a quoted string, else everything up to ")" trimmed.
        std::size_t at = i + 1;
        while (at < css.size() && isCSSSpace(css[at]))
            ++at;
        std::string target;
        if (at < css.size() && (css[at] == '"' || css[at] == '\'')) {
            const std::size_t close = stringEnd(css, at);
            // With a lone quote at the end of the text, close is at + 1 and css[close - 1] is the
            // opening quote itself; the first test keeps it from counting as the closing one.
            const bool closed = close > at + 1 && css[close - 1] == css[at];
            target = std::string(css.substr(at + 1, close - at - 1 - (closed ? 1 : 0)));
            i = at; // the string is read again as a string
        } else {
            // Jumping to the ")" keeps the ";" in url(data:image/png;base64,AA) from ending the
            // declaration. Without a ")" the target runs to the end of the text.
            const std::size_t close = std::min(css.find(')', at), css.size());
            target = std::string(trimCSSSpace(css.substr(at, close - at)));
            pending.append(css.substr(i, close - i));
            i = close;
        }
        found.push_back({std::move(target), named && inDeclarations() ? current : std::string()});
    }
    return found;
}

} // namespace norv::URLReferences

#pragma once
// The router's reading of CSS text: declarations of a style attribute or rule body, the
// rules of a style sheet, and the pieces of a value. Names are kept as written (the two
// engines differ on names that are not lower case), values trimmed.
#include "base/text_trim.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

inline bool cssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
std::string_view cssTrim(std::string_view text);

// A name without its prefix ("xlink:href" -> "href"), as the router's rules name elements.
inline std::string_view localName(std::string_view qualified)
{
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Splits at `separator` outside parentheses, brackets and quotes.
std::vector<std::string_view> splitOutside(std::string_view text, char separator);

struct CSSDeclaration {
    std::string_view name;  // as written
    std::string_view value; // trimmed, without "!important"
    bool important = false;
    // The piece between semicolons is not one name, a colon and a value.
    bool malformed = false;
};

// The declarations of a style attribute or rule body, in order; empty pieces skipped.
std::vector<CSSDeclaration> cssDeclarations(std::string_view block);

// One rule of a style sheet: an at-rule (prelude starts with '@', with a block or a
// semicolon) or a qualified rule (selectors and a declaration block).
struct CSSRule {
    std::string_view prelude; // trimmed
    std::string_view body;    // the block's inside (empty for a statement at-rule)
    bool block = false;       // ended by a block, not a semicolon
};

// The rules of a sheet in order, comments and HTML comment marks skipped. Nothing when the
// sheet ends inside a rule (an unclosed block or string): the engines recover from such
// sheets each in its own way.
std::optional<std::vector<CSSRule>> cssRules(std::string_view sheet);

// One piece of a CSS value.
struct CSSToken {
    enum class Kind : unsigned char { number, dimension, percentage, hash, ident, function, string, comma, slash, other };
    Kind kind = Kind::other;
    std::string_view text; // the whole piece; for a function, its name and "(" ... ")"
    std::string_view unit; // of a dimension
    double number = 0;     // of a number, dimension or percentage
    std::string_view name; // of a function (as written) or an ident
    std::string_view inside; // of a function, between its parentheses
};

// The pieces of a value, white space dropped; nothing when it does not read (an unclosed
// function or string, a stray character).
std::optional<std::vector<CSSToken>> cssTokens(std::string_view value);

// A number as CSS writes it ("12", "-.5", "1e3"): the whole text, locale-free.
std::optional<double> cssNumber(std::string_view text);

// Calls visit(name, arguments) for each function of a transform list ("translate(2 3),
// rotate(45)") in order, the name trimmed of spaces and the commas before it, until visit
// returns false. False when visit stopped or a function's parenthesis is not closed.
template <class Visit>
bool forEachTransformFunction(std::string_view list, Visit&& visit)
{
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t open = list.find('(', i);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = list.find(')', open);
        if (close == std::string_view::npos)
            return false;
        std::string_view name = cssTrim(list.substr(i, open - i));
        while (!name.empty() && name.front() == ',')
            name = cssTrim(name.substr(1));
        if (!visit(name, list.substr(open + 1, close - open - 1)))
            return false;
        i = close + 1;
    }
    return true;
}

} // namespace norv

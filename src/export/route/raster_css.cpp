/*
 * Reads CSS text in single passes over string views, without copying it: the names, values and
 * bodies handed back point into the caller's text, which must outlive them. The splitter, the rule
 * reader and the function scan in the value reader share one scheme, a nesting depth and the
 * currently open quote, so that a separator inside a string or parentheses does not count. Input
 * that does not read yields an empty optional, or for a declaration a malformed entry that keeps
 * its place among the others. Rule bodies come back as raw text, in the form the declaration
 * reader takes.
 */
#include "export/route/raster_css.h"
#include "base/text_trim.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace norv {

std::string_view cssTrim(std::string_view text)
{
    while (!text.empty() && cssSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && cssSpace(text.back()))
        text.remove_suffix(1);
    return text;
}


std::vector<std::string_view> splitOutside(std::string_view text, char separator)
{
    // Pieces are untrimmed and empty ones are kept: n separators give n + 1 pieces, and an empty
    // text gives one empty piece.
    std::vector<std::string_view> parts;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            // The depth never drops below zero: a stray closer is passed over, and later
            // separators still split.
            --depth;
        } else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

namespace {

bool identStart(char c)
{
    // Bytes from 0x80 up, the parts of a UTF-8 character, count as letters. The cast matters: a
    // negative char passed to isalpha is undefined behaviour.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool identChar(char c)
{
    // Digits and hyphens may continue a name but not start one, so callers test the first
    // character apart.
    return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-';
}

// Skips a comment at i; true when there was one.
bool skipComment(std::string_view text, std::size_t& i)
{
    if (text.substr(i, 2) != "/*")
        return false;
    const std::size_t end = text.find("*/", i + 2);
    // An unclosed comment runs to the end of the text and still counts as skipped.
    i = end == std::string_view::npos ? text.size() : end + 2;
    return true;
}

// The end of a number starting at i (sign, digits, fraction, exponent), or i when none.
std::size_t numberEnd(std::string_view text, std::size_t i)
{
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::size_t k = i;
    if (k < text.size() && (text[k] == '+' || text[k] == '-'))
        ++k;
    const std::size_t digits = k;
    while (digit(k))
        ++k;
    // The point belongs to the number only with a digit after it: "12." ends after the 2, while
    // "-.5" is taken whole.
    if (k < text.size() && text[k] == '.' && digit(k + 1)) {
        ++k;
        while (digit(k))
            ++k;
    }
    // A sign alone, or nothing, is no number.
    if (k == digits)
        return i;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        std::size_t e = k + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        // An exponent needs a digit. In "1em" the e is left outside, so the number ends after the
        // 1 and "em" can be read as its unit.
        if (digit(e)) {
            while (digit(e))
                ++e;
            k = e;
        }
    }
    return k;
}

} // namespace

std::optional<double> cssNumber(std::string_view text)
{
    if (text.empty() || numberEnd(text, 0) != text.size())
        return std::nullopt;
    // from_chars does not accept a leading plus, though CSS does.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The shape was checked above, so what fails here is the range, as with "1e999".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<CSSDeclaration> cssDeclarations(std::string_view block)
{
    std::vector<CSSDeclaration> out;
    for (std::string_view part : splitOutside(block, ';')) {
        part = cssTrim(part);
        if (part.empty())
            continue;
        // A comment inside a declaration (rare in what tools write) is not read here: the
        // declaration counts as one that does not read.
        const std::size_t colon = part.find(':');
        if (colon == std::string_view::npos || part.find("/*") != std::string_view::npos) {
            // The whole piece stands in as the name, with an empty value.
            out.push_back({part, {}, false, true});
            continue;
        }
        CSSDeclaration d;
        d.name = cssTrim(part.substr(0, colon));
        d.value = cssTrim(part.substr(colon + 1));
        // The last "!" is looked for, and white space after it is allowed: "red ! important" gives
        // the value "red". Any other word after it leaves the value untouched.
        const std::size_t bang = d.value.rfind('!');
        if (bang != std::string_view::npos && asciiLowered(cssTrim(d.value.substr(bang + 1))) == "important") {
            d.important = true;
            d.value = cssTrim(d.value.substr(0, bang));
        }
        // A leading hyphen is let through for names such as "-x-y" and "--x".
        bool name = !d.name.empty() && (identStart(d.name.front()) || d.name.front() == '-');
        for (const char c : d.name)
            name = name && identChar(c);
        // "color: !important" ends up here too, its value being empty once the mark is cut off.
        d.malformed = !name || d.value.empty();
        out.push_back(d);
    }
    return out;
}

std::optional<std::vector<CSSRule>> cssRules(std::string_view text)
{
    std::vector<CSSRule> rules;
    std::size_t i = 0;
    while (i < text.size()) {
        if (cssSpace(text[i])) {
            ++i;
            continue;
        }
        if (skipComment(text, i))
            continue;
        if (text.substr(i, 4) == "<!--") {
            i += 4;
            continue;
        }
        if (text.substr(i, 3) == "-->") {
            i += 3;
            continue;
        }
        // The prelude: up to a block or a semicolon, outside strings and parentheses.
        std::size_t j = i;
        int depth = 0;
        char quote = 0;
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == '\\')
                    ++j;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && depth > 0) {
                --depth;
            } else if (depth == 0 && (c == '{' || c == ';')) {
                break;
            } else if (skipComment(text, j)) {
                // Steps back one because the loop's own increment follows. The comment's text
                // stays in the prelude, but a brace or semicolon inside it does not end the
                // prelude.
                --j;
            }
        }
        if (j >= text.size())
            return std::nullopt;
        const std::string_view prelude = cssTrim(text.substr(i, j - i));
        if (text[j] == ';') {
            rules.push_back({prelude, {}, false});
            i = j + 1;
            continue;
        }
        // The block: to its matching brace.
        std::size_t k = j + 1;
        // Starts at 1 for the brace at j, already passed.
        depth = 1;
        quote = 0;
        for (; k < text.size() && depth > 0; ++k) {
            const char c = text[k];
            if (quote) {
                if (c == '\\')
                    ++k;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
        }
        if (depth != 0)
            return std::nullopt;
        // k stands one past the closing brace, hence the 2. For "a{b}", j is 1 and k is 4, so the
        // body is one character from 2, "b". Nested blocks stay inside it as text.
        rules.push_back({prelude, text.substr(j + 1, k - j - 2), true});
        i = k;
    }
    return rules;
}

std::optional<std::vector<CSSToken>> cssTokens(std::string_view value)
{
    std::vector<CSSToken> out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (cssSpace(c)) {
            ++i;
            continue;
        }
        if (skipComment(value, i))
            continue;
        CSSToken token;
        const std::size_t start = i;
        if (c == ',' || c == '/') {
            token.kind = c == ',' ? CSSToken::Kind::comma : CSSToken::Kind::slash;
            ++i;
        } else if (c == '"' || c == '\'') {
            const std::size_t end = value.find(c, i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            token.kind = CSSToken::Kind::string;
            i = end + 1;
        } else if (c == '#') {
            ++i;
            while (i < value.size() && identChar(value[i]))
                ++i;
            token.kind = CSSToken::Kind::hash;
        } else if (const std::size_t end = numberEnd(value, i); end > i) {
            // A number out of range becomes NaN instead of failing the whole value, so a reader of
            // the token has to expect it.
            token.number = cssNumber(value.substr(i, end - i)).value_or(NAN);
            i = end;
            if (i < value.size() && value[i] == '%') {
                token.kind = CSSToken::Kind::percentage;
                ++i;
            } else if (i < value.size() && identStart(value[i])) {
                // A unit cannot start with a hyphen: "12-3" reads as the numbers 12 and -3.
                const std::size_t unit = i;
                while (i < value.size() && identChar(value[i]))
                    ++i;
                token.kind = CSSToken::Kind::dimension;
                token.unit = value.substr(unit, i - unit);
            } else {
                token.kind = CSSToken::Kind::number;
            }
        } else if (identStart(c) || (c == '-' && i + 1 < value.size() && (identStart(value[i + 1]) || value[i + 1] == '-'))) {
            while (i < value.size() && identChar(value[i]))
                ++i;
            token.name = value.substr(start, i - start);
            // The parenthesis must follow the name directly; after a space it is a stray character
            // and the value does not read.
            if (i < value.size() && value[i] == '(') {
                // To the matching parenthesis, outside strings.
                int depth = 0;
                char quote = 0;
                // Starts on the opening parenthesis itself, which brings the depth to 1.
                std::size_t k = i;
                for (; k < value.size(); ++k) {
                    const char d = value[k];
                    if (quote) {
                        if (d == '\\')
                            ++k;
                        else if (d == quote)
                            quote = 0;
                    } else if (d == '"' || d == '\'') {
                        quote = d;
                    } else if (d == '(') {
                        ++depth;
                    } else if (d == ')' && --depth == 0) {
                        break;
                    }
                }
                if (k >= value.size())
                    return std::nullopt;
                token.kind = CSSToken::Kind::function;
                // For "rgb(1,2)", i is 3 and k is 7: the inside is the three characters "1,2", and
                // reading goes on at 8.
                token.inside = value.substr(i + 1, k - i - 1);
                i = k + 1;
            } else {
                token.kind = CSSToken::Kind::ident;
            }
        } else {
            return std::nullopt;
        }
        token.text = value.substr(start, i - start);
        out.push_back(token);
    }
    return out;
}

} // namespace norv

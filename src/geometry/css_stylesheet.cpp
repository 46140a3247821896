// Style sheet reading and matching.
#include "geometry/css_stylesheet.h"
#include "geometry/css_text.h"

#include "document/svg_document.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace norv {

namespace {

using Compound = CSSStylesheet::Compound;
using Selector = CSSStylesheet::Selector;
using Pseudo = Compound::Pseudo;

constexpr auto isWhite = CSSText::isSpace;
constexpr auto trim = CSSText::trimmed;
using CSSText::lowered;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Any byte of a multi-byte UTF-8 character counts as a name character, so such names pass byte by
// byte. The cast is needed because char may be signed, and those bytes would then compare as
// negative.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }

// Appends one code point as one to four bytes: U+00E9 becomes C3 A9. Zero, surrogates and values
// past U+10FFFF have no valid use here and become U+FFFD, so an escape in a selector cannot put
// broken UTF-8 into a name.
void appendUTF8(std::string& out, unsigned long cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text with each comment a space (those inside strings kept), an unclosed one running to
// the end.
std::string withoutComments(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            out += c;
            if (c == '\\' && i + 1 < s.size())
                out += s[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 1;
            // A comment parts the tokens on its sides: "ur/**/l(" is no url(.
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        out += c;
    }
    return out;
}

// The first place from `from` outside strings and escapes at which step(place) says stop,
// else npos.
template <typename Step> std::size_t scanUnquoted(std::string_view s, std::size_t from, Step step)
{
    char quote = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        // Quotes and backslashes are used up here and never reach step. The other places come to
        // it one by one in ascending order, which lets the callers below keep a bracket count
        // inside their step.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '\\')
            ++i;
        else if (step(i))
            return i;
    }
    return std::string_view::npos;
}

// Where `c` first stands at the top level (outside strings and brackets) from `from`, or npos.
std::size_t findTopLevel(std::string_view s, std::size_t from, std::string_view stops)
{
    int depth = 0;
    return scanUnquoted(s, from, [&](std::size_t i) {
        const char c = s[i];
        // The stop is tested before the depth changes, so a ")" can be a stop itself: argumentText
        // starts behind an opening bracket and finds the one that closes it. A closing bracket
        // without a partner leaves the depth at 0.
        if (depth == 0 && stops.find(c) != std::string_view::npos)
            return true;
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        return false;
    });
}

// Past the block whose "{" is at `open`: after its matching "}", or the end of the text.
std::size_t afterBlock(std::string_view s, std::size_t open)
{
    // The scan begins on the "{" itself, which makes the depth 1, and inner blocks are counted in
    // and out. In "{a{b}c}d" the match is at 6 and the result is 7.
    int depth = 0;
    const std::size_t close = scanUnquoted(s, open, [&](std::size_t i) {
        if (s[i] == '{')
            ++depth;
        else if (s[i] == '}' && --depth == 0)
            return true;
        return false;
    });
    return close == std::string_view::npos ? s.size() : close + 1;
}

// ---- selectors

class SelectorReader {
public:
    explicit SelectorReader(std::string_view text) : s_(text) {}

    // Reads the whole text as compounds joined by combinators and fails if anything is left over.
    // The compounds stay in written order, and combinators[k - 1] stands between compounds k - 1
    // and k, which matchesFrom relies on: "g > .a b" gives three compounds with ">" and a space.
    std::optional<Selector> complex()
    {
        Selector out;
        skipWhite();
        for (;;) {
            auto c = compound();
            if (!c)
                return std::nullopt;
            out.compounds.push_back(std::move(*c));
            // White space is only a combinator when no other one follows, so it is remembered
            // until the next character is known: "a > b" has one combinator, "a b" has the space.
            const bool white = skipWhite();
            if (i_ >= s_.size())
                break;
            // A hostile sheet's long chains are not worth their matching.
            if (out.compounds.size() >= 64)
                return std::nullopt;
            const char c2 = s_[i_];
            if (c2 == '>' || c2 == '+' || c2 == '~') {
                ++i_;
                skipWhite();
                out.combinators.push_back(c2);
            } else if (white) {
                out.combinators.push_back(' ');
            } else {
                // Two compounds that touch, as in "a*", are an error.
                return std::nullopt;
            }
        }
        for (const Compound& c : out.compounds)
            add(out.specificity, specificityOf(c));
        return out;
    }

    // A comma-separated list of compounds, as :not() takes.
    std::optional<std::vector<Compound>> compoundList()
    {
        // No combinator is read here, so ":not(a b)" fails at the b, where a comma or the end is
        // expected. An empty list or a trailing comma fails too, because compound() finds nothing.
        std::vector<Compound> out;
        for (;;) {
            skipWhite();
            auto c = compound();
            if (!c)
                return std::nullopt;
            out.push_back(std::move(*c));
            skipWhite();
            if (i_ >= s_.size())
                return out;
            if (s_[i_] != ',')
                return std::nullopt;
            ++i_;
        }
    }

    // Counts ids, then classes with attributes and pseudo-classes, then the type with
    // pseudo-elements. Both parts of the test on a pseudo-class matter, since an nth kind may also
    // have a = -1, as in "-n+3".
    static CSSStylesheet::Specificity specificityOf(const Compound& c)
    {
        CSSStylesheet::Specificity s{static_cast<int>(c.ids.size()),
                                     static_cast<int>(c.classes.size() + c.attributes.size()), c.type.empty() ? 0 : 1};
        for (const auto& p : c.pseudoClasses)
            ++s[p.kind == Pseudo::never && p.a == -1 ? 2 : 1];
        // A negation adds no weight of its own, only that of the most specific compound it lists:
        // "rect.a:not(#b, .c)" is (0, 1, 1) plus (1, 0, 0), so (1, 1, 1).
        CSSStylesheet::Specificity most{};
        for (const Compound& n : c.negations)
            most = std::max(most, specificityOf(n));
        add(s, most);
        return s;
    }

private:
    static void add(CSSStylesheet::Specificity& to, const CSSStylesheet::Specificity& s)
    {
        for (int k = 0; k < 3; ++k)
            to[static_cast<std::size_t>(k)] += s[static_cast<std::size_t>(k)];
    }

    bool skipWhite()
    {
        const std::size_t from = i_;
        while (i_ < s_.size() && isWhite(s_[i_]))
            ++i_;
        return i_ > from;
    }

    // An identifier with its escapes read; empty when there is none here.
    std::string ident()
    {
        std::string out;
        const std::size_t from = i_;
        if (i_ < s_.size() && s_[i_] == '-') {
            out += '-';
            ++i_;
            if (i_ < s_.size() && s_[i_] == '-') {
                out += '-';
                ++i_;
            }
        }
        // Called with i_ on a backslash. Up to six hex digits give a code point; any other
        // character stands for itself, so "a\:b" reads as "a:b". A backslash before a line feed or
        // at the end is no escape and is left unread.
        const auto escape = [&] {
            if (i_ + 1 >= s_.size() || s_[i_ + 1] == '\n')
                return false;
            ++i_;
            if (isHex(s_[i_])) {
                unsigned long cp = 0;
                int n = 0;
                while (i_ < s_.size() && n < 6 && isHex(s_[i_])) {
                    const char h = s_[i_++];
                    // isHex has already passed h, so anything above '9' is a letter; setting bit
                    // 0x20 lowers it, and both A and a give 10.
                    cp = cp * 16 + static_cast<unsigned long>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++n;
                }
                // One white space character after the digits belongs to the escape and only marks
                // their end: "\31 0" is the name "10". Left in place, it would end the name and
                // read as a descendant combinator.
                if (i_ < s_.size() && isWhite(s_[i_]))
                    ++i_;
                appendUTF8(out, cp);
            } else {
                out += s_[i_++];
            }
            return true;
        };
        // The first character after the dashes starts a name ("--" alone is one too).
        if (out != "--") {
            if (i_ < s_.size() && isNameStart(s_[i_]))
                out += s_[i_++];
            else if (!(i_ < s_.size() && s_[i_] == '\\' && escape())) {
                // Dashes already read are given back, so an empty result means nothing was
                // consumed. compound() depends on this when it goes on at the same place after
                // finding no type.
                i_ = from;
                return {};
            }
        }
        while (i_ < s_.size()) {
            if (isNameChar(s_[i_]))
                out += s_[i_++];
            else if (s_[i_] == '\\') {
                if (!escape())
                    break;
            } else
                break;
        }
        return out;
    }

    // Expects i_ on the opening quote and leaves it behind the closing one. A backslash is dropped
    // and the character after it kept, so an escaped quote becomes part of the value; a string
    // that never closes is an error.
    std::optional<std::string> quoted()
    {
        const char q = s_[i_++];
        std::string out;
        while (i_ < s_.size() && s_[i_] != q) {
            if (s_[i_] == '\\' && i_ + 1 < s_.size())
                ++i_;
            out += s_[i_++];
        }
        if (i_ >= s_.size())
            return std::nullopt;
        ++i_;
        return out;
    }

    std::optional<Compound> compound()
    {
        Compound c;
        // Tells a compound that read something from none at all. "*" sets it without a type, and
        // an empty type is what compoundMatches takes as any element; without the flag, empty text
        // would pass as such a compound.
        bool any = false;
        if (i_ < s_.size() && s_[i_] == '*') {
            ++i_;
            any = true;
        } else if (std::string name = ident(); !name.empty()) {
            c.type = std::move(name);
            any = true;
        }
        // Namespace prefixes need an @namespace rule, which no sheet here declares.
        if (i_ < s_.size() && s_[i_] == '|')
            return std::nullopt;
        // The parts after the type may come in any order and number. Any other character ends the
        // compound without an error here; the caller decides whether it may stand there.
        for (;;) {
            if (i_ >= s_.size())
                break;
            const char k = s_[i_];
            if (k == '#') {
                ++i_;
                std::string name = ident();
                if (name.empty())
                    return std::nullopt;
                c.ids.push_back(std::move(name));
            } else if (k == '.') {
                ++i_;
                std::string name = ident();
                if (name.empty())
                    return std::nullopt;
                c.classes.push_back(std::move(name));
            } else if (k == '[') {
                ++i_;
                if (!attribute(c))
                    return std::nullopt;
            } else if (k == ':') {
                ++i_;
                if (!pseudo(c))
                    return std::nullopt;
            } else {
                break;
            }
            any = true;
        }
        if (!any)
            return std::nullopt;
        return c;
    }

    bool attribute(Compound& c)
    {
        skipWhite();
        Compound::Attribute a;
        a.name = ident();
        if (a.name.empty())
            return false;
        skipWhite();
        if (i_ >= s_.size())
            return false;
        // "[name]" asks only for the attribute's presence, so no operator or value is recorded.
        if (s_[i_] == ']') {
            ++i_;
            c.attributes.push_back(std::move(a));
            return true;
        }
        if (s_[i_] == '=') {
            a.op = '=';
            ++i_;
        } else if (std::string_view("~|^$*").find(s_[i_]) != std::string_view::npos && i_ + 1 < s_.size() &&
                   s_[i_ + 1] == '=') {
            // Only the first character of a two-character operator is kept; attributeMatches
            // chooses its comparison by it, so "^=" arrives there as '^'.
            a.op = s_[i_];
            i_ += 2;
        } else {
            return false;
        }
        skipWhite();
        if (i_ >= s_.size())
            return false;
        if (s_[i_] == '"' || s_[i_] == '\'') {
            auto v = quoted();
            if (!v)
                return false;
            a.value = std::move(*v);
        } else {
            // A bare value has to be an identifier, so "[x=5]" is refused while "[x="5"]" is read.
            a.value = ident();
            if (a.value.empty())
                return false;
        }
        skipWhite();
        // The optional flag before the "]". After a bare value it needs white space in front,
        // because ident() would otherwise have taken the letter into the value.
        if (i_ < s_.size() && (s_[i_] == 'i' || s_[i_] == 'I' || s_[i_] == 's' || s_[i_] == 'S')) {
            a.ignoreCase = s_[i_] == 'i' || s_[i_] == 'I';
            ++i_;
            skipWhite();
        }
        if (i_ >= s_.size() || s_[i_] != ']')
            return false;
        ++i_;
        c.attributes.push_back(std::move(a));
        return true;
    }

    // The argument of a functional pseudo-class, up to its ")".
    std::optional<std::string_view> argumentText()
    {
        // i_ stands behind the opening bracket. Nested brackets and strings are stepped over, so
        // ":not([a=")"])" ends at its last bracket. The result is a view into this reader's text.
        const std::size_t close = findTopLevel(s_, i_, ")");
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view text = s_.substr(i_, close - i_);
        i_ = close + 1;
        return text;
    }

    // Gives a and b of an+b: "2n + 1" is (2, 1), "-n+3" is (-1, 3) and "5" is (0, 5). White space
    // is dropped and letters lowered first, so the steps below see one compact text.
    static std::optional<std::pair<int, int>> anPlusB(std::string_view text)
    {
        std::string t;
        for (char ch : text)
            if (!isWhite(ch))
                t += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        // Both words are tried before the search for 'n', since "even" holds one and would be
        // split there.
        if (t == "odd")
            return std::pair{2, 1};
        if (t == "even")
            return std::pair{2, 0};
        const auto integer = [](std::string_view d) -> std::optional<int> {
            // Nine digits at most keep the value below 1,000,000,000, so neither the sum nor its
            // negation can overflow an int. Empty text is refused, which catches a sign without
            // digits.
            if (d.empty() || d.size() > 9)
                return std::nullopt;
            int v = 0;
            for (char ch : d) {
                if (ch < '0' || ch > '9')
                    return std::nullopt;
                v = v * 10 + (ch - '0');
            }
            return v;
        };
        const std::size_t n = t.find('n');
        if (n == std::string::npos) {
            const bool negative = !t.empty() && t[0] == '-';
            const auto b = integer(std::string_view(t).substr(!t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0));
            if (!b)
                return std::nullopt;
            return std::pair{0, negative ? -*b : *b};
        }
        std::string_view as = std::string_view(t).substr(0, n), bs = std::string_view(t).substr(n + 1);
        int a = 1;
        if (as == "-")
            a = -1;
        else if (as == "+" || as.empty())
            a = 1;
        else {
            const bool negative = as[0] == '-';
            const auto v = integer(as.substr(as[0] == '-' || as[0] == '+' ? 1 : 0));
            if (!v)
                return std::nullopt;
            a = negative ? -*v : *v;
        }
        int b = 0;
        if (!bs.empty()) {
            // The second number needs its sign: "2n+1" is read, "2n1" is refused.
            if (bs[0] != '+' && bs[0] != '-')
                return std::nullopt;
            const auto v = integer(bs.substr(1));
            if (!v)
                return std::nullopt;
            b = bs[0] == '-' ? -*v : *v;
        }
        return std::pair{a, b};
    }

    // Called behind the first ":". Returning false makes the whole selector unreadable, and with
    // it the list it stands in, so a name that is known but can never apply is stored as
    // Pseudo::never instead.
    bool pseudo(Compound& c)
    {
        const bool element = i_ < s_.size() && s_[i_] == ':';
        if (element)
            ++i_;
        const std::string name = lowered(ident());
        if (name.empty())
            return false;
        static const std::unordered_set<std::string> pseudoElements = {
            "before", "after", "first-line", "first-letter", "selection", "placeholder", "marker", "backdrop"};
        // These four names are pseudo-elements with a single colon too; the others need the double
        // one.
        if (element || (name == "before" || name == "after" || name == "first-line" || name == "first-letter")) {
            if (!pseudoElements.count(name))
                return false;
            // Nothing of a drawing is a pseudo-element: the compound matches nothing. (a = -1
            // marks it as one for its specificity.)
            c.pseudoClasses.push_back({Pseudo::never, -1, 0});
            return true;
        }
        static const std::unordered_set<std::string> states = {
            "hover", "active", "focus", "focus-visible", "focus-within", "visited", "link", "any-link", "target",
            "checked", "disabled", "enabled", "indeterminate", "default", "required", "optional", "valid",
            "invalid", "in-range", "out-of-range", "read-only", "read-write", "placeholder-shown", "fullscreen"};
        static const std::pair<const char*, Pseudo> simple[] = {
            {"root", Pseudo::root},           {"empty", Pseudo::empty},
            {"first-child", Pseudo::firstChild}, {"last-child", Pseudo::lastChild},
            {"only-child", Pseudo::onlyChild}, {"first-of-type", Pseudo::firstOfType},
            {"last-of-type", Pseudo::lastOfType}, {"only-of-type", Pseudo::onlyOfType}};
        static const std::pair<const char*, Pseudo> nth[] = {{"nth-child", Pseudo::nthChild},
                                                             {"nth-last-child", Pseudo::nthLastChild},
                                                             {"nth-of-type", Pseudo::nthOfType},
                                                             {"nth-last-of-type", Pseudo::nthLastOfType}};
        const bool functional = i_ < s_.size() && s_[i_] == '(';
        if (!functional) {
            // States of a page in use never hold here, but the selector stays valid: "a, a:hover"
            // still matches through its first part, and ":not(:hover)" is true of every element.
            // The a = 0 gives it the weight of a pseudo-class.
            if (states.count(name)) {
                c.pseudoClasses.push_back({Pseudo::never, 0, 0});
                return true;
            }
            for (const auto& [n, kind] : simple)
                if (name == n) {
                    c.pseudoClasses.push_back({kind, 0, 0});
                    return true;
                }
            return false;
        }
        ++i_;
        const auto text = argumentText();
        if (!text)
            return false;
        for (const auto& [n, kind] : nth)
            if (name == n) {
                const auto ab = anPlusB(*text);
                if (!ab)
                    return false;
                c.pseudoClasses.push_back({kind, ab->first, ab->second});
                return true;
            }
        if (name == "not") {
            // The argument gets a reader of its own with its own position, and may hold a further
            // :not(), which comes back to this method.
            SelectorReader inner(*text);
            auto list = inner.compoundList();
            if (!list)
                return false;
            // Each compound of the list is one negation: none may match.
            for (Compound& n : *list)
                c.negations.push_back(std::move(n));
            return true;
        }
        return false;
    }

    // A view, not a copy: the text must outlive the reader. What is stored in a selector is copied
    // into strings, so the finished selector does not depend on it.
    std::string_view s_;
    std::size_t i_ = 0;
};

std::optional<std::vector<Selector>> parseSelectorList(std::string_view text)
{
    std::vector<Selector> out;
    std::size_t start = 0;
    // The bound includes the end, so "a," leads to an empty last selector, which fails the list.
    // The top-level search keeps the comma in ":not(a, b)" out of the split.
    while (start <= text.size()) {
        std::size_t comma = findTopLevel(text, start, ",");
        if (comma == std::string_view::npos)
            comma = text.size();
        SelectorReader reader(trim(text.substr(start, comma - start)));
        auto selector = reader.complex();
        // One selector the reader does not know spoils the list, as in a browser.
        if (!selector)
            return std::nullopt;
        out.push_back(std::move(*selector));
        start = comma + 1;
    }
    return out;
}

// Cuts the mark off the value only when it returns true. "!" and "important" may have white space
// between them, so "red ! important" leaves "red"; the word alone, without "!", stays part of the
// value. Ten characters is the length of the shortest mark.
bool endsWithImportant(std::string_view& value)
{
    std::string_view v = trim(value);
    if (v.size() < 10)
        return false;
    if (lowered(v.substr(v.size() - 9)) != "important")
        return false;
    std::string_view rest = trim(v.substr(0, v.size() - 9));
    if (rest.empty() || rest.back() != '!')
        return false;
    value = trim(rest.substr(0, rest.size() - 1));
    return true;
}

} // namespace

std::vector<CSSStylesheet::Declaration> CSSStylesheet::parseDeclarations(std::string_view text)
{
    const std::string body = withoutComments(text);
    std::vector<Declaration> out;
    std::size_t start = 0;
    const std::string_view b = body;
    while (start <= b.size()) {
        // Only a semicolon outside strings and brackets ends a declaration, so "url(data:a;b)"
        // stays whole. The last declaration needs none.
        std::size_t semi = findTopLevel(b, start, ";");
        if (semi == std::string_view::npos)
            semi = b.size();
        const std::string_view piece = b.substr(start, semi - start);
        start = semi + 1;
        // The first colon parts name and value; later ones belong to the value.
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trim(piece.substr(0, colon));
        std::string_view value = trim(piece.substr(colon + 1));
        if (name.empty() || !std::all_of(name.begin(), name.end(), isNameChar))
            continue;
        const bool important = endsWithImportant(value);
        // Also drops a declaration that held nothing but "!important", so this test has to follow
        // the one that removes the mark.
        if (value.empty())
            continue;
        // Custom property names keep their case, because CSS tells --Size from --size; other names
        // are lowered so that they compare directly. The value keeps its case.
        out.push_back({name.starts_with("--") ? std::string(name) : lowered(name), std::string(value), important});
    }
    return out;
}

CSSStylesheet CSSStylesheet::parse(std::string_view raw)
{
    CSSStylesheet sheet;
    const std::string text = withoutComments(raw);
    const std::string_view s = text;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isWhite(s[i]))
            ++i;
        // The old HTML comment marks may surround rules in a style element. They are skipped as
        // marks only, and the rules between them still count.
        if (s.substr(i, 4) == "<!--") {
            i += 4;
            continue;
        }
        if (s.substr(i, 3) == "-->") {
            i += 3;
            continue;
        }
        if (i >= s.size())
            break;
        if (s[i] == '@') {
            const std::size_t stop = findTopLevel(s, i, ";{");
            if (stop == std::string_view::npos)
                break;
            const std::string prelude = lowered(trim(s.substr(i + 1, stop - i - 1)));
            // An at-rule ends at its semicolon or behind its whole block, whichever comes first,
            // so an unused one is passed over together with the rules inside it.
            const std::size_t after = s[stop] == ';' ? stop + 1 : afterBlock(s, stop);
            // Media rules for every medium or for screens hold rules a page applies.
            if (s[stop] == '{' && (prelude == "media all" || prelude == "media screen" || prelude == "media only screen")) {
                const std::size_t end = after > stop + 1 && s[after - 1] == '}' ? after - 1 : after;
                // The block is parsed as a sheet of its own and its rules are added at this point,
                // which keeps them in order with the rules before and after the block.
                for (Rule& r : parse(s.substr(stop + 1, end - stop - 1)).rules)
                    sheet.rules.push_back(std::move(r));
            }
            i = after;
            continue;
        }
        const std::size_t open = findTopLevel(s, i, "{");
        if (open == std::string_view::npos)
            break;
        const std::size_t after = afterBlock(s, open);
        const std::size_t bodyEnd = after > open + 1 && s[after - 1] == '}' ? after - 1 : after;
        const std::string_view prelude = trim(s.substr(i, open - i));
        // Moving on before the checks below means that a rule refused for its selectors is skipped
        // with its whole block, and reading continues behind it.
        i = after;
        if (prelude.empty())
            continue;
        auto selectors = parseSelectorList(prelude);
        if (!selectors)
            continue;
        Rule rule{std::move(*selectors), parseDeclarations(s.substr(open + 1, bodyEnd - open - 1))};
        // A rule without a readable declaration is not stored, so rule indices count stored rules,
        // not those written in the text.
        if (!rule.declarations.empty())
            sheet.rules.push_back(std::move(rule));
    }
    return sheet;
}

CSSStylesheet CSSStylesheet::gather(const SVGElement& root)
{
    CSSStylesheet sheet;
    // Pre-order with an explicit stack: trees built in code are not depth-capped.
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        // Each style element is a sheet of its own (a rule left open ends with it); a sheet
        // of another language is none.
        const std::string* type = e->findAttr("type");
        if (e->name == "style" && (!type || trim(*type).empty() || lowered(trim(*type)) == "text/css")) {
            std::string text;
            for (const SVGNode& n : e->children)
                if (n.kind == SVGNode::Kind::text || n.kind == SVGNode::Kind::cdata)
                    text += n.text;
            CSSStylesheet one = parse(text);
            for (Rule& r : one.rules)
                sheet.rules.push_back(std::move(r));
        }
        // Children are pushed last to first so that they are popped in document order. This order
        // becomes the order of the rules, and forEachMatch reports each match with its rule's
        // index.
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    return sheet;
}

// ---- matching

struct CSSMatcher::Impl {
    struct Place {
        const SVGElement* parent = nullptr;
        std::size_t index = 0; // among the parent's element children
    };
    // Names a selector by its indices in the sheet: the rule, then the selector within that rule's
    // list.
    struct Ref {
        std::size_t rule;
        std::size_t selector;
    };

    // The sheet is not copied, and the maps below hold pointers to the elements of the tree. Both
    // must stay alive and unchanged as long as the matcher is used; an element moved or added
    // later is not seen.
    const CSSStylesheet& sheet;
    std::unordered_map<const SVGElement*, Place> places;
    std::unordered_map<const SVGElement*, std::vector<const SVGElement*>> childrenOf;
    // Each selector is filed once, by its last compound: under its first id, else its first class,
    // else its type, else in universal. forEachMatch then tries only selectors that an element's
    // own id, classes and name bring up.
    std::unordered_map<std::string, std::vector<Ref>> byId, byClass, byType;
    std::vector<Ref> universal;
    // (selector, compound index, element) known not to match: each is tried once, however
    // many descendant combinators a hostile sheet chains.
    struct Key {
        const Selector* selector;
        std::size_t compound;
        const SVGElement* element;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return (std::hash<const void*>()(k.selector) * 31 + k.compound) * 31 + std::hash<const void*>()(k.element);
        }
    };
    // Mutable because matching is const but fills this set as it goes, so one matcher must not be
    // used from two threads at once. Nothing is ever removed, which holds only while sheet and
    // tree stay the same.
    mutable std::unordered_set<Key, KeyHash> misses;

    Impl(const CSSStylesheet& s, const SVGElement& root) : sheet(s)
    {
        for (std::size_t r = 0; r < sheet.rules.size(); ++r)
            for (std::size_t k = 0; k < sheet.rules[r].selectors.size(); ++k) {
                // The last compound is the one the element itself must match; the earlier ones
                // concern its ancestors and siblings. One key is enough for filing, since
                // compoundMatches checks the rest: "g .a#b" goes under the id b.
                const Compound& subject = sheet.rules[r].selectors[k].compounds.back();
                if (!subject.ids.empty())
                    byId[subject.ids.front()].push_back({r, k});
                else if (!subject.classes.empty())
                    byClass[subject.classes.front()].push_back({r, k});
                else if (!subject.type.empty())
                    byType[subject.type].push_back({r, k});
                else
                    universal.push_back({r, k});
            }
        // Without rules forEachMatch returns at once and never reads the maps, so the walk over
        // the tree is spared.
        if (sheet.rules.empty())
            return;
        std::vector<const SVGElement*> stack{&root};
        places.emplace(&root, Place{});
        while (!stack.empty()) {
            const SVGElement* e = stack.back();
            stack.pop_back();
            auto& kids = childrenOf[e];
            for (const SVGNode& n : e->children)
                if (const SVGElement* child = n.asElement()) {
                    // The number of children gathered so far is this child's index, so it must be
                    // taken before the push. Text and other nodes are not counted.
                    places[child] = {e, kids.size()};
                    kids.push_back(child);
                    stack.push_back(child);
                }
        }
    }

    // The name without its prefix, "rect" for "svg:rect". Type selectors compare against this, and
    // forEachMatch looks up byType with it.
    static std::string_view localName(const std::string& name)
    {
        const auto colon = name.find(':');
        return colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
    }

    const SVGElement* parentOf(const SVGElement& e) const
    {
        auto it = places.find(&e);
        return it == places.end() ? nullptr : it->second.parent;
    }

    // The element children of e's parent and e's place among them (none for the root).
    std::pair<const std::vector<const SVGElement*>*, std::size_t> siblingsOf(const SVGElement& e) const
    {
        auto it = places.find(&e);
        if (it == places.end() || !it->second.parent)
            return {nullptr, 0};
        // The parent was walked before its children got a place, so its list is there.
        return {&childrenOf.at(it->second.parent), it->second.index};
    }

    static bool hasClass(const SVGElement& e, std::string_view name)
    {
        const std::string* cls = e.findAttr("class");
        if (!cls)
            return false;
        bool found = false;
        CSSStylesheet::forEachClass(*cls, [&](std::string_view c) { found = found || c == name; });
        return found;
    }

    static bool attributeMatches(const SVGElement& e, const Compound::Attribute& a)
    {
        const std::string* v = e.findAttr(a.name);
        if (!v)
            return false;
        // With the flag set both sides are lowered, so the comparisons below need not know of it.
        std::string value = a.ignoreCase ? lowered(*v) : *v;
        const std::string want = a.ignoreCase ? lowered(a.value) : a.value;
        switch (a.op) {
        case 0: return true;
        case '=': return value == want;
        case '~': {
            bool found = false;
            CSSStylesheet::forEachClass(value, [&](std::string_view w) { found = found || w == want; });
            return found;
        }
        // Matches the value itself or a start followed by a dash: "en" fits "en" and "en-US" but
        // not "english".
        case '|': return value == want || value.starts_with(want + "-");
        // Every string starts with, ends with and contains the empty string, so for these three
        // operators an empty value is made to match nothing.
        case '^': return !want.empty() && value.starts_with(want);
        case '$': return !want.empty() && value.ends_with(want);
        case '*': return !want.empty() && value.find(want) != std::string::npos;
        }
        return false;
    }

    // True if position = a * n + b for some n of 0 or more. For 2n+1 at 5 the difference is 4 and
    // n is 2. For -n+3 at 4 it is 1 and n would be -1, so it fails. a = 0 is handled first, as it
    // would divide by zero.
    static bool nthMatches(int a, int b, int position) // position is 1-based
    {
        if (a == 0)
            return position == b;
        const int diff = position - b;
        return diff % a == 0 && diff / a >= 0;
    }

    bool pseudoMatches(const SVGElement& e, const Compound::PseudoClass& p) const
    {
        const auto place = siblingsOf(e);
        const std::vector<const SVGElement*>* siblings = place.first;
        const std::size_t index = place.second;
        // Counts the siblings of the same full name before or after e, without e itself. Adding 1
        // therefore gives its place among its type, from the front or from the back. The root has
        // no siblings and gets 0.
        const auto typeCount = [&](bool before) {
            int n = 0;
            if (!siblings)
                return 0;
            for (std::size_t k = before ? 0 : index + 1; k < (before ? index : siblings->size()); ++k)
                n += (*siblings)[k]->name == e.name;
            return n;
        };
        // The root counts as the single child of nothing, with position 1 of 1, so it is first,
        // last and only child at once.
        const int count = siblings ? static_cast<int>(siblings->size()) : 1;
        const int position = static_cast<int>(index) + 1;
        switch (p.kind) {
        case Pseudo::root: return !parentOf(e);
        case Pseudo::empty:
            // Text of white space alone is content as well, so such an element is not empty; nodes
            // other than elements, text and CDATA do not count.
            return std::none_of(e.children.begin(), e.children.end(), [](const SVGNode& n) {
                return n.kind == SVGNode::Kind::element ||
                       ((n.kind == SVGNode::Kind::text || n.kind == SVGNode::Kind::cdata) && !n.text.empty());
            });
        case Pseudo::firstChild: return position == 1;
        case Pseudo::lastChild: return position == count;
        case Pseudo::onlyChild: return count == 1;
        case Pseudo::firstOfType: return typeCount(true) == 0;
        case Pseudo::lastOfType: return typeCount(false) == 0;
        case Pseudo::onlyOfType: return typeCount(true) == 0 && typeCount(false) == 0;
        case Pseudo::nthChild: return nthMatches(p.a, p.b, position);
        // Counts from the end: with five children the last has 5 - 5 + 1 = 1.
        case Pseudo::nthLastChild: return nthMatches(p.a, p.b, count - position + 1);
        case Pseudo::nthOfType: return nthMatches(p.a, p.b, typeCount(true) + 1);
        case Pseudo::nthLastOfType: return nthMatches(p.a, p.b, typeCount(false) + 1);
        case Pseudo::never: return false;
        }
        return false;
    }

    // Tests one element against all parts of one compound, without regard to combinators. Each
    // part must hold, so two different ids in one compound can match nothing; an empty compound,
    // as "*" gives, matches every element.
    bool compoundMatches(const Compound& c, const SVGElement& e) const
    {
        if (!c.type.empty() && localName(e.name) != c.type)
            return false;
        if (!c.ids.empty()) {
            const std::string* id = e.findAttr("id");
            for (const std::string& want : c.ids)
                if (!id || *id != want)
                    return false;
        }
        for (const std::string& cls : c.classes)
            if (!hasClass(e, cls))
                return false;
        for (const auto& a : c.attributes)
            if (!attributeMatches(e, a))
                return false;
        for (const auto& p : c.pseudoClasses)
            if (!pseudoMatches(e, p))
                return false;
        // Each negation is a full compound and may hold negations itself, hence the recursion.
        for (const Compound& n : c.negations)
            if (compoundMatches(n, e))
                return false;
        return true;
    }

    // Works from right to left: compound k must match e, then the combinator before it says which
    // elements to try for compound k - 1. For "g .a > b", b is tested on the element, .a on its
    // parent and g on every ancestor of that parent.
    bool matchesFrom(const Selector& s, std::size_t k, const SVGElement& e) const
    {
        if (!compoundMatches(s.compounds[k], e))
            return false;
        if (k == 0)
            return true;
        const Key key{&s, k, &e};
        if (misses.count(key))
            return false;
        bool found = false;
        switch (s.combinators[k - 1]) {
        case ' ':
            // All ancestors are tried, not just the nearest that fits the compound, because that
            // one may fail further left while a higher one succeeds.
            for (const SVGElement* p = parentOf(e); p && !found; p = parentOf(*p))
                found = matchesFrom(s, k - 1, *p);
            break;
        case '>':
            if (const SVGElement* p = parentOf(e))
                found = matchesFrom(s, k - 1, *p);
            break;
        case '+':
        case '~': {
            const auto [siblings, index] = siblingsOf(e);
            // Walks back from the sibling just before e. j stays one above the index it reads, so
            // the unsigned count stops at 0 without wrapping. "+" looks at the nearest sibling
            // only and leaves after one turn.
            for (std::size_t j = index; siblings && j > 0 && !found; --j) {
                found = matchesFrom(s, k - 1, *(*siblings)[j - 1]);
                if (s.combinators[k - 1] == '+')
                    break;
            }
            break;
        }
        }
        // Only failures are worth keeping: a success ends the search in every caller, while a
        // failure may be met again from another descendant or sibling.
        if (!found)
            misses.insert(key);
        return found;
    }
};

CSSMatcher::CSSMatcher(const CSSStylesheet& sheet, const SVGElement& root) : impl_(std::make_unique<Impl>(sheet, root)) {}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
CSSMatcher::~CSSMatcher() = default;

bool CSSMatcher::empty() const { return impl_->sheet.rules.empty(); }

// Calls each for every declaration of every matching rule, with rules in sheet order and
// declarations as written. It does not settle which one wins: the caller gets the specificity and
// rule index to weigh them. The declaration is passed as a pointer into the sheet.
void CSSMatcher::forEachMatch(const SVGElement& element, const std::function<void(const Match&)>& each) const
{
    if (impl_->sheet.rules.empty())
        return;
    std::vector<Impl::Ref> candidates;
    const auto add = [&](const std::unordered_map<std::string, std::vector<Impl::Ref>>& map, std::string_view key) {
        if (auto it = map.find(std::string(key)); it != map.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    };
    if (const std::string* id = element.findAttr("id"))
        add(impl_->byId, *id);
    if (const std::string* cls = element.findAttr("class")) {
        std::vector<std::string_view> seen;
        CSSStylesheet::forEachClass(*cls, [&](std::string_view c) {
            // A class written twice, as in "a a", would bring in the same selectors again and have
            // them matched twice.
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
                add(impl_->byClass, c);
            }
        });
    }
    add(impl_->byType, Impl::localName(element.name));
    candidates.insert(candidates.end(), impl_->universal.begin(), impl_->universal.end());
    // A rule that matches through several of its selectors counts with the most specific.
    std::sort(candidates.begin(), candidates.end(),
              [](const Impl::Ref& a, const Impl::Ref& b) { return a.rule != b.rule ? a.rule < b.rule : a.selector < b.selector; });
    // The sort has put the selectors of a rule side by side, and each turn of this loop uses up
    // one such group, so a rule is reported at most once.
    for (std::size_t i = 0; i < candidates.size();) {
        const std::size_t rule = candidates[i].rule;
        bool matched = false;
        CSSStylesheet::Specificity best{};
        // The group is read to its end even after a match, because a later selector may weigh
        // more: for "rect, .a" on a rect of class a, best goes from (0, 0, 1) to (0, 1, 0).
        for (; i < candidates.size() && candidates[i].rule == rule; ++i) {
            const Selector& s = impl_->sheet.rules[rule].selectors[candidates[i].selector];
            if (impl_->matchesFrom(s, s.compounds.size() - 1, element)) {
                best = matched ? std::max(best, s.specificity) : s.specificity;
                matched = true;
            }
        }
        if (matched)
            for (const auto& d : impl_->sheet.rules[rule].declarations)
                each({&d, best, rule});
    }
}

} // namespace norv

/*
 * Cuts CSS text into rules and declarations and reports them as offsets, so results are only
 * meaningful together with the text they were read from. readRules() finds each prelude and its
 * block, calls itself for at-rules that hold rules, and hands the other rules' blocks to
 * readDeclarations(). Both find their cuts with scanners that step over strings, comments, escapes
 * and brackets, and trim() then tightens the ranges. effective() works on the finished
 * declarations and picks one per property name.
 */
#include "document/css_reader.h"

#include <algorithm>

namespace norv::CSSReader {

namespace {

constexpr auto npos = std::string_view::npos;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes from 0x80 up are parts of UTF-8 characters and count as name characters. The cast is
// needed because a plain char may be signed.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || static_cast<unsigned char>(c) >= 0x80;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Just past the comment that starts at i ("/*"); the end of the text when it never closes.
std::size_t commentEnd(std::string_view s, std::size_t i, std::size_t end)
{
    const std::size_t close = s.substr(0, end).find("*/", i + 2);
    return close == npos ? end : close + 2;
}

// Just past the string that starts at i (its quote); a line break or the end closes it too.
std::size_t stringEnd(std::string_view s, std::size_t i, std::size_t end)
{
    const char quote = s[i];
    for (std::size_t j = i + 1; j < end; ++j) {
        // The character after a backslash is skipped, so an escaped quote does not close the
        // string. A line break that ends it is left for the caller to read.
        if (s[j] == '\\')
            ++j;
        else if (s[j] == quote)
            return j + 1;
        else if (s[j] == '\n')
            return j;
    }
    return end;
}

bool startsComment(std::string_view s, std::size_t i, std::size_t end)
{
    return i + 1 < end && s[i] == '/' && s[i + 1] == '*';
}

// The first of `stops` at bracket depth 0 from i, outside strings and comments; `end` when none.
std::size_t findTopLevel(std::string_view s, std::size_t i, std::size_t end, std::string_view stops)
{
    int depth = 0;
    while (i < end) {
        const char c = s[i];
        if (startsComment(s, i, end)) {
            i = commentEnd(s, i, end);
            continue;
        }
        if (c == '"' || c == '\'') {
            i = stringEnd(s, i, end);
            continue;
        }
        if (c == '\\') {
            i += 2;
            continue;
        }
        // Tested before the depth changes, so an opening "{" can itself be a stop, as readRules()
        // needs. For ";" in "url(a;b);c" the first one lies at depth 1 and is passed, and the
        // result is 8.
        if (depth == 0 && stops.find(c) != npos)
            return i;
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0)
            --depth;
        i += 1;
    }
    return end;
}

// The "}" that closes the block whose "{" is at `open`; `end` when it never closes.
std::size_t blockEnd(std::string_view s, std::size_t open, std::size_t end)
{
    // Counts only the brackets opened after `open`. In "{a{b}c}" the first "}" brings the depth
    // from 1 back to 0 and the second, at 6, is the result.
    int depth = 0;
    std::size_t i = open + 1;
    while (i < end) {
        const char c = s[i];
        if (startsComment(s, i, end)) {
            i = commentEnd(s, i, end);
            continue;
        }
        if (c == '"' || c == '\'') {
            i = stringEnd(s, i, end);
            continue;
        }
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth > 0)
                --depth;
        } else if (c == '}') {
            if (depth == 0)
                return i;
            --depth;
        }
        ++i;
    }
    return end;
}

// [begin, end) without the blanks and comments at both ends (empty: both at `begin`).
void trim(std::string_view s, std::size_t& begin, std::size_t& end)
{
    std::size_t first = npos, last = begin;
    std::size_t i = begin;
    while (i < end) {
        if (isBlank(s[i])) {
            ++i;
            continue;
        }
        if (startsComment(s, i, end)) {
            i = commentEnd(s, i, end);
            continue;
        }
        if (first == npos)
            first = i;
        if (s[i] == '"' || s[i] == '\'')
            i = stringEnd(s, i, end);
        else
            i = s[i] == '\\' ? std::min(i + 2, end) : i + 1;
        last = i;
    }
    if (first == npos) {
        end = begin;
        return;
    }
    begin = first;
    end = last;
}

void readDeclarations(std::string_view s, std::size_t begin, std::size_t end, std::vector<Declaration>& out)
{
    std::size_t i = begin;
    while (i < end) {
        const std::size_t stop = findTopLevel(s, i, end, ";");
        // Searched only up to this piece's semicolon; without a colon the result equals `stop`.
        // Later colons belong to the value.
        const std::size_t colon = findTopLevel(s, i, stop, ":");
        if (colon < stop) {
            Declaration d;
            d.nameBegin = i;
            d.nameEnd = colon;
            trim(s, d.nameBegin, d.nameEnd);
            // An empty name or one with other characters drops this piece only, and reading goes
            // on after its semicolon.
            bool name = d.nameEnd > d.nameBegin;
            for (std::size_t k = d.nameBegin; name && k < d.nameEnd; ++k)
                name = isNameChar(s[k]);
            if (name) {
                d.valueBegin = colon + 1;
                d.valueEnd = stop;
                trim(s, d.valueBegin, d.valueEnd);
                // "!" and "important", with blanks or comments between them allowed.
                constexpr std::string_view important = "important";
                if (d.valueEnd - d.valueBegin >= important.size()
                    && equalsIgnoringCase(s.substr(d.valueEnd - important.size(), important.size()), important)) {
                    // For "red ! important" the word is cut off, trimming leaves "red !", and
                    // cutting the mark and trimming again leaves "red". In "unimportant" an "n"
                    // stands before the word, so the value stays whole. The test against
                    // valueBegin keeps the look back inside the value.
                    std::size_t bang = d.valueBegin, bangEnd = d.valueEnd - important.size();
                    trim(s, bang, bangEnd);
                    if (bangEnd > d.valueBegin && s[bangEnd - 1] == '!') {
                        d.important = true;
                        d.valueEnd = bangEnd - 1;
                        trim(s, d.valueBegin, d.valueEnd);
                    }
                }
                out.push_back(d);
            }
        }
        i = stop + 1;
    }
}

// At-rules whose blocks hold rules of their own.
bool holdsRules(std::string_view name)
{
    std::string n;
    for (char c : name)
        n += lower(c);
    // Vendor prefixes ("-webkit-keyframes") read as the rule itself.
    if (n.size() > 1 && n[0] == '-') {
        // In "-webkit-keyframes" the second dash is at 7, and what follows it is "keyframes".
        const std::size_t dash = n.find('-', 1);
        if (dash != npos)
            n = n.substr(dash + 1);
    }
    return n == "media" || n == "supports" || n == "document" || n == "container" || n == "layer" || n == "scope"
           || n == "starting-style" || n == "keyframes";
}

void readRules(std::string_view s, std::size_t begin, std::size_t end, int depth, std::vector<Rule>& out)
{
    std::size_t i = begin;
    while (i < end) {
        if (isBlank(s[i])) {
            ++i;
            continue;
        }
        if (startsComment(s, i, end)) {
            i = commentEnd(s, i, end);
            continue;
        }
        // The markup comment delimiters a sheet may be wrapped in are passed over.
        if (s.substr(i, 4) == "<!--" && i + 4 <= end) {
            i += 4;
            continue;
        }
        if (s.substr(i, 3) == "-->" && i + 3 <= end) {
            i += 3;
            continue;
        }
        if (s[i] == '@') {
            std::size_t n = i + 1;
            while (n < end && isNameChar(s[n]))
                ++n;
            const std::string_view name = s.substr(i + 1, n - i - 1);
            // Whichever comes first decides the form: ";" ends a statement, "{" opens a block.
            // With neither, the rest of this range is given up.
            const std::size_t stop = findTopLevel(s, n, end, ";{");
            if (stop >= end)
                return;
            if (s[stop] == ';') {
                i = stop + 1;
                continue;
            }
            const std::size_t close = blockEnd(s, stop, end);
            // The inner range leaves out both braces, and `out` is shared, so nested rules land in
            // text order. A block of another kind is skipped whole.
            if (holdsRules(name))
                readRules(s, stop + 1, close, depth + 1, out);
            i = close + 1;
            continue;
        }
        const std::size_t open = findTopLevel(s, i, end, "{");
        if (open >= end)
            return; // a prelude without a block is no rule
        const std::size_t close = blockEnd(s, open, end);
        Rule rule;
        rule.selectorBegin = i;
        rule.selectorEnd = open;
        trim(s, rule.selectorBegin, rule.selectorEnd);
        rule.depth = depth;
        // The block is read as declarations only; a rule nested in it gets no Rule of its own.
        // Without a selector the result is discarded below.
        readDeclarations(s, open + 1, close, rule.declarations);
        if (rule.selectorEnd > rule.selectorBegin)
            out.push_back(std::move(rule));
        i = close + 1;
    }
}

} // namespace

std::vector<Declaration> declarations(std::string_view list)
{
    std::vector<Declaration> out;
    readDeclarations(list, 0, list.size(), out);
    return out;
}

std::vector<Rule> rules(std::string_view sheet)
{
    std::vector<Rule> out;
    readRules(sheet, 0, sheet.size(), 0, out);
    return out;
}

std::string propertyName(std::string_view text, const Declaration& declaration)
{
    std::string name(text.substr(declaration.nameBegin, declaration.nameEnd - declaration.nameBegin));
    for (char& c : name)
        c = lower(c);
    return name;
}

std::vector<Declaration> effective(std::string_view text, const std::vector<Declaration>& declarations)
{
    // out and names run in parallel until the final sort. That sort is needed because a winner is
    // put in the slot of the first declaration of its name: "a:1;b:2;a:3" collects a:3, b:2 and
    // returns b:2, a:3.
    std::vector<Declaration> out;
    std::vector<std::string> names;
    for (const Declaration& d : declarations) {
        std::string name = propertyName(text, d);
        std::size_t k = 0;
        while (k < names.size() && names[k] != name)
            ++k;
        // With red !important, then blue, then green !important for one property, blue is turned
        // away by the important red, and green replaces it.
        if (k == names.size()) {
            names.push_back(std::move(name));
            out.push_back(d);
        } else if (d.important || !out[k].important) {
            // Takes the earlier one's place in the order: its value is what the block says.
            out[k] = d;
        }
    }
    // Each winner where it stands in the text.
    std::sort(out.begin(), out.end(), [](const Declaration& a, const Declaration& b) { return a.valueBegin < b.valueBegin; });
    return out;
}

} // namespace norv::CSSReader

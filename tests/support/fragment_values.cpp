/*
 * Builds small SVG documents around a value modelled on "#a", with odd characters placed before
 * the "#", between it and the "a", and after the "a". A case starts by drawing a place from one
 * fixed table and characters from another; make() then writes the value, puts it into the place's
 * markup and works out the flags a test compares against. The chosen characters travel as pointers
 * into their table, which is never changed after its first use. The draws of a case come from one
 * generator passed by reference, so the order of the draws decides which document a seed and index
 * give.
 */
#include "fragment_values.h"

#include <algorithm>
#include <random>

namespace norv::test {

namespace {

// Where a value stands: the document around it ("{V}" the value as written), for links the
// href itself, for CSS the url() that holds it.
struct Place {
    // Starts the case's label and also serves as a key: rootStyle() compares it with a fixed text.
    const char* name;
    // When true the value is written bare, no quote is drawn for it, and keepable follows the URL
    // parser's rules instead of the CSS tokenizer's.
    bool link;
    // When true keepable is false whatever the value is, even for a plain "#a".
    bool fetching;
    bool inAttribute; // written into an attribute value (else into a sheet's text)
    // Defines an element with the id "a", so that "#a" has a target. "{V}" may stand here twice,
    // and is missing where the value goes into the root's style attribute instead.
    const char* document;
};

// The three flags of an entry are positional: link, fetching, inAttribute. Random cases pick by
// remainder of the table's size, so adding, removing or moving an entry changes which documents
// existing seeds and indexes give.
const std::vector<Place>& places()
{
    // The raw strings need the "~" delimiter because several documents contain a parenthesis
    // followed by a double quote, as in fill="url(#b)", which would end a plain raw string early.
    static const std::vector<Place> all = {
        // Links of elements that name an element.
        {"use href", true, false, true, R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><use href="{V}"/>)~"},
        {"use xlink:href", true, false, true, R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><use xlink:href="{V}"/>)~"},
        {"textPath href", true, false, true,
         R"~(<defs><path id="a" d="M0 4h8"/></defs><text font-size="2"><textPath href="{V}">ab</textPath></text>)~"},
        {"gradient template", true, false, true,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient><linearGradient id="b" href="{V}"/></defs><path d="M0 0h8v8z" fill="url(#b)"/>)~"},
        {"pattern template", true, false, true,
         R"~(<defs><pattern id="a" width="2" height="2" patternUnits="userSpaceOnUse"><path d="M0 0h1v1z"/></pattern><pattern id="b" xlink:href="{V}"/></defs><path d="M0 0h8v8z" fill="url(#b)"/>)~"},
        {"mpath href", true, false, true,
         R"~(<defs><path id="a" d="M0 0h8"/></defs><circle r="1"><animateMotion dur="1s"><mpath href="{V}"/></animateMotion></circle>)~"},
        // Links of elements that fetch.
        {"image href", true, true, true, R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><image href="{V}" width="8" height="8"/>)~"},
        {"image xlink:href", true, true, true,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><image xlink:href="{V}" width="8" height="8"/>)~"},
        {"feImage href", true, true, true,
         R"~(<defs><path id="a" d="M0 0h8v8z"/><filter id="f"><feImage href="{V}"/></filter></defs><path d="M0 0h8v8z" filter="url(#f)"/>)~"},
        // Properties that reference, in attributes, style attributes, sheets and animation.
        {"fill attribute", false, false, true,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient></defs><path d="M0 0h8v8z" fill="{V}"/>)~"},
        {"stroke in a style attribute", false, false, true,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient></defs><path d="M1 1h6v6z" style="stroke:{V};fill:none"/>)~"},
        {"fill in a sheet", false, false, false,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient></defs><style>path{fill:{V}}</style><path d="M0 0h8v8z"/>)~"},
        {"clip-path attribute", false, false, true,
         R"~(<defs><clipPath id="a"><path d="M0 0h4v4z"/></clipPath></defs><path d="M0 0h8v8z" clip-path="{V}"/>)~"},
        {"clip-path in a sheet", false, false, false,
         R"~(<defs><clipPath id="a"><path d="M0 0h4v4z"/></clipPath></defs><style>path{clip-path:{V}}</style><path d="M0 0h8v8z"/>)~"},
        {"mask in a style attribute", false, false, true,
         R"~(<defs><mask id="a"><path d="M0 0h4v4z" fill="#fff"/></mask></defs><path d="M0 0h8v8z" style="mask:{V}"/>)~"},
        {"filter attribute", false, false, true,
         R"~(<defs><filter id="a"><feFlood flood-color="#0f0"/></filter></defs><path d="M0 0h8v8z" filter="{V}"/>)~"},
        {"marker-end in a sheet", false, false, false,
         R"~(<defs><marker id="a" markerWidth="2" markerHeight="2"><path d="M0 0h2v2z"/></marker></defs><style>path{marker-end:{V}}</style><path d="M1 1h6" stroke="#000"/>)~"},
        {"fill set by an animation", false, false, true,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient></defs><path d="M0 0h8v8z"><set attributeName="fill" to="{V}"/></path>)~"},
        // Places that fetch what they name.
        {"background-image in the root's style attribute", false, true, true,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><path d="M0 0h8v8z" style="fill:#00f"/>)~"},
        {"cursor attribute", false, true, true, R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><path d="M0 0h8v8z" cursor="{V}, auto"/>)~"},
        {"cursor in a style attribute", false, true, true,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><path d="M0 0h8v8z" style="cursor:{V},auto"/>)~"},
        {"background in a sheet", false, true, false, R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>svg{background:{V}}</style>)~"},
        {"list-style-image in a sheet", false, true, false,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>svg{display:list-item;list-style-image:{V}}</style>)~"},
        {"border-image in a sheet", false, true, false,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>svg{border:1px solid;border-image:{V} 1}</style>)~"},
        {"mask-image in a sheet", false, true, false,
         R"~(<defs><mask id="a"><path d="M0 0h4v4z" fill="#fff"/></mask></defs><style>svg{mask-image:{V};-webkit-mask-image:{V}}</style>)~"},
        {"content in a sheet", false, true, false,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>svg::after,svg::before{content:{V}}</style>)~"},
        {"a font's source", false, true, false,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>@font-face{font-family:g;src:{V}} svg{font-family:g}</style><text y="4">a</text>)~"},
        {"cursor set by an animation", false, true, true,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><path d="M0 0h8v8z"><set attributeName="cursor" to="{V}"/></path>)~"},
        // Custom properties: a var() carries them to any place.
        {"custom property used as a fill", false, true, true,
         R"~(<defs><linearGradient id="a"><stop stop-color="#f00"/></linearGradient></defs><path d="M0 0h8v8z" style="--p:{V};fill:var(--p)"/>)~"},
        {"custom property in a sheet used as a background", false, true, false,
         R"~(<defs><path id="a" d="M0 0h8v8z"/></defs><style>svg{--p:{V};background-image:var(--p)}</style>)~"},
    };
    return all;
}

// The root's style attribute of the places that put the value there.
std::string rootStyle(const Place& place, const std::string& written)
{
    // The text must equal the name in places() exactly. That entry's document has no "{V}", so if
    // the two differ the value is written nowhere.
    return std::string(place.name) == "background-image in the root's style attribute"
               ? " style=\"background-image:" + written + "\""
               : std::string();
}

// A character class at the URL parser's turning points, by one code point or text.
struct Piece {
    // The lists in make() that decide keepable refer to pieces by this name, so a renamed piece
    // silently drops out of them.
    const char* name;
    std::u32string text;
};

// A piece can be several characters, such as "%20". make() writes each one separately, so its
// percent sign may come out as a character reference while the digits stay raw. The size and order
// of this table also enter into the random draws.
const std::vector<Piece>& pieces()
{
    static const std::vector<Piece> all = {
        {"space", U" "},          {"tab", U"\t"},          {"LF", U"\n"},          {"CR", U"\r"},
        {"DEL", U"\x7f"},         {"U+80", U"\x80"},       {"NEL", U"\x85"},       {"U+9F", U"\x9f"},
        {"NBSP", U"\xa0"},        {"soft hyphen", U"\xad"}, {"ogham space", U"\x1680"}, {"en quad", U"\x2000"},
        {"hair space", U"\x200a"}, {"zero width space", U"\x200b"}, {"LS", U"\x2028"}, {"PS", U"\x2029"},
        {"narrow NBSP", U"\x202f"}, {"math space", U"\x205f"}, {"ideographic space", U"\x3000"}, {"BOM", U"\xfeff"},
        {"/", U"/"},              {"?", U"?"},             {".", U"."},            {":", U":"},
        {"%", U"%"},              {"%7F", U"%7F"},         {"%20", U"%20"},        {"%23", U"%23"},
        {"x", U"x"},              {"0", U"0"},             {"backslash", U"\\"},   {"quote", U"\""},
        {"apostrophe", U"'"},     {"(", U"("},             {")", U")"},            {"&", U"&"},
        {"<", U"<"},
    };
    return all;
}

// True when each used piece has one of the names, and so true for an empty list: a value with
// nothing before its "#" passes. Wrapping one side in std::string makes the comparison one of
// text, not of pointers.
bool isOneOf(const std::vector<const Piece*>& used, std::initializer_list<const char*> names)
{
    return std::all_of(used.begin(), used.end(), [&](const Piece* p) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string(n) == p->name; });
    });
}

// The counterpart for forbidden pieces: one match is enough, and an empty list holds none.
bool holdsAny(const std::vector<const Piece*>& used, std::initializer_list<const char*> names)
{
    return std::any_of(used.begin(), used.end(), [&](const Piece* p) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string(n) == p->name; });
    });
}

// Expects a Unicode scalar value and does not check for surrogates or the upper limit. U+00A0
// becomes C2 A0 and U+2028 becomes E2 80 A8; the highest code point in pieces() is U+FEFF, which
// takes three bytes.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point as the document writes it: itself, or a character reference (always for
// what markup would read otherwise).
std::string written(char32_t c, bool inAttribute, std::mt19937& random)
{
    // A double quote would end the attribute value, as the documents delimit attributes with it,
    // but is ordinary text in a sheet.
    const bool markup = c == '<' || c == '&' || (inAttribute && c == '"');
    // Style 0 is raw, 1 a hexadecimal reference, 2 a decimal one. Markup characters skip 0. Both
    // branches draw exactly once, so the characters that follow get the same draws either way.
    const unsigned style = markup ? 1 + random() % 2 : random() % 3;
    if (style == 0) {
        // In an attribute, XML normalization turns a raw tab or line break into a space, while a
        // character reference keeps the character, so the two spellings can reach a reader as
        // different values.
        std::string out;
        appendUTF8(out, c);
        return out;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits;
    if (style == 1) {
        // Digits come out lowest first and are inserted at the front: "<" is 3C, giving "c", then
        // "3c", and so "&#x3c;". The test for empty digits lets zero still yield one digit.
        for (char32_t v = c; v || digits.empty(); v >>= 4)
            digits.insert(digits.begin(), hex[v & 15]);
        return "&#x" + digits + ";";
    }
    return "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
}

// Puts the value together as before, hashes, inside, "a", after. A quote of 0 means an unquoted
// url(), and links ignore it. Only the characters of pieces draw from the generator here.
FragmentCase make(const Place& place, const std::vector<const Piece*>& before, int hashes,
                  const std::vector<const Piece*>& inside, const std::vector<const Piece*>& after, char quote,
                  std::mt19937& random, const std::string& label)
{
    std::string value;
    const auto add = [&](const std::vector<const Piece*>& list) {
        for (const Piece* p : list)
            for (char32_t c : p->text)
                value += written(c, place.inAttribute, random);
    };
    add(before);
    // The hashes and the "a" are appended raw, never as references, so a case without pieces holds
    // exactly "#a".
    value.append(static_cast<std::size_t>(hashes), '#');
    add(inside);
    value += 'a';
    add(after);
    std::string text = value;
    if (!place.link) {
        // Inside an attribute the double quote must be written as a reference; the XML parser
        // turns it back before CSS reads the value. An apostrophe can stay, since the attributes
        // are delimited by double quotes.
        const std::string q = quote == '"' && place.inAttribute ? "&quot;" : quote ? std::string(1, quote) : "";
        text = "url(" + q + value + q + ")";
    }
    std::string body = place.document;
    // The search resumes behind the inserted text, so a value is never searched for the
    // placeholder itself. Where "{V}" stands twice, as for mask-image, both get the same spelling,
    // because the text was built once.
    for (std::size_t at = body.find("{V}"); at != std::string::npos; at = body.find("{V}", at + text.size()))
        body.replace(at, 3, text);
    FragmentCase c;
    c.label = std::string(place.name) + ": " + label;
    c.place = place.name;
    // The xlink prefix has to be bound here because some places use xlink:href.
    c.svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 8 8")" +
            rootStyle(place, text) + ">" + body + "</svg>";
    c.link = place.link;
    c.fetchingPlace = place.fetching;
    // Depends on neither the quote nor the place, so a plain case in a fetching place is still not
    // keepable.
    c.plain = before.empty() && inside.empty() && after.empty() && hashes == 1;
    // What follows the first "#" is judged as one list; what stands before it has rules of its
    // own.
    std::vector<const Piece*> rest = inside;
    rest.insert(rest.end(), after.begin(), after.end());
    // Without a "#" the value has no fragment at all: "a" alone is a relative URL.
    if (place.fetching || hashes == 0) {
        c.keepable = false;
    } else if (place.link) {
        // The URL parser strips what stands before "#"; everything after it is the fragment.
        c.keepable = isOneOf(before, {"space", "tab", "LF", "CR"});
    } else if (quote) {
        // A string: "#" first as written, the string unbroken, no escape.
        c.keepable = before.empty() && !holdsAny(rest, {"LF", "CR", "backslash", quote == '"' ? "quote" : "apostrophe"});
    } else {
        // Unquoted: the tokenizer trims white space; inside, white space, quotes,
        // parentheses, escapes and non-printable characters make it a bad URL.
        c.keepable = isOneOf(before, {"space", "tab", "LF", "CR"}) &&
                     !holdsAny(rest, {"space", "tab", "LF", "CR", "DEL", "backslash", "quote", "apostrophe", "(", ")"});
    }
    return c;
}

// Empty half of the time, otherwise one or two pieces, which may be the same one twice. The
// pointers stay valid because pieces() returns a static table.
std::vector<const Piece*> drawPieces(std::mt19937& random)
{
    std::vector<const Piece*> out;
    if (random() % 2)
        return out;
    for (unsigned n = 1 + random() % 2; n > 0; --n)
        out.push_back(&pieces()[random() % pieces().size()]);
    return out;
}

// Joins the names for a label, such as "tab+BOM".
std::string describe(const std::vector<const Piece*>& list)
{
    std::string out;
    for (const Piece* p : list)
        out += (out.empty() ? "" : "+") + std::string(p->name);
    return out.empty() ? "nothing" : out;
}

} // namespace

// Depends on the seed and index alone, so the numbers at the end of a label are enough to build a
// failing case again. std::seed_seq and std::mt19937 are fully specified by the standard, and
// plain remainders are used in place of library distributions, whose results may differ between
// implementations.
FragmentCase fragmentCase(std::uint32_t seed, std::uint32_t index)
{
    std::seed_seq sequence{seed, index};
    std::mt19937 random(sequence);
    // The draws run in the order place, before, hashes, inside, after, quote, and then the
    // spelling in make(). Moving one changes the cases of every seed.
    const Place& place = places()[random() % places().size()];
    const auto before = drawPieces(random);
    const unsigned h = random() % 20;
    // One case in twenty has no "#", one in twenty has two, and the other eighteen have one.
    const int hashes = h == 0 ? 0 : h == 1 ? 2 : 1;
    const auto inside = drawPieces(random);
    const auto after = drawPieces(random);
    // Index 2 picks the written-out null character, which stands for no quotes. Links do not draw
    // here.
    const char quote = place.link ? 0 : "\"'\0"[random() % 3];
    const std::string label = describe(before) + " | " + std::string(static_cast<std::size_t>(hashes), '#') + " | " +
                              describe(inside) + " | a | " + describe(after) +
                              (place.link ? "" : quote ? std::string(" (quoted ") + quote + ")" : " (unquoted)") +
                              " (seed " + std::to_string(seed) + ", #" + std::to_string(index) + ")";
    return make(place, before, hashes, inside, after, quote, random, label);
}

// Returns one plain unquoted "#a" case for each place, in table order, followed by `count` random
// ones, so a count of 0 still covers all places.
std::vector<FragmentCase> fragmentCases(std::uint32_t seed, std::uint32_t count)
{
    std::vector<FragmentCase> out;
    // Only fills the parameter of make(): plain cases have no pieces and draw nothing, so they are
    // the same for every seed.
    std::mt19937 random(seed);
    for (const Place& place : places())
        out.push_back(make(place, {}, 1, {}, {}, 0, random, "#a"));
    for (std::uint32_t i = 0; i < count; ++i)
        out.push_back(fragmentCase(seed, i));
    return out;
}

} // namespace norv::test

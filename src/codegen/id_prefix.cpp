#include "codegen/id_prefix.h"

#include <cstdint>

namespace norv::IdPrefix {

namespace {

// The next code point of the text at `i` (advanced past it); U+FFFD for a malformed byte.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

// Lower case only: a page without a doctype matches id selectors without case, so parts
// that differ only in case would select each other's elements.
bool isLetter(char32_t c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

} // namespace

std::string encoded(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const bool first = out.empty();
        const char32_t cp = nextCodePoint(utf8, i);
        if (isLetter(cp) || (!first && isDigit(cp))) {
            out += static_cast<char>(cp);
            continue;
        }
        std::string hex;
        for (char32_t v = cp; v || hex.empty(); v >>= 4)
            hex.insert(hex.begin(), kHex[v & 15]);
        out += '_' + hex + '_';
    }
    return out;
}

std::string automatic(std::string_view frameworkId) { return "_" + encoded(frameworkId); }

std::string tsDeclarations(std::string_view indent)
{
    // Array.from walks code points, as encoded() does; toString(16) is lower-case hex.
    const std::string i(indent);
    return i + "const idPart = (text: string) =>\n" + i +
           "  Array.from(text, (c, at) => ((at ? /[a-z0-9]/ : /[a-z]/).test(c) ? c : \"_\" + "
           "c.codePointAt(0)!.toString(16) + \"_\")).join(\"\");\n" +
           i + "const uid = idPrefix ? idPart(idPrefix) : \"_\" + idPart(autoId);\n";
}

} // namespace norv::IdPrefix

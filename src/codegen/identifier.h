#pragma once
// Names of generated code: an icon's base name split into words and re-cased for each
// language, language keywords escaped, repeated names made distinct. Words are found by
// Unicode rules (grapheme clusters, letter, number and case properties), not ASCII.
#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv::Identifier {

// Swift keywords that cannot be bare identifiers, and the contextual keywords of current
// Swift (await, async, some, any, consume…) that break a name in expressions (case-sensitive).
const std::set<std::string, std::less<>>& swiftReserved();
// TypeScript keywords and reserved type names (59 words, case-sensitive).
const std::set<std::string, std::less<>>& tsReserved();

// The lower-case words of a name: a file extension dropped, split at characters that are
// neither letters nor numbers, at lower-to-upper case changes and between numbers and
// other characters ("icon24px" gives icon, 24, px).
std::vector<std::string> tokens(std::string_view name);

// Words joined in each casing; "_" for a name without words, and camel and Pascal case
// put "_" in front of a leading number.
std::string camelCase(std::string_view name);
std::string pascalCase(std::string_view name);
std::string snakeCase(std::string_view name);
std::string kebabCase(std::string_view name);

// The identifier with "_" appended when it is one of the reserved words.
std::string sanitized(std::string_view identifier, const std::set<std::string, std::less<>>& reserved);

// The names in order, later repeats given "_2", "_3"…; a suffixed name never equals any
// other name of the result, so the result holds no duplicates.
std::vector<std::string> uniqued(const std::vector<std::string>& names);

// --- Names that must be valid in the generated code ---------------------------------
// The functions above follow the built rules word for word; the ones below are what
// targets use when a name has to compile and has to be a usable file name everywhere.

// Which characters a language or platform accepts in a name.
enum class Charset : unsigned char {
    unicode, // letters, digits and combining marks of any script (JavaScript, TypeScript, Swift)
    letters, // letters and decimal digits of any script, no marks or format characters (Kotlin)
    ascii,   // ASCII letters and digits only (Dart, Android resource names)
};

// The words of a name for code: a ".svg" or ".svgz" extension dropped (other dots separate
// words: "arrow.left" gives arrow, left), the name NFC-normalised, numeral characters turned into
// ASCII digits (² → 2, ₂ → 2, ① → 1, fullwidth digits too), then split as tokens() does. A
// name without words but with symbols (an emoji-only name) takes the words of the
// symbols' Unicode names (😀 → grinning, face; a flag → flag and its region letters).
// With Charset::ascii, letters are transliterated (café → cafe, Straße → strasse) and whatever has
// no ASCII form is dropped; with Charset::letters a name holding a combining mark or a format
// character (a joiner) is transliterated that way, others keep their letters.
std::vector<std::string> codeTokens(std::string_view name, Charset charset = Charset::unicode);

// The four casings over codeTokens(); "_" for a name without words, camel and Pascal case
// put "_" in front of a leading digit.
std::string codeCamelCase(std::string_view name, Charset charset = Charset::unicode);
std::string codePascalCase(std::string_view name, Charset charset = Charset::unicode);
std::string codeSnakeCase(std::string_view name, Charset charset = Charset::unicode);
std::string codeKebabCase(std::string_view name, Charset charset = Charset::unicode);

// Words that cannot name a binding in an ECMAScript module or TypeScript file: the
// TypeScript set plus "await", "eval", "arguments", "undefined", "NaN" and "Infinity".
const std::set<std::string, std::less<>>& ecmaReserved();

// Whether the text is one ECMAScript IdentifierName (ID_Start or "$" or "_" first, then
// ID_Continue, "$", ZWNJ or ZWJ). Reserved words are not checked.
bool isECMAScriptIdentifier(std::string_view text);

// The text when it already is an ECMAScript identifier outside `reserved`; otherwise its
// codeCamelCase form (or codePascalCase when `pascal`) escaped with sanitized(). Always an
// ECMAScript identifier outside `reserved`.
std::string ecmaIdentifier(std::string_view text, const std::set<std::string, std::less<>>& reserved,
                           bool pascal = false);

// The identifier with "_" appended while it is in any of the word sets.
std::string sanitizedAll(std::string_view identifier,
                         std::initializer_list<const std::set<std::string, std::less<>>*> reserved);

// Like uniqued(), but two names count as the same when they are equal after Unicode
// normalisation and case folding, as on case-insensitive file systems (macOS, Windows):
// "AbCd" and "Abcd" give "AbCd" and "Abcd_2". No two results are equal under that folding.
std::vector<std::string> uniquedIgnoringCase(const std::vector<std::string>& names);

// The key under which uniquedIgnoringCase() compares names: NFC, then full case folding.
std::string foldedKey(std::string_view name);

// Whether Windows reserves the file name for a device: its part before the first dot is, in
// any case, CON, PRN, AUX, NUL, COM0–COM9 or LPT0–LPT9 ("con", "Nul.swift", "lpt1.txt").
bool isWindowsDeviceName(std::string_view fileName);

// The name with "_" appended when Windows reserves it for a device, so it can name a file on
// every platform ("con" gives "con_", "Icon" stays).
std::string deviceSafe(std::string_view name);

// The most bytes a name made from an icon's base name takes (before a "_2" that makes it
// distinct): far inside every file system's limit for one name, with room for extensions
// such as ".imageset" and for the Kotlin class files of a file ("…Kt.class").
inline constexpr std::size_t kMaxNameBytes = 64;

// The name when it has at most maxBytes bytes; else the longest start of it that ends
// between two characters, with trailing separators dropped, then `separator` and eight hex
// digits of a hash of the whole name: the same name always gives the same result, and long
// names that differ anywhere stay distinct.
std::string fitted(std::string_view name, char separator = '_', std::size_t maxBytes = kMaxNameBytes);

} // namespace norv::Identifier

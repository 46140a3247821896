/*
 * Turns free-form names into identifiers, word-joined names and file names that keep to given
 * rules. A name is first split into lower-case words and then put together again in camel, Pascal,
 * snake or kebab form. The plain functions split through tokens(), while the code ones go through
 * codeTokens(), which normalises the text, rewrites numerals and can fall back to symbol names
 * before calling the same tokens(). Reserved words, duplicates, Windows device names and overlong
 * names are handled by separate functions on the finished string, so casing has to come before
 * them. The ICU break iterator and transliterator are built once per thread and reused.
 */
#include "codegen/identifier.h"

#include "codegen/codegen_format.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>

namespace norv::Identifier {

namespace {

// For digits and for scripts without case, upper and lower are both false, so such characters
// never cause a case break in tokens().
struct CharClass {
    bool letter = false;
    bool number = false;
    bool upper = false;
    bool lower = false;
};

// A character is classified by its first scalar, as the case and numeric properties of
// combining sequences follow their base.
CharClass classify(UChar32 c)
{
    CharClass k;
    k.letter = (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
    // Goes by numeric type, not by general category, so an ideograph with a numeric value, such as
    // 一, is both a letter and a number here and splits from its neighbours in tokens().
    k.number = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    k.upper = u_isUUppercase(c);
    k.lower = u_isULowercase(c);
    return k;
}

// A break iterator carries its current text and position, so each thread gets its own. If creation
// fails the null is kept for the life of the thread, and forEachCharacter() then takes its code
// point path each time. The pointer stays owned by the thread_local and must not be deleted.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// The grapheme clusters of a text as [start, end) offsets in UTF-16 units.
template <typename F>
void forEachCharacter(const icu::UnicodeString& text, F&& f)
{
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        // No break data: fall back to code points.
        for (int32_t i = 0; i < text.length();) {
            const int32_t next = text.moveIndex32(i, 1);
            f(i, next);
            i = next;
        }
        return;
    }
    // The iterator refers to the text instead of owning it, so the string must stay alive and
    // unchanged while the loop runs.
    it->setText(text);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        f(start, end);
}

std::string toUTF8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Upper-cases the first grapheme cluster and lower-cases the rest. Working by cluster keeps a base
// letter and its combining marks together. The first piece can grow: "ßa" gives "SSa". The root
// locale keeps the result the same on every machine; under Turkish rules "i" would become a dotted
// capital.
std::string capitalized(const std::string& word)
{
    const auto text = icu::UnicodeString::fromUTF8(word);
    std::string out;
    bool first = true;
    forEachCharacter(text, [&](int32_t start, int32_t end) {
        icu::UnicodeString piece(text, start, end - start);
        if (first)
            piece.toUpper(icu::Locale::getRoot());
        else
            piece.toLower(icu::Locale::getRoot());
        first = false;
        out += toUTF8(piece);
    });
    return out;
}

// Uses the same numeric test as tokens(), so "²" counts as a number just as "2" does.
bool beginsWithNumber(const std::string& text)
{
    if (text.empty())
        return false;
    const auto u = icu::UnicodeString::fromUTF8(text);
    return classify(u.char32At(0)).number;
}

// An empty list gives "_", so callers never get an empty name.
std::string joined(const std::vector<std::string>& words, std::string_view separator)
{
    if (words.empty())
        return "_";
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i)
            out += separator;
        out += words[i];
    }
    return out;
}

// Joins the words of tokens() without a separator. "24px" splits into "24" and "px", is joined as
// "24Px" and, because an identifier cannot begin with a digit, ends up as "_24Px".
std::string cased(std::string_view name, bool capitalizeFirst)
{
    const auto words = tokens(name);
    if (words.empty())
        return "_";
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 && !capitalizeFirst) ? words[i] : capitalized(words[i]);
    if (beginsWithNumber(out))
        out.insert(out.begin(), '_');
    return out;
}

} // namespace

// The match is case-sensitive, which is why both "self" and "Self" are listed. The transparent
// comparator lets callers look up a string_view without building a string.
const std::set<std::string, std::less<>>& swiftReserved()
{
    static const std::set<std::string, std::less<>> words{
        "associatedtype", "class", "deinit", "enum", "extension", "fileprivate", "func", "import", "init",
        "inout", "internal", "let", "open", "operator", "private", "precedencegroup", "protocol", "public",
        "rethrows", "static", "struct", "subscript", "typealias", "var", "break", "case", "catch", "continue",
        "default", "defer", "do", "else", "fallthrough", "for", "guard", "if", "in", "repeat", "return",
        "throw", "switch", "where", "while", "Any", "as", "false", "is", "nil", "self", "Self", "super",
        "throws", "true", "try",
        // Contextual keywords: "self.await = await" or "let x = some" do not parse.
        "actor", "any", "async", "await", "borrowing", "consume", "consuming", "copy", "discard", "each",
        "isolated", "macro", "nonisolated", "package", "some", "Protocol", "Type"};
    return words;
}

// Besides the strict keywords this holds contextual words such as "type", "from" and "of".
// ecmaReserved() starts from a copy of this set, so a word added here is reserved there too.
const std::set<std::string, std::less<>>& tsReserved()
{
    static const std::set<std::string, std::less<>> words{
        "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do",
        "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "import", "in",
        "instanceof", "new", "null", "return", "super", "switch", "this", "throw", "true", "try", "typeof",
        "var", "void", "while", "with", "as", "implements", "interface", "let", "package", "private",
        "protected", "public", "static", "yield", "any", "boolean", "constructor", "declare", "module",
        "namespace", "number", "require", "string", "symbol", "type", "from", "of"};
    return words;
}

// Splits a name into lower-case words at separators, at an upper-case letter after a lower-case
// one, and wherever letters and numbers meet. "iconHTTPServer24.svg" gives "icon", "httpserver"
// and "24": a run of capitals is not split, since no lower-case letter comes before its last
// capital. Text without letters or numbers gives an empty list.
std::vector<std::string> tokens(std::string_view name)
{
    // Whatever follows the last dot is dropped, known extension or not, so "arrow.left" keeps only
    // "arrow". Input from prepareForCode() has no dots left and passes whole.
    if (auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));

    std::vector<std::string> words;
    icu::UnicodeString current;
    bool previousLower = false;
    bool previousNumber = false;
    auto flush = [&] {
        if (!current.isEmpty()) {
            // Lower-casing waits until the word is complete because some mappings depend on
            // position: a Greek capital sigma at the end of a word becomes ς, elsewhere σ.
            words.push_back(toUTF8(current.toLower(icu::Locale::getRoot())));
            current.remove();
        }
    };
    forEachCharacter(text, [&](int32_t start, int32_t end) {
        const CharClass k = classify(text.char32At(start));
        if (!k.letter && !k.number) {
            flush();
            previousLower = previousNumber = false;
            return;
        }
        // Right after a separator the current word is empty and flush() does nothing, so a number
        // that follows "-" adds no empty word.
        if ((k.upper && previousLower) || k.number != previousNumber)
            flush();
        current.append(text, start, end - start);
        previousLower = k.lower;
        previousNumber = k.number;
    });
    flush();
    return words;
}

std::string camelCase(std::string_view name) { return cased(name, false); }
std::string pascalCase(std::string_view name) { return cased(name, true); }
// Unlike the camel and Pascal forms, the joined forms put no "_" before a leading digit: "24px"
// gives "24_px", which is not an identifier in most languages.
std::string snakeCase(std::string_view name) { return joined(tokens(name), "_"); }
std::string kebabCase(std::string_view name) { return joined(tokens(name), "-"); }

// Adds one underscore at most and checks a single set: "class" becomes "class_". sanitizedAll() is
// the one that checks the result again.
std::string sanitized(std::string_view identifier, const std::set<std::string, std::less<>>& reserved)
{
    std::string out(identifier);
    if (reserved.find(identifier) != reserved.end())
        out += '_';
    return out;
}

// Keeps the first occurrence of each name and numbers the later ones, in input order. For "a",
// "a", "a_2" the second "a" tries "a_2", finds it among the inputs and becomes "a_3", so the
// result is "a", "a_3", "a_2".
std::vector<std::string> uniqued(const std::vector<std::string>& names)
{
    // A suffixed name must not equal an input name (it may come later) nor a name already
    // given out, or two files of one run would share a path.
    const std::unordered_set<std::string> inputs(names.begin(), names.end());
    std::unordered_set<std::string> used;
    std::map<std::string, int> counts;
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        // Holds the last number tried for this name, so a further duplicate goes on from there
        // instead of starting again at 2.
        int& count = counts[name];
        if (count == 0) {
            count = 1;
            // A first occurrence needs no check against the names given out, since no suffixed
            // candidate may equal an input.
            used.insert(name);
            out.push_back(name);
            continue;
        }
        std::string candidate;
        do {
            ++count;
            candidate = name + "_" + std::to_string(count);
        } while (used.count(candidate) || inputs.count(candidate));
        used.insert(candidate);
        out.push_back(std::move(candidate));
    }
    return out;
}

// --- Names that must be valid in the generated code ---------------------------------

namespace {

icu::UnicodeString fromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Composes the text so that equal-looking names have equal code points. If ICU cannot do it the
// text is returned as it came. The normalizer instance belongs to ICU and is not freed here.
icu::UnicodeString nfc(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !normalizer)
        return text;
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

// Romanises the text first and then strips it to plain ASCII, so "é" becomes "e". A failed
// creation leaves null for the thread; prepareForCode() then skips this step, and its ASCII filter
// turns each remaining foreign letter into a space.
icu::Transliterator* asciiTransliterator()
{
    thread_local std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> it(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return t.get();
}

// Goes by general category, unlike classify(): 一 is a letter by category, so it stays as it is and
// is not rewritten as "1".
bool isNumeralCategory(UChar32 c)
{
    return (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

bool isSymbol(UChar32 c)
{
    return (U_GET_GC_MASK(c) & U_GC_S_MASK) != 0;
}

// The decimal text of a numeral character's value ("2" for ², "10" for ⑩), or empty when
// it has no value; a fraction such as ½ gives its digits around "_" ("0_5").
std::string numeralDigits(UChar32 c)
{
    const double v = u_getNumericValue(c);
    // Negative values are refused because a minus sign has no place in a name, and the upper bound
    // keeps the cast to long long in range.
    if (v == U_NO_NUMERIC_VALUE || !(v >= 0) || v > 1e15)
        return {};
    if (v == std::floor(v))
        return std::to_string(static_cast<long long>(v));
    std::string text = formatFixed(v, 3);
    // Trailing zeros go before the dot is replaced: "0.500" becomes "0.5" and then "0_5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    for (auto& ch : text)
        if (ch == '.')
            ch = '_';
    return text;
}

// Numerals to ASCII digits, dots to spaces (the extension is gone already, so a dot that
// appears here is a separator), and with ascii everything transliterated to ASCII.
std::string prepareForCode(const icu::UnicodeString& text, Charset charset)
{
    icu::UnicodeString mapped;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i = text.moveIndex32(i, 1);
        if (isNumeralCategory(c)) {
            const std::string digits = numeralDigits(c);
            // A numeral without a usable value becomes a space and so ends the word, instead of
            // joining its neighbours together.
            mapped.append(digits.empty() ? icu::UnicodeString(u" ") : fromUTF8(digits));
            continue;
        }
        mapped.append(c);
    }
    if (charset == Charset::ascii) {
        if (auto* t = asciiTransliterator())
            t->transliterate(mapped);
        // Everything but ASCII letters and digits becomes a space, including punctuation the
        // transliteration may have produced, so tokens() sees it as a word break.
        icu::UnicodeString ascii;
        for (int32_t i = 0; i < mapped.length();) {
            const UChar32 c = mapped.char32At(i);
            i = mapped.moveIndex32(i, 1);
            const bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            ascii.append(keep ? c : UChar32(' '));
        }
        mapped = ascii;
    }
    std::string out = toUTF8(mapped);
    // tokens() cuts at the last dot, so a dot left here would cost the name its last word.
    // Replacing single bytes is sound because "." never occurs inside a multi-byte UTF-8 sequence.
    for (auto& ch : out)
        if (ch == '.')
            ch = ' ';
    return out;
}

// Words from the Unicode names of the symbols of a name without letters or digits.
std::vector<std::string> symbolWords(const icu::UnicodeString& text, Charset charset)
{
    std::vector<std::string> words;
    forEachCharacter(text, [&](int32_t start, int32_t end) {
        const UChar32 first = text.char32At(start);
        // Only the first code point of a cluster counts, so an emoji with a modifier is judged by
        // its base. Punctuation such as "!" is no symbol and adds no words.
        if (!isSymbol(first))
            return;
        if (first >= 0x1F1E6 && first <= 0x1F1FF) {
            // Regional indicators: a flag, named after its region letters.
            std::string letters;
            // Each indicator's offset from U+1F1E6 is its place in the alphabet. For the French
            // flag the offsets are 5 and 17, which give "f" and "r", so the words are "flag" and
            // "fr".
            for (int32_t i = start; i < end;) {
                const UChar32 c = text.char32At(i);
                i = text.moveIndex32(i, 1);
                if (c >= 0x1F1E6 && c <= 0x1F1FF)
                    letters += static_cast<char>('a' + (c - 0x1F1E6));
            }
            words.emplace_back("flag");
            if (!letters.empty())
                words.push_back(letters);
            return;
        }
        char name[256];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_charName(first, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
        // A character without a name reports length 0 and adds no words.
        if (U_FAILURE(status) || length <= 0)
            return;
        for (auto& w : tokens(prepareForCode(fromUTF8(std::string_view(name, static_cast<std::size_t>(length))), charset)))
            words.push_back(std::move(w));
    });
    return words;
}

bool isIDStart(UChar32 c) { return c == '$' || c == '_' || u_hasBinaryProperty(c, UCHAR_ID_START); }
bool isIDContinue(UChar32 c)
{
    // The two joiners U+200C and U+200D are allowed by ECMAScript after the first character
    // although they lack the ID_Continue property. "_" needs no mention because it has that
    // property.
    return c == '$' || c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

bool isLetterOrDigit(UChar32 c)
{
    return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_ND_MASK)) != 0;
}

// Combining marks and format characters (joiners): a language whose names take letters and
// digits only refuses them.
bool isMarkOrFormat(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_CF_MASK)) != 0;
}

// The word without the code points that cannot continue an identifier (emoji modifiers,
// enclosing marks and the like that rode along in a letter's grapheme cluster).
std::string identifierPart(const std::string& word, Charset charset)
{
    // The result can be empty, so codeCased() and codeJoined() drop empty parts before they look
    // at the first word.
    const auto text = fromUTF8(word);
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i = text.moveIndex32(i, 1);
        if (charset == Charset::letters ? isLetterOrDigit(c) : isIDContinue(c))
            out.append(c);
    }
    return toUTF8(out);
}

// Builds a camel or Pascal name from codeTokens(). The start is tested with isIDStart() and not
// for digits alone, so any character that may only continue an identifier also gets a "_" before
// it.
std::string codeCased(std::string_view name, Charset charset, bool capitalizeFirst)
{
    std::vector<std::string> words;
    for (const auto& w : codeTokens(name, charset))
        if (auto part = identifierPart(w, charset); !part.empty())
            words.push_back(std::move(part));
    if (words.empty())
        return "_";
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 && !capitalizeFirst) ? words[i] : capitalized(words[i]);
    const auto u = fromUTF8(out);
    if (!isIDStart(u.char32At(0)))
        out.insert(out.begin(), '_');
    // Casing and joining can leave text that is no longer composed, so it is normalised once more
    // at the end.
    return toUTF8(nfc(fromUTF8(out)));
}

// Joins the words as they are, without the start check of codeCased(), so the result may begin
// with a digit. With no words left joined() gives "_".
std::string codeJoined(std::string_view name, Charset charset, std::string_view separator)
{
    std::vector<std::string> words;
    for (const auto& w : codeTokens(name, charset))
        if (auto part = identifierPart(w, charset); !part.empty())
            words.push_back(std::move(part));
    return toUTF8(nfc(fromUTF8(joined(words, separator))));
}

} // namespace

// The word splitter behind the code* functions. At most one extension is dropped, in any case:
// "a.svg.svg" gives "a" and "svg". A name that is nothing but ".svg" is not shortened and gives
// "svg".
std::vector<std::string> codeTokens(std::string_view name, Charset charset)
{
    // Base names come without their extension already; only an SVG one is dropped, so a
    // dotted name such as "arrow.left" keeps its last word.
    for (std::string_view extension : {".svg", ".svgz"})
        if (name.size() > extension.size() &&
            unicodeLower(name.substr(name.size() - extension.size())) == extension) {
            name.remove_suffix(extension.size());
            break;
        }
    const auto text = nfc(fromUTF8(name));
    // This has to follow nfc(): "e" with a combining acute has become the single letter "é" by now
    // and does not count as marked. A mark that cannot be composed, such as a Devanagari vowel
    // sign, moves the whole name to ASCII, since dropping the mark alone would change the word.
    if (charset == Charset::letters) {
        bool marked = false;
        for (int32_t i = 0; i < text.length() && !marked; i = text.moveIndex32(i, 1))
            marked = isMarkOrFormat(text.char32At(i));
        if (marked)
            charset = Charset::ascii;
    }
    auto words = tokens(prepareForCode(text, charset));
    if (words.empty())
        words = symbolWords(text, charset);
    return words;
}

std::string codeCamelCase(std::string_view name, Charset charset) { return codeCased(name, charset, false); }
std::string codePascalCase(std::string_view name, Charset charset) { return codeCased(name, charset, true); }
std::string codeSnakeCase(std::string_view name, Charset charset) { return codeJoined(name, charset, "_"); }
std::string codeKebabCase(std::string_view name, Charset charset) { return codeJoined(name, charset, "-"); }

const std::set<std::string, std::less<>>& ecmaReserved()
{
    static const std::set<std::string, std::less<>> words = [] {
        // Works on a copy, so the words added here do not become reserved in tsReserved().
        auto set = tsReserved();
        for (const char* w : {"await", "eval", "arguments", "undefined", "NaN", "Infinity"})
            set.insert(w);
        return set;
    }();
    return words;
}

// Checks the form only, so a reserved word such as "class" passes and ecmaIdentifier() looks it up
// separately. "$icon" passes, "2x" does not.
bool isECMAScriptIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    const auto u = fromUTF8(text);
    // Invalid UTF-8 comes back with replacement characters, which are no identifier part.
    std::string roundTrip = toUTF8(u);
    if (roundTrip != text)
        return false;
    bool first = true;
    for (int32_t i = 0; i < u.length();) {
        const UChar32 c = u.char32At(i);
        i = u.moveIndex32(i, 1);
        if (first ? !isIDStart(c) : !isIDContinue(c))
            return false;
        first = false;
    }
    return true;
}

// Text that is already usable is returned untouched, even when pascal asks for another casing:
// "my_icon" stays "my_icon", while "my-icon" becomes "myIcon". A reserved word is cased first and
// suffixed only if it is still reserved.
std::string ecmaIdentifier(std::string_view text, const std::set<std::string, std::less<>>& reserved, bool pascal)
{
    if (isECMAScriptIdentifier(text) && reserved.find(text) == reserved.end())
        return std::string(text);
    const std::string cased = pascal ? codePascalCase(text) : codeCamelCase(text);
    return sanitizedAll(cased, {&reserved});
}

std::string sanitizedAll(std::string_view identifier,
                         std::initializer_list<const std::set<std::string, std::less<>>*> reserved)
{
    std::string out(identifier);
    // A suffixed name can itself be reserved in a set already passed, so the sets are gone through
    // until a whole pass finds nothing. With the sets {"x_"} and {"x"}, "x" becomes "x_" in the
    // first pass and "x__" in the second. Null sets are skipped.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto* set : reserved)
            if (set && set->find(out) != set->end()) {
                out += '_';
                changed = true;
            }
    }
    return out;
}

// A key for comparing names without case, not for output: "Straße" and "STRASSE" both give
// "strasse". Folding can undo the composition, hence the second nfc().
std::string foldedKey(std::string_view name)
{
    icu::UnicodeString text = nfc(fromUTF8(name));
    text.foldCase();
    return toUTF8(nfc(text));
}

// Windows reserves these names whatever extension follows, so only the part before the first dot
// is compared: "con.svg" matches, "com10" does not.
bool isWindowsDeviceName(std::string_view fileName)
{
    const std::string stem = unicodeLower(fileName.substr(0, fileName.find('.')));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
        return true;
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

// The underscore goes at the very end, so the name must come without its extension: "con" becomes
// "con_", which is no device name.
std::string deviceSafe(std::string_view name)
{
    std::string out(name);
    if (isWindowsDeviceName(out))
        out += '_';
    return out;
}

// Shortens a name over maxBytes to a head, the separator and eight hex digits of a hash. The hash
// covers the whole name, so long names with the same beginning still get different endings unless
// their hashes collide. The suffix takes 9 bytes: a limit of 20 leaves 11 for the head, and a
// limit below 9 cannot be met, as the suffix is returned in full.
std::string fitted(std::string_view name, char separator, std::size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return std::string(name);
    // FNV-1a over the bytes: fixed forever, so a name keeps its file from run to run.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(1, separator);
    // Starts at the highest four bits and keeps leading zeros, so the suffix always has the same
    // length.
    for (int shift = 28; shift >= 0; shift -= 4)
        suffix += digits[(hash >> shift) & 15];
    const std::size_t room = maxBytes > suffix.size() ? maxBytes - suffix.size() : 0;
    // The longest run of whole characters (grapheme clusters) that fits the room.
    const auto text = fromUTF8(name);
    std::string head;
    bool full = false;
    forEachCharacter(text, [&](int32_t start, int32_t end) {
        // forEachCharacter() cannot be stopped early. Without this flag a short character could
        // still be added after a longer one that did not fit, leaving a gap in the head.
        if (full)
            return;
        const std::string piece = toUTF8(icu::UnicodeString(text, start, end - start));
        full = head.size() + piece.size() > room;
        if (!full)
            head += piece;
    });
    // A cut right after a separator would otherwise put two in a row before the hash.
    while (!head.empty() && (head.back() == '_' || head.back() == '-' || head.back() == separator))
        head.pop_back();
    return head + suffix;
}

// Works as uniqued() does but compares folded keys, so no two results share a path on a file
// system that ignores case. "Icon", "icon", "ICON_2" give "Icon", "icon_3", "ICON_2": the key
// "icon_2" is already taken by the third input.
std::vector<std::string> uniquedIgnoringCase(const std::vector<std::string>& names)
{
    std::unordered_set<std::string> inputs;
    for (const auto& n : names)
        inputs.insert(foldedKey(n));
    std::unordered_set<std::string> used;
    std::map<std::string, int> counts;
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        const std::string key = foldedKey(name);
        int& count = counts[key];
        if (count == 0) {
            count = 1;
            used.insert(key);
            out.push_back(name);
            continue;
        }
        std::string candidate;
        std::string candidateKey;
        do {
            ++count;
            // The candidate keeps the spelling of its own name; only its key is used for the
            // comparison.
            candidate = name + "_" + std::to_string(count);
            candidateKey = foldedKey(candidate);
        } while (used.count(candidateKey) || inputs.count(candidateKey));
        used.insert(candidateKey);
        out.push_back(std::move(candidate));
    }
    return out;
}

} // namespace norv::Identifier

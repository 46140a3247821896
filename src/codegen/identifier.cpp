#include "codegen/identifier.h"

#include "codegen/codegen_format.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <unordered_set>

namespace norv::Identifier {

namespace {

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
    k.number = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    k.upper = u_isUUppercase(c);
    k.lower = u_isULowercase(c);
    return k;
}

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

bool beginsWithNumber(const std::string& text)
{
    if (text.empty())
        return false;
    const auto u = icu::UnicodeString::fromUTF8(text);
    return classify(u.char32At(0)).number;
}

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

const std::set<std::string, std::less<>>& swiftReserved()
{
    static const std::set<std::string, std::less<>> words{
        "associatedtype", "class", "deinit", "enum", "extension", "fileprivate", "func", "import", "init",
        "inout", "internal", "let", "open", "operator", "private", "precedencegroup", "protocol", "public",
        "rethrows", "static", "struct", "subscript", "typealias", "var", "break", "case", "catch", "continue",
        "default", "defer", "do", "else", "fallthrough", "for", "guard", "if", "in", "repeat", "return",
        "throw", "switch", "where", "while", "Any", "as", "false", "is", "nil", "self", "Self", "super",
        "throws", "true", "try"};
    return words;
}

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

std::vector<std::string> tokens(std::string_view name)
{
    if (auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));

    std::vector<std::string> words;
    icu::UnicodeString current;
    bool previousLower = false;
    bool previousNumber = false;
    auto flush = [&] {
        if (!current.isEmpty()) {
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
std::string snakeCase(std::string_view name) { return joined(tokens(name), "_"); }
std::string kebabCase(std::string_view name) { return joined(tokens(name), "-"); }

std::string sanitized(std::string_view identifier, const std::set<std::string, std::less<>>& reserved)
{
    std::string out(identifier);
    if (reserved.find(identifier) != reserved.end())
        out += '_';
    return out;
}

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
        int& count = counts[name];
        if (count == 0) {
            count = 1;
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

} // namespace norv::Identifier

#include "codegen/dtcg_importer.h"

#include "codegen/codegen_format.h"
#include "document/canon_hex.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace norv::DTCGImporter {

std::string ImportError::description() const
{
    return kind == Kind::invalidJSON ? "tokens.json: not valid JSON" : "tokens.json: missing top-level color group";
}

const char* ImportError::what() const noexcept
{
    return kind == Kind::invalidJSON ? "tokens.json: not valid JSON" : "tokens.json: missing top-level color group";
}

std::string sanitizeIdentifier(std::string_view path)
{
    std::string_view last;
    bool found = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('.', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            last = path.substr(start, end - start);
            found = true;
        }
        start = end + 1;
    }
    if (!found)
        last = path;

    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(last.data(), static_cast<int32_t>(last.size())));
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0 || c == '_' || c == '-')
            kept.append(c);
        i = text.moveIndex32(i, 1);
    }
    std::string out;
    kept.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

namespace {

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Control characters, line and paragraph separators and text-direction formatting change how
// a name reads or is laid out wherever it is shown or written; such tokens are not taken.
bool hasRefusedCharacters(std::string_view text)
{
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 c = unicode.char32At(i);
        const auto type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR || c == 0x061C ||
            c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('.', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

struct Token {
    std::string hex;
    std::string path;
    std::vector<std::string> parts;
    std::size_t depth = 1; // how many trailing parts the name uses
};

std::string nameOf(const Token& token)
{
    if (token.parts.empty())
        return sanitizeIdentifier(token.path);
    std::string name;
    for (std::size_t i = token.parts.size() - std::min(token.depth, token.parts.size()); i < token.parts.size(); ++i) {
        const std::string part = sanitizeIdentifier(token.parts[i]);
        if (part.empty())
            continue;
        name += (name.empty() ? "" : "-") + part;
    }
    return name;
}

// Gives every token its last key as name, and tokens of other paths whose names would be
// equal ("red.500" and "blue.500") as many of their groups as tell them apart
// ("red-500", "blue-500").
void disambiguate(std::vector<Token>& tokens)
{
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::string, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            byName[nameOf(tokens[i])].push_back(i);
        for (const auto& [name, members] : byName) {
            if (members.size() < 2)
                continue;
            std::set<std::string> paths;
            for (std::size_t i : members)
                paths.insert(tokens[i].path);
            if (paths.size() < 2)
                continue;
            for (std::size_t i : members)
                if (tokens[i].depth < tokens[i].parts.size()) {
                    ++tokens[i].depth;
                    changed = true;
                }
        }
    }
}

} // namespace

CodegenTokenMap parse(std::string_view text)
{
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        throw ImportError(ImportError::Kind::invalidJSON);
    }
    if (!root.is_object())
        throw ImportError(ImportError::Kind::invalidJSON);

    const nlohmann::json* start = &root;
    if (const auto* color = member(root, "color"); color && color->is_object())
        start = color;

    // An explicit stack instead of recursion: a token file may nest groups arbitrarily deep.
    std::vector<Token> tokens;
    std::vector<std::pair<const nlohmann::json*, std::string>> pending{{start, std::string()}};
    while (!pending.empty()) {
        auto [object, path] = std::move(pending.back());
        pending.pop_back();
        for (const auto& [key, value] : object->items()) {
            if (!key.empty() && key.front() == '$')
                continue;
            std::string memberPath = path.empty() ? key : path + "." + key;
            if (!value.is_object())
                continue;
            const nlohmann::json* raw = member(value, "$value");
            if (!raw)
                raw = member(value, "value");
            if (raw && raw->is_string()) {
                const nlohmann::json* type = member(value, "$type");
                if (!type)
                    type = member(value, "type");
                if (type && type->is_string() && type->get_ref<const std::string&>() != "color")
                    continue;
                if (hasRefusedCharacters(memberPath))
                    continue;
                if (auto hex = CanonHex::canonical(raw->get_ref<const std::string&>()))
                    tokens.push_back({*hex, memberPath, pathParts(memberPath)});
                continue;
            }
            pending.emplace_back(&value, std::move(memberPath));
        }
    }
    disambiguate(tokens);
    CodegenTokenMap result;
    for (const Token& token : tokens)
        result[token.hex] = nameOf(token);
    return result;
}

} // namespace norv::DTCGImporter

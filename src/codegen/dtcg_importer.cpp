#include "codegen/dtcg_importer.h"

#include "codegen/codegen_format.h"
#include "codegen/identifier.h"
#include "document/canon_hex.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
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

// One member on the way from the walk's start to a token: its key and the member above it.
// Tokens keep their node instead of their whole dotted path, so the walk stays linear in the
// nesting depth.
struct Node {
    std::string_view key;
    std::size_t parent = npos;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

struct Token {
    std::string hex;
    std::size_t node = Node::npos;
    std::size_t depth = 1;  // how many trailing path parts the name uses
    bool exhausted = false; // the path has no more parts to add
};

// The name from the token's last `depth` non-empty dotted parts (each cleaned, empty ones
// left out, joined with "-"); with depth 1 exactly the last part, cleaned.
std::string nameOf(const std::vector<Node>& nodes, Token& token)
{
    std::vector<std::string_view> parts;
    for (std::size_t n = token.node; n != Node::npos && parts.size() < token.depth; n = nodes[n].parent) {
        std::string_view key = nodes[n].key;
        while (!key.empty() && parts.size() < token.depth) {
            const std::size_t dot = key.rfind('.');
            const std::string_view part = dot == std::string_view::npos ? key : key.substr(dot + 1);
            if (!part.empty())
                parts.push_back(part);
            key = dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
        }
    }
    token.exhausted = parts.size() < token.depth;
    if (token.depth == 1)
        return parts.empty() ? std::string() : sanitizeIdentifier(parts.front());
    std::string name;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const std::string part = sanitizeIdentifier(*it);
        if (!part.empty())
            name += (name.empty() ? "" : "-") + part;
    }
    return name;
}

// Tokens named alike ("red.500" and "blue.500" both "500") take in as many of their groups
// as it takes to tell them apart ("red-500", "blue-500").
std::vector<std::string> distinctNames(const std::vector<Node>& nodes, std::vector<Token>& tokens)
{
    std::vector<std::string> names(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
        names[i] = nameOf(nodes, tokens[i]);
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::string, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            byName[names[i]].push_back(i);
        for (const auto& [name, members] : byName) {
            if (members.size() < 2)
                continue;
            for (std::size_t i : members) {
                if (tokens[i].exhausted)
                    continue;
                ++tokens[i].depth;
                names[i] = nameOf(nodes, tokens[i]);
                changed = true;
            }
        }
    }
    return names;
}

// The token's own key (its last non-empty dotted part, else the whole key).
std::string_view ownKey(const std::vector<Node>& nodes, const Token& token)
{
    std::string_view key = nodes[token.node].key;
    while (!key.empty() && key.back() == '.')
        key.remove_suffix(1);
    const std::size_t dot = key.rfind('.');
    return dot == std::string_view::npos ? key : key.substr(dot + 1);
}

// Every name non-empty and distinct: a name that cleaning emptied (a key of emoji or
// symbols only) takes the words of its characters' Unicode names ("😀" gives
// "grinning-face"), else "token"; names still alike take "_2", "_3"….
std::vector<std::string> namedAndDistinct(const std::vector<Node>& nodes, const std::vector<Token>& tokens,
                                          std::vector<std::string> names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty())
            continue;
        std::string words = Identifier::codeKebabCase(ownKey(nodes, tokens[i]));
        names[i] = words.find_first_not_of('_') == std::string::npos ? std::string("token") : std::move(words);
    }
    return Identifier::uniqued(names);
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
    std::vector<Node> nodes;
    std::vector<Token> tokens;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{start, Node::npos}};
    while (!pending.empty()) {
        auto [object, parent] = pending.back();
        pending.pop_back();
        for (const auto& [key, value] : object->items()) {
            if (!key.empty() && key.front() == '$')
                continue;
            if (!value.is_object() || hasRefusedCharacters(key))
                continue;
            nodes.push_back({key, parent});
            const std::size_t node = nodes.size() - 1;
            const nlohmann::json* raw = member(value, "$value");
            if (!raw)
                raw = member(value, "value");
            if (raw && raw->is_string()) {
                const nlohmann::json* type = member(value, "$type");
                if (!type)
                    type = member(value, "type");
                if (type && type->is_string() && type->get_ref<const std::string&>() != "color")
                    continue;
                if (auto hex = CanonHex::canonical(raw->get_ref<const std::string&>()))
                    tokens.push_back({*hex, node});
                continue;
            }
            pending.emplace_back(&value, node);
        }
    }
    const std::vector<std::string> names = namedAndDistinct(nodes, tokens, distinctNames(nodes, tokens));
    CodegenTokenMap result;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        result[tokens[i].hex] = names[i];
    return result;
}

} // namespace norv::DTCGImporter

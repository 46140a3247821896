#include "codegen/dtcg_importer.h"

#include "codegen/codegen_format.h"
#include "document/canon_hex.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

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

// The last non-empty part of a dotted text; empty when it has none.
std::string_view lastNonEmptyPart(std::string_view text)
{
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    const std::size_t dot = text.rfind('.');
    return dot == std::string_view::npos ? text : text.substr(dot + 1);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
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
    // A token's name depends only on the last non-empty part of its dotted path, so each
    // level carries that part instead of the whole path: the work stays linear in the depth.
    CodegenTokenMap result;
    std::vector<std::pair<const nlohmann::json*, std::string_view>> pending{{start, std::string_view()}};
    while (!pending.empty()) {
        auto [object, lastPart] = pending.back();
        pending.pop_back();
        for (const auto& [key, value] : object->items()) {
            if (!key.empty() && key.front() == '$')
                continue;
            if (!value.is_object())
                continue;
            std::string_view memberLast = lastNonEmptyPart(key);
            if (memberLast.empty())
                memberLast = lastPart;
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
                    result[*hex] = sanitizeIdentifier(memberLast);
                continue;
            }
            pending.emplace_back(&value, memberLast);
        }
    }
    return result;
}

} // namespace norv::DTCGImporter

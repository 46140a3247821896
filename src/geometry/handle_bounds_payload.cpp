/*
 * Converts the measured geometry of an element between JSON text and HandleBoundsPayload, and
 * reads lists of sibling rectangles. Both readers go through the same non-throwing parse, then
 * check the type of each value before copying it. The first missing or mistyped value ends the
 * read with nullopt, so a caller never receives a half-filled result. The writer emits the keys
 * that the reader requires, so a key must be renamed in both.
 */
#include "geometry/handle_bounds_payload.h"

#include <nlohmann/json.hpp>

namespace norv {

namespace {

using json = nlohmann::json;

// Integers and floating-point numbers both pass; a numeric string or null does not. `out` is left
// untouched on failure.
bool readNumber(const json& obj, const char* key, double& out)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

std::optional<HandleBoundsPayload::ViewportRect> readRect(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    HandleBoundsPayload::ViewportRect r;
    if (!readNumber(value, "x", r.x) || !readNumber(value, "y", r.y) ||
        !readNumber(value, "width", r.width) || !readNumber(value, "height", r.height))
        return std::nullopt;
    return r;
}

std::optional<HandleBoundsPayload::Matrix> readMatrix(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    HandleBoundsPayload::Matrix m;
    if (!readNumber(value, "a", m.a) || !readNumber(value, "b", m.b) || !readNumber(value, "c", m.c) ||
        !readNumber(value, "d", m.d) || !readNumber(value, "e", m.e) || !readNumber(value, "f", m.f))
        return std::nullopt;
    return m;
}

json parse(std::string_view text)
{
    // No exceptions: malformed text comes back as a discarded value.
    return json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace

// Malformed text needs no check of its own: the discarded value that parse gives is not an object
// either.
std::optional<HandleBoundsPayload> HandleBoundsPayload::fromJSON(std::string_view text)
{
    const json doc = parse(text);
    if (!doc.is_object())
        return std::nullopt;
    HandleBoundsPayload out;

    auto kind = doc.find("kind");
    if (kind == doc.end() || !kind->is_string())
        return std::nullopt;
    out.kind = kind->get<std::string>();

    auto rect = doc.find("rect");
    if (rect == doc.end())
        return std::nullopt;
    auto r = readRect(*rect);
    if (!r)
        return std::nullopt;
    out.rect = *r;

    auto ctm = doc.find("ctm");
    if (ctm == doc.end())
        return std::nullopt;
    auto m = readMatrix(*ctm);
    if (!m)
        return std::nullopt;
    out.ctm = *m;

    auto attrs = doc.find("attrs");
    if (attrs == doc.end() || !attrs->is_object())
        return std::nullopt;
    for (auto it = attrs->begin(); it != attrs->end(); ++it) {
        // One attribute that is not a string rejects the whole payload; it is neither skipped nor
        // converted.
        if (!it.value().is_string())
            return std::nullopt;
        out.attrs.emplace(it.key(), it.value().get<std::string>());
    }

    auto flag = doc.find("hasTransform");
    if (flag == doc.end() || !flag->is_boolean())
        return std::nullopt;
    out.hasTransform = flag->get<bool>();
    return out;
}

std::string HandleBoundsPayload::toJSON() const
{
    // Starts as an object because a default json value is null: with no attributes the text must
    // hold {} for fromJSON to accept it.
    json attrsJSON = json::object();
    for (const auto& [name, value] : attrs)
        attrsJSON[name] = value;
    // Each brace pair of a string and a value becomes a member. The library builds an object only
    // while every entry in a list has that form; otherwise the list turns into an array.
    const json doc = {
        {"kind", kind},
        {"rect", {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}}},
        {"ctm", {{"a", ctm.a}, {"b", ctm.b}, {"c", ctm.c}, {"d", ctm.d}, {"e", ctm.e}, {"f", ctm.f}}},
        {"attrs", attrsJSON},
        {"hasTransform", hasTransform},
    };
    // Invalid UTF-8 in a name or value is replaced rather than thrown.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An empty array gives an empty list, which differs from nullopt for unreadable text.
std::optional<std::vector<HandleBoundsPayload::ViewportRect>> parseSiblingRects(std::string_view text)
{
    const json doc = parse(text);
    if (!doc.is_array())
        return std::nullopt;
    std::vector<HandleBoundsPayload::ViewportRect> out;
    out.reserve(doc.size());
    for (const json& item : doc) {
        auto r = readRect(item);
        if (!r)
            return std::nullopt;
        out.push_back(*r);
    }
    return out;
}

} // namespace norv

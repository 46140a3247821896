/*
 * Holds JSON data as one tagged value and moves it between text, the nlohmann model and AIJSON.
 * Reading goes from decode through a nesting check and the nlohmann parser to convert; writing
 * goes from jsonString through its checks to encoded and then to nlohmann's dump. The kind tag
 * decides which payload counts, so the factories set both together and the accessors test the tag
 * before they hand out a payload.
 */
#include "assistant/engine/json_value.h"

#include <cmath>
#include <limits>

namespace norv {

// Like the other factories, starts from a null value and sets the tag with its one payload; the
// remaining payloads keep their defaults.
AIJSON AIJSON::boolean(bool v)
{
    AIJSON j;
    j.kind_ = Kind::boolean;
    j.bool_ = v;
    return j;
}

AIJSON AIJSON::number(double v)
{
    AIJSON j;
    j.kind_ = Kind::number;
    j.number_ = v;
    return j;
}

AIJSON AIJSON::string(std::string v)
{
    AIJSON j;
    j.kind_ = Kind::string;
    j.string_ = std::move(v);
    return j;
}

AIJSON AIJSON::array(Array v)
{
    AIJSON j;
    j.kind_ = Kind::array;
    j.array_ = std::move(v);
    return j;
}

AIJSON AIJSON::object(Object v)
{
    AIJSON j;
    j.kind_ = Kind::object;
    j.object_ = std::move(v);
    return j;
}

namespace {

// Iterative-free but depth-bounded: the reader below caps nesting before we get here.
AIJSON convert(const nlohmann::json& any)
{
    switch (any.type()) {
    case nlohmann::json::value_t::null:
        return AIJSON::null();
    case nlohmann::json::value_t::boolean:
        return AIJSON::boolean(any.get<bool>());
    // Integers beyond 2^53 may be rounded here, as a double holds 53 significant bits:
    // 9007199254740993 becomes 9007199254740992.
    case nlohmann::json::value_t::number_integer:
        return AIJSON::number(static_cast<double>(any.get<std::int64_t>()));
    // nlohmann parses non-negative integers as unsigned, so this is their usual path; reading them
    // as int64 would break values above 9223372036854775807.
    case nlohmann::json::value_t::number_unsigned:
        return AIJSON::number(static_cast<double>(any.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return AIJSON::number(any.get<double>());
    case nlohmann::json::value_t::string:
        return AIJSON::string(any.get<std::string>());
    case nlohmann::json::value_t::array: {
        AIJSON::Array out;
        out.reserve(any.size());
        for (const auto& e : any)
            out.push_back(convert(e));
        return AIJSON::array(std::move(out));
    }
    case nlohmann::json::value_t::object: {
        AIJSON::Object out;
        for (auto it = any.begin(); it != any.end(); ++it)
            out.emplace(it.key(), convert(it.value()));
        return AIJSON::object(std::move(out));
    }
    // Binary and discarded values have no counterpart in AIJSON and become null.
    default:
        return AIJSON::null();
    }
}

// Replies come from the network: refuse nesting deeper than this before building any tree,
// so neither the reader nor the recursive conversions can run out of stack.
constexpr int kMaxJSONDepth = 512;

// Scans the raw text once and counts open brackets without checking that they match: 512 open at
// once pass, the 513th fails. A stray closer can push the depth below zero, but the parser stops
// at that same closer.
bool nestingWithinLimit(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Brackets inside a string are plain text and must not count. A backslash skips the
            // character after it, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxJSONDepth)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace

AIJSON AIJSON::fromAny(const nlohmann::json& any) { return convert(any); }

AIJSON AIJSON::decode(std::string_view utf8)
{
    if (!nestingWithinLimit(utf8))
        throw AIJSONError(AIJSONError::Kind::malformed, "JSON nested too deeply");
    try {
        return convert(nlohmann::json::parse(utf8.begin(), utf8.end()));
    } catch (const nlohmann::json::exception& e) {
        std::string message = e.what();
        // nlohmann prefixes "[json.exception.parse_error.101] "; the user needs only the rest.
        if (const auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        throw AIJSONError(AIJSONError::Kind::malformed, message);
    }
}

nlohmann::json AIJSON::encoded() const
{
    switch (kind_) {
    case Kind::boolean:
        return bool_;
    case Kind::number:
        // Whole values are written without a fraction, so 3.0 gives 3 while 2.5 stays 2.5. The
        // 1e15 bound keeps the cast well inside the int64 range; 1e15 itself stays a double.
        if (std::isfinite(number_) && number_ == std::trunc(number_) && std::fabs(number_) < 1e15)
            return static_cast<std::int64_t>(number_);
        return number_;
    case Kind::string:
        return string_;
    case Kind::array: {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : array_)
            out.push_back(e.encoded());
        return out;
    }
    case Kind::object: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [k, v] : object_)
            out[k] = v.encoded();
        return out;
    }
    case Kind::null:
        break;
    }
    return nullptr;
}

namespace {

// Walks the whole tree and stops at the first NaN or infinity; empty containers pass.
bool allNumbersFinite(const AIJSON& v)
{
    switch (v.kind()) {
    case AIJSON::Kind::number:
        return std::isfinite(*v.doubleValue());
    case AIJSON::Kind::array:
        for (const auto& e : *v.arrayPtr())
            if (!allNumbersFinite(e))
                return false;
        return true;
    case AIJSON::Kind::object:
        for (const auto& [k, e] : *v.objectPtr())
            if (!allNumbersFinite(e))
                return false;
        return true;
    default:
        return true;
    }
}

} // namespace

std::string AIJSON::jsonString(bool pretty) const
{
    if (kind_ != Kind::array && kind_ != Kind::object)
        throw AIJSONError(AIJSONError::Kind::notWritable, "JSON text must have an array or object at the top level");
    // nlohmann would write NaN or infinity as null without an error, so such a value is refused
    // before encoding.
    if (!allNumbersFinite(*this))
        throw AIJSONError(AIJSONError::Kind::notWritable, "JSON text cannot hold a number that is not finite");
    // nlohmann::json keeps object keys in a std::map, so they come out sorted. Invalid UTF-8
    // in texts is replaced rather than failing the whole write.
    return encoded().dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const AIJSON* AIJSON::operator[](std::string_view key) const
{
    if (kind_ != Kind::object)
        return nullptr;
    const auto it = object_.find(std::string(key));
    return it == object_.end() ? nullptr : &it->second;
}

const AIJSON* AIJSON::operator[](std::int64_t index) const
{
    // The negative test must come before the unsigned cast, which would turn -1 into a huge index.
    // With three elements, 2 is the last index accepted.
    if (kind_ != Kind::array || index < 0 || static_cast<std::uint64_t>(index) >= array_.size())
        return nullptr;
    return &array_[static_cast<std::size_t>(index)];
}

std::optional<std::string> AIJSON::stringValue() const
{
    return kind_ == Kind::string ? std::optional(string_) : std::nullopt;
}

std::optional<double> AIJSON::doubleValue() const
{
    return kind_ == Kind::number ? std::optional(number_) : std::nullopt;
}

std::optional<std::int64_t> AIJSON::intValue() const
{
    if (kind_ != Kind::number)
        return std::nullopt;
    // NaN is still of kind number, so it gives 0 rather than nothing; casting it to an integer
    // would be undefined.
    if (std::isnan(number_))
        return 0;
    const double t = std::trunc(number_);
    // The literal rounds to 2^63 as a double, one past the largest int64, so >= catches the first
    // value the cast cannot hold. In range, 2.9 gives 2 and -2.9 gives -2.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

std::optional<bool> AIJSON::boolValue() const
{
    return kind_ == Kind::boolean ? std::optional(bool_) : std::nullopt;
}

std::optional<AIJSON::Array> AIJSON::arrayValue() const
{
    return kind_ == Kind::array ? std::optional(array_) : std::nullopt;
}

std::optional<AIJSON::Object> AIJSON::objectValue() const
{
    return kind_ == Kind::object ? std::optional(object_) : std::nullopt;
}

bool operator==(const AIJSON& a, const AIJSON& b)
{
    // Past this point only the payload of the shared kind is compared; arrays and objects come
    // back to this operator for their elements.
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case AIJSON::Kind::boolean:
        return a.bool_ == b.bool_;
    case AIJSON::Kind::number:
        return a.number_ == b.number_;
    case AIJSON::Kind::string:
        return a.string_ == b.string_;
    case AIJSON::Kind::array:
        return a.array_ == b.array_;
    case AIJSON::Kind::object:
        return a.object_ == b.object_;
    case AIJSON::Kind::null:
        return true;
    }
    return false;
}

} // namespace norv

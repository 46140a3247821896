#pragma once
// AIJSON: the JSON value that request bodies, tool schemas, tool arguments and parsed replies
// are made of. nlohmann::json plays the part of the generic JSON object model.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "base/error_text.h"

namespace norv {

// A JSON text could not be read, or a value could not be written as JSON text.
class AIJSONError : public std::runtime_error, public DescribedError {
public:
    enum class Kind { malformed, notWritable };
    AIJSONError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }
    // One line for the user, e.g. "syntax error at byte 3: unexpected ']'".
    std::string description() const { return what(); }
    std::string userText() const override { return description(); }

private:
    Kind kind_;
};

class AIJSON {
public:
    enum class Kind { boolean, number, string, array, object, null };
    using Array = std::vector<AIJSON>;
    using Object = std::map<std::string, AIJSON>;

    AIJSON() = default; // null
    static AIJSON null() { return {}; }
    static AIJSON boolean(bool v);
    static AIJSON number(double v);
    static AIJSON string(std::string v);
    static AIJSON array(Array v);
    static AIJSON object(Object v);

    Kind kind() const { return kind_; }

    // Converts the generic JSON model; Booleans stay Booleans, every number becomes a double.
    static AIJSON fromAny(const nlohmann::json& any);
    // Reads UTF-8 JSON text, bare scalars allowed at the top level; throws AIJSONError(malformed).
    static AIJSON decode(std::string_view utf8);
    // The generic JSON model; whole numbers below 1e15 in magnitude become integers.
    nlohmann::json encoded() const;
    // Compact (or indented) text with sorted keys; throws AIJSONError(notWritable) unless the
    // top level is an array or object and every number is finite; "{}" when a text is not UTF-8.
    std::string jsonString(bool pretty = false) const;

    // The value under `key` of an object, else nothing.
    const AIJSON* operator[](std::string_view key) const;
    // The element at `index` of an array, else nothing.
    const AIJSON* operator[](std::int64_t index) const;
    const AIJSON* operator[](int index) const { return (*this)[static_cast<std::int64_t>(index)]; }

    // Typed accessors: the payload when the case matches, else nothing; no conversions.
    std::optional<std::string> stringValue() const;
    std::optional<double> doubleValue() const;
    std::optional<std::int64_t> intValue() const; // truncated toward zero; saturates out of range
    std::optional<bool> boolValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Object> objectValue() const;
    bool isNull() const { return kind_ == Kind::null; }

    // Borrowing forms of the container payloads (nullptr when the case differs).
    const Array* arrayPtr() const { return kind_ == Kind::array ? &array_ : nullptr; }
    const Object* objectPtr() const { return kind_ == Kind::object ? &object_ : nullptr; }
    const std::string* stringPtr() const { return kind_ == Kind::string ? &string_ : nullptr; }

    // Same case and equal payloads; numbers by floating-point equality (NaN equals nothing).
    friend bool operator==(const AIJSON& a, const AIJSON& b);

private:
    Kind kind_ = Kind::null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    Array array_;
    Object object_;
};

} // namespace norv

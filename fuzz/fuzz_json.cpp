// Any bytes as JSON text: decoding gives a value or AIJSONError; a value that can be
// written reads back equal, and its text is stable.
#include "fuzz_support.h"
#include "assistant/engine/json_value.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AIJSON value;
    try {
        value = AIJSON::decode(text);
    } catch (const AIJSONError& e) {
        NORV_REQUIRE(e.kind() == AIJSONError::Kind::malformed);
        return 0;
    }
    std::string written;
    try {
        written = value.jsonString();
    } catch (const AIJSONError& e) {
        NORV_REQUIRE(e.kind() == AIJSONError::Kind::notWritable);
        return 0;
    }
    const AIJSON again = AIJSON::decode(written);
    NORV_REQUIRE(again.jsonString() == written);
    (void)value.jsonString(true);
    return 0;
}

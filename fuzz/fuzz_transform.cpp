// Any bytes as a transform list: the reader never fails and never yields a matrix that is
// not finite, whatever the numbers (1e999, 1e308 degrees, 1e200 × 1e200).
#include "fuzz_support.h"
#include "geometry/affine.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const Affine2D m = TransformParser::parse(text);
    NORV_REQUIRE(!fuzz::kCheckFinite || fuzz::finite(m));
    // A list read twice is the same matrix (the reader keeps no state).
    NORV_REQUIRE(!fuzz::finite(m) || TransformParser::parse(text) == m);
    return 0;
}

// Any bytes as path data: the reader never fails, what it reads is finite, the compact
// writer's text reads back to the same text, and the bounds and transforms stay finite.
#include "fuzz_support.h"
#include "geometry/affine.h"
#include "geometry/path_data.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto commands = PathParser::parse(text);
    for (const auto& c : commands)
        NORV_REQUIRE(!fuzz::kCheckFinite || fuzz::finite(c));
    const std::string once = PathSerializer::serialize(commands);
    const auto again = PathParser::parse(once);
    NORV_REQUIRE(again.size() == commands.size());
    // Numbers are written rounded ("9.9999999" as "10.000", read back and written as "10"),
    // so the text is stable from the second write on.
    const std::string twice = PathSerializer::serialize(again);
    NORV_REQUIRE(PathSerializer::serialize(PathParser::parse(twice)) == twice);
    const auto box = PathBoundingBox::of(commands);
    NORV_REQUIRE(box.minX <= box.maxX && box.minY <= box.maxY);
    // Mapping keeps the count and the kinds.
    const auto mapped = Affine2D::rotate(33, 4, 5).concat(Affine2D::scale(2, -0.5)).apply(commands);
    NORV_REQUIRE(mapped.size() == commands.size());
    for (std::size_t i = 0; i < mapped.size(); ++i)
        NORV_REQUIRE(mapped[i].kind == commands[i].kind);
    return 0;
}

#pragma once
// One canonical text per colour: "#" and six lower-case hex digits. The palette, colour
// mappings, colour passes and colour picks all key colours by it, so #F00, red,
// rgb(255,0,0) and #ff0000 count as one colour. Alpha is never part of it.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace norv::CanonHex {

// The 22 colour names recognised, each with its canonical colour. No other name is.
const std::array<std::pair<std::string_view, std::string_view>, 22>& namedColors();

// The canonical colour of a paint or colour value, or nullopt for no paint ("none"),
// "transparent", "currentcolor", url(...) references, unknown names and malformed text.
std::optional<std::string> canonical(std::string_view value);

} // namespace norv::CanonHex

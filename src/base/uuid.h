#pragma once
// A 128-bit identifier in the usual 8-4-4-4-12 text form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // Reads exactly 36 characters, hexadecimal digits in either case grouped 8-4-4-4-12 by
    // hyphens; nullopt for anything else.
    static std::optional<Uuid> parse(std::string_view text);
    // A random (version 4) identifier from the system's random source.
    static Uuid random();

    // The 36-character form with upper-case digits.
    std::string string() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace norv

template <> struct std::hash<norv::Uuid> {
    std::size_t operator()(const norv::Uuid& u) const noexcept;
};

/*
 * Converts 128-bit identifiers between 16 raw bytes and hyphenated text, makes random ones and
 * hashes them for unordered containers. Parsing and printing both take two digits to a byte in the
 * same order, so text survives a round trip apart from letter case.
 */
#include "base/uuid.h"
#include "base/text_trim.h"

#include <random>

namespace norv {

namespace {

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid u;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexDigitValue(text[i]);
        const int lo = isHyphenPosition(i + 1) ? -1 : hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Four hyphens leave 32 digits of the 36 characters, so byte ends at exactly 16 and the
        // write stays inside the array. "4f" gives 4 * 16 + 15 = 79.
        u.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return u;
}

Uuid Uuid::random()
{
    // std::random_device reads the kernel's random source on Linux: identifiers that name
    // secrets (key-ring accounts) must not be predictable from one another.
    std::random_device device;
    Uuid u;
    for (std::size_t i = 0; i < 16; i += 4) {
        const std::uint32_t v = device();
        for (std::size_t k = 0; k < 4; ++k)
            u.bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    // The masks replace the marker bits and keep the random rest: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF on the next line.
    u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0F) | 0x40); // version 4
    u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return u;
}

std::string Uuid::string() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace norv

std::size_t std::hash<norv::Uuid>::operator()(const norv::Uuid& u) const noexcept
{
    std::size_t h = 1469598103934665603ULL;
    // XOR before the multiply makes byte order count; the unsigned product wraps on overflow.
    for (auto b : u.bytes)
        h = (h ^ b) * 1099511628211ULL;
    return h;
}

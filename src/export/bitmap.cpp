/*
 * Creates and checks RGBA images. The constructor sizes a zeroed buffer through an
 * overflow-checked byte count, and filled then writes the colour over it. Since the fields are
 * public and can change later, isValid compares sizes and buffer afresh.
 */
#include "export/bitmap.h"

#include <limits>
#include <stdexcept>

namespace norv {

namespace {

std::size_t byteCount(std::int32_t width, std::int32_t height)
{
    // Must come before the casts, which would turn -1 into a huge unsigned value.
    if (width < 0 || height < 0)
        throw std::length_error("Bitmap size cannot be negative");
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Dividing the limit avoids overflow in the test itself; a zero width skips the division.
    if (w != 0 && h > std::numeric_limits<std::size_t>::max() / 4 / w)
        throw std::length_error("Bitmap too large");
    return static_cast<std::size_t>(w * h * 4);
}

} // namespace

Bitmap::Bitmap(std::int32_t w, std::int32_t h)
    : width(w), height(h), rgba(byteCount(w, h), 0)
{
}

Bitmap Bitmap::filled(std::int32_t w, std::int32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a)
{
    Bitmap out(w, h);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = r;
        out.rgba[i + 1] = g;
        out.rgba[i + 2] = b;
        out.rgba[i + 3] = a;
    }
    return out;
}

bool Bitmap::isValid() const
{
    if (width < 0 || height < 0)
        return false;
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Without the remainder test, 9 bytes would pass as a 2x1 image, since 9 / 4 is 2.
    return rgba.size() % 4 == 0 && w * h == rgba.size() / 4; // w * h < 2^62 cannot overflow
}

bool Bitmap::isOpaque() const
{
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255)
            return false;
    return true;
}

} // namespace norv

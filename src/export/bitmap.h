#pragma once
// The raster image the export engine works on: 8-bit RGBA, straight (not premultiplied)
// alpha, sRGB, rows packed top to bottom. The renderer hands one over per export job.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace norv {

struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes: R, G, B, A per pixel

    Bitmap() = default;
    // A transparent black image; throws std::length_error for a negative or unaddressable size.
    Bitmap(std::int32_t width, std::int32_t height);
    // An image of one colour.
    static Bitmap filled(std::int32_t width, std::int32_t height, std::uint8_t r, std::uint8_t g,
                         std::uint8_t b, std::uint8_t a);

    // Whether the sizes are non-negative and the buffer holds exactly width * height pixels.
    bool isValid() const;
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 4; }
    // The four bytes of one pixel; the caller keeps x and y within the image.
    std::uint8_t* pixel(std::int32_t x, std::int32_t y) { return rgba.data() + offset(x, y); }
    const std::uint8_t* pixel(std::int32_t x, std::int32_t y) const { return rgba.data() + offset(x, y); }
    // Whether every pixel has alpha 255.
    bool isOpaque() const;

    bool operator==(const Bitmap&) const = default;

private:
    std::size_t offset(std::int32_t x, std::int32_t y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

} // namespace norv

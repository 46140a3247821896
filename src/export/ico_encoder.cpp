/*
 * Builds the whole icon file in memory: a 6-byte header, a 16-byte directory entry for each image,
 * then the PNG data. encode checks the images and adds up the final size before it writes a byte,
 * so a refused input ends in an exception with no partial output. The entry loop and the data loop
 * must walk the list in the same order, because each entry's offset is computed ahead of the data
 * it points to. Numbers go out low byte first.
 */
#include "export/ico_encoder.h"

#include <limits>

namespace norv {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
}

// The directory's one-byte size: the size itself below 256, 0 from 256 on.
std::uint8_t sizeByte(std::int64_t pixels)
{
    return pixels < 256 ? static_cast<std::uint8_t>(pixels) : 0;
}

const char* messageFor(ICOEncodeError::Kind kind)
{
    switch (kind) {
    case ICOEncodeError::Kind::tooManyImages:
        return "An icon file holds at most 65535 images";
    case ICOEncodeError::Kind::negativeSize:
        return "An icon image cannot have a negative size";
    case ICOEncodeError::Kind::tooLarge:
        return "Icon file would exceed 4 GB";
    }
    return "Icon file cannot be encoded";
}

} // namespace

ICOEncodeError::ICOEncodeError(Kind k)
    : kind(k), message(messageFor(k))
{
}

std::vector<std::uint8_t> ICOEncoder::encode(const std::vector<Image>& images)
{
    constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
    const std::size_t n = images.size();
    if (n > 0xffff)
        throw ICOEncodeError(ICOEncodeError::Kind::tooManyImages);

    // Two images of 100 and 200 bytes give 6 + 32 + 300 = 338.
    std::uint64_t total = 6 + 16 * static_cast<std::uint64_t>(n);
    for (const Image& image : images) {
        if (image.pixelWidth < 0 || image.pixelHeight < 0)
            throw ICOEncodeError(ICOEncodeError::Kind::negativeSize);
        total += image.pngData.size();
        // Tested on every turn, so a passed check means that each size and offset fits the four
        // bytes put32 writes.
        if (image.pngData.size() > kMax32 || total > kMax32)
            throw ICOEncodeError(ICOEncodeError::Kind::tooLarge);
    }

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    put16(out, 0); // reserved
    put16(out, 1); // type: icon
    put16(out, static_cast<std::uint32_t>(n));

    // Data starts right behind the directory: with two images, at byte 38.
    std::uint64_t offset = 6 + 16 * static_cast<std::uint64_t>(n);
    for (const Image& image : images) {
        out.push_back(sizeByte(image.pixelWidth));
        out.push_back(sizeByte(image.pixelHeight));
        out.push_back(0); // no palette
        out.push_back(0); // reserved
        put16(out, 1);    // colour planes
        put16(out, 32);   // bits per pixel
        put32(out, image.pngData.size());
        put32(out, offset);
        offset += image.pngData.size();
    }
    for (const Image& image : images)
        out.insert(out.end(), image.pngData.begin(), image.pngData.end());
    return out;
}

} // namespace norv

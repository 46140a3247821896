// PNGWriter: 8-bit RGBA PNG. Rows go unfiltered through our own fast deflater; an image
// that packs poorly that way (gradients, photographs) is filtered row by row and deflated
// at a higher level as well, and the smaller stream is kept.
#include "export/image_writer_detail.h"
#include "export/png_fast_deflate.h"

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <memory>

namespace norv {

namespace {

// Flat colours and anti-aliased edges, as rasterised icons have, pack best unfiltered, and
// our own deflater packs them nearly as tightly as a general one's fastest level in a third
// of its time (export/png_fast_deflate.h). An image that packs poorly that way (gradients,
// photographs: past an eighth of its raw size up to 256 × 256 pixels, a thirty-second
// above) is filtered too and deflated at level 6, and the smaller stream is kept.
constexpr std::int64_t kFastPixels = 256 * 256;
constexpr int kFilteredLevel = 6;
constexpr std::size_t kSmallShareOfRaw = 8, kLargeShareOfRaw = 32;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread: making one costs more than deflating a small icon.
libdeflate_compressor* compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> filtered(
        libdeflate_alloc_compressor(kFilteredLevel));
    return filtered.get();
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Appends a chunk whose data is already at the end of `out`, after its length and type.
void closeChunk(std::vector<std::uint8_t>& out, std::size_t typeAt)
{
    const std::uint32_t crc = libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt);
    putBigEndian(out, crc);
}

std::size_t openChunk(std::vector<std::uint8_t>& out, std::uint32_t length, const char type[4])
{
    putBigEndian(out, length);
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    return at;
}

// Memory the encoder reuses on its thread: fresh buffers of an image's size cost more in
// zero-filling and page faults than deflating does. Buffers above kKeptBytes are let go
// after each image.
constexpr std::size_t kKeptBytes = std::size_t(16) << 20;

class Scratch {
public:
    std::uint8_t* get(std::size_t size)
    {
        if (size > size_) {
            data_.reset(new std::uint8_t[size]); // left uninitialised: every byte is written
            size_ = size;
        }
        return data_.get();
    }
    void trim()
    {
        if (size_ > kKeptBytes) {
            data_.reset();
            size_ = 0;
        }
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// The rows each behind filter byte 0 (None), into `out`.
void unfilteredRows(const ImageRows& image, std::uint8_t* out)
{
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (std::int32_t y = 0; y < image.height; ++y, out += row + 1) {
        out[0] = 0;
        image.row(y, out + 1);
    }
}

bool encodePNG(const ImageRows& image, std::vector<std::uint8_t>& out, std::string& error)
{
    if (image.width < 1 || image.height < 1 || !image.row ||
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
            std::numeric_limits<std::size_t>::max() / 8) {
        error = "pixel buffer does not match the image size";
        return false;
    }
    libdeflate_compressor* deflater = compressor();
    if (!deflater) {
        error = "cannot create the PNG encoder";
        return false;
    }
    thread_local Scratch rowsScratch, packedScratch, filteredScratch;
    const std::size_t rowsSize = static_cast<std::size_t>(image.height) * (static_cast<std::size_t>(image.width) * 4 + 1);
    std::uint8_t* rows = rowsScratch.get(rowsSize);
    unfilteredRows(image, rows);
    std::uint8_t* packed = packedScratch.get(fastZlibBound(rowsSize));
    std::size_t size = fastZlibCompress(rows, rowsSize, packed);
    const bool small = std::int64_t{image.width} * image.height <= kFastPixels;
    if (size > rowsSize / (small ? kSmallShareOfRaw : kLargeShareOfRaw)) {
        filterPNGRows(rows, image.width, image.height);
        const std::size_t bound = libdeflate_zlib_compress_bound(deflater, rowsSize);
        std::uint8_t* out = filteredScratch.get(bound);
        const std::size_t filtered = libdeflate_zlib_compress(deflater, rows, rowsSize, out, bound);
        if (filtered != 0 && filtered < size) {
            size = filtered;
            packed = out;
        }
    }
    rowsScratch.trim();
    const auto release = [] {
        packedScratch.trim();
        filteredScratch.trim();
    };
    if (size == 0 || size > 0x7fffffffu) {
        release();
        error = "deflate failed";
        return false;
    }
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.clear();
    out.reserve(8 + 25 + 12 + size + 12);
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));

    std::size_t at = openChunk(out, 13, "IHDR");
    putBigEndian(out, static_cast<std::uint32_t>(image.width));
    putBigEndian(out, static_cast<std::uint32_t>(image.height));
    out.insert(out.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    closeChunk(out, at);

    at = openChunk(out, static_cast<std::uint32_t>(size), "IDAT");
    out.insert(out.end(), packed, packed + size);
    release();
    closeChunk(out, at);

    at = openChunk(out, 0, "IEND");
    closeChunk(out, at);
    return true;
}

// The bitmap's rows as they are, or nothing for a bitmap whose buffer does not match its size.
ImageRows rowsOf(const Bitmap& image)
{
    if (!image.isValid())
        return {};
    return {image.width, image.height,
            [&image](std::int32_t y, std::uint8_t* rgba) { std::memcpy(rgba, image.pixel(0, y), image.rowBytes()); }};
}

} // namespace

std::vector<std::uint8_t> PNGWriter::encode(const Bitmap& image)
{
    std::vector<std::uint8_t> out;
    std::string error;
    if (!encodePNG(rowsOf(image), out, error))
        throw ImageWriterError("PNGWriter", 2, {}, {}, error);
    return out;
}

void PNGWriter::encode(const ImageRows& image, std::vector<std::uint8_t>& out)
{
    std::string error;
    if (!encodePNG(image, out, error))
        throw ImageWriterError("PNGWriter", 2, {}, {}, error);
}

void PNGWriter::write(const Bitmap& image, const std::filesystem::path& url, FileSync sync)
{
    write(rowsOf(image), url, sync);
}

void PNGWriter::write(const ImageRows& image, const std::filesystem::path& url, FileSync sync)
{
    detail::writeEncodedImage(
        "PNGWriter", url, [&](std::vector<std::uint8_t>& out, std::string& error) { return encodePNG(image, out, error); },
        sync);
}

} // namespace norv

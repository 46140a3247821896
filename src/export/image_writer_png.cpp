// PNGWriter: 8-bit RGBA PNG, the image data deflated by libdeflate in one call.
#include "export/image_writer_detail.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace norv {

namespace {

// libdeflate level 6: on 1024 px renders of real icons about three times the speed of
// libpng's defaults with files about 5 % smaller (level 3: no faster, files larger).
constexpr int kDeflateLevel = 6;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread: making one costs more than deflating a small icon.
libdeflate_compressor* compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> mine(
        libdeflate_alloc_compressor(kDeflateLevel));
    return mine.get();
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

// The rows each behind its filter byte, into `out`: None or Up, whichever leaves the
// smaller sum of bytes read as signed (libpng's measure), so flat areas and repeated rows
// deflate well.
void filterRows(const Bitmap& image, std::uint8_t* out)
{
    const std::size_t row = image.rowBytes();
    // |b| of the byte read as signed, without a branch (so the loop runs many bytes a step).
    const auto weight = [](std::uint8_t b) -> std::uint32_t {
        const std::uint32_t negative = b >> 7;
        return (b ^ (negative * 0xffu)) + negative;
    };
    for (std::int32_t y = 0; y < image.height; ++y, out += row + 1) {
        const std::uint8_t* cur = image.pixel(0, y);
        const std::uint8_t* up = y > 0 ? image.pixel(0, y - 1) : nullptr;
        // A row is at most 65,536 bytes of weight 128 or less: the sums fit in 32 bits.
        std::uint32_t none = 0, diff = 0;
        if (up)
            for (std::size_t i = 0; i < row; ++i) {
                none += weight(cur[i]);
                diff += weight(static_cast<std::uint8_t>(cur[i] - up[i]));
            }
        if (up && diff < none) {
            out[0] = 2;
            for (std::size_t i = 0; i < row; ++i)
                out[1 + i] = static_cast<std::uint8_t>(cur[i] - up[i]);
        } else {
            out[0] = 0;
            std::memcpy(out + 1, cur, row);
        }
    }
}

bool encodePNG(const Bitmap& image, std::vector<std::uint8_t>& out, std::string& error)
{
    if (!image.isValid() || image.width < 1 || image.height < 1) {
        error = "pixel buffer does not match the image size";
        return false;
    }
    libdeflate_compressor* deflater = compressor();
    if (!deflater) {
        error = "cannot create the PNG encoder";
        return false;
    }
    thread_local Scratch rowsScratch, packedScratch;
    const std::size_t rowsSize = static_cast<std::size_t>(image.height) * (image.rowBytes() + 1);
    std::uint8_t* rows = rowsScratch.get(rowsSize);
    filterRows(image, rows);
    const std::size_t bound = libdeflate_zlib_compress_bound(deflater, rowsSize);
    std::uint8_t* packed = packedScratch.get(bound);
    const std::size_t size = libdeflate_zlib_compress(deflater, rows, rowsSize, packed, bound);
    rowsScratch.trim();
    if (size == 0 || size > 0x7fffffffu) {
        packedScratch.trim();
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
    packedScratch.trim();
    closeChunk(out, at);

    at = openChunk(out, 0, "IEND");
    closeChunk(out, at);
    return true;
}

} // namespace

std::vector<std::uint8_t> PNGWriter::encode(const Bitmap& image)
{
    std::vector<std::uint8_t> out;
    std::string error;
    if (!encodePNG(image, out, error))
        throw ImageWriterError("PNGWriter", 2, {}, {}, error);
    return out;
}

void PNGWriter::write(const Bitmap& image, const std::filesystem::path& url, FileSync sync)
{
    detail::writeEncodedImage(
        "PNGWriter", url, [&](std::vector<std::uint8_t>& out, std::string& error) { return encodePNG(image, out, error); },
        sync);
}

} // namespace norv

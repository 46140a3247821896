#pragma once
// The PNG, JPEG and AVIF file writers of export jobs. Stateless; every call may run on any
// thread. A writer creates no folders, and never leaves a half-written file at the target:
// the image is encoded into a temporary file beside it that replaces the target only when
// complete. With FileSync::atRunEnd the file is not synced on its own: the export run
// syncs once at its end (syncRunFiles).
#include "export/bitmap.h"
#include "export/export_types.h"
#include "export/run_file_writer.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include "base/error_text.h"

namespace norv {

// A writer's failure. `domain` is the writer's name ("PNGWriter", "JPGWriter",
// "AVIFWriter"); `code` 1 means the target could not be created, 2 that encoding or
// writing the file failed. `message` is the one-line text for the user and ends with the
// target path; a write that failed gives the system's reason there ("No space left on
// device: …"). `cause` and `detail` keep the system error and the encoder's own words for
// diagnostics.
struct ImageWriterError : std::exception, DescribedError {
    std::string domain;
    int code = 0;
    std::string message;
    std::filesystem::path path;
    std::error_code cause;
    std::string detail;

    ImageWriterError(std::string domain, int code, std::filesystem::path path, std::error_code cause = {},
                     std::string detail = {});
    const std::string& description() const { return message; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return message.c_str(); }
};

// An image handed over a row at a time: row(y, rgba) writes row y as width × 4 bytes of
// straight RGBA (pixels held in another form, converted on the way with no bitmap between).
struct ImageRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::function<void(std::int32_t y, std::uint8_t* rgba)> row;
};

struct PNGWriter {
    PNGWriter() = delete;
    // Writes the bitmap as an 8-bit RGBA PNG; throws ImageWriterError.
    static void write(const Bitmap& image, const std::filesystem::path& url, FileSync sync = FileSync::eachFile);
    // The same for an image given by rows.
    static void write(const ImageRows& image, const std::filesystem::path& url, FileSync sync = FileSync::eachFile);
    // The PNG file bytes of a bitmap; throws ImageWriterError (code 2, empty path).
    static std::vector<std::uint8_t> encode(const Bitmap& image);
    // The same for an image given by rows, into `out` (its memory reused).
    static void encode(const ImageRows& image, std::vector<std::uint8_t>& out);
};

struct JPGWriter {
    JPGWriter() = delete;
    // Writes the bitmap as a baseline JPEG, ignoring alpha; quality is held to 0...1 (NaN
    // counts as 1); throws ImageWriterError.
    static void write(const Bitmap& image, const std::filesystem::path& url, double quality,
                      FileSync sync = FileSync::eachFile);
    // The image composited onto an opaque background colour ("#" optional, 3, 4, 6 or 8 hex
    // digits, alpha digits ignored; white when unreadable). Never fails.
    static Bitmap flatten(const Bitmap& image, std::string_view backgroundHex);
    // The libjpeg quality (1...100) a fractional quality encodes with.
    static int libjpegQuality(double quality);
};

struct AVIFWriter {
    AVIFWriter() = delete;
    // Writes the bitmap as an 8-bit 4:4:4 AVIF still image (alpha kept unless opaque);
    // quality 0 is the smallest file, 1 the best; values outside are held to 0...1 and NaN
    // counts as 1; throws ImageWriterError.
    static void write(const Bitmap& image, const std::filesystem::path& url, double quality,
                      FileSync sync = FileSync::eachFile);
    // The AV1 quantizer (0 best ... 63 worst) a quality encodes with.
    static int quantizer(double quality);
};

// Writes a raster export job's file from its image at the job's size: PNG, JPEG flattened
// onto the job's background at its quality, or AVIF at the job's JPEG quality. Nothing for
// PDF and WebP, which are not written from pixels. Throws ImageWriterError.
void writeRasterJob(const ExportJob& job, const Bitmap& image, FileSync sync);

} // namespace norv

/*
 * Runs the path the image writers share and picks the writer for a raster job. writeEncodedImage
 * opens the target first, lets the format's encoder fill a memory buffer, and only then writes and
 * commits, so a failed encoder never reaches the commit. File system errors and encoder failures
 * leave it as ImageWriterError.
 */
#include "export/image_writer_detail.h"

#include "base/atomic_file_writer.h"

#include <cmath>
#include <optional>

namespace fs = std::filesystem;

namespace norv {

namespace {

// A file that could not be written says why in the system's words (a full disk is no
// encoding fault); an encoder's own failure keeps its words in `detail`.
std::string messageFor(const std::string& domain, int code, const fs::path& path, std::error_code cause)
{
    if (code == 1)
        return "Cannot create " + domain + " destination at " + path.string();
    if (cause)
        return cause.message() + ": " + path.string();
    return domain + " encode failed for " + path.string();
}

} // namespace

// Members are initialised in the order of their declaration, so messageFor reads domain and code
// once they are set, and p before it is moved into path.
ImageWriterError::ImageWriterError(std::string d, int c, fs::path p, std::error_code cause_,
                                   std::string detail_)
    : domain(std::move(d)), code(c), message(messageFor(domain, code, p, cause_)), path(std::move(p)), cause(cause_),
      detail(std::move(detail_))
{
}

namespace detail {

double clampQuality(double quality)
{
    // Without this test NaN would come out as 0, the lowest quality, since std::max keeps its
    // first argument when the comparison is false.
    if (std::isnan(quality))
        return 1.0;
    return std::min(1.0, std::max(0.0, quality));
}

namespace {

// The target's writer for either kind of sync, with one interface.
class EncodedTarget {
public:
    // Fills exactly one of the two optionals; write and commit test synced_ alone and rely on
    // deferred_ being set otherwise.
    EncodedTarget(const fs::path& url, FileSync sync)
    {
        if (sync == FileSync::eachFile)
            synced_.emplace(url);
        else
            deferred_.emplace(url);
    }
    void write(const std::uint8_t* data, std::size_t size)
    {
        if (synced_)
            synced_->write(data, size);
        else
            deferred_->write(data, size);
    }
    void commit()
    {
        if (synced_)
            synced_->commit();
        else
            deferred_->commit();
    }

private:
    std::optional<AtomicFileWriter> synced_;
    std::optional<RunFileWriter> deferred_;
};

} // namespace

void writeEncodedImage(const char* domain, const fs::path& url, const ImageEncoder& encode, FileSync sync)
{
    // An optional lets opening have its own try block, and so its own code, while the writer lives
    // on until the commit.
    std::optional<EncodedTarget> out;
    try {
        out.emplace(url, sync);
    } catch (const fs::filesystem_error& e) {
        throw ImageWriterError(domain, 1, url, e.code());
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool ok = false;
    try {
        ok = encode(bytes, error);
    } catch (const std::bad_alloc&) {
        // ok is still false here, so this joins the path of an encoder that reported failure.
        // Other exception types pass to the caller unchanged.
        error = "out of memory";
    }
    if (!ok)
        throw ImageWriterError(domain, 2, url, {}, error);
    try {
        out->write(bytes.data(), bytes.size());
        out->commit();
    } catch (const fs::filesystem_error& e) {
        throw ImageWriterError(domain, 2, url, e.code());
    }
}

} // namespace detail

void writeRasterJob(const ExportJob& job, const Bitmap& image, FileSync sync)
{
    switch (job.format) {
    case RasterFormat::png:
        PNGWriter::write(image, job.outputURL, sync);
        break;
    case RasterFormat::jpg:
        // The JPEG writer ignores alpha, so flattening must come first.
        JPGWriter::write(JPGWriter::flatten(image, job.jpgBackgroundHex), job.outputURL, job.jpgQuality, sync);
        break;
    case RasterFormat::avif:
        AVIFWriter::write(image, job.outputURL, job.jpgQuality, sync);
        break;
    case RasterFormat::pdf:
    case RasterFormat::webp:
        break;
    }
}

} // namespace norv

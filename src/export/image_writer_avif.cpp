// AVIFWriter: 8-bit 4:4:4 AVIF still images through libavif (AV1 by libaom).
#include "export/image_writer_detail.h"

#include "base/on_demand_library.h"
#include "base/usable_cpus.h"

#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace norv {

namespace {

// libavif maps four AV1 codecs and their threading and SIMD libraries: opened on the first
// AVIF written, so a process that writes none never loads them.
struct AvifFunctions {
    decltype(&avifImageCreate) imageCreate;
    decltype(&avifImageDestroy) imageDestroy;
    decltype(&avifImageFreePlanes) imageFreePlanes;
    decltype(&avifImageRGBToYUV) imageRGBToYUV;
    decltype(&avifRGBImageSetDefaults) rgbImageSetDefaults;
    decltype(&avifEncoderCreate) encoderCreate;
    decltype(&avifEncoderDestroy) encoderDestroy;
    decltype(&avifEncoderWrite) encoderWrite;
    decltype(&avifRWDataFree) rwDataFree;
    decltype(&avifResultToString) resultToString;
};

// The functions, libavif opened on first call; throws OnDemandLibraryError (and tries again
// on the next call).
const AvifFunctions& avif()
{
    static const AvifFunctions functions = [] {
        const OnDemandLibrary library(NORV_AVIF_SONAME);
        return AvifFunctions{
            NORV_LIBRARY_FUNCTION(library, avifImageCreate),
            NORV_LIBRARY_FUNCTION(library, avifImageDestroy),
            NORV_LIBRARY_FUNCTION(library, avifImageFreePlanes),
            NORV_LIBRARY_FUNCTION(library, avifImageRGBToYUV),
            NORV_LIBRARY_FUNCTION(library, avifRGBImageSetDefaults),
            NORV_LIBRARY_FUNCTION(library, avifEncoderCreate),
            NORV_LIBRARY_FUNCTION(library, avifEncoderDestroy),
            NORV_LIBRARY_FUNCTION(library, avifEncoderWrite),
            NORV_LIBRARY_FUNCTION(library, avifRWDataFree),
            NORV_LIBRARY_FUNCTION(library, avifResultToString),
        };
    }();
    return functions;
}

struct ImageFree {
    void operator()(avifImage* p) const { avif().imageDestroy(p); }
};
struct EncoderFree {
    void operator()(avifEncoder* p) const { avif().encoderDestroy(p); }
};

// Speed 7 of libavif's 0 (slowest) ... 10 (fastest): on icon rasters as small as speed 6
// and faster; from speed 8 on, files grow by 15% and more.
constexpr int kEncoderSpeed = 7;

bool encodeAVIF(const Bitmap& image, int quantizer, std::vector<std::uint8_t>& out, std::string& error)
{
    try {
        avif();
    } catch (const OnDemandLibraryError& unavailable) {
        error = unavailable.userText();
        return false;
    }
    if (!image.isValid()) {
        error = "pixel buffer does not match the image size";
        return false;
    }
    if (image.width == 0 || image.height == 0) {
        error = "image has no pixels";
        return false;
    }
    std::unique_ptr<avifImage, ImageFree> yuv(avif().imageCreate(static_cast<uint32_t>(image.width),
                                                              static_cast<uint32_t>(image.height), 8,
                                                              AVIF_PIXEL_FORMAT_YUV444));
    if (!yuv) {
        error = "cannot create the AVIF image";
        return false;
    }
    // The renderer's pixels are sRGB; say so, so that decoders convert them back exactly.
    yuv->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    yuv->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    yuv->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    yuv->yuvRange = AVIF_RANGE_FULL;

    avifRGBImage rgb;
    avif().rgbImageSetDefaults(&rgb, yuv.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = const_cast<uint8_t*>(image.rgba.data());
    rgb.rowBytes = static_cast<uint32_t>(image.rowBytes());
    if (avifResult r = avif().imageRGBToYUV(yuv.get(), &rgb); r != AVIF_RESULT_OK) {
        error = avif().resultToString(r);
        return false;
    }
    if (image.isOpaque())
        avif().imageFreePlanes(yuv.get(), AVIF_PLANES_A); // no alpha plane for opaque images

    std::unique_ptr<avifEncoder, EncoderFree> encoder(avif().encoderCreate());
    if (!encoder) {
        error = "cannot create the AVIF encoder";
        return false;
    }
    encoder->maxThreads = std::clamp(usableCpuCount(), 1, 8);
    encoder->speed = kEncoderSpeed;
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;

    avifRWData output = AVIF_DATA_EMPTY;
    avifResult r = avif().encoderWrite(encoder.get(), yuv.get(), &output);
    if (r != AVIF_RESULT_OK) {
        error = avif().resultToString(r);
        if (encoder->diag.error[0])
            error += std::string(": ") + encoder->diag.error;
        avif().rwDataFree(&output);
        return false;
    }
    try {
        out.assign(output.data, output.data + output.size);
    } catch (...) {
        avif().rwDataFree(&output);
        throw;
    }
    avif().rwDataFree(&output);
    return true;
}

} // namespace

// Quality onto AV1 quantizers: the fraction is held to 0...1 and mapped linearly onto
// libavif's quantizer scale, 1 -> 0 (best) and 0 -> 63 (worst), rounded to the nearest
// step: quantizer = round((1 - q) * 63). This is the mapping later libavif versions use for
// their own 0...100 quality. Colour and alpha planes use the same constant quantizer (min =
// max), so a quality gives one predictable result whatever the image.
int AVIFWriter::quantizer(double quality)
{
    const double q = detail::clampQuality(quality);
    return static_cast<int>(std::lround((1.0 - q) * AVIF_QUANTIZER_WORST_QUALITY));
}

void AVIFWriter::write(const Bitmap& image, const std::filesystem::path& url, double quality, FileSync sync)
{
    const int q = quantizer(quality);
    detail::writeEncodedImage("AVIFWriter", url, [&](std::vector<std::uint8_t>& out, std::string& error) {
        return encodeAVIF(image, q, out, error);
    }, sync);
}

} // namespace norv

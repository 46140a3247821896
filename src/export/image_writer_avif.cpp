// AVIFWriter: 8-bit 4:4:4 AVIF still images through libavif (AV1 by libaom).
#include "export/image_writer_detail.h"

#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace norv {

namespace {

struct ImageFree {
    void operator()(avifImage* p) const { avifImageDestroy(p); }
};
struct EncoderFree {
    void operator()(avifEncoder* p) const { avifEncoderDestroy(p); }
};

// Speed 7 of libavif's 0 (slowest) ... 10 (fastest): on icon rasters as small as speed 6
// and faster; from speed 8 on, files grow by 15% and more.
constexpr int kEncoderSpeed = 7;

bool encodeAVIF(const Bitmap& image, int quantizer, std::vector<std::uint8_t>& out, std::string& error)
{
    if (!image.isValid()) {
        error = "pixel buffer does not match the image size";
        return false;
    }
    if (image.width == 0 || image.height == 0) {
        error = "image has no pixels";
        return false;
    }
    std::unique_ptr<avifImage, ImageFree> yuv(avifImageCreate(static_cast<uint32_t>(image.width),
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
    avifRGBImageSetDefaults(&rgb, yuv.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = const_cast<uint8_t*>(image.rgba.data());
    rgb.rowBytes = static_cast<uint32_t>(image.rowBytes());
    if (avifResult r = avifImageRGBToYUV(yuv.get(), &rgb); r != AVIF_RESULT_OK) {
        error = avifResultToString(r);
        return false;
    }
    if (image.isOpaque())
        avifImageFreePlanes(yuv.get(), AVIF_PLANES_A); // no alpha plane for opaque images

    std::unique_ptr<avifEncoder, EncoderFree> encoder(avifEncoderCreate());
    if (!encoder) {
        error = "cannot create the AVIF encoder";
        return false;
    }
    encoder->maxThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    encoder->speed = kEncoderSpeed;
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;

    avifRWData output = AVIF_DATA_EMPTY;
    avifResult r = avifEncoderWrite(encoder.get(), yuv.get(), &output);
    if (r != AVIF_RESULT_OK) {
        error = avifResultToString(r);
        if (encoder->diag.error[0])
            error += std::string(": ") + encoder->diag.error;
        avifRWDataFree(&output);
        return false;
    }
    try {
        out.assign(output.data, output.data + output.size);
    } catch (...) {
        avifRWDataFree(&output);
        throw;
    }
    avifRWDataFree(&output);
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

// JPGWriter: baseline JPEG through libjpeg-turbo, and flattening onto a background.
#include "export/image_writer_detail.h"

#include "document/color_math.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace norv {

namespace {

// libjpeg hands its error manager to the error callback; `pub` comes first so that the
// callback can reach the jump buffer and the message slot from it.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    std::string* error;
};

struct JpegState {
    jpeg_compress_struct cinfo {};
    JpegErrorManager manager {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string error;
};

void onJpegError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    *manager->error = text;
    std::longjmp(manager->jump, 1);
}

void onJpegMessage(j_common_ptr, int) {}

// The state lives on the heap and no C++ object is created in this frame after setjmp,
// so an error's longjmp skips no destructor and reads no indeterminate local.
bool encodeJPEG(const Bitmap& image, int quality, JpegState& state)
{
    if (!image.isValid()) {
        state.error = "pixel buffer does not match the image size";
        return false;
    }
    jpeg_compress_struct& cinfo = state.cinfo;
    cinfo.err = jpeg_std_error(&state.manager.pub);
    state.manager.pub.error_exit = onJpegError;
    state.manager.pub.emit_message = onJpegMessage;
    state.manager.error = &state.error;
    if (setjmp(state.manager.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state.buffer, &state.size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA; // the alpha byte is skipped
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixel(0, static_cast<std::int32_t>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct JpegBufferFree {
    void operator()(JpegState* state) const
    {
        std::free(state->buffer);
        delete state;
    }
};

} // namespace

int JPGWriter::libjpegQuality(double quality)
{
    const double q = detail::clampQuality(quality);
    return std::max(1, static_cast<int>(std::lround(q * 100.0)));
}

Bitmap JPGWriter::flatten(const Bitmap& image, std::string_view backgroundHex)
{
    if (!image.isValid())
        return image; // nothing to composite onto: hand the input back, as the contract allows
    const ColorMath::RGB background = ColorMath::parseHex(backgroundHex).value_or(ColorMath::RGB{1, 1, 1});
    const auto toByte = [](double channel) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
    };
    const std::uint32_t bg[3] = {toByte(background.r), toByte(background.g), toByte(background.b)};

    Bitmap out = image;
    std::uint8_t* p = out.rgba.data();
    for (std::size_t i = 0, n = out.rgba.size(); i < n; i += 4) {
        // Source over an opaque background, straight alpha, rounded to nearest.
        const std::uint32_t a = p[i + 3];
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<std::uint8_t>((p[i + c] * a + bg[c] * (255 - a) + 127) / 255);
        p[i + 3] = 255;
    }
    return out;
}

void JPGWriter::write(const Bitmap& image, const std::filesystem::path& url, double quality, FileSync sync)
{
    detail::writeEncodedImage("JPGWriter", url, [&](std::vector<std::uint8_t>& out, std::string& error) {
        std::unique_ptr<JpegState, JpegBufferFree> state(new JpegState);
        if (!encodeJPEG(image, libjpegQuality(quality), *state)) {
            error = state->error;
            return false;
        }
        out.assign(state->buffer, state->buffer + state->size);
        return true;
    }, sync);
}

} // namespace norv

#include "svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace norv::test {

std::optional<Pixels> rasterize(std::string_view svg, int size)
{
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        g_clear_error(&error);
        return std::nullopt;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    g_clear_error(&error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::optional<Pixels> out;
    if (drawn) {
        // Cairo keeps premultiplied native-endian ARGB words; the comparison takes straight RGBA.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        Pixels pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto word = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                const unsigned a = word >> 24;
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                        static_cast<std::size_t>(x)) * 4;
                for (int c = 0; c < 3; ++c) {
                    const unsigned premultiplied = (word >> (16 - 8 * c)) & 0xFF;
                    pixels[at + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(a ? (premultiplied * 255 + a / 2) / a : 0);
                }
                pixels[at + 3] = static_cast<std::uint8_t>(a);
            }
        out = std::move(pixels);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return out;
}

Pixels silhouette(const Pixels& pixels, std::string_view rgb)
{
    const auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(std::string(rgb.substr(at, 2)), nullptr, 16));
    };
    const std::uint8_t colour[3] = {channel(1), channel(3), channel(5)};
    Pixels out = pixels;
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            out[i + c] = colour[c];
    return out;
}

} // namespace norv::test

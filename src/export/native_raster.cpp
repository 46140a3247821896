#include "export/native_raster.h"

#include "base/on_demand_library.h"
#include "export/route/raster_editor_files.h"
#include "export/route/raster_route.h"
#include "export/route/raster_turned_blurs.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace norv {

namespace {

std::string kindText(NativeRasterError::Kind kind)
{
    switch (kind) {
    case NativeRasterError::Kind::unreadable:
        return "The image renderer could not read this document";
    case NativeRasterError::Kind::drawFailed:
        return "The image renderer could not draw this document";
    case NativeRasterError::Kind::outOfMemory:
        return "The image renderer ran out of memory on this document";
    case NativeRasterError::Kind::crashed:
        return "The image renderer crashed on this document";
    case NativeRasterError::Kind::exceededTime:
        return "The image renderer took too long on this document";
    case NativeRasterError::Kind::unavailable:
        return "The image renderer is not available";
    }
    return "The image renderer failed";
}

// librsvg with cairo, GIO and GLib beneath it: opened by the first document drawn, so only
// the worker processes that draw map them, never the application that shares this code.
struct RsvgFunctions {
    decltype(&g_error_free) errorFree;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_memory_input_stream_new_from_data) memoryInputStreamNewFromData;
    decltype(&rsvg_handle_new_from_stream_sync) handleNewFromStreamSync;
    decltype(&rsvg_handle_set_dpi) handleSetDpi;
    decltype(&rsvg_handle_render_document) handleRenderDocument;
    decltype(&cairo_image_surface_create_for_data) imageSurfaceCreateForData;
    decltype(&cairo_surface_status) surfaceStatus;
    decltype(&cairo_surface_finish) surfaceFinish;
    decltype(&cairo_surface_destroy) surfaceDestroy;
    decltype(&cairo_status_to_string) statusToString;
    decltype(&cairo_create) create;
    decltype(&cairo_status) status;
    decltype(&cairo_destroy) destroy;
};

// The functions, librsvg opened on first call (its own dependencies answer for cairo, GIO
// and GLib); throws NativeRasterError (unavailable), and tries again on the next call.
const RsvgFunctions& librsvg()
{
    static const RsvgFunctions functions = [] {
        try {
            const OnDemandLibrary library(NORV_RSVG_SONAME);
            return RsvgFunctions{
                NORV_LIBRARY_FUNCTION(library, g_error_free),
                NORV_LIBRARY_FUNCTION(library, g_object_unref),
                NORV_LIBRARY_FUNCTION(library, g_memory_input_stream_new_from_data),
                NORV_LIBRARY_FUNCTION(library, rsvg_handle_new_from_stream_sync),
                NORV_LIBRARY_FUNCTION(library, rsvg_handle_set_dpi),
                NORV_LIBRARY_FUNCTION(library, rsvg_handle_render_document),
                NORV_LIBRARY_FUNCTION(library, cairo_image_surface_create_for_data),
                NORV_LIBRARY_FUNCTION(library, cairo_surface_status),
                NORV_LIBRARY_FUNCTION(library, cairo_surface_finish),
                NORV_LIBRARY_FUNCTION(library, cairo_surface_destroy),
                NORV_LIBRARY_FUNCTION(library, cairo_status_to_string),
                NORV_LIBRARY_FUNCTION(library, cairo_create),
                NORV_LIBRARY_FUNCTION(library, cairo_status),
                NORV_LIBRARY_FUNCTION(library, cairo_destroy),
            };
        } catch (const OnDemandLibraryError& error) {
            throw NativeRasterError(NativeRasterError::Kind::unavailable, error.userText());
        }
    }();
    return functions;
}

// librsvg's message, or a fallback; frees the error.
std::string takeMessage(GError* error, const char* fallback)
{
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        librsvg().errorFree(error);
    return text;
}

// Chrome's (and CSS's) pixels per inch, so physical units measure as the web engine's do.
constexpr double kCSSPixelsPerInch = 96;

} // namespace

NativeRasterError::NativeRasterError(Kind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), text_(kindText(kind))
{
    if (!detail_.empty())
        text_ += ": " + detail_;
}

namespace {

// Straight colour values by alpha and premultiplied value, rounded to nearest: a table
// instead of three divisions for every pixel at an edge.
const std::array<std::array<std::uint8_t, 256>, 256>& unpremultiplied()
{
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        for (std::uint32_t a = 1; a < 256; ++a)
            for (std::uint32_t c = 0; c < 256; ++c)
                t[a][c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        return t;
    }();
    return table;
}

} // namespace

Bitmap PremultipliedView::toBitmap() const
{
    Bitmap out;
    toBitmap(out);
    return out;
}

void PremultipliedView::toBitmap(Bitmap& out) const
{
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::int32_t y = 0; y < height; ++y)
        straightRow(y, out.pixel(0, y));
}

void PremultipliedView::straightRow(std::int32_t y, std::uint8_t* dst) const
{
    // Cairo's words are 0xAARRGGBB in the machine's order; on a little-endian machine the
    // bitmap's bytes R, G, B, A read as 0xAABBGGRR: the red and blue bytes trade places.
    static_assert(std::endian::native == std::endian::little);
    const std::uint32_t* words = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const auto count = static_cast<std::size_t>(width);
    const auto& table = unpremultiplied();
    const auto edge = [&](std::size_t i) { // a pixel whose colour was scaled by its alpha
        const std::uint32_t word = words[i], a = word >> 24;
        const auto& row = table[a];
        const std::uint32_t rgba = row[(word >> 16) & 0xff] | (std::uint32_t{row[(word >> 8) & 0xff]} << 8) |
                                   (std::uint32_t{row[word & 0xff]} << 16) | (a << 24);
        std::memcpy(dst + i * 4, &rgba, 4);
    };
    // Four pixels a step: most are transparent or opaque, whose colour only moves.
    using Words = std::uint32_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Words w;
        std::memcpy(&w, words + i, sizeof w);
        const Words scaled = ((w >> 24) + 1) & 0xfe; // alpha neither 0 nor 255
        if ((scaled[0] | scaled[1] | scaled[2] | scaled[3]) == 0) {
            const Words rgba = (w & 0xff00ff00u) | ((w >> 16) & 0xffu) | ((w & 0xffu) << 16);
            std::memcpy(dst + i * 4, &rgba, sizeof rgba);
        } else {
            for (std::size_t k = i; k < i + 4; ++k)
                edge(k);
        }
    }
    for (; i < count; ++i)
        edge(i);
}

struct NativeDocument::Handle {
    RsvgHandle* rsvg = nullptr;
    ~Handle()
    {
        if (rsvg)
            librsvg().objectUnref(rsvg);
    }
};

void NativeDocument::loadRenderer() { librsvg(); }

namespace {

// librsvg's reading of `svg`; throws NativeRasterError (unreadable).
RsvgHandle* openHandle(std::string_view svg)
{
    // The stream borrows the bytes only while the handle reads them, here.
    GInputStream* stream = librsvg().memoryInputStreamNewFromData(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    GError* error = nullptr;
    // No base file: librsvg then resolves no reference outside the document (files,
    // network); the parser keeps libxml2's safety limits.
    RsvgHandle* rsvg = librsvg().handleNewFromStreamSync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    librsvg().objectUnref(stream);
    if (!rsvg)
        throw NativeRasterError(NativeRasterError::Kind::unreadable, takeMessage(error, "not an SVG document"));
    librsvg().handleSetDpi(rsvg, kCSSPixelsPerInch);
    return rsvg;
}

} // namespace

NativeDocument::NativeDocument(std::string_view written, LibrsvgText text) : handle_(std::make_unique<Handle>())
{
    // Even blurs under turns, written for librsvg's axes (raster_turned_blurs.h).
    const std::string adapted = text == LibrsvgText::asOpened ? librsvgText(written) : std::string();
    const std::string_view svg = adapted.empty() ? written : std::string_view(adapted);
    handle_->rsvg = openHandle(svg);
    // Shapes clipped by their own outline, handed as masks at the sizes where the route says
    // so (raster_editor_files.h). (A text whose blurs are written is judged alike: only the
    // blurs' deviations differ.)
    if (text == LibrsvgText::writtenUnmasked || svg.find("clip-path") == std::string_view::npos)
        return;
    RasterRoute route = chooseRasterEngine(written);
    if (!route.masksOwnClips())
        return;
    const std::string masked = ownClipsAsMasks(svg);
    if (masked.empty())
        return;
    masked_ = std::make_unique<Handle>();
    masked_->rsvg = openHandle(masked);
    route_ = std::make_unique<RasterRoute>(std::move(route));
}

NativeDocument::~NativeDocument() = default;

PremultipliedRaster NativeDocument::draw(int width, int height) const
{
    if (width < 1 || height < 1)
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "the image has no pixels");
    PremultipliedRaster raster;
    const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (count > std::numeric_limits<std::size_t>::max() / 4)
        throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "the image is too large");
    try {
        raster.argb.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the image's pixels");
    }
    raster.width = width;
    raster.height = height;
    drawInto(raster.argb.data(), width, height, width * 4);
    return raster;
}

void NativeDocument::drawInto(std::uint32_t* pixels, int width, int height, int stride) const
{
    if (stride < width * 4 || stride % 4 != 0)
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "bad row length");
    std::memset(pixels, 0, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    cairo_surface_t* surface = librsvg().imageSurfaceCreateForData(reinterpret_cast<unsigned char*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    if (librsvg().surfaceStatus(surface) != CAIRO_STATUS_SUCCESS) {
        const cairo_status_t status = librsvg().surfaceStatus(surface);
        librsvg().surfaceDestroy(surface);
        throw NativeRasterError(status == CAIRO_STATUS_NO_MEMORY ? NativeRasterError::Kind::outOfMemory
                                                                 : NativeRasterError::Kind::drawFailed,
                                librsvg().statusToString(status));
    }
    cairo_t* cr = librsvg().create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const Handle& handle = masked_ && route_->masksOwnClipsAt(width, height) ? *masked_ : *handle_;
    const gboolean drawn = librsvg().handleRenderDocument(handle.rsvg, cr, &viewport, &error);
    const cairo_status_t status = librsvg().status(cr);
    librsvg().destroy(cr);
    librsvg().surfaceFinish(surface);
    librsvg().surfaceDestroy(surface);
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw NativeRasterError(NativeRasterError::Kind::outOfMemory, takeMessage(error, "cairo ran out of memory"));
    if (!drawn)
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, takeMessage(error, "librsvg refused it"));
    if (error)
        librsvg().errorFree(error);
}

} // namespace norv

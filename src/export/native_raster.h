#pragma once
// SVG drawn by librsvg in this process: the document read from its bytes alone (no base
// file, so nothing outside the text is ever loaded; data: images still draw) and drawn
// into premultiplied ARGB pixels at an exact size. This is what a raster worker process
// runs (raster_worker.h); the application never calls it in its own process.
#include "base/error_text.h"
#include "export/bitmap.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

struct RasterRoute;

// Why a native raster was not made.
class NativeRasterError : public std::exception, public DescribedError {
public:
    enum class Kind : std::uint8_t {
        unreadable,   // librsvg could not read the document
        drawFailed,   // it read it but could not draw it
        outOfMemory,  // the pixels or the drawing did not fit in the renderer's memory
        crashed,      // the renderer process died while drawing
        exceededTime, // the renderer used more than its processor time or did not answer
        unavailable,  // no renderer process could be started or spoken to
    };

    NativeRasterError(Kind kind, std::string detail);
    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    // "The image renderer could not read this document: …" and the like.
    std::string description() const { return text_; }
    std::string userText() const override { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Kind kind_;
    std::string detail_;
    std::string text_;
};

// Pixels as cairo draws them, held elsewhere (a worker's shared memory): 32-bit ARGB words
// in the machine's byte order, colour premultiplied by alpha, rows packed top to bottom.
struct PremultipliedView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint32_t* argb = nullptr;

    // 8-bit RGBA with straight alpha, as the export writers take it.
    Bitmap toBitmap() const;
    // The same into `out`, reusing its memory.
    void toBitmap(Bitmap& out) const;
    // Row y as width × 4 bytes of straight RGBA into `rgba`.
    void straightRow(std::int32_t y, std::uint8_t* rgba) const;
};

// Pixels as cairo draws them, owned.
struct PremultipliedRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> argb;

    PremultipliedView view() const { return {width, height, argb.data()}; }
    // 8-bit RGBA with straight alpha, as the export writers take it.
    Bitmap toBitmap() const { return view().toBitmap(); }
};

// What a text handed to librsvg is: the document as opened, whose even blurs under turns
// the router finds and writes for librsvg's axes (raster_turned_blurs.h), or a text already
// written so by a caller that judged its route (librsvgText with the route's turned blurs);
// `writtenUnmasked` when that route also hands librsvg no shape clipped by its own outline as
// a mask (RasterRoute::masksOwnClips), so that nothing is left to judge here.
enum class LibrsvgText : std::uint8_t { asOpened, written, writtenUnmasked };

class NativeDocument {
public:
    // Opens librsvg now instead of at the first document (a worker does this while it waits
    // for its first request); throws NativeRasterError (unavailable).
    static void loadRenderer();

    // Reads the document from its bytes with no base location; throws NativeRasterError
    // (unreadable).
    explicit NativeDocument(std::string_view svg, LibrsvgText text = LibrsvgText::asOpened);
    ~NativeDocument();
    NativeDocument(const NativeDocument&) = delete;
    NativeDocument& operator=(const NativeDocument&) = delete;

    // The whole document fitted into width × height pixels (its view box placed by its
    // preserveAspectRatio), on transparency. Throws NativeRasterError: outOfMemory when the
    // pixels cannot be had, drawFailed for librsvg's own refusal.
    PremultipliedRaster draw(int width, int height) const;
    // The same into pixels the caller holds: `stride` bytes a row, cleared first.
    void drawInto(std::uint32_t* pixels, int width, int height, int stride) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    // The document with its shapes clipped by their own outline masked instead, and the route
    // that says at which sizes librsvg draws that (none when nothing is so clipped).
    std::unique_ptr<Handle> masked_;
    std::unique_ptr<RasterRoute> route_;
};

} // namespace norv

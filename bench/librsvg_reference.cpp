// The plain parallel librsvg reference of the batch export benchmark: what a script around
// librsvg does with no application around it. N processes take the SVG files of a folder
// one after another from a shared counter; each reads a file, has librsvg draw it at the
// width asked for (its height by the drawing's aspect, rounded up as the export planner
// rounds), deflates it and writes the PNG straight to its name in the output folder (no
// temporary, no sync, no folder per file).
//
//   norv_librsvg_reference IN OUT [--width 256] [--processes N]
//
// It writes with cairo's own PNG writer, as rsvg-convert does (libpng's defaults), and
// links nothing else. Built again as norv_librsvg_reference_encoder, it deflates with the
// application's PNG encoder instead, so that it differs from the application only in what
// lies around the drawing. Prints one line of JSON: files, written, seconds.
#if defined(NORV_REFERENCE_OUR_ENCODER)
#include "export/bitmap.h"
#include "export/image_writer.h"
#include "export/native_raster.h"
#endif

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path in, out;
    int width = 256;
    int processes = 8;
};

// The drawing's size at `width`: its view box's aspect, else its width and height, else square.
void pixelSize(RsvgHandle* handle, int width, int& w, int& h)
{
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lw, &hasHeight, &lh, &hasViewBox, &box);
    double aspect = 1;
    if (hasViewBox && box.width > 0 && box.height > 0)
        aspect = box.height / box.width;
    else if (hasWidth && hasHeight && lw.length > 0 && lh.length > 0)
        aspect = lh.length / lw.length;
    w = width;
    h = std::max(1, static_cast<int>(std::ceil(width * aspect)));
}

#if defined(NORV_REFERENCE_OUR_ENCODER)
bool writePNG(cairo_surface_t* surface, int w, int h, const fs::path& target)
{
    cairo_surface_flush(surface);
    const auto* argb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    norv::Bitmap image(w, h);
    for (int y = 0; y < h; ++y) // one row at a time: a row of the surface may be padded
        norv::PremultipliedView{w, 1, argb + static_cast<std::ptrdiff_t>(y) * stride}.straightRow(0, image.pixel(0, y));
    const std::vector<std::uint8_t> png = norv::PNGWriter::encode(image);
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && ok;
}
#else
bool writePNG(cairo_surface_t* surface, int, int, const fs::path& target)
{
    return cairo_surface_write_to_png(surface, target.c_str()) == CAIRO_STATUS_SUCCESS;
}
#endif

bool render(const fs::path& source, const fs::path& target, const Options& options)
{
    std::ifstream in(source, std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        g_clear_error(&error);
        return false;
    }
    int w = 0, h = 0;
    pixelSize(handle, options.width, w, h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    g_clear_error(&error);
    cairo_destroy(cr);
    if (ok)
        ok = writePNG(surface, w, h, target);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--width" && i + 1 < argc)
            options.width = std::atoi(argv[++i]);
        else if (arg == "--processes" && i + 1 < argc)
            options.processes = std::max(1, std::atoi(argv[++i]));
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2 || options.width < 1) {
        std::fprintf(stderr, "usage: %s IN OUT [--width W] [--processes N]\n", argv[0]);
        return 2;
    }
    options.in = positional[0];
    options.out = positional[1];
    const auto started = std::chrono::steady_clock::now();
    fs::create_directories(options.out);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(options.in))
        if (entry.path().extension() == ".svg")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    // The next file to take and the files written, shared by the processes.
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> written{0};
    };
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 1;
    auto* shared = new (memory) Shared;
    std::vector<pid_t> children;
    for (int k = 0; k < options.processes; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (std::size_t i; (i = shared->next.fetch_add(1)) < files.size();) {
                const fs::path target = options.out / files[i].filename().replace_extension(".png");
                if (render(files[i], target, options))
                    shared->written.fetch_add(1);
            }
            std::_Exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    for (const pid_t pid : children)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("{\"files\": %zu, \"written\": %zu, \"seconds\": %.4f}\n", files.size(), shared->written.load(),
                seconds);
    return 0;
}

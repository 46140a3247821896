#include "render_compare.h"

#include <librsvg/rsvg.h>
#include <png.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "base/usable_cpus.h"

extern char** environ;

namespace fs = std::filesystem;

namespace norv::test {

namespace {

// Runs a program found on PATH, no shell, output discarded; true on exit status 0.
bool runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<Pixels> readPng(const fs::path& file, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
        png_image_free(&image);
        return std::nullopt;
    }
    Pixels pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

// The size rsvg-convert gives a document before scaling it: its width and height in
// pixels; with percentages, the view box's size; otherwise the size librsvg's older API
// reports (the drawing's extent).
std::optional<std::pair<double, double>> naturalSize(RsvgHandle* handle)
{
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
        return width > 0 && height > 0 ? std::optional(std::pair(width, height)) : std::nullopt;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    if (hasViewBox && w.unit == RSVG_UNIT_PERCENT && h.unit == RSVG_UNIT_PERCENT)
        return viewBox.width > 0 && viewBox.height > 0 ? std::optional(std::pair(viewBox.width, viewBox.height))
                                                       : std::nullopt;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    RsvgDimensionData dimensions{};
    rsvg_handle_get_dimensions(handle, &dimensions);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (dimensions.width <= 0 || dimensions.height <= 0)
        return std::nullopt;
    return std::pair(double(dimensions.width), double(dimensions.height));
}

// `svg` drawn by librsvg into width x height pixels as straight RGBA; `place` readies the
// handle and the context and gives the viewport, or nullopt when there is nothing to draw.
std::optional<Pixels> drawWithLibrsvg(std::string_view svg, int width, int height,
                                      const std::function<std::optional<RsvgRectangle>(RsvgHandle*, cairo_t*)>& place)
{
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::optional<Pixels> result;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const std::optional<RsvgRectangle> viewport = place(handle, cr);
    const bool drawn = viewport && rsvg_handle_render_document(handle, cr, &*viewport, &error);
    g_clear_error(&error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Premultiplied native-endian ARGB words to straight RGBA bytes, rounded as cairo
        // rounds when it writes a PNG.
        Pixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::size_t o = 0;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x, o += 4) {
                const std::uint32_t p = row[x];
                const unsigned alpha = p >> 24;
                if (alpha == 0)
                    continue;
                const unsigned channel[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
                for (int c = 0; c < 3; ++c)
                    pixels[o + c] = static_cast<std::uint8_t>((channel[c] * 255 + alpha / 2) / alpha);
                pixels[o + 3] = static_cast<std::uint8_t>(alpha);
            }
        }
        result = std::move(pixels);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return result;
}

} // namespace

std::optional<Pixels> renderWithRsvg(std::string_view svg, int size)
{
    return renderWithRsvg(svg, size, size);
}

std::optional<Pixels> renderWithRsvg(std::string_view svg, int width, int height)
{
    return drawWithLibrsvg(svg, width, height, [&](RsvgHandle* handle, cairo_t* cr) -> std::optional<RsvgRectangle> {
        rsvg_handle_set_dpi(handle, 96); // rsvg-convert's default
        const auto natural = naturalSize(handle);
        if (!natural)
            return std::nullopt;
        cairo_scale(cr, width / natural->first, height / natural->second);
        return RsvgRectangle{0, 0, natural->first, natural->second};
    });
}

std::optional<Pixels> renderFittedWithRsvg(std::string_view svg, int size)
{
    return drawWithLibrsvg(svg, size, size, [&](RsvgHandle*, cairo_t*) {
        return std::optional(RsvgRectangle{0, 0, static_cast<double>(size), static_cast<double>(size)});
    });
}

bool rsvgConvertAvailable()
{
    return runTool({"rsvg-convert", "--version"});
}

std::optional<Pixels> renderWithRsvgConvert(std::string_view svg, int size, const fs::path& scratch)
{
    return renderWithRsvgConvert(svg, size, size, scratch);
}

std::optional<Pixels> renderWithRsvgConvert(std::string_view svg, int width, int height, const fs::path& scratch)
{
    const fs::path in = scratch / "drawing.svg", out = scratch / "drawing.png";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(svg.data(), static_cast<std::streamsize>(svg.size()));
        if (!file)
            return std::nullopt;
    }
    if (!runTool({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height), "-f", "png", "-o", out.string(), in.string()}))
        return std::nullopt;
    return readPng(out, width, height);
}

std::size_t pixelsOff(const Pixels& a, const Pixels& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        const int alphaA = a[i + 3], alphaB = b[i + 3];
        int worst = std::abs(alphaA - alphaB);
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[i + c] * alphaA / 255 - b[i + c] * alphaB / 255));
        off += worst > kPixelTolerance;
    }
    return off;
}

std::optional<Pixels> renderSupersampledWithRsvg(std::string_view svg, int size, int factor)
{
    const auto big = renderFittedWithRsvg(svg, size * factor);
    if (!big)
        return std::nullopt;
    const auto bigSize = static_cast<std::size_t>(size) * static_cast<std::size_t>(factor);
    Pixels out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0}; // premultiplied
            for (int v = 0; v < factor; ++v)
                for (int u = 0; u < factor; ++u) {
                    const auto* p = &(*big)[((static_cast<std::size_t>(y) * factor + v) * bigSize +
                                             static_cast<std::size_t>(x) * factor + u) * 4];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * p[3] / 255.0;
                    sum[3] += p[3];
                }
            auto* q = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            q[3] = static_cast<std::uint8_t>(std::lround(sum[3] / (factor * factor)));
            for (int c = 0; c < 3; ++c)
                q[c] = sum[3] > 0 ? static_cast<std::uint8_t>(std::min(255.0, std::round(sum[c] * 255 / sum[3]))) : 0;
        }
    return out;
}

std::size_t seamPixels(const Pixels& whole, const Pixels& drawn, int size)
{
    const auto n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
    if (whole.size() != n || drawn.size() != n)
        return n / 4;
    const auto alpha = [&](const Pixels& p, int x, int y) { return p[(static_cast<std::size_t>(y) * size + x) * 4 + 3]; };
    std::size_t seams = 0;
    for (int y = 1; y + 1 < size; ++y)
        for (int x = 1; x + 1 < size; ++x) {
            bool covered = true;
            for (int v = -1; v <= 1 && covered; ++v)
                for (int u = -1; u <= 1 && covered; ++u)
                    covered = alpha(whole, x + u, y + v) == 255;
            seams += covered && alpha(drawn, x, y) < 253;
        }
    return seams;
}

void parallelFor(std::size_t count, const std::function<void(std::size_t, int)>& body)
{
    const int threads = std::clamp(usableCpuCount() / 2, 1, 4);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::size_t i = next++; i < count; i = next++)
                body(i, t);
        });
    for (std::thread& t : pool)
        t.join();
}

std::vector<std::string> iconFailures(const std::vector<fs::path>& icons,
                                      const std::function<std::string(std::size_t, int)>& check)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    parallelFor(icons.size(), [&](std::size_t i, int worker) {
        const std::string message = check(i, worker);
        if (!message.empty()) {
            std::lock_guard lock(mutex);
            failures.push_back(icons[i].string() + ":" + message);
        }
    });
    std::sort(failures.begin(), failures.end());
    return failures;
}

} // namespace norv::test

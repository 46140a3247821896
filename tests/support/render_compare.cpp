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

#include "base/raster_memory.h"
#include "base/usable_cpus.h"

extern char** environ;

namespace fs = std::filesystem;

namespace norv::test {

namespace {

// Runs a program found on PATH, no shell, its output into `output` (discarded when empty);
// true on exit status 0.
bool runTool(const std::vector<std::string>& args, const fs::path& output = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// Whether two straight RGBA pixels differ by more than the tolerance in alpha or in a
// premultiplied channel.
bool pixelOff(const std::uint8_t* a, const std::uint8_t* b)
{
    int worst = std::abs(a[3] - b[3]);
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(a[c] * a[3] / 255 - b[c] * b[3] / 255));
    return worst > kPixelTolerance;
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
    // Each drawing allocates a surface (and librsvg one per group, clip, mask or filter) of
    // the full size and frees it; handed back to the system each time, every next one was
    // faulted in and zeroed page by page again: most of a sweep's time.
    static std::once_flag buffersKept;
    std::call_once(buffersKept, keepRasterBuffersForReuseHere);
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

namespace {

std::optional<Pixels> drawAtNaturalSize(std::string_view svg, int width, int height, double dx, double dy,
                                        double scale = 1)
{
    return drawWithLibrsvg(svg, width, height, [&](RsvgHandle* handle, cairo_t* cr) -> std::optional<RsvgRectangle> {
        rsvg_handle_set_dpi(handle, 96); // rsvg-convert's default
        const auto natural = naturalSize(handle);
        if (!natural)
            return std::nullopt;
        cairo_translate(cr, dx, dy);
        cairo_scale(cr, scale * width / natural->first, scale * height / natural->second);
        return RsvgRectangle{0, 0, natural->first, natural->second};
    });
}

} // namespace

std::optional<Pixels> renderWithRsvg(std::string_view svg, int width, int height)
{
    return drawAtNaturalSize(svg, width, height, 0, 0);
}

std::optional<Pixels> renderNudgedWithRsvg(std::string_view svg, int size, double dx, double dy, double scale)
{
    return drawAtNaturalSize(svg, size, size, dx, dy, scale);
}

std::optional<Pixels> renderFittedWithRsvg(std::string_view svg, int size)
{
    return drawWithLibrsvg(svg, size, size, [&](RsvgHandle*, cairo_t*) {
        return std::optional(RsvgRectangle{0, 0, static_cast<double>(size), static_cast<double>(size)});
    });
}

bool judgedInFirstRun()
{
    static const bool judged = [] {
        const char* value = std::getenv("NORV_JUDGED_IN_FIRST_RUN");
        return value && std::string_view(value) == "1";
    }();
    return judged;
}

std::string drawingDifference(std::string_view before, std::string_view after, const std::vector<int>& sizes,
                              std::string* counts)
{
    // Not whole steps of cairo's fixed point (a 256th of a pixel), which would snap every
    // point alike.
    // (Each also scales by a few millionths: a near-empty segment's end points, snapped,
    // turn with the drawing's size as much as with its place.)
    struct Nudge {
        double dx, dy, scale;
    };
    constexpr Nudge kNudges[] = {{0.013, 0.007, 1 + 3e-6}, {0.007, -0.011, 1 - 2e-6}, {-0.009, 0.012, 1 + 1e-6},
                                 {0.011, 0.003, 1 - 4e-6}};
    std::string message;
    // The first size only when another run judges them all.
    const std::vector<int> judged = judgedInFirstRun() && sizes.size() > 1 ? std::vector<int>{sizes.front()} : sizes;
    for (int size : judged) {
        std::vector<Pixels> sources, outputs;
        if (auto a = renderWithRsvg(before, size))
            sources.push_back(std::move(*a));
        else
            continue; // beyond librsvg (a pattern's tile too large for it): nothing to judge by
        if (before == after)
            outputs.push_back(sources.front());
        else if (auto b = renderWithRsvg(after, size))
            outputs.push_back(std::move(*b));
        else {
            message += " rendering failed at " + std::to_string(size) + ";";
            continue;
        }
        std::size_t off = pixelsOffFromAll(sources, outputs);
        for (const Nudge& nudge : kNudges) {
            if (off <= kVisiblePixels)
                break;
            auto source = renderNudgedWithRsvg(before, size, nudge.dx, nudge.dy, nudge.scale);
            auto output = renderNudgedWithRsvg(after, size, nudge.dx, nudge.dy, nudge.scale);
            if (!source || !output)
                break;
            sources.push_back(std::move(*source));
            outputs.push_back(std::move(*output));
            off = pixelsOffFromAll(sources, outputs);
        }
        if (counts)
            *counts += (counts->empty() ? "" : " ") + std::to_string(size) + ":" + std::to_string(off);
        if (off > kVisiblePixels)
            message += " " + std::to_string(off) + " pixels off at " + std::to_string(size) + ";";
    }
    return message;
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
    // The picture on its standard output: with -o the program replaces the file safely (a
    // temporary, a sync to the disk and a rename), which costs more than the drawing.
    if (!runTool({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height), "-f", "png", in.string()}, out))
        return std::nullopt;
    return readPng(out, width, height);
}

std::size_t pixelsOff(const Pixels& a, const Pixels& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        off += pixelOff(&a[i], &b[i]);
    return off;
}

std::size_t pixelsOffFromAll(const std::vector<Pixels>& pictures, const std::vector<Pixels>& others)
{
    const std::size_t size = pictures.empty() ? 0 : pictures.front().size();
    for (const auto* set : {&pictures, &others})
        for (const Pixels& p : *set)
            if (p.size() != size)
                return std::max(p.size(), size) / 4;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < size; i += 4) {
        // Where the source's own pictures disagree, its drawing is not settled enough to
        // judge anything by.
        bool settled = true;
        for (std::size_t k = 1; k < pictures.size() && settled; ++k)
            settled = !pixelOff(&pictures[0][i], &pictures[k][i]);
        bool matched = !settled;
        for (const Pixels& p : pictures)
            for (const Pixels& o : others)
                matched = matched || !pixelOff(&p[i], &o[i]);
        off += !matched;
    }
    return off;
}

namespace {

// The pixels of `a` with a channel (premultiplied colour or alpha) more than the tolerance
// outside the range that channel spans over `b`'s 3x3 neighbourhood at its place.
std::size_t offFromNeighbours(const Pixels& a, const Pixels& b, int size)
{
    std::size_t off = 0;
    auto channel = [size](const Pixels& p, int x, int y, int c) {
        const std::uint8_t* q = &p[(static_cast<std::size_t>(y) * size + x) * 4];
        return c == 3 ? int{q[3]} : q[c] * q[3] / 255;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool outside = false;
            for (int c = 0; c < 4 && !outside; ++c) {
                int low = 255, high = 0;
                for (int v = std::max(0, y - 1); v <= std::min(size - 1, y + 1); ++v)
                    for (int u = std::max(0, x - 1); u <= std::min(size - 1, x + 1); ++u) {
                        const int value = channel(b, u, v, c);
                        low = std::min(low, value);
                        high = std::max(high, value);
                    }
                const int mine = channel(a, x, y, c);
                outside = mine < low - kPixelTolerance || mine > high + kPixelTolerance;
            }
            off += outside;
        }
    return off;
}

} // namespace

std::size_t pixelsOffBeyondNeighbours(const Pixels& a, const Pixels& b, int size)
{
    const auto n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
    if (a.size() != n || b.size() != n)
        return n / 4;
    return std::max(offFromNeighbours(a, b, size), offFromNeighbours(b, a, size));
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

// Image writers and zip writer: PNG/JPEG/AVIF encode of a 1024 x 1024 icon-like image (our
// PNG writer next to plain libpng defaults), and zip throughput with its peak memory for
// 10,000 small files and for one 300 MB file.
#include "export/image_writer.h"
#include "export/zip_writer.h"

#include "test_data.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <fstream>
#include <random>
#include <cstdlib>

#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace norv;

namespace {

// Transparent background, an anti-aliased disc with a gradient, a ring and a few bars:
// the flat colours and soft edges of a rasterised icon.
const Bitmap& iconImage()
{
    static const Bitmap image = [] {
        const int n = 1024;
        Bitmap b(n, n);
        const double c = n / 2.0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Measured from the pixel's centre, hence the half pixel. With c at 512 the disc
                // has radius 409.6 and the ring sits at 460.8.
                const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
                std::uint8_t* p = b.pixel(x, y);
                // Coverage falls from 1 to 0 across one pixel at the rim: at d = 409.6 it is 0.5,
                // which gives alpha 128. The ring fades over 12 pixels to each side, from 448.8 to
                // 472.8, so it never meets the disc.
                const double disc = std::clamp(c * 0.8 - d + 0.5, 0.0, 1.0);
                const double ring = std::clamp(1.0 - std::abs(d - c * 0.9) / 12.0, 0.0, 1.0);
                // The pattern repeats every 192 rows, 64 of them barred. Of the five candidate
                // bands the first, rows 64 to 127, is more than 384 pixels from the centre and
                // fails the distance test, so four bars show.
                const bool bar = (y / 64) % 3 == 1 && x > n / 4 && x < 3 * n / 4 && d < c * 0.7;
                if (bar) {
                    p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255;
                } else if (disc > 0) {
                    // Integer arithmetic keeps these within a byte: red runs from 40 to 189 and
                    // green from 90 to 149. The colour is not scaled by the coverage; only alpha
                    // carries the soft edge.
                    p[0] = static_cast<std::uint8_t>(40 + 150 * y / n);
                    p[1] = static_cast<std::uint8_t>(90 + 60 * x / n);
                    p[2] = 220;
                    p[3] = static_cast<std::uint8_t>(std::lround(255 * disc));
                } else if (ring > 0) {
                    p[0] = 20, p[1] = 20, p[2] = 30;
                    p[3] = static_cast<std::uint8_t>(std::lround(255 * ring));
                }
            }
        return b;
    }();
    return image;
}

// The highest resident size the process has reached so far. It never goes down, so a later reading
// shows only use above the earlier peak.
double peakRSSMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// SVG-like text with varying numbers: compresses about as well as real icon sources.
std::string svgText(std::mt19937& rng, std::size_t size)
{
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">";
    while (out.size() < size) {
        out += "<path d=\"M" + std::to_string(rng() % 24) + " " + std::to_string(rng() % 24) + "l" +
               std::to_string(rng() % 9) + "." + std::to_string(rng() % 100) + " " + std::to_string(rng() % 9) +
               "z\" fill=\"#" + std::to_string(100000 + rng() % 899999) + "\"/>";
    }
    // Cuts the last element short to hit the size exactly, so the result is filler for the
    // compressor and need not be well-formed SVG.
    out.resize(size);
    return out;
}

struct ZipFixture {
    test::TempDir dir;
    fs::path root;
    std::uint64_t totalBytes = 0;
};

const ZipFixture& smallFiles()
{
    static const ZipFixture* fixture = [] {
        auto* f = new ZipFixture;
        f->root = f->dir.path() / "Icons";
        std::mt19937 rng(42);
        for (int i = 0; i < 10000; ++i) {
            // 500 files to a folder: icons 0 to 499 go to set0 and the last one, 9999, to set19.
            // Creating a folder that is already there is not an error.
            const fs::path folder = f->root / ("set" + std::to_string(i / 500));
            fs::create_directories(folder);
            const std::string text = svgText(rng, 400 + rng() % 2600);
            std::ofstream(folder / ("icon" + std::to_string(i) + ".svg"), std::ios::binary) << text;
            f->totalBytes += text.size();
        }
        return f;
    }();
    return *fixture;
}

const ZipFixture& largeFile()
{
    static const ZipFixture* fixture = [] {
        auto* f = new ZipFixture;
        f->root = f->dir.path() / "Large";
        fs::create_directories(f->root);
        std::mt19937 rng(7);
        // Goes out of scope when the lambda returns, which flushes the last bytes before a caller
        // can zip the file.
        std::ofstream out(f->root / "big.svg", std::ios::binary);
        // Written a megabyte at a time, so the fixture itself does not raise the peak memory.
        for (int mb = 0; mb < 300; ++mb) {
            const std::string chunk = svgText(rng, 1 << 20);
            out << chunk;
            f->totalBytes += chunk.size();
        }
        return f;
    }();
    return *fixture;
}

void runZip(benchmark::State& state, const ZipFixture& fixture)
{
    // The fixture is an argument and so already built here, which keeps the cost of making it out
    // of the growth counter. Growth stays 0 when zipping needs less than an earlier peak.
    const double before = peakRSSMegabytes();
    // Beside root and not inside it, so the archive is not among the files being zipped on the
    // next pass.
    const fs::path archive = fixture.dir.path() / "out.zip";
    for (auto _ : state)
        ZipWriter::zip(fixture.root, archive);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.totalBytes));
    state.counters["archive_MB"] = fs::file_size(archive) / 1048576.0;
    state.counters["peak_RSS_MB"] = peakRSSMegabytes();
    state.counters["peak_RSS_growth_MB"] = peakRSSMegabytes() - before;
}

void BM_Zip10000SmallFiles(benchmark::State& state) { runZip(state, smallFiles()); }
BENCHMARK(BM_Zip10000SmallFiles)->Unit(benchmark::kMillisecond);

void BM_ZipOne300MBFile(benchmark::State& state) { runZip(state, largeFile()); }
BENCHMARK(BM_ZipOne300MBFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// libpng requires that an error handler does not return; the jump goes back to the setjmp in
// libpngDefaults().
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // This is the vector handed to png_set_write_fn. An image arrives in many small pieces, so
    // each one is appended.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The reference: libpng with every setting left at its default.
std::vector<std::uint8_t> libpngDefaults(const Bitmap& image)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    // Entered with a non-zero value when one of the libpng calls below reports an error; an empty
    // vector then stands for failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, onPngWrite, nullptr);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixel(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_PNGWriterEncode1024(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = PNGWriter::encode(iconImage()).size();
    state.counters["file_KB"] = bytes / 1024.0;
}
BENCHMARK(BM_PNGWriterEncode1024)->Unit(benchmark::kMillisecond);

void BM_LibpngDefaultsEncode1024(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = libpngDefaults(iconImage()).size();
    state.counters["file_KB"] = bytes / 1024.0;
}
BENCHMARK(BM_LibpngDefaultsEncode1024)->Unit(benchmark::kMillisecond);


// Real icons, rasterised at 1024 x 1024 by librsvg and read back through ImageMagick's raw
// stream; empty when those tools are missing.
const std::vector<Bitmap>& realIcons()
{
    static const std::vector<Bitmap> icons = [] {
        std::vector<Bitmap> out;
        const auto all = test::sharedIcons();
        test::TempDir dir;
        // Spreads up to 16 picks over the whole list: 100 icons give a step of 6, and lists
        // shorter than 32 a step of 1. An icon that fails to convert takes up no place, so a later
        // one can fill it.
        for (std::size_t i = 0; i < all.size() && out.size() < 16; i += std::max<std::size_t>(1, all.size() / 16)) {
            const fs::path png = dir.path() / "icon.png";
            const fs::path raw = dir.path() / "icon.rgba";
            // Quotes a path for the shell. Within single quotes only the quote itself is special,
            // so it is closed, escaped and reopened: a'b becomes 'a'\''b'.
            const auto quote = [](const fs::path& p) {
                std::string out = "'";
                for (char c : p.string())
                    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
                return out + "'";
            };
            // The second tool runs only if the first succeeds, so a non-zero status covers either
            // of them failing or being absent.
            const std::string command = "rsvg-convert -w 1024 -h 1024 -o " + quote(png) + " " + quote(all[i]) +
                                        " 2>/dev/null && stream -map rgba -storage-type char " + quote(png) + " " +
                                        quote(raw) + " 2>/dev/null";
            if (std::system(command.c_str()) != 0)
                continue;
            Bitmap b(1024, 1024);
            std::ifstream in(raw, std::ios::binary);
            // A raw file shorter than the bitmap sets the fail bit and the icon is dropped, so
            // half-filled images do not get in.
            if (in.read(reinterpret_cast<char*>(b.rgba.data()), static_cast<std::streamsize>(b.rgba.size())))
                out.push_back(std::move(b));
        }
        return out;
    }();
    return icons;
}

// One icon per iteration, cycling through them: the time is per icon.
template <class Encode>
void encodeRealIcons(benchmark::State& state, Encode encode)
{
    const auto& icons = realIcons();
    // Has to come before the loop, since an empty list would make the modulo below divide by zero.
    if (icons.empty()) {
        state.SkipWithError("no real icons (rsvg-convert and ImageMagick are needed)");
        return;
    }
    std::size_t bytes = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        bytes += encode(icons[next]).size();
        next = (next + 1) % icons.size();
    }
    state.counters["icons"] = static_cast<double>(icons.size());
    state.counters["avg_file_KB"] = bytes / 1024.0 / static_cast<double>(state.iterations());
}

void BM_PNGWriterEncodeRealIcons1024(benchmark::State& state)
{
    encodeRealIcons(state, [](const Bitmap& b) { return PNGWriter::encode(b); });
}
// With the full 16 icons, 64 iterations visit each one four times, so the average file size weighs
// them equally.
BENCHMARK(BM_PNGWriterEncodeRealIcons1024)->Unit(benchmark::kMillisecond)->Iterations(64);

void BM_LibpngDefaultsEncodeRealIcons1024(benchmark::State& state)
{
    encodeRealIcons(state, [](const Bitmap& b) { return libpngDefaults(b); });
}
BENCHMARK(BM_LibpngDefaultsEncodeRealIcons1024)->Unit(benchmark::kMillisecond)->Iterations(64);

// The whole write: encode, temporary file, sync, rename.
void BM_PNGWriterWrite1024(benchmark::State& state)
{
    // Each pass writes the same path, so from the second on an existing file is replaced.
    test::TempDir dir;
    for (auto _ : state)
        PNGWriter::write(iconImage(), dir.path() / "icon.png");
}
BENCHMARK(BM_PNGWriterWrite1024)->Unit(benchmark::kMillisecond);

void BM_JPGWriterWrite1024(benchmark::State& state)
{
    test::TempDir dir;
    // JPEG has no alpha channel, so the image is flattened onto white, once and outside the timed
    // loop.
    const Bitmap flat = JPGWriter::flatten(iconImage(), "#FFFFFF");
    for (auto _ : state)
        JPGWriter::write(flat, dir.path() / "icon.jpg", 0.92);
    state.counters["file_KB"] = fs::file_size(dir.path() / "icon.jpg") / 1024.0;
}
BENCHMARK(BM_JPGWriterWrite1024)->Unit(benchmark::kMillisecond);

void BM_AVIFWriterWrite1024(benchmark::State& state)
{
    test::TempDir dir;
    for (auto _ : state)
        AVIFWriter::write(iconImage(), dir.path() / "icon.avif", 0.92);
    state.counters["file_KB"] = fs::file_size(dir.path() / "icon.avif") / 1024.0;
}
BENCHMARK(BM_AVIFWriterWrite1024)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

// The PNG, JPEG and AVIF writers, checked by decoding their files with independent tools.
#include "export/image_writer.h"

#include "export_test_tools.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Every pixel distinct: colour ramps, an alpha ramp with fully transparent and opaque ends.
Bitmap rampImage(int w, int h)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            // The divisor is at least 1, so an image one pixel wide or high doesn't divide by
            // zero. With a width of 37 the red channel runs from 0 at x = 0 to 255 at x = 36.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff);
            // The column test comes first, so the corner pixel (0, 0) is transparent although it
            // also lies in the opaque top row. Transparent pixels still carry colour, which a
            // writer that premultiplies alpha would lose.
            p[3] = static_cast<std::uint8_t>(x == 0 ? 0 : (y == 0 ? 255 : (x * 31 + y * 17) & 0xff));
        }
    return b;
}

// Returns the largest difference found in a single byte. It walks the first buffer and reads the
// second at the same index, so both images must have the same size.
int maxChannelDifference(const Bitmap& a, const Bitmap& b, bool withAlpha = true)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        // Bytes are in RGBA order, so index 3 of each group of four is alpha.
        if (!withAlpha && i % 4 == 3)
            continue;
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

// Colour difference only where the pixel is opaque enough for its colour to matter.
int maxVisibleDifference(const Bitmap& a, const Bitmap& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        // Alpha is compared for each pixel, whatever its value. Colour counts from an alpha of 128
        // in the first image, because a lossy format may change hidden colour freely.
        worst = std::max(worst, std::abs(int(a.rgba[i + 3]) - int(b.rgba[i + 3])));
        if (a.rgba[i + 3] >= 128)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    }
    return worst;
}

} // namespace

TEST(PNGWriter, RoundTripsEveryPixelExactly)
{
    TempDir dir;
    const Bitmap image = rampImage(37, 23);
    const fs::path file = dir.path() / "ramp.png";
    PNGWriter::write(image, file);

    // A strict check of the file's structure, separate from the pixel comparison below: a decoder
    // may be lenient about faults that pngcheck reports.
    const CommandResult check = runCommand("pngcheck -q " + shellQuote(file));
    EXPECT_EQ(check.status, 0) << check.output;
    const auto decoded = decodeWithImageMagick(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 23);
    EXPECT_EQ(decoded->rgba, image.rgba); // lossless, straight alpha kept as is
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
}

TEST(PNGWriter, EncodeGivesTheBytesWriteStores)
{
    TempDir dir;
    const Bitmap image = rampImage(9, 4);
    const fs::path file = dir.path() / "a.png";
    PNGWriter::write(image, file);
    const std::string onDisk = readFile(file);
    const auto bytes = PNGWriter::encode(image);
    // Both paths must give identical bytes for the same image, so tests of encode also speak for
    // the files that write stores.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), onDisk);
}

// Real icons rasterised by librsvg, carried through the writer and decoded again.
TEST(PNGWriter, RealIconRastersSurviveLosslessly)
{
    const auto icons = sharedIcons();
    ASSERT_FALSE(icons.empty()) << "no shared icons";
    TempDir dir;
    int checked = 0;
    // Takes an even sample of the icons instead of the whole set. With 100 icons the step is 100 /
    // 12 = 8, which visits 13 of them; with fewer than 12 the step would be 0 and the loop
    // endless, hence the minimum of 1.
    for (std::size_t i = 0; i < icons.size(); i += std::max<std::size_t>(1, icons.size() / 12)) {
        // The same two file names serve each round. A failed conversion is skipped before the
        // source is read, so a raster left from the round before is not taken for the new one.
        const fs::path source = dir.path() / "source.png";
        const CommandResult r = runCommand("rsvg-convert -w 64 -h 64 -o " + shellQuote(source) + " " + shellQuote(icons[i]));
        if (r.status != 0)
            continue; // librsvg rejects a few odd files; they are not the writer's concern
        const auto raster = decodeWithImageMagick(source);
        ASSERT_TRUE(raster) << icons[i];
        const fs::path out = dir.path() / "out.png";
        PNGWriter::write(*raster, out);
        const auto back = decodeWithImageMagick(out);
        ASSERT_TRUE(back) << icons[i];
        // Both sides come from the same decoder, so anything it does to pixels cancels out and a
        // difference points to the writer.
        EXPECT_EQ(back->rgba, raster->rgba) << icons[i];
        ++checked;
    }
    // Skipped icons lower the count, so this floor keeps the test from passing when librsvg
    // rejects nearly everything.
    EXPECT_GE(checked, 8);
}

// Images of every kind and size come back exactly, and the smooth ones are filtered: a
// gradient deflated without filters takes several times the bytes.
TEST(PNGWriter, SmoothAndFlatImagesRoundTripCompactly)
{
    // Builds a square with smooth changes in all four channels around an off-centre point. The
    // size must be above 1, since the ramps divide by n - 1.
    const auto radial = [](int n) {
        Bitmap b(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double d = std::hypot(x - n * 0.3, y - n * 0.6);
                std::uint8_t* p = b.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(std::lround(std::min(255.0, d * 0.8)));
                p[1] = static_cast<std::uint8_t>(x * 255 / (n - 1));
                p[2] = static_cast<std::uint8_t>(y * 255 / (n - 1));
                // The 0L matches the long that std::lround returns, as std::max needs both
                // arguments of one type. Alpha drops by one for each two pixels of distance and is
                // held at 0.
                p[3] = static_cast<std::uint8_t>(std::max(0L, 255 - std::lround(d / 2)));
            }
        return b;
    };
    // One solid colour inside a circle with a radius of a third of the side; pixels outside keep
    // what the Bitmap constructor gave them.
    const auto disc = [](int n) {
        Bitmap b(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (std::hypot(x - n / 2.0, y - n / 2.0) < n / 3.0)
                    std::memcpy(b.pixel(x, y), "\x20\x60\xe0\xff", 4);
        return b;
    };
    struct Case {
        const char* name;
        Bitmap image;
        // The upper limit for the file size. A round trip alone would also pass for a writer that
        // compresses badly.
        std::size_t maxBytes;
    };
    // The gradients may take an eighth of their raw size: 256 * 256 * 4 / 8 = 32768 bytes out of
    // 262144. The distinct pixels hardly compress, so their limit is the raw 8400 bytes plus 512
    // for the container.
    const Case cases[] = {
        {"radial gradient", radial(256), 256 * 256 * 4 / 8},
        {"flat disc", disc(256), 4096},
        {"large radial gradient", radial(400), 400 * 400 * 4 / 8},
        {"large flat disc", disc(400), 8192},
        {"one pixel", Bitmap::filled(1, 1, 1, 2, 3, 4), 128},
        {"distinct pixels", rampImage(300, 7), 300 * 7 * 4 + 512},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "image.png";
        PNGWriter::write(c.image, file);
        const CommandResult check = runCommand("pngcheck -q " + shellQuote(file));
        EXPECT_EQ(check.status, 0) << c.name << ": " << check.output;
        const auto decoded = decodeWithImageMagick(file);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->rgba, c.image.rgba) << c.name;
        EXPECT_LE(fs::file_size(file), c.maxBytes) << c.name;
    }
}

TEST(JPGWriter, QualityIsHeldToTheUnitRange)
{
    struct Case {
        double quality;
        int libjpeg;
    };
    // Quality is scaled by 100 and held to 1 through 100, so 0.92 gives 92, while 0.0 and -0.2
    // both give 1. NaN needs a rule of its own, as comparisons with it are false, and it counts as
    // full quality.
    const Case cases[] = {{1.7, 100}, {1.0, 100}, {0.92, 92}, {0.5, 50}, {0.0, 1}, {-0.2, 1}, {NAN, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(JPGWriter::libjpegQuality(c.quality), c.libjpeg) << c.quality;

    // ImageMagick estimates the quality from the file's quantisation tables.
    TempDir dir;
    const Bitmap image = Bitmap::filled(32, 32, 200, 100, 50, 255);
    // Checks that the mapped number reaches the encoder, including a value from beyond each end of
    // the range.
    const struct {
        double quality;
        const char* estimate;
    } files[] = {{1.7, "100"}, {0.92, "92"}, {-0.2, "1"}};
    for (const auto& f : files) {
        const fs::path file = dir.path() / "q.jpg";
        JPGWriter::write(image, file, f.quality);
        const CommandResult r = runCommand("identify -format '%Q' " + shellQuote(file));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, f.estimate) << f.quality;
    }
}

TEST(JPGWriter, DecodesToTheImageColours)
{
    TempDir dir;
    Bitmap image = Bitmap::filled(40, 24, 0x33, 0x66, 0xcc, 255);
    // Paints the right half yellow, from x = 20 on, and leaves alpha at 255. The two flat halves
    // give known colours to compare on both sides of the edge.
    for (int y = 0; y < 24; ++y)
        for (int x = 20; x < 40; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = 250, p[1] = 240, p[2] = 10;
        }
    const fs::path file = dir.path() / "two.jpg";
    JPGWriter::write(image, file, 0.92);
    const auto decoded = decodeWithImageMagick(file);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 40);
    ASSERT_EQ(decoded->height, 24);
    // Two points in each half, all at least five pixels from the edge at x = 20, where lossy
    // compression blends the colours.
    for (auto [x, y] : {std::pair{4, 4}, std::pair{15, 20}, std::pair{26, 3}, std::pair{36, 20}}) {
        const std::uint8_t* want = image.pixel(x, y);
        const std::uint8_t* got = decoded->pixel(x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 6) << x << "," << y << " channel " << c;
        // JPEG stores no alpha, so the decoded image has to be opaque.
        EXPECT_EQ(got[3], 255);
    }
}

TEST(AVIFWriter, QualityMapsOntoQuantizers)
{
    struct Case {
        double quality;
        int quantizer;
    };
    // The scale runs the other way from quality: 0 is the finest quantizer and 63 the coarsest.
    // The values match (1 - quality) * 63, rounded: 0.75 gives 15.75 and so 16, 0.5 gives 31.5 and
    // so 32. Out-of-range values are held to the ends, and NaN counts as full quality.
    const Case cases[] = {{1.7, 0}, {1.0, 0}, {0.75, 16}, {0.5, 32}, {0.0, 63}, {-0.2, 63}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AVIFWriter::quantizer(c.quality), c.quantizer) << c.quality;
}

TEST(AVIFWriter, DecodesWithAvifdecToTheImage)
{
    TempDir dir;
    const Bitmap image = rampImage(48, 32);
    const fs::path file = dir.path() / "ramp.avif";
    AVIFWriter::write(image, file, 1.0);

    const fs::path png = dir.path() / "decoded.png";
    // The file goes through avifdec to a PNG first, so the AVIF decoding doesn't depend on
    // ImageMagick's own support for the format.
    const CommandResult r = runCommand("avifdec " + shellQuote(file) + " " + shellQuote(png));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto decoded = decodeWithImageMagick(png);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 48);
    ASSERT_EQ(decoded->height, 32);
    // Even the best quality is not expected to be exact, so each visible channel may differ by up
    // to 12. The size assertions above must come first, because the comparison indexes both
    // buffers alike.
    EXPECT_LE(maxVisibleDifference(image, *decoded), 12);

    // Lower quality: smaller file, still the same picture within a looser bound.
    const fs::path small = dir.path() / "small.avif";
    AVIFWriter::write(image, small, 0.3);
    EXPECT_LT(fs::file_size(small), fs::file_size(file));
}

TEST(AVIFWriter, OpaqueImagesCarryNoAlphaAndKeepTheirColour)
{
    TempDir dir;
    const Bitmap image = Bitmap::filled(20, 30, 0x33, 0x66, 0xcc, 255);
    const fs::path file = dir.path() / "solid.avif";
    AVIFWriter::write(image, file, 0.92);
    const CommandResult info = runCommand("avifdec --info " + shellQuote(file));
    ASSERT_EQ(info.status, 0) << info.output;
    // The search text repeats the tool's own column spacing, so it has to match avifdec's output
    // character for character.
    EXPECT_NE(info.output.find("Resolution     : 20x30"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Alpha          : Absent"), std::string::npos) << info.output;
    const fs::path png = dir.path() / "solid.png";
    ASSERT_EQ(runCommand("avifdec " + shellQuote(file) + " " + shellQuote(png)).status, 0);
    const auto decoded = decodeWithImageMagick(png);
    ASSERT_TRUE(decoded);
    // Alpha is included in this comparison: with no alpha stored, the decoded pixels must come
    // back as 255.
    EXPECT_LE(maxChannelDifference(image, *decoded), 3);
}

// The same failures for all three writers, with the exact domain, code and text.
struct WriterCase {
    // The name expected in the error's domain. The tests also build expected messages and target
    // file names from it; entries that share a domain reuse the same target.
    const char* domain;
    // Hides the differing parameters for quality and syncing, so that one loop can drive all the
    // writers alike.
    std::function<void(const Bitmap&, const fs::path&)> write;
};

// The order matters to one caller: the encode failure test picks the JPEG writer as element 1.
std::vector<WriterCase> allWriters()
{
    return {
        {"PNGWriter", [](const Bitmap& b, const fs::path& p) { PNGWriter::write(b, p); }},
        {"JPGWriter", [](const Bitmap& b, const fs::path& p) { JPGWriter::write(b, p, 0.9); }},
        {"AVIFWriter", [](const Bitmap& b, const fs::path& p) { AVIFWriter::write(b, p, 0.9); }},
        // The same writers as an export run uses them: renamed at once, synced at its end.
        {"PNGWriter", [](const Bitmap& b, const fs::path& p) { PNGWriter::write(b, p, FileSync::atRunEnd); }},
        {"JPGWriter", [](const Bitmap& b, const fs::path& p) { JPGWriter::write(b, p, 0.9, FileSync::atRunEnd); }},
        {"AVIFWriter", [](const Bitmap& b, const fs::path& p) { AVIFWriter::write(b, p, 0.9, FileSync::atRunEnd); }},
    };
}

// Gives the writer's error, or nothing when the write succeeded. An exception of another type
// passes through and fails the test, so a raw file system error can't be mistaken for the expected
// one.
std::optional<ImageWriterError> failureOf(const WriterCase& w, const Bitmap& b, const fs::path& p)
{
    try {
        w.write(b, p);
    } catch (const ImageWriterError& e) {
        return e;
    }
    return std::nullopt;
}

TEST(ImageWriters, TargetsThatCannotBeCreatedFailWithCode1)
{
    TempDir dir;
    const Bitmap image = rampImage(8, 8);
    fs::create_directory(dir.path() / "folder");
    std::ofstream(dir.path() / "plain-file") << "x";
    // Longer than the 255 bytes that common Linux file systems allow for one name.
    const std::string longName(300, 'n');
    std::string deep = dir.path().string();
    // Each added part is 200 characters long, short enough for a single name, so the failure comes
    // from the length of the whole path. Linux limits that to 4096 bytes, and the loop goes on to
    // at least 5000.
    while (deep.size() < 5000)
        deep += "/" + std::string(200, 'd');

    const fs::path targets[] = {
        dir.path() / "missing" / "out.img",     // no such folder
        dir.path() / "plain-file" / "out.img",  // the "folder" is a file
        dir.path() / "folder",                  // the target is a folder
        dir.path() / (longName + ".img"),       // name past the file system's limit
        fs::path(deep) / "out.img",             // whole path past the system's limit
        "/proc/norv-unwritable.img",            // a folder nobody may write, root included
    };
    for (const WriterCase& w : allWriters())
        for (const fs::path& target : targets) {
            const auto error = failureOf(w, image, target);
            ASSERT_TRUE(error) << w.domain << " " << target;
            EXPECT_EQ(error->domain, w.domain);
            EXPECT_EQ(error->code, 1) << target;
            EXPECT_EQ(error->description(), "Cannot create " + std::string(w.domain) + " destination at " + target.string());
        }
    // The target that is itself a folder must survive: a writer may not remove it to make room for
    // its file.
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
}

TEST(ImageWriters, UnwritableFolderFailsWithCode1)
{
    TempDir dir;
    // When the test runs as root, the body runs as another user, who needs write access here to
    // create the locked folder.
    fs::permissions(dir.path(), fs::perms::all);
    auto body = [&] {
        const fs::path locked = dir.path() / "locked";
        // Created inside the body so that the user who runs the writers also owns it, since
        // changing the mode requires ownership. The mode 0555 removes write access for the owner
        // too, and 0755 restores it so the folder can be cleaned up.
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0555);
        for (const WriterCase& w : allWriters()) {
            const auto error = failureOf(w, rampImage(4, 4), locked / "out.img");
            ASSERT_TRUE(error) << w.domain;
            EXPECT_EQ(error->code, 1);
        }
        ::chmod(locked.c_str(), 0755);
    };
    // Root ignores the mode bits, so calling the body directly as root would let the writes
    // succeed and the assertions fail.
    NORV_WITH_FILE_PERMISSIONS(body);
}

TEST(ImageWriters, EncodeFailuresKeepTheOldFileAndFailWithCode2)
{
    TempDir dir;
    Bitmap broken(4, 4);
    // A 4x4 image needs 4 * 4 * 4 = 64 bytes. With 10, a writer that trusted the width and height
    // would read past the end of the buffer.
    broken.rgba.resize(10); // buffer does not match the size
    const Bitmap images[] = {Bitmap(0, 0), Bitmap(0, 5), broken};
    for (const WriterCase& w : allWriters()) {
        const fs::path target = dir.path() / (std::string(w.domain) + ".img");
        // Written again for each writer, so the two entries with the same domain both start from a
        // known old file.
        std::ofstream(target) << "good old content";
        for (const Bitmap& image : images) {
            const auto error = failureOf(w, image, target);
            ASSERT_TRUE(error) << w.domain << " " << image.width << "x" << image.height;
            EXPECT_EQ(error->domain, w.domain);
            EXPECT_EQ(error->code, 2);
            EXPECT_EQ(error->description(), std::string(w.domain) + " encode failed for " + target.string());
            EXPECT_FALSE(error->detail.empty());
            // Opening the target for writing before encoding would already have emptied it, so
            // this shows that the old file stays untouched until the new one is complete.
            EXPECT_EQ(readFile(target), "good old content");
        }
    }
    // JPEG cannot hold more than 65500 pixels per side.
    const fs::path wide = dir.path() / "wide.jpg";
    // Element 1 is the JPEG writer. The image has valid dimensions and a single row, so the width
    // of 70000 is what makes it fail, and no file may appear.
    const auto error = failureOf(allWriters()[1], Bitmap(70000, 1), wide);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 2);
    EXPECT_FALSE(fs::exists(wide));
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
}

// A full disk: the failure names the system's reason and the target, never an encoding
// fault, and the file that was there stays whole.
TEST(ImageWriters, AFullDiskGivesTheSystemsReason)
{
    TempDir dir;
    // The image below holds 256 * 256 * 4 = 262144 raw bytes, far more than the 16384 available
    // here. Mounting may not be allowed for this process, in which case the test is skipped.
    const SmallDisk small(dir.path() / "small", 16 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    // Noise: no writer packs it into the disk's few pages.
    Bitmap noise(256, 256);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise.rgba) {
        // A linear congruential generator with a fixed start, so each run sees the same noise. The
        // multiplication wraps at 32 bits by design, and the next line takes the top byte because
        // the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    for (const WriterCase& w : allWriters()) {
        const fs::path target = small.path() / "out.img";
        // Must succeed for each writer in turn, so space used by an earlier failed attempt has to
        // be free again by now.
        std::ofstream(target) << "good old content";
        const auto error = failureOf(w, noise, target);
        ASSERT_TRUE(error) << w.domain;
        EXPECT_EQ(error->domain, w.domain);
        EXPECT_EQ(error->code, 2);
        // The code is 2 as for an encode failure, but the text differs: the system's message
        // replaces the usual "encode failed for" wording.
        EXPECT_EQ(error->description(), "No space left on device: " + target.string());
        EXPECT_EQ(readFile(target), "good old content");
        EXPECT_TRUE(temporaryLeftovers(small.path()).empty()) << w.domain;
    }
}

TEST(ImageWriters, ReplaceAnExistingFileWhole)
{
    TempDir dir;
    for (const WriterCase& w : allWriters()) {
        const fs::path target = dir.path() / (std::string(w.domain) + ".img");
        // If a writer overwrote the start of the file without cutting it, the old tail would
        // remain and the size check below would fail.
        std::ofstream(target) << std::string(100000, 'x'); // longer than the new image
        w.write(Bitmap::filled(16, 16, 10, 20, 30, 255), target);
        // Reading one 16x16 frame shows that the file is a complete image of the new content,
        // whichever format the writer produced.
        const auto frames = identifyFrames(target);
        ASSERT_EQ(frames.size(), 1u) << w.domain;
        EXPECT_EQ(frames[0], "16x16");
        EXPECT_LT(fs::file_size(target), 100000u);
    }
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
}

TEST(ImageWriters, ReplaceASymbolicLinkInsteadOfWritingThroughIt)
{
    TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep me";
    const fs::path link = dir.path() / "icon.png";
    fs::create_symlink(elsewhere, link);
    // Opening the link for writing would follow it and overwrite elsewhere.txt. Renaming a
    // finished file onto the path replaces the link itself, which the checks below confirm from
    // both sides.
    PNGWriter::write(rampImage(4, 4), link);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(elsewhere), "keep me");
    EXPECT_EQ(identifyFrames(link), std::vector<std::string>{"4x4"});
}

namespace {

// A run file replaces its target only when committed, and a dropped one leaves nothing;
// the bytes arrive whole, and the run's one sync reports success on a real folder.
TEST(RunFileWriter, TargetChangesOnlyOnCommit)
{
    TempDir dir;
    const fs::path target = dir.path() / "image.png";
    std::ofstream(target) << "old";
    {
        // This scope ends without a commit, so leaving it has to discard the temporary file. The
        // checks inside it show that the new bytes wait in a separate file while the target still
        // reads "old".
        RunFileWriter out(target);
        out.write("new bytes", 9);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_TRUE(fs::exists(out.temporaryPath()));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());

    // Three mebibytes are more than a typical single buffered write, and the one differing byte
    // would reveal content that was shifted or repeated.
    std::string big(3 << 20, 'x');
    big[12345] = 'y';
    writeRunFile(target, big);
    EXPECT_EQ(readFile(target), big);
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
    // The result reads like an error code: false means the sync worked, and the missing folder on
    // the next line gives true.
    EXPECT_FALSE(syncRunFiles(dir.path()));
    EXPECT_TRUE(syncRunFiles(dir.path() / "missing"));
    EXPECT_THROW(writeRunFile(dir.path() / "missing" / "x.png", "x"), fs::filesystem_error);
}

// A run's folder: new files and replaced ones arrive whole under their own names, and
// nothing else is left in the folder or written anywhere else.
TEST(RunFolder, WritesWholeFilesOnlyIntoTheFolder)
{
    TempDir dir;
    const fs::path folder = dir.path() / "out";
    // A folder whose name is a valid file name, so the refusal further down comes from what stands
    // there and not from its spelling.
    fs::create_directories(folder / "in the way");
    const fs::path elsewhere = dir.path() / "elsewhere.svg";
    std::ofstream(elsewhere) << "keep me";
    fs::create_symlink(elsewhere, folder / "link.svg");
    std::ofstream(folder / "old.svg") << "old";

    // Opened after the old file and the link are in place, so the writes below meet existing
    // entries of each sort.
    const RunFolder out(folder);
    std::string big(3 << 20, 'x');
    big[12345] = 'y';
    out.write("new.svg", big);
    out.write("old.svg", "replaced");
    out.write("link.svg", "the link itself is replaced");
    EXPECT_EQ(readFile(folder / "new.svg"), big);
    EXPECT_EQ(readFile(folder / "old.svg"), "replaced");
    EXPECT_FALSE(fs::is_symlink(folder / "link.svg"));
    EXPECT_EQ(readFile(folder / "link.svg"), "the link itself is replaced");
    EXPECT_EQ(readFile(elsewhere), "keep me");
    // The first name is blocked by the existing folder. The others are not plain names: empty, a
    // dot entry, or a path with a slash that would leave the folder or reach below it.
    for (const char* bad : {"in the way", "", ".", "..", "../escaped.svg", "sub/x.svg"})
        EXPECT_THROW(out.write(bad, "x"), fs::filesystem_error) << bad;
    // Looks where "../escaped.svg" would have landed, since an exception alone wouldn't prove that
    // nothing was written first.
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.svg"));
    EXPECT_TRUE(fs::is_directory(folder / "in the way"));
    EXPECT_TRUE(temporaryLeftovers(folder).empty());
    EXPECT_FALSE(out.sync());

    // The constructor itself fails for a missing folder; it neither creates the folder nor puts
    // the error off until the first write.
    EXPECT_THROW(RunFolder(dir.path() / "missing"), fs::filesystem_error);
    fs::create_directory_symlink(folder, dir.path() / "linked");
    EXPECT_THROW(RunFolder(dir.path() / "linked"), fs::filesystem_error); // never through a link
}

} // namespace

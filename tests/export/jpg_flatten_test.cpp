// Flattening transparent images onto the JPEG background, and the flattened JPEG as an
// independent decoder sees it.
#include "export/image_writer.h"

#include "export_test_tools.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Pairs a background string with the colour a fully transparent pixel must end up with. Both the
// in-memory test and the decoded JPEG test run over the same rows.
struct FlattenCase {
    const char* background;
    std::uint8_t r, g, b;
};

// Six hex digits pass with or without the hash sign, and surrounding blanks are ignored. Three
// digits are doubled, so #36c gives 33 66 cc, and the alpha of an eight-digit value is dropped.
// Anything else, such as a colour name, five digits or an empty string, falls back to white.
const FlattenCase kBackgrounds[] = {
    {"#3366cc", 0x33, 0x66, 0xcc},  {"#36c", 0x33, 0x66, 0xcc},       {"#3366cc80", 0x33, 0x66, 0xcc},
    {"3366CC", 0x33, 0x66, 0xcc},   {" #3366cc\t", 0x33, 0x66, 0xcc}, {"#000", 0, 0, 0},
    {"#FFFFFF", 255, 255, 255},     {"blue", 255, 255, 255},          {"", 255, 255, 255},
    {"#12345", 255, 255, 255},      {"##3366cc", 255, 255, 255},      {"rgb(1,2,3)", 255, 255, 255},
};

} // namespace

TEST(JPGWriterFlatten, TransparentPixelsTakeTheBackgroundColour)
{
    const Bitmap clear(16, 16);
    for (const FlattenCase& c : kBackgrounds) {
        const Bitmap flat = JPGWriter::flatten(clear, c.background);
        EXPECT_EQ(flat, Bitmap::filled(16, 16, c.r, c.g, c.b, 255)) << "'" << c.background << "'";
    }
}

TEST(JPGWriterFlatten, CompositesPartialAlphaAndKeepsOpaquePixels)
{
    Bitmap image(3, 1);
    // The middle pixel has alpha 128: red becomes 255 * 128 / 255 = 128 and the blue background
    // adds 255 * 127 / 255 = 127. Output alpha is 255 throughout.
    const std::uint8_t pixels[] = {200, 100, 50, 255, /**/ 255, 0, 0, 128, /**/ 10, 20, 30, 0};
    std::copy(std::begin(pixels), std::end(pixels), image.rgba.begin());
    const Bitmap flat = JPGWriter::flatten(image, "#0000ff");
    // Opaque stays; half-covered red over blue mixes; fully transparent becomes blue.
    const std::vector<std::uint8_t> expected = {200, 100, 50, 255, 128, 0, 127, 255, 0, 0, 255, 255};
    EXPECT_EQ(flat.rgba, expected);
    EXPECT_EQ(flat.width, 3);
    EXPECT_EQ(flat.height, 1);
}

TEST(JPGWriterFlatten, InputWithoutPixelsComesBackUnchanged)
{
    Bitmap broken(2, 2);
    // A 2x2 image needs 16 bytes, so 3 bytes contradict its size. The image must come back as it
    // is, without being read past its end.
    broken.rgba.resize(3);
    EXPECT_EQ(JPGWriter::flatten(broken, "#000"), broken);
    EXPECT_EQ(JPGWriter::flatten(Bitmap(0, 0), "#000"), Bitmap(0, 0));
}

// The flatten cases end to end: transparent image, flattened, written, decoded by ImageMagick.
TEST(JPGWriterFlatten, FlattenedJPEGDecodesToTheBackground)
{
    TempDir dir;
    // A transparent frame around an opaque orange square.
    Bitmap image(24, 16);
    for (int y = 4; y < 12; ++y)
        for (int x = 8; x < 16; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = 255, p[1] = 128, p[2] = 0, p[3] = 255;
        }
    for (const FlattenCase& c : kBackgrounds) {
        const fs::path file = dir.path() / "flat.jpg";
        JPGWriter::write(JPGWriter::flatten(image, c.background), file, 0.92);
        const auto decoded = decodeWithImageMagick(file);
        ASSERT_TRUE(decoded) << c.background;
        ASSERT_EQ(decoded->width, 24);
        ASSERT_EQ(decoded->height, 16);
        // Two samples lie in the frame near opposite corners, and the third lies inside the square
        // at least three pixels from its edges, where compression would blur the colours.
        for (auto [x, y, r, g, b] : {std::tuple{1, 1, int(c.r), int(c.g), int(c.b)},
                                     std::tuple{22, 14, int(c.r), int(c.g), int(c.b)},
                                     std::tuple{11, 8, 255, 128, 0}}) {
            const std::uint8_t* p = decoded->pixel(x, y);
            // JPEG is lossy, so each channel may be off by up to 6.
            EXPECT_NEAR(p[0], r, 6) << c.background << " at " << x << "," << y;
            EXPECT_NEAR(p[1], g, 6) << c.background << " at " << x << "," << y;
            EXPECT_NEAR(p[2], b, 6) << c.background << " at " << x << "," << y;
        }
    }
}

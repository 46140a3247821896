// The ICO container: exact layout, and an independent decoder listing its sizes.
#include "export/ico_encoder.h"
#include "export/image_writer.h"

#include "export_test_tools.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Reads two bytes, low byte first, without a bounds check; callers must make sure that at + 1 lies
// inside the buffer.
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more moved up
    // 24 bits would not fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// The data is a run of one repeated byte, not a real PNG. That works because the encoder takes the
// size from the two numbers and stores the bytes as given.
ICOEncoder::Image fakeImage(std::int64_t w, std::int64_t h, std::size_t bytes, std::uint8_t fill)
{
    return {std::vector<std::uint8_t>(bytes, fill), w, h};
}

} // namespace

TEST(ICOEncoder, EmptyListIsTheBareHeader)
{
    EXPECT_EQ(ICOEncoder::encode({}), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
}

TEST(ICOEncoder, DirectoryOffsetsSizesAndDataFollowTheInputOrder)
{
    const std::vector<ICOEncoder::Image> images = {fakeImage(16, 16, 100, 0xa1), fakeImage(32, 32, 200, 0xb2),
                                                   fakeImage(48, 48, 300, 0xc3)};
    const auto ico = ICOEncoder::encode(images);
    // The header takes 6 bytes and each directory entry 16, so the data starts at 6 + 3 * 16 = 54.
    // Adding 100 and 200 bytes gives the later offsets 154 and 354, and the last 300 bytes end at
    // 654.
    ASSERT_EQ(ico.size(), 654u);
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u);
    EXPECT_EQ(le16(ico, 4), 3u);
    const std::uint32_t offsets[] = {54, 154, 354};
    // Different lengths and fill bytes per image make a swapped entry or a wrong offset visible.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t e = 6 + 16 * i;
        EXPECT_EQ(ico[e], images[i].pixelWidth);
        EXPECT_EQ(ico[e + 1], images[i].pixelHeight);
        EXPECT_EQ(ico[e + 2], 0);
        EXPECT_EQ(ico[e + 3], 0);
        EXPECT_EQ(le16(ico, e + 4), 1u);  // planes
        EXPECT_EQ(le16(ico, e + 6), 32u); // bits per pixel, whatever the PNG holds
        EXPECT_EQ(le32(ico, e + 8), images[i].pngData.size());
        EXPECT_EQ(le32(ico, e + 12), offsets[i]);
        EXPECT_TRUE(std::equal(images[i].pngData.begin(), images[i].pngData.end(), ico.begin() + offsets[i]));
    }
}

TEST(ICOEncoder, SizesFromTwoHundredFiftySixOnAreWrittenAsZero)
{
    // Each side has one byte in the entry. 255 still fits, while 300 must become 0 and not its low
    // byte, 44. Width and height are handled separately, so 300x100 gives 0 and 100.
    const struct {
        std::int64_t w, h;
        std::uint8_t bw, bh;
    } cases[] = {{256, 256, 0, 0}, {300, 100, 0, 100}, {255, 1, 255, 1}, {0, 0, 0, 0}, {100000, 16, 0, 16}};
    for (const auto& c : cases) {
        const auto ico = ICOEncoder::encode({fakeImage(c.w, c.h, 4, 0)});
        EXPECT_EQ(ico[6], c.bw) << c.w;
        EXPECT_EQ(ico[7], c.bh) << c.h;
    }
}

TEST(ICOEncoder, RefusesWhatTheFormatCannotHold)
{
    // Turns the outcome into a value: the kind of the refusal, or nothing when encoding succeeded.
    const auto kindOf = [](const std::vector<ICOEncoder::Image>& images) -> std::optional<ICOEncodeError::Kind> {
        try {
            ICOEncoder::encode(images);
        } catch (const ICOEncodeError& e) {
            EXPECT_FALSE(e.description().empty());
            return e.kind;
        }
        return std::nullopt;
    };
    EXPECT_EQ(kindOf({fakeImage(-1, 16, 4, 0)}), ICOEncodeError::Kind::negativeSize);
    EXPECT_EQ(kindOf({fakeImage(16, -16, 4, 0)}), ICOEncodeError::Kind::negativeSize);
    // The image count is a 16-bit field, so 65535 is the largest list that fits and 65536 is one
    // too many. Empty image data keeps these lists small.
    EXPECT_EQ(kindOf(std::vector<ICOEncoder::Image>(65536, fakeImage(1, 1, 0, 0))),
              ICOEncodeError::Kind::tooManyImages);
    EXPECT_EQ(kindOf(std::vector<ICOEncoder::Image>(65535, fakeImage(1, 1, 0, 0))), std::nullopt);
}

TEST(ICOEncoder, ImageMagickReadsEveryFrameWithItsPixels)
{
    TempDir dir;
    std::vector<ICOEncoder::Image> images;
    const struct {
        int size;
        std::uint8_t r, g, b;
    } frames[] = {{16, 255, 0, 0}, {32, 0, 255, 0}, {48, 0, 0, 255}, {256, 40, 80, 120}};
    for (const auto& f : frames) {
        const auto png = PNGWriter::encode(Bitmap::filled(f.size, f.size, f.r, f.g, f.b, 255));
        images.push_back({png, f.size, f.size});
    }
    const auto ico = ICOEncoder::encode(images);
    const fs::path file = dir.path() / "favicon.ico";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before ImageMagick opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(ico.data()),
                                               static_cast<std::streamsize>(ico.size()));

    EXPECT_EQ(identifyFrames(file), (std::vector<std::string>{"16x16", "32x32", "48x48", "256x256"}));
    const std::vector<Bitmap> decoded = decodeFramesWithImageMagick(file);
    ASSERT_EQ(decoded.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(decoded[i], Bitmap::filled(frames[i].size, frames[i].size, frames[i].r, frames[i].g, frames[i].b, 255));
    }
}

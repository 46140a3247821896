// The PNG writer's own deflater, read back by zlib, and its row filters against the
// filters' definitions.
#include "export/png_fast_deflate.h"

#include "render_compare.h"
#include "test_data.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace norv;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The buffer is allocated at fastZlibBound, the most the compressor may write for this input, and
// then trimmed to the size it returns, so callers can take the vector's size as the stream's
// length.
Bytes compressed(const Bytes& input)
{
    Bytes out(fastZlibBound(input.size()));
    const std::size_t size = fastZlibCompress(input.data(), input.size(), out.data());
    EXPECT_LE(size, out.size());
    out.resize(size);
    return out;
}

// The stream as zlib reads it, or a note of what zlib refused.
std::string inflated(const Bytes& stream, std::size_t expected, Bytes& out)
{
    // The 16 spare bytes let a stream that yields slightly too much still inflate, so it shows up
    // as a wrong result in the caller's comparison. They also keep the buffer from being empty
    // when nothing is expected.
    out.assign(expected + 16, 0xAA);
    // uncompress reads this as the room in the buffer and writes back the number of bytes it
    // produced, which the resize below relies on.
    uLongf size = out.size();
    const int status = uncompress(out.data(), &size, stream.data(), stream.size());
    if (status != Z_OK)
        return "zlib refused the stream: " + std::to_string(status);
    out.resize(size);
    return {};
}

Bytes randomBytes(std::size_t n, std::uint32_t seed)
{
    // The standard fixes the sequence mt19937 gives for a seed, so an input that fails comes back
    // the same on the next run.
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

// Rows of an icon-like picture: transparent margins, a flat disc, soft edges.
Bytes discRows(int size)
{
    Bytes rows;
    for (int y = 0; y < size; ++y) {
        // Each row opens with filter type 0 (none), as a PNG's raw rows do, which makes a row 1 +
        // 4 * size bytes long: 1025 for a size of 256.
        rows.push_back(0);
        for (int x = 0; x < size; ++x) {
            // Signed distance from the edge of a disc with a radius of a third of the picture.
            // Inside it alpha is 255 and from one pixel outside it is 0. Between them it falls
            // off, so d = 0.25 gives 0.75 * 255, cut to 191.
            const double d = std::hypot(x - size / 2.0, y - size / 2.0) - size / 3.0;
            const auto alpha = static_cast<std::uint8_t>(d <= 0 ? 255 : d >= 1 ? 0 : (1 - d) * 255);
            // Pixels without alpha get zero colour too, so the margins become long runs of zero
            // bytes.
            const std::uint8_t px[4] = {alpha ? std::uint8_t(0x20) : std::uint8_t(0),
                                        alpha ? std::uint8_t(0x60) : std::uint8_t(0),
                                        alpha ? std::uint8_t(0xe0) : std::uint8_t(0), alpha};
            rows.insert(rows.end(), px, px + 4);
        }
    }
    return rows;
}

} // namespace

TEST(FastZlib, EveryKindOfInputInflatesToItself)
{
    // Deflate can reach back 32768 bytes at most. The first copy lies exactly that far from its
    // source and may be sent as a match. The second lies one byte further, where a match would be
    // invalid.
    Bytes farRepeat = randomBytes(40000, 7); // the same 300 bytes 32768 and 32769 places back
    std::memcpy(farRepeat.data() + 32768 + 100, farRepeat.data() + 100, 300);
    std::memcpy(farRepeat.data() + 32769 + 500, farRepeat.data() + 500, 300);
    // A byte is set every 4099 places, which leaves zero runs of 4098 bytes, far longer than the
    // 258 bytes one match can cover.
    Bytes acrossBlocks(2600 * 1024, 0); // runs reaching past the first blocks' ends
    for (std::size_t i = 0; i < acrossBlocks.size(); i += 4099)
        acrossBlocks[i] = static_cast<std::uint8_t>(i);
    Bytes colour;
    for (int i = 0; i < 70000; ++i)
        colour.insert(colour.end(), {0x20, 0x60, 0xe0, 0xff});
    // Each round adds nine bytes, the last one picked by the length so far. As 9 and 23 share no
    // factor, the letter runs through all 23 values and the text repeats every 207 bytes.
    Bytes text;
    while (text.size() < 100000)
        text.insert(text.end(), {'r', 'o', 'w', 's', ' ', 'o', 'f', ' ', std::uint8_t('a' + text.size() % 23)});
    // Each 1000 bytes start with 600 zeros and keep 400 random bytes, so the compressor has to
    // switch between long matches and plain literals.
    Bytes mixed = randomBytes(300000, 11);
    for (std::size_t i = 0; i < mixed.size(); i += 1000)
        std::fill_n(mixed.begin() + static_cast<std::ptrdiff_t>(i), std::min<std::size_t>(600, mixed.size() - i), 0);
    // Symbol counts growing as Fibonacci's numbers: their Huffman code is deeper than the
    // fifteen bits deflate allows, so the lengths must be limited.
    Bytes skewed;
    {
        // The loop step moves (a, b) to (b, a + b), so the symbols occur 1, 1, 2, 3, 5 and so on
        // times, up to 121393 for the 26th.
        std::uint64_t a = 1, b = 1;
        for (int symbol = 1; symbol <= 26; ++symbol, b = a + b, a = b - a)
            skewed.insert(skewed.end(), a, static_cast<std::uint8_t>(symbol * 9));
        // Left in order, the equal bytes would form runs and go out mostly as matches. Shuffling
        // keeps them as literals, so that the skewed counts reach the Huffman code.
        std::shuffle(skewed.begin(), skewed.end(), std::mt19937(13));
    }
    // 259 zeros can be sent as one literal and one match of 258, deflate's longest, while 260
    // leave a byte over. Empty input must still give a complete zlib stream.
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"skewed symbol counts", skewed},
        {"nothing", {}},
        {"one byte", {42}},
        {"three zeros", {0, 0, 0}},
        {"259 zeros", Bytes(259, 0)},
        {"260 zeros", Bytes(260, 0)},
        {"random bytes", randomBytes(300000, 3)},
        {"a repeat at the window's edge and past it", farRepeat},
        {"sparse bytes across blocks", acrossBlocks},
        {"one colour", colour},
        {"text", text},
        {"random stretches between zero runs", mixed},
        {"a disc's rows", discRows(256)},
        {"a large disc's rows", discRows(1000)},
    };
    for (const auto& c : cases) {
        const Bytes stream = compressed(c.input);
        Bytes back;
        const std::string refused = inflated(stream, c.input.size(), back);
        EXPECT_EQ(refused, "") << c.name;
        EXPECT_EQ(back, c.input) << c.name;
        EXPECT_LE(stream.size(), fastZlibBound(c.input.size())) << c.name;
    }
}

namespace {

// Whether `lengths` make a complete prefix code (their shares sum to one exactly) of at
// most `limit` bits, with a length for every symbol that occurs.
std::string codeProblem(const std::vector<std::uint32_t>& freq, const std::vector<std::uint8_t>& lengths, int limit)
{
    // The sum is kept in units of 1/2^limit to stay in whole numbers. With a limit of 7, lengths
    // 1, 2 and 2 add 64 + 32 + 32 = 128, a complete code.
    std::uint64_t sum = 0;
    for (std::size_t s = 0; s < freq.size(); ++s) {
        // This has to come before the shift below, whose count would be negative for a length over
        // the limit.
        if (lengths[s] > limit)
            return "symbol " + std::to_string(s) + " has " + std::to_string(lengths[s]) + " bits";
        if (freq[s] != 0 && lengths[s] == 0)
            return "symbol " + std::to_string(s) + " has no code";
        // A symbol that never occurs may have a length too, and it counts here. The cases with one
        // symbol or none depend on that, since a single one-bit code fills only half of the code
        // space.
        if (lengths[s] != 0)
            sum += std::uint64_t{1} << (limit - lengths[s]);
    }
    if (sum != std::uint64_t{1} << limit)
        return "shares sum to " + std::to_string(sum) + "/" + std::to_string(std::uint64_t{1} << limit);
    return {};
}

} // namespace

TEST(HuffmanCodeLengths, AreCompleteAndWithinTheLimit)
{
    // 19 and 286 are the sizes of deflate's code length and literal/length alphabets. Nineteen
    // Fibonacci counts would make an unlimited code 18 bits deep, and 286 equal counts cannot
    // share one length because 286 is no power of two.
    const struct {
        const char* name;
        std::vector<std::uint32_t> freq;
        int limit;
    } cases[] = {
        // The lengths of a flag's code, as sent: deeper than seven bits before the limit.
        {"code lengths of a flag's raster",
         {56, 1, 1, 1, 4, 2, 7, 19, 44, 68, 53, 0, 0, 0, 0, 0, 8, 6, 0},
         7},
        {"one symbol", {0, 0, 9, 0}, 15},
        {"none", {0, 0, 0}, 7},
        {"two", {1, 1000000}, 15},
        {"Fibonacci counts", {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181}, 7},
        {"equal counts", std::vector<std::uint32_t>(286, 5), 15},
    };
    for (const auto& c : cases) {
        // Starting from 0xff makes any entry the function leaves unwritten fail the limit check.
        std::vector<std::uint8_t> lengths(c.freq.size(), 0xff);
        huffmanCodeLengths(c.freq.data(), static_cast<int>(c.freq.size()), c.limit, lengths.data());
        EXPECT_EQ(codeProblem(c.freq, lengths, c.limit), "") << c.name;
    }
    std::mt19937 random(23);
    for (int round = 0; round < 20000; ++round) {
        const int count = 2 + static_cast<int>(random() % 285);
        const int limit = round % 2 ? 15 : 7;
        std::vector<std::uint32_t> freq(static_cast<std::size_t>(count));
        const int shift = static_cast<int>(random() % 20);
        // About a third of the counts are zero, and the varying shifts spread the others over many
        // magnitudes, which drives the codes deep enough to need limiting.
        for (auto& f : freq)
            f = random() % 3 == 0 ? 0 : (static_cast<std::uint32_t>(random()) >> (12 + random() % 20)) >> (shift % 8);
        // Seven bits offer only 128 codes, too few for the larger alphabets, so these rounds are
        // cut to the 19 symbols of the code length alphabet.
        if (limit == 7 && count > 19)
            freq.resize(19);
        std::vector<std::uint8_t> lengths(freq.size());
        huffmanCodeLengths(freq.data(), static_cast<int>(freq.size()), limit, lengths.data());
        const std::string problem = codeProblem(freq, lengths, limit);
        ASSERT_EQ(problem, "") << "round " << round;
    }
}

// Many small inputs of every skew: their Huffman codes (and the code that sends their code
// lengths, whose own lengths are limited to seven bits) come out full and readable.
TEST(FastZlib, CodesOfEverySkewAreReadable)
{
    std::mt19937 random(17);
    int refused = 0, wrong = 0;
    for (int round = 0; round < 500; ++round) {
        const int symbols = 2 + static_cast<int>(random() % 255);
        // The exponent runs from 0 to 2.99. At 0 the weights differ only by their random factor;
        // at 2.99 that factor aside, the second symbol weighs about an eighth of the first.
        const double exponent = static_cast<double>(random() % 300) / 100.0;
        std::vector<double> weights;
        for (int k = 0; k < symbols; ++k)
            weights.push_back(std::pow(k + 1.0, -exponent) * (1 + static_cast<double>(random() % 100) / 50.0));
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        Bytes input(40 + random() % 20000);
        for (auto& b : input)
            b = static_cast<std::uint8_t>(pick(random));
        Bytes back;
        if (!inflated(compressed(input), input.size(), back).empty())
            ++refused;
        else if (back != input)
            ++wrong;
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(wrong, 0);
}

// Icons drawn by librsvg pack within a few per cent of a general deflater's fastest level:
// remembering every place inside a match matters (forgetting them costs about a seventh).
TEST(FastZlib, IconRastersPackAboutAsTightlyAsAGeneralDeflater)
{
    const auto icons = test::sharedIcons();
    ASSERT_FALSE(icons.empty()) << "no shared icons";
    libdeflate_compressor* general = libdeflate_alloc_compressor(1);
    ASSERT_NE(general, nullptr);
    std::size_t ours = 0, theirs = 0;
    int drawn = 0;
    // The step samples the icons evenly: 1000 of them give a step of 25 and 40 samples. The lower
    // bound of 1 keeps the loop moving when there are fewer than 40.
    for (std::size_t i = 0; i < icons.size(); i += std::max<std::size_t>(1, icons.size() / 40)) {
        const auto pixels = test::renderWithRsvg(test::readFile(icons[i]), 256);
        if (!pixels)
            continue;
        Bytes rows;
        for (std::size_t y = 0; y < 256; ++y) {
            rows.push_back(0);
            rows.insert(rows.end(), pixels->begin() + static_cast<std::ptrdiff_t>(y * 1024),
                        pixels->begin() + static_cast<std::ptrdiff_t>(y * 1024 + 1024));
        }
        const Bytes stream = compressed(rows);
        Bytes back;
        EXPECT_EQ(inflated(stream, rows.size(), back), "") << icons[i];
        EXPECT_EQ(back, rows) << icons[i];
        Bytes other(libdeflate_zlib_compress_bound(general, rows.size()));
        theirs += libdeflate_zlib_compress(general, rows.data(), rows.size(), other.data(), other.size());
        ours += stream.size();
        ++drawn;
    }
    // Freed before the assertion below, which returns from the test when it fails.
    libdeflate_free_compressor(general);
    ASSERT_GE(drawn, 30);
    // The limit holds for the totals, so a single icon may pack worse than this as long as others
    // make up for it.
    EXPECT_LE(static_cast<double>(ours), 1.04 * static_cast<double>(theirs)) << ours << " against " << theirs;
}

namespace {

int paethOf(int a, int b, int c)
{
    // Ties go to a, then b, then c, and the order matters for matching the format. With a = 0, b =
    // 15 and c = 10, p is 5, pa and pc are both 5, and a is chosen.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filters as the format defines them, each row's chosen by the smallest sum of its
// bytes read as signed, the first on a tie.
Bytes filteredByDefinition(const Bytes& unfiltered, int width, int height)
{
    const std::size_t row = static_cast<std::size_t>(width) * 4, stride = row + 1;
    Bytes out = unfiltered;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* cur = unfiltered.data() + static_cast<std::size_t>(y) * stride + 1;
        // Neighbours left of the first pixel or above the first row read as zero. The bytes come
        // from the unfiltered input, never from out, because the filters predict from raw values.
        const auto at = [&](int dy, std::size_t i, std::size_t back) -> int {
            if (i < back || y + dy < 0)
                return 0;
            return unfiltered[static_cast<std::size_t>(y + dy) * stride + 1 + i - back];
        };
        std::array<Bytes, 5> candidates;
        std::array<long, 5> sums{};
        for (std::size_t i = 0; i < row; ++i) {
            const int a = at(0, i, 4), b = at(-1, i, 0), c = at(-1, i, 4);
            // The position in this array is the filter's type number in the format (none, sub, up,
            // average, Paeth), and the winning index is written as the row's first byte.
            const int values[5] = {cur[i], cur[i] - a, cur[i] - b, cur[i] - (a + b) / 2, cur[i] - paethOf(a, b, c)};
            for (int f = 0; f < 5; ++f) {
                // Differences wrap to a byte, so -1 is stored as 255 and costs 1 in the sum, while
                // 200 costs 56.
                const auto v = static_cast<std::uint8_t>(values[f]);
                candidates[static_cast<std::size_t>(f)].push_back(v);
                sums[static_cast<std::size_t>(f)] += v < 128 ? v : 256 - v;
            }
        }
        std::size_t best = 0;
        for (std::size_t f = 1; f < 5; ++f)
            if (sums[f] < sums[best])
                best = f;
        out[static_cast<std::size_t>(y) * stride] = static_cast<std::uint8_t>(best);
        std::copy(candidates[best].begin(), candidates[best].end(), out.begin() + static_cast<std::ptrdiff_t>(y * stride + 1));
    }
    return out;
}

} // namespace

TEST(PNGFilters, EachRowGetsTheFilterItsDefinitionChooses)
{
    std::mt19937 random(5);
    // The widths include values on and around 4, 8 and 16 pixels, so code that works on groups of
    // pixels is left with tails of several lengths.
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 33, 64}) {
        const int height = 9;
        const std::size_t stride = static_cast<std::size_t>(width) * 4 + 1;
        // Rows that favour each filter in turn: noise, flat colour, a copy of the row
        // above, ramps across and down, and soft diagonal edges.
        Bytes rows(stride * static_cast<std::size_t>(height), 0);
        // With nine rows and six kinds, rows 6 to 8 repeat the first three. The copying kind first
        // comes at row 2, so it has a row above it.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x) {
                std::uint8_t& v = rows[static_cast<std::size_t>(y) * stride + 1 + static_cast<std::size_t>(x)];
                switch (y % 6) {
                case 0: v = static_cast<std::uint8_t>(random()); break;
                case 1: v = static_cast<std::uint8_t>(0x40 + x % 4); break;
                case 2: v = rows[static_cast<std::size_t>(y - 1) * stride + 1 + static_cast<std::size_t>(x)]; break;
                case 3: v = static_cast<std::uint8_t>(x * 3 + y); break;
                case 4: v = static_cast<std::uint8_t>(y * 40 + (x % 4) * 9); break;
                default: v = static_cast<std::uint8_t>(std::max(0, 255 - 60 * std::abs(x / 4 - y)) + random() % 3); break;
                }
            }
        // filterPNGRows works in place, so it gets a copy and the raw rows stay available for the
        // reference.
        Bytes ours = rows;
        filterPNGRows(ours.data(), width, height);
        EXPECT_EQ(ours, filteredByDefinition(rows, width, height)) << "width " << width;
    }
}

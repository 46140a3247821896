// The PNG writer's own deflater against zlib: an input built from the fuzz bytes is
// compressed, the stream stays within its bound, and zlib inflates it back to the same
// bytes. The first byte picks the input's kind (its top bit lets it grow past a deflate
// block of a mebibyte; most inputs stay small, so that many run), the rest drive it: the
// bytes as they are,
// runs, rows of a rasterised shape (transparent margins, a flat body, soft edges, as icons
// come out of the renderer), text of a skewed alphabet, and copies of a piece at chosen
// distances (near the window's edge and past it) with changes between them. A last kind
// gives the Huffman length builder frequencies read from the bytes and checks its code is
// complete and within its limit.
#include "export/png_fast_deflate.h"
#include "fuzz_support.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace norv;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads the fuzz bytes in order; zeros once they run out, so every input is a whole recipe.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t number(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | byte();
        return v;
    }
    bool empty() const { return at_ >= size_; }
    const std::uint8_t* rest() const { return data_ + std::min(at_, size_); }
    std::size_t restSize() const { return size_ - std::min(at_, size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A small deterministic generator seeded from the fuzz bytes, for inputs larger than them.
struct Xorshift {
    std::uint32_t state;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Inputs stay below one of these: more than one block (a mebibyte each) only when the first
// byte asks for it, so that most runs are quick.
constexpr std::size_t kSmall = std::size_t(32) << 10;
constexpr std::size_t kLarge = (std::size_t(1) << 20) + 70000;
std::size_t gLargest = kSmall;

// (count, byte) pairs, each run up to 64 Ki bytes, the count scaled by a factor the first
// byte gives.
Bytes runs(Reader& in)
{
    const std::uint32_t scale = 1 + in.byte() % 64;
    Bytes out;
    while (!in.empty() && out.size() < gLargest) {
        const std::size_t count = std::min<std::size_t>(gLargest - out.size(), (in.number(1) + 1) * scale);
        out.insert(out.end(), count, in.byte());
    }
    return out;
}

// PNG rows (a filter byte of 0, then RGBA) of a disc, ring, square or stripes on
// transparency, with edges anti-aliased over a width the bytes give, in up to four colours.
Bytes shapeRows(Reader& in)
{
    const int side = gLargest > kSmall ? 600 : 90;
    const int width = 1 + static_cast<int>(in.number(2) % side);
    const int height = 1 + static_cast<int>(in.number(2) % side);
    const int kind = in.byte() % 4;
    const double soft = 0.25 + in.byte() / 32.0;
    std::uint8_t colours[4][4];
    for (auto& colour : colours)
        for (auto& channel : colour)
            channel = in.byte();
    const double cx = width * (in.byte() / 255.0), cy = height * (in.byte() / 255.0);
    const double r = std::max(1.0, std::min(width, height) * (in.byte() / 255.0));
    Bytes out;
    out.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        out.push_back(0);
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = 0; // distance outside the shape's edge
            switch (kind) {
            case 0: d = std::hypot(dx, dy) - r; break;
            case 1: d = std::abs(std::hypot(dx, dy) - r) - r / 4; break;
            case 2: d = std::max(std::abs(dx), std::abs(dy)) - r; break;
            default: d = std::abs(std::fmod(std::abs(dx + dy), 2 * r) - r) - r / 3; break;
            }
            const double coverage = std::clamp(0.5 - d / soft, 0.0, 1.0);
            const std::uint8_t* colour = colours[(x / 16 + y / 16) % 4 * (kind == 3)];
            const auto alpha = static_cast<std::uint8_t>(std::lround(coverage * colour[3]));
            for (int c = 0; c < 3; ++c)
                out.push_back(alpha ? colour[c] : 0);
            out.push_back(alpha);
        }
    }
    return out;
}

// Symbols of an alphabet of up to 256, drawn with weights falling off by a power the
// bytes give (from all alike to one symbol nearly always).
Bytes skewed(Reader& in)
{
    const int symbols = 1 + in.byte();
    const double exponent = in.byte() / 32.0;
    const std::size_t length = std::min<std::size_t>(gLargest, in.number(3) % (std::size_t(1) << 21));
    Xorshift random{in.number(4) | 1};
    // The inverse of the weights' running sum, 4,096 steps of it: a symbol per draw in one
    // look-up.
    std::vector<double> weights;
    double total = 0;
    for (int k = 0; k < symbols; ++k) {
        weights.push_back(std::pow(k + 1.0, -exponent));
        total += weights.back();
    }
    std::vector<std::uint8_t> inverse(4096);
    double sum = 0;
    std::size_t at = 0;
    for (int k = 0; k < symbols; ++k) {
        sum += weights[static_cast<std::size_t>(k)];
        const auto end = k + 1 == symbols ? inverse.size()
                                          : std::min(inverse.size(), static_cast<std::size_t>(sum / total * 4096.0));
        for (; at < end; ++at)
            inverse[at] = static_cast<std::uint8_t>(k);
    }
    Bytes out(length);
    for (auto& b : out)
        b = inverse[random.next() >> 20];
    return out;
}

// A piece of the fuzz bytes copied again and again at distances the bytes give (up to a
// little past the 32 KiB window), with a few bytes changed between the copies.
Bytes copies(Reader& in)
{
    const std::size_t piece = 1 + in.number(2) % 1024;
    Bytes out;
    for (std::size_t i = 0; i < piece; ++i)
        out.push_back(in.byte());
    while (!in.empty() && out.size() < gLargest) {
        const std::size_t distance = std::min<std::size_t>(out.size(), 1 + in.number(2) % 33000);
        const std::size_t length = std::min<std::size_t>(gLargest - out.size(), 1 + in.number(2) % 2000);
        const std::size_t from = out.size() - distance;
        for (std::size_t i = 0; i < length; ++i)
            out.push_back(out[from + i]); // may overlap what it copies, as a run does
        const int changes = in.byte() % 4;
        for (int c = 0; c < changes && !out.empty(); ++c)
            out[out.size() - 1 - in.byte() % std::min<std::size_t>(out.size(), 256)] ^= in.byte() | 1;
    }
    return out;
}

void roundTrip(const Bytes& input)
{
    const std::size_t bound = fastZlibBound(input.size());
    // A guard after the bound: a stream that overruns it changes the guard.
    Bytes stream(bound + 64, 0x5A);
    const std::size_t size = fastZlibCompress(input.data(), input.size(), stream.data());
    NORV_REQUIRE(size > 0 && size <= bound);
    for (std::size_t i = bound; i < stream.size(); ++i)
        NORV_REQUIRE(stream[i] == 0x5A);
    Bytes back(input.size() + 1, 0xA5); // room for one byte too many
    uLongf length = back.size();
    const int status = uncompress(back.data(), &length, stream.data(), static_cast<uLong>(size));
    NORV_REQUIRE(status == Z_OK);
    NORV_REQUIRE(length == input.size());
    NORV_REQUIRE(input.empty() || std::memcmp(back.data(), input.data(), input.size()) == 0);
}

// Frequencies from the bytes: the lengths never exceed the limit, every used symbol is
// coded, and the code is complete (Kraft's sum exactly one) with at least two symbols.
void codeLengths(Reader& in)
{
    const int limit = in.byte() % 2 == 0 ? 7 : 15;
    const int count = 2 + in.byte() % (limit == 7 ? 18 : 285); // the writer's codes have 19 to 286
    const int shift = in.byte() % 24;
    std::vector<std::uint32_t> freq(static_cast<std::size_t>(count));
    for (auto& f : freq)
        f = in.number(3) >> (shift % 8) << (shift / 8 * 4); // some 0, some huge, skewed
    std::vector<std::uint8_t> lengths(freq.size(), 0xEE);
    huffmanCodeLengths(freq.data(), count, limit, lengths.data());
    std::uint64_t kraft = 0; // in units of 2^-limit
    int coded = 0;
    for (std::size_t s = 0; s < freq.size(); ++s) {
        NORV_REQUIRE(lengths[s] <= limit);
        NORV_REQUIRE(freq[s] == 0 || lengths[s] > 0);
        if (lengths[s] > 0) {
            kraft += std::uint64_t{1} << (limit - lengths[s]);
            ++coded;
        }
    }
    NORV_REQUIRE(coded >= 2);
    NORV_REQUIRE(kraft == std::uint64_t{1} << limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const std::uint8_t kind = in.byte();
    gLargest = kind & 0x80 ? kLarge : kSmall;
    switch ((kind & 0x7f) % 6) {
    case 0:
        roundTrip(Bytes(in.rest(), in.rest() + std::min(in.restSize(), gLargest)));
        break;
    case 1:
        roundTrip(runs(in));
        break;
    case 2:
        roundTrip(shapeRows(in));
        break;
    case 3:
        roundTrip(skewed(in));
        break;
    case 4:
        roundTrip(copies(in));
        break;
    default:
        codeLengths(in);
        break;
    }
    return 0;
}

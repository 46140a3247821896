#include "export/png_fast_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norv {

namespace {

// ---- Filters -------------------------------------------------------------------------

constexpr std::size_t kBpp = 4; // bytes per RGBA pixel
constexpr std::size_t kPad = 16; // zero bytes before each working row: the left of pixel 0

// A filtered byte's weight in libpng's measure: its distance from zero read as signed.
inline std::uint32_t weight(std::uint8_t b)
{
    return std::min<std::uint32_t>(b, static_cast<std::uint8_t>(-b));
}

inline int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The five candidates of bytes [from, to) of a row into `out` (five rows of `row` bytes),
// their weights added to `sums`. `cur` and `up` have kPad zero bytes before them.
void filterScalar(const std::uint8_t* cur, const std::uint8_t* up, std::size_t from, std::size_t to,
                  std::size_t row, std::uint8_t* out, std::array<std::uint64_t, 5>& sums)
{
    // The pixel to the left, in the zeros before the row for the first one.
    const std::uint8_t* curLeft = cur - kBpp;
    const std::uint8_t* upLeft = up - kBpp;
    for (std::size_t i = from; i < to; ++i) {
        const int c = cur[i], left = curLeft[i], above = up[i], corner = upLeft[i];
        const std::uint8_t v[5] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - left),
                                   static_cast<std::uint8_t>(c - above),
                                   static_cast<std::uint8_t>(c - ((left + above) >> 1)),
                                   static_cast<std::uint8_t>(c - paeth(left, above, corner))};
        for (std::size_t f = 0; f < 5; ++f) {
            out[f * row + i] = v[f];
            sums[f] += weight(v[f]);
        }
    }
}

#if defined(__SSE2__)
// Paeth's predictor of eight 16-bit lanes.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c)
{
    const __m128i zero = _mm_setzero_si128();
    const auto abs16 = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
    const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c)),
                  pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// Sixteen bytes' weights, summed into the two 64-bit lanes of `sum`.
inline __m128i addWeights(__m128i sum, __m128i v)
{
    const __m128i w = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    return _mm_add_epi64(sum, _mm_sad_epu8(w, _mm_setzero_si128()));
}

inline std::uint64_t lanes(__m128i sum)
{
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
}
#endif

// Bytes [0, row) of one row as filterScalar gives them, sixteen at a time where it can.
void filterRow(const std::uint8_t* cur, const std::uint8_t* up, std::size_t row, std::uint8_t* out,
               std::array<std::uint64_t, 5>& sums)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    __m128i s[5] = {zero, zero, zero, zero, zero};
    for (; i + 16 <= row; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - kBpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i - kBpp));
        // floor((a + b) / 2): the rounded-up average less the carried half.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        const __m128i lo = paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(d, zero));
        const __m128i v[5] = {c, _mm_sub_epi8(c, a), _mm_sub_epi8(c, b), _mm_sub_epi8(c, mean),
                              _mm_sub_epi8(c, _mm_packus_epi16(lo, hi))};
        for (std::size_t f = 0; f < 5; ++f) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f * row + i), v[f]);
            s[f] = addWeights(s[f], v[f]);
        }
    }
    for (std::size_t f = 0; f < 5; ++f)
        sums[f] += lanes(s[f]);
#endif
    filterScalar(cur, up, i, row, row, out, sums);
}

// ---- Deflate -------------------------------------------------------------------------

constexpr std::size_t kBlockBytes = std::size_t(1) << 20; // input per block: a table each
constexpr int kLitLenCodes = 286, kCodeLengthCodes = 19;
constexpr int kMaxCodeBits = 15, kMaxCodeLengthBits = 7;
constexpr int kMaxMatch = 258;

// A match length's symbol (257…285), extra-bit count and extra value, by length.
struct LengthCode {
    std::uint16_t symbol;
    std::uint8_t extraBits;
    std::uint8_t extra;
};

constexpr std::array<LengthCode, kMaxMatch + 1> lengthCodes()
{
    constexpr std::uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kMaxMatch + 1> table{};
    for (int code = 0; code < 29; ++code) {
        const int last = code == 28 ? 258 : std::min(257, base[code] + (1 << bits[code]) - 1);
        for (int length = base[code]; length <= last; ++length)
            table[static_cast<std::size_t>(length)] = {static_cast<std::uint16_t>(257 + code), bits[code],
                                                        static_cast<std::uint8_t>(length - base[code])};
    }
    return table;
}
constexpr auto kLengthCodes = lengthCodes();

// Bits out, least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    void put(std::uint32_t bits, unsigned count) // count ≤ 32
    {
        buffer_ |= std::uint64_t{bits} << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = static_cast<std::uint32_t>(buffer_);
            std::memcpy(out_, &word, 4); // little-endian: the first bits first
            out_ += 4;
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }
    // Pads to a whole byte and returns the end of what was written.
    std::uint8_t* finish()
    {
        while (filled_ > 0) {
            *out_++ = static_cast<std::uint8_t>(buffer_);
            buffer_ >>= 8;
            filled_ = filled_ > 8 ? filled_ - 8 : 0;
        }
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t buffer_ = 0;
    unsigned filled_ = 0;
};

// Canonical codes for `lengths`, bit-reversed for writing least significant bit first.
void canonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes)
{
    std::array<std::uint16_t, kMaxCodeBits + 2> perLength{}, next{};
    for (int s = 0; s < count; ++s)
        ++perLength[lengths[s]];
    perLength[0] = 0;
    std::uint16_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = static_cast<std::uint16_t>((code + perLength[static_cast<std::size_t>(bits - 1)]) << 1);
        next[static_cast<std::size_t>(bits)] = code;
    }
    for (int s = 0; s < count; ++s) {
        const int bits = lengths[s];
        if (bits == 0) {
            codes[s] = 0;
            continue;
        }
        std::uint16_t value = next[static_cast<std::size_t>(bits)]++, reversed = 0;
        for (int k = 0; k < bits; ++k)
            reversed = static_cast<std::uint16_t>((reversed << 1) | ((value >> k) & 1));
        codes[s] = reversed;
    }
}

// The code-length symbols of `lengths` (0…15 as they are; 16 repeats the last 3–6 times,
// 17 and 18 are 3–10 and 11–138 zeros), each with its extra value.
struct CodeLengthSymbol {
    std::uint8_t symbol, extra;
};

std::vector<CodeLengthSymbol> codeLengthSymbols(const std::uint8_t* lengths, int count)
{
    std::vector<CodeLengthSymbol> out;
    for (int i = 0; i < count;) {
        const std::uint8_t value = lengths[i];
        int run = 1;
        while (i + run < count && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            while (run >= 11) {
                const int k = std::min(run, 138);
                out.push_back({18, static_cast<std::uint8_t>(k - 11)});
                run -= k;
            }
            if (run >= 3) {
                out.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            out.push_back({value, 0});
            --run;
            while (run >= 3) {
                const int k = std::min(run, 6);
                out.push_back({16, static_cast<std::uint8_t>(k - 3)});
                run -= k;
            }
        }
        for (; run > 0; --run)
            out.push_back({value, 0});
    }
    return out;
}

// A distance's symbol (0…29), extra-bit count and the distance its code starts at.
struct DistanceCode {
    std::uint8_t symbol, extraBits;
    std::uint16_t base;
};

constexpr std::array<DistanceCode, 30> distanceCodes()
{
    constexpr std::uint16_t base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    std::array<DistanceCode, 30> table{};
    for (int code = 0; code < 30; ++code)
        table[static_cast<std::size_t>(code)] = {static_cast<std::uint8_t>(code),
                                                  static_cast<std::uint8_t>(code < 4 ? 0 : code / 2 - 1), base[code]};
    return table;
}
constexpr auto kDistanceTable = distanceCodes();

// A distance's code: distances up to 256 by themselves, longer ones by their 128s.
constexpr std::array<std::uint8_t, 512> distanceSymbols()
{
    std::array<std::uint8_t, 512> table{};
    for (int d = 1; d <= 32768; ++d) {
        int code = 29;
        while (kDistanceTable[static_cast<std::size_t>(code)].base > d)
            --code;
        if (d <= 256)
            table[static_cast<std::size_t>(d - 1)] = static_cast<std::uint8_t>(code);
        else
            table[static_cast<std::size_t>(256 + ((d - 1) >> 7))] = static_cast<std::uint8_t>(code);
    }
    return table;
}
constexpr auto kDistanceSymbols = distanceSymbols();

inline const DistanceCode& distanceCode(std::uint32_t distance)
{
    return kDistanceTable[distance <= 256 ? kDistanceSymbols[distance - 1] : kDistanceSymbols[256 + ((distance - 1) >> 7)]];
}

// Literals, then a match: a block is a list of these (a match of length 0 ends it).
struct Sequence {
    std::uint32_t literals;
    std::uint16_t length;
    std::uint16_t distance;
};

constexpr int kHashBits = 15;
constexpr std::uint32_t kWindow = 32768;

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t hash4(std::uint32_t v)
{
    return (v * 0x9E3779B1u) >> (32 - kHashBits);
}

// How many bytes from `at` equal those from `earlier` (its first four do), at most `limit`.
inline std::size_t matchLength(const std::uint8_t* at, const std::uint8_t* earlier, std::size_t limit)
{
    std::size_t length = 4;
    for (; length + 8 <= limit; length += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, at + length, 8);
        std::memcpy(&b, earlier + length, 8);
        if (a != b)
            return length + static_cast<std::size_t>(std::countr_zero(a ^ b) / 8);
    }
    while (length < limit && at[length] == earlier[length])
        ++length;
    return length;
}

// The greedy parse of one block: at each place the one earlier place with the same four
// bytes (the hash table's), extended as far as it goes; a match's inside is skipped, not
// looked up, which is where a general deflater spends its time on long runs.
class Parser {
public:
    Parser() : table_(std::size_t{1} << kHashBits, 0) {}
    // Forgets every place: the next parse reads new data.
    void reset() { std::fill(table_.begin(), table_.end(), 0); }

    // Sequences of bytes [from, to) of `data` (earlier bytes are the window), their symbol
    // counts added to the frequencies.
    void parse(const std::uint8_t* data, std::size_t from, std::size_t to, std::vector<Sequence>& out,
               std::uint32_t* litLenFreq, std::uint32_t* distanceFreq)
    {
        out.clear();
        std::size_t at = from, anchor = from;
        // Positions are kept plus one, so 0 means none yet.
        while (at + 4 <= to) {
            const std::uint32_t bytes = load32(data + at);
            std::uint32_t& slot = table_[hash4(bytes)];
            const std::size_t candidate = slot;
            slot = static_cast<std::uint32_t>(at + 1);
            if (candidate == 0 || at + 1 - candidate > kWindow || load32(data + candidate - 1) != bytes) {
                ++at;
                continue;
            }
            const std::size_t earlier = candidate - 1;
            const std::size_t length = matchLength(data + at, data + earlier, std::min(to - at, std::size_t{kMaxMatch}));
            for (std::size_t k = anchor; k < at; ++k)
                ++litLenFreq[data[k]];
            const auto distance = static_cast<std::uint32_t>(at - earlier);
            ++litLenFreq[kLengthCodes[length].symbol];
            ++distanceFreq[distanceCode(distance).symbol];
            out.push_back({static_cast<std::uint32_t>(at - anchor), static_cast<std::uint16_t>(length),
                           static_cast<std::uint16_t>(distance)});
            // Every place inside the match is remembered as if each were looked up, except
            // those whose four bytes come again four places on (runs of one colour): that
            // later place takes their slot anyway. A match one, two or four bytes back is
            // such a run all through, save its last places.
            const std::size_t end = at + length;
            const bool run = distance == 1 || distance == 2 || distance == 4;
            if (end + 3 <= to)
                for (std::size_t k = run && end >= at + 9 ? end - 8 : at + 1; k < end;) {
                    if (k + 12 <= end && load64(data + k) == load64(data + k + 4)) {
                        k += 5;
                        continue;
                    }
                    table_[hash4(load32(data + k))] = static_cast<std::uint32_t>(k + 1);
                    ++k;
                }
            at = end;
            anchor = at;
        }
        for (std::size_t k = anchor; k < to; ++k)
            ++litLenFreq[data[k]];
        out.push_back({static_cast<std::uint32_t>(to - anchor), 0, 0});
    }

private:
    std::vector<std::uint32_t> table_;
};

// One dynamic block of the parsed bytes [from, to).
void writeBlock(const std::uint8_t* data, std::size_t from, const std::vector<Sequence>& sequences,
                std::array<std::uint32_t, kLitLenCodes>& litLenFreq, std::array<std::uint32_t, 30>& distanceFreq,
                bool last, BitWriter& bits)
{
    litLenFreq[256] = 1; // end of block
    std::array<std::uint8_t, kLitLenCodes + 30> lengths{};
    huffmanCodeLengths(litLenFreq.data(), kLitLenCodes, kMaxCodeBits, lengths.data());
    int litLenCount = kLitLenCodes;
    while (litLenCount > 257 && lengths[static_cast<std::size_t>(litLenCount - 1)] == 0)
        --litLenCount;
    std::array<std::uint8_t, 30> distanceLengths{};
    huffmanCodeLengths(distanceFreq.data(), 30, kMaxCodeBits, distanceLengths.data());
    int distanceCount = 30;
    while (distanceCount > 1 && distanceLengths[static_cast<std::size_t>(distanceCount - 1)] == 0)
        --distanceCount;
    std::copy_n(distanceLengths.begin(), distanceCount, lengths.begin() + litLenCount);
    std::array<std::uint16_t, kLitLenCodes> codes{};
    canonicalCodes(lengths.data(), litLenCount, codes.data());
    std::array<std::uint16_t, 30> distanceCodesOf{};
    canonicalCodes(distanceLengths.data(), distanceCount, distanceCodesOf.data());

    const std::vector<CodeLengthSymbol> header = codeLengthSymbols(lengths.data(), litLenCount + distanceCount);
    std::array<std::uint32_t, kCodeLengthCodes> headerFreq{};
    for (const CodeLengthSymbol& s : header)
        ++headerFreq[s.symbol];
    std::array<std::uint8_t, kCodeLengthCodes> headerLengths{};
    huffmanCodeLengths(headerFreq.data(), kCodeLengthCodes, kMaxCodeLengthBits, headerLengths.data());
    std::array<std::uint16_t, kCodeLengthCodes> headerCodes{};
    canonicalCodes(headerLengths.data(), kCodeLengthCodes, headerCodes.data());
    static constexpr std::uint8_t kOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                              11, 4,  12, 3, 13, 2, 14, 1, 15};
    int orderCount = kCodeLengthCodes;
    while (orderCount > 4 && headerLengths[kOrder[orderCount - 1]] == 0)
        --orderCount;

    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2); // dynamic Huffman codes
    bits.put(static_cast<std::uint32_t>(litLenCount - 257), 5);
    bits.put(static_cast<std::uint32_t>(distanceCount - 1), 5);
    bits.put(static_cast<std::uint32_t>(orderCount - 4), 4);
    for (int k = 0; k < orderCount; ++k)
        bits.put(headerLengths[kOrder[k]], 3);
    static constexpr std::uint8_t kExtraBits[3] = {2, 3, 7};
    for (const CodeLengthSymbol& s : header) {
        bits.put(headerCodes[s.symbol], headerLengths[s.symbol]);
        if (s.symbol >= 16)
            bits.put(s.extra, kExtraBits[s.symbol - 16]);
    }

    const std::uint8_t* at = data + from;
    for (const Sequence& s : sequences) {
        for (const std::uint8_t* end = at + s.literals; at < end; ++at)
            bits.put(codes[*at], lengths[*at]);
        if (s.length == 0)
            break;
        const LengthCode& length = kLengthCodes[s.length];
        bits.put(codes[length.symbol] | (std::uint32_t{length.extra} << lengths[length.symbol]),
                 lengths[length.symbol] + length.extraBits);
        const DistanceCode& distance = distanceCode(s.distance);
        bits.put(distanceCodesOf[distance.symbol] |
                     ((s.distance - std::uint32_t{distance.base}) << distanceLengths[distance.symbol]),
                 distanceLengths[distance.symbol] + distance.extraBits);
        at += s.length;
    }
    bits.put(codes[256], lengths[256]);
}

} // namespace

// The tree by the two-queue method over the symbols sorted by frequency, then, when it is
// too deep, lengths moved until the code fits (below); the least frequent symbols get the
// longest.
void huffmanCodeLengths(const std::uint32_t* freq, int count, int limit, std::uint8_t* lengths)
{
    struct Leaf {
        std::uint32_t freq;
        int symbol;
    };
    std::array<Leaf, kLitLenCodes> leaves{};
    int n = 0;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0)
            leaves[static_cast<std::size_t>(n++)] = {freq[s], s};
    }
    for (int s = 0; n < 2 && s < count; ++s)
        if (freq[s] == 0)
            leaves[static_cast<std::size_t>(n++)] = {1, s};
    std::sort(leaves.begin(), leaves.begin() + n,
              [](const Leaf& a, const Leaf& b) { return a.freq != b.freq ? a.freq < b.freq : a.symbol < b.symbol; });

    // Nodes 0…n-1 are the leaves in order, n… the joins in the order made (their weights
    // never fall, so the two queues' fronts are the two lightest).
    std::array<std::uint64_t, 2 * kLitLenCodes> weight{};
    std::array<int, 2 * kLitLenCodes> parent{};
    for (int i = 0; i < n; ++i)
        weight[static_cast<std::size_t>(i)] = leaves[static_cast<std::size_t>(i)].freq;
    int leaf = 0, join = n, made = n;
    const auto lightest = [&] {
        if (leaf < n && (join >= made || weight[static_cast<std::size_t>(leaf)] <= weight[static_cast<std::size_t>(join)]))
            return leaf++;
        return join++;
    };
    while (made < 2 * n - 1) {
        const int a = lightest(), b = lightest();
        weight[static_cast<std::size_t>(made)] = weight[static_cast<std::size_t>(a)] + weight[static_cast<std::size_t>(b)];
        parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(b)] = made++;
    }
    // Depths from the root down: a join's parent is made after it.
    std::array<int, 2 * kLitLenCodes> depth{};
    std::array<int, 32> perLength{};
    for (int i = made - 2; i >= 0; --i) {
        depth[static_cast<std::size_t>(i)] = depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])] + 1;
        if (i < n)
            ++perLength[static_cast<std::size_t>(std::min(depth[static_cast<std::size_t>(i)], limit + 1))];
    }
    // Leaves past the limit go to it; while the code is then over-full, a leaf at the limit
    // goes into the place of the deepest leaf above it, which goes one level down: each
    // step takes one limit-level share off the code's sum (as miniz does).
    perLength[static_cast<std::size_t>(limit)] += perLength[static_cast<std::size_t>(limit + 1)];
    perLength[static_cast<std::size_t>(limit + 1)] = 0;
    std::uint64_t total = 0;
    for (int bits = 1; bits <= limit; ++bits)
        total += static_cast<std::uint64_t>(perLength[static_cast<std::size_t>(bits)]) << (limit - bits);
    for (; total > (std::uint64_t{1} << limit); --total) {
        --perLength[static_cast<std::size_t>(limit)];
        for (int bits = limit - 1; bits > 0; --bits)
            if (perLength[static_cast<std::size_t>(bits)] != 0) {
                --perLength[static_cast<std::size_t>(bits)];
                perLength[static_cast<std::size_t>(bits + 1)] += 2;
                break;
            }
    }
    int next = 0;
    for (int bits = limit; bits >= 1; --bits)
        for (int k = 0; k < perLength[static_cast<std::size_t>(bits)]; ++k)
            lengths[leaves[static_cast<std::size_t>(next++)].symbol] = static_cast<std::uint8_t>(bits);
}

void filterPNGRows(std::uint8_t* rows, std::int32_t width, std::int32_t height)
{
    const std::size_t row = static_cast<std::size_t>(width) * kBpp, stride = row + 1;
    // Working copies with zeros before them (the left of the first pixel) and the row above
    // kept unfiltered: bottom up, each row's copy is the next one's row above.
    std::vector<std::uint8_t> candidates(5 * row + 16);
    std::vector<std::uint8_t> bufferA(kPad + row + 16, 0), bufferB(kPad + row + 16, 0);
    std::uint8_t* cur = bufferA.data() + kPad;
    std::uint8_t* up = bufferB.data() + kPad;
    if (height > 0)
        std::memcpy(cur, rows + static_cast<std::size_t>(height - 1) * stride + 1, row);
    for (std::int32_t y = height - 1; y >= 0; --y) {
        std::uint8_t* line = rows + static_cast<std::size_t>(y) * stride;
        if (y > 0)
            std::memcpy(up, line - stride + 1, row);
        else
            std::memset(up, 0, row);
        std::array<std::uint64_t, 5> sums{};
        filterRow(cur, up, row, candidates.data(), sums);
        std::size_t best = 0;
        for (std::size_t f = 1; f < 5; ++f)
            if (sums[f] < sums[best])
                best = f;
        line[0] = static_cast<std::uint8_t>(best);
        std::memcpy(line + 1, candidates.data() + best * row, row);
        std::swap(cur, up);
    }
}

std::size_t fastZlibBound(std::size_t size)
{
    // Every byte a literal of at most 15 bits, a header of at most about 320 bytes a block,
    // and the zlib header and checksum.
    const std::size_t blocks = size / kBlockBytes + 1;
    return size / 8 * 15 + 16 + blocks * 320 + 6;
}

std::size_t fastZlibCompress(const std::uint8_t* data, std::size_t size, std::uint8_t* out)
{
    out[0] = 0x78; // deflate, 32 KiB window
    out[1] = 0x01; // fastest level; the header's check bits
    BitWriter bits(out + 2);
    thread_local Parser parser;
    thread_local std::vector<Sequence> sequences;
    parser.reset();
    std::size_t from = 0;
    do {
        const std::size_t to = std::min(size, from + kBlockBytes);
        std::array<std::uint32_t, kLitLenCodes> litLenFreq{};
        std::array<std::uint32_t, 30> distanceFreq{};
        parser.parse(data, from, to, sequences, litLenFreq.data(), distanceFreq.data());
        writeBlock(data, from, sequences, litLenFreq, distanceFreq, to == size, bits);
        from = to;
    } while (from < size);
    std::uint8_t* end = bits.finish();
    const std::uint32_t adler = libdeflate_adler32(1, data, size);
    for (int shift = 24; shift >= 0; shift -= 8)
        *end++ = static_cast<std::uint8_t>(adler >> shift);
    return static_cast<std::size_t>(end - out);
}

} // namespace norv

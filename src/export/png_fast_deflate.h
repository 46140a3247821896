#pragma once
// The fast half of the PNG writer: a zlib stream made by a greedy parse that looks up one
// earlier place per position and never inside a match (where a general deflater spends
// its time on the long runs a rasterised icon is made of), Huffman-coded a block at a time;
// and row filters chosen as libpng chooses them, for the slower half.
#include <cstddef>
#include <cstdint>

namespace norv {

// Puts each of `height` rows (a filter-type byte, then `width` × 4 RGBA bytes, unfiltered)
// behind the filter whose output has the smallest sum of bytes read as signed, of None,
// Sub, Up, Average and Paeth (the first on a tie); in place.
void filterPNGRows(std::uint8_t* rows, std::int32_t width, std::int32_t height);

// The most bytes fastZlibCompress writes for `size` bytes of input.
std::size_t fastZlibBound(std::size_t size);

// `data` as a zlib stream into `out`, which holds at least fastZlibBound(size) bytes;
// returns the stream's length.
std::size_t fastZlibCompress(const std::uint8_t* data, std::size_t size, std::uint8_t* out);

// Lengths of a Huffman code for the `count` (at most 286) symbol frequencies `freq`, none
// longer than `limit` bits, into `lengths`: a complete code, in which at least two symbols
// get a length (symbols of frequency 0 get 0 unless needed for that).
void huffmanCodeLengths(const std::uint32_t* freq, int count, int limit, std::uint8_t* lengths);

} // namespace norv

/*
 * Decides from the bytes of a base64 data: URL whether the picture in it is a plain PNG or JPEG,
 * and notes which features its admission relies on. judgeImageReference trims the reference,
 * splits off the MIME type, decodes the payload and starts the PNG or JPEG walk only once
 * signature and MIME type agree. Both walks step through the container by its stated lengths
 * without decoding pixels, and they rely on that signature check for their starting offsets.
 */
#include "export/route/raster_data_image.h"
#include "base/text_trim.h"

#include "export/route/raster_css.h"

#include <zlib.h>

#include <array>
#include <cstdint>

namespace norv {

namespace {

// The caller must have made sure that four bytes exist from at on, since nothing is checked here.
// The bytes 00 00 00 0d give 13.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    // Each byte passes through unsigned char first: where char is signed, 0x89 would otherwise
    // widen to 0xffffff89 and its upper bits would spoil the OR.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Takes the byte order as an argument because a TIFF block inside EXIF states its own, while JPEG
// lengths are big-endian. The bytes 01 02 give 258 when big is set and 513 otherwise.
std::uint16_t read16(std::string_view bytes, std::size_t at, bool big)
{
    const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint16_t>(big ? (a << 8 | b) : (b << 8 | a));
}

std::uint32_t read32(std::string_view bytes, std::size_t at, bool big)
{
    // The order applies twice, within the halves and between them: 08 00 00 00 read little-endian
    // gives a = 8 and b = 0, hence 8.
    const std::uint32_t a = read16(bytes, at, big), b = read16(bytes, at + 2, big);
    return big ? (a << 16 | b) : (b << 16 | a);
}

constexpr std::string_view kPNGSignature{"\x89PNG\r\n\x1a\n", 8};

// A PNG both decode alike: any bit depth and colour type, interlaced or not, every chunk
// whole with its checksum, and no chunk but the image's own, transparency, background and
// text, time and density notes. Gamma, chromaticities, an sRGB intent or an ICC profile
// the web engine applies and librsvg does not; an animation (acTL) it plays; anything else
// is unknown.
ImageVerdict judgePNG(std::string_view bytes)
{
    // The problem stays empty on the way to admission. A refusal returns a fresh verdict, which
    // drops the entries gathered so far.
    ImageVerdict verdict;
    verdict.entries.push_back("image: PNG");
    std::size_t at = kPNGSignature.size();
    bool header = false, data = false;
    while (true) {
        // Twelve bytes are the smallest chunk: length, type and checksum of four bytes each around
        // an empty body. The position never passes the end, so the unsigned subtraction cannot
        // wrap.
        if (bytes.size() - at < 12)
            return {"a PNG cut short", {}};
        const std::uint32_t length = bigEndian32(bytes, at);
        // Comparing with what remains, rather than adding the length to the position, keeps a huge
        // stated length from overflowing the sum.
        if (length > bytes.size() - at - 12)
            return {"a PNG cut short", {}};
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view body = bytes.substr(at + 8, length);
        // The checksum covers type and body but not the length, so it is carried through two
        // calls. An empty body still has a non-null pointer, which matters because zlib answers a
        // null buffer with its starting value.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(type.data()), 4);
        const uLong whole = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        if (whole != bigEndian32(bytes, at + 8 + length))
            return {"a PNG chunk with a wrong checksum", {}};
        // Steps past the chunk before its type is judged, so below this point the position is the
        // start of the next one. A 13-byte header chunk moves it from 8 to 33.
        at += 12 + length;
        if (!header) {
            if (type != "IHDR" || length != 13)
                return {"a PNG without its header first", {}};
            const auto depth = static_cast<unsigned char>(body[8]);
            const auto colour = static_cast<unsigned char>(body[9]);
            const auto interlace = static_cast<unsigned char>(body[12]);
            if (interlace > 1 || colour > 6 || colour == 1 || colour == 5)
                return {"a PNG of an unknown kind", {}};
            if (depth != 8)
                verdict.entries.push_back("image: PNG of other than 8-bit samples");
            if (interlace == 1)
                verdict.entries.push_back("image: interlaced PNG");
            header = true;
            continue;
        }
        // The header is behind us here, so a second IHDR matches no branch and is refused as an
        // unknown chunk.
        if (type == "IDAT") {
            data = true;
        } else if (type == "IEND") {
            if (!data)
                return {"a PNG without image data", {}};
            // The position already lies behind IEND, so it equals the size only when nothing
            // follows.
            if (at != bytes.size())
                return {"bytes after the end of a PNG", {}};
            return verdict;
        } else if (type == "PLTE" || type == "tRNS") {
            verdict.entries.push_back(type == "PLTE" ? "image: PNG palette" : "image: PNG transparency chunk");
        } else if (type == "bKGD") {
            verdict.entries.push_back("image: PNG background chunk");
        } else if (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME" || type == "pHYs") {
            verdict.entries.push_back("image: PNG text, time and density chunks");
        } else if (type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "iCCP") {
            return {"a PNG with a " + std::string(type) + " colour chunk (the web engine applies it, librsvg does not)", {}};
        } else {
            return {"a PNG with a " + std::string(type) + " chunk", {}};
        }
    }
}

// The EXIF orientation in an APP1 segment's body, 1 when it names none.
int exifOrientation(std::string_view app1)
{
    // Fourteen bytes are the six of the EXIF mark and the eight of the TIFF header. The explicit
    // length 6 keeps the two NULs in the comparison. XMP, which also travels in APP1, lacks the
    // mark and counts as upright.
    if (app1.size() < 14 || app1.substr(0, 6) != std::string_view("Exif\0\0", 6))
        return 1;
    const std::string_view tiff = app1.substr(6);
    const bool big = tiff.substr(0, 2) == "MM";
    if (!big && tiff.substr(0, 2) != "II")
        return 0; // not readable: counted as turned
    // Offsets in the block count from the TIFF header, not from the segment, which is why the mark
    // was cut off first.
    const std::uint32_t ifd = read32(tiff, 4, big);
    if (ifd > tiff.size() || tiff.size() - ifd < 2)
        return 0;
    const std::uint16_t count = read16(tiff, ifd, big);
    for (std::uint32_t k = 0; k < count; ++k) {
        // Entries are 12 bytes long and follow a two-byte count: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22.
        const std::size_t entry = ifd + 2 + std::size_t{k} * 12;
        if (entry + 12 > tiff.size())
            return 0;
        // The value field begins 8 bytes into the entry, and a two-byte value sits at its start in
        // either byte order.
        if (read16(tiff, entry, big) == 0x0112)
            return read16(tiff, entry + 8, big);
    }
    return 1;
}

// A JPEG both decode alike: baseline, extended or progressive, of one or three components,
// upright (no EXIF orientation but 1) and without a colour profile or Adobe's colour
// transform (which the web engine applies and librsvg does not).
ImageVerdict judgeJPEG(std::string_view bytes)
{
    ImageVerdict verdict;
    verdict.entries.push_back("image: JPEG");
    // Starts behind the two-byte start marker, which has no length field to step by.
    std::size_t at = 2;
    bool frame = false;
    while (true) {
        if (bytes.size() - at < 4 || static_cast<unsigned char>(bytes[at]) != 0xff)
            return {"a JPEG cut short", {}};
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the marker's two. A length of 16 therefore
        // means a body of 14 bytes and a step of 18.
        const std::size_t length = read16(bytes, at + 2, true);
        if (length < 2 || length > bytes.size() - at - 2)
            return {"a JPEG cut short", {}};
        const std::string_view body = bytes.substr(at + 4, length - 2);
        at += 2 + length;
        // Compressed data follows the scan header and cannot be stepped through by lengths, so the
        // walk has to end here.
        if (marker == 0xda) { // the first scan: every header has been read
            if (!frame)
                return {"a JPEG without a frame header", {}};
            return verdict;
        }
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            if (body.size() < 6)
                return {"a JPEG cut short", {}};
            // The component count comes after one byte of precision and two each of height and
            // width.
            const auto components = static_cast<unsigned char>(body[5]);
            if (components != 1 && components != 3)
                return {"a JPEG of " + std::to_string(components) + " components", {}};
            if (marker == 0xc2)
                verdict.entries.push_back("image: progressive JPEG");
            // The markers 0xc4, 0xc8 and 0xcc lie in this range without being frame headers. The
            // first holds Huffman tables and is accepted below; the other two end as unknown
            // segments.
            frame = true;
        } else if ((marker >= 0xc3 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)) {
            return {"a JPEG coded otherwise than baseline or progressive", {}};
        } else if (marker == 0xe1) {
            const int orientation = exifOrientation(body);
            if (orientation != 1)
                return {"a JPEG turned by its EXIF orientation (the web engine turns it, librsvg does not)", {}};
            verdict.entries.push_back("image: JPEG with EXIF or XMP notes");
        } else if (marker == 0xe2 || marker == 0xee) {
            return {"a JPEG with a colour profile or Adobe colour transform", {}};
        } else if (marker == 0xe0 || marker == 0xfe || marker == 0xdb || marker == 0xc4 || marker == 0xdd) {
            // JFIF header, comment, tables, restart interval
        } else {
            return {"a JPEG with an unknown segment", {}};
        }
    }
}


} // namespace

std::optional<std::string> decodeBase64(std::string_view text)
{
    // Built once, on the first call. The value -1 marks characters outside the alphabet.
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0, padding = 0;
    for (const char c : text) {
        if (cssSpace(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const signed char value = table[static_cast<unsigned char>(c)];
        // A digit after padding is refused, so two padded texts run together do not pass as one.
        if (value < 0 || padding > 0)
            return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16 & 0xff);
            out += static_cast<char>(bits >> 8 & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    // One leftover digit holds 6 bits, too few for a byte. Missing padding is accepted, and an
    // empty text gives an empty string.
    if (count == 1 || padding > 2)
        return std::nullopt;
    // Two digits hold 12 bits, of which the low 4 are dropped: TQ== gives 19 and 16, so 1232, and
    // 1232 >> 4 is 77, the letter M.
    if (count == 2)
        out += static_cast<char>(bits >> 4 & 0xff);
    else if (count == 3) {
        out += static_cast<char>(bits >> 10 & 0xff);
        out += static_cast<char>(bits >> 2 & 0xff);
    }
    return out;
}

ImageVerdict judgeImageReference(std::string_view href)
{
    while (!href.empty() && cssSpace(href.front()))
        href.remove_prefix(1);
    while (!href.empty() && cssSpace(href.back()))
        href.remove_suffix(1);
    if (asciiLowered(href.substr(0, 5)) != "data:")
        return {{}, {"image: a reference to outside the document (neither engine loads it)"}};
    const std::size_t comma = href.find(',');
    if (comma == std::string_view::npos)
        return {"a data: image without data", {}};
    // The comma lies at 5 or later because the prefix has none. In data:image/png;base64,... it is
    // at 21, which leaves 16 characters of header and 9 of MIME type.
    const std::string_view header = href.substr(5, comma - 5);
    constexpr std::string_view kBase64 = ";base64";
    if (header.size() < kBase64.size() || header.substr(header.size() - kBase64.size()) != kBase64)
        return {"a data: image not in base64", {}};
    const std::string_view mime = header.substr(0, header.size() - kBase64.size());
    const std::optional<std::string> bytes = decodeBase64(href.substr(comma + 1));
    if (!bytes)
        return {"a data: image whose base64 is broken", {}};
    const std::string_view data(*bytes);
    const bool png = data.substr(0, kPNGSignature.size()) == kPNGSignature;
    const bool jpeg = data.size() > 3 && data.substr(0, 3) == "\xff\xd8\xff";
    if (png && mime == "image/png")
        return judgePNG(data);
    if (jpeg && mime == "image/jpeg")
        return judgeJPEG(data);
    if (png || jpeg)
        return {"a data: image whose MIME type (" + std::string(mime) + ") is not what its bytes are", {}};
    // (Short data holds none of these signatures: substr would throw past its end.)
    const auto holds = [&](std::size_t at, std::string_view signature) {
        return data.size() >= at + signature.size() && data.substr(at, signature.size()) == signature;
    };
    // RIFF keeps its size in bytes 4 to 7, so the format name follows at 8.
    if (holds(0, "RIFF") && holds(8, "WEBP"))
        return {"a WebP data: image", {}};
    if (holds(4, "ftyp"))
        return {"an AVIF or HEIF data: image", {}};
    if (holds(0, "GIF"))
        return {"a GIF data: image", {}};
    return {"a data: image of a kind neither PNG nor JPEG", {}};
}

} // namespace norv

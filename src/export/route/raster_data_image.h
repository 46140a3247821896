#pragma once
// The kinds of embedded image both raster engines decode alike. The web engine sniffs an
// image's format from its bytes, honours a JPEG's EXIF orientation and a PNG's gamma,
// chromaticities and colour profile; librsvg picks its decoder by the declared MIME type
// and ignores all of those. So a `data:` image is admitted only as a plain PNG or JPEG
// whose bytes are what its MIME type says, carrying none of those.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// What the router learnt from one image reference: why it is not admitted (empty when it
// is), and the allow-list entries its admission rests on.
struct ImageVerdict {
    std::string problem;
    std::vector<std::string_view> entries;
};

// Judges an <image>'s href: a `data:` URL is decoded and its bytes read; any other
// reference draws nothing in either engine (neither loads it). Never throws.
ImageVerdict judgeImageReference(std::string_view href);

// The bytes of a base64 text (white space skipped); nothing when it is not base64.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace norv

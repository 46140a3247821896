#pragma once
// Shared steps of the image writers: create the target, encode, commit.
#include "export/image_writer.h"

#include <functional>

namespace norv::detail {

// Encodes into `out`; on failure returns false with the encoder's message in `error`.
using ImageEncoder = std::function<bool(std::vector<std::uint8_t>& out, std::string& error)>;

// Creates the target's temporary file (code 1 on failure), runs the encoder and replaces
// the target with its bytes (code 2 on an encoding or write failure).
void writeEncodedImage(const char* domain, const std::filesystem::path& url, const ImageEncoder& encode,
                       FileSync sync = FileSync::eachFile);

// Quality held to 0...1; NaN counts as 1.
double clampQuality(double quality);

} // namespace norv::detail

#pragma once
// Packs encoded PNG images into one Windows icon (ICO) file whose entries hold PNG data.
// Pure: bytes in, bytes out.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>
#include "base/error_text.h"

namespace norv {

// An input the ICO format cannot hold: more than 65,535 images, a negative size, or data
// sizes and offsets past 32 bits.
struct ICOEncodeError : std::exception, DescribedError {
    enum class Kind { tooManyImages, negativeSize, tooLarge };
    Kind kind;
    std::string message;

    explicit ICOEncodeError(Kind kind);
    const std::string& description() const { return message; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return message.c_str(); }
};

struct ICOEncoder {
    ICOEncoder() = delete;

    struct Image {
        std::vector<std::uint8_t> pngData; // a complete PNG file
        std::int64_t pixelWidth = 0;       // as the caller states it; the PNG is not inspected
        std::int64_t pixelHeight = 0;
    };

    // The ICO file of the images, directory and data in list order; throws ICOEncodeError
    // beyond the format's limits.
    static std::vector<std::uint8_t> encode(const std::vector<Image>& images);
};

} // namespace norv

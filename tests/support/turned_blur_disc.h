#pragma once
// A disc blurred evenly under turns about its centre. An even blur is unchanged by a turn and
// the page blurs in the element's own axes before it turns the result, so every turn is the
// same picture as the disc blurred unturned; librsvg blurs along the device's axes by the
// turned deviations' components (under an eighth of a turn, along one axis only) and draws
// that picture only when handed the text its route writes (raster_turned_blurs.h). A path to
// librsvg that drops the writing draws the disc stretched along one axis.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace norv::test {

// The disc (96 × 96 units, drawn 1:1 at 96 px) under `turn` about its centre ("" unturned).
inline std::string blurredDisc(const char* turn)
{
    return std::string(R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96"><g transform="scale(4)">)~"
                       R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="1.2"/></filter>)~"
                       R"~(<g)~") +
           (*turn ? std::string(" transform=\"") + turn + "\"" : std::string()) +
           R"~(><circle cx="12" cy="12" r="5" fill="#c33" filter="url(#f)"/></g></g></svg>)~";
}

// Turns by an eighth, by less and more, backwards, and one with a uniform scale.
inline constexpr std::array<const char*, 5> kDiscTurns = {
    "rotate(45 12 12)", "rotate(22.5 12 12)", "rotate(-135 12 12)", "rotate(60 12 12)",
    "translate(12 12) rotate(45) scale(0.5) translate(-24 -24) scale(2)"};

inline constexpr int kDiscSide = 96;

// How far two pictures part: the largest difference of one channel of one pixel, both as
// premultiplied 32-bit ARGB words (cairo's and Qt's premultiplied format alike).
inline int worstChannelDifference(const std::uint32_t* a, const std::uint32_t* b, std::size_t count)
{
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>(a[i] >> shift & 0xff) - static_cast<int>(b[i] >> shift & 0xff)));
    return worst;
}

// What a turned disc may differ from the unturned one by (the turn's resampling of the
// disc's edge); a blur left on librsvg's axes parts by far more.
inline constexpr int kDiscTolerance = 6;

} // namespace norv::test

#pragma once
// Draws SVG text with an independent renderer (librsvg, in this process, drawing what
// rsvg-convert draws) and compares pictures, for tests that must show a rewrite draws what
// its source draws.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv::test {

// A picture's pixels as straight RGBA bytes, row by row.
using Pixels = std::vector<std::uint8_t>;

// A pixel is off when a premultiplied colour channel or its alpha differs by more than
// this (of 255); a picture changed visibly when more than kVisiblePixels are off.
inline constexpr int kPixelTolerance = 32;
inline constexpr std::size_t kVisiblePixels = 20;

// `svg` drawn by librsvg into size x size pixels as `rsvg-convert -w size -h size` draws
// it (same sizing, same pixels); nullopt when librsvg refuses it. Thread-safe.
std::optional<Pixels> renderWithRsvg(std::string_view svg, int size);
// The same into width x height pixels (`rsvg-convert -w width -h height`).
std::optional<Pixels> renderWithRsvg(std::string_view svg, int width, int height);

// `svg` drawn as renderWithRsvg() draws it into size x size pixels, moved by (dx, dy)
// pixels and scaled by `scale` about the top left corner: a second picture of the same
// drawing, for telling the renderer's own slips (a row a gradient's last digits throw off)
// from a change of the drawing. Thread-safe.
std::optional<Pixels> renderNudgedWithRsvg(std::string_view svg, int size, double dx, double dy, double scale = 1);

// `svg` drawn by librsvg with the document fitted into a size x size viewport (its view box
// whole and centred, as a page places it); nullopt when librsvg refuses it. Thread-safe.
std::optional<Pixels> renderFittedWithRsvg(std::string_view svg, int size);

// `svg` fitted into size x size pixels as renderFittedWithRsvg() fits it, drawn `factor`
// times larger and each block of pixels averaged: the drawing without librsvg's flattening
// errors, which shrink more slowly than the pixels (it cuts curves into chords within a
// tenth of a pixel and offsets and dashes those: at 256 px a wide stroke's outer side strays
// by up to a third of a pixel and a dash's end on a curve tilts by as much). nullopt when
// librsvg refuses it. Thread-safe.
std::optional<Pixels> renderSupersampledWithRsvg(std::string_view svg, int size, int factor);

// Whether this run repeats one that judged the same outputs with the outside judges (the
// drawing libraries, node): ./test sets NORV_JUDGED_IN_FIRST_RUN=1 for its run under the
// sanitizers, which see nothing of uninstrumented code and slow the instrumented judging
// several times over. Sweeps then still run the code under test on every input but judge
// its outputs lightly.
bool judgedInFirstRun();

// "" when `after` draws like `before` (by librsvg) at every size, else what differs ("35
// pixels off at 1024;"). A pixel counts as off only when it is off between every picture of
// the source and every picture of the result, each drawn as it stands and moved by about a
// hundredth of a pixel four ways (and scaled by a few millionths), and the source's pictures
// agree there: librsvg slips on
// some gradients' last digits (a row of a reflected ramp in another colour), and cairo snaps
// points to a 256th of a pixel, which turns a near-empty segment of a stroke any way and with
// it the join on its end; a move that shifts no edge visibly tells such slips from a change. Sizes librsvg cannot draw the
// source at are not judged, nor any but the first when judgedInFirstRun(). `counts`, when
// given, receives "size:pixels off" for every size judged. Thread-safe.
std::string drawingDifference(std::string_view before, std::string_view after, const std::vector<int>& sizes,
                              std::string* counts = nullptr);

// Whether rsvg-convert can be run.
bool rsvgConvertAvailable();

// `svg` drawn by the rsvg-convert program into size x size pixels, using `scratch` (a
// folder of the caller's own) for files; nullopt when it fails. The form the in-process
// renderer is checked against.
std::optional<Pixels> renderWithRsvgConvert(std::string_view svg, int size, const std::filesystem::path& scratch);
std::optional<Pixels> renderWithRsvgConvert(std::string_view svg, int width, int height,
                                            const std::filesystem::path& scratch);

// How many pixels are off between two pictures of the same size.
std::size_t pixelsOff(const Pixels& a, const Pixels& b);

// How many pixels are off (as pixelsOff() judges) between every one of `pictures` (of one
// drawing) and every one of `others` (of another) at their place, of those where all of
// `pictures` agree.
std::size_t pixelsOffFromAll(const std::vector<Pixels>& pictures, const std::vector<Pixels>& others);

// How many pixels of one picture have a channel (premultiplied colour or alpha) more than
// kPixelTolerance outside the range it spans over the other picture's 3x3 neighbourhood at
// that place (an edge moved by less than a pixel does not count), in whichever direction
// finds more; two square pictures of `size` pixels. A picture changed visibly when more
// than kVisiblePixels are off.
std::size_t pixelsOffBeyondNeighbours(const Pixels& a, const Pixels& b, int size);

// Of two square pictures of `size` pixels, how many pixels `drawn` leaves partly uncovered
// (by more than the two levels of 255 a renderer's rounding may lose) where `whole` covers
// them and their eight neighbours fully: the faint hairlines where pieces of one area meet,
// too faint for pixelsOff().
std::size_t seamPixels(const Pixels& whole, const Pixels& drawn, int size);

// Calls body(index, worker) for every index below count on a few threads (at most half
// the cores, at most 4: other work shares the machine); worker numbers are 0-based.
void parallelFor(std::size_t count, const std::function<void(std::size_t, int)>& body);

// Calls check(index, worker) for every icon through parallelFor; what the checks said, as
// "<icon>:<what it said>" for each icon whose check returned text, sorted.
std::vector<std::string> iconFailures(const std::vector<std::filesystem::path>& icons,
                                      const std::function<std::string(std::size_t, int)>& check);

} // namespace norv::test

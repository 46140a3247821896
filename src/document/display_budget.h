#pragma once
// What a document would cost a web page to draw, counted before it is handed to one: the
// elements once every `use` is expanded (nested uses multiply), and the path data drawn.
// A page asked to draw far more than it can (a small `use` bomb expands to millions of
// elements) takes gigabytes and dies; the canvas refuses such documents instead, while
// the document itself stays open for editing, optimizing and saving.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace norv {

class SVGElement;

// The most a page is asked to draw.
struct DisplayLimits {
    std::uint64_t maxElements = 200'000;
    std::uint64_t maxPathDataBytes = 32ull << 20;
};

// Why a document is not handed to a page.
enum class DisplayRefusal {
    tooManyElements,  // more expanded elements than the limit
    tooMuchPathData,  // more expanded path data than the limit
    entityBomb,       // the XML reader stopped an entity expansion that grew too large
};

struct DisplayBudget {
    // Elements and path data bytes (`d` and `points`) a page would hold, every `use`
    // counted with a copy of what it refers to; saturates instead of overflowing.
    std::uint64_t elements = 0;
    std::uint64_t pathDataBytes = 0;
    // The reader's error when the text is not well-formed: the counts cover what came
    // before it (the page reports its own reading of such text).
    std::optional<std::string> readError;
    std::optional<DisplayRefusal> refusal;
    // A use leads back into an element that holds it: the page leaves that copy out.
    bool useCycle = false;
    // The count ended early on a stop request: nothing is judged.
    bool stopped = false;
    // The limits the document was judged against.
    DisplayLimits limits;

    bool fits() const { return !refusal.has_value() && !stopped; }
    // The user's line for a refusal ("too large to display: 1234567 elements …"); empty
    // when the document fits.
    std::string description() const;
};

// Counts what drawing `svg` would take and judges it against the limits. Linear in the
// text and in the number of elements, memory bounded by the element limit; never throws
// on bad input.
DisplayBudget measureDisplayBudget(std::string_view svg, const DisplayLimits& limits = {},
                                   std::stop_token stop = {});

// The same count over a document already read, from its root element: what the text it
// was read from (or would be written as) counts, without reading any text. Linear in the
// elements; never throws but for memory.
DisplayBudget measureDisplayBudget(const SVGElement& root, const DisplayLimits& limits = {});

} // namespace norv

// Any bytes as a document for the raster router, and as the data of an embedded PNG and
// JPEG: judging never throws, is deterministic, admits a document only on entries the
// allow-list names, and judges a document already read (the tree its text reads into, the
// tree the optimizer leaves) as the text it is written as.
#include "fuzz_support.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_data_image.h"
#include "export/route/raster_route.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using namespace norv;

namespace {

std::string base64(std::string_view bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
        for (const int shift : {18, 12, 6, 0})
            out += alphabet[n >> shift & 63];
    }
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RasterRoute route = chooseRasterEngine(text);
    const RasterRoute again = chooseRasterEngine(text);
    NORV_REQUIRE(route.engine == again.engine && route.reason == again.reason);
    NORV_REQUIRE((route.engine == RasterEngine::native) == route.reason.empty());
    if (route.engine == RasterEngine::native) {
        static const std::vector<std::string> listed = allowListEntries();
        for (const std::string& entry : rasterRouteEntries(text))
            NORV_REQUIRE(std::find(listed.begin(), listed.end(), entry) != listed.end());
    }

    // The bytes as an embedded image, with the signature of each kind put in front.
    for (const std::string_view kind : {"png", "jpeg"}) {
        const std::string signature = kind == "png" ? std::string("\x89PNG\r\n\x1a\n", 8) : std::string("\xff\xd8\xff");
        const std::string href = "data:image/" + std::string(kind) + ";base64," + base64(signature + std::string(text));
        const ImageVerdict verdict = judgeImageReference(href);
        NORV_REQUIRE(verdict.problem.empty() != verdict.entries.empty());
        const std::optional<std::string> decoded = decodeBase64(base64(text));
        NORV_REQUIRE(decoded && *decoded == text);
    }

    // A document already read is judged as its text: the tree the text reads into, and the
    // tree the optimizer leaves, against the text it writes from that tree.
    const auto same = [](const RasterRoute& a, const RasterRoute& b) {
        return a.engine == b.engine && a.reason == b.reason && a.blurDeviation == b.blurDeviation &&
               a.userWidth == b.userWidth && a.userHeight == b.userHeight && a.coordinateReach == b.coordinateReach &&
               a.smallestTile == b.smallestTile;
    };
    SVGDocument read;
    try {
        read = SVGParser().parse(text);
    } catch (const SVGParseError&) {
        return 0; // nothing read: only the text is judged
    }
    NORV_REQUIRE(same(chooseRasterEngine(read), route));
    SVGDocument processed;
    const std::string written = processSVG(text, SVGProcessing{{}, true, 3}, processed);
    NORV_REQUIRE(processed.root != nullptr);
    NORV_REQUIRE(same(chooseRasterEngine(processed), chooseRasterEngine(written)));
    return 0;
}

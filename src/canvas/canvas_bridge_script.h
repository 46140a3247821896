#pragma once
// The application side of the page calls, without the engine: how values are written
// into scripts, the scripts themselves, and how untyped results become typed values.
#include "canvas/canvas_error.h"
#include "base/color_blind_mode.h"
#include "geometry/handle_bounds_payload.h"

#include <QImage>
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norv::bridge {

// A JavaScript string literal: backslashes doubled, then double quotes, line feeds and
// carriage returns escaped, in double quotes. Nothing else changes.
std::string quote(std::string_view text);
// A number in the shortest form that reads back to the same value, "1.0" for 1;
// locale-free.
std::string number(double value);
// An integer in decimal, locale-free.
std::string integer(long long value);

// The statements the canvas evaluates, one per page operation.
std::string highlightScript(const std::optional<std::string>& color);
std::string selectOccurrenceScript(const std::optional<std::string>& name, long long occurrence);
std::string setAttributeScript(std::string_view name, long long occurrence, std::string_view attr,
                               const std::optional<std::string>& value);
std::string hiddenColorsScript(const std::vector<std::string>& colors);
std::string transformScript(double zoom, double panX, double panY);
std::string colorBlindModeScript(ColorBlindMode mode);
// Pins the page's checkerboard and note colours to the light or dark appearance.
std::string pageSchemeScript(bool dark);
// Tells the page how many pixels of its left and right edges the window's panels cover.
std::string coveredEdgesScript(int leading, int trailing);
std::string boundsScript(std::string_view name, long long occurrence);
std::string siblingBoundsScript(std::string_view excludeName, long long excludeOccurrence);
std::string currentSVGScript();
// Starts raster `id`; its outcome comes back over the message channel, and its pixels stay
// in the page until taken.
std::string rasterRelayScript(std::uint64_t id, int width, int height);
// Asks the page to report over the message channel, as drawn request `id`, once it has
// drawn the next frame.
std::string drawnRelayScript(std::uint64_t id);
// One document of a tile script: its text and its cell in the tile, in pixels.
struct TileScriptCell {
    std::string_view svg;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Starts tile raster `id` of width x height pixels holding these cells; reported and taken
// like a raster, its outcome's value being the tile's report (readTileReport).
std::string tileRelayScript(std::uint64_t id, int width, int height, const std::vector<TileScriptCell>& cells);
// A tile's report: the byte length of its pixels and, per cell, nothing when it was drawn,
// else whether the page refused the document (atLoad) and the reason.
struct TileReport {
    struct Problem {
        bool atLoad = false;
        QString text;
    };
    std::int64_t bytes = 0;
    std::vector<std::optional<Problem>> problems;
};
// The report from its JSON text; nothing when it is not one for `cells` cells.
std::optional<TileReport> readTileReport(const QString& json, std::size_t cells);
// Bytes [start, end) of raster `id`'s pixels, answered as binary; the page lets the raster
// go once its last byte is taken.
std::string takeRasterScript(std::uint64_t id, std::int64_t start, std::int64_t end);
// Lets raster `id` go without taking the rest of it.
std::string dropRasterScript(std::uint64_t id);
// Puts a document's text into the page's drawing area, read as XML; answers '' when it is
// drawn, else the reason it is not (which the page then shows).
std::string insertDocumentScript(std::string_view svg);
// A large document goes to the page in pieces of at most this many bytes, one page call
// each: the engine copies a call's script on the GUI thread, and one call of megabytes
// holds that thread for a large part of a second (one of 256 KB for 6-15 ms on a busy
// machine).
inline constexpr std::size_t kDocumentPieceBytes = 64 * 1024;
// The text cut into consecutive pieces of at most `pieceBytes` bytes (at least 4), never
// inside a UTF-8 sequence; none for empty text.
std::vector<std::string_view> documentPieces(std::string_view svg, std::size_t pieceBytes = kDocumentPieceBytes);
// Hands the page the next piece of document `seq`; a piece of another document drops the
// pieces held before.
std::string documentPieceScript(std::uint64_t seq, std::string_view piece);
// Inserts document `seq` from the `count` pieces handed over, as insertDocumentScript does
// with their text; answers a reason when the page does not hold exactly those pieces.
std::string insertPiecesScript(std::uint64_t seq, std::size_t count);
// The view the next inserted drawing takes in the same step as its insertion (zoom, pan,
// colour-vision mode, hidden colours); a refused document drops it.
std::string nextViewScript(double zoom, double panX, double panY, ColorBlindMode mode,
                           const std::vector<std::string>& hiddenColors);
// Shows a reason in place of the drawing.
std::string showProblemScript(std::string_view text);

// Wraps a statement so that its evaluation always answers {ok: true, value} or
// {ok: false, error}: the engine itself reports no thrown exception.
std::string guarded(std::string_view statement);

// The value of a guarded evaluation's answer, or the error it reports. An answer that
// is not such an object (the page went away, the world was gone) is an error too.
std::variant<QVariant, CanvasError> unwrapGuarded(const QVariant& answer);

// Result conversion: an integer as is, another number truncated, anything else 0.
int toInteger(const QVariant& value);
// A Boolean as is, a number as its truth value, anything else false.
bool toBoolean(const QVariant& value);
// Text as is; anything else empty text.
QString toText(const QVariant& value);
// A geometry payload from a JSON text result; nothing for null, non-text or bad JSON.
std::optional<HandleBoundsPayload> toBounds(const QVariant& value);
// Rectangles from a JSON text result; empty for non-text or bad JSON.
QList<QRectF> toSiblingRects(const QVariant& value);

// The largest piece of a raster's pixels taken from the page in one call (the engine's
// messages have a size limit; rasters at the export limits are 256 MB).
inline constexpr std::int64_t kRasterPieceBytes = std::int64_t{16} << 20;

// A raster's pixels taken from the page piece by piece into an image: 8-bit RGBA with
// straight alpha in sRGB, rows one after the other, exactly as the page hands them over.
class RasterAssembly {
public:
    // An image of width x height pixels to fill; failed() when it cannot be made.
    RasterAssembly(int width, int height);

    bool failed() const { return image_.isNull(); }
    bool complete() const { return !failed() && taken_ == total(); }
    // The bytes taken so far, and all the image needs.
    std::int64_t taken() const { return taken_; }
    std::int64_t total() const;
    // The next range to take, [taken, taken + at most kRasterPieceBytes).
    std::pair<std::int64_t, std::int64_t> nextRange() const;
    // Adds the next piece: false (nothing changed) when the value is not bytes, is empty or
    // would run past the image.
    bool append(const QVariant& piece);
    // The image once every byte is in; a null image before.
    QImage image() const;

private:
    QImage image_;
    std::int64_t taken_ = 0;
};

// What one navigation outcome does to the loads waiting for their pages (by load
// number). A page that finishes settles its own load and every older one (their pages
// were replaced); one that fails or stops settles them with the error, unless a newer
// load is waiting: then it was only replaced, and the newer load's outcome decides.
enum class NavigationOutcome { started, succeeded, failed };
struct LoadSettlement {
    std::vector<std::uint64_t> succeeded;
    std::vector<std::uint64_t> failed;
    bool operator==(const LoadSettlement&) const = default;
};
LoadSettlement settleLoads(const std::vector<std::uint64_t>& waiting, std::uint64_t page, NavigationOutcome outcome);

// The URL scheme the canvas serves its pages from.
inline constexpr const char* kCanvasScheme = "norv-canvas";

// Whether the canvas page may request a URL: only its own scheme and inline data;
// everything else (network, files) is blocked.
bool isCanvasRequestAllowed(const QUrl& url);

// One click report from the page.
struct PickMessage {
    std::optional<QString> fill;
    std::optional<QString> stroke;
    std::optional<QString> name;
    int occurrence = 0;
    bool operator==(const PickMessage&) const = default;
};

// Reads a pick message: text fields only when text, the occurrence when a number
// (truncated), else 0; every field absent when the body is not an object.
PickMessage parsePickMessage(const QJsonValue& body);

// Which callbacks a pick reaches: the colour (fill, else stroke), and the element when
// it has a name and an occurrence above 0.
struct PickRoute {
    std::optional<QString> color;
    std::optional<std::pair<QString, int>> element;
};
PickRoute routePick(const PickMessage& message);

} // namespace norv::bridge

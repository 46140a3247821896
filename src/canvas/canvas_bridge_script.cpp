/*
 * Builds the JavaScript text the canvas page runs and turns what comes back into typed values.
 * Values enter a script through the literal writers at the top, guarded wraps a script so that a
 * thrown error comes back as data, and unwrapGuarded opens that answer before a converter reads
 * its value. Large documents go out in pieces and raster pixels come back in ranges that
 * RasterAssembly copies into one image, strictly in order. The remaining functions decide which
 * waiting loads a navigation settles, which URLs the page may request and what a click report
 * leads to.
 */
#include "canvas/canvas_bridge_script.h"

#include <QByteArray>
#include <QColorSpace>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace norv::bridge {

std::string quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Working byte by byte keeps UTF-8 intact, because no byte of a multi-byte sequence equals one
    // of these ASCII characters. A raw line break would end the literal early, so a"b becomes
    // "a\"b" and a line feed becomes backslash and n.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

std::string number(double value)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string out(buf, ec == std::errc() ? end : buf);
    // Whole numbers read as integers; keep them visibly floating point, as 1.0.
    if (out.find_first_not_of("-0123456789") == std::string::npos)
        out += ".0";
    return out;
}

std::string integer(long long value)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// No colour is written as the bare word null, which the page can tell from any quoted text.
std::string highlightScript(const std::optional<std::string>& color)
{
    return "window.__norvHighlightColor(" + (color ? quote(*color) : std::string("null")) + ");";
}

std::string selectOccurrenceScript(const std::optional<std::string>& name, long long occurrence)
{
    return "window.selectOccurrence(" + quote(name.value_or(std::string())) + ", " + integer(occurrence) + ");";
}

std::string setAttributeScript(std::string_view name, long long occurrence, std::string_view attr,
                               const std::optional<std::string>& value)
{
    // An empty value is sent as null, exactly like an absent one, so the page never receives "" as
    // an attribute value.
    const std::string valueText = value && !value->empty() ? quote(*value) : std::string("null");
    return "window.__norvSetAttrByOcc(" + quote(name) + ", " + integer(occurrence) + ", " + quote(attr) + ", " +
           valueText + ");";
}

namespace {
// The texts as a script's array literal.
std::string quotedList(const std::vector<std::string>& texts)
{
    // An empty vector gives "[]", so the page gets an array in every case.
    std::string list = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i)
            list += ',';
        list += quote(texts[i]);
    }
    return list + "]";
}
} // namespace

std::string hiddenColorsScript(const std::vector<std::string>& colors)
{
    return "window.__norvSetHiddenColors(" + quotedList(colors) + ");";
}

std::string transformScript(double zoom, double panX, double panY)
{
    return "window.setTransform(" + number(zoom) + ", " + number(panX) + ", " + number(panY) + ");";
}

std::string colorBlindModeScript(ColorBlindMode mode)
{
    return "window.__norvSetCBMode(" + quote(rawValue(mode)) + ");";
}

std::string pageSchemeScript(bool dark)
{
    return dark ? "window.__norvSetScheme(true);" : "window.__norvSetScheme(false);";
}

std::string coveredEdgesScript(int leading, int trailing)
{
    return "window.__norvSetCovered(" + integer(leading) + ", " + integer(trailing) + ");";
}

std::string boundsScript(std::string_view name, long long occurrence)
{
    // The result is turned into JSON text inside the page, because toBounds accepts nothing but a
    // string. The missing semicolon makes no difference to guarded, which strips them anyway.
    return "JSON.stringify(window.__norvBounds(" + quote(name) + ", " + integer(occurrence) + "))";
}

std::string siblingBoundsScript(std::string_view excludeName, long long excludeOccurrence)
{
    return "JSON.stringify(window.__norvAllBounds(" + quote(excludeName) + ", " + integer(excludeOccurrence) + "))";
}

std::string currentSVGScript()
{
    return "window.__norvDocumentMarkup()";
}

std::string rasterRelayScript(std::uint64_t id, int width, int height)
{
    return "window.__norvRelayRaster(" + integer(static_cast<long long>(id)) + ", " + integer(width) + ", " +
           integer(height) + ");";
}

std::string drawnRelayScript(std::uint64_t id)
{
    return "window.__norvRelayDrawn(" + integer(static_cast<long long>(id)) + ");";
}

std::string tileRelayScript(std::uint64_t id, int width, int height, const std::vector<TileScriptCell>& cells)
{
    std::string list = "[";
    for (const TileScriptCell& cell : cells) {
        // The list starts as "[" alone, so a size above 1 means a cell was already written and a
        // comma is due.
        if (list.size() > 1)
            list += ',';
        list += "{text:" + quote(cell.svg) + ",x:" + integer(cell.x) + ",y:" + integer(cell.y) +
                ",w:" + integer(cell.width) + ",h:" + integer(cell.height) + "}";
    }
    list += ']';
    return "window.__norvRelayTile(" + integer(static_cast<long long>(id)) + ", " + integer(width) + ", " +
           integer(height) + ", " + list + ");";
}

std::optional<TileReport> readTileReport(const QString& json, std::size_t cells)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject report = doc.object();
    const QJsonValue bytes = report.value(QStringLiteral("bytes"));
    const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
    // Text that is not a JSON object gives an empty object here, whose missing "bytes" fails the
    // first test. The count must match because problems are tied to cells by position alone.
    if (!bytes.isDouble() || bytes.toDouble() < 0 || static_cast<std::size_t>(problems.size()) != cells)
        return std::nullopt;
    TileReport out;
    out.bytes = static_cast<std::int64_t>(bytes.toDouble());
    for (const QJsonValue& problem : problems) {
        // A drawn cell still takes up an entry, so that later problems keep their cell's index.
        if (problem.isNull()) {
            out.problems.emplace_back();
            continue;
        }
        // A problem is a pair of stage and reason: ["load", "bad text"] sets atLoad, and any other
        // stage leaves it false. One malformed pair rejects the whole report.
        const QJsonArray pair = problem.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            return std::nullopt;
        out.problems.push_back(TileReport::Problem{pair[0].toString() == QLatin1String("load"), pair[1].toString()});
    }
    return out;
}

std::string takeRasterScript(std::uint64_t id, std::int64_t start, std::int64_t end)
{
    return "window.__norvTakeRaster(" + integer(static_cast<long long>(id)) + ", " + integer(start) + ", " +
           integer(end) + ");";
}

std::string dropRasterScript(std::uint64_t id)
{
    return "window.__norvDropRaster(" + integer(static_cast<long long>(id)) + ");";
}

std::string insertDocumentScript(std::string_view svg)
{
    return "window.__norvInsertDocument(" + quote(svg) + ");";
}

std::vector<std::string_view> documentPieces(std::string_view svg, std::size_t pieceBytes)
{
    // A UTF-8 sequence has at most 4 bytes, so with this minimum, backing off in valid text still
    // leaves at least one whole character in the piece.
    pieceBytes = std::max<std::size_t>(pieceBytes, 4);
    std::vector<std::string_view> pieces;
    while (!svg.empty()) {
        std::size_t end = std::min(pieceBytes, svg.size());
        // Back off continuation bytes (10xxxxxx): a piece ends before a sequence starts.
        if (end < svg.size()) {
            // svg[end] is the first byte of the next piece, readable because end is below the
            // size. With pieces of 4 bytes and text of one ASCII letter followed by a 4-byte
            // character, end goes from 4 back to 1.
            while (end > 0 && (static_cast<unsigned char>(svg[end]) & 0xC0) == 0x80)
                --end;
            // A piece of length 0 would remove nothing from svg, and the outer loop would never
            // end.
            if (end == 0) // not UTF-8 at all: cut where asked
                end = pieceBytes;
        }
        pieces.push_back(svg.substr(0, end));
        svg.remove_prefix(end);
    }
    return pieces;
}

std::string documentPieceScript(std::uint64_t seq, std::string_view piece)
{
    return "window.__norvTakePiece(" + integer(static_cast<long long>(seq)) + ", " + quote(piece) + ");";
}

std::string insertPiecesScript(std::uint64_t seq, std::size_t count)
{
    return "window.__norvInsertPieces(" + integer(static_cast<long long>(seq)) + ", " +
           integer(static_cast<long long>(count)) + ");";
}

std::string nextViewScript(double zoom, double panX, double panY, ColorBlindMode mode,
                           const std::vector<std::string>& hiddenColors)
{
    // This is an assignment, not a call. It is still an expression, so guarded can wrap it like
    // the others.
    return "window.__norvNextView = {zoom: " + number(zoom) + ", px: " + number(panX) + ", py: " + number(panY) +
           ", mode: " + quote(rawValue(mode)) + ", hidden: " + quotedList(hiddenColors) + "};";
}

std::string showProblemScript(std::string_view text)
{
    return "window.__norvShowProblem(" + quote(text) + ");";
}

std::string guarded(std::string_view statement)
{
    std::string_view expr = statement;
    // The statement is placed inside parentheses as an expression, where a semicolon would be a
    // syntax error: "f(1);" must become value:(f(1)). For the same reason it can't be two
    // statements or a declaration.
    while (!expr.empty() && (expr.back() == ';' || expr.back() == ' '))
        expr.remove_suffix(1);
    std::string out = "(function(){try{return {ok:true,value:(";
    out += expr;
    out += ")};}catch(e){return {ok:false,error:String(e)};}})()";
    return out;
}

std::variant<QVariant, CanvasError> unwrapGuarded(const QVariant& answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return CanvasError(CanvasError::kScriptDomain, CanvasError::kNoAnswer,
                           QStringLiteral("The canvas page did not answer"));
    const QVariantMap map = answer.toMap();
    const QVariant ok = map.value(QStringLiteral("ok"));
    // The type is compared exactly, so a map without "ok", or with a number there, counts as no
    // answer and not as a script error.
    if (ok.typeId() != QMetaType::Bool)
        return CanvasError(CanvasError::kScriptDomain, CanvasError::kNoAnswer,
                           QStringLiteral("The canvas page did not answer"));
    if (!ok.toBool())
        return CanvasError::scriptError(map.value(QStringLiteral("error")).toString());
    return map.value(QStringLiteral("value"));
}

namespace {

// Booleans and numeric text are left out on purpose of both callers' rules: toInteger gives 0 for
// true and for "5".
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

int toInteger(const QVariant& value)
{
    if (!isNumber(value))
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    // Clamping comes before the cast, since casting a double outside the range of int is undefined
    // behaviour. 3e9 becomes 2147483647, and -2.7 has already been truncated to -2.
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

bool toBoolean(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!isNumber(value))
        return false;
    const double d = value.toDouble();
    // NaN compares unequal to 0, so it needs its own test to come out false, as it does in
    // JavaScript.
    return d != 0 && !std::isnan(d);
}

QString toText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::optional<HandleBoundsPayload> toBounds(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The string_view passed on does not own its bytes; the local array keeps them alive during
    // the parse.
    const QByteArray utf8 = value.toString().toUtf8();
    return HandleBoundsPayload::fromJSON(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QList<QRectF> toSiblingRects(const QVariant& value)
{
    QList<QRectF> out;
    if (value.typeId() != QMetaType::QString)
        return out;
    const QByteArray utf8 = value.toString().toUtf8();
    auto rects = parseSiblingRects(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    // Unreadable text and a page with no siblings both end as an empty list, so a caller can't
    // tell them apart.
    if (!rects)
        return out;
    out.reserve(static_cast<qsizetype>(rects->size()));
    for (const auto& r : *rects)
        out.append(QRectF(r.x, r.y, r.width, r.height));
    return out;
}

RasterAssembly::RasterAssembly(int width, int height)
{
    // Sizes below 1 leave the image null, which is the single mark of failure that failed() tests.
    if (width < 1 || height < 1)
        return;
    image_ = QImage(width, height, QImage::Format_RGBA8888);
    // Rows of 32-bit pixels are never padded: the page's bytes map onto the image as they are.
    if (!image_.isNull() && image_.bytesPerLine() != static_cast<qsizetype>(width) * 4)
        image_ = QImage();
}

std::int64_t RasterAssembly::total() const
{
    return failed() ? 0 : static_cast<std::int64_t>(image_.sizeInBytes());
}

std::pair<std::int64_t, std::int64_t> RasterAssembly::nextRange() const
{
    // For 2048 x 3072 pixels, 25165824 bytes, the ranges are [0, 16777216) and then [16777216,
    // 25165824). Once all is taken, start equals end.
    return {taken_, std::min(total(), taken_ + kRasterPieceBytes)};
}

bool RasterAssembly::append(const QVariant& piece)
{
    if (failed() || piece.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray bytes = piece.toByteArray();
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Refusing empty pieces means each true answer moves taken_ forward. Comparing with the
    // remainder keeps the copy below inside the image.
    if (size == 0 || size > total() - taken_)
        return false;
    // Pieces carry no offset of their own: each lands where the last one ended, so they must be
    // appended in the order nextRange gives.
    std::memcpy(image_.bits() + taken_, bytes.constData(), static_cast<std::size_t>(size));
    taken_ += size;
    return true;
}

QImage RasterAssembly::image() const
{
    if (!complete())
        return {};
    // Setting the colour space only labels the pixels and converts none of them. It is done on a
    // copy because this method is const.
    QImage out = image_;
    out.setColorSpace(QColorSpace::SRgb);
    return out;
}

LoadSettlement settleLoads(const std::vector<std::uint64_t>& waiting, std::uint64_t page, NavigationOutcome outcome)
{
    LoadSettlement out;
    if (outcome == NavigationOutcome::started)
        return out;
    const bool succeeded = outcome == NavigationOutcome::succeeded;
    // With loads 3, 4 and 5 waiting, a failure of page 4 settles nothing because 5 is newer, while
    // a failure of page 5 fails all three.
    for (std::uint64_t load : waiting)
        if (!succeeded && load > page)
            return {};
    // Loads newer than the page go into neither list and keep waiting: success of page 4 settles 3
    // and 4 and leaves 5.
    for (std::uint64_t load : waiting)
        if (load <= page)
            (succeeded ? out.succeeded : out.failed).push_back(load);
    return out;
}

bool isCanvasRequestAllowed(const QUrl& url)
{
    // The scheme alone decides; host and path are not looked at, and a URL without a scheme is
    // refused.
    const QString scheme = url.scheme();
    return scheme == QLatin1String(kCanvasScheme) || scheme == QLatin1String("data");
}

PickMessage parsePickMessage(const QJsonValue& body)
{
    PickMessage out;
    if (!body.isObject())
        return out;
    const QJsonObject obj = body.toObject();
    // A key that is missing or holds something other than text gives nullopt, while empty text
    // still counts as present.
    auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    };
    out.fill = text("fill");
    out.stroke = text("stroke");
    out.name = text("name");
    const QJsonValue occ = obj.value(QLatin1String("occurrence"));
    if (occ.isDouble())
        out.occurrence = toInteger(QVariant(occ.toDouble()));
    return out;
}

PickRoute routePick(const PickMessage& message)
{
    PickRoute route;
    // Presence decides, not content: an empty fill still wins over a stroke.
    route.color = message.fill ? message.fill : message.stroke;
    // Occurrence 0 is also the default when the page sent no number, so such a pick reaches no
    // element.
    if (message.name && message.occurrence > 0)
        route.element = std::make_pair(*message.name, message.occurrence);
    return route;
}

} // namespace norv::bridge

// The application side of page calls without the engine: quoting, numbers, the scripts,
// result conversion, data URLs and pick messages.
#include "canvas/canvas_bridge_script.h"

#include <QColorSpace>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace bridge = norv::bridge;
using norv::CanvasError;

TEST(BridgeQuote, EscapesOnlyBackslashQuoteAndLineBreaks)
{
    struct Case {
        std::string in, out;
    };
    // Tabs, single quotes, markup and bytes beyond ASCII pass through unchanged, as the last row
    // shows. In the row with a backslash and a quote, the order matters: escaping the quote first
    // would have its new backslash doubled, and the quote would then end the literal early.
    const Case cases[] = {
        {"", "\"\""},
        {"#ff0000", "\"#ff0000\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\b", "\"a\\\\b\""},
        {"\\\"", "\"\\\\\\\"\""}, // backslash doubled first, then the quote escaped
        {"l1\nl2\r\n", "\"l1\\nl2\\r\\n\""},
        {"tab\tand 'single' </script> \xE2\x80\xA8 \xC3\xA9", "\"tab\tand 'single' </script> \xE2\x80\xA8 \xC3\xA9\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::quote(c.in), c.out) << c.in;
}

TEST(BridgeNumber, ShortestRoundTripWithPointZeroForWholeNumbers)
{
    // Run under a comma locale: the process locale must never reach script text.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the storage behind the
    // returned pointer. If the German locale is not installed, that call changes nothing and the
    // cases run under the current one.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        double in;
        const char* out;
    };
    // Whole numbers gain ".0", and negative zero keeps its sign. A third is printed with just the
    // digits needed to read back the same double. 1e21 comes out in exponent form and gets no
    // ".0".
    const Case cases[] = {
        {1, "1.0"},      {12.5, "12.5"},       {-3, "-3.0"},   {0, "0.0"},       {-0.0, "-0.0"},
        {0.1, "0.1"},    {1.25, "1.25"},       {32, "32.0"},   {0.05, "0.05"},   {1.0 / 3, "0.3333333333333333"},
        {1e21, "1e+21"}, {123456789, "123456789.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::number(c.in), c.out) << c.in;
    EXPECT_EQ(bridge::integer(-42), "-42");
    EXPECT_EQ(bridge::integer(1234567), "1234567");
    // The checks above are EXPECTs, which do not return early, so a failing case still reaches
    // this line and later tests get their locale back.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(BridgeScripts, EachOperationWritesItsStatement)
{
    struct Case {
        std::string got, expected;
    };
    // Absent values are written differently by operation: highlightScript sends null,
    // selectOccurrenceScript an empty string. setAttributeScript sends null both for no value and
    // for an empty one. Transform numbers carry a decimal point, while occurrences and sizes are
    // plain integers.
    const Case cases[] = {
        {bridge::highlightScript(std::string("#FF0000")), "window.__norvHighlightColor(\"#FF0000\");"},
        {bridge::highlightScript(std::nullopt), "window.__norvHighlightColor(null);"},
        {bridge::highlightScript(std::string("a\"b\\c\nd")), "window.__norvHighlightColor(\"a\\\"b\\\\c\\nd\");"},
        {bridge::selectOccurrenceScript(std::string("path"), 3), "window.selectOccurrence(\"path\", 3);"},
        {bridge::selectOccurrenceScript(std::nullopt, 0), "window.selectOccurrence(\"\", 0);"},
        {bridge::setAttributeScript("rect", 2, "fill", std::string("#abc")),
         "window.__norvSetAttrByOcc(\"rect\", 2, \"fill\", \"#abc\");"},
        {bridge::setAttributeScript("rect", 2, "fill", std::string()),
         "window.__norvSetAttrByOcc(\"rect\", 2, \"fill\", null);"},
        {bridge::setAttributeScript("rect", 2, "fill", std::nullopt),
         "window.__norvSetAttrByOcc(\"rect\", 2, \"fill\", null);"},
        {bridge::hiddenColorsScript({}), "window.__norvSetHiddenColors([]);"},
        {bridge::hiddenColorsScript({"#aabbcc", "red", "x\"y"}),
         "window.__norvSetHiddenColors([\"#aabbcc\",\"red\",\"x\\\"y\"]);"},
        {bridge::transformScript(1, 12.5, -3), "window.setTransform(1.0, 12.5, -3.0);"},
        {bridge::transformScript(2.5, 0, 0), "window.setTransform(2.5, 0.0, 0.0);"},
        {bridge::colorBlindModeScript(norv::ColorBlindMode::tritanopia), "window.__norvSetCBMode(\"tritanopia\");"},
        {bridge::colorBlindModeScript(norv::ColorBlindMode::normal), "window.__norvSetCBMode(\"normal\");"},
        {bridge::boundsScript("path", 4), "JSON.stringify(window.__norvBounds(\"path\", 4))"},
        {bridge::siblingBoundsScript("rect", 1), "JSON.stringify(window.__norvAllBounds(\"rect\", 1))"},
        {bridge::rasterRelayScript(7, 256, 128), "window.__norvRelayRaster(7, 256, 128);"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(BridgeScripts, GuardedWrapsTheStatementAsOneExpression)
{
    // The trailing semicolon has to go, since the statement is placed inside parentheses, where
    // "(window.f(1);)" would not parse. The function is called on the spot, and an exception comes
    // back as an object with ok false instead of being lost.
    EXPECT_EQ(bridge::guarded("window.f(1);"),
              "(function(){try{return {ok:true,value:(window.f(1))};}catch(e){return {ok:false,error:String(e)};}})()");
    EXPECT_EQ(bridge::guarded("JSON.stringify(x)"),
              "(function(){try{return {ok:true,value:(JSON.stringify(x))};}catch(e){return "
              "{ok:false,error:String(e)};}})()");
}

TEST(BridgeResult, UnwrapGuardedSeparatesValuesFromErrors)
{
    auto value = bridge::unwrapGuarded(QVariantMap{{"ok", true}, {"value", 5}});
    ASSERT_TRUE(std::holds_alternative<QVariant>(value));
    EXPECT_EQ(std::get<QVariant>(value).toInt(), 5);

    // ok without a value is still a success; the caller gets an invalid QVariant, not an error.
    auto none = bridge::unwrapGuarded(QVariantMap{{"ok", true}});
    ASSERT_TRUE(std::holds_alternative<QVariant>(none));
    EXPECT_FALSE(std::get<QVariant>(none).isValid());

    // An exception in the page keeps its text as the description and has its own code, distinct
    // from the one for a missing answer below.
    auto thrown = bridge::unwrapGuarded(QVariantMap{{"ok", false}, {"error", "Error: no svg"}});
    ASSERT_TRUE(std::holds_alternative<CanvasError>(thrown));
    EXPECT_EQ(std::get<CanvasError>(thrown).domain, CanvasError::kScriptDomain);
    EXPECT_EQ(std::get<CanvasError>(thrown).code, CanvasError::kScriptException);
    EXPECT_EQ(std::get<CanvasError>(thrown).description(), "Error: no svg");

    // No answer at all (page gone) or a foreign shape is a failure, never a silent success.
    for (const QVariant& bad : {QVariant(), QVariant(1), QVariant(QString("ok")), QVariant(QVariantMap{{"ok", 1}}),
                                QVariant(QVariantMap{{"value", 1}})}) {
        // The ok flag must be a real boolean: a map with ok set to 1 is refused just like a map
        // without ok.
        auto r = bridge::unwrapGuarded(bad);
        ASSERT_TRUE(std::holds_alternative<CanvasError>(r)) << bad.typeName();
        EXPECT_EQ(std::get<CanvasError>(r).code, CanvasError::kNoAnswer);
    }
}

TEST(BridgeResult, IntegerAndBooleanConversion)
{
    struct Case {
        QVariant in;
        int asInt;
        bool asBool;
    };
    // Doubles are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0, and 1e300 is
    // held at the largest int, because converting an out-of-range double is undefined in C++. The
    // two conversions are independent: 0.4 is 0 as an integer yet true as a boolean, and true is
    // not the integer 1. The string "5" is not parsed as a number.
    const Case cases[] = {
        {QVariant(3), 3, true},
        {QVariant(0), 0, false},
        {QVariant(qlonglong(7)), 7, true},
        {QVariant(2.9), 2, true},
        {QVariant(-2.9), -2, true},
        {QVariant(0.0), 0, false},
        {QVariant(0.4), 0, true},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 0, false},
        {QVariant(1e300), std::numeric_limits<int>::max(), true},
        {QVariant(true), 0, true},
        {QVariant(false), 0, false},
        {QVariant(QString("5")), 0, false},
        {QVariant(), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bridge::toInteger(c.in), c.asInt) << c.in.toString().toStdString();
        EXPECT_EQ(bridge::toBoolean(c.in), c.asBool) << c.in.toString().toStdString();
    }
    EXPECT_EQ(bridge::toText(QVariant(QString("<svg/>"))), "<svg/>");
    // Only strings become text: the number 3 gives an empty string, not "3".
    EXPECT_EQ(bridge::toText(QVariant(3)), "");
    EXPECT_EQ(bridge::toText(QVariant()), "");
}

TEST(BridgeResult, BoundsAndSiblingRectsNeverFailOnBadInput)
{
    // The payload is JSON held in a string, matching boundsScript, which wraps its call in
    // JSON.stringify.
    const QString good = R"({"kind":"rect","rect":{"x":1,"y":2,"width":3,"height":4},)"
                         R"("ctm":{"a":1,"b":0,"c":0,"d":1,"e":5,"f":6},"attrs":{"x":"1"},"hasTransform":false})";
    auto payload = bridge::toBounds(QVariant(good));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->kind, "rect");
    EXPECT_EQ(payload->ctm.e, 5);
    // In turn: valid JSON that is not an object, JSON cut short, a value that is not text, and no
    // answer at all. Each gives an empty optional.
    for (const QVariant& bad : {QVariant(QString("null")), QVariant(QString("{")), QVariant(3), QVariant()})
        EXPECT_FALSE(bridge::toBounds(bad).has_value());

    auto rects = bridge::toSiblingRects(QVariant(QString(R"([{"x":1,"y":2,"width":3,"height":4.5}])")));
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0], QRectF(1, 2, 3, 4.5));
    EXPECT_TRUE(bridge::toSiblingRects(QVariant(QString("[]"))).isEmpty());
    // A null width drops the rectangle; it is not read as zero, which would leave a degenerate
    // rectangle in the list.
    EXPECT_TRUE(bridge::toSiblingRects(QVariant(QString(R"([{"x":1,"y":2,"width":null,"height":4}])"))).isEmpty());
    EXPECT_TRUE(bridge::toSiblingRects(QVariant(7)).isEmpty());
}

TEST(BridgeRaster, PiecesFillTheImageInOrder)
{
    // 3 x 2 pixels, straight alpha: a half-transparent pixel keeps its colour as given.
    bridge::RasterAssembly assembly(3, 2);
    ASSERT_FALSE(assembly.failed());
    // 3 x 2 pixels of four bytes each make 24 bytes.
    EXPECT_EQ(assembly.total(), 24);
    // The range is a start and an end offset, not a start and a length: after ten bytes it reads
    // (10, 24), where a length would be 14.
    EXPECT_EQ(assembly.nextRange(), (std::pair<std::int64_t, std::int64_t>(0, 24)));
    EXPECT_TRUE(assembly.image().isNull()) << "nothing before every byte is in";

    // Ten bytes are two and a half pixels: bytes 0 to 3 are pixel (0, 0), 4 to 7 are pixel (1, 0),
    // and 8 and 9 are the red and green of pixel (2, 0).
    QByteArray first(10, '\0');
    first[4] = char(200), first[5] = char(100), first[6] = char(50), first[7] = char(128);
    ASSERT_TRUE(assembly.append(QVariant(first)));
    EXPECT_EQ(assembly.nextRange(), (std::pair<std::int64_t, std::int64_t>(10, 24)));
    EXPECT_FALSE(assembly.complete());
    // Fifteen more bytes would make 25, one past the end. The text two lines down has exactly the
    // fourteen characters still wanted, so its type alone is the reason it is refused.
    EXPECT_FALSE(assembly.append(QVariant(QByteArray(15, 'x')))) << "runs past the image";
    EXPECT_FALSE(assembly.append(QVariant(QByteArray()))) << "empty";
    EXPECT_FALSE(assembly.append(QVariant(QStringLiteral("0123456789abcd")))) << "text, not bytes";
    EXPECT_EQ(assembly.taken(), 10) << "a refused piece changes nothing";
    ASSERT_TRUE(assembly.append(QVariant(QByteArray(14, char(255)))));
    ASSERT_TRUE(assembly.complete());

    const QImage image = assembly.image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // With premultiplied alpha the colour would be stored scaled by 128 / 255; straight alpha
    // returns 200, 100, 50 exactly.
    EXPECT_EQ(image.pixelColor(1, 0), QColor(200, 100, 50, 128));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0, 0));
    // Its red and green came from the first piece as zeros, its blue and alpha from the second as
    // 255, so a wrong offset at the join would show here.
    EXPECT_EQ(image.pixelColor(2, 0).alpha(), 255) << "the second piece starts mid-pixel";
    EXPECT_EQ(image.pixelColor(2, 1), QColor(255, 255, 255, 255));
}

TEST(BridgeRaster, LargeRastersComeInBoundedPieces)
{
    // 16,384 x 4,096 pixels (the largest export) is 256 MB: sixteen pieces.
    bridge::RasterAssembly assembly(16384, 4096);
    ASSERT_FALSE(assembly.failed());
    EXPECT_EQ(assembly.total(), std::int64_t{16384} * 4096 * 4);
    // The first range starts at 0, so its end is also its size: one piece, not the whole raster.
    EXPECT_EQ(assembly.nextRange().second, bridge::kRasterPieceBytes);

    // Each side has to be checked by itself: -1 x -1 has a positive product and would pass a test
    // of the area alone.
    for (const QSize& bad : {QSize(0, 4), QSize(4, 0), QSize(-1, -1)}) {
        const bridge::RasterAssembly none(bad.width(), bad.height());
        EXPECT_TRUE(none.failed());
        EXPECT_EQ(none.total(), 0);
        EXPECT_TRUE(none.image().isNull());
    }
    EXPECT_EQ(bridge::takeRasterScript(7, 0, 1024), "window.__norvTakeRaster(7, 0, 1024);");
    EXPECT_EQ(bridge::dropRasterScript(7), "window.__norvDropRaster(7);");
}

TEST(BridgePick, ParsingAndRouting)
{
    auto obj = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    struct Case {
        QJsonValue body;
        std::optional<QString> color;
        std::optional<std::pair<QString, int>> element;
    };
    // A fill colour wins over a stroke, and the stroke is used when the fill is null or not a
    // string, as with 5. An element needs a string name and an occurrence of at least 1: 0 and -1
    // give none, 2.9 is cut to 2, and the string "3" does not count as a number. Colour and
    // element are decided separately, so one may be present without the other.
    const Case cases[] = {
        {obj(R"({"fill":"#F00","stroke":null,"name":"path","occurrence":3})"), QString("#F00"),
         std::make_pair(QString("path"), 3)},
        {obj(R"({"fill":null,"stroke":"#000","name":"rect","occurrence":1})"), QString("#000"),
         std::make_pair(QString("rect"), 1)},
        {obj(R"({"fill":null,"stroke":null,"name":"svg","occurrence":0})"), std::nullopt, std::nullopt},
        {obj(R"({"fill":null,"stroke":null,"name":"div","occurrence":0})"), std::nullopt, std::nullopt},
        {obj(R"({"fill":"red","name":"g","occurrence":2.9})"), QString("red"), std::make_pair(QString("g"), 2)},
        {obj(R"({"fill":5,"stroke":"blue","name":7,"occurrence":"3"})"), QString("blue"), std::nullopt},
        {obj(R"({"name":"path","occurrence":-1})"), std::nullopt, std::nullopt},
        {QJsonValue(QStringLiteral("not an object")), std::nullopt, std::nullopt},
        {QJsonValue(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Malformed bodies go through the same two steps as good ones; parsing does not reject
        // them, and routing then yields neither a colour nor an element.
        const auto route = bridge::routePick(bridge::parsePickMessage(c.body));
        EXPECT_EQ(route.color, c.color);
        EXPECT_EQ(route.element, c.element);
    }
}

TEST(BridgeRequests, OnlyTheCanvasSchemeAndInlineDataMayLoad)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // The decision follows the scheme alone. Inline data is allowed whatever its media type, while
    // the blob address is refused although a canvas address follows its scheme. A relative path
    // has no scheme and is refused too.
    const Case cases[] = {
        {"norv-canvas://page/3", true},
        {"data:image/png;base64,AAAA", true},
        {"data:text/html,<p>x</p>", true},
        {"http://127.0.0.1:8080/a.png", false},
        {"https://example.com/font.woff", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
        {"ws://127.0.0.1/socket", false},
        {"blob:norv-canvas://page/1234", false},
        {"qrc:///qtwebchannel/qwebchannel.js", false},
        {"about:blank", false},
        {"javascript:alert(1)", false},
        {"NORV-CANVAS://page/3", true}, // schemes are case-insensitive; QUrl lowers them
        {"relative/path.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::isCanvasRequestAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(BridgeLoads, OverlappingLoadsSettleTogetherByTheNewestOutcome)
{
    using O = bridge::NavigationOutcome;
    using V = std::vector<std::uint64_t>;
    // waiting holds the numbers of loads whose callers still wait, and page is the load the news
    // is about. A number in neither result list goes on waiting.
    struct Case {
        V waiting;
        std::uint64_t page;
        O outcome;
        V succeeded, failed;
    };
    // Success of a page settles each waiting load up to its own number: with 1 and 2 waiting, news
    // of 2 settles both, news of 1 only the first. Failure settles callers only when it concerns
    // the newest load, and then all of them. A start settles nobody.
    const Case cases[] = {
        {{1}, 1, O::succeeded, {1}, {}},
        {{1}, 1, O::failed, {}, {1}},
        {{1}, 1, O::started, {}, {}},
        {{1, 2}, 2, O::succeeded, {1, 2}, {}}, // the replaced page's caller goes on with the newer page
        {{1, 2}, 2, O::failed, {}, {1, 2}},
        {{1, 2}, 1, O::failed, {}, {}},        // stopped because load 2 replaced it: 2 decides
        {{1, 2}, 1, O::succeeded, {1}, {}},    // finished before 2 began: 2 still waits for its page
        {{2, 3}, 1, O::failed, {}, {}},        // an old page's late news
        {{}, 4, O::succeeded, {}, {}},
    };
    for (const Case& c : cases) {
        const bridge::LoadSettlement s = bridge::settleLoads(c.waiting, c.page, c.outcome);
        EXPECT_EQ(s.succeeded, c.succeeded) << c.page;
        EXPECT_EQ(s.failed, c.failed) << c.page;
    }
}

TEST(BridgeDocumentPieces, CutsOnlyBetweenCharactersAndLoseNothing)
{
    // "é" is 2 bytes, "€" 3, "😀" 4.
    const std::string mixed = "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    // size is a limit in bytes, but pieces may hold four bytes even when less is asked, so that
    // the longest UTF-8 character fits. Hence sizes 1 and 4 cut the mixed text alike: "ab" and the
    // two-byte character fill four bytes, the three-byte one stands alone because the next needs
    // four more, and "z" is left over. Continuation bytes without a leading byte offer no place to
    // cut, so six of them are split by size into four and two, and none is dropped.
    struct Case {
        const char* what;
        std::string text;
        std::size_t size;
        std::vector<std::string> pieces;
    } cases[] = {
        {"empty text", "", 4, {}},
        {"shorter than a piece", "abc", 4, {"abc"}},
        {"plain text", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"characters across the cuts", mixed, 4,
         {"ab\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z"}},
        {"a piece size below one character", mixed, 1,
         {"ab\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z"}},
        {"stray continuation bytes", std::string(6, '\x80'), 4, {std::string(4, '\x80'), std::string(2, '\x80')}},
    };
    for (const Case& c : cases) {
        // The views are copied into strings so that the whole list can be compared with the
        // expected one, which also checks that no empty piece is added.
        std::vector<std::string> got;
        for (std::string_view piece : bridge::documentPieces(c.text, c.size))
            got.emplace_back(piece);
        EXPECT_EQ(got, c.pieces) << c.what;
    }
}

// The status bar's and zoom displays' text rules.
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "ui/main/status_format.h"

using namespace norv;

namespace {

// Compares the text built for dimensions, zoom levels and status bar items with exact expected
// strings, from plain values and without widgets. Two tables pair a number with its text, and the
// loop over each streams the number so that a failing row can be told from the rest. The status
// bar tests fill a StatusBarInputs, pass it to statusBarItems and check the optional fields of the
// result, where an unset field is an item left out. One test switches the process-wide locale and
// resets it before it ends.
struct DimensionCase {
    double value;
    const char* text;
};

const DimensionCase kDimensions[] = {
    {24, "24"},     {24.0, "24"},     {-3.0, "-3"},    {0.0, "0"},        {-0.0, "0"},
    {24.5, "24.5"}, {1.0 / 3, "0.3"}, {0.05, "0.1"},   {0.25, "0.2"},     {-1.75, "-1.8"},
    {1e6, "1000000"}, {1e20, "100000000000000000000"}, {99.96, "100.0"}, {0.04, "0.0"},
    // Past 21 digits (width="1e308", a 309-digit view box) the number is shortened.
    {999999999999999999999.0, "1e+21"}, {1e21, "1e+21"}, {-1e21, "-1e+21"}, {1e308, "1e+308"},
    {std::numeric_limits<double>::max(), "1.79769e+308"}, {-1.2345678e300, "-1.23457e+300"},
};

TEST(FormatDimension, WholeNumbersAsIntegersOthersWithOneDecimal)
{
    for (const auto& c : kDimensions)
        EXPECT_EQ(formatDimension(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(FormatDimension, NeverFollowsACommaLocale)
{
    // A null locale only queries. The result is copied because a later setlocale call may
    // overwrite the string it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A null result means that nothing was changed, so the skip has nothing to undo.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // Qt keeps its own default locale apart from the C library's, so both are made German.
    // Following either could turn 24.5 into 24,5 or group 1234567 with dots.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(formatDimension(24.5), QStringLiteral("24.5"));
    EXPECT_EQ(formatDimension(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(zoomPercentText(12.5), QStringLiteral("1250%"));
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
}

struct ZoomCase {
    double zoom;
    const char* text;
};

// The product is cut, not rounded: 0.999 gives 99.9 and shows 99%, and 1.953125 gives 195.3125 and
// shows 195%.
const ZoomCase kZooms[] = {
    {1, "100%"},     {1.25, "125%"},    {1.5625, "156%"}, {1.953125, "195%"}, {0.8, "80%"},
    {0.999, "99%"},  {0.05, "5%"},      {0.0625, "6%"},   {32, "3200%"},      {0.512, "51%"},
    {0.64, "64%"},
};

TEST(ZoomPercentText, TruncatesTheProductTowardZero)
{
    for (const auto& c : kZooms)
        EXPECT_EQ(zoomPercentText(c.zoom), QString::fromLatin1(c.text)) << c.zoom;
}

TEST(ZoomPercentText, SurvivesValuesTheModelNeverHolds)
{
    // Converting NaN or infinity to an integer is undefined in C++, so these must be caught before
    // the cast.
    EXPECT_EQ(zoomPercentText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0%"));
    EXPECT_EQ(zoomPercentText(std::numeric_limits<double>::infinity()), QStringLiteral("0%"));
}

TEST(StatusBarItems, NothingLoadedShowsOnlyTheStatusLine)
{
    StatusBarInputs in;
    in.status = QStringLiteral("Drop an SVG here or use File \u2192 Open.");
    // A zoom other than the default shows that the missing document hides the item, not the value.
    in.zoom = 2;
    const StatusBarItems items = statusBarItems(in);
    EXPECT_EQ(items.name, in.status);
    EXPECT_FALSE(items.nameIsDocument);
    EXPECT_FALSE(items.viewBox);
    EXPECT_FALSE(items.size);
    EXPECT_FALSE(items.elements);
    EXPECT_FALSE(items.colors);
    EXPECT_FALSE(items.savings);
    EXPECT_FALSE(items.zoom);
}

TEST(StatusBarItems, NameComesFromTheFileElsePastedSVG)
{
    struct Case {
        std::optional<QUrl> url;
        bool hasDocument;
        const char* name;
        bool isDocument;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/icons/logo.svg")), true, "logo.svg", true},
        // A file URL names the document whatever is loaded (a paste after a file keeps it).
        {QUrl::fromLocalFile(QStringLiteral("/icons/a b.svg")), false, "a b.svg", true},
        {std::nullopt, true, "Pasted SVG", true},
        {std::nullopt, false, "status", false},
    };
    for (const auto& c : cases) {
        StatusBarInputs in;
        in.sourceURL = c.url;
        in.hasDocument = c.hasDocument;
        in.status = QStringLiteral("status");
        const StatusBarItems items = statusBarItems(in);
        EXPECT_EQ(items.name, QString::fromUtf8(c.name));
        EXPECT_EQ(items.nameIsDocument, c.isDocument);
    }
}

TEST(StatusBarItems, DocumentItemsReadAsTheBarShowsThem)
{
    StatusBarInputs in;
    in.hasDocument = true;
    in.viewBox = QRectF(0, 0, 24, 24);
    in.intrinsicSize = QSizeF(24.5, 1.0 / 3);
    in.elementCount = 12;
    in.colorCount = 5;
    in.mappedCount = 1;
    in.savingsLabel = QStringLiteral("-12% on export (1000B \u2192 880B)");
    in.zoom = 1.5625;
    const StatusBarItems items = statusBarItems(in);
    EXPECT_EQ(items.viewBox, QStringLiteral("vb 24\u00d724"));
    EXPECT_EQ(items.size, QStringLiteral("24.5\u00d70.3"));
    EXPECT_EQ(items.elements, QStringLiteral("12 elem"));
    EXPECT_EQ(items.colors, QStringLiteral("5 colors, 1 remapped"));
    EXPECT_EQ(items.savings, in.savingsLabel);
    EXPECT_EQ(items.zoom, QStringLiteral("156%"));
}

// Text that does not parse has no elements or colours to count: the bar says so instead.
TEST(StatusBarItems, ATextThatDoesNotParseIsSaidSoInPlaceOfItsCounts)
{
    StatusBarInputs in;
    in.hasDocument = true;
    // Counts other than zero prove that they are withheld, not merely empty.
    in.elementCount = 17;
    in.colorCount = 6;
    in.doesNotParse = true;
    const StatusBarItems items = statusBarItems(in);
    EXPECT_FALSE(items.elements);
    EXPECT_EQ(items.colors, QStringLiteral("does not parse"));
    EXPECT_EQ(items.zoom, QStringLiteral("100%"));
}

TEST(StatusBarItems, HugeSizesAreShortenedNormalOnesUnchanged)
{
    // A 1 followed by 308 twos is about 1.22e308, still below the largest double (about 1.8e308),
    // so strtod returns a finite number.
    const double digits309 = std::strtod(("1" + std::string(308, '2')).c_str(), nullptr); // a 309-digit view box
    struct Case {
        QRectF viewBox;
        QSizeF size;
        const char* viewBoxText;
        const char* sizeText;
    } cases[] = {
        {QRectF(0, 0, 24, 24), QSizeF(1e308, 24), "vb 24\u00d724", "1e+308\u00d724"},
        {QRectF(0, 0, digits309, digits309), QSizeF(digits309, 1), "vb 1.22222e+308\u00d71.22222e+308",
         "1.22222e+308\u00d71"},
        {QRectF(0, 0, 16384, 0.5), QSizeF(1e20, 48), "vb 16384\u00d70.5", "100000000000000000000\u00d748"},
    };
    for (const Case& c : cases) {
        StatusBarInputs in;
        in.hasDocument = true;
        in.viewBox = c.viewBox;
        in.intrinsicSize = c.size;
        const StatusBarItems items = statusBarItems(in);
        EXPECT_EQ(items.viewBox, QString::fromUtf8(c.viewBoxText));
        EXPECT_EQ(items.size, QString::fromUtf8(c.sizeText));
    }
}

TEST(StatusBarItems, ViewBoxAndSizeAreShownOnlyWhenKnown)
{
    StatusBarInputs in;
    in.hasDocument = true;
    const StatusBarItems items = statusBarItems(in);
    EXPECT_FALSE(items.viewBox);
    EXPECT_FALSE(items.size);
    // Unlike the view box and size, counts have no unknown state: with a document loaded, zero is
    // shown as a number.
    EXPECT_EQ(items.elements, QStringLiteral("0 elem"));
    EXPECT_EQ(items.colors, QStringLiteral("0 colors, 0 remapped"));
    EXPECT_FALSE(items.savings);
}

} // namespace

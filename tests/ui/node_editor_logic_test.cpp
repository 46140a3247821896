// The node editor's rules: the colour parsers side by side, strict numbers, opacities,
// visibility segments, geometry tables, view-box edits, number format and the inner draft.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "document/canon_hex.h"
#include "document/color_math.h"
#include "ui/node_editor/node_editor_logic.h"

using namespace norv;
using namespace norv::NodeEditorLogic;

// Checks the node editor's text rules as plain functions, many of them by tables of inputs and
// expected results, with no widget or model in play. Some functions read text, as a colour, a
// number or four view-box slots; others decide what goes back into the document: a value, a
// removal or nothing. An empty optional therefore has a meaning of its own, either a refused text
// or an absent attribute. The tests share no objects; only the locale test changes process-wide
// state, and it restores that before checking.
TEST(NodeEditorLogic, ColourParsersSideBySide)
{
    // The editor's well reads only "#abc" and "#aabbcc"; the palette's parser (used by the
    // inspector and the model's targets) also takes alpha digits and a missing "#"; the
    // canonical form of the engine reads every paint the palette counts.
    struct Case {
        const char* text;
        const char* editor;  // parseColor as hex, "" for none
        const char* palette; // ColorMath::parseHex → toHex, "" for none
        const char* canon;   // CanonHex::canonical, "" for none
    };
    const Case cases[] = {
        {"#ABC", "#aabbcc", "#aabbcc", "#aabbcc"},
        {"  #aabbcc\t", "#aabbcc", "#aabbcc", "#aabbcc"},
        {"#abcd", "", "#aabbcc", ""},
        {"#aabbccdd", "", "#aabbcc", "#aabbcc"},
        {"#abcde", "", "", ""},
        {"aabbcc", "", "#aabbcc", ""},
        {"red", "", "", "#ff0000"},
        {"rgb(255,0,0)", "", "", "#ff0000"},
        {"none", "", "", ""},
        {"url(#g)", "", "", ""},
        {"#ggg", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // A refused text becomes an empty string here, so it compares with the "" of the table.
        // For "#abcd" the editor refuses, the palette drops the alpha digit and doubles the rest
        // to "#aabbcc", and the canonical form refuses too, although it reads eight digits.
        const auto editor = parseColor(QString::fromLatin1(c.text));
        EXPECT_EQ(editor ? hexString(*editor).toStdString() : std::string(), c.editor) << c.text;
        const auto palette = ColorMath::parseHex(c.text);
        EXPECT_EQ(palette ? ColorMath::toHex(*palette) : std::string(), c.palette) << c.text;
        EXPECT_EQ(CanonHex::canonical(c.text).value_or(""), c.canon) << c.text;
    }
}

TEST(NodeEditorLogic, HexStringRoundsHalfAwayFromZero)
{
    // Channels are scaled to 255 and rounded: 0.5 gives 127.5 and so 128, which is 80 in hex, and
    // 0.999 gives about 254.7 and so ff. Truncation would give 7f and fe.
    EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0.999f, 0.0f)), QStringLiteral("#80ff00"));
    EXPECT_EQ(hexString(QColor(171, 205, 239)), QStringLiteral("#abcdef"));
    EXPECT_EQ(hexString(QColor()), QStringLiteral("#000000"));
}

TEST(NodeEditorLogic, StrictNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The whole text has to be a finite decimal number. A missing digit before or after the point
    // is accepted, but blanks, units, a comma or an unfinished exponent are not, and 1e400
    // overflows a double and is refused instead of becoming infinity.
    const Case cases[] = {
        {"0.5", 0.5}, {"1", 1.0}, {"-2", -2.0}, {".25", 0.25}, {"+3", 3.0}, {"1e2", 100.0}, {"2.", 2.0},
        {"50%", std::nullopt}, {" 0.5", std::nullopt}, {"0.5 ", std::nullopt}, {"0,5", std::nullopt},
        {"1px", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"0x10", std::nullopt}, {"+-1", std::nullopt}, {"1e", std::nullopt}, {"--1", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NodeEditorLogic, OpacityReadAndWritten)
{
    struct Case {
        std::optional<QString> value;
        const char* label;
    };
    // Text that is not a strict number, such as "50%" or an empty string, counts as 1, the same as
    // an absent attribute. Numbers are not clamped, so "2" stays 2.00. 0.125 is exact in binary
    // and sits midway between two labels; the tie goes to the even digit, 0.12.
    const Case cases[] = {
        {std::nullopt, "1.00"}, {QStringLiteral("0.5"), "0.50"}, {QStringLiteral("50%"), "1.00"},
        {QStringLiteral("2"), "2.00"}, {QString(), "1.00"}, {QStringLiteral("0.125"), "0.12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opacityLabel(opacityValue(c.value)), QString::fromLatin1(c.label));
    EXPECT_EQ(opacityWrite(1), QStringLiteral("1.000"));
    EXPECT_EQ(opacityWrite(0.25), QStringLiteral("0.250"));
}

TEST(NodeEditorLogic, NumbersKeepTheirPointUnderACommaLocale)
{
    // A null locale only asks for the current one. The returned text may be overwritten by the
    // next setlocale call, so it is copied before the change.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The results are taken under the German locale, where C functions such as printf write 0,50
    // and strtod stops reading 0.75 at the point. The checks come after the restore, so nothing
    // but these calls runs with the comma.
    const QString label = opacityLabel(0.5);
    const QString written = opacityWrite(0.25);
    const QString formatted = formatNumber(10.5);
    const auto parsed = parseNumber(QStringLiteral("0.75"));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(label, QStringLiteral("0.50"));
    EXPECT_EQ(written, QStringLiteral("0.250"));
    EXPECT_EQ(formatted, QStringLiteral("10.5"));
    EXPECT_EQ(parsed, 0.75);
}

TEST(NodeEditorLogic, TextFieldsWriteTrimmedOrRemove)
{
    EXPECT_EQ(writtenValue(QStringLiteral(" 2 ")), QStringLiteral("2"));
    EXPECT_EQ(writtenValue(QStringLiteral(" \t")), std::nullopt);
    EXPECT_EQ(writtenValue(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    EXPECT_TRUE(fieldKeepsText(QStringLiteral("2 "), QStringLiteral("2")));
    EXPECT_FALSE(fieldKeepsText(QStringLiteral("2"), QStringLiteral("3")));
}

// A paint is written only when the palette can show it: a colour it keys (so the colour
// neither vanishes from the palette nor escapes its remapping), no paint, or a reference.
TEST(NodeEditorLogic, PaintsAreWrittenOnlyWhenThePaletteCanShowThem)
{
    struct Case {
        const char* text;
        bool writable;
    };
    // A reference may be followed by a fallback, and then the fallback decides too: "url(#g)
    // #ff8800" passes and "url(#g) #ff88" does not. Being a CSS colour name is not enough either,
    // since red is keyed and aliceblue is not.
    for (const Case& c : {
             Case{"", true},
             Case{"  ", true},
             Case{"none", true},
             Case{"currentColor", true},
             Case{"transparent", true},
             Case{"inherit", true},
             Case{"#ff8", true},
             Case{"#FF8800", true},
             Case{"rgb(255, 136, 0)", true},
             Case{"red", true},
             Case{"url(#g)", true},
             Case{"url(#g) #ff8800", true},
             Case{"#", false},
             Case{"#ff", false},
             Case{"#ff88", false},      // alpha: the palette keys no such colour
             Case{"#ff880", false},
             Case{"#ff880080", true},   // the palette keys it as #ff8800
             Case{"hsl(30, 100%, 50%)", false},
             Case{"aliceblue", false},
             Case{"url(#g) #ff88", false},
             Case{"url(", false},
         }) {
        EXPECT_EQ(paintWritable(QString::fromLatin1(c.text)), c.writable) << c.text;
        // Every colour it writes is one the palette keys.
        const QString trimmedText = QString::fromLatin1(c.text).trimmed();
        if (c.writable && trimmedText.startsWith(u'#')) {
            EXPECT_TRUE(CanonHex::canonical(trimmedText.toStdString())) << c.text;
        }
    }
}

TEST(NodeEditorLogic, VisibilitySegments)
{
    EXPECT_EQ(selectedSegment(std::nullopt), 0);
    EXPECT_EQ(selectedSegment(QStringLiteral("hidden")), 1);
    EXPECT_EQ(selectedSegment(QStringLiteral("collapse")), 2);
    // No segment is a different answer from segment 0: the attribute is there but holds a value
    // that no segment stands for. The match is case-sensitive, so "Hidden" is such a value as
    // well.
    EXPECT_EQ(selectedSegment(QStringLiteral("inherit")), std::nullopt);
    EXPECT_EQ(selectedSegment(QStringLiteral("Hidden")), std::nullopt);
    EXPECT_EQ(segmentWrite(0), std::nullopt);
    EXPECT_EQ(segmentWrite(1), QStringLiteral("hidden"));
}

TEST(NodeEditorLogic, GeometryAttributesAndPlaceholders)
{
    EXPECT_EQ(geometryAttributes(QStringLiteral("rect")), QStringList({"x", "y", "width", "height", "rx", "ry"}));
    EXPECT_EQ(geometryAttributes(QStringLiteral("use")).last(), QStringLiteral("href"));
    EXPECT_TRUE(geometryAttributes(QStringLiteral("g")).isEmpty());
    EXPECT_TRUE(geometryAttributes(QStringLiteral("RECT")).isEmpty());
    EXPECT_TRUE(geometryAttributes(QStringLiteral("svg:rect")).isEmpty());
    EXPECT_EQ(geometryPlaceholder(QStringLiteral("href")), QStringLiteral("#id"));
    EXPECT_EQ(geometryPlaceholder(QStringLiteral("d")), QStringLiteral("M 0 0 L 10 10"));
    EXPECT_EQ(geometryPlaceholder(QStringLiteral("points")), QStringLiteral("0,0 10,10"));
    EXPECT_EQ(geometryPlaceholder(QStringLiteral("text-anchor")), QStringLiteral("start | middle | end"));
    EXPECT_EQ(geometryPlaceholder(QStringLiteral("rx")), QStringLiteral("0"));
}

TEST(NodeEditorLogic, ViewBoxSlots)
{
    using Slots = std::array<QString, 4>;
    EXPECT_EQ(viewBoxSlots(QStringLiteral("0,0,24,24")), (Slots{"0", "0", "24", "24"}));
    EXPECT_EQ(viewBoxSlots(QStringLiteral("0  0 24 24")), (Slots{"0", "0", "24", "24"}));
    // A run of blanks and commas is one separator, so " , " makes no empty slot between 0 and 24;
    // the slot left empty is the missing fourth.
    EXPECT_EQ(viewBoxSlots(QStringLiteral("0, 0 , 24")), (Slots{"0", "0", "24", ""}));
    EXPECT_EQ(viewBoxSlots(QStringLiteral("1 2 3 4 5")), (Slots{"1", "2", "3", "4"}));
    EXPECT_EQ(viewBoxSlots(QString()), (Slots{"", "", "", ""}));
}

TEST(NodeEditorLogic, ViewBoxEditsWriteOnlyFourNumbers)
{
    using Kind = ViewBoxWrite::Kind;
    const std::array<QString, 4> full{"0", "0", "24", "24"};
    struct Case {
        std::array<QString, 4> before;
        int index;
        const char* typed;
        Kind kind;
        const char* text;
    };
    // The trimmed text replaces the slot at the index, and then all four slots are judged
    // together: four numbers are written joined by single spaces, four empty slots remove the
    // attribute, and anything else writes nothing. Typing "32" into slot 2 of 0 0 24 24 gives "0 0
    // 32 24".
    const Case cases[] = {
        {full, 2, "32", Kind::write, "0 0 32 24"},
        {full, 1, " 5\t", Kind::write, "0 5 24 24"},
        {full, 1, "", Kind::nothing, ""},              // clearing one field writes nothing
        {full, 3, "2", Kind::write, "0 0 24 2"},
        {full, 3, "2x", Kind::nothing, ""},            // no number yet
        {full, 0, "-", Kind::nothing, ""},             // a sign being typed
        {{"0", "0", "24", ""}, 3, "24", Kind::write, "0 0 24 24"},
        {{"", "", "", "24"}, 3, "", Kind::remove, ""},  // all four empty removes
        {{"1", "2", "3", "4"}, 0, "1.5", Kind::write, "1.5 2 3 4"},
    };
    for (const Case& c : cases) {
        const ViewBoxWrite outcome = viewBoxWrite(c.before, c.index, QString::fromLatin1(c.typed));
        EXPECT_EQ(outcome.kind, c.kind) << c.typed;
        EXPECT_EQ(outcome.text, QString::fromLatin1(c.text)) << c.typed;
    }
}

TEST(NodeEditorLogic, NumberFormatAndFitButton)
{
    EXPECT_EQ(formatNumber(24), QStringLiteral("24"));
    EXPECT_EQ(formatNumber(-3), QStringLiteral("-3"));
    EXPECT_EQ(formatNumber(10.5), QStringLiteral("10.5"));
    // Six significant digits are kept, trailing zeros go, and very small or large values turn to
    // exponent form. Infinity has no number text an attribute could hold, so it becomes 0.
    EXPECT_EQ(formatNumber(1.0 / 3), QStringLiteral("0.333333"));
    EXPECT_EQ(formatNumber(1e-7), QStringLiteral("1e-07"));
    EXPECT_EQ(formatNumber(1e20), QStringLiteral("1e+20"));
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
    EXPECT_TRUE(fitAvailable(QStringLiteral("svg"), QSizeF(24, 24)));
    EXPECT_FALSE(fitAvailable(QStringLiteral("symbol"), QSizeF(24, 24)));
    EXPECT_FALSE(fitAvailable(QStringLiteral("svg"), QSizeF(0, 24)));
    EXPECT_FALSE(fitAvailable(QStringLiteral("svg"), std::nullopt));
    EXPECT_EQ(fitLabel(QSizeF(24, 24)), QStringLiteral("Fit to intrinsic 24\u00d724"));
    // The label shows whole numbers, 10.5 as 10, but the value written keeps the fraction, so the
    // label must not be used to build the view box.
    EXPECT_EQ(fitLabel(QSizeF(10.5, 20)), QStringLiteral("Fit to intrinsic 10\u00d720"));
    EXPECT_EQ(fitValue(QSizeF(10.5, 20)), QStringLiteral("0 0 10.5 20"));
    EXPECT_EQ(fitLabel(QSizeF(1e30, 1)), QStringLiteral("Fit to intrinsic 1e+30\u00d71"));
}

TEST(NodeEditorLogic, InnerDraftFollowsTheElementAndNeverGoesStale)
{
    InnerDraft draft;
    syncInnerDraft(draft, QStringLiteral("g#1"), QStringLiteral("<a/>"));
    EXPECT_EQ(draft.text, QStringLiteral("<a/>"));
    // Untouched, the draft follows newer markup of the same element.
    syncInnerDraft(draft, QStringLiteral("g#1"), QStringLiteral("<b/>"));
    EXPECT_EQ(draft.text, QStringLiteral("<b/>"));
    EXPECT_FALSE(draftStale(draft, QStringLiteral("<b/>")));
    // Typed text survives other changes, but is marked stale against newer markup.
    draft.text = QStringLiteral("<b/><c/>");
    syncInnerDraft(draft, QStringLiteral("g#1"), QStringLiteral("<b/>"));
    EXPECT_EQ(draft.text, QStringLiteral("<b/><c/>"));
    // New markup arrives under typed text. The sync must not take "<d/>" as the draft's own
    // starting point, or the check below could no longer tell that the text was typed against
    // "<b/>".
    syncInnerDraft(draft, QStringLiteral("g#1"), QStringLiteral("<d/>"));
    EXPECT_EQ(draft.text, QStringLiteral("<b/><c/>"));
    EXPECT_TRUE(draftStale(draft, QStringLiteral("<d/>")));
    // Another element replaces the draft, typed or not.
    syncInnerDraft(draft, QStringLiteral("g#2"), std::nullopt);
    EXPECT_EQ(draft.text, QString());
    EXPECT_FALSE(draftTouched(draft));
}

TEST(NodeEditorLogic, StyleDeclarationsReadAndRewrittenInPlace)
{
    struct Case {
        const char* style;
        const char* property;
        const char* read;     // styleValue, "-" for none
        const char* written;  // styleWithValue with "#123456"
        const char* removed;  // styleWithValue with none
    };
    // Matching ignores the case of the property name, and only the value is replaced: "FILL : red
    // " keeps its name, blanks and position. Writing changes the one declaration that takes
    // effect, but removal takes out each declaration of the property; with only fill:blue gone,
    // fill:red would come into force.
    const Case cases[] = {
        {"fill:#3689e6;stroke:none", "fill", "#3689e6", "fill:#123456;stroke:none", "stroke:none"},
        {"stroke:none; FILL : red ", "fill", "red", "stroke:none; FILL : #123456 ", "stroke:none; "},
        // The declaration that takes effect: the last, or the last important one.
        {"fill:red;fill:blue", "fill", "blue", "fill:red;fill:#123456", ""},
        {"fill:red !important;fill:blue", "fill", "red", "fill:#123456 !important;fill:blue", ""},
        // Another property's name holds this one's: never it.
        {"fill-opacity:0.5;stroke-width:2", "fill", "-", "fill-opacity:0.5;stroke-width:2",
         "fill-opacity:0.5;stroke-width:2"},
        {"", "fill", "-", "", ""},
    };
    for (const Case& c : cases) {
        const QString style = QString::fromUtf8(c.style);
        const QString property = QString::fromUtf8(c.property);
        EXPECT_EQ(styleValue(style, property).value_or(QStringLiteral("-")).toStdString(), c.read) << c.style;
        EXPECT_EQ(styleWithValue(style, property, QStringLiteral("#123456")).toStdString(), c.written) << c.style;
        EXPECT_EQ(styleWithValue(style, property, std::nullopt).toStdString(), c.removed) << c.style;
    }
    EXPECT_TRUE(styleProperty(QStringLiteral("stroke-width")));
    EXPECT_FALSE(styleProperty(QStringLiteral("transform")));
}

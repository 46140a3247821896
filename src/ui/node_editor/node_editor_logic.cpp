/*
 * Translates between the attribute text of an element and what editor controls show and write
 * back. Values from the document pass through parsers that answer none or a default for text they
 * cannot read; edits pass through writers where an empty optional means the attribute is to be
 * removed. Style text is handled apart: the declarations of a property are located as byte offsets
 * in a UTF-8 copy, and reading or editing then works on that copy. Functions keep no state between
 * calls beyond constant tables built on first use, and the inner-markup draft belongs to the
 * caller, who passes it in.
 */
#include "ui/node_editor/node_editor_logic.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/text_trim.h"
#include "document/canon_hex.h"
#include "document/css_reader.h"

namespace norv::NodeEditorLogic {

namespace {

// Works on a UTF-8 copy, so the resulting length is in bytes; the view points into that copy,
// which must stay alive until the new string is built.
QString trimmed(const QString& text)
{
    const std::string bytes = text.toStdString();
    const std::string_view t = trimSpacesTabs(bytes);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QString fixed(double value, int digits)
{
    // Room for the longest finite double: 309 integer digits, a sign, a point and the two or three
    // decimals asked for here. std::to_chars also ignores the locale, so the separator is always a
    // point.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    // std::to_chars writes no terminating zero, so the length has to come from the returned
    // pointer.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

const std::array<AttributeRow, 2>& colorRows()
{
    // Built once and returned by reference, so callers may hold on to the rows.
    static const std::array<AttributeRow, 2> rows{{
        {QStringLiteral("Fill"), QStringLiteral("fill"), QStringLiteral("none")},
        {QStringLiteral("Stroke"), QStringLiteral("stroke"), QStringLiteral("none")},
    }};
    return rows;
}

const std::array<AttributeRow, 3>& opacityRows()
{
    static const std::array<AttributeRow, 3> rows{{
        {QStringLiteral("Opacity"), QStringLiteral("opacity"), QString()},
        {QStringLiteral("Fill \u03b1"), QStringLiteral("fill-opacity"), QString()},
        {QStringLiteral("Stroke \u03b1"), QStringLiteral("stroke-opacity"), QString()},
    }};
    return rows;
}

// Short forms are widened first by doubling each digit: "#abc" becomes "aabbcc", which gives the
// channels 170, 187 and 204.
std::optional<QColor> parseColor(const QString& value)
{
    const QString text = trimmed(value).toLower();
    if (!text.startsWith(u'#'))
        return std::nullopt;
    QString digits = text.mid(1);
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    if (digits.size() != 6)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        // A character outside ASCII is replaced by 'x', which is no hex digit, so it fails the
        // check below instead of being narrowed to some unrelated char.
        const int high = hexDigitValue(char(digits[2 * i].unicode() < 128 ? digits[2 * i].toLatin1() : 'x'));
        const int low = hexDigitValue(char(digits[2 * i + 1].unicode() < 128 ? digits[2 * i + 1].toLatin1() : 'x'));
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = high * 16 + low;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

// An invalid colour comes out as "#000000". Other colour models are converted to RGB first, and
// alpha is dropped.
QString hexString(const QColor& color)
{
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    // The clamp keeps a channel outside 0..1 from producing more than two hex digits. A channel of
    // 0.5 gives 127.5, which rounds to 128 and is written "80".
    auto channel = [](float c) { return int(std::round(std::clamp(double(c), 0.0, 1.0) * 255)); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'));
}

std::optional<QString> writtenValue(const QString& text)
{
    const QString t = trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

bool paintWritable(const QString& text)
{
    const std::optional<QString> value = writtenValue(text);
    // Blank text is accepted because writing it means removing the attribute.
    if (!value)
        return true;
    const QString lower = value->toLower();
    for (const char* keyword : {"none", "transparent", "currentcolor", "inherit"})
        if (lower == QLatin1String(keyword))
            return true;
    // Only colours the palette keys: one it cannot (alpha hex, hsl(), the names beyond its
    // own) would vanish from the palette and never be remapped.
    if (CanonHex::canonical(value->toStdString()))
        return true;
    // A reference, optionally followed by a fallback paint.
    static const QRegularExpression reference(QStringLiteral("^url\\([^()]+\\)(\\s+(\\S.*))?$"));
    const QRegularExpressionMatch match = reference.match(*value);
    // The fallback is held to the same rules by recursion: "url(#g) none" passes because "none"
    // does, while "url(#g) #ff88" is refused. Without a fallback the second capture is empty and
    // the reference alone is enough.
    return match.hasMatch() && (match.captured(2).isEmpty() || paintWritable(match.captured(2)));
}

// Text of blanks only counts as equal to an empty model value, so such a field is left alone too.
bool fieldKeepsText(const QString& fieldText, const QString& modelValue)
{
    return writtenValue(fieldText).value_or(QString()) == modelValue;
}

std::optional<double> parseNumber(const QString& text)
{
    const std::string bytes = text.toStdString();
    if (bytes.empty())
        return std::nullopt;
    // A leading "+" is a number in SVG; from_chars does not take it.
    std::string_view view = bytes;
    const bool plus = view.front() == '+';
    if (plus)
        view.remove_prefix(1);
    // Once the plus is gone, std::from_chars would accept a following minus, so "+-5" has to be
    // refused here.
    if (view.empty() || (plus && (view.front() == '+' || view.front() == '-')))
        return std::nullopt;
    // Only digits, one point, a sign and an exponent: no "inf", "nan" or hex forms.
    for (char c : view) {
        if (!(isAsciiDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    // The end pointer catches text that passes the character filter but is not one number: "1-2"
    // stops after the 1. A value too large for a double, such as "1e999", arrives as an error
    // code.
    if (result.ec != std::errc() || result.ptr != view.data() + view.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number is not clamped: "1.5" gives 1.5. Text such as "50%" is not a strict number and gives
// 1.
double opacityValue(const std::optional<QString>& value)
{
    if (!value)
        return 1;
    return parseNumber(*value).value_or(1);
}

QString opacityLabel(double value)
{
    return fixed(value, 2);
}

// Keeps one decimal more than the label: 0.256 is written as "0.256" but labelled "0.26".
QString opacityWrite(double value)
{
    return fixed(value, 3);
}

const std::array<Segment, 3>& visibilitySegments()
{
    static const std::array<Segment, 3> segments{{
        {QStringLiteral("Visible"), QStringLiteral("visible")},
        {QStringLiteral("Hidden"), QStringLiteral("hidden")},
        {QStringLiteral("Collapse"), QStringLiteral("collapse")},
    }};
    return segments;
}

// A missing attribute selects the first segment, since "visible" is the default. The comparison is
// exact, so "Hidden" selects none.
std::optional<int> selectedSegment(const std::optional<QString>& value)
{
    const QString v = value.value_or(QStringLiteral("visible"));
    for (int i = 0; i < 3; ++i) {
        if (visibilitySegments()[std::size_t(i)].value == v)
            return i;
    }
    return std::nullopt;
}

std::optional<QString> segmentWrite(int index)
{
    // Index 0 is the default state and needs no attribute; an index outside the segments gives the
    // same empty answer.
    if (index <= 0 || index > 2)
        return std::nullopt;
    return visibilitySegments()[std::size_t(index)].value;
}

QStringList geometryAttributes(const QString& elementName)
{
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("svg"), {"viewBox", "width", "height", "preserveAspectRatio"}},
        {QStringLiteral("rect"), {"x", "y", "width", "height", "rx", "ry"}},
        {QStringLiteral("circle"), {"cx", "cy", "r"}},
        {QStringLiteral("ellipse"), {"cx", "cy", "rx", "ry"}},
        {QStringLiteral("line"), {"x1", "y1", "x2", "y2"}},
        {QStringLiteral("image"), {"x", "y", "width", "height", "preserveAspectRatio"}},
        {QStringLiteral("use"), {"x", "y", "width", "height", "href"}},
        {QStringLiteral("polyline"), {"points"}},
        {QStringLiteral("polygon"), {"points"}},
        {QStringLiteral("path"), {"d"}},
        {QStringLiteral("text"), {"x", "y", "dx", "dy", "text-anchor", "font-size"}},
        {QStringLiteral("symbol"), {"viewBox", "preserveAspectRatio"}},
        {QStringLiteral("pattern"), {"x", "y", "width", "height", "viewBox", "patternUnits"}},
    };
    // An unknown name yields an empty list; the lookup is case-sensitive.
    return table.value(elementName);
}

QString geometryPlaceholder(const QString& attribute)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("preserveAspectRatio"), QStringLiteral("xMidYMid meet")},
        {QStringLiteral("text-anchor"), QStringLiteral("start | middle | end")},
        {QStringLiteral("patternUnits"), QStringLiteral("userSpaceOnUse")},
        {QStringLiteral("href"), QStringLiteral("#id")},
        {QStringLiteral("d"), QStringLiteral("M 0 0 L 10 10")},
        {QStringLiteral("points"), QStringLiteral("0,0 10,10")},
    };
    return table.value(attribute, QStringLiteral("0"));
}

// "0,0  24 24" fills the slots with 0, 0, 24 and 24. Missing pieces leave their slots empty, and
// pieces after the fourth are dropped.
std::array<QString, 4> viewBoxSlots(const QString& value)
{
    std::array<QString, 4> pieces;
    int filled = 0;
    QString piece;
    auto flush = [&] {
        // Skipping empty pieces is what makes a run of separators count once.
        if (!piece.isEmpty() && filled < 4)
            pieces[std::size_t(filled++)] = piece;
        piece.clear();
    };
    for (QChar c : value) {
        if (c == u' ' || c == u',')
            flush();
        else
            piece += c;
    }
    // The last piece has no separator after it, so it is stored here.
    flush();
    return pieces;
}

// The index must be 0 to 3, as it is not checked. With slots 0, 0, 24, 24, typing "48 " into index
// 2 writes "0 0 48 24". Numbers are joined as typed, not reformatted.
ViewBoxWrite viewBoxWrite(std::array<QString, 4> pieces, int index, const QString& fieldText)
{
    pieces[std::size_t(index)] = trimmed(fieldText);
    bool allEmpty = true;
    bool allNumbers = true;
    for (const QString& slot : pieces) {
        allEmpty = allEmpty && slot.isEmpty();
        allNumbers = allNumbers && parseNumber(slot).has_value();
    }
    // Tested before the number check, because four empty slots also fail that one and would then
    // write nothing instead of removing the attribute.
    if (allEmpty)
        return {ViewBoxWrite::Kind::remove, QString()};
    if (!allNumbers)
        return {};
    return {ViewBoxWrite::Kind::write, QStringList(pieces.begin(), pieces.end()).join(u' ')};
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The bounds lie just inside the range of qint64, so the cast is defined. 24.0 becomes "24";
    // whole numbers beyond them take the general format below.
    if (value == std::trunc(value) && value > -9.2e18 && value < 9.2e18)
        return QString::number(qint64(value));
    // Six significant digits: 12.3456789 becomes "12.3457".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

bool fitAvailable(const QString& elementName, const std::optional<QSizeF>& size)
{
    return elementName == QLatin1String("svg") && size && size->width() > 0 && size->height() > 0;
}

// The label cuts fractions off while fitValue keeps them: a size of 24.7 by 24.7 is labelled 24×24
// but written as "0 0 24.7 24.7".
QString fitLabel(const QSizeF& size)
{
    return QStringLiteral("Fit to intrinsic ") + formatNumber(std::trunc(size.width())) + QStringLiteral("\u00d7")
        + formatNumber(std::trunc(size.height()));
}

QString fitValue(const QSizeF& size)
{
    return QStringLiteral("0 0 ") + formatNumber(size.width()) + u' ' + formatNumber(size.height());
}

QString occurrenceText(qint64 occurrence)
{
    return u'#' + QString::number(occurrence);
}

// Compares texts instead of keeping a flag, so typing the original markup back makes the draft
// untouched again.
bool draftTouched(const InnerDraft& draft)
{
    return draft.text != draft.base.value_or(QString());
}

void syncInnerDraft(InnerDraft& draft, const QString& key, const std::optional<QString>& inner)
{
    // A new key replaces the draft even when it holds edits. For the same key, an edited draft
    // keeps its old base, which is how draftStale can later tell that the markup has moved on.
    if (key != draft.key || (inner != draft.base && !draftTouched(draft))) {
        draft.key = key;
        draft.text = inner.value_or(QString());
        draft.base = inner;
    }
}

bool draftStale(const InnerDraft& draft, const std::optional<QString>& inner)
{
    // Absent markup and empty markup count as different here, although draftTouched treats them
    // alike.
    return inner != draft.base;
}

bool styleProperty(const QString& attribute)
{
    static const QStringList names = {QStringLiteral("fill"),           QStringLiteral("stroke"),
                                      QStringLiteral("opacity"),        QStringLiteral("fill-opacity"),
                                      QStringLiteral("stroke-opacity"), QStringLiteral("stroke-width"),
                                      QStringLiteral("visibility")};
    return names.contains(attribute);
}

namespace {

// The declarations of `property` in a style text (UTF-8), in text order.
std::vector<CSSReader::Declaration> declarationsOf(std::string_view style, const std::string& property)
{
    // The declarations hold byte offsets into the given text, so callers must use them with that
    // same text, before any edit shifts it.
    std::vector<CSSReader::Declaration> found;
    for (const CSSReader::Declaration& d : CSSReader::declarations(style))
        if (CSSReader::propertyName(style, d) == property)
            found.push_back(d);
    return found;
}

} // namespace

std::optional<QString> styleValue(const QString& style, const QString& property)
{
    const std::string text = style.toStdString();
    const auto all = declarationsOf(text, property.toLower().toStdString());
    // The loop only takes the first effective declaration; an empty result falls through to none.
    for (const CSSReader::Declaration& d : CSSReader::effective(text, all))
        return QString::fromUtf8(text.data() + d.valueBegin, qsizetype(d.valueEnd - d.valueBegin));
    return std::nullopt;
}

QString styleWithValue(const QString& style, const QString& property, const std::optional<QString>& value)
{
    std::string text = style.toStdString();
    const auto all = declarationsOf(text, property.toLower().toStdString());
    if (all.empty())
        return style;
    if (value) {
        // The list is not empty here, so there is a front. Only the value's bytes change: setting
        // fill to green turns "fill:red;stroke:blue" into "fill:green;stroke:blue".
        const CSSReader::Declaration d = CSSReader::effective(text, all).front();
        text.replace(d.valueBegin, d.valueEnd - d.valueBegin, value->toStdString());
        return QString::fromStdString(text);
    }
    // From the last, so that earlier offsets stay true: each declaration up to and with its
    // semicolon (to the end when it has none), and the blanks before the next one.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Searching from the end of the value passes over a semicolon inside it. Removing fill
        // from "fill:red; stroke:blue" finds the semicolon at 8, skips the blank to 10 and leaves
        // "stroke:blue".
        std::size_t end = text.find(';', it->valueEnd);
        end = end == std::string::npos ? text.size() : end + 1;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\n'))
            ++end;
        text.erase(it->nameBegin, end - it->nameBegin);
    }
    return QString::fromStdString(text);
}

QString styleWithDeclaration(const QString& style, const QString& property, const QString& value)
{
    // Trimmed only to look at the last visible character: "fill:red; " gets no second semicolon,
    // and its trailing blank stays in the result.
    const QString trimmed = style.trimmed();
    const QString separator = trimmed.isEmpty() || trimmed.endsWith(u';') ? QString() : QStringLiteral(";");
    return style + separator + property + u':' + value;
}

} // namespace norv::NodeEditorLogic

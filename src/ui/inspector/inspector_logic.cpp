/*
 * Works out what the inspector shows from palette entries, colours and numbers, as texts, colours
 * and small specs. The functions keep no changing state; the two chip tables are constants built
 * on first use. Colour texts are read by ColorMath::parseHex, and each function that depends on
 * the result has its own answer for a text that cannot be read: a fallback colour, no badge or a
 * refusal. Colours that must stand out from the panel are chosen by isLightPanel() or by a flag
 * from the caller.
 */
#include "ui/inspector/inspector_logic.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "document/color_math.h"
#include "base/text_trim.h"

namespace norv::InspectorLogic {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// printf's "%.<digits>f", independent of the process locale.
QString fixed(double value, int digits)
{
    // The text has to fit in 64 characters. The one caller passes a contrast ratio with one
    // decimal, which takes only a few.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

int truncatedByte(double channel)
{
    // Clamping leaves NaN as it is, and converting NaN to int is undefined, so it becomes 0 first.
    // Infinity also becomes 0 here, not 1.
    if (!std::isfinite(channel))
        channel = 0;
    channel = std::clamp(channel, 0.0, 1.0);
    return int(channel * 255); // truncation toward zero: 0.999 gives 254
}

} // namespace

QString countText(qint64 entries, qint64 remapped)
{
    return QStringLiteral("%1 colors \u00b7 %2 remapped").arg(entries).arg(remapped);
}

const std::array<BulkChipSpec, 4>& bulkChips()
{
    static const std::array<BulkChipSpec, 4> chips{{
        {QStringLiteral("Reset all"), QStringLiteral("arrow.uturn.backward"), BulkAction::resetAll},
        {QStringLiteral("Invert"), QStringLiteral("circle.lefthalf.filled"), BulkAction::invert},
        {QStringLiteral("Desaturate"), QStringLiteral("drop"), BulkAction::desaturate},
        {QStringLiteral("Apply theme"), QStringLiteral("paintpalette"), BulkAction::applyTheme},
    }};
    return chips;
}

const std::array<ContrastChipSpec, 3>& contrastChips()
{
    // The third reference is a near-black system background; its caption names the colour,
    // not a vendor.
    static const std::array<ContrastChipSpec, 3> chips{{
        {QStringLiteral("#ffffff"), QStringLiteral("White")},
        {QStringLiteral("#000000"), QStringLiteral("Black")},
        {QStringLiteral("#1d1d1f"), QStringLiteral("Near black")},
    }};
    return chips;
}

bool chipSelected(const QString& referenceHex, const QString& chipHex)
{
    // Compares the texts apart from case, not the colours they mean: "#FFFFFF" matches "#ffffff",
    // but "#fff" does not.
    return referenceHex.toLower() == chipHex.toLower();
}

QString truncatedHex(double r, double g, double b)
{
    // Each channel is padded to two digits. For 1, 0.5 and 0 the bytes are 255, 127 (from 127.5)
    // and 0, which gives "#ff7f00".
    return QStringLiteral("#%1%2%3")
        .arg(truncatedByte(r), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(g), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(b), 2, 16, QLatin1Char('0'));
}

QString truncatedHex(const QColor& color)
{
    // An invalid colour counts as white. Others are converted to RGB first, as a QColor may be
    // held in another model such as HSV.
    const QColor srgb = color.isValid() ? color.toRgb() : QColor(Qt::white);
    return truncatedHex(srgb.redF(), srgb.greenF(), srgb.blueF());
}

QColor wellColor(const QString& hex, const QColor& fallback)
{
    auto rgb = ColorMath::parseHex(utf8(hex));
    // The fallback is returned untouched, so the caller decides how an unreadable text looks.
    if (!rgb)
        return fallback;
    return QColor::fromRgbF(float(std::clamp(rgb->r, 0.0, 1.0)), float(std::clamp(rgb->g, 0.0, 1.0)),
                            float(std::clamp(rgb->b, 0.0, 1.0)));
}

QString deltaELabel(double value)
{
    // Drops the fraction without rounding: 2.9 reads "2", and -0.5 reads "0".
    const double truncated = std::trunc(value);
    // Guards the cast below, which is undefined for values qint64 cannot hold. The lower limit is
    // exactly -2^63 and fits, but the upper one rounds up to 2^63 as a double, so equality is
    // already too large. NaN and infinity end in the dash as well.
    if (!std::isfinite(value) || truncated < double(std::numeric_limits<qint64>::min())
        || truncated >= double(std::numeric_limits<qint64>::max()))
        return QStringLiteral("\u2013");
    return QString::number(qint64(truncated));
}

bool isLightPanel(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so the panel counts as light from 129 upwards.
    return palette.color(QPalette::Window).lightness() > 128;
}

QColor panelTint(const QPalette& palette, int alpha)
{
    // The alpha is used as given for both colours, so callers choose only the strength and the
    // contrast direction follows the palette.
    return isLightPanel(palette) ? QColor(0, 0, 0, alpha) : QColor(255, 255, 255, alpha);
}

QColor swatchOutline(const QPalette& palette)
{
    return isLightPanel(palette) ? QColor(0, 0, 0, 72) : QColor(255, 255, 255, 60);
}

std::optional<ContrastBadge> contrastBadge(const QString& shownColor, const QString& referenceHex, bool lightBackground)
{
    auto shown = ColorMath::parseHex(utf8(shownColor));
    auto reference = ColorMath::parseHex(utf8(referenceHex));
    // There is no badge unless both texts are colours, since a ratio needs the two of them.
    if (!shown || !reference)
        return std::nullopt;
    ContrastBadge badge;
    badge.ratio = ColorMath::contrastRatio(*shown, *reference);
    // Only the text is rounded; the level below is judged on the full ratio. A ratio of 4.46
    // therefore reads "4.5:1" without being treated as 4.5.
    badge.ratioText = fixed(badge.ratio, 1) + QStringLiteral(":1");
    const ColorMath::WCAGLevel level = ColorMath::wcagLevel(badge.ratio);
    badge.levelText = QString::fromUtf8(ColorMath::rawValue(level));
    // Each level has a darker shade for light backgrounds and a brighter one for dark, so the
    // badge itself stays readable.
    switch (level) {
    case ColorMath::WCAGLevel::aaa:
        badge.color = lightBackground ? QColor(0x24, 0x8a, 0x3d) : QColor(0x30, 0xd1, 0x58);
        break;
    case ColorMath::WCAGLevel::aa:
        badge.color = lightBackground ? QColor(0x0c, 0x7c, 0x78) : QColor(0x63, 0xe6, 0xe2);
        break;
    case ColorMath::WCAGLevel::aaLarge:
        badge.color = lightBackground ? QColor(0xb2, 0x50, 0x00) : QColor(0xff, 0x9f, 0x0a);
        break;
    case ColorMath::WCAGLevel::fail:
        badge.color = lightBackground ? QColor(0xc8, 0x1e, 0x1e) : QColor(0xff, 0x45, 0x3a);
        break;
    }
    badge.tooltip = QStringLiteral("Contrast vs ") + referenceHex.toUpper();
    return badge;
}

QString usageLabel(qint64 fillCount, qint64 strokeCount, qint64 stopCount, qint64 otherCount)
{
    // Kinds with no uses are left out: 3 fills, 0 strokes, 2 stops and 1 other give "3f 2g 1o".
    // With no uses at all the label is empty.
    QStringList parts;
    if (fillCount > 0)
        parts << QString::number(fillCount) + u'f';
    if (strokeCount > 0)
        parts << QString::number(strokeCount) + u's';
    if (stopCount > 0)
        parts << QString::number(stopCount) + u'g';
    if (otherCount > 0)
        parts << QString::number(otherCount) + u'o';
    return parts.join(u' ');
}

QString shownColor(const PaletteEntry& entry)
{
    // A target wins whenever there is one, even if its text is not a readable colour.
    return entry.target ? *entry.target : entry.source;
}

std::array<RowActionSpec, 3> rowActions(const PaletteEntry& entry, bool hovered)
{
    // All three actions are returned each time, with a flag for whether they show, so their order
    // and places hold. The eye stays visible on a hidden entry without hovering, which keeps the
    // way to unhide it in sight; reset shows only where there is a mapping to undo.
    const QColor yellow(0xff, 0xd6, 0x0a);
    return {{
        {RowAction::pickTarget, QStringLiteral("eyedropper"), QStringLiteral("Pick target"), hovered, std::nullopt},
        {RowAction::toggleVisibility, entry.hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
         QStringLiteral("Toggle visibility"), hovered || entry.hidden,
         entry.hidden ? std::optional<QColor>(yellow) : std::nullopt},
        {RowAction::resetRow, QStringLiteral("arrow.uturn.backward"), QStringLiteral("Reset row"),
         hovered && entry.isMapped(), std::nullopt},
    }};
}

std::optional<QString> committedTarget(const QString& text)
{
    // Has to outlive the trimmed view, which points into this string; the return value copies the
    // characters out.
    const std::string bytes = utf8(text);
    const std::string_view trimmed = trimSpacesTabs(bytes);
    // Blank input means no target, not an empty one. Other text is returned trimmed but unchecked,
    // so "  #fff " gives "#fff" and "abcxyz" passes as it is; commitRefused() judges it.
    if (trimmed.empty())
        return std::nullopt;
    return QString::fromUtf8(trimmed.data(), qsizetype(trimmed.size()));
}

bool commitRefused(const PaletteEntry& entry, const std::optional<QString>& target)
{
    // Refuses only an unreadable text that would replace an existing target. Clearing a target is
    // allowed, and an entry without one takes any text.
    return entry.target && target && !ColorMath::parseHex(utf8(*target));
}

QString targetFieldText(const PaletteEntry& entry)
{
    // No target shows as empty text, which committedTarget() turns back into no target.
    return entry.target.value_or(QString());
}

QString tokenFieldText(const PaletteEntry& entry)
{
    return entry.tokenName.value_or(QString());
}

RowEmphasis rowBackground(bool highlighted, bool hovered)
{
    // Highlight comes before hover, so moving the mouse over a highlighted row does not change its
    // background.
    if (highlighted)
        return RowEmphasis::highlighted;
    return hovered ? RowEmphasis::hovered : RowEmphasis::none;
}

RowEmphasis rowBorder(bool highlighted, const PaletteEntry& entry)
{
    // Highlight also hides the remapped border. Hovering plays no part in the border.
    if (highlighted)
        return RowEmphasis::highlighted;
    return entry.isMapped() ? RowEmphasis::remapped : RowEmphasis::none;
}

} // namespace norv::InspectorLogic

/*
 * Does the number work behind the single-image mode: reading a typed scale, matching it to a
 * button, and turning scale and size into label texts. parseWholeNumber feeds commitCustomScale,
 * the one function here that changes the settings. Sizes and file names go through truncatedWhole,
 * so fractions are cut off, not rounded.
 */
#include "ui/export/single_image_logic.h"

#include "export/export_types.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace norv {

std::optional<double> parseWholeNumber(QStringView text)
{
    const std::string utf8 = text.toString().toStdString();
    if (utf8.empty())
        return std::nullopt;
    double value = 0;
    const char* end = utf8.data() + utf8.size();
    // from_chars stops at the first character it cannot use, so "1.5" is read whole while "1,5"
    // stops at the comma and is refused below.
    const auto [last, error] = std::from_chars(utf8.data(), end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

bool commitCustomScale(ExportSettings& settings, const QString& text)
{
    const std::optional<double> value = parseWholeNumber(text);
    // The finite test is needed because from_chars also accepts "inf" and "nan".
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > kMaxCustomScale)
        return false;
    settings.scale = *value;
    return true;
}

std::optional<int> chosenScaleButton(double scale)
{
    // An exact comparison: 2.0 picks the 2 button, 2.5 picks none.
    for (int factor : kScaleButtonFactors)
        if (scale == factor)
            return factor;
    return std::nullopt;
}

QString scaleButtonLabel(int factor)
{
    return QString::number(factor) + QStringLiteral("\u00d7");
}

qint64 truncatedWhole(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2233720368547748e18; // 2^63, the first double beyond qint64
    // Converting a double outside the integer's range is undefined behaviour, so both ends are
    // caught before the cast. NaN fails every comparison and therefore has its own test above.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

std::optional<QString> outputSizeLine(const std::optional<QSizeF>& intrinsicSize, double scale)
{
    if (!intrinsicSize)
        return std::nullopt;
    // A side past what an export can write is said so, not printed as a huge number.
    const double w = intrinsicSize->width() * scale, h = intrinsicSize->height() * scale;
    const auto limit = static_cast<double>(kMaxExportPixelSide);
    // Written as negated comparisons so that a NaN side also ends up here.
    if (!(w <= limit) || !(h <= limit))
        return QStringLiteral("Output: beyond the export limits (at most %1 px a side)").arg(kMaxExportPixelSide);
    return QStringLiteral("Output: ") + QString::number(truncatedWhole(intrinsicSize->width() * scale)) +
           QStringLiteral(" \u00d7 ") + QString::number(truncatedWhole(intrinsicSize->height() * scale)) +
           QStringLiteral(" px");
}

QString proposedPNGName(const std::optional<QString>& basename, double scale)
{
    return basename.value_or(QStringLiteral("norv-export")) + QStringLiteral("@") +
           QString::number(truncatedWhole(scale)) + QStringLiteral("x.png");
}

QColor backgroundFill(const ExportSettings& settings)
{
    switch (settings.background) {
    case ExportBackground::transparent:
        return QColor(0, 0, 0, 0);
    case ExportBackground::white:
        return QColor(Qt::white);
    case ExportBackground::black:
        return QColor(Qt::black);
    case ExportBackground::custom:
        return settings.customBackground;
    }
    // Reached only by a value outside the four enumerators.
    return QColor(0, 0, 0, 0);
}

} // namespace norv

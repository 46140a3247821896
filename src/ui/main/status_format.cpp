/*
 * Turns plain numbers and flags into the texts of the status bar. statusBarItems() picks the name
 * and decides which items are present, while formatDimension() and zoomPercentText() word the
 * numbers. Digits are written with std::to_chars, which ignores the locale, and nothing here keeps
 * state between calls.
 */
#include "ui/main/status_format.h"

#include <charconv>
#include <cmath>

#include "model/model_texts.h"

namespace norv {

namespace {

QString fixed(double value, int precision)
{
    // Room for the longest finite double at the precisions used here: a sign, 309 digits, the
    // point and one decimal make 312 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString formatDimension(double value)
{
    // Infinity and NaN are written as words such as "inf"; they leave here before the whole-number
    // test, which is meant for finite values.
    if (!std::isfinite(value))
        return fixed(value, 1);
    // From 22 digits on (width="1e308", a 309-digit view box) the status bar would fill with
    // digits: such a number is shown short, with six significant digits ("1e+308").
    if (std::fabs(value) >= 1e21) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }
    if (value - std::trunc(value) == 0) {
        if (value == 0)
            return QStringLiteral("0"); // not "-0"
        return fixed(value, 0);
    }
    // The value is rounded to one decimal, so 24.04 reads "24.0" and still shows that it is not
    // whole.
    return fixed(value, 1);
}

QString zoomPercentText(double zoom)
{
    // Cutting off the fraction leaves a whole number, so formatDimension() adds no decimal. The
    // check comes after the multiplication and so also catches a product that overflows.
    const double percent = std::trunc(zoom * 100);
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    return formatDimension(percent) + QLatin1Char('%');
}

StatusBarItems statusBarItems(const StatusBarInputs& in)
{
    StatusBarItems items;
    // A source URL wins over the document flag, so a file's name shows even when hasDocument is
    // false; the counts below still need the flag.
    if (in.sourceURL) {
        items.name = in.sourceURL->fileName();
        items.nameIsDocument = true;
    } else if (in.hasDocument) {
        items.name = QStringLiteral("Pasted SVG");
        items.nameIsDocument = true;
    } else {
        items.name = in.status;
    }
    const QString times = QStringLiteral("×");
    if (in.viewBox)
        items.viewBox = QStringLiteral("vb ") + formatDimension(in.viewBox->width()) + times
                        + formatDimension(in.viewBox->height());
    if (in.intrinsicSize)
        items.size = formatDimension(in.intrinsicSize->width()) + times + formatDimension(in.intrinsicSize->height());
    if (in.hasDocument && in.carriedRemaps > 0)
        items.carried = ModelTexts::carriedRemapsItem(in.carriedRemaps);
    // The notice takes the place of the colour counts. Elements and savings stay absent, but the
    // zoom is kept.
    if (in.hasDocument && in.doesNotParse) {
        items.colors = QStringLiteral("does not parse");
        items.zoom = zoomPercentText(in.zoom);
    } else if (in.hasDocument) {
        items.elements = QString::number(in.elementCount) + QStringLiteral(" elem");
        items.colors = QString::number(in.colorCount) + QStringLiteral(" colors, ") + QString::number(in.mappedCount)
                       + QStringLiteral(" remapped");
        if (in.savingsLabel)
            items.savings = *in.savingsLabel;
        items.zoom = zoomPercentText(in.zoom);
    }
    return items;
}

} // namespace norv

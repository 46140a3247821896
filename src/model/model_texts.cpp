/*
 * Builds the model's user-facing sentences by joining fixed pieces with names and numbers. The
 * functions keep no state and can be called in any order. Numbers pass through wholeNumber or
 * count, which ignore the locale, so digits are never grouped.
 */
#include "model/model_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace norv::ModelTexts {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// The value as printf("%.0f") writes it in the C locale.
QString wholeNumber(double value)
{
    // Room for 64 characters. A longer value, such as 1e100 with its 101 digits, makes to_chars
    // fail and gives "0". Exact halves go to the even neighbour: 2.5 gives "2" and 3.5 gives "4".
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

QString count(std::int64_t n)
{
    return QString::number(n); // QString::number never uses the locale
}

// Adds a plain "s" for every count but 1, so the unit must be a Latin-1 word with a regular
// plural.
QString unitsAgo(std::int64_t n, const char* unit)
{
    return count(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" ago");
}

} // namespace

QString initialStatus()
{
    return QStringLiteral("Drop an SVG here or use File \u2192 Open.");
}

QString loadedStatus(const QString& originName, std::int64_t byteCount, std::int64_t colorCount,
                     double elapsedMilliseconds)
{
    return QStringLiteral("Loaded ") + originName + kDot + count(byteCount) + QStringLiteral("B") + kDot
           + count(colorCount) + QStringLiteral(" colors") + kDot + wholeNumber(elapsedMilliseconds)
           + QStringLiteral("ms");
}

QString carriedRemapsItem(int remappedColors)
{
    if (remappedColors <= 0)
        return {};
    return count(remappedColors) + (remappedColors == 1 ? QStringLiteral(" color") : QStringLiteral(" colors")) +
           QStringLiteral(" carried over");
}

QString carriedRemapsNote(int remappedColors)
{
    if (remappedColors <= 0)
        return {};
    return kDot + QStringLiteral("shown remapped: ") + carriedRemapsItem(remappedColors);
}

// Has no empty form, unlike the note: it is meant for counts of 1 and up, as the item that ends
// the sentence is empty below that.
QString carriedRemapsToast(const QString& documentName, int remappedColors)
{
    return QStringLiteral("\u201C") + documentName + QStringLiteral("\u201D is shown remapped: ") +
           carriedRemapsItem(remappedColors);
}

QString loadFailedStatus(const QString& description)
{
    return QStringLiteral("Load failed: ") + description;
}

QString readFailedStatus(const QString& description)
{
    return QStringLiteral("Read failed: ") + description;
}

std::optional<QString> savingsLabel(std::int64_t byteCount, std::int64_t optimizedCount)
{
    if (byteCount < 1)
        return std::nullopt;
    // Rounded before the test, so the limit applies to the number shown. 1000 bytes down to 875 is
    // 12.5 and shows as 13%; 1000 down to 996 is 0.4, rounds to 0 and gives no label. A result
    // that grew is negative and gives none either.
    const double percent = std::round(
        (1.0 - static_cast<double>(optimizedCount) / static_cast<double>(byteCount)) * 100.0);
    if (!(percent >= 1))
        return std::nullopt;
    return QStringLiteral("-") + wholeNumber(percent) + QStringLiteral("% on export (") + count(byteCount)
           + QStringLiteral("B \u2192 ") + count(optimizedCount) + QStringLiteral("B)");
}

QString relativeTime(double secondsAgo)
{
    // Far beyond any real age, but keeps the conversion to an integer defined.
    const double d = std::min(secondsAgo, 1e15);
    // Written as a negation so that NaN also lands here, along with negative ages.
    if (!(d >= 60))
        return QStringLiteral("just now");
    // The divisions cut off the fraction: 119 seconds is "1 minute ago" and 7199 seconds is "1
    // hour ago". Each limit equals one of the next unit, so a count is never 0.
    if (d < 3600)
        return unitsAgo(static_cast<std::int64_t>(d / 60), "minute");
    if (d < 86400)
        return unitsAgo(static_cast<std::int64_t>(d / 3600), "hour");
    return unitsAgo(static_cast<std::int64_t>(d / 86400), "day");
}

QString recoveryOfferText(const QString& relative, const QString& name, const std::optional<QString>& replaced)
{
    QString text = QStringLiteral("Norv found unsaved work from ") + relative + QStringLiteral(" (") + name
                   + QStringLiteral("). Would you like to restore it?");
    // arg works on the added sentence alone, so a "%1" inside the snapshot's name stays as it is.
    if (replaced)
        text += QStringLiteral(" Restoring replaces \u201C%1\u201D, which is open now; Discard keeps it open.")
                    .arg(*replaced);
    return text;
}

QString sessionRestoredToast(const QString& relative)
{
    return QStringLiteral("Session restored from ") + relative;
}

QString unsavedChangesMessage(const QString& documentName)
{
    return QStringLiteral("Do you want to save the changes you made to \u201C") + documentName
           + QStringLiteral("\u201D?");
}

QString unsavedChangesDetail()
{
    return QStringLiteral("Your changes will be lost if you don\u2019t save them.");
}

} // namespace norv::ModelTexts

/*
 * Cleans typed token names and detects characters that must be refused. The two work apart:
 * sanitized() silently drops what it does not keep, so a caller that wants to report a refusal has
 * to test the raw name first.
 */
#include "model/codegen/token_names.h"

#include <QChar>
#include <QList>

namespace norv::TokenNames {

namespace {

bool isDirectionFormatting(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isKept(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return c == U'_' || c == U'-';
    }
}

} // namespace

std::optional<QString> sanitized(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    // Dropped characters leave no gap: " Brand Primary/500 " becomes "brandprimary500". Going
    // through UCS-4 keeps characters beyond 16 bits whole.
    QString kept;
    for (char32_t c : name->trimmed().toUcs4())
        if (isKept(c))
            kept += QString::fromUcs4(&c, 1);
    kept = kept.toLower();
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

bool hasRefusedCharacters(const QString& name)
{
    for (char32_t c : name.trimmed().toUcs4()) {
        const auto category = QChar::category(c);
        // Other format characters are not refused: a zero-width joiner passes here and is dropped
        // by sanitized().
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || isDirectionFormatting(c))
            return true;
    }
    return false;
}

QString refusedMessage()
{
    return QStringLiteral("Token name refused: control and text-direction characters are not allowed");
}

} // namespace norv::TokenNames

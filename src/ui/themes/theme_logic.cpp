/*
 * Pure helpers that turn a theme's name, colours and counts into what the sheet shows. saveEnabled
 * asks trimmedName, as the sheet does when it saves, so both agree on which names are blank.
 */
#include "ui/themes/theme_logic.h"

#include <string>

#include "base/text_trim.h"
#include "ui/inspector/inspector_logic.h"

namespace norv::ThemeLogic {

QString trimmedName(const QString& name)
{
    const std::string bytes = name.toStdString();
    const std::string_view t = trimSpaceSeparatorsAndTabs(bytes);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

bool saveEnabled(const QString& name, int mappedCount)
{
    return !trimmedName(name).isEmpty() && mappedCount > 0;
}

QStringList shownSwatches(const QStringList& colors)
{
    return colors.mid(0, 8);
}

QColor swatchColor(const QString& color)
{
    return InspectorLogic::wellColor(color, Qt::gray);
}

QString colorCountText(qsizetype count)
{
    return QStringLiteral("%1 colors").arg(count);
}

} // namespace norv::ThemeLogic
